#include "game/view/cinematics.h"

#include "core/cmd.h"
#include "core/input.h"
#include "framework/dict.h"
#include "game/actors/actorFactoryLocal.h"
#include "game/anim/animManager.h"
#include "game/anim/animState.h"
#include "game/base/hubProgress.h"
#include "game/base/translation.h"
#include "game/player/pickup.h"
#include "game/player/playerLocal.h"
#include "game/player/puppet.h"
#include "game/world/world.h"
#include "renderer/renderModel.h"

#include "game/ai/aiFixture.h"
#include "support/bracketTranslation.h"
#include "support/cameraFixture.h"
#include "support/demoPackage.h"
#include "support/generatedMap.h"
#include "support/levelStrip.h"
#include "support/recordingHud.h"
#include "support/recordingPlayerHost.h"
#include "support/serviceSwap.h"

#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class Cinematics : public zanCameraTest {
  protected:
    void SetUp() override {
        zanCameraTest::SetUp();
        game.states.state = GS_PLAY;
        player.body.vOrigin = zanVec3(64, 30, 0);
        player.body.sector = &level[0];
    }
    void TearDown() override {
        player.body.sector = nullptr;
        zanCameraTest::TearDown();
    }
    zanLevelStrip level{4};
    // The game the commands and the keys find behind cLocal, playing a level.
    zanGameLocal game;
    zanTest::ServiceSwap<zanGameInterface> gameSwap{zanGame::cLocal, &game};
};

// The command asks for a level being played: there a wrong argument gets the usage, with or
// without a body, and a valid mode runs on the body when there is one.
TEST_F(Cinematics, TheCommandNeedsALevelAndAModeBelowSix) {
    const std::string usage = "testcinematic <mode (0 - 5)>\n";
    struct Case {
        int state;
        bool body;
        const char *command;
        bool printsUsage;
    };
    const Case cases[] = {
        {GS_PLAY, true, "testcinematic 6", true},   {GS_PLAY, true, "testcinematic -1", true},
        {GS_PLAY, true, "testcinematic", true},     {GS_PLAY, true, "testcinematic 1 2", true},
        {GS_PLAY, true, "testcinematic x", true},   {GS_PLAY, true, "testcinematic 4294967296", true},
        {GS_PLAY, false, "testcinematic 6", true},  {GS_PLAY, false, "testcinematic", true},
        {GS_PLAY, false, "testcinematic 0", false}, {GS_IDLE, true, "testcinematic 6", false},
        {GS_IDLE, true, "testcinematic 0", false},  {GS_IDLE, false, "testcinematic x", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.state == GS_PLAY ? " in play" : " idle") +
                     (c.body ? " with a body" : " without a body"));
        game.states.state = c.state;
        player.hasBody = c.body;
        PrintCapture printed;
        zan::cCommands->Execute(c.command);
        const bool printedUsage = printed.Text().find(usage) != std::string::npos;
        EXPECT_EQ(c.printsUsage, printedUsage) << printed.Text();
        EXPECT_FALSE(zanGame::cCinematics->Playing());
        EXPECT_EQ(0, camera.CinematicState());
        EXPECT_FALSE(player.locked);
    }
    game.states.state = GS_PLAY;
    player.hasBody = true;
    PrintCapture printed;
    zan::cCommands->Execute("testcinematic 3");
    EXPECT_EQ("", printed.Text());
    EXPECT_TRUE(zanGame::cCinematics->Playing());
    EXPECT_EQ(1, camera.CinematicState());
    EXPECT_TRUE(player.locked);
}

// Each mode from the command to its end: the death sequences hand over to the play loop once,
// the others fade back to the player and the camera goes idle.
TEST_F(Cinematics, EverySequenceRunsToItsEndInItsTime) {
    struct Case {
        int mode;
        int updates; // the sequence's length in tics, from the first update after the fade
        bool death;
    };
    const Case cases[] = {
        {0, 360, true},        {1, 360, true},  {2, 240, true},
        {3, 480 + 180, false}, {4, 240, false}, {5, 300, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        zanCameraTest::ResetAll();
        host = zanTestHost();
        player.body.vOrigin = zanVec3(64, 30, 0);
        zan::cCommands->Execute(("testcinematic " + std::to_string(c.mode)).c_str());
        ASSERT_TRUE(zanGame::cCinematics->Playing());
        int tics = 0;
        while (tics < 2000 && (c.death ? host.deaths == 0 : camera.CinematicState() != 4)) {
            camera.Tick();
            tics++;
        }
        // 24 tics of fade before the first update; a float clock may take one tic more.
        EXPECT_GE(tics, 24 + c.updates - 1);
        EXPECT_LE(tics, 24 + c.updates + 1);
        if (c.death) {
            EXPECT_TRUE(host.deathWasCinematic);
            for (int i = 0; i < 600; i++) {
                camera.Tick();
            }
            EXPECT_EQ(1, host.deaths);
            continue;
        }
        EXPECT_EQ(0, host.deaths);
        EXPECT_EQ(24, TicsInState());
        EXPECT_FALSE(zanGame::cCinematics->Playing());
        EXPECT_EQ(c.mode == 4 ? 1 : 0, host.keyChecks);
        EXPECT_EQ(24, TicsInState());
        EXPECT_EQ(1, TicsInState());
        EXPECT_EQ(0, camera.CinematicState());
        EXPECT_FALSE(player.locked);
        EXPECT_EQ(nullptr, camera.LookAtActor());
    }
}

// The key sequence names the key's hub in HUD slot 0 ("$str_006", the hub's number, "$str_007";
// -1 for a hub the map definitions lack). At its end a key that leads out of the map it was
// found on sets the checkpoint and starts the warp, which ends the sequence; any other key lets
// the sequence end at once. Either way the body lets go of the key.
TEST_F(Cinematics, AKeyNamesItsHubAndItsExitWarpBecomesTheCheckpoint) {
    zanTest::RecordingHud hud;
    zanTest::ServiceSwap<zanHud> hudSwap(zanGame::cHud, &hud);
    zanTest::RecordingPlayerHost playerHost;
    zanTest::ServiceSwap<zanPlayerHost> hostSwap(zanGame::cPlayerHost, &playerHost);
    zanTest::BracketTranslation translation;
    zanTest::ServiceSwap<zanTranslation> translationSwap(zanGame::cTranslation, &translation);
    short &mapID = zanGame::cLocal->Progress().currentMapID;
    const short previousMap = mapID;
    mapID = 5;
    for (const char *fromMap : {"5", "6"}) {
        SCOPED_TRACE(std::string("a key leading out of map ") + fromMap);
        zanCameraTest::ResetAll();
        hud.calls.clear();
        zanDict definition;
        definition.SetAdd("pickup.key.type", "1");
        definition.SetAdd("pickup.key.mapDef", "noSuchHub");
        definition.SetAdd("pickup.key.bExitWarp", "1");
        definition.SetAdd("pickup.key.exitWarpFromMap", fromMap);
        definition.SetAdd("pickup.key.exitWarpTID", "7");
        definition.SetAdd("pickup.key.exitWarpToMap", "3");
        zanKeyPickup key;
        key.definition = &definition;
        player.body.SetTarget(&key);
        zan::cCommands->Execute("testcinematic 4");
        for (int i = 0; i < 24 + 240 + 1; i++) {
            camera.Tick();
        }
        const bool warps = fromMap[0] == '5';
        ASSERT_FALSE(hud.calls.empty());
        EXPECT_EQ("slot 0 <str_006>-1<str_007> 240", hud.calls[0]);
        EXPECT_EQ(nullptr, player.body.Target());
        EXPECT_EQ(warps ? 1u : 0u, playerHost.warps.size());
        EXPECT_EQ(warps ? 1u : 0u, player.checkpoints.size());
        if (warps) {
            EXPECT_EQ(&player.body, std::get<0>(playerHost.warps[0]));
            EXPECT_EQ(7, std::get<1>(playerHost.warps[0]));
            EXPECT_EQ(3, std::get<2>(playerHost.warps[0]));
            EXPECT_EQ(std::make_pair(7, 3), player.checkpoints[0]);
        }
        // The warp's fade takes over; without one the camera fades back to the player.
        EXPECT_EQ(warps, camera.CinematicState() == zanCamera::CS_RUNNING);
        playerHost.warps.clear();
        player.checkpoints.clear();
    }
    zanCameraTest::ResetAll();
    mapID = previousMap;
}

// The victory pose ends in the player's warp when a victory recorded one.
TEST_F(Cinematics, TheVictoryEndsInItsWarpWhenThePlayerHasOne) {
    for (const bool warp : {true, false}) {
        SCOPED_TRACE(warp);
        zanCameraTest::ResetAll();
        player.victoryChecks = 0;
        player.victoryWarp = warp;
        zan::cCommands->Execute("testcinematic 5");
        for (int i = 0; i < 24 + 300 + 1; i++) {
            camera.Tick();
        }
        EXPECT_EQ(1, player.victoryChecks);
        EXPECT_EQ(warp, camera.CinematicState() == zanCamera::CS_RUNNING);
    }
    zanCameraTest::ResetAll();
}

TEST_F(Cinematics, AnInterruptedDeathTakesExactlyOneLife) {
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        zanCameraTest::ResetAll();
        host = zanTestHost();
        zanGame::cCinematics->RunCinematic(&camera, static_cast<cinematicMode_t>(mode),
                                           CMF_LOCK_PLAYER | CMF_UNLOCK_PLAYER_ON_FINISH);
        const inputEvent_t escape = {IE_KEYDOWN, KEY_ESCAPE, 0, 0, 0, -1};
        camera.ProcessInput(&escape);
        for (int tic = 0; tic < 24; tic++) {
            camera.Tick();
        }
        EXPECT_EQ(0, host.deaths);
        camera.Tick();
        EXPECT_EQ(1, host.deaths);
        for (int tic = 0; tic < 1000; tic++) {
            camera.ProcessInput(&escape);
            camera.Tick();
        }
        EXPECT_EQ(1, host.deaths);
    }
}

TEST_F(Cinematics, TheDeathOrbitCirclesTheBody) {
    player.body.vOrigin = zanVec3(500, 500, 10);
    player.body.yaw = 0.0f;
    zanGame::cCinematics->RunCinematic(&camera, CIN_PLAYERDEATH,
                                       CMF_LOCK_PLAYER | CMF_UNLOCK_PLAYER_ON_FINISH);
    for (int tic = 0; tic < 25; tic++) {
        camera.Tick();
    }
    EXPECT_EQ(&player.body, camera.LookAtActor());
    // The first update is at time 0: the track's start (angle 4.712, distance 204.8, eye 102.4 up).
    const zanVec3 eye = camera.GetEyeView();
    EXPECT_NEAR(500.0f - 204.8f, eye.x, 0.1f);
    EXPECT_NEAR(500.0f, eye.y, 0.5f);
    EXPECT_NEAR(112.4f, eye.z, 1e-3f);
    EXPECT_FLOAT_EQ(74.0f, camera.fov);
}

TEST_F(Cinematics, FallDeathPlaysItsSoundAndSinksTheBody) {
    zanGame::cCinematics->RunCinematic(&camera, CIN_PLAYERFALLDEATH,
                                       CMF_LOCK_PLAYER | CMF_UNLOCK_PLAYER_ON_FINISH);
    for (int tic = 0; tic < 26; tic++) {
        camera.Tick();
    }
    ASSERT_EQ(1u, player.body.sounds.size());
    EXPECT_EQ("sounds/shaders/generic_25_vantor_fall_to_death.zsnd", player.body.sounds[0]);
    EXPECT_FLOAT_EQ(-9.216f, player.body.vVelocity.z);
    // Lifted 256 for the probes, the body starts its fall from the eye's point 204.8 below that.
    EXPECT_FLOAT_EQ(256.0f - 204.8f, player.body.vOrigin.z);
}

// The sequences on the player's real body, spawned from the player start on a generated map
// with a model that has every animation they play.
class CinematicsOnTheBody : public zanTest::GeneratedMapTest {
  protected:
    void SetUp() override {
        GeneratedMapTest::SetUp();
        previousHost = zanGame::cCameraHost;
        zanGame::cCameraHost = &host;
        zanCameraTest::ResetAll();
    }
    void TearDown() override {
        zanCameraTest::ResetAll();
        zanGame::cCameraHost = previousHost;
        zanGamePlayer::Local().bLocked = false;
        GeneratedMapTest::TearDown();
    }

    // The map loaded, its own body gone, and a new one standing at p, drawn only by a sequence.
    zanPuppet &SpawnOn(const std::string &map, const zanVec3 &p) {
        Load(map);
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanWorldObject *object = zanGame::cActorFactory->Spawn(0, p.x, p.y, p.z, 0.0f, -1);
        EXPECT_TRUE(object != nullptr && object->InstanceOf(&zanPuppet::info));
        zanPuppet &body = *static_cast<zanPuppet *>(object);
        // What the demo's definition gives the body: its size, and probes that stop at walls.
        body.radius = 19.2f;
        body.height = 61.44f;
        body.clipFlags = CF_CLIPEDGES;
        body.SetPosition(p);
        body.OnBeginLevel();
        body.renderModel = static_cast<zanRenderModel *>(zanObject::Create("zanRenderModel"));
        body.renderModel->owner = &body;
        body.renderModel->animBlock = &model.block;
        body.flags |= AF_NODRAW;
        return body;
    }

    // Ticks the camera through its opening fade to the sequence's first update.
    static void ToFirstUpdate() {
        for (int tic = 0; tic < 25; tic++) {
            zanGame::cCamera->Tick();
        }
    }

    zanTestHost host;
    zanCameraHost *previousHost = nullptr;
    zanTestAI::Model model{{0, 34, 36, 2507, 2550, 2810}};
};

// Each sequence shows the body from its camera playing its own animation, and hides it again
// once it has faded back out; the rebirth leaves the body at rest.
TEST_F(CinematicsOnTheBody, EverySequenceShowsTheBodyPlayingItsAnimationAndHidesItAfter) {
    struct Case {
        cinematicMode_t mode;
        int animation;
        float frameTime;
        int flags;
    };
    const Case cases[] = {
        {CIN_PLAYERDEATH, 34, 8.0f, ANF_NOINTERRUPT | ANF_ROOTMOTION},
        {CIN_PLAYERDROWN, 2507, 8.0f, ANF_NOINTERRUPT | ANF_ROOTMOTION},
        {CIN_PLAYERFALLDEATH, 36, 8.0f, ANF_LOOP | ANF_NOINTERRUPT | ANF_ROOTMOTION},
        {CIN_PLAYERREBORN, 2550, 8.0f, ANF_NOINTERRUPT | ANF_ROOTMOTION},
        {CIN_PLAYERAQUIREKEY, 2810, 8.0f, ANF_NOINTERRUPT},
        {CIN_PLAYERVICTORY, 0, 9.0f, ANF_NOINTERRUPT},
    };
    zanPuppet &body = SpawnOn("room.map", zanVec3(512, 300, 0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        zanCameraTest::ResetAll();
        body.animState->Set(2810, 4.0f, ANF_LOOP);
        zanGame::cCinematics->RunCinematic(zanGame::cCamera, c.mode,
                                           CMF_LOCK_PLAYER | CMF_UNLOCK_PLAYER_ON_FINISH);
        for (int tic = 0; tic < 23; tic++) {
            zanGame::cCamera->Tick();
            EXPECT_NE(0u, body.flags & AF_NODRAW) << "hidden until the fade reaches the camera";
        }
        zanGame::cCamera->Tick();
        EXPECT_EQ(0u, body.flags & AF_NODRAW) << "shown where the fade reaches the camera";
        EXPECT_EQ(c.animation, body.animState->PlayingID());
        EXPECT_EQ(c.flags, body.animState->flags);
        EXPECT_FLOAT_EQ(c.frameTime, body.animState->frameTime);
        zanGame::cCamera->StopCinematic();
        for (int tic = 0; tic < 100 && zanGame::cCinematics->Playing(); tic++) {
            zanGame::cCamera->Tick();
        }
        EXPECT_FALSE(zanGame::cCinematics->Playing());
        EXPECT_NE(0u, body.flags & AF_NODRAW) << "hidden again in first person";
        EXPECT_EQ(0, body.modelVariation);
        if (c.mode == CIN_PLAYERREBORN) {
            EXPECT_EQ(0, body.animState->PlayingID());
            EXPECT_EQ(0, body.animState->flags);
            EXPECT_FLOAT_EQ(4.0f, body.animState->frameTime);
        }
    }
}

// The death orbit swings as wide as the room around the body allows: in the open the eye starts
// 102.4 above the body, nearer the wall ahead (the room's at y 1024) lower, and against it the
// camera looks down from straight above.
TEST_F(CinematicsOnTheBody, TheDeathOrbitIsTheWidestTheBodysSurroundingsLeaveClear) {
    struct Case {
        float y;
        float eyeHeight;
    };
    const Case cases[] = {{512, 102.4f}, {920, 61.44f}, {964, 20.48f}, {1000, 0.0f}};
    zanPuppet &body = SpawnOn("room.map", zanVec3(512, 512, 0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y);
        zanCameraTest::ResetAll();
        body.SetPosition(zanVec3(512, c.y, 0));
        body.FindSector(body.vOrigin);
        zanGame::cCinematics->RunCinematic(zanGame::cCamera, CIN_PLAYERDEATH, CMF_LOCK_PLAYER);
        ToFirstUpdate();
        EXPECT_NEAR(body.vOrigin.z + c.eyeHeight, zanGame::cCamera->GetEyeView().z, 0.01f);
    }
}

// The drowned body sinks from a spot clear of the walls near where it died, moved there through
// the level into the sector it reaches; the fall death lifts the eye over a clear spot above the
// body, with the second eye point within reach of it, and lets the body fall from the first.
TEST_F(CinematicsOnTheBody, DrowningAndTheFallMoveTheBodyToAClearSpot) {
    const zanVec3 start(512, 1000, 0);
    zanPuppet &body = SpawnOn("room.map", start);
    zanGame::cCinematics->RunCinematic(zanGame::cCamera, CIN_PLAYERDROWN, CMF_LOCK_PLAYER);
    ToFirstUpdate();
    // The probes reach 102.4 ahead: the first clear spot lies that far from the wall at y 1024.
    EXPECT_LE(body.vOrigin.y, 921.6f + 0.01f) << "away from the wall";
    EXPECT_LE(std::hypot(body.vOrigin.x - start.x, body.vOrigin.y - start.y), 358.4f + 0.01f);
    ASSERT_NE(nullptr, body.sector);
    EXPECT_TRUE(zanCModel::PointInsideSector(body.vOrigin, body.sector));
    EXPECT_NE(nullptr, body.areaNode) << "linked where it now stands";

    zanCameraTest::ResetAll();
    body.SetPosition(start);
    body.FindSector(start);
    zanGame::cCinematics->RunCinematic(zanGame::cCamera, CIN_PLAYERFALLDEATH, CMF_LOCK_PLAYER);
    ToFirstUpdate();
    const zanVec3 eye = zanCinematic::vFallDeathZoomPos1;
    EXPECT_LE(eye.y, 921.6f + 0.01f);
    EXPECT_NEAR(start.z + 256.0f - 204.8f, eye.z, 0.01f);
    const zanVec3 beside = zanCinematic::vFallDeathZoomPos2;
    EXPECT_LE(std::hypot(beside.x - eye.x, beside.y - eye.y), 153.6f + 0.01f);
    EXPECT_NEAR(eye.z, beside.z, 0.01f);
    EXPECT_TRUE(zanCModel::PointInsideSector(body.vOrigin, body.sector));
    EXPECT_NEAR(eye.x, body.vOrigin.x, 0.01f) << "falls from the eye's clear spot";
    EXPECT_NEAR(eye.y, body.vOrigin.y, 0.01f);
}

// The demo's body carries every animation its sequences and deaths play, on its eleven nodes.
TEST(DemoPlayerBody, CarriesTheAnimationsOfItsSequencesAndDeaths) {
    zanTest::MountDemoPackage();
    const animBlock_s *block = zanGame::cAnimManager->Load("anims/player_anim.bin");
    ASSERT_NE(nullptr, block);
    for (int id : {0, 34, 36, 2507, 2508, 2550, 2810}) {
        bool found = false;
        for (unsigned i = 0; i < block->anims.Length(); i++) {
            const anim_s &anim = block->anims[i];
            if (anim.animID == id) {
                found = true;
                EXPECT_EQ(11u, anim.numJoints) << id;
                EXPECT_GT(anim.numFrames, 1u) << id;
            }
        }
        EXPECT_TRUE(found) << id;
    }
    zan::cPakFiles->Shutdown();
}

} // namespace
