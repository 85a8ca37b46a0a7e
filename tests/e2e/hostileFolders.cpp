// The game program given a base folder whose links lead out of it: a saves folder that is a
// link to a folder elsewhere, and a link left where a bug report's temporary file goes. The
// save is refused with a warning naming the folder, the report is written inside, nothing
// lands outside, and the level goes on.
#include "e2e/level.h"
#include "e2e/support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace {

using zanE2E::ConsolePlayer;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

bool IsEmptyFolder(const std::string &path) {
    return std::filesystem::is_directory(path) && std::filesystem::is_empty(path);
}

} // namespace

TEST(HostileFolders, WritesThroughLinksOutOfTheBaseFolderAreRefusedAndTheLevelGoesOn) {
    zanPrivateDisplay display("1280x720x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    zanTestFolder outside;
    std::filesystem::create_directories(outside / "saves");
    std::filesystem::create_symlink(outside / "saves", base / "saves");
    std::filesystem::create_symlink(outside / "report.txt", base / "report.txt.tmp");
    const std::unique_ptr<zanGameProcess> running =
        zanE2E::StartDemoLevel(display, base, "bind F1 \"savegame 3\"\nbind F2 \"bugit report\"\n");
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Key("F1"));
    ASSERT_TRUE(player.WaitForLine("zanGameLocal::SaveGame: Unable to save game to saves/save_03.sav; the "
                                   "previous file is kept"))
        << game.Stdout();
    ASSERT_TRUE(player.Key("F2"));
    ASSERT_TRUE(player.WaitForLine("Wrote " + (base / "report.txt"))) << game.Stdout();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();

    const std::string out = game.Stdout();
    EXPECT_NE(std::string::npos, out.find("zanSystemSDL::WriteUserData: " + (base / "saves") +
                                          " lies outside the base folder; nothing written"))
        << out;
    EXPECT_TRUE(IsEmptyFolder(outside / "saves")) << "no save, no temporary file outside";
    EXPECT_FALSE(std::filesystem::exists(outside / "report.txt")) << "the link was not followed";
    EXPECT_TRUE(std::filesystem::is_regular_file(base / "report.txt"));
    EXPECT_FALSE(std::filesystem::exists(base / "report.txt.tmp"));
    EXPECT_EQ(std::string::npos, game.Stderr().find("Sanitizer")) << game.Stderr();
}
