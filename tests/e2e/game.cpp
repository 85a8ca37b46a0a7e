// The game object in the running program: -runmap queues a map that the world loads after
// start-up, with the cheat warning given once; a map name that leaves the base folder is
// refused and the program keeps running.
#include "e2e/support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using zanE2E::InOrder;
using zanE2E::QUICK_START;
using zanE2E::StampedTexts;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

int CountLines(const std::vector<std::string> &lines, const std::string &text) {
    int count = 0;
    for (const std::string &line : lines) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

std::vector<std::string> RunMap(zanGameBase &base, const std::string &map, const std::string &waitFor) {
    std::vector<std::string> arguments = QUICK_START;
    arguments.insert(arguments.end(), {"-setvar", "developer", "1", "-runmap", map});
    zanGameProcess game(arguments, base.Path());
    EXPECT_TRUE(game.WaitForOutput(waitFor)) << game.Stdout() << game.Stderr();
    game.Signal(SIGTERM);
    const int status = game.Wait();
    EXPECT_EQ(0, status) << game.Stderr() << game.Stdout();
    return StampedTexts(game.Stdout());
}

// The world's report of the demo map's linked sector bridges shows its geometry was read.
TEST(Game, RunmapLoadsTheDemoMapAfterStartUpAndWarnsOfCheatsOnce) {
    zanGameBase base;
    const std::vector<std::string> lines = RunMap(base, "maps/demo.map", "bridges linked");
    EXPECT_TRUE(InOrder(lines, {"Running game session", "Received -runmap parameter with 'maps/demo.map'",
                                "Cheats have been enabled. All achievements will be disabled.",
                                "zanWorld::LinkSectorBridges: 46 bridges linked"}));
    EXPECT_FALSE(zanE2E::Mentions(lines, "zanWorld::LoadMap - "));
    EXPECT_FALSE(zanE2E::Mentions(lines, "zanGameLocal::LoadNewMap"));
    EXPECT_EQ(1, CountLines(lines, "Received -runmap parameter"));
    EXPECT_EQ(1, CountLines(lines, "Cheats have been enabled."));
}

TEST(Game, RunmapOutsideTheBaseFolderIsRefusedAndTheGameRunsOn) {
    zanGameBase base;
    const std::vector<std::string> lines = RunMap(base, "../outside.map", "outside the base folder");
    EXPECT_FALSE(zanE2E::Mentions(lines, "zanWorld::LoadMap"));
    EXPECT_TRUE(InOrder(lines, {"Received -runmap parameter with '../outside.map'", "Shutting down SDL"}));
}

} // namespace
