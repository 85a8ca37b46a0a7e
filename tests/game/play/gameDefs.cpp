/*
 * Checks that the game's definition tables come out right when they are built from small text
 * files. Most tests pack such text into a zip, mount it, load it into a definition object of the
 * game and then run an init step that turns the parsed blocks into arrays indexed by number. The
 * init step reads what the load left behind, so the load must come first. The cheat test needs no
 * files: it works on static flags and the console variable that encodes them. The list-command
 * tests load into the shared global game rather than a local one, so they clear those tables when
 * they finish.
 */
#include "game/play/game.h"

#include "core/cmd.h"
#include "core/parser/parserFixture.h"
#include "core/qar/pakFile.h"
#include "support/printCapture.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using GameDefs = zanParserTest;

TEST_F(GameDefs, HubsAndMapIDQueries) {
    zanTest::zipWriter zip;
    // Hub 2 lists more maps than IDs; hub 3 repeats ID 10; number 1 has no block.
    zip.Add("defs/mapInfo.txt", "first 0 { title \"First\" keys 3 map_1 \"maps/a.map\" mapid_1 10 "
                                "maxDistance_1 512 }\n"
                                "second 2 { title \"Second\" map_1 m1 map_2 m2 map_3 m3 map_4 m4 map_5 m5 "
                                "mapid_1 20 mapid_2 21 mapid_3 22 mapid_4 23 }\n"
                                "third 3 { title \"Third\" map_1 \"maps/b.map\" mapid_1 10 }\n");
    Mount(zip);
    zanGameLocal game;
    game.Defs().defMapInfo.LoadFile("defs/mapInfo.txt");
    game.progress.InitMapDefs(game.Defs().defMapInfo);
    // The number after a block's name is its index, so the highest one, 3, gives four entries and
    // the unused number 1 stays as an empty hub.
    ASSERT_EQ(4u, game.progress.hubs.Length());
    EXPECT_EQ(0u, game.progress.hubs[1].maps.Length());
    // Per-map state is sized by the maps, not the IDs: hub 2 has five maps but four IDs, and each
    // map still needs its own slot.
    EXPECT_EQ(5u, game.progress.hubs[2].persistData.Length());
    EXPECT_EQ(5u, game.progress.hubs[2].mapValues.Length());
    EXPECT_EQ(3, game.progress.hubs[0].keysLeft);

    // This name is passed to the lookup below as the fallback for IDs that no hub lists.
    game.states.mapName = "current.map";
    struct idCase_t {
        short id;
        const char *map;
        const char *title;
    };
    // Maps and IDs are paired by position: 23 is the fourth ID of hub 2, so it yields the fourth
    // map, m4. ID 10 is in hubs 0 and 3.
    const idCase_t cases[] = {
        {10, "maps/a.map", "First"}, // the first hub that lists an ID wins
        {23, "m4", "Second"},
        {99, "current.map", "First"}, // unlisted: the current map and the first hub's title
        {-1, "current.map", "First"},
    };
    for (const idCase_t &c : cases) {
        EXPECT_STREQ(c.map, game.progress.GetMapNameFromID(c.id, game.states.mapName).c_str()) << c.id;
        EXPECT_STREQ(c.title, game.progress.GetHubTitleFromMapID(c.id).c_str()) << c.id;
    }
    int keys = 0, left = 0, bits = 0;
    EXPECT_TRUE(game.progress.GetHubKeyInfo(0, keys, left, bits));
    EXPECT_EQ(3, keys);
    // The valid indexes are 0 to 3, so 4 is the first one past the end.
    EXPECT_FALSE(game.progress.GetHubKeyInfo(4, keys, left, bits));

    // The fifth map of hub 2 has no ID, and loading it reads no ID past the list.
    game.states.mapName = "m5";
    // The map to load is taken from states.mapName, which must therefore be set before the call.
    // m5 has index 4 while the IDs end at index 3, so the ID becomes -1, yet the hub and the
    // persistent slot are still found.
    game.LoadNewMap();
    EXPECT_EQ(-1, game.progress.currentMapID);
    EXPECT_EQ(&game.progress.hubs[2], game.progress.currentHub);
    EXPECT_EQ(&game.progress.hubs[2].persistData[4], game.progress.currentPersistData);
    game.states.mapName = "maps/a.map";
    game.LoadNewMap();
    EXPECT_EQ(10, game.progress.currentMapID);
    // The variable acts as a switch, not as a distance: at 1 the result is the 512 from the map's
    // maxDistance_1, and at 0 it is 0.
    zanHubProgress::cvarMaxDrawDistance.Set("1");
    EXPECT_EQ(512.0f, game.progress.GetMaxZDrawDistance());
    EXPECT_EQ(512.0f * 512.0f, game.progress.GetMaxZDrawDistanceSquared());
    zanHubProgress::cvarMaxDrawDistance.Set("0");
    EXPECT_EQ(0.0f, game.progress.GetMaxZDrawDistance());
    // No world: the load fails and the game goes back to the idle loop.
    EXPECT_EQ(GS_IDLE, game.states.pendingState);
}

TEST_F(GameDefs, HubTablesFromUnusualFiles) {
    struct fileCase_t {
        const char *text;
        unsigned hubs;
    };
    // The table's length is the highest accepted number plus one. In the last case -5 adds nothing
    // and 1 gives a length of 2.
    const fileCase_t cases[] = {
        {"", 0},
        {"only 0 { title \"Zero\" map_1 z.map mapid_1 1 }\n", 1}, // a lone hub numbered 0 counts
        {"huge 2000000000 { title \"Huge\" }\n", 0},              // refused, not allocated
        {"neg -5 { title \"Negative\" }\nok 1 { title \"One\" }\n", 2},
    };
    for (const fileCase_t &c : cases) {
        zanTest::zipWriter zip;
        zip.Add("defs/mapInfo.txt", c.text);
        Mount(zip);
        PrintCapture printed;
        zanGameLocal game;
        game.Defs().defMapInfo.LoadFile("defs/mapInfo.txt");
        game.progress.InitMapDefs(game.Defs().defMapInfo);
        EXPECT_EQ(c.hubs, game.progress.hubs.Length()) << c.text;
        // Each case packs its text under the same path, so the mounted zip is dropped before the
        // next one is mounted.
        zan::cPakFiles->Shutdown();
    }
}

TEST_F(GameDefs, FileLookupsAndEnvironments) {
    zanTest::zipWriter zip;
    // Covers a block with no name, a repeated number, numbers out of range and a section name that
    // is not known, whose entries go on into the section before it.
    zip.Add("defs/fileLookup.txt", "{ $ 1 = \"ignored\" }\n"
                                   "Sounds { $ 0 = \"s0\" $ 1 = \"s1\" $ 5 = \"s5\" $ 1 = \"s1b\" "
                                   "$ 999999 = \"far\" $ -2 = \"neg\" }\n"
                                   "Music { $ 2 = \"music/a.ogg\" }\n"
                                   "Other { $ 0 = \"still music\" }\n"
                                   "Fx { $ 0 = \"fx/a.kfx\" }\n");
    zip.Add("defs/environmentInfo.txt", "a 0 { randomFactor 20 sound_1 x sound_2 y }\n"
                                        "b 1 { reverbType 3 }\n"
                                        "d 3 { randomFactor 1 }\n");
    Mount(zip);
    PrintCapture printed;
    zanGameLocal game;
    game.Defs().InitFileLookups();
    // The highest accepted sound number is 5, hence six entries. 999999 and -2 do not stretch the
    // table.
    ASSERT_EQ(6u, game.Defs().soundLookup.Length());
    // The later of two entries with the same number replaces the earlier one.
    EXPECT_STREQ("s1b", game.Defs().soundLookup[1].c_str());
    EXPECT_STREQ("", game.Defs().soundLookup[3].c_str());
    EXPECT_STREQ("s5", game.Defs().soundLookup[5].c_str());
    ASSERT_EQ(3u, game.Defs().musicLookup.Length());
    EXPECT_STREQ("still music", game.Defs().musicLookup[0].c_str());
    EXPECT_EQ(1u, game.Defs().fxLookup.Length());
    EXPECT_NE(std::string::npos, printed.Text().find("lookup number 999999 is outside"));

    game.Defs().defEnvironmentInfo.LoadFile("defs/environmentInfo.txt");
    game.Defs().InitEnvironmentDefs();
    ASSERT_EQ(2u, game.Defs().environments.Length()); // the gap at 2 ends the table
    EXPECT_EQ(20, game.Defs().environments[0].randomFactor);
    // -1 marks a reverbType the block does not give, which keeps it distinct from a given value
    // such as the 3 below.
    EXPECT_EQ(-1, game.Defs().environments[0].reverbType);
    EXPECT_EQ(2u, game.Defs().environments[0].sounds.Length());
    EXPECT_EQ(3, game.Defs().environments[1].reverbType);
}

TEST_F(GameDefs, CheatsRoundTripThroughThePassword) {
    const char *const defaultKey = zanGameLocal::cvarCheatPassword.GetDefault();
    zanGameLocal::cvarCheatPassword.Set(defaultKey);
    // Each pass sets one flag from the range plus the last flag, so both ends of the encoded value
    // are exercised.
    for (int first = 0; first < zanGameLocal::NUM_CHEATS; first += 5) {
        memset(zanGameLocal::cheatsEnabled, 0, sizeof(zanGameLocal::cheatsEnabled));
        zanGameLocal::cheatsEnabled[first] = 1;
        zanGameLocal::cheatsEnabled[zanGameLocal::NUM_CHEATS - 1] = 1;
        zanGameLocal::StoreCheats();
        unsigned char stored[zanGameLocal::NUM_CHEATS];
        memcpy(stored, zanGameLocal::cheatsEnabled, sizeof(stored));
        // The flags are wiped so that whatever InitCheats brings back can only have come from the
        // password variable.
        memset(zanGameLocal::cheatsEnabled, 0, sizeof(zanGameLocal::cheatsEnabled));
        zanGameLocal::InitCheats();
        // Comparing the whole array also catches a flag that was switched on by mistake.
        EXPECT_EQ(0, memcmp(stored, zanGameLocal::cheatsEnabled, sizeof(stored))) << first;
        EXPECT_EQ(1, zanGameLocal::cheatsEnabled[first]);
    }
    memset(zanGameLocal::cheatsEnabled, 0, sizeof(zanGameLocal::cheatsEnabled));
    zanGameLocal::StoreCheats();
    // With no cheat enabled, the encoded password is the variable's default.
    EXPECT_STREQ(defaultKey, zanGameLocal::cvarCheatPassword.GetValue());

    // A garbled value unlocks nothing.
    for (const char *garbled : {"", "abc", "12x", "99999999999999999999", "-"}) {
        // A flag is set by hand first, because the loop below would otherwise pass without
        // anything being cleared. InitCheats is not called here: setting the variable is enough to
        // decode it.
        zanGameLocal::cheatsEnabled[3] = 1;
        zanGameLocal::cvarCheatPassword.Set(garbled);
        for (unsigned char flag : zanGameLocal::cheatsEnabled) {
            EXPECT_EQ(0, flag) << garbled;
        }
    }
    // The variable is static and outlives this test, so its default is put back.
    zanGameLocal::cvarCheatPassword.Set(defaultKey);
}

TEST_F(GameDefs, ListCommandsPrintTheirRowsAndCounts) {
    zanTest::zipWriter zip;
    zip.Add("defs/ammoInfo.txt", "shells { max 50 }\nbullets { max 200 }\n");
    Mount(zip);
    zanGameInterface &game = *zanGame::cLocal;
    game.Defs().defAmmoInfo.LoadFile("defs/ammoInfo.txt");
    // Emptied first so that the count below covers the default variables alone.
    game.Defs().gameVars.Empty();
    game.Defs().AddDefaultGameVars();
    {
        PrintCapture printed;
        zan::cCommands->Execute("listammodefs");
        EXPECT_EQ("\nAmmos:\nshells\nbullets\n\n2 defined ammo types\n", printed.Text());
        EXPECT_TRUE(printed.Has(zanColor::green, "shells\n"));
    }
    {
        PrintCapture printed;
        zan::cCommands->Execute("listgamevars");
        const std::string text = printed.Text();
        EXPECT_EQ(0u, text.find("\nGame Variables:\n"));
        for (const char *row :
             {"g_difficulty: 1\n", "g_newgame: 0\n", "g_startmap: none\n", "g_restartmap: none\n",
              "g_trainingmap: none\n", "g_creditsmap: none\n", "g_hubmapid: 0\n", "g_hubwarptid: 0\n",
              "g_resetboss: 0\n", "g_timetrial: 0\n"}) {
            EXPECT_NE(std::string::npos, text.find(row)) << row;
        }
        // The two lines taken off are the blank one and the title, leaving one line per variable.
        // An eleventh variable would fail here even though every row above is found.
        EXPECT_EQ(10u, zanTest::Lines(text).size() - 2);
    }
    game.Defs().defAmmoInfo.Clear();
    game.Defs().gameVars.Empty();
}

// The tables the demo package ships, as the list commands print them.
TEST_F(GameDefs, TheDemoTablesListTheirWeaponsAndActors) {
    // Reads the package from the build directory, so it must have been built before this test
    // runs.
    zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
    zanGameInterface &game = *zanGame::cLocal;
    game.Defs().defWeaponInfo.LoadFile("defs/weaponInfo.txt");
    game.Defs().defActors.LoadFilesInDirectory("defs/actors/", nullptr);
    {
        PrintCapture printed;
        zan::cCommands->Execute("listweapondefs");
        EXPECT_EQ("\nWeapons:\npistol\nscattergun\nknife\nharpoon\n\n4 defined weapon types\n",
                  printed.Text());
    }
    {
        PrintCapture printed;
        zan::cCommands->Execute("listactordefs");
        const std::string text = printed.Text();
        EXPECT_EQ(0u, text.find("\nActors:\n")) << text;
        // The newlines on both sides make each name match a whole line, not part of a longer name.
        // The search does not depend on the order in which the actors were loaded.
        for (const char *row : {"\nquarrySentry\n", "\ncrate\n",        "\ntorch\n",
                                "\nbulletBox\n",    "\nshellBox\n",     "\nscattergunPickup\n",
                                "\nquarryKey\n",    "\nquarryHound\n",  "\nhiddenCrate\n",
                                "\nmarker\n",       "\nsmokeEmitter\n", "\nsparkEmitter\n",
                                "\nwindAmbience\n", "\nclawRunner\n",   "\nspitter\n",
                                "\nblinker\n",      "\ndiver\n",        "\nrevenant\n",
                                "\nplayerBody\n",   "\ncheckpoint\n",   "\nhealthPack\n",
                                "\nbackpack\n",     "\ncornerLurker\n"}) {
            EXPECT_NE(std::string::npos, text.find(row)) << row << text;
        }
        // The total includes three actors that are not named above, so adding or removing a
        // definition in the package changes this number.
        EXPECT_NE(std::string::npos, text.find("\n\n26 defined actor types\n")) << text;
    }
    game.Defs().defWeaponInfo.Clear();
    game.Defs().defActors.Clear();
}

} // namespace
