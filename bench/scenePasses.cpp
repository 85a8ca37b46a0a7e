// The demo level's frame as the play loop draws it from the player start at 1280 x 720, with the
// scene's content passes on (the sky planes and the sun of the open hall, the effects' particles,
// their trails and lens flares, the light-scatter target) against the same frame without them
// (hidedrawfx, r_lightscatter 0, and the hall's sky and sun flags masked off in the scene's view of
// the areas). The level's emitters run: one play tic before each frame keeps their sparks alive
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
#include "renderer/sceneWorld.h"
#include "support/benchRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
// Tics played before the first timed frame: the camera's fade-in is over and the emitters have
// thrown their first bursts.
constexpr int WARM_TICS = 180;

zanBench::zanBenchRenderer renderer;

// The level's scene world as it is, but every area without the sky and sun flags: the sky pass
// draws nothing and the light-scatter pass has no sun to follow.
class noSkyWorld_c : public zanSceneWorld {
  public:
    explicit noSkyWorld_c(zanSceneWorld &w) : world(w) {}
    bool IsLoaded() override { return world.IsLoaded(); }
    int GridColumns() override { return world.GridColumns(); }
    int GridRows() override { return world.GridRows(); }
    void GetCellPosFromOrigin(const zanVec3 &p, int &column, int &row) override {
        world.GetCellPosFromOrigin(p, column, row);
    }
    zanBound CellBounds(int cell) override { return world.CellBounds(cell); }
    int CellMeshCount(int cell) override { return world.CellMeshCount(cell); }
    bool GetCellMesh(int cell, int mesh, sceneMesh_t &out) override {
        return world.GetCellMesh(cell, mesh, out);
    }
    bool CheckMeshVisibility(int sector, int cell, int mesh) override {
        return world.CheckMeshVisibility(sector, cell, mesh);
    }
    void GetSun(zanVec3 &direction, zanVec4 &light, zanVec4 &ambient) override {
        world.GetSun(direction, light, ambient);
    }
    int NumSectors() override { return world.NumSectors(); }
    bool GetSector(int index, sceneSector_t &out) override { return world.GetSector(index, out); }
    bool GetArea(int index, sceneArea_t &out) override {
        const bool found = world.GetArea(index, out);
        out.flags &= ~(sceneArea_t::AREA_DRAWSKY | sceneArea_t::AREA_DRAWSUN);
        return found;
    }
    int NumBridges(int sector) override { return world.NumBridges(sector); }
    int GetBridge(int sector, int index) override { return world.GetBridge(sector, index); }
    sceneViewer_t GetViewer() override { return world.GetViewer(); }

  private:
    zanSceneWorld &world;
};

int LiveEffects() {
    zanLinklist<zanFx> &live = zanGameFx::Manager().LiveList();
    int count = 0;
    for (zanLinklist<zanFx> *n = live.Next(); n != &live; n = n->Next()) {
        count++;
    }
    return count;
}

// The passes' switches as the console leaves them, restored at the end of the benchmark.
struct passSwitches_s {
    explicit passSwitches_s(bool on) : previousWorld(zanRender::cSceneWorld), noSky(*zanRender::cSceneWorld) {
        zanSceneSwitches::bHideFx = !on;
        zanRenderPostProcess::cvarRenderLightScatter.Set(on ? "1" : "0");
        if (!on) {
            zanRender::cSceneWorld = &noSky;
        }
    }
    ~passSwitches_s() {
        zanSceneSwitches::bHideFx = false;
        zanRenderPostProcess::cvarRenderLightScatter.Set("0");
        zanRender::cSceneWorld = previousWorld;
    }
    passSwitches_s(const passSwitches_s &) = delete;
    passSwitches_s &operator=(const passSwitches_s &) = delete;

    zanSceneWorld *previousWorld;
    noSkyWorld_c noSky;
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
