// The intro movie through the game program: start-up plays movies/Duskward.ogv of the base
// folder after "Running game session" unless -skipintromovies is given; Escape, Return and
// Space skip it and other keys do not (pressed with xdotool on an X server of the test's own);
// SIGTERM while it plays ends the program in order with status 0; a missing movie only warns.
#include "e2e/support.h"
#include "support/threadNames.h"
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

// Plays the ten-second piece, presses the keys in turn and answers whether the movie was over
// a few seconds after the last one.
void ExpectKeysSkip(const std::vector<std::string> &keysThatDoNot, const std::string &key) {
    zanPrivateDisplay display;
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    PutIntroMovie(base, "red_long");
    zanGameProcess game(WITH_INTRO, base.Path(), {{"DISPLAY", display.Name()}});
    ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout() << game.Stderr();
    ASSERT_TRUE(WaitForMovieThread(game, true, 30.0)) << "the movie did not start\n" << game.Stdout();
    ASSERT_EQ(0, display.Run("xdotool search --sync --name 'Vantor EX' windowfocus --sync"));
    for (const std::string &other : keysThatDoNot) {
        ASSERT_EQ(0, display.Run("xdotool key " + other));
    }
    if (!keysThatDoNot.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        EXPECT_TRUE(zanTest::ThreadNamed("zthread_movie_audio", game.Pid()))
            << "a key that does not skip ended the movie";
    }
    ASSERT_EQ(0, display.Run("xdotool key " + key));
    // Well before the piece's ten seconds are over.
    EXPECT_TRUE(WaitForMovieThread(game, false, 4.0)) << key << " did not skip the movie";
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stdout() << game.Stderr();
}

TEST(Movie, EscapeSkipsAndOtherKeysDoNot) {
    ExpectKeysSkip({"a", "F1", "Up"}, "Escape");
}

TEST(Movie, ReturnSkips) {
    ExpectKeysSkip({}, "Return");
}

TEST(Movie, SpaceSkips) {
    ExpectKeysSkip({}, "space");
}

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
