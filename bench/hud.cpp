// One HUD frame at 1280 x 720, the CPU's part of drawing the overlay, with every element on: the
// health plaque and number, the life-force and lives counters slid in, the boss bar, the weapon
// wheel, the crosshair, the three flashes, the help box, the timer and eight message lines,
// through the HUD's own Display. The reference draws the same pictures as quads and the same
// strings (made once beforehand) straight into the shared vertex batch. "allocs_per_frame"
// counts the engine's allocations and must stay 0. Needs an X display (Xvfb with llvmpipe will
// do) and the game's package; run from the build folder:
//
//     ./bench/bench_hud            # reads ./game.qar
#include "game/actors/actor.h"
#include "game/base/translation.h"
#include "game/play/game.h"
#include "game/play/playLoop.h"
#include "game/player/playerLocal.h"
#include "game/ui/hudLocal.h"
#include "game/ui/translationLocal.h"
#include "game/ui/uiWiring.h"
#include "math/color.h"
#include "renderer/font.h"
#include "renderer/renderScreen.h"
#include "renderer/renderUtils.h"
#include "renderer/texture.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"

#include "support/allocationCount.h"
#include "support/benchMain.h"
#include "support/benchRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using zanBench::EngineAllocations;

zanBench::zanBenchRenderer renderer;
std::unique_ptr<zanActor> boss;

// The renderer, the game's rooms and fonts, and the HUD with every element on, once.
const char *Start() {
    static const char *failure = []() -> const char * {
        if (const char *missing = renderer.Start(1280, 720)) {
            return missing;
        }
        zanGameUI::WireGame();
        zanGameUI::Translation().Init();
        // A game of the benchmark's own, with its fonts, behind cLocal.
        static zanGameLocal game;
        zanGame::cLocal = &game;
        game.fonts.Load();
        zanHudLocal &hud = zanGameUI::Hud();
        hud.Init();
        hud.Reset();
        hud.SetPlayer(&zanGamePlayer::Local());
        zanHudLocal::cvarCrosshair.Set(1);
        boss = std::make_unique<zanActor>();
        boss->health = 100;
        hud.TagActorForBossBar(boss.get());
        boss->health = 60;
        // Runs at the end before the HUD and the boss, both made earlier, are destroyed: the boss
        // bar lets go of the boss while it still exists.
        std::atexit([] { zanGameUI::Hud().RemoveBossActor(); });
        for (int i = 0; i < zanHudLocal::NUM_MESSAGES; i++) {
            hud.AddMessage("A message line of the HUD", 100000);
        }
        hud.SetHelpMessage("Press the jump key to jump\nand the fire key to fire", false);
        hud.StartTimer();
        hud.InvokeSlide(HUD_SLIDE_LIFEFORCE);
        hud.InvokeSlide(HUD_SLIDE_LIVES);
        hud.InvokeSlide(HUD_SLIDE_WEAPONWHEEL);
        // Everything faded and slid in, and still holding.
        for (int tic = 0; tic < 30; tic++) {
            hud.Update();
        }
        return nullptr;
    }();
    return failure;
}

void Flashes(zanHudLocal &hud) {
    hud.SetFlash(HUD_FLASH_RED, zanHud::FLASH_START);
    hud.SetFlash(HUD_FLASH_BLUE, zanHud::FLASH_START);
    hud.SetFlash(HUD_FLASH_YELLOW, zanHud::FLASH_START);
}

void BM_HudFrame(benchmark::State &state) {
    if (const char *failure = Start()) {
        state.SkipWithError(failure);
        return;
    }
    zanHudLocal &hud = zanGameUI::Hud();
    Flashes(hud);
    hud.Display();
    glFinish();
    const uint64_t before = EngineAllocations();
    for (auto _ : state) {
        hud.Display();
        glFinish();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(EngineAllocations() - before) /
                                         static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}
BENCHMARK(BM_HudFrame);

// The same pictures as plain quads and the same strings, without the HUD's bookkeeping.
void BM_HudPlainDraw(benchmark::State &state) {
    if (const char *failure = Start()) {
        state.SkipWithError(failure);
        return;
    }
    zanFont *big = zanGame::cLocal->BigFont();
    zanFont *small = zanGame::cLocal->SmallFont();
    zanFont *numbers = zanFont::Alloc("vantornumbers");
    const zanColor white(255, 255, 255, 255);
    const zanColor shadow(20, 20, 20, 255);
    const char *pictures[] = {"gfx/hud/h_plaque.tga", "gfx/hud/h_health.tga",   "gfx/hud/h_lifeforce.tga",
                              "gfx/hud/h_vantor.tga", "gfx/hud/h_bar_boss.tga", "gfx/hud/h_bar2.tga"};
    zanTexture *textures[6];
    for (int i = 0; i < 6; i++) {
        textures[i] =
            zanRender::g_cTextureResources.LoadTextureFromFile(pictures[i], RTC_CLAMP_TO_EDGE, RTF_LINEAR);
    }
    const std::string line = "A message line of the HUD";
    const std::string help[2] = {"Press the jump key to jump", "and the fire key to fire"};
    zanTexture *whiteTexture = zanRender::g_cWhiteTexture.GetTexture();
    zanBatchedVertices &batch = *zanRender::cVertexBatch;
    for (auto _ : state) {
        zanRenderUtils::SetOrtho(0.0f, 0.0f, 640.0f, 480.0f);
        // Three flashes, then the pictures one quad each.
        zanRHI::cState->BindTexture(whiteTexture->GetRHITexture());
        for (int flash = 0; flash < 3; flash++) {
            batch.AddQuad(0.0f, 0.0f, 640.0f, 480.0f, zanColor(255, 32, 32, 192));
        }
        batch.DrawElements(true);
        const float places[6][4] = {{80, 410, 86, 40}, {38, 410, 42, 44},  {560, 32, 48, 46},
                                    {32, 32, 64, 64},  {192, 20, 256, 64}, {278, 50, 77, 16}};
        for (int i = 0; i < 6; i++) {
            zanRHI::cState->BindTexture(textures[i]->GetRHITexture());
            batch.AddQuad(places[i][0], places[i][1], places[i][2], places[i][3], white);
            batch.DrawElements(true);
        }
        numbers->DrawString("100", 86.0f, 420.0f, 1.0f, false, white, white);
        numbers->DrawString("0", 544.0f, 48.0f, 1.0f, false, white, white);
        numbers->DrawString("0", 96.0f, 96.0f, 1.0f, false, white, white);
        zanRHI::cState->BindTexture(whiteTexture->GetRHITexture());
        batch.AddQuad(600.0f, 352.0f, 16.0f, 16.0f, white);
        batch.AddQuad(100.0f, 340.0f, 440.0f, 60.0f, zanColor(0, 0, 0, 150));
        batch.DrawElements(true);
        for (int i = 0; i < 2; i++) {
            big->DrawString(help[i].c_str(), 101.0f, 346.0f + 12.0f * i, 0.25f, false, shadow, shadow);
            big->DrawString(help[i].c_str(), 100.0f, 345.0f + 12.0f * i, 0.25f, false, white, white);
        }
        small->DrawString("TIME", 213.0f, 23.0f, 1.0f, true, shadow, shadow);
        small->DrawString("TIME", 212.0f, 22.0f, 1.0f, true, white, white);
        small->DrawString("00:00", 214.0f, 52.0f, 2.0f, true, shadow, shadow);
        small->DrawString("00:00", 212.0f, 50.0f, 2.0f, true, white, white);
        for (int i = 0; i < zanHudLocal::NUM_MESSAGES; i++) {
            big->DrawString(line.c_str(), 322.0f, 322.0f + 20.0f * i, 0.5f, true, shadow, shadow);
            big->DrawString(line.c_str(), 320.0f, 320.0f + 20.0f * i, 0.5f, true, white, white);
        }
        glFinish();
    }
}
BENCHMARK(BM_HudPlainDraw);

} // namespace

ZAN_BENCHMARK_MAIN();
