// Key bindings and input actions. Every key, mouse button and game-controller button has an
// engine key code (0 to 347) and, when it can be bound, a key name ("enter", "f1", "mouse_left",
// "joy_0"). Any number of command texts can be bound to a code. When the game receives a press
// or release it calls ExecuteCommand, which fires the code's bindings in the order they were
// bound:
// - a binding whose text is the name of a registered input action sets that action's state
//   for the player set, which the player's per-tic command and the automap read with GetAction;
//   an action whose name begins with '+' is a pulse and reads as pressed once per press;
// - a binding beginning with '*' runs its command with the argument 0 on press and 1 on release
//   ("*menu_select" sends "menu_select 0", then "menu_select 1");
// - any other binding runs its text as console commands on press.
//
//     zan::cActions->AddAction(6, "+weapnext");
//     zan::cCommands->Execute("bind mouse_wheel_up +weapnext");
//     zan::cActions->ExecuteCommand(event->data1, event->type == IE_MOUSEUP, event->type, 0);
//     if ( zan::cActions->GetAction(6, 0) ) { NextWeapon(); }
//
// Bindings are saved in config.cfg as `bind key "text"` lines ahead of the seta lines and read
// back through the "bind" command; names with blanks are quoted and texts are escaped as seta
// values are, so every binding survives a restart. Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/zstring.h"

#include <cstdint>
#include <cstdio>

// The bindings' interface; its one implementation, zanInputActionLocal, is inputAction.cpp's.
class zanInputAction {
  public:
    static constexpr int MAX_SETS = 4;
    static constexpr int numKeyCodes = 348;
    static constexpr int noKeyCode = 307;
    static constexpr int mouseCodeBase = 307;    // code of mouse button b (1 to 8) is b + 307
    static constexpr int joystickCodeBase = 316; // code of controller button b (0 to 31) is b + 316
    static constexpr int numMouseButtons = 8;
    static constexpr int numJoystickButtons = 32;
    // The longest command text "bind" accepts: the command processor's argument length.
    static constexpr int maxBindLength = 1023;

    virtual ~zanInputAction() = default;

    // Actions are registered once, before the configuration's bind lines are read, so that
    // those bindings refer to them.
    virtual void AddAction(uint8_t id, const char *name) = 0;
    virtual bool ActionExists(const char *name) const = 0; // case-sensitive
    virtual int FindAction(const char *name) const = 0;    // the id, or -1

    virtual void BindCommand(int code, const char *text) = 0;
    // Removes every binding of the code whose text equals text ignoring case.
    virtual void UnBindCommand(int code, const char *text) = 0;
    virtual void ClearAllBinds() = 0;
    virtual bool IsKeyBoundToAction(int code, const char *text) const = 0; // exact text
    // Moves on whenever a binding is added or removed, so that a view of the bindings rebuilds
    // its texts only then.
    virtual uint32_t BindingsRevision() const = 0;

    // Fires one key transition. code is a key code for keyboard events and the button number
    // for mouse (IE_MOUSEDOWN, IE_MOUSEUP) and controller (IE_PADDOWN, IE_PADUP) events.
    virtual void ExecuteCommand(int code, bool released, int eventType, int playerSet) = 0;
    // The state of the action: 1 held or pressed since the last read, 0 up. A pending pulse
    // reads as 1 once.
    virtual int GetAction(int id, int playerSet) = 0;
    virtual void ZeroActions() = 0;

    // Key names: GetKeyCode matches the lower-cased text against the keyboard, mouse and
    // controller names, in that order; -1 when none matches.
    static int GetKeyCode(const char *text);
    static const char *GetKeyName(int code); // null for a code without a name
    static const char *GetKeyboardKey(int code);
    static const char *GetPrettyKeyName(int code); // display name, else name, else null
    static const char *GetMouseKey(int button);
    static const char *GetJoystickKey(int button);
    static int GetKeyboardCode(int code);   // the code when the keyboard has a named key of it, else -1
    static int GetMouseCode(int button);    // buttons 1 to 8, else -1
    static int GetJoystickCode(int button); // buttons 0 to 31, else -1

    // The names (display names when pretty) of the codes bound to the action at that position
    // of the table, or to the text (ignoring case), each once, in code order.
    virtual void GetActionBinds(zanArray<zanStr> &out, int actionIndex, bool pretty) const = 0;
    virtual void GetCommandBinds(zanArray<zanStr> &out, const char *text, bool pretty) const = 0;
    // The display name of the first code (from the controller buttons on when gamepadOnly) bound
    // to the action or the text, or null.
    virtual const char *GetFirstBoundActionKey(int actionIndex, bool gamepadOnly) const = 0;
    virtual const char *GetFirstBoundCommandKey(const char *text, bool gamepadOnly) const = 0;

    virtual void ListBindings() const = 0;
    // One `bind` line per binding of a named code, in code order; config.cfg holds them ahead
    // of the seta lines.
    virtual void WriteBindings(FILE *file) const = 0;
    virtual void WriteBindings(zanStr &out) const = 0;

    virtual unsigned GetNumActions() const = 0;

  protected:
    zanInputAction() = default;
};

namespace zan {
extern zanInputAction *cActions;
}
