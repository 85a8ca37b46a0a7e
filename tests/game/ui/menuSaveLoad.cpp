// The save and load screens over the game's real save games in a scratch base folder: rows read
// from the files, an empty slot written at once and a used one only after its question, and the
// load screen's answers to every kind of slot (empty, current, older, damaged, unreadable folder),
// driven as a player drives them: the selection moved to a row and a select tic.
#include "game/ui/menuSaveLoad.h"
#include "core/archive.h"
#include "core/cvar.h"
#include "game/play/playLoop.h"
#include "game/view/camera.h"
#include "menuFixture.h"
#include "support/recordingWorld.h"
#include "support/serviceSwap.h"
#include "support/testFolder.h"
#include "support/testPlayer.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr int BACK_ROW = zanMenuSaveSlots::NUM_SLOTS;

class SaveLoadMenus : public zanMenuTest {
  protected:
    void SetUp() override {
        zanMenuTest::SetUp();
        zan::cvarBasePath.Set(folder.Path().c_str());
        zanGame::cTranslation = &translation;
        game.requests.InitSaveFolder();
        hubInfo_t hub;
        hub.title = "Quarry";
        for (const short id : {1, 2}) {
            hub.maps.Push(id == 1 ? "maps/a.map" : "maps/b.map");
            hub.mapIDs.Push(id);
            hub.persistData.Push(mapPersistData_t());
            hub.mapValues.Push(0);
        }
        game.progress.hubs.Push(hub);
        game.states.mapName = "maps/a.map";
        game.progress.currentHub = &game.progress.hubs[0];
        game.progress.currentPersistData = &game.progress.hubs[0].persistData[0];
        game.progress.currentMapID = 1;
        game.states.state = GS_PLAY;
        zanGame::cPlayloop->Init();
        for (zanMenuBase *menu : {static_cast<zanMenuBase *>(&save), static_cast<zanMenuBase *>(&load),
                                  static_cast<zanMenuBase *>(&confirm), static_cast<zanMenuBase *>(&box)}) {
            menu->Init();
        }
        zanMenu::screens[MENU_SAVE] = &save;
        zanMenu::screens[MENU_LOAD] = &load;
        zanMenu::screens[MENU_CONFIRM] = &confirm;
        zanMenu::screens[MENU_MESSAGEBOX] = &box;
        zanMenuSave::m_saveSlotToOverwrite = -1;
        zanMenuLoad::m_saveSlotToLoad = -1;
    }
    void TearDown() override {
        for (zanMenuBase *menu : {static_cast<zanMenuBase *>(&save), static_cast<zanMenuBase *>(&load),
                                  static_cast<zanMenuBase *>(&confirm), static_cast<zanMenuBase *>(&box)}) {
            menu->Shutdown();
        }
        game.saves.Release();
        zanMenuTest::TearDown();
    }

    std::string SlotPath(int slot) const {
        char name[32];
        snprintf(name, sizeof(name), "saves/save_%02d.sav", slot);
        return folder / name;
    }
    std::string SlotBytes(int slot) const { return zanTest::ReadFile(SlotPath(slot)); }
    zanMenu *Current() const { return game.openMenus.Current(); }
    // The selection moved to the row and one select tic of the current menu.
    void Choose(int row) {
        zanMenuBase *menu = static_cast<zanMenuBase *>(Current());
        FadeIn(*menu);
        menu->MoveSelection(row);
        Tic(*menu, MA_SELECT);
    }
    // The confirm box's yes (row 0) or no (row 1).
    void Answer(bool yes) {
        ASSERT_EQ(&confirm, Current());
        Choose(yes ? 0 : 1);
    }
    std::string Label(const zanMenuSaveSlots &menu, int row) const {
        return menu.items[static_cast<unsigned>(row)]->label.c_str();
    }

    zanTestFolder folder;
    zanMenuTestTranslation translation;
    zanTest::RecordPlayer player;
    zanTest::ServiceSwap<zanPlayer> playerSwap{zanGame::cPlayer, &player};
    zanTest::RecordingWorld maps;
    zanTest::ServiceSwap<zanWorld> worldSwap{zanGame::cWorld, &maps};
    zanMenuSave save;
    zanMenuLoad load;
    zanMenuConfirm confirm;
    zanMenuMessageBox box;
};

TEST_F(SaveLoadMenus, AnEmptySlotIsWrittenAtOnceAndItsRowShowsTheHubAndTheDate) {
    Open(save, MENU_SAVE);
    ASSERT_EQ(17u, save.items.Length());
    for (int slot = 0; slot < zanMenuSaveSlots::NUM_SLOTS; slot++) {
        EXPECT_EQ("$str_083", Label(save, slot)) << slot;
        EXPECT_EQ(0, save.dates[slot].Length()) << slot;
    }
    EXPECT_EQ("$str_026", Label(save, BACK_ROW));
    Choose(0);
    EXPECT_TRUE(std::filesystem::exists(SlotPath(0)));
    EXPECT_EQ(&save, Current()) << "no question for an empty slot";
    Tic(save, 0);
    EXPECT_EQ("Quarry", Label(save, 0));
    zanStr title;
    zanStr date;
    ASSERT_TRUE(game.requests.GetSaveName(title, date, 0));
    EXPECT_GT(date.Length(), 0);
    EXPECT_EQ(std::string(date.c_str()), save.dates[0].c_str());
    EXPECT_EQ("$str_083", Label(save, 1));
}

TEST_F(SaveLoadMenus, AUsedSlotAsksFirstNoKeepsTheFileAndYesRewritesIt) {
    ASSERT_TRUE(game.requests.SaveGame(0));
    const std::string before = SlotBytes(0);
    player.state.health = 42;
    Open(save, MENU_SAVE);
    Choose(0);
    ASSERT_EQ(&confirm, Current());
    EXPECT_EQ("<str_084>", std::string(confirm.title.c_str()));
    EXPECT_EQ("<str_085>", std::string(confirm.text.c_str()));
    Answer(false);
    EXPECT_EQ(&save, Current());
    EXPECT_EQ(before, SlotBytes(0)) << "byte-identical after no";
    Choose(0);
    Answer(true);
    EXPECT_EQ(&save, Current()) << "back to the list";
    EXPECT_NE(before, SlotBytes(0));
    game.states.state = GS_IDLE;
    ASSERT_TRUE(game.requests.LoadGame(0));
    game.LoadNewMap();
    EXPECT_EQ(42, player.state.health) << "the rewritten file holds the new state";
}

// A write that fails says so over the list; the question is not left standing on it.
TEST_F(SaveLoadMenus, AnOverwriteThatCannotBeWrittenShowsItsMessageOverTheList) {
    ASSERT_TRUE(game.requests.SaveGame(0));
    Open(save, MENU_SAVE);
    Choose(0);
    ASSERT_EQ(&confirm, Current());
    std::filesystem::remove_all(folder / "saves");
    folder.Write("saves/save_00.sav/blocker", "a folder where the file should go");
    Answer(true);
    EXPECT_EQ(&box, Current());
    game.ClearMenu(false);
    EXPECT_EQ(&save, Current());
}

TEST_F(SaveLoadMenus, TheLoadScreenAnswersEachKindOfSlot) {
    ASSERT_TRUE(game.requests.SaveGame(0));
    const std::string current = SlotBytes(0);
    // The same save with versions 1 and 3: the header block's first record, after its record
    // size and count.
    zanArchive source(reinterpret_cast<unsigned char *>(const_cast<char *>(current.data())), current.size());
    const size_t version = static_cast<size_t>(source.GetOffset(0, nullptr)) + 8;
    std::string older = current;
    older[version] = '\x01';
    std::string newer = current;
    newer[version] = '\x03';
    folder.Write("saves/save_01.sav", older);
    folder.Write("saves/save_02.sav", newer);
    folder.Write("saves/save_03.sav", current.substr(0, current.size() / 2));
    struct case_t {
        int slot;
        zanMenu *opens;
        const char *title;
        int remembered;
    };
    const case_t cases[] = {
        {5, &load, nullptr, -1},       // empty: nothing happens
        {0, &confirm, "<str_089>", 0}, // current
        {1, &confirm, "<str_093>", 1}, // older: asks with its own question
        {2, &box, "<str_091>", 2},     // newer: refused as damaged
        {3, &box, "<str_091>", 3},     // truncated
    };
    for (const case_t &c : cases) {
        game.ClearMenu(true);
        Open(load, MENU_LOAD);
        EXPECT_EQ(-1, zanMenuLoad::m_saveSlotToLoad);
        Choose(c.slot);
        EXPECT_EQ(c.opens, Current()) << c.slot;
        EXPECT_EQ(c.remembered, zanMenuLoad::m_saveSlotToLoad) << c.slot;
        if (c.opens == &confirm) {
            EXPECT_EQ(c.title, std::string(confirm.title.c_str())) << c.slot;
            EXPECT_EQ(MenuConfirm_LoadSaveFile, zanMenuConfirm::confirmFunc) << c.slot;
        } else if (c.opens == &box) {
            EXPECT_EQ(c.title, std::string(box.title.c_str())) << c.slot;
            EXPECT_EQ("<str_092>", std::string(box.text.c_str())) << c.slot;
        }
    }
    EXPECT_EQ(current, SlotBytes(0)) << "nothing is written by the load screen";
    EXPECT_EQ(0, game.states.pendingState);
    EXPECT_FALSE(zanGame::cCamera->ChangingMap());
}

// The question of a current save speaks of progress lost only while a game is in play; from the
// title, with nothing to lose, it only asks whether to load.
TEST_F(SaveLoadMenus, TheLoadQuestionWarnsOfLostProgressOnlyWhileAGameRuns) {
    ASSERT_TRUE(game.requests.SaveGame(0));
    struct case_t {
        int state;
        const char *text;
    };
    const case_t cases[] = {
        {GS_PLAY, "<str_090>"},
        {GS_IDLE, "<menu_load_confirm>"},
        {GS_START, "<menu_load_confirm>"},
    };
    for (const case_t &c : cases) {
        game.ClearMenu(true);
        game.states.state = c.state;
        Open(load, MENU_LOAD);
        Choose(0);
        ASSERT_EQ(&confirm, Current()) << c.state;
        EXPECT_EQ("<str_089>", std::string(confirm.title.c_str())) << c.state;
        EXPECT_EQ(c.text, std::string(confirm.text.c_str())) << c.state;
        EXPECT_EQ(MenuConfirm_LoadSaveFile, zanMenuConfirm::confirmFunc) << c.state;
    }
}

TEST_F(SaveLoadMenus, ASavesFolderThatCannotBeReadGetsItsMessage) {
    std::filesystem::remove_all(folder / "saves");
    folder.Write("saves", "a file where the folder should be");
    Open(load, MENU_LOAD);
    for (int slot = 0; slot < zanMenuSaveSlots::NUM_SLOTS; slot++) {
        EXPECT_EQ("$str_083", Label(load, slot)) << slot;
    }
    Choose(0);
    ASSERT_EQ(&box, Current());
    EXPECT_EQ("<str_087>", std::string(box.title.c_str()));
    EXPECT_EQ("<str_088>", std::string(box.text.c_str()));
    // Saving there does nothing at all.
    game.ClearMenu(true);
    Open(save, MENU_SAVE);
    Choose(0);
    EXPECT_EQ(&save, Current());
}

// Confirmed, a load closes every menu and asks for the saved map: from a level through the play
// loop's fade, from the title screen at once. A file spoilt after the question leaves the player
// in the menus with the message.
TEST_F(SaveLoadMenus, ConfirmingALoadClosesEveryMenuOrSaysWhyNot) {
    ASSERT_TRUE(game.requests.SaveGame(0));
    for (const int state : {GS_PLAY, GS_IDLE}) {
        game.states.state = state;
        game.states.pendingState = 0;
        zanGame::cCamera->Reset();
        zanMenu::screens[MENU_MAIN] = &save;
        game.SetMenu(MENU_MAIN);
        game.SetMenu(MENU_LOAD);
        Choose(0);
        Answer(true);
        EXPECT_EQ(nullptr, Current()) << state;
        if (state == GS_PLAY) {
            EXPECT_TRUE(zanGame::cCamera->ChangingMap());
        } else {
            EXPECT_EQ(GS_CHANGEMAP, game.states.pendingState);
        }
        game.saves.Release();
        game.saves.loading = false;
    }
    game.states.pendingState = 0;
    Open(load, MENU_LOAD);
    Choose(0);
    ASSERT_EQ(&confirm, Current());
    folder.Write("saves/save_00.sav", "spoilt");
    Answer(true);
    EXPECT_EQ(&box, Current());
    EXPECT_EQ("<str_091>", std::string(box.title.c_str()));
    EXPECT_EQ(0, game.states.pendingState);
    game.ClearMenu(false);
    EXPECT_EQ(&load, Current()) << "the question is gone, the list stays";
}

TEST_F(SaveLoadMenus, BackClosesTheScreen) {
    for (zanMenuSaveSlots *menu :
         {static_cast<zanMenuSaveSlots *>(&save), static_cast<zanMenuSaveSlots *>(&load)}) {
        zanMenu::screens[MENU_PAUSE] = &box;
        game.SetMenu(MENU_PAUSE);
        game.SetMenu(menu == &save ? MENU_SAVE : MENU_LOAD);
        Choose(BACK_ROW);
        EXPECT_EQ(&box, Current());
        game.ClearMenu(true);
    }
}

// The screens are created by name under the menu base, as every menu is; the code they share
// has no record of its own.
TEST(SaveLoadMenuRecords, BothScreensAreRecordedUnderTheMenuBase) {
    for (const zanRTTI *record : {&zanMenuSave::info, &zanMenuLoad::info}) {
        EXPECT_EQ(&zanMenuBase::info, record->parent) << record->name;
    }
    EXPECT_STREQ("zanMenuSave", zanMenuSave::info.name);
    EXPECT_STREQ("zanMenuLoad", zanMenuLoad::info.name);
    for (const zanRTTI *record = zanObject::root; record != nullptr; record = record->next) {
        EXPECT_STRNE("zanMenuSaveSlots", record->name);
    }
}

} // namespace
