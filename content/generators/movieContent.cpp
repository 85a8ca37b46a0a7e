// Makes Ogg Theora movies with Vorbis sound from generated pictures and tones: the demo's intro
// movie and the movie test pieces, encoded with libtheoraenc and libvorbisenc and put together
// page by page with libogg.
//
//     movieContent <file.ogv> <width> <height> <seconds> <streams> <pixels> <picture> [keep%]
//
// streams: "av" (Theora and Vorbis), "v" (Theora only) or "a" (Vorbis only). pixels: "420" or
// "444". picture: "redblue" (red for the first half, blue for the second) or "red", each with
// a small darker block moving along the bottom edge, or "intro" (a slowly drifting colour
// gradient with a bright band). The sound is a 440 Hz tone in
// stereo at 44.1 kHz (a soft chord for "intro"). keep% below 100 writes only that share of the
// bytes, which makes a truncated file. The build runs it; nothing it writes is committed, and
// the same arguments always give the same bytes.
#include "generatedFile.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int FPS = 30;
constexpr int RATE = 44100;
constexpr int CHANNELS = 2;

struct page_s {
    double time; // seconds at the end of the page; headers are -1
    std::vector<uint8_t> bytes;
};

struct rgb_s {
    double r, g, b;
};

struct settings_s {
    std::string path;
    int width = 0;
    int height = 0;
    double seconds = 0.0;
    bool video = true;
    bool audio = true;
    bool yuv444 = false;
    std::string picture;
    int keepPercent = 100;
};

page_s Page(const ogg_page &page, double time) {
    page_s out;
    out.time = time;
    out.bytes.insert(out.bytes.end(), page.header, page.header + page.header_len);
    out.bytes.insert(out.bytes.end(), page.body, page.body + page.body_len);
    return out;
}

// The colour of the picture at (x, y) of frame t seconds into the movie.
rgb_s Colour(const settings_s &s, int x, int y, double t) {
    if (s.picture == "red" || s.picture == "redblue") {
        const rgb_s plain = s.picture == "red" || t < s.seconds / 2.0 ? rgb_s{255, 0, 0} : rgb_s{0, 0, 255};
        // A darker block crawls along the bottom edge, so that no two pictures are the same:
        // the encoder would send a repeated picture as an empty packet.
        const int frame = static_cast<int>(lround(t * FPS));
        const int blockX = (frame * 4) % std::max(1, s.width - 8);
        if (y >= s.height - 8 && x >= blockX && x < blockX + 8) {
            return {plain.r * 0.75, plain.g * 0.75, plain.b * 0.75};
        }
        return plain;
    }
    // intro: a dusk gradient drifting sideways, with a light band crossing it.
    const double u = static_cast<double>(x) / s.width;
    const double v = static_cast<double>(y) / s.height;
    const double drift = 0.5 + 0.5 * sin(2.0 * PI * (u * 0.8 + t * 0.15));
    const double fade = std::min(1.0, std::min(t, s.seconds - t) / 0.8);
    const double band = exp(-pow((v - 0.55 + 0.1 * sin(t)) * 9.0, 2.0));
    const double r = (40 + 180 * (1.0 - v) * drift + 60 * band) * fade;
    const double g = (20 + 90 * (1.0 - v) * (1.0 - drift) + 50 * band) * fade;
    const double b = (70 + 120 * v + 40 * band) * fade;
    return {std::min(255.0, r), std::min(255.0, g), std::min(255.0, b)};
}

uint8_t Byte(double value) {
    return static_cast<uint8_t>(std::lround(std::max(0.0, std::min(255.0, value))));
}

// The studio-range BT.601 relations the movie player's converter inverts.
void ToYCbCr(const rgb_s &c, uint8_t &y, uint8_t &cb, uint8_t &cr) {
    const double luma = (0.299 * c.r + 0.587 * c.g + 0.114 * c.b) / 255.0;
    y = Byte(16.0 + 219.0 * luma);
    cb = Byte(128.0 + 224.0 * ((c.b / 255.0 - luma) / 1.772));
    cr = Byte(128.0 + 224.0 * ((c.r / 255.0 - luma) / 1.402));
}

bool EncodeVideo(const settings_s &s, std::vector<page_s> &headers, std::vector<page_s> &later,
                 std::vector<page_s> &data) {
    th_info info;
    th_info_init(&info);
    info.frame_width = static_cast<ogg_uint32_t>((s.width + 15) & ~15);
    info.frame_height = static_cast<ogg_uint32_t>((s.height + 15) & ~15);
    info.pic_width = static_cast<ogg_uint32_t>(s.width);
    info.pic_height = static_cast<ogg_uint32_t>(s.height);
    info.pic_x = 0;
    info.pic_y = 0;
    info.fps_numerator = FPS;
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = s.yuv444 ? TH_PF_444 : TH_PF_420;
    info.target_bitrate = 0;
    info.quality = 48;
    info.keyframe_granule_shift = 6;
    th_enc_ctx *encoder = th_encode_alloc(&info);
    if (encoder == nullptr) {
        fprintf(stderr, "movieContent: the Theora encoder refuses these settings\n");
        return false;
    }
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    ogg_page page;
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        if (first) {
            // The first header alone on the stream's first page, as the format asks.
            while (ogg_stream_flush(&stream, &page) > 0) {
                headers.push_back(Page(page, -1.0));
            }
            first = false;
        }
    }
    while (ogg_stream_flush(&stream, &page) > 0) {
        later.push_back(Page(page, -1.0));
    }

    const int chromaShiftX = s.yuv444 ? 0 : 1;
    const int chromaShiftY = s.yuv444 ? 0 : 1;
    const int fw = static_cast<int>(info.frame_width);
    const int fh = static_cast<int>(info.frame_height);
    std::vector<uint8_t> planes[3];
    planes[0].resize(static_cast<size_t>(fw) * fh);
    planes[1].resize(static_cast<size_t>(fw >> chromaShiftX) * (fh >> chromaShiftY));
    planes[2].resize(planes[1].size());
    const int frames = std::max(1, static_cast<int>(lround(s.seconds * FPS)));
    for (int f = 0; f < frames; f++) {
        const double t = static_cast<double>(f) / FPS;
        for (int y = 0; y < fh; y++) {
            for (int x = 0; x < fw; x++) {
                uint8_t luma, cb, cr;
                ToYCbCr(Colour(s, std::min(x, s.width - 1), std::min(y, s.height - 1), t), luma, cb, cr);
                planes[0][static_cast<size_t>(y) * fw + x] = luma;
                if ((x & ((1 << chromaShiftX) - 1)) == 0 && (y & ((1 << chromaShiftY) - 1)) == 0) {
                    const size_t at = static_cast<size_t>(y >> chromaShiftY) * (fw >> chromaShiftX) +
                                      static_cast<size_t>(x >> chromaShiftX);
                    planes[1][at] = cb;
                    planes[2][at] = cr;
                }
            }
        }
        th_ycbcr_buffer buffer;
        for (int p = 0; p < 3; p++) {
            buffer[p].width = p == 0 ? fw : fw >> chromaShiftX;
            buffer[p].height = p == 0 ? fh : fh >> chromaShiftY;
            buffer[p].stride = buffer[p].width;
            buffer[p].data = planes[p].data();
        }
        if (th_encode_ycbcr_in(encoder, buffer) != 0) {
            fprintf(stderr, "movieContent: the Theora encoder refused frame %d\n", f);
            return false;
        }
        while (th_encode_packetout(encoder, f == frames - 1, &packet) > 0) {
            ogg_stream_packetin(&stream, &packet);
        }
        // A page per picture, so that pictures and sound interleave finely.
        while (ogg_stream_flush(&stream, &page) > 0) {
            data.push_back(Page(page, th_granule_time(encoder, ogg_page_granulepos(&page))));
        }
    }
    while (ogg_stream_flush(&stream, &page) > 0) {
        data.push_back(Page(page, th_granule_time(encoder, ogg_page_granulepos(&page))));
    }
    ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    return true;
}

bool EncodeAudio(const settings_s &s, std::vector<page_s> &headers, std::vector<page_s> &later,
                 std::vector<page_s> &data) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, CHANNELS, RATE, 0.1f) != 0) {
        fprintf(stderr, "movieContent: the Vorbis encoder refuses these settings\n");
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 2);
    ogg_packet identification, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &commentPacket, &codebooks);
    ogg_page page;
    ogg_stream_packetin(&stream, &identification);
    while (ogg_stream_flush(&stream, &page) > 0) {
        headers.push_back(Page(page, -1.0));
    }
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    while (ogg_stream_flush(&stream, &page) > 0) {
        later.push_back(Page(page, -1.0));
    }

    const long total = lround(s.seconds * RATE);
    const bool intro = s.picture == "intro";
    constexpr long CHUNK = 1024;
    ogg_int64_t flushedAt = 0;
    // Until the pass that finds nothing left: it tells the encoder the sound is over, and only
    // then does it give out its last blocks and mark the stream's last page.
    for (long at = 0;; at += CHUNK) {
        const long count = std::min(CHUNK, total - at);
        if (count <= 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float **buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; i++) {
                const double t = static_cast<double>(at + i) / RATE;
                double value = 0.25 * sin(2.0 * PI * 440.0 * t);
                if (intro) {
                    const double fade = std::min(1.0, std::min(t, s.seconds - t) / 0.8);
                    value = fade * (0.12 * sin(2.0 * PI * 220.0 * t) + 0.09 * sin(2.0 * PI * 277.18 * t) +
                                    0.08 * sin(2.0 * PI * 329.63 * t));
                }
                buffer[0][i] = static_cast<float>(value);
                buffer[1][i] = static_cast<float>(value);
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                // A page about every tenth of a second of sound.
                if (packet.granulepos - flushedAt < RATE / 10) {
                    continue;
                }
                flushedAt = packet.granulepos;
                while (ogg_stream_flush(&stream, &page) > 0) {
                    data.push_back(Page(page, static_cast<double>(ogg_page_granulepos(&page)) /
                                                  static_cast<double>(RATE)));
                }
            }
        }
        if (count <= 0) {
            break;
        }
    }
    while (ogg_stream_flush(&stream, &page) > 0) {
        data.push_back(
            Page(page, static_cast<double>(ogg_page_granulepos(&page)) / static_cast<double>(RATE)));
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

bool Parse(int argc, char **argv, settings_s &s) {
    if (argc < 8) {
        return false;
    }
    s.path = argv[1];
    s.width = atoi(argv[2]);
    s.height = atoi(argv[3]);
    s.seconds = atof(argv[4]);
    const std::string streams = argv[5];
    s.video = streams.find('v') != std::string::npos;
    s.audio = streams.find('a') != std::string::npos;
    s.yuv444 = std::string(argv[6]) == "444";
    s.picture = argv[7];
    s.keepPercent = argc > 8 ? atoi(argv[8]) : 100;
    return s.width > 0 && s.height > 0 && s.seconds > 0.0 && (s.video || s.audio) && s.keepPercent > 0 &&
           s.keepPercent <= 100;
}

} // namespace

int main(int argc, char **argv) {
    settings_s s;
    if (!Parse(argc, argv, s)) {
        fprintf(stderr, "usage: movieContent <file.ogv> <width> <height> <seconds> <av|v|a> <420|444> "
                        "<redblue|red|intro> [keep%%]\n");
        return 1;
    }
    std::vector<page_s> videoFirst, videoHeaders, videoData, audioFirst, audioHeaders, audioData;
    if (s.video && !EncodeVideo(s, videoFirst, videoHeaders, videoData)) {
        return 1;
    }
    if (s.audio && !EncodeAudio(s, audioFirst, audioHeaders, audioData)) {
        return 1;
    }
    // Every stream's first page, then the remaining headers, then the data pages in time order.
    std::vector<page_s> pages = videoFirst;
    pages.insert(pages.end(), audioFirst.begin(), audioFirst.end());
    pages.insert(pages.end(), videoHeaders.begin(), videoHeaders.end());
    pages.insert(pages.end(), audioHeaders.begin(), audioHeaders.end());
    std::vector<page_s> data = videoData;
    data.insert(data.end(), audioData.begin(), audioData.end());
    std::stable_sort(data.begin(), data.end(),
                     [](const page_s &a, const page_s &b) { return a.time < b.time; });
    pages.insert(pages.end(), data.begin(), data.end());

    std::vector<uint8_t> bytes;
    for (const page_s &page : pages) {
        bytes.insert(bytes.end(), page.bytes.begin(), page.bytes.end());
    }
    bytes.resize(bytes.size() * static_cast<size_t>(s.keepPercent) / 100);
    return WriteGeneratedFile("movieContent", s.path, bytes) ? 0 : 1;
}
