// The body's land movement: walking, jumping and climbing, with the steps they share (turning,
// the acceleration model, taking off and landing, the view's tilt along the ground, the push off
// sloped ceilings and the cliff probe that tilts the view on a wall). One call of a mode function
// is one tic over its move's record; each ends by asking the probes to move the body through the
// collision model, which calls the body's OnCollide back on a hit.
#include "game/player/puppet.h"

#include "game/player/playerLocal.h"
#include "game/player/playerSettings.h"
#include "game/player/puppetInput.h"
#include "game/player/puppetLocal.h"
#include "math/angle.h"
#include "math/random.h"
#include "math/zmath.h"

namespace {

using zanPuppetLocal::ModelHeadNode;
using zanPuppetLocal::Movement;
using zanPuppetLocal::ViewOffsets;

using zanPlayerSettings::GroundTrackOn;
using zanPlayerSettings::HeadBobOn;
using zanPlayerSettings::TurnBobOn;
using zanPuppetInput::Centred;
using zanPuppetInput::DEAD_BAND;
using zanPuppetInput::Held;
using zanPuppetInput::Wrapped;

// strafeRoll eases toward plus or minus this a twentieth of the gap per tic while strafing, and
// back to level a tenth of the gap per tic once the strafe input is released, so the lean leaves
// faster than it comes.
constexpr float STRAFE_ROLL = 0.0835f;
constexpr float STRAFE_ROLL_RATE = 0.05f;
constexpr float STRAFE_ROLL_DECAY = 0.1f;
constexpr float TURN_BOB_ROLL = 0.6f;
constexpr float ROLL_LIMIT = 0.15f;
constexpr float ROLL_LIMIT_UNDERWATER = 0.5f;
constexpr float PITCH_LIMIT = 90.0f * zanMath::rad;
constexpr float LOUD_STEP_SPEED = 4.0f;

// Compared with vVelocity.z, in units per tic: a body off the ground that falls at this rate or
// faster gets no jump, while one that has only just stepped off an edge still does.
constexpr float JUMP_REFUSED_FALL = -12.8f;
// While the button is held, jumpVelocity closes an eighth of its gap to this target each tic: from
// 0 it goes 2.13, 4.00, 5.63, 7.06, 8.31, and the sixth tic's 9.41 is cut to JUMP_CAP, which ends
// the lift. The target lies above the cap so that the cap is reached in a few tics and not merely
// approached.
constexpr float JUMP_TARGET = 17.07008f;
constexpr float JUMP_RATE = 0.125f;
constexpr float JUMP_CAP = 8.7552f;
constexpr float JUMP_PITCH = 14.336f; // degrees
constexpr float JUMP_PITCH_RATE = 0.035f;

// Scales the fall at touchdown into the view's dip. With the body level with the floor, a fall of
// 3 units per tic gives -6.144, a soft landing; HARD_LANDING is passed beyond 3.75 units per tic
// and VERY_HARD_LANDING beyond 15.
constexpr float LANDING_DROP = 2.048f;
constexpr float HARD_LANDING = -7.68f;
constexpr float VERY_HARD_LANDING = -30.72f;

constexpr float GROUND_TRACK_MIN = 6.0f * zanMath::rad;
constexpr float GROUND_TRACK_FACTOR = 0.75f;
constexpr float GROUND_TRACK_RATE = 0.03125f;
// In radians, about 25 degrees. After GROUND_TRACK_FACTOR a steep floor tilts the view by at most
// 0.327, however steep it is.
constexpr float STEEP_SLOPE_CLAMP = 0.436f;
constexpr int WADE_PERIOD = 64;
constexpr float CRAWL_FACTOR = 0.25f;

constexpr float CLIMB_SPEED_FACTOR = 1.024f;
// climbThrustTime runs in CLIMB_PULL_STEP steps and is a phase, not a count of tics. The first
// pull on a wall enters at 6 and so needs 8 tics to reach CLIMB_PULL_SWAY and 20 to end; a later
// pull enters at 0 and needs 32 and 44.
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
// Radians to either side of facing the wall squarely, about 40 degrees.
constexpr float CLIMB_YAW_WINDOW = 0.7f;
constexpr float WALL_JUMP_SPEED = 2.944f;
constexpr float CLIFF_PROBE = 307.2f;
constexpr float CLIFF_NEAR = 61.44f;
constexpr float CLIFF_FAR = 184.32f;

// Bounds on the z of the ceiling's normal, where -1 is a level ceiling. The range covers slopes
// from about 22 degrees up to, but not including, 60.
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

// The cast through uint16_t keeps a negative flag value from spreading its sign bit over the upper
// half of the result.
uint32_t SectorFlags(const sector_t *s) {
    return uint32_t(uint16_t(s->flags));
}

// Gravity pulls a body off the ground, and also on a steep floor.
bool IsSteep(const sector_t *s) {
    // No sector counts as not steep. Callers rely on this: after a true answer they may read the
    // sector's plane without a null test of their own.
    if (s == nullptr) {
        return false;
    }
    // With AAF_SLOPETEST the plane itself decides: a normal z of 0.5 or less is a slope of 60
    // degrees or more. Without it the shape is ignored and only the AAF_CLIFF mark counts.
    if (SectorFlags(s) & AAF_SLOPETEST) {
        return s->floorPlane.c <= 0.5f;
    }
    return (SectorFlags(s) & AAF_CLIFF) != 0;
}

// Both the mark and the slope are needed: a floor marked AAF_CLIMB that is gentler than 60 degrees
// is walked on, not climbed.
bool IsClimbable(const sector_t *s) {
    return s != nullptr && (SectorFlags(s) & AAF_CLIMB) && s->floorPlane.c <= 0.5f;
}

// The ladder mark is read from the sector's area, unlike the climb mark, which is the sector's
// own.
bool InLadderArea(const sector_t *s) {
    return s != nullptr && (s->area->flags & AAF_LADDER);
}

// Whether a body turned to yaw faces against the floor plane's normal (every yaw faces a level
// floor).
bool FacesInto(float yaw, const zanPlane &floor) {
    // Forward is (sin yaw, cos yaw), so this is the negated dot product of forward and the
    // normal's level part. At yaw 0 a normal with b = -1 gives 1 and is faced; one with b = 1
    // gives -1 and is not.
    return -(zanMath::Cos(yaw) * floor.b) - zanMath::Sin(yaw) * floor.a >= 0.0f;
}

} // namespace

// Closes the fraction accel of the gap to target, so speed eases in and does not overshoot for
// fractions from 0 to 1. From 0 toward 8 at 0.25 it goes 2, 3.5, 4.625. A value above 1 would
// overshoot, so it sets the target outright.
void zanPuppetMove::Accelerate(puppetMove_t &move, int axis, float target, float accel) {
    if (accel > 1.0f) {
        move.moveSpeed[axis] = target;
    } else {
        move.moveSpeed[axis] += (target - move.moveSpeed[axis]) * accel;
    }
}

// The same easing with a target of 0. The speed shrinks by a fraction per tic and keeps its sign,
// so a stop never turns into a step the other way.
void zanPuppetMove::Deaccelerate(puppetMove_t &move, int axis, float deaccel) {
    if (deaccel > 1.0f) {
        move.moveSpeed[axis] = 0.0f;
    } else {
        move.moveSpeed[axis] += (0.0f - move.moveSpeed[axis]) * deaccel;
    }
}

bool zanPuppetMove::FacesClimbableWall(float yaw, const sector_t *wall) {
    return IsClimbable(wall) && FacesInto(yaw, wall->floorPlane);
}

// Applies the command's turn to the body, at half strength under water. The limits come after the
// wrap, so that they judge the angle actually kept, and the roll is limited even when turn bob is
// off and nothing was added to it.
void zanPuppetMove::UpdateTurning(puppetPmove_t &pm) {
    puppetMotion_t &motion = pm.motion;
    puppetMove_t &movement = pm.move;
    const bool underwater = movement.moveMode == PMM_UNDERWATER;
    const float m = underwater ? 0.5f : 1.0f;
    // A script can write any yaw, pitch or roll: Normalize wraps huge values by a remainder and
    // turns infinities and NaN into 0.
    motion.yaw = Wrapped(motion.yaw + Wrapped(pm.cmd.turnYaw * m));
    motion.pitch = Wrapped(motion.pitch + Wrapped(pm.cmd.turnPitch * m));
    if (TurnBobOn()) {
        // The body leans against the sign of the turn, by 0.6 of it: a turn of 0.1 rolls by -0.06.
        motion.roll = Wrapped(motion.roll - Wrapped(m * TURN_BOB_ROLL * pm.cmd.turnYaw));
    }
    zanMath::Clamp(motion.pitch, -PITCH_LIMIT, PITCH_LIMIT);
    const float rollLimit = underwater ? ROLL_LIMIT_UNDERWATER : ROLL_LIMIT;
    zanMath::Clamp(motion.roll, -rollLimit, rollLimit);
}

// Turns the command into moveSpeed (axis 0 is right, axis 1 forward) and builds vMovement from it
// and vVelocity. It moves nothing itself: GroundMove and JumpMove call it after settling gravity
// and landing, and before MoveObject. Because both use it, steering in the air follows the same
// speeds and accelerations as on the ground.
void zanPuppetMove::GroundMovementResponse(puppetPmove_t &pm) {
    puppetMotion_t &motion = pm.motion;
    puppetMove_t &movement = pm.move;
    puppetView_t &viewOffsets = pm.view;
    const float s = zanMath::Sin(motion.yaw);
    const float c = zanMath::Cos(motion.yaw);
    const zanVec3 forward(s, c, 0.0f);
    const zanVec3 right(c, -s, 0.0f);
    const bool turnBob = TurnBobOn();

    // Only the level part is damped; the vertical speed belongs to gravity and the jump.
    // PF_NOAIRFRICTION, set by jumps off slopes and walls, lets their push last until OnLand
    // clears it.
    if (!(motion.playerFlags & PF_NOAIRFRICTION)) {
        motion.vVelocity.x *= motion.airFriction;
        motion.vVelocity.y *= motion.airFriction;
    }
    // An axis slows only when neither its buttons nor its stick ask for anything, so braking never
    // works against the acceleration below.
    if (!Held(pm.cmd, BC_FORWARD) && !Held(pm.cmd, BC_BACKWARD) && Centred(pm.cmd.joyForward)) {
        zanPuppetMove::Deaccelerate(movement, 1, movement.groundDeaccel);
    }
    if (!Held(pm.cmd, BC_STRAFELEFT) && !Held(pm.cmd, BC_STRAFERIGHT) && Centred(pm.cmd.joyStrafe)) {
        zanPuppetMove::Deaccelerate(movement, 0, movement.groundDeaccel);
        viewOffsets.strafeRoll += (0.0f - viewOffsets.strafeRoll) * STRAFE_ROLL_DECAY;
    }

    bool footstep = false;
    // A stick off its centre takes precedence over the buttons of the same axis, which are then
    // not looked at.
    if (!Centred(pm.cmd.joyForward)) {
        const float v = pm.cmd.joyForward;
        if (v > 0.0f) {
            zanPuppetMove::Accelerate(movement, 1, v * movement.groundForwardSpeed * motion.friction,
                                      movement.groundForwardAccel);
            footstep = true;
        } else {
            // The backward speed carries its own sign, negative by default.
            zanPuppetMove::Accelerate(movement, 1, -v * movement.groundBackwardSpeed * motion.friction,
                                      movement.groundBackwardAccel);
        }
    } else {
        if (Held(pm.cmd, BC_FORWARD)) {
            zanPuppetMove::Accelerate(movement, 1, movement.groundForwardSpeed * motion.friction,
                                      movement.groundForwardAccel);
            footstep = true;
        }
        // Both held: backward comes last and wins.
        if (Held(pm.cmd, BC_BACKWARD)) {
            zanPuppetMove::Accelerate(movement, 1, movement.groundBackwardSpeed * motion.friction,
                                      movement.groundBackwardAccel);
        }
    }
    if (footstep) {
        // Taken before this tic's strafe is applied, so a change of strafe counts toward the
        // loudness from the next tic on. Only forward input makes this noise; walking backward or
        // purely sideways does not.
        const float speed = zanMath::Sqrt(movement.moveSpeed[0] * movement.moveSpeed[0] +
                                          movement.moveSpeed[1] * movement.moveSpeed[1] +
                                          movement.moveSpeed[2] * movement.moveSpeed[2]);
        if (speed >= LOUD_STEP_SPEED) {
            pm.probes.NoiseAlert(true);
        } else {
            pm.probes.NoiseAlert(false);
        }
    }

    if (!Centred(pm.cmd.joyStrafe)) {
        const float v = pm.cmd.joyStrafe;
        zanPuppetMove::Accelerate(movement, 0, v * movement.groundStrafeSpeed * motion.friction,
                                  movement.groundStrafeAccel);
        if (turnBob) {
            const float target = v > 0.0f ? STRAFE_ROLL : -STRAFE_ROLL;
            viewOffsets.strafeRoll += (target - viewOffsets.strafeRoll) * STRAFE_ROLL_RATE;
        }
    } else {
        if (Held(pm.cmd, BC_STRAFERIGHT)) {
            zanPuppetMove::Accelerate(movement, 0, movement.groundStrafeSpeed * motion.friction,
                                      movement.groundStrafeAccel);
            if (turnBob) {
                viewOffsets.strafeRoll += (STRAFE_ROLL - viewOffsets.strafeRoll) * STRAFE_ROLL_RATE;
            }
        }
        // With both held the two steps run in turn and left ends ahead. From rest, with a speed of
        // 4 and an acceleration of 0.5, right gives 2, then left gives 2 + (-4 - 2) * 0.5 = -1.
        if (Held(pm.cmd, BC_STRAFELEFT)) {
            zanPuppetMove::Accelerate(movement, 0, -movement.groundStrafeSpeed * motion.friction,
                                      movement.groundStrafeAccel);
            if (turnBob) {
                viewOffsets.strafeRoll += (-STRAFE_ROLL - viewOffsets.strafeRoll) * STRAFE_ROLL_RATE;
            }
        }
    }

    // moveSpeed is relative to the body and is turned into the world by the current yaw, so input
    // speed follows a turn at once, while vVelocity keeps its world direction.
    motion.vMovement = right * movement.moveSpeed[0] + forward * movement.moveSpeed[1] + motion.vVelocity;
}

// Starts a jump if the button and the body's state allow it, and runs the jump's first tic itself.
// True therefore means that the body has already moved by JumpMove, and a caller with its own move
// still to come must leave it out, as GroundMove does.
bool zanPuppetMove::TryJump(puppetPmove_t &pm) {
    puppetMotion_t &motion = pm.motion;
    puppetMove_t &movement = pm.move;
    const bool held = Held(pm.cmd, BC_JUMP);
    if ((motion.playerFlags & (PF_HASJUMPED | PF_CRAWLING)) || !held ||
        (!pm.probes.OnGround() && motion.vVelocity.z <= JUMP_REFUSED_FALL)) {
        // The jump is used up until the button is let go.
        if (!held) {
            motion.playerFlags &= ~PF_HASJUMPED;
        }
        return false;
    }
    pm.probes.PlaySound(JumpSound());
    pm.probes.NoiseAlert(true);
    // The lift is built up from 0 again in JumpMove. A value left from an earlier jump would start
    // this one near its cap.
    movement.jumpVelocity = 0.0f;
    movement.moveMode = PMM_JUMP;
    motion.playerFlags |= PF_JUMPING | PF_HASJUMPED;
    if (IsSteep(motion.sector)) {
        // Off a steep slope the jump leaves along the slope's normal at half the speed.
        const float speed = 0.5f * motion.vVelocity.Unit();
        motion.vVelocity = motion.sector->floorPlane.Normal() * speed;
        motion.playerFlags |= PF_NOAIRFRICTION;
    }
    zanPuppetMove::JumpMove(pm);
    return true;
}

// Ends a fall: sets the view's dip, puts the body on the floor and returns a jump to walking. Both
// mode functions call it once they find the body on the ground and moving down, or in JumpMove's
// last check no longer rising.
void zanPuppetMove::OnLand(puppetPmove_t &pm) {
    puppetMotion_t &motion = pm.motion;
    puppetMove_t &movement = pm.move;
    puppetView_t &viewOffsets = pm.view;
    // Must be worked out before the next two lines, which wipe out the fall speed and the height
    // it is made of.
    viewOffsets.landingViewOffset =
        (motion.vOrigin.z + motion.vVelocity.z - motion.floorHeight) * LANDING_DROP;
    motion.vVelocity.z = 0.0f;
    motion.vOrigin.z = motion.floorHeight;
    if (viewOffsets.landingViewOffset < HARD_LANDING) {
        // A hard landing stops the body. Clearing moveSpeed matters as much as clearing vVelocity,
        // since GroundMovementResponse rebuilds vMovement from both when the landing comes before
        // it in the tic.
        movement.moveSpeed[0] = 0.0f;
        movement.moveSpeed[1] = 0.0f;
        movement.moveSpeed[2] = 0.0f;
        motion.vVelocity = zanVec3(0.0f, 0.0f, 0.0f);
        motion.vMovement = zanVec3(0.0f, 0.0f, 0.0f);
        if (motion.sector != nullptr && (SectorFlags(motion.sector) & AAF_WATER)) {
            static const zanStr splash("sounds/shaders/water_splash_1.zsnd");
            pm.probes.PlaySound(splash);
            pm.probes.NoiseAlert(false);
        } else if (viewOffsets.landingViewOffset < VERY_HARD_LANDING) {
            static const zanStr land("sounds/shaders/generic_22_vantor_land.zsnd");
            pm.probes.PlaySound(land);
        }
    }
    // The dip is held to the eye's own height. This comes after the sound checks, which need the
    // full depth to tell a hard landing from a very hard one.
    if (viewOffsets.landingViewOffset < -viewOffsets.viewHeight) {
        viewOffsets.landingViewOffset = -viewOffsets.viewHeight;
    }
    // Only a jump is turned back into walking; a landing in GroundMove leaves the mode as it is.
    if (movement.moveMode == PMM_JUMP) {
        movement.jumpVelocity = 0.0f;
        movement.moveMode = PMM_GROUND;
    }
    motion.playerFlags &= ~PF_NOAIRFRICTION;
}

// One tic in the air: gravity first, then the held button's lift, then steering, then the move and
// the landing check. The lift has to follow gravity because it replaces the vertical speed, so
// gravity has no effect on the rise while PF_JUMPING is set.
void zanPuppetMove::JumpMove(puppetPmove_t &pm) {
    puppetMotion_t &motion = pm.motion;
    puppetMove_t &movement = pm.move;
    puppetView_t &viewOffsets = pm.view;
    zanPuppetView::LerpJumpPitch(viewOffsets, false, JUMP_PITCH, JUMP_PITCH_RATE);
    zanPuppetMove::UpdateTurning(pm);
    if (!pm.probes.OnGround() || IsSteep(motion.sector)) {
        motion.vVelocity.z -= motion.gravity;
    } else if (motion.vVelocity.z < 0.0f) {
        zanPuppetMove::OnLand(pm);
    }
    if (motion.playerFlags & PF_JUMPING) {
        if (!Held(pm.cmd, BC_JUMP)) {
            // Let go early, gravity takes the last speed from here.
            motion.playerFlags &= ~PF_JUMPING;
        } else {
            movement.jumpVelocity += (JUMP_TARGET - movement.jumpVelocity) * JUMP_RATE;
            if (movement.jumpVelocity > JUMP_CAP) {
                movement.jumpVelocity = JUMP_CAP;
                motion.playerFlags &= ~PF_JUMPING;
            }
            // Once PF_JUMPING is cleared, this last value stays in vVelocity.z and gravity wears
            // it down from the next tic.
            motion.vVelocity.z = movement.jumpVelocity;
        }
    }
    // The push comes from OnCollide during an earlier MoveObject and goes into vVelocity, so it
    // builds up for as long as the ceiling is touched.
    motion.vVelocity.x += movement.ceilingPush[0];
    motion.vVelocity.y += movement.ceilingPush[1];
    zanPuppetMove::GroundMovementResponse(pm);
    pm.probes.MoveObject(CLIP_JUMP);
    // Checked after the move, when ClipResult speaks of this tic: without a ceiling hit the old
    // push must not be added again.
    if (!(pm.probes.ClipResult() & CR_CEILING)) {
        movement.ceilingPush[0] = 0.0f;
        movement.ceilingPush[1] = 0.0f;
    }
    // The limit on the vertical speed keeps a jump from ending on the tic it starts, when the
    // probe may still report ground but the lift is already about 2.13.
    if (pm.probes.OnGround() && motion.vVelocity.z <= 0.01f) {
        zanPuppetMove::OnLand(pm);
    }
}

// One tic of walking. A jump takes over the whole tic; otherwise the order is turning, gravity or
// landing, steering, a look at the ground for climbing and tilt, and the move.
void zanPuppetMove::GroundMove(puppetPmove_t &pm) {
    puppetMotion_t &motion = pm.motion;
    puppetMove_t &movement = pm.move;
    puppetView_t &viewOffsets = pm.view;
    const bool wasOnGround = pm.probes.OnGround();
    if (zanPuppetMove::TryJump(pm)) {
        return;
    }
    zanPuppetView::CenterLerpJumpPitch(viewOffsets);
    zanPuppetMove::UpdateTurning(pm);
    // On a steep floor gravity goes on adding up although the body stands on it, which makes it
    // slide instead of rest.
    if (!wasOnGround || IsSteep(motion.sector)) {
        motion.vVelocity.z -= motion.gravity;
    } else if (motion.vVelocity.z < -0.01f) {
        zanPuppetMove::OnLand(pm);
    }
    zanPuppetMove::GroundMovementResponse(pm);

    if (pm.probes.OnGround()) {
        if (zanPuppetMove::FacesClimbableWall(motion.yaw, motion.sector)) {
            // Onto the wall underfoot; the climb moves the body from the next tic.
            zanPuppetMove::StartClimbing(pm, motion.sector);
            return;
        }
        // Compares the squared speed, so the limit is a speed of 1 and no root is needed. It looks
        // at the input speed alone: a body that only slides neither tilts the view nor splashes,
        // and the tilt it had is left as it was.
        if (movement.moveSpeed[0] * movement.moveSpeed[0] + movement.moveSpeed[1] * movement.moveSpeed[1] >=
            1.0f) {
            if (GroundTrackOn()) {
                const float s = zanMath::Sin(motion.yaw);
                const float c = zanMath::Cos(motion.yaw);
                // One unit straight behind the body, so the slope is measured along the way it
                // faces and not along the floor's steepest line.
                const zanVec3 behind = motion.vOrigin - zanVec3(s, c, 0.0f);
                float slope = motion.sector->GetSlope(motion.vOrigin, behind);
                if (IsSteep(motion.sector) && !zanPuppetMove::FacesClimbableWall(motion.yaw, motion.sector)) {
                    zanMath::Clamp(slope, -STEEP_SLOPE_CLAMP, STEEP_SLOPE_CLAMP);
                }
                if (zanMath::Fabs(slope) > GROUND_TRACK_MIN) {
                    const float a = GROUND_TRACK_FACTOR * slope;
                    const zanVec3 axis(-c, s, 0.0f);
                    // Each tic goes a thirty-second of the way, so crossing from one slope to
                    // another does not jerk the view. A slope of 0.2 radians aims for 0.15;
                    // reflectTilt follows with the opposite angle.
                    viewOffsets.groundTilt =
                        viewOffsets.groundTilt.Slerp(zanQuat(-a, axis), GROUND_TRACK_RATE);
                    viewOffsets.reflectTilt =
                        viewOffsets.reflectTilt.Slerp(zanQuat(a, axis), GROUND_TRACK_RATE);
                } else {
                    viewOffsets.groundTilt =
                        viewOffsets.groundTilt.Slerp(zanQuat::identity, GROUND_TRACK_RATE);
                    viewOffsets.reflectTilt =
                        viewOffsets.reflectTilt.Slerp(zanQuat::identity, GROUND_TRACK_RATE);
                }
            }
            // Splashes on every 64th tic of the play loop. Without a play loop the count is -1,
            // whose remainder is -1, so nothing is played.
            if ((SectorFlags(motion.sector) & AAF_WATER) && pm.probes.GameTicks() % WADE_PERIOD == 0) {
                static const zanStr splash2("sounds/shaders/water_splash_2.zsnd");
                static const zanStr splash3("sounds/shaders/water_splash_3.zsnd");
                pm.probes.PlaySound((zanRand::Byte() & 1) ? splash3 : splash2);
            }
        }
    }
    if (motion.playerFlags & PF_CRAWLING) {
        // Scales the finished move, velocity included, and leaves moveSpeed alone: a move of 8
        // becomes 2, and the body has its full speed again as soon as the flag is gone.
        motion.vMovement *= CRAWL_FACTOR;
    }
    pm.probes.MoveObject(CLIP_WALK);
    // A jump can start on the tic the body lands.
    if (pm.probes.OnGround()) {
        zanPuppetMove::TryJump(pm);
    }
}

// The collision model's call back into the body, in the middle of MoveObject. It turns a walk or
// jump into a climbable wall into a climb, and keeps the push that JumpMove adds while the body is
// against a sloped ceiling.
bool zanPuppet::OnCollide(zanCModel *model) {
    const uint32_t result = model->ClipResult();
    sector_t *contact = model->destSector;
    if ((movement.moveMode == PMM_GROUND || movement.moveMode == PMM_JUMP) && !(result & CR_CLAMPED) &&
        contact != nullptr) {
        // With the body above all three corners, the contact is a floor below it and not a wall
        // ahead, so it is neither climbed nor allowed to change the ceiling push.
        if (vOrigin.z > contact->vertex[0]->z && vOrigin.z > contact->vertex[1]->z &&
            vOrigin.z > contact->vertex[2]->z) {
            return true;
        }
        if (zanPuppetMove::FacesClimbableWall(yaw, contact)) {
            // The temporary move and the empty command both live until the end of this statement,
            // which is long enough: StartClimbing does not read the command and keeps no reference
            // to the record.
            zanPuppetMove::StartClimbing(zanPuppetBodyMove(*this, zanPlayerCmd()).Pmove(), contact);
            // The body stops at the foot of the wall.
            model->vMovement = zanVec3(0.0f, 0.0f, 0.0f);
            return false;
        }
    }
    // Without a sector the 0 falls outside the sloped range, so the sector is not read below and
    // the push is cleared.
    const float ceilingZ = sector != nullptr ? sector->ceilingPlane.c : 0.0f;
    if ((result & CR_CEILING) && ceilingZ >= SLOPED_CEILING_LOW && ceilingZ < SLOPED_CEILING_HIGH) {
        // A sloped ceiling pushes the body out from under it, down its slope.
        const zanVec3 &n = sector->ceilingPlane.Normal();
        const float speed = zanMath::Sqrt(vMovement.x * vMovement.x + vMovement.y * vMovement.y);
        const float q = CEILING_PUSH * friction;
        // Adds to the push on each hit. With a normal x of 0.6, a level speed of 5 and a friction
        // of 0.9, x changes by -0.6 * 5 * 0.135 = -0.405.
        movement.ceilingPush[0] -= n.x * speed * q;
        movement.ceilingPush[1] -= n.y * speed * q;
        if (zanMath::Fabs(movement.moveSpeed[1]) >= 0.1f) {
            vVelocity.z = 0.0f;
        } else {
            movement.ceilingPush[0] *= friction;
            movement.ceilingPush[1] *= friction;
        }
    } else {
        movement.ceilingPush[0] = 0.0f;
        movement.ceilingPush[1] = 0.0f;
    }
    return true;
}

// Switches to climbing and begins a pull at once, so the body gets a first heave without a fresh
// press of forward. The move itself is left to ClimbMove. With noclip or no wall nothing changes,
// not even the mode.
void zanPuppetMove::StartClimbing(puppetPmove_t &pm, sector_t *wall) {
    puppetMotion_t &motion = pm.motion;
    puppetMove_t &movement = pm.move;
    puppetView_t &viewOffsets = pm.view;
    if ((motion.playerFlags & PF_NOCLIP) || wall == nullptr) {
        return;
    }
    movement.moveMode = PMM_CLIMB;
    motion.playerFlags |= PF_CLIMBTHRUST;
    // At most 0.512 on a climbable wall, and smaller the steeper the wall is; the pull builds the
    // speed up from there.
    movement.climbSpeed = wall->floorPlane.c * CLIMB_SPEED_FACTOR;
    movement.climbThrustTime = CLIMB_PULL_START;
    viewOffsets.climbRollSway = 0.0f;
    viewOffsets.climbPitchSway = 0.0f;
    pm.probes.HolsterWeapon();
}

// Clears the whole state of a climb, so that neither a half-finished pull nor its sway carries
// over into walking or the next climb. The weapon put away by StartClimbing is not raised here.
void zanPuppet::StopClimbing() {
    movement.moveMode = PMM_GROUND;
    playerFlags &= ~PF_CLIMBTHRUST;
    viewOffsets.jumpPitch = 0.0f;
    movement.climbSpeed = 0.0f;
    movement.climbThrustTime = 0.0f;
    viewOffsets.climbRollSway = 0.0f;
    viewOffsets.climbPitchSway = 0.0f;
    viewOffsets.climbPitchNudge = 0.0f;
    viewOffsets.climbRollNudge = 0.0f;
    viewOffsets.climbPitch = 0.0f;
    movement.bClimbStep = false;
}

// Measures how far the ground lies from the body along the wall's level normal, outward for a
// positive distance and inward for a negative one. It really moves the body and then puts it back,
// since the motion record refers to the body's own fields; anything a probing move changes has to
// be saved and restored here.
float zanPuppetMove::GetCliffDistance(puppetPmove_t &pm, float distance) {
    puppetMotion_t &motion = pm.motion;
    if (motion.sector == nullptr) {
        return distance;
    }
    const zanVec3 savedOrigin = motion.vOrigin;
    const zanVec3 savedMovement = motion.vMovement;
    const float savedFloor = motion.floorHeight;
    sector_t *savedSector = motion.sector;
    const zanVec3 &n = motion.sector->floorPlane.Normal();
    motion.vMovement = zanVec3(n.x * distance, n.y * distance, 0.0f);
    const bool ok = pm.probes.MoveObject(CLIP_CLIFF_PROBE);
    // The probe's results must be read before the lines below put the old place and sector back.
    const sector_t *reached = motion.sector;
    const float x = motion.vOrigin.x;
    const float y = motion.vOrigin.y;
    motion.vOrigin = savedOrigin;
    motion.vMovement = savedMovement;
    motion.floorHeight = savedFloor;
    pm.probes.SetSector(savedSector);
    if (!ok || reached == nullptr) {
        // A failed probe returns the distance it was given, sign included, so a failed inward
        // probe comes back negative and ClimbMove can tell it from a measurement.
        return distance;
    }
    // From the restored origin to the floor under the probe's end: 60 units away on the level and
    // 80 down gives 100.
    return zanVec3(motion.vOrigin.x - x, motion.vOrigin.y - y,
                   motion.vOrigin.z - reached->FloorHeightAt(x, y))
        .Unit();
}

// One tic on a wall: the view, the body's place on the wall's plane, the ways off it (over the top
// or by a jump), the pull that drives climbSpeed, the sway, and last the move. Speeds from walking
// or falling are cleared first, so that climbSpeed alone moves the body.
void zanPuppetMove::ClimbMove(puppetPmove_t &pm) {
    puppetMotion_t &motion = pm.motion;
    puppetMove_t &movement = pm.move;
    puppetView_t &viewOffsets = pm.view;
    movement.moveSpeed[0] = 0.0f;
    movement.moveSpeed[1] = 0.0f;
    movement.moveSpeed[2] = 0.0f;
    motion.vVelocity = zanVec3(0.0f, 0.0f, 0.0f);
    motion.vMovement = zanVec3(0.0f, 0.0f, 0.0f);
    if (motion.sector == nullptr) {
        return;
    }

    // The view looks up the wall, less as its top comes near.
    if (SectorFlags(motion.sector) & AAF_CLIMB) {
        const float out = zanPuppetMove::GetCliffDistance(pm, CLIFF_PROBE);
        const float in = zanPuppetMove::GetCliffDistance(pm, -CLIFF_PROBE);
        if (out >= 0.0f && in >= 0.0f) {
            float degrees = 90.0f;
            // Near the outward edge the angle shrinks with the distance: 30.72 gives 45 degrees.
            // Otherwise the inward distance blends from 90 at CLIFF_FAR through 20 at half of it
            // to -50 at 0, so the view tips over the edge.
            if (out <= CLIFF_NEAR) {
                degrees = out / CLIFF_NEAR * 90.0f;
            } else if (in <= CLIFF_FAR) {
                degrees = (CLIFF_FAR - in) * -50.0f / CLIFF_FAR + in / CLIFF_FAR * 90.0f;
            }
            zanPuppetView::LerpJumpPitch(viewOffsets, true, -degrees, 0.05f);
        }
    }

    const zanPlane wall = motion.sector->floorPlane;
    // Distance is signed, so this puts a body from either side of the plane back onto it, and
    // errors do not add up over a long climb.
    motion.vOrigin -= wall.Normal() * wall.Distance(motion.vOrigin);
    motion.yaw = Wrapped(motion.yaw + Wrapped(pm.cmd.turnYaw));
    // The command's pitch is not used on a wall; the body's own pitch eases back to level and
    // LerpJumpPitch handles the look up or down.
    motion.pitch = Wrapped(motion.pitch + (0.0f - motion.pitch) * 0.05f);

    bool leftWall = false;
    if ((motion.playerFlags & PF_CLIMBTHRUST) &&
        (!(SectorFlags(motion.sector) & AAF_CLIMB) || !IsSteep(motion.sector))) {
        // Over the top or off the wall in the middle of a pull: walking again from this tic.
        movement.moveMode = PMM_GROUND;
        motion.playerFlags &= ~PF_CLIMBTHRUST;
        // With no speed and no pull, the rest of this tic cannot carry the body any further along
        // the wall.
        movement.climbSpeed = 0.0f;
        pm.probes.RaiseWeapon();
        leftWall = true;
    }
    if (!leftWall) {
        // The yaw stays within the window around facing the wall.
        const float w = (wall.a != 0.0f || wall.b != 0.0f) ? zanMath::ATan2(wall.a, wall.b) : 0.0f;
        const float diff = zanAngle(motion.yaw).Diff(w + zanMath::pi);
        if (diff >= CLIMB_YAW_WINDOW) {
            // Takes off only the excess: a difference of 0.9 turns the yaw back by 0.2, to the
            // edge of the window.
            motion.yaw -= Wrapped(diff - CLIMB_YAW_WINDOW);
        } else if (diff <= -CLIMB_YAW_WINDOW) {
            motion.yaw -= Wrapped(diff + CLIMB_YAW_WINDOW);
        }
        motion.yaw = Wrapped(motion.yaw);

        if (Held(pm.cmd, BC_JUMP)) {
            pm.probes.PlaySound(JumpSound());
            pm.probes.NoiseAlert(true);
            movement.moveMode = PMM_JUMP;
            // PF_HASJUMPED keeps a button still held at landing from starting another jump, and
            // PF_NOAIRFRICTION keeps the push away from the wall until then.
            motion.playerFlags |= PF_JUMPING | PF_HASJUMPED | PF_NOAIRFRICTION;
            // Backward from where the body faces, which is away from the wall. The vertical part
            // is 0 because JumpMove supplies the lift.
            motion.vVelocity = zanVec3(zanMath::Sin(motion.yaw + zanMath::pi) * WALL_JUMP_SPEED,
                                       zanMath::Cos(motion.yaw + zanMath::pi) * WALL_JUMP_SPEED, 0.0f);
            pm.probes.RaiseWeapon();
            zanPuppetMove::JumpMove(pm);
            return;
        }
    }

    const bool ladder = InLadderArea(motion.sector);
    if (motion.playerFlags & PF_CLIMBTHRUST) {
        movement.climbThrustTime += CLIMB_PULL_STEP;
        // The speed is driven only in the first part of the pull, while the decay further down
        // works on every tic. On a wall a pull from 0 reaches 14.336 / 24 = 0.597 and keeps 0.523
        // after the decay, so the speed levels off far below WALL_PULL.
        if (movement.climbThrustTime < CLIMB_PULL_SWAY) {
            if (ladder) {
                movement.climbSpeed += (LADDER_PULL - movement.climbSpeed) / LADDER_PULL_DIVISOR;
            } else {
                movement.climbSpeed += (WALL_PULL - movement.climbSpeed) / WALL_PULL_DIVISOR;
            }
        } else {
            // bClimbStep lets the nudge happen once per pull, at the point where the drive ends,
            // and the hand chooses the side it rolls to.
            if (movement.bClimbStep) {
                viewOffsets.climbRollNudge = movement.bClimbAltHand ? -CLIMB_ROLL_NUDGE : CLIMB_ROLL_NUDGE;
                viewOffsets.climbPitchNudge = CLIMB_PITCH_NUDGE;
                movement.bClimbStep = false;
            }
            if (movement.climbThrustTime >= CLIMB_PULL_END) {
                motion.playerFlags &= ~PF_CLIMBTHRUST;
                movement.climbThrustTime = 0.0f;
            }
        }
    }

    // The nudge fades while the sway chases it, which makes a soft swing out of a sudden step. A
    // nudge of 2 degrees fades to 1.875 in the same tic and the sway takes a tenth, 0.1875, which
    // is added to the roll.
    viewOffsets.climbRollNudge += (0.0f - viewOffsets.climbRollNudge) * 0.0625f;
    viewOffsets.climbRollSway += (viewOffsets.climbRollNudge - viewOffsets.climbRollSway) / 10.0f;
    motion.roll = Wrapped(motion.roll + Wrapped(viewOffsets.climbRollSway));
    viewOffsets.climbPitchNudge += (0.0f - viewOffsets.climbPitchNudge) / 7.0f;
    viewOffsets.climbPitchSway += (viewOffsets.climbPitchNudge - viewOffsets.climbPitchSway) * 0.25f;
    viewOffsets.climbPitch += viewOffsets.climbPitchSway;

    // Between pulls the speed halves in about five tics on a wall and eleven on a ladder.
    movement.climbSpeed +=
        (0.0f - movement.climbSpeed) / (ladder ? LADDER_DECAY_DIVISOR : WALL_DECAY_DIVISOR);

    if (FacesInto(motion.yaw, wall)) {
        // A new pull waits for the last one to end, so holding forward gives a series of heaves
        // and not a steady climb.
        if ((pm.cmd.joyForward > DEAD_BAND || Held(pm.cmd, BC_FORWARD)) &&
            !(motion.playerFlags & PF_CLIMBTHRUST)) {
            motion.playerFlags |= PF_CLIMBTHRUST;
            movement.climbSpeed = 0.0f;
            movement.bClimbStep = true;
            // The phase is 0 after a completed pull, so the sound marks a fresh one; the hand is
            // switched only after it has chosen the sound.
            if (movement.climbThrustTime <= 0.0f) {
                static const zanStr climb1("sounds/shaders/generic_23_vantor_climb_1.zsnd");
                static const zanStr climb2("sounds/shaders/generic_24_vantor_climb_2.zsnd");
                pm.probes.PlaySound(movement.bClimbAltHand ? climb2 : climb1);
            }
            movement.bClimbAltHand = !movement.bClimbAltHand;
        }
        // Into the wall; the collision model carries the body up the steep floor.
        const zanVec3 forward(zanMath::Sin(motion.yaw), zanMath::Cos(motion.yaw), 0.0f);
        // The normal's z is the level share of a way along the slope. With c = 0.4 and a speed of
        // 3 the body goes 0.9 on the level, which is 2.25 along the wall when it faces it
        // squarely.
        motion.vMovement = forward * (zanMath::Fabs(wall.c) * 0.75f * movement.climbSpeed);
        pm.probes.MoveObject(CLIP_CLIMB);
    }
}
