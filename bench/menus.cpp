// One menu frame, the CPU's part of drawing a screen of the front end: the main menu (the
// engine's two lines, the frame, the selection bar and five rows) and the options hub, each
// faded in, through the menus' own Display. The reference draws the main menu's same strings
// (translated once beforehand, with their shadows, at the rows' places and scales) and the same
// boxes as plain quads straight into the shared vertex batch. "allocs_per_frame" counts the
// engine's allocations and must stay 0. Needs an X display (Xvfb with llvmpipe will do) and the
// game's package; run from the build folder:
//
//     ./bench/bench_menus            # reads ./game.qar
#include "game/base/menu.h"
#include "game/base/translation.h"
#include "game/play/game.h"
#include "game/ui/translationLocal.h"
#include "game/ui/uiWiring.h"
#include "math/color.h"
#include "renderer/font.h"
#include "renderer/renderScreen.h"
#include "renderer/vertexBatch.h"

#include "support/allocationCount.h"
#include "support/benchMain.h"
#include "support/benchRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using zanBench::EngineAllocations;

zanBench::zanBenchRenderer renderer;

// The renderer, the game's rooms and texts and the two menus faded in, once.
const char *Start() {
    static const char *failure = []() -> const char * {
        if (const char *missing = renderer.Start(640, 480)) {
            return missing;
        }
        zanGameUI::WireGame();
        zanGameUI::Translation().Init();
        zanGameLocal &game = zanGame::Local();
        game.LoadFonts();
        game.userReady = true;
        for (const menus_t id : {MENU_MAIN, MENU_OPTIONS}) {
            zanMenu *menu = zanGameLocal::menus[id];
            if (menu == nullptr) {
                return "a menu is not registered";
            }
            menu->Init();
            menu->OnShow();
            for (int tic = 0; tic < 30; tic++) {
                menu->Update();
            }
        }
        return nullptr;
    }();
    return failure;
}

void MenuFrame(benchmark::State &state, menus_t id) {
    if (const char *failure = Start()) {
        state.SkipWithError(failure);
        return;
    }
    zanMenu *menu = zanGameLocal::menus[id];
    menu->Display();
    glFinish();
    const uint64_t before = EngineAllocations();
    for (auto _ : state) {
        menu->Display();
        glFinish();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(EngineAllocations() - before) /
                                         static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}

void BM_MainMenuFrame(benchmark::State &state) {
    MenuFrame(state, MENU_MAIN);
}
BENCHMARK(BM_MainMenuFrame);

void BM_OptionsHubFrame(benchmark::State &state) {
    MenuFrame(state, MENU_OPTIONS);
}
BENCHMARK(BM_OptionsHubFrame);

void BM_MainMenuPlainDraw(benchmark::State &state) {
    if (const char *failure = Start()) {
        state.SkipWithError(failure);
        return;
    }
    zanFont *big = zanGame::Local().bigFont;
    zanFont *console = zanFont::Alloc("confont");
    std::vector<std::string> rows;
    for (const char *key : {"$str_096", "$str_097", "$str_089", "$str_098", "$str_099"}) {
        rows.emplace_back(zanGame::cTranslation->TranslateString(key));
    }
    const std::string foot[2] = {zanGame::cTranslation->TranslateString("$str_008"),
                                 zanGame::cTranslation->TranslateString("$str_009")};
    const zanColor white(255, 255, 255, 255);
    const zanColor shadow(0, 0, 0, 255);
    const zanColor box(0, 0, 0, 150);
    for (auto _ : state) {
        console->DrawString(foot[0].c_str(), 320.0f, 448.0f, 1.0f, true, white, white);
        console->DrawString(foot[1].c_str(), 320.0f, 464.0f, 1.0f, true, white, white);
        zanRender::cScreen->SetOrtho(false, 320.0f, 320.0f);
        // The frame and its four borders, the selection bar's nine cells.
        zanRender::cVertexBatch->AddQuad(70.0f, 179.5f, 180.0f, 115.0f, box);
        zanRender::cVertexBatch->AddQuad(70.0f, 179.5f, 180.0f, 1.0f, box);
        zanRender::cVertexBatch->AddQuad(249.0f, 179.5f, 1.0f, 115.0f, box);
        zanRender::cVertexBatch->AddQuad(70.0f, 293.5f, 180.0f, 1.0f, box);
        zanRender::cVertexBatch->AddQuad(70.0f, 179.5f, 1.0f, 115.0f, box);
        for (int cell = 0; cell < 9; cell++) {
            zanRender::cVertexBatch->AddQuad(70.0f + 60.0f * (cell % 3), 187.5f + 8.0f * (cell / 3), 60.0f,
                                             8.0f, box);
        }
        zanRender::cVertexBatch->DrawElements(true);
        float y = 188.5f;
        for (const std::string &row : rows) {
            big->DrawString(row.c_str(), 161.0f, y + 1.0f, 0.5f, true, shadow, shadow);
            big->DrawString(row.c_str(), 160.0f, y, 0.5f, true, white, white);
            y += 20.0f;
        }
        glFinish();
    }
}
BENCHMARK(BM_MainMenuPlainDraw);

} // namespace

ZAN_BENCHMARK_MAIN();
