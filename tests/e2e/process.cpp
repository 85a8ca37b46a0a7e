// The game program as a whole: start-up order, the ways out of the process and what each of
// them leaves in config.cfg, and where the program finds its base folder.
#include "e2e/support.h"
#include "framework/sanitizer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zanE2E::InOrder;
using zanE2E::StampedTexts;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

using zanE2E::QUICK_START;

const std::vector<std::string> SHUTDOWN_LINES = {"Shutting down file system", "Shutting down cvar system",
                                                 "Shutting down SDL"};

// Every line of a configuration the program wrote is a binding or a saved setting.
testing::AssertionResult OnlyBindAndSetaLines(const std::string &config) {
    std::istringstream lines(config);
    int setas = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("seta ", 0) == 0) {
            setas++;
        } else if (line.rfind("bind ", 0) != 0) {
            return testing::AssertionFailure() << "unexpected line \"" << line << "\" in:\n" << config;
        }
    }
    if (setas == 0) {
        return testing::AssertionFailure() << "no seta line in:\n" << config;
    }
    return testing::AssertionSuccess();
}

} // namespace

TEST(Process, StartsUpInOrderAndStopsOnSigterm) {
    zanGameBase base;
    std::vector<std::string> arguments = QUICK_START;
    arguments.insert(arguments.end(), {"-setvar", "developer", "1"});
    zanGameProcess game(arguments, base.Path());
    // Past the build of the core scripts: a signal during that build, should it take longer than
    // the watchdog's grace on a loaded machine, is the watchdog's quit, without the orderly lines.
    ASSERT_TRUE(game.WaitForOutput("Script System Initialized")) << game.Stdout() << game.Stderr();
    EXPECT_FALSE(base.Exists("config.cfg")) << "nothing is written while the game runs";

    game.Signal(SIGTERM);
    const int status = game.Wait();
    EXPECT_EQ(0, status) << game.Stderr() << game.Stdout();
    EXPECT_FALSE(game.WasKilled());

    std::vector<std::string> unstamped;
    const std::vector<std::string> lines = StampedTexts(game.Stdout(), &unstamped);
    EXPECT_TRUE(unstamped.empty()) << "every line carries the time stamp:\n" << game.Stdout();
    EXPECT_TRUE(InOrder(lines, {"SDL Initialized", "Cvar System Initialized", "Runtime Object Initialized",
                                "File System Initialized", "Input Initialized", "Sound System Initialized (",
                                "Video Initialized", "Initializing Rendering Hardware Interface",
                                "Running game session"}));
    EXPECT_TRUE(InOrder(lines, {"Running game session", "Shutting down audio", "Shutting down renderer"}));
    std::vector<std::string> afterRunning = {"Running game session"};
    afterRunning.insert(afterRunning.end(), SHUTDOWN_LINES.begin(), SHUTDOWN_LINES.end());
    EXPECT_TRUE(InOrder(lines, afterRunning));
    EXPECT_EQ(std::string::npos, game.Stderr().find("Error - ")) << game.Stderr();

    const std::string config = base.Read("config.cfg");
    EXPECT_TRUE(OnlyBindAndSetaLines(config));
    EXPECT_NE(std::string::npos, config.find("seta developer \"1\"\n")) << config;
    EXPECT_FALSE(base.Exists("config.cfg.tmp"));
}

// quit and testerror run from the configuration files start-up executes: default.cfg runs once
// config.cfg has been looked for, config.cfg while it is being read.
TEST(Process, QuitWritesTheConfigurationAndAFatalErrorNever) {
    struct Case {
        const char *what;
        const char *configFile; // the loose file the command sits in
        const char *text;
        int status;
        const char *stderrText;
        bool configWritten; // config.cfg holds the run's settings afterwards
    };
    const Case cases[] = {
        {"quit", "default.cfg", "seta developer \"1\"\nquit\n", 0, "", true},
        {"testerror boom", "default.cfg", "seta developer \"1\"\ntesterror boom\n", 2, "Error - boom\n",
         false},
        {"testerror", "default.cfg", "testerror\n", 2, "Error - Test error\n", false},
        {"testerror in config.cfg", "config.cfg",
         "seta developer \"1\"\ntesterror boom\nseta developer \"0\"\n", 2, "Error - boom\n", false},
        // Written now, config.cfg would lose every line after the quit.
        {"quit in config.cfg", "config.cfg", "seta developer \"1\"\nquit\nseta cl_maxfps \"30\"\n", 0, "",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zanGameBase base;
        base.Write(c.configFile, c.text);
        zanGameProcess game(QUICK_START, base.Path());
        EXPECT_EQ(c.status, game.Wait(zanE2E::START_SECONDS));
        EXPECT_FALSE(game.WasKilled());
        EXPECT_NE(std::string::npos, game.Stderr().find(c.stderrText)) << game.Stderr();
        const std::vector<std::string> lines = StampedTexts(game.Stdout());
        EXPECT_FALSE(InOrder(lines, {"Running game session"})) << "the session never starts";
        if (c.status == 0) {
            EXPECT_TRUE(InOrder(lines, SHUTDOWN_LINES));
        } else {
            EXPECT_FALSE(InOrder(lines, {"Shutting down SDL"})) << "a fatal error skips the orderly exit";
        }

        const std::string config = base.Read("config.cfg");
        if (c.configWritten) {
            EXPECT_TRUE(OnlyBindAndSetaLines(config));
            EXPECT_NE(std::string::npos, config.find("seta developer \"1\"\n")) << config;
        } else if (std::string(c.configFile) == "config.cfg") {
            EXPECT_EQ(c.text, config) << "config.cfg is untouched";
        } else {
            EXPECT_FALSE(base.Exists("config.cfg"));
        }
    }
}

// The orderly exit ends with _exit, past the leak checker's own run at exit: a sanitized build
// checks for leaks just before it, and a leak makes the exit status the checker's.
TEST(Process, StartAndQuitLeakNothing) {
#if !ZAN_ASAN
    GTEST_SKIP() << "only a sanitized build checks for leaks";
#endif
    zanGameBase base;
    zanGameProcess game(QUICK_START, base.Path(), {{"ASAN_OPTIONS", "detect_leaks=1:print_suppressions=0"}});
    ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout() << game.Stderr();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_EQ(std::string::npos, game.Stderr().find("LeakSanitizer")) << game.Stderr();
}

TEST(Process, StoreRelaunchEndsWithOneBeforeAnythingRuns) {
    zanGameBase base;
    zanGameProcess game(QUICK_START, base.Path(), {{"ZAN_STORE_STANDIN", "restart"}});
    EXPECT_EQ(1, game.Wait());
    EXPECT_EQ("", game.Stdout());
    EXPECT_FALSE(base.Exists("config.cfg"));
}

TEST(Process, MissingPackageIsAFatalErrorNamingIt) {
    zanGameBase base(false);
    zanGameProcess game(QUICK_START, base.Path());
    EXPECT_EQ(2, game.Wait(zanE2E::START_SECONDS));
    const std::string err = game.Stderr();
    EXPECT_NE(std::string::npos, err.find("Error - ")) << err;
    EXPECT_NE(std::string::npos, err.find("game.qar")) << err;
    EXPECT_FALSE(base.Exists("config.cfg"));
}

// Without -basepath the program looks beside itself (the build tree) and else in the installed
// layout's data folder.
TEST(Process, FindsItsBaseFolderWithoutTheSwitch) {
    struct Case {
        const char *program; // where the program is placed in the scratch folder
        const char *package; // where game.qar is placed
    };
    const Case cases[] = {
        {"build/zan", "build/game.qar"},
        {"prefix/bin/zan", "prefix/share/zan/game.qar"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        zanGameBase scratch(false);
        const std::filesystem::path program = scratch / c.program;
        const std::filesystem::path package = scratch / c.package;
        std::filesystem::create_directories(program.parent_path());
        std::filesystem::create_directories(package.parent_path());
        std::error_code failed;
        // A hard link keeps the path the program is started by; a copy does too, only slower.
        std::filesystem::create_hard_link(ZAN_BUILD_DIR "/zan", program, failed);
        if (failed) {
            std::filesystem::copy_file(ZAN_BUILD_DIR "/zan", program);
        }
        std::filesystem::copy_file(ZAN_BUILD_DIR "/game.qar", package);

        zanGameProcess game(QUICK_START, "", {}, program.string());
        ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout() << game.Stderr();
        game.Signal(SIGTERM);
        EXPECT_EQ(0, game.Wait());
        EXPECT_TRUE(
            OnlyBindAndSetaLines(zanE2E::ReadWholeFile((package.parent_path() / "config.cfg").string())));
    }
}

// A machine whose sound device cannot be opened: openal-soft's wave-file device with no file to
// write refuses to open, as a machine without a sound card would.
TEST(Process, NoSoundDeviceIsAFatalErrorWithAFailureStatus) {
    zanGameBase base;
    const std::string config = base.Write("alsoft.conf", "[general]\n");
    zanGameProcess game(QUICK_START, base.Path(), {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", config}});
    EXPECT_EQ(2, game.Wait());
    EXPECT_NE(std::string::npos,
              game.Stderr().find("Error - zanAudioOAL::Init: Failed to create OpenAL device"))
        << game.Stderr();
    EXPECT_FALSE(InOrder(StampedTexts(game.Stdout()), {"Video Initialized"})) << "nothing starts after it";
    EXPECT_FALSE(base.Exists("config.cfg"));
}
