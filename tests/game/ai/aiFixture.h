// What the enemy's tests build: an enemy whose model has exactly the animation IDs a case needs
// (a block made in memory, so that no case depends on the creature's content), placed on a
// generated map or standing nowhere, or spawned into the game's object list as the level's
// enemies are; and a recorder for the actor effects it starts.
//
//     zanTestAI::Model model({AI_ANIM_REST, AI_ANIM_WALK, AI_ANIM_RUN});
//     zanTestAI::aiPtr_t ai = zanTestAI::NewAI(model);
//     ai->animState->Set(AI_ANIM_WALK, 4.0f, ANF_LOOP | ANF_CYCLECOMPLETED);
//
//     using AIThink = zanTestAI::SpawnedAITest;
//     TEST_F(AIThink, ...) { zanAI *ai = Spawn(nullptr, NewModel({0, 1, 2})); ... }
#pragma once

#include "core/object.h"
#include "framework/dict.h"
#include "game/ai/ai.h"
#include "game/anim/anim.h"
#include "game/anim/animState.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/managers.h"
#include "game/base/objectList.h"
#include "math/random.h"
#include "renderer/renderModel.h"

#include "support/recordingSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zanTestAI {

// Fills the block with one still, looping-capable animation of four frames for each ID.
inline void FillBlock(animBlock_s &block, std::initializer_list<int> ids) {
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

// A model's animations, made by FillBlock.
class Model {
  public:
    explicit Model(std::initializer_list<int> ids) { FillBlock(block, ids); }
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

// Enemies spawned into the game's object list, from a definition or none. The test's end removes
// every object spawned and puts back the noise stack, the debug pick and the difficulty.
class SpawnedAITest : public ::testing::Test {
  protected:
    void SetUp() override {
        zanRand::SetSeed(7);
        zanAI::ClearEvents();
    }
    void TearDown() override {
        zanAI::SetDebugAI(nullptr);
        zanAI::ClearEvents();
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanGame::cLocal->Defs().gameVars.SetAdd("g_difficulty", "1");
    }

    // A block made by FillBlock, kept until the test ends.
    animBlock_s *NewModel(std::initializer_list<int> ids) {
        blocks.push_back(std::make_unique<animBlock_s>());
        FillBlock(*blocks.back(), ids);
        return blocks.back().get();
    }

    // An enemy in the game's object list spawned from the definition (none: null), whose model
    // has the block's animations.
    zanAI *Spawn(zanDict *definition = nullptr, animBlock_s *block = nullptr) {
        zanAI *ai = static_cast<zanAI *>(zanObject::Create("zanAI"));
        EXPECT_NE(nullptr, ai);
        ai->definition = definition;
        if (block != nullptr) {
            ai->renderModel = static_cast<zanRenderModel *>(zanObject::Create("zanRenderModel"));
            ai->renderModel->owner = ai;
            ai->renderModel->animBlock = block;
        }
        ai->Spawn();
        return ai;
    }

    static zanDict Definition(std::initializer_list<std::pair<const char *, const char *>> keys) {
        zanDict dict;
        for (const auto &key : keys) {
            dict.Add(key.first, key.second);
        }
        return dict;
    }

    std::vector<std::unique_ptr<animBlock_s>> blocks;
};

} // namespace zanTestAI
