// The menu base: navigation (one row per press, whatever else the tic brings), closing, fading,
// mouse mode, items by class name and the key texts.
#include "core/cmd.h"
#include "core/inputAction.h"
#include "framework/log.h"
#include "menuFixture.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Predicate for EXPECT_EXIT. ExitedWithCode builds a functor that accepts a normal exit with that
// one status, so a crash or another exit code fails the test.
bool Exited(int status) {
    return testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR)(status);
}

// The two arrow codes lie above the character range. This fixture binds no command to them, so the
// arrow cases below exercise keys that work without a binding of the test's own.
constexpr int KEY_DOWNARROW = 280;
constexpr int KEY_UPARROW = 281;
// Keys of the test's own bindings.
constexpr int KEY_NAV_DOWN = 'j';
constexpr int KEY_NAV_UP = 'k';
constexpr int KEY_CHOOSE = 'l';
constexpr int MOUSE_CHOOSE = 1;
constexpr int PAD_NAV_DOWN = 3;

// Fills the event in member order: type, first data value, three zeros and -1. The zeros mean a
// motion event made here carries no movement; tests that need the pointer moved write zan::cInput
// instead.
inputEvent_t Event(int type, int data1 = 0) {
    return inputEvent_t{type, data1, 0, 0, 0, -1};
}

// Fixture with four buttons, indices 0 to 3, so both wraps and plain moves can be seen. Tests go
// in either through game.ProcessInput, where bindings turn events into menu bits, or by setting
// Bits() by hand and calling the menu directly.
class Navigation : public zanMenuTest {
  protected:
    void SetUp() override {
        zanMenuTest::SetUp();
        for (int i = 0; i < 4; i++) {
            menu.Add<zanMenuObjectButton>("zanMenuObjectButton");
        }
        zan::cActions->BindCommand(KEY_NAV_DOWN, "menu_down");
        zan::cActions->BindCommand(KEY_NAV_UP, "menu_up");
        // Events carry the raw button number, while bindings share one code space with the keys,
        // so the number has to be converted before it is bound.
        zan::cActions->BindCommand(zanInputAction::GetJoystickCode(PAD_NAV_DOWN), "menu_down");
    }
    void TearDown() override {
        // The bindings live in the shared zan::cActions and not in the fixture, so they would
        // reach later tests if left in place.
        zan::cActions->ClearAllBinds();
        zanMenuTest::TearDown();
    }
    // The selected index, with every item's flag agreeing with it.
    int Selected() {
        // Compared as int because selectedIndex may be -1, in which case no item may be flagged.
        // EXPECT rather than ASSERT lets the helper go on and return its value.
        for (unsigned i = 0; i < menu.items.Length(); i++) {
            EXPECT_EQ(static_cast<int>(i) == menu.selectedIndex, menu.items[i]->selected) << "item " << i;
        }
        EXPECT_EQ(menu.selectedIndex, menu.rememberedIndex);
        return menu.selectedIndex;
    }

    zanMenuWithItems menu;
};

// Each sequence is one tic of events through the game's input path, with the test's bindings:
// 'j' and pad button 3 run "menu_down", 'k' "menu_up".
TEST_F(Navigation, EachPressMovesTheSelectionOnceWhateverElseTheTicBrings) {
    struct Case {
        const char *name;
        std::vector<inputEvent_t> events;
        int selected; // from item 1
    };
    const Case cases[] = {
        {"bound key down and up", {Event(IE_KEYDOWN, KEY_NAV_DOWN), Event(IE_KEYUP, KEY_NAV_DOWN)}, 2},
        {"bound key down, then the pointer moves",
         {Event(IE_KEYDOWN, KEY_NAV_DOWN), Event(IE_MOUSEMOTION), Event(IE_MOUSEMOTION)},
         2},
        {"two presses",
         {Event(IE_KEYDOWN, KEY_NAV_DOWN), Event(IE_KEYUP, KEY_NAV_DOWN), Event(IE_KEYDOWN, KEY_NAV_DOWN)},
         3},
        {"pad button down and up", {Event(IE_PADDOWN, PAD_NAV_DOWN), Event(IE_PADUP, PAD_NAV_DOWN)}, 2},
        {"down then up", {Event(IE_KEYDOWN, KEY_NAV_DOWN), Event(IE_KEYDOWN, KEY_NAV_UP)}, 1},
        {"arrow down and up", {Event(IE_KEYDOWN, KEY_DOWNARROW), Event(IE_KEYUP, KEY_DOWNARROW)}, 2},
        {"arrow up", {Event(IE_KEYDOWN, KEY_UPARROW)}, 0},
        {"an unbound key", {Event(IE_KEYDOWN, 'x'), Event(IE_KEYUP, 'x')}, 1},
    };
    Open(menu);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at 1 leaves room both ways without a wrap: one up gives 0, two downs give 3.
        // The index has to survive the Reset that follows, while the flag of the previous case's
        // item must be gone, so item 1 is flagged afterwards.
        menu.selectedIndex = menu.rememberedIndex = 1;
        menu.Reset();
        menu.items[1]->selected = true;
        // For "two presses" the first key down moves 1 to 2, the release leaves it there and the
        // second key down moves it to 3. A bit acted on again at the release would overshoot.
        for (const inputEvent_t &event : c.events) {
            game.ProcessInput(&event);
        }
        EXPECT_EQ(c.selected, Selected());
        // Ends the tic as the game does, update first and then the bits cleared, so nothing left
        // over from this case moves the selection in the next.
        menu.Update();
        Bits() = 0;
    }
}

TEST_F(Navigation, ABitNoPressSetMovesNothing) {
    Open(menu);
    ASSERT_EQ(0, Selected());
    // Set by a console line or a script rather than by the event the menu is handed.
    for (int type : {IE_MOUSEMOTION, IE_KEYUP, IE_PADUP, IE_MOUSEUP, IE_PADAXES, IE_CHAR}) {
        // Set afresh on each pass, so every event type meets both bits pending. None of these
        // types is a press, so the menu must report the event as not handled.
        Bits() = MA_DOWN | MA_UP;
        const inputEvent_t event = Event(type);
        EXPECT_FALSE(menu.ProcessInput(&event)) << type;
        EXPECT_EQ(0, Selected()) << type;
    }
    EXPECT_TRUE(game.sounds.empty());
}

TEST_F(Navigation, TheSelectionWrapsAndANegativeOneCountsAsTheFirst) {
    struct Case {
        int from;
        int bit;
        int to;
    };
    // An index of -1 is treated as 0 before the move: down gives 1, and up wraps from 0 to 3.
    const Case cases[] = {
        {0, MA_DOWN, 1}, {3, MA_DOWN, 0}, {0, MA_UP, 3}, {2, MA_UP, 1}, {-1, MA_DOWN, 1}, {-1, MA_UP, 3},
    };
    for (const Case &c : cases) {
        // Reset comes first so that the flag from the previous case is gone before the new index
        // and its flag are set by hand.
        menu.Reset();
        menu.selectedIndex = menu.rememberedIndex = c.from;
        // With -1 there is no item to flag, and the cast to unsigned would index far past the end.
        if (c.from >= 0) {
            menu.items[static_cast<unsigned>(c.from)]->selected = true;
        }
        game.sounds.clear();
        Bits() = c.bit;
        // 'x' has no binding and the call skips the game's input path, so the event only counts as
        // a press; the direction comes from the bit set above.
        const inputEvent_t press = Event(IE_KEYDOWN, 'x');
        EXPECT_TRUE(menu.ProcessNavigationInput(&press));
        EXPECT_EQ(c.to, Selected()) << c.from << " " << c.bit;
        EXPECT_EQ(1u, Played(MENU_SOUND_MOVE));
        EXPECT_EQ(0, Bits() & c.bit) << "consumed";
    }
    // Down is looked at first: from the last item it wraps to the first.
    Bits() = MA_DOWN | MA_UP;
    // The last case left the selection on 3. Down alone gives 0, up alone would give 2, and both
    // in turn would end on 3 again, so 0 shows that one press makes one move.
    const inputEvent_t press = Event(IE_KEYDOWN, 'x');
    menu.ProcessNavigationInput(&press);
    EXPECT_EQ(0, Selected());

    // A menu without items takes no navigation and plays nothing.
    zanMenuBase empty;
    game.sounds.clear();
    Bits() = MA_DOWN;
    EXPECT_FALSE(empty.ProcessNavigationInput(&press));
    EXPECT_EQ(-1, empty.selectedIndex);
    EXPECT_TRUE(game.sounds.empty());
}

TEST_F(Navigation, BackOrActivateCloseTheMenuExceptOnAPadRelease) {
    struct Case {
        int bits;
        int type;
        bool closed;
    };
    // The third row adds MA_DOWN to show that closing comes before navigation. The two pad
    // releases are still reported as handled, but they neither close the menu nor clear the bits.
    const Case cases[] = {
        {MA_BACK, IE_KEYDOWN, true},
        {MA_ACTIVATE, IE_MOUSEMOTION, true},
        {MA_BACK | MA_DOWN, IE_PADDOWN, true},
        {MA_ACTIVATE, IE_PADUP, false},
        {MA_BACK, IE_PADUP, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        Open(menu);
        Bits() = c.bits;
        const inputEvent_t event = Event(c.type);
        EXPECT_TRUE(menu.ProcessInput(&event));
        EXPECT_EQ(c.closed ? nullptr : &menu, game.openMenus.Current());
        EXPECT_EQ(c.closed ? 0 : c.bits, Bits()) << "the whole word goes with the close";
        EXPECT_EQ(0, menu.selectedIndex) << "no navigation on the way";
        // The pad release cases leave the menu open, so it is taken down here before the next pass
        // opens it again.
        game.ClearMenu(true);
    }
}

TEST_F(Navigation, ShowingRestoresTheRememberedItem) {
    menu.OnShow();
    EXPECT_EQ(0, Selected());
    Bits() = MA_DOWN;
    const inputEvent_t press = Event(IE_KEYDOWN, 'x');
    menu.ProcessNavigationInput(&press);
    // The first call consumed the bit, so this one finds nothing and the selection stays on 1.
    // Only after the bit is set again does the third call reach 2.
    menu.ProcessNavigationInput(&press);
    Bits() = MA_DOWN;
    menu.ProcessNavigationInput(&press);
    menu.OnHide();
    for (unsigned i = 0; i < menu.items.Length(); i++) {
        EXPECT_FALSE(menu.items[i]->selected);
    }
    // Set to full by hand so that the check after OnShow proves the fade restarts from zero.
    menu.alpha = 1.0f;
    menu.OnShow();
    EXPECT_EQ(0.0f, menu.alpha);
    EXPECT_EQ(2, Selected());
}

TEST_F(Navigation, TheMenuFadesInOverTwentyTicsAndOutAgain) {
    menu.OnShow();
    for (int tic = 1; tic <= 19; tic++) {
        menu.Update();
    }
    // One update adds a twentieth, so 19 of them stay short of full. The twentieth is compared
    // with rounding allowed, since repeated additions may miss 1 slightly; the extra update must
    // then give exactly 1, which needs a clamp.
    EXPECT_LT(menu.alpha, 1.0f);
    menu.Update();
    EXPECT_FLOAT_EQ(1.0f, menu.alpha);
    menu.Update();
    EXPECT_EQ(1.0f, menu.alpha);
    // More calls than the fade in took, so the exact zero below also shows that alpha does not run
    // below it.
    for (int tic = 0; tic < 25; tic++) {
        menu.FadeOut();
    }
    EXPECT_EQ(0.0f, menu.alpha);
}

// A player who knows the menu presses "Down, Return" as it fades in: the Down moves the bar, and
// the Return must choose the row it moved to, not be lost, also when the menu's first update sees
// the pointer where the last menu left it and turns mouse mode on. A press of a mouse button
// waits for the rows to be drawn in full.
TEST_F(Navigation, KeysChooseWhileTheMenuFadesInThePointerOnlyOnceItHasFadedIn) {
    // Static so that the callbacks can reach it without a capture. Being static it also outlives
    // the test body, hence the zeroing for each run.
    static int chosen[4];
    for (unsigned i = 0; i < 4; i++) {
        chosen[i] = 0;
        menu.items[i]->selectCallback = [](zanMenuObject *item) { chosen[item->id]++; };
    }
    zan::cActions->BindCommand(KEY_CHOOSE, "*menu_select");
    zan::cActions->BindCommand(zanInputAction::GetMouseCode(MOUSE_CHOOSE), "*menu_select");
    zanMenu::screens[MENU_MAIN] = &menu;
    game.SetMenu(MENU_MAIN);
    // All four events arrive before the first update: Down moves the selection from 0 to 1, and
    // Return's select has to wait for the update below and then act on row 1.
    for (const inputEvent_t &event : {Event(IE_KEYDOWN, KEY_NAV_DOWN), Event(IE_KEYUP, KEY_NAV_DOWN),
                                      Event(IE_KEYDOWN, KEY_CHOOSE), Event(IE_KEYUP, KEY_CHOOSE)}) {
        game.ProcessInput(&event);
    }
    // 300 pixels is far past the two that switch to mouse mode, so the same update that handles
    // Return also turns that mode on.
    zan::cInput->mouseX = zanMenuBase::m_lastMouseX + 300;
    menu.Update();
    Bits() = 0;
    EXPECT_TRUE(zanMenuBase::m_bUsingMouseCursor);
    EXPECT_LT(menu.alpha, 1.0f);
    EXPECT_EQ((std::vector<int>{0, 1, 0, 0}), std::vector<int>(chosen, chosen + 4)) << "Return on row 1";

    chosen[1] = 0;
    // Restarts the fade from zero, with the remembered row 1 selected again.
    menu.OnShow();
    int tic = 0;
    // Each pass is one tic with a full click. The twentieth update brings alpha to full and takes
    // the click, so the loop ends with tic at 20. A click that was never taken would end at 20
    // too, which is why chosen[1] is checked as well.
    for (; tic < 20 && chosen[1] == 0; tic++) {
        for (const inputEvent_t &event :
             {Event(IE_MOUSEDOWN, MOUSE_CHOOSE), Event(IE_MOUSEUP, MOUSE_CHOOSE)}) {
            game.ProcessInput(&event);
        }
        menu.Update();
        Bits() = 0;
    }
    EXPECT_EQ(20, tic) << "a click is taken once the menu has faded in";
    EXPECT_EQ(1, chosen[1]);
    // The pointer position is shared by all menus, so it is put back for the tests that follow.
    zan::cInput->mouseX = zan::cInput->mouseY = 0;
}

TEST_F(Navigation, ThePointerSwitchesToMouseModeFromTwoPixelsAndAPressLeavesIt) {
    struct Case {
        int dx, dy;
        bool mouse;
    };
    // A move of (1, 1) must not switch, so the two axes are not simply added up; two pixels along
    // one axis are enough, in either direction.
    const Case cases[] = {{0, 0, false}, {1, 1, false}, {-1, 1, false},
                          {2, 0, true},  {0, -2, true}, {5, 5, true}};
    for (const Case &c : cases) {
        zanMenuBase::m_bUsingMouseCursor = false;
        zanMenuBase::m_lastMouseX = 100;
        zanMenuBase::m_lastMouseY = 100;
        zan::cInput->mouseX = 100 + c.dx;
        zan::cInput->mouseY = 100 + c.dy;
        menu.Update();
        EXPECT_EQ(c.mouse, zanMenuBase::m_bUsingMouseCursor) << c.dx << ", " << c.dy;
        EXPECT_EQ(c.mouse, zan::cSession->IsCursorShown());
        // The last position follows the pointer even when the move was too small to switch.
        // Drifting one pixel a tic is therefore measured as one pixel each time and does not add
        // up.
        EXPECT_EQ(100 + c.dx, zanMenuBase::m_lastMouseX);
    }
    struct Press {
        int type;
        bool mouse;
    };
    for (const Press &p : {Press{IE_KEYDOWN, false}, Press{IE_PADDOWN, false}, Press{IE_MOUSEDOWN, true}}) {
        // Starts from the opposite of the expected mode, so each press has to change it: a key or
        // pad press turns mouse mode off, a mouse button turns it on.
        zanMenuBase::m_bUsingMouseCursor = p.type != IE_MOUSEDOWN;
        const inputEvent_t event = Event(p.type);
        menu.ProcessNavigationInput(&event);
        EXPECT_EQ(p.mouse, zanMenuBase::m_bUsingMouseCursor) << p.type;
    }
    zan::cInput->mouseX = zan::cInput->mouseY = 0;
}

TEST_F(Navigation, ItemsAreMadeByClassNameAndNumberedInOrder) {
    // A menu of its own, because the fixture's menu already holds four items and its numbering
    // would not start at 0.
    zanMenuBase fresh;
    const char *const classes[] = {"zanMenuObjectButton", "zanMenuObjectSlidebar", "zanMenuObjectToggle",
                                   "zanMenuObjectCycle"};
    for (const char *name : classes) {
        zanMenuObject *item = fresh.AllocateMenuObject(name);
        ASSERT_NE(nullptr, item);
        EXPECT_STREQ(name, item->ClassName());
        EXPECT_EQ(&fresh, item->owner);
    }
    ASSERT_EQ(4u, fresh.items.Length());
    for (unsigned i = 0; i < 4; i++) {
        EXPECT_EQ(static_cast<int>(i), fresh.items[i]->id);
    }
    EXPECT_EQ(4, fresh.nextItemId);
}

TEST_F(Navigation, AClassThatIsNoItemIsFatal) {
    struct Case {
        const char *name;
        const char *message;
    };
    // The first name is not known at all; the second is a known class that cannot be spawned as an
    // item. The two failures carry different messages.
    const Case cases[] = {
        {"zanMenuObjectKnob", "zanMenuBase::AllocateMenuObject: unknown class (\"zanMenuObjectKnob\")"},
        {"zanMenuObject", "zanMenuBase::AllocateMenuObject: could not spawn (\"zanMenuObject\")"},
        // A class that can be made but is no item would be ticked and drawn as one.
        {"zanMenuBase", "zanMenuBase::AllocateMenuObject: could not spawn (\"zanMenuBase\")"},
    };
    for (const Case &c : cases) {
        // The statement runs in a child process, so the fatal exit ends the child and the loop
        // goes on. The messages contain parentheses, which a regular expression would read as a
        // group, hence Literal.
        EXPECT_EXIT(menu.AllocateMenuObject(c.name), Exited, zanTest::Literal(c.message)) << c.name;
    }
    EXPECT_EQ(4u, menu.items.Length());
}

TEST_F(Navigation, KeyTextsNameTheKeyWordInTheirPlaceholders) {
    // Checked before a translation is installed: the placeholder $key$ becomes the untranslated
    // key $word_key. With a translation the same word comes out as KEY, in each placeholder of the
    // text.
    EXPECT_STREQ("press $word_key", zanMenuBase::GetKeyOrButtonText("press $key$").c_str());
    zanMenuTestTranslation translation;
    zanGame::cTranslation = &translation;
    EXPECT_STREQ("<press_key>", zanMenuBase::GetKeyOrButtonText("$press_key").c_str());
    EXPECT_STREQ("Press KEY or KEY", zanMenuBase::GetKeyOrButtonText("Press $key$ or $key$").c_str());
}

TEST_F(Navigation, EveryScreenRegistersAtItsIdAndTheBoxesAreThere) {
    // ASSERT, because the checks after these two dereference the entries.
    ASSERT_NE(nullptr, savedMenus[MENU_CONFIRM]);
    ASSERT_NE(nullptr, savedMenus[MENU_MESSAGEBOX]);
    EXPECT_TRUE(savedMenus[MENU_CONFIRM]->InstanceOf(&zanMenuConfirm::info));
    EXPECT_TRUE(savedMenus[MENU_MESSAGEBOX]->InstanceOf(&zanMenuMessageBox::info));
    // Instances made outside the screens' own stay out of the table.
    zanMenuConfirm another;
    EXPECT_NE(&another, zanMenu::screens[MENU_CONFIRM]);
}

} // namespace
