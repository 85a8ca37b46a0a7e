/*
 * Plays a movie in a main-thread loop and feeds its sound to a second thread. StartVideoStream
 * holds at most one picture in hand, uploads it once the wall clock reaches its time and redraws
 * the texture. The first sound packet gives the rate and channel count for the hook; then
 * GetAudioBufferInQueue pulls packets from the same decoder, while a failed hook makes the loop
 * discard them. The end keeps an order: raise finished, unhook, read the error, free what was
 * taken, stop the decoder.
 */
#include "movie/moviePlayerTheora.h"

#include "core/console.h"
#include "core/cvar.h"
#include "core/input.h"
#include "framework/log.h"
#include "math/color.h"
#include "renderer/renderUtils.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"
#include "system/system.h"
#include "system/timer.h"
#include "system/window.h"

#include <cstring>

namespace {

zanMoviePlayerTheora moviePlayerLocal;

// The texture's usage word.
constexpr uint32_t MOVIE_TEXTURE_USAGE = 6;

// Clamps first, because decoded samples can lie outside -1 to 1. The cast truncates: 0.5 gives
// 16383, and exactly -1.0 gives -32767, so -32768 comes only from values below -1.
int16_t ToSample(float value) {
    if (value < -1.0f) {
        return -32768;
    }
    if (value > 1.0f) {
        return 32767;
    }
    return static_cast<int16_t>(value * 32767.0f);
}

} // namespace

zanMoviePlayer *zan::cMoviePlayer = nullptr;

zanMoviePlayerTheora &zanMoviePlayerTheora::Get() {
    return moviePlayerLocal;
}

zanMoviePlayerTheora::~zanMoviePlayerTheora() {
    texture.Release();
}

// "movies/intro.avi" has its dot at 12 and its slash at 6, so it is cut at the dot; "a.b/intro"
// has them at 1 and 3 and only gains the ending. A null path gives ".ogv".
zanStr zanMoviePlayerTheora::MoviePath(const char *path) {
    zanStr moviePath(path != nullptr ? path : "");
    // Only a dot of the file name starts an extension: a folder may have dots of its own.
    const int dot = moviePath.FindLastOf('.');
    const int slash = moviePath.FindLastOf('/') > moviePath.FindLastOf('\\') ? moviePath.FindLastOf('/')
                                                                             : moviePath.FindLastOf('\\');
    if (dot > slash) {
        moviePath.Truncate(static_cast<size_t>(dot));
    }
    moviePath += ".ogv";
    return moviePath;
}

bool zanMoviePlayerTheora::SkipsMovie(const inputEvent_t &event) {
    if (event.type == IE_PADDOWN) {
        return true;
    }
    return event.type == IE_KEYDOWN &&
           (event.data1 == KEY_ENTER || event.data1 == KEY_ESCAPE || event.data1 == KEY_SPACE);
}

zanMoviePlayerTheora::rect_s zanMoviePlayerTheora::LetterBox(int windowWidth, int windowHeight, int w,
                                                             int h) {
    const float W = static_cast<float>(windowWidth);
    const float H = static_cast<float>(windowHeight);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    rect_s rect{0.0f, 0.0f, W, H};
    if (w <= 0 || h <= 0 || windowWidth <= 0 || windowHeight <= 0) {
        return rect;
    }
    // A window wider in shape than the picture gets bars at the sides, otherwise the width is
    // filled. For 640 x 480 in 1920 x 1080, 1.78 > 1.33: height 1080, width 640 x 1080 / 480 =
    // 1440, x = 240.
    if (W / H > fw / fh) {
        rect.height = H;
        rect.width = fw * H / fh;
    } else {
        rect.width = W;
        rect.height = fh * W / fw;
    }
    rect.x = rect.width < W ? (W - rect.width) / 2.0f : 0.0f;
    rect.y = rect.height < H ? (H - rect.height) / 2.0f : 0.0f;
    return rect;
}

// RPF_RGB8 must match the MOVIE_FORMAT_RGB that StartVideoStream asks the decoder for. The caller
// frees the frame soon after, so nothing here may keep its pixels pointer.
void zanMoviePlayerTheora::UploadFrame(const movieFrame_t &frame) {
    const int w = static_cast<int>(frame.width);
    const int h = static_cast<int>(frame.height);
    if (!texture || texture->GetWidth() != w || texture->GetHeight() != h) {
        texture = zanRHI::cState->Allocate2DTexture(frame.pixels, RTC_CLAMP_TO_EDGE, RTF_LINEAR, RPF_RGB8,
                                                    MOVIE_TEXTURE_USAGE, w, h, 1, 1);
        return;
    }
    zanRHI2DTexture *picture = texture->Get2DTexture();
    if (picture != nullptr) {
        picture->UpdateRect(frame.pixels, 0, 0, w, h);
    }
}

// The packet in hand is already off the queue, so it is freed separately. Call this only while no
// sound thread is hooked, as both use audioPacket.
void zanMoviePlayerTheora::DropReadySound() {
    THEORAPLAY_freeAudio(audioPacket);
    audioPacket = nullptr;
    while (const movieSoundPacket_t *packet = THEORAPLAY_getAudio(decoder)) {
        THEORAPLAY_freeAudio(packet);
    }
}

void zanMoviePlayerTheora::StartVideoStream(const char *path) {
    // Still true from an earlier movie; left so, GetAudioBufferInQueue would return only silence.
    finished = false;
    audioPacket = nullptr;
    packetFrames = 0;
    audioClock = 0;
    const zanStr moviePath = MoviePath(path);

    decoder = THEORAPLAY_startDecodeFile(moviePath.c_str(), MAX_BUFFERED_FRAMES, MOVIE_FORMAT_RGB);
    bool failed = decoder == nullptr;
    zanSystem *system = zan::cSystem;
    if (decoder != nullptr) {
        // A quit during the movie ends it as a skip; the shutdown follows the cleanup below.
        system->HoldQuitRequests(true);
        uint64_t start = zan::cTimer->GetMS();
        uint64_t framesTaken = 0;
        uint64_t framesSkipped = 0;
        uint32_t lastShown = 0;
        uint32_t frameMs = 0;
        bool soundStarted = false;
        bool soundHooked = false;
        bool videoStarted = false;
        bool skipped = false;
        const movieFrame_t *held = nullptr;
        for (;;) {
            zan::cInput->PollInput();
            for (const inputEvent_t *event = zan::cInput->NextEvent(); event != nullptr;
                 event = zan::cInput->NextEvent()) {
                skipped = skipped || SkipsMovie(*event);
            }
            skipped = skipped || system->QuitRequested();

            if (!soundStarted) {
                // The packet stays in audioPacket, so a hooked sound thread starts with it and
                // loses nothing. The hook is tried once: soundStarted stays set even when it
                // fails.
                audioPacket = THEORAPLAY_getAudio(decoder);
                if (audioPacket != nullptr) {
                    soundStarted = true;
                    soundHooked =
                        zan::cAudio != nullptr &&
                        zan::cAudio->HookToMovieAudioStream(this, audioPacket->rate, audioPacket->channels);
                }
            }
            if (soundStarted && !soundHooked) {
                DropReadySound();
            }

            // A held picture is off the decoder's queue and owned by this loop. The end test below
            // therefore checks held besides THEORAPLAY_isDecoding, or the last picture could be
            // lost.
            if (held == nullptr) {
                held = THEORAPLAY_getVideo(decoder);
                if (held != nullptr) {
                    framesTaken++;
                }
            }
            if (held != nullptr) {
                // The first picture is uploaded even before it is due, so that there is something
                // to draw; it stays held for the time test below.
                if (!videoStarted) {
                    UploadFrame(*held);
                    // Whole milliseconds per picture: 25 fps gives 40. Without a frame rate the 0
                    // switches dropping off.
                    frameMs = held->fps > 0.0 ? static_cast<uint32_t>(1000.0 / held->fps) : 0;
                    // The movie clock starts when the first picture is ready.
                    start = zan::cTimer->GetMS();
                    videoStarted = true;
                }
                const uint64_t elapsed = zan::cTimer->GetMS() - start;
                if (elapsed >= held->playMs) {
                    // Late by a whole frame or more: drop pictures until one is nearly due.
                    while (frameMs != 0 && elapsed - held->playMs >= frameMs) {
                        // With 40 ms pictures and elapsed at 200, those of 80, 120 and 160 are
                        // dropped and the one of 200 is kept. If the queue runs empty, the late
                        // picture is shown after all.
                        const movieFrame_t *next = THEORAPLAY_getVideo(decoder);
                        if (next == nullptr) {
                            break;
                        }
                        THEORAPLAY_freeVideo(held);
                        held = next;
                        framesSkipped++;
                        framesTaken++;
                        // This picture is still ahead: leave before the loop test, where the
                        // unsigned elapsed - playMs would wrap to a huge value and drop it.
                        if (elapsed < held->playMs) {
                            break;
                        }
                    }
                    if (elapsed >= held->playMs) {
                        UploadFrame(*held);
                        lastShown = held->playMs;
                        THEORAPLAY_freeVideo(held);
                        held = nullptr;
                    }
                }
            }

            const unsigned bufferedVideo = THEORAPLAY_availableVideo(decoder);
            const unsigned bufferedAudio = THEORAPLAY_availableAudio(decoder);
            if (videoStarted) {
                DrawVideoStream(framesTaken, framesSkipped, zan::cTimer->GetMS() - start, lastShown,
                                audioClock, bufferedVideo, bufferedAudio);
                zanRHI::cState->ForcePipelineSync();
                zanRHI::cState->SwapBuffers();
            } else {
                // Nothing is presented to pace the pass.
                zan::cTimer->Sleep(1);
            }
            if (skipped) {
                break;
            }
            // Decoding lasts until both queues are empty.
            if (!THEORAPLAY_isDecoding(decoder) && held == nullptr) {
                break;
            }
        }

        finished = true;
        // Unhook before the decoder is stopped: until then the sound thread may call
        // THEORAPLAY_getAudio, which needs a valid decoder.
        if (soundHooked) {
            zan::cAudio->UnHookMovieAudioStream();
        }
        failed = THEORAPLAY_decodingError(decoder) != 0;
        THEORAPLAY_freeVideo(held);
    }
    if (failed) {
        zan::cLog->Warning("zanMoviePlayerTheora::StartVideoStream: An error occured while playing %s.\n",
                           moviePath.c_str());
        zan::cLog->Warning(
            "Either file couldn't be found or there was an internal error during video streaming\n");
    }
    // A packet the sound thread had only partly used is no longer in the queue, so stopping the
    // decoder would not free it.
    THEORAPLAY_freeAudio(audioPacket);
    audioPacket = nullptr;
    packetFrames = 0;
    THEORAPLAY_stopDecode(decoder);
    decoder = nullptr;
    texture.Release();
    finished = true;

    // Reached after a failed start too; a quit is acted on last, with decoder and texture already
    // released.
    system->HoldQuitRequests(false);
    if (system->QuitRequested()) {
        system->Shutdown();
    }
}

// Fills one block, joining packets as needed; packetFrames remembers how much of the current one
// is used, so a packet may span several blocks. Waits while no sound is ready. The next call
// overwrites the returned buffer.
const int16_t *zanMoviePlayerTheora::GetAudioBufferInQueue(bool &finishedOut) {
    int space = BLOCK_BYTES;
    int16_t *out = soundBlock;
    while (!finished) {
        if (audioPacket == nullptr) {
            audioPacket = THEORAPLAY_getAudio(decoder);
            // Testing finished each round ends the wait soon after the movie does. A packet
            // arriving just then stays in audioPacket for StartVideoStream to free.
            while (audioPacket == nullptr && !finished) {
                zan::cTimer->Sleep(NO_SOUND_SLEEP_MS);
                audioPacket = THEORAPLAY_getAudio(decoder);
            }
        }
        if (finished) {
            break;
        }
        const int channels = audioPacket->channels > 0 ? audioPacket->channels : 1;
        // Whole sample frames only, so that the channels stay interleaved from block to block.
        int frames = audioPacket->frames - packetFrames;
        // Two bytes a sample: with 6 bytes left in stereo, 6 / 2 / 2 = 1 frame fits and 2 bytes
        // remain.
        if (frames > space / 2 / channels) {
            frames = space / 2 / channels;
        }
        // The packet has frames left but none fits, so the block is done. An empty packet passes
        // this test and is freed below.
        if (frames <= 0 && audioPacket->frames > packetFrames) {
            break;
        }
        const float *in = audioPacket->samples + static_cast<size_t>(packetFrames) * channels;
        const int n = frames * channels;
        for (int i = 0; i < n; i++) {
            *out++ = ToSample(in[i]);
        }
        packetFrames += frames;
        if (audioPacket->rate > 0) {
            // Time reached in the sound: a packet at 2000 ms with 22050 frames used at 44100 Hz
            // gives 2500. It feeds the statistics; pictures follow the wall clock.
            audioClock = static_cast<int>(static_cast<float>(audioPacket->playMs) +
                                          static_cast<float>(packetFrames) /
                                              static_cast<float>(audioPacket->rate) * 1000.0f);
        }
        space -= 2 * n;
        if (packetFrames >= audioPacket->frames) {
            THEORAPLAY_freeAudio(audioPacket);
            audioPacket = nullptr;
            packetFrames = 0;
        }
        if (space <= 0) {
            finishedOut = finished;
            return soundBlock;
        }
    }
    // The rest of the block is silence: the movie is over, or no whole frame fits any more.
    memset(out, 0, static_cast<size_t>(space));
    finishedOut = finished;
    return soundBlock;
}

void zanMoviePlayerTheora::DrawVideoStream(uint64_t frame, uint64_t skipped, uint64_t clockMs,
                                           uint32_t videoMs, int audioMs, unsigned bufferedVideo,
                                           unsigned bufferedAudio) {
    zanRHIState *state = zanRHI::cState;
    state->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    state->ClearBuffer(RCB_COLOR);
    zanRenderUtils::SetOrtho();
    if (texture) {
        const rect_s rect = LetterBox(zan::cWindow->GetVideoWidth(), zan::cWindow->GetVideoHeight(),
                                      texture->GetWidth(), texture->GetHeight());
        state->SetActiveTexture(0);
        state->BindTexture(texture.Get());
        zanRHI::cShaders->SetDefaultShaders();
        zanRender::cVertexBatch->AddQuad(rect.x, rect.y, 0.0f, rect.width, rect.height, 0.0f, 0.0f, 1.0f,
                                         1.0f, zanColor::white);
        zanRender::cVertexBatch->DrawElements(true);
    }
    zanRenderUtils::ClearStatTexts();
    if (zan::cvarDeveloper.GetBool()) {
        zan::cConsole->Draw();
        zanRenderUtils::PrintStatsText("current frame", "%llu", static_cast<unsigned long long>(frame));
        zanRenderUtils::PrintStatsText("skipped frames", "%llu", static_cast<unsigned long long>(skipped));
        zanRenderUtils::PrintStatsText("buffered video", "%d", static_cast<int>(bufferedVideo));
        // This is a length in milliseconds, while the video row above counts pictures.
        zanRenderUtils::PrintStatsText("buffered audio", "%d", static_cast<int>(bufferedAudio));
        zanRenderUtils::PrintStatsText("clock time", "%f", static_cast<double>(clockMs) / 1000.0);
        zanRenderUtils::PrintStatsText("video time", "%f", static_cast<double>(videoMs) / 1000.0);
        zanRenderUtils::PrintStatsText("audio time", "%f", static_cast<double>(audioMs) / 1000.0);
    }
    zanRenderUtils::ProcessStatsText();
}
