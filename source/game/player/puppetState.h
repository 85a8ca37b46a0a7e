// The player's body as plain records: its movement state (the mode, the velocities, the jump,
// climb, crawl and water state and the speeds the definition gives it) and its view offsets
// (the eye's height, the bob, the sways, the tilts). The body holds one of each, private to the
// player room; the movement and view functions below work on a record alone, so that they are
// read and tested without an actor behind them, as the land moves work on a whole move's record
// (puppetPmove_t, game/player/puppetLocal.h).
//
//     zanPuppetMove::Accelerate(move, 1, move.groundForwardSpeed * friction, move.groundForwardAccel);
//
// Main thread only.
#pragma once

#include "math/quat.h"

#include <cstdint>

// The body's movement mode: which mode function moves it this tic.
enum puppetMoveMode_t : int32_t {
    PMM_GROUND = 0,
    PMM_JUMP = 1,
    PMM_CLIMB = 2,
    PMM_SWIM = 3,
    PMM_UNDERWATER = 4,
    PMM_FALLDEATH = 5,
    PMM_ANTIGRAVITY = 6,
};

struct puppetMove_t {
    int32_t moveMode = PMM_GROUND;
    float moveSpeed[3] = {}; // right, forward, up; world units per tic
    float jumpVelocity = 0.0f;
    float climbSpeed = 0.0f;
    float climbThrustTime = 0.0f;
    bool bClimbStep = false;
    bool bClimbAltHand = false;
    float standHeight = 0.0f;
    float ceilingPush[2] = {};
    int32_t waterLevel = 0; // EnumWaterLevel at the end of the last tic
    float swimSoundTime = 0.0f;
    float verticalDamping = 0.0f;
    float sinkSpeed = 0.0f;
    float strokeBoost = 0.0f;
    float underwaterTime = 0.0f;
    bool bDrowning = false;
    bool bFloatAtSurface = false;
    float groundForwardSpeed = 0.0f;
    float groundBackwardSpeed = 0.0f;
    float groundStrafeSpeed = 0.0f;
    float groundForwardAccel = 0.0f;
    float groundBackwardAccel = 0.0f;
    float groundStrafeAccel = 0.0f;
    float groundDeaccel = 0.0f;
    float swimForwardSpeed = 0.0f;
    float swimBackwardSpeed = 0.0f;
    float swimStrafeSpeed = 0.0f;
    float swimForwardAccel = 0.0f;
    float swimBackwardAccel = 0.0f;
    float swimStrafeAccel = 0.0f;
    float swimDeaccel = 0.0f;
};

struct puppetView_t {
    float viewHeight = 0.0f;
    float standViewHeight = 0.0f;
    float landingViewOffset = 0.0f;
    float recoilPitch = 0.0f;
    float jumpPitch = 0.0f;
    float strafeRoll = 0.0f;
    float bobRoll = 0.0f;
    float bobPitch = 0.0f;
    float bobYaw = 0.0f;
    float bobBlend = 0.0f;
    float climbRollSway = 0.0f;
    float climbPitchSway = 0.0f;
    float climbPitchNudge = 0.0f;
    float climbRollNudge = 0.0f;
    float climbPitch = 0.0f;
    float warpPhase = 0.0f;
    float warpRate = 0.0f;
    zanQuat groundTilt;  // the view's tilt along the ground's slope
    zanQuat reflectTilt; // its counter tilt for the water reflection
};

namespace zanPuppetMove {
// Eases the speed along one axis (0 right, 1 forward, 2 up) toward target; a rate above 1 sets it.
void Accelerate(puppetMove_t &move, int axis, float target, float accel);
// Eases the speed along one axis toward rest; a rate above 1 stops it.
void Deaccelerate(puppetMove_t &move, int axis, float deaccel);
// The HUD's air bar: 1 (hidden) for the first 55 s under water, falling to 0 when the air is out.
float OxygenStatus(const puppetMove_t &move);
} // namespace zanPuppetMove

namespace zanPuppetView {
// Eases the jump's view pitch toward degrees at rate, when forced or head bobbing is on; else
// toward level.
void LerpJumpPitch(puppetView_t &view, bool force, float degrees, float rate);
void CenterLerpJumpPitch(puppetView_t &view);
} // namespace zanPuppetView
