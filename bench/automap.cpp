// The automap on the demo level (from the build's game.qar) and on the generated map of 20,000
// sectors (a loose file of the build folder, its models from the package): MarkSectors, the
// flood from the player's sector over the sectors within reach of the view, run afresh each
// iteration from the player start; and one automap frame (Draw) at 1280 x 720 with every sector
// mapped, at the nearest and the farthest zoom, ending with glFinish so that llvmpipe's
// rasterising is inside the figure. Counters: the sectors one pass marks, the lines a frame
// draws. Needs an X display (Xvfb with llvmpipe) and the game's package; run from the build
// folder, with a release build:
//
//     DISPLAY=:81 LIBGL_ALWAYS_SOFTWARE=1 ./bench/bench_automap
#include "game/view/automap.h"
#include "core/cvar.h"
#include "framework/log.h"
#include "game/play/game.h"
#include "game/view/camera.h"
#include "game/world/world.h"
#include "renderer/renderView.h"
#include "renderer/vertexBatch.h"
#include "support/benchRenderer.h"

#include "../tests/support/testPlayer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

zanBench::zanBenchRenderer renderer;

// The play loop's part: the view the automap marks from and is drawn around.
class ViewHost : public zanCameraHost {
  public:
    const char *ChangeMapName() const override { return ""; }
    void HandlePlayerDeath(bool) override {}
    void GameOver() override {}
    void CheckKeys() override {}
    const zanRenderView &PlayView() const override { return view; }
    zanRenderView view;
};

struct map_s {
    const char *folder; // loose files from here, or null for the package alone
    const char *name;
};

const map_s DEMO{nullptr, "maps/demo.map"};
const map_s LARGE{ZAN_BUILD_DIR "/fixtures", "mapbench/large.map"};

// A loaded level with the player's body at its start, seen by the automap through the game,
// and the level's mask of mapped sectors; all put back as it was at the end.
class Level {
  public:
    explicit Level(const map_s &map) {
        zan::cvarDeveloper.Set(map.folder != nullptr ? "1" : "0");
        if (map.folder != nullptr) {
            zan::cvarBasePath.Set(map.folder);
        }
        zan::cLog->SetDeveloperMode(false);
        zanWorld &world = *zanGame::cWorld;
        if (!world.LoadMap(map.name) || world.numMapActors == 0) {
            return;
        }
        zanHubProgress &progress = zanGame::cLocal->Progress();
        previousPlayer = zanGame::cPlayer;
        previousPersist = progress.currentPersistData;
        previousHost = zanGame::cCameraHost;
        zanGame::cPlayer = &player;
        progress.currentPersistData = &persist;
        zanGame::cCameraHost = &host;
        installed = true;
        const mapActor_t &start = world.mapActors[0];
        player.body.SetPosition(zanVec3(start.origin[0], start.origin[1], start.origin[2]));
        host.view.origin = player.body.vOrigin + zanVec3(0.0f, 0.0f, 56.0f);
        host.view.yaw = start.yaw;
        host.view.fov = 90.0f;
        zanGame::cAutomap->Reset();
        world.ApplyPersistentMasks(progress.currentPersistData);
        loaded = player.body.sector != nullptr && persist.mappedSectors.GetMask() != nullptr;
    }
    ~Level() {
        if (zanGame::cWorld->bLoaded) {
            player.body.UnlinkArea();
            player.body.UnlinkSector();
            zanGame::cWorld->UnloadMap();
        }
        if (installed) {
            zanGame::cCameraHost = previousHost;
            zanGame::cPlayer = previousPlayer;
            zanGame::cLocal->Progress().currentPersistData = previousPersist;
        }
        zanAutomap &automap = *zanGame::cAutomap;
        automap.bShown = automap.bVisible = false;
        automap.fade = 0.0f;
        automap.zoom = zanAutomap::MIN_ZOOM;
        automap.Reset();
    }
    int Marked() const {
        int marked = 0;
        for (uint32_t i = 0; i < zanGame::cWorld->numSectors; i++) {
            marked += persist.mappedSectors.Test(static_cast<int>(i)) ? 1 : 0;
        }
        return marked;
    }

    bool loaded = false;
    zanTest::RecordPlayer player;
    ViewHost host;
    mapPersistData_t persist;

  private:
    zanPlayer *previousPlayer = nullptr;
    mapPersistData_t *previousPersist = nullptr;
    zanCameraHost *previousHost = nullptr;
    bool installed = false;
};

void Mark(benchmark::State &state, const map_s &map) {
    if (const char *failure = renderer.Start(WIDTH, HEIGHT)) {
        state.SkipWithError(failure);
        return;
    }
    Level level(map);
    if (!level.loaded) {
        state.SkipWithError("the map did not load");
        return;
    }
    zanAutomap &automap = *zanGame::cAutomap;
    for (auto _ : state) {
        // The body entering its sector again: a whole pass.
        automap.Reset();
        automap.MarkSectors();
    }
    state.counters["sectors"] = zanGame::cWorld->numSectors;
    state.counters["marked"] = level.Marked();
    state.SetItemsProcessed(state.iterations());
}

void Frame(benchmark::State &state, const map_s &map) {
    if (const char *failure = renderer.Start(WIDTH, HEIGHT)) {
        state.SkipWithError(failure);
        return;
    }
    Level level(map);
    if (!level.loaded) {
        state.SkipWithError("the map did not load");
        return;
    }
    // A level explored to the end.
    zanWorld &world = *zanGame::cWorld;
    for (uint32_t i = 0; i < world.numSectors; i++) {
        level.persist.mappedSectors.Set(static_cast<int>(i));
    }
    world.ApplyPersistentMasks(&level.persist);
    zanAutomap &automap = *zanGame::cAutomap;
    automap.bShown = automap.bVisible = true;
    automap.fade = 1.0f;
    automap.zoom = static_cast<float>(state.range(0));
    zanBatchedVertices &batch = *zanRender::cVertexBatch;
    zanRenderView view;
    automap.SetupRenderView(view);
    automap.DrawEdges(view);
    const double lines = batch.VertexCount() / 2.0;
    batch.Reset();
    for (int warm = 0; warm < 5; warm++) {
        automap.Draw();
    }
    glFinish();
    for (auto _ : state) {
        automap.Draw();
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["sectors"] = world.numSectors;
    state.counters["lines"] = lines;
}

void BM_MarkSectorsDemoMap(benchmark::State &state) {
    Mark(state, DEMO);
}
BENCHMARK(BM_MarkSectorsDemoMap);
void BM_MarkSectorsLargeMap(benchmark::State &state) {
    Mark(state, LARGE);
}
BENCHMARK(BM_MarkSectorsLargeMap);

void BM_AutomapFrameDemoMap(benchmark::State &state) {
    Frame(state, DEMO);
}
BENCHMARK(BM_AutomapFrameDemoMap)
    ->ArgName("zoom")
    ->Arg(static_cast<int>(zanAutomap::MIN_ZOOM))
    ->Arg(static_cast<int>(zanAutomap::MAX_ZOOM))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
void BM_AutomapFrameLargeMap(benchmark::State &state) {
    Frame(state, LARGE);
}
BENCHMARK(BM_AutomapFrameLargeMap)
    ->ArgName("zoom")
    ->Arg(static_cast<int>(zanAutomap::MIN_ZOOM))
    ->Arg(static_cast<int>(zanAutomap::MAX_ZOOM))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    zanGame::WireRooms();
    return zanBench::RunBenchmarks(argc, argv, renderer);
}
