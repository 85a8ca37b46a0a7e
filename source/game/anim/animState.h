// The animation player of one actor: it walks an animation of the owner's model over game tics,
// loops or stops it, cross-fades from the previous pose into a new animation, and with root
// motion lets the root joint's travel move the owner, the frames' yaws turn it and the root's
// height lift its collision extent. The renderer poses the model from anim/frame/nextFrame mixed
// by deltaTime and, while blending, from prevAnim/prevFrame/prevNextFrame mixed by blendFactor.
//
//     state.owner = actor;
//     state.Blend(ANIM_WALK, actor->animSpeed, 4.0f, ANF_LOOP | ANF_ROOTMOTION);
//     state.Update();   // once per game tic, from the owner's tick
//
// Animations are found by ID in the owner's model's animation block. Frame time is tics per
// frame; a frame time of 0 or less holds the animation where it is. Each frame step runs the
// frame actions of the frames it passed (an action numbered F fires on the step from F - 1 to F)
// through zanGame::cAnimActions. Main thread only.
#pragma once

#include "math/quat.h"
#include "math/vector.h"

#include <cstdint>
#include <cstdio>

class zanAnimOwner;
struct anim_s;
struct joint_s;
struct frameAction_t;

// What a frame action does to the owner (a footstep, a sound, an effect, a passage opened or
// closed, its removal, a script call) is the actors' rule, in a room above this one: the start-up
// wiring installs the actors room's runner here. While it is null, actions do nothing.
class zanAnimActions {
  public:
    virtual ~zanAnimActions() = default;
    virtual void RunAction(zanAnimOwner *owner, const frameAction_t &action) = 0;
};

namespace zanGame {
extern zanAnimActions *cAnimActions;
}

// Values shared with scripts.
enum EnumAnimStateFlags : int {
    ANF_BLEND = 1,
    ANF_LOOP = 2,
    ANF_STOPPED = 4,
    ANF_NOINTERRUPT = 8,
    ANF_ROOTMOTION = 16,
    ANF_PAUSED = 32,
    ANF_CYCLECOMPLETED = 64,
    // The blend of an animation of at most two frames runs on deltaTime.
    ANF_SHORTBLEND = 128,
};

class zanAnimState {
  public:
    void Set(int animID, float frameTime, int flags);
    void Set(const anim_s *anim, float frameTime, int flags);
    void Blend(int animID, float frameTime, float blendTime, int flags);
    void Blend(const anim_s *anim, float frameTime, float blendTime, int flags);
    // One game tic.
    void Update();
    void Reset();
    void Stop();
    void Pause() { flags |= ANF_PAUSED; }
    void Resume() { flags &= ~ANF_PAUSED; }
    void ChangeSpeed(float newFrameTime) { frameTime = newFrameTime; }
    // Puts the animation on its last frame, stopped; with runActions, every action of the
    // animation then runs once in list order, whatever its frame number.
    void SetLastFrame(bool runActions = false);
    // Runs the actions of the frames passed since the last call; Update calls it after every
    // frame step. Nothing runs without an owner or while paused.
    void ExecuteFrameActions();
    void RunAction(const frameAction_t *action);

    anim_s *GetAnim(int animID) const;
    bool CheckAnimID(int animID) const { return GetAnim(animID) != nullptr; }
    bool IsPlaying(int animID) const;
    int PlayingID() const;
    int CurrentFrame() const { return currentFrame; }
    int NumFrames() const;
    float PlayTime() const { return playTime; }
    float TrackTime() const { return trackTime; }
    bool Stopped() const { return (flags & ANF_STOPPED) != 0; }
    bool Blending() const { return (flags & ANF_BLEND) != 0; }
    bool Looping() const { return (flags & ANF_LOOP) != 0; }
    bool CycleCompleted() const { return (flags & ANF_CYCLECOMPLETED) != 0; }
    // 1 for the player's body and weapon, which keep full speed in spirit mode; else the game's.
    float GetGameSpeed() const;
    // The pose of a joint in a frame; a frame past the last is the last. Identity for a joint
    // or frame the animation does not have.
    static zanQuat GetRotation(const anim_s *anim, int joint, int frame);
    static zanVec3 GetTranslation(const anim_s *anim, int joint, int frame);
    // A joint's poses, frame 0 first, and their count, for readers of many frames of one joint
    // (with PoseIndex for the frame, as the two above); null and 0 for a joint without poses.
    static const joint_s *JointPoses(const anim_s *anim, int joint, unsigned &count);
    static unsigned PoseIndex(int frame, unsigned count) {
        return frame < 0 ? 0u
                         : (static_cast<unsigned>(frame) < count ? static_cast<unsigned>(frame) : count - 1);
    }
    void PrintInfo(FILE *file) const;

    const anim_s *anim = nullptr;
    int32_t frame = 0;
    int32_t nextFrame = 1;
    const anim_s *prevAnim = nullptr;
    int32_t prevFrame = 0;
    int32_t prevNextFrame = 0;
    float deltaTime = 0.0f;
    float frameTime = 0.0f;
    int32_t flags = 0;
    int32_t prevFlags = 0;
    float baseOffset = 0.0f;
    zanVec3 rootMotion;
    int32_t currentFrame = 0;
    float playTime = 0.0f;
    float blendTime = 0.0f;
    float blendProgress = 0.0f;
    float blendFactor = 0.0f;
    float trackTime = 0.0f;
    int32_t restartFrame = 0;
    zanAnimOwner *owner = nullptr;

  private:
    void RemoveTrails();
    // The frame steps of one tic, at most one pass through the animation.
    void StepFrames();
    void EndCycle();
    void UpdateRootMotion();
    void UpdateMotion();
    void UpdateRotation();
};
