// The window, the RHI, the renderer and the build's game.qar, started once for a benchmark
// program that draws. Start answers null when everything is up, else what is missing (the
// benchmarks skip with that message); Stop takes it all down again at the program's end.
//
//     zanBench::zanBenchRenderer renderer;
//     if (const char *failure = renderer.Start(640, 480)) { state.SkipWithError(failure); return; }
//     ...
//     int main(int argc, char **argv) { return zanBench::RunBenchmarks(argc, argv, renderer); }
#pragma once

#include "core/qar/pakFile.h"
#include "renderer/render.h"
#include "rhi/opengl/contextGL.h"
#include "rhi/opengl/shaderManagerGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/rhi.h"
#include "support/benchMain.h"
#include "system/sdl/windowSDL.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>

namespace zanBench {

class zanBenchRenderer {
  public:
    // The first call starts everything; later calls answer what the first one did.
    const char *Start(int width, int height) {
        if (!tried) {
            tried = true;
            failure = StartOnce(width, height);
        }
        return failure;
    }

    void Stop() {
        if (!started) {
            return;
        }
        zanRender::Shutdown();
        zanRHI::Shutdown();
        zanRHI::Unwire();
        window.ShutdownVideo();
        zan::cPakFiles->Shutdown();
        SDL_Quit();
        // The engine's window pointer goes back to the one it had before the benchmark's window.
        zan::cWindow = previousWindow;
        started = false;
    }

  private:
    const char *StartOnce(int width, int height) {
        if (getenv("DISPLAY") == nullptr) {
            return "needs an X display";
        }
        char package[PATH_MAX];
        if (realpath("game.qar", package) == nullptr) {
            return "needs game.qar in the current folder (run from the build folder)";
        }
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            return "SDL does not start";
        }
        previousWindow = zan::cWindow;
        zan::cWindow = &window;
        zanWindowSDL::cvarVidWidth.Set(width);
        zanWindowSDL::cvarVidHeight.Set(height);
        zanWindowSDL::cvarVidWindowed.Set(1);
        zanWindowSDL::cvarVidVSync.Set(0);
        window.InitVideo(false, nullptr);
        if (window.GLContext() == nullptr) {
            return "no GL context";
        }
        zan::cPakFiles->LoadZipFile(package, false, false);
        zanRHI::Wire();
        zanRHI::cCtx->Init();
        zanRHI::cState->Reset();
        zanRHI::cShaders->Init();
        zanRender::Init();
        started = true;
        return nullptr;
    }

    zanWindowSDL window;
    zanWindow *previousWindow = nullptr;
    bool started = false;
    bool tried = false;
    const char *failure = nullptr;
};

// A drawing benchmark program's main: runs the benchmarks its command line names, then stops
// the renderer, so the GPU objects go before the context does, as at the game's exit.
inline int RunBenchmarks(int argc, char **argv, zanBenchRenderer &renderer) {
    const int status = RunBenchmarks(argc, argv);
    renderer.Stop();
    return status;
}

} // namespace zanBench
