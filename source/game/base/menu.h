// Menus as the game object drives them: the game keeps a stack of open menus, shows the top one
// (fed with the tics and the input) and lets the one it left fade out. Each menu screen is one
// static instance that registers itself in zanMenu::screens at the index of its id when it is
// constructed; a slot that no menu has filled is null, and opening it does nothing.
//
//     zanGame::cLocal->SetMenu( MENU_PAUSE );
//     zanGame::cLocal->ClearMenu( false );   // back to the menu beneath, or to the game
//
// This is the interface alone, so that the game needs nothing of the front end: the menu
// framework (zanMenuBase, its items and the standard boxes) is the ui room's, in game/ui/menuBase.h.
// Main thread only.
#pragma once

#include "core/object.h"

class zanStr;
struct inputEvent_t;

enum menus_t : int {
    MENU_MAIN = 0,
    MENU_CONFIRM,
    MENU_MESSAGEBOX,
    MENU_PAUSE,
    MENU_CHEATCODE,
    MENU_OPTIONS,
    MENU_SAVE,
    MENU_LOAD,
    MENU_AUDIO,
    MENU_GAMEPLAY,
    MENU_INPUT,
    MENU_MOUSE,
    MENU_JOYSTICK,
    MENU_GRAPHICS,
    MENU_SATURATION,
    MENU_VIDEO,
    MENU_VIDEODISPLAY,
    MENU_BINDINGS,
    MENU_ACTIONBINDINGS,
    MENU_WEAPONBINDINGS,
    MENU_AUTOMAPBINDINGS,
    MENU_MENUBINDINGS,
    MENU_LEVELKEYS,
    MENU_LANGUAGE,
    MENU_CHEATSELECT,
    MENU_HEADBOBBING,
    MENU_HUDOPTIONS,
    MENU_LEVELSELECT,
    MENU_BRIGHTNESS,
    MENU_TRAINING,
    NUM_MENUS
};

class zanMenu : public zanObject {
  public:
    ~zanMenu() override = default;
    // Once for every menu at the game's start.
    virtual void Init() = 0;
    // Frees what Init made, once at the game's stop.
    virtual void Shutdown() {}
    virtual void Display() = 0;
    // A hook for a title drawn at (x, y).
    virtual void DisplayName(float, float) {}
    virtual void Reset() = 0;
    virtual void OnShow() = 0;
    virtual void OnHide() = 0;
    virtual void Update() = 0;
    // May close the menu through the game's ClearMenu.
    virtual bool ProcessInput(const inputEvent_t *event) = 0;
    virtual bool ProcessNavigationInput(const inputEvent_t *) { return false; }
    // Lowers the alpha by 0.05, not below 0.
    virtual void FadeOut() = 0;
    // The texts of the standard boxes, menus 1 and 2 (translated by the box), and the action of
    // the confirm box's yes; other menus have none.
    virtual void Setup(const zanStr &, const zanStr &, void (*)()) {}

    // The menu screens by id, which the game opens; a test may fill slots with menus of its own.
    static zanMenu *screens[NUM_MENUS];
};
