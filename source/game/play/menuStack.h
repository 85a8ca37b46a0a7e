// The stack of open menus: the menu shown, the one fading out after it was left, the ids of the
// menus beneath it, and the cursor state the first menu of a stack found (restored when the
// stack empties). The game object opens and closes menus through it and feeds the shown menu
// and the fading one with the tics, the frames and the input.
//
//     if ( openMenus.Show( MENU_PAUSE, menus[MENU_PAUSE] ) && openMenus.Depth() == 1 ) { ...block the game...
//     }
//
// Main thread only.
#pragma once

#include "framework/array.h"
#include "game/base/menu.h"

class zanMenuStack {
  public:
    zanMenu *Current() const { return current; }
    zanMenu *Fading() const { return fading; }
    // Menus on the stack, the current one included.
    unsigned Depth() const { return ids.Length(); }
    unsigned SavedCursorStates() const { return hasCursorState ? 1u : 0u; }
    bool Closed() const { return ids.Length() == 0 && current == nullptr; }

    // Makes the menu current and pushes its id; the one it replaces fades out. False when it is
    // current already.
    bool Show(menus_t id, zanMenu *menu);
    void SaveCursorState(bool shown) {
        cursorShown = shown;
        hasCursorState = true;
    }
    // The current menu is hidden and fades out.
    void HideCurrent();
    // Every menu goes at once: nothing current, nothing fading, nothing saved.
    void CloseAll();
    // Pops the current menu; the one beneath (from the table) becomes current and is shown.
    // False when none is left beneath.
    bool Pop(zanMenu *const *table);
    // The cursor state saved by the first menu of the stack, taken off; false when none is kept.
    bool TakeCursorState(bool &shown);

    // Once a tic: the fading menu fades, the current one updates.
    void Tick();
    // Once a frame: the fading menu under the current one.
    void Display();

  private:
    zanMenu *current = nullptr;
    zanMenu *fading = nullptr;
    zanArray<menus_t> ids;
    // Only the first menu of a stack saves it, and the stack empties before the next first one.
    bool cursorShown = false;
    bool hasCursorState = false;
};
