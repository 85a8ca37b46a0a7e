// The input hub and the mouse and gamepad screens: where the hub's rows lead, and that each
// widget changes the look or stick setting it names within that setting's range.
#include "menuSettingsFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Input : public zanSettingsTest {};

TEST_F(Input, EachHubRowOpensItsScreenAndTheLastGoesBack) {
    struct Case {
        int row;
        // The value is an index into savedMenus, or -1 for the row after which no menu may be
        // left.
        int opens; // -1: closed
    };
    const Case cases[] = {{0, MENU_BINDINGS}, {1, MENU_MOUSE}, {2, MENU_JOYSTICK}, {3, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        Show(MENU_INPUT);
        Select(c.row);
        Activate();
        // The hub is the only menu under the opened screen, so closing the hub itself leaves none.
        // The test for a negative value keeps -1 from being used as an index.
        EXPECT_EQ(c.opens < 0 ? nullptr : savedMenus[c.opens], Current());
        game.ClearMenu(true);
    }
}

// Every bar steps by 0.1 a press, the dead zone's too, clamped to its cvar's range.
TEST_F(Input, TheBarsStepTheirSettingsWithinTheirRanges) {
    // Values are compared as text with six decimals. 9.95 + 0.1 would pass 10 and is cut to
    // 10.000000, and a second listed value shows that the next press stays there. Floats near 4000
    // lie 1/4096 apart, so 4000 + 0.1 lands on 4000 + 410/4096, written 4000.100098.
    ExpectSteps({
        {MENU_MOUSE, 0, "cl_msensitivityx", "5", MA_RIGHT, {"5.100000"}},
        {MENU_MOUSE, 0, "cl_msensitivityx", "9.95", MA_RIGHT, {"10.000000", "10.000000"}},
        {MENU_MOUSE, 1, "cl_msensitivityy", "1.05", MA_LEFT, {"1.000000", "1.000000"}},
        {MENU_JOYSTICK, 0, "cl_joylooksensitivity_x", "0.5", MA_LEFT, {"0.400000"}},
        {MENU_JOYSTICK, 1, "cl_joylooksensitivity_y", "0.95", MA_RIGHT, {"1.000000"}},
        {MENU_JOYSTICK, 2, "cl_joymovesensitivity", "0.15", MA_LEFT, {"0.100000", "0.100000"}},
        {MENU_JOYSTICK, 3, "cl_joystickthreshold", "4000", MA_RIGHT, {"4000.100098"}},
        {MENU_JOYSTICK, 3, "cl_joystickthreshold", "500", MA_LEFT, {"500.000000"}},
        {MENU_JOYSTICK, 3, "cl_joystickthreshold", "10000", MA_RIGHT, {"10000.000000"}},
    });
}

TEST_F(Input, TheTogglesAndTheSmoothingCycleChangeTheirSettings) {
    // A toggle only moves towards its other state, so right is tried from 0 and left from 1, while
    // select flips either. For the cycle, right from 4 wraps to the first value, 1.
    ExpectSteps({
        {MENU_MOUSE, 2, "cl_mlookinvert", "0", MA_RIGHT, {"1"}},
        {MENU_MOUSE, 2, "cl_mlookinvert", "1", MA_SELECT, {"0"}},
        {MENU_MOUSE, 3, "cl_mousesmooth", "4", MA_RIGHT, {"1"}},
        {MENU_MOUSE, 3, "cl_mousesmooth", "2", MA_LEFT, {"1"}},
        {MENU_JOYSTICK, 4, "cvarJoyInvertLook", "0", MA_SELECT, {"1"}},
        {MENU_JOYSTICK, 4, "cvarJoyInvertLook", "1", MA_LEFT, {"0"}},
    });
}

TEST_F(Input, TheBackRowOrBackClosesTheMouseAndGamepadScreens) {
    const std::pair<menus_t, int> backRows[] = {{MENU_MOUSE, 4}, {MENU_JOYSTICK, 5}};
    for (const auto &[menu, row] : backRows) {
        SCOPED_TRACE(menu);
        // The hub goes underneath first, so that both ways of closing have a menu to return to.
        Show(MENU_INPUT);
        Show(menu);
        Select(row);
        Activate();
        EXPECT_EQ(savedMenus[MENU_INPUT], Current());
        // The back row has closed the screen by now, so it is opened again over the same hub to
        // try the back action.
        Show(menu);
        Press(MA_BACK);
        EXPECT_EQ(savedMenus[MENU_INPUT], Current());
        game.ClearMenu(true);
    }
}

} // namespace
