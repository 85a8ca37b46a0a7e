// The body's land movement on the generated map landmoves.map (a row of 128-unit squares along
// x: level ground, a wet floor, a gentle slope, a climbable wall, a ladder, a steep slope and
// more). Each test places a body by hand, gives it its speeds and drives the mode functions with
// a command built by hand, one call a tic.
#include "game/player/puppet.h"

#include "core/cvar.h"
#include "game/ai/ai.h"
#include "game/base/playerCmd.h"
#include "game/base/playerInterface.h"
#include "game/base/soundShader.h"
#include "game/player/playerLocal.h"
#include "game/player/puppetLocal.h"
#include "game/world/actorFactoryInterface.h"
#include "math/angle.h"
#include "math/zmath.h"

#include "support/generatedMap.h"
#include "support/playView.h"
#include "support/recordingSounds.h"
#include "support/serviceSwap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using zanPuppetLocal::Movement;
using zanPuppetLocal::ViewOffsets;

constexpr float HALF_PI = zanMath::pi / 2.0f;

const std::string JUMP = "sounds/shaders/generic_21_vantor_jump.zsnd";
const std::string LAND = "sounds/shaders/generic_22_vantor_land.zsnd";
const std::string SPLASH = "sounds/shaders/water_splash_1.zsnd";
const std::string CLIMB1 = "sounds/shaders/generic_23_vantor_climb_1.zsnd";
const std::string CLIMB2 = "sounds/shaders/generic_24_vantor_climb_2.zsnd";

// The squares of landmoves.map, by their middle's x.
constexpr float LEVEL = 200.0f;
constexpr float WET = 320.0f;
constexpr float GENTLE = 576.0f;
constexpr float WALL_FOOT = 770.0f;
constexpr float PLATEAU = 960.0f;
constexpr float STEEP = 1344.0f;

// Leaves the level's lists before it goes, so that the map may unload after it.
struct bodyDelete_t {
    void operator()(zanPuppet *body) const {
        body->UnlinkArea();
        body->sectorLink.Remove();
        delete body;
    }
};

class PuppetMoveTest : public zanTest::GeneratedMapTest {
  protected:
    void SetUp() override {
        GeneratedMapTest::SetUp();
        // The map's player start stays a record: the tests place their own bodies.
        zanTest::ServiceSwap<zanActorFactory> noSpawns(zanGame::cActorFactory, nullptr);
        Load("landmoves.map");
    }

    void TearDown() override {
        body.reset();
        zanAI::ClearEvents();
        GeneratedMapTest::TearDown();
    }

    // A standing body on the floor at (x, 64), facing along +x, with the definition's default
    // speeds and a friction of 1.
    zanPuppet &Place(float x, float yaw = HALF_PI) {
        body.reset(new zanPuppet);
        zanPuppet &b = *body;
        b.radius = 16.0f;
        b.height = 64.0f;
        b.wallRadius = 0.0f;
        b.friction = 1.0f;
        b.airFriction = 0.9f;
        b.gravity = 0.8f;
        ViewOffsets(b).viewHeight = 56.0f;
        Movement(b).groundForwardSpeed = 10.24f;
        Movement(b).groundBackwardSpeed = -10.24f;
        Movement(b).groundStrafeSpeed = 10.24f;
        Movement(b).groundForwardAccel = 0.05f;
        Movement(b).groundBackwardAccel = 0.05f;
        Movement(b).groundStrafeAccel = 0.05f;
        Movement(b).groundDeaccel = 0.5f;
        b.yaw = yaw;
        b.SetPosition(zanVec3(x, 64.0f, 4000.0f));
        EXPECT_NE(nullptr, b.sector) << x;
        if (b.sector != nullptr) {
            b.vOrigin.z = b.sector->FloorHeightAt(x, 64.0f);
            b.floorHeight = b.vOrigin.z;
        }
        b.LinkArea();
        return b;
    }

    // One tic of the mode the body is in, as the body's movement dispatch runs it.
    void Tic() {
        switch (Movement(*body).moveMode) {
        case PMM_GROUND:
            zanPuppetMove::GroundMove(zanPuppetBodyMove(*body, cmd).Pmove());
            break;
        case PMM_JUMP:
            zanPuppetMove::JumpMove(zanPuppetBodyMove(*body, cmd).Pmove());
            break;
        case PMM_CLIMB:
            zanPuppetMove::ClimbMove(zanPuppetBodyMove(*body, cmd).Pmove());
            break;
        default:
            FAIL() << "mode " << Movement(*body).moveMode;
        }
    }

    std::unique_ptr<zanPuppet, bodyDelete_t> body;
    zanPlayerCmd cmd;
    zanTest::RecordingSounds sounds;
    zanTest::ServiceSwap<zanSoundShaderManager> swapSounds{zanGame::cSoundShaders, &sounds};
};

TEST_F(PuppetMoveTest, AccelerateAndDeaccelerateEaseTowardsTheirTargets) {
    // The body eases toward its speed times its friction.
    const float friction = 0.5f;
    puppetMove_t move;
    struct accelCase_t {
        const char *name;
        bool accelerate;
        float from, speed, rate, expected;
    };
    // A rate above 1 jumps to the target.
    const accelCase_t cases[] = {
        {"a quarter of the way", true, 2.0f, 10.0f, 0.25f, 2.75f},
        {"a rate of 1 is all the way", true, 2.0f, 10.0f, 1.0f, 5.0f},
        {"a rate above 1 jumps", true, 2.0f, 10.0f, 2.0f, 5.0f},
        {"backward speeds carry their sign", true, 0.0f, -10.0f, 0.5f, -2.5f},
        {"halfway to rest", false, 4.0f, 0.0f, 0.5f, 2.0f},
        {"a rate above 1 stops", false, 4.0f, 0.0f, 1.5f, 0.0f},
    };
    for (const accelCase_t &c : cases) {
        for (int axis = 0; axis < 3; axis++) {
            move.moveSpeed[axis] = c.from;
            if (c.accelerate) {
                zanPuppetMove::Accelerate(move, axis, c.speed * friction, c.rate);
            } else {
                zanPuppetMove::Deaccelerate(move, axis, c.rate);
            }
            EXPECT_FLOAT_EQ(c.expected, move.moveSpeed[axis]) << c.name << " axis " << axis;
        }
    }
}

TEST_F(PuppetMoveTest, TurningWrapsAnyYawAndClampsPitchAndRoll) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct turnCase_t {
        const char *name;
        int mode;
        float yaw, pitch, roll, turnYaw, turnPitch;
        float expectYaw, expectPitch, expectRoll;
    };
    const turnCase_t cases[] = {
        {"a small turn, rolled against it", PMM_GROUND, 0.5f, 0.1f, 0.0f, 0.1f, 0.2f, 0.6f, 0.3f, -0.06f},
        {"past pi wraps round", PMM_GROUND, 3.0f, 0.0f, 0.0f, 0.5f, 0.0f, 3.5f - 2.0f * zanMath::pi, 0.0f,
         -0.15f},
        {"the pitch stops at 90 degrees", PMM_GROUND, 0.0f, 1.5f, 0.0f, 0.0f, 0.3f, 0.0f, HALF_PI, 0.0f},
        {"under water at half the rate, rolling to 0.5", PMM_UNDERWATER, 0.0f, 0.0f, -0.4f, -0.5f, 0.4f,
         -0.25f, 0.2f, -0.25f},
        {"a script's infinite yaw becomes 0", PMM_GROUND, inf, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"a NaN yaw becomes 0", PMM_GROUND, nan, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.0f, -0.12f},
        {"a NaN turn is no turn", PMM_GROUND, 1.0f, 0.0f, 0.0f, nan, 0.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const turnCase_t &c : cases) {
        zanPuppet &b = Place(LEVEL);
        Movement(b).moveMode = c.mode;
        b.yaw = c.yaw;
        b.pitch = c.pitch;
        b.roll = c.roll;
        cmd.turnYaw = c.turnYaw;
        cmd.turnPitch = c.turnPitch;
        zanPuppetMove::UpdateTurning(zanPuppetBodyMove(b, cmd).Pmove());
        EXPECT_NEAR(c.expectYaw, b.yaw, 1e-5f) << c.name;
        EXPECT_NEAR(c.expectPitch, b.pitch, 1e-5f) << c.name;
        EXPECT_NEAR(c.expectRoll, b.roll, 1e-5f) << c.name;
        EXPECT_FALSE(std::isnan(b.yaw)) << c.name;
    }
    // A yaw far beyond two turns is wrapped at once, by the remainder.
    zanPuppet &b = Place(LEVEL);
    b.yaw = 1e9f;
    cmd = zanPlayerCmd();
    zanPuppetMove::UpdateTurning(zanPuppetBodyMove(b, cmd).Pmove());
    EXPECT_GE(b.yaw, -zanMath::pi);
    EXPECT_LE(b.yaw, zanMath::pi);
}

// Forward and backward held together walk backward: backward is applied after forward.
TEST_F(PuppetMoveTest, ForwardAndBackwardTogetherWalkBackward) {
    struct walkCase_t {
        const char *name;
        uint16_t buttons;
        float joyForward;
        float firstSpeed; // moveSpeed[1] after one tic
    };
    const walkCase_t cases[] = {
        {"forward", BC_FORWARD, 0.0f, 0.512f},
        {"backward", BC_BACKWARD, 0.0f, -0.512f},
        {"both", BC_FORWARD | BC_BACKWARD, 0.0f, -0.0256f},
        {"the stick half back", 0, -0.5f, -0.256f},
        {"the stick wins over the buttons", BC_FORWARD, -0.5f, -0.256f},
    };
    for (const walkCase_t &c : cases) {
        zanPuppet &b = Place(LEVEL);
        cmd.buttons = c.buttons;
        cmd.joyForward = c.joyForward;
        Tic();
        EXPECT_NEAR(c.firstSpeed, Movement(b).moveSpeed[1], 1e-5f) << c.name;
        for (int tic = 0; tic < 20; tic++) {
            Tic();
        }
        EXPECT_EQ(c.firstSpeed > 0.0f, b.vOrigin.x > LEVEL) << c.name;
        EXPECT_EQ(c.firstSpeed < 0.0f, b.vOrigin.x < LEVEL) << c.name;
        EXPECT_NEAR(64.0f, b.vOrigin.y, 1e-3f) << c.name;
        EXPECT_EQ(PMM_GROUND, Movement(b).moveMode) << c.name;
    }
}

TEST_F(PuppetMoveTest, AHeldJumpRisesFasterUntilItsCapThenGravityTakesOver) {
    zanPuppet &b = Place(LEVEL);
    cmd.buttons = BC_JUMP;
    const float rises[] = {2.13376f, 4.0008f, 5.63446f, 7.06391f, 8.31468f, 8.7552f, 8.7552f - 0.8f};
    for (float rise : rises) {
        const float z = b.vOrigin.z;
        Tic();
        EXPECT_NEAR(rise, b.vOrigin.z - z, 0.001f);
        EXPECT_EQ(PMM_JUMP, Movement(b).moveMode);
    }
    EXPECT_FALSE(b.PlayerFlags() & PF_JUMPING);
    EXPECT_TRUE(b.PlayerFlags() & PF_HASJUMPED);
    EXPECT_EQ(std::vector<std::string>{JUMP}, sounds.Names());

    // Down again, still holding: no second jump until the button is let go.
    for (int tic = 0; tic < 200 && Movement(b).moveMode == PMM_JUMP; tic++) {
        Tic();
    }
    EXPECT_EQ(PMM_GROUND, Movement(b).moveMode);
    EXPECT_NEAR(0.0f, b.vOrigin.z, 0.001f);
    Tic();
    EXPECT_EQ(PMM_GROUND, Movement(b).moveMode);
    cmd.buttons = 0;
    Tic();
    EXPECT_FALSE(b.PlayerFlags() & PF_HASJUMPED);
    cmd.buttons = BC_JUMP;
    Tic();
    EXPECT_EQ(PMM_JUMP, Movement(b).moveMode);
    EXPECT_EQ(2, sounds.Count(JUMP));
}

// The body's own tic from a command value alone: no player object is wired and none owns the
// body, so the command reaches the move only by the copy the body was handed.
TEST_F(PuppetMoveTest, ABodyWithNoPlayerWalksAndJumpsByTheCommandItIsHanded) {
    zanTest::ServiceSwap<zanPlayer> noPlayer(zanGame::cPlayer, nullptr);
    zanPuppet &b = Place(LEVEL);
    ASSERT_EQ(nullptr, b.Player());
    const zanVec3 start = b.vOrigin;
    const auto handTic = [&b](const zanPlayerCmd &handed) {
        b.TakeCommand(handed);
        b.UpdateMovement();
    };

    // Forward eases the speed toward the definition's 10.24 a tic at 0.05, and the body covers
    // each tic's speed along its facing (+x) on the level floor.
    zanPlayerCmd forward;
    forward.buttons = BC_FORWARD;
    float speed = 0.0f;
    float travelled = 0.0f;
    for (int tic = 1; tic <= 12; tic++) {
        handTic(forward);
        speed += (10.24f - speed) * 0.05f;
        travelled += speed;
        EXPECT_NEAR(speed, Movement(b).moveSpeed[1], 0.0001f) << "tic " << tic;
        EXPECT_NEAR(start.x + travelled, b.vOrigin.x, 0.001f) << "tic " << tic;
        EXPECT_NEAR(start.y, b.vOrigin.y, 0.001f) << "tic " << tic;
        EXPECT_NEAR(start.z, b.vOrigin.z, 0.001f) << "tic " << tic;
        EXPECT_EQ(PMM_GROUND, Movement(b).moveMode) << "tic " << tic;
    }

    // The jump held with forward: the first rises of a held jump, still moving forward; let go,
    // the body comes down on the floor and walks on.
    zanPlayerCmd jump = forward;
    jump.buttons |= BC_JUMP;
    const float rises[] = {2.13376f, 4.0008f, 5.63446f};
    for (float rise : rises) {
        const zanVec3 before = b.vOrigin;
        handTic(jump);
        EXPECT_EQ(PMM_JUMP, Movement(b).moveMode);
        EXPECT_NEAR(rise, b.vOrigin.z - before.z, 0.001f);
        EXPECT_GT(b.vOrigin.x, before.x);
    }
    for (int tic = 0; tic < 200 && Movement(b).moveMode == PMM_JUMP; tic++) {
        handTic(forward);
    }
    EXPECT_EQ(PMM_GROUND, Movement(b).moveMode);
    EXPECT_NEAR(start.z, b.vOrigin.z, 0.001f);
    EXPECT_EQ(1, sounds.Count(JUMP));

    // The idle command brings the body to rest where it stands.
    for (int tic = 0; tic < 40; tic++) {
        handTic(zanPlayerCmd());
    }
    const zanVec3 rest = b.vOrigin;
    handTic(zanPlayerCmd());
    EXPECT_NEAR(0.0f, Movement(b).moveSpeed[1], 0.0001f);
    EXPECT_NEAR(rest.x, b.vOrigin.x, 0.0001f);
}

TEST_F(PuppetMoveTest, AJumpIsRefusedWhileFallingFast) {
    struct jumpCase_t {
        const char *name;
        float z;         // above the floor
        float velocityZ; // when the jump is pressed
        uint32_t flags;
        bool jumps;
    };
    const jumpCase_t cases[] = {
        {"falling at 12.8", 300.0f, -12.8f, 0, false},
        {"falling at 12.7", 300.0f, -12.7f, 0, true},
        {"standing", 0.0f, 0.0f, 0, true},
        {"the jump already used", 0.0f, 0.0f, PF_HASJUMPED, false},
        {"crawling", 0.0f, 0.0f, PF_CRAWLING, false},
    };
    for (const jumpCase_t &c : cases) {
        zanPuppet &b = Place(LEVEL);
        b.vOrigin.z += c.z;
        b.vVelocity.z = c.velocityZ;
        b.PlayerFlags() = c.flags;
        cmd.buttons = BC_JUMP;
        sounds.plays.clear();
        EXPECT_EQ(c.jumps, zanPuppetMove::TryJump(zanPuppetBodyMove(b, cmd).Pmove())) << c.name;
        EXPECT_EQ(c.jumps ? PMM_JUMP : PMM_GROUND, Movement(b).moveMode) << c.name;
        EXPECT_EQ(c.jumps ? 1 : 0, sounds.Count(JUMP)) << c.name;
    }
    // Letting go of the button makes the jump ready again.
    zanPuppet &b = Place(LEVEL);
    b.PlayerFlags() = PF_HASJUMPED;
    cmd.buttons = 0;
    EXPECT_FALSE(zanPuppetMove::TryJump(zanPuppetBodyMove(b, cmd).Pmove()));
    EXPECT_FALSE(b.PlayerFlags() & PF_HASJUMPED);
}

// Off a steep slope the jump leaves along the slope's normal at half the body's speed, and no
// air friction slows it until it lands; off level ground the air slows it every tic.
TEST_F(PuppetMoveTest, AJumpOffASteepSlopeLeavesAlongItsNormalWithoutAirFriction) {
    zanPuppet &b = Place(STEEP);
    const zanVec3 n = b.sector->floorPlane.Normal();
    ASSERT_LE(n.z, 0.5f);
    b.vVelocity = zanVec3(3.0f, 0.0f, -4.0f);
    cmd.buttons = BC_JUMP;
    Tic();
    ASSERT_EQ(PMM_JUMP, Movement(b).moveMode);
    EXPECT_TRUE(b.PlayerFlags() & PF_NOAIRFRICTION);
    EXPECT_NEAR(n.x * 2.5f, b.vVelocity.x, 0.01f);
    EXPECT_NEAR(n.y * 2.5f, b.vVelocity.y, 0.01f);
    const float x = b.vVelocity.x;
    Tic();
    EXPECT_FLOAT_EQ(x, b.vVelocity.x);

    zanPuppet &level = Place(LEVEL);
    level.vVelocity = zanVec3(3.0f, 0.0f, 0.0f);
    Tic();
    EXPECT_FALSE(level.PlayerFlags() & PF_NOAIRFRICTION);
    EXPECT_NEAR(3.0f * 0.9f, level.vVelocity.x, 1e-5f);
    Tic();
    EXPECT_NEAR(3.0f * 0.9f * 0.9f, level.vVelocity.x, 1e-5f);
}

// The landing offset is 2.048 x how far below the floor the fall would have taken the body; a
// hard landing stops all motion, and the view never drops by more than the view height.
TEST_F(PuppetMoveTest, AHardLandingStopsAllMotionAndPlaysItsSound) {
    struct landCase_t {
        const char *name;
        float x;
        float offset;
        float viewHeight;
        bool stops;
        float expectOffset;
        std::vector<std::string> sounds;
    };
    const landCase_t cases[] = {
        {"soft", LEVEL, -7.0f, 56.0f, false, -7.0f, {}},
        {"hard", LEVEL, -8.0f, 56.0f, true, -8.0f, {}},
        {"hard, dropping the view by its height", LEVEL, -8.0f, 5.0f, true, -5.0f, {}},
        {"very hard", LEVEL, -31.0f, 56.0f, true, -31.0f, {LAND}},
        {"very hard on a wet floor", WET, -31.0f, 56.0f, true, -31.0f, {SPLASH}},
        {"hard on a wet floor", WET, -8.0f, 56.0f, true, -8.0f, {SPLASH}},
        {"soft on a wet floor", WET, -7.0f, 56.0f, false, -7.0f, {}},
    };
    for (const landCase_t &c : cases) {
        zanPuppet &b = Place(c.x);
        Movement(b).moveMode = PMM_JUMP;
        Movement(b).jumpVelocity = 5.0f;
        b.PlayerFlags() = PF_NOAIRFRICTION;
        ViewOffsets(b).viewHeight = c.viewHeight;
        b.vVelocity = zanVec3(1.0f, 2.0f, c.offset / 2.048f);
        b.vMovement = zanVec3(1.0f, 2.0f, 3.0f);
        Movement(b).moveSpeed[0] = 1.0f;
        Movement(b).moveSpeed[1] = 4.0f;
        sounds.plays.clear();
        zanPuppetMove::OnLand(zanPuppetBodyMove(b, zanPlayerCmd()).Pmove());
        EXPECT_NEAR(c.expectOffset, ViewOffsets(b).landingViewOffset, 1e-4f) << c.name;
        EXPECT_EQ(PMM_GROUND, Movement(b).moveMode) << c.name;
        EXPECT_EQ(0.0f, Movement(b).jumpVelocity) << c.name;
        EXPECT_FALSE(b.PlayerFlags() & PF_NOAIRFRICTION) << c.name;
        EXPECT_EQ(0.0f, b.vVelocity.z) << c.name;
        EXPECT_EQ(c.stops,
                  b.vVelocity.x == 0.0f && Movement(b).moveSpeed[1] == 0.0f && b.vMovement.UnitSq() == 0.0f)
            << c.name;
        EXPECT_EQ(c.sounds, sounds.Names()) << c.name;
    }
}

TEST_F(PuppetMoveTest, WalkingOnAWetFloorSplashesEvery64Tics) {
    zanTest::PlayLoopView view;
    zanTest::ServiceSwap<zanPlayView> swap(zanGame::cPlayView, &view);
    zanPuppet &b = Place(WET, 0.0f);
    Movement(b).moveSpeed[1] = 2.0f;
    cmd.buttons = BC_FORWARD;
    int splashes = 0;
    for (int tic = 1; tic <= 128; tic++) {
        view.ticks = tic;
        sounds.plays.clear();
        Tic();
        const bool splashed = sounds.Count("sounds/shaders/water_splash_2.zsnd") +
                                  sounds.Count("sounds/shaders/water_splash_3.zsnd") ==
                              1;
        EXPECT_EQ(tic % 64 == 0, splashed) << tic;
        splashes += splashed ? 1 : 0;
    }
    EXPECT_EQ(2, splashes);
}

// Walking up a slope of more than 6 degrees tilts the view along it; with "g_viewgroundtrack" 0
// the tilts keep the values they had.
TEST_F(PuppetMoveTest, TheGroundTiltFollowsTheSlopeUnlessGroundTrackingIsOff) {
    zanCvar *track = zan::cCvars->Get("g_viewgroundtrack");
    ASSERT_NE(nullptr, track);
    const zanQuat earlier(0.1f, 0.0f, 1.0f, 0.0f);
    struct tiltCase_t {
        const char *name;
        const char *setting;
        float x;
        bool changes;
    };
    const tiltCase_t cases[] = {
        {"up the slope", "1", GENTLE - 50.0f, true},
        {"up the slope, tracking off", "0", GENTLE - 50.0f, false},
        {"level ground, back to level", "1", LEVEL, true},
    };
    for (const tiltCase_t &c : cases) {
        track->Set(c.setting);
        zanPuppet &b = Place(c.x);
        ViewOffsets(b).groundTilt = earlier;
        ViewOffsets(b).reflectTilt = earlier;
        Movement(b).moveSpeed[1] = 4.0f;
        cmd.buttons = BC_FORWARD;
        for (int tic = 0; tic < 10; tic++) {
            Tic();
        }
        EXPECT_EQ(c.changes,
                  ViewOffsets(b).groundTilt.w != earlier.w || ViewOffsets(b).groundTilt.y != earlier.y)
            << c.name;
        EXPECT_EQ(c.changes,
                  ViewOffsets(b).reflectTilt.w != earlier.w || ViewOffsets(b).reflectTilt.y != earlier.y)
            << c.name;
    }
    track->Set("1");
    // Uphill, facing +x: the view pitches up about the body's left-right axis (y for this yaw),
    // and the reflection's tilt the other way.
    zanPuppet &b = Place(GENTLE - 56.0f);
    Movement(b).moveSpeed[1] = 1.0f;
    cmd.buttons = BC_FORWARD;
    for (int tic = 0; tic < 20; tic++) {
        Tic();
    }
    EXPECT_GT(ViewOffsets(b).groundTilt.y, 0.01f);
    EXPECT_LT(ViewOffsets(b).reflectTilt.y, -0.01f);
    EXPECT_NEAR(0.0f, ViewOffsets(b).groundTilt.x, 1e-4f);
}

TEST_F(PuppetMoveTest, WalkingIntoAClimbableWallStartsClimbing) {
    zanPuppet &b = Place(WALL_FOOT - 60.0f);
    cmd.buttons = BC_FORWARD;
    for (int tic = 0; tic < 200 && Movement(b).moveMode == PMM_GROUND; tic++) {
        Tic();
    }
    ASSERT_EQ(PMM_CLIMB, Movement(b).moveMode);
    EXPECT_TRUE(b.PlayerFlags() & PF_CLIMBTHRUST);
    EXPECT_EQ(6.0f, Movement(b).climbThrustTime);
    // The wall's normal z (0.45) x 1.024.
    EXPECT_NEAR(0.4472f * 1.024f, Movement(b).climbSpeed, 0.001f);
    EXPECT_LT(b.vOrigin.x, 790.0f);

    // Backing into it, facing away, the body does not climb.
    zanPuppet &away = Place(WALL_FOOT - 60.0f, -HALF_PI);
    cmd.buttons = BC_BACKWARD;
    for (int tic = 0; tic < 100; tic++) {
        Tic();
    }
    EXPECT_EQ(PMM_GROUND, Movement(away).moveMode);
    EXPECT_NEAR(32.0f, away.vOrigin.z, 0.5f);
    // Nor does a body without collision.
    zanPuppet &noclip = Place(WALL_FOOT);
    noclip.PlayerFlags() = PF_NOCLIP;
    zanPuppetMove::StartClimbing(zanPuppetBodyMove(noclip, zanPlayerCmd()).Pmove(), noclip.sector);
    EXPECT_EQ(PMM_GROUND, Movement(noclip).moveMode);
}

// A climb starts with a pull already at 6 on the timer: the body is pulled up for the first 7
// tics, the step sway comes on the 8th, and the pull ends on the 20th. Each forward press after
// that pulls for 44 tics, with the climbing sounds in turn.
TEST_F(PuppetMoveTest, ClimbingPullsInStepsWithTheirSway) {
    zanPuppet &b = Place(WALL_FOOT);
    ASSERT_TRUE(zanPuppetMove::FacesClimbableWall(b.yaw, b.sector));
    zanPuppetMove::StartClimbing(zanPuppetBodyMove(b, zanPlayerCmd()).Pmove(), b.sector);
    Movement(b).bClimbStep = true; // a step pending
    float speed = Movement(b).climbSpeed;
    const float z = b.vOrigin.z;
    for (int tic = 1; tic <= 20; tic++) {
        zanPuppetMove::ClimbMove(zanPuppetBodyMove(b, cmd).Pmove());
        ASSERT_EQ(PMM_CLIMB, Movement(b).moveMode) << tic;
        if (tic < 20) {
            EXPECT_FLOAT_EQ(6.0f + 0.25f * tic, Movement(b).climbThrustTime) << tic;
        }
        EXPECT_EQ(tic<8, Movement(b).climbSpeed> speed) << tic;
        EXPECT_EQ(tic < 8, Movement(b).bClimbStep) << tic;
        EXPECT_EQ(tic < 8, ViewOffsets(b).climbRollNudge == 0.0f) << tic;
        EXPECT_EQ(tic < 20, (b.PlayerFlags() & PF_CLIMBTHRUST) != 0) << tic;
        speed = Movement(b).climbSpeed;
    }
    EXPECT_EQ(0.0f, Movement(b).climbThrustTime);
    EXPECT_TRUE(sounds.plays.empty());
    EXPECT_GT(b.vOrigin.z, z + 1.0f);

    for (const std::string &sound : {CLIMB1, CLIMB2}) {
        sounds.plays.clear();
        cmd.buttons = BC_FORWARD;
        zanPuppetMove::ClimbMove(zanPuppetBodyMove(b, cmd).Pmove());
        cmd.buttons = 0;
        EXPECT_EQ(std::vector<std::string>{sound}, sounds.Names());
        EXPECT_TRUE(Movement(b).bClimbStep);
        int tics = 0;
        while (tics < 100 && (b.PlayerFlags() & PF_CLIMBTHRUST)) {
            const float before = b.vOrigin.z;
            zanPuppetMove::ClimbMove(zanPuppetBodyMove(b, cmd).Pmove());
            EXPECT_GE(b.vOrigin.z, before);
            tics++;
        }
        EXPECT_EQ(44, tics) << sound;
        EXPECT_EQ(PMM_CLIMB, Movement(b).moveMode);
    }
}

TEST_F(PuppetMoveTest, ClimbingKeepsTheYawWithinTheWindowAroundTheWall) {
    struct windowCase_t {
        const char *name;
        float yaw, turn, expected;
        bool atEdge;
    };
    const windowCase_t cases[] = {
        {"within the window", HALF_PI, 0.2f, HALF_PI + 0.2f, false},
        {"beyond it to the left", HALF_PI + 0.5f, 0.3f, HALF_PI + 0.7f, true},
        {"beyond it to the right", HALF_PI - 0.5f, -0.3f, HALF_PI - 0.7f, true},
    };
    for (const windowCase_t &c : cases) {
        zanPuppet &b = Place(WALL_FOOT + 10.0f);
        zanPuppetMove::StartClimbing(zanPuppetBodyMove(b, zanPlayerCmd()).Pmove(), b.sector);
        b.yaw = c.yaw;
        cmd.turnYaw = c.turn;
        zanPuppetMove::ClimbMove(zanPuppetBodyMove(b, cmd).Pmove());
        EXPECT_NEAR(c.expected, b.yaw, 1e-4f) << c.name;
        // Held against the edge, pulled back every tic.
        for (int tic = 0; tic < 3 && c.atEdge; tic++) {
            zanPuppetMove::ClimbMove(zanPuppetBodyMove(b, cmd).Pmove());
            EXPECT_NEAR(c.turn > 0.0f ? HALF_PI + 0.7f : HALF_PI - 0.7f, b.yaw, 1e-4f) << c.name;
        }
        EXPECT_EQ(PMM_CLIMB, Movement(b).moveMode) << c.name;
    }
}

// Off the climbable sector in the middle of a pull, the body walks again from that tic.
TEST_F(PuppetMoveTest, LeavingTheWallMidPullReturnsToWalkingOnTheSameTic) {
    struct leaveCase_t {
        const char *name;
        float x;
        int mode;
    };
    const leaveCase_t cases[] = {{"on the wall", WALL_FOOT + 20.0f, PMM_CLIMB},
                                 {"on top", PLATEAU, PMM_GROUND}};
    for (const leaveCase_t &c : cases) {
        zanPuppet &b = Place(c.x);
        Movement(b).moveMode = PMM_CLIMB;
        b.PlayerFlags() = PF_CLIMBTHRUST;
        Movement(b).climbThrustTime = 7.0f;
        Movement(b).climbSpeed = 3.0f;
        zanPuppetMove::ClimbMove(zanPuppetBodyMove(b, cmd).Pmove());
        EXPECT_EQ(c.mode, Movement(b).moveMode) << c.name;
        EXPECT_EQ(c.mode == PMM_CLIMB, (b.PlayerFlags() & PF_CLIMBTHRUST) != 0) << c.name;
        EXPECT_EQ(c.mode == PMM_CLIMB, Movement(b).climbSpeed > 0.0f) << c.name;
    }

    // Forward held all the way, the body climbs over the top onto the plateau and walks on.
    zanPuppet &b = Place(WALL_FOOT - 30.0f);
    cmd.buttons = BC_FORWARD;
    int tic = 0;
    for (; tic < 1000 && b.vOrigin.x < PLATEAU; tic++) {
        Tic();
    }
    EXPECT_LT(tic, 1000);
    EXPECT_EQ(PMM_GROUND, Movement(b).moveMode);
    EXPECT_NEAR(288.0f, b.vOrigin.z, 0.5f);
    EXPECT_EQ(0u, b.sector->area->flags & AAF_CLIMB);
}

TEST_F(PuppetMoveTest, JumpingOffAWallLeavesBackwardsWithoutAirFriction) {
    zanPuppet &b = Place(WALL_FOOT + 10.0f);
    zanPuppetMove::StartClimbing(zanPuppetBodyMove(b, zanPlayerCmd()).Pmove(), b.sector);
    cmd.buttons = BC_JUMP;
    zanPuppetMove::ClimbMove(zanPuppetBodyMove(b, cmd).Pmove());
    EXPECT_EQ(PMM_JUMP, Movement(b).moveMode);
    EXPECT_EQ(PF_JUMPING | PF_HASJUMPED | PF_NOAIRFRICTION | PF_CLIMBTHRUST, b.PlayerFlags());
    EXPECT_NEAR(-2.944f, b.vVelocity.x, 1e-3f);
    EXPECT_EQ(std::vector<std::string>{JUMP}, sounds.Names());
}

// The collision model's calls: a climbable wall met below its top starts the climb and stops the
// move; a sloped ceiling pushes the body out from under it; anything else clears the push.
TEST_F(PuppetMoveTest, OnCollideClimbsWallsAndSlidesOffSlopedCeilings) {
    zanCModel model;
    zanPuppet &probe = Place(WALL_FOOT + 10.0f);
    sector_t *wall = probe.sector;
    struct collideCase_t {
        const char *name;
        float x;
        float z; // above the floor
        uint32_t result;
        bool wallContact;
        bool answer;
        int mode;
    };
    const collideCase_t cases[] = {
        {"at the foot of the wall", WALL_FOOT - 10.0f, 0.0f, CR_WALL, true, false, PMM_CLIMB},
        {"above the wall's top", WALL_FOOT - 10.0f, 300.0f, CR_WALL, true, true, PMM_GROUND},
        {"clamped", WALL_FOOT - 10.0f, 0.0f, CR_FLOOR | CR_CLAMPED, true, true, PMM_GROUND},
        {"no contact sector", WALL_FOOT - 10.0f, 0.0f, CR_WALL, false, true, PMM_GROUND},
    };
    for (const collideCase_t &c : cases) {
        zanPuppet &b = Place(c.x);
        b.vOrigin.z += c.z;
        model.clipResult = c.result;
        model.destSector = c.wallContact ? wall : nullptr;
        model.vMovement = zanVec3(5.0f, 0.0f, 0.0f);
        Movement(b).ceilingPush[0] = 1.0f;
        EXPECT_EQ(c.answer, b.OnCollide(&model)) << c.name;
        EXPECT_EQ(c.mode, Movement(b).moveMode) << c.name;
        EXPECT_EQ(c.answer ? 5.0f : 0.0f, model.vMovement.x) << c.name;
    }

    // Under the ceiling rising along +x (normal z -0.62), moving at 4 a tic into it.
    zanPuppet &b = Place(1600.0f);
    const zanVec3 n = b.sector->ceilingPlane.Normal();
    ASSERT_LT(n.z, -0.5f);
    ASSERT_GE(n.z, -0.925f);
    model.clipResult = CR_CEILING;
    model.destSector = nullptr;
    b.friction = 0.5f;
    b.vMovement = zanVec3(4.0f, 0.0f, 3.0f);
    b.vVelocity.z = 3.0f;
    Movement(b).moveSpeed[1] = 4.0f;
    EXPECT_TRUE(b.OnCollide(&model));
    EXPECT_NEAR(-n.x * 4.0f * 0.15f * 0.5f, Movement(b).ceilingPush[0], 0.01f);
    EXPECT_EQ(0.0f, Movement(b).ceilingPush[1]);
    EXPECT_EQ(0.0f, b.vVelocity.z);
    // Barely moving, the push fades by the friction instead.
    const float push = Movement(b).ceilingPush[0];
    Movement(b).moveSpeed[1] = 0.0f;
    b.vMovement = zanVec3(0.0f, 0.0f, 0.0f);
    b.vVelocity.z = 3.0f;
    b.OnCollide(&model);
    EXPECT_FLOAT_EQ(push * 0.5f, Movement(b).ceilingPush[0]);
    EXPECT_EQ(3.0f, b.vVelocity.z);
    // A level floor's hit clears it.
    model.clipResult = CR_FLOOR;
    b.OnCollide(&model);
    EXPECT_EQ(0.0f, Movement(b).ceilingPush[0]);
}

// A floor of the test's own at z 0 under a body that is only a record: the collision model's move
// is the movement added and held on the floor.
class FlatFloorProbes final : public zanPuppetProbes {
  public:
    FlatFloorProbes() {
        for (int i = 0; i < 3; i++) {
            floor.vertex[i] = &corners[i];
            floor.neighborIndex[i] = -1;
            floor.neighbor[i] = nullptr;
        }
        floor.area = nullptr;
        floor.flags = 0;
        floor.floorPlane = zanPlane(0.0f, 0.0f, 1.0f, 0.0f);
    }
    puppetMotion_t Motion() {
        return {origin, velocity,    movement, yaw,         pitch,         roll,    floorHeight,
                sector, playerFlags, friction, airFriction, waterFriction, gravity, rotation};
    }

    bool OnGround() const override { return origin.z - floorHeight <= 0.5f; }
    float FloorHeight() const override { return floorHeight; }
    float WaterHeight() const override { return floorHeight; }
    int32_t WaterLevel() const override { return WLT_INVALID; }
    bool MoveObject(uint32_t) override {
        moves++;
        origin += movement;
        if (origin.z < floorHeight) {
            origin.z = floorHeight;
        }
        return true;
    }
    uint32_t ClipResult() const override { return 0; }
    void SetSector(sector_t *s) override { sector = s; }
    void PassThrough() override {}
    void PlaySound(const zanStr &shader) override { sounds.emplace_back(shader.c_str()); }
    void NoiseAlert(bool loud) override { (loud ? loudAlerts : quietAlerts)++; }
    void HolsterWeapon() override {}
    void RaiseWeapon() override {}
    int32_t Health() const override { return 100; }
    void Drown(int) override {}
    int32_t GameTicks() const override { return -1; }

    mapVertex_t corners[3] = {
        {-4096.0f, -4096.0f, 0.0f, 512.0f}, {4096.0f, -4096.0f, 0.0f, 512.0f}, {0.0f, 4096.0f, 0.0f, 512.0f}};
    sector_t floor;
    zanVec3 origin;
    zanVec3 velocity;
    zanVec3 movement;
    float yaw = 0.0f; // facing +y
    float pitch = 0.0f;
    float roll = 0.0f;
    float floorHeight = 0.0f;
    sector_t *sector = &floor;
    uint32_t playerFlags = 0;
    float friction = 1.0f;
    float airFriction = 1.0f;
    float waterFriction = 1.0f;
    float gravity = 0.5f;
    zanQuat rotation;
    int moves = 0;
    int loudAlerts = 0;
    int quietAlerts = 0;
    std::vector<std::string> sounds;
};

// No body, no world and no game: the walk and the jump run over their record and the fake floor.
TEST(PuppetMoveRecord, WalksAndJumpsWithNoBody) {
    FlatFloorProbes world;
    puppetMove_t move;
    move.groundForwardSpeed = 8.0f;
    move.groundForwardAccel = 0.5f;
    move.groundDeaccel = 0.5f;
    puppetView_t view;
    zanPlayerCmd cmd;
    cmd.buttons = BC_FORWARD;

    for (int tic = 0; tic < 20; tic++) {
        puppetPmove_t pm{move, view, world.Motion(), cmd, world};
        zanPuppetMove::GroundMove(pm);
    }
    EXPECT_EQ(PMM_GROUND, move.moveMode);
    EXPECT_NEAR(8.0f, move.moveSpeed[1], 0.01f) << "eased to the forward speed";
    EXPECT_GT(world.origin.y, 100.0f) << "walked along its yaw";
    EXPECT_NEAR(0.0f, world.origin.x, 1e-3f);
    EXPECT_EQ(0.0f, world.origin.z);
    EXPECT_EQ(20, world.moves) << "one collision move a tic";
    EXPECT_EQ(20, world.loudAlerts + world.quietAlerts) << "a footstep each tic";
    EXPECT_GT(world.loudAlerts, 0) << "loud once fast";

    cmd.buttons = BC_FORWARD | BC_JUMP;
    {
        puppetPmove_t pm{move, view, world.Motion(), cmd, world};
        zanPuppetMove::GroundMove(pm);
    }
    ASSERT_EQ(PMM_JUMP, move.moveMode);
    EXPECT_EQ(PF_JUMPING | PF_HASJUMPED, world.playerFlags);
    ASSERT_EQ(1u, world.sounds.size());
    EXPECT_EQ(JUMP, world.sounds[0]);
    float highest = 0.0f;
    int tics = 0;
    for (; tics < 200 && move.moveMode == PMM_JUMP; tics++) {
        puppetPmove_t pm{move, view, world.Motion(), cmd, world};
        zanPuppetMove::JumpMove(pm);
        highest = std::max(highest, world.origin.z);
    }
    EXPECT_EQ(PMM_GROUND, move.moveMode) << "landed after " << tics << " tics";
    EXPECT_GT(highest, 20.0f) << "the held jump rises";
    EXPECT_EQ(0.0f, world.origin.z);
    EXPECT_EQ(0.0f, world.velocity.z);
    EXPECT_EQ(PF_HASJUMPED, world.playerFlags) << "used up until the button is let go";
}

} // namespace
