// Save games written to and read from a scratch base folder through the system's user data:
// the layout a slot holds, the version answers, the two-step load with its restored progress,
// and damaged files, which must be refused without a read past any block.
#include "core/archive.h"
#include "core/cvar.h"
#include "game/play/game.h"
#include "game/play/playLoop.h"
#include "game/view/camera.h"
#include "game/world/worldLocal.h"
#include "social/socialManager.h"
#include "support/printCapture.h"
#include "support/recordingWorld.h"
#include "support/serviceSwap.h"
#include "support/testFolder.h"
#include "support/testPlayer.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// These tests save a game through the request interface into a temporary folder, inspect or alter
// the slot's bytes, and load them back. A load has two steps: LoadGame checks the file, keeps its
// data in game.saves and asks for a map change, then LoadNewMap loads the map, restores the
// progress and lets the data go. Tests that change progress between the save and the load can
// therefore tell which step brought a value back. The camera, the play loop and the social manager
// are shared services, so tests put back the state they leave there.
std::vector<unsigned char> Bytes(const std::string &text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Members are destroyed in reverse order, so the service swaps end before the game, player and
// world they were given. Keep each swap declared after its object.
class SaveGames : public ::testing::Test {
  protected:
    void SetUp() override {
        // The base path must point into the scratch folder before InitSaveFolder runs, because the
        // slots are looked for beneath it.
        zan::cvarBasePath.Set(folder.Path().c_str());
        zanSocial::cManager->SetCheatsUsed(false);
        game.userReady = false;
        game.requests.InitSaveFolder();
        // Two hubs: maps 1 and 2, then map 7.
        const char *names[] = {"maps/a.map", "maps/b.map", "maps/c.map"};
        const short ids[] = {1, 2, 7};
        for (int h = 0; h < 2; h++) {
            hubInfo_t hub;
            hub.title = h == 0 ? "First" : "Second";
            hub.keys = 3;
            hub.keysLeft = 3;
            // The first hub takes m = 0 and 1, the second m = 2 alone, which gives map IDs {1, 2}
            // and {7}.
            for (int m = h == 0 ? 0 : 2; m < (h == 0 ? 2 : 3); m++) {
                hub.maps.Push(names[m]);
                hub.mapIDs.Push(ids[m]);
                hub.persistData.Push(mapPersistData_t());
                hub.mapValues.Push(0);
            }
            game.progress.hubs.Push(hub);
        }
        game.states.mapName = "maps/a.map";
        // These pointers are taken after the last Push, so a list that moves its elements while
        // growing cannot leave them dangling.
        game.progress.currentHub = &game.progress.hubs[0];
        game.progress.currentPersistData = &game.progress.hubs[0].persistData[0];
        game.progress.currentMapID = 1;
        // In GS_PLAY a load goes through the camera's fade; the title screen test sets other
        // states to get the map change at once.
        game.states.state = GS_PLAY;
        zanGame::cPlayloop->Init();
    }
    void TearDown() override {
        // A test may end between LoadGame and LoadNewMap with the save's data still held. The
        // cheat flag belongs to a shared service and would otherwise carry over into the next
        // test.
        game.saves.Release();
        zanSocial::cManager->SetCheatsUsed(false);
    }

    std::string SlotPath(int slot) const {
        char name[32];
        // Slot 3 gives saves/save_03.sav. The buffer also holds the longest int, which needs 27
        // characters with the terminator.
        snprintf(name, sizeof(name), "saves/save_%02d.sav", slot);
        return folder / name;
    }
    std::vector<unsigned char> SlotBytes(int slot) const { return Bytes(zanTest::ReadFile(SlotPath(slot))); }
    void WriteSlot(int slot, const std::vector<unsigned char> &bytes) const {
        // The folder's Write takes a path relative to the folder, so its own path and the
        // separator are cut off, leaving saves/save_05.sav for slot 5.
        folder.Write(SlotPath(slot).substr(folder.Path().size() + 1),
                     std::string(bytes.begin(), bytes.end()));
    }

    // The progress a test changes between saving and loading.
    void SetProgress(int seed) {
        // Apart from the checkpoint's map, each value depends on the seed, so saving with seed 0
        // and then setting seed 1 shows whether a value came from the file. The variables are
        // emptied first so that none from an earlier call stays.
        game.defs.gameVars.Empty();
        game.defs.gameVars.SetAdd("g_seed", std::to_string(seed).c_str());
        game.progress.hubs[0].keyBits = 5 + seed;
        game.progress.hubs[1].keysLeft = seed;
        // Seed 0 gives the largest 16-bit value, which would come back as -1 if it were read as
        // signed.
        game.progress.hubs[0].mapValues[1] = static_cast<uint16_t>(65535 - seed);
        game.progress.hubs[1].persistData[0].mappedSectors.Allocate(16);
        game.progress.hubs[1].persistData[0].mappedSectors.Set(70 + seed);
        player.state.health = static_cast<int16_t>(100 - seed);
        player.state.lives = 3 + seed;
        // Too large for 16 bits: a short would keep 100000 as -31072.
        player.state.coins = 100000 + seed;
        player.state.currentCheckpoint = 40 + seed;
        player.state.currentCheckpointMap = 2;
        player.state.currentWeapon = seed % 3;
        player.state.secretCount = static_cast<int16_t>(seed);
        player.state.bBackpack = seed % 2 == 0;
        player.owned = {seed % 2 == 0, true, seed % 2 != 0};
        player.records[0].amount = 10 + seed;
        player.records[3].amount = 20 + seed;
    }

    zanTestFolder folder;
    zanGameLocal game;
    zanTest::RecordPlayer player;
    zanTest::ServiceSwap<zanPlayer> playerSwap{zanGame::cPlayer, &player};
    zanTest::RecordingWorld maps;
    zanTest::ServiceSwap<zanGameInterface> localSwap{zanGame::cLocal, &game};
    zanTest::ServiceSwap<zanWorld> worldSwap{zanGame::cWorld, &maps};
};

TEST_F(SaveGames, ASlotHoldsTwentyThreeBlocksOfTheCurrentVersion) {
    SetProgress(0);
    ASSERT_TRUE(game.requests.SaveGame(3));
    std::vector<unsigned char> bytes = SlotBytes(3);
    zanArchive save(bytes.data(), bytes.size());
    ASSERT_TRUE(save.IsValid());
    EXPECT_EQ(23, save.GetBlockCount());
    int size = 0;
    // Block 0 holds two 4-byte records, the version and then the revision. Read moves on by one
    // record, so the order of the two reads matters.
    unsigned char *block = save.GetChunk(0, &size);
    zanArchiveDataSet header(block, static_cast<size_t>(size));
    EXPECT_EQ(4, header.GetChunkSize());
    EXPECT_EQ(2, header.Read<int32_t>());
    EXPECT_EQ(0, header.Read<int32_t>());
    // One record per hub in blocks 19 and 20; one block per hub in 21 and 22.
    for (int block : {19, 20}) {
        unsigned char *chunk = save.GetChunk(block, &size);
        zanArchiveDataSet perHub(chunk, static_cast<size_t>(size));
        EXPECT_EQ(2, perHub.GetChunkCount()) << block;
    }
    for (int block : {21, 22}) {
        unsigned char *chunk = save.GetChunk(block, &size);
        zanArchive perHub(chunk, static_cast<size_t>(size));
        EXPECT_EQ(2, perHub.GetBlockCount()) << block;
    }
    // For a slot in range SaveSlotExists answers 1 when the file is there and 0 when it is not; -1
    // is kept for slots out of range.
    EXPECT_EQ(1, game.requests.CheckSaveGameVersion(3));
    EXPECT_EQ(1, game.requests.SaveSlotExists(3));
    EXPECT_EQ(0, game.requests.SaveSlotExists(4));
    zanStr title;
    zanStr date;
    ASSERT_TRUE(game.requests.GetSaveName(title, date, 3));
    // The save is named after the current hub's title, and its date is split over two lines.
    EXPECT_STREQ("First", title.c_str());
    EXPECT_NE(nullptr, strchr(date.c_str(), '\n'));
}

TEST_F(SaveGames, SlotsOutsideZeroToFifteenAreRefusedEverywhere) {
    // One past the last slot, one before the first, and one far outside.
    for (int slot : {16, -1, 1000}) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(game.requests.SaveGame(slot));
        EXPECT_EQ(-1, game.requests.SaveSlotExists(slot));
        EXPECT_EQ(-1, game.requests.CheckSaveGameVersion(slot));
        EXPECT_FALSE(game.requests.LoadGame(slot));
    }
    // The refused saves must not have created a file under some other name either.
    EXPECT_TRUE(std::filesystem::is_empty(folder / "saves"));
    // An empty slot file reads as nothing.
    WriteSlot(5, {});
    // An empty file and an absent one both answer -1, while a file with content that cannot be
    // used answers -2.
    EXPECT_EQ(-1, game.requests.CheckSaveGameVersion(5));
    EXPECT_EQ(-1, game.requests.CheckSaveGameVersion(6));
}

TEST_F(SaveGames, AGameOutsideEveryHubIsNotSaved) {
    // With no map ID and no persistent data there is nothing to tie the save to, though currentHub
    // is still set. The refusal must come before a file is made.
    game.progress.currentMapID = -1;
    game.progress.currentPersistData = nullptr;
    PrintCapture printed;
    EXPECT_FALSE(game.requests.SaveGame(0));
    EXPECT_EQ(0, game.requests.SaveSlotExists(0));
    EXPECT_NE(std::string::npos, printed.Text().find("cannot be saved"));
}

TEST_F(SaveGames, TheVersionAnswerTellsCurrentOlderAndUnreadableApart) {
    ASSERT_TRUE(game.requests.SaveGame(0));
    const std::vector<unsigned char> good = SlotBytes(0);
    zanArchive source(const_cast<unsigned char *>(good.data()), good.size());
    // A block starts with its record size and its record count, 4 bytes each, so the version lies
    // 8 bytes after this offset and the revision 12.
    const int headerAt = source.GetOffset(0, nullptr);
    struct Case {
        int32_t version;
        int32_t revision;
        int expected;
    };
    // A newer save must not be read with this version's reader.
    for (const Case &c : {Case{2, 0, 1}, Case{1, 0, 0}, Case{0, 3, 0}, Case{2, 1, -2}, Case{3, 0, -2}}) {
        // The version is compared before the revision: 0.3 is older than 2.0 despite its higher
        // revision and gives 0, while 2.1 and 3.0 are newer and give -2. Each case starts from the
        // good bytes, so the two patched numbers are the sole difference.
        std::vector<unsigned char> bytes = good;
        memcpy(bytes.data() + headerAt + 8, &c.version, 4);
        memcpy(bytes.data() + headerAt + 12, &c.revision, 4);
        WriteSlot(1, bytes);
        EXPECT_EQ(c.expected, game.requests.CheckSaveGameVersion(1)) << c.version << "." << c.revision;
    }
    // One block too few and one too many. The header block stays current in both, so the block
    // count alone must cause the refusal.
    for (int blocks : {22, 24}) {
        zanArchive copy;
        copy.Init();
        zanArchive from(const_cast<unsigned char *>(good.data()), good.size());
        for (int b = 0; b < blocks; b++) {
            // There is no block 23 to copy, so the extra one repeats block 0.
            copy.CopyChunk(from, b < 23 ? b : 0);
        }
        unsigned char *image = nullptr;
        int size = 0;
        copy.ToRawData(&image, &size);
        WriteSlot(2, std::vector<unsigned char>(image, image + size));
        EXPECT_EQ(-2, game.requests.CheckSaveGameVersion(2)) << blocks;
        EXPECT_FALSE(game.requests.LoadGame(2)) << blocks;
    }
}

TEST_F(SaveGames, LoadingRestoresTheSavedProgressWhenTheMapLoads) {
    SetProgress(0);
    zanSocial::cManager->SetCheatsUsed(true);
    player.records[0].amount = 40000; // beyond 16 bits: clamped, not wrapped
    ASSERT_TRUE(game.requests.SaveGame(7));
    // The running game moves on to seed 1 after the save, so a value the load forgets shows up as
    // seed 1's. The later variable must disappear, which proves the saved set replaces the current
    // one instead of being merged into it.
    SetProgress(1);
    game.defs.gameVars.SetAdd("g_later", "1");
    zanSocial::cManager->SetCheatsUsed(false);
    game.gameFlags = GF_FLY | GF_MAPALL;
    // A rebirth and a warp still waiting in the play loop belong to the game being left; if they
    // survived the load they would act on the restored one.
    zanGame::cPlayloop->bRebornPending = true;
    zanGame::cPlayloop->bCrossMapWarp = true;
    zanGame::cPlayloop->warpTID = 12;

    PrintCapture printed;
    ASSERT_TRUE(game.requests.LoadGame(7));
    EXPECT_EQ(0, game.gameFlags);
    EXPECT_FALSE(zanGame::cPlayloop->bRebornPending);
    EXPECT_FALSE(zanGame::cPlayloop->bCrossMapWarp);
    EXPECT_EQ(-1, zanGame::cPlayloop->warpTID);
    // The saved map comes after the camera's fade to black.
    EXPECT_EQ(0, game.states.pendingState);
    // The bound makes a fade that never asks for the map fail the next checks instead of hanging
    // the test.
    for (int tic = 0; tic < 30 && game.states.pendingState != GS_CHANGEMAP; tic++) {
        zanGame::cCamera->Tick();
    }
    // The camera is shared and would otherwise stay in its map change for later tests.
    zanGame::cCamera->Reset();
    EXPECT_EQ(GS_CHANGEMAP, game.states.pendingState);
    // The map's name is already the saved one at this point, while the hub's keys still have seed
    // 1's value, 5 + 1.
    EXPECT_STREQ("maps/a.map", game.states.mapName.c_str());
    // Nothing is restored before the saved map loads.
    EXPECT_EQ(6, game.progress.hubs[0].keyBits);

    game.LoadNewMap();
    EXPECT_EQ(std::vector<std::string>{"maps/a.map"}, maps.loaded);
    // The save is used up by one map load, so a later map change does not restore it again.
    EXPECT_EQ(nullptr, game.saves.data);
    EXPECT_FALSE(game.saves.loading);
    EXPECT_EQ(1, player.checkpointTeleports);
    zanStr value;
    EXPECT_TRUE(game.defs.gameVars.GetString("g_seed", value));
    EXPECT_STREQ("0", value.c_str());
    EXPECT_FALSE(game.defs.gameVars.HasKey("g_later"));
    EXPECT_EQ(5, game.progress.hubs[0].keyBits);
    EXPECT_EQ(0, game.progress.hubs[1].keysLeft);
    EXPECT_EQ(65535, game.progress.hubs[0].mapValues[1]);
    // Bit 70 is seed 0's and bit 71 seed 1's: the saved bytes must replace the mask, not be added
    // to it.
    EXPECT_TRUE(game.progress.hubs[1].persistData[0].mappedSectors.Test(70));
    EXPECT_FALSE(game.progress.hubs[1].persistData[0].mappedSectors.Test(71));
    EXPECT_EQ(100, player.state.health);
    EXPECT_EQ(3, player.state.lives);
    EXPECT_EQ(100000, player.state.coins);
    EXPECT_EQ(40, player.state.currentCheckpoint);
    EXPECT_EQ(0, player.state.currentWeapon);
    EXPECT_TRUE(player.state.bBackpack);
    EXPECT_EQ((std::vector<bool>{true, true, false}), player.owned);
    // Wrapping 40000 to 16 bits would have given -25536.
    EXPECT_EQ(32767, player.records[0].amount);
    EXPECT_EQ(20, player.records[3].amount);
    EXPECT_TRUE(zanSocial::cManager->CheatsUsed());
    size_t warnings = 0;
    for (const auto &text : printed.Texts()) {
        // The whole text is compared and counted, because the warning must appear exactly once
        // when the load turns the cheat flag back on.
        warnings += text.text == "Cheats have been enabled. All achievements will be disabled.\n" ? 1 : 0;
    }
    EXPECT_EQ(1u, warnings);
}

TEST_F(SaveGames, MasksTakeTheSavedBytesOnlyAsFarAsTheyReach) {
    // This is the hub's other map, not the one being played, so the test also shows that the masks
    // of every map in the hub are saved. Its mappedSectors mask is not allocated yet and is saved
    // without bytes.
    mapPersistData_t &data = game.progress.hubs[0].persistData[1];
    data.actors.Allocate(16);
    data.actors.Set(100);
    data.actors.Set(3);
    ASSERT_TRUE(game.requests.SaveGame(0));
    // A never allocated mask gets the saved size; an allocated smaller one keeps its own.
    data.actors = zanBitMask();
    game.progress.hubs[1].persistData[0].mappedSectors.Allocate(8);
    data.mappedSectors.Allocate(8);
    data.mappedSectors.Set(5);
    ASSERT_TRUE(game.requests.LoadGame(0));
    // LoadNewMap is called directly here, without ticking the camera through its fade.
    game.LoadNewMap();
    EXPECT_EQ(16u, data.actors.GetSize());
    EXPECT_TRUE(data.actors.Test(100));
    EXPECT_TRUE(data.actors.Test(3));
    // Saved without bytes: cleared, and still its own size.
    EXPECT_EQ(8u, data.mappedSectors.GetSize());
    EXPECT_FALSE(data.mappedSectors.Test(5));
}

TEST_F(SaveGames, AFailedWriteKeepsTheOldSlotAndSaysSo) {
    SetProgress(0);
    ASSERT_TRUE(game.requests.SaveGame(4));
    const std::vector<unsigned char> before = SlotBytes(4);
    // The temporary cannot be created where a folder has its name.
    std::filesystem::create_directories(SlotPath(4) + ".tmp");
    // Other progress than the first save's, so a write that got through would change the slot's
    // bytes.
    SetProgress(1);
    PrintCapture printed;
    EXPECT_FALSE(game.requests.SaveGame(4));
    EXPECT_EQ(before, SlotBytes(4));
    EXPECT_NE(std::string::npos, printed.Text().find("Unable to save game"));
}

TEST_F(SaveGames, AStartRemovesTheTemporariesThatKilledSavesLeft) {
    SetProgress(0);
    ASSERT_TRUE(game.requests.SaveGame(3));
    const std::vector<unsigned char> saved = SlotBytes(3);
    // The first and last slots, and slot 3, which has a finished save beside its temporary.
    for (int slot : {0, 3, 15}) {
        folder.Write(SlotPath(slot).substr(folder.Path().size() + 1) + ".tmp", "half a sa");
    }
    folder.Write("saves/notes.tmp", "the player's own");
    // Called a second time, as the next start of the game would do.
    game.requests.InitSaveFolder();
    for (int slot : {0, 3, 15}) {
        EXPECT_FALSE(std::filesystem::exists(SlotPath(slot) + ".tmp")) << slot;
    }
    EXPECT_EQ(saved, SlotBytes(3)) << "the save itself is kept";
    EXPECT_TRUE(std::filesystem::exists(folder / "saves/notes.tmp")) << "only the saves' temporaries go";
}

TEST_F(SaveGames, ASaveOfAMissingMapIsRefused) {
    // No hub has map 99. The persistent data is still set, so the save succeeds, and it is the
    // load that finds no such map and refuses.
    game.progress.currentMapID = 99;
    ASSERT_TRUE(game.requests.SaveGame(9));
    // Cleared so that the check after the load can show that no map change was asked for.
    game.states.pendingState = 0;
    EXPECT_FALSE(game.requests.LoadGame(9));
    EXPECT_EQ(0, game.states.pendingState);
    EXPECT_FALSE(game.saves.loading);
    EXPECT_EQ(nullptr, game.saves.data);
}

TEST_F(SaveGames, ASelectedWeaponOutsideTheTableStillLoadsAndReachesThePlayer) {
    // SetProgress gives the player three weapons, so 3 is the first index past them; 99 is far
    // past and -1 is below.
    for (int weapon : {3, 99, -1}) {
        SCOPED_TRACE(weapon);
        player.state.currentWeapon = weapon;
        ASSERT_TRUE(game.requests.SaveGame(9));
        // Set to another value, so the one seen after the load must come from the file.
        player.state.currentWeapon = 0;
        ASSERT_TRUE(game.requests.LoadGame(9));
        game.LoadNewMap();
        // The player keeps it to a weapon it owns.
        EXPECT_EQ(weapon, player.state.currentWeapon);
    }
}

TEST_F(SaveGames, ThePlayersRecordsAreReadByTheirWidthAndSigned) {
    SetProgress(0);
    ASSERT_TRUE(game.requests.SaveGame(0));
    const std::vector<unsigned char> good = SlotBytes(0);
    // The widths may differ from those of the fields they fill. A record is read low byte first
    // and its sign is extended: {0xFE, 0xFF} is 0xFFFE, which is -2, and {0x05, 0x01} is 0x0105,
    // or 261.
    struct Case {
        int block;
        std::vector<unsigned char> record; // one record of this width
    };
    // Blocks 6 to 15: health, extraHealth, armor, coins, lives, backpack, checkpoint, its map, weapon,
    // secrets.
    const Case cases[] = {
        {6, {0xFF}},  {7, {0x7F}},        {8, {0xFE, 0xFF}}, {9, {0x80}},  {10, {0xFF, 0xFF, 0xFF, 0xFF}},
        {11, {0x80}}, {12, {0x05, 0x01}}, {13, {0xFF}},      {14, {0xFF}}, {15, {0x02, 0x00}},
    };
    zanArchive from(const_cast<unsigned char *>(good.data()), good.size());
    zanArchive copy;
    copy.Init();
    // The archive is rebuilt block by block in the old order, because a block's meaning comes from
    // its index.
    for (int b = 0; b < from.GetBlockCount(); b++) {
        // Stays null for a block without a case, which is then copied as it was.
        const Case *replaced = nullptr;
        for (const Case &c : cases) {
            replaced = c.block == b ? &c : replaced;
        }
        if (replaced == nullptr) {
            copy.CopyChunk(from, b);
            continue;
        }
        // One record of the case's width, so the reader must take the width from the block's
        // header and not assume the field's own.
        zanArchiveDataSet set(static_cast<int>(replaced->record.size()), 1);
        memcpy(set.GetChunk(nullptr), replaced->record.data(), replaced->record.size());
        copy <<= set;
    }
    unsigned char *image = nullptr;
    int size = 0;
    copy.ToRawData(&image, &size);
    WriteSlot(4, std::vector<unsigned char>(image, image + size));
    ASSERT_TRUE(game.requests.LoadGame(4));
    game.LoadNewMap();
    EXPECT_EQ(-1, player.state.health);
    EXPECT_EQ(127, player.state.extraHealth);
    EXPECT_EQ(-2, player.state.armor);
    // A single byte 0x80 in a field that can hold 100000: without sign extension it would read
    // 128.
    EXPECT_EQ(-128, player.state.coins);
    EXPECT_EQ(-1, player.state.lives);
    EXPECT_TRUE(player.state.bBackpack) << "any non-zero record";
    EXPECT_EQ(0x105, player.state.currentCheckpoint);
    EXPECT_EQ(-1, player.state.currentCheckpointMap);
    EXPECT_EQ(-1, player.state.currentWeapon) << "the player keeps it to a weapon it owns";
    EXPECT_EQ(2, player.state.secretCount);
}

TEST_F(SaveGames, AMapThatFailsToLoadLeavesNoRestoredSaveBehind) {
    ASSERT_TRUE(game.requests.SaveGame(0));
    ASSERT_TRUE(game.requests.LoadGame(0));
    // The world now reports a failed load, so the save is dropped without being restored.
    maps.succeed = false;
    game.LoadNewMap();
    EXPECT_FALSE(game.saves.loading);
    EXPECT_EQ(nullptr, game.saves.data);
    maps.succeed = true;
    // An ordinary map change follows and succeeds. A save left behind would be restored here and
    // move the player to its checkpoint.
    game.ChangeMap("maps/b.map");
    game.LoadNewMap();
    EXPECT_EQ(0, player.checkpointTeleports);
}

// From the title screen no play loop runs to fade out: the saved map is asked for at once, and
// the progress and the player come back when it loads, as they do from a level.
TEST_F(SaveGames, LoadingFromTheTitleScreenAsksForTheSavedMapAtOnce) {
    SetProgress(4);
    // The save is made from the second hub, so the load must find map 7 outside the hub that the
    // fixture starts in.
    game.progress.currentHub = &game.progress.hubs[1];
    game.progress.currentPersistData = &game.progress.hubs[1].persistData[0];
    game.progress.currentMapID = 7;
    ASSERT_TRUE(game.requests.SaveGame(0));
    SetProgress(9);
    for (const int idle : {GS_START, GS_IDLE}) {
        game.states.state = idle;
        game.states.pendingState = 0;
        // Cleared for each state, so the name checked below can come from the save alone.
        game.states.mapName = "";
        ASSERT_TRUE(game.requests.LoadGame(0)) << idle;
        EXPECT_EQ(GS_CHANGEMAP, game.states.pendingState) << idle;
        EXPECT_EQ("maps/c.map", std::string(game.states.mapName.c_str())) << idle;
        EXPECT_FALSE(zanGame::cCamera->ChangingMap()) << "no fade is started that nothing would finish";
    }
    game.LoadNewMap();
    EXPECT_EQ(GS_PLAY, game.states.pendingState);
    // 100 - 4 from the saved seed, not 91 from seed 9; the record below is likewise 10 + 4. Two
    // loads were asked for, but the player is placed once, by the single LoadNewMap.
    EXPECT_EQ(96, player.state.health);
    EXPECT_EQ(14, player.records[0].amount);
    EXPECT_EQ(1, player.checkpointTeleports);
}

// Every truncation of a real save and every single-byte change of its headers (the archive's
// count and offsets, each block's record size and count, the nested archives' headers): read
// by every reader under the sanitizers, none may crash, and a refused file changes nothing.
TEST_F(SaveGames, DamagedSavesAreRefusedWithoutAnyReadPastTheirBlocks) {
    SetProgress(0);
    ASSERT_TRUE(game.requests.SaveGame(0));
    const std::vector<unsigned char> good = SlotBytes(0);
    std::vector<std::vector<unsigned char>> damaged;
    // Sizes run from 1 to one byte short of the whole file; the empty file has its own check in
    // the slot range test.
    for (size_t size = 1; size < good.size(); size++) {
        damaged.emplace_back(good.begin(), good.begin() + static_cast<long>(size));
    }
    std::vector<size_t> headers;
    // 100 bytes: the 4-byte block count and 24 four-byte words after it, one more than the 23
    // blocks.
    for (size_t at = 0; at < 24 * 4 + 4; at++) {
        headers.push_back(at);
    }
    zanArchive archive(const_cast<unsigned char *>(good.data()), good.size());
    for (int block = 0; block < archive.GetBlockCount(); block++) {
        const size_t start = static_cast<size_t>(archive.GetOffset(block, nullptr));
        // 16 bytes cover a block's record size and count, or the count and first offsets of a
        // nested archive. The end of the file limits the range for a short last block.
        for (size_t at = start; at < start + 16 && at < good.size(); at++) {
            headers.push_back(at);
        }
    }
    for (size_t at : headers) {
        // In the top byte of a 4-byte number 0x7F makes it huge and 0x80 or 0xFF makes it
        // negative; in the lower bytes the values shift sizes and offsets by smaller steps.
        for (unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            std::vector<unsigned char> bytes = good;
            bytes[at] = value;
            // A byte that already had the value would leave the save whole, so it is left out.
            if (bytes != good) {
                damaged.push_back(bytes);
            }
        }
    }
    size_t refused = 0;
    for (const std::vector<unsigned char> &bytes : damaged) {
        WriteSlot(1, bytes);
        // The answers of this call and of GetSaveName are ignored; they run so that these readers
        // meet the damaged bytes too.
        game.requests.CheckSaveGameVersion(1);
        zanStr title;
        zanStr date;
        game.requests.GetSaveName(title, date, 1);
        game.states.pendingState = 0;
        // Some changed bytes still make a save that can be loaded. Such a load is carried through,
        // so that restoring is tried as well and the data is released before the next file.
        if (game.requests.LoadGame(1)) {
            game.LoadNewMap();
        } else {
            refused++;
            EXPECT_EQ(0, game.states.pendingState);
        }
        // Holds on both paths: a refused load keeps no data and a finished one has given it back.
        EXPECT_EQ(nullptr, game.saves.data);
    }
    // Every truncation at least is refused.
    EXPECT_GE(refused, good.size() - 1);
}

} // namespace
