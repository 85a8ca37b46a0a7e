// The body's movement away from solid ground: swimming at the surface, diving with its air supply
// and drowning, floating in an anti-gravity volume, the fly and noclip cheats and the death
// movements, and the water transitions that switch between them and hand the weapon over. One
// call of a mode function is one tic; the shared steps (turning, the acceleration model, the
// jump) are the land movement's (puppetMove.cpp).
#include "game/player/puppet.h"

#include "game/base/gameInterface.h"
#include "game/player/playerLocal.h"
#include "game/player/puppetInput.h"
#include "math/angle.h"
#include "math/random.h"
#include "math/zmath.h"

namespace {

using zanPuppetInput::Centred;
using zanPuppetInput::Held;
using zanPuppetInput::TurnBobOn;
using zanPuppetInput::Wrapped;

constexpr float SWIM_ROLL = 0.125f;
constexpr float SWIM_ROLL_RATE = 0.0125f;
constexpr float SWIM_ROLL_DECAY = 0.005f;

constexpr float STROKE_STICK = 0.9f;
constexpr float STROKE_SURFACE = 0.5f;
constexpr float STROKE_SURFACE_BELOW = 1.0f;
constexpr float STROKE_UNDERWATER = 0.6125f;
constexpr float STROKE_UNDERWATER_BELOW = 1.5f;
constexpr float STROKE_DECAY = 0.025f;

constexpr float SWIM_SOUND_UNDERWATER = 2.5f;
constexpr float SWIM_SOUND_SURFACE = 0.4f;
constexpr float SWIM_SOUND_SURFACE_STEP = 0.1f;

constexpr float SWIM_DEPTH = 40.96f;
constexpr float SWIM_DEPTH_RATE = 0.25f;
constexpr float SWIM_DEPTH_PITCH = 40.0f * zanMath::rad;
constexpr float JUMP_OUT_LIFT = 1.024f;

// The air lasts 70 s; the HUD shows the last 15 of them.
constexpr float AIR_BAR_SHOWN = 55.0f;
constexpr float AIR_LASTS = 70.0f;
constexpr float DROWN_INTERVAL_MIN = 0.6f;

constexpr float DAMPING_RATE = 0.0048666666f;
constexpr float SINK_TARGET = 0.3072f;
constexpr float SINK_DIVISOR = 6.0f;
constexpr float LIFT_DIVISOR = 3.0f;
constexpr float IDLE_SPEED_SQ = 0.01f;
constexpr float FLOOR_SINK_SCALE = 0.125f;
constexpr float FLOOR_SINK_MIN = 2.0f;

constexpr float DIVE_WARP_RATE = 50.0f;
constexpr float WARP_EASE = 0.05f;
constexpr float TILT_RATE = 0.03125f;

constexpr float FLY_SPEED = 32.0f;
constexpr float FLY_RATE = 0.125f;
constexpr float FLY_DECAY = 0.5f;
constexpr float PITCH_LIMIT = zanMath::pi / 2.0f;

constexpr int DIVE_MUSIC = 100;
// The command's held-time counter of the forward action (BC_FORWARD is bit 2).
constexpr int FORWARD_ACTION = 2;

constexpr uint32_t CLIP_SWIM = CF_CLIPEDGES | CF_DROPOFF | CF_COLLIDEFLOORS | CF_ALLOWCLIMB | CF_ALLOWCRAWL |
                               CF_NOSTEPDOWN | CF_COLLIDEHEIGHT | CF_GREASESLIDEOBJECTS |
                               CF_ALLOWRESTRICTEDAREAS | CF_USEBRIDGES;
constexpr uint32_t CLIP_FLY = CF_CLIPEDGES | CF_DROPOFF | CF_COLLIDEFLOORS | CF_NOSTEPDOWN |
                              CF_COLLIDEHEIGHT | CF_ALLOWRESTRICTEDAREAS | CF_USEBRIDGES;

// The sound shaders are named once, not built into a string on each play.
struct waterSounds_t {
    zanStr dive{"sounds/shaders/water_splash_1.zsnd"};
    zanStr stroke{"sounds/shaders/water_splash_2.zsnd"};
    zanStr swim{"sounds/shaders/water_splash_3.zsnd"};
    zanStr underwaterSwim{"sounds/shaders/underwater_swim_1.zsnd"};
    zanStr underwaterStroke{"sounds/shaders/underwater_swim_2.zsnd"};
    zanStr smallGasp{"sounds/shaders/generic_16_vantor_small_water_gasp.zsnd"};
    zanStr bigGasp{"sounds/shaders/generic_17_vantor_big_water_gasp.zsnd"};
    zanStr jump{"sounds/shaders/generic_21_vantor_jump.zsnd"};
};

const waterSounds_t &Sounds() {
    static const waterSounds_t sounds;
    return sounds;
}

// The body's forward and right axes turned with its whole rotation: pitched, they lead down or up
// with the view.
zanVec3 Forward(const zanPuppet &body) {
    return zanVec3(0.0f, 1.0f, 0.0f) * body.qRotation;
}

zanVec3 Right(const zanPuppet &body) {
    return zanVec3(1.0f, 0.0f, 0.0f) * body.qRotation;
}

void LevelTilts(zanPuppet &body) {
    body.groundTilt = body.groundTilt.Slerp(zanQuat::identity, TILT_RATE);
    body.reflectTilt = body.reflectTilt.Slerp(zanQuat::identity, TILT_RATE);
}

void EaseDamping(zanPuppet &body) {
    body.verticalDamping += (body.friction - body.verticalDamping) * DAMPING_RATE;
}

void MakeSwimmingSounds(zanPuppet &body) {
    if (body.swimSoundTime > 0.0f) {
        return;
    }
    if (body.moveMode == PMM_UNDERWATER) {
        body.PlaySound(Sounds().underwaterSwim);
        body.swimSoundTime = SWIM_SOUND_UNDERWATER;
    } else if (body.moveMode == PMM_SWIM) {
        body.PlaySound(Sounds().swim);
        body.swimSoundTime =
            static_cast<float>(zanRand::Max(10)) * SWIM_SOUND_SURFACE_STEP + SWIM_SOUND_SURFACE;
    }
}

// The command as speeds along the body's axes in water and anti-gravity; ends with the move in
// vMovement. No noise events: the enemies do not hear a swimmer.
void SwimMovementResponse(zanPuppet &body, zanPlayerCmdLocal *cmd) {
    const zanVec3 forward = Forward(body);
    const zanVec3 right = Right(body);
    const bool turnBob = TurnBobOn();
    const bool underwater = body.moveMode == PMM_UNDERWATER;
    const bool antiGravity = body.moveMode == PMM_ANTIGRAVITY;

    body.vVelocity.x *= body.waterFriction;
    body.vVelocity.y *= body.waterFriction;
    body.vVelocity.z *= body.verticalDamping;
    if (underwater) {
        body.vVelocity.z -= body.sinkSpeed;
    }

    if (!Held(cmd, BC_FORWARD) && !Held(cmd, BC_BACKWARD) && Centred(cmd->joyForward)) {
        body.Deaccelerate(1, body.swimDeaccel);
    }
    if (!Held(cmd, BC_STRAFELEFT) && !Held(cmd, BC_STRAFERIGHT) && Centred(cmd->joyStrafe)) {
        body.Deaccelerate(0, body.swimDeaccel);
        body.strafeRoll += (0.0f - body.strafeRoll) * SWIM_ROLL_DECAY;
    }

    // A stroke on the first tic of forward, or again with the stick pushed far once the last
    // one has faded.
    if (!antiGravity && ((Held(cmd, BC_FORWARD) && cmd->ButtonHeldTime(FORWARD_ACTION) == 1) ||
                         cmd->joyForward > STROKE_STICK)) {
        if (underwater) {
            if (body.strokeBoost < STROKE_UNDERWATER_BELOW) {
                body.strokeBoost = body.swimForwardSpeed * STROKE_UNDERWATER;
                body.PlaySound(Sounds().underwaterStroke);
            }
        } else if (body.strokeBoost < STROKE_SURFACE_BELOW) {
            body.strokeBoost = body.swimForwardSpeed * STROKE_SURFACE;
            body.PlaySound(Sounds().stroke);
        }
    }

    if (!Centred(cmd->joyForward)) {
        const float v = cmd->joyForward;
        if (v >= 0.0f) {
            body.Accelerate(1, v * body.swimForwardSpeed, body.swimForwardAccel);
        } else {
            // The backward speed carries its own sign, negative by default.
            body.Accelerate(1, -v * body.swimBackwardSpeed, body.swimBackwardAccel);
        }
        MakeSwimmingSounds(body);
    } else {
        if (Held(cmd, BC_FORWARD)) {
            body.Accelerate(1, body.swimForwardSpeed, body.swimForwardAccel);
            MakeSwimmingSounds(body);
        }
        if (Held(cmd, BC_BACKWARD)) {
            body.Accelerate(1, body.swimBackwardSpeed, body.swimBackwardAccel);
            MakeSwimmingSounds(body);
        }
    }

    if (!Centred(cmd->joyStrafe)) {
        const float v = cmd->joyStrafe;
        body.Accelerate(0, v * body.swimStrafeSpeed, body.swimStrafeAccel);
        if (turnBob) {
            const float target = v > 0.0f ? SWIM_ROLL : -SWIM_ROLL;
            body.strafeRoll += (target - body.strafeRoll) * SWIM_ROLL_RATE;
        }
        MakeSwimmingSounds(body);
    } else {
        if (Held(cmd, BC_STRAFERIGHT)) {
            body.Accelerate(0, body.swimStrafeSpeed, body.swimStrafeAccel);
            if (turnBob) {
                body.strafeRoll += (SWIM_ROLL - body.strafeRoll) * SWIM_ROLL_RATE;
            }
            MakeSwimmingSounds(body);
        }
        if (Held(cmd, BC_STRAFELEFT)) {
            body.Accelerate(0, -body.swimStrafeSpeed, body.swimStrafeAccel);
            if (turnBob) {
                body.strafeRoll += (-SWIM_ROLL - body.strafeRoll) * SWIM_ROLL_RATE;
            }
            MakeSwimmingSounds(body);
        }
    }

    body.vMovement = right * body.moveSpeed[0] + forward * (body.moveSpeed[1] + body.strokeBoost);

    // Jump rises; nothing sinks but the body's own weight.
    if (underwater || antiGravity) {
        if (Held(cmd, BC_JUMP)) {
            body.playerFlags |= PF_HASJUMPED;
            body.Accelerate(2, body.swimForwardSpeed, body.swimForwardAccel);
            if (!antiGravity) {
                MakeSwimmingSounds(body);
            }
        } else {
            body.Deaccelerate(2, body.swimDeaccel);
        }
        body.vMovement.z += body.moveSpeed[2];
    }

    body.vMovement += body.vVelocity;
}

void UpdateUnderwaterOxygen(zanPuppet &body) {
    body.underwaterTime += zanGame::TIC_SECONDS;
    if (body.underwaterTime <= AIR_LASTS) {
        return;
    }
    const int health = body.health;
    const int damage = 150 - health >= 25 ? (150 - health) / 25 : 1;
    body.underwaterTime -= zanMath::Max(DROWN_INTERVAL_MIN, static_cast<float>(health) / 100.0f);
    // Armour keeps no air in: the blow reaches health whatever is worn.
    zanPlayerLocal *player = body.Player();
    const int16_t armor = player != nullptr ? player->armor : 0;
    if (player != nullptr) {
        player->armor = 0;
    }
    body.InflictGenericDamage(&body, damage);
    if (player != nullptr) {
        player->armor = armor;
    }
    body.bDrowning = true;
}

} // namespace

void zanPuppet::SwimMove(zanPlayerCmdLocal *cmd) {
    CenterLerpJumpPitch();
    UpdateTurning(cmd);
    LevelTilts(*this);
    swimSoundTime -= zanGame::TIC_SECONDS;
    strokeBoost += (0.0f - strokeBoost) * STROKE_DECAY;

    // Out of the water: only a fresh press, so that the jump that rose to the surface does not
    // carry on out of it.
    if (!(playerFlags & PF_HASJUMPED) && Held(cmd, BC_JUMP)) {
        PlaySound(Sounds().jump);
        LoudNoiseAlert();
        moveMode = PMM_JUMP;
        verticalDamping = 1.0f;
        bFloatAtSurface = false;
        playerFlags |= PF_JUMPING | PF_HASJUMPED;
        JumpMove(cmd);
        vVelocity.z += JUMP_OUT_LIFT;
        return;
    }
    if (!Held(cmd, BC_JUMP)) {
        playerFlags &= ~PF_HASJUMPED;
    }

    // Looking down far enough lets the body leave the surface and dive.
    if (pitch < SWIM_DEPTH_PITCH && bFloatAtSurface && sector != nullptr) {
        const float target = GetWaterHeight() - SWIM_DEPTH;
        if (GetFloorHeight() < target) {
            vOrigin.z += (target - vOrigin.z) * SWIM_DEPTH_RATE;
        }
    }

    SwimMovementResponse(*this, cmd);
    zanGame::cCModel->MoveObject(this, CLIP_SWIM);
}

void zanPuppet::UnderWaterMove(zanPlayerCmdLocal *cmd) {
    UpdateUnderwaterOxygen(*this);
    CenterLerpJumpPitch();
    UpdateTurning(cmd);
    strokeBoost += (0.0f - strokeBoost) * STROKE_DECAY;
    LevelTilts(*this);
    swimSoundTime -= zanGame::TIC_SECONDS;

    warpPhase += warpRate;
    warpRate += (1.0f - warpRate) * WARP_EASE;

    EaseDamping(*this);
    if (moveSpeed[0] * moveSpeed[0] + moveSpeed[1] * moveSpeed[1] + moveSpeed[2] * moveSpeed[2] <=
        IDLE_SPEED_SQ) {
        sinkSpeed += (SINK_TARGET - sinkSpeed) / SINK_DIVISOR;
    }

    SwimMovementResponse(*this, cmd);

    // Near the floor the sinking dies away, so that the body settles instead of pressing down.
    const float h = (vOrigin.z - GetFloorHeight()) * FLOOR_SINK_SCALE;
    sinkSpeed += (0.0f - sinkSpeed) / (h >= FLOOR_SINK_MIN ? h : FLOOR_SINK_MIN);

    zanGame::cCModel->MoveObject(this, CLIP_SWIM);
}

void zanPuppet::AntiGravityMove(zanPlayerCmdLocal *cmd) {
    CenterLerpJumpPitch();
    UpdateTurning(cmd);
    LevelTilts(*this);

    EaseDamping(*this);
    sinkSpeed += (SINK_TARGET - sinkSpeed) / LIFT_DIVISOR;

    SwimMovementResponse(*this, cmd);
    // The volume lifts the body; the lift shows in the next tic's move.
    vVelocity.z += sinkSpeed;

    zanGame::cCModel->MoveObject(this, CLIP_SWIM);

    if (!InAntiGravity()) {
        moveMode = PMM_GROUND;
    }
}

void zanPuppet::FlyMove(zanPlayerCmdLocal *cmd) {
    yaw = Wrapped(yaw + Wrapped(cmd->turnYaw));
    pitch = Wrapped(pitch + Wrapped(cmd->turnPitch));
    zanMath::Clamp(pitch, -PITCH_LIMIT, PITCH_LIMIT);

    const zanVec3 forward = Forward(*this);
    const zanVec3 right = Right(*this);
    vVelocity *= friction;

    const bool forwardHeld = Held(cmd, BC_FORWARD);
    const bool backwardHeld = Held(cmd, BC_BACKWARD);
    const bool rightHeld = Held(cmd, BC_STRAFERIGHT);
    const bool leftHeld = Held(cmd, BC_STRAFELEFT);
    if (!forwardHeld && !backwardHeld) {
        moveSpeed[1] += (0.0f - moveSpeed[1]) * FLY_DECAY;
    }
    if (!rightHeld && !leftHeld) {
        moveSpeed[0] += (0.0f - moveSpeed[0]) * FLY_DECAY;
    }
    const float speed = friction * FLY_SPEED;
    if (forwardHeld) {
        moveSpeed[1] += (speed - moveSpeed[1]) * FLY_RATE;
    }
    if (backwardHeld) {
        moveSpeed[1] += (-speed - moveSpeed[1]) * FLY_RATE;
    }
    if (rightHeld) {
        moveSpeed[0] += (speed - moveSpeed[0]) * FLY_RATE;
    }
    if (leftHeld) {
        moveSpeed[0] += (-speed - moveSpeed[0]) * FLY_RATE;
    }

    vMovement = vVelocity + right * moveSpeed[0] + forward * moveSpeed[1];

    if (!(playerFlags & PF_NOCLIP)) {
        zanGame::cCModel->MoveObject(this, CLIP_FLY);
        return;
    }
    // Through walls and floors alike: only the sector under the new place is looked up.
    vOrigin += vMovement;
    FindSector(vOrigin);
    LinkArea();
}

void zanPuppet::FallDeathMove(zanPlayerCmdLocal *) {
    // The fall into a death pit goes through everything; the cinematic has the view.
    vMovement = vVelocity;
    vOrigin += vVelocity;
}

void zanPuppet::DeathSinkMove() {
    vMovement = vVelocity;
    zanGame::cCModel->MoveObject(this, CLIP_SWIM);
}

void zanPuppet::EnterWater(int previousLevel) {
    // Water shallower than a step is waded through; a body already in the water dives from it.
    if (previousLevel < WLT_BETWEEN && GetWaterHeight() - GetFloorHeight() < stepHeight) {
        return;
    }
    zanPlayerLocal *player = Player();

    if (waterLevel == WLT_UNDER) {
        PlaySound(Sounds().dive);
        if (player != nullptr) {
            player->SwitchToWaterWeapon();
        }
        moveMode = PMM_UNDERWATER;
        bFloatAtSurface = false;
        strokeBoost = 0.0f;
        warpRate = DIVE_WARP_RATE;
        underwaterTime = 0.0f;
        bDrowning = false;
        sinkSpeed = 0.0f;
        vVelocity.x *= 0.5f;
        vVelocity.y *= 0.5f;
        playerFlags &= ~(PF_JUMPING | PF_HASJUMPED | PF_NOAIRFRICTION);
        OnEnterWater();
        if ((player == nullptr || !player->bLocked) && zanGame::cLocal != nullptr) {
            zanGame::cLocal->PlayMusic(DIVE_MUSIC);
        }
        return;
    }

    if (waterLevel == WLT_INVALID || waterLevel == WLT_OVER) {
        // Walking, jumping and the fall into a pit carry on as they were.
        if (moveMode >= PMM_CLIMB) {
            moveMode = PMM_GROUND;
            vVelocity.z = 0.0f;
            moveSpeed[2] = 0.0f;
            verticalDamping = friction;
            bFloatAtSurface = false;
        }
        return;
    }

    if (sector != nullptr && (sector->area->flags & AAF_SHALLOWWATER)) {
        return;
    }
    moveMode = PMM_SWIM;
    strokeBoost = 0.0f;
    if (previousLevel != WLT_UNDER) {
        return;
    }
    // Surfacing. A body that died under water and drifted up takes no breath.
    if (!(playerFlags & PF_DEAD)) {
        PlaySound(bDrowning ? Sounds().bigGasp : Sounds().smallGasp);
    }
    if (player != nullptr) {
        player->SwitchToLandWeapon();
    }
    vVelocity.z = 0.0f;
    moveSpeed[2] = 0.0f;
    verticalDamping = friction;
    bFloatAtSurface = true;
    underwaterTime = 0.0f;
    bDrowning = false;
}

float zanPuppet::GetOxygenStatus() {
    if (bDrowning) {
        return 0.0f;
    }
    // Above 1 (less than 55 s under water) the bar is not shown.
    return 1.0f - zanMath::Min(1.0f, (underwaterTime - AIR_BAR_SHOWN) / (AIR_LASTS - AIR_BAR_SHOWN));
}
