// The graphics, saturation and brightness screens: each row changes the renderer setting it
// names, the cycles write their value strings and follow a setting changed elsewhere only to a
// value they offer, the bars keep to their settings' ranges, and the buttons lead to the two
// sub-screens and back.
#include "menuSettingsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class Graphics : public zanSettingsTest {};

TEST_F(Graphics, EveryToggleAndCycleChangesTheSettingItNames) {
    ExpectSteps({
        {MENU_GRAPHICS, 0, "r_fxaa", "0", MA_SELECT, {"1"}},
        {MENU_GRAPHICS, 1, "r_bloom", "0", MA_RIGHT, {"1"}},
        {MENU_GRAPHICS, 2, "r_lightscatter", "1", MA_LEFT, {"0"}},
        {MENU_GRAPHICS, 3, "r_useocclusionquery", "1", MA_SELECT, {"0"}},
        {MENU_GRAPHICS, 4, "r_water_refraction", "0", MA_SELECT, {"1"}},
        {MENU_GRAPHICS, 5, "r_water_reflection", "0", MA_SELECT, {"1"}},
        {MENU_GRAPHICS, 6, "r_simpleactorshadows", "1", MA_SELECT, {"0"}},
        {MENU_GRAPHICS, 7, "r_rhimaxanisotropic", "8", MA_RIGHT, {"16"}},
        {MENU_GRAPHICS, 7, "r_rhimaxanisotropic", "16", MA_RIGHT, {"0"}},
        {MENU_GRAPHICS, 7, "r_rhimaxanisotropic", "0", MA_LEFT, {"16"}},
        {MENU_GRAPHICS, 8, "r_fov", "47.5", MA_LEFT, {"120.0"}},
        {MENU_GRAPHICS, 8, "r_fov", "74.0", MA_RIGHT, {"90.0"}},
        // A value the cycle does not offer leaves it on the entry it showed (90.0 from the row
        // before); a move writes one of its own.
        {MENU_GRAPHICS, 8, "r_fov", "80", MA_RIGHT, {"110.0"}},
        {MENU_SATURATION, 0, "r_saturation", "0", MA_SELECT, {"1"}},
    });
}

TEST_F(Graphics, TheFieldOfViewShowsItsDefaultAndKeepsItsEntryForOtherValues) {
    const auto &fov = static_cast<const zanMenuObjectCycle &>(*Screen(MENU_GRAPHICS).items[8]);
    EXPECT_STREQ("74.0", Cvar("r_fov").GetValue());
    Show(MENU_GRAPHICS);
    EXPECT_STREQ("74.0", fov.labels[static_cast<unsigned>(fov.index)].c_str());
    Cvar("r_fov").Set("110.0");
    Tic(Screen(MENU_GRAPHICS), 0);
    EXPECT_STREQ("110.0", fov.labels[static_cast<unsigned>(fov.index)].c_str());
    Cvar("r_fov").Set("80");
    Tic(Screen(MENU_GRAPHICS), 0);
    EXPECT_STREQ("110.0", fov.labels[static_cast<unsigned>(fov.index)].c_str());
}

TEST_F(Graphics, TheBarsStepTheirSettingsWithinTheirRanges) {
    ExpectSteps({
        {MENU_SATURATION, 1, "r_saturationpower", "3.95", MA_RIGHT, {"4.000000", "4.000000"}},
        {MENU_SATURATION, 1, "r_saturationpower", "1.05", MA_LEFT, {"1.000000"}},
        {MENU_SATURATION, 2, "r_saturation_r", "0.1", MA_LEFT, {"0.030000", "0.030000"}},
        {MENU_SATURATION, 3, "r_saturation_g", "0.95", MA_RIGHT, {"1.000000"}},
        {MENU_SATURATION, 4, "r_saturation_b", "0.05", MA_LEFT, {"0.000000"}},
        {MENU_BRIGHTNESS, 0, "r_brightness", "0", MA_RIGHT, {"0.100000", "0.200000"}},
        {MENU_BRIGHTNESS, 0, "r_brightness", "1.95", MA_RIGHT, {"2.000000", "2.000000"}},
        {MENU_BRIGHTNESS, 0, "r_brightness", "0.05", MA_LEFT, {"0.000000"}},
    });
}

TEST_F(Graphics, TheButtonsLeadToTheSubScreensAndBack) {
    struct Case {
        menus_t menu;
        int row;
        int opens;
    };
    const Case cases[] = {
        {MENU_GRAPHICS, 9, MENU_BRIGHTNESS}, {MENU_GRAPHICS, 10, MENU_SATURATION},
        {MENU_GRAPHICS, 11, MENU_OPTIONS},   {MENU_SATURATION, 5, MENU_GRAPHICS},
        {MENU_BRIGHTNESS, 1, MENU_GRAPHICS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.menu) + " row " + std::to_string(c.row));
        Show(MENU_OPTIONS);
        if (c.menu != MENU_GRAPHICS) {
            Show(MENU_GRAPHICS);
        }
        Show(c.menu);
        Select(c.row);
        Activate();
        EXPECT_EQ(savedMenus[c.opens], Current());
        game.ClearMenu(true);
    }
}

} // namespace
