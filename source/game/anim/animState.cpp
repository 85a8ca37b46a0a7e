/*
 * Plays one actor's animation and moves the actor by it. Set cuts to an animation and Blend fades
 * into one; from then on each Update stands for a tic of 1/60 second. It applies the root motion
 * and turn, advances the blend and the frame clock, runs the actions of the frames passed and
 * works out the root motion for the next Update. Playback runs from frame to nextFrame with
 * deltaTime as the fraction, while currentFrame marks how far the actions have run.
 */
#include "game/anim/animState.h"

#include "framework/log.h"
#include "game/anim/anim.h"
#include "game/anim/animOwner.h"
#include "game/base/gameInterface.h"
#include "math/angle.h"
#include "math/zmath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float ticSeconds = 1.0f / 60.0f;

int Frames(const anim_s *anim) {
    return static_cast<int>(anim->numFrames);
}

const joint_s *Pose(const anim_s *anim, int joint, int frame) {
    unsigned count = 0;
    const joint_s *poses = zanAnimState::JointPoses(anim, joint, count);
    return poses != nullptr ? &poses[zanAnimState::PoseIndex(frame, count)] : nullptr;
}

} // namespace

zanAnimActions *zanGame::cAnimActions = nullptr;

// Keeps the owner, the animation in hand and currentFrame.
void zanAnimState::Reset() {
    frame = 0;
    nextFrame = 1;
    playTime = 0.0f;
    trackTime = 0.0f;
    blendTime = 0.0f;
    restartFrame = 0;
    prevFrame = 0;
    prevNextFrame = 0;
    deltaTime = 0.0f;
    frameTime = 0.0f;
    flags = 0;
    prevFlags = 0;
    baseOffset = 0.0f;
    rootMotion = zanVec3(0.0f, 0.0f, 0.0f);
}

void zanAnimState::RemoveTrails() {
    if (owner != nullptr) {
        owner->RemoveModelTrails();
    }
}

// Halves the range down to the first entry not below animID, which needs animIDs in ascending
// order. In the IDs 1, 4, 4, 9 a search for 4 ends at index 1, the first of the duplicates.
anim_s *zanAnimState::GetAnim(int animID) const {
    animBlock_s *block = owner != nullptr ? owner->AnimBlock() : nullptr;
    if (block == nullptr) {
        return nullptr;
    }
    const unsigned count = std::min(block->animIDs.Length(), block->anims.Length());
    unsigned lo = 0;
    unsigned hi = count;
    while (lo < hi) {
        const unsigned mid = lo + (hi - lo) / 2;
        if (block->animIDs[mid] < animID) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo < count && block->animIDs[lo] == animID) {
        return &block->anims[lo];
    }
    return nullptr;
}

bool zanAnimState::IsPlaying(int animID) const {
    return anim != nullptr && anim->animID == animID && !(flags & ANF_STOPPED);
}

int zanAnimState::PlayingID() const {
    return anim != nullptr ? anim->animID : -1;
}

int zanAnimState::NumFrames() const {
    return anim != nullptr ? Frames(anim) : 0;
}

float zanAnimState::GetGameSpeed() const {
    if (owner != nullptr && owner->KeepsFullSpeed()) {
        return 1.0f;
    }
    return zanGame::GameSpeed();
}

const joint_s *zanAnimState::JointPoses(const anim_s *anim, int joint, unsigned &count) {
    count = 0;
    if (anim == nullptr || joint < 0 || static_cast<unsigned>(joint) >= anim->frameSet.Length()) {
        return nullptr;
    }
    const zanArray<joint_s> &frames = anim->frameSet[static_cast<unsigned>(joint)];
    if (frames.Length() == 0) {
        return nullptr;
    }
    count = frames.Length();
    return &frames[0];
}

zanQuat zanAnimState::GetRotation(const anim_s *anim, int joint, int frame) {
    const joint_s *pose = Pose(anim, joint, frame);
    return pose != nullptr ? pose->rotation : zanQuat();
}

zanVec3 zanAnimState::GetTranslation(const anim_s *anim, int joint, int frame) {
    const joint_s *pose = Pose(anim, joint, frame);
    return pose != nullptr ? pose->translation : zanVec3(0.0f, 0.0f, 0.0f);
}

void zanAnimState::Set(int animID, float newFrameTime, int newFlags) {
    if (owner == nullptr) {
        return;
    }
    if (const anim_s *found = GetAnim(animID)) {
        Set(found, newFrameTime, newFlags);
    }
}

// Cuts in at frame 0 without a blend, even when this animation is already playing or the current
// one has ANF_NOINTERRUPT, which Blend respects.
void zanAnimState::Set(const anim_s *newAnim, float newFrameTime, int newFlags) {
    // An animation without frames has nothing to show and nothing to step through.
    if (newAnim == nullptr || newAnim->numFrames == 0) {
        return;
    }
    deltaTime = 0.0f;
    blendTime = 0.0f;
    playTime = 0.0f;
    trackTime = 0.0f;
    frameTime = newFrameTime;
    frame = 0;
    nextFrame = 1;
    flags = newFlags;
    prevFlags = 0;
    prevFrame = 0;
    prevNextFrame = 0;
    anim = newAnim;
    prevAnim = nullptr;
    restartFrame = newAnim->restartFrame;
    currentFrame = 0;
    blendProgress = 0.0f;
    blendFactor = 0.0f;
    RemoveTrails();
}

void zanAnimState::Blend(int animID, float newFrameTime, float newBlendTime, int newFlags) {
    if (owner == nullptr) {
        return;
    }
    const anim_s *found = GetAnim(animID);
    if (found == nullptr) {
        if (const char *model = owner->ModelName()) {
            zan::cLog->DPrintf("zanAnimState::Blend: ID %i not found for %s\n", animID, model);
        }
        return;
    }
    Blend(found, newFrameTime, newBlendTime, newFlags);
}

void zanAnimState::Blend(const anim_s *newAnim, float newFrameTime, float newBlendTime, int newFlags) {
    if (newAnim == nullptr || newAnim->numFrames == 0) {
        return;
    }
    if ((flags & ANF_NOINTERRUPT) && !(flags & ANF_STOPPED)) {
        return;
    }
    // Cleared before the comparison, so that a loop with a completed cycle can still match the
    // requested flags.
    flags &= ~ANF_CYCLECOMPLETED;
    if (newAnim == anim && newFlags == flags && !(flags & ANF_STOPPED)) {
        return;
    }
    // EndCycle leaves nextFrame at restartFrame. With 20 frames and restart 5, an animation that
    // finished has nextFrame 5 and resumes at 5; one stopped at frame 9 has nextFrame 10 and
    // starts again at 0.
    bool same = newAnim == anim;
    if ((flags & ANF_STOPPED) && same) {
        flags &= ~(ANF_STOPPED | ANF_CYCLECOMPLETED);
        // Only an animation that ran to its end carries on from its restart frame.
        same = nextFrame == newAnim->restartFrame;
    }
    prevFlags = flags;
    flags = newFlags | ANF_BLEND;
    if (newAnim->numFrames <= 2) {
        flags |= ANF_SHORTBLEND;
    }
    // A blend interrupted before the new pose weighed in keeps blending from the older pose.
    if (!(prevFlags & ANF_BLEND) || (blendFactor > 0.25f && blendProgress > 0.0f)) {
        // The weight is 3p^2 - 2p^3: at progress 0.3 it is 0.216 and the older pose is kept, at
        // 0.35 it is 0.282 and the current pose becomes the one to leave. A short blend does not
        // move blendProgress, so interrupting one keeps the older pose.
        prevFrame = frame;
        prevNextFrame = nextFrame;
        prevAnim = anim;
    }
    const int start = same ? newAnim->restartFrame : 0;
    frame = start;
    nextFrame = start + 1;
    playTime = 0.0f;
    trackTime = 0.0f;
    frameTime = newFrameTime;
    blendTime = 2.0f * newBlendTime;
    deltaTime = 0.0f;
    anim = newAnim;
    restartFrame = newAnim->restartFrame;
    // One behind the start: from a start at 5, the first step to 6 runs the actions numbered 5 and
    // 6. A start at 0 runs those numbered 1.
    currentFrame = std::max(start - 1, 0);
    blendProgress = 0.0f;
    blendFactor = 0.0f;
    // A restart on the last frame leaves no frame to step to (19 of 20 would give nextFrame 20),
    // so playback begins at 0. numFrames is at least 1 here, so the subtraction cannot wrap.
    if (static_cast<uint32_t>(newAnim->restartFrame) >= newAnim->numFrames - 1) {
        frame = 0;
        nextFrame = 1;
        currentFrame = 0;
    }
    // No time to blend over: the new animation shows at once.
    if (!(blendTime > 0.0f)) {
        flags &= ~(ANF_BLEND | ANF_SHORTBLEND);
        prevAnim = nullptr;
    }
    RemoveTrails();
}

void zanAnimState::Stop() {
    // The loop flag has to go too, because Update resumes a stopped animation that still has it.
    flags &= ~ANF_LOOP;
    flags |= ANF_STOPPED;
}

void zanAnimState::SetLastFrame(bool runActions) {
    if (anim == nullptr) {
        return;
    }
    frame = Frames(anim) - 1;
    nextFrame = frame;
    flags |= ANF_STOPPED;
    if (!runActions || owner == nullptr) {
        return;
    }
    // The list of the animation in hand: an action may start another one.
    const anim_s *playing = anim;
    // All actions run, whatever their frame and even if playback already ran them.
    for (unsigned i = 0; i < playing->actions.Length(); i++) {
        RunAction(&playing->actions[i]);
    }
}

void zanAnimState::ExecuteFrameActions() {
    if (owner == nullptr || anim == nullptr || (flags & ANF_PAUSED) || anim->actions.Length() == 0 ||
        currentFrame == frame) {
        return;
    }
    // The walk keeps the list and the frame count it started with, also when an action starts
    // another animation, and never takes more steps than there are frames.
    const anim_s *playing = anim;
    const int n = Frames(playing);
    // Catches up on the frames passed since the last call. Action frames count from 1, hence j + 1
    // below: with 20 frames, going from 18 to 1 runs the actions numbered 19, 20 and 1.
    int j = currentFrame;
    for (int step = 0; step < n; step++) {
        for (unsigned i = 0; i < playing->actions.Length(); i++) {
            const frameAction_t &action = playing->actions[i];
            if (action.frame == j + 1) {
                RunAction(&action);
            }
        }
        j++;
        if (j >= n) {
            j = 0;
        }
        if (j == frame) {
            break;
        }
    }
    currentFrame = frame;
}

void zanAnimState::RunAction(const frameAction_t *action) {
    if (action != nullptr && owner != nullptr && zanGame::cAnimActions != nullptr) {
        zanGame::cAnimActions->RunAction(owner, *action);
    }
}

// Called when nextFrame passes the last frame, which frame still holds. With 10 frames and restart
// 0 the pairs run 8-9, 9-0, 0-1. Clearing deltaTime drops the rest of a large step and ends the
// loop in StepFrames.
void zanAnimState::EndCycle() {
    nextFrame = restartFrame;
    deltaTime = 0.0f;
    flags |= ANF_CYCLECOMPLETED;
    if (owner != nullptr) {
        owner->AnimBody().flags &= ~AF_TRIGGERANIMATION;
    }
    if (flags & ANF_LOOP) {
        return;
    }
    playTime = 0.0f;
    flags &= ~ANF_NOINTERRUPT;
    flags |= ANF_STOPPED;
    RemoveTrails();
    // The owner is used again after Remove, here and by the frame actions that StepFrames runs
    // next, so it has to outlive that call.
    if (owner != nullptr && (owner->AnimBody().flags & AF_REMOVEONCOMPLETION)) {
        owner->AnimObject().Remove();
        owner->MarkPersistentBit(false);
    }
}

void zanAnimState::StepFrames() {
    const int n = Frames(anim);
    // Each step moves one frame and the cycle's end clears deltaTime, so n steps reach the end of
    // the animation from anywhere: a huge deltaTime (a tiny frame time) cannot keep the tic here.
    for (int step = 0; step < n && deltaTime > 1.0f; step++) {
        deltaTime -= 1.0f;
        // In a short blend deltaTime is also the blend weight, so passing 1 means that the new
        // animation has taken over.
        if ((flags & ANF_SHORTBLEND) && (flags & ANF_BLEND)) {
            prevAnim = nullptr;
            flags &= ~(ANF_BLEND | ANF_SHORTBLEND);
        }
        frame++;
        if (frame >= n) {
            frame = restartFrame;
        }
        nextFrame++;
        if (nextFrame >= n) {
            EndCycle();
        }
        // Run after each single step, so that a tic passing several frames runs the actions of all
        // of them. An action that starts another animation clears deltaTime, which ends this loop.
        ExecuteFrameActions();
    }
    if (deltaTime > 1.0f) {
        // 3.4 keeps 0.4; infinity becomes 0, since infinity minus infinity is NaN.
        deltaTime = std::isfinite(deltaTime) ? deltaTime - std::floor(deltaTime) : 0.0f;
    }
}

void zanAnimState::Update() {
    if ((flags & ANF_LOOP) && (flags & ANF_STOPPED)) {
        flags &= ~ANF_STOPPED;
    }
    if (flags & (ANF_STOPPED | ANF_PAUSED)) {
        if ((flags & ANF_BLEND) && (flags & ANF_STOPPED)) {
            flags &= ~(ANF_BLEND | ANF_SHORTBLEND);
        }
        return;
    }
    // A frame time of 0 or less holds the animation as a pause does: no time, no root motion.
    if (anim == nullptr || anim->numFrames == 0 || !(frameTime > 0.0f)) {
        return;
    }
    const float speed = GetGameSpeed();
    trackTime = static_cast<float>(nextFrame + 1) / static_cast<float>(anim->numFrames);
    if ((flags & ANF_ROOTMOTION) && owner != nullptr) {
        // Applies the root motion left by the previous Update; the turn below uses the frame pair
        // before StepFrames moves it.
        UpdateMotion();
        UpdateRotation();
    }
    if (flags & ANF_BLEND) {
        if (!(blendTime > 0.0f)) {
            prevAnim = nullptr;
            flags &= ~(ANF_BLEND | ANF_SHORTBLEND);
        } else if (flags & ANF_SHORTBLEND) {
            deltaTime += speed / blendTime;
            blendFactor = deltaTime;
        } else {
            blendProgress += speed / blendTime;
            const float p = blendProgress;
            // Eases in and out. With blendTime 4 and speed 1 the weights are 0.156, 0.5, 0.844 and
            // 1.0; the fifth tic gives 1.25, which exceeds 1 and lets the old animation go.
            blendFactor = p > 1.0f ? p : 3.0f * p * p - 2.0f * p * p * p;
            if (blendFactor > 1.0f) {
                prevAnim = nullptr;
                flags &= ~ANF_BLEND;
            }
        }
    }
    if (!(flags & ANF_SHORTBLEND)) {
        // frameTime is in tics per frame at speed 1. At 4, the fourth tic brings deltaTime to 1.0,
        // which is not above 1; the fifth makes 1.25, steps a frame and keeps 0.25, and after that
        // every fourth tic steps.
        deltaTime += speed / frameTime;
    }
    StepFrames();
    if ((flags & ANF_ROOTMOTION) && owner != nullptr) {
        UpdateRootMotion();
    }
    playTime += ticSeconds;
}

void zanAnimState::UpdateRootMotion() {
    // The root joint carries the motion: an animation without joints has none.
    if (anim == nullptr || frame >= Frames(anim) || anim->numJoints == 0 || anim->frameSet.Length() == 0) {
        return;
    }
    const int f = std::max(frame, 0);
    const int p = std::max(f - 1, 0);
    const int n = nextFrame;
    const int q = std::max(n - 1, 0);
    zanVec3 tf = GetTranslation(anim, 0, f);
    zanVec3 tp = GetTranslation(anim, 0, p);
    zanVec3 tn = GetTranslation(anim, 0, n);
    zanVec3 tq = GetTranslation(anim, 0, q);
    if (prevAnim != nullptr && (flags & ANF_BLEND)) {
        // The old animation stays frozen at the frames where it was left. Just tf needs its z, for
        // the height below.
        const int pf = std::max(prevFrame, 0);
        const int pn = prevNextFrame;
        const zanVec3 of = GetTranslation(prevAnim, 0, pf);
        const zanVec3 op = GetTranslation(prevAnim, 0, std::max(pf - 1, 0));
        const zanVec3 on = GetTranslation(prevAnim, 0, pn);
        const zanVec3 oq = GetTranslation(prevAnim, 0, std::max(pn - 1, 0));
        auto mix = [this](zanVec3 &current, const zanVec3 &old, bool withZ) {
            current.x = old.x + (current.x - old.x) * blendFactor;
            current.y = old.y + (current.y - old.y) * blendFactor;
            if (withZ) {
                current.z = old.z + (current.z - old.z) * blendFactor;
            }
        };
        mix(tf, of, true);
        mix(tp, op, false);
        mix(tn, on, false);
        mix(tq, oq, false);
    }
    // Where a loop goes from its last frame back to the restart frame, the difference would be a
    // jump backward, so the previous root motion and height are kept.
    if (nextFrame < frame || !(frameTime > 0.0f)) {
        return;
    }
    zanWorldObject &object = owner->AnimObject();
    const actorBody_t &body = owner->AnimBody();
    const float sz = object.vScale.z;
    const float b = body.baseHeight;
    // With scale 1, the root at 50 and baseHeight 40 this is 50 - 24 = 26, and a living actor's
    // height becomes 26 + 63.04 = 89.04.
    baseOffset = std::max(0.0f, tf.z * sz - 0.6f * b);
    float h = sz * 23.04f + b;
    if (body.flags & AF_DEAD) {
        h = body.mapActor != nullptr ? body.mapActor->stepHeight : b * 0.5f;
    }
    object.height = baseOffset + h;
    if (f == n || (body.flags & (AF_STATIONARY | AF_NOMOVEMENT)) ||
        (f == restartFrame && n == restartFrame)) {
        rootMotion = zanVec3(0.0f, 0.0f, 0.0f);
        return;
    }
    // Averages the root's moves into frame and into nextFrame, then converts to units per second.
    // Root x of 0, 2 and 6 at frames 0 to 2, with frame at 1, gives (2 + 4) / 2 = 3; at frameTime
    // 4 and scale 1 that is 3 * 60 / 4 = 45.
    const float dx = ((tf.x - tp.x) + (tn.x - tq.x)) * 0.5f;
    const float dy = ((tf.y - tp.y) + (tn.y - tq.y)) * 0.5f;
    rootMotion = zanVec3(dx * object.vScale.x, dy * object.vScale.y, 0.0f) * (60.0f / frameTime);
}

// Turns the root motion by the yaw plus half a circle and cuts it to one tic: 45 units per second
// become 0.75 at speed 1. Vertical movement is overwritten with 0, and an object without a sector
// moves without collision.
void zanAnimState::UpdateMotion() {
    zanWorldObject &object = owner->AnimObject();
    const zanAngle facing(object.yaw + zanMath::pi);
    const zanVec3 turned = rootMotion * zanQuat(static_cast<float>(facing), 0.0f, 0.0f, 1.0f);
    const float scale = ticSeconds * GetGameSpeed();
    object.vMovement = zanVec3(turned.x * scale, turned.y * scale, 0.0f);
    if (object.sector != nullptr) {
        owner->MoveAndSetCollidedStatus();
    } else {
        object.vOrigin += object.vMovement;
    }
}

void zanAnimState::UpdateRotation() {
    const int count = static_cast<int>(anim->frameYaw.Length());
    if (count == 0 || !(frameTime > 0.0f)) {
        return;
    }
    const int wrapTo = (flags & ANF_LOOP) ? restartFrame : 0;
    int a = frame >= count || frame < 0 ? wrapTo : frame;
    int b = nextFrame >= count || nextFrame < 0 ? wrapTo : nextFrame;
    // When the pair wraps, both ends fall on one frame, so the turn is 0 and the actor does not
    // spin back to the restart yaw.
    if (b < a) {
        a = std::max(b, 0);
    }
    if (a >= count || b >= count) {
        return;
    }
    const float turn =
        zanAngle(anim->frameYaw[static_cast<unsigned>(a)]).Diff(anim->frameYaw[static_cast<unsigned>(b)]);
    zanWorldObject &object = owner->AnimObject();
    // Spreads the turn over the frame's tics: 0.2 radians at frameTime 4 and speed 1 adds 0.05 per
    // tic.
    float yaw = object.yaw + turn * GetGameSpeed() / frameTime;
    zanAngle::Normalize(yaw);
    object.yaw = yaw;
}

// Works without an animation in hand, whose ID then prints as -1.
void zanAnimState::PrintInfo(FILE *file) const {
    fprintf(file, "------------Anim State-------------\n");
    fprintf(file, "animID = %i\n", PlayingID());
    fprintf(file, "deltaTime = %f\n", static_cast<double>(deltaTime));
    fprintf(file, "frameTime = %f\n", static_cast<double>(frameTime));
    fprintf(file, "flags = %i\n", flags);
    fprintf(file, "prevFlags = %i\n", prevFlags);
    fprintf(file, "baseOffset = %f\n", static_cast<double>(baseOffset));
    fprintf(file, "rootMotion = %s\n", rootMotion.ToString().c_str());
    fprintf(file, "currentFrame = %i\n", currentFrame);
    fprintf(file, "playTime = %f\n", static_cast<double>(playTime));
    fprintf(file, "blendTime = %f\n", static_cast<double>(blendTime));
    fprintf(file, "trackTime = %f\n", static_cast<double>(trackTime));
    fprintf(file, "restartFrame = %i\n", restartFrame);
    fprintf(file, "owner = 0x%p\n", static_cast<const void *>(owner));
}
