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
#include "math/matrix.h"
#include "renderer/font.h"
#include "renderer/matrixStack.h"
#include "renderer/render.h"
#include "support/benchRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

zanBench::zanBenchRenderer renderer;

// The renderer once for every benchmark, drawing in window pixels; the message says what is
// missing.
const char *StartRenderer() {
    static const char *failure = []() -> const char * {
        if (const char *missing = renderer.Start(640, 480)) {
            return missing;
        }
        zanRender::cMatrixStack->Init();
        zanMatrix ortho;
        ortho.SetOrtho(0.0f, 640.0f, 480.0f, 0.0f, -1.0f, 1.0f);
        zanRender::cMatrixStack->LoadProjectionMatrix(zanMatrix());
        zanRender::cMatrixStack->LoadModelViewMatrix(ortho);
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

} // namespace

int main(int argc, char **argv) {
    return zanBench::RunBenchmarks(argc, argv, renderer);
}
