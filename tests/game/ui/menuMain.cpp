// The root screens: the main menu, the training chooser and the pause menu, driven as a player
// drives them (the game's input path with the default bindings, then a select tic), with the
// screens they open stood in for by empty menus of the test's own.
#include "core/inputAction.h"
#include "menuFixture.h"
#include "social/gog/socialManagerGOG.h"
#include "support/serviceSwap.h"

#include "game/ui/menuMain.h"

#include "core/input.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_DOWNARROW = 280;
constexpr int KEY_UPARROW = 281;

// The store with a user that is not (or no longer) signed in.
class zanSignedOutStore : public zanSocialManagerGOG {
  public:
    bool CheckUserValid() override { return false; }
};

inputEvent_t Key(int type, int code) {
    return inputEvent_t{type, code, 0, 0, 0, -1};
}

class RootMenus : public zanMenuTest {
  protected:
    void SetUp() override {
        zanMenuTest::SetUp();
        game.userReady = true;
        zanGame::cTranslation = &translation;
        game.defs.AddDefaultGameVars();
        game.defs.gameVars.SetAdd("g_startmap", "maps/start.map");
        game.defs.gameVars.SetAdd("g_trainingmap", "maps/training.map");
        game.defs.gameVars.SetAdd("g_restartmap", "maps/restart.map");
        zanMenu::screens[MENU_MAIN] = &mainMenu;
        zanMenu::screens[MENU_TRAINING] = &training;
        zanMenu::screens[MENU_PAUSE] = &pause;
        zanMenu::screens[MENU_CONFIRM] = &confirm;
        zanMenu::screens[MENU_LOAD] = &load;
        zanMenu::screens[MENU_OPTIONS] = &options;
        zanMenu::screens[MENU_LEVELKEYS] = &levelKeys;
        // The menu lines of default.cfg.
        static const struct {
            int code;
            const char *text;
        } bindings[] = {
            {KEY_ENTER, "*menu_select"}, {KEY_ESCAPE, "menu_activate"}, {KEY_BACKSPACE, "menu_back"},
            {KEY_UPARROW, "menu_up"},    {KEY_DOWNARROW, "menu_down"},
        };
        for (const auto &binding : bindings) {
            zan::cActions->BindCommand(binding.code, binding.text);
        }
    }
    void TearDown() override {
        zan::cActions->ClearAllBinds();
        for (zanMenuBase *menu :
             {static_cast<zanMenuBase *>(&mainMenu), static_cast<zanMenuBase *>(&training),
              static_cast<zanMenuBase *>(&pause), static_cast<zanMenuBase *>(&confirm)}) {
            menu->Shutdown();
        }
        zanMenuTest::TearDown();
    }

    zanMenu *Current() const { return game.openMenus.Current(); }
    // One key pressed, then released a tic later, as the game takes it: each event, then the
    // tic of the menu current by then and the end-of-tic clear of the action word.
    void Press(int code) {
        for (int type : {IE_KEYDOWN, IE_KEYUP}) {
            const inputEvent_t event = Key(type, code);
            game.ProcessInput(&event);
            if (zanMenu *menu = Current()) {
                menu->Update();
            }
            Bits() = 0;
        }
    }
    // The menu now current has faded in and takes input.
    void Settle() {
        if (zanMenuBase *menu = dynamic_cast<zanMenuBase *>(Current())) {
            FadeIn(*menu);
        }
    }
    // Down to the row, then Return on it.
    void Choose(int row) {
        Settle();
        for (int i = 0; i < row; i++) {
            Press(KEY_DOWNARROW);
        }
        Press(KEY_ENTER);
    }
    std::string GameVar(const char *name) {
        zanStr value;
        game.defs.gameVars.GetString(name, value);
        return value.c_str();
    }
    void OpenMain() {
        mainMenu.Init();
        training.Init();
        confirm.Init();
        game.SetMenu(MENU_MAIN);
    }

    zanMenuTestTranslation translation;
    zanMenuMain mainMenu;
    zanMenuTraining training;
    zanMenuPause pause;
    zanMenuConfirm confirm;
    zanMenuWithItems load;
    zanMenuWithItems options;
    zanMenuWithItems levelKeys;
};

// The core script shows the title screen before the game has made any menu's items.
TEST_F(RootMenus, ReturnOnTheFirstRowStartsANewGameWhenTheMenuWasShownBeforeItsItems) {
    game.SetMenu(MENU_MAIN);
    mainMenu.Init();
    ASSERT_EQ(&mainMenu, Current());
    ASSERT_EQ(0, mainMenu.selectedIndex);
    EXPECT_TRUE(mainMenu.items[0]->selected);

    Choose(0);
    EXPECT_EQ(nullptr, Current());
    EXPECT_EQ(GS_CHANGEMAP, game.states.pendingState);
    EXPECT_STREQ("maps/start.map", game.states.mapName.c_str());
    EXPECT_EQ("1", GameVar("g_newgame"));
}

// A pointer that moved over the window but over no row unmarks every row; Return on the keys then
// still acts on the row the selection is on.
TEST_F(RootMenus, ReturnAfterThePointerMovedActsOnTheSelectedRow) {
    OpenMain();
    Settle();
    zanMenuBase::m_bUsingMouseCursor = true;
    zan::cInput->mouseX = 2;
    zan::cInput->mouseY = 2;
    mainMenu.Update();
    ASSERT_FALSE(mainMenu.items[0]->selected) << "the pointer is over no row";
    Press(KEY_ENTER);
    EXPECT_FALSE(zanMenuBase::m_bUsingMouseCursor);
    EXPECT_EQ(nullptr, Current());
    EXPECT_EQ(GS_CHANGEMAP, game.states.pendingState);
    zan::cInput->mouseX = zan::cInput->mouseY = 0;
}

TEST_F(RootMenus, EachMainMenuRowOpensItsScreen) {
    struct Case {
        int row;
        zanMenu *opened;
        const char *title; // of the confirm box
    };
    const Case cases[] = {
        {1, &training, nullptr},
        {2, &load, nullptr},
        {3, &options, nullptr},
        {4, &confirm, "<str_010>"},
    };
    OpenMain();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        game.ClearMenu(true);
        mainMenu.rememberedIndex = -1;
        mainMenu.Reset();
        game.SetMenu(MENU_MAIN);
        Choose(c.row);
        EXPECT_EQ(c.opened, Current());
        EXPECT_EQ(c.row, mainMenu.rememberedIndex);
        if (c.title != nullptr) {
            EXPECT_STREQ(c.title, confirm.title.c_str());
            EXPECT_STREQ("<str_012>", confirm.text.c_str());
            // Return on the "no" it opens with only closes the box.
            Choose(0);
            EXPECT_EQ(&mainMenu, Current());
        }
    }
    EXPECT_EQ(0, game.states.pendingState);
}

TEST_F(RootMenus, BackAndActivateNeverCloseTheMainMenuButCloseTheTrainingMenu) {
    OpenMain();
    Settle();
    for (int key : {KEY_ESCAPE, KEY_BACKSPACE}) {
        Press(key);
        EXPECT_EQ(&mainMenu, Current()) << key;
        EXPECT_EQ(0, mainMenu.selectedIndex) << key;
    }
    // One press of an arrow bound to a menu command as well moves one row.
    Press(KEY_DOWNARROW);
    EXPECT_EQ(1, mainMenu.selectedIndex);

    for (int key : {KEY_ESCAPE, KEY_BACKSPACE}) {
        Press(KEY_ENTER);
        ASSERT_EQ(&training, Current()) << key;
        Settle();
        Press(key);
        EXPECT_EQ(&mainMenu, Current()) << key;
        EXPECT_EQ(1, mainMenu.selectedIndex) << key;
        Settle();
    }
}

TEST_F(RootMenus, TrainingRowsStartATrainingRunATimeTrialOrGoBack) {
    struct Case {
        int row;
        const char *timeTrial; // "" for back
    };
    const Case cases[] = {{0, "0"}, {1, "1"}, {2, ""}};
    OpenMain();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        game.ClearMenu(true);
        game.states.pendingState = 0;
        game.states.mapName = "";
        game.defs.gameVars.SetAdd("g_timetrial", "none");
        training.rememberedIndex = -1;
        training.Reset();
        game.SetMenu(MENU_MAIN);
        game.SetMenu(MENU_TRAINING);
        Choose(c.row);
        if (c.timeTrial[0] == '\0') {
            EXPECT_EQ(&mainMenu, Current());
            EXPECT_EQ(0, game.states.pendingState);
            continue;
        }
        EXPECT_EQ(nullptr, Current());
        EXPECT_STREQ("maps/training.map", game.states.mapName.c_str());
        EXPECT_EQ(c.timeTrial, GameVar("g_timetrial"));
    }
}

TEST_F(RootMenus, PauseRowsResumeOpenTheirScreensAndAskBeforeRestartOrQuit) {
    struct Case {
        int row;
        zanMenu *opened;
        const char *title; // of the confirm box
    };
    const Case cases[] = {
        {0, nullptr, nullptr},    {1, &load, nullptr},        {2, &options, nullptr},
        {3, &levelKeys, nullptr}, {4, &confirm, "<str_011>"}, {5, &confirm, "<str_010>"},
    };
    pause.Init();
    confirm.Init();
    ASSERT_EQ(6u, pause.items.Length());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        game.ClearMenu(true);
        pause.rememberedIndex = -1;
        pause.Reset();
        game.SetMenu(MENU_PAUSE);
        Choose(c.row);
        EXPECT_EQ(c.opened, Current());
        if (c.title != nullptr) {
            EXPECT_STREQ(c.title, confirm.title.c_str());
        }
    }
    EXPECT_EQ(0, game.states.pendingState);

    // Yes on the restart question starts again at the restart map with every menu closed.
    game.ClearMenu(true);
    pause.rememberedIndex = -1;
    pause.Reset();
    game.SetMenu(MENU_PAUSE);
    Choose(4);
    ASSERT_EQ(&confirm, Current());
    Settle();
    Press(KEY_UPARROW);
    Press(KEY_ENTER);
    EXPECT_EQ(nullptr, Current());
    EXPECT_EQ(GS_CHANGEMAP, game.states.pendingState);
    EXPECT_STREQ("maps/restart.map", game.states.mapName.c_str());
}

TEST_F(RootMenus, LoadIsDisabledWhileTheStoreHasNoValidUser) {
    OpenMain();
    pause.Init();
    struct Case {
        zanMenuBase *menu;
        menus_t id;
        unsigned loadRow;
    };
    const Case cases[] = {{&mainMenu, MENU_MAIN, 2}, {&pause, MENU_PAUSE, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        game.ClearMenu(true);
        game.SetMenu(c.id);
        Settle();
        EXPECT_FALSE(c.menu->items[c.loadRow]->disabled);

        zanSignedOutStore store;
        zanTest::ServiceSwap<zanSocialManager> swap(zanSocial::cManager, &store);
        game.sounds.clear();
        c.menu->Update();
        EXPECT_TRUE(c.menu->items[c.loadRow]->disabled);
        for (unsigned i = 0; i < c.loadRow; i++) {
            Press(KEY_DOWNARROW);
        }
        Press(KEY_ENTER);
        EXPECT_EQ(c.menu, Current());
        EXPECT_EQ(2u, Played(MENU_SOUND_DISABLED));
    }
}

TEST_F(RootMenus, TheMainMenuWaitsForTheUser) {
    OpenMain();
    game.userReady = false;
    for (int tic = 0; tic < 30; tic++) {
        mainMenu.Update();
    }
    EXPECT_EQ(0.0f, mainMenu.alpha);
    game.userReady = true;
    mainMenu.Update();
    EXPECT_FLOAT_EQ(0.05f, mainMenu.alpha);
}

// The title screen opens over a visible cursor; a map asked for while it shows (the console's
// map, -runmap) closes it, and the level must then run.
TEST_F(RootMenus, AMapChangeFromTheTitleScreenClosesItAndUnblocksTheLoop) {
    OpenMain();
    game.ClearMenu(true);
    zan::cInput->bWantGrab = false;
    zan::cSession->SetCursorShown(true);
    game.SetMenu(MENU_MAIN);
    ASSERT_TRUE(game.loopBlocked);
    game.ChangeMap("maps/nosuchmap.map");
    game.Tick();
    EXPECT_EQ(nullptr, Current());
    EXPECT_FALSE(game.loopBlocked);
}

} // namespace
