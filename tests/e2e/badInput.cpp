// The game program given damaged or hostile input: configuration files that run themselves or
// hold a broken line, a damaged package, a switch without its value, a temporary file a kill
// left behind. Each must start normally or stop with a clear message, never hang, crash or
// lose the player's settings.
#include "e2e/support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

using zanE2E::QUICK_START;

size_t Occurrences(const std::string &text, const std::string &part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        count++;
    }
    return count;
}

} // namespace

TEST(BadInput, ConfigurationThatExecsItselfThreeTimesStartsWithOneWarning) {
    zanGameBase base;
    base.Write("config.cfg", "seta developer \"1\"\nexec config.cfg\nexec config.cfg\nexec config.cfg\n");
    zanGameProcess game(QUICK_START, base.Path());
    ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout() << game.Stderr();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_EQ(1u, Occurrences(game.Stdout(), "config.cfg not run; it is running already")) << game.Stdout();
    EXPECT_NE(std::string::npos, base.Read("config.cfg").find("seta developer \"1\"\n"));
}

TEST(BadInput, ABadConfigurationLineKeepsEveryOtherSettingThroughAStartAndQuit) {
    zanGameBase base;
    base.Write("config.cfg", std::string("seta developer \"1\"\nseta cl_maxfps \"45\nseta ") +
                                 std::string("r_\0x \"1\"\n", 9) + "seta cl_maxfps \"30\"\n");
    zanGameProcess game(QUICK_START, base.Path());
    ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout() << game.Stderr();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    const std::string out = game.Stdout();
    EXPECT_NE(std::string::npos, out.find("config.cfg line 2 skipped: Command contains incomplete quote"))
        << out;
    EXPECT_NE(std::string::npos, out.find("config.cfg line 3 skipped: Command contains a NUL byte")) << out;
    const std::string config = base.Read("config.cfg");
    EXPECT_NE(std::string::npos, config.find("seta developer \"1\"\n")) << config;
    EXPECT_NE(std::string::npos, config.find("seta cl_maxfps \"30\"\n")) << config;
    EXPECT_EQ(std::string::npos, config.find('\0'));
}

TEST(BadInput, EveryScreenshotRequestOfAFrameWritesAFile) {
    zanGameBase base;
    base.Write("config.cfg", "screenshot;screenshot;screenshot\n");
    zanGameProcess game(QUICK_START, base.Path());
    ASSERT_TRUE(game.WaitForOutput("Saved Screenshot " + (base / "shot002.png"))) << game.Stdout();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    for (const char *name : {"shot000.png", "shot001.png", "shot002.png"}) {
        EXPECT_TRUE(base.Exists(name)) << name;
    }
    EXPECT_FALSE(base.Exists("shot003.png"));
}

TEST(BadInput, BasePathWithoutItsFolderPrintsTheUsageAndStops) {
    zanGameProcess game({"-nosplash", "-skipintromovies", "-window", "-basepath"}, "");
    EXPECT_EQ(2, game.Wait(zanE2E::START_SECONDS));
    const std::string err = game.Stderr();
    EXPECT_NE(std::string::npos,
              err.find("Error - -basepath needs a folder\nUsage: zan [-basepath <folder>]"))
        << err;
    EXPECT_EQ(std::string::npos, game.Stdout().find("File System Initialized")) << "nothing has started";
}

TEST(BadInput, DamagedPackageIsCalledDamaged) {
    zanGameBase base(false);
    base.Write("game.qar", std::string(4096, 'x'));
    zanGameProcess game(QUICK_START, base.Path());
    EXPECT_EQ(2, game.Wait(zanE2E::START_SECONDS));
    const std::string err = game.Stderr();
    EXPECT_NE(std::string::npos, err.find("game.qar is damaged or not a package")) << err;
    EXPECT_EQ(std::string::npos, err.find("Unable to find")) << err;
    EXPECT_FALSE(base.Exists("config.cfg"));
}

TEST(BadInput, TemporaryConfigurationLeftByAKillIsRemovedAtTheNextStart) {
    zanGameBase base;
    base.Write("config.cfg", "seta developer \"1\"\n");
    base.Write("config.cfg.tmp", "seta developer \"1\"\nseta cl_ma");
    zanGameProcess game(QUICK_START, base.Path());
    ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout() << game.Stderr();
    EXPECT_FALSE(base.Exists("config.cfg.tmp"));
    EXPECT_EQ("seta developer \"1\"\n", base.Read("config.cfg")) << "the configuration itself is kept";
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
}
