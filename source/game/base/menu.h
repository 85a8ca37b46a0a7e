// Menus as the game object drives them: the game keeps a stack of open menus, shows the top one
// (fed with the tics and the input) and lets the one it left fade out. Each menu registers
// itself in zanGameLocal::menus at the index of its id when it is constructed; a slot that no
// menu has filled is null, and opening it does nothing.
//
//     zanGame::cLocal->SetMenu( MENU_PAUSE );
//     zanGame::cLocal->ClearMenu( false );   // back to the menu beneath, or to the game
//
// Main thread only.
#pragma once

#include "framework/zstring.h"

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

class zanMenu {
  public:
    virtual ~zanMenu() = default;
    virtual void Init() = 0;
    virtual void Display() = 0;
    virtual void Reset() = 0;
    virtual void OnShow() = 0;
    virtual void OnHide() = 0;
    virtual void Update() = 0;
    // May close the menu through the game's ClearMenu.
    virtual bool ProcessInput(const inputEvent_t *event) = 0;
    // Lowers the alpha by 0.05, not below 0.
    virtual void FadeOut() = 0;
};

// Menu 2: a message with an OK.
class zanMenuMessageBox : public zanMenu {
  public:
    virtual void Setup(const zanStr &title, const zanStr &text) = 0;
};

// Menu 1: a question whose yes calls onYes.
class zanMenuConfirm : public zanMenu {
  public:
    virtual void Setup(const zanStr &title, const zanStr &text, void (*onYes)()) = 0;
};
