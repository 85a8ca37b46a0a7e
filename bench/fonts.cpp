// Text drawing: the characters per millisecond zanFont::DrawString puts through the shared
// vertex batch and the RHI's one immediate draw, for the console's bitmap font and the demo
// package's TrueType font, at the lengths of a HUD number, a console line and a page; and
// StringWidth, which the menus call for every item. The text is drawn above the window, where
// the GPU clips it whole, so the figure is the CPU's work (the quads into the batch, the upload
// and the draw call) rather than the rasteriser's. Needs an X display (Xvfb with llvmpipe will
// do) and the game's package. The items are characters: 1M items a second is 1000 characters
// a millisecond. Run from the build folder:
//
//     ./bench/bench_fonts            # reads ./game.qar
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "math/matrix.h"
#include "renderer/font.h"
#include "renderer/matrixStack.h"
#include "renderer/render.h"
#include "rhi/opengl/contextGL.h"
#include "rhi/opengl/shaderManagerGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/rhi.h"
#include "system/sdl/windowSDL.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

zanWindowSDL window;
bool rendererStarted = false;
zanWindow *previousWindow = nullptr;

// The window, the RHI, the renderer and the package, once for every benchmark; the message
// says what is missing.
const char *StartRenderer() {
    static const char *failure = []() -> const char * {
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
        zanWindowSDL::cvarVidWidth.Set(640);
        zanWindowSDL::cvarVidHeight.Set(480);
        zanWindowSDL::cvarVidWindowed.Set(1);
        zanWindowSDL::cvarVidVSync.Set(0);
        window.InitVideo(false, nullptr);
        if (window.GLContext() == nullptr) {
            return "no GL context";
        }
        zan::cPakFiles->LoadZipFile(package, false, false);
        zanRHI::SetRHIContextGL();
        zanRHI::cCtx->Init();
        zanRHI::SetRHIStateGL();
        zanRHI::cState->Reset();
        zanRHI::SetRHIShadersGL();
        zanRHI::cShaders->Init();
        zanRender::Init();
        zanRender::cMatrixStack->Init();
        zanMatrix ortho;
        ortho.SetOrtho(0.0f, 640.0f, 480.0f, 0.0f, -1.0f, 1.0f);
        zanRender::cMatrixStack->LoadProjectionMatrix(zanMatrix());
        zanRender::cMatrixStack->LoadModelViewMatrix(ortho);
        rendererStarted = true;
        return nullptr;
    }();
    return failure;
}

std::string Text(int64_t length) {
    static const char pangram[] = "The quick brown fox jumps over the lazy dog 0123456789. ";
    std::string text;
    while (static_cast<int64_t>(text.size()) < length) {
        text += pangram;
    }
    text.resize(static_cast<size_t>(length));
    return text;
}

void DrawText(benchmark::State &state, zanFont *(*font)()) {
    if (const char *failure = StartRenderer()) {
        state.SkipWithError(failure);
        return;
    }
    zanFont *drawn = font();
    if (!drawn->IsLoaded()) {
        state.SkipWithError("the package has no such font");
        return;
    }
    const std::string text = Text(state.range(0));
    for (auto _ : state) {
        drawn->DrawString(text.c_str(), 0.0f, -200.0f, 1.0f, false);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

zanFont *ConsoleFont() {
    return zanFont::Alloc("confont");
}
zanFont *TrueTypeFont() {
    return zanFont::AllocTrueType("fonts/zeroes_three.otf", 32, true, RTF_LINEAR);
}

void BM_DrawStringBitmap(benchmark::State &state) {
    DrawText(state, ConsoleFont);
}
BENCHMARK(BM_DrawStringBitmap)->Arg(4)->Arg(80)->Arg(1000);

void BM_DrawStringTrueType(benchmark::State &state) {
    DrawText(state, TrueTypeFont);
}
BENCHMARK(BM_DrawStringTrueType)->Arg(4)->Arg(80)->Arg(1000);

void BM_StringWidth(benchmark::State &state) {
    if (const char *failure = StartRenderer()) {
        state.SkipWithError(failure);
        return;
    }
    zanFont *font = ConsoleFont();
    const std::string text = Text(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(font->StringWidth(text.c_str(), 1.0f, 0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StringWidth)->Arg(80);

// The GPU objects go before the context does, as at the game's exit.
void StopRenderer() {
    if (!rendererStarted) {
        return;
    }
    zanRender::Shutdown();
    zanRHI::Shutdown();
    window.ShutdownVideo();
    zan::cPakFiles->Shutdown();
    SDL_Quit();
    // The engine's window pointer goes back to the one it had before the benchmark's window.
    zan::cWindow = previousWindow;
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopRenderer();
    return 0;
}
