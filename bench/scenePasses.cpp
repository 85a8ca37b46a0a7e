// The demo level's frame as the play loop draws it from the player start at 1280 x 720, with the
// scene's content passes on (the sky planes and the sun of the open hall, the effects' particles,
// their trails and lens flares, the light-scatter target) against the same frame without them
// (hidedrawfx, r_lightscatter 0, and the hall's sky and sun flags taken off the level's areas for
// the run). The level's emitters run: one play tic before each frame keeps their sparks alive
// and moving (outside the timing). Each frame ends with glFinish, so llvmpipe's rasterising is
// inside every figure; 16.7 ms is 60 frames a second. Counters: fps and the live effects. Needs
// an X display (Xvfb with llvmpipe) and the game's package; run from the build folder, with a
// release build:
//
//     DISPLAY=:81 LP_NUM_THREADS=4 ./bench/bench_scenePasses
#include "core/cvar.h"
#include "game/base/gameInterface.h"
#include "game/base/managers.h"
#include "game/base/playerInterface.h"
#include "game/fx/fxManager.h"
#include "game/play/game.h"
#include "game/play/playLoop.h"
#include "game/world/world.h"
#include "renderer/postProcess.h"
#include "renderer/scene/renderSceneLocal.h"
#include "support/benchRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
// Tics played before the first timed frame: the camera's fade-in is over and the emitters have
// thrown their first bursts.
constexpr int WARM_TICS = 180;

zanBench::zanBenchRenderer renderer;

int LiveEffects() {
    zanLinklist<zanFx> &live = zanGameFx::Manager().LiveList();
    int count = 0;
    for (zanLinklist<zanFx> *n = live.Next(); n != &live; n = n->Next()) {
        count++;
    }
    return count;
}

// The passes' switches as the console leaves them, restored at the end of the benchmark. Off,
// every area of the level loses its sky and sun flags, which the scene's record follows from the
// next frame: the sky pass draws nothing and the light-scatter pass has no sun to follow.
struct passSwitches_s {
    explicit passSwitches_s(bool on) {
        zanSceneSwitches::bHideFx = !on;
        zanRenderPostProcess::cvarRenderLightScatter.Set(on ? "1" : "0");
        zanWorld &world = *zanGame::cWorld;
        for (uint32_t a = 0; !on && a < world.numAreas; a++) {
            const unsigned bits = world.GetAreaFlags(static_cast<int>(a)) & SKY_FLAGS;
            if (bits != 0) {
                cleared.push_back({static_cast<int>(a), bits});
                world.ChangeAreaFlag(static_cast<int>(a), bits, false);
            }
        }
    }
    ~passSwitches_s() {
        zanSceneSwitches::bHideFx = false;
        zanRenderPostProcess::cvarRenderLightScatter.Set("0");
        for (const cleared_t &c : cleared) {
            zanGame::cWorld->ChangeAreaFlag(c.area, c.bits, true);
        }
    }
    passSwitches_s(const passSwitches_s &) = delete;
    passSwitches_s &operator=(const passSwitches_s &) = delete;

    static constexpr unsigned SKY_FLAGS = AAF_DRAWSKY | AAF_DRAWSUN;
    struct cleared_t {
        int area;
        unsigned bits;
    };
    std::vector<cleared_t> cleared;
};

void BM_DemoLevelPasses(benchmark::State &state) {
    if (const char *failure = renderer.Start(WIDTH, HEIGHT)) {
        state.SkipWithError(failure);
        return;
    }
    // No player: the level is played and seen from its start, as the play loop's tests see it.
    zanPlayer *previousPlayer = zanGame::cPlayer;
    zanGame::cPlayer = nullptr;
    // The actor definitions the placements are made from (the emitters' effect files among them)
    // and the effects' pools, as the game's start loads them.
    zanGame::cLocal->Defs().LoadDefinitions();
    zanGame::cFxManager->Init();
    if (!zanGame::cWorld->LoadMap("maps/demo.map")) {
        zanGame::cFxManager->Shutdown();
        zanGame::cPlayer = previousPlayer;
        state.SkipWithError("the demo level did not load");
        return;
    }
    zanPlayLoop &loop = *zanGame::cPlayloop;
    loop.Start();
    for (int tic = 0; tic < WARM_TICS; tic++) {
        loop.Tick();
    }
    {
        passSwitches_s switches(state.range(0) != 0);
        // The first frames compile the programs and fill the occlusion queries.
        for (int warm = 0; warm < 5; warm++) {
            loop.Draw();
        }
        glFinish();
        for (auto _ : state) {
            state.PauseTiming();
            loop.Tick();
            state.ResumeTiming();
            loop.Draw();
            glFinish();
        }
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["effects"] = LiveEffects();
    }
    loop.Stop();
    zanGame::cWorld->UnloadMap();
    zanGame::cFxManager->Shutdown();
    zanGame::cPlayer = previousPlayer;
}
BENCHMARK(BM_DemoLevelPasses)
    ->ArgName("passes")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    zanGame::WireRooms();
    return zanBench::RunBenchmarks(argc, argv, renderer);
}
