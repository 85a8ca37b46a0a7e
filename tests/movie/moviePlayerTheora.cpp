// The movie player in a 1280 x 720 window under Xvfb: the letterbox read back from the frame,
// whole movies played with and without sound (and without a sound back end), the intro movie's
// whole sound track as openal-soft's wave-file device recorded it, the skip keys, the file names
// it opens and the warnings of a missing movie.
#include "movie/moviePlayerTheora.h"

#include "audio/audio.h"
#include "renderer/render2DFixture.h"
#include "support/audioStart.h"
#include "support/printCapture.h"
#include "support/testFolder.h"
#include "support/threadNames.h"
#include "support/waitFor.h"
#include "support/waveRecording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Fixture(const std::string &name) {
    return ZAN_BUILD_DIR "/fixtures/movies/" + name + ".ogv";
}

const char *const INTRO_MOVIE = ZAN_BUILD_DIR "/movies/Duskward.ogv";

// The movie's sound track as the decoder gives it, in the form of a recording (16-bit stereo).
zanTest::recording_s DecodeSound(const std::string &path) {
    zanTest::recording_s track;
    movieDecoder_t *decoder = THEORAPLAY_startDecodeFile(path.c_str(), 3, MOVIE_FORMAT_RGB);
    if (decoder == nullptr) {
        ADD_FAILURE() << path;
        return track;
    }
    while (THEORAPLAY_isDecoding(decoder)) {
        // The pictures are taken too, or the decoder would wait for room for more.
        THEORAPLAY_freeVideo(THEORAPLAY_getVideo(decoder));
        if (const movieSoundPacket_t *packet = THEORAPLAY_getAudio(decoder)) {
            track.rate = packet->rate;
            for (int i = 0; i < packet->frames * packet->channels; i++) {
                const float value = std::clamp(packet->samples[i], -1.0f, 1.0f);
                const auto sample = static_cast<int16_t>(value * 32767.0f);
                track.samples.push_back(sample);
                if (packet->channels == 1) {
                    track.samples.push_back(sample);
                }
            }
            THEORAPLAY_freeAudio(packet);
        }
    }
    THEORAPLAY_stopDecode(decoder);
    return track;
}

// Watches for the movie sound thread while a movie plays on the main thread.
class ThreadWatch {
  public:
    ThreadWatch()
        : watcher([this] {
              while (!stop) {
                  seen = seen || zanTest::ThreadNamed("zthread_movie_audio");
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    ~ThreadWatch() { Stop(); }
    bool Seen() {
        Stop();
        return seen;
    }

  private:
    void Stop() {
        stop = true;
        if (watcher.joinable()) {
            watcher.join();
        }
    }
    std::atomic<bool> stop{false};
    std::atomic<bool> seen{false};
    std::thread watcher;
};

class MoviePlayer : public zan2DTest {
  protected:
    MoviePlayer() {
        windowWidth = 1280;
        windowHeight = 720;
    }
    void TearDown() override {
        player.ReleaseTexture();
        zan2DTest::TearDown();
    }

    // The first picture of the piece, drawn as the player draws a screen.
    void DrawFirstPicture(const std::string &name) {
        movieDecoder_t *decoder = THEORAPLAY_startDecodeFile(Fixture(name).c_str(), 3, MOVIE_FORMAT_RGB);
        ASSERT_NE(nullptr, decoder);
        const movieFrame_t *frame = nullptr;
        while (frame == nullptr && THEORAPLAY_isDecoding(decoder)) {
            frame = THEORAPLAY_getVideo(decoder);
        }
        ASSERT_NE(nullptr, frame);
        player.UploadFrame(*frame);
        THEORAPLAY_freeVideo(frame);
        THEORAPLAY_stopDecode(decoder);
        player.DrawVideoStream(1, 0, 0, 0, 0, 0, 0);
    }

    static bool IsRed(const rgb_t &p) { return p.r > 230 && p.g < 25 && p.b < 25; }

    // The time a whole play took, in seconds.
    double Play(const std::string &path) {
        const auto start = std::chrono::steady_clock::now();
        player.StartVideoStream(path.c_str());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    zanMoviePlayerTheora player;
};

TEST_F(MoviePlayer, ShowsANarrowerMovieBetweenBlackBars) {
    DrawFirstPicture("redblue_160x120");
    // 4:3 in 16:9: 960 x 720 from x 160 to 1120.
    EXPECT_TRUE(IsRed(PixelFromTop(640, 360))) << PixelFromTop(640, 360);
    EXPECT_TRUE(IsRed(PixelFromTop(170, 360))) << PixelFromTop(170, 360);
    EXPECT_TRUE(IsRed(PixelFromTop(1110, 360))) << PixelFromTop(1110, 360);
    EXPECT_TRUE(IsRed(PixelFromTop(640, 2))) << PixelFromTop(640, 2);
    for (const int x : {0, 80, 150, 1130, 1200, 1279}) {
        EXPECT_EQ(Black, PixelFromTop(x, 360)) << x;
    }
}

TEST_F(MoviePlayer, AMovieOfTheWindowsShapeFillsIt) {
    DrawFirstPicture("redblue_160x90");
    for (const auto &[x, y] :
         {std::pair{1, 360}, std::pair{1278, 360}, std::pair{640, 1}, std::pair{640, 360}}) {
        EXPECT_TRUE(IsRed(PixelFromTop(x, y))) << x << ", " << y << ": " << PixelFromTop(x, y);
    }
}

TEST(MoviePlayerLayout, LetterBoxesEitherWay) {
    struct Case {
        int W, H, w, h;
        float x, y, width, height;
    };
    static const Case cases[] = {
        {1280, 720, 160, 120, 160, 0, 960, 720}, // bars left and right
        {640, 480, 160, 90, 0, 60, 640, 360},    // bars above and below
        {1280, 720, 160, 90, 0, 0, 1280, 720},   // the same shape fills
        {100, 100, 0, 0, 0, 0, 100, 100},        // no picture: the window
    };
    for (const Case &c : cases) {
        const zanMoviePlayerTheora::rect_s r = zanMoviePlayerTheora::LetterBox(c.W, c.H, c.w, c.h);
        EXPECT_FLOAT_EQ(c.x, r.x) << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
        EXPECT_FLOAT_EQ(c.y, r.y) << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
        EXPECT_FLOAT_EQ(c.width, r.width) << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
        EXPECT_FLOAT_EQ(c.height, r.height) << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
    }
}

TEST(MoviePlayerLayout, OpensTheOgvOfTheNameGiven) {
    struct Case {
        const char *path, *opened;
    };
    static const Case cases[] = {
        {"/base/movies/Duskward.avi", "/base/movies/Duskward.ogv"},
        {"movies/intro", "movies/intro.ogv"},
        {"movies/intro.final.avi", "movies/intro.final.ogv"},
        {"/home/me/.game/movies/intro", "/home/me/.game/movies/intro.ogv"},
        {"C:\\a.b\\intro", "C:\\a.b\\intro.ogv"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(c.opened, zanMoviePlayerTheora::MoviePath(c.path).c_str()) << c.path;
    }
}

TEST(MoviePlayerLayout, EnterEscapeSpaceAndPadButtonsSkip) {
    struct Case {
        inputEvent_t event;
        bool skips;
    };
    static const Case cases[] = {
        {{IE_KEYDOWN, 13, 0, 0, 0, -1}, true},   {{IE_KEYDOWN, 27, 0, 0, 0, -1}, true},
        {{IE_KEYDOWN, 32, 0, 0, 0, -1}, true},   {{IE_PADDOWN, 0, 0, 0, 0, 0}, true},
        {{IE_PADDOWN, 16, 0, 0, 0, 1}, true},    {{IE_KEYUP, 27, 0, 0, 0, -1}, false},
        {{IE_KEYDOWN, 'a', 0, 0, 0, -1}, false}, {{IE_MOUSEDOWN, 1, 0, 0, 0, -1}, false},
        {{IE_PADUP, 0, 0, 0, 0, 0}, false},      {{IE_CHAR, ' ', 0, 0, 0, -1}, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.skips, zanMoviePlayerTheora::SkipsMovie(c.event)) << c.event.type << " " << c.event.data1;
    }
}

TEST_F(MoviePlayer, AMissingMovieWarnsTwiceAndReturnsAtOnce) {
    PrintCapture printed;
    const double seconds = Play("/no/such/folder/Duskward.avi");
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ("zanMoviePlayerTheora::StartVideoStream: An error occured while playing "
              "/no/such/folder/Duskward.ogv.\n"
              "Either file couldn't be found or there was an internal error during video streaming\n",
              printed.Text());
    EXPECT_EQ(nullptr, player.GetTexture());
}

TEST_F(MoviePlayer, PlaysAMovieWithItsSoundToTheEnd) {
    zanTest::StartAudio();
    ASSERT_TRUE(zan::cAudio->IsInitialized());
    PrintCapture printed;
    ThreadWatch watch;
    const double seconds = Play(Fixture("redblue_160x120"));
    EXPECT_TRUE(watch.Seen());
    EXPECT_TRUE(zanTest::ThreadGone("zthread_movie_audio"));
    // Two seconds of movie, timed by the wall clock (late pictures are dropped, not waited for).
    EXPECT_GT(seconds, 1.8);
    EXPECT_LT(seconds, 20.0);
    EXPECT_EQ("", printed.Text());
    EXPECT_EQ(nullptr, player.GetTexture());
    // The movie source is free again.
    EXPECT_FALSE(zan::cAudio->Playing(0));
    zan::cAudio->Shutdown();
}

TEST_F(MoviePlayer, AMovieWithoutSoundNeverStartsTheSoundThread) {
    zanTest::StartAudio();
    ThreadWatch watch;
    Play(Fixture("video_only"));
    EXPECT_FALSE(watch.Seen());
    zan::cAudio->Shutdown();
}

TEST_F(MoviePlayer, EndsWhenNothingTakesItsSound) {
    // No sound back end has started: the player drops the sound itself, so the movie still ends.
    for (const char *name : {"audio_only", "redblue_160x90"}) {
        ThreadWatch watch;
        const double seconds = Play(Fixture(name));
        EXPECT_LT(seconds, 20.0) << name;
        EXPECT_FALSE(watch.Seen()) << name;
    }
}

TEST_F(MoviePlayer, ABrokenMovieWarnsAfterPlaying) {
    PrintCapture printed;
    Play(Fixture("yuv444"));
    EXPECT_NE(std::string::npos, printed.Text().find("An error occured while playing")) << printed.Text();
    printed.Clear();
    Play(Fixture("truncated"));
    EXPECT_EQ("", printed.Text());
}

// Numbered blocks of sound, each at its own steady level, some of them late as a slow decoder's
// are: the sound thread is kept waiting until the device has mixed the given number of blocks
// more. After the last numbered block it gives silence, as the player does until the movie ends.
class LateBlocks : public zanMovieAudioStream {
  public:
    static constexpr int FRAMES = BLOCK_BYTES / 4; // 16-bit stereo
    static constexpr int COUNT = 40;

    static int16_t LevelOf(int block) { return static_cast<int16_t>(1000 * (1 + block % 20)); }
    // A late block after one on time, in the pass after another late one, catches the source
    // running dry while a refill is half done; a late one alone lets it run dry between refills.
    static double Lateness(int block) {
        switch (block % 10) {
        case 3:
            return 1.5;
        case 5:
            return 4.5;
        case 8:
            return 6.0;
        default:
            return 0.0;
        }
    }

    const int16_t *GetAudioBufferInQueue(bool &finished) override {
        finished = false;
        const int block = given;
        if (block < COUNT && Lateness(block) > 0.0) {
            clock.Wait(Lateness(block) * FRAMES / 44100.0);
        }
        std::fill(std::begin(samples), std::end(samples), block < COUNT ? LevelOf(block) : int16_t{0});
        given++;
        return samples;
    }

    std::atomic<int> given{0};

  private:
    zanTest::DeviceClock clock;
    int16_t samples[BLOCK_BYTES / 2] = {};
};

// The stretches of steady sound in a recording of LateBlocks, in order: which block each one is
// and how many frames it lasts. A block heard twice is two stretches, with the silence of the
// wait between them.
std::vector<std::pair<int, int>> HeardBlocks(const zanTest::recording_s &heard) {
    std::vector<std::pair<int, int>> blocks;
    // The first block's level as the mixer gives it, taken well inside the block.
    double unit = 0.0;
    for (size_t i = 0; i < heard.samples.size() && unit == 0.0; i += 2) {
        if (std::abs(heard.samples[i]) >= 300 && i + 256 < heard.samples.size()) {
            unit = heard.samples[i + 256];
        }
    }
    if (unit == 0.0) {
        return blocks;
    }
    int run = -1;
    int frames = 0;
    auto close = [&] {
        // A few frames at a change of level are the mixer's, not a block.
        if (run >= 0 && frames >= 64) {
            blocks.emplace_back(run, frames);
        }
        run = -1;
        frames = 0;
    };
    for (size_t i = 0; i < heard.samples.size(); i += 2) {
        const double value = heard.samples[i];
        if (std::abs(value) < 300.0) {
            close();
            continue;
        }
        const int block = static_cast<int>(std::lround(value / unit)) - 1;
        if (block != run) {
            close();
            run = block;
        }
        frames++;
    }
    close();
    return blocks;
}

// The source runs dry whenever the stream is late, and starts again from the block after the
// last one heard: every block is heard once, whole and in order, however the waits fall.
TEST_F(MoviePlayer, LateSoundIsHeardOnceInOrder) {
    zanTestFolder folder;
    const zanTest::WaveDevice device(folder, 44100);
    zanAudio::cvarMusicVolume.Set("1");
    zanTest::StartAudio();
    ASSERT_TRUE(zan::cAudio->IsInitialized());
    LateBlocks stream;
    ASSERT_TRUE(zan::cAudio->HookToMovieAudioStream(&stream, 44100, 2));
    // A block is asked for once the buffer it refills has been played: past four blocks of
    // silence, every numbered block has been mixed.
    EXPECT_TRUE(zanTest::WaitFor([&] { return stream.given >= LateBlocks::COUNT + 6; }, 120.0));
    zan::cAudio->UnHookMovieAudioStream();
    zan::cAudio->Shutdown();

    const std::vector<std::pair<int, int>> blocks = HeardBlocks(zanTest::ReadRecording(device.Output()));
    std::vector<int> order;
    for (const auto &[block, frames] : blocks) {
        order.push_back(block);
        EXPECT_NEAR(LateBlocks::FRAMES, frames, 64) << "block " << block;
    }
    std::vector<int> expected;
    for (int i = 0; i < LateBlocks::COUNT; i++) {
        expected.push_back(i % 20);
    }
    EXPECT_EQ(expected, order);
}

// The intro movie's whole sound track is heard, for as long as the track lasts: measured in
// the samples openal-soft's wave-file device wrote, so a slow machine that drops pictures or
// lets the sound run dry for a moment passes too, as long as nothing of the sound is lost.
TEST_F(MoviePlayer, TheIntroMoviesWholeSoundTrackIsHeard) {
    const zanTest::recording_s track = DecodeSound(INTRO_MOVIE);
    ASSERT_EQ(44100, track.rate);
    EXPECT_NEAR(6.0, track.Seconds(), 0.001) << "the sound lasts as long as the pictures";

    zanTestFolder folder;
    const zanTest::WaveDevice device(folder, track.rate);
    zanAudio::cvarMusicVolume.Set("1");
    zanTest::StartAudio();
    ASSERT_TRUE(zan::cAudio->IsInitialized());
    Play(INTRO_MOVIE);
    zan::cAudio->Shutdown();

    const zanTest::recording_s heard = zanTest::ReadRecording(device.Output());
    ASSERT_EQ(track.rate, heard.rate);
    // The chord fades in and out: each is measured against a tenth of its own loudest level,
    // the recording without the silences of a source that ran dry (each would leave a partly
    // sounding window at both its ends). The unhook at the end cuts off at most the four queued
    // blocks of the fade's quiet tail.
    const double trackSeconds = track.SoundingSeconds(0.1 * track.Loudest());
    EXPECT_GT(trackSeconds, 5.5);
    const zanTest::recording_s sounding = heard.WithoutGaps();
    EXPECT_NEAR(trackSeconds, sounding.SoundingSeconds(0.1 * sounding.Loudest()), 0.25);
}

} // namespace
