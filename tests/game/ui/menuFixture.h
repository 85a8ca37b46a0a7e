// The setting of the menu tests: a game of their own behind zanGame::cLocal that records the
// sounds the menus play, the menu action word reachable as bits, and helpers that open a menu and
// let it fade in. A small translation service turns "$"-keys into "<key>" so that a test sees
// what went through it.
#pragma once

#include "core/input.h"
#include "core/session.h"
#include "framework/dict.h"
#include "game/base/translation.h"
#include "game/play/game.h"
#include "game/ui/menuBase.h"
#include "game/ui/menuObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class zanMenuTestGame : public zanGameLocal {
  public:
    void PlaySound(const char *shader) override { sounds.push_back(shader); }
    std::vector<std::string> sounds;
};

// "$name" becomes "<name>", "$word_key" becomes "KEY"; any other text stays.
class zanMenuTestTranslation : public zanTranslation {
  public:
    void Init() override {}
    const char *GetString(int) override { return nullptr; }
    const char *GetString(const char *) override { return nullptr; }
    const char *TranslateString(const char *text) override {
        if (text == nullptr || text[0] != '$') {
            return text != nullptr ? text : "";
        }
        shown = std::string(text) == "$word_key" ? "KEY" : "<" + std::string(text + 1) + ">";
        return shown.c_str();
    }
    zanStr TranslateStringWithArgs(const char *text, const zanDict &) override {
        return TranslateString(text);
    }
    std::string shown;
};

constexpr const char *MENU_SOUND_MOVE = "sounds/shaders/ready_pistol.zsnd";
constexpr const char *MENU_SOUND_ACTIVATE = "sounds/shaders/auto_shotgun_shot.zsnd";
constexpr const char *MENU_SOUND_DISABLED = "sounds/shaders/menu_item_disabled.zsnd";

class zanMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousGame = zanGame::cLocal;
        zanGame::cLocal = &game;
        game.userReady = false;
        for (int i = 0; i < NUM_MENUS; i++) {
            savedMenus[i] = zanMenu::screens[i];
        }
        zanMenuBase::m_bUsingMouseCursor = false;
        zanMenuBase::m_bPointerPressed = false;
        zanMenuBase::m_lastMouseX = zan::cInput->mouseX;
        zanMenuBase::m_lastMouseY = zan::cInput->mouseY;
    }
    void TearDown() override {
        game.ClearMenu(true);
        zanGame::cLocal = previousGame;
        zanGame::cTranslation = nullptr;
        for (int i = 0; i < NUM_MENUS; i++) {
            zanMenu::screens[i] = savedMenus[i];
        }
        zan::cInput->bWantGrab = false;
        zan::cSession->SetCursorShown(false);
        zanMenuConfirm::confirmFunc = nullptr;
    }

    int &Bits() { return game.menuActionFlags; }
    // Opens the menu at a slot of the table and fades it in.
    void Open(zanMenuBase &menu, menus_t id = MENU_MAIN) {
        zanMenu::screens[id] = &menu;
        game.SetMenu(id);
        FadeIn(menu);
    }
    static void FadeIn(zanMenuBase &menu) {
        for (int tic = 0; tic < 20; tic++) {
            menu.Update();
        }
    }
    // One tic of the menu with the action bits given, which are cleared after it as the game does.
    void Tic(zanMenuBase &menu, int bits) {
        Bits() = bits;
        menu.Update();
        Bits() = 0;
    }
    size_t Played(const char *sound) const {
        size_t n = 0;
        for (const std::string &s : game.sounds) {
            n += s == sound ? 1 : 0;
        }
        return n;
    }

    zanMenuTestGame game;
    zanGameInterface *previousGame = nullptr;
    zanMenu *savedMenus[NUM_MENUS] = {};
};

// A menu whose Update ticks its items, as every screen with items does.
class zanMenuWithItems : public zanMenuBase {
  public:
    void Update() override {
        zanMenuBase::Update();
        UpdateItems();
    }
    template <class T> T *Add(const char *className) {
        return static_cast<T *>(AllocateMenuObject(className));
    }
};
