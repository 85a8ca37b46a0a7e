// The setting of the settings screens' tests: the program's own screens, made as the game's
// start makes them, opened through the game's menu stack, and fed presses the way the game feeds
// them (bits of the bound command, then the event). Every saved setting is back at its default
// when a test ends, and config.cfg goes to a base folder of the test's own.
#pragma once

#include "core/cvar.h"
#include "core/inputAction.h"
#include "menuFixture.h"
#include "support/looseBase.h"
#include "support/testFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class zanSettingsTest : public zanMenuTest {
  protected:
    void SetUp() override {
        zanMenuTest::SetUp();
        previousBase = zan::cvarBasePath.GetValue();
        zanTest::UseBaseFolder(base, false);
        for (zanMenu *menu : savedMenus) {
            if (menu != nullptr) {
                menu->Init();
            }
        }
    }
    void TearDown() override {
        zanMenuTest::TearDown();
        for (zanMenu *menu : savedMenus) {
            if (menu != nullptr) {
                menu->Shutdown();
            }
        }
        zan::cActions->ClearAllBinds();
        zan::cCvars->ResetToDefaults();
        zan::cvarBasePath.Set(previousBase.c_str());
    }

    // The program's screen with that id.
    zanMenuBase &Screen(menus_t id) {
        EXPECT_NE(nullptr, savedMenus[id]) << "menu " << id;
        return *static_cast<zanMenuBase *>(savedMenus[id]);
    }
    zanMenu *Current() const { return game.openMenus.Current(); }

    // Opens the screen through the game and lets it fade in.
    zanMenuBase &Show(menus_t id) {
        zanMenuBase &menu = Screen(id);
        game.SetMenu(id);
        FadeIn(menu);
        return menu;
    }
    // The current screen's selection moved to the row by down presses, as the keys move it.
    void Select(int row) {
        auto *menu = static_cast<zanMenuBase *>(Current());
        ASSERT_NE(nullptr, menu);
        while (menu->selectedIndex != row) {
            Press(MA_DOWN);
            ASSERT_LT(static_cast<unsigned>(menu->selectedIndex), menu->items.Length());
        }
    }
    // A key press that ran the menu command of the bits: the event, then one tic of the screen
    // that is current afterwards.
    void Press(int bits, int type = IE_KEYDOWN) {
        Bits() = bits;
        const inputEvent_t event{type, 'x', 0, 0, 0, -1};
        game.ProcessInput(&event);
        if (auto *menu = static_cast<zanMenuBase *>(Current())) {
            menu->Update();
        }
        Bits() = 0;
    }
    // Select on the current screen's selected row, then the screen it opened faded in.
    void Activate() {
        Press(MA_SELECT);
        if (auto *menu = static_cast<zanMenuBase *>(Current())) {
            FadeIn(*menu);
        }
    }

    // A row of a screen, from a setting: after each press of the bits the setting reads the next
    // value; the menus close after.
    void ExpectSteps(menus_t menu, int row, const char *cvar, const char *from, int bits,
                     const std::vector<const char *> &values) {
        Cvar(cvar).Set(from);
        Show(menu);
        Select(row);
        for (const char *value : values) {
            Press(bits);
            EXPECT_STREQ(value, Cvar(cvar).GetValue());
        }
        game.ClearMenu(true);
    }
    // One row of a table of such steps.
    struct Step {
        menus_t menu;
        int row;
        const char *cvar;
        const char *from;
        int bits;
        std::vector<const char *> values; // after each press
    };
    void ExpectSteps(const std::vector<Step> &steps) {
        for (const Step &s : steps) {
            SCOPED_TRACE(std::string(s.cvar) + " from " + s.from);
            ExpectSteps(s.menu, s.row, s.cvar, s.from, s.bits, s.values);
        }
    }

    static zanCvar &Cvar(const char *name) {
        zanCvar *cvar = zan::cCvars->Get(name);
        EXPECT_NE(nullptr, cvar) << name;
        return *cvar;
    }

    std::string ConfigPath() const { return base / "config.cfg"; }
    bool ConfigWritten() const { return std::filesystem::exists(ConfigPath()); }
    std::string Config() const {
        std::ifstream in(ConfigPath(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void RemoveConfig() const { std::filesystem::remove(ConfigPath()); }

    zanTestFolder base;
    std::string previousBase;
};
