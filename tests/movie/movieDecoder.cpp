// The movie decoder on the generated test pieces (fixtures/movies of the build): the streams it
// finds, what it queues, the colours it converts, and its errors. Runs under ThreadSanitizer too.
#include "movie/movieDecoder.h"

#include "support/text.h"
#include "support/waitFor.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// ZAN_BUILD_DIR has to be a string literal, because it is joined to the next literal by the
// compiler.
std::string Fixture(const std::string &name) {
    return ZAN_BUILD_DIR "/fixtures/movies/" + name + ".ogv";
}

using zanTest::ReadFile;

// An input over bytes in memory that counts its closes; optionally fails every read after the
// first failAfter bytes.
struct memoryInput_s {
    // Must stay the first member: Read and Close receive a pointer to io and cast it back to the
    // whole object.
    movieIo_t io;
    std::string bytes;
    size_t at = 0;
    size_t failAfter = SIZE_MAX;
    // The counter lives outside the object, which deletes itself in Close, and so can be read
    // afterwards. It is atomic because the decoder works on a thread of its own.
    std::atomic<int> *closes = nullptr;

    static long Read(movieIo_t *io, void *buffer, long length) {
        memoryInput_s *self = reinterpret_cast<memoryInput_s *>(io);
        // Tested only when a read begins, so a read that starts below the limit is served in full
        // even if it runs past it. The default, SIZE_MAX, is never reached.
        if (self->at >= self->failAfter) {
            return -1;
        }
        // At the end of the bytes the count is 0, which is how the decoder sees the end of the
        // file; -1 is kept for a failure.
        const size_t count = std::min(static_cast<size_t>(length), self->bytes.size() - self->at);
        memcpy(buffer, self->bytes.data() + self->at, count);
        self->at += count;
        return static_cast<long>(count);
    }
    // Frees the object itself, so it may be called once and the pointer is dead afterwards. The
    // tests count these calls to prove who owns the input.
    static void Close(movieIo_t *io) {
        memoryInput_s *self = reinterpret_cast<memoryInput_s *>(io);
        if (self->closes != nullptr) {
            self->closes->fetch_add(1);
        }
        delete self;
    }
    // Hands out a raw pointer that whoever receives it must release through Close; nothing else
    // deletes the object.
    static movieIo_t *Make(std::string bytes, std::atomic<int> *closes, size_t failAfter = SIZE_MAX) {
        memoryInput_s *input = new memoryInput_s;
        input->io = {Read, Close, nullptr};
        input->bytes = std::move(bytes);
        input->closes = closes;
        input->failAfter = failAfter;
        return &input->io;
    }
};

struct rgb_s {
    int r, g, b;
};

// What a decoder delivered from start to end, taking everything as it comes.
struct drained_s {
    int frames = 0;
    int soundPackets = 0;
    long soundFrames = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    double fps = 0.0;
    int channels = 0;
    int rate = 0;
    uint32_t lastPlayMs = 0;
    std::vector<rgb_s> centres; // the centre pixel of every picture, in order
    bool monotonic = true;
    int error = 0;
    int hasVideo = 0;
    int hasAudio = 0;
    int initialized = 0;
};

// Polls on the calling thread until the decoder has finished and both queues are empty. Pictures
// and sound must both be taken, because either one left behind keeps isDecoding true. The deadline
// keeps a stuck decoder from hanging the run; callers notice it by asking isDecoding again. Works
// on RGB output only and leaves the decoder for the caller to stop.
drained_s Drain(movieDecoder_t *decoder) {
    drained_s out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (THEORAPLAY_isDecoding(decoder) && std::chrono::steady_clock::now() < deadline) {
        // Latched, so having been initialized once is enough. It is asked again after the loop in
        // case decoding ended before a pass saw it.
        out.initialized = out.initialized || THEORAPLAY_isInitialized(decoder);
        bool took = false;
        if (const movieFrame_t *frame = THEORAPLAY_getVideo(decoder)) {
            took = true;
            // The first picture has no predecessor to compare with. Equal times are accepted; only
            // a step back counts.
            if (out.frames > 0 && frame->playMs < out.lastPlayMs) {
                out.monotonic = false;
            }
            out.lastPlayMs = frame->playMs;
            out.frames++;
            out.width = frame->width;
            out.height = frame->height;
            out.fps = frame->fps;
            // Byte offset of the centre pixel at three bytes per pixel: for 160 x 120 it is (60 *
            // 160 + 80) * 3 = 29040. The bytes are copied out before the picture is freed.
            const size_t at = (static_cast<size_t>(frame->height / 2) * frame->width + frame->width / 2) * 3;
            out.centres.push_back({frame->pixels[at], frame->pixels[at + 1], frame->pixels[at + 2]});
            THEORAPLAY_freeVideo(frame);
        }
        if (const movieSoundPacket_t *packet = THEORAPLAY_getAudio(decoder)) {
            took = true;
            out.soundPackets++;
            out.soundFrames += packet->frames;
            out.channels = packet->channels;
            out.rate = packet->rate;
            THEORAPLAY_freeAudio(packet);
        }
        // Sleeps only when both queues were empty, so the loop neither spins nor delays pictures
        // that are ready.
        if (!took) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    out.error = THEORAPLAY_decodingError(decoder);
    out.hasVideo = THEORAPLAY_hasVideoStream(decoder);
    out.hasAudio = THEORAPLAY_hasAudioStream(decoder);
    out.initialized = out.initialized || THEORAPLAY_isInitialized(decoder);
    return out;
}

// Runs a whole piece through start, Drain and stop. A failed start is reported with EXPECT and an
// empty result, since GoogleTest's ASSERT macros cannot be used in a function that returns a
// value.
drained_s DecodeFile(const std::string &name, unsigned maxFrames = 3) {
    movieDecoder_t *decoder = THEORAPLAY_startDecodeFile(Fixture(name).c_str(), maxFrames, MOVIE_FORMAT_RGB);
    EXPECT_NE(nullptr, decoder) << name;
    if (decoder == nullptr) {
        return {};
    }
    drained_s out = Drain(decoder);
    EXPECT_FALSE(THEORAPLAY_isDecoding(decoder)) << name << ": still decoding after a minute";
    THEORAPLAY_stopDecode(decoder);
    return out;
}

// The converter's result for one YCbCr sample, written out as the BT.601 relations say.
rgb_s Expected(int y, int cb, int cr) {
    // Luma 16..235 maps to 0..1 and chroma 16..240 to -0.5..0.5 around 128. For red, (81, 90, 240)
    // gives luma 0.297 and pr 0.5, so r is about 0.998, which is stored as 254, while g and b fall
    // just below 0 and are clamped.
    const float luma = (static_cast<float>(y) - 16.0f) / 219.0f;
    const float pb = (static_cast<float>(cb) - 128.0f) / 224.0f;
    const float pr = (static_cast<float>(cr) - 128.0f) / 224.0f;
    // Clamps first, so the cast stays in range, then truncates without rounding. The byte-for-byte
    // converter test depends on exactly this.
    auto byte = [](float v) {
        const float s = v * 255.0f;
        return s <= 0.0f ? 0 : s >= 255.0f ? 255 : static_cast<int>(s);
    };
    return {byte(luma + 1.402f * pr), byte(luma - 0.34413627f * pb - 0.71413624f * pr),
            byte(luma + 1.772f * pb)};
}

void ExpectNear(const rgb_s &expected, const rgb_s &got, int steps, const std::string &what) {
    EXPECT_NEAR(expected.r, got.r, steps) << what;
    EXPECT_NEAR(expected.g, got.g, steps) << what;
    EXPECT_NEAR(expected.b, got.b, steps) << what;
}

TEST(MovieDecoder, FindsTheStreamsOfEachTestPiece) {
    struct Case {
        const char *name;
        int video, audio, error;
        uint32_t width, height;
    };
    // For audio_only the expected size is 0 x 0, because Drain never sees a picture and its
    // defaults stand.
    static const Case cases[] = {
        {"redblue_160x120", 1, 1, 0, 160, 120}, {"redblue_160x90", 1, 1, 0, 160, 90},
        {"video_only", 1, 0, 0, 160, 120},      {"audio_only", 0, 1, 0, 0, 0},
        {"odd_161x91", 1, 1, 0, 161, 91},
    };
    for (const Case &c : cases) {
        const drained_s got = DecodeFile(c.name);
        EXPECT_EQ(1, got.initialized) << c.name;
        EXPECT_EQ(c.video, got.hasVideo) << c.name;
        EXPECT_EQ(c.audio, got.hasAudio) << c.name;
        EXPECT_EQ(c.error, got.error) << c.name;
        EXPECT_EQ(c.width, got.width) << c.name;
        EXPECT_EQ(c.height, got.height) << c.name;
        EXPECT_TRUE(got.monotonic) << c.name << ": picture times go backwards";
        if (c.video) {
            EXPECT_DOUBLE_EQ(30.0, got.fps) << c.name;
            EXPECT_GE(got.frames, 25) << c.name;
        } else {
            EXPECT_EQ(0, got.frames) << c.name;
        }
        if (c.audio) {
            EXPECT_EQ(2, got.channels) << c.name;
            EXPECT_EQ(44100, got.rate) << c.name;
            // The pieces last one or two seconds; the sound is decoded to its end.
            EXPECT_GE(got.soundFrames, 44100 * 9 / 10) << c.name;
        } else {
            EXPECT_EQ(0, got.soundPackets) << c.name;
        }
    }
}

TEST(MovieDecoder, ConvertsRedAndBlueAsTheBT601RelationsSay) {
    const drained_s got = DecodeFile("redblue_160x120");
    // Has to stop the test here: with fewer than three pictures the index counted from the end
    // would wrap around.
    ASSERT_GE(got.centres.size(), 50u);
    // The studio-range samples the generator gives pure red and pure blue.
    const rgb_s red = Expected(81, 90, 240);
    const rgb_s blue = Expected(41, 240, 110);
    // Guards on the expectation itself: if the formula were off, the comparisons below could agree
    // on a wrong colour.
    EXPECT_GT(red.r, 240);
    EXPECT_GT(blue.b, 240);
    // Pictures a little inside both ends are used, and the four steps of tolerance leave room for
    // lossy coding.
    ExpectNear(red, got.centres[2], 4, "an early (red) picture");
    ExpectNear(blue, got.centres[got.centres.size() - 3], 4, "a late (blue) picture");
}

TEST(MovieDecoder, QueuesNoMorePicturesThanAskedWhileNoneAreTaken) {
    for (const unsigned limit : {1u, 3u}) {
        movieDecoder_t *decoder =
            THEORAPLAY_startDecodeFile(Fixture("video_only").c_str(), limit, MOVIE_FORMAT_RGB);
        ASSERT_NE(nullptr, decoder);
        unsigned most = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        // Takes nothing and records the highest count seen. The equality below then proves two
        // things: the queue fills up to the limit, and it was not seen to go past it.
        while (std::chrono::steady_clock::now() < until) {
            most = std::max(most, THEORAPLAY_availableVideo(decoder));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(limit, most) << "limit " << limit;
        // Still decoding: it waits for room, with pictures left in the file.
        EXPECT_TRUE(THEORAPLAY_isDecoding(decoder));
        // The piece has no sound stream, so no milliseconds are queued.
        EXPECT_EQ(0u, THEORAPLAY_availableAudio(decoder));
        THEORAPLAY_stopDecode(decoder);
    }
}

TEST(MovieDecoder, StaysDecodingAfterTheEndUntilBothQueuesAreEmpty) {
    // The limit of 1000 is far above the 60 pictures of the piece, so the worker never has to wait
    // for room.
    movieDecoder_t *decoder =
        THEORAPLAY_startDecodeFile(Fixture("redblue_160x90").c_str(), 1000, MOVIE_FORMAT_RGB);
    ASSERT_NE(nullptr, decoder);
    // With room for every picture the worker reaches the end of the file and finishes.
    zanTest::WaitFor([decoder] { return THEORAPLAY_availableVideo(decoder) >= 60; }, 30.0);
    // Gives the worker time to run past the last picture, so the checks below see a finished
    // worker with full queues.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(60u, THEORAPLAY_availableVideo(decoder));
    // Has to be read before Drain empties the queue; it is compared with the delivered sound
    // afterwards.
    const unsigned queuedMs = THEORAPLAY_availableAudio(decoder);
    EXPECT_GT(queuedMs, 0u);
    EXPECT_TRUE(THEORAPLAY_isDecoding(decoder));
    const drained_s got = Drain(decoder);
    EXPECT_EQ(60, got.frames);
    // The queue's length is the whole sound's, within a millisecond per packet of truncation.
    ASSERT_GT(got.rate, 0);
    // Packet lengths are truncated to whole milliseconds, so 1024 frames at 44100 Hz, 23.2 ms,
    // would count as 23. The sum can fall short by less than one per packet, hence the packet
    // count as tolerance.
    EXPECT_NEAR(static_cast<double>(got.soundFrames) * 1000.0 / got.rate, queuedMs, got.soundPackets);
    EXPECT_FALSE(THEORAPLAY_isDecoding(decoder));
    EXPECT_EQ(0u, THEORAPLAY_availableAudio(decoder));
    THEORAPLAY_stopDecode(decoder);
}

TEST(MovieDecoder, FailuresAtTheStartAnswerNullAndCloseTheInput) {
    EXPECT_EQ(nullptr, THEORAPLAY_startDecodeFile(Fixture("no_such_movie").c_str(), 3, MOVIE_FORMAT_RGB));
    EXPECT_EQ(nullptr, THEORAPLAY_startDecodeFile(Fixture("redblue_160x90").c_str(), 3, 4));
    for (const int format : {4, -1}) {
        std::atomic<int> closes{0};
        // The decoder owns the input from the moment of the call, even when it refuses the format.
        // Exactly one close is expected: none would leak the input, two would delete it twice.
        EXPECT_EQ(nullptr, THEORAPLAY_startDecode(memoryInput_s::Make("", &closes), 3, format)) << format;
        EXPECT_EQ(1, closes.load()) << format;
    }
    // The queries and stop take null.
    EXPECT_EQ(0, THEORAPLAY_isDecoding(nullptr));
    EXPECT_EQ(0u, THEORAPLAY_availableVideo(nullptr));
    EXPECT_EQ(0, THEORAPLAY_decodingError(nullptr));
    THEORAPLAY_stopDecode(nullptr);
    THEORAPLAY_freeVideo(nullptr);
    THEORAPLAY_freeAudio(nullptr);
}

// The first page of the piece with its Theora identification header changed by edit, and its
// checksum made right again.
std::string WithEditedFirstPage(const std::string &bytes, void (*edit)(unsigned char *body)) {
    // The page below points into this copy, so both the edit and the new checksum land in the
    // string that is returned.
    std::string out = bytes;
    unsigned char *data = reinterpret_cast<unsigned char *>(out.data());
    // An Ogg page header has 27 fixed bytes, the last of which is the number of segments; a table
    // with one length byte per segment follows, then the body.
    const int segments = data[26];
    ogg_page page;
    page.header = data;
    page.header_len = 27 + segments;
    page.body = data + page.header_len;
    page.body_len = 0;
    // The body length is not stored as such; it is the sum of the segment lengths.
    for (int i = 0; i < segments; i++) {
        page.body_len += data[27 + i];
    }
    edit(page.body);
    // Without this, libogg would reject the page for its checksum and the decoder would never see
    // the edited header.
    ogg_page_checksum_set(&page);
    return out;
}

TEST(MovieDecoder, EndsWithTheDecodingErrorOnBadFiles) {
    struct Case {
        const char *what;
        std::string bytes;
        size_t failAfter;
    };
    const std::string piece = ReadFile(Fixture("redblue_160x120"));
    ASSERT_GT(piece.size(), 8000u);
    // Frame width in macroblocks (bytes 10 and 11 of the header, big-endian): 6250 x 16 = 100000.
    const std::string wide = WithEditedFirstPage(piece, [](unsigned char *body) {
        // 6250 is 0x186A, so the two bytes become 0x18 and 0x6A. The lambda captures nothing,
        // which lets it convert to the plain function pointer the helper takes.
        body[10] = 6250 >> 8;
        body[11] = 6250 & 0xFF;
    });
    const Case cases[] = {
        {"4:4:4 pixels", ReadFile(Fixture("yuv444")), SIZE_MAX},
        {"a frame 100000 wide", wide, SIZE_MAX},
        {"no Ogg at all", std::string(20000, 'x'), SIZE_MAX},
        {"ends inside the headers", piece.substr(0, 3000), SIZE_MAX},
        {"a read error after the headers", piece, 8192},
    };
    for (const Case &c : cases) {
        std::atomic<int> closes{0};
        movieDecoder_t *decoder =
            THEORAPLAY_startDecode(memoryInput_s::Make(c.bytes, &closes, c.failAfter), 3, MOVIE_FORMAT_RGB);
        // Bad contents do not fail the start: the stream is parsed later by the worker, so the
        // decoder exists and reports the error through decodingError.
        ASSERT_NE(nullptr, decoder) << c.what;
        Drain(decoder);
        EXPECT_EQ(1, THEORAPLAY_decodingError(decoder)) << c.what;
        EXPECT_FALSE(THEORAPLAY_isDecoding(decoder)) << c.what;
        // The error is read before this call, since the decoder is gone afterwards; the closes are
        // counted after it, when the input must have been released.
        THEORAPLAY_stopDecode(decoder);
        EXPECT_EQ(1, closes.load()) << c.what;
    }
}

TEST(MovieDecoder, TruncatedAndOddSizedPiecesDecodeCleanly) {
    // A piece cut off after its headers is no error: it simply ends early. The bounds show that
    // some pictures were decoded, but not all 60.
    const drained_s truncated = DecodeFile("truncated");
    EXPECT_EQ(0, truncated.error);
    EXPECT_GT(truncated.frames, 5);
    EXPECT_LT(truncated.frames, 60);
    // Every format of an odd-sized picture stays inside its buffer (ASan checks the writes).
    for (const int format : {MOVIE_FORMAT_YV12, MOVIE_FORMAT_IYUV, MOVIE_FORMAT_RGB, MOVIE_FORMAT_RGBA}) {
        movieDecoder_t *decoder = THEORAPLAY_startDecodeFile(Fixture("odd_161x91").c_str(), 3, format);
        ASSERT_NE(nullptr, decoder);
        int frames = 0;
        while (THEORAPLAY_isDecoding(decoder)) {
            if (const movieFrame_t *frame = THEORAPLAY_getVideo(decoder)) {
                EXPECT_EQ(format, frame->format);
                frames++;
                THEORAPLAY_freeVideo(frame);
            }
            // The sound is thrown away, but it has to be taken or isDecoding would stay true for
            // ever. getAudio may answer null, which freeAudio accepts.
            THEORAPLAY_freeAudio(THEORAPLAY_getAudio(decoder));
        }
        EXPECT_EQ(0, THEORAPLAY_decodingError(decoder)) << format;
        EXPECT_EQ(30, frames) << format;
        THEORAPLAY_stopDecode(decoder);
    }
}

TEST(MovieDecoder, PlanarFormatsOrderTheirChromaPlanes) {
    // Red: Cb is low and Cr high, so the plane after Y tells the two orders apart.
    for (const int format : {MOVIE_FORMAT_YV12, MOVIE_FORMAT_IYUV}) {
        movieDecoder_t *decoder = THEORAPLAY_startDecodeFile(Fixture("video_only").c_str(), 3, format);
        ASSERT_NE(nullptr, decoder);
        const movieFrame_t *frame = nullptr;
        // Also ends when decoding ends, so a decoder that delivers nothing fails the check below
        // instead of looping for ever.
        while (frame == nullptr && THEORAPLAY_isDecoding(decoder)) {
            frame = THEORAPLAY_getVideo(decoder);
        }
        ASSERT_NE(nullptr, frame);
        // The Y plane is width * height bytes with no row padding, 19200 for 160 x 120, so ten
        // bytes further lies in the first row of the next plane: Cr for YV12, Cb for IYUV.
        const size_t luma = static_cast<size_t>(frame->width) * frame->height;
        const int second = frame->pixels[luma + 10];
        EXPECT_NEAR(81, frame->pixels[luma / 2], 4);
        EXPECT_NEAR(format == MOVIE_FORMAT_YV12 ? 240 : 90, second, 4) << format;
        THEORAPLAY_freeVideo(frame);
        THEORAPLAY_stopDecode(decoder);
    }
}

TEST(MovieDecoder, StopsWhileWaitingForRoomWithoutAnError) {
    movieDecoder_t *decoder = THEORAPLAY_startDecodeFile(Fixture("red_long").c_str(), 2, MOVIE_FORMAT_RGB);
    ASSERT_NE(nullptr, decoder);
    ASSERT_TRUE(zanTest::WaitFor([decoder] { return THEORAPLAY_availableVideo(decoder) >= 2; }))
        << "the worker fills the queue and waits for room";
    // Asked while the worker is waiting for room, as a full queue must not count as a decoding
    // error.
    EXPECT_EQ(0, THEORAPLAY_decodingError(decoder));
    THEORAPLAY_stopDecode(decoder); // joins the worker and frees what is queued
}

// The same relations in the plainest form, pixel by pixel.
void PlainConvert(const uint8_t *const planes[3], const int strides[3], int w, int h, uint8_t *out) {
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const rgb_s c = Expected(planes[0][y * strides[0] + x], planes[1][(y / 2) * strides[1] + x / 2],
                                     planes[2][(y / 2) * strides[2] + x / 2]);
            *out++ = static_cast<uint8_t>(c.r);
            *out++ = static_cast<uint8_t>(c.g);
            *out++ = static_cast<uint8_t>(c.b);
        }
    }
}

TEST(MovieDecoder, ConverterMatchesThePlainRelationsByteForByteAtAnySize) {
    // The fixed seed makes a mismatch repeatable.
    std::mt19937 random(7);
    for (const auto &[w, h] : {std::pair{16, 8}, std::pair{161, 91}, std::pair{1, 1}, std::pair{3, 5}}) {
        // The three strides exceed their rows by different amounts, for example 10, 5 and 7 at
        // width 3, so a converter that mixes them up or assumes packed rows reads the wrong
        // samples.
        const int strides[3] = {w + 7, (w + 1) / 2 + 3, (w + 1) / 2 + 5};
        std::vector<uint8_t> y(static_cast<size_t>(strides[0]) * h),
            cb(static_cast<size_t>(strides[1]) * ((h + 1) / 2)),
            cr(static_cast<size_t>(strides[2]) * ((h + 1) / 2));
        for (auto *plane : {&y, &cb, &cr}) {
            for (uint8_t &v : *plane) {
                // Bytes over the full range, including values outside the studio range, so
                // clamping at both ends is exercised as well.
                v = static_cast<uint8_t>(random());
            }
        }
        const uint8_t *const planes[3] = {y.data(), cb.data(), cr.data()};
        // Exactly w x h x 3 bytes each, so a write past the picture is a heap overflow.
        std::vector<uint8_t> fast(static_cast<size_t>(w) * h * 3), plain(fast.size());
        MovieConvert420ToRGB(planes, strides, 0, 0, w, h, 3, fast.data());
        PlainConvert(planes, strides, w, h, plain.data());
        EXPECT_EQ(plain, fast) << w << " x " << h;
        // The four-byte layout must carry the same colours with an opaque alpha. The last pixel is
        // checked because it is where a miscounted row or leftover column would show; its red is
        // three bytes from the end in RGB and four in RGBA.
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
        MovieConvert420ToRGB(planes, strides, 0, 0, w, h, 4, rgba.data());
        EXPECT_EQ(255, rgba.back()) << w << " x " << h;
        EXPECT_EQ(plain[plain.size() - 3], rgba[rgba.size() - 4]) << w << " x " << h;
    }
}

} // namespace
