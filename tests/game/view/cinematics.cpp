#include "game/view/cinematics.h"

#include "core/cmd.h"
#include "core/input.h"
#include "framework/dict.h"
#include "game/base/hubProgress.h"
#include "game/base/translation.h"
#include "game/player/pickup.h"
#include "support/bracketTranslation.h"
#include "support/cameraFixture.h"
#include "support/levelStrip.h"
#include "support/recordingHud.h"
#include "support/recordingPlayerHost.h"
#include "support/serviceSwap.h"

#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Cinematics : public zanCameraTest {
  protected:
    void SetUp() override {
        zanCameraTest::SetUp();
        previousState = zanGame::Local().state;
        zanGame::Local().state = GS_PLAY;
        player.body.vOrigin = zanVec3(64, 30, 0);
        player.body.sector = &level[0];
    }
    void TearDown() override {
        zanGame::Local().state = previousState;
        player.body.sector = nullptr;
        zanCameraTest::TearDown();
    }
    zanLevelStrip level{4};
    int previousState = 0;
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
        zanGame::Local().state = c.state;
        player.hasBody = c.body;
        PrintCapture printed;
        zan::cCommands->Execute(c.command);
        const bool printedUsage = printed.Text().find(usage) != std::string::npos;
        EXPECT_EQ(c.printsUsage, printedUsage) << printed.Text();
        EXPECT_FALSE(zanGame::cCinematics->Playing());
        EXPECT_EQ(0, camera.CinematicState());
        EXPECT_FALSE(player.locked);
    }
    zanGame::Local().state = GS_PLAY;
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
    short &mapID = zanGame::Local().Progress().currentMapID;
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
    EXPECT_FLOAT_EQ(256.0f, player.body.vOrigin.z);
}

} // namespace
