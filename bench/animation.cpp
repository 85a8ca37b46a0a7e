// One actor's animation each tic: the demo creature (12 nodes) playing its looping walk.
// - ActorPlaybackAndPosing: the animation state's tic (frame stepping, the blend and turn
//   bookkeeping) and the render model's node walk (per node a slerp and a lerp between the two
//   frames, the rotation matrices and the matrix products down the tree), the two steps an
//   awake actor with a model costs every tic. "allocs_per_tic" counts the engine's allocations
//   and must stay 0.
// - PlainPlaybackAndPosing: a plain loop doing the same: the frame counter stepped by the frame
//   time, and per node the same slerp, lerp, rotation matrices and products over the same
//   pose arrays and tree.
// The model is read from the package without a GPU (the node walk never touches one).
//
//     ./bench/bench_animation
#include "core/cvar.h"
#include "core/object.h"
#include "core/qar/pakFile.h"
#include "framework/heap.h"
#include "game/actors/actor.h"
#include "game/anim/anim.h"
#include "game/anim/animState.h"
#include "game/base/managers.h"
#include "game/play/game.h"
#include "renderer/model.h"
#include "renderer/renderModel.h"

#include "support/allocationCount.h"
#include "support/benchMain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <utility>

namespace {

using zanBench::EngineAllocations;

constexpr int WALK = 2;
constexpr float FRAME_TIME = 4.0f;

// The creature with its render model and walk, made once for every benchmark of the program.
struct creature_t {
    zanActor *actor = nullptr;
    zanRenderModel *model = nullptr;
    const anim_s *walk = nullptr;
};

creature_t &Creature() {
    static creature_t creature = [] {
        creature_t c;
        zan::cvarBasePath.Set(ZAN_BUILD_DIR);
        zan::cPakFiles->Init();
        zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
        zanGame::WireRooms();
        unsigned char *data = nullptr;
        const uint64_t size = zan::cPakFiles->OpenFile("models/creature.bin", &data, zan::hb_static,
                                                       zanVantorModel::MAX_FILE_SIZE);
        zanVantorModel *vantor = new zanVantorModel;
        zanStr reason;
        if (size == zanPakFile::nosize || !vantor->ParseFile(data, size, reason)) {
            abort();
        }
        zanFree(data);
        c.actor = static_cast<zanActor *>(zanObject::Create("zanActor"));
        c.model = static_cast<zanRenderModel *>(zanObject::Create("zanRenderModel"));
        if (c.actor == nullptr || c.model == nullptr) {
            abort();
        }
        c.model->owner = c.actor;
        c.model->model = vantor;
        c.actor->renderModel = c.model;
        // A short path keeps the model it has and resets its node states.
        c.model->SetModel("", "anims/creature_anim.bin");
        c.walk = c.actor->animState->GetAnim(WALK);
        if (c.walk == nullptr || c.model->NumNodes() != 12) {
            abort();
        }
        c.actor->animState->Set(c.walk, FRAME_TIME, ANF_LOOP);
        return c;
    }();
    return creature;
}

void BM_ActorPlaybackAndPosing(benchmark::State &state) {
    creature_t &c = Creature();
    const uint64_t before = EngineAllocations();
    for (auto _ : state) {
        c.actor->animState->Update();
        c.model->Update();
        benchmark::DoNotOptimize(c.model->nodeStates[11].matrix);
    }
    state.counters["allocs_per_tic"] = static_cast<double>(EngineAllocations() - before) /
                                       static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ActorPlaybackAndPosing);

struct plainPose_t {
    const anim_s *anim;
    const zanVantorModel *model;
    int frame;
    int next;
    float delta;
    zanMatrix matrices[12];
};

void PlainWalk(plainPose_t &p, int node, const zanMatrix &parent) {
    const joint_s &a = p.anim->frameSet[static_cast<unsigned>(node)][static_cast<unsigned>(p.frame)];
    const joint_s &b = p.anim->frameSet[static_cast<unsigned>(node)][static_cast<unsigned>(p.next)];
    const zanQuat q = a.rotation.Slerp(b.rotation, p.delta);
    const zanVec3 t = a.translation + (b.translation - a.translation) * p.delta;
    zanMatrix r = zanMatrix(zanQuat::identity) * zanMatrix(q);
    std::swap(r.rows[0].y, r.rows[1].x);
    std::swap(r.rows[0].z, r.rows[2].x);
    std::swap(r.rows[1].z, r.rows[2].y);
    r.rows[3].x += t.x;
    r.rows[3].y += t.y;
    r.rows[3].z += t.z;
    p.matrices[node] = r * parent;
    const modelNode_t &n = p.model->nodes[static_cast<unsigned>(node)];
    for (unsigned i = 0; i < n.children.Length(); i++) {
        PlainWalk(p, n.children[i], p.matrices[node]);
    }
}

void BM_PlainPlaybackAndPosing(benchmark::State &state) {
    creature_t &c = Creature();
    plainPose_t p{c.walk, c.model->model.Get(), 0, 1, 0.0f, {}};
    const int frames = static_cast<int>(c.walk->numFrames);
    for (auto _ : state) {
        p.delta += 1.0f / FRAME_TIME;
        while (p.delta > 1.0f) {
            p.delta -= 1.0f;
            p.frame = p.next;
            p.next = p.next + 1 >= frames ? 0 : p.next + 1;
        }
        const zanMatrix world = zanMatrix(zanMath::pi, 2) * zanMatrix(zanQuat::identity);
        PlainWalk(p, 0, world);
        benchmark::DoNotOptimize(p.matrices[11]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainPlaybackAndPosing);

} // namespace

ZAN_BENCHMARK_MAIN();
