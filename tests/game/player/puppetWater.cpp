// The body away from solid ground on the generated map watermoves.map (a row of 128-unit squares
// along x: dry ground, a pool with a wading end and deep water, an anti-gravity volume and a death
// pit): the air supply and drowning, wading, diving and surfacing with the weapon handed over and
// back, the strokes, jumping out, floating in anti-gravity, the fly and noclip cheats and the two
// death movements. Each test spawns the player's body, gives it the demo body's keys and runs
// its tic with a command built by hand.
#include "game/player/puppet.h"

#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "game/actors/actorFactoryLocal.h"
#include "game/ai/ai.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/base/playerHost.h"
#include "game/player/pWeapon.h"
#include "game/player/playerLocal.h"
#include "game/player/puppetLocal.h"
#include "game/sound/soundShaderLocal.h"
#include "math/zmath.h"

#include "support/demoPackage.h"
#include "support/generatedMap.h"
#include "support/playView.h"
#include "support/recordingPlayerHost.h"
#include "support/recordingScriptObject.h"
#include "support/recordingSounds.h"
#include "support/serviceSwap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using zanPuppetLocal::Movement;
using zanPuppetLocal::ViewOffsets;

constexpr float HALF_PI = zanMath::pi / 2.0f;

const std::string JUMP = "sounds/shaders/generic_21_vantor_jump.zsnd";
const std::string DIVE = "sounds/shaders/water_splash_1.zsnd";
const std::string STROKE = "sounds/shaders/water_splash_2.zsnd";
const std::string UNDERWATER_STROKE = "sounds/shaders/underwater_swim_2.zsnd";
const std::string SMALL_GASP = "sounds/shaders/generic_16_vantor_small_water_gasp.zsnd";
const std::string BIG_GASP = "sounds/shaders/generic_17_vantor_big_water_gasp.zsnd";

// The squares of watermoves.map, by their middle's x; the pool's surface is at 12 and its deep
// floor at -256, the anti-gravity volume reaches up to 256.
constexpr float DRY = 192.0f;
constexpr float WADE = 320.0f;
constexpr float DEEP = 640.0f;
constexpr float ANTIGRAVITY = 1856.0f;
constexpr float ANTIGRAVITY_EDGE = 2000.0f; // 48 short of the dry ground after it
constexpr float PIT = 2368.0f;
constexpr float SURFACE = 12.0f;
constexpr float DEEP_FLOOR = -256.0f;
constexpr float VOLUME_TOP = 256.0f;
// Where a body floats at the surface: 40.96 below it.
constexpr float SWIM_DEPTH = SURFACE - 40.96f;
// A body fully under the surface.
constexpr float UNDER = -150.0f;

using RecordingHost = zanTest::RecordingPlayerHost;

class PuppetWaterTest : public zanTest::GeneratedMapTest {
  protected:
    void SetUp() override {
        GeneratedMapTest::SetUp();
        zanAI::ClearEvents();
        zanPlayerLocal &player = zanGamePlayer::Local();
        player.armor = 0;
        player.health = 100;
        player.spiritualTime = 0.0f;
        player.bLocked = false;
        player.pendingWeapon = -1;
        player.prevWeaponOnLand = -1;
        player.weaponSwitchTime = 0;
        cmd = zanPlayerCmd();
        view.ticks = 1;
        Load("watermoves.map");
        // Each test spawns the body it needs; the map's own goes.
        zanGame::cLocal->Objects().RemoveAllGameObjects();
    }

    void TearDown() override {
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanPlayerLocal &player = zanGamePlayer::Local();
        player.bLocked = false;
        player.armor = 0;
        player.pendingWeapon = -1;
        player.prevWeaponOnLand = -1;
        player.weaponSwitchTime = 0;
        cmd = zanPlayerCmd();
        zanGame::cLocal->SetGameFlags(0);
        zanAI::ClearEvents();
        GeneratedMapTest::TearDown();
    }

    // The player start's body with the demo body's keys, at (x, 64, z) facing along +x, standing
    // still in the mode its water level gives.
    zanPuppet &Spawn(float x, float z, int mode = PMM_GROUND) {
        zanWorldObject *object = zanGame::cActorFactory->Spawn(0, x, 64.0f, z, 0.0f, -1);
        EXPECT_TRUE(object != nullptr && object->InstanceOf(&zanPuppet::info));
        zanPuppet &b = *static_cast<zanPuppet *>(object);
        b.radius = 19.2f;
        b.height = 61.44f;
        b.wallRadius = 10.24f;
        b.stepHeight = 18.0f;
        b.friction = 0.5f;
        b.airFriction = 0.98f;
        b.waterFriction = 0.5f;
        b.gravity = 0.8f;
        b.health = 100;
        ViewOffsets(b).viewHeight = 51.2f;
        Movement(b).groundForwardSpeed = 10.24f;
        Movement(b).groundBackwardSpeed = -10.24f;
        Movement(b).groundStrafeSpeed = 10.24f;
        Movement(b).groundForwardAccel = 0.25f;
        Movement(b).groundBackwardAccel = 0.25f;
        Movement(b).groundStrafeAccel = 0.25f;
        Movement(b).groundDeaccel = 0.5f;
        Movement(b).swimForwardSpeed = 6.144f;
        Movement(b).swimBackwardSpeed = -4.096f;
        Movement(b).swimStrafeSpeed = 4.096f;
        Movement(b).swimForwardAccel = 0.05f;
        Movement(b).swimBackwardAccel = 0.05f;
        Movement(b).swimStrafeAccel = 0.05f;
        Movement(b).swimDeaccel = 0.1f;
        b.yaw = HALF_PI;
        b.SetPosition(zanVec3(x, 64.0f, z));
        b.OnBeginLevel();
        b.Reset();
        Movement(b).moveMode = mode;
        // The rotation the actor's tic builds from the angles.
        b.qRotation = zanQuat(b.yaw, zanVec3::vecUp) * zanQuat(b.pitch, zanVec3::vecRight);
        return b;
    }

    // A swimmer floating at the pool's surface, as surfacing leaves it.
    zanPuppet &Swimmer(float x) {
        zanPuppet &b = Spawn(x, SWIM_DEPTH, PMM_SWIM);
        EXPECT_EQ(WLT_BETWEEN, Movement(b).waterLevel);
        Movement(b).bFloatAtSurface = true;
        Movement(b).verticalDamping = b.friction;
        return b;
    }

    // Whole tics of the body; a held forward button counts its held time as the command does.
    void Tic(zanPuppet &b, int tics = 1) {
        for (int i = 0; i < tics; i++) {
            cmd.heldTime[2] = (cmd.buttons & BC_FORWARD) ? cmd.heldTime[2] + 1 : 0;
            b.TakeCommand(cmd);
            b.Tick();
        }
    }

    zanPlayerCmd cmd;
    RecordingHost host;
    zanTest::ServiceSwap<zanPlayerHost> hostSwap{zanGame::cPlayerHost, &host};
    zanTest::RecordingSounds sounds;
    zanTest::ServiceSwap<zanSoundShaderManager> swapSounds{zanGame::cSoundShaders, &sounds};
    // A tic count off the wading splashes' period, so that the only splashes are the water's.
    zanTest::PlayLoopView view;
    zanTest::ServiceSwap<zanPlayView> swapView{zanGame::cPlayView, &view};
};

// From 70 s under water the body takes (150 - health) / 25 damage, at least 1, every
// max(0.6, health / 100) s; armour takes none of it. The air bar shows from 55 s and is empty
// from the first blow.
TEST_F(PuppetWaterTest, DrowningHurtsByHealthFrom70SecondsWhateverTheArmour) {
    struct drownCase_t {
        int16_t health;
        int damage;
        int interval; // tics to the second blow
    };
    const drownCase_t cases[] = {{100, 2, 60}, {40, 4, 36}, {140, 1, 84}};
    zanPlayerLocal &player = zanGamePlayer::Local();
    for (const drownCase_t &c : cases) {
        SCOPED_TRACE(c.health);
        zanPuppet &b = Spawn(DEEP, UNDER, PMM_UNDERWATER);
        b.health = c.health;
        player.armor = 50;
        EXPECT_FLOAT_EQ(1.0f + 55.0f / 15.0f, b.GetOxygenStatus());
        std::vector<std::pair<int, int>> blows; // tic, damage
        for (int tic = 1; tic <= 4400 && blows.size() < 2; tic++) {
            const int16_t before = b.health;
            zanPuppetMove::UnderWaterMove(zanPuppetBodyMove(b, cmd).Pmove());
            if (b.health != before) {
                blows.push_back({tic, before - b.health});
            }
            if (tic == 55 * 60) {
                EXPECT_NEAR(1.0f, b.GetOxygenStatus(), 0.002f);
            }
            if (blows.empty()) {
                EXPECT_FALSE(Movement(b).bDrowning) << tic;
                EXPECT_GT(b.GetOxygenStatus(), 0.0f) << tic;
            } else {
                EXPECT_EQ(0.0f, b.GetOxygenStatus()) << tic;
            }
        }
        ASSERT_EQ(2u, blows.size());
        EXPECT_NEAR(70 * 60, blows[0].first, 1);
        EXPECT_EQ(c.damage, blows[0].second);
        EXPECT_NEAR(c.interval, blows[1].first - blows[0].first, 1);
        const int after = c.health - c.damage;
        EXPECT_EQ(150 - after >= 25 ? (150 - after) / 25 : 1, blows[1].second);
        EXPECT_TRUE(Movement(b).bDrowning);
        EXPECT_EQ(50, player.armor);
        EXPECT_EQ(0.0f, b.GetOxygenStatus());
    }
}

// Surfacing after a dive gasps for air, deeply when the air had run out, and the body floats at
// its swimming depth; a body that died under water and drifted up takes no breath.
TEST_F(PuppetWaterTest, SurfacingGaspsAndFloatsAtTheSwimmingDepth) {
    struct surfaceCase_t {
        const char *name;
        bool drowning;
        bool dead;
        std::vector<std::string> sounds;
    };
    const surfaceCase_t cases[] = {
        {"after a short dive", false, false, {SMALL_GASP}},
        {"after drowning began", true, false, {BIG_GASP}},
        {"dead", true, true, {}},
    };
    zanPlayerLocal &player = zanGamePlayer::Local();
    for (const surfaceCase_t &c : cases) {
        SCOPED_TRACE(c.name);
        player.bLocked = c.dead;
        zanPuppet &b = Spawn(DEEP, SURFACE - 61.44f - 4.0f, PMM_UNDERWATER);
        ASSERT_EQ(WLT_UNDER, Movement(b).waterLevel);
        Movement(b).bDrowning = c.drowning;
        Movement(b).underwaterTime = 60.0f;
        Movement(b).verticalDamping = 1.0f;
        b.vVelocity.z = 2.0f;
        if (c.dead) {
            b.PlayerFlags() |= PF_DEAD;
        }
        sounds.plays.clear();
        int tic = 0;
        for (; tic < 10 && Movement(b).moveMode == PMM_UNDERWATER; tic++) {
            Tic(b);
        }
        ASSERT_EQ(PMM_SWIM, Movement(b).moveMode) << tic;
        EXPECT_EQ(WLT_BETWEEN, Movement(b).waterLevel);
        EXPECT_EQ(c.sounds, sounds.Names());
        EXPECT_TRUE(Movement(b).bFloatAtSurface);
        EXPECT_FALSE(Movement(b).bDrowning);
        EXPECT_EQ(0.0f, Movement(b).underwaterTime);
        EXPECT_EQ(0.0f, b.vVelocity.z);
        EXPECT_EQ(b.friction, Movement(b).verticalDamping);
        EXPECT_FLOAT_EQ(1.0f + 55.0f / 15.0f, b.GetOxygenStatus());
    }
    // The swimmer eases to 40.96 below the surface, unless looking down steeply enough to dive.
    player.bLocked = false;
    for (float pitch : {0.0f, 0.8f}) {
        zanPuppet &b = Swimmer(DEEP);
        b.vOrigin.z = SURFACE - 30.0f;
        b.pitch = pitch;
        Tic(b, 40);
        if (pitch == 0.0f) {
            EXPECT_NEAR(SWIM_DEPTH, b.vOrigin.z, 0.01f);
        } else {
            EXPECT_NEAR(SURFACE - 30.0f, b.vOrigin.z, 0.01f);
        }
    }
}

// Water shallower than the step height is waded through; from the wading water the body dives
// when it goes deeper, without the depth test that kept it walking.
TEST_F(PuppetWaterTest, ShallowWaterIsWadedAndDeepWaterDivedFromThere) {
    // Dropped in at the surface: deep water swims, the wading end walks on.
    struct dropCase_t {
        const char *name;
        float x;
        int mode;
    };
    const dropCase_t drops[] = {{"deep", DEEP, PMM_SWIM}, {"wading depth", WADE, PMM_GROUND}};
    for (const dropCase_t &c : drops) {
        zanPuppet &b = Spawn(c.x, SURFACE + 4.0f);
        ASSERT_EQ(WLT_OVER, Movement(b).waterLevel) << c.name;
        b.vVelocity.z = -2.0f;
        for (int tic = 0; tic < 10 && Movement(b).waterLevel != WLT_BETWEEN; tic++) {
            Tic(b);
        }
        ASSERT_EQ(WLT_BETWEEN, Movement(b).waterLevel) << c.name;
        EXPECT_EQ(c.mode, Movement(b).moveMode) << c.name;
    }

    zanTest::RecordingScriptObjects scripts;
    zanPuppet &b = Spawn(DRY, 0.0f);
    b.ConstructScriptObject("Body");
    zanTest::RecordingScriptObject &script = scripts.Last();
    cmd.buttons = BC_FORWARD;
    int tic = 0;
    for (; tic < 200 && b.vOrigin.x < WADE; tic++) {
        Tic(b);
        ASSERT_EQ(PMM_GROUND, Movement(b).moveMode) << tic;
    }
    EXPECT_EQ(WLT_BETWEEN, Movement(b).waterLevel);
    EXPECT_TRUE(b.OnGround());
    EXPECT_TRUE(sounds.plays.empty());

    // On down the slope into the deep water, with a used jump still held.
    b.PlayerFlags() |= PF_HASJUMPED;
    cmd.buttons = BC_FORWARD | BC_JUMP;
    for (; tic < 400 && Movement(b).moveMode == PMM_GROUND; tic++) {
        Tic(b);
    }
    ASSERT_EQ(PMM_UNDERWATER, Movement(b).moveMode);
    EXPECT_EQ(WLT_UNDER, Movement(b).waterLevel);
    EXPECT_EQ(std::vector<std::string>{DIVE}, sounds.Names());
    EXPECT_EQ(50.0f, ViewOffsets(b).warpRate);
    EXPECT_EQ(0.0f, Movement(b).underwaterTime);
    EXPECT_EQ(0.0f, Movement(b).sinkSpeed);
    EXPECT_FALSE(b.PlayerFlags() & PF_HASJUMPED);
    EXPECT_EQ(1, script.Count(zanScriptObject::SCB_ONENTERWATER));
    // Under water the view warp eases from the dive's rate towards 1.
    Tic(b);
    EXPECT_FLOAT_EQ(50.0f + (1.0f - 50.0f) * 0.05f, ViewOffsets(b).warpRate);
    EXPECT_FLOAT_EQ(50.0f, ViewOffsets(b).warpPhase);
}

// Forward held strokes once, on its first tic; the stick pushed beyond 0.9 strokes again each time
// the boost has faded below its threshold: at the surface 3.072 fades below 1 in 45 tics, under
// water 3.7632 below 1.5 in 37.
TEST_F(PuppetWaterTest, AStrokeComesOnTheFirstTicOfForwardOrWithTheStickOnceTheLastFaded) {
    struct strokeCase_t {
        const char *name;
        bool underwater;
        uint16_t buttons;
        float stick;
        std::vector<int> strokes; // tics
        float boost;
    };
    const strokeCase_t cases[] = {
        {"forward held at the surface", false, BC_FORWARD, 0.0f, {1}, 6.144f * 0.5f},
        {"the stick at the surface", false, 0, 0.95f, {1, 46, 91}, 6.144f * 0.5f},
        {"the stick at 0.9 gives none", false, 0, 0.9f, {}, 0.0f},
        {"forward held under water", true, BC_FORWARD, 0.0f, {1}, 6.144f * 0.6125f},
        {"the stick under water", true, 0, 0.95f, {1, 38, 75}, 6.144f * 0.6125f},
    };
    for (const strokeCase_t &c : cases) {
        SCOPED_TRACE(c.name);
        zanPuppet &b = c.underwater ? Spawn(DEEP - 100.0f, UNDER, PMM_UNDERWATER) : Swimmer(DEEP - 100.0f);
        cmd = zanPlayerCmd();
        cmd.buttons = c.buttons;
        cmd.joyForward = c.stick;
        sounds.plays.clear();
        std::vector<int> strokes;
        for (int tic = 1; tic <= 100; tic++) {
            const size_t heard = sounds.plays.size();
            Tic(b);
            for (size_t i = heard; i < sounds.plays.size(); i++) {
                if (sounds.plays[i].name == (c.underwater ? UNDERWATER_STROKE : STROKE)) {
                    strokes.push_back(tic);
                }
            }
            if (tic == 1) {
                EXPECT_FLOAT_EQ(c.boost, Movement(b).strokeBoost);
            }
        }
        EXPECT_EQ(c.strokes, strokes);
        EXPECT_EQ(c.underwater ? PMM_UNDERWATER : PMM_SWIM, Movement(b).moveMode);
        EXPECT_GT(b.vOrigin.x, DEEP - 100.0f + (c.buttons != 0 || c.stick > 0.0f ? 50.0f : 0.0f));
    }
}

// The jump that carried the body up to the surface does not carry it out: the button must be let
// go once. The jump out then rises like one from the ground, 1.024 faster.
TEST_F(PuppetWaterTest, JumpingOutOfTheWaterNeedsTheButtonReleasedOnce) {
    zanPuppet &b = Spawn(DEEP, SURFACE - 61.44f - 30.0f, PMM_UNDERWATER);
    cmd.buttons = BC_JUMP;
    int tic = 0;
    for (; tic < 200 && Movement(b).moveMode == PMM_UNDERWATER; tic++) {
        Tic(b);
    }
    ASSERT_EQ(PMM_SWIM, Movement(b).moveMode);
    EXPECT_TRUE(b.PlayerFlags() & PF_HASJUMPED);
    Tic(b, 20);
    EXPECT_EQ(PMM_SWIM, Movement(b).moveMode);
    EXPECT_EQ(0, sounds.Count(JUMP));

    cmd.buttons = 0;
    Tic(b);
    EXPECT_FALSE(b.PlayerFlags() & PF_HASJUMPED);
    EXPECT_EQ(PMM_SWIM, Movement(b).moveMode);

    cmd.buttons = BC_JUMP;
    Movement(b).verticalDamping = 0.5f;
    Tic(b);
    EXPECT_EQ(PMM_JUMP, Movement(b).moveMode);
    EXPECT_EQ(1, sounds.Count(JUMP));
    EXPECT_EQ(1.0f, Movement(b).verticalDamping);
    EXPECT_FALSE(Movement(b).bFloatAtSurface);
    EXPECT_TRUE(b.PlayerFlags() & PF_JUMPING);
    // The first tic of a jump rises at 2.13376 less gravity; the water adds its lift after the move.
    EXPECT_NEAR(2.13376f + 1.024f, b.vVelocity.z, 1e-4f);
    float top = b.vOrigin.z;
    for (int i = 0; i < 30; i++) {
        Tic(b);
        top = zanMath::Max(top, b.vOrigin.z);
    }
    EXPECT_GT(top, SURFACE);
}

// The volume lifts the body while the water damps its rise; above the volume's top it falls
// back, and out of the volume it walks again.
TEST_F(PuppetWaterTest, AntiGravityFloatsTheBodyUpAndItWalksAgainOnLeaving) {
    zanPuppet &b = Spawn(ANTIGRAVITY, 0.0f);
    ASSERT_TRUE(zanPuppetMove::InAntiGravity(zanPuppetBodyMove(b, zanPlayerCmd()).Pmove()));
    float top = 0.0f;
    bool walkedAtTheTop = false;
    for (int tic = 1; tic <= 300; tic++) {
        Tic(b);
        top = zanMath::Max(top, b.vOrigin.z);
        if (tic <= 20) {
            ASSERT_EQ(PMM_ANTIGRAVITY, Movement(b).moveMode) << tic;
            ASSERT_GT(b.vVelocity.z, 0.0f) << tic;
        }
        // Out of the top it falls, and the volume takes it again as soon as it is back in.
        if (Movement(b).moveMode == PMM_GROUND) {
            walkedAtTheTop = true;
            EXPECT_NE(WLT_UNDER, b.GetWaterLevel()) << tic;
        }
    }
    EXPECT_GT(top, VOLUME_TOP - 61.44f);
    EXPECT_TRUE(walkedAtTheTop);
    // No stroke and no swimming sounds in the air of the volume.
    EXPECT_TRUE(sounds.plays.empty());

    // Floating out of the volume's side, the body falls to the floor and walks.
    zanPuppet &out = Spawn(ANTIGRAVITY_EDGE, 100.0f);
    cmd.buttons = BC_FORWARD;
    int tic = 0;
    for (; tic < 300 && !(Movement(out).moveMode == PMM_GROUND && out.OnGround()); tic++) {
        Tic(out);
    }
    EXPECT_LT(tic, 300);
    EXPECT_FALSE(zanPuppetMove::InAntiGravity(zanPuppetBodyMove(out, zanPlayerCmd()).Pmove()));
    EXPECT_NEAR(0.0f, out.vOrigin.z, 0.5f);
    const float x = out.vOrigin.x;
    Tic(out, 5);
    EXPECT_EQ(PMM_GROUND, Movement(out).moveMode);
    EXPECT_GT(out.vOrigin.x, x + 5.0f);
}

// Flying looks where the view looks and collides; noclip goes through the floor and the walls.
TEST_F(PuppetWaterTest, NoclipPassesWallsAndFloorsAndFlyingAloneCollides) {
    struct flyCase_t {
        const char *name;
        bool noclip;
        float yaw, pitch;
        bool passes;
    };
    // Towards -x, pitched down into the floor; and turned to -y into the strip's wall at y 0.
    const flyCase_t cases[] = {
        {"flying into the floor", false, -HALF_PI, 0.7f, false},
        {"noclip into the floor", true, -HALF_PI, 0.7f, true},
        {"flying into the wall", false, zanMath::pi, 0.0f, false},
        {"noclip into the wall", true, zanMath::pi, 0.0f, true},
    };
    for (const flyCase_t &c : cases) {
        SCOPED_TRACE(c.name);
        zanGame::cLocal->SetGameFlags(c.noclip ? 0 : GF_FLY);
        zanPuppet &b = Spawn(DRY, 0.0f);
        if (c.noclip) {
            b.PlayerFlags() |= PF_NOCLIP;
        }
        b.yaw = c.yaw;
        b.pitch = c.pitch;
        b.qRotation = zanQuat(b.yaw, zanVec3::vecUp) * zanQuat(b.pitch, zanVec3::vecRight);
        cmd.buttons = BC_FORWARD;
        Tic(b, 30);
        EXPECT_EQ(PMM_GROUND, Movement(b).moveMode);
        EXPECT_EQ(!c.noclip, (b.PlayerFlags() & PF_FLY) != 0);
        if (c.pitch > 0.0f) {
            EXPECT_EQ(c.passes, b.vOrigin.z < -100.0f) << b.vOrigin.z;
            EXPECT_EQ(c.passes, b.vOrigin.z < -0.01f) << b.vOrigin.z;
        } else {
            EXPECT_EQ(c.passes, b.vOrigin.y < -100.0f) << b.vOrigin.y;
            EXPECT_EQ(c.passes, b.vOrigin.y < 0.0f) << b.vOrigin.y;
        }
        // The speed eases to 32 x the friction a tic.
        EXPECT_NEAR(16.0f, Movement(b).moveSpeed[1], 0.5f);
    }
}

// A body that died under water drifts on while its player is locked; a body that fell into a
// death pit keeps falling through its floor while the sequence holds the player.
TEST_F(PuppetWaterTest, DeadBodiesSinkAndAFallIntoADeathPitGoesThroughItsFloor) {
    zanCvar *showDeath = zan::cCvars->Get("g_showplayerdeath");
    ASSERT_NE(nullptr, showDeath);
    showDeath->Set("0");
    zanPlayerLocal &player = zanGamePlayer::Local();
    zanPuppet &b = Spawn(DEEP, UNDER, PMM_UNDERWATER);
    b.vVelocity.z = -0.5f;
    b.OnDeath(nullptr, nullptr);
    showDeath->Set("1");
    ASSERT_TRUE(player.bLocked);
    EXPECT_FLOAT_EQ(0.1024f, Movement(b).sinkSpeed);
    Tic(b, 20);
    EXPECT_NEAR(UNDER - 10.0f, b.vOrigin.z, 0.01f);
    Tic(b, 300);
    EXPECT_NEAR(DEEP_FLOOR, b.vOrigin.z, 0.01f);
    EXPECT_EQ(PMM_UNDERWATER, Movement(b).moveMode);
    // Not locked (the death's sequence is over), the dead body stays where it is.
    player.bLocked = false;
    b.vOrigin.z = UNDER;
    Tic(b, 5);
    EXPECT_EQ(UNDER, b.vOrigin.z);

    zanPuppet &faller = Spawn(PIT, 0.0f);
    faller.vOrigin.z = -1.0f;
    faller.vVelocity = zanVec3(0.0f, 0.0f, -2.0f);
    Tic(faller);
    EXPECT_EQ(PMM_FALLDEATH, Movement(faller).moveMode);
    ASSERT_EQ(1u, host.runs.size());
    EXPECT_EQ(PCS_FALLDEATH, host.runs[0].first);
    EXPECT_EQ(PCS_LOCK_PLAYER | PCS_UNLOCK_ON_FINISH, host.runs[0].second);
    // The sequence locks the player; the fall goes on at the speed it had, through everything.
    player.bLocked = true;
    Tic(faller, 10);
    EXPECT_FLOAT_EQ(-1.0f - 2.0f * 10.0f, faller.vOrigin.z);
    EXPECT_EQ(1u, host.runs.size());
}

// Diving hands the weapon over to one that works under water, remembering the land weapon;
// surfacing asks for it back. Without an underwater weapon the land weapon stays in hand.
class PuppetWaterWeaponTest : public PuppetWaterTest {
  protected:
    void SetUp() override {
        PuppetWaterTest::SetUp();
        base.Write("defs/weaponInfo.txt",
                   "pistol 0 { owned 1 allowUnderwater 0 }\nknife 1 { owned 0 allowUnderwater 1 }\n");
        zanGameDefs &defs = zanGame::cLocal->Defs();
        defs.defWeaponInfo.Clear();
        defs.defWeaponInfo.LoadFile("defs/weaponInfo.txt");
        zanPlayerLocal &player = zanGamePlayer::Local();
        player.SizeWeapons(2);
        for (unsigned i = 0; i < 2; i++) {
            player.weapons[i] = &weaponObjects[i];
        }
        player.SetWeaponOwned(0, true);
        player.currentWeapon = 0;
    }
    void TearDown() override {
        zanPlayerLocal &player = zanGamePlayer::Local();
        // The weapon objects are the test's own.
        for (unsigned i = 0; i < player.weapons.Length(); i++) {
            player.weapons[i] = nullptr;
        }
        player.SizeWeapons(0);
        player.currentWeapon = 0;
        zanGame::cLocal->Defs().defWeaponInfo.Clear();
        PuppetWaterTest::TearDown();
    }
    zanPlayerWeapon weaponObjects[2];
};

TEST_F(PuppetWaterWeaponTest, DivingTakesAnUnderwaterWeaponAndSurfacingGivesTheLandOneBack) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    for (bool knife : {true, false}) {
        SCOPED_TRACE(knife ? "with the knife" : "without it");
        player.SetWeaponOwned(1, knife);
        player.currentWeapon = 0;
        zanPuppet &b = Swimmer(DEEP);
        Movement(b).bFloatAtSurface = false;
        Movement(b).verticalDamping = 1.0f;
        b.vVelocity.z = -3.0f;
        for (int tic = 0; tic < 40 && Movement(b).moveMode == PMM_SWIM; tic++) {
            Tic(b);
        }
        ASSERT_EQ(PMM_UNDERWATER, Movement(b).moveMode);
        EXPECT_EQ(knife ? 1 : -1, player.pendingWeapon);
        EXPECT_EQ(knife ? 0 : -1, player.prevWeaponOnLand);
        EXPECT_EQ(knife ? 10 : 0, player.weaponSwitchTime);
        if (knife) {
            // The player's tic completes the switch.
            player.currentWeapon = 1;
            player.pendingWeapon = -1;
            player.weaponSwitchTime = 0;
        }

        cmd.buttons = BC_JUMP;
        for (int tic = 0; tic < 200 && Movement(b).moveMode == PMM_UNDERWATER; tic++) {
            Tic(b);
        }
        cmd.buttons = 0;
        ASSERT_EQ(PMM_SWIM, Movement(b).moveMode);
        EXPECT_EQ(knife ? 0 : -1, player.pendingWeapon);
        EXPECT_EQ(knife ? 10 : 0, player.weaponSwitchTime);
        EXPECT_EQ(-1, player.prevWeaponOnLand);
        player.pendingWeapon = -1;
        player.weaponSwitchTime = 0;
    }
}

// An anti-gravity volume is no water to the weapon: a body that backs into it from the dry
// ground, floats and walks out keeps the weapon in hand throughout. A land weapon put away by a
// dive comes back once the body is out of the water, however it left.
TEST_F(PuppetWaterWeaponTest, AntiGravityKeepsTheWeaponAndLeavingTheWaterGivesTheLandOneBack) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    player.SetWeaponOwned(1, true);
    zanPuppet &b = Spawn(ANTIGRAVITY_EDGE + 100.0f, 0.0f);
    cmd.buttons = BC_BACKWARD;
    bool floated = false;
    for (int tic = 0; tic < 300 && !floated; tic++) {
        Tic(b);
        floated = Movement(b).moveMode == PMM_ANTIGRAVITY;
        ASSERT_EQ(-1, player.pendingWeapon) << tic;
        ASSERT_EQ(-1, player.prevWeaponOnLand) << tic;
    }
    ASSERT_TRUE(floated);
    Tic(b, 60);
    cmd.buttons = BC_FORWARD;
    for (int tic = 0; tic < 300 && !(Movement(b).moveMode == PMM_GROUND && b.OnGround() &&
                                     b.vOrigin.x > ANTIGRAVITY_EDGE + 60.0f);
         tic++) {
        Tic(b);
        ASSERT_EQ(-1, player.pendingWeapon) << tic;
        ASSERT_EQ(-1, player.prevWeaponOnLand) << tic;
    }
    cmd.buttons = 0;
    EXPECT_EQ(PMM_GROUND, Movement(b).moveMode);
    EXPECT_EQ(0, player.currentWeapon);

    // The knife in hand from a dive, and the body out on the dry ground without surfacing.
    player.currentWeapon = 1;
    player.prevWeaponOnLand = 0;
    player.Tick(cmd);
    EXPECT_EQ(0, player.pendingWeapon);
    EXPECT_EQ(10, player.weaponSwitchTime);
    EXPECT_EQ(-1, player.prevWeaponOnLand);
}

// The demo package has the sounds of the water: each shader loads and plays waves it carries.
TEST_F(PuppetWaterTest, TheDemoPackageCarriesTheWaterSounds) {
    zanTest::MountDemoPackage();
    for (const char *shader :
         {"underwater_swim_1", "underwater_swim_2", "generic_16_vantor_small_water_gasp",
          "generic_17_vantor_big_water_gasp", "water_splash_1", "water_splash_2", "water_splash_3"}) {
        soundShaderBlock_s *block =
            zanSoundShaderManagerLocal::Get().Load(zanStr("sounds/shaders/") + shader + ".zsnd");
        ASSERT_NE(nullptr, block) << shader;
        EXPECT_TRUE(block->loaded) << shader;
        ASSERT_GE(block->sounds.Length(), 1u) << shader;
        for (unsigned i = 0; i < block->sounds.Length(); i++) {
            EXPECT_TRUE(zan::cPakFiles->FileExists(block->sounds[i].wavefile.c_str())) << shader;
        }
    }
}

} // namespace
