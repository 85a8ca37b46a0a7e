// What the renderer reads of an actor through zanRender::cSceneActors: where and how big it is
// drawn, the texture its placement chooses, its first animation, the keys of the frame being
// shown, its head tracking and the trails on its model.
#include "game/actors/actorScene.h"

#include "game/actors/actor.h"
#include "game/actors/headTrack.h"
#include "game/anim/anim.h"
#include "game/anim/animState.h"
#include "game/base/gameInterface.h"
#include "game/base/managers.h"
#include "game/base/objectList.h"
#include "game/world/spawnFlags.h"
#include "renderer/renderModel.h"
#include "support/serviceSwap.h"
#include "support/testPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Joint 0 stands at (offset + f, 0, 0) in frame f; its rotation key's x is 0.1 f.
anim_s MakeAnim(int id, unsigned frames, float offset) {
    anim_s anim;
    anim.animID = id;
    anim.numFrames = frames;
    anim.numJoints = 1;
    // The arrays nest joint first, then frame: frameSet[0] gets one pose per frame. With a single
    // joint here, a request for joint 4 finds no keys.
    anim.initial.Push(joint_s());
    anim.frameSet.Push(zanArray<joint_s>());
    for (unsigned f = 0; f < frames; f++) {
        joint_s pose;
        // The x value tells both animation and frame: offset 100 and frame 2 give 102, while
        // offset 0 and frame 2 give 2.
        pose.translation = zanVec3(offset + static_cast<float>(f), 0.0f, 0.0f);
        pose.rotation.x = 0.1f * static_cast<float>(f); // a key to recognise, not a rotation
        anim.frameSet[0].Push(pose);
        anim.frameYaw.Push(0.0f);
    }
    return anim;
}

// A trail on the model: its removal counts.
class trail_t : public zanGameObject {
  public:
    void Tick() override {}
    void Remove() override {
        // Counts before handing on to the base class, so a second removal of the same trail would
        // show as 2.
        removals++;
        zanGameObject::Remove();
    }
    zanLinklist<zanGameObject> link{this};
    int removals = 0;
};

// Stands in for the trail manager and creates no trail. It keeps each definition as its own string
// in order of the calls, but only the model and node of the last one.
class recordingTrails_t : public zanTrailManager {
  public:
    void Init() override {}
    void Shutdown() override {}
    void PrintStats() override {}
    void AddFreeTrail(zanTrail *) override {}
    void AddFreeEdge(zanTrailEdge *) override {}
    void SpawnOnModel(const zanStr &definition, zanWorldObject *, zanRenderModel *model, int node) override {
        spawned.push_back(definition.c_str());
        lastModel = model;
        lastNode = node;
    }
    std::vector<std::string> spawned;
    zanRenderModel *lastModel = nullptr;
    int lastNode = -1;
};

// The tests share one actor that is in no object list and has no render model at first, and one
// block with two animations. A test that needs a model, a placement record or head parameters
// attaches them itself.
class SceneActors : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests go through the renderer's pointer, so it has to be the game's implementation.
        // The reference member below is bound from the same pointer when the fixture is
        // constructed, before this check runs.
        ASSERT_EQ(&zanGameActors::SceneActors(), zanRender::cSceneActors);
        // Animation 1 has x keys 0 to 3 and animation 2 has 100 to 105. The ranges do not overlap,
        // so a key read from the wrong animation cannot pass for the right one.
        block.anims.Push(MakeAnim(1, 4, 0.0f));
        block.anims.Push(MakeAnim(2, 6, 100.0f));
        block.animIDs.Push(1);
        block.animIDs.Push(2);
        // A block counts as usable only with this set; without it the first animation would not
        // start.
        block.loaded = true;
        // The tests dereference animState without a check of their own, so a missing one ends the
        // test here.
        ASSERT_NE(nullptr, actor.animState);
        savedFlags = zanGame::cLocal->GameFlags();
    }
    // The flags live in the shared game object and would otherwise carry over into the next test.
    void TearDown() override { zanGame::cLocal->SetGameFlags(savedFlags); }

    zanSceneActors &scene = *zanRender::cSceneActors;
    animBlock_s block;
    zanActor actor;
    int savedFlags = 0;
};

// An active effect's scale replaces the actor's own, and the cheat then multiplies the result by
// 0.4: 2 becomes 0.8, and (1, 3, 5) becomes (0.4, 1.2, 2). The cheat needs both the game flag and
// the actor's permission.
TEST_F(SceneActors, PlacementScalesByTheEffectAndTheTinyEnemiesCheat) {
    actor.vOrigin = zanVec3(1.0f, 2.0f, 3.0f);
    actor.qRotation = zanQuat(0.5f, 0.0f, 0.0f, 1.0f); // half a radian about z
    actor.vScale = zanVec3(2.0f, 2.0f, 2.0f);
    actor.fx.fxScale = zanVec3(1.0f, 3.0f, 5.0f);
    struct Case {
        const char *what;
        int gameFlags;
        uint32_t actorFlags;
        bool fxActive;
        zanVec3 expected;
    };
    const Case cases[] = {
        {"plain", 0, 0, false, zanVec3(2.0f, 2.0f, 2.0f)},
        {"an effect drives the scale", 0, 0, true, zanVec3(1.0f, 3.0f, 5.0f)},
        {"tiny enemies, actor allows it", GF_TINYENEMIES, AF_ALLOWTINYENEMYCHEAT, false,
         zanVec3(0.8f, 0.8f, 0.8f)},
        {"tiny enemies on the effect's scale", GF_TINYENEMIES, AF_ALLOWTINYENEMYCHEAT, true,
         zanVec3(0.4f, 1.2f, 2.0f)},
        {"tiny enemies, actor does not allow it", GF_TINYENEMIES, 0, false, zanVec3(2.0f, 2.0f, 2.0f)},
        {"the actor allows it, the cheat is off", GF_BIGHEADS, AF_ALLOWTINYENEMYCHEAT, false,
         zanVec3(2.0f, 2.0f, 2.0f)},
    };
    for (const Case &c : cases) {
        zanGame::cLocal->SetGameFlags(c.gameFlags);
        actor.flags = c.actorFlags;
        actor.fx.fxActive = c.fxActive;
        zanVec3 origin;
        zanQuat rotation;
        zanVec3 scale;
        scene.GetPlacement(&actor, origin, rotation, scale);
        EXPECT_FLOAT_EQ(3.0f, origin.z) << c.what;
        EXPECT_FLOAT_EQ(actor.qRotation.z, rotation.z) << c.what;
        EXPECT_FLOAT_EQ(actor.qRotation.w, rotation.w) << c.what;
        EXPECT_FLOAT_EQ(c.expected.x, scale.x) << c.what;
        EXPECT_FLOAT_EQ(c.expected.y, scale.y) << c.what;
        EXPECT_FLOAT_EQ(c.expected.z, scale.z) << c.what;
    }
}

// Zero means no choice, so a positive byte n selects texture n - 1: 5 gives 4. Negative bytes give
// -1 as well, as does an actor without a placement record.
TEST_F(SceneActors, ThePlacementsTextureByteCountsFromOne) {
    EXPECT_EQ(-1, scene.InitialTexture(&actor));
    struct Case {
        int8_t byte;
        int expected;
    };
    const Case cases[] = {{0, -1}, {1, 0}, {5, 4}, {127, 126}, {-3, -1}};
    for (const Case &c : cases) {
        mapActor_t record{};
        record.spawnParam5 = c.byte;
        actor.mapActor = &record;
        EXPECT_EQ(c.expected, scene.InitialTexture(&actor)) << int(c.byte);
    }
    // The records were locals of the loop, so the pointer must not outlive it. The model variation
    // is then read from the actor itself, with no record in place.
    actor.mapActor = nullptr;
    actor.modelVariation = 3;
    EXPECT_EQ(3, scene.ModelVariation(&actor));
}

TEST_F(SceneActors, TheFirstAnimationStartsOnlyFromARealBlock) {
    mapActor_t record{};
    // With 1 here, the animation expected to start is anims[0], the one whose id is 1.
    record.spawnParam1 = 1;
    actor.mapActor = &record;
    actor.animSpeed = 2.0f;
    animBlock_s unread;
    // This block does contain animation 1, so only its unset loaded flag can hold the start back.
    unread.anims.Push(MakeAnim(1, 4, 0.0f));
    animBlock_s empty;
    empty.loaded = true;
    // Nothing for a block that did not read, one without animations, or a disabled actor.
    scene.StartFirstAnimation(&actor, &unread);
    scene.StartFirstAnimation(&actor, &empty);
    scene.StartFirstAnimation(&actor, nullptr);
    // The block passed next is the good one, so the disabled flag alone has to prevent the start.
    actor.flags = AF_DISABLED;
    scene.StartFirstAnimation(&actor, &block);
    // One check covers all four refused calls, since a start by any of them would have left an
    // animation here.
    EXPECT_EQ(nullptr, actor.animState->anim);
    actor.flags = 0;
    scene.StartFirstAnimation(&actor, &block);
    EXPECT_EQ(&block.anims[0], actor.animState->anim);
    EXPECT_EQ(ANF_LOOP | ANF_ROOTMOTION, actor.animState->flags);
    // The actor's animSpeed arrives as the state's frame time.
    EXPECT_FLOAT_EQ(2.0f, actor.animState->frameTime);
}

TEST_F(SceneActors, FrameKeysComeFromTheAnimationAndTheOneBlendedOutOf) {
    sceneAnimFrame_t frame;
    // Without a render model there is no block to read keys from, so the call reports failure.
    EXPECT_FALSE(scene.GetAnimFrame(&actor, frame));
    zanRenderModel *model = static_cast<zanRenderModel *>(zanObject::Create("zanRenderModel"));
    model->owner = &actor;
    model->animBlock = &block;
    actor.renderModel = model;
    zanAnimState &state = *actor.animState;
    state.Set(1, 1.0f, ANF_LOOP);
    state.Update();
    state.Update(); // frame 1 towards 2
    // The blend starts while animation 1 is between frames 1 and 2, so the previous keys must stay
    // at x 1 and 2 however far animation 2 advances.
    state.Blend(2, 1.0f, 4.0f, ANF_LOOP | ANF_ROOTMOTION);
    state.Update();
    ASSERT_TRUE(scene.GetAnimFrame(&actor, frame));
    EXPECT_TRUE(frame.blending);
    EXPECT_FLOAT_EQ(state.blendProgress, frame.blend);
    EXPECT_FLOAT_EQ(state.deltaTime, frame.deltaTime);
    // Root motion is reported separately for each side of the blend: animation 2 was started with
    // the flag, animation 1 with looping only.
    EXPECT_TRUE(frame.rootMotion);
    EXPECT_FALSE(frame.prevRootMotion);
    EXPECT_FALSE(frame.stationary);

    sceneJointKeys_t keys;
    scene.GetJointKeys(&actor, 0, keys);
    // The new animation at its frame pair, the old one frozen where the blend caught it.
    EXPECT_FLOAT_EQ(100.0f + static_cast<float>(state.frame), keys.translation[0].x);
    EXPECT_FLOAT_EQ(100.0f + static_cast<float>(state.nextFrame), keys.translation[1].x);
    // This is the key of frame 0, whatever frame is showing: 100 + 0.
    EXPECT_FLOAT_EQ(100.0f, keys.firstTranslation.x);
    EXPECT_FLOAT_EQ(1.0f, keys.prevTranslation[0].x);
    EXPECT_FLOAT_EQ(2.0f, keys.prevTranslation[1].x);
    EXPECT_FLOAT_EQ(0.1f * static_cast<float>(state.nextFrame), keys.rotation[1].x);
    EXPECT_FLOAT_EQ(0.1f, keys.prevRotation[0].x);
    // A joint the animation lacks is at rest.
    scene.GetJointKeys(&actor, 4, keys);
    // The same keys structure still held values of 100 and more, so a zero shows that the call
    // writes the rest pose and does not leave old keys behind. A w of 1 is the identity rotation.
    EXPECT_FLOAT_EQ(0.0f, keys.translation[0].x);
    EXPECT_FLOAT_EQ(1.0f, keys.rotation[0].w);

    // Once the blend is over the previous animation is no longer read.
    for (int tic = 0; tic < 12; tic++) {
        state.Update();
    }
    actor.flags = AF_STATIONARY;
    ASSERT_TRUE(scene.GetAnimFrame(&actor, frame));
    EXPECT_FALSE(frame.blending);
    EXPECT_TRUE(frame.stationary);
    // A frame past the animation's end poses nothing.
    state.frame = 6;
    // Animation 2 has six frames, 0 to 5, so 6 is the first index out of range.
    EXPECT_FALSE(scene.GetAnimFrame(&actor, frame));
}

TEST_F(SceneActors, HeadTrackingComesFromTheSharedParameters) {
    sceneHeadTrack_t head;
    EXPECT_FALSE(scene.GetHeadTrack(&actor, head));
    // The head covers nodes 2 to 3 inclusive, and the two entries pushed into nodeFlags match
    // those two nodes.
    headTrackInfo_s info;
    info.minHeadNode = 2;
    info.maxHeadNode = 3;
    info.bigHeadScale = 1.5f;
    info.nodeFlags.Push(HTF_TURNAXIS_Z);
    info.nodeFlags.Push(HTF_TILTAXIS_X | HTF_REVERSECONCAT);
    actor.head.headTrackInfo = &info;
    actor.head.headTurnAngle = 0.3f;
    actor.head.headTiltAngle = -0.2f;
    actor.head.headTrackBlend = 0.75f;
    for (bool bigHeads : {false, true}) {
        // The off case sets another cheat rather than zero, so big heads must follow their own
        // flag and not merely any game flag.
        zanGame::cLocal->SetGameFlags(bigHeads ? GF_BIGHEADS : GF_TINYENEMIES);
        ASSERT_TRUE(scene.GetHeadTrack(&actor, head));
        EXPECT_EQ(bigHeads, head.bigHeads);
        EXPECT_EQ(2, head.minNode);
        EXPECT_EQ(3, head.maxNode);
        ASSERT_EQ(2, head.numNodeFlags);
        EXPECT_EQ(HTF_TILTAXIS_X | HTF_REVERSECONCAT, head.nodeFlags[1]);
        EXPECT_FLOAT_EQ(1.5f, head.bigHeadScale);
        EXPECT_FLOAT_EQ(0.3f, head.turn);
        EXPECT_FLOAT_EQ(-0.2f, head.tilt);
        EXPECT_FLOAT_EQ(0.75f, head.blend);
    }
    // The parameters are a local of this test, while the actor belongs to the fixture and is
    // destroyed later.
    actor.head.headTrackInfo = nullptr;
}

TEST_F(SceneActors, TrailsSpawnWhileTheAnimationRunsAndGoTogether) {
    actor.SetModel("", "");
    ASSERT_NE(nullptr, actor.renderModel);
    zanRenderModel *model = actor.renderModel;
    // No trail manager yet: nothing happens.
    {
        zanTest::ServiceSwap<zanTrailManager> none(zanGame::cTrailManager, nullptr);
        scene.SpawnTrail(&actor, model, "trails/sword", 1);
    }
    recordingTrails_t trails;
    // Declared after the recorder, so the swap ends before the recorder is destroyed.
    zanTest::ServiceSwap<zanTrailManager> swap(zanGame::cTrailManager, &trails);
    scene.SpawnTrail(&actor, model, "trails/sword", 1);
    // Both requests have a manager and a model; stopping the animation state is what keeps the
    // second from being recorded.
    actor.animState->Stop();
    scene.SpawnTrail(&actor, model, "trails/stopped", 2);
    ASSERT_EQ(1u, trails.spawned.size());
    EXPECT_EQ("trails/sword", trails.spawned[0]);
    EXPECT_EQ(model, trails.lastModel);
    EXPECT_EQ(1, trails.lastNode);

    trail_t first;
    trail_t second;
    first.link.Add(actor.attachedTrails);
    second.link.Add(actor.attachedTrails);
    // The scene and the render model must agree, as both counts concern the trails linked to this
    // actor.
    EXPECT_EQ(2, scene.NumTrails(&actor));
    EXPECT_EQ(2, model->GetNumAttachedTrails());
    // The removal starts at the model but has to reach each trail's own Remove, once per trail,
    // and leave the actor's list empty.
    model->RemoveTrailEffect();
    EXPECT_EQ(1, first.removals);
    EXPECT_EQ(1, second.removals);
    EXPECT_EQ(0, scene.NumTrails(&actor));
    // An empty list stays empty.
    scene.RemoveTrails(&actor);
    EXPECT_EQ(1, first.removals);
}

// The scene's walk meets the actors of the game's object list, newest first, and nothing else;
// an actor that is in no list ends the walk instead of meeting itself again.
TEST_F(SceneActors, TheWalkMeetsEveryActorOfTheObjectListAndNothingElse) {
    // The fixture's actor already exists at this point, so constructing an actor does not by
    // itself put it in the list.
    ASSERT_EQ(nullptr, scene.NextActor(nullptr)) << "the list starts empty";
    zanActor older;
    trail_t notAnActor;
    zanActor newer;
    zanGame::cLocal->Objects().Link(&older);
    // Linked between the two actors, so the walk has to step over it to get from the newer to the
    // older.
    zanGame::cLocal->Objects().Link(&notAnActor);
    zanGame::cLocal->Objects().Link(&newer);
    std::vector<zanActor *> met;
    // Two actors are expected; the limit of four makes a walk that goes round in circles fail the
    // comparison below instead of hanging the test.
    for (zanActor *a = scene.NextActor(nullptr); a != nullptr && met.size() < 4; a = scene.NextActor(a)) {
        met.push_back(a);
    }
    EXPECT_EQ((std::vector<zanActor *>{&newer, &older}), met);
    EXPECT_EQ(nullptr, scene.NextActor(&actor)) << "an actor in no list";
    // The game's list outlives these local objects, so each one is unlinked before it is
    // destroyed.
    older.objectLink.Remove();
    notAnActor.objectLink.Remove();
    newer.objectLink.Remove();
}

// The record holds what the scene draws by: the actor's own fields, its render model and
// whether it has a model to draw, how far its animation lifts it, its trails and its effect's
// colour and translucency.
TEST_F(SceneActors, TheDrawRecordCopiesTheActor) {
    sceneActor_t record;
    scene.GetActor(&actor, record);
    EXPECT_EQ(nullptr, record.renderModel);
    EXPECT_FALSE(record.modelValid);
    EXPECT_EQ(nullptr, record.trails);
    EXPECT_FLOAT_EQ(255.0f, record.fxTrans) << "opaque unless an effect fades it";
    EXPECT_FALSE(record.weapon);
    EXPECT_FALSE(record.enemy);

    actor.flags = AF_CASTSHADOW | AF_NODRAW;
    actor.spawnFlags3 = SF3_HIDDENINCAMERA;
    actor.vOrigin = zanVec3(10.0f, 20.0f, 30.0f);
    actor.bound = zanBound(zanVec3(-5, -6, 0), zanVec3(5, 6, 70));
    actor.radius = 12.0f;
    actor.height = 70.0f;
    actor.baseHeight = 64.0f;
    actor.floorHeight = 25.0f;
    // The animation's lift is kept in its state, not in the actor, and reaches the record as
    // verticalOffset.
    actor.animState->baseOffset = 7.5f;
    actor.modelVariation = 2;
    actor.fx.fxColor = zanVec3(255.0f, 128.0f, 0.0f);
    actor.fx.fxColorStrength = 200.0f;
    actor.fx.fxTrans = 51.0f;
    actor.SetModel("", ""); // a render model without a model: nothing to draw
    trail_t trail;
    trail.link.Add(actor.attachedTrails);
    scene.GetActor(&actor, record);
    EXPECT_EQ(AF_CASTSHADOW | AF_NODRAW, record.flags);
    // The game's flag is compared with the renderer's own name for it, so the two constants must
    // keep the same value.
    EXPECT_EQ(SSF3_HIDDENINCAMERA, record.spawnFlags3);
    EXPECT_FLOAT_EQ(30.0f, record.origin.z);
    EXPECT_FLOAT_EQ(-6.0f, record.bound.min.y);
    EXPECT_FLOAT_EQ(70.0f, record.bound.max.z);
    EXPECT_FLOAT_EQ(12.0f, record.radius);
    EXPECT_FLOAT_EQ(70.0f, record.height);
    EXPECT_FLOAT_EQ(64.0f, record.baseHeight);
    EXPECT_FLOAT_EQ(25.0f, record.floorHeight);
    EXPECT_FLOAT_EQ(7.5f, record.verticalOffset);
    EXPECT_EQ(actor.renderModel, record.renderModel);
    ASSERT_NE(nullptr, record.renderModel);
    EXPECT_FALSE(record.modelValid);
    EXPECT_EQ(2, record.modelVariation);
    // The record points at the actor's own list and does not copy it, so it is valid only as long
    // as the actor is.
    EXPECT_EQ(&actor.attachedTrails, record.trails);
    EXPECT_FLOAT_EQ(128.0f, record.fxColor[1]);
    EXPECT_FLOAT_EQ(200.0f, record.fxColorStrength);
    EXPECT_FLOAT_EQ(51.0f, record.fxTrans);
    // The trail is destroyed before the fixture's actor, so it leaves the actor's list first.
    trail.link.Remove();

    // The player's body says so: the collision overlay draws no cylinders for it.
    EXPECT_FALSE(record.body);
    // A player whose body is whatever held points to, and none until it is set.
    class bodyPlayer_t : public zanTest::RecordPlayer {
      public:
        zanGameObject *Body() override { return held; }
        zanGameObject *held = nullptr;
    } player;
    player.held = &actor;
    zanTest::ServiceSwap<zanPlayer> swap(zanGame::cPlayer, &player);
    // Nothing in the actor has changed since the last read; only the player now names it as its
    // body.
    scene.GetActor(&actor, record);
    EXPECT_TRUE(record.body);
}

} // namespace
