#include "game/player/playerLocal.h"

#include "core/parser/parserFixture.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/collision/puppet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A player with every field Reborn sets put somewhere else.
void Scramble(zanPlayerLocal &player) {
    player.health = 7;
    player.extraHealth = 140;
    player.armor = 33;
    player.secretCount = 4;
    player.lives = 6;
    player.coins = 55;
    player.bBackpack = true;
    player.currentCheckpoint = 12;
    player.currentCheckpointMap = 3;
    player.bEnteredSaveGameSector = true;
    player.spiritualTime = 8.0f;
    player.spiritualTimeBlendOut = 2.0f;
    player.bInSpiritMode = true;
    player.bVictory = true;
    player.victoryWarpTID = 9;
    player.victoryMapID = 2;
    player.currentWeapon = 3;
    player.pendingWeapon = 2;
    player.prevWeaponOnLand = 1;
    player.weaponSwitchTime = 5;
    player.bLocked = true;
}

void ExpectNewGame(const zanPlayerLocal &player) {
    EXPECT_EQ(100, player.health);
    EXPECT_EQ(100, player.extraHealth);
    EXPECT_EQ(0, player.armor);
    EXPECT_EQ(0, player.secretCount);
    EXPECT_EQ(2, player.lives);
    EXPECT_EQ(0, player.coins);
    EXPECT_FALSE(player.bBackpack);
    EXPECT_EQ(0, player.currentCheckpoint);
    EXPECT_FALSE(player.bEnteredSaveGameSector);
    EXPECT_EQ(0.0f, player.spiritualTime);
    EXPECT_EQ(0.0f, player.spiritualTimeBlendOut);
    EXPECT_FALSE(player.bInSpiritMode);
    EXPECT_FALSE(player.bVictory);
    EXPECT_EQ(-1, player.victoryWarpTID);
    EXPECT_EQ(-1, player.victoryMapID);
    EXPECT_EQ(0, player.currentWeapon);
    EXPECT_EQ(-1, player.pendingWeapon);
    EXPECT_EQ(-1, player.prevWeaponOnLand);
    EXPECT_EQ(0, player.weaponSwitchTime);
    EXPECT_FALSE(player.bLocked);
}

class Player : public zanParserTest {
  protected:
    void SetUp() override {
        zanParserTest::SetUp();
        zanGameDefs &defs = zanGame::cLocal->Defs();
        defs.gameVars.GetString("g_startmap", startMap);
        flags = zanGame::cLocal->GameFlags();
    }
    void TearDown() override {
        zanGameDefs &defs = zanGame::cLocal->Defs();
        defs.defMapInfo.Clear();
        defs.gameVars.SetAdd("g_startmap", startMap.c_str());
        zanGame::cLocal->SetGameFlags(flags);
        zanGame::cLocal->SetGameSpeed(1.0f, 1.0f);
        zanParserTest::TearDown();
    }

    zanStr startMap;
    int flags = 0;
};

} // namespace

TEST_F(Player, ResetForgetsTheBodyFirstAndClearsTheCommand) {
    zanPlayerLocal player;
    zanPuppet body;
    body.health = 40;
    player.actor = &body;
    Scramble(player);
    player.cmd.buttons = BC_JUMP;
    player.cmd.turnYaw = 0.5f;
    player.cmd.mouseX = 9;
    player.cmd.heldTime[1] = 6;
    player.Reset();
    EXPECT_EQ(nullptr, player.Actor());
    EXPECT_EQ(nullptr, player.Body());
    EXPECT_EQ(-1, player.BodySectorIndex());
    // The level's body is gone: the new game does not reach it.
    EXPECT_EQ(40, body.health);
    EXPECT_EQ(0, player.cmd.buttons);
    EXPECT_EQ(0.0f, player.cmd.turnYaw);
    EXPECT_EQ(0, player.cmd.mouseX);
    EXPECT_EQ(6, player.cmd.ButtonHeldTime(1));
    ExpectNewGame(player);
}

TEST_F(Player, RebornStartsANewGameAndHealsTheBody) {
    zanPlayerLocal player;
    Scramble(player);
    player.Reborn();
    ExpectNewGame(player);

    zanPuppet body;
    body.health = 12;
    player.actor = &body;
    Scramble(player);
    player.Reborn();
    ExpectNewGame(player);
    EXPECT_EQ(100, body.health);
}

TEST_F(Player, TheCheatKeepsSpiritModeThroughANewGame) {
    zanGame::cLocal->SetGameFlags(flags | GF_SPIRITMODE);
    zanPlayerLocal player;
    Scramble(player);
    player.Reborn();
    EXPECT_TRUE(player.bInSpiritMode);
    EXPECT_EQ(8.0f, player.spiritualTime);
    EXPECT_EQ(2, player.lives);
}

TEST_F(Player, RebornTakesTheCheckpointMapFromTheStartMapsBlock) {
    zanTest::zipWriter zip;
    zip.Add("defs/mapInfo.txt", "demo 1 { title \"The Demo\" map_1 \"maps/demo.map\" }\n"
                                "arena 7 { title \"Arena\" }\n"
                                "demo 4 { title \"Again\" }\n");
    Mount(zip);
    zanGameDefs &defs = zanGame::cLocal->Defs();
    defs.defMapInfo.Clear();
    defs.defMapInfo.LoadFile("defs/mapInfo.txt");
    struct Case {
        const char *startMap;
        int checkpointMap;
    };
    const Case cases[] = {
        {"arena", 7},          {"demo", 4}, // the later block of a repeated name
        {"maps/demo.map", -1}, {"nowhere", -1}, {"", -1},
    };
    for (const Case &c : cases) {
        defs.gameVars.SetAdd("g_startmap", c.startMap);
        zanPlayerLocal player;
        player.currentCheckpointMap = 99;
        player.Reborn();
        EXPECT_EQ(c.checkpointMap, player.currentCheckpointMap) << c.startMap;
        EXPECT_EQ(c.checkpointMap, player.CheckpointMap()) << c.startMap;
    }
}

TEST_F(Player, TakeLifeIsTrueWhileALifeWasLeft) {
    struct Case {
        int lives;
        bool taken;
        int after;
    };
    const Case cases[] = {{2, true, 1}, {1, true, 0}, {0, false, -1}, {9, true, 8}};
    for (const Case &c : cases) {
        zanPlayerLocal player;
        player.lives = c.lives;
        EXPECT_EQ(c.taken, player.TakeLife()) << c.lives;
        EXPECT_EQ(c.after, player.lives) << c.lives;
    }
}

TEST_F(Player, SizeWeaponsKeepsTheOwnedFlagsOfTheWeaponsThatStay) {
    zanPlayerLocal player;
    player.SizeWeapons(3);
    player.SetWeaponOwned(0, true);
    player.SetWeaponOwned(2, true);
    player.SetWeaponOwned(3, true);  // outside: ignored
    player.SetWeaponOwned(-1, true); // outside: ignored
    struct Case {
        int count;
        const char *owned; // one letter per slot
    };
    const Case cases[] = {
        {3, "yny"}, {5, "ynynn"}, {2, "yn"}, {4, "ynnn"}, // a flag that was cut off does not come back
        {0, ""},
    };
    for (const Case &c : cases) {
        player.SizeWeapons(c.count);
        ASSERT_EQ(c.count, player.NumWeapons());
        ASSERT_EQ(static_cast<unsigned>(c.count), player.weapons.Length());
        std::string owned;
        for (int i = 0; i < c.count; i++) {
            owned += player.OwnsWeapon(i) ? 'y' : 'n';
            EXPECT_EQ(nullptr, player.weapons[static_cast<unsigned>(i)]) << c.count << " " << i;
        }
        EXPECT_EQ(c.owned, owned) << c.count;
        EXPECT_FALSE(player.OwnsWeapon(c.count)) << c.count;
        EXPECT_FALSE(player.OwnsWeapon(-1)) << c.count;
    }
}

TEST_F(Player, TheSavedFieldsComeBackFromASave) {
    zanPlayerLocal saved;
    Scramble(saved);
    playerSaveState_t state;
    saved.GetSaveState(state);

    zanPlayerLocal loaded;
    loaded.bInSpiritMode = true;
    loaded.spiritualTime = 3.0f;
    loaded.RestoreFromSaveFile(state);
    EXPECT_EQ(saved.health, loaded.health);
    EXPECT_EQ(saved.extraHealth, loaded.extraHealth);
    EXPECT_EQ(saved.armor, loaded.armor);
    EXPECT_EQ(saved.secretCount, loaded.secretCount);
    EXPECT_EQ(saved.lives, loaded.lives);
    EXPECT_EQ(saved.coins, loaded.coins);
    EXPECT_EQ(saved.bBackpack, loaded.bBackpack);
    EXPECT_EQ(saved.currentCheckpoint, loaded.currentCheckpoint);
    EXPECT_EQ(saved.currentCheckpointMap, loaded.currentCheckpointMap);
    EXPECT_EQ(saved.currentWeapon, loaded.currentWeapon);
    // A load ends spirit time and does not ask to save again in the save area it was made in.
    EXPECT_FALSE(loaded.bInSpiritMode);
    EXPECT_EQ(0.0f, loaded.spiritualTime);
    EXPECT_TRUE(loaded.bEnteredSaveGameSector);

    // During a level the body's health is the one that counts.
    zanPuppet body;
    body.health = 61;
    saved.actor = &body;
    saved.GetSaveState(state);
    EXPECT_EQ(61, state.health);
}

TEST_F(Player, ALoadWithTheCheatKeepsSpiritMode) {
    zanGame::cLocal->SetGameFlags(flags | GF_SPIRITMODE);
    zanPlayerLocal loaded;
    loaded.bInSpiritMode = true;
    loaded.spiritualTime = 3.0f;
    playerSaveState_t state;
    state.lives = 4;
    loaded.RestoreFromSaveFile(state);
    EXPECT_TRUE(loaded.bInSpiritMode);
    EXPECT_EQ(3.0f, loaded.spiritualTime);
    EXPECT_EQ(4, loaded.lives);
}
