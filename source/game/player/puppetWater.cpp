// The body's movement away from solid ground: swimming at the surface, diving with its air supply
// and drowning, floating in an anti-gravity volume, the fly and noclip cheats and the death
// movements, and the water transitions that switch between them and hand the weapon over. One
// call of a mode function is one tic; the shared steps (turning, the acceleration model, the
// jump) are the land movement's (puppetMove.cpp).
#include "game/player/puppet.h"

#include "game/base/gameInterface.h"
#include "game/player/playerLocal.h"
#include "game/player/playerSettings.h"
#include "game/player/puppetInput.h"
#include "game/player/puppetLocal.h"
#include "math/angle.h"
#include "math/random.h"
#include "math/zmath.h"

namespace {

using zanPuppetLocal::Movement;
using zanPuppetLocal::ViewOffsets;

using zanPlayerSettings::TurnBobOn;
using zanPuppetInput::Centred;
using zanPuppetInput::Held;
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
zanVec3 Forward(const puppetMotion_t &motion) {
    return zanVec3(0.0f, 1.0f, 0.0f) * motion.qRotation;
}

zanVec3 Right(const puppetMotion_t &motion) {
    return zanVec3(1.0f, 0.0f, 0.0f) * motion.qRotation;
}

void LevelTilts(puppetPmove_t &pm) {
    pm.view.groundTilt = pm.view.groundTilt.Slerp(zanQuat::identity, TILT_RATE);
    pm.view.reflectTilt = pm.view.reflectTilt.Slerp(zanQuat::identity, TILT_RATE);
}

void EaseDamping(puppetPmove_t &pm) {
    puppetMotion_t &motion = pm.motion;
    pm.move.verticalDamping += (motion.friction - pm.move.verticalDamping) * DAMPING_RATE;
}

void MakeSwimmingSounds(puppetPmove_t &pm) {
    if (pm.move.swimSoundTime > 0.0f) {
        return;
    }
    if (pm.move.moveMode == PMM_UNDERWATER) {
        pm.probes.PlaySound(Sounds().underwaterSwim);
        pm.move.swimSoundTime = SWIM_SOUND_UNDERWATER;
    } else if (pm.move.moveMode == PMM_SWIM) {
        pm.probes.PlaySound(Sounds().swim);
        pm.move.swimSoundTime =
            static_cast<float>(zanRand::Max(10)) * SWIM_SOUND_SURFACE_STEP + SWIM_SOUND_SURFACE;
    }
}

// The command as speeds along the body's axes in water and anti-gravity; ends with the move in
// vMovement. No noise events: the enemies do not hear a swimmer.
void SwimMovementResponse(puppetPmove_t &pm) {
    puppetMotion_t &motion = pm.motion;
    const zanVec3 forward = Forward(motion);
    const zanVec3 right = Right(motion);
    const bool turnBob = TurnBobOn();
    const bool underwater = pm.move.moveMode == PMM_UNDERWATER;
    const bool antiGravity = pm.move.moveMode == PMM_ANTIGRAVITY;

    motion.vVelocity.x *= motion.waterFriction;
    motion.vVelocity.y *= motion.waterFriction;
    motion.vVelocity.z *= pm.move.verticalDamping;
    if (underwater) {
        motion.vVelocity.z -= pm.move.sinkSpeed;
    }

    if (!Held(pm.cmd, BC_FORWARD) && !Held(pm.cmd, BC_BACKWARD) && Centred(pm.cmd.joyForward)) {
        zanPuppetMove::Deaccelerate(pm.move, 1, pm.move.swimDeaccel);
    }
    if (!Held(pm.cmd, BC_STRAFELEFT) && !Held(pm.cmd, BC_STRAFERIGHT) && Centred(pm.cmd.joyStrafe)) {
        zanPuppetMove::Deaccelerate(pm.move, 0, pm.move.swimDeaccel);
        pm.view.strafeRoll += (0.0f - pm.view.strafeRoll) * SWIM_ROLL_DECAY;
    }

    // A stroke on the first tic of forward, or again with the stick pushed far once the last
    // one has faded.
    if (!antiGravity && ((Held(pm.cmd, BC_FORWARD) && pm.cmd.ButtonHeldTime(FORWARD_ACTION) == 1) ||
                         pm.cmd.joyForward > STROKE_STICK)) {
        if (underwater) {
            if (pm.move.strokeBoost < STROKE_UNDERWATER_BELOW) {
                pm.move.strokeBoost = pm.move.swimForwardSpeed * STROKE_UNDERWATER;
                pm.probes.PlaySound(Sounds().underwaterStroke);
            }
        } else if (pm.move.strokeBoost < STROKE_SURFACE_BELOW) {
            pm.move.strokeBoost = pm.move.swimForwardSpeed * STROKE_SURFACE;
            pm.probes.PlaySound(Sounds().stroke);
        }
    }

    if (!Centred(pm.cmd.joyForward)) {
        const float v = pm.cmd.joyForward;
        if (v >= 0.0f) {
            zanPuppetMove::Accelerate(pm.move, 1, v * pm.move.swimForwardSpeed * motion.friction,
                                      pm.move.swimForwardAccel);
        } else {
            // The backward speed carries its own sign, negative by default.
            zanPuppetMove::Accelerate(pm.move, 1, -v * pm.move.swimBackwardSpeed * motion.friction,
                                      pm.move.swimBackwardAccel);
        }
        MakeSwimmingSounds(pm);
    } else {
        if (Held(pm.cmd, BC_FORWARD)) {
            zanPuppetMove::Accelerate(pm.move, 1, pm.move.swimForwardSpeed * motion.friction,
                                      pm.move.swimForwardAccel);
            MakeSwimmingSounds(pm);
        }
        if (Held(pm.cmd, BC_BACKWARD)) {
            zanPuppetMove::Accelerate(pm.move, 1, pm.move.swimBackwardSpeed * motion.friction,
                                      pm.move.swimBackwardAccel);
            MakeSwimmingSounds(pm);
        }
    }

    if (!Centred(pm.cmd.joyStrafe)) {
        const float v = pm.cmd.joyStrafe;
        zanPuppetMove::Accelerate(pm.move, 0, v * pm.move.swimStrafeSpeed * motion.friction,
                                  pm.move.swimStrafeAccel);
        if (turnBob) {
            const float target = v > 0.0f ? SWIM_ROLL : -SWIM_ROLL;
            pm.view.strafeRoll += (target - pm.view.strafeRoll) * SWIM_ROLL_RATE;
        }
        MakeSwimmingSounds(pm);
    } else {
        if (Held(pm.cmd, BC_STRAFERIGHT)) {
            zanPuppetMove::Accelerate(pm.move, 0, pm.move.swimStrafeSpeed * motion.friction,
                                      pm.move.swimStrafeAccel);
            if (turnBob) {
                pm.view.strafeRoll += (SWIM_ROLL - pm.view.strafeRoll) * SWIM_ROLL_RATE;
            }
            MakeSwimmingSounds(pm);
        }
        if (Held(pm.cmd, BC_STRAFELEFT)) {
            zanPuppetMove::Accelerate(pm.move, 0, -pm.move.swimStrafeSpeed * motion.friction,
                                      pm.move.swimStrafeAccel);
            if (turnBob) {
                pm.view.strafeRoll += (-SWIM_ROLL - pm.view.strafeRoll) * SWIM_ROLL_RATE;
            }
            MakeSwimmingSounds(pm);
        }
    }

    motion.vMovement = right * pm.move.moveSpeed[0] + forward * (pm.move.moveSpeed[1] + pm.move.strokeBoost);

    // Jump rises; nothing sinks but the body's own weight.
    if (underwater || antiGravity) {
        if (Held(pm.cmd, BC_JUMP)) {
            motion.playerFlags |= PF_HASJUMPED;
            zanPuppetMove::Accelerate(pm.move, 2, pm.move.swimForwardSpeed * motion.friction,
                                      pm.move.swimForwardAccel);
            if (!antiGravity) {
                MakeSwimmingSounds(pm);
            }
        } else {
            zanPuppetMove::Deaccelerate(pm.move, 2, pm.move.swimDeaccel);
        }
        motion.vMovement.z += pm.move.moveSpeed[2];
    }

    motion.vMovement += motion.vVelocity;
}

void UpdateUnderwaterOxygen(puppetPmove_t &pm) {
    pm.move.underwaterTime += zanGame::TIC_SECONDS;
    if (pm.move.underwaterTime <= AIR_LASTS) {
        return;
    }
    const int health = pm.probes.Health();
    const int damage = 150 - health >= 25 ? (150 - health) / 25 : 1;
    pm.move.underwaterTime -= zanMath::Max(DROWN_INTERVAL_MIN, static_cast<float>(health) / 100.0f);
    pm.probes.Drown(damage);
    pm.move.bDrowning = true;
}

} // namespace

void zanPuppetMove::SwimMove(puppetPmove_t &pm) {
    puppetMotion_t &motion = pm.motion;
    puppetMove_t &movement = pm.move;
    puppetView_t &viewOffsets = pm.view;
    zanPuppetView::CenterLerpJumpPitch(viewOffsets);
    zanPuppetMove::UpdateTurning(pm);
    LevelTilts(pm);
    movement.swimSoundTime -= zanGame::TIC_SECONDS;
    movement.strokeBoost += (0.0f - movement.strokeBoost) * STROKE_DECAY;

    // Out of the water: only a fresh press, so that the jump that rose to the surface does not
    // carry on out of it.
    if (!(motion.playerFlags & PF_HASJUMPED) && Held(pm.cmd, BC_JUMP)) {
        pm.probes.PlaySound(Sounds().jump);
        pm.probes.NoiseAlert(true);
        movement.moveMode = PMM_JUMP;
        movement.verticalDamping = 1.0f;
        movement.bFloatAtSurface = false;
        motion.playerFlags |= PF_JUMPING | PF_HASJUMPED;
        zanPuppetMove::JumpMove(pm);
        motion.vVelocity.z += JUMP_OUT_LIFT;
        return;
    }
    if (!Held(pm.cmd, BC_JUMP)) {
        motion.playerFlags &= ~PF_HASJUMPED;
    }

    // Looking down far enough lets the body leave the surface and dive.
    if (motion.pitch < SWIM_DEPTH_PITCH && movement.bFloatAtSurface && motion.sector != nullptr) {
        const float target = pm.probes.WaterHeight() - SWIM_DEPTH;
        if (pm.probes.FloorHeight() < target) {
            motion.vOrigin.z += (target - motion.vOrigin.z) * SWIM_DEPTH_RATE;
        }
    }

    SwimMovementResponse(pm);
    pm.probes.MoveObject(CLIP_SWIM);
}

void zanPuppetMove::UnderWaterMove(puppetPmove_t &pm) {
    puppetMotion_t &motion = pm.motion;
    puppetMove_t &movement = pm.move;
    puppetView_t &viewOffsets = pm.view;
    UpdateUnderwaterOxygen(pm);
    zanPuppetView::CenterLerpJumpPitch(viewOffsets);
    zanPuppetMove::UpdateTurning(pm);
    movement.strokeBoost += (0.0f - movement.strokeBoost) * STROKE_DECAY;
    LevelTilts(pm);
    movement.swimSoundTime -= zanGame::TIC_SECONDS;

    viewOffsets.warpPhase += viewOffsets.warpRate;
    viewOffsets.warpRate += (1.0f - viewOffsets.warpRate) * WARP_EASE;

    EaseDamping(pm);
    if (movement.moveSpeed[0] * movement.moveSpeed[0] + movement.moveSpeed[1] * movement.moveSpeed[1] +
            movement.moveSpeed[2] * movement.moveSpeed[2] <=
        IDLE_SPEED_SQ) {
        movement.sinkSpeed += (SINK_TARGET - movement.sinkSpeed) / SINK_DIVISOR;
    }

    SwimMovementResponse(pm);

    // Near the floor the sinking dies away, so that the body settles instead of pressing down.
    const float h = (motion.vOrigin.z - pm.probes.FloorHeight()) * FLOOR_SINK_SCALE;
    movement.sinkSpeed += (0.0f - movement.sinkSpeed) / (h >= FLOOR_SINK_MIN ? h : FLOOR_SINK_MIN);

    pm.probes.MoveObject(CLIP_SWIM);
}

void zanPuppetMove::AntiGravityMove(puppetPmove_t &pm) {
    puppetMotion_t &motion = pm.motion;
    puppetMove_t &movement = pm.move;
    puppetView_t &viewOffsets = pm.view;
    zanPuppetView::CenterLerpJumpPitch(viewOffsets);
    zanPuppetMove::UpdateTurning(pm);
    LevelTilts(pm);

    EaseDamping(pm);
    movement.sinkSpeed += (SINK_TARGET - movement.sinkSpeed) / LIFT_DIVISOR;

    SwimMovementResponse(pm);
    // The volume lifts the body; the lift shows in the next tic's move.
    motion.vVelocity.z += movement.sinkSpeed;

    pm.probes.MoveObject(CLIP_SWIM);

    if (!zanPuppetMove::InAntiGravity(pm)) {
        movement.moveMode = PMM_GROUND;
    }
}

void zanPuppetMove::FlyMove(puppetPmove_t &pm) {
    puppetMotion_t &motion = pm.motion;
    puppetMove_t &movement = pm.move;
    motion.yaw = Wrapped(motion.yaw + Wrapped(pm.cmd.turnYaw));
    motion.pitch = Wrapped(motion.pitch + Wrapped(pm.cmd.turnPitch));
    zanMath::Clamp(motion.pitch, -PITCH_LIMIT, PITCH_LIMIT);

    const zanVec3 forward = Forward(motion);
    const zanVec3 right = Right(motion);
    motion.vVelocity *= motion.friction;

    const bool forwardHeld = Held(pm.cmd, BC_FORWARD);
    const bool backwardHeld = Held(pm.cmd, BC_BACKWARD);
    const bool rightHeld = Held(pm.cmd, BC_STRAFERIGHT);
    const bool leftHeld = Held(pm.cmd, BC_STRAFELEFT);
    if (!forwardHeld && !backwardHeld) {
        zanPuppetMove::Deaccelerate(movement, 1, FLY_DECAY);
    }
    if (!rightHeld && !leftHeld) {
        zanPuppetMove::Deaccelerate(movement, 0, FLY_DECAY);
    }
    const float speed = motion.friction * FLY_SPEED;
    if (forwardHeld) {
        zanPuppetMove::Accelerate(movement, 1, speed, FLY_RATE);
    }
    if (backwardHeld) {
        zanPuppetMove::Accelerate(movement, 1, -speed, FLY_RATE);
    }
    if (rightHeld) {
        zanPuppetMove::Accelerate(movement, 0, speed, FLY_RATE);
    }
    if (leftHeld) {
        zanPuppetMove::Accelerate(movement, 0, -speed, FLY_RATE);
    }

    motion.vMovement = motion.vVelocity + right * movement.moveSpeed[0] + forward * movement.moveSpeed[1];

    if (!(motion.playerFlags & PF_NOCLIP)) {
        pm.probes.MoveObject(CLIP_FLY);
        return;
    }
    // Through walls and floors alike: only the sector under the new place is looked up.
    motion.vOrigin += motion.vMovement;
    pm.probes.PassThrough();
}

void zanPuppetMove::FallDeathMove(puppetPmove_t &pm) {
    puppetMotion_t &motion = pm.motion;
    // The fall into a death pit goes through everything; the cinematic has the view.
    motion.vMovement = motion.vVelocity;
    motion.vOrigin += motion.vVelocity;
}

void zanPuppetMove::DeathSinkMove(puppetPmove_t &pm) {
    puppetMotion_t &motion = pm.motion;
    motion.vMovement = motion.vVelocity;
    pm.probes.MoveObject(CLIP_SWIM);
}

void zanPuppetMove::EnterWater(zanPuppet &body, int previousLevel) {
    puppetMove_t &movement = Movement(body);
    puppetView_t &viewOffsets = ViewOffsets(body);
    // Water shallower than a step is waded through; a body already in the water dives from it.
    if (previousLevel < WLT_BETWEEN && body.GetWaterHeight() - body.GetFloorHeight() < body.stepHeight) {
        return;
    }
    zanPlayerLocal *player = body.Player();

    if (movement.waterLevel == WLT_UNDER) {
        body.PlaySound(Sounds().dive);
        if (player != nullptr) {
            player->SwitchToWaterWeapon();
        }
        movement.moveMode = PMM_UNDERWATER;
        movement.bFloatAtSurface = false;
        movement.strokeBoost = 0.0f;
        viewOffsets.warpRate = DIVE_WARP_RATE;
        movement.underwaterTime = 0.0f;
        movement.bDrowning = false;
        movement.sinkSpeed = 0.0f;
        body.vVelocity.x *= 0.5f;
        body.vVelocity.y *= 0.5f;
        body.PlayerFlags() &= ~(PF_JUMPING | PF_HASJUMPED | PF_NOAIRFRICTION);
        zanPuppetMove::OnEnterWater(body);
        if ((player == nullptr || !player->bLocked) && zanGame::cLocal != nullptr) {
            zanGame::cLocal->PlayMusic(DIVE_MUSIC);
        }
        return;
    }

    if (movement.waterLevel == WLT_INVALID || movement.waterLevel == WLT_OVER) {
        // Walking, jumping and the fall into a pit carry on as they were.
        if (movement.moveMode >= PMM_CLIMB) {
            movement.moveMode = PMM_GROUND;
            body.vVelocity.z = 0.0f;
            movement.moveSpeed[2] = 0.0f;
            movement.verticalDamping = body.friction;
            movement.bFloatAtSurface = false;
        }
        return;
    }

    if (body.sector != nullptr && (body.sector->area->flags & AAF_SHALLOWWATER)) {
        return;
    }
    movement.moveMode = PMM_SWIM;
    movement.strokeBoost = 0.0f;
    if (previousLevel != WLT_UNDER) {
        return;
    }
    // Surfacing. A body that died under water and drifted up takes no breath.
    if (!(body.PlayerFlags() & PF_DEAD)) {
        body.PlaySound(movement.bDrowning ? Sounds().bigGasp : Sounds().smallGasp);
    }
    if (player != nullptr) {
        player->SwitchToLandWeapon();
    }
    body.vVelocity.z = 0.0f;
    movement.moveSpeed[2] = 0.0f;
    movement.verticalDamping = body.friction;
    movement.bFloatAtSurface = true;
    movement.underwaterTime = 0.0f;
    movement.bDrowning = false;
}

float zanPuppetMove::OxygenStatus(const puppetMove_t &move) {
    if (move.bDrowning) {
        return 0.0f;
    }
    // Above 1 (less than 55 s under water) the bar is not shown.
    return 1.0f - zanMath::Min(1.0f, (move.underwaterTime - AIR_BAR_SHOWN) / (AIR_LASTS - AIR_BAR_SHOWN));
}

float zanPuppet::GetOxygenStatus() {
    return zanPuppetMove::OxygenStatus(movement);
}
