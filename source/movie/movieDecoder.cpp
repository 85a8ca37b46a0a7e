/*
 * A worker thread splits an Ogg input into packets and decodes Theora pictures and Vorbis sound
 * into two linked queues, while the caller takes finished records from the other end. Starting
 * builds a shared context and launches the worker, which reads the headers, sets up the decoders,
 * loops until the input ends or a stop is requested, then releases its state and closes the input.
 * One mutex guards the queues and the status fields, and an atomic flag carries the stop request.
 * A record taken from a queue belongs to the caller until it goes to the matching free function.
 * Stopping joins the worker before freeing what is still queued, and the context is gone
 * afterwards.
 */
#include "movie/movieDecoder.h"

#include "framework/diskFile.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <pthread.h>
#include <unistd.h>

namespace {

using converter_t = void (*)(const th_info &info, const th_ycbcr_buffer planes, uint8_t *out);

// Bytes read from the input at each feed.
constexpr long FEED_BYTES = 4096;
// 10 ms, in microseconds. While the picture queue is full, this is roughly how late the worker
// notices free space or a stop request.
constexpr useconds_t QUEUE_FULL_SLEEP_US = 10000;

} // namespace

// Shared by the caller and the worker. It is created zeroed, so both queues start empty, and it is
// deleted only after the worker has been joined or when starting failed.
struct movieDecoder_t {
    // Set once pthread_create has succeeded. The worker does not read it; THEORAPLAY_stopDecode
    // joins the thread only when it is set.
    int threadStarted;
    pthread_mutex_t lock;
    // Written by the caller, polled by the worker without the lock.
    std::atomic<int> stopRequested;
    // The fields from here to audioTail are guarded by lock.
    int threadFinished;
    pthread_t worker;
    // Owned by the context after a successful start. The worker closes it in its end step and
    // clears the pointer, because close may free the object.
    movieIo_t *io;
    // Compared after a picture is queued: with 3, the worker sleeps after the third picture until
    // the caller takes one.
    uint32_t maxVideoFrames;
    // Set in the same locked section as videoStream and audioStream, so a caller that sees 1 here
    // also sees the final stream flags.
    uint32_t headersDone;
    uint32_t videoFramesQueued;
    // The sum of PacketLengthMs over the queued packets. Adding and removing use the same rounded
    // length, so the sum returns to 0 when the queue is empty.
    uint32_t audioMsQueued;
    int videoStream;
    int audioStream;
    int error;
    int format;
    converter_t converter;
    // Appended at the tail and taken at the head; both pointers are null when the queue is empty.
    // The sound queue works the same way.
    movieFrame_t *videoHead;
    movieFrame_t *videoTail;
    movieSoundPacket_t *audioHead;
    movieSoundPacket_t *audioTail;
};

namespace {

//
// Picture conversion
//

// Per-sample terms of the BT.601 relations, computed once with the same float operations a
// per-pixel loop would do, so that the table form gives the same bytes.
struct yuvTables_s {
    float y[256];     // (Y - 16) / 219
    float crToR[256]; // 1.402 pr
    float cbToG[256]; // 0.34413627 pb
    float crToG[256]; // 0.71413624 pr
    float cbToB[256]; // 1.772 pb
    // Luma 16 maps to 0 and 235 to 1; chroma 128 maps to 0 and 240 to 0.5. Samples outside those
    // ranges give values below 0 or above 1, which ToByte clamps after the terms are added.
    yuvTables_s() {
        for (int i = 0; i < 256; i++) {
            const float luma = (static_cast<float>(i) - 16.0f) / 219.0f;
            const float pb = (static_cast<float>(i) - 128.0f) / 224.0f;
            const float pr = pb;
            y[i] = luma;
            crToR[i] = 1.402f * pr;
            cbToG[i] = 0.34413627f * pb;
            crToG[i] = 0.71413624f * pr;
            cbToB[i] = 1.772f * pb;
        }
    }
};
// Filled during static initialisation and only read afterwards, so workers can share it without a
// lock.
const yuvTables_s yuvTables;

// Truncates rather than rounds: 0.5 becomes 127.5 and then 127. The clamps come first because
// converting an out-of-range float to uint8_t is undefined.
inline uint8_t ToByte(float value) {
    const float scaled = value * 255.0f;
    if (scaled <= 0.0f) {
        return 0;
    }
    if (scaled >= 255.0f) {
        return 255;
    }
    return static_cast<uint8_t>(scaled);
}

// Advances the caller's pointer by one pixel, so consecutive calls fill the picture without row
// padding. The fourth byte, when there is one, is opaque alpha.
inline void PutPixel(uint8_t *&out, float luma, float r, float gCb, float gCr, float b, int bytesPerPixel) {
    out[0] = ToByte(luma + r);
    out[1] = ToByte(luma - gCb - gCr);
    out[2] = ToByte(luma + b);
    if (bytesPerPixel == 4) {
        out[3] = 255;
    }
    out += bytesPerPixel;
}

// Passes on only the picture region of the coded frame, which may start at an offset and be
// smaller than the frame.
void ConvertVideoFrame420ToRGBPacked(const th_info &info, const th_ycbcr_buffer planes, uint8_t *out,
                                     int bytesPerPixel) {
    const uint8_t *const data[3] = {planes[0].data, planes[1].data, planes[2].data};
    const int strides[3] = {planes[0].stride, planes[1].stride, planes[2].stride};
    MovieConvert420ToRGB(data, strides, static_cast<int>(info.pic_x), static_cast<int>(info.pic_y),
                         static_cast<int>(info.pic_width), static_cast<int>(info.pic_height), bytesPerPixel,
                         out);
}

void ConvertVideoFrame420ToRGB(const th_info &info, const th_ycbcr_buffer planes, uint8_t *out) {
    ConvertVideoFrame420ToRGBPacked(info, planes, out, 3);
}

void ConvertVideoFrame420ToRGBA(const th_info &info, const th_ycbcr_buffer planes, uint8_t *out) {
    ConvertVideoFrame420ToRGBPacked(info, planes, out, 4);
}

// Y rows of w bytes, then the second and third planes' rows of w / 2 bytes, back to back.
void ConvertVideoFrame420ToYUVPlanar(const th_info &info, const th_ycbcr_buffer planes, uint8_t *out,
                                     int second, int third) {
    // For 320 x 240 this writes 76800 luma bytes and two chroma planes of 19200, 115200 in all,
    // within the 153600 that PictureBytes reserves.
    const size_t w = info.pic_width;
    const size_t h = info.pic_height;
    const size_t x = info.pic_x;
    const size_t y = info.pic_y;
    // The start is rounded down to an even column and row so that luma begins on the same 2 x 2
    // block as the chroma sample at x / 2, y / 2.
    const uint8_t *luma =
        planes[0].data + (x & ~size_t(1)) + static_cast<size_t>(planes[0].stride) * (y & ~size_t(1));
    for (size_t row = 0; row < h; row++) {
        memcpy(out, luma, w);
        out += w;
        luma += planes[0].stride;
    }
    for (const int plane : {second, third}) {
        const uint8_t *chroma =
            planes[plane].data + x / 2 + static_cast<size_t>(planes[plane].stride) * (y / 2);
        for (size_t row = 0; row < h / 2; row++) {
            memcpy(out, chroma, w / 2);
            out += w / 2;
            chroma += planes[plane].stride;
        }
    }
}

// YV12 stores the Cr plane, index 2, ahead of Cb; IYUV below has them the other way round.
void ConvertVideoFrame420ToYV12(const th_info &info, const th_ycbcr_buffer planes, uint8_t *out) {
    ConvertVideoFrame420ToYUVPlanar(info, planes, out, 2, 1);
}

void ConvertVideoFrame420ToIYUV(const th_info &info, const th_ycbcr_buffer planes, uint8_t *out) {
    ConvertVideoFrame420ToYUVPlanar(info, planes, out, 1, 2);
}

// Indexed directly by the format number, so the order must follow the MOVIE_FORMAT values.
// THEORAPLAY_startDecode rejects numbers outside the range before it looks here.
const converter_t converters[4] = {ConvertVideoFrame420ToYV12, ConvertVideoFrame420ToIYUV,
                                   ConvertVideoFrame420ToRGB, ConvertVideoFrame420ToRGBA};

//
// Input
//

long IoFopenRead(movieIo_t *io, void *buffer, long length) {
    FILE *file = static_cast<FILE *>(io->userData);
    const size_t got = fread(buffer, 1, static_cast<size_t>(length), file);
    // An empty read is an error only if the stream's error flag is set; otherwise it is the end of
    // the file and returns 0. A short read that brought bytes is passed on as it is.
    if (got == 0 && ferror(file)) {
        return -1;
    }
    return static_cast<long>(got);
}

// Frees the io object as well as closing the file, so nobody may touch io after calling close.
void IoFopenClose(movieIo_t *io) {
    fclose(static_cast<FILE *>(io->userData));
    free(io);
}

//
// The worker
//

// What the worker holds while it decodes; everything is released in its end step.
struct workerState_s {
    // Cuts the raw input bytes into pages; the two stream states below cut their pages into
    // packets.
    ogg_sync_state sync;
    ogg_stream_state videoStream;
    ogg_stream_state soundStream;
    // Counts up to 3. A value above 0 also means that the matching stream state is initialised and
    // has to be cleared at the end.
    int videoHeaders = 0; // headers read; 0 means the file has no such stream
    int soundHeaders = 0;
    th_info videoInfo;
    th_comment videoComment;
    // Built up by the header packets and needed only until the decoder has been allocated.
    th_setup_info *videoSetup = nullptr;
    th_dec_ctx *videoDecoder = nullptr;
    vorbis_info soundInfo;
    vorbis_comment soundComment;
    vorbis_dsp_state soundDsp;
    vorbis_block soundBlock;
    // These two flags tell the end step which Vorbis objects exist, since setup can fail between
    // the two.
    bool soundDspMade = false;
    bool soundBlockMade = false;
};

// 1 when bytes were added, 0 at the end of the input, -1 on an error.
int FeedMoreData(movieIo_t *io, ogg_sync_state *sync) {
    // The buffer belongs to the sync state. Bytes written there count only after ogg_sync_wrote,
    // so an empty or failed read leaves the state without new data.
    char *buffer = ogg_sync_buffer(sync, FEED_BYTES);
    if (buffer == nullptr) {
        return -1;
    }
    const long got = io->read(io, buffer, FEED_BYTES);
    if (got < 0) {
        return -1;
    }
    if (got == 0) {
        return 0;
    }
    return ogg_sync_wrote(sync, got) == 0 ? 1 : -1;
}

// The page is offered to both streams without finding its owner first: ogg_stream_pagein refuses a
// page with a foreign serial number, so its result can be ignored.
void GivePageToStreams(workerState_s &w, ogg_page *page) {
    if (w.videoHeaders > 0) {
        ogg_stream_pagein(&w.videoStream, page);
    }
    if (w.soundHeaders > 0) {
        ogg_stream_pagein(&w.soundStream, page);
    }
}

// The acquire load pairs with the release store in THEORAPLAY_stopDecode.
bool Stopping(movieDecoder_t *ctx) {
    return ctx->stopRequested.load(std::memory_order_acquire) != 0;
}

// The first pages: every stream that begins, until the first page that does not. False on an
// error or a stop.
bool ReadFirstPages(movieDecoder_t *ctx, workerState_s &w) {
    ogg_page page;
    ogg_packet packet;
    while (!Stopping(ctx)) {
        // The end of the input counts as failure here, because a page that begins no stream has
        // yet to come.
        if (FeedMoreData(ctx->io, &w.sync) <= 0) {
            return false;
        }
        while (ogg_sync_pageout(&w.sync, &page) > 0) {
            // This page already carries later packets of some stream, so it is handed on before
            // returning; dropping it would lose headers.
            if (!ogg_page_bos(&page)) {
                GivePageToStreams(w, &page);
                return true;
            }
            ogg_stream_state candidate;
            // A trial stream for this page's serial number. Its first packet is offered to Theora
            // and then to Vorbis to learn what the stream holds.
            ogg_stream_init(&candidate, ogg_page_serialno(&page));
            ogg_stream_pagein(&candidate, &page);
            if (ogg_stream_packetout(&candidate, &packet) == 1) {
                if (w.videoHeaders == 0 &&
                    th_decode_headerin(&w.videoInfo, &w.videoComment, &w.videoSetup, &packet) > 0) {
                    // The byte copy moves the candidate's buffers into the worker state. The
                    // continue then skips ogg_stream_clear, which would free buffers now in use.
                    memcpy(&w.videoStream, &candidate, sizeof(candidate));
                    w.videoHeaders = 1;
                    continue;
                }
                if (w.soundHeaders == 0 &&
                    vorbis_synthesis_headerin(&w.soundInfo, &w.soundComment, &packet) == 0) {
                    memcpy(&w.soundStream, &candidate, sizeof(candidate));
                    w.soundHeaders = 1;
                    continue;
                }
            }
            // Reached by streams of other kinds and by a second video or sound stream; only the
            // first of each is kept.
            ogg_stream_clear(&candidate);
        }
    }
    return false;
}

// The second and third header of each stream found. False on an error or a stop.
bool ReadRemainingHeaders(movieDecoder_t *ctx, workerState_s &w) {
    ogg_page page;
    ogg_packet packet;
    while (!Stopping(ctx) &&
           ((w.videoHeaders > 0 && w.videoHeaders < 3) || (w.soundHeaders > 0 && w.soundHeaders < 3))) {
        // Each pass first drains the packets at hand. Only if there were none does it take a
        // buffered page, and only without a page does it read more input.
        bool took = false;
        while (w.videoHeaders > 0 && w.videoHeaders < 3 &&
               ogg_stream_packetout(&w.videoStream, &packet) > 0) {
            // A result of 0 means picture data has begun. With fewer than three headers read, that
            // is as fatal as a negative error code.
            if (th_decode_headerin(&w.videoInfo, &w.videoComment, &w.videoSetup, &packet) <= 0) {
                return false;
            }
            w.videoHeaders++;
            took = true;
        }
        while (w.soundHeaders > 0 && w.soundHeaders < 3 &&
               ogg_stream_packetout(&w.soundStream, &packet) > 0) {
            if (vorbis_synthesis_headerin(&w.soundInfo, &w.soundComment, &packet) != 0) {
                return false;
            }
            w.soundHeaders++;
            took = true;
        }
        if (took) {
            continue;
        }
        if (ogg_sync_pageout(&w.sync, &page) > 0) {
            GivePageToStreams(w, &page);
        } else if (FeedMoreData(ctx->io, &w.sync) <= 0) {
            return false;
        }
    }
    // The loop also ends on a stop, when headers may still be missing, so the flag is checked
    // again.
    return !Stopping(ctx);
}

bool SetUpVideo(workerState_s &w, double &fps) {
    const th_info &info = w.videoInfo;
    // The sums are made in 64 bits so that a huge offset plus a width cannot wrap and pass the
    // test. Only 4:2:0 is accepted because every converter assumes one chroma sample per 2 x 2
    // pixels.
    bool ok = info.frame_width <= MOVIE_MAX_DIMENSION && info.frame_height <= MOVIE_MAX_DIMENSION &&
              info.pic_width > 0 && info.pic_height > 0 &&
              static_cast<uint64_t>(info.pic_x) + info.pic_width <= info.frame_width &&
              static_cast<uint64_t>(info.pic_y) + info.pic_height <= info.frame_height &&
              info.colorspace <= TH_CS_ITU_REC_470BG && info.pixel_fmt == TH_PF_420;
    // 30000 / 1001 gives about 29.97; a zero denominator gives 0 instead of a division by zero.
    fps = info.fps_denominator != 0 ? static_cast<double>(info.fps_numerator) / info.fps_denominator : 0.0;
    if (ok) {
        w.videoDecoder = th_decode_alloc(&info, w.videoSetup);
        ok = w.videoDecoder != nullptr;
    }
    if (ok) {
        int level = 0;
        // Level 0 turns the decoder's post-processing off.
        th_decode_ctl(w.videoDecoder, TH_DECCTL_SET_PPLEVEL, &level, sizeof(level));
    }
    // Freed whether or not the decoder was made. Clearing the pointer matters because the end step
    // passes it to th_setup_free again.
    th_setup_free(w.videoSetup);
    w.videoSetup = nullptr;
    return ok;
}

bool SetUpSound(workerState_s &w) {
    if (vorbis_synthesis_init(&w.soundDsp, &w.soundInfo) != 0) {
        return false;
    }
    w.soundDspMade = true;
    if (vorbis_block_init(&w.soundDsp, &w.soundBlock) != 0) {
        return false;
    }
    w.soundBlockMade = true;
    return true;
}

// The buffer of a converted picture: width x height x 2 for the planar formats, x 4 for the
// packed ones; 0 when it would not fit the address space.
size_t PictureBytes(uint32_t width, uint32_t height, int format) {
    // Both packed formats reserve four bytes per pixel, although RGB writes three. A 1920 x 1080
    // picture takes 8294400 bytes packed and 4147200 planar.
    const uint64_t perPixel = format == MOVIE_FORMAT_RGB || format == MOVIE_FORMAT_RGBA ? 4 : 2;
    const uint64_t bytes = static_cast<uint64_t>(width) * height * perPixel;
    return bytes <= SIZE_MAX ? static_cast<size_t>(bytes) : 0;
}

// Passes ownership to the queue. Once the lock is released the caller may take and free the frame,
// so the worker must not touch it again.
void AppendFrame(movieDecoder_t *ctx, movieFrame_t *frame) {
    pthread_mutex_lock(&ctx->lock);
    if (ctx->videoTail != nullptr) {
        ctx->videoTail->next = frame;
    } else {
        ctx->videoHead = frame;
    }
    ctx->videoTail = frame;
    ctx->videoFramesQueued++;
    pthread_mutex_unlock(&ctx->lock);
}

// How long the packet plays, in milliseconds; what the sound queue's length counts.
uint32_t PacketLengthMs(const movieSoundPacket_t *packet) {
    if (packet->rate <= 0 || packet->frames <= 0) {
        return 0;
    }
    // Rounds down: 1024 frames at 44100 Hz count as 23 ms. The product is made in 64 bits so it
    // cannot overflow.
    return static_cast<uint32_t>(static_cast<uint64_t>(packet->frames) * 1000u /
                                 static_cast<uint64_t>(packet->rate));
}

void AppendSound(movieDecoder_t *ctx, movieSoundPacket_t *packet) {
    pthread_mutex_lock(&ctx->lock);
    if (ctx->audioTail != nullptr) {
        ctx->audioTail->next = packet;
    } else {
        ctx->audioHead = packet;
    }
    ctx->audioTail = packet;
    ctx->audioMsQueued += PacketLengthMs(packet);
    pthread_mutex_unlock(&ctx->lock);
}

// Every sound sample frame synthesis has ready, as packets. False on an allocation failure.
bool QueueDecodedSound(movieDecoder_t *ctx, workerState_s &w, uint64_t &framesDecoded, bool &hadAny) {
    // Vorbis points this at its own buffers, one array per channel, which is why the samples are
    // copied into the packet below.
    float **pcm = nullptr;
    const int frames = vorbis_synthesis_pcmout(&w.soundDsp, &pcm);
    hadAny = frames > 0;
    if (frames <= 0) {
        return true;
    }
    const int channels = w.soundInfo.channels;
    const long rate = w.soundInfo.rate;
    movieSoundPacket_t *packet = static_cast<movieSoundPacket_t *>(calloc(1, sizeof(movieSoundPacket_t)));
    if (packet == nullptr) {
        return false;
    }
    // The start time comes from the total of frames before this packet, so rounding does not build
    // up: 88200 frames at 44100 Hz give 2000 ms.
    packet->playMs = rate > 0 ? static_cast<uint32_t>(static_cast<double>(framesDecoded) / rate * 1000.0) : 0;
    packet->channels = channels;
    packet->rate = static_cast<int>(rate);
    packet->frames = frames;
    packet->samples = static_cast<float *>(malloc(sizeof(float) * static_cast<size_t>(frames) * channels));
    if (packet->samples == nullptr) {
        free(packet);
        return false;
    }
    // Interleaves the channels: stereo comes out as left 0, right 0, left 1, right 1 and so on.
    float *out = packet->samples;
    for (int f = 0; f < frames; f++) {
        for (int c = 0; c < channels; c++) {
            *out++ = pcm[c][f];
        }
    }
    // Marks the frames as consumed, after the copy. Without it the next vorbis_synthesis_pcmout
    // would return the same samples and the caller's loop would not end.
    vorbis_synthesis_read(&w.soundDsp, frames);
    framesDecoded += static_cast<uint64_t>(frames);
    AppendSound(ctx, packet);
    return true;
}

// The picture the Theora decoder holds now, as a record in the queue. False on an allocation
// failure.
bool QueueDecodedPicture(movieDecoder_t *ctx, workerState_s &w, ogg_int64_t granulePosition, double fps) {
    // The planes point into the decoder's memory, so they are converted here, before another
    // packet is decoded.
    th_ycbcr_buffer planes;
    if (th_decode_ycbcr_out(w.videoDecoder, planes) != 0) {
        // Having no picture to give is not a failure; nothing is queued and decoding goes on.
        return true;
    }
    movieFrame_t *frame = static_cast<movieFrame_t *>(calloc(1, sizeof(movieFrame_t)));
    if (frame == nullptr) {
        return false;
    }
    frame->playMs = static_cast<uint32_t>(th_granule_time(w.videoDecoder, granulePosition) * 1000.0);
    frame->fps = fps;
    frame->width = w.videoInfo.pic_width;
    frame->height = w.videoInfo.pic_height;
    frame->format = ctx->format;
    const size_t bytes = PictureBytes(frame->width, frame->height, ctx->format);
    // A size of 0 from PictureBytes takes the same path as a failed malloc.
    frame->pixels = bytes > 0 ? static_cast<uint8_t *>(malloc(bytes)) : nullptr;
    if (frame->pixels == nullptr) {
        free(frame);
        return false;
    }
    // Conversion runs before the lock is taken, so a caller polling the queue is not held up by
    // it.
    ctx->converter(w.videoInfo, planes, frame->pixels);
    AppendFrame(ctx, frame);
    return true;
}

// Only the worker adds frames, so by the time the count is used it can be too high but not too
// low; at worst the worker sleeps once more.
uint32_t QueuedFrames(movieDecoder_t *ctx) {
    pthread_mutex_lock(&ctx->lock);
    const uint32_t queued = ctx->videoFramesQueued;
    pthread_mutex_unlock(&ctx->lock);
    return queued;
}

// The decoding loop. False on an error.
bool DecodeStreams(movieDecoder_t *ctx, workerState_s &w, double fps) {
    // Each pass drains the sound, decodes at most one picture packet, and fetches pages when the
    // leading stream has run dry.
    const bool hasVideo = w.videoHeaders > 0;
    const bool hasSound = w.soundHeaders > 0;
    uint64_t soundFrames = 0;
    ogg_packet packet;
    ogg_page page;
    while (!Stopping(ctx)) {
        bool needPages = false;
        // All ready sound first, so that the sound stays ahead of the pictures.
        while (hasSound && !Stopping(ctx)) {
            bool hadSound = false;
            if (!QueueDecodedSound(ctx, w, soundFrames, hadSound)) {
                return false;
            }
            if (hadSound) {
                continue;
            }
            if (ogg_stream_packetout(&w.soundStream, &packet) > 0) {
                // A packet that Vorbis rejects is skipped and decoding continues with the next
                // one.
                if (vorbis_synthesis(&w.soundBlock, &packet) == 0) {
                    vorbis_synthesis_blockin(&w.soundDsp, &w.soundBlock);
                }
                continue;
            }
            // With pictures present, the video stream decides when more pages are read; sound asks
            // for them only when it is alone.
            needPages = !hasVideo;
            break;
        }
        bool newPicture = false;
        if (hasVideo && !Stopping(ctx)) {
            if (ogg_stream_packetout(&w.videoStream, &packet) > 0) {
                // Ogg gives a position only to the last packet completed on a page and -1 to the
                // others. Where there is one, it corrects the decoder's running position.
                if (packet.granulepos >= 0) {
                    th_decode_ctl(w.videoDecoder, TH_DECCTL_SET_GRANPOS, &packet.granulepos,
                                  sizeof(packet.granulepos));
                }
                ogg_int64_t granulePosition = 0;
                // 0 means a new picture. A repeat of the previous picture returns a positive code
                // and a bad packet a negative one; neither is queued.
                if (th_decode_packetin(w.videoDecoder, &packet, &granulePosition) == 0) {
                    if (!QueueDecodedPicture(ctx, w, granulePosition, fps)) {
                        return false;
                    }
                    newPicture = true;
                }
            } else {
                needPages = true;
            }
        }
        if (needPages && !Stopping(ctx)) {
            // Pages read already come first: the last feed may have brought several, and
            // feeding at the end of the input would otherwise drop them.
            bool gave = false;
            while (ogg_sync_pageout(&w.sync, &page) > 0) {
                GivePageToStreams(w, &page);
                gave = true;
            }
            if (!gave) {
                const int fed = FeedMoreData(ctx->io, &w.sync);
                if (fed == 0) {
                    // The normal end: no page is buffered and the input has no more bytes.
                    return true;
                }
                if (fed < 0) {
                    return false;
                }
            }
        }
        if (newPicture) {
            // The wait holds no lock, so the caller can take frames meanwhile. Sound decoding
            // pauses here too, though its own queue has no limit.
            while (!Stopping(ctx) && QueuedFrames(ctx) >= ctx->maxVideoFrames) {
                usleep(QUEUE_FULL_SLEEP_US);
            }
        }
    }
    return true;
}

void RunDecoder(movieDecoder_t *ctx) {
    workerState_s w;
    // All of these are initialised before anything can fail, so the end step can clear them
    // whichever step went wrong.
    ogg_sync_init(&w.sync);
    vorbis_info_init(&w.soundInfo);
    vorbis_comment_init(&w.soundComment);
    th_comment_init(&w.videoComment);
    th_info_init(&w.videoInfo);

    // An Ogg input with neither Theora nor Vorbis in it is an error.
    bool ok = ReadFirstPages(ctx, w) && (w.videoHeaders > 0 || w.soundHeaders > 0);
    ok = ok && ReadRemainingHeaders(ctx, w);
    double fps = 0.0;
    if (ok && w.videoHeaders > 0) {
        ok = SetUpVideo(w, fps);
    }
    if (ok && w.soundHeaders > 0) {
        ok = SetUpSound(w);
    }
    if (ok) {
        // Published before the first record is queued, so the caller can learn which streams exist
        // before taking any.
        pthread_mutex_lock(&ctx->lock);
        ctx->headersDone = 1;
        ctx->videoStream = w.videoHeaders > 0 ? 1 : 0;
        ctx->audioStream = w.soundHeaders > 0 ? 1 : 0;
        pthread_mutex_unlock(&ctx->lock);
        ok = DecodeStreams(ctx, w, fps);
    }

    if (w.videoDecoder != nullptr) {
        th_decode_free(w.videoDecoder);
    }
    th_setup_free(w.videoSetup);
    // The Vorbis objects are released in reverse order of their setup: block, synthesis state,
    // then the info they were built on.
    if (w.soundBlockMade) {
        vorbis_block_clear(&w.soundBlock);
    }
    if (w.soundDspMade) {
        vorbis_dsp_clear(&w.soundDsp);
    }
    if (w.videoHeaders > 0) {
        ogg_stream_clear(&w.videoStream);
    }
    if (w.soundHeaders > 0) {
        ogg_stream_clear(&w.soundStream);
    }
    th_comment_clear(&w.videoComment);
    th_info_clear(&w.videoInfo);
    vorbis_comment_clear(&w.soundComment);
    vorbis_info_clear(&w.soundInfo);
    ogg_sync_clear(&w.sync);
    ctx->io->close(ctx->io);

    pthread_mutex_lock(&ctx->lock);
    ctx->io = nullptr;
    // A stop makes the header steps return false as well, so a failure counts as an error only if
    // no stop was requested.
    ctx->error = !ok && !Stopping(ctx);
    // Set together with error, so a caller that finds the thread finished also gets the final
    // result.
    ctx->threadFinished = 1;
    pthread_mutex_unlock(&ctx->lock);
}

void *WorkerThreadEntry(void *context) {
    RunDecoder(static_cast<movieDecoder_t *>(context));
    return nullptr;
}

// Reads one field under the lock; 0 for a null decoder.
template <class T> T Query(movieDecoder_t *ctx, T movieDecoder_t::*field) {
    if (ctx == nullptr) {
        return 0;
    }
    pthread_mutex_lock(&ctx->lock);
    const T value = ctx->*field;
    pthread_mutex_unlock(&ctx->lock);
    return value;
}

} // namespace

void MovieConvert420ToRGB(const uint8_t *const planes[3], const int strides[3], int x, int y, int w, int h,
                          int bytesPerPixel, uint8_t *out) {
    const yuvTables_s &t = yuvTables;
    // With x = 5 and y = 3, luma starts at column 4 of row 2 and chroma at column 2 of row 1,
    // which cover the same block.
    const uint8_t *luma = planes[0] + (x & ~1) + static_cast<ptrdiff_t>(strides[0]) * (y & ~1);
    const uint8_t *cb = planes[1] + x / 2 + static_cast<ptrdiff_t>(strides[1]) * (y / 2);
    const uint8_t *cr = planes[2] + x / 2 + static_cast<ptrdiff_t>(strides[2]) * (y / 2);
    // An odd width ends with a pixel of its own, so no row writes past its w pixels.
    const int pairs = w / 2;
    for (int row = 0; row < h; row++) {
        const uint8_t *ly = luma;
        for (int p = 0; p < pairs; p++) {
            // The two pixels of a pair share one chroma sample, so its four terms are looked up
            // once for both.
            const float r = t.crToR[cr[p]];
            const float gCb = t.cbToG[cb[p]];
            const float gCr = t.crToG[cr[p]];
            const float b = t.cbToB[cb[p]];
            PutPixel(out, t.y[ly[0]], r, gCb, gCr, b, bytesPerPixel);
            PutPixel(out, t.y[ly[1]], r, gCb, gCr, b, bytesPerPixel);
            ly += 2;
        }
        // For a width of 5, pairs is 2 and the last pixel uses chroma sample 2, which it shares
        // with no other pixel of the row.
        if (w & 1) {
            PutPixel(out, t.y[ly[0]], t.crToR[cr[pairs]], t.cbToG[cb[pairs]], t.crToG[cr[pairs]],
                     t.cbToB[cb[pairs]], bytesPerPixel);
        }
        luma += strides[0];
        // Two picture rows share a chroma row; an odd last row reads the chroma row it starts.
        if (row & 1) {
            cb += strides[1];
            cr += strides[2];
        }
    }
}

movieDecoder_t *THEORAPLAY_startDecodeFile(const char *path, unsigned int maxFrames, int format) {
    movieIo_t *io = static_cast<movieIo_t *>(calloc(1, sizeof(movieIo_t)));
    if (io == nullptr) {
        return nullptr;
    }
    // A FIFO or a device named like the intro movie would hold the start in open() before the
    // window is up.
    FILE *file = zanDiskFile::OpenRegularFile(path);
    if (file == nullptr) {
        free(io);
        return nullptr;
    }
    io->read = IoFopenRead;
    io->close = IoFopenClose;
    io->userData = file;
    // From here on io belongs to THEORAPLAY_startDecode, which closes it on its own failures, so
    // nothing is cleaned up here.
    return THEORAPLAY_startDecode(io, maxFrames, format);
}

// Takes over any non-null io, even when it fails: each error path closes it, so the caller must
// not use or close it afterwards.
movieDecoder_t *THEORAPLAY_startDecode(movieIo_t *io, unsigned int maxFrames, int format) {
    if (io == nullptr) {
        return nullptr;
    }
    if (format < MOVIE_FORMAT_YV12 || format > MOVIE_FORMAT_RGBA) {
        io->close(io);
        return nullptr;
    }
    movieDecoder_t *ctx = new (std::nothrow) movieDecoder_t{};
    if (ctx == nullptr) {
        io->close(io);
        return nullptr;
    }
    // Everything the worker reads is filled in before pthread_create, since the thread may run at
    // once.
    ctx->maxVideoFrames = maxFrames;
    ctx->format = format;
    ctx->converter = converters[format];
    ctx->io = io;
    if (pthread_mutex_init(&ctx->lock, nullptr) != 0) {
        io->close(io);
        delete ctx;
        return nullptr;
    }
    if (pthread_create(&ctx->worker, nullptr, WorkerThreadEntry, ctx) != 0) {
        pthread_mutex_destroy(&ctx->lock);
        io->close(io);
        delete ctx;
        return nullptr;
    }
    ctx->threadStarted = 1;
    return ctx;
}

void THEORAPLAY_stopDecode(movieDecoder_t *ctx) {
    if (ctx == nullptr) {
        return;
    }
    if (ctx->threadStarted) {
        ctx->stopRequested.store(1, std::memory_order_release);
        // Waits for the worker's end step, including a read in progress or the current sleep.
        // After that no other thread uses the queues, so they are walked without the lock.
        pthread_join(ctx->worker, nullptr);
        pthread_mutex_destroy(&ctx->lock);
    }
    // Records the caller has already taken are no longer linked here and still have to be freed by
    // the caller.
    for (movieFrame_t *frame = ctx->videoHead; frame != nullptr;) {
        movieFrame_t *next = frame->next;
        THEORAPLAY_freeVideo(frame);
        frame = next;
    }
    for (movieSoundPacket_t *packet = ctx->audioHead; packet != nullptr;) {
        movieSoundPacket_t *next = packet->next;
        THEORAPLAY_freeAudio(packet);
        packet = next;
    }
    delete ctx;
}

int THEORAPLAY_isDecoding(movieDecoder_t *ctx) {
    if (ctx == nullptr) {
        return 0;
    }
    pthread_mutex_lock(&ctx->lock);
    // Stays true after the worker has finished while records are queued, so a loop on this call
    // can drain both queues.
    const int decoding = ctx->videoHead != nullptr || ctx->audioHead != nullptr ||
                         (ctx->threadStarted && !ctx->threadFinished);
    pthread_mutex_unlock(&ctx->lock);
    return decoding;
}

int THEORAPLAY_decodingError(movieDecoder_t *ctx) {
    return Query(ctx, &movieDecoder_t::error);
}

// Stays 0 if the headers could not be read, so a caller waiting for it has to watch
// THEORAPLAY_decodingError too.
int THEORAPLAY_isInitialized(movieDecoder_t *ctx) {
    return static_cast<int>(Query(ctx, &movieDecoder_t::headersDone));
}

// Also 0 while the headers are still being read, so the answer counts only once
// THEORAPLAY_isInitialized returns 1.
int THEORAPLAY_hasVideoStream(movieDecoder_t *ctx) {
    return Query(ctx, &movieDecoder_t::videoStream);
}

int THEORAPLAY_hasAudioStream(movieDecoder_t *ctx) {
    return Query(ctx, &movieDecoder_t::audioStream);
}

unsigned int THEORAPLAY_availableVideo(movieDecoder_t *ctx) {
    return Query(ctx, &movieDecoder_t::videoFramesQueued);
}

// Milliseconds of queued sound, not a number of packets.
unsigned int THEORAPLAY_availableAudio(movieDecoder_t *ctx) {
    return Query(ctx, &movieDecoder_t::audioMsQueued);
}

// Does not wait: an empty queue gives null. Unlike the status queries, it needs a non-null
// decoder.
const movieFrame_t *THEORAPLAY_getVideo(movieDecoder_t *ctx) {
    pthread_mutex_lock(&ctx->lock);
    movieFrame_t *frame = ctx->videoHead;
    if (frame != nullptr) {
        ctx->videoHead = frame->next;
        // When the last frame goes, the tail must be cleared too; otherwise AppendFrame would link
        // the next frame to a record the caller may have freed.
        if (ctx->videoHead == nullptr) {
            ctx->videoTail = nullptr;
        }
        ctx->videoFramesQueued--;
        frame->next = nullptr;
    }
    pthread_mutex_unlock(&ctx->lock);
    return frame;
}

const movieSoundPacket_t *THEORAPLAY_getAudio(movieDecoder_t *ctx) {
    pthread_mutex_lock(&ctx->lock);
    movieSoundPacket_t *packet = ctx->audioHead;
    if (packet != nullptr) {
        ctx->audioHead = packet->next;
        if (ctx->audioHead == nullptr) {
            ctx->audioTail = nullptr;
        }
        // Subtracts exactly what AppendSound added for this packet.
        ctx->audioMsQueued -= PacketLengthMs(packet);
        packet->next = nullptr;
    }
    pthread_mutex_unlock(&ctx->lock);
    return packet;
}

// Accepts null. Records are handed out as const, so the cast is needed to release them; the pixels
// are a separate allocation and go first.
void THEORAPLAY_freeVideo(const movieFrame_t *frame) {
    if (frame == nullptr) {
        return;
    }
    free(frame->pixels);
    free(const_cast<movieFrame_t *>(frame));
}

void THEORAPLAY_freeAudio(const movieSoundPacket_t *packet) {
    if (packet == nullptr) {
        return;
    }
    free(packet->samples);
    free(const_cast<movieSoundPacket_t *>(packet));
}
