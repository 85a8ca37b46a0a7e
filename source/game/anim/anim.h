// Skeletal animation records: one loaded animation file is an animBlock_s, holding every
// animation of one model (idle, walk, attack ...) by ascending animation ID. Each anim_s keeps
// the full pose of every joint in every frame (frameSet), expanded from the file's tracks once at
// load, so that playback, root motion and the renderer sample poses by plain indexing.
//
//     const anim_s &walk = block->anims[i];
//     zanVec3 root = walk.frameSet[0][frame].translation;
//
// The blocks belong to the animation manager (zanGame::cAnimManager), which reads and writes
// the file format (game/anim/animFile.cpp). Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/zstring.h"
#include "math/quat.h"
#include "math/vector.h"

#include <cstdint>

struct joint_s {
    zanVec3 translation;
    zanQuat rotation;
};

struct frameAction_t {
    int32_t frame; // 1-based
    int32_t type;
    float args[4];
};

struct anim_s {
    uint32_t numFrames = 0;
    uint32_t numTrackPairs = 0;
    uint32_t numActions = 0;
    uint32_t numTranslations = 0;
    uint32_t numRotations = 0;
    zanArray<joint_s> initial;            // the base pose, one entry per joint
    zanArray<zanArray<joint_s>> frameSet; // per joint, one pose per frame
    uint32_t numJoints = 0;
    int32_t restartFrame = 0; // within [0, numFrames - 1] once loaded
    zanArray<float> frameYaw; // one yaw per frame
    zanArray<frameAction_t> actions;
    int32_t animID = 0;
    int32_t loopExtra = 0; // kept only to be written again
};

struct animBlock_s {
    zanArray<anim_s> anims;    // file order, ascending animID
    zanArray<int32_t> animIDs; // animIDs[i] is anims[i].animID
    bool loaded = false;
    zanStr name;
};
