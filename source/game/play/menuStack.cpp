/*
 * Keeps the menu ids in a list beside two pointers, the current menu and the one fading out. Show
 * moves the current menu to the fading place, while Pop leaves that place alone, so a closed menu
 * fades only if HideCurrent ran before Pop. The menus belong to the caller.
 */
#include "game/play/menuStack.h"

bool zanMenuStack::Show(menus_t id, zanMenu *menu) {
    if (current == menu) {
        return false;
    }
    // With no current menu, fading becomes null too, which drops a fade still running from an
    // earlier stack.
    if (current != nullptr) {
        current->Reset();
    }
    fading = current;
    current = menu;
    current->Reset();
    current->OnShow();
    ids.Push(id);
    return true;
}

void zanMenuStack::HideCurrent() {
    if (current != nullptr) {
        current->OnHide();
        fading = current;
    }
}

void zanMenuStack::CloseAll() {
    ids.Empty();
    hasCursorState = false;
    current = nullptr;
    fading = nullptr;
}

bool zanMenuStack::Pop(zanMenu *const *table) {
    if (ids.Length() > 0) {
        ids.RemoveAt(ids.Length() - 1, 1);
    }
    if (ids.Length() > 0) {
        // With pause and options open, popping removes options and looks pause up by its id.
        current = table[ids.Last()];
        if (current != nullptr) {
            current->OnShow();
        }
        return true;
    }
    current = nullptr;
    return false;
}

bool zanMenuStack::TakeCursorState(bool &shown) {
    if (!hasCursorState) {
        return false;
    }
    shown = cursorShown;
    hasCursorState = false;
    return true;
}

void zanMenuStack::Tick() {
    if (fading != nullptr) {
        fading->FadeOut();
    }
    if (current != nullptr) {
        current->Update();
    }
}

void zanMenuStack::Display() {
    if (fading != nullptr) {
        fading->Display();
    }
    if (current != nullptr) {
        current->Display();
    }
}
