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

} // namespace

TEST(HostileMaps, AMapWithANaNBoundIsRefusedByNameAndTheGameStaysAtTheMenu) {
    zanPrivateDisplay display("1280x1024x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    base.Write("config.cfg", zanE2E::TIC_KEYS);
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
    EXPECT_TRUE(zanE2E::WaitForPlayTics(game, player, 60)) << game.Stdout() << game.Stderr();
    EXPECT_TRUE(game.Running()) << game.Stdout() << game.Stderr();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_EQ(std::string::npos, game.Stdout().find("crate: spawned with health")) << "no level started";
    EXPECT_EQ(std::string::npos, game.Stderr().find("Sanitizer")) << game.Stderr();
    EXPECT_EQ(std::string::npos, game.Stderr().find("runtime error")) << game.Stderr();
}
