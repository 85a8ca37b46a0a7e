// Moves through the collision model: a walking object in the demo level and in the generated map
// of 20,000 sectors (the cost of a move should not depend on the size of the level), and traces
// of 512 units from the walker, as line-of-sight probes make them. The maps are the build's own
// (the content generator's output), read as loose files of the build folder.
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "framework/log.h"
#include "game/collision/cmodel.h"
#include "game/play/gameWiring.h"
#include "game/world/world.h"
#include "game/world/worldObject.h"
#include "math/zmath.h"
#include "support/benchMain.h"
#include "support/walkFlags.h"

#include <benchmark/benchmark.h>

namespace {

class walker_t : public zanWorldObject {
  public:
    ~walker_t() override {
        UnlinkArea();
        sectorLink.Remove();
    }
};

constexpr uint32_t walkFlags = zanBench::BODY_WALK_FLAGS | CF_USEWALLRADIUS;
// A line-of-sight probe.
constexpr uint32_t traceFlags = CF_CLIPEDGES | CF_IGNOREBLOCKERS | CF_DROPOFF | CF_NOCLIPSTATICS |
                                CF_NOCLIPACTORS | CF_WALKWALLS | CF_COLLIDEFLOORS | CF_HITSCAN |
                                CF_COLLIDEHEIGHT | CF_NOCOLLIDEFUNC | CF_ALLOWRESTRICTEDAREAS | CF_ACTORMOVE |
                                CF_USEBRIDGES;
static_assert(traceFlags == 0x1C0243E7u);

bool LoadFrom(benchmark::State &state, const char *folder, const char *name) {
    zan::cvarBasePath.Set(folder);
    zan::cvarDeveloper.Set("1");
    zan::cLog->SetDeveloperMode(false); // loose files, without the developer lines
    if (!zanGame::cWorld->LoadMap(name)) {
        state.SkipWithError("the map did not load");
        return false;
    }
    return true;
}

void Finish(benchmark::State &state) {
    state.counters["sectors"] = zanGame::cWorld->numSectors;
    state.SetItemsProcessed(state.iterations());
    zanGame::cWorld->UnloadMap();
    zan::cPakFiles->Shutdown();
}

// Walks 8 units a tic, turning a little every move and sharply after running into something.
void Walk(benchmark::State &state, const char *folder, const char *name, const zanVec3 &start) {
    if (!LoadFrom(state, folder, name)) {
        return;
    }
    walker_t walker;
    walker.radius = 16.0f;
    walker.height = 64.0f;
    walker.SetPosition(start);
    float heading = 0.3f;
    for (auto _ : state) {
        walker.vMovement = zanVec3(zanMath::Sin(heading) * 8.0f, zanMath::Cos(heading) * 8.0f, -0.75f);
        zanGame::cCModel->MoveObject(&walker, walkFlags);
        heading += (zanGame::cCModel->ClipResult() & (CR_WALL | CR_STATIC | CR_ACTOR)) ? 2.1f : 0.01f;
    }
    benchmark::DoNotOptimize(walker.vOrigin);
    Finish(state);
}

void Trace(benchmark::State &state, const char *folder, const char *name, const zanVec3 &start) {
    if (!LoadFrom(state, folder, name)) {
        return;
    }
    walker_t probe;
    probe.radius = 1.0f;
    probe.height = 1.0f;
    probe.SetPosition(start);
    sector_t *sector = probe.sector;
    float heading = 0.0f;
    int hits = 0;
    for (auto _ : state) {
        probe.vOrigin = zanVec3(start.x, start.y, 32.0f);
        probe.SetSector(sector);
        probe.vMovement = zanVec3(zanMath::Sin(heading) * 512.0f, zanMath::Cos(heading) * 512.0f, 0.0f);
        zanGame::cCModel->MoveObject(&probe, traceFlags);
        hits += zanGame::cCModel->Fraction() < 1.0f;
        heading += 0.37f;
    }
    benchmark::DoNotOptimize(hits);
    Finish(state);
}

void BM_WalkDemoMap(benchmark::State &state) {
    Walk(state, ZAN_BUILD_DIR "/content/staging", "maps/demo.map", zanVec3(300.0f, 260.0f, 0.0f));
}
BENCHMARK(BM_WalkDemoMap);

void BM_WalkLargeMap(benchmark::State &state) {
    Walk(state, ZAN_BUILD_DIR "/fixtures", "mapbench/large.map", zanVec3(100.0f, 100.0f, 0.0f));
}
BENCHMARK(BM_WalkLargeMap);

void BM_TraceDemoMap(benchmark::State &state) {
    Trace(state, ZAN_BUILD_DIR "/content/staging", "maps/demo.map", zanVec3(1000.0f, 1000.0f, 0.0f));
}
BENCHMARK(BM_TraceDemoMap);

void BM_TraceLargeMap(benchmark::State &state) {
    Trace(state, ZAN_BUILD_DIR "/fixtures", "mapbench/large.map", zanVec3(100.0f, 100.0f, 0.0f));
}
BENCHMARK(BM_TraceLargeMap);

} // namespace

int main(int argc, char **argv) {
    zanGame::WireRooms();
    return zanBench::RunBenchmarks(argc, argv);
}
