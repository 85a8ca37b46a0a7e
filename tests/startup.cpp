// The program's start-up order and its wiring of the layers: the wiring fills the lower layers'
// registration points, and the orderly exit through the system object's Shutdown runs the
// entry's sequence. Start-up itself is run by the end-to-end tests, which start the game program.
#include "startup.h"

#include "core/cmd.h"
#include "core/console.h"
#include "core/cvar.h"
#include "core/gameLoop.h"
#include "core/input.h"
#include "core/screenCapture.h"
#include "core/session.h"
#include "framework/binFile/binFile.h"
#include "framework/log.h"
#include "game/base/playerInterface.h"
#include "game/base/translation.h"
#include "game/world/actorFactoryInterface.h"
#include "math/color.h"
#include "renderer/renderUtils.h"
#include "renderer/renderWiring.h"
#include "renderer/screenshots.h"
#include "support/testFolder.h"
#include "system/system.h"
#include "system/thread.h"
#include "system/timer.h"
#include "system/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

class StoppingLoop : public zanGameLoop {
  public:
    void Stop() override {
        fprintf(stderr, "game stopped\n");
        if (stopAgain) {
            zan::cSystem->SetExitStatus(3);
            zan::cSystem->Shutdown();
        }
    }
    bool stopAgain = false;
};

void PrintToStandardError(const zanColor &, const char *text) {
    fputs(text, stderr);
}

zanStartupSequenceLocal sequence;

// What the lower layers answer before the wiring, taken before the first test.
struct unwired_t {
    zanSystem *system;
    zanLog *log;
    zanUserDataSource *userData;
    zanThread *thread;
    zanTimer *timer;
    zanWindow *window;
    zanInput *input;
    zanScreenCapture *capture;
};
unwired_t unwired;

// This program wires as the game's main does, once, before its first test.
class zanWiredProgram : public ::testing::Environment {
  public:
    void SetUp() override {
        unwired = {zan::cSystem, zan::cLog,    zan::cUserData, zan::cThread,
                   zan::cTimer,  zan::cWindow, zan::cInput,    zan::cScreenCapture};
        zanStartup::Wire();
    }
};
::testing::Environment *const wired = ::testing::AddGlobalTestEnvironment(new zanWiredProgram);

} // namespace

// Nothing of the platform is behind the pointers until the wiring puts it there, and then all
// of it is; the renderer's capture serves the session.
TEST(Startup, WireInstallsThePlatformAndTheRenderersServices) {
    EXPECT_EQ(nullptr, unwired.system);
    EXPECT_EQ(nullptr, unwired.window);
    EXPECT_EQ(nullptr, unwired.userData);
    EXPECT_EQ(nullptr, unwired.capture);
    ASSERT_NE(nullptr, zan::cSystem);
    ASSERT_NE(nullptr, zan::cWindow);
    EXPECT_EQ(static_cast<zanUserDataSource *>(zan::cSystem), zan::cUserData);
    EXPECT_NE(unwired.log, zan::cLog);
    EXPECT_NE(unwired.thread, zan::cThread);
    EXPECT_NE(unwired.timer, zan::cTimer);
    EXPECT_NE(unwired.input, zan::cInput);
    EXPECT_EQ(&zanRender::ScreenCapture(), zan::cScreenCapture);
    EXPECT_EQ(&zanRender::Utils(), zanRender::cUtils);
    // The SDL threads are real: a mutex comes back, where the default service has none.
    void *mutex = zan::cThread->AllocMutex();
    EXPECT_NE(nullptr, mutex);
    zan::cThread->DestroyMutex(mutex);
}

// Every layer's settings are linked here, as in the program: two objects under one name would
// both be written to config.cfg, and a lookup would reach only one of them.
TEST(Startup, EveryConsoleVariableNameIsRegisteredOnce) {
    ASSERT_NE(nullptr, zan::cCvars);
    std::set<std::string> names;
    std::vector<std::string> twice;
    for (const zanCvar *cvar = zan::cCvars->GetFirst(); cvar != nullptr; cvar = cvar->GetNext()) {
        std::string name = cvar->GetName();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (!names.insert(name).second) {
            twice.push_back(name);
        }
    }
    EXPECT_GT(names.size(), 100u);
    EXPECT_TRUE(twice.empty()) << testing::PrintToString(twice);
}

// The developer tools are console commands of the program: the entry links their layer.
TEST(Startup, TheProgramHasTheDeveloperToolsCommands) {
    std::set<std::string> commands;
    for (const zanCommandItem *item = zan::cCommands->GetFunctions(); item != nullptr;
         item = item->GetNext()) {
        commands.insert(item->GetName());
    }
    for (const char *tool : {"convertobj", "exportobj", "exportanimobj", "makesprite", "buildvis"}) {
        EXPECT_EQ(1u, commands.count(tool)) << tool;
    }
}

TEST(StartupDeathTest, ShutdownStopsTheGameThenTheServicesThenSDL) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test runs this body again in a new process, which must use the first one's folder.
    std::optional<zanTestFolder> base;
    if (getenv("ZAN_TEST_SHUTDOWN_BASE") == nullptr) {
        base.emplace();
        setenv("ZAN_TEST_SHUTDOWN_BASE", base->Path().c_str(), 1);
    }
    EXPECT_EXIT(
        {
            static StoppingLoop loop;
            zan::cvarBasePath.Set(getenv("ZAN_TEST_SHUTDOWN_BASE"));
            zan::cSystem->SetStartupSequence(sequence);
            zan::cSession->SetGame(&loop);
            zan::cLog->SetPrintTarget(PrintToStandardError);
            zan::cSystem->Shutdown();
        },
        ::testing::ExitedWithCode(0),
        "game stopped\n.*Shutting down file system\n.*Shutting down cvar system\n.*Shutting down SDL\n");
    // Start-up never looked for config.cfg, so the player's settings are not replaced.
    EXPECT_FALSE(std::filesystem::exists(*base / "config.cfg"));
    unsetenv("ZAN_TEST_SHUTDOWN_BASE");
}

TEST(StartupDeathTest, AShutdownInsideShutdownEndsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Without the guard the game's Stop would run again and again until the stack ran out.
    EXPECT_EXIT(
        {
            static StoppingLoop loop;
            loop.stopAgain = true;
            zan::cSystem->SetStartupSequence(sequence);
            zan::cSession->SetGame(&loop);
            zan::cLog->SetPrintTarget(PrintToStandardError);
            zan::cSystem->Shutdown();
        },
        ::testing::ExitedWithCode(3), "^game stopped\n$");
}

// The game calls these services without asking whether they are there: the wiring says once,
// before anything runs, which one it left out.
TEST(StartupDeathTest, AServiceTheWiringLeftOutIsAFatalErrorNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("ZAN_HEADLESS", "1", 1);
    zanStartup::CheckWiring();
    struct service_t {
        void (*leaveOut)();
        const char *named;
    };
    const service_t services[] = {
        {[] { zanGame::cActorFactory = nullptr; }, "the actor factory \\(zanGame::cActorFactory\\)"},
        {[] { zanGame::cPlayer = nullptr; }, "the player \\(zanGame::cPlayer\\)"},
        {[] { zanGame::cTranslation = nullptr; }, "the translation tables \\(zanGame::cTranslation\\)"},
    };
    for (const service_t &s : services) {
        EXPECT_EXIT(
            {
                s.leaveOut();
                zanStartup::CheckWiring();
            },
            ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
            std::string("zanStartup::Wire: ") + s.named + " is not wired");
    }
}
