// One tic of 200 awake actors in the demo level, each with the creature's model playing its
// looping walk and walking 2 units a tic (gravity off, so the velocity is the move), turning a
// little every tic and sharply after running into a wall.
// - ActorTic/still: the actors keep their facing, so the bound refresh finds rotation and scale
//   unchanged and puts back the box it computed before.
// - ActorTic/turning: each actor faces its heading every tic, so every tic recomputes the bound
//   from the model's box (the cost of the refresh without its cache).
// - ActorTicInPlace/still and /turning: the same tics with the actors held in place, where the
//   difference between the two is the bound refresh alone.
// - CollisionMovesAlone: the same 200 actors making the same moves through the collision model
//   and nothing else, the floor under the actor tic ("mean_x" agrees with ActorTic/still when
//   they made the same moves; turning actors bump into each other differently, as their bounds
//   turn with them).
// "allocs_per_tic" counts the engine's allocations and must stay 0. The model and the level are
// read from the build's game.qar without a GPU; run from anywhere:
//
//     ./bench/bench_actors
#include "core/object.h"
#include "core/qar/pakFile.h"
#include "framework/heap.h"
#include "game/actors/actor.h"
#include "game/anim/animState.h"
#include "game/collision/cmodel.h"
#include "game/world/world.h"
#include "math/angle.h"
#include "math/zmath.h"
#include "renderer/model.h"
#include "renderer/renderModel.h"

#include "support/allocationCount.h"
#include "support/benchLevel.h"
#include "support/brief.h"
#include "support/walkFlags.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using zanBench::EngineAllocations;

constexpr int NUM_ACTORS = 200;
constexpr int WALK = 2;
constexpr float SPEED = 2.0f;
// Every run walks the same ten seconds from the same placement, so that the actor tic and the
// moves alone meet the same walls and crowds.
constexpr int TICS = 600;
constexpr uint32_t walkFlags = zanBench::BODY_WALK_FLAGS | CF_USEWALLRADIUS;

class benchActor_t : public zanActor {
  public:
    ~benchActor_t() override {
        UnlinkArea();
        sectorLink.Remove();
    }
    zanVec3 start;
    zanBound startBound; // the model's box facing yaw 0, which the actor collisions test
    float startHeading = 0.0f;
    float heading = 0.0f;
    bool hitWall = false; // by the last move alone
};

// The level, the model and the actors, made on the first benchmark's start and kept for the
// others; main takes them down.
struct level_t {
    std::vector<benchActor_t *> actors;
};
level_t *level = nullptr;

level_t &Level() {
    if (level == nullptr) {
        level = new level_t;
        level_t &l = *level;
        zanBench::LoadPackageMap("maps/demo.map");
        unsigned char *data = nullptr;
        const uint64_t size = zan::cPakFiles->OpenFile("models/creature.bin", &data, zan::hb_static,
                                                       zanVantorModel::MAX_FILE_SIZE);
        zanVantorModel *creature = new zanVantorModel;
        zanStr reason;
        if (size == zanPakFile::nosize || !creature->ParseFile(data, size, reason)) {
            abort();
        }
        zanFree(data);
        // A 20 x 10 grid over the dry hall, between the crates.
        for (int i = 0; i < NUM_ACTORS; i++) {
            benchActor_t *actor = new benchActor_t;
            zanRenderModel *model = static_cast<zanRenderModel *>(zanObject::Create("zanRenderModel"));
            if (model == nullptr) {
                abort();
            }
            model->owner = actor;
            model->model = creature;
            actor->renderModel = model;
            // A short path keeps the model it has and starts the animation file's first.
            model->SetModel("", "anims/creature_anim.bin");
            const anim_s *walk = actor->animState->GetAnim(WALK);
            if (walk == nullptr) {
                abort();
            }
            actor->animState->Set(walk, 4.0f, ANF_LOOP);
            actor->flags = AF_SOLID;
            actor->clipFlags = walkFlags;
            actor->gravity = 0.0f;
            actor->radius = 24.0f;
            actor->wallRadius = 24.0f;
            actor->vScale = zanVec3(1, 1, 1);
            actor->startHeading = 0.37f * static_cast<float>(i);
            actor->start = zanVec3(200.0f + 80.0f * static_cast<float>(i % 20),
                                   200.0f + 80.0f * static_cast<float>(i / 20), 0.0f);
            actor->SetPosition(actor->start);
            if (actor->sector == nullptr) {
                abort();
            }
            // A tic standing still refreshes the bound from the model.
            actor->Tick();
            actor->startBound = actor->bound;
            l.actors.push_back(actor);
        }
    }
    return *level;
}

void FreeLevel() {
    if (level == nullptr) {
        return;
    }
    for (benchActor_t *actor : level->actors) {
        delete actor;
    }
    delete level;
    level = nullptr;
    zanBench::UnloadPackageMap();
}

// Every run starts from the same placement: a crowd that has walked into a corner costs more
// than one spread over the hall.
level_t &StartLevel() {
    level_t &l = Level();
    for (benchActor_t *actor : l.actors) {
        actor->SetPosition(actor->start);
        actor->heading = actor->startHeading;
        actor->hitWall = false;
        actor->flags &= ~AF_COLLIDEDWITHWALL;
        actor->yaw = 0.0f;
        actor->bound = actor->startBound;
        actor->boundCache.valid = false;
    }
    return l;
}

// The walk's next step: a little turn every tic, a sharp one after a wall.
void Steer(benchActor_t &actor, bool hitWall) {
    actor.heading += hitWall ? 2.1f : 0.01f;
    actor.vVelocity = zanVec3(zanMath::Sin(actor.heading) * SPEED, zanMath::Cos(actor.heading) * SPEED, 0.0f);
}

// Walks a second first (the collision model makes its work lists on their first use), then
// measures TICS tics. "mean_x", the actors' mean x at the end, is the same for the tic and the
// moves alone when both made the same moves.
template <class tic_t> void Run(benchmark::State &state, level_t &l, tic_t tic) {
    for (int i = 0; i < 60; i++) {
        tic();
    }
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = EngineAllocations();
        tic();
        allocations += EngineAllocations() - before;
        benchmark::DoNotOptimize(l.actors.back()->bound);
    }
    double x = 0.0;
    for (const benchActor_t *actor : l.actors) {
        x += actor->vOrigin.x;
    }
    state.counters["mean_x"] = x / NUM_ACTORS;
    state.counters["allocs_per_tic"] = static_cast<double>(allocations) /
                                       static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}

void BM_ActorTic(benchmark::State &state) {
    level_t &l = StartLevel();
    const bool turning = state.range(0) != 0;
    Run(state, l, [&] {
        for (benchActor_t *actor : l.actors) {
            Steer(*actor, (actor->flags & AF_COLLIDEDWITHWALL) != 0);
            if (turning) {
                actor->yaw = zanAngle(actor->heading);
            }
            actor->Tick();
        }
    });
    state.SetLabel(turning ? "turning" : "still");
}
BENCHMARK(BM_ActorTic)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(zanBench::Iterations(TICS))
    ->Repetitions(zanBench::Repetitions(5))
    ->Unit(benchmark::kMicrosecond);

// The same tic standing in place (AF_NOMOVEMENT): the effect program, the rotation, the walk
// animation and the bound, without the collision moves; turning or not, the difference is the
// bound refresh alone.
void BM_ActorTicInPlace(benchmark::State &state) {
    level_t &l = StartLevel();
    const bool turning = state.range(0) != 0;
    for (benchActor_t *actor : l.actors) {
        actor->flags |= AF_NOMOVEMENT;
    }
    Run(state, l, [&] {
        for (benchActor_t *actor : l.actors) {
            actor->heading += 0.01f;
            if (turning) {
                actor->yaw = zanAngle(actor->heading);
            }
            actor->Tick();
        }
    });
    for (benchActor_t *actor : l.actors) {
        actor->flags &= ~AF_NOMOVEMENT;
    }
    state.SetLabel(turning ? "turning" : "still");
}
BENCHMARK(BM_ActorTicInPlace)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(zanBench::Iterations(TICS))
    ->Repetitions(zanBench::Repetitions(5))
    ->Unit(benchmark::kMicrosecond);

void BM_CollisionMovesAlone(benchmark::State &state) {
    level_t &l = StartLevel();
    Run(state, l, [&] {
        for (benchActor_t *actor : l.actors) {
            Steer(*actor, actor->hitWall);
            actor->vMovement = actor->vVelocity;
            zanGame::cCModel->MoveObject(actor, actor->clipFlags);
            actor->hitWall = (zanGame::cCModel->ClipResult() & (CR_WALL | CR_WALLRADIUS)) != 0;
        }
    });
}
BENCHMARK(BM_CollisionMovesAlone)
    ->Iterations(zanBench::Iterations(TICS))
    ->Repetitions(zanBench::Repetitions(5))
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    return zanBench::RunGameBenchmarks(argc, argv, FreeLevel);
}
