// Head tracking parameters: one record per block of "defs/headTrackInfo.txt", shared by every
// actor whose definition names it (headTrackDefinition). The actor turns its head towards its
// target within these limits; the render model spreads the turn and tilt over the head nodes,
// minHeadNode to maxHeadNode, by each node's flags.
//
//     const headTrackInfo_s *info = actor->head.headTrackInfo;
//     if (info != nullptr && node >= info->minHeadNode && node <= info->maxHeadNode) {
//         const uint32_t f = info->nodeFlags[node - info->minHeadNode];   // HTF_* bits
//     }
//
// Angles are radians, eyeHeight is in world units. Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/zstring.h"
#include "renderer/sceneActors.h" // headTrackNodeFlags_e, which the scene reads too

#include <cstdint>

struct headTrackInfo_s {
    float eyeHeight = 0.0f;
    float turnOffset = 0.0f;
    float maxTurn = 0.0f;
    float maxTurnSpeed = 0.0f;
    float minLookUp = 0.0f;
    float minLookDown = 0.0f;
    float minLookSpeed = 0.0f;
    int32_t minHeadNode = 0;
    int32_t maxHeadNode = 0;
    float bigHeadScale = 0.0f;
    zanArray<uint32_t> nodeFlags; // entry n for node minHeadNode + n
    zanStr name;
};

// One actor's head tracking: the shared parameters and where its head has turned to. The target
// it follows is the actor's counted reference (HeadTrackTarget).
struct actorHeadTrack_t {
    headTrackInfo_s *headTrackInfo = nullptr; // shared by every actor of its name; null without one
    float headTrackBlend = 0.0f;              // 0 to 1
    float headTurnAngle = 0.0f;               // radians
    float headTiltAngle = 0.0f;
};
