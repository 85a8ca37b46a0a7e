// The play loop against a game of the test's own: a level without a player start, game over
// and its restart, deaths, and warps that cross maps (including one whose target exists
// nowhere, which must reload the map once and never again).
#include "game/play/playLoop.h"
#include "core/cmd.h"
#include "core/input.h"
#include "game/ai/ai.h"
#include "game/base/playerCmd.h"
#include "game/base/scriptSystem.h"
#include "game/play/game.h"
#include "game/player/puppet.h"
#include "game/player/puppetLocal.h"
#include "game/view/camera.h"
#include "game/view/cinematics.h"
#include "game/world/worldLocal.h"
#include "renderer/renderUtils.h"
#include "renderer/statsText.h"
#include "support/generatedMap.h"
#include "support/printCapture.h"
#include "support/recordingWorld.h"
#include "support/serviceSwap.h"
#include "support/testPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PlayLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        game.userReady = false;
        game.states.playLoop = &loop;
        hubInfo_t hub;
        hub.maps.Push("maps/a.map");
        hub.mapIDs.Push(1);
        hub.maps.Push("maps/b.map");
        hub.mapIDs.Push(2);
        hub.persistData.Push(mapPersistData_t());
        hub.persistData.Push(mapPersistData_t());
        hub.mapValues.Push(0);
        hub.mapValues.Push(0);
        game.progress.hubs.Push(hub);
        game.defs.gameVars.SetAdd("g_restartmap", "maps/a.map");
        player.body.sector = &sector;
        loop.Init();
        // A level of maps/a.map is being played.
        game.ChangeMap("maps/a.map");
        RunTic();
        RunTic();
    }
    void TearDown() override {
        zanGame::cCamera->Reset();
        zanGame::cCinematics->Reset();
    }

    void RunTic() { game.Tick(); }

    zanGameLocal game;
    zanPlayLoop &loop = *zanGame::cPlayloop;
    zanCamera &camera = *zanGame::cCamera;
    zanTest::RecordPlayer player;
    zanTest::ServiceSwap<zanPlayer> playerSwap{zanGame::cPlayer, &player};
    zanTest::RecordingWorld maps;
    sector_t sector;
    zanTest::ServiceSwap<zanGameInterface> localSwap{zanGame::cLocal, &game};
    zanTest::ServiceSwap<zanWorld> worldSwap{zanGame::cWorld, &maps};
};

// What the play loop asks of the script host, in the order it asks.
class RecordingScripts : public zanScriptManager {
  public:
    void Init() override {}
    void CallCommand(const char *) override {}
    void DrawGCStats() override {}
    bool LoadLevelScript(const char *path) override {
        calls.push_back(std::string("load ") + path);
        return true;
    }
    void CallMapScript(int number, zanActor *) override { calls.push_back("call " + std::to_string(number)); }
    void CallDelayedMapScript(int number, zanActor *instigator, float delay) override {
        calls.push_back("queue " + std::to_string(number) + (instigator == nullptr ? " no actor" : " actor") +
                        " after " + std::to_string(static_cast<int>(delay)));
    }
    void UpdateLevelScripts() override { updates++; }
    void DestroyLevelScripts() override { calls.push_back("destroy"); }
    void CollectGarbage() override {}

    std::vector<std::string> calls;
    int updates = 0;
};

// A level loads its hub's script for the map, runs map script 0 at once, advances the queued
// scripts every normal tic unless objects are frozen, and drops them when it ends.
TEST_F(PlayLoop, TheLevelScriptLoadsRunsAndEndsWithTheLevel) {
    RecordingScripts scripts;
    zanTest::ServiceSwap<zanScriptManager> swap(zanGame::cScriptManager, &scripts);
    game.progress.hubs[0].scripts.Push("scripts/a.txt");
    game.progress.hubs[0].scripts.Push("scripts/b.txt");
    game.ChangeMap("maps/b.map");
    RunTic();
    RunTic();
    ASSERT_EQ(GS_PLAY, game.states.state);
    const std::vector<std::string> started = {"destroy", "load scripts/b.txt", "queue 0 no actor after 0"};
    EXPECT_EQ(started, scripts.calls);
    // The first five play tics are frozen; the sixth advances the scripts.
    for (int i = 0; i < 6; i++) {
        RunTic();
    }
    EXPECT_EQ(1, scripts.updates);
    zanGameObjectList::bFreezeObjects = true;
    RunTic();
    zanGameObjectList::bFreezeObjects = false;
    EXPECT_EQ(1, scripts.updates);
    RunTic();
    EXPECT_EQ(2, scripts.updates);
    loop.Stop();
    EXPECT_EQ("destroy", scripts.calls.back());
}

TEST_F(PlayLoop, ALevelIsPlayedOnceItsMapHasLoaded) {
    EXPECT_EQ(GS_PLAY, game.states.state);
    EXPECT_EQ(&loop, game.states.currentLoop);
    EXPECT_EQ(1, player.readies);
    for (int i = 0; i < 5; i++) {
        RunTic();
    }
    // The level fades in from black.
    EXPECT_EQ(zanCamera::CS_FADEIN_PLAYER, camera.CinematicState());
    // The first five play tics are frozen.
    EXPECT_EQ(0, player.tics);
    RunTic();
    EXPECT_EQ(1, player.tics);
    EXPECT_EQ(6, loop.ticks);
}

TEST_F(PlayLoop, APlayedTicHandsThePlayerTheCommandTheGameBuiltAroundTheObjectsMove) {
    for (int i = 0; i < 6; i++) {
        RunTic();
    }
    ASSERT_NE(nullptr, zanGame::cPlayerCmdBuilder);
    // One value, the builder's of this tic, both before the objects move and after.
    const zanPlayerCmd *built = &zanGame::cPlayerCmdBuilder->Command();
    EXPECT_EQ(player.tics, player.starts);
    EXPECT_EQ(built, player.startedWith);
    EXPECT_EQ(built, player.tickedWith);
}

TEST_F(PlayLoop, ALevelWithoutAPlayerStartReturnsToTheIdleLoop) {
    player.hasBody = false;
    PrintCapture printed;
    game.ChangeMap("maps/b.map");
    RunTic();
    RunTic();
    EXPECT_NE(std::string::npos, printed.Text().find("No player starts present\n"));
    RunTic();
    EXPECT_EQ(GS_IDLE, game.states.state);
    EXPECT_EQ(&game.states.idleLoop, game.states.currentLoop);
}

// Until a player exists, a level is played without one: its tics run and its camera fades in.
TEST_F(PlayLoop, WithoutAPlayerTheLevelIsStillPlayed) {
    zanGame::cPlayer = nullptr;
    PrintCapture printed;
    game.ChangeMap("maps/b.map");
    for (int i = 0; i < 40; i++) {
        RunTic();
    }
    EXPECT_EQ(std::string::npos, printed.Text().find("No player starts present"));
    EXPECT_EQ(GS_PLAY, game.states.state);
    EXPECT_EQ(&loop, game.states.currentLoop);
    EXPECT_GT(loop.ticks, 30);
    // The fade-in took its 24 tics after the 5 frozen ones and is over.
    EXPECT_EQ(zanCamera::CS_IDLE, camera.CinematicState());
    // Deaths and reborns need a player: nothing happens.
    loop.HandlePlayerDeath(true);
    EXPECT_FALSE(loop.bRebornPending);
}

TEST_F(PlayLoop, GameOverRestartsAtFourSecondsOrAtAPressAfterOne) {
    player.state.lives = 0;
    struct Case {
        int pressAtTic; // -1: no press
        int fadeAtTic;  // a camera fade from this tic on, -1: none
        int restartTic;
    };
    // A press before one second is ignored, as is one while the camera fades; one after a
    // second restarts at once.
    for (const Case &c : {Case{-1, -1, 240}, Case{59, -1, 240}, Case{61, -1, 61}, Case{61, 50, 240}}) {
        SCOPED_TRACE(c.pressAtTic);
        SCOPED_TRACE(c.fadeAtTic);
        camera.Reset();
        loop.HandlePlayerDeath(true);
        ASSERT_TRUE(loop.bGameOver);
        int restartedAt = -1;
        for (int tic = 1; tic <= 300 && restartedAt < 0; tic++) {
            if (tic == c.fadeAtTic) {
                camera.StartCinematic(0);
            }
            loop.Tick();
            if (tic == c.pressAtTic) {
                inputEvent_t press{};
                press.type = IE_KEYDOWN;
                EXPECT_EQ(c.restartTic == tic, loop.ProcessInput(&press));
            }
            // The restart begins the camera's fade to the restart map.
            if ((camera.Flags() & CMF_CHANGE_MAP_AFTER_FADE) != 0) {
                restartedAt = tic;
            }
        }
        // Four seconds of 1/60 summed in floats reach 4.0 one tic late.
        EXPECT_NEAR(c.restartTic, restartedAt, 1);
        EXPECT_FALSE(loop.bGameOver);
        EXPECT_STREQ("maps/a.map", loop.nextMap.c_str());
    }
}

TEST_F(PlayLoop, ADeathWithALifeLeftFadesToTheCheckpointMapAndRebornsThePlayer) {
    player.state.lives = 2;
    player.state.currentCheckpointMap = 2;
    loop.HandlePlayerDeath(true);
    EXPECT_EQ(1, player.state.lives);
    EXPECT_TRUE(loop.bRebornPending);
    // No camera sequence shows its letterbox, so the fade leaves it out.
    EXPECT_EQ(CMF_CHANGE_MAP_AFTER_FADE | CMF_NO_LETTERBOX, camera.Flags());
    EXPECT_STREQ("maps/b.map", loop.nextMap.c_str());
    // A second death while the reload is pending is ignored.
    loop.HandlePlayerDeath(true);
    EXPECT_EQ(1, player.state.lives);
    // The map changes once the fade has reached black: 5 frozen tics, then 24 of fade.
    int tics = 0;
    while (game.states.pendingState != GS_CHANGEMAP && tics < 100) {
        RunTic();
        tics++;
    }
    EXPECT_NEAR(5 + 24, tics, 1);
    EXPECT_STREQ("maps/b.map", game.states.mapName.c_str());
    RunTic();
    RunTic();
    EXPECT_EQ(1, player.newLives);
    EXPECT_FALSE(loop.bRebornPending);
    // The reborn sequence runs on the new map from the camera's view, locking the player.
    EXPECT_EQ(zanCamera::CS_FADEIN_CAMERA, camera.CinematicState());
    EXPECT_EQ(CMF_NO_INITIAL_FADEOUT | CMF_LOCK_PLAYER | CMF_UNLOCK_PLAYER_ON_FINISH, camera.Flags());
    EXPECT_TRUE(player.locked);
}

TEST_F(PlayLoop, MapRequestsDuringTheFadeKeepItAndTheNewestNameWins) {
    loop.ChangeMap("maps/b.map");
    const char *newest = "maps/b.map";
    int tics = 0;
    while (game.states.pendingState != GS_CHANGEMAP && tics < 100) {
        // A player typing "map" again and again while the screen fades.
        if (tics % 3 == 0) {
            newest = tics % 2 == 0 ? "maps/a.map" : "maps/b.map";
            loop.ChangeMap(newest);
        }
        RunTic();
        tics++;
    }
    EXPECT_NEAR(5 + 24, tics, 1) << "the first request's fade ends in the change";
    EXPECT_STREQ(newest, game.states.mapName.c_str());
}

TEST_F(PlayLoop, WarpsCrossMapsOnceAndAMissingTargetNeverLoops) {
    struct Case {
        int tid;
        int mapID;
        const char *loaded; // the map the warp reloads
    };
    for (const Case &c : {Case{12, 2, "maps/b.map"}, Case{13, 1, "maps/a.map"}}) {
        SCOPED_TRACE(c.mapID);
        maps.loaded.clear();
        loop.StartWarp(&player.body, c.tid, c.mapID);
        // The same warp point again is ignored while pending.
        loop.warpFade = 10.0f;
        loop.StartWarp(&player.body, c.tid, c.mapID);
        EXPECT_FLOAT_EQ(10.0f, loop.warpFade);
        loop.warpFade = 0.0f;
        for (int i = 0; i < 30; i++) {
            loop.Tick();
        }
        EXPECT_FLOAT_EQ(60.0f, loop.warpFade);
        EXPECT_TRUE(loop.bCrossMapWarp);
        EXPECT_EQ(GS_CHANGEMAP, game.states.pendingState);
        // The map loads and starts: the warp completes there and does not cross again.
        PrintCapture printed;
        for (int i = 0; i < 4; i++) {
            RunTic();
        }
        EXPECT_EQ(std::vector<std::string>{c.loaded}, maps.loaded);
        EXPECT_FALSE(loop.bCrossMapWarp);
        EXPECT_EQ(-1, loop.warpTID);
        EXPECT_EQ(GS_PLAY, game.states.state);
        EXPECT_NE(std::string::npos, printed.Text().find("not found"));
    }
}

TEST_F(PlayLoop, AFreeWarpOnThisMapTeleportsAndTheFlashFadesOut) {
    for (int i = 0; i < 5; i++) {
        RunTic();
    }
    loop.StartFreeWarp(&player.body, zanVec3(10, 20, 30), 1.5f, 4, 1);
    for (int i = 0; i < 30; i++) {
        RunTic();
    }
    EXPECT_EQ(1, player.teleports);
    EXPECT_EQ(4, player.sector);
    EXPECT_TRUE(loop.bPlayWarpSound);
    for (bool camera : {false, true}) {
        const zanColor color = loop.TeleportFlashColor(camera);
        EXPECT_EQ(camera ? 0 : 255, color.r);
        EXPECT_EQ(camera ? 40 : 255, color.g);
        EXPECT_EQ(camera ? 140 : 255, color.b);
        EXPECT_EQ(255, color.a);
    }
    RunTic();
    EXPECT_EQ(std::vector<std::string>{"sounds/shaders/warp_inout.zsnd"}, player.body.sounds);
    for (int i = 0; i < 40; i++) {
        RunTic();
    }
    EXPECT_FLOAT_EQ(0.0f, loop.warpFade);
}

// A warp point on the map being played: the body goes to the point's place, facing its way, and
// the map is not loaded again.
TEST_F(PlayLoop, AWarpToAPointOnThisMapTeleportsWithoutReloading) {
    class PointWorld : public zanTest::RecordingWorld {
      public:
        zanActor *GetActorByTID(int tid, int type) const override {
            return tid == 7 && type == 4000 ? point : nullptr;
        }
        zanActor *point = nullptr;
    };
    PointWorld world;
    sector_t sectors[3];
    world.sectors = sectors;
    world.numSectors = 3;
    zanActor point;
    point.vOrigin = zanVec3(64.0f, 128.0f, 8.0f);
    point.yaw = 0.5f;
    point.sector = &sectors[2];
    world.point = &point;
    zanTest::ServiceSwap<zanWorld> swap(zanGame::cWorld, &world);
    for (int i = 0; i < 5; i++) {
        RunTic();
    }
    loop.StartWarp(&player.body, 7, game.progress.currentMapID);
    for (int i = 0; i < 30; i++) {
        RunTic();
    }
    EXPECT_EQ(1, player.teleports);
    EXPECT_EQ(2, player.sector);
    EXPECT_TRUE(world.loaded.empty()) << "no map is loaded again";
    EXPECT_FALSE(loop.bCrossMapWarp);
    EXPECT_EQ(-1, loop.warpTID);
    EXPECT_TRUE(loop.bPlayWarpSound);
    world.sectors = nullptr;
    world.numSectors = 0;
}

TEST_F(PlayLoop, AWarpToAMapNoHubListsIsCancelled) {
    loop.StartWarp(&player.body, 5, 99);
    for (int i = 0; i < 30; i++) {
        loop.Tick();
    }
    EXPECT_FALSE(loop.bCrossMapWarp);
    EXPECT_EQ(-1, loop.warpTID);
    EXPECT_EQ(0, game.states.pendingState);
}

// The enemies' noises stay on their stack for the rest of a four-tic window: the loop empties it
// on the tics whose whole count is a multiple of 4.
TEST_F(PlayLoop, TheNoiseStackEmptiesOnTicsWhoseCountIsAMultipleOfFour) {
    while (loop.ticks < 8) {
        RunTic();
    }
    zanAI::ClearEvents();
    int cleared = 0;
    for (int i = 0; i < 9; i++) {
        const int count = loop.ticks;
        zanAI::AddEvent(AIE_LOUD, zanVec3(), count);
        RunTic();
        ASSERT_EQ(count + 1, loop.ticks);
        EXPECT_EQ(count % 4 == 0, zanAI::aiEvents.Count() == 0) << count;
        cleared += zanAI::aiEvents.Count() == 0 ? 1 : 0;
    }
    EXPECT_GE(cleared, 2);
    zanAI::ClearEvents();
}

// A player whose body is the player's own kind, standing nowhere.
class PuppetPlayer : public zanTest::RecordPlayer {
  public:
    zanGameObject *Body() override { return &puppet; }
    zanPuppet puppet;
};

TEST_F(PlayLoop, OutsideTheCameraTheFrameIsSeenThroughTheBody) {
    ASSERT_FALSE(camera.ViewingFromCamera());
    PuppetPlayer body;
    body.puppet.vOrigin = zanVec3(100.0f, 200.0f, 0.0f);
    body.puppet.ViewHeight() = 50.0f;
    body.puppet.yaw = 0.5f;
    {
        zanTest::ServiceSwap<zanPlayer> swap(zanGame::cPlayer, &body);
        loop.Draw();
        EXPECT_FLOAT_EQ(100.0f, loop.renderView.origin.x);
        EXPECT_FLOAT_EQ(200.0f, loop.renderView.origin.y);
        EXPECT_FLOAT_EQ(50.0f, loop.renderView.origin.z);
        EXPECT_FLOAT_EQ(0.5f, static_cast<float>(loop.renderView.yaw));
    }
    // A body of another kind gives no view: the level is seen from its start.
    loop.Draw();
    EXPECT_NE(50.0f, loop.renderView.origin.z);
}

// "statplayloop": the rows of the last tic and of the body's place, room.map's sector 0 (x > y)
// with its floor at 0 and its ceiling at 512.
class PlayLoopStats : public zanTest::GeneratedMapTest {
  protected:
    void TearDown() override {
        zanPlayLoop::bPrintStats = false;
        zanTest::GeneratedMapTest::TearDown();
    }
    static std::vector<std::string> Rows() {
        zanRenderUtils::ClearStatTexts();
        zanGame::cPlayloop->PrintStats();
        std::vector<std::string> rows;
        for (unsigned i = 0; i < zanRender::g_cQueuedStatsText.Count(); i++) {
            const queuedStatsText_t &row = zanRender::g_cQueuedStatsText[i];
            rows.push_back(row.bLineSpacing ? "-" : std::string(row.label.c_str()) + "=" + row.value.c_str());
        }
        return rows;
    }
};

TEST_F(PlayLoopStats, TheRowsTellWhereTheBodyStands) {
    Load("room.map");
    PuppetPlayer player;
    player.puppet.SetPosition(zanVec3(400.0f, 100.0f, 0.0f));
    player.puppet.vOrigin.z = 16.0f;
    zanPuppetLocal::Movement(player.puppet).moveMode = PMM_JUMP;
    zanTest::ServiceSwap<zanPlayer> swap(zanGame::cPlayer, &player);
    EXPECT_TRUE(Rows().empty()) << "off until statplayloop";
    zan::cCommands->Execute("statplayloop");
    EXPECT_TRUE(zanPlayLoop::bPrintStats);
    const std::vector<std::string> rows = Rows();
    const std::vector<std::string> labels = {
        "Playloop Time", "Game Speed",   "Origin",       "Angles",         "Sector",        "Grid Cell",
        "On Ground",     "Player State", "Floor Height", "Ceiling Height", "Inside Sector", "-"};
    ASSERT_EQ(labels.size(), rows.size());
    for (size_t i = 0; i < labels.size(); i++) {
        EXPECT_EQ(0u, rows[i].rfind(labels[i], 0)) << rows[i];
    }
    EXPECT_EQ("Origin=x=400.000000 y=100.000000 z=16.000000", rows[2]);
    EXPECT_EQ("Sector=0", rows[4]);
    EXPECT_EQ("On Ground=0", rows[6]) << "16 units up";
    EXPECT_EQ("Player State=1", rows[7]);
    EXPECT_EQ("Floor Height=16.000000", rows[8]);
    EXPECT_EQ("Ceiling Height=496.000000", rows[9]);
    EXPECT_EQ("Inside Sector=1", rows[10]);

    // Without a body the rows still come, telling nothing.
    zanTest::RecordPlayer nobody;
    nobody.hasBody = false;
    zanTest::ServiceSwap<zanPlayer> none(zanGame::cPlayer, &nobody);
    const std::vector<std::string> empty = Rows();
    ASSERT_EQ(labels.size(), empty.size());
    EXPECT_EQ("Sector=-1", empty[4]);
    EXPECT_EQ("Inside Sector=0", empty[10]);
}

} // namespace
