// The yes/no box and the message box, opened through the game object as every screen opens them.
#include "menuFixture.h"

#include <gtest/gtest.h>

namespace {

int yesCalls = 0;
void CountYes() {
    yesCalls++;
}

class Boxes : public zanMenuTest {
  protected:
    void SetUp() override {
        zanMenuTest::SetUp();
        yesCalls = 0;
        // Boxes of the test's own in the table, so each test starts from Init.
        zanMenu::screens[MENU_CONFIRM] = &confirm;
        zanMenu::screens[MENU_MESSAGEBOX] = &message;
        confirm.Init();
        message.Init();
        zanGame::cTranslation = &translation;
    }
    // The selected item's select, once the box has faded in.
    void Choose(zanMenuBase &box) {
        FadeIn(box);
        Tic(box, MA_SELECT);
    }
    void Move(zanMenuBase &box, int bit) {
        Bits() = bit;
        const inputEvent_t press{IE_KEYDOWN, 'x', 0, 0, 0, -1};
        box.ProcessInput(&press);
        Bits() = 0;
    }

    zanMenuConfirm confirm;
    zanMenuMessageBox message;
    zanMenuTestTranslation translation;
};

TEST_F(Boxes, TheQuestionOpensOnNoWhichOnlyCloses) {
    ASSERT_EQ(2u, confirm.items.Length());
    EXPECT_STREQ("$str_103", confirm.items[0]->label.c_str());
    EXPECT_STREQ("$str_104", confirm.items[1]->label.c_str());

    game.ConfirmMenu("$quit_title", "$quit_text", CountYes);
    ASSERT_EQ(&confirm, game.openMenus.Current());
    EXPECT_STREQ("<quit_title>", confirm.title.c_str());
    EXPECT_STREQ("<quit_text>", confirm.text.c_str());
    EXPECT_EQ(1, confirm.selectedIndex);
    EXPECT_TRUE(confirm.items[1]->selected);
    EXPECT_FALSE(confirm.items[0]->selected);

    Choose(confirm);
    EXPECT_EQ(0, yesCalls);
    EXPECT_EQ(nullptr, game.openMenus.Current());
    EXPECT_EQ(1u, Played(MENU_SOUND_ACTIVATE));
}

TEST_F(Boxes, YesRunsTheActionAndLeavesTheClosingToIt) {
    game.ConfirmMenu("$t", "$x", CountYes);
    Move(confirm, MA_UP);
    EXPECT_EQ(0, confirm.selectedIndex);
    Choose(confirm);
    EXPECT_EQ(1, yesCalls);
    EXPECT_EQ(&confirm, game.openMenus.Current());

    // Shown again it is "no" again, whatever was chosen before.
    game.ClearMenu(true);
    game.ConfirmMenu("$t", "$x", nullptr);
    EXPECT_EQ(1, confirm.selectedIndex);
    EXPECT_FALSE(confirm.items[0]->selected);
    // Without an action, yes just closes the box.
    Move(confirm, MA_DOWN);
    EXPECT_EQ(0, confirm.selectedIndex);
    Choose(confirm);
    EXPECT_EQ(1, yesCalls);
    EXPECT_EQ(nullptr, game.openMenus.Current());
}

TEST_F(Boxes, BackClosesTheBoxToTheMenuBeneath) {
    zanMenuWithItems beneath;
    beneath.AllocateMenuObject("zanMenuObjectButton");
    Open(beneath);
    game.ConfirmMenu("$t", "$x", CountYes);
    Bits() = MA_BACK;
    const inputEvent_t press{IE_KEYDOWN, 27, 0, 0, 0, -1};
    EXPECT_TRUE(game.openMenus.Current()->ProcessInput(&press));
    EXPECT_EQ(&beneath, game.openMenus.Current());
    EXPECT_EQ(0, yesCalls);
    game.ClearMenu(true);
}

TEST_F(Boxes, TheMessageBoxClosesOnItsOneButton) {
    ASSERT_EQ(1u, message.items.Length());
    EXPECT_STREQ("$str_105", message.items[0]->label.c_str());
    game.MessageBox("Storage Error", "$no_storage");
    ASSERT_EQ(&message, game.openMenus.Current());
    // A text that is no key shows as given.
    EXPECT_STREQ("Storage Error", message.title.c_str());
    EXPECT_STREQ("<no_storage>", message.text.c_str());
    EXPECT_EQ(0, message.selectedIndex);
    EXPECT_TRUE(message.items[0]->selected);
    Choose(message);
    EXPECT_EQ(nullptr, game.openMenus.Current());
}

TEST_F(Boxes, WithoutTranslationsTheTextsStayAsGiven) {
    zanGame::cTranslation = nullptr;
    game.MessageBox("$title", "$text");
    EXPECT_STREQ("$title", message.title.c_str());
    EXPECT_STREQ("$text", message.text.c_str());
}

} // namespace
