// What the enemy's tests build: an enemy whose model has exactly the animation IDs a case needs
// (a block made in memory, so that no case depends on the creature's content), placed on a
// generated map or standing nowhere, and recorders for the actor effects and sounds it starts.
//
//     zanTestAI::Model model({AI_ANIM_REST, AI_ANIM_WALK, AI_ANIM_RUN});
//     zanTestAI::aiPtr_t ai = zanTestAI::NewAI(model);
//     ai->animState->Set(AI_ANIM_WALK, 4.0f, ANF_LOOP | ANF_CYCLECOMPLETED);
#pragma once

#include "game/ai/ai.h"
#include "game/anim/anim.h"
#include "game/anim/animState.h"
#include "game/base/managers.h"
#include "game/base/soundShader.h"
#include "renderer/renderModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace zanTestAI {

// A model's animations: each ID a still, looping-capable animation of four frames.
class Model {
  public:
    explicit Model(std::initializer_list<int> ids) {
        std::vector<int> sorted(ids);
        std::sort(sorted.begin(), sorted.end());
        for (int id : sorted) {
            anim_s anim;
            anim.animID = id;
            anim.numFrames = 4;
            anim.numJoints = 1;
            anim.initial.Push(joint_s());
            anim.frameSet.Push(zanArray<joint_s>());
            for (unsigned f = 0; f < anim.numFrames; f++) {
                anim.frameSet[0].Push(joint_s());
                anim.frameYaw.Push(0.0f);
            }
            block.anims.Push(anim);
            block.animIDs.Push(id);
        }
        block.loaded = true;
    }
    animBlock_s block;
};

// Leaves the level's lists before it goes, so that a test may free it before the map unloads.
struct aiDelete_t {
    void operator()(zanAI *ai) const {
        ai->UnlinkArea();
        ai->sectorLink.Remove();
        delete ai;
    }
};
using aiPtr_t = std::unique_ptr<zanAI, aiDelete_t>;

inline aiPtr_t NewAI(Model &model) {
    zanObject *object = zanObject::Create("zanAI");
    EXPECT_NE(nullptr, object);
    aiPtr_t ai(static_cast<zanAI *>(object));
    ai->renderModel = static_cast<zanRenderModel *>(zanObject::Create("zanRenderModel"));
    ai->renderModel->owner = ai.get();
    ai->renderModel->animBlock = &model.block;
    ai->radius = 16.0f;
    ai->height = 64.0f;
    ai->wallRadius = 0.0f;
    return ai;
}

// Puts the enemy at p on the loaded map, on the floor.
inline void Place(zanAI &ai, const zanVec3 &p) {
    ai.SetPosition(p);
    ASSERT_NE(nullptr, ai.sector) << p.ToString().c_str();
    ai.floorHeight = ai.GetFloorHeight();
    ai.vOrigin.z = std::max(ai.vOrigin.z, ai.floorHeight);
}

// The playing animation has completed a cycle: a pick that does not force may blend.
inline void Settle(zanAI &ai, int anim) {
    ai.animState->Set(anim, 4.0f, ANF_LOOP | ANF_ROOTMOTION);
    ai.animState->flags |= ANF_CYCLECOMPLETED;
}

// The actor effect programs started, by name.
class RecordingActorFx : public zanActorFxManager {
  public:
    void Init() override {}
    void Shutdown() override {}
    void Load(const zanStr &) override {}
    void RunFxEvent(const zanStr &name, zanActor *) override { events.push_back(name.c_str()); }
    void UpdateFx(zanActor *) override {}
    std::vector<std::string> events;
};

// The sound shaders played, by path.
class RecordingSounds : public zanSoundShaderManager {
  public:
    void Init() override {}
    void Shutdown() override {}
    void ClearSounds() override {}
    void Update() override {}
    int NumVoicesInUse() const override { return 0; }
    void PlaySound(const zanStr &name, float, zanGameObject *, const zanVec3 &, bool, bool) override {
        played.push_back(name.c_str());
    }
    void StopSound(zanGameObject *) override {}
    void StopLoopingSounds(zanGameObject *) override {}
    std::vector<std::string> played;
};

} // namespace zanTestAI
