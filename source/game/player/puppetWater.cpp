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
zanVec3 Forward(const zanPuppet &body) {
    return zanVec3(0.0f, 1.0f, 0.0f) * body.qRotation;
}

zanVec3 Right(const zanPuppet &body) {
    return zanVec3(1.0f, 0.0f, 0.0f) * body.qRotation;
}

void LevelTilts(zanPuppet &body) {
    ViewOffsets(body).groundTilt = ViewOffsets(body).groundTilt.Slerp(zanQuat::identity, TILT_RATE);
    ViewOffsets(body).reflectTilt = ViewOffsets(body).reflectTilt.Slerp(zanQuat::identity, TILT_RATE);
}

void EaseDamping(zanPuppet &body) {
    Movement(body).verticalDamping += (body.friction - Movement(body).verticalDamping) * DAMPING_RATE;
}

void MakeSwimmingSounds(zanPuppet &body) {
    if (Movement(body).swimSoundTime > 0.0f) {
        return;
    }
    if (Movement(body).moveMode == PMM_UNDERWATER) {
        body.PlaySound(Sounds().underwaterSwim);
        Movement(body).swimSoundTime = SWIM_SOUND_UNDERWATER;
    } else if (Movement(body).moveMode == PMM_SWIM) {
        body.PlaySound(Sounds().swim);
        Movement(body).swimSoundTime =
            static_cast<float>(zanRand::Max(10)) * SWIM_SOUND_SURFACE_STEP + SWIM_SOUND_SURFACE;
    }
}

// The command as speeds along the body's axes in water and anti-gravity; ends with the move in
// vMovement. No noise events: the enemies do not hear a swimmer.
void SwimMovementResponse(zanPuppet &body, zanPlayerCmdLocal *cmd) {
    const zanVec3 forward = Forward(body);
    const zanVec3 right = Right(body);
    const bool turnBob = TurnBobOn();
    const bool underwater = Movement(body).moveMode == PMM_UNDERWATER;
    const bool antiGravity = Movement(body).moveMode == PMM_ANTIGRAVITY;

    body.vVelocity.x *= body.waterFriction;
    body.vVelocity.y *= body.waterFriction;
    body.vVelocity.z *= Movement(body).verticalDamping;
    if (underwater) {
        body.vVelocity.z -= Movement(body).sinkSpeed;
    }

    if (!Held(cmd, BC_FORWARD) && !Held(cmd, BC_BACKWARD) && Centred(cmd->joyForward)) {
        zanPuppetMove::Deaccelerate(Movement(body), 1, Movement(body).swimDeaccel);
    }
    if (!Held(cmd, BC_STRAFELEFT) && !Held(cmd, BC_STRAFERIGHT) && Centred(cmd->joyStrafe)) {
        zanPuppetMove::Deaccelerate(Movement(body), 0, Movement(body).swimDeaccel);
        ViewOffsets(body).strafeRoll += (0.0f - ViewOffsets(body).strafeRoll) * SWIM_ROLL_DECAY;
    }

    // A stroke on the first tic of forward, or again with the stick pushed far once the last
    // one has faded.
    if (!antiGravity && ((Held(cmd, BC_FORWARD) && cmd->ButtonHeldTime(FORWARD_ACTION) == 1) ||
                         cmd->joyForward > STROKE_STICK)) {
        if (underwater) {
            if (Movement(body).strokeBoost < STROKE_UNDERWATER_BELOW) {
                Movement(body).strokeBoost = Movement(body).swimForwardSpeed * STROKE_UNDERWATER;
                body.PlaySound(Sounds().underwaterStroke);
            }
        } else if (Movement(body).strokeBoost < STROKE_SURFACE_BELOW) {
            Movement(body).strokeBoost = Movement(body).swimForwardSpeed * STROKE_SURFACE;
            body.PlaySound(Sounds().stroke);
        }
    }

    if (!Centred(cmd->joyForward)) {
        const float v = cmd->joyForward;
        if (v >= 0.0f) {
            zanPuppetMove::Accelerate(Movement(body), 1, v * Movement(body).swimForwardSpeed * body.friction,
                                      Movement(body).swimForwardAccel);
        } else {
            // The backward speed carries its own sign, negative by default.
            zanPuppetMove::Accelerate(Movement(body), 1,
                                      -v * Movement(body).swimBackwardSpeed * body.friction,
                                      Movement(body).swimBackwardAccel);
        }
        MakeSwimmingSounds(body);
    } else {
        if (Held(cmd, BC_FORWARD)) {
            zanPuppetMove::Accelerate(Movement(body), 1, Movement(body).swimForwardSpeed * body.friction,
                                      Movement(body).swimForwardAccel);
            MakeSwimmingSounds(body);
        }
        if (Held(cmd, BC_BACKWARD)) {
            zanPuppetMove::Accelerate(Movement(body), 1, Movement(body).swimBackwardSpeed * body.friction,
                                      Movement(body).swimBackwardAccel);
            MakeSwimmingSounds(body);
        }
    }

    if (!Centred(cmd->joyStrafe)) {
        const float v = cmd->joyStrafe;
        zanPuppetMove::Accelerate(Movement(body), 0, v * Movement(body).swimStrafeSpeed * body.friction,
                                  Movement(body).swimStrafeAccel);
        if (turnBob) {
            const float target = v > 0.0f ? SWIM_ROLL : -SWIM_ROLL;
            ViewOffsets(body).strafeRoll += (target - ViewOffsets(body).strafeRoll) * SWIM_ROLL_RATE;
        }
        MakeSwimmingSounds(body);
    } else {
        if (Held(cmd, BC_STRAFERIGHT)) {
            zanPuppetMove::Accelerate(Movement(body), 0, Movement(body).swimStrafeSpeed * body.friction,
                                      Movement(body).swimStrafeAccel);
            if (turnBob) {
                ViewOffsets(body).strafeRoll += (SWIM_ROLL - ViewOffsets(body).strafeRoll) * SWIM_ROLL_RATE;
            }
            MakeSwimmingSounds(body);
        }
        if (Held(cmd, BC_STRAFELEFT)) {
            zanPuppetMove::Accelerate(Movement(body), 0, -Movement(body).swimStrafeSpeed * body.friction,
                                      Movement(body).swimStrafeAccel);
            if (turnBob) {
                ViewOffsets(body).strafeRoll += (-SWIM_ROLL - ViewOffsets(body).strafeRoll) * SWIM_ROLL_RATE;
            }
            MakeSwimmingSounds(body);
        }
    }

    body.vMovement = right * Movement(body).moveSpeed[0] +
                     forward * (Movement(body).moveSpeed[1] + Movement(body).strokeBoost);

    // Jump rises; nothing sinks but the body's own weight.
    if (underwater || antiGravity) {
        if (Held(cmd, BC_JUMP)) {
            body.PlayerFlags() |= PF_HASJUMPED;
            zanPuppetMove::Accelerate(Movement(body), 2, Movement(body).swimForwardSpeed * body.friction,
                                      Movement(body).swimForwardAccel);
            if (!antiGravity) {
                MakeSwimmingSounds(body);
            }
        } else {
            zanPuppetMove::Deaccelerate(Movement(body), 2, Movement(body).swimDeaccel);
        }
        body.vMovement.z += Movement(body).moveSpeed[2];
    }

    body.vMovement += body.vVelocity;
}

void UpdateUnderwaterOxygen(zanPuppet &body) {
    Movement(body).underwaterTime += zanGame::TIC_SECONDS;
    if (Movement(body).underwaterTime <= AIR_LASTS) {
        return;
    }
    const int health = body.health;
    const int damage = 150 - health >= 25 ? (150 - health) / 25 : 1;
    Movement(body).underwaterTime -= zanMath::Max(DROWN_INTERVAL_MIN, static_cast<float>(health) / 100.0f);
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
    Movement(body).bDrowning = true;
}

} // namespace

void zanPuppetMove::SwimMove(zanPuppet &body, zanPlayerCmdLocal *cmd) {
    puppetMove_t &movement = Movement(body);
    puppetView_t &viewOffsets = ViewOffsets(body);
    zanPuppetView::CenterLerpJumpPitch(viewOffsets);
    zanPuppetMove::UpdateTurning(body, cmd);
    LevelTilts(body);
    movement.swimSoundTime -= zanGame::TIC_SECONDS;
    movement.strokeBoost += (0.0f - movement.strokeBoost) * STROKE_DECAY;

    // Out of the water: only a fresh press, so that the jump that rose to the surface does not
    // carry on out of it.
    if (!(body.PlayerFlags() & PF_HASJUMPED) && Held(cmd, BC_JUMP)) {
        body.PlaySound(Sounds().jump);
        body.LoudNoiseAlert();
        movement.moveMode = PMM_JUMP;
        movement.verticalDamping = 1.0f;
        movement.bFloatAtSurface = false;
        body.PlayerFlags() |= PF_JUMPING | PF_HASJUMPED;
        zanPuppetMove::JumpMove(body, cmd);
        body.vVelocity.z += JUMP_OUT_LIFT;
        return;
    }
    if (!Held(cmd, BC_JUMP)) {
        body.PlayerFlags() &= ~PF_HASJUMPED;
    }

    // Looking down far enough lets the body leave the surface and dive.
    if (body.pitch < SWIM_DEPTH_PITCH && movement.bFloatAtSurface && body.sector != nullptr) {
        const float target = body.GetWaterHeight() - SWIM_DEPTH;
        if (body.GetFloorHeight() < target) {
            body.vOrigin.z += (target - body.vOrigin.z) * SWIM_DEPTH_RATE;
        }
    }

    SwimMovementResponse(body, cmd);
    zanGame::cCModel->MoveObject(&body, CLIP_SWIM);
}

void zanPuppetMove::UnderWaterMove(zanPuppet &body, zanPlayerCmdLocal *cmd) {
    puppetMove_t &movement = Movement(body);
    puppetView_t &viewOffsets = ViewOffsets(body);
    UpdateUnderwaterOxygen(body);
    zanPuppetView::CenterLerpJumpPitch(viewOffsets);
    zanPuppetMove::UpdateTurning(body, cmd);
    movement.strokeBoost += (0.0f - movement.strokeBoost) * STROKE_DECAY;
    LevelTilts(body);
    movement.swimSoundTime -= zanGame::TIC_SECONDS;

    viewOffsets.warpPhase += viewOffsets.warpRate;
    viewOffsets.warpRate += (1.0f - viewOffsets.warpRate) * WARP_EASE;

    EaseDamping(body);
    if (movement.moveSpeed[0] * movement.moveSpeed[0] + movement.moveSpeed[1] * movement.moveSpeed[1] +
            movement.moveSpeed[2] * movement.moveSpeed[2] <=
        IDLE_SPEED_SQ) {
        movement.sinkSpeed += (SINK_TARGET - movement.sinkSpeed) / SINK_DIVISOR;
    }

    SwimMovementResponse(body, cmd);

    // Near the floor the sinking dies away, so that the body settles instead of pressing down.
    const float h = (body.vOrigin.z - body.GetFloorHeight()) * FLOOR_SINK_SCALE;
    movement.sinkSpeed += (0.0f - movement.sinkSpeed) / (h >= FLOOR_SINK_MIN ? h : FLOOR_SINK_MIN);

    zanGame::cCModel->MoveObject(&body, CLIP_SWIM);
}

void zanPuppetMove::AntiGravityMove(zanPuppet &body, zanPlayerCmdLocal *cmd) {
    puppetMove_t &movement = Movement(body);
    puppetView_t &viewOffsets = ViewOffsets(body);
    zanPuppetView::CenterLerpJumpPitch(viewOffsets);
    zanPuppetMove::UpdateTurning(body, cmd);
    LevelTilts(body);

    EaseDamping(body);
    movement.sinkSpeed += (SINK_TARGET - movement.sinkSpeed) / LIFT_DIVISOR;

    SwimMovementResponse(body, cmd);
    // The volume lifts the body; the lift shows in the next tic's move.
    body.vVelocity.z += movement.sinkSpeed;

    zanGame::cCModel->MoveObject(&body, CLIP_SWIM);

    if (!zanPuppetMove::InAntiGravity(body)) {
        movement.moveMode = PMM_GROUND;
    }
}

void zanPuppetMove::FlyMove(zanPuppet &body, zanPlayerCmdLocal *cmd) {
    puppetMove_t &movement = Movement(body);
    body.yaw = Wrapped(body.yaw + Wrapped(cmd->turnYaw));
    body.pitch = Wrapped(body.pitch + Wrapped(cmd->turnPitch));
    zanMath::Clamp(body.pitch, -PITCH_LIMIT, PITCH_LIMIT);

    const zanVec3 forward = Forward(body);
    const zanVec3 right = Right(body);
    body.vVelocity *= body.friction;

    const bool forwardHeld = Held(cmd, BC_FORWARD);
    const bool backwardHeld = Held(cmd, BC_BACKWARD);
    const bool rightHeld = Held(cmd, BC_STRAFERIGHT);
    const bool leftHeld = Held(cmd, BC_STRAFELEFT);
    if (!forwardHeld && !backwardHeld) {
        zanPuppetMove::Deaccelerate(movement, 1, FLY_DECAY);
    }
    if (!rightHeld && !leftHeld) {
        zanPuppetMove::Deaccelerate(movement, 0, FLY_DECAY);
    }
    const float speed = body.friction * FLY_SPEED;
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

    body.vMovement = body.vVelocity + right * movement.moveSpeed[0] + forward * movement.moveSpeed[1];

    if (!(body.PlayerFlags() & PF_NOCLIP)) {
        zanGame::cCModel->MoveObject(&body, CLIP_FLY);
        return;
    }
    // Through walls and floors alike: only the sector under the new place is looked up.
    body.vOrigin += body.vMovement;
    body.FindSector(body.vOrigin);
    body.LinkArea();
}

void zanPuppetMove::FallDeathMove(zanPuppet &body, zanPlayerCmdLocal *) {
    // The fall into a death pit goes through everything; the cinematic has the view.
    body.vMovement = body.vVelocity;
    body.vOrigin += body.vVelocity;
}

void zanPuppetMove::DeathSinkMove(zanPuppet &body) {
    body.vMovement = body.vVelocity;
    zanGame::cCModel->MoveObject(&body, CLIP_SWIM);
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
