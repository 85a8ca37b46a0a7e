// The demo level's frame at 1280 x 720 seen across its pool (from the pool's near corner, looking
// over the water at the tall crate and the pillar standing in it), with the water's reflection on
// against off, and with refraction and reflection both on. The reflection draws the scene a
// second time into a quarter-size target; refraction copies the window and draws the water
// meshes once more. Each frame ends with glFinish, so llvmpipe's rasterising is inside every
// figure. Needs an X display (Xvfb with llvmpipe) and the game's package; run from the build
// folder, with a release build:
//
//     DISPLAY=:81 LP_NUM_THREADS=4 ./bench/bench_water
#include "game/base/gameInterface.h"
#include "game/base/managers.h"
#include "game/base/playerInterface.h"
#include "game/play/game.h"
#include "game/play/playLoop.h"
#include "game/view/sceneView.h"
#include "game/world/world.h"
#include "math/angle.h"
#include "math/quat.h"
#include "math/zmath.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderSceneLocal.h"
#include "support/benchRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

zanBench::zanBenchRenderer renderer;

// From the pool's corner by the hall, looking across the water and down at it, as the camera
// builds its view.
void PoolView(zanRenderView &view) {
    view.FitToScreen();
    view.zNear = 0.1f;
    view.zFar = 6000.0f;
    view.SetFOV(74.0f);
    view.origin = zanVec3(1300.0f, 1300.0f, 170.0f);
    view.yaw = 0.785f;
    view.pitch = 0.35f;
    view.roll = 0.0f;
    view.orientation = zanQuat(zanAngle(static_cast<float>(view.yaw) + zanMath::pi), zanVec3::vecUp) *
                       zanQuat(zanAngle(-static_cast<float>(view.pitch)), zanVec3::vecRight);
    view.SetupMatrices();
    view.MakeClipPlanes();
    zanRender::cScene->SetupReflectiveView(view, zanQuat::identity);
}

// range(0): 0 water effects off, 1 reflection, 2 reflection and refraction.
void BM_DemoPoolWater(benchmark::State &state) {
    if (const char *failure = renderer.Start(WIDTH, HEIGHT)) {
        state.SkipWithError(failure);
        return;
    }
    zanPlayer *previousPlayer = zanGame::cPlayer;
    zanGame::cPlayer = nullptr;
    zanGame::cLocal->Defs().LoadDefinitions();
    if (!zanGame::cWorld->LoadMap("maps/demo.map")) {
        zanGame::cPlayer = previousPlayer;
        state.SkipWithError("the demo level did not load");
        return;
    }
    zanPlayLoop &loop = *zanGame::cPlayloop;
    loop.Start();
    zanRenderView view;
    PoolView(view);
    zanGameSceneView::BeginScene(view);
    PoolView(view);
    zanSceneWaterPass::cvarWaterReflection.Set(state.range(0) >= 1 ? "1" : "0");
    zanSceneWaterPass::cvarWaterRefraction.Set(state.range(0) >= 2 ? "1" : "0");
    // The first frames compile the programs and fill the occlusion queries.
    for (int warm = 0; warm < 5; warm++) {
        zanGameSceneView::DrawLevel(view);
    }
    glFinish();
    for (auto _ : state) {
        zanGameSceneView::DrawLevel(view);
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    zanSceneWaterPass::cvarWaterReflection.Set("0");
    zanSceneWaterPass::cvarWaterRefraction.Set("0");
    loop.Stop();
    zanGame::cWorld->UnloadMap();
    zanGame::cPlayer = previousPlayer;
}
BENCHMARK(BM_DemoPoolWater)
    ->ArgName("water")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    zanGame::WireRooms();
    return zanBench::RunBenchmarks(argc, argv, renderer);
}
