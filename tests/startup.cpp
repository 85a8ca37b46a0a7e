// The program's start-up order and its wiring of the layers: the orderly exit through the
// system object's Shutdown runs the entry's sequence. Start-up itself is run by the end-to-end
// tests, which start the game program.
#include "startup.h"

#include "core/cvar.h"
#include "core/gameLoop.h"
#include "core/session.h"
#include "framework/log.h"
#include "math/color.h"
#include "support/testFolder.h"
#include "system/system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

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

} // namespace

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
