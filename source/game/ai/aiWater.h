// The enemy in water and its teleporting: swimming toward a heading and holding a depth, corpses
// that sink or float, and the teleport machine (out, a jump beside the target or a slow non-solid
// move toward it, and the arrival) with the state it keeps.
//
//     if (zanAIWater::BusyTeleporting(ai)) { return; }  // the think waits for the teleport
//
// Main thread only.
#pragma once

#include "math/vector.h"

class zanAI;

struct aiTeleport_t {
    float teleportTime = 0.0f; // what is left of a slow teleport move
    bool bCanTeleport = false;
    bool bTeleportMove = false; // read from the definition and printed; nothing acts on it
};

namespace zanAIWater {

void SwimChase(zanAI &ai, float yaw);
void SwimLevitate(zanAI &ai);
void SinkInWater(zanAI &ai);
void FloatInWater(zanAI &ai);
bool TryTeleportOut(zanAI &ai);
bool BusyTeleporting(zanAI &ai);
void Teleporting(zanAI &ai);
bool TeleportIn(zanAI &ai);
void TeleportChase(zanAI &ai);
bool TeleportAtLocation(zanAI &ai, const zanVec3 &point);

} // namespace zanAIWater
