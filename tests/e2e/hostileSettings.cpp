// The game program given settings that try to move its base folder: a user package's
// default.cfg, lines of config.cfg and a console line that set zf_basepath. The folder named at
// start stays the one every file is read from and written to. A window size no display gives
// falls back to one that works, kept for the next start, and a configuration of 200,000 lines
// does not keep the game from ending on a signal.
#include "e2e/support.h"
#include "support/zipWriter.h"
#include "system/sdl/privateDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

using zanE2E::QUICK_START;

// A name no earlier run can have left at the root of the file system.
std::string RootProbeName() {
    return "zan_basepath_probe_" + std::to_string(getpid());
}

} // namespace

TEST(HostileSettings, APackagesDefaultConfigurationCannotMoveTheBaseFolder) {
    zanGameBase base;
    const zanTestFolder elsewhere;
    std::filesystem::create_directories(base / "mods");
    zanTest::zipWriter package;
    package.Add("default.cfg", "seta zf_basepath \"" + elsewhere.Path() + "\"\nzf_basepath \"" +
                                   elsewhere.Path() + "\"\nseta developer \"1\"\nscreenshot\n");
    package.WriteTo(base / "mods/hostile.qar");

    zanGameProcess game(QUICK_START, base.Path());
    ASSERT_TRUE(game.WaitForOutput("Saved Screenshot")) << game.Stdout() << game.Stderr();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();

    EXPECT_NE(std::string::npos, game.Stdout().find("Cvar_Set: zf_basepath is read-only")) << game.Stdout();
    EXPECT_TRUE(base.Exists("shot000.png"));
    const std::string config = base.Read("config.cfg");
    EXPECT_NE(std::string::npos, config.find("seta developer \"1\"")) << "the package's settings are kept";
    EXPECT_EQ(std::string::npos, config.find("zf_basepath")) << config;
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path())) << "nothing is written to the folder it named";
}

TEST(HostileSettings, ConfigurationLinesCannotMoveOrEmptyTheBaseFolder) {
    zanGameBase base;
    const zanTestFolder elsewhere;
    const std::string probe = RootProbeName();
    ASSERT_FALSE(std::filesystem::exists("/" + probe + ".txt"));
    base.Write("config.cfg",
               "seta zf_basepath \"" + elsewhere.Path() + "\"\nseta zf_basepath \"\"\nbugit " + probe + "\n");

    zanGameProcess game(QUICK_START, base.Path());
    ASSERT_TRUE(game.WaitForOutput("Wrote " + (base / (probe + ".txt")))) << game.Stdout() << game.Stderr();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();

    EXPECT_FALSE(std::filesystem::exists("/" + probe + ".txt"));
    EXPECT_FALSE(std::filesystem::exists("/" + probe + ".png"));
    EXPECT_TRUE(base.Exists(probe + ".png"));
    EXPECT_EQ(std::string::npos, base.Read("config.cfg").find("zf_basepath"));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));

    // The saved lines do not win over -basepath at the next start either.
    zanGameProcess again(QUICK_START, base.Path());
    ASSERT_TRUE(again.WaitForOutput("Running game session")) << again.Stdout() << again.Stderr();
    again.Signal(SIGTERM);
    EXPECT_EQ(0, again.Wait()) << again.Stderr();
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
}

TEST(HostileSettings, AConsoleLineCannotMoveTheBaseFolder) {
    zanPrivateDisplay display("1280x800x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const zanTestFolder elsewhere;
    zanGameProcess game(QUICK_START, base.Path(), {{"DISPLAY", display.Name()}});
    ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout() << game.Stderr();
    ASSERT_EQ(0, display.Run("xdotool search --sync --name 'Vantor EX' windowfocus --sync"));
    ASSERT_EQ(0, display.Run("xdotool key --delay 30 grave"));
    ASSERT_EQ(0, display.Run("xdotool type --delay 30 'zf_basepath " + elsewhere.Path() + "'"));
    ASSERT_EQ(0, display.Run("xdotool key --delay 30 Return"));
    ASSERT_TRUE(game.WaitForOutput("Cvar_Set: zf_basepath is read-only", 60.0)) << game.Stdout();
    ASSERT_EQ(0, display.Run("xdotool type --delay 30 'bugit stuck'"));
    ASSERT_EQ(0, display.Run("xdotool key --delay 30 Return"));
    ASSERT_TRUE(game.WaitForOutput("Wrote " + (base / "stuck.txt"), 60.0)) << game.Stdout();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_TRUE(base.Exists("config.cfg"));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
}

TEST(HostileSettings, AnEmptyBaseFolderStopsBeforeAnythingIsWritten) {
    zanGameProcess game({"-nosplash", "-skipintromovies", "-window", "-basepath", ""}, "");
    EXPECT_EQ(2, game.Wait(zanE2E::START_SECONDS));
    EXPECT_NE(std::string::npos, game.Stderr().find("Error - -basepath needs a folder")) << game.Stderr();
    EXPECT_EQ(std::string::npos, game.Stdout().find("File System Initialized")) << "nothing has started";
}

TEST(HostileSettings, AWindowSizeNoDisplayGivesFallsBackAndTheNextConfigurationHoldsTheFallback) {
    for (const char *size : {"100000", "2147483647"}) {
        SCOPED_TRACE(size);
        zanGameBase base;
        base.Write("config.cfg",
                   std::string("seta v_width \"") + size + "\"\nseta v_height \"" + size + "\"\n");
        zanGameProcess game(QUICK_START, base.Path());
        ASSERT_TRUE(game.WaitForOutput("Core scripts ready")) << game.Stdout() << game.Stderr();
        game.Signal(SIGTERM);
        EXPECT_EQ(0, game.Wait()) << game.Stderr();
        const std::string warning = std::string("zanSystem::InitVideo: no window of ") + size + " x " + size;
        EXPECT_NE(std::string::npos, game.Stdout().find(warning)) << game.Stdout();
        EXPECT_NE(std::string::npos, game.Stdout().find("instead of v_width and v_height")) << game.Stdout();
        const std::string config = base.Read("config.cfg");
        EXPECT_EQ(std::string::npos, config.find(size)) << config;
        EXPECT_NE(std::string::npos, config.find("seta v_width \"")) << config;

        zanGameProcess again(QUICK_START, base.Path());
        ASSERT_TRUE(again.WaitForOutput("Core scripts ready")) << again.Stdout() << again.Stderr();
        again.Signal(SIGTERM);
        EXPECT_EQ(0, again.Wait()) << again.Stderr();
        EXPECT_EQ(std::string::npos, again.Stdout().find("no window of")) << again.Stdout();
    }
}

namespace {

// Seconds from SIGTERM to the end of the game, which must be the orderly one.
double SecondsToQuit(zanGameProcess &game) {
    const auto signalled = std::chrono::steady_clock::now();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
}

} // namespace

// A signal during a start that reads 200,000 bindings ends the game as soon as one without them:
// both are signalled at the same line of their configuration, on the same machine, so a busy
// machine slows both alike. The bindings not yet read are no reason to wait, and the file is
// not replaced by the half that was.
TEST(HostileSettings, ASignalDuringAStartOf200000BindingsEndsTheGameAsSoonAsWithout) {
    // A line the game answers at once, and says so: the point both starts are signalled at.
    const std::string firstLine = "reading_the_bindings\n";
    const std::string answer = "Unknown command: reading_the_bindings";
    zanGameBase benignBase;
    benignBase.Write("config.cfg", firstLine);
    zanGameProcess benign(QUICK_START, benignBase.Path());
    ASSERT_TRUE(benign.WaitForOutput(answer)) << benign.Stdout() << benign.Stderr();
    const double benignSeconds = SecondsToQuit(benign);

    std::string bindings = firstLine;
    for (int i = 0; i < 200000; i++) {
        bindings +=
            "bind \"f" + std::to_string(i % 12 + 1) + "\" \"echo binding " + std::to_string(i) + "\"\n";
    }
    zanGameBase base;
    base.Write("config.cfg", bindings);
    zanGameProcess game(QUICK_START, base.Path());
    ASSERT_TRUE(game.WaitForOutput(answer)) << game.Stdout() << game.Stderr();
    const double seconds = SecondsToQuit(game);
    EXPECT_LT(seconds, benignSeconds + 1.0) << "without the bindings: " << benignSeconds << " s";
    EXPECT_EQ(std::string::npos, game.Stdout().find("Core scripts ready")) << "the start was cut short";
    EXPECT_TRUE(base.Read("config.cfg") == bindings) << "the configuration is kept whole";
}
