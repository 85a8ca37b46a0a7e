// A real window with its OpenGL 3.2 core context, opened by the window code exactly as start-up
// opens it, for the tests of the GPU interface. The base folder is a scratch folder of the
// test's own (no config.cfg in it unless the test writes one), and the system object's title
// operations reach the test's window, as they reach the game's window in the program.
#pragma once

#include "core/commandLine.h"
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "rhi/rhi.h"
#include "support/testFolder.h"
#include "system/sdl/systemSDL.h"
#include "system/sdl/windowSDL.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The SDL system object, with the window a test opens as its window.
class zanSystemWithTestWindow : public zanSystemSDL {
  public:
    const char *GetWindowTitle() override { return window->GetWindowTitle(); }
    void SetWindowTitle(const char *title) override { window->SetWindowTitle(title); }

    zanWindowSDL *window = nullptr;
};

class zanGLWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        if (getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "needs an X display (the test command runs Xvfb)";
        }
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        system.window = &window;
        previousSystem = zan::cSystem;
        zan::cSystem = &system;
        zan::cCommandLine->SetCommandLine(static_cast<int>(sizeof(arguments) / sizeof(arguments[0])),
                                          arguments);
        zan::cvarBasePath.Set(base.Path().c_str());
        // The RHI's start-up compiles the project's programs under progs/.
        zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
        window.InitVideo(false, nullptr);
        opened = true;
    }
    void TearDown() override {
        if (!opened) {
            return;
        }
        zanRHI::Shutdown();
        zan::cPakFiles->Shutdown();
        window.ShutdownVideo();
        zan::cCommandLine->SetCommandLine(0, nullptr);
        zan::cSystem = previousSystem;
        SDL_Quit();
    }

    static constexpr const char *arguments[] = {"zan", "-window", "-width", "640", "-height", "480"};

    zanTestFolder base;
    zanWindowSDL window;
    zanSystemWithTestWindow system;
    zanSystem *previousSystem = nullptr;
    bool opened = false;
};
