// The player room's reach into its body: the movement and view records and the death and
// head-node fields, which the room's functions, its tests and its benchmarks read and write, and
// the movement modes, one function a mode over the body and the tic's command, which the body's
// tic calls by its mode. Only the player room includes it; the other rooms use the body's methods.
//
//     zanPuppetLocal::Movement(body).moveSpeed[1] = 0.0f;
//     zanPuppetMove::GroundMove(body, cmd);
#pragma once

#include "game/player/puppet.h"

class zanPlayerCmdLocal;
class zanRenderView;

namespace zanPuppetLocal {
inline puppetMove_t &Movement(zanPuppet &body) {
    return body.movement;
}

inline const puppetMove_t &Movement(const zanPuppet &body) {
    return body.movement;
}

inline puppetView_t &ViewOffsets(zanPuppet &body) {
    return body.viewOffsets;
}

inline const puppetView_t &ViewOffsets(const zanPuppet &body) {
    return body.viewOffsets;
}

inline bool &Dying(zanPuppet &body) {
    return body.bDying;
}

inline int32_t &ModelHeadNode(zanPuppet &body) {
    return body.modelHeadNode;
}

inline mapArea_t *LastArea(const zanPuppet &body) {
    return body.lastArea;
}
} // namespace zanPuppetLocal

// Land movement (game/player/puppetMove.cpp).
namespace zanPuppetMove {
void GroundMove(zanPuppet &body, zanPlayerCmdLocal *cmd);
void JumpMove(zanPuppet &body, zanPlayerCmdLocal *cmd);
void ClimbMove(zanPuppet &body, zanPlayerCmdLocal *cmd);
void GroundMovementResponse(zanPuppet &body, zanPlayerCmdLocal *cmd);
void UpdateTurning(zanPuppet &body, zanPlayerCmdLocal *cmd);
bool TryJump(zanPuppet &body, zanPlayerCmdLocal *cmd);
void OnLand(zanPuppet &body);
void StartClimbing(zanPuppet &body, sector_t *wall);
float GetCliffDistance(zanPuppet &body, float distance);
// Whether the sector is a climbable wall the body's yaw faces: flag 0x10, normal z <= 0.5.
bool FacesClimbableWall(const zanPuppet &body, const sector_t *wall);

// Water, anti-gravity, fly and death movement (game/player/puppetWater.cpp).
void SwimMove(zanPuppet &body, zanPlayerCmdLocal *cmd);
void UnderWaterMove(zanPuppet &body, zanPlayerCmdLocal *cmd);
void AntiGravityMove(zanPuppet &body, zanPlayerCmdLocal *cmd);
void FlyMove(zanPuppet &body, zanPlayerCmdLocal *cmd);
void FallDeathMove(zanPuppet &body, zanPlayerCmdLocal *cmd);
void DeathSinkMove(zanPuppet &body);
void EnterWater(zanPuppet &body, int previousLevel);
// The body's script hears that it went into the water (game/player/puppet.cpp).
void OnEnterWater(zanPuppet &body);
bool InAntiGravity(zanPuppet &body);
} // namespace zanPuppetMove

// The body's answers to its place and to blows (game/player/puppet.cpp).
namespace zanPuppetEvents {
// The set chosen for the body's place this tic (under water, spirit mode, the area's), null for
// none.
const reverbEffectInfo_t *ChooseReverb(zanPuppet &body);
// The script's armour callback; false when the call was refused or failed.
bool OnArmorDamage(zanPuppet &body, zanWorldObject *source, zanDict *damage, int amount);
} // namespace zanPuppetEvents

// The view's bob every tic, and the eye of a dying body, which slides into the model's head node
// at eye and turns with it (game/player/puppetView.cpp).
namespace zanPuppetView {
void UpdateBobbing(zanPuppet &body);
void SetupDeathView(zanPuppet &body, zanRenderView &view, const zanVec3 &eye);
} // namespace zanPuppetView
