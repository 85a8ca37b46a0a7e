// The cheat screens as the program makes them, driven by keys through the game's input path with
// the default menu bindings: codes typed on the code screen unlock cheats and keep them in
// cm_password; the select screen runs an unlocked cheat's command and relabels its row. Also the
// code table itself and the screens' texts in every shipped language.
#include "game/ui/menuCheats.h"
#include "core/cmd.h"
#include "core/qar/pakFile.h"
#include "game/ui/translationLocal.h"
#include "menuSettingsFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// All four arrow codes lie above 255, so no character that Type sends as a key code can be taken
// for an arrow.
constexpr int KEY_RIGHTARROW = 278;
constexpr int KEY_LEFTARROW = 279;
constexpr int KEY_DOWNARROW = 280;
constexpr int KEY_UPARROW = 281;

// Fixture that drives both cheat screens from the keyboard. Each test shows a screen, sends keys
// that become menu actions through the bindings made in SetUp, and then reads the result from the
// screens' static state, the cheat flags, the password cvar or the current menu. The flags and the
// cvar outlive a test, so SetUp starts both from nothing unlocked.
class Cheats : public zanSettingsTest {
  protected:
    void SetUp() override {
        zanSettingsTest::SetUp();
        // A refused code opens the message box, so its slot in the screen table must be filled
        // before any test presses Return.
        zanMenu::screens[MENU_MESSAGEBOX] = &messageBox;
        messageBox.Init();
        static const struct {
            int code;
            const char *text;
        } bindings[] = {
            {KEY_ENTER, "*menu_select"},    {KEY_ESCAPE, "menu_activate"}, {KEY_BACKSPACE, "menu_back"},
            {KEY_UPARROW, "menu_up"},       {KEY_DOWNARROW, "menu_down"},  {KEY_LEFTARROW, "menu_left"},
            {KEY_RIGHTARROW, "menu_right"},
        };
        for (const auto &binding : bindings) {
            zan::cActions->BindCommand(binding.code, binding.text);
        }
        memset(zanGameInterface::cheatsEnabled, 0, sizeof(zanGameInterface::cheatsEnabled));
        // Storing after the wipe brings the password into step with the cleared flags; the flags
        // alone would leave an earlier test's password in the cvar.
        zanGameInterface::StoreCheats();
    }
    void TearDown() override {
        messageBox.Shutdown();
        zanSettingsTest::TearDown();
        // The flags are static and would otherwise reach the next test in the same process.
        memset(zanGameInterface::cheatsEnabled, 0, sizeof(zanGameInterface::cheatsEnabled));
    }

    // A key down and up, each followed by a tic of the screen current then, as the game runs them.
    void Key(int code) {
        // The current screen is looked up again after each event because the event may open or
        // close one. With no menu open the cast gives null and the tic is skipped. Clearing the
        // bits afterwards makes an action last one tic only.
        for (int type : {IE_KEYDOWN, IE_KEYUP}) {
            const inputEvent_t event{type, code, 0, 0, 0, -1};
            game.ProcessInput(&event);
            if (auto *menu = dynamic_cast<zanMenuBase *>(Current())) {
                menu->Update();
            }
            Bits() = 0;
        }
    }
    // A tap shorter than a tic: its down and up in one batch of events, then the tic.
    void Tap(int code) {
        // Both events arrive before the single Update, so the screen sees press and release
        // together. Key cannot produce this case, since it runs a tic between them.
        for (int type : {IE_KEYDOWN, IE_KEYUP}) {
            const inputEvent_t event{type, code, 0, 0, 0, -1};
            game.ProcessInput(&event);
        }
        if (auto *menu = dynamic_cast<zanMenuBase *>(Current())) {
            menu->Update();
        }
        Bits() = 0;
    }
    void Type(const char *text) {
        // Each character is its own key code. Lower case goes in and the grid's capitals come out:
        // typing "zane" is read back by Entered as "ZANE".
        for (const char *c = text; *c != '\0'; c++) {
            Key(*c);
        }
    }
    zanMenuCheatCode &CodeScreen() { return static_cast<zanMenuCheatCode &>(Screen(MENU_CHEATCODE)); }
    zanMenuCheatSelect &SelectScreen() { return static_cast<zanMenuCheatSelect &>(Screen(MENU_CHEATSELECT)); }
    // The letters entered, as the grid shows them.
    static std::string Entered() {
        std::string text;
        // The buffer holds indices into the grid's letters, not characters, so each must be looked
        // up; the EMPTY marker is no valid index and is skipped.
        for (uint8_t id : zanMenuCheatCode::buffer) {
            if (id != zanMenuCheatCode::EMPTY) {
                text += zanMenuCheatCode::letters[id];
            }
        }
        return text;
    }
    // Down from the first cell to the enter row, then Return.
    void Enter() {
        zanMenuCheatCode &screen = CodeScreen();
        while (screen.selectedIndex != zanMenuCheatCode::ITEM_ENTER) {
            Key(KEY_DOWNARROW);
            // The cast turns a negative index into a huge number, so one comparison catches both
            // ends of the range. A failure here returns from Enter only, and the calling test runs
            // on.
            ASSERT_LT(static_cast<unsigned>(screen.selectedIndex), screen.items.Length());
        }
        Key(KEY_ENTER);
    }
    static int Unlocked() {
        int n = 0;
        // Adding the flags counts them only because an unlocked cheat is stored as exactly 1.
        for (unsigned char on : zanGameInterface::cheatsEnabled) {
            n += on;
        }
        return n;
    }

    // Moves the selection of the current screen to the item, as the pointer would.
    void SelectItem(zanMenuBase &screen, int i) {
        // The selection is kept twice, as a flag on each item and as the screen's index. Both are
        // set here, and the flag of the old item is cleared, so that they agree before the next
        // key.
        for (unsigned j = 0; j < screen.items.Length(); j++) {
            screen.items[j]->selected = static_cast<int>(j) == i;
        }
        screen.selectedIndex = i;
    }

    zanMenuMessageBox messageBox;
    // Takes effect only in a test that points zanGame::cTranslation at it.
    zanMenuTestTranslation translation;
};

TEST_F(Cheats, ATypedCodeAndReturnShowItsTitleAndUnlockItsCheatsForGood) {
    struct Case {
        const char *typed;
        const char *title;
        int cheat; // one the code unlocks
        int unlocked;
    };
    const Case cases[] = {
        {"ironskin", "Iron skin", 0, 1},
        // Letters past the code's length are not looked at.
        {"technicolorzz", "Technicolor", 9, 1},
        {"zaniest", "Zaniest", 10, 4},
        {"zancheats", "Everything", 25, zanGameInterface::NUM_CHEATS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Without a fresh start the counts would add up: "ironskin" leaves one cheat on, and
        // "technicolorzz" would then give 2 instead of 1.
        memset(zanGameInterface::cheatsEnabled, 0, sizeof(zanGameInterface::cheatsEnabled));
        zanGameInterface::StoreCheats();
        const std::string none = zanGameInterface::cvarCheatPassword.GetValue();
        Show(MENU_CHEATCODE);
        // The title is static, so from the second case on it still holds the previous code's title
        // unless showing the screen resets it.
        ASSERT_EQ(nullptr, zanMenuCheatCode::title) << "showing the screen forgets the last title";
        Type(c.typed);
        Enter();
        EXPECT_EQ(&CodeScreen(), Current());
        ASSERT_NE(nullptr, zanMenuCheatCode::title);
        EXPECT_STREQ(c.title, zanMenuCheatCode::title);
        EXPECT_EQ("", Entered());
        EXPECT_EQ(1, zanGameInterface::cheatsEnabled[c.cheat]);
        EXPECT_EQ(c.unlocked, Unlocked());
        // Kept for the next run.
        EXPECT_NE(none, zanGameInterface::cvarCheatPassword.GetValue());
        // Only the flags are wiped and the password is left alone, so the count that InitCheats
        // brings back has to come from the cvar.
        memset(zanGameInterface::cheatsEnabled, 0, sizeof(zanGameInterface::cheatsEnabled));
        zanGameInterface::InitCheats();
        EXPECT_EQ(c.unlocked, Unlocked());
        game.ClearMenu(true);
    }
}

TEST_F(Cheats, AcceptingACodeNeverLocksACheat) {
    // Cheat 5 is not one that "ironskin" unlocks. If accepting a code replaced the flags instead
    // of adding to them, the count below would be 1 rather than 2.
    zanGameInterface::cheatsEnabled[5] = 1;
    Show(MENU_CHEATCODE);
    Type("ironskin");
    Enter();
    EXPECT_EQ(1, zanGameInterface::cheatsEnabled[0]);
    EXPECT_EQ(1, zanGameInterface::cheatsEnabled[5]);
    EXPECT_EQ(2, Unlocked());
}

TEST_F(Cheats, AWrongCodeOpensTheMessageBoxAndKeepsTheLetters) {
    // This translation turns a "$" key into the same name in angle brackets, so the brackets
    // expected below prove that both texts were translated.
    zanGame::cTranslation = &translation;
    Show(MENU_CHEATCODE);
    Type("zzzzz");
    Enter();
    EXPECT_EQ(&messageBox, Current());
    EXPECT_STREQ("<str_013>", messageBox.title.c_str());
    EXPECT_STREQ("<str_014>", messageBox.text.c_str());
    EXPECT_EQ("ZZZZZ", Entered());
    EXPECT_EQ(nullptr, zanMenuCheatCode::title);
    EXPECT_EQ(0, Unlocked());
}

TEST_F(Cheats, BackspaceDeletesTheLastLetterAndTheSeventeenthLetterIsIgnored) {
    Show(MENU_CHEATCODE);
    // The key is bound to menu_back, yet with nothing to delete it must still not close the
    // screen.
    Key(KEY_BACKSPACE);
    EXPECT_EQ(&CodeScreen(), Current()) << "backspace types rather than going back";
    EXPECT_EQ("", Entered());
    Type("zane");
    Key(KEY_BACKSPACE);
    EXPECT_EQ("ZAN", Entered());
    Type("e");
    Tap(KEY_BACKSPACE);
    EXPECT_EQ(&CodeScreen(), Current()) << "the release in the same tic does not go back";
    EXPECT_EQ("ZAN", Entered());
    Type("qwxy"); // not on the grid
    EXPECT_EQ("ZAN", Entered());
    // Three letters are already in, so 13 of these 15 fit the 16 places; the final "n" and "b" are
    // dropped and the earlier letters stay as they were.
    Type("rockthublgszanb");
    EXPECT_EQ("ZANROCKTHUBLGSZA", Entered());
    EXPECT_EQ(0u, Played(MENU_SOUND_MOVE) + Played(MENU_SOUND_ACTIVATE));

    // Kept while the screen is closed; the grid's delete row deletes too.
    game.ClearMenu(true);
    Show(MENU_CHEATCODE);
    EXPECT_EQ("ZANROCKTHUBLGSZA", Entered());
    // The callback takes the item it belongs to, so the row is passed to its own callback; one
    // letter goes, from 16 to 15.
    CodeScreen().items[zanMenuCheatCode::ITEM_DELETE]->selectCallback(
        CodeScreen().items[zanMenuCheatCode::ITEM_DELETE]);
    EXPECT_EQ("ZANROCKTHUBLGSZ", Entered());

    // Escape closes the screen.
    Key(KEY_ESCAPE);
    EXPECT_EQ(nullptr, Current());
}

TEST_F(Cheats, TheGridLettersAreEnteredWithReturnAndExitCloses) {
    Show(MENU_CHEATCODE);
    // Right leads from cell 0 to 1, which enters A; down leads from 1 to 5, which enters O.
    SelectItem(CodeScreen(), 0);
    Key(KEY_RIGHTARROW);
    Key(KEY_ENTER); // A
    Key(KEY_DOWNARROW);
    Key(KEY_ENTER); // O
    EXPECT_EQ("AO", Entered());
    while (CodeScreen().selectedIndex != zanMenuCheatCode::ITEM_EXIT) {
        Key(KEY_DOWNARROW);
    }
    Key(KEY_ENTER);
    EXPECT_EQ(nullptr, Current());
}

TEST_F(Cheats, TheArrowsWalkTheGridAndTheRowsUnderIt) {
    struct Case {
        int from;
        int key;
        int to;
    };
    // Cells 0 to 15 form a grid four wide, with rows 16 to 18 below it. Down adds 4 (0 to 4), any
    // bottom cell leads to 16, and 18 wraps to 0. Up is not always the reverse: 13 goes down to
    // 16, but 16 goes up to 15. Left and right run through the cells in order, wrap between 15 and
    // 0, and do nothing on the single rows.
    const Case cases[] = {
        {0, KEY_DOWNARROW, 4},    {13, KEY_DOWNARROW, 16}, {15, KEY_DOWNARROW, 16}, {16, KEY_DOWNARROW, 17},
        {18, KEY_DOWNARROW, 0},   {5, KEY_UPARROW, 1},     {2, KEY_UPARROW, 18},    {16, KEY_UPARROW, 15},
        {18, KEY_UPARROW, 17},    {3, KEY_RIGHTARROW, 4},  {15, KEY_RIGHTARROW, 0}, {0, KEY_LEFTARROW, 15},
        {17, KEY_RIGHTARROW, 17}, {16, KEY_LEFTARROW, 16},
    };
    Show(MENU_CHEATCODE);
    zanMenuCheatCode &screen = CodeScreen();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        SelectItem(screen, c.from);
        Key(c.key);
        EXPECT_EQ(c.to, screen.selectedIndex);
        for (unsigned i = 0; i < screen.items.Length(); i++) {
            EXPECT_EQ(static_cast<int>(i) == c.to, screen.items[i]->selected) << i;
        }
    }
    EXPECT_EQ("", Entered()) << "the arrows type nothing";
}

// Every code can be typed on the grid and reached: none begins with an earlier one, which would
// win. Every cheat has a code.
TEST_F(Cheats, EveryCodeOfTheTableCanBeTypedAndReached) {
    ASSERT_EQ(16u, strlen(zanMenuCheatCode::letters));
    uint32_t all = 0;
    for (int i = 0; i < zanMenuCheatCode::numCodes; i++) {
        const zanMenuCheatCode::code_t &code = zanMenuCheatCode::codes[i];
        SCOPED_TRACE(code.letters);
        const size_t length = strlen(code.letters);
        EXPECT_GE(length, 5u);
        EXPECT_LE(length, static_cast<size_t>(zanMenuCheatCode::BUFFER_SIZE));
        // strspn counts the leading characters found on the grid, so it equals the length only if
        // every letter is there.
        EXPECT_EQ(length, strspn(code.letters, zanMenuCheatCode::letters));
        EXPECT_NE(0u, code.mask);
        // Bit n of a mask stands for cheat n, so a bit at NUM_CHEATS or above would name no cheat.
        EXPECT_EQ(0u, code.mask >> zanGameInterface::NUM_CHEATS);
        all |= code.mask;
        for (int j = 0; j < i; j++) {
            const char *earlier = zanMenuCheatCode::codes[j].letters;
            // Letters after a code are ignored, so an earlier "ZANIE" would already match a typed
            // "ZANIEST". Equal codes fail here too. A shorter code placed after a longer one
            // passes, because the longer one is tried first.
            EXPECT_NE(0, strncmp(earlier, code.letters, strlen(earlier))) << "hidden by " << earlier;
        }
    }
    EXPECT_EQ((1u << zanGameInterface::NUM_CHEATS) - 1u, all);
}

TEST_F(Cheats, ALockedCheatIsDisabledAnUnlockedOneSwitchesItsFlagAndItsLabel) {
    zanMenuCheatSelect &screen = SelectScreen();
    Show(MENU_CHEATSELECT);
    // 26 cheats and the back row, which is therefore item 26.
    ASSERT_EQ(27u, screen.items.Length());
    SelectItem(screen, 0);
    EXPECT_STREQ("invincibility off", screen.items[0]->label.c_str());
    EXPECT_TRUE(screen.items[0]->disabled);
    Key(KEY_ENTER);
    EXPECT_EQ(2u, Played(MENU_SOUND_DISABLED)) << "the press and the release";
    EXPECT_EQ(0, game.gameFlags & GF_INVINCIBILITY);

    zanGameInterface::cheatsEnabled[0] = 1;
    // The lock is read again on every Update, so a cheat unlocked while the screen is open becomes
    // usable without showing it anew.
    screen.Update();
    EXPECT_FALSE(screen.items[0]->disabled);
    EXPECT_TRUE(screen.items[1]->disabled);
    Key(KEY_ENTER);
    EXPECT_EQ(&screen, Current());
    EXPECT_STREQ("invincibility on", screen.items[0]->label.c_str());
    EXPECT_NE(0, game.gameFlags & GF_INVINCIBILITY);
    Key(KEY_ENTER);
    EXPECT_STREQ("invincibility off", screen.items[0]->label.c_str());
    EXPECT_EQ(0, game.gameFlags & GF_INVINCIBILITY);

    // The labels follow flags switched elsewhere (the console) when the screen is shown.
    game.ClearMenu(true);
    // Run while no menu is open, so only showing the screen can bring the label up to date.
    zan::cCommands->Execute("bigheads");
    Show(MENU_CHEATSELECT);
    EXPECT_STREQ("big head sesh on", screen.items[7]->label.c_str());
    EXPECT_STREQ("all weapons", screen.items[2]->label.c_str());
    EXPECT_STREQ("$str_059", screen.items[26]->label.c_str());
}

TEST_F(Cheats, WarpsKeysAndCreditsCloseEveryMenuSwitchesKeepTheScreenOpen) {
    struct Case {
        int cheat;
        bool closes;
    };
    const Case cases[] = {{5, true},  {11, true}, {18, true}, {19, true}, {22, true},
                          {23, true}, {2, false}, {7, false}, {24, false}};
    // memset writes single bytes, which gives each flag the value 1; a locked row would ignore
    // Return.
    memset(zanGameInterface::cheatsEnabled, 1, sizeof(zanGameInterface::cheatsEnabled));
    zanMenuCheatSelect &screen = SelectScreen();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cheat);
        EXPECT_EQ(c.closes, zanMenuCheatSelect::CheatShouldExit(c.cheat));
        // The options screen lies underneath, so a null current menu proves that the whole stack
        // was closed and not just the top screen.
        Show(MENU_OPTIONS);
        Show(MENU_CHEATSELECT);
        SelectItem(screen, c.cheat);
        Key(KEY_ENTER);
        EXPECT_EQ(c.closes ? nullptr : static_cast<zanMenu *>(&screen), Current());
        game.ClearMenu(true);
        // The switches leave their flags set in the game, which would carry over into the next
        // case.
        game.gameFlags = 0;
    }
    // The back row.
    Show(MENU_OPTIONS);
    Show(MENU_CHEATSELECT);
    while (screen.selectedIndex != zanGameInterface::NUM_CHEATS) {
        Key(KEY_UPARROW);
    }
    Key(KEY_ENTER);
    // Back goes up one screen only, unlike the closing cheats above, which leave no menu at all.
    EXPECT_EQ(&Screen(MENU_OPTIONS), Current());
}

TEST_F(Cheats, TheScreensTextsAreInEveryShippedLanguage) {
    zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
    zanTranslationLocal &translation = zanGameUI::Translation();
    translation.Init();
    for (int language = 0; language < NUM_LANGUAGES; language++) {
        Cvar("g_language").Set(language);
        for (const char *key : {"$str_013", "$str_014", "$str_015", "$str_016", "$str_059", "$str_101",
                                "$str_102", "$menu_cheatmsg1", "$menu_cheatmsg2"}) {
            const std::string text = translation.TranslateString(key);
            // A text that still begins with "$" is the key itself, which means that the language
            // has no entry for it.
            EXPECT_FALSE(text.empty() || text[0] == '$')
                << zanTranslationLocal::g_pLocalizationFiles[language] << " " << key << ": " << text;
        }
    }
    zan::cPakFiles->Shutdown();
}

} // namespace
