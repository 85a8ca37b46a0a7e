// The game program given a base folder whose links lead out of it: a saves folder that is a
// link to a folder elsewhere, and a link left where a bug report's temporary file goes. The
// save is refused with a warning naming the folder, the report is written inside, nothing
// lands outside, and the level goes on. Entries of mods/ that are no plain file or folder
// (links out or to nothing, FIFOs, devices) are skipped with a warning naming each, and a base
// folder named like a package is no package.
#include "e2e/level.h"
#include "e2e/support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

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

TEST(HostileFolders, AnEntryOfModsThatIsNoFileOrFolderIsSkippedWithAWarningAndTheGameStarts) {
    const zanTestFolder outside;
    const std::string outsidePackage = outside / "elsewhere.qar";
    std::filesystem::copy_file(ZAN_BUILD_DIR "/game.qar", outsidePackage);
    struct Case {
        const char *name;
        // Makes the entry mods/zz.qar; false (with the reason) when this machine cannot.
        std::function<bool(const std::string &entry, std::string &reason)> make;
        bool skipped; // warned about and not mounted
    };
    const Case cases[] = {
        {"a link to nothing",
         [](const std::string &entry, std::string &) {
             std::filesystem::create_symlink("/nonexistent/zz.qar", entry);
             return true;
         },
         true},
        {"a link to a package outside the base folder",
         [&](const std::string &entry, std::string &) {
             std::filesystem::create_symlink(outsidePackage, entry);
             return true;
         },
         true},
        {"a FIFO", [](const std::string &entry, std::string &) { return mkfifo(entry.c_str(), 0600) == 0; },
         true},
        {"a character device",
         [](const std::string &entry, std::string &reason) {
             if (mknod(entry.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
                 reason = std::string("mknod: ") + strerror(errno);
                 return false;
             }
             return true;
         },
         true},
        // A link that stays inside the base folder is followed: the package is mounted again.
        {"a link to ../game.qar",
         [](const std::string &entry, std::string &) {
             std::filesystem::create_symlink("../game.qar", entry);
             return true;
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zanGameBase base;
        std::filesystem::create_directories(base / "mods");
        const std::string entry = base / "mods/zz.qar";
        std::string reason;
        if (!c.make(entry, reason)) {
            std::cerr << "skipping the case of " << c.name << ": " << reason << "\n";
            continue;
        }
        zanGameProcess game(zanE2E::QUICK_START, base.Path());
        ASSERT_TRUE(game.WaitForOutput("Core scripts ready")) << game.Stdout() << game.Stderr();
        game.Signal(SIGTERM);
        EXPECT_EQ(0, game.Wait()) << game.Stderr();
        const std::string out = game.Stdout();
        const std::string warning = "zanPakFileLocal::LoadUserFiles: " + entry +
                                    " is not a file or folder inside the base folder; skipped";
        EXPECT_EQ(c.skipped ? 1 : 0, zanE2E::Occurrences(out, warning)) << out;
        EXPECT_EQ(!c.skipped, out.find("zanPakFileLocal::LoadZipFile: Loading " + entry) != std::string::npos)
            << out;
        EXPECT_EQ(std::string::npos, game.Stderr().find("Sanitizer")) << game.Stderr();
    }
}

// The command line's package names are any argument naming a ".qar": the base folder's own
// name once was one, and the start ended on it as a package that could not be found.
TEST(HostileFolders, ABaseFolderNamedLikeAPackageIsNoPackage) {
    const zanTestFolder parent;
    const std::string folder = parent / "run.qar-base";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(ZAN_BUILD_DIR "/game.qar", folder + "/game.qar");
    zanGameProcess game(zanE2E::QUICK_START, folder);
    ASSERT_TRUE(game.WaitForOutput("Core scripts ready")) << game.Stdout() << game.Stderr();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_EQ(std::string::npos, game.Stdout().find("Loading " + folder + "\n")) << game.Stdout();
}
