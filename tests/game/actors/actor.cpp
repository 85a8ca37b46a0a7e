// The actor as a runtime class: what a new one holds, its counted references, the render model it
// makes once by class name and frees on removal, and, in a GL window with the package's models
// and animations, the first animation a model starts and the root joint's travel in the pose.
#include "game/actors/actor.h"

#include "core/parser/parserFixture.h"
#include "game/actors/headTrack.h"
#include "game/anim/anim.h"
#include "game/anim/animManager.h"
#include "game/anim/animState.h"
#include "renderer/material.h"
#include "renderer/model.h"
#include "renderer/render2DFixture.h"
#include "renderer/renderModel.h"
#include "rhi/rhi.h"
#include "support/serviceSwap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

struct actorDelete_t {
    void operator()(zanActor *actor) const { delete actor; }
};
using actorPtr_t = std::unique_ptr<zanActor, actorDelete_t>;

actorPtr_t NewActor() {
    zanObject *object = zanObject::Create("zanActor");
    EXPECT_NE(nullptr, object);
    EXPECT_TRUE(object == nullptr || object->InstanceOf(&zanActor::info));
    return actorPtr_t(static_cast<zanActor *>(object));
}

// A node's place in the world: its matrix's translation row.
zanVec3 At(const zanMatrix &m) {
    return zanVec3(m.rows[3].x, m.rows[3].y, m.rows[3].z);
}

// A game object others hold counted references on.
class held_t : public zanWorldObject {
  public:
    void Tick() override {}
};

TEST(Actor, IsCreatedByNameWithItsConstructionValues) {
    actorPtr_t actor = NewActor();
    ASSERT_NE(nullptr, actor);
    EXPECT_STREQ("zanActor", actor->ClassName());
    EXPECT_STREQ("zanWorldObject", actor->SuperName());

    struct Case {
        const char *field;
        float value;
        float expected;
    };
    const Case cases[] = {
        {"stepHeight", actor->stepHeight, 16.0f},
        {"health", static_cast<float>(actor->health), 100.0f},
        {"bound.min.x", actor->bound.min.x, -128.0f},
        {"bound.min.z", actor->bound.min.z, -128.0f},
        {"bound.max.y", actor->bound.max.y, 128.0f},
        {"bound.max.z", actor->bound.max.z, 128.0f},
        {"gameTicks", static_cast<float>(actor->gameTicks), 0.0f},
        {"defType", static_cast<float>(actor->defType), -1.0f},
        {"animSpeed", actor->animSpeed, 4.0f},
        {"triggerDelay", actor->triggerDelay, 0.0f},
        {"modelVariation", static_cast<float>(actor->modelVariation), 0.0f},
        {"sleepRange", actor->sleepRange, 16777216.0f},
        {"fxTrans", actor->fx.fxTrans, 255.0f},
        {"mass", actor->mass, 10.24f},
        {"radius", actor->radius, 40.96f},
        {"height", actor->height, 76.8f},
        {"friction", actor->friction, 0.5f},
        {"gravity", actor->gravity, 0.0f},
        {"qLerpRotation.w", actor->qLerpRotation.w, 1.0f},
        {"qGroundRotation.w", actor->qGroundRotation.w, 1.0f},
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(c.expected, c.value) << c.field;
    }
    for (int i = 0; i < zanActor::NUM_SPAWN_PARAMS; i++) {
        EXPECT_EQ(0, actor->spawnParams[i]) << i;
    }
    EXPECT_EQ(nullptr, actor->definition);
    EXPECT_EQ(nullptr, actor->mapActor);
    EXPECT_EQ(nullptr, actor->renderModel);
    EXPECT_EQ(nullptr, actor->scriptObject);
    EXPECT_EQ(nullptr, actor->head.headTrackInfo);
    EXPECT_EQ(nullptr, actor->HeadTrackTarget());
    EXPECT_EQ(nullptr, actor->Activator());
    EXPECT_FALSE(actor->ModelValid());
    // The animation player is the actor's own.
    ASSERT_NE(nullptr, actor->animState);
    EXPECT_EQ(actor.get(), actor->animState->owner);
    EXPECT_EQ(nullptr, actor->animState->anim);
}

TEST(Actor, CountedReferencesFollowTheirSetters) {
    held_t a;
    held_t b;
    headTrackInfo_s head;
    {
        actorPtr_t actor = NewActor();
        // Without head tracking the target is not kept.
        actor->SetHeadTrackTarget(&a);
        EXPECT_EQ(0, a.refCount);
        EXPECT_EQ(nullptr, actor->HeadTrackTarget());
        actor->head.headTrackInfo = &head;
        actor->SetHeadTrackTarget(&a);
        actor->SetActivator(&a);
        EXPECT_EQ(2, a.refCount);
        // Setting the same object again keeps one reference for that slot.
        actor->SetHeadTrackTarget(&a);
        EXPECT_EQ(2, a.refCount);
        actor->SetHeadTrackTarget(&b);
        EXPECT_EQ(1, a.refCount);
        EXPECT_EQ(1, b.refCount);
        EXPECT_EQ(&b, actor->HeadTrackTarget());
        // Removal lets go of both, once.
        actor->Remove();
        EXPECT_EQ(0, a.refCount);
        EXPECT_EQ(0, b.refCount);
        EXPECT_EQ(nullptr, actor->Activator());
        EXPECT_TRUE(actor->IsStale());
        actor->SetActivator(&b);
    }
    // The destructor lets go of what was set after the removal.
    EXPECT_EQ(0, b.refCount);
}

TEST(Actor, SetModelMakesOneRenderModelByTheAnimationName) {
    struct Case {
        const char *animation;
        const char *className;
    };
    // An empty model path loads nothing, so no GL is needed to see which class is made.
    const Case cases[] = {
        {"_morph", "zanRenderModelMorph"},
        {"_Morph", "zanRenderModel"},
        {"_morph2", "zanRenderModel"},
        {"anims/creature_anim.bin", "zanRenderModel"},
        {"", "zanRenderModel"},
    };
    for (const Case &c : cases) {
        actorPtr_t actor = NewActor();
        actor->SetModel("", c.animation);
        ASSERT_NE(nullptr, actor->renderModel) << c.animation;
        EXPECT_STREQ(c.className, actor->renderModel->ClassName()) << c.animation;
        EXPECT_EQ(actor.get(), actor->renderModel->owner) << c.animation;
        EXPECT_FALSE(actor->ModelValid()) << c.animation;
        // The first model wins.
        zanRenderModel *first = actor->renderModel;
        actor->SetModel("", strcmp(c.animation, "_morph") == 0 ? "" : "_morph");
        EXPECT_EQ(first, actor->renderModel) << c.animation;
    }
}

TEST(Actor, AModelWithoutNodesIsNotValid) {
    actorPtr_t actor = NewActor();
    actor->SetModel("", "");
    ASSERT_NE(nullptr, actor->renderModel);
    EXPECT_FALSE(actor->ModelValid());
    EXPECT_EQ(nullptr, actor->ModelName());
    actor->renderModel->model = new zanVantorModel;
    actor->renderModel->model->path = "models/empty.bin";
    EXPECT_FALSE(actor->ModelValid());
    EXPECT_STREQ("models/empty.bin", actor->ModelName());
    actor->renderModel->model->nodes.Push(modelNode_t());
    EXPECT_TRUE(actor->ModelValid());
}

// Without a GPU (a tool, a benchmark, a headless test) a model keeps its CPU data: it is valid
// and its nodes pose, and there are no buffers to draw.
class HeadlessModel : public zanParserTest {
  protected:
    void SetUp() override {
        zanParserTest::SetUp();
        zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
    }
    void TearDown() override {
        zanRender::cModels->PurgeUnusedModels();
        zanParserTest::TearDown();
    }
};

TEST_F(HeadlessModel, LoadsWithoutGPUBuffersAndStillPoses) {
    zanTest::ServiceSwap<zanRHIState> noGPU(zanRHI::cState, nullptr);
    actorPtr_t actor = NewActor();
    actor->SetModel("models/creature.bin", "anims/creature_anim.bin");
    ASSERT_TRUE(actor->ModelValid());
    const meshSurface_t &surface = actor->renderModel->model->nodes[0].meshObjects[0].surfaces[0];
    EXPECT_GT(surface.vertexCount, 0);
    EXPECT_FALSE(surface.vertexBuffer);
    actor->vOrigin = zanVec3(100.0f, 0.0f, 0.0f);
    actor->renderModel->Update();
    EXPECT_NEAR(100.0f, actor->renderModel->nodeStates[0].matrix.rows[3].x, 1e-3f);
    actor->Remove();
}

// The package's crate and animations in a GL window: models make GPU buffers.
class ActorModel : public zan2DTest {
  protected:
    void TearDown() override {
        zanRender::cModels->PurgeUnusedModels();
        zan2DTest::TearDown();
    }
};

TEST_F(ActorModel, TheFirstAnimationStartsLoopingWithRootMotionFromThePlacement) {
    animBlock_s *block = zanGame::cAnimManager->Load("anims/creature_anim.bin");
    ASSERT_NE(nullptr, block);
    ASSERT_TRUE(block->loaded);
    struct Case {
        const char *what;
        bool placed;
        uint8_t rootMotionByte;
        uint32_t actorFlags;
        int expectedFlags; // -1: no animation starts
    };
    const Case cases[] = {
        {"not placed", false, 0, 0, ANF_LOOP},
        {"placed without root motion", true, 0, 0, ANF_LOOP},
        {"placed with root motion", true, 1, 0, ANF_LOOP | ANF_ROOTMOTION},
        {"disabled", true, 1, AF_DISABLED, -1},
    };
    for (const Case &c : cases) {
        mapActor_t record{};
        record.spawnParam1 = c.rootMotionByte;
        actorPtr_t actor = NewActor();
        actor->mapActor = c.placed ? &record : nullptr;
        actor->flags = c.actorFlags;
        actor->animSpeed = 3.0f;
        actor->SetModel("models/crate.bin", "anims/creature_anim.bin");
        ASSERT_TRUE(actor->ModelValid()) << c.what;
        EXPECT_STREQ("models/crate.bin", actor->ModelName()) << c.what;
        EXPECT_EQ(block, actor->renderModel->animBlock) << c.what;
        const zanAnimState &state = *actor->animState;
        if (c.expectedFlags < 0) {
            EXPECT_EQ(nullptr, state.anim) << c.what;
            continue;
        }
        EXPECT_EQ(&block->anims[0], state.anim) << c.what;
        EXPECT_EQ(c.expectedFlags, state.flags) << c.what;
        EXPECT_FLOAT_EQ(3.0f, state.frameTime) << c.what;
    }
}

TEST_F(ActorModel, RemoveDestroysTheRenderModel) {
    actorPtr_t actor = NewActor();
    actor->SetModel("models/crate.bin", "");
    ASSERT_TRUE(actor->ModelValid());
    zanRefCountPtr<zanVantorModel> crate = zanRender::cModels->FindModel("models/crate.bin");
    ASSERT_NE(nullptr, crate.Get());
    const int held = crate->GetReferenceCount();
    actor->Remove();
    EXPECT_EQ(nullptr, actor->renderModel);
    EXPECT_FALSE(actor->ModelValid());
    EXPECT_EQ(held - 1, crate->GetReferenceCount());
    // A second removal finds nothing left to free.
    actor->Remove();
    EXPECT_EQ(held - 1, crate->GetReferenceCount());
}

// The two-node tree posed by an animation whose root travels: frame 0 puts the root at
// (3, 5, 7) and its child at (1, 2, 3) from the root.
TEST_F(ActorModel, RootMotionKeepsOnlyTheRootsHeightInThePose) {
    anim_s anim;
    anim.animID = 1;
    anim.numFrames = 4;
    anim.numJoints = 2;
    for (unsigned j = 0; j < 2; j++) {
        anim.initial.Push(joint_s());
        anim.frameSet.Push(zanArray<joint_s>());
        for (unsigned f = 0; f < anim.numFrames; f++) {
            const float k = static_cast<float>(f);
            joint_s pose;
            pose.translation =
                j == 0 ? zanVec3(3.0f + 3.0f * k, 5.0f + 5.0f * k, 7.0f + k) : zanVec3(1, 2, 3);
            anim.frameSet[j].Push(pose);
        }
        anim.frameYaw.Push(0.0f);
    }
    animBlock_s block;
    block.anims.Push(anim);
    block.animIDs.Push(1);
    block.loaded = true;

    struct Case {
        const char *what;
        int flags;
        uint32_t actorFlags;
        bool travels; // node 0 keeps its horizontal translation
    };
    const Case cases[] = {
        {"without root motion", ANF_LOOP, 0, true},
        {"with root motion", ANF_LOOP | ANF_ROOTMOTION, 0, false},
        {"stationary with root motion", ANF_LOOP | ANF_ROOTMOTION, AF_STATIONARY, true},
    };
    const zanVec3 origin(100.0f, 200.0f, 300.0f);
    for (const Case &c : cases) {
        actorPtr_t actor = NewActor();
        actor->vOrigin = origin;
        actor->flags = c.actorFlags;
        actor->SetModel("models/test/tree.bin", "");
        ASSERT_TRUE(actor->ModelValid()) << c.what;
        ASSERT_EQ(2, actor->renderModel->NumNodes()) << c.what;
        actor->renderModel->animBlock = &block;
        actor->animState->Set(1, 4.0f, c.flags);
        actor->renderModel->Update();
        const zanVec3 root = At(actor->renderModel->nodeStates[0].matrix) - origin;
        const zanVec3 child = At(actor->renderModel->nodeStates[1].matrix) - origin;
        EXPECT_NEAR(7.0f, root.z, 1e-4f) << c.what;
        const float travel = std::sqrt(root.x * root.x + root.y * root.y);
        EXPECT_NEAR(c.travels ? std::sqrt(34.0f) : 0.0f, travel, 1e-4f) << c.what;
        // The child keeps its whole translation from the root.
        EXPECT_NEAR(std::sqrt(14.0f), std::sqrt((child - root).UnitSq()), 1e-4f) << c.what;
    }
}

} // namespace
