// The session's frame together with the console and the capture requests, on the loop alone
// (no GPU interface): what reaches the console and the game, and when a bug report is served.
// The pictures themselves are checked through the game program (tests/e2e/console.cpp).
#include "renderer/sessionFrameLocal.h"

#include "core/cmd.h"
#include "core/consoleLocal.h"
#include "core/cvar.h"
#include "core/gameLoop.h"
#include "core/input.h"
#include "core/sessionLocal.h"
#include "renderer/screenshots.h"
#include "support/serviceSwap.h"
#include "support/testFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every reading advances the clock by one frame's length.
class stepClock_c : public zanSessionTimeSource {
  public:
    double GetSeconds() override { return now += step; }
    void Sleep(unsigned long) override {}
    double now = 0.0;
    // Dyadic, so readings are exact, and longer than a tic, so every wait ends at once.
    double step = 0.03125;
};

class quietPlatform_c : public zanConsolePlatform {
  public:
    int64_t TimerMS() override { return timerMS; }
    int64_t SessionMS() override { return 0; }
    bool IsShiftDown() override { return false; }
    bool IsCtrlDown() override { return false; }
    zanStr GetClipboardText() override { return zanStr(); }
    int64_t timerMS = 0;
};

class recordingGame_c : public zanGameLoop {
  public:
    bool ProcessInput(const inputEvent_t *event) override {
        calls.push_back("Input " + std::to_string(event->type) + " " + std::to_string(event->data1));
        return true;
    }
    void Tick() override {
        calls.push_back("Tick");
        if (!onTick.empty()) {
            zan::cCommands->Execute(onTick.c_str());
            onTick.clear();
        }
    }
    void Draw() override { calls.push_back("Draw"); }
    void PrintInfo(FILE *file) override {
        calls.push_back("PrintInfo");
        fputs("state\n", file);
    }

    std::vector<std::string> calls;
    std::string onTick;
};

// A session past its start with a fresh console as zan::cConsole.
class SessionFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        consoleSwap.emplace(zan::cConsole, &console);
        captureSwap.emplace(zan::cScreenCapture, &zanRender::ScreenCapture());
        zan::cInput->ClearEvents();
        session.SetGame(&game);
        session.SetFrameRenderer(zanRender::cSessionFrame);
        session.BeginLoop();
        session.RunFrames(1); // the first frame runs no tic
        game.calls.clear();
    }
    void TearDown() override {
        consoleSwap.reset();
        captureSwap.reset();
        zanConsole::cvarStickyKeySpeed.Set("500");
    }

    void Post(int type, int data) { ASSERT_TRUE(zan::cInput->PostEvent({type, data, 0, 0, 0, -1})); }
    std::string Typed() const { return console.GetTypeString().c_str(); }

    stepClock_c clock;
    quietPlatform_c platform;
    zanConsoleLocal console{platform};
    recordingGame_c game;
    zanSessionLocal session{clock};

  private:
    std::optional<zanTest::ServiceSwap<zanConsole>> consoleSwap;
    std::optional<zanTest::ServiceSwap<zanScreenCapture>> captureSwap;
};

using calls_t = std::vector<std::string>;

TEST_F(SessionFrameTest, TheConsoleTakesItsEventsBeforeTheGame) {
    Post(IE_KEYDOWN, zanConsole::KEY_CONSOLE);
    Post(IE_CHAR, '`');
    Post(IE_KEYUP, zanConsole::KEY_CONSOLE);
    Post(IE_KEYDOWN, 'a');
    Post(IE_CHAR, 'a');
    Post(IE_KEYUP, 'a');
    Post(IE_KEYUP, 'd'); // pressed before the console opened
    Post(IE_MOUSEMOTION, 0);
    session.RunFrames(1);
    EXPECT_TRUE(console.IsOpen());
    EXPECT_EQ("a", Typed());
    // The console key's own character, the release of a key the game saw go down and mouse
    // motion still reach the game; the releases of the keys the console took stay with it.
    EXPECT_EQ((calls_t{"Input 8 96", "Input 1 100", "Input 2 0", "Tick", "Draw"}), game.calls);

    game.calls.clear();
    Post(IE_KEYDOWN, zanConsole::KEY_CONSOLE);
    Post(IE_KEYDOWN, 'w');
    Post(IE_KEYUP, zanConsole::KEY_CONSOLE);
    session.RunFrames(1);
    EXPECT_FALSE(console.IsOpen());
    EXPECT_EQ((calls_t{"Input 0 119", "Tick", "Draw"}), game.calls);
}

TEST_F(SessionFrameTest, TheConsoleTicksOncePerGameTic) {
    zanConsole::cvarStickyKeySpeed.Set("0");
    Post(IE_KEYDOWN, zanConsole::KEY_CONSOLE);
    Post(IE_KEYUP, zanConsole::KEY_CONSOLE);
    session.RunFrames(1);
    console.SetTypeString(std::string(40, 'x').c_str());
    Post(IE_KEYDOWN, KEY_BACKSPACE);
    const int before = session.GetTicCount();
    session.RunFrames(4);
    const int tics = session.GetTicCount() - before;
    ASSERT_GE(tics, 4);
    // The press deletes one character and its tic starts the repeat; every later tic deletes one.
    EXPECT_EQ(40 - 1 - (tics - 1), console.GetTypeString().Length()) << tics << " tics";
}

TEST_F(SessionFrameTest, ABugReportAskedForInATicIsWrittenBeforeTheFrameIsDrawn) {
    zanTestFolder base;
    const std::string savedBase = zan::cvarBasePath.GetValue();
    zan::cvarBasePath.Set(base.Path().c_str());
    zanTest::ServiceSwap<zanSession> sessionSwap(zan::cSession, &session);
    session.RunFrames(2);
    game.onTick = "bugit crash";
    game.calls.clear();
    session.RunFrames(1);
    zan::cvarBasePath.Set(savedBase.c_str());

    EXPECT_EQ((calls_t{"Tick", "PrintInfo", "Draw"}), game.calls);
    EXPECT_FALSE(zan::cScreenCapture->IsBugReportPending());
    // The game's dump, then the session's clock as the frame's tics left it: game time that a
    // report under a menu, where no body counts, still gives.
    EXPECT_EQ("state\n\n------------Session-------------\nticCount = " +
                  std::to_string(session.GetTicCount()) + "\n",
              (std::ostringstream() << std::ifstream(base / "crash.txt").rdbuf()).str());
    EXPECT_GE(session.GetTicCount(), 3);
}

TEST_F(SessionFrameTest, StatrhiTogglesTheRenderStatisticsRows) {
    const bool before = zanSessionFrameLocal::showRHIStats;
    zan::cCommands->Execute("statrhi");
    EXPECT_NE(before, zanSessionFrameLocal::showRHIStats);
    zan::cCommands->Execute("statrhi");
    EXPECT_EQ(before, zanSessionFrameLocal::showRHIStats);
}

} // namespace
