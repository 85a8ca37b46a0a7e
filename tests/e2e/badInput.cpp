// The game program given damaged or hostile input: configuration files that run themselves or
// hold a broken line, a damaged package, a switch without its value, a temporary file a kill
// left behind, a FIFO where the start reads a picture or a movie, a definition naming a script
// class that is not there, a core script past the script bounds. Each must start normally or
// stop with a clear message naming the file, never hang, crash or lose the player's settings.
#include "e2e/support.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

using zanE2E::QUICK_START;

// The status of a fatal error (the e2e tests link no engine code).
constexpr int EXIT_FATAL_ERROR = 2;

std::string Content(const std::string &relative) {
    return zanE2E::ReadWholeFile(ZAN_SOURCE_DIR "/content/" + relative);
}

// A user package in mods/ holding one file.
void WriteMod(const zanGameBase &base, const std::string &name, const std::string &text) {
    std::filesystem::create_directories(base / "mods");
    zanTest::zipWriter package;
    package.Add(name, text);
    package.WriteTo(base / "mods/hostile.qar");
}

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

// A FIFO where the start reads the splash picture or the intro movie once held it in open()
// before the window was up, until a signal.
TEST(BadInput, AFifoWhereTheStartReadsIsRefusedWithAWarningAndTheStartGoesOn) {
    struct Case {
        const char *file;
        std::vector<std::string> arguments;
        const char *warning; // the line naming the file, after the file's path
    };
    const Case cases[] = {
        {"splash/splash.bmp", {"-skipintromovies", "-window"}, " is not a regular file; no splash"},
        {"movies/Duskward.ogv", {"-nosplash", "-window"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        zanGameBase base;
        const std::string path = base / c.file;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
        zanGameProcess game(c.arguments, base.Path());
        ASSERT_TRUE(game.WaitForOutput("Core scripts ready")) << game.Stdout() << game.Stderr();
        game.Signal(SIGTERM);
        EXPECT_EQ(0, game.Wait()) << game.Stderr();
        EXPECT_NE(std::string::npos, game.Stdout().find(path + c.warning)) << game.Stdout();
    }
}

// A class name is data: the error that ends the game names the definition that gave it.
TEST(BadInput, ADefinitionNamingAMissingScriptClassEndsTheGameNamingTheFileAndEntry) {
    zanGameBase base;
    WriteMod(base, "defs/actors/props.txt", [] {
        std::string text = Content("defs/actors/props.txt");
        const std::string crate = "scriptClass             \"Crate\"";
        const size_t at = text.find(crate);
        EXPECT_NE(std::string::npos, at);
        return at == std::string::npos ? text
                                       : text.replace(at, crate.size(), "scriptClass \"ZzNoSuchClass\"");
    }());
    zanGameProcess game({"-nosplash", "-skipintromovies", "-window", "-runmap", "maps/demo.map"},
                        base.Path());
    EXPECT_EQ(EXIT_FATAL_ERROR, game.Wait(zanE2E::START_SECONDS)) << game.Stdout();
    EXPECT_NE(std::string::npos, game.Stderr().find("zanScriptObject::Spawn: ZzNoSuchClass not found "
                                                    "(defs/actors/props.txt, entry crate)"))
        << game.Stderr();
}

// The core's classes are every actor's: a core script the script bounds refuse ends the game with
// the refusal, not later with the first class it lacks.
TEST(BadInput, ACoreScriptPastTheScriptBoundsEndsTheGameWithTheRefusal) {
    zanGameBase base;
    WriteMod(base, "scripts/main.txt",
             Content("scripts/main.txt") + "\nclass " + std::string(100, 'C') + " {}\n");
    zanGameProcess game({"-nosplash", "-skipintromovies", "-window", "-runmap", "maps/demo.map"},
                        base.Path());
    EXPECT_EQ(EXIT_FATAL_ERROR, game.Wait(zanE2E::START_SECONDS)) << game.Stdout();
    const std::string err = game.Stderr();
    EXPECT_NE(std::string::npos, err.find("zanScriptManagerLocal::ProcessScript: scripts/main.txt, line "))
        << err;
    EXPECT_NE(std::string::npos, err.find("a name longer than 80")) << err;
    EXPECT_EQ(std::string::npos, err.find("Spawn:")) << err;
}
