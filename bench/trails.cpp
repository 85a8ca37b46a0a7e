// One game tic of a model trail of four segments ("testRibbon" of the demo package's
// trails/test.txt: edges of one second), which emits a cross-section every tic and so keeps
// about 240 edges alive: the trail's tic, the edges' tics and the object list's update, with
// the expired edges going to the pool and the new ones coming from it: 4 edges in and 4 out
// every tic once the trail is warm. "live_edges" is the edge count at the end; "allocs_per_tic" counts the
// engine's allocations and must stay 0 once the pools are warm. The definitions are read from the build's
// game.qar; run from anywhere:
//
//     ./bench/bench_trails
#include "core/cvar.h"
#include "core/object.h"
#include "core/qar/pakFile.h"
#include "framework/log.h"
#include "game/actors/actor.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/fx/trail.h"
#include "game/play/game.h"
#include "renderer/material.h"
#include "renderer/model.h"
#include "renderer/renderModel.h"

#include "support/allocationCount.h"
#include "support/benchMain.h"
#include "support/brief.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using zanBench::EngineAllocations;

constexpr int NODE = 1;

// The actor the trail follows, outside the object list: only the trail and its edges tick.
struct scene_t {
    zanActor *actor = nullptr;
    zanTrail *trail = nullptr;
};
scene_t *scene = nullptr;

scene_t &Scene() {
    if (scene == nullptr) {
        scene = new scene_t;
        zan::cvarBasePath.Set(ZAN_BUILD_DIR);
        zan::cvarDeveloper.Set("0");
        zan::cLog->SetDeveloperMode(false);
        zan::cPakFiles->Init();
        zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
        zanGameFx::Trails().Init();
        zanActor *actor = static_cast<zanActor *>(zanObject::Create("zanActor"));
        if (actor == nullptr) {
            abort();
        }
        actor->SetModel("", "");
        zanVantorModel *model = new zanVantorModel;
        for (int i = 0; i < 3; i++) {
            model->nodes.Push(modelNode_t());
        }
        actor->renderModel->model = model;
        // A short path keeps the model and gives it its node states.
        actor->renderModel->SetModel("", "");
        actor->renderModel->nodeStates[NODE].matrix.rows[3] = zanVec4(64.0f, 32.0f, 16.0f, 1.0f);
        actor->renderModel->AddTrailEffect("testRibbon", NODE);
        if (actor->attachedTrails.Next() == &actor->attachedTrails) {
            abort();
        }
        scene->actor = actor;
        scene->trail = static_cast<zanTrail *>(actor->attachedTrails.Next()->Owner());
    }
    return *scene;
}

void FreeScene() {
    if (scene == nullptr) {
        return;
    }
    zanGame::cLocal->Objects().RemoveAllGameObjects();
    delete scene->actor;
    delete scene;
    scene = nullptr;
    zan::cPakFiles->Shutdown();
}

int LiveEdges(const zanTrail *trail) {
    int count = 0;
    for (const zanLinklist<zanTrailEdge> *n = trail->edgeList.Next(); n != &trail->edgeList; n = n->Next()) {
        count++;
    }
    return count;
}

void BM_TrailTic(benchmark::State &state) {
    scene_t &s = Scene();
    zanGameObjectList &objects = zanGame::cLocal->Objects();
    // Two edge lives first: the pool then holds every edge the steady state needs.
    for (int i = 0; i < 2 * 60; i++) {
        objects.UpdateGameObjects();
    }
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = EngineAllocations();
        objects.UpdateGameObjects();
        allocations += EngineAllocations() - before;
        benchmark::DoNotOptimize(s.trail->edgeList.Next());
    }
    state.counters["live_edges"] = LiveEdges(s.trail);
    state.counters["allocs_per_tic"] = static_cast<double>(allocations) /
                                       static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}
BENCHMARK(BM_TrailTic)
    ->Iterations(zanBench::Iterations(6000))
    ->Repetitions(zanBench::Repetitions(5))
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    zanGame::WireRooms();
    const int status = zanBench::RunBenchmarks(argc, argv);
    FreeScene();
    return status;
}
