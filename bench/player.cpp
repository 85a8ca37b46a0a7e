// The player's body walking the demo level's hall: the forward key held and the mouse turning it
// a little every tic, so that it walks a circle of about 210 units beside the player start (where
// the level's own body stands).
// - PlayerTic: one tic of the walking body (the command built from the held action and the mouse,
//   the ground move, the bob) and one view set-up from it, as a drawn frame makes it.
// - CollisionMoveAlone: the same tic's displacement, recorded from the same walk, made through
//   the collision model with the walking clip word and nothing else: the floor under the tic.
// Every run starts from the same placement and walks the same ten seconds. "allocs_per_tic"
// counts the engine's allocations and "cvar_lookups" the settings looked up by name over the
// measured tics: both must stay 0 (the body and the view find their settings once). "end_x" is the body's x
// after the run, the same for both when they made the same moves; "units_per_tic" the walk's pace. The level
// is read from the build's game.qar without a GPU; run from anywhere:
//
//     ./bench/bench_player
#include "core/cvar.h"
#include "core/input.h"
#include "core/inputAction.h"
#include "game/collision/cmodel.h"
#include "game/player/playerLocal.h"
#include "game/player/puppet.h"
#include "game/player/puppetLocal.h"
#include "game/world/world.h"
#include "math/zmath.h"
#include "renderer/renderView.h"

#include "support/allocationCount.h"
#include "support/benchLevel.h"
#include "support/brief.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using zanPuppetLocal::Movement;
using zanPuppetLocal::ViewOffsets;

using zanBench::EngineAllocations;

constexpr int WARMUP = 60;
constexpr int TICS = 600;
// Mouse counts a tic: 20 x 5 / 2048 radians at the default sensitivity.
constexpr int TURN = 20;
const zanVec3 START(760.0f, 300.0f, 0.0f);

// The walking body's clip word, as its ground move passes it.
constexpr uint32_t CLIP_WALK = CF_CLIPEDGES | CF_DROPOFF | CF_COLLIDEFLOORS | CF_ALLOWCLIMB | CF_ALLOWCRAWL |
                               CF_NOSLOPESTEP | CF_COLLIDEHEIGHT | CF_GREASESLIDEOBJECTS |
                               CF_ALLOWRESTRICTEDAREAS | CF_USEBRIDGES;

const char *const ACTIONS[zanPlayerCmd::NUM_BUTTONS] = {"attack",     "jump",        "forward",   "backward",
                                                        "strafeleft", "straferight", "+weapnext", "+weapprev",
                                                        "mapzoomin",  "mapzoomout"};
constexpr int FORWARD_KEY = 'w';
constexpr int FORWARD_ACTION = 2;

// The cvar manager with its lookups by name counted: the measured tics must make none.
class countingCvars_t : public zanCvarManager {
  public:
    explicit countingCvars_t(zanCvarManager *cvars) : inner(cvars) {}
    zanCvar *Get(const char *name) override {
        lookups++;
        return inner->Get(name);
    }
    void Set(const char *name, const char *text) override {
        lookups++;
        inner->Set(name, text);
    }
    void Set(const char *name, float value) override {
        lookups++;
        inner->Set(name, value);
    }
    void Set(const char *name, int value) override {
        lookups++;
        inner->Set(name, value);
    }
    void AutoComplete(const char *prefix, zanArray<zanStr> &out) override {
        inner->AutoComplete(prefix, out);
    }
    void Register(zanCvar &cvar) override { inner->Register(cvar); }
    void Unregister(zanCvar &cvar) override { inner->Unregister(cvar); }
    void WriteToFile(FILE *file) override { inner->WriteToFile(file); }
    void WriteToString(zanStr &out) override { inner->WriteToString(out); }
    void Init() override { inner->Init(); }
    void InitParams() override { inner->InitParams(); }
    void Shutdown() override { inner->Shutdown(); }
    void ResetToDefaults() override { inner->ResetToDefaults(); }
    void BeginPackageSettings() override { inner->BeginPackageSettings(); }
    void EndPackageSettings() override { inner->EndPackageSettings(); }
    zanCvar *GetFirst() const override { return inner->GetFirst(); }
    int GetCount() const override { return inner->GetCount(); }

    zanCvarManager *inner;
    uint64_t lookups = 0;
};

struct level_t {
    zanPuppet *body = nullptr;
    zanPlayerCmdBuilderLocal cmd;
    zanRenderView view;
    std::vector<zanVec3> steps; // the body's displacement on each tic of the walk
};
level_t *level = nullptr;

// A body with the default speeds of the definition keys and a walking actor's extents.
zanPuppet *NewBody() {
    zanPuppet *body = new zanPuppet;
    body->radius = 24.0f;
    body->height = 80.0f;
    body->wallRadius = 24.0f;
    body->friction = 1.0f;
    body->airFriction = 0.9f;
    body->gravity = 0.8f;
    Movement(*body).standHeight = 80.0f;
    ViewOffsets(*body).standViewHeight = 60.0f;
    ViewOffsets(*body).viewHeight = 60.0f;
    Movement(*body).groundForwardSpeed = 10.24f;
    Movement(*body).groundBackwardSpeed = -10.24f;
    Movement(*body).groundStrafeSpeed = 10.24f;
    Movement(*body).groundForwardAccel = 0.05f;
    Movement(*body).groundBackwardAccel = 0.05f;
    Movement(*body).groundStrafeAccel = 0.05f;
    Movement(*body).groundDeaccel = 0.5f;
    body->clipFlags = CLIP_WALK;
    return body;
}

void Place(level_t &l) {
    zanPuppet &b = *l.body;
    b.SetPosition(START);
    if (b.sector == nullptr) {
        abort();
    }
    b.vOrigin.z = b.sector->FloorHeightAt(START.x, START.y);
    b.floorHeight = b.vOrigin.z;
    b.LinkArea();
    b.yaw = 1.5707964f;
    b.pitch = 0.0f;
    b.roll = 0.0f;
    b.vVelocity = zanVec3(0.0f, 0.0f, 0.0f);
    Movement(b).moveSpeed[0] = Movement(b).moveSpeed[1] = Movement(b).moveSpeed[2] = 0.0f;
    Movement(b).moveMode = PMM_GROUND;
    b.gameTicks = 0;
    l.view.zFar = 1000.0f;
}

// One tic of the walking body, as the game's tic makes it, and the frame's view.
void PlayerTic(level_t &l) {
    l.cmd.MouseMotion(TURN, 0);
    zanPuppetMove::GroundMove(zanPuppetBodyMove(*l.body, l.cmd.BuildCommands()).Pmove());
    zanPuppetView::UpdateBobbing(*l.body);
    l.body->gameTicks++;
    l.body->SetupView(l.view);
}

level_t &Level() {
    if (level == nullptr) {
        level = new level_t;
        level_t &l = *level;
        // The level's player start spawns the body (the rooms' wiring gave the class its factory).
        zanBench::LoadPackageMap("maps/demo.map");
        if (zan::cActions->GetNumActions() == 0) {
            for (int i = 0; i < zanPlayerCmd::NUM_BUTTONS; i++) {
                zan::cActions->AddAction(static_cast<uint8_t>(i), ACTIONS[i]);
            }
        }
        zan::cActions->BindCommand(FORWARD_KEY, ACTIONS[FORWARD_ACTION]);
        zan::cActions->ExecuteCommand(FORWARD_KEY, false, IE_KEYDOWN, 0);
        l.body = NewBody();
        // The walk the collision moves repeat, recorded on its second run: the first fills the
        // mouse smoothing's history, which every later run starts with.
        for (int run = 0; run < 2; run++) {
            Place(l);
            l.steps.clear();
            for (int i = 0; i < WARMUP + TICS; i++) {
                const zanVec3 before = l.body->vOrigin;
                PlayerTic(l);
                l.steps.push_back(l.body->vOrigin - before);
            }
        }
    }
    return *level;
}

void FreeLevel() {
    if (level == nullptr) {
        return;
    }
    level->body->UnlinkArea();
    level->body->sectorLink.Remove();
    delete level->body;
    delete level;
    level = nullptr;
    zan::cActions->ExecuteCommand(FORWARD_KEY, true, IE_KEYUP, 0);
    zanBench::UnloadPackageMap();
}

// Walks a second first (the collision model makes its work lists on their first use), then
// measures a tic per iteration.
template <class tic_t> void Run(benchmark::State &state, level_t &l, tic_t tic) {
    Place(l);
    int step = 0;
    for (; step < WARMUP; step++) {
        tic(step);
    }
    uint64_t allocations = 0;
    countingCvars_t counting(zan::cCvars);
    zan::cCvars = &counting;
    for (auto _ : state) {
        const uint64_t before = EngineAllocations();
        tic(step);
        allocations += EngineAllocations() - before;
        benchmark::DoNotOptimize(l.body->vOrigin);
        step = step + 1 < static_cast<int>(l.steps.size()) ? step + 1 : WARMUP;
    }
    zan::cCvars = counting.inner;
    state.counters["cvar_lookups"] = static_cast<double>(counting.lookups);
    state.counters["end_x"] = l.body->vOrigin.x;
    state.counters["allocs_per_tic"] = static_cast<double>(allocations) /
                                       static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}

void BM_PlayerTic(benchmark::State &state) {
    level_t &l = Level();
    Run(state, l, [&](int) { PlayerTic(l); });
    // The walk's pace: the body walks, it does not stand against a wall.
    float path = 0.0f;
    for (size_t i = WARMUP; i < l.steps.size(); i++) {
        path += zanMath::Sqrt(l.steps[i].x * l.steps[i].x + l.steps[i].y * l.steps[i].y);
    }
    state.counters["units_per_tic"] = path / static_cast<float>(TICS);
}
BENCHMARK(BM_PlayerTic)
    ->Iterations(zanBench::Iterations(TICS))
    ->Repetitions(zanBench::Repetitions(5))
    ->Unit(benchmark::kMicrosecond);

void BM_CollisionMoveAlone(benchmark::State &state) {
    level_t &l = Level();
    Run(state, l, [&](int step) {
        l.body->vMovement = l.steps[static_cast<size_t>(step)];
        zanGame::cCModel->MoveObject(l.body, CLIP_WALK);
    });
}
BENCHMARK(BM_CollisionMoveAlone)
    ->Iterations(zanBench::Iterations(TICS))
    ->Repetitions(zanBench::Repetitions(5))
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    return zanBench::RunGameBenchmarks(argc, argv, FreeLevel);
}
