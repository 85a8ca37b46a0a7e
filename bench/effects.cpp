// A burst of 200 spawns of one effect entry ("fx/test/benchBurst.zfx", one plain effect a
// request) while a crowd of other live effects stands in the live list (the argument: 0, 400,
// 2,000 or 8,000 bullets of "fx/test/benchCrowd.zfx"), then the 200 effects' removal back into
// the free pool, the path every removed effect takes. A new effect's place is found from its
// entry's run head, so the cost stays flat in the crowd's size. Items per second are spawns;
// "allocs_per_burst" counts the engine's allocations and must stay 0 once the pool is warm. The
// effect files are read from the build's game.qar; run from anywhere:
//
//     ./bench/bench_effects
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "framework/log.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/fx/fx.h"
#include "game/fx/fxManager.h"
#include "game/play/game.h"
#include "math/random.h"

#include "support/allocationCount.h"
#include "support/benchMain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using zanBench::EngineAllocations;

constexpr int BURST = 200;

zanFXManagerLocal &Manager() {
    return zanGameFx::Manager();
}

zanFx *Spawn(const zanStr &path, const zanVec3 &at) {
    return Manager().SpawnFX(path, nullptr, zanVec3(), at, zanQuat(), nullptr, nullptr, true);
}

bool started = false;

void Start() {
    if (started) {
        return;
    }
    started = true;
    zan::cvarBasePath.Set(ZAN_BUILD_DIR);
    zan::cvarDeveloper.Set("0");
    zan::cLog->SetDeveloperMode(false);
    zan::cPakFiles->Init();
    zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
    Manager().Init();
}

void Stop() {
    if (!started) {
        return;
    }
    zanGame::cLocal->Objects().RemoveAllGameObjects();
    Manager().FreeAll();
    zan::cPakFiles->Shutdown();
}

void BM_SpawnBurst(benchmark::State &state) {
    Start();
    zanGameObjectList &objects = zanGame::cLocal->Objects();
    objects.RemoveAllGameObjects();
    zanRand::SetSeed(1);
    const int crowd = static_cast<int>(state.range(0));
    for (int i = 0; i < crowd / 200; i++) {
        Spawn("fx/test/benchCrowd.zfx", zanVec3(static_cast<float>(i) * 16.0f, 512.0f, 0.0f));
    }
    // Held, as the callers hold their names: a text literal would build a string per request.
    const zanStr path("fx/test/benchBurst.zfx");
    std::vector<zanFx *> burst(BURST, nullptr);
    uint64_t allocations = 0;
    bool warm = false;
    for (auto _ : state) {
        const uint64_t before = EngineAllocations();
        for (int i = 0; i < BURST; i++) {
            burst[i] = Spawn(path, zanVec3(0.0f, 256.0f, 0.0f));
        }
        for (zanFx *fx : burst) {
            if (fx != nullptr) {
                fx->Remove();
                objects.RemoveGameObject(fx);
            }
        }
        // The first burst builds the objects the pool keeps for every later one.
        if (warm) {
            allocations += EngineAllocations() - before;
        }
        warm = true;
    }
    if (burst[BURST - 1] == nullptr) {
        state.SkipWithError("the burst did not spawn");
    }
    state.SetItemsProcessed(state.iterations() * BURST);
    state.counters["live_crowd"] = crowd;
    state.counters["allocs_per_burst"] =
        static_cast<double>(allocations) /
        static_cast<double>(state.iterations() > 1 ? state.iterations() - 1 : 1);
}
BENCHMARK(BM_SpawnBurst)->Arg(0)->Arg(400)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    zanGame::WireRooms();
    const int status = zanBench::RunBenchmarks(argc, argv);
    Stop();
    return status;
}
