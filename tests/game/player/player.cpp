/*
 * Checks the player's rules for new games, lives, saves, weapons, ammunition, health and the
 * printed dump, mostly by running tables of inputs against expected results. The plain fixture
 * works without weapon definitions, a second one built on it mounts small weapon and ammunition
 * tables, and a third loads those tables beside a map so that weapon objects can be built. Much of
 * what the player reads lives in globals: the game definitions, the ammunition records, the
 * per-weapon ammunition lists, the game flags and the cheat array. The fixtures therefore load
 * definitions before they size and start the player, and put back or empty this shared state
 * afterwards. Input values are streamed into many of the checks so that a failing row can be told
 * from its neighbours.
 */
#include "game/player/playerLocal.h"

#include "core/cvar.h"
#include "core/parser/parserFixture.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/base/playerHost.h"
#include "game/base/soundShader.h"
#include "game/player/pWeapon.h"
#include "game/player/puppet.h"
#include "support/generatedMap.h"
#include "support/printCapture.h"
#include "support/recordingSounds.h"
#include "support/serviceSwap.h"
#include "support/slowGame.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
    // ExpectNewGame leaves this field out, because its value after Reborn depends on the start
    // map; the checkpoint map test covers it.
    player.currentCheckpointMap = 3;
    player.bEnteredSaveGameSector = true;
    // The cheat test expects exactly this value to survive Reborn, so change both together.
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

// Compares the player with the state of a fresh game when no weapon definitions are loaded. With
// definitions, currentWeapon comes from defaultWeapon instead of being 0, so the weapon fixture
// checks its own values and does not call this.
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
    // Slot 0 is a real weapon, so -1 has to stand for no pending weapon; the same goes for
    // prevWeaponOnLand.
    EXPECT_EQ(-1, player.pendingWeapon);
    EXPECT_EQ(-1, player.prevWeaponOnLand);
    EXPECT_EQ(0, player.weaponSwitchTime);
    EXPECT_FALSE(player.bLocked);
}

// Remembers the start map and the game flags before each test and puts them back afterwards, since
// both belong to the shared game and a test may change them freely.
class Player : public zanParserTest {
  protected:
    void SetUp() override {
        // The base is set up first and torn down last, so this fixture's own work happens while
        // the base is in place.
        zanParserTest::SetUp();
        zanGameDefs &defs = zanGame::cLocal->Defs();
        defs.gameVars.GetString("g_startmap", startMap);
        flags = zanGame::cLocal->GameFlags();
    }
    void TearDown() override {
        zanGameDefs &defs = zanGame::cLocal->Defs();
        // Map definitions loaded by a test sit in the shared definitions and would otherwise
        // decide the checkpoint map of a later test.
        defs.defMapInfo.Clear();
        defs.gameVars.SetAdd("g_startmap", startMap.c_str());
        zanGame::cLocal->SetGameFlags(flags);
        zanGame::cLocal->SetGameSpeed(1.0f, 1.0f);
        zanParserTest::TearDown();
    }

    zanStr startMap;
    // Tests add a cheat by combining its bit with this value, which leaves the other flags as they
    // were.
    int flags = 0;
};

} // namespace

TEST_F(Player, ResetForgetsTheBodyFirst) {
    zanPlayerLocal player;
    zanPuppet body;
    body.health = 40;
    player.actor = &body;
    // Scramble does not touch the actor or the body, so the body still has 40 health when Reset
    // runs.
    Scramble(player);
    // The order inside Reset matters: Reborn sets an attached body to 100, so the actor has to be
    // dropped before the new game values are written, or the 40 checked below would be lost.
    player.Reset();
    EXPECT_EQ(nullptr, player.Actor());
    EXPECT_EQ(nullptr, player.Body());
    // With no body there is no sector to report, and -1 says so.
    EXPECT_EQ(-1, player.BodySectorIndex());
    // The level's body is gone: the new game does not reach it.
    EXPECT_EQ(40, body.health);
    ExpectNewGame(player);
}

TEST_F(Player, RebornStartsANewGameAndHealsTheBody) {
    zanPlayerLocal player;
    Scramble(player);
    // The first round has no actor, so Reborn must work without a body to heal.
    player.Reborn();
    ExpectNewGame(player);

    zanPuppet body;
    body.health = 12;
    player.actor = &body;
    // This puts 7 in the player's own health while the body stays at 12, so both copies have to be
    // set to 100 by the call that follows.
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
    // The 8 is what Scramble stored, so the time was kept and not merely restarted; the lives
    // going from 6 to 2 show that the rest of the new game still took place.
    EXPECT_EQ(8.0f, player.spiritualTime);
    EXPECT_EQ(2, player.lives);
}

TEST_F(Player, RebornTakesTheCheckpointMapFromTheStartMapsBlock) {
    zanTest::zipWriter zip;
    // The name demo appears twice with different numbers, and its first block also names a map
    // file, so the table below can tell a lookup by block name from one by map path.
    zip.Add("defs/mapInfo.txt", "demo 1 { title \"The Demo\" map_1 \"maps/demo.map\" }\n"
                                "arena 7 { title \"Arena\" }\n"
                                "demo 4 { title \"Again\" }\n");
    // The zip has to be mounted before LoadFile, which reads the definitions by their path inside
    // it.
    Mount(zip);
    zanGameDefs &defs = zanGame::cLocal->Defs();
    defs.defMapInfo.Clear();
    defs.defMapInfo.LoadFile("defs/mapInfo.txt");
    struct Case {
        const char *startMap;
        int checkpointMap;
    };
    // The number after the block name is the result: arena gives 7, and demo gives 4 and not 1. A
    // map path is no block name, so maps/demo.map gives -1 although the first demo block lists it.
    const Case cases[] = {
        {"arena", 7},          {"demo", 4}, // the later block of a repeated name
        {"maps/demo.map", -1}, {"nowhere", -1}, {"", -1},
    };
    for (const Case &c : cases) {
        defs.gameVars.SetAdd("g_startmap", c.startMap);
        zanPlayerLocal player;
        // No row expects 99, so a Reborn that left the field alone would fail in every case,
        // including those that expect -1.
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
    // The count goes down whatever the answer is: with 1 life the call returns true and leaves 0,
    // while with 0 it returns false and leaves -1. The answer depends on the count before the
    // call, not after it.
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
    // The slots must exist before flags are set, because a flag for an index outside the current
    // count is dropped.
    player.SizeWeapons(3);
    player.SetWeaponOwned(0, true);
    player.SetWeaponOwned(2, true);
    player.SetWeaponOwned(3, true);  // outside: ignored
    player.SetWeaponOwned(-1, true); // outside: ignored
    struct Case {
        int count;
        const char *owned; // one letter per slot
    };
    // The rows run in order on one player and build on each other. Growing from 3 to 5 adds
    // unowned slots, shrinking to 2 discards the flag of slot 2, and growing to 4 shows that slot
    // as unowned. Reordering the rows changes the expected strings.
    const Case cases[] = {
        {3, "yny"}, {5, "ynynn"}, {2, "yn"}, {4, "ynnn"}, // a flag that was cut off does not come back
        {0, ""},
    };
    for (const Case &c : cases) {
        player.SizeWeapons(c.count);
        // These two stop the test when the size is wrong, because the loop below indexes the array
        // up to this count.
        ASSERT_EQ(c.count, player.NumWeapons());
        ASSERT_EQ(static_cast<unsigned>(c.count), player.weapons.Length());
        std::string owned;
        for (int i = 0; i < c.count; i++) {
            owned += player.OwnsWeapon(i) ? 'y' : 'n';
            EXPECT_EQ(nullptr, player.weapons[static_cast<unsigned>(i)]) << c.count << " " << i;
        }
        EXPECT_EQ(c.owned, owned) << c.count;
        // The count itself is the first index past the end, so this is the nearest value that must
        // be refused.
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
    // Spirit mode is switched on before the load so that the checks below prove the load turns it
    // off, and do not just see an untouched default.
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
    // Without weapon definitions the selection falls back to the first slot.
    EXPECT_EQ(0, loaded.currentWeapon);
    // A load ends spirit time and does not ask to save again in the save area it was made in.
    EXPECT_FALSE(loaded.bInSpiritMode);
    EXPECT_EQ(0.0f, loaded.spiritualTime);
    EXPECT_TRUE(loaded.bEnteredSaveGameSector);

    // During a level the body's health is the one that counts.
    zanPuppet body;
    body.health = 61;
    // The player's own health is still 7 from Scramble, so a saved 61 can only have come from the
    // body.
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
    // A value of its own for the lives shows that the cheat holds back only the spirit fields
    // while the rest of the load goes ahead.
    state.lives = 4;
    loaded.RestoreFromSaveFile(state);
    EXPECT_TRUE(loaded.bInSpiritMode);
    EXPECT_EQ(3.0f, loaded.spiritualTime);
    EXPECT_EQ(4, loaded.lives);
}

namespace {

// Five weapon numbers with a gap at 3: one without ammunition that works under water, the default,
// one with an alternate record, one after the gap, and one naming an ammunition nobody defines.
const char *const WEAPON_DEFS = "knife 0 { owned 1 allowUnderwater 1 }\n"
                                "pistol 1 { owned 1 defaultWeapon 1 ammo \"bullets\" initialAmmoAmount 24 }\n"
                                "scattergun 2 { ammo \"shells\" altAmmo \"slugs\" initialAmmoAmount 8\n"
                                "               initialAltAmmoAmount 2 }\n"
                                "harpoon 4 { ammo \"harpoons\" initialAmmoAmount 5 allowUnderwater 1 }\n"
                                "broken 5 { ammo \"nothing\" }\n";
// Each kind has a plain cap and a backpack cap twice as high. The ammunition called nothing, which
// the weapon broken asks for, is left out on purpose, and the warning test relies on that.
const char *const AMMO_DEFS = "bullets { max 100 maxBackpack 200 }\n"
                              "shells { max 30 maxBackpack 60 }\n"
                              "slugs { max 10 maxBackpack 20 }\n"
                              "harpoons { max 15 maxBackpack 30 }\n";
// One more than the highest weapon number, 5, and not the number of definitions; slot 3 exists but
// has no weapon.
constexpr int WEAPON_COUNT = 6;

// A player who has just started a new game with the tables above loaded: knife and pistol owned,
// pistol selected, and the ammunition at its initial amounts.
class PlayerWeapons : public Player {
  protected:
    void SetUp() override {
        Player::SetUp();
        zanTest::zipWriter zip;
        zip.Add("defs/weaponInfo.txt", WEAPON_DEFS);
        zip.Add("defs/ammoInfo.txt", AMMO_DEFS);
        Mount(zip);
        zanGameDefs &defs = zanGame::cLocal->Defs();
        // Both tables are emptied first so that the slots and records come from the test's
        // definitions alone.
        defs.defWeaponInfo.Clear();
        defs.defAmmoInfo.Clear();
        defs.defWeaponInfo.LoadFile("defs/weaponInfo.txt");
        defs.defAmmoInfo.LoadFile("defs/ammoInfo.txt");
        // The records have to exist before Reborn, which fills them with the initial amounts.
        defs.InitAmmoDefs();
        // Sizing comes before Reborn for the same reason as in the slot test: ownership cannot be
        // recorded for a slot that does not exist yet.
        player.SizeWeapons(WEAPON_COUNT);
        player.Reborn();
        // The cheat array is global and some tests write to it, so the whole of it is copied here
        // and copied back in TearDown.
        memcpy(cheats, zanGameInterface::cheatsEnabled, sizeof(cheats));
    }
    void TearDown() override {
        // The weapon records are the test's own; the player must not keep pointers to them.
        for (unsigned i = 0; i < player.weapons.Length(); i++) {
            player.weapons[i] = nullptr;
        }
        memcpy(zanGameInterface::cheatsEnabled, cheats, sizeof(cheats));
        zanGameDefs &defs = zanGame::cLocal->Defs();
        defs.defWeaponInfo.Clear();
        defs.defAmmoInfo.Clear();
        zanGameDefs::ammoRecords.DeleteAll();
        // These lists hold pointers to the records deleted just above, so they must be emptied
        // along with them.
        zanPlayerWeapon::ammo.Empty();
        zanPlayerWeapon::altAmmo.Empty();
        Player::TearDown();
    }

    // Fills every defined slot with a weapon object, as a level start does, without a level.
    void PlaceWeapons() {
        // Slot 3 is skipped because no weapon is defined for it, so its pointer stays null as the
        // gap requires.
        for (int i : {0, 1, 2, 4, 5}) {
            player.weapons[static_cast<unsigned>(i)] = &weaponObjects[i];
        }
    }
    // Returns the shared record itself, so writing to its amount changes what the player has. The
    // result of Find is used without a check, so pass only names from AMMO_DEFS.
    ammoInfo_t &Record(const char *name) { return zanGameDefs::ammoRecords.Find(name)->data; }

    zanPlayerLocal player;
    // Declared after the player and therefore destroyed before it, which is why TearDown clears
    // the player's pointers while these objects still exist.
    zanPlayerWeapon weaponObjects[WEAPON_COUNT];
    unsigned char cheats[zanGameInterface::NUM_CHEATS] = {};
};

} // namespace

TEST_F(PlayerWeapons, ANewGameOwnsTheOwnedWeaponsWithTheirInitialAmmunition) {
    player.bBackpack = true;
    // SetUp has already started a game, so the backpack, the bullets and the extra weapon are
    // disturbed here to prove that a second Reborn undoes them: 3 bullets become 24 again and
    // weapon 2 is lost.
    Record("bullets").amount = 3;
    player.SetWeaponOwned(2, true);
    player.Reborn();
    EXPECT_EQ(2, player.lives);
    EXPECT_EQ(100, player.health);
    EXPECT_EQ(100, player.extraHealth);
    EXPECT_EQ(0, player.armor);
    EXPECT_FALSE(player.bBackpack);
    EXPECT_EQ(1, player.currentWeapon) << "from defaultWeapon";
    std::string owned;
    for (int i = 0; i < WEAPON_COUNT; i++) {
        owned += player.HasWeapon(i) ? 'y' : 'n';
    }
    // Only knife and pistol carry owned 1 in the definitions, so the remaining slots are unowned,
    // the gap included.
    EXPECT_EQ("yynnnn", owned);
    struct Case {
        int weapon;
        int ammo;
        int altAmmo;
        bool hasAmmo;
    };
    // A slot without an ammunition record counts as having ammunition while its amount reads 0, so
    // HasAmmo cannot be replaced by GetAmmo being above 0. Only numbers outside the slots answer
    // false.
    const Case cases[] = {
        {0, 0, 0, true},                                      // no ammunition: fires for ever
        {1, 24, 0, true},  {2, 8, 2, true},  {3, 0, 0, true}, // the gap has no records
        {4, 5, 0, true},                                      // after the gap: still its own ammunition
        {5, 0, 0, true}, // an ammunition without a definition counts as none
        {-1, 0, 0, false}, {6, 0, 0, false}, {99, 0, 0, false}, // outside the weapons
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.ammo, player.GetAmmo(c.weapon)) << c.weapon;
        EXPECT_EQ(c.altAmmo, player.GetAltAmmo(c.weapon)) << c.weapon;
        EXPECT_EQ(c.hasAmmo, player.HasAmmo(c.weapon)) << c.weapon;
        EXPECT_EQ(c.altAmmo > 0, player.HasAltAmmo(c.weapon)) << c.weapon;
    }
    // The address is compared, not the contents: the player hands out the shared record, and
    // changes to it are seen through the weapon as well.
    EXPECT_EQ(&Record("shells"), player.Ammo(2, false));
    EXPECT_EQ(&Record("slugs"), player.Ammo(2, true));
    EXPECT_EQ(nullptr, player.Ammo(6, false));
}

TEST_F(PlayerWeapons, TheWeaponTablesHaveASlotForEveryNumberUpToTheHighest) {
    // InitWeaponDefs sizes the global player and not the fixture's own, so this test has to look
    // at the global one.
    zanPlayer *global = zanGame::cPlayer;
    ASSERT_NE(nullptr, global);
    zanGame::cLocal->Defs().InitWeaponDefs();
    EXPECT_EQ(WEAPON_COUNT, global->NumWeapons());
    ASSERT_EQ(static_cast<unsigned>(WEAPON_COUNT), zanPlayerWeapon::ammo.Length());
    // The list is indexed by weapon number, so harpoons stay at 4 despite the gap at 3, and the
    // undefined ammunition leaves a null at 5 instead of shortening the list.
    EXPECT_EQ(&Record("harpoons"), zanPlayerWeapon::ammo[4]);
    EXPECT_EQ(nullptr, zanPlayerWeapon::ammo[5]);
    // The global player outlives this test, so the slots given to it are taken away again.
    global->SizeWeapons(0);
}

TEST_F(PlayerWeapons, UndefinedAmmunitionIsNamedInAWarning) {
    PrintCapture printed;
    // SetUp has already loaded the definitions before the capture existed, so the lists are built
    // once more here to get the warning into the captured text.
    zanPlayerWeapon::InitWeapons(WEAPON_COUNT);
    EXPECT_NE(std::string::npos, printed.Text().find("Undefined ammo: nothing\n")) << printed.Text();
}

TEST_F(PlayerWeapons, TheSelectionIsKeptToAnOwnedWeapon) {
    struct Case {
        int saved;
        int selected;
    };
    // 99 and -1 lie outside, 3 is the gap, 2 is not owned.
    const Case cases[] = {{1, 1}, {0, 0}, {99, 0}, {-1, 0}, {3, 0}, {2, 0}};
    for (const Case &c : cases) {
        playerSaveState_t state;
        state.currentWeapon = c.saved;
        player.RestoreFromSaveFile(state);
        EXPECT_EQ(c.selected, player.currentWeapon) << c.saved;
    }
    // With the knife gone, slot 0 is no longer a valid choice, which separates falling back to the
    // first owned weapon from simply falling back to 0.
    player.SetWeaponOwned(0, false);
    playerSaveState_t state;
    state.currentWeapon = 99;
    player.RestoreFromSaveFile(state);
    EXPECT_EQ(1, player.currentWeapon) << "the first owned one";
}

TEST_F(PlayerWeapons, AmmunitionFillsToItsCapAndTheBackpackRaisesIt) {
    ammoInfo_t &bullets = Record("bullets");
    ammoInfo_t &slugs = Record("slugs");
    bullets.amount = 100;
    EXPECT_FALSE(player.GiveAmmo(&bullets, 10)) << "at max";
    EXPECT_EQ(100, bullets.amount);
    player.bBackpack = true;
    // 100 and 150 would make 250, which is cut to the backpack cap of 200. The gift counts as
    // taken because some of it fitted.
    EXPECT_TRUE(player.GiveAmmo(&bullets, 150));
    EXPECT_EQ(200, bullets.amount) << "up to maxBackpack";
    EXPECT_FALSE(player.GiveAmmo(&bullets, 1));
    EXPECT_FALSE(player.GiveAmmo(nullptr, 1));
    // The initial 2 and the 15 given make 17, which fits under the backpack cap of 20 but lies
    // above the plain cap of 10.
    EXPECT_TRUE(player.GiveAmmo(&slugs, 15));
    EXPECT_EQ(17, slugs.amount);

    // Losing the backpack lowers the caps, so the 200 bullets drop to 100. The 17 slugs are above
    // their plain cap too, yet stay as they are.
    player.RebornFromNewLife();
    EXPECT_FALSE(player.bBackpack);
    EXPECT_EQ(100, bullets.amount) << "primaries are cut to max";
    EXPECT_EQ(17, slugs.amount) << "alternates keep what they have";
}

TEST_F(PlayerWeapons, GiveWeaponTakesAWeaponForItsAmmunitionOrItsFirstPickup) {
    // With this setting on, a newly gained weapon also becomes the pending one, which the checks
    // on pendingWeapon below depend on.
    zan::cCvars->Set("g_autoswitchnewweapon", "1");
    ammoInfo_t &bullets = Record("bullets");
    bullets.amount = 100;
    EXPECT_FALSE(player.GiveWeapon(1, 10)) << "owned and full";
    bullets.amount = 95;
    EXPECT_TRUE(player.GiveWeapon(1, 10)) << "owned with room";
    EXPECT_EQ(100, bullets.amount);
    EXPECT_EQ(-1, player.pendingWeapon) << "an owned weapon is not switched to";

    EXPECT_TRUE(player.GiveWeapon(2, 0)) << "new, without ammunition";
    EXPECT_TRUE(player.HasWeapon(2));
    // The 8 shells are the initial amount from Reborn, as the pickup brought none.
    EXPECT_EQ(8, player.GetAmmo(2));
    EXPECT_EQ(2, player.pendingWeapon);
    EXPECT_EQ(10, player.weaponSwitchTime);

    // 15 is the cap for harpoons without a backpack, so the pickup can add nothing and is taken
    // only because the weapon is new.
    Record("harpoons").amount = 15;
    EXPECT_TRUE(player.GiveWeapon(4, 5)) << "new and full is still taken";
    for (int weapon : {3, -1, 6}) {
        EXPECT_FALSE(player.GiveWeapon(weapon, 5)) << weapon;
        EXPECT_FALSE(player.HasWeapon(weapon)) << weapon;
    }
}

TEST_F(PlayerWeapons, LifeForcesMakeLivesUpToNine) {
    zanTest::RecordingSounds sounds;
    // The recorder is declared before the swap that refers to it, so it is destroyed after the
    // swap.
    zanTest::ServiceSwap<zanSoundShaderManager> swap(zanGame::cSoundShaders, &sounds);
    struct Case {
        int lives;
        int coins;
        int count;
        bool taken;
        int livesAfter;
        int coinsAfter;
        bool extraLife;
    };
    // A hundred life forces make a life and the rest carries over: 99 and 3 give 102, so 2 lives
    // become 3 and 2 coins remain. At nine lives the purse stops at 99, and a gift that would pass
    // it is refused whole: 98 and 2 leaves 98, not 99.
    const Case cases[] = {
        {9, 98, 1, true, 9, 99, false},   {9, 98, 2, false, 9, 98, false}, {9, 99, 1, false, 9, 99, false},
        {9, 50, 60, false, 9, 50, false}, {2, 99, 3, true, 3, 2, true},    {8, 95, 10, true, 9, 5, true},
        {2, 10, 5, true, 2, 15, false},
    };
    struct PrintHost : zanPlayerHost {
        void RunCinematic(playerSequence_t, unsigned) override {}
        void HandlePlayerDeath(bool) override {}
        void Print(const char *text, int tics) override {
            printed.push_back(std::string(text) + " " + std::to_string(tics));
        }
        std::vector<std::string> printed;
    } host;
    zanTest::ServiceSwap<zanPlayerHost> hostSwap(zanGame::cPlayerHost, &host);
    zanPuppet body;
    player.actor = &body;
    // The cheat is marked as unlocked already, so the rows with nine lives and a full purse do not
    // set off the unlocking that the next test covers.
    zanGameInterface::cheatsEnabled[4] = 1;
    for (const Case &c : cases) {
        player.lives = c.lives;
        player.coins = c.coins;
        sounds.plays.clear();
        host.printed.clear();
        EXPECT_EQ(c.taken, player.GiveLifeForce(c.count)) << c.lives << " " << c.coins << " " << c.count;
        EXPECT_EQ(c.livesAfter, player.lives) << c.lives << " " << c.coins << " " << c.count;
        EXPECT_EQ(c.coinsAfter, player.coins) << c.lives << " " << c.coins << " " << c.count;
        EXPECT_EQ(c.extraLife ? 1u : 0u, sounds.plays.size()) << c.lives << " " << c.coins << " " << c.count;
        EXPECT_EQ(c.extraLife ? std::vector<std::string>{"$str_186 180"} : std::vector<std::string>{},
                  host.printed)
            << c.lives << " " << c.coins << " " << c.count;
        // The size check above does not stop the test, so an empty list has to be ruled out before
        // its first entry is read.
        if (c.extraLife && !sounds.plays.empty()) {
            EXPECT_EQ("sounds/shaders/generic_234.zsnd", sounds.plays[0].name);
            EXPECT_EQ(&body, sounds.plays[0].source);
        }
    }
    // The body is local to this test while the player belongs to the fixture, so the pointer is
    // cleared before the body goes away.
    player.actor = nullptr;
}

TEST_F(PlayerWeapons, AFullPurseOfLifeForcesUnlocksInfiniteLivesOnce) {
    // The wired game, with its message boxes recorded.
    struct BoxGame : zanTest::SlowGame {
        using SlowGame::SlowGame;
        // Stores the title and text as one string instead of opening a box, so that the number of
        // boxes can be checked as well as their wording.
        void MessageBox(const zanStr &title, const zanStr &text) override {
            shown.push_back(std::string(title.c_str()) + " / " + text.c_str());
        }
        std::vector<std::string> shown;
    } game(zanGame::cLocal, 1.0f);
    zanTest::ServiceSwap<zanGameInterface> swap(zanGame::cLocal, &game);
    zanGameInterface::cheatsEnabled[4] = 0;
    player.lives = 9;
    player.coins = 99;
    // The first touch finds the cheat off and unlocks it; the other two find it on and must not
    // show a second box. The gift is refused each time, so the purse stays at 99.
    for (int touch = 0; touch < 3; touch++) {
        EXPECT_FALSE(player.GiveLifeForce(1)) << touch;
    }
    EXPECT_EQ(1, zanGameInterface::cheatsEnabled[4]);
    EXPECT_EQ(std::vector<std::string>{"cheat unlocked / infinite lives"}, game.shown);
    EXPECT_EQ(99, player.coins);
}

TEST_F(PlayerWeapons, HealthFollowsItsCaps) {
    struct Case {
        int health;
        int extraHealth;
        int amount;
        bool mortalWound;
        bool taken;
        int healthAfter;
        int extraAfter;
    };
    // A positive amount heals up to 250, or up to 100 with a mortal wound, and never lowers a
    // higher value. Zero heals up to extraHealth, so 50 becomes 110. A negative amount raises
    // extraHealth by its size, to 120 at most, and lifts health to the new value if it was lower:
    // 100 with 115 and -10 gives 120 and 120, while 130 with -5 keeps its health.
    const Case cases[] = {
        {100, 100, 50, false, true, 150, 100},  {240, 100, 50, false, true, 250, 100},
        {250, 100, 5, false, false, 250, 100},  {80, 100, 50, true, true, 100, 100},
        {100, 100, 10, true, false, 100, 100},  {130, 100, 10, true, false, 130, 100},
        {50, 110, 0, false, true, 110, 110},    {110, 110, 0, false, false, 110, 110},
        {100, 100, -10, false, true, 110, 110}, {100, 115, -10, false, true, 120, 120},
        {130, 100, -5, false, true, 130, 105},
    };
    zanPuppet body;
    player.actor = &body;
    for (const Case &c : cases) {
        body.health = static_cast<int16_t>(c.health);
        player.extraHealth = static_cast<int16_t>(c.extraHealth);
        EXPECT_EQ(c.taken, player.GiveHealth(c.amount, c.mortalWound)) << c.health << " " << c.amount;
        EXPECT_EQ(c.healthAfter, body.health) << c.health << " " << c.amount;
        // Only the body is set up for each row, so this checks that the player's copy follows it.
        // In the refused row with 130 the copy still holds 100 from the row before, so it must be
        // refreshed even when nothing is given.
        EXPECT_EQ(c.healthAfter, player.health) << c.health << " " << c.amount;
        EXPECT_EQ(c.extraAfter, player.extraHealth) << c.health << " " << c.amount;
    }
    player.actor = nullptr;
    EXPECT_TRUE(player.GiveArmor(40));
    EXPECT_TRUE(player.GiveArmor(25));
    EXPECT_EQ(65, player.armor);
}

TEST_F(PlayerWeapons, SpendingTheLastAmmunitionCyclesToALoadedOwnedWeapon) {
    PlaceWeapons();
    player.SetWeaponOwned(4, true);
    // The harpoon is owned but empty, so the search for the next weapon has to look at ammunition
    // as well as ownership.
    Record("harpoons").amount = 0;
    Record("bullets").amount = 3;
    player.ConsumeAmmo(2);
    EXPECT_EQ(1, player.GetAmmo(1));
    EXPECT_EQ(-1, player.pendingWeapon);

    zanGame::cLocal->SetGameFlags(flags | GF_INFINITEAMMO);
    player.ConsumeAmmo(5);
    EXPECT_EQ(1, player.GetAmmo(1)) << "the cheat spends nothing";
    EXPECT_EQ(-1, player.pendingWeapon);
    zanGame::cLocal->SetGameFlags(flags);

    // Asking for 5 when 1 is left stops at 0, and running dry is what starts the search for
    // another weapon.
    player.ConsumeAmmo(5);
    EXPECT_EQ(0, player.GetAmmo(1));
    // 2 is not owned, 3 is the gap, 4 is empty, 5 is not owned: round to the knife.
    EXPECT_EQ(0, player.pendingWeapon);
    EXPECT_EQ(10, player.weaponSwitchTime);

    // The alternate is spent first while it holds ammunition.
    player.SetWeaponOwned(2, true);
    // A pending weapon is only a request that nothing has carried out here, so the selection is
    // set directly and the request is cleared.
    player.currentWeapon = 2;
    player.pendingWeapon = -1;
    // One slug of the initial 2 is spent and the 8 shells stay untouched.
    player.ConsumeAmmo(1);
    EXPECT_EQ(1, player.GetAltAmmo(2));
    EXPECT_EQ(8, player.GetAmmo(2));
}

// Scripts pass any int: the extremes saturate instead of wrapping (the sanitizer sees a wrap).
TEST_F(PlayerWeapons, ExtremeAmountsSaturate) {
    PlaceWeapons();
    struct Case {
        const char *what;
        int amount;
        int count;
        int expected;
    };
    // Spending subtracts the count, so a negative one adds: 3 less -2 is 5. INT_MIN has no
    // positive counterpart in an int, and both it and its neighbour would push 3 past INT_MAX, so
    // the result stops there. At the other end the amount stops at 0.
    static const Case spent[] = {
        {"a negative count adds", 3, -2, 5},   {"the most negative count", 3, -2147483647, INT_MAX},
        {"INT_MIN", 3, INT_MIN, INT_MAX},      {"already at INT_MAX", INT_MAX, -1, INT_MAX},
        {"INT_MAX spends all", 3, INT_MAX, 0}, {"from INT_MAX", INT_MAX, INT_MAX, 0},
    };
    for (const Case &c : spent) {
        player.currentWeapon = 1;
        Record("bullets").amount = c.amount;
        player.ConsumeAmmo(c.count);
        EXPECT_EQ(c.expected, player.GetAmmo(1)) << c.what;
    }
    // Adding INT_MAX to 95 before comparing with the cap would overflow, so the room up to 100 has
    // to be respected without forming that sum.
    static const Case given[] = {
        {"INT_MAX to the cap", 95, INT_MAX, 100},
        {"a negative amount is no gift", 95, INT_MIN, 95},
    };
    for (const Case &c : given) {
        Record("bullets").amount = c.amount;
        player.GiveWeapon(1, c.count);
        EXPECT_EQ(c.expected, player.GetAmmo(1)) << c.what;
    }
    Record("bullets").amount = 95;
    EXPECT_TRUE(player.GiveAmmo(&Record("bullets"), INT_MAX));
    EXPECT_EQ(100, Record("bullets").amount);
}

TEST_F(PlayerWeapons, CyclingSkipsWhatCannotBeSelectedAndStopsAtTheCurrentWeapon) {
    PlaceWeapons();
    player.SetWeaponOwned(4, true);
    struct Case {
        const char *what;
        int current;
        int pending;
        int step;
        int expected;
    };
    // The search starts at the pending weapon if there is one, otherwise at the current one, and
    // wraps at both ends. From 1 it passes the unowned 2 and the gap at 3 and reaches 4. With 0
    // current and 4 pending the next candidate is 0 itself, so it stops and 4 stays pending.
    const Case cases[] = {
        {"next skips the unowned and the gap", 1, -1, 1, 4},
        {"next wraps", 4, -1, 1, 0},
        {"previous wraps from 0", 0, -1, -1, 4},
        {"previous", 1, -1, -1, 0},
        {"from the pending one", 1, 4, 1, 0},
        {"back to the current: no change", 0, 4, 1, 4},
    };
    for (const Case &c : cases) {
        player.currentWeapon = c.current;
        player.pendingWeapon = c.pending;
        if (c.step > 0) {
            player.CycleNextWeapon(true);
        } else {
            player.CyclePrevWeapon(true);
        }
        EXPECT_EQ(c.expected, player.pendingWeapon) << c.what;
    }
    // With the harpoon empty, the same step from 1 that gave 4 above goes on past 4 and the
    // unowned 5 and wraps to the knife.
    Record("harpoons").amount = 0;
    player.currentWeapon = 1;
    player.pendingWeapon = -1;
    player.CycleNextWeapon(true);
    EXPECT_EQ(0, player.pendingWeapon) << "an empty weapon is skipped";
}

TEST_F(PlayerWeapons, ChangeWeaponIgnoresWhatIsNoWeapon) {
    PlaceWeapons();
    for (int weapon : {-1, 3, 6, 99}) {
        player.ChangeWeapon(weapon);
        EXPECT_EQ(-1, player.pendingWeapon) << weapon;
        EXPECT_EQ(0, player.weaponSwitchTime) << weapon;
    }
    // Weapon 2 is not owned after the new game, yet it becomes pending: ChangeWeapon asks whether
    // the slot holds a weapon, not whether the player owns it.
    player.ChangeWeapon(2);
    EXPECT_EQ(2, player.pendingWeapon);
    EXPECT_EQ(10, player.weaponSwitchTime);
}

TEST_F(PlayerWeapons, PrintInfoWritesTheFieldsInOrder) {
    player.spiritualTime = 1.5f;
    player.pendingWeapon = 4;
    // A temporary file is opened for both writing and reading and is removed when it is closed.
    FILE *file = tmpfile();
    ASSERT_NE(nullptr, file);
    player.PrintInfo(file);
    // A stream that was just written to must be repositioned before it is read, and the reading
    // has to start at the beginning anyway.
    rewind(file);
    std::string text;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), file) != nullptr) {
        text += buffer;
    }
    fclose(file);
    // The whole text is compared, so a new, renamed or moved field in PrintInfo must be changed
    // here too. Only spiritualTime and pendingWeapon were set by hand; the other values come from
    // the Reborn in SetUp, such as currentWeapon 1 from defaultWeapon.
    EXPECT_EQ(
        "\n------------Player Info-------------\n"
        "health = 100\nextraHealth = 100\narmor = 0\nsecretCount = 0\nlives = 2\ncoins = 0\n"
        "bBackpack = 0\ncurrentCheckpoint = 0\ncurrentCheckpointMap = -1\nbEnteredSaveGameSector = 0\n"
        "spiritualTime = 1.500000\nspiritualTimeBlendOut = 0.000000\nbInSpiritMode = 0\n"
        "currentWeapon = 1\npendingWeapon = 4\nprevWeaponOnLand = -1\nweaponSwitchTime = 0\nbLocked = 0\n",
        text);
}

namespace {

// The weapon definitions above on a loaded level, for the weapon objects a level start builds.
class PlayerLevel : public zanTest::GeneratedMapTest {
  protected:
    void SetUp() override {
        GeneratedMapTest::SetUp();
        Load("collisionareas.map");
        // The map's own objects are removed so that the test starts with an empty object list.
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        base.Write("defs/weaponInfo.txt", WEAPON_DEFS);
        base.Write("defs/ammoInfo.txt", AMMO_DEFS);
        zanGameDefs &defs = zanGame::cLocal->Defs();
        defs.defWeaponInfo.Clear();
        defs.defAmmoInfo.Clear();
        defs.defWeaponInfo.LoadFile((base.Path() + "/defs/weaponInfo.txt").c_str(), true);
        defs.defAmmoInfo.LoadFile((base.Path() + "/defs/ammoInfo.txt").c_str(), true);
        // Records, slots and new game follow in the same order as in PlayerWeapons, since each
        // step needs the one before it.
        defs.InitAmmoDefs();
        player.SizeWeapons(WEAPON_COUNT);
        player.Reborn();
    }
    void TearDown() override {
        // The player lets go of its weapon objects before the object list removes them, so no slot
        // is left pointing at a removed object.
        player.ClearWeaponRefs();
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanGameDefs &defs = zanGame::cLocal->Defs();
        defs.defWeaponInfo.Clear();
        defs.defAmmoInfo.Clear();
        zanGameDefs::ammoRecords.DeleteAll();
        zanPlayerWeapon::ammo.Empty();
        zanPlayerWeapon::altAmmo.Empty();
        GeneratedMapTest::TearDown();
    }

    zanPlayerLocal player;
};

} // namespace

TEST_F(PlayerLevel, ALevelStartBuildsOneHiddenWeaponPerDefinitionAndShowsTheCurrentOne) {
    // A selection from a save outside the weapons shows the first owned weapon instead.
    player.currentWeapon = 99;
    // Ready must drop a switch that was still waiting, even one to a defined weapon.
    player.pendingWeapon = 2;
    player.Ready();
    EXPECT_EQ(0, player.currentWeapon);
    EXPECT_EQ(-1, player.pendingWeapon);
    for (int i = 0; i < WEAPON_COUNT; i++) {
        zanPlayerWeapon *weapon = player.weapons[static_cast<unsigned>(i)];
        if (i == 3) {
            EXPECT_EQ(nullptr, weapon) << "the gap";
            continue;
        }
        // Stops the test here, because the checks below read through the pointer.
        ASSERT_NE(nullptr, weapon) << i;
        EXPECT_TRUE(weapon->InstanceOf(&zanPlayerWeapon::info)) << i;
        EXPECT_EQ(&player, &weapon->Owner()) << i;
        // The weapon object must share the player's record, not hold a copy, or ammunition spent
        // on one side would not show on the other. For weapon 5 both sides are null.
        EXPECT_EQ(player.Ammo(i, false), weapon->ammoRecord) << i;
        EXPECT_EQ(player.Ammo(i, true), weapon->altAmmoRecord) << i;
        // Only the current weapon, now slot 0, may be visible; the others are built but stay
        // hidden until they are selected.
        EXPECT_EQ(i != 0, (weapon->flags & AF_HIDDEN) != 0) << i;
    }
    // This empties the slots only; the objects themselves are removed in TearDown.
    player.ClearWeaponRefs();
    for (int i = 0; i < WEAPON_COUNT; i++) {
        EXPECT_EQ(nullptr, player.weapons[static_cast<unsigned>(i)]) << i;
    }
}
