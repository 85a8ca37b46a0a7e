// One tic of 50 enemies chasing a quarry across the arena (maps/arena.map), against the collision
// work of such a tic made directly.
// - AITic: 50 melee enemies (defs/actors/enemies.txt 110, with the arena's melee placement as
//   their record) start in a 10 x 5 block below the far end of the wall, agitated to the full and
//   given the quarry, an actor standing in the open part of the arena, as their target; each
//   tic runs their Tick (the actor's tic, then the think: chase, turning, attacks). The quarry's
//   health is put back each tic, so the chase never ends.
// - TrialMovesAndSightAlone: the probes of such a tic made straight through zanActor and the
//   collision model, for the same enemies standing where the last AITic run had them on each
//   tic: the avoidance search towards the quarry (the straight trial move, then up to 14 around
//   it, each a collision move, as the chase's direction search makes them), the chase's line of
//   sight to the quarry, and the target check's on every 64th tic.
// "chasing" counts the enemies at agitation level 2 with the quarry as target at the end;
// "mean_distance" is their mean distance to the quarry (it falls while they chase);
// "allocs_per_tic" counts the engine's allocations and must stay 0; "probes_per_tic" and
// "sights_per_tic" are the baseline's moves. The level, the definitions and the creature's model
// and animations are read from the build's game.qar without a GPU; run from anywhere:
//
//     ./bench/bench_ai
#include "game/ai/ai.h"
#include "core/cvar.h"
#include "core/object.h"
#include "core/qar/pakFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "game/actors/actor.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/collision/cmodel.h"
#include "game/play/game.h"
#include "game/world/actorFactoryInterface.h"
#include "game/world/world.h"
#include "math/random.h"
#include "math/zmath.h"
#include "renderer/model.h"

#include "support/allocationCount.h"
#include "support/benchMain.h"
#include "support/brief.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using zanBench::EngineAllocations;

constexpr int NUM_ENEMIES = 50;
constexpr int MELEE_TYPE = 110;
// Every run chases for the same ten seconds from the same start, so that the think and the
// baseline meet the same walls and crowds.
constexpr int TICS = 600;
constexpr int WARM_UP = 60;
constexpr int16_t QUARRY_HEALTH = 30000;

struct level_t {
    const mapActor_t *meleeRecord = nullptr;
    std::vector<zanAI *> enemies;
    zanActor *quarry = nullptr;
    // Where each enemy stood on each measured tic of the last AITic run.
    std::vector<zanVec3> path;
    bool pathRecorded = false;
};
level_t *level = nullptr;

int SectorAt(float x, float y) {
    const zanWorld &world = *zanGame::cWorld;
    for (uint32_t s = 0; s < world.numSectors; s++) {
        if (world.sectors[s].Contains(x, y)) {
            return static_cast<int>(s);
        }
    }
    abort();
}

level_t &Level() {
    if (level == nullptr) {
        level = new level_t;
        zan::cvarBasePath.Set(ZAN_BUILD_DIR);
        zan::cvarDeveloper.Set("1");
        zan::cLog->SetDeveloperMode(false);
        zan::cPakFiles->Init();
        zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
        zanGame::cLocal->Defs().defActors.LoadFilesInDirectory("defs/actors/", nullptr);
        if (!zanGame::cWorld->LoadMap("maps/arena.map")) {
            abort();
        }
        const zanWorld &world = *zanGame::cWorld;
        for (uint32_t i = 0; i < world.numMapActors; i++) {
            if (world.mapActors[i].type == MELEE_TYPE) {
                level->meleeRecord = &world.mapActors[i];
            }
        }
        if (level->meleeRecord == nullptr) {
            abort();
        }
        level->path.reserve(size_t(NUM_ENEMIES) * TICS);
    }
    return *level;
}

void ClearActors(level_t &l) {
    zanGame::cLocal->Objects().RemoveAllGameObjects();
    l.enemies.clear();
    l.quarry = nullptr;
}

void FreeLevel() {
    if (level == nullptr) {
        return;
    }
    ClearActors(*level);
    zanGame::cWorld->UnloadMap();
    zanRender::cModels->PurgeUnusedModels();
    delete level;
    level = nullptr;
    zan::cPakFiles->Shutdown();
}

// Every run starts from the same placement and the same random numbers, with fresh enemies.
level_t &StartLevel() {
    level_t &l = Level();
    ClearActors(l);
    zanRand::SetSeed(31);
    zanActorFactory &factory = *zanGame::cActorFactory;
    // The quarry stands across the open end of the arena, short of the wall: the enemies keep it in
    // sight (one that loses sight of its target lets its agitation run down) and close in.
    const float qx = 640.0f;
    const float qy = 300.0f;
    zanWorldObject *quarry =
        factory.Construct("zanActor", nullptr, 999, qx, qy, 0.0f, 0.0f, SectorAt(qx, qy));
    if (quarry == nullptr || !quarry->InstanceOf(&zanActor::info)) {
        abort();
    }
    l.quarry = static_cast<zanActor *>(quarry);
    l.quarry->health = QUARRY_HEALTH;
    l.quarry->radius = 16.0f;
    l.quarry->height = 64.0f;
    l.quarry->flags |= AF_SOLID;
    for (int i = 0; i < NUM_ENEMIES; i++) {
        const float x = 1400.0f + 90.0f * static_cast<float>(i % 10);
        const float y = 160.0f + 90.0f * static_cast<float>(i / 10);
        zanWorldObject *spawned = factory.Spawn(MELEE_TYPE, x, y, 0.0f, -1.5708f, SectorAt(x, y));
        if (spawned == nullptr || !spawned->InstanceOf(&zanAI::info)) {
            abort();
        }
        zanAI *ai = static_cast<zanAI *>(spawned);
        // The think picks its sets from the model's animations.
        if (!ai->ModelValid() || ai->AnimBlock() == nullptr) {
            abort();
        }
        // The arena's melee placement gives every one its ranges, as the level start reads them.
        ai->mapActor = const_cast<mapActor_t *>(l.meleeRecord);
        ai->OnBeginLevel();
        // The whole arena in sight and no leash, so that every one of them keeps chasing.
        ai->senses.sightRange = 4096.0f * 4096.0f;
        ai->senses.leashRadius = 0.0f;
        ai->SetTarget(l.quarry);
        ai->mood.IncreaseAgitation(300, 300);
        l.enemies.push_back(ai);
    }
    return l;
}

template <class tic_t> void Run(benchmark::State &state, level_t &l, tic_t tic) {
    for (int i = 0; i < WARM_UP; i++) {
        tic(i);
    }
    uint64_t allocations = 0;
    int t = WARM_UP;
    for (auto _ : state) {
        const uint64_t before = EngineAllocations();
        tic(t++);
        allocations += EngineAllocations() - before;
        benchmark::DoNotOptimize(l.enemies.back()->vOrigin);
    }
    int chasing = 0;
    double distance = 0.0;
    for (const zanAI *ai : l.enemies) {
        chasing += (ai->mood.GetAgitationLevel() == 2 && ai->Target() == l.quarry) ? 1 : 0;
        distance += static_cast<double>(zanMath::Sqrt(ai->vOrigin.DistanceSq(l.quarry->vOrigin)));
    }
    state.counters["chasing"] = chasing;
    state.counters["mean_distance"] = distance / NUM_ENEMIES;
    state.counters["allocs_per_tic"] = static_cast<double>(allocations) /
                                       static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}

void BM_AITic(benchmark::State &state) {
    level_t &l = StartLevel();
    l.path.clear();
    Run(state, l, [&](int t) {
        for (zanAI *ai : l.enemies) {
            ai->Tick();
        }
        l.quarry->health = QUARRY_HEALTH;
        if ((t & 3) == 0) {
            zanAI::ClearEvents();
        }
        // Kept within the reserved room, so the record allocates nothing.
        if (t >= WARM_UP && l.path.size() + l.enemies.size() <= l.path.capacity()) {
            for (const zanAI *ai : l.enemies) {
                l.path.push_back(ai->vOrigin);
            }
        }
    });
    l.pathRecorded = l.path.size() == size_t(NUM_ENEMIES) * TICS;
}
BENCHMARK(BM_AITic)
    ->Iterations(zanBench::Iterations(TICS))
    ->Repetitions(zanBench::Repetitions(3))
    ->Unit(benchmark::kMicrosecond);

// The direction search's trial moves towards the point, made one by one as the chase's search
// makes them; the number made.
int ProbeTowards(zanAI &ai, const zanVec3 &point, float radii) {
    const float a = zanMath::ATan2(point.x - ai.vOrigin.x, point.y - ai.vOrigin.y);
    int probes = 1;
    if (ai.CheckPosition(point)) {
        return probes;
    }
    const float sign = (ai.objID & 1) ? 1.0f : -1.0f;
    for (int i = 1; i <= 7; i++) {
        const float s = static_cast<float>(i) * (zanMath::pi / 8.0f) * sign;
        probes++;
        if (ai.CheckPosition(a + s, radii)) {
            return probes;
        }
        probes++;
        if (ai.CheckPosition(a - s, radii)) {
            return probes;
        }
    }
    return probes;
}

void BM_TrialMovesAndSightAlone(benchmark::State &state) {
    level_t &l = StartLevel();
    int64_t probes = 0;
    int64_t sights = 0;
    int measured = 0;
    Run(state, l, [&](int t) {
        if (t >= WARM_UP && l.pathRecorded) {
            // Standing where the chase had them: placing them is not part of the work.
            state.PauseTiming();
            const zanVec3 *at = &l.path[size_t(t - WARM_UP) * NUM_ENEMIES];
            for (int i = 0; i < NUM_ENEMIES; i++) {
                l.enemies[size_t(i)]->SetPosition(at[i]);
            }
            state.ResumeTiming();
        }
        const zanVec3 aim = l.quarry->vOrigin + zanVec3(0.0f, 0.0f, l.quarry->height * 0.5f);
        int ticProbes = 0;
        int ticSights = 0;
        for (zanAI *ai : l.enemies) {
            ticProbes += ProbeTowards(*ai, aim, ai->senses.spanWidth);
            benchmark::DoNotOptimize(ai->CanSee(l.quarry, AI_SIGHT_EXCLUSIONS));
            ticSights++;
            if ((t & 63) == 0) {
                benchmark::DoNotOptimize(ai->CanSee(l.quarry, AI_SIGHT_EXCLUSIONS));
                ticSights++;
            }
        }
        if (t >= WARM_UP) {
            probes += ticProbes;
            sights += ticSights;
            measured++;
        }
    });
    const double tics = measured > 0 ? measured : 1;
    state.counters["probes_per_tic"] = static_cast<double>(probes) / tics;
    state.counters["sights_per_tic"] = static_cast<double>(sights) / tics;
    state.SetLabel(l.pathRecorded ? "along the chase's path" : "at the start (run AITic first)");
}
BENCHMARK(BM_TrialMovesAndSightAlone)
    ->Iterations(zanBench::Iterations(TICS))
    ->Repetitions(zanBench::Repetitions(3))
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    zanGame::WireRooms();
    const int status = zanBench::RunBenchmarks(argc, argv);
    FreeLevel();
    return status;
}
