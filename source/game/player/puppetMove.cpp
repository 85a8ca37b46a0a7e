// The body's land movement: walking, jumping and climbing, with the steps they share (turning,
// the acceleration model, taking off and landing, the view's tilt along the ground, the push off
// sloped ceilings and the cliff probe that tilts the view on a wall). One call of a mode function
// is one tic; each ends by moving the body through the collision model, which calls OnCollide back
// on a hit.
#include "game/player/puppet.h"

#include "game/base/playView.h"
#include "game/player/pWeapon.h"
#include "game/player/playerLocal.h"
#include "game/player/playerSettings.h"
#include "game/player/puppetInput.h"
#include "math/angle.h"
#include "math/random.h"
#include "math/zmath.h"

namespace {

using zanPuppetInput::Centred;
using zanPuppetInput::DEAD_BAND;
using zanPuppetInput::Held;
using zanPuppetInput::TurnBobOn;
using zanPuppetInput::Wrapped;

constexpr float STRAFE_ROLL = 0.0835f;
constexpr float STRAFE_ROLL_RATE = 0.05f;
constexpr float STRAFE_ROLL_DECAY = 0.1f;
constexpr float TURN_BOB_ROLL = 0.6f;
constexpr float ROLL_LIMIT = 0.15f;
constexpr float ROLL_LIMIT_UNDERWATER = 0.5f;
constexpr float PITCH_LIMIT = 90.0f * zanMath::rad;
constexpr float LOUD_STEP_SPEED = 4.0f;

constexpr float JUMP_REFUSED_FALL = -12.8f;
constexpr float JUMP_TARGET = 17.07008f;
constexpr float JUMP_RATE = 0.125f;
constexpr float JUMP_CAP = 8.7552f;
constexpr float JUMP_PITCH = 14.336f; // degrees
constexpr float JUMP_PITCH_RATE = 0.035f;
constexpr float JUMP_PITCH_DECAY = 0.08f;

constexpr float LANDING_DROP = 2.048f;
constexpr float HARD_LANDING = -7.68f;
constexpr float VERY_HARD_LANDING = -30.72f;

constexpr float GROUND_TRACK_MIN = 6.0f * zanMath::rad;
constexpr float GROUND_TRACK_FACTOR = 0.75f;
constexpr float GROUND_TRACK_RATE = 0.03125f;
constexpr float STEEP_SLOPE_CLAMP = 0.436f;
constexpr int WADE_PERIOD = 64;
constexpr float CRAWL_FACTOR = 0.25f;

constexpr float CLIMB_SPEED_FACTOR = 1.024f;
constexpr float CLIMB_PULL_START = 6.0f;
constexpr float CLIMB_PULL_STEP = 0.25f;
constexpr float CLIMB_PULL_SWAY = 8.0f;
constexpr float CLIMB_PULL_END = 11.0f;
constexpr float LADDER_PULL = 8.192f;
constexpr float LADDER_PULL_DIVISOR = 16.0f;
constexpr float WALL_PULL = 14.336f;
constexpr float WALL_PULL_DIVISOR = 24.0f;
constexpr float LADDER_DECAY_DIVISOR = 16.0f;
constexpr float WALL_DECAY_DIVISOR = 8.0f;
constexpr float CLIMB_ROLL_NUDGE = 2.0f * zanMath::rad;
constexpr float CLIMB_PITCH_NUDGE = 3.0f * zanMath::rad;
constexpr float CLIMB_YAW_WINDOW = 0.7f;
constexpr float WALL_JUMP_SPEED = 2.944f;
constexpr float CLIFF_PROBE = 307.2f;
constexpr float CLIFF_NEAR = 61.44f;
constexpr float CLIFF_FAR = 184.32f;

constexpr float SLOPED_CEILING_LOW = -0.925f;
constexpr float SLOPED_CEILING_HIGH = -0.5f;
constexpr float CEILING_PUSH = 0.15f;

constexpr uint32_t CLIP_WALK = CF_CLIPEDGES | CF_DROPOFF | CF_COLLIDEFLOORS | CF_ALLOWCLIMB | CF_ALLOWCRAWL |
                               CF_NOSLOPESTEP | CF_COLLIDEHEIGHT | CF_GREASESLIDEOBJECTS |
                               CF_ALLOWRESTRICTEDAREAS | CF_USEBRIDGES;
constexpr uint32_t CLIP_JUMP = CLIP_WALK & ~(CF_ALLOWCRAWL | CF_NOSLOPESTEP);
constexpr uint32_t CLIP_CLIMB = CF_CLIPEDGES | CF_DROPOFF | CF_ALLOWRESTRICTEDAREAS;
constexpr uint32_t CLIP_CLIFF_PROBE = CF_CLIPEDGES | CF_IGNOREBLOCKERS | CF_DROPOFF | CF_NOCLIPSTATICS |
                                      CF_NOCLIPACTORS | CF_ALLOWCLIMB | CF_NOCOLLIDEFUNC |
                                      CF_ALLOWRESTRICTEDAREAS;

// The sound shaders are named once, not built into a string on each play.
const zanStr &JumpSound() {
    static const zanStr name("sounds/shaders/generic_21_vantor_jump.zsnd");
    return name;
}

// Climbing ends: the weapon put away for it comes back.
void RaiseWeapon(zanPlayerLocal *player) {
    if (zanPlayerWeapon *weapon = zanPlayerWeapon::CurrentOf(player)) {
        weapon->Raise();
    }
}

uint32_t SectorFlags(const sector_t *s) {
    return uint32_t(uint16_t(s->flags));
}

// Gravity pulls a body off the ground, and also on a steep floor.
bool IsSteep(const sector_t *s) {
    if (s == nullptr) {
        return false;
    }
    if (SectorFlags(s) & AAF_SLOPETEST) {
        return s->floorPlane.c <= 0.5f;
    }
    return (SectorFlags(s) & AAF_CLIFF) != 0;
}

bool IsClimbable(const sector_t *s) {
    return s != nullptr && (SectorFlags(s) & AAF_CLIMB) && s->floorPlane.c <= 0.5f;
}

bool InLadderArea(const sector_t *s) {
    return s != nullptr && (s->area->flags & AAF_LADDER);
}

bool HeadBobOn() {
    return zanPlayerSettings::cvarHeadBob.GetBool();
}

bool GroundTrackOn() {
    return zanPlayerSettings::cvarViewGroundTrack.GetBool();
}

} // namespace

bool zanPuppet::FacesInto(const zanPlane &floor) const {
    return -(zanMath::Cos(yaw) * floor.b) - zanMath::Sin(yaw) * floor.a >= 0.0f;
}

bool zanPuppet::FacesClimbableWall(const sector_t *wall) const {
    return IsClimbable(wall) && FacesInto(wall->floorPlane);
}

void zanPuppet::Accelerate(int axis, float speed, float accel) {
    const float target = speed * friction;
    if (accel > 1.0f) {
        moveSpeed[axis] = target;
    } else {
        moveSpeed[axis] += (target - moveSpeed[axis]) * accel;
    }
}

void zanPuppet::Deaccelerate(int axis, float deaccel) {
    if (deaccel > 1.0f) {
        moveSpeed[axis] = 0.0f;
    } else {
        moveSpeed[axis] += (0.0f - moveSpeed[axis]) * deaccel;
    }
}

void zanPuppet::UpdateTurning(zanPlayerCmdLocal *cmd) {
    const bool underwater = moveMode == PMM_UNDERWATER;
    const float m = underwater ? 0.5f : 1.0f;
    // A script can write any yaw, pitch or roll: Normalize wraps huge values by a remainder and
    // turns infinities and NaN into 0.
    yaw = Wrapped(yaw + Wrapped(cmd->turnYaw * m));
    pitch = Wrapped(pitch + Wrapped(cmd->turnPitch * m));
    if (TurnBobOn()) {
        roll = Wrapped(roll - Wrapped(m * TURN_BOB_ROLL * cmd->turnYaw));
    }
    zanMath::Clamp(pitch, -PITCH_LIMIT, PITCH_LIMIT);
    const float rollLimit = underwater ? ROLL_LIMIT_UNDERWATER : ROLL_LIMIT;
    zanMath::Clamp(roll, -rollLimit, rollLimit);
}

void zanPuppet::GroundMovementResponse(zanPlayerCmdLocal *cmd) {
    const float s = zanMath::Sin(yaw);
    const float c = zanMath::Cos(yaw);
    const zanVec3 forward(s, c, 0.0f);
    const zanVec3 right(c, -s, 0.0f);
    const bool turnBob = TurnBobOn();

    if (!(playerFlags & PF_NOAIRFRICTION)) {
        vVelocity.x *= airFriction;
        vVelocity.y *= airFriction;
    }
    if (!Held(cmd, BC_FORWARD) && !Held(cmd, BC_BACKWARD) && Centred(cmd->joyForward)) {
        Deaccelerate(1, groundDeaccel);
    }
    if (!Held(cmd, BC_STRAFELEFT) && !Held(cmd, BC_STRAFERIGHT) && Centred(cmd->joyStrafe)) {
        Deaccelerate(0, groundDeaccel);
        strafeRoll += (0.0f - strafeRoll) * STRAFE_ROLL_DECAY;
    }

    bool footstep = false;
    if (!Centred(cmd->joyForward)) {
        const float v = cmd->joyForward;
        if (v > 0.0f) {
            Accelerate(1, v * groundForwardSpeed, groundForwardAccel);
            footstep = true;
        } else {
            // The backward speed carries its own sign, negative by default.
            Accelerate(1, -v * groundBackwardSpeed, groundBackwardAccel);
        }
    } else {
        if (Held(cmd, BC_FORWARD)) {
            Accelerate(1, groundForwardSpeed, groundForwardAccel);
            footstep = true;
        }
        // Both held: backward comes last and wins.
        if (Held(cmd, BC_BACKWARD)) {
            Accelerate(1, groundBackwardSpeed, groundBackwardAccel);
        }
    }
    if (footstep) {
        const float speed = zanMath::Sqrt(moveSpeed[0] * moveSpeed[0] + moveSpeed[1] * moveSpeed[1] +
                                          moveSpeed[2] * moveSpeed[2]);
        if (speed >= LOUD_STEP_SPEED) {
            LoudNoiseAlert();
        } else {
            QuietNoiseAlert();
        }
    }

    if (!Centred(cmd->joyStrafe)) {
        const float v = cmd->joyStrafe;
        Accelerate(0, v * groundStrafeSpeed, groundStrafeAccel);
        if (turnBob) {
            const float target = v > 0.0f ? STRAFE_ROLL : -STRAFE_ROLL;
            strafeRoll += (target - strafeRoll) * STRAFE_ROLL_RATE;
        }
    } else {
        if (Held(cmd, BC_STRAFERIGHT)) {
            Accelerate(0, groundStrafeSpeed, groundStrafeAccel);
            if (turnBob) {
                strafeRoll += (STRAFE_ROLL - strafeRoll) * STRAFE_ROLL_RATE;
            }
        }
        if (Held(cmd, BC_STRAFELEFT)) {
            Accelerate(0, -groundStrafeSpeed, groundStrafeAccel);
            if (turnBob) {
                strafeRoll += (-STRAFE_ROLL - strafeRoll) * STRAFE_ROLL_RATE;
            }
        }
    }

    vMovement = right * moveSpeed[0] + forward * moveSpeed[1] + vVelocity;
}

bool zanPuppet::TryJump(zanPlayerCmdLocal *cmd) {
    const bool held = Held(cmd, BC_JUMP);
    if ((playerFlags & (PF_HASJUMPED | PF_CRAWLING)) || !held ||
        (!OnGround() && vVelocity.z <= JUMP_REFUSED_FALL)) {
        // The jump is used up until the button is let go.
        if (!held) {
            playerFlags &= ~PF_HASJUMPED;
        }
        return false;
    }
    PlaySound(JumpSound());
    LoudNoiseAlert();
    jumpVelocity = 0.0f;
    moveMode = PMM_JUMP;
    playerFlags |= PF_JUMPING | PF_HASJUMPED;
    if (IsSteep(sector)) {
        // Off a steep slope the jump leaves along the slope's normal at half the speed.
        const float speed = 0.5f * vVelocity.Unit();
        vVelocity = sector->floorPlane.Normal() * speed;
        playerFlags |= PF_NOAIRFRICTION;
    }
    JumpMove(cmd);
    return true;
}

void zanPuppet::OnLand() {
    landingViewOffset = (vOrigin.z + vVelocity.z - floorHeight) * LANDING_DROP;
    vVelocity.z = 0.0f;
    vOrigin.z = floorHeight;
    if (landingViewOffset < HARD_LANDING) {
        moveSpeed[0] = 0.0f;
        moveSpeed[1] = 0.0f;
        moveSpeed[2] = 0.0f;
        vVelocity = zanVec3(0.0f, 0.0f, 0.0f);
        vMovement = zanVec3(0.0f, 0.0f, 0.0f);
        if (sector != nullptr && (SectorFlags(sector) & AAF_WATER)) {
            static const zanStr splash("sounds/shaders/water_splash_1.zsnd");
            PlaySound(splash);
            QuietNoiseAlert();
        } else if (landingViewOffset < VERY_HARD_LANDING) {
            static const zanStr land("sounds/shaders/generic_22_vantor_land.zsnd");
            PlaySound(land);
        }
    }
    if (landingViewOffset < -viewHeight) {
        landingViewOffset = -viewHeight;
    }
    if (moveMode == PMM_JUMP) {
        jumpVelocity = 0.0f;
        moveMode = PMM_GROUND;
    }
    playerFlags &= ~PF_NOAIRFRICTION;
}

void zanPuppet::LerpJumpPitch(bool force, float degrees, float rate) {
    if (force || HeadBobOn()) {
        jumpPitch += (degrees * zanMath::rad - jumpPitch) * rate;
    } else {
        CenterLerpJumpPitch();
    }
}

void zanPuppet::CenterLerpJumpPitch() {
    jumpPitch += (0.0f - jumpPitch) * JUMP_PITCH_DECAY;
}

void zanPuppet::JumpMove(zanPlayerCmdLocal *cmd) {
    LerpJumpPitch(false, JUMP_PITCH, JUMP_PITCH_RATE);
    UpdateTurning(cmd);
    if (!OnGround() || IsSteep(sector)) {
        vVelocity.z -= gravity;
    } else if (vVelocity.z < 0.0f) {
        OnLand();
    }
    if (playerFlags & PF_JUMPING) {
        if (!Held(cmd, BC_JUMP)) {
            // Let go early, gravity takes the last speed from here.
            playerFlags &= ~PF_JUMPING;
        } else {
            jumpVelocity += (JUMP_TARGET - jumpVelocity) * JUMP_RATE;
            if (jumpVelocity > JUMP_CAP) {
                jumpVelocity = JUMP_CAP;
                playerFlags &= ~PF_JUMPING;
            }
            vVelocity.z = jumpVelocity;
        }
    }
    vVelocity.x += ceilingPush[0];
    vVelocity.y += ceilingPush[1];
    GroundMovementResponse(cmd);
    zanGame::cCModel->MoveObject(this, CLIP_JUMP);
    if (!(zanGame::cCModel->ClipResult() & CR_CEILING)) {
        ceilingPush[0] = 0.0f;
        ceilingPush[1] = 0.0f;
    }
    if (OnGround() && vVelocity.z <= 0.01f) {
        OnLand();
    }
}

void zanPuppet::GroundMove(zanPlayerCmdLocal *cmd) {
    const bool wasOnGround = OnGround();
    if (TryJump(cmd)) {
        return;
    }
    CenterLerpJumpPitch();
    UpdateTurning(cmd);
    if (!wasOnGround || IsSteep(sector)) {
        vVelocity.z -= gravity;
    } else if (vVelocity.z < -0.01f) {
        OnLand();
    }
    GroundMovementResponse(cmd);

    if (OnGround()) {
        if (FacesClimbableWall(sector)) {
            // Onto the wall underfoot; the climb moves the body from the next tic.
            StartClimbing(sector);
            return;
        }
        if (moveSpeed[0] * moveSpeed[0] + moveSpeed[1] * moveSpeed[1] >= 1.0f) {
            if (GroundTrackOn()) {
                const float s = zanMath::Sin(yaw);
                const float c = zanMath::Cos(yaw);
                const zanVec3 behind = vOrigin - zanVec3(s, c, 0.0f);
                float slope = sector->GetSlope(vOrigin, behind);
                if (IsSteep(sector) && !FacesClimbableWall(sector)) {
                    zanMath::Clamp(slope, -STEEP_SLOPE_CLAMP, STEEP_SLOPE_CLAMP);
                }
                if (zanMath::Fabs(slope) > GROUND_TRACK_MIN) {
                    const float a = GROUND_TRACK_FACTOR * slope;
                    const zanVec3 axis(-c, s, 0.0f);
                    groundTilt = groundTilt.Slerp(zanQuat(-a, axis), GROUND_TRACK_RATE);
                    reflectTilt = reflectTilt.Slerp(zanQuat(a, axis), GROUND_TRACK_RATE);
                } else {
                    groundTilt = groundTilt.Slerp(zanQuat::identity, GROUND_TRACK_RATE);
                    reflectTilt = reflectTilt.Slerp(zanQuat::identity, GROUND_TRACK_RATE);
                }
            }
            if ((SectorFlags(sector) & AAF_WATER) && zanGame::cPlayView != nullptr &&
                zanGame::cPlayView->GameTicks() % WADE_PERIOD == 0) {
                static const zanStr splash2("sounds/shaders/water_splash_2.zsnd");
                static const zanStr splash3("sounds/shaders/water_splash_3.zsnd");
                PlaySound((zanRand::Byte() & 1) ? splash3 : splash2);
            }
        }
    }
    if (playerFlags & PF_CRAWLING) {
        vMovement *= CRAWL_FACTOR;
    }
    zanGame::cCModel->MoveObject(this, CLIP_WALK);
    // A jump can start on the tic the body lands.
    if (OnGround()) {
        TryJump(cmd);
    }
}

bool zanPuppet::OnCollide(zanCModel *model) {
    const uint32_t result = model->ClipResult();
    sector_t *contact = model->destSector;
    if ((moveMode == PMM_GROUND || moveMode == PMM_JUMP) && !(result & CR_CLAMPED) && contact != nullptr) {
        if (vOrigin.z > contact->vertex[0]->z && vOrigin.z > contact->vertex[1]->z &&
            vOrigin.z > contact->vertex[2]->z) {
            return true;
        }
        if (FacesClimbableWall(contact)) {
            StartClimbing(contact);
            // The body stops at the foot of the wall.
            model->vMovement = zanVec3(0.0f, 0.0f, 0.0f);
            return false;
        }
    }
    const float ceilingZ = sector != nullptr ? sector->ceilingPlane.c : 0.0f;
    if ((result & CR_CEILING) && ceilingZ >= SLOPED_CEILING_LOW && ceilingZ < SLOPED_CEILING_HIGH) {
        // A sloped ceiling pushes the body out from under it, down its slope.
        const zanVec3 &n = sector->ceilingPlane.Normal();
        const float speed = zanMath::Sqrt(vMovement.x * vMovement.x + vMovement.y * vMovement.y);
        const float q = CEILING_PUSH * friction;
        ceilingPush[0] -= n.x * speed * q;
        ceilingPush[1] -= n.y * speed * q;
        if (zanMath::Fabs(moveSpeed[1]) >= 0.1f) {
            vVelocity.z = 0.0f;
        } else {
            ceilingPush[0] *= friction;
            ceilingPush[1] *= friction;
        }
    } else {
        ceilingPush[0] = 0.0f;
        ceilingPush[1] = 0.0f;
    }
    return true;
}

void zanPuppet::StartClimbing(sector_t *wall) {
    if ((playerFlags & PF_NOCLIP) || wall == nullptr) {
        return;
    }
    moveMode = PMM_CLIMB;
    playerFlags |= PF_CLIMBTHRUST;
    climbSpeed = wall->floorPlane.c * CLIMB_SPEED_FACTOR;
    climbThrustTime = CLIMB_PULL_START;
    climbRollSway = 0.0f;
    climbPitchSway = 0.0f;
    if (zanPlayerWeapon *weapon = zanPlayerWeapon::CurrentOf(Player())) {
        weapon->Holdster();
    }
}

void zanPuppet::StopClimbing() {
    moveMode = PMM_GROUND;
    playerFlags &= ~PF_CLIMBTHRUST;
    jumpPitch = 0.0f;
    climbSpeed = 0.0f;
    climbThrustTime = 0.0f;
    climbRollSway = 0.0f;
    climbPitchSway = 0.0f;
    climbPitchNudge = 0.0f;
    climbRollNudge = 0.0f;
    climbPitch = 0.0f;
    bClimbStep = false;
}

float zanPuppet::GetCliffDistance(float distance) {
    if (sector == nullptr) {
        return distance;
    }
    const zanVec3 savedOrigin = vOrigin;
    const zanVec3 savedMovement = vMovement;
    const float savedFloor = floorHeight;
    sector_t *savedSector = sector;
    const zanVec3 &n = sector->floorPlane.Normal();
    vMovement = zanVec3(n.x * distance, n.y * distance, 0.0f);
    const bool ok = zanGame::cCModel->MoveObject(this, CLIP_CLIFF_PROBE);
    const sector_t *reached = sector;
    const float x = vOrigin.x;
    const float y = vOrigin.y;
    vOrigin = savedOrigin;
    vMovement = savedMovement;
    floorHeight = savedFloor;
    SetSector(savedSector);
    if (!ok || reached == nullptr) {
        return distance;
    }
    return zanVec3(vOrigin.x - x, vOrigin.y - y, vOrigin.z - reached->FloorHeightAt(x, y)).Unit();
}

void zanPuppet::ClimbMove(zanPlayerCmdLocal *cmd) {
    moveSpeed[0] = 0.0f;
    moveSpeed[1] = 0.0f;
    moveSpeed[2] = 0.0f;
    vVelocity = zanVec3(0.0f, 0.0f, 0.0f);
    vMovement = zanVec3(0.0f, 0.0f, 0.0f);
    if (sector == nullptr) {
        return;
    }

    // The view looks up the wall, less as its top comes near.
    if (SectorFlags(sector) & AAF_CLIMB) {
        const float out = GetCliffDistance(CLIFF_PROBE);
        const float in = GetCliffDistance(-CLIFF_PROBE);
        if (out >= 0.0f && in >= 0.0f) {
            float degrees = 90.0f;
            if (out <= CLIFF_NEAR) {
                degrees = out / CLIFF_NEAR * 90.0f;
            } else if (in <= CLIFF_FAR) {
                degrees = (CLIFF_FAR - in) * -50.0f / CLIFF_FAR + in / CLIFF_FAR * 90.0f;
            }
            LerpJumpPitch(true, -degrees, 0.05f);
        }
    }

    const zanPlane wall = sector->floorPlane;
    vOrigin -= wall.Normal() * wall.Distance(vOrigin);
    yaw = Wrapped(yaw + Wrapped(cmd->turnYaw));
    pitch = Wrapped(pitch + (0.0f - pitch) * 0.05f);

    bool leftWall = false;
    if ((playerFlags & PF_CLIMBTHRUST) && (!(SectorFlags(sector) & AAF_CLIMB) || !IsSteep(sector))) {
        // Over the top or off the wall in the middle of a pull: walking again from this tic.
        moveMode = PMM_GROUND;
        playerFlags &= ~PF_CLIMBTHRUST;
        climbSpeed = 0.0f;
        RaiseWeapon(Player());
        leftWall = true;
    }
    if (!leftWall) {
        // The yaw stays within the window around facing the wall.
        const float w = (wall.a != 0.0f || wall.b != 0.0f) ? zanMath::ATan2(wall.a, wall.b) : 0.0f;
        const float diff = zanAngle(yaw).Diff(w + zanMath::pi);
        if (diff >= CLIMB_YAW_WINDOW) {
            yaw -= Wrapped(diff - CLIMB_YAW_WINDOW);
        } else if (diff <= -CLIMB_YAW_WINDOW) {
            yaw -= Wrapped(diff + CLIMB_YAW_WINDOW);
        }
        yaw = Wrapped(yaw);

        if (Held(cmd, BC_JUMP)) {
            PlaySound(JumpSound());
            LoudNoiseAlert();
            moveMode = PMM_JUMP;
            playerFlags |= PF_JUMPING | PF_HASJUMPED | PF_NOAIRFRICTION;
            vVelocity = zanVec3(zanMath::Sin(yaw + zanMath::pi) * WALL_JUMP_SPEED,
                                zanMath::Cos(yaw + zanMath::pi) * WALL_JUMP_SPEED, 0.0f);
            RaiseWeapon(Player());
            JumpMove(cmd);
            return;
        }
    }

    const bool ladder = InLadderArea(sector);
    if (playerFlags & PF_CLIMBTHRUST) {
        climbThrustTime += CLIMB_PULL_STEP;
        if (climbThrustTime < CLIMB_PULL_SWAY) {
            if (ladder) {
                climbSpeed += (LADDER_PULL - climbSpeed) / LADDER_PULL_DIVISOR;
            } else {
                climbSpeed += (WALL_PULL - climbSpeed) / WALL_PULL_DIVISOR;
            }
        } else {
            if (bClimbStep) {
                climbRollNudge = bClimbAltHand ? -CLIMB_ROLL_NUDGE : CLIMB_ROLL_NUDGE;
                climbPitchNudge = CLIMB_PITCH_NUDGE;
                bClimbStep = false;
            }
            if (climbThrustTime >= CLIMB_PULL_END) {
                playerFlags &= ~PF_CLIMBTHRUST;
                climbThrustTime = 0.0f;
            }
        }
    }

    climbRollNudge += (0.0f - climbRollNudge) * 0.0625f;
    climbRollSway += (climbRollNudge - climbRollSway) / 10.0f;
    roll = Wrapped(roll + Wrapped(climbRollSway));
    climbPitchNudge += (0.0f - climbPitchNudge) / 7.0f;
    climbPitchSway += (climbPitchNudge - climbPitchSway) * 0.25f;
    climbPitch += climbPitchSway;

    climbSpeed += (0.0f - climbSpeed) / (ladder ? LADDER_DECAY_DIVISOR : WALL_DECAY_DIVISOR);

    if (FacesInto(wall)) {
        if ((cmd->joyForward > DEAD_BAND || Held(cmd, BC_FORWARD)) && !(playerFlags & PF_CLIMBTHRUST)) {
            playerFlags |= PF_CLIMBTHRUST;
            climbSpeed = 0.0f;
            bClimbStep = true;
            if (climbThrustTime <= 0.0f) {
                static const zanStr climb1("sounds/shaders/generic_23_vantor_climb_1.zsnd");
                static const zanStr climb2("sounds/shaders/generic_24_vantor_climb_2.zsnd");
                PlaySound(bClimbAltHand ? climb2 : climb1);
            }
            bClimbAltHand = !bClimbAltHand;
        }
        // Into the wall; the collision model carries the body up the steep floor.
        const zanVec3 forward(zanMath::Sin(yaw), zanMath::Cos(yaw), 0.0f);
        vMovement = forward * (zanMath::Fabs(wall.c) * 0.75f * climbSpeed);
        zanGame::cCModel->MoveObject(this, CLIP_CLIMB);
    }
}
