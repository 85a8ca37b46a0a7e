/*
 * Steps an animation state one tic at a time and checks the frames, blends, root motion and
 * removals that follow. The fixture builds six small animations in one block, hangs the block on
 * an actor's render model and makes that actor the state's owner, because the state looks
 * animations up through its owner. Set or Blend starts an animation, each Update is one tic, and
 * the state's public fields are compared after it. The frame time is counted in tics per frame at
 * full game speed: 1 steps on each tic, 4 on every fourth.
 */
#include "game/anim/animState.h"

#include "game/anim/anim.h"
#include "game/base/gameInterface.h"

#include "renderer/renderModel.h"
#include "support/realActors.h"
#include "support/serviceSwap.h"
#include "support/slowGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Joint 0 travels `step` units along y per frame; the yaw turns `turn` per frame.
anim_s MakeAnim(int id, unsigned frames, int restart, float step = 0.0f, float turn = 0.0f,
                unsigned joints = 1) {
    anim_s anim;
    anim.animID = id;
    anim.numFrames = frames;
    anim.numJoints = joints;
    anim.restartFrame = restart;
    for (unsigned j = 0; j < joints; j++) {
        anim.initial.Push(joint_s());
        // Poses are indexed by joint first and frame second. With no frames a joint still gets its
        // empty list; with no joints frameSet stays empty.
        anim.frameSet.Push(zanArray<joint_s>());
        for (unsigned f = 0; f < frames; f++) {
            joint_s pose;
            // Only joint 0, the root, travels: with a step of 4 it stands at y = 36 in frame 9.
            pose.translation = zanVec3(0.0f, j == 0 ? step * static_cast<float>(f) : 0.0f, 0.0f);
            anim.frameSet[j].Push(pose);
        }
    }
    // The yaw belongs to the whole animation, not to a joint, so it is filled even when there are
    // no joints.
    for (unsigned f = 0; f < frames; f++) {
        anim.frameYaw.Push(turn * static_cast<float>(f));
    }
    return anim;
}

float Len(const zanVec3 &v) {
    return std::sqrt(v.UnitSq());
}

// A trail on the owner's model: removing it counts, and unlinks nothing by itself.
class trail_t : public zanGameObject {
  public:
    void Tick() override {}
    void Remove() override {
        removals++;
        zanGameObject::Remove();
    }
    void Attach(zanActor &owner) { link.Add(owner.attachedTrails); }

    // Built with this, so that a walk over the owner's list can get from the link back to the
    // trail.
    zanLinklist<zanGameObject> link{this};
    int removals = 0;
};

// The owner finds its animations in its render model's block, as a model's owner does.
void GiveBlock(zanActor &owner, animBlock_s *block) {
    owner.renderModel = static_cast<zanRenderModel *>(zanObject::Create("zanRenderModel"));
    ASSERT_NE(nullptr, owner.renderModel);
    owner.renderModel->owner = &owner;
    // The model only points to the block, which stays the fixture's and has to outlive this use.
    owner.renderModel->animBlock = block;
}

class AnimState : public ::testing::Test {
  protected:
    void SetUp() override {
        const int ids[] = {1, 2, 3, 4, 5, 6};
        // IDs 1 to 6 sit at indices 0 to 5. ID 2 loops back to frame 3, ID 3 has just two frames,
        // ID 4 travels and turns, ID 5 has no frames and ID 6 no joints.
        block.anims.Push(MakeAnim(1, 10, 0));
        block.anims.Push(MakeAnim(2, 10, 3));
        block.anims.Push(MakeAnim(3, 2, 0));
        block.anims.Push(MakeAnim(4, 10, 0, 4.0f, 0.05f));
        block.anims.Push(MakeAnim(5, 0, 0));
        block.anims.Push(MakeAnim(6, 10, 0, 4.0f, 0.0f, 0));
        for (int id : ids) {
            // Pushed in the order of the animations above, so that animIDs[i] belongs to anims[i].
            block.animIDs.Push(id);
        }
        block.loaded = true;
        GiveBlock(actor, &block);
        state.owner = &actor;
    }

    const anim_s *Anim(int id) { return state.GetAnim(id); }

    // Declared before the actor and the state that reach it by pointer, so it is destroyed after
    // both.
    animBlock_s block;
    zanActor actor;
    zanAnimState state;
};

TEST_F(AnimState, FindsAnimationsByIdInTheOwnersBlock) {
    EXPECT_EQ(&block.anims[3], state.GetAnim(4));
    EXPECT_EQ(nullptr, state.GetAnim(7));
    EXPECT_EQ(nullptr, state.GetAnim(0));
    EXPECT_TRUE(state.CheckAnimID(1));
    EXPECT_EQ(-1, state.PlayingID());
    trail_t trail;
    trail.Attach(actor);
    // An unknown ID is refused before anything changes: no animation is set and the trail stays
    // attached.
    state.Set(7, 1.0f, 0);
    EXPECT_EQ(nullptr, state.anim);
    EXPECT_EQ(0, trail.removals);
    state.Set(2, 1.0f, 0);
    EXPECT_EQ(2, state.PlayingID());
    EXPECT_TRUE(state.IsPlaying(2));
    EXPECT_EQ(3, state.restartFrame);
    // Starting an animation removes the trails on the model's nodes.
    EXPECT_EQ(1, trail.removals);
    EXPECT_EQ(0, actor.renderModel->GetNumAttachedTrails());
    // Without an owner there is no block to search, and the lookup must answer null instead of
    // following the pointer.
    zanAnimState ownerless;
    EXPECT_EQ(nullptr, ownerless.GetAnim(1));
}

TEST_F(AnimState, FrameTimeOneOnTenFramesStopsOnTheTenthTic) {
    state.Set(1, 1.0f, 0);
    // tic, frame, nextFrame
    const int table[][3] = {{1, 0, 1}, {2, 1, 2},  {3, 2, 3},  {5, 4, 5},
                            {9, 8, 9}, {10, 9, 0}, {11, 9, 0}, {30, 9, 0}};
    int tic = 0;
    for (const auto &row : table) {
        // Rows may skip tics but must rise, since the state can only be stepped forwards.
        while (tic < row[0]) {
            state.Update();
            tic++;
        }
        EXPECT_EQ(row[1], state.frame) << "tic " << tic;
        EXPECT_EQ(row[2], state.nextFrame) << "tic " << tic;
        const bool end = tic >= 10;
        EXPECT_EQ(end, state.Stopped()) << "tic " << tic;
        EXPECT_EQ(end, state.CycleCompleted()) << "tic " << tic;
    }
    // A stopped animation no longer counts as playing, yet it keeps its ID until another is set.
    EXPECT_FALSE(state.IsPlaying(1));
    EXPECT_EQ(1, state.PlayingID());
}

TEST_F(AnimState, FrameTimeFourStepsFirstOnTheFifthTic) {
    state.Set(1, 4.0f, 0);
    std::vector<int> frames;
    for (int tic = 1; tic <= 13; tic++) {
        state.Update();
        frames.push_back(state.frame);
    }
    // Frame n first shows on tic 4n + 1: 1 on tic 5, 2 on tic 9 and 3 on tic 13.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3}), frames);
}

TEST_F(AnimState, LoopsContinueAtTheRestartFrame) {
    state.Set(2, 1.0f, ANF_LOOP);
    for (int tic = 0; tic < 10; tic++) {
        state.Update();
    }
    EXPECT_EQ(9, state.frame);
    EXPECT_EQ(3, state.nextFrame);
    EXPECT_TRUE(state.CycleCompleted());
    EXPECT_FALSE(state.Stopped());
    // Two tics after the cycle's end the state shows frame 3; one step per tic would already have
    // reached 4.
    state.Update();
    state.Update();
    EXPECT_EQ(3, state.frame);
    EXPECT_EQ(4, state.nextFrame);
    // A stopped loop resumes at the next tic.
    state.flags |= ANF_STOPPED;
    state.Update();
    EXPECT_FALSE(state.Stopped());
}

TEST_F(AnimState, BlendTimeFourEasesOverEightTicsAndEndsOnTheNinth) {
    state.Set(1, 4.0f, ANF_LOOP);
    state.Blend(2, 4.0f, 4.0f, ANF_LOOP);
    // The requested 4 is stored as 8, the number of tics over which the factor rises.
    EXPECT_FLOAT_EQ(8.0f, state.blendTime);
    for (int tic = 1; tic <= 8; tic++) {
        state.Update();
        const float p = static_cast<float>(tic) / 8.0f;
        // The factor eases in and out: p = 2/8 gives 0.15625, p = 4/8 gives 0.5 and p = 1 gives 1.
        // The old animation is still held on tic 8, at full factor, and is let go on tic 9.
        EXPECT_NEAR(3 * p * p - 2 * p * p * p, state.blendFactor, 1e-5f) << "tic " << tic;
        EXPECT_EQ(&block.anims[0], state.prevAnim) << "tic " << tic;
        EXPECT_TRUE(state.Blending()) << "tic " << tic;
    }
    state.Update();
    EXPECT_EQ(nullptr, state.prevAnim);
    EXPECT_FALSE(state.Blending());
}

TEST_F(AnimState, ATwoFrameBlendRunsOnDeltaTimeAndEndsWithTheFirstStep) {
    state.Set(1, 4.0f, ANF_LOOP);
    state.Blend(3, 4.0f, 2.0f, 0);
    // A target of two frames gets a short blend. Its factor is deltaTime itself, unsmoothed, so at
    // frame time 4 it goes 0.25, 0.5, 0.75, 1, and the requested blend time of 2 doesn't shorten
    // it.
    EXPECT_TRUE(state.flags & ANF_SHORTBLEND);
    for (int tic = 1; tic <= 4; tic++) {
        state.Update();
        EXPECT_FLOAT_EQ(static_cast<float>(tic) / 4.0f, state.deltaTime) << tic;
        EXPECT_FLOAT_EQ(state.deltaTime, state.blendFactor) << tic;
        EXPECT_EQ(0, state.frame) << tic;
        EXPECT_EQ(1, state.nextFrame) << tic;
        EXPECT_NE(nullptr, state.prevAnim) << tic;
    }
    // Tic 5 steps to frame 1, the last of the two. That ends the blend and, as ANF_LOOP is not
    // set, the animation as well.
    state.Update();
    EXPECT_EQ(nullptr, state.prevAnim);
    EXPECT_FALSE(state.Blending());
    EXPECT_EQ(1, state.frame);
    EXPECT_TRUE(state.Stopped());
}

TEST_F(AnimState, NoInterruptHoldsOffBlendsUntilTheAnimationEnds) {
    state.Set(1, 1.0f, ANF_NOINTERRUPT);
    state.Blend(2, 1.0f, 4.0f, 0);
    EXPECT_EQ(1, state.PlayingID());
    for (int tic = 0; tic < 10; tic++) {
        state.Update();
    }
    ASSERT_TRUE(state.Stopped());
    // The stop clears the flag by itself; if it stayed set, the second Blend would be held off
    // like the first.
    EXPECT_FALSE(state.flags & ANF_NOINTERRUPT);
    state.Blend(2, 1.0f, 4.0f, 0);
    EXPECT_EQ(2, state.PlayingID());
    EXPECT_TRUE(state.Blending());
}

TEST_F(AnimState, BlendIntoThePlayingAnimation) {
    state.Set(2, 1.0f, ANF_LOOP);
    // Four tics lead to frame 3, which is also this animation's restart frame. Both sides of the
    // blend below therefore begin at 3: prevFrame from the current pose, frame from the restart.
    for (int tic = 0; tic < 4; tic++) {
        state.Update();
    }
    // Other flags: it restarts at its restart frame and blends from the current pose.
    state.Blend(2, 1.0f, 1.0f, ANF_LOOP | ANF_ROOTMOTION);
    EXPECT_EQ(3, state.frame);
    EXPECT_EQ(3, state.prevFrame);
    for (int tic = 0; tic < 3; tic++) {
        state.Update();
    }
    ASSERT_FALSE(state.Blending());
    const int frame = state.frame;
    // The same request once the blend is over: nothing restarts.
    state.Blend(2, 1.0f, 1.0f, ANF_LOOP | ANF_ROOTMOTION);
    EXPECT_EQ(frame, state.frame);
    EXPECT_FALSE(state.Blending());
}

TEST_F(AnimState, GameSpeedSlowsActorsButNotThePlayersBody) {
    zanPuppet body;
    GiveBlock(body, &block);
    zanAnimState bodyState;
    bodyState.owner = &body;
    zanAnimState slow;
    slow.owner = &actor;
    zanTest::SlowGame spiritMode(zanGame::cLocal, 0.2f);
    // Declared after spiritMode, so it is destroyed first, while the object it put in place still
    // exists.
    zanTest::ServiceSwap<zanGameInterface> swap(zanGame::cLocal, &spiritMode);
    // The owner decides the speed: a plain actor follows the game's 0.2, a zanPuppet keeps 1.
    EXPECT_FLOAT_EQ(0.2f, state.GetGameSpeed());
    EXPECT_FLOAT_EQ(1.0f, bodyState.GetGameSpeed());
    // At a fifth of the speed, frame time 1 walks as frame time 5 does at full speed.
    state.Set(1, 1.0f, ANF_LOOP);
    bodyState.Set(1, 5.0f, ANF_LOOP);
    slow.Set(1, 5.0f, ANF_LOOP);
    for (int tic = 1; tic <= 60; tic++) {
        state.Update();
        bodyState.Update();
        slow.Update();
        ASSERT_EQ(bodyState.frame, state.frame) << "tic " << tic;
        ASSERT_EQ(bodyState.deltaTime, state.deltaTime) << "tic " << tic;
    }
    // 0.04 of a frame per tic.
    EXPECT_EQ(2, slow.frame);
}

TEST_F(AnimState, NothingHangsOrDividesByZero) {
    // Frame time 0 or less holds the frame, and a root-motion owner where it stands.
    for (float frameTime : {0.0f, -2.0f}) {
        state.Set(4, 1.0f, ANF_LOOP | ANF_ROOTMOTION);
        // Two tics at normal speed come first, so that the owner has root motion to lose when the
        // frame time drops to 0 or below.
        state.Update();
        state.Update();
        state.ChangeSpeed(frameTime);
        const zanVec3 origin = actor.vOrigin;
        const int frame = state.frame;
        for (int tic = 0; tic < 100; tic++) {
            state.Update();
        }
        EXPECT_EQ(frame, state.frame) << frameTime;
        // Dividing by a frame time of zero would leave an infinity or NaN here, and it would
        // spread to the poses.
        EXPECT_TRUE(std::isfinite(state.deltaTime)) << frameTime;
        EXPECT_FLOAT_EQ(0.0f, Len(actor.vOrigin - origin)) << frameTime;
        state.Set(1, frameTime, ANF_LOOP);
        state.Update();
        EXPECT_EQ(0, state.frame) << frameTime;
    }
    state.Set(1, 1.0f, ANF_LOOP);
    state.Update();
    state.Update();
    state.ChangeSpeed(0.0f);
    const float played = state.PlayTime();
    for (int tic = 0; tic < 10; tic++) {
        state.Update();
    }
    EXPECT_EQ(1, state.frame);
    EXPECT_EQ(played, state.PlayTime());
    // A tiny frame time runs at most one cycle per tic.
    state.Set(2, 1e-30f, ANF_LOOP);
    for (int tic = 0; tic < 5; tic++) {
        state.Update();
        EXPECT_LE(0, state.frame);
        EXPECT_GT(10, state.frame);
        EXPECT_LE(state.deltaTime, 1.0f);
    }
    // No blend time: the new animation shows at once; the two-frame one too.
    for (int id : {2, 3}) {
        state.Set(1, 4.0f, ANF_LOOP);
        state.Blend(id, 4.0f, 0.0f, ANF_LOOP);
        EXPECT_FALSE(state.Blending()) << id;
        EXPECT_EQ(nullptr, state.prevAnim) << id;
        state.Update();
        EXPECT_TRUE(std::isfinite(state.blendFactor)) << id;
        EXPECT_TRUE(std::isfinite(state.deltaTime)) << id;
    }
    // An animation without frames is refused.
    state.Set(1, 4.0f, 0);
    // With no frame to show, ID 5 is turned away by Set and Blend alike, and animation 1 goes on.
    state.Set(5, 4.0f, 0);
    EXPECT_EQ(1, state.PlayingID());
    state.Blend(5, 4.0f, 4.0f, 0);
    EXPECT_EQ(1, state.PlayingID());
    EXPECT_FALSE(state.Blending());
}

TEST_F(AnimState, RootMotionMovesAndTurnsTheOwner) {
    actor.vScale = zanVec3(2.0f, 2.0f, 1.0f);
    actor.baseHeight = 10.0f;
    state.Set(4, 1.0f, ANF_LOOP | ANF_ROOTMOTION);
    state.Update();
    state.Update();
    // Frame 1 towards 2: 4 units per frame, twice the scale, 60 frames per second.
    EXPECT_NEAR(480.0f, std::fabs(state.rootMotion.y), 1e-3f);
    EXPECT_FLOAT_EQ(0.0f, state.rootMotion.x);
    EXPECT_FLOAT_EQ(23.04f + 10.0f, actor.height);
    const zanVec3 before = actor.vOrigin;
    const float yaw = actor.yaw;
    state.Update();
    // rootMotion is in units per second: 480 over a tic of 1/60 second moves the owner 8 units,
    // its 4 units per frame at twice the scale. The yaw is not scaled and turns by the plain 0.05.
    EXPECT_NEAR(8.0f, Len(actor.vOrigin - before), 1e-3f);
    EXPECT_NEAR(0.05f, std::fabs(actor.yaw - yaw), 1e-5f);

    // A stationary owner does not travel.
    actor.flags |= AF_STATIONARY;
    state.Update();
    EXPECT_FLOAT_EQ(0.0f, Len(state.rootMotion));
    // Travel is measured over the tic after the one that cleared rootMotion, so movement left from
    // before the flag doesn't count.
    const zanVec3 held = actor.vOrigin;
    state.Update();
    EXPECT_FLOAT_EQ(0.0f, Len(actor.vOrigin - held));
    actor.flags &= ~AF_STATIONARY;

    // Without joints there is no root to follow.
    state.Set(6, 1.0f, ANF_LOOP | ANF_ROOTMOTION);
    // Twelve tics run past the tenth, so the return to the restart frame is covered without a root
    // joint too.
    for (int tic = 0; tic < 12; tic++) {
        state.Update();
    }
    EXPECT_FLOAT_EQ(0.0f, Len(state.rootMotion));
}

TEST_F(AnimState, AnOwnerThatGoesWithItsAnimationIsRemovedAtTheEnd) {
    actor.flags |= AF_REMOVEONCOMPLETION | AF_TRIGGERANIMATION;
    state.Set(1, 1.0f, 0);
    // Attached after Set, because starting an animation removes the trails already there and would
    // spoil the count.
    trail_t trail;
    trail.Attach(actor);
    // Ten frames at frame time 1 stop on the tenth tic, so after nine the actor and its trail must
    // still be untouched.
    for (int tic = 0; tic < 9; tic++) {
        state.Update();
    }
    EXPECT_FALSE(actor.IsStale());
    EXPECT_EQ(0, trail.removals);
    state.Update();
    EXPECT_TRUE(actor.IsStale());
    EXPECT_FALSE(actor.flags & AF_TRIGGERANIMATION);
    // The stop removes the trails, and the removal takes the render model with it.
    EXPECT_EQ(1, trail.removals);
    EXPECT_EQ(nullptr, actor.renderModel);
}

TEST_F(AnimState, PosesClampToTheLastFrame) {
    const anim_s *walk = Anim(4);
    // Frame 40 is held to 9, giving 9 * 4 = 36, and frame -3 to 0. A joint the animation lacks
    // gets the identity rotation, and a null animation gets a zero translation.
    EXPECT_FLOAT_EQ(36.0f, zanAnimState::GetTranslation(walk, 0, 40).y);
    EXPECT_FLOAT_EQ(0.0f, zanAnimState::GetTranslation(walk, 0, -3).y);
    EXPECT_FLOAT_EQ(1.0f, zanAnimState::GetRotation(walk, 5, 0).w);
    EXPECT_FLOAT_EQ(0.0f, zanAnimState::GetTranslation(nullptr, 0, 0).y);
    state.Set(4, 1.0f, 0);
    state.SetLastFrame();
    EXPECT_EQ(9, state.frame);
    // Both frames are the last one, so interpolating between them holds the final pose and doesn't
    // drift towards the restart frame.
    EXPECT_EQ(9, state.nextFrame);
    EXPECT_TRUE(state.Stopped());
}

} // namespace
