// One tic of 1,000 live effects in the generated room (1024 units square, floor 0, ceiling 512):
// half of them bounce between the walls and the floor through the collision model, half drift
// by the free path. Against it, the same number of plain world objects moved the same way:
// MoveObject with the effects' clip flags (and the same bounce off what it hit) for the first
// half, origin += velocity for the rest.
// - EffectTic: every effect's Tick (events, appearance, movement, expiry).
// - PlainMoves: the plain objects' moves alone, the floor under the effect tic.
// "allocs_per_tic" counts the engine's allocations and must stay 0. The level is read from the
// build's game.qar; run from anywhere:
//
//     ./bench/bench_effectObjects
#include "game/collision/cmodel.h"
#include "game/fx/fx.h"
#include "game/fx/fxInfo.h"
#include "game/world/world.h"
#include "math/zmath.h"

#include "support/allocationCount.h"
#include "support/benchLevel.h"
#include "support/brief.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using zanBench::EngineAllocations;

constexpr int NUM_OBJECTS = 1000;
constexpr int TICS = 600;
// An effect that bounces off walls and floors and ignores actors moves with these.
constexpr uint32_t bounceFlags = CF_CLIPEDGES | CF_DROPOFF | CF_COLLIDEFLOORS | CF_HITSCAN | CF_NOSTEPDOWN |
                                 CF_COLLIDECORPSES | CF_NOCEILINGADJUST | CF_ALLOWRESTRICTEDAREAS |
                                 CF_ACTORMOVE | CF_NOCLIPSTATICS | CF_NOCLIPACTORS;

class plain_t : public zanWorldObject {
  public:
    void Tick() override {}
};

struct level_t {
    fxinfo_t bouncing;
    fxinfo_t drifting;
    std::vector<zanFx *> effects;
    std::vector<plain_t *> plains;
    std::vector<zanVec3> starts;
    std::vector<zanVec3> velocities;
};
level_t *level = nullptr;

// A spread of starting points and velocities, the same for the effects and the plain objects.
void Layout(level_t &l) {
    for (int i = 0; i < NUM_OBJECTS; i++) {
        const float x = 40.0f + static_cast<float>((i * 37) % 940);
        const float y = 40.0f + static_cast<float>((i * 53) % 940);
        const float z = 20.0f + static_cast<float>((i * 11) % 400);
        l.starts.push_back(zanVec3(x, y, z));
        const float a = 0.7f * static_cast<float>(i);
        if (i % 2 == 0) {
            l.velocities.push_back(zanVec3(zanMath::Sin(a) * 6.0f, zanMath::Cos(a) * 6.0f, -3.0f));
        } else {
            l.velocities.push_back(zanVec3(zanMath::Sin(a) * 0.001f, zanMath::Cos(a) * 0.001f, 0.0f));
        }
    }
}

level_t &Level() {
    if (level != nullptr) {
        return *level;
    }
    level = new level_t;
    level_t &l = *level;
    zanBench::LoadPackageMap("maps/room.map");
    // A mirror bounce (mass 0.95: 2 x the normal part) keeps the speed for ever.
    l.bouncing.onCollideWall = 2;
    l.bouncing.onCollideFloor = 2;
    l.bouncing.mass = 0.95f;
    l.bouncing.lifeTime = 1000000000;
    l.bouncing.scale = 1.0f;
    l.bouncing.scaleDest = 1.0f;
    l.drifting.lifeTime = 1000000000;
    l.drifting.scale = 1.0f;
    l.drifting.scaleDest = 1.0f;
    Layout(l);
    for (int i = 0; i < NUM_OBJECTS; i++) {
        zanFx *fx = new zanFx;
        fx->fxInfo = i % 2 == 0 ? &l.bouncing : &l.drifting;
        fx->SetPosition(l.starts[static_cast<size_t>(i)]);
        if (fx->sector == nullptr) {
            abort();
        }
        fx->Spawn();
        l.effects.push_back(fx);
        plain_t *plain = new plain_t;
        plain->radius = 8.0f;
        plain->height = 8.0f;
        plain->SetPosition(l.starts[static_cast<size_t>(i)]);
        l.plains.push_back(plain);
    }
    return l;
}

void FreeLevel() {
    if (level == nullptr) {
        return;
    }
    for (zanFx *fx : level->effects) {
        delete fx;
    }
    for (plain_t *plain : level->plains) {
        delete plain;
    }
    delete level;
    level = nullptr;
    zanBench::UnloadPackageMap();
}

// Every run starts from the same placement and velocities.
template <class object_t> void Restart(level_t &l, std::vector<object_t *> &objects) {
    for (size_t i = 0; i < objects.size(); i++) {
        objects[i]->SetPosition(l.starts[i]);
        objects[i]->vVelocity = l.velocities[i];
    }
}

template <class tic_t> void Run(benchmark::State &state, tic_t tic) {
    for (int i = 0; i < 60; i++) {
        tic();
    }
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = EngineAllocations();
        tic();
        allocations += EngineAllocations() - before;
    }
    state.counters["allocs_per_tic"] = static_cast<double>(allocations) /
                                       static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}

void BM_EffectTic(benchmark::State &state) {
    level_t &l = Level();
    Restart(l, l.effects);
    Run(state, [&] {
        for (zanFx *fx : l.effects) {
            fx->Tick();
        }
    });
    int live = 0;
    for (zanFx *fx : l.effects) {
        live += fx->IsStale() ? 0 : 1;
    }
    state.counters["live"] = live;
}
BENCHMARK(BM_EffectTic)
    ->Iterations(zanBench::Iterations(TICS))
    ->Repetitions(zanBench::Repetitions(5))
    ->Unit(benchmark::kMicrosecond);

void BM_PlainMoves(benchmark::State &state) {
    level_t &l = Level();
    Restart(l, l.plains);
    Run(state, [&] {
        for (size_t i = 0; i < l.plains.size(); i++) {
            plain_t *plain = l.plains[i];
            if (i % 2 == 0) {
                plain->vMovement = plain->vVelocity;
                zanGame::cCModel->MoveObject(plain, bounceFlags);
                if (zanGame::cCModel->ClipResult() & (CR_WALL | CR_FLOOR | CR_CEILING)) {
                    const zanVec3 &n = zanGame::cCModel->ContactNormal();
                    plain->vVelocity -= n * (plain->vVelocity.Dot(n) * 2.0f);
                }
            } else {
                plain->vOrigin += plain->vVelocity;
            }
        }
    });
}
BENCHMARK(BM_PlainMoves)
    ->Iterations(zanBench::Iterations(TICS))
    ->Repetitions(zanBench::Repetitions(5))
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    return zanBench::RunGameBenchmarks(argc, argv, FreeLevel);
}
