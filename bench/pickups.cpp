// One game tic of the player beside 50 pickups in the demo level: the player's own tic, its body,
// its weapon actors (one per weapon definition, all but the current one hidden) and 50 pickups of
// the nine demo kinds in a ring of 200 units around the body, well inside the 4096 units in which
// each shows its glow. The view stands at the body, and the play loop's count advances one a tic,
// so every fourth tic all 50 spawn their effect from the effect manager's pool; the effects run
// their own tics and go back to the pool when they end.
// - PickupTic: that tic, the effects included, as the object list runs it.
// - PlainActorTic: the same body, weapons and pickups run through the plain actor tic alone (no
//   spin, no effect, no weapon or player logic), the floor under the tic.
// "allocs_per_tic" counts the engine's allocations over the measured tics and must stay 0 once
// the pool holds as many effects as live at once (the warm-up fills it); "effects" is the number
// of live effects at the end of a PickupTic run. The level and its definitions are read from the build's
// game.qar without a GPU; run from anywhere:
//
//     ./bench/bench_pickups
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "framework/log.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/base/playView.h"
#include "game/play/game.h"
#include "game/player/pWeapon.h"
#include "game/player/pickup.h"
#include "game/player/playerLocal.h"
#include "game/player/puppet.h"
#include "game/world/actorFactoryInterface.h"
#include "game/world/world.h"
#include "math/zmath.h"
#include "renderer/model.h"
#include "renderer/renderView.h"

#include "support/allocationCount.h"
#include "support/benchMain.h"
#include "support/brief.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using zanBench::EngineAllocations;

constexpr int NUM_PICKUPS = 50;
constexpr int FIRST_PICKUP_TYPE = 210;
constexpr int NUM_PICKUP_TYPES = 9;
constexpr float RING = 200.0f;
// Long enough for the effects spawned at the start to end and fill the pool.
constexpr int WARMUP = 600;
constexpr int TICS = 600;

// The play loop as the pickups see it: the view at the body and a count of the tics run.
class benchView_t : public zanPlayView {
  public:
    const zanRenderView &PlayView() const override { return view; }
    int32_t GameTicks() const override { return ticks; }
    zanRenderView view;
    int32_t ticks = 0;
};

struct level_t {
    benchView_t view;
    zanPlayView *previousView = nullptr;
    zanPuppet *body = nullptr;
    std::vector<zanActor *> actors; // the body, the weapons and the pickups
};
level_t *level = nullptr;

level_t &Level() {
    if (level != nullptr) {
        return *level;
    }
    level = new level_t;
    level_t &l = *level;
    zan::cvarBasePath.Set(ZAN_BUILD_DIR);
    zan::cvarDeveloper.Set("1");
    zan::cLog->SetDeveloperMode(false);
    zan::cPakFiles->Init();
    zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
    zanGame::cLocal->Defs().LoadDefinitions();
    zanPlayerLocal &player = zanGamePlayer::Local();
    player.Reborn();
    if (!zanGame::cWorld->LoadMap("maps/demo.map") || player.Actor() == nullptr) {
        abort();
    }
    l.body = player.Actor();
    // Only the body stays of the level's own actors: the benchmark's are what it measures.
    zanLinklist<zanGameObject> &objects = zanGame::cLocal->Objects().List();
    for (zanLinklist<zanGameObject> *node = objects.Next(); node != &objects; node = node->Next()) {
        if (node->Owner() != l.body) {
            node->Owner()->Remove();
        }
    }
    zanGame::cLocal->Objects().UpdateGameObjects();
    l.body->OnBeginLevel();
    player.Ready();
    l.actors.push_back(l.body);
    for (unsigned i = 0; i < player.weapons.Length(); i++) {
        if (player.weapons[i] != nullptr) {
            l.actors.push_back(player.weapons[i]);
        }
    }
    const zanVec3 centre = l.body->vOrigin;
    for (int i = 0; i < NUM_PICKUPS; i++) {
        const float a = zanMath::pi * 2.0f * static_cast<float>(i) / static_cast<float>(NUM_PICKUPS);
        zanWorldObject *object = zanGame::cActorFactory->Spawn(
            FIRST_PICKUP_TYPE + i % NUM_PICKUP_TYPES, centre.x + zanMath::Cos(a) * RING,
            centre.y + zanMath::Sin(a) * RING, centre.z, 0.0f, l.body->SectorIndex());
        if (object == nullptr || !object->InstanceOf(&zanPickup::info)) {
            abort();
        }
        l.actors.push_back(static_cast<zanActor *>(object));
    }
    l.view.view.origin = centre;
    l.previousView = zanGame::cPlayView;
    zanGame::cPlayView = &l.view;
    return l;
}

void FreeLevel() {
    if (level == nullptr) {
        return;
    }
    zanGame::cPlayView = level->previousView;
    zanGamePlayer::Local().ClearWeaponRefs();
    zanGame::cLocal->Objects().RemoveAllGameObjects();
    delete level;
    level = nullptr;
    zanGame::cWorld->UnloadMap();
    // The level's models stay cached until the manager lets go of them.
    zanRender::cModels->PurgeUnusedModels();
    zan::cPakFiles->Shutdown();
}

// The game's tic for these objects: every object's tic (the effects' too), then the player's.
void GameTic(level_t &l) {
    l.view.ticks++;
    const zanPlayerCmd idle;
    zanGamePlayer::Local().StartTick(idle);
    zanGame::cLocal->Objects().UpdateGameObjects();
    zanGamePlayer::Local().Tick(idle);
}

void PlainTic(level_t &l) {
    l.view.ticks++;
    for (zanActor *actor : l.actors) {
        actor->zanActor::Tick();
    }
}

template <class tic_t> void Run(benchmark::State &state, level_t &l, tic_t tic) {
    for (int i = 0; i < WARMUP; i++) {
        tic(l);
    }
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = EngineAllocations();
        tic(l);
        allocations += EngineAllocations() - before;
        benchmark::DoNotOptimize(l.actors.back()->yaw);
    }
    state.counters["allocs_per_tic"] = static_cast<double>(allocations) /
                                       static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}

void BM_PickupTic(benchmark::State &state) {
    level_t &l = Level();
    Run(state, l, GameTic);
    state.counters["effects"] =
        static_cast<double>(zanGame::cLocal->Objects().NumObjects() - static_cast<int>(l.actors.size()));
}
BENCHMARK(BM_PickupTic)
    ->Iterations(zanBench::Iterations(TICS))
    ->Repetitions(zanBench::Repetitions(5))
    ->Unit(benchmark::kMicrosecond);

void BM_PlainActorTic(benchmark::State &state) {
    Run(state, Level(), PlainTic);
}
BENCHMARK(BM_PlainActorTic)
    ->Iterations(zanBench::Iterations(TICS))
    ->Repetitions(zanBench::Repetitions(5))
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    zanGame::WireRooms();
    const int status = zanBench::RunBenchmarks(argc, argv);
    FreeLevel();
    return status;
}
