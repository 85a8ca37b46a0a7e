// Enemies spawned into the game's object list, as the level's are: from a definition or none,
// with a model whose block holds exactly the animation IDs a case needs (made in memory, so that
// no case depends on the creature's content). The test's end removes every object spawned and
// puts back the noise stack, the debug pick and the difficulty.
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
#include "game/base/objectList.h"
#include "math/random.h"
#include "renderer/renderModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace zanTestAI {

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

    // A block of still four-frame animations with these IDs, kept until the test ends.
    animBlock_s *NewModel(std::initializer_list<int> ids) {
        std::vector<int> sorted(ids);
        std::sort(sorted.begin(), sorted.end());
        blocks.push_back(std::make_unique<animBlock_s>());
        animBlock_s *block = blocks.back().get();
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
            block->anims.Push(anim);
            block->animIDs.Push(id);
        }
        block->loaded = true;
        return block;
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
