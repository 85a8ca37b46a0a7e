// The game program given a user package whose demo map holds a NaN in its grid bounds: the map
// is refused with a warning naming it, no level starts, the game stays at its menu and ends
// normally, with no sanitizer report. The program runs on an X server of the test's own.
#include "e2e/level.h"
#include "e2e/support.h"
#include "support/text.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using zanE2E::ConsolePlayer;
using zanE2E::QUICK_START;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

// The generated room with its first grid cell's minimum x a NaN (the grid's minimums are the
// data set at 376 of the room's image).
std::string RoomWithANaNBound() {
    std::string bytes = zanTest::ReadFile(ZAN_BUILD_DIR "/fixtures/maps/room.map");
    const float nan = std::nanf("");
    memcpy(&bytes[384], &nan, sizeof(nan));
    return bytes;
}

// Waits until the game has run at least tics tics from the call, at its menu too: j and k, both
// bound to "cl_maxlatetics", print it in the tic that reads them, each press sent once the line of
// the one before is out. The two take turns: a loaded X server can stamp one key's release and its
// next press in the same millisecond, which SDL reads as the key's auto-repeat, and the game
// ignores a repeat. False when a line did not come.
bool WaitForTics(zanGameProcess &game, ConsolePlayer &player, int tics) {
    const std::string prefix = "cl_maxlatetics: ";
    int lines = zanE2E::LinesStartingWith(game.Stdout(), prefix);
    for (int tic = 0; tic <= tics; tic++) {
        if (!player.Key(tic % 2 == 0 ? "j" : "k")) {
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (zanE2E::LinesStartingWith(game.Stdout(), prefix) <= lines) {
            if (!game.Running() || std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        lines = zanE2E::LinesStartingWith(game.Stdout(), prefix);
    }
    return true;
}

} // namespace

TEST(HostileMaps, AMapWithANaNBoundIsRefusedByNameAndTheGameStaysAtTheMenu) {
    zanPrivateDisplay display("1280x1024x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    base.Write("config.cfg", "bind j cl_maxlatetics\nbind k cl_maxlatetics\n");
    std::filesystem::create_directories(base / "mods");
    zanTest::zipWriter package;
    package.Add("maps/demo.map", RoomWithANaNBound());
    ASSERT_TRUE(package.WriteTo(base / "mods/hostile.qar"));
    std::vector<std::string> arguments = QUICK_START;
    arguments.insert(arguments.end(), {"-runmap", "maps/demo.map"});
    zanGameProcess game(arguments, base.Path(), {{"DISPLAY", display.Name()}});
    ASSERT_TRUE(game.WaitForOutput("zanWorld::LoadMap - maps/demo.map: invalid grid bounds", 60.0))
        << game.Stdout() << game.Stderr();
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Xdotool("search --sync --name 'Vantor EX' windowfocus --sync")) << game.Stdout();
    // A second of tics, in which a level that had started anyway would have run its first.
    EXPECT_TRUE(WaitForTics(game, player, 60)) << game.Stdout() << game.Stderr();
    EXPECT_TRUE(game.Running()) << game.Stdout() << game.Stderr();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_EQ(std::string::npos, game.Stdout().find("crate: spawned with health")) << "no level started";
    EXPECT_EQ(std::string::npos, game.Stderr().find("Sanitizer")) << game.Stderr();
    EXPECT_EQ(std::string::npos, game.Stderr().find("runtime error")) << game.Stderr();
}
