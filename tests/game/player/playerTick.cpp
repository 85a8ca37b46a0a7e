// The player's tick on playerevents.map (a strip of squares: a secret, checkpoints 7 and 8, a save
// area with checkpoint 9, a warp and a warp that may start in the air): the checkpoint message
// and the save prompt once per entry, the secret counted once, the warning without a hub, spirit
// time and its blend-out, the automap buttons, the weapon switch's delay, the warps on the
// ground and in the air, the death hand-over and what a lock stops; and the teleport back to the
// checkpoint or the map start.
#include "game/player/playerLocal.h"

#include "core/cvar.h"
#include "core/input.h"
#include "game/actors/actorFactoryLocal.h"
#include "game/anim/anim.h"
#include "game/anim/animState.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/objectList.h"
#include "game/base/playerHost.h"
#include "game/player/pWeapon.h"
#include "game/player/puppet.h"
#include "game/player/puppetLocal.h"
#include "game/world/world.h"
#include "math/zmath.h"

#include "support/generatedMap.h"
#include "support/printCapture.h"
#include "support/recordingPlayerHost.h"
#include "support/serviceSwap.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using zanPuppetLocal::Dying;

// The squares of playerevents.map along +x.
enum square_e {
    PLAIN = 0,
    SECRET = 1,
    CHECKPOINT_7 = 3,
    CHECKPOINT_8 = 5,
    SAVE_9 = 7,
    WARP = 9,
    AIR_WARP = 11,
};

zanVec3 Square(int column, float z = 0.0f) {
    return zanVec3(column * 128.0f + 64.0f, 64.0f, z);
}

const char *const NO_HUB = "Secret area triggered but no hub is associated with this map.\n";

// What the player asked of the rooms above it.
using RecordingHost = zanTest::RecordingPlayerHost;

size_t Count(const std::string &text, const std::string &part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        n++;
    }
    return n;
}

class PlayerTick : public zanTest::GeneratedMapTest {
  protected:
    void SetUp() override {
        GeneratedMapTest::SetUp();
        zanPlayerLocal &player = zanGamePlayer::Local();
        player.Reborn();
        player.weapons.Empty();
        Load("playerevents.map");
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanHubProgress &progress = zanGame::cLocal->Progress();
        savedHub = progress.currentHub;
        savedMapID = progress.currentMapID;
        progress.currentHub = nullptr;
        progress.currentMapID = 2;
        body = Spawn(Square(PLAIN));
    }

    void TearDown() override {
        zanPlayerLocal &player = zanGamePlayer::Local();
        player.weapons.Empty();
        for (zanPlayerWeapon *weapon : ownWeapons) {
            delete weapon;
        }
        if (body != nullptr) {
            body->animState->anim = nullptr;
        }
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanHubProgress &progress = zanGame::cLocal->Progress();
        progress.currentHub = savedHub;
        progress.currentMapID = savedMapID;
        zanGame::cLocal->SetGameFlags(0);
        player.Reborn();
        GeneratedMapTest::TearDown();
    }

    // The player start's body, as the level loader spawns it, standing at p.
    zanPuppet *Spawn(const zanVec3 &p) {
        zanWorldObject *object = zanGame::cActorFactory->Spawn(0, p.x, p.y, p.z, 0.0f, -1);
        EXPECT_TRUE(object != nullptr && object->InstanceOf(&zanPuppet::info));
        zanPuppet *spawned = static_cast<zanPuppet *>(object);
        spawned->SetPosition(p);
        spawned->OnBeginLevel();
        return spawned;
    }

    // The map again, with the body its player start spawns.
    void Reload() {
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        body = nullptr;
        Load("playerevents.map");
    }

    void MoveTo(int column, float z = 0.0f) { body->SetPosition(Square(column, z)); }

    void Tick(int tics = 1) {
        for (int i = 0; i < tics; i++) {
            zanGamePlayer::Local().StartTick(cmd);
            zanGamePlayer::Local().Tick(cmd);
        }
    }

    int CountPrints(const char *text) const {
        int n = 0;
        for (const auto &print : host.prints) {
            n += print.first == text ? 1 : 0;
        }
        return n;
    }

    zanPlayerWeapon *AddWeapon() {
        zanPlayerWeapon *weapon = static_cast<zanPlayerWeapon *>(zanObject::Create("zanPlayerWeapon"));
        weapon->owner = &zanGamePlayer::Local();
        ownWeapons.push_back(weapon);
        zanGamePlayer::Local().weapons.Push(weapon);
        return weapon;
    }

    RecordingHost host;
    zanTest::ServiceSwap<zanPlayerHost> hostSwap{zanGame::cPlayerHost, &host};
    zanPuppet *body = nullptr;
    zanPlayerCmd cmd;
    hubInfo_t *savedHub = nullptr;
    short savedMapID = -1;
    std::vector<zanPlayerWeapon *> ownWeapons;
};

TEST_F(PlayerTick, ACheckpointShowsItsMessageOncePerCheckpoint) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    body->health = 77;
    Tick();
    EXPECT_EQ(77, player.health);
    EXPECT_TRUE(host.prints.empty());

    MoveTo(CHECKPOINT_7);
    Tick(20);
    EXPECT_EQ(7, player.currentCheckpoint);
    EXPECT_EQ(2, player.currentCheckpointMap);
    ASSERT_EQ(1u, host.prints.size());
    EXPECT_EQ("$str_109", host.prints[0].first);
    EXPECT_EQ(120, host.prints[0].second);

    // Another checkpoint shows it again, and so does the first one after it.
    MoveTo(CHECKPOINT_8);
    Tick(5);
    EXPECT_EQ(8, player.currentCheckpoint);
    MoveTo(PLAIN);
    Tick(5);
    MoveTo(CHECKPOINT_7);
    Tick(5);
    EXPECT_EQ(3, CountPrints("$str_109"));
    EXPECT_EQ(3u, host.prints.size());
}

TEST_F(PlayerTick, ASaveAreaPromptsOncePerEntryAndNotAtALevelStartInsideIt) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    // Each tic in turn; the count of tics on which the confirm box opened (an open menu lets the
    // mouse go). The prompt's yes closes it and opens the save menu in its place, which the
    // player then leaves.
    int prompts = 0;
    auto tick = [&](int tics) {
        for (int i = 0; i < tics; i++) {
            zan::cInput->bWantGrab = true;
            Tick();
            if (!zan::cInput->bWantGrab) {
                prompts++;
                zanPlayerLocal::MenuConfirm_SaveGame();
                EXPECT_FALSE(zan::cInput->bWantGrab);
                zanGame::cLocal->ClearMenu(true);
                EXPECT_TRUE(zan::cInput->bWantGrab);
            }
        }
    };
    tick(3);
    EXPECT_EQ(0, prompts);
    MoveTo(SAVE_9);
    tick(30);
    // The prompt, and no checkpoint message, though the checkpoint is taken.
    EXPECT_EQ(1, prompts);
    EXPECT_EQ(0, CountPrints("$str_109"));
    EXPECT_EQ(9, player.currentCheckpoint);
    MoveTo(SAVE_9 - 1);
    tick(1);
    MoveTo(SAVE_9);
    tick(5);
    EXPECT_EQ(2, prompts);

    // A game loaded in the save area does not prompt until the body has left it once.
    playerSaveState_t state;
    player.GetSaveState(state);
    player.RestoreFromSaveFile(state);
    tick(5);
    EXPECT_EQ(2, prompts);
    MoveTo(PLAIN);
    tick(1);
    MoveTo(SAVE_9);
    tick(1);
    EXPECT_EQ(3, prompts);
}

TEST_F(PlayerTick, ASecretCountsOnceInItsMapsMask) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    struct Case {
        const char *name;
        std::vector<short> mapIDs;
        int number;
        int counted;
        uint16_t mask; // of map ID 2's entry
        bool warned;
    };
    const Case cases[] = {
        {"counted", {5, 2}, -1, 1, 0x1, false},
        {"the highest number", {2}, 15, 1, 0x8000, false},
        {"a map the hub does not list", {5, 6}, -1, 0, 0, false},
        {"a number above the mask", {2}, 20, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh map: the last case took the secret.
        Reload();
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        body = Spawn(Square(PLAIN));
        MoveTo(SECRET);
        mapArea_t *area = body->sector->area;
        ASSERT_TRUE(area->flags & 0x800);
        if (c.number >= 0) {
            area->args[5] = static_cast<int16_t>(c.number);
        }
        hubInfo_t hub;
        for (short id : c.mapIDs) {
            hub.mapIDs.Push(id);
            hub.mapValues.Push(0);
        }
        zanGame::cLocal->Progress().currentHub = &hub;
        player.secretCount = 0;
        host.prints.clear();
        PrintCapture printed;
        Tick(10);
        MoveTo(PLAIN);
        Tick();
        MoveTo(SECRET);
        Tick(10);
        EXPECT_EQ(c.counted, player.secretCount);
        EXPECT_EQ(c.counted, CountPrints("$str_110"));
        for (unsigned i = 0; i < hub.mapIDs.Length(); i++) {
            EXPECT_EQ(hub.mapIDs[i] == 2 ? c.mask : 0, hub.mapValues[i]) << i;
        }
        EXPECT_EQ(c.warned ? 1u : 0u, Count(printed.Text(), "secret number")) << printed.Text();
        EXPECT_EQ(0u, Count(printed.Text(), NO_HUB));
        zanGame::cLocal->Progress().currentHub = nullptr;
    }
}

TEST_F(PlayerTick, ASecretWithoutAHubWarnsOnce) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    PrintCapture printed;
    MoveTo(SECRET);
    Tick(10);
    MoveTo(PLAIN);
    Tick();
    MoveTo(SECRET);
    Tick(10);
    EXPECT_EQ(1u, Count(printed.Text(), NO_HUB));
    EXPECT_FALSE(body->sector->area->flags & 0x800);
    EXPECT_EQ(0, player.secretCount);
    EXPECT_TRUE(host.prints.empty());
}

TEST_F(PlayerTick, SpiritTimeAsksForNormalSpeedAsItsBlendOutBegins) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    player.SetSpiritualTime(10.0f, 30.0f);
    int tics = 0;
    while (player.bInSpiritMode && tics < 1000) {
        Tick();
        tics++;
    }
    // 30 tics (0.5 s) before the time is up.
    EXPECT_NEAR(570, tics, 1);
    EXPECT_EQ(0.0f, player.spiritualTime);
    EXPECT_EQ(0.0f, player.spiritualTimeBlendOut);

    // The cheat's spirit time starts by itself and does not run down.
    zanGame::cLocal->SetGameFlags(GF_SPIRITMODE);
    Tick();
    EXPECT_TRUE(player.bInSpiritMode);
    EXPECT_EQ(30.0f, player.spiritualTime);
    EXPECT_EQ(16.0f, player.spiritualTimeBlendOut);
    Tick(100);
    EXPECT_EQ(30.0f, player.spiritualTime);
    zanGame::cLocal->SetGameFlags(0);
    player.CancelSpiritualTime(1.0f);
    EXPECT_FALSE(player.bInSpiritMode);
    EXPECT_EQ(0.0f, player.spiritualTime);
}

TEST_F(PlayerTick, TheAutomapButtonsZoomByAStepEachTic) {
    cmd.buttons = BC_MAPZOOMIN;
    Tick(2);
    cmd.buttons = BC_MAPZOOMIN | BC_MAPZOOMOUT;
    Tick();
    cmd.buttons = 0;
    Tick();
    EXPECT_EQ((std::vector<float>{-128.0f, -128.0f, -128.0f, 128.0f}), host.zooms);
}

TEST_F(PlayerTick, PreviousAndNextWeaponInOneTicRunPreviousFirst) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    // Three owned weapons without ammunition, the second one current.
    base.Write("defs/weaponInfo.txt", "first 0\n{\n}\nsecond 1\n{\n}\nthird 2\n{\n}\n");
    zanGameDefs &defs = zanGame::cLocal->Defs();
    defs.defWeaponInfo.Clear();
    defs.defWeaponInfo.LoadFile((base.Path() + "/defs/weaponInfo.txt").c_str(), true);
    player.SizeWeapons(3);
    player.weapons.Empty();
    for (int i = 0; i < 3; i++) {
        AddWeapon();
        player.SetWeaponOwned(i, true);
    }
    player.currentWeapon = 1;
    // Previous queues the first; next then starts from it and comes back to the current one,
    // which queues nothing. The other order would leave the third queued.
    cmd.buttons = BC_WEAPONLEFT | BC_WEAPONRIGHT;
    Tick();
    cmd.buttons = 0;
    EXPECT_EQ(0, player.pendingWeapon);
    EXPECT_EQ(1, player.currentWeapon);
    defs.defWeaponInfo.Clear();
}

TEST_F(PlayerTick, ASwitchRaisesTheNewWeaponTenTicsAfterTheLoweringStops) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    zanPlayerWeapon *old = AddWeapon();
    zanPlayerWeapon *next = AddWeapon();
    player.currentWeapon = 0;
    player.pendingWeapon = 1;
    player.weaponSwitchTime = 10;
    old->state = WS_LOWER;
    old->animState->flags = 0;
    // The count waits while the lowering animation runs.
    Tick(5);
    EXPECT_EQ(10, player.weaponSwitchTime);
    old->animState->flags = ANF_STOPPED;
    Tick(9);
    EXPECT_EQ(0, player.currentWeapon);
    EXPECT_EQ(1, player.weaponSwitchTime);
    Tick();
    EXPECT_EQ(1, player.currentWeapon);
    EXPECT_EQ(-1, player.pendingWeapon);
    EXPECT_EQ(0, player.weaponSwitchTime);
    EXPECT_EQ(WS_RAISE, next->state);

    // A queued slot without a weapon brings the old one back up instead.
    player.pendingWeapon = 5;
    player.weaponSwitchTime = 1;
    next->state = WS_LOWER;
    next->animState->flags = ANF_STOPPED;
    Tick();
    EXPECT_EQ(1, player.currentWeapon);
    EXPECT_EQ(WS_RAISE, next->state);
    // A current index outside the weapons is skipped, not read.
    player.currentWeapon = 99;
    Tick();
}

TEST_F(PlayerTick, AWarpStartsOnTheGroundOrAtOnceWhereTheAirIsAllowed) {
    struct Case {
        int column;
        float z;
        bool warpsAtOnce;
        int tid;
        int mapID;
    };
    const Case cases[] = {
        {WARP, 0.0f, true, 12, 3},
        {WARP, 200.0f, false, 12, 3},
        {AIR_WARP, 200.0f, true, 13, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << c.z);
        host.warps.clear();
        MoveTo(c.column, c.z);
        body->PlayerFlags() |= PF_INWARPAREA;
        Tick();
        if (!c.warpsAtOnce) {
            EXPECT_TRUE(host.warps.empty());
            EXPECT_TRUE(body->PlayerFlags() & PF_INWARPAREA);
            Tick(3);
            EXPECT_TRUE(host.warps.empty());
            MoveTo(c.column);
            Tick();
        }
        ASSERT_EQ(1u, host.warps.size());
        EXPECT_EQ(body, std::get<0>(host.warps[0]));
        EXPECT_EQ(c.tid, std::get<1>(host.warps[0]));
        EXPECT_EQ(c.mapID, std::get<2>(host.warps[0]));
        EXPECT_FALSE(body->PlayerFlags() & PF_INWARPAREA);
        Tick();
        EXPECT_EQ(1u, host.warps.size());
    }
}

TEST_F(PlayerTick, OnlyADyingBodyWhoseDeathAnimationEndedIsHandedToTheDeath) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    anim_s death;
    death.animID = 34;
    anim_s deathInWater;
    deathInWater.animID = 2508;
    anim_s other;
    other.animID = 39;
    struct Case {
        const char *name;
        bool dying;
        const anim_s *anim;
        bool stopped;
        bool handed;
    };
    const Case cases[] = {
        {"locked alive (a key or victory sequence, a script's lock)", false, nullptr, true, false},
        {"dying, animation 34 runs", true, &death, false, false},
        {"dying, animation 2508 runs", true, &deathInWater, false, false},
        {"dying, animation 34 stopped", true, &death, true, true},
        {"dying, another animation replaced it", true, &other, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.deaths.clear();
        player.bLocked = true;
        Dying(*body) = c.dying;
        body->animState->anim = c.anim;
        body->animState->flags = c.stopped ? ANF_STOPPED : 0;
        Tick();
        EXPECT_EQ(c.handed ? std::vector<bool>{true} : std::vector<bool>{}, host.deaths);
    }
    body->animState->anim = nullptr;

    // Nothing else of the tick runs while locked.
    host.prints.clear();
    Dying(*body) = false;
    MoveTo(CHECKPOINT_7);
    Tick(3);
    EXPECT_EQ(0, player.currentCheckpoint);
    EXPECT_TRUE(host.prints.empty());
    player.bLocked = false;
    Tick();
    EXPECT_EQ(7, player.currentCheckpoint);
}

TEST_F(PlayerTick, TheCheckpointTeleportFallsBackToTheMapStart) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    // The body the map spawned from its player start (64, 64) has the start's record.
    Reload();
    zanPuppet *start = player.actor;
    ASSERT_NE(nullptr, start);
    ASSERT_NE(nullptr, start->mapActor);
    body = start;
    MoveTo(SAVE_9);
    // No actor of type 4000 has the checkpoint's TID (or the checkpoint is negative).
    for (int checkpoint : {0, 9, -1}) {
        SCOPED_TRACE(checkpoint);
        MoveTo(SAVE_9);
        player.SetCheckPoint(checkpoint, 2);
        EXPECT_TRUE(player.TeleportToCheckpoint());
        EXPECT_FLOAT_EQ(64.0f, start->vOrigin.x);
        EXPECT_FLOAT_EQ(64.0f, start->vOrigin.y);
        EXPECT_EQ(0, start->SectorIndex());
    }
    // A body without a map start stays where it is.
    start->mapActor = nullptr;
    MoveTo(SAVE_9);
    EXPECT_FALSE(player.TeleportToCheckpoint());
    EXPECT_FLOAT_EQ(Square(SAVE_9).x, start->vOrigin.x);
}

TEST_F(PlayerTick, VictoryRunsItsSequenceAndWarpsOnlyWithATarget) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    player.Victory();
    player.CheckVictoryWarp();
    EXPECT_TRUE(host.warps.empty());
    player.Victory(13, 4);
    player.CheckVictoryWarp();
    ASSERT_EQ(2u, host.runs.size());
    EXPECT_EQ(PCS_VICTORY, host.runs[1].first);
    EXPECT_EQ(0x8cu, host.runs[1].second);
    ASSERT_EQ(1u, host.warps.size());
    EXPECT_EQ(13, std::get<1>(host.warps[0]));
    EXPECT_EQ(4, std::get<2>(host.warps[0]));
}

} // namespace
