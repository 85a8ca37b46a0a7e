// The intro movie through the game program: start-up plays movies/Duskward.ogv of the base
// folder after "Running game session" unless -skipintromovies is given; Escape, Return and
// Space skip it and other keys do not (pressed with xdotool on an X server of the test's own);
// SIGTERM while it plays ends the program in order with status 0; a missing movie only warns.
#include "e2e/support.h"
#include "support/threadNames.h"
#include "support/waitFor.h"
#include "support/waveRecording.h"
#include "system/sdl/privateDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using zanE2E::StampedTexts;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

const std::vector<std::string> WITH_INTRO = {"-nosplash", "-window", "-width", "320", "-height", "240"};

// A base folder whose intro movie is the test piece.
void PutIntroMovie(const zanGameBase &base, const std::string &piece) {
    std::filesystem::create_directories(base / "movies");
    std::filesystem::copy_file(ZAN_BUILD_DIR "/fixtures/movies/" + piece + ".ogv",
                               base / "movies/Duskward.ogv");
}

// Waits until the movie sound thread is there (wanted true) or gone (false).
bool WaitForMovieThread(zanGameProcess &game, bool wanted, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline && game.Running()) {
        if (zanTest::ThreadNamed("zthread_movie_audio", game.Pid()) == wanted) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return game.Running() && zanTest::ThreadNamed("zthread_movie_audio", game.Pid()) == wanted;
}

// How long the program's sound device has sounded so far: the ten-second piece is one steady
// tone, and nothing else plays before the game's first map.
double SoundHeard(const std::string &recording) {
    return zanTest::ReadRecording(recording).SoundingSeconds(1000.0);
}

struct skipCase_s {
    const char *name;
    std::vector<std::string> keysThatDoNot; // pressed first
    const char *key;
};

const skipCase_s SKIP_CASES[] = {
    {"Escape", {"a", "F1", "Up"}, "Escape"},
    {"Return", {}, "Return"},
    {"Space", {}, "space"},
};

class MovieSkip : public ::testing::TestWithParam<skipCase_s> {};

// Plays the ten-second piece with the sound going to a file (openal-soft's wave-file device),
// presses the keys in turn and reads from the sound heard whether the movie played on or ended:
// what the device wrote is the movie's own clock, so a slow machine only takes longer.
TEST_P(MovieSkip, OnlyTheSkipKeysEndTheMovie) {
    const skipCase_s &c = GetParam();
    zanPrivateDisplay display;
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    PutIntroMovie(base, "red_long");
    const std::string recording = base / "mix.wav";
    const std::string config = zanTest::WriteWaveDeviceConfig(base, 22050, recording);
    zanGameProcess game(WITH_INTRO, base.Path(),
                        {{"DISPLAY", display.Name()}, {"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", config}});
    ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout() << game.Stderr();
    ASSERT_TRUE(WaitForMovieThread(game, true, 30.0)) << "the movie did not start\n" << game.Stdout();
    ASSERT_EQ(0, display.Run("xdotool search --sync --name 'Vantor EX' windowfocus --sync"));
    for (const std::string &other : c.keysThatDoNot) {
        ASSERT_EQ(0, display.Run("xdotool key " + other));
    }
    if (!c.keysThatDoNot.empty()) {
        // A second more of the movie's sound after the keys. The decoder keeps its sound at most
        // a few pictures ahead of those the player has taken, so the player has gone on taking
        // pictures, and reading the keys, meanwhile.
        const double heard = SoundHeard(recording);
        EXPECT_TRUE(
            zanTest::WaitFor([&] { return SoundHeard(recording) > heard + 1.0 || !game.Running(); }, 30.0));
        EXPECT_TRUE(zanTest::ThreadNamed("zthread_movie_audio", game.Pid()))
            << "a key that does not skip ended the movie";
    }
    // With enough of the piece left that its own end cannot pass for a skip.
    const double beforeSkip = SoundHeard(recording);
    ASSERT_LT(beforeSkip, 7.0);
    ASSERT_EQ(0, display.Run("xdotool key " + std::string(c.key)));
    EXPECT_TRUE(WaitForMovieThread(game, false, 30.0)) << "the movie is still on";
    // The sound already decoded and queued, and what plays until the player's next pass.
    EXPECT_LT(SoundHeard(recording) - beforeSkip, 2.0) << c.key << " did not skip the movie";
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stdout() << game.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Movie, MovieSkip, ::testing::ValuesIn(SKIP_CASES),
                         [](const ::testing::TestParamInfo<skipCase_s> &info) { return info.param.name; });

TEST(Movie, SigtermWhileTheMoviePlaysShutsDownInOrder) {
    zanGameBase base;
    PutIntroMovie(base, "red_long");
    zanGameProcess game(WITH_INTRO, base.Path());
    ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout() << game.Stderr();
    ASSERT_TRUE(WaitForMovieThread(game, true, 30.0)) << game.Stdout();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait(30.0)) << game.Stdout() << game.Stderr();
    EXPECT_FALSE(game.WasKilled());
    EXPECT_TRUE(zanE2E::InOrder(StampedTexts(game.Stdout()),
                                {"Running game session", "Shutting down audio", "Shutting down SDL"}));
    EXPECT_TRUE(base.Exists("config.cfg"));
}

TEST(Movie, AMissingMovieWarnsAndTheGameRuns) {
    zanGameBase base;
    zanGameProcess game(WITH_INTRO, base.Path());
    ASSERT_TRUE(game.WaitForOutput("Either file couldn't be found")) << game.Stdout() << game.Stderr();
    const std::string path = (std::filesystem::path(base.Path()) / "movies/Duskward.ogv").string();
    EXPECT_TRUE(zanE2E::InOrder(
        StampedTexts(game.Stdout()),
        {"Running game session",
         "zanMoviePlayerTheora::StartVideoStream: An error occured while playing " + path + ".",
         "Either file couldn't be found or there was an internal error during video streaming"}));
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stdout() << game.Stderr();
}

TEST(Movie, SkipIntroMoviesPlaysNone) {
    zanGameBase base;
    PutIntroMovie(base, "red_long");
    std::vector<std::string> arguments = WITH_INTRO;
    arguments.push_back("-skipintromovies");
    zanGameProcess game(arguments, base.Path());
    ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout() << game.Stderr();
    EXPECT_FALSE(WaitForMovieThread(game, true, 1.5));
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait());
    EXPECT_FALSE(zanE2E::Mentions(StampedTexts(game.Stdout()), "An error occured while playing"));
}

} // namespace
