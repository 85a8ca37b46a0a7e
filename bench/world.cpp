// Loading maps and finding the sector under a point: the demo level, the generated map of
// 20,000 sectors, and FindNextClosestSector lookups at points spread over the large map.
// The maps are the build's own (the content generator's output); they are read as loose files
// of the build folder.
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "framework/log.h"
#include "game/world/worldLocal.h"
#include "support/benchMain.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void LooseFilesFrom(const char *folder) {
    zan::cvarBasePath.Set(folder);
    zan::cvarDeveloper.Set("1");
    zan::cLog->SetDeveloperMode(false); // loose files, without the developer lines
}

void Load(benchmark::State &state, const char *folder, const char *name) {
    LooseFilesFrom(folder);
    zanWorldLocal world;
    for (auto _ : state) {
        if (!world.LoadMap(name)) {
            state.SkipWithError("the map did not load");
            break;
        }
        world.UnloadMap();
    }
    state.counters["sectors"] = 0;
    if (world.LoadMap(name)) {
        state.counters["sectors"] = world.numSectors;
    }
    world.UnloadMap();
}

void BM_LoadDemoMap(benchmark::State &state) {
    Load(state, ZAN_BUILD_DIR "/content/staging", "maps/demo.map");
}
BENCHMARK(BM_LoadDemoMap)->Unit(benchmark::kMillisecond);

void BM_LoadLargeMap(benchmark::State &state) {
    Load(state, ZAN_BUILD_DIR "/fixtures", "mapbench/large.map");
}
BENCHMARK(BM_LoadLargeMap)->Unit(benchmark::kMillisecond);

void BM_FindNextClosestSector(benchmark::State &state) {
    LooseFilesFrom(ZAN_BUILD_DIR "/fixtures");
    zanWorldLocal world;
    if (!world.LoadMap("mapbench/large.map")) {
        state.SkipWithError("the map did not load");
        return;
    }
    // A fixed walk of points over the 12,800-unit square, some outside it.
    float x = -6000.0f;
    float y = -6000.0f;
    int found = 0;
    for (auto _ : state) {
        x += 377.0f;
        if (x > 6900.0f) {
            x -= 13800.0f;
            y += 211.0f;
            if (y > 6900.0f) {
                y -= 13800.0f;
            }
        }
        found += world.FindNextClosestSector(nullptr, zanVec3(x, y, 10.0f)) != nullptr;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
    world.UnloadMap();
}
BENCHMARK(BM_FindNextClosestSector);

} // namespace

ZAN_BENCHMARK_MAIN();
