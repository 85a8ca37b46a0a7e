// Input devices and the event ring: the platform's keyboard, mouse, window and game-controller
// events become engine input events (inputEvent_t) in one ring. PollInput fills the ring once
// per game tic; the session then drains it, offering each event to the console first and to the
// game unless the console takes it. The movie player drains it the same way while it plays.
//
//     zan::cInput->PollInput();
//     for ( const inputEvent_t *ev = zan::cInput->NextEvent(); ev != nullptr; ev = zan::cInput->NextEvent() )
//     {
//         if ( !console->ProcessInput( ev ) ) { game->ProcessInput( ev ); }
//     }
//
// The object also keeps the state others read directly: the pointer position (mouseX, mouseY),
// whether the game wants the mouse grabbed (bWantGrab) and whether a game controller was used
// last (JoystickActive). Up to four game controllers are held, one per player slot; each of
// their events carries the slot in `controller`.
//
// zanInput is the interface, with do-nothing defaults, and core's stand-in until a platform
// registers its devices; zanInputSDL (system/sdl/inputSDL.h) is the implementation, which
// replaces it behind zan::cInput when the system layer starts. Main thread only; nothing is locked.
#pragma once

#include <cstdint>

class zanCvar;

enum inputEventType_e : int {
    IE_KEYDOWN = 0,     // data1 key code (0 for a key without one)
    IE_KEYUP = 1,       // data1 key code
    IE_MOUSEMOTION = 2, // data1, data2 relative motion; data3, data4 pointer position
    IE_MOUSEDOWN = 3,   // data1 button (1 left, 2 middle, 3 right, 4 wheel up, 5 wheel down,
                        // 6 extra 1, 7 extra 2, 0 other); data2, data3 pointer position
    IE_MOUSEUP = 4,     // as IE_MOUSEDOWN; never sent for the wheel
    IE_PADAXES = 5,     // data1 look, data2 turn, data3 move, data4 strafe, -32767 to 32767
    IE_PADUP = 6,       // data1 controller button: 0 to 14 as the platform numbers them,
                        // 15 left trigger, 16 right trigger
    IE_PADDOWN = 7,     // as IE_PADUP
    IE_CHAR = 8,        // data1 up to four bytes of typed UTF-8 text, little-endian, zero-padded
};

// Key codes (data1 of IE_KEYDOWN and IE_KEYUP) that more than one reader handles; a printable
// key's code is its character.
enum inputKey_e : int {
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_ENTER = 13,
    KEY_ESCAPE = 27,
    KEY_SPACE = 32,
};

struct inputEvent_t {
    int type;
    int data1;
    int data2;
    int data3;
    int data4;
    int controller; // player slot 0 to 3 of a game-controller event, -1 for every other event
};

// Told whenever the platform works out the window's focus. What lies above the input devices
// subscribes (the store, whose overlay takes the focus away; the render back end, whose full
// screen window follows the focus), so the devices never call up to them.
class zanInputFocusListener {
  public:
    virtual ~zanInputFocusListener() = default;
    // True while this subscriber holds the focus away from the game (an overlay is open).
    virtual bool HoldsFocus() { return false; }
    virtual void OnFocusChanged([[maybe_unused]] bool focused) {}
};

class zanInput {
  public:
    static constexpr uint32_t inlineRingSize = 64;
    static constexpr int maxControllers = 4;
    // Controller button numbers the triggers are sent as.
    static constexpr int padLeftTrigger = 15;
    static constexpr int padRightTrigger = 16;

    zanInput();
    virtual ~zanInput();
    zanInput(const zanInput &) = delete;
    zanInput &operator=(const zanInput &) = delete;

    virtual bool IsShiftDown([[maybe_unused]] int player) { return false; }
    virtual bool IsCtrlDown([[maybe_unused]] int player) { return false; }
    virtual bool IsAltDown([[maybe_unused]] int player) { return false; }
    // Translates every pending platform event into the ring, then samples mouse and sticks.
    virtual void PollInput() {}
    // True when a pending platform event asks the game to quit (the window's close button),
    // read without taking any event: for the main thread while it waits on work that runs long
    // between two polls (a script's trial build), which then leaves the quit to the next poll.
    virtual bool QuitPending() { return false; }
    virtual void UpdateGrab() {}
    virtual void UpdateFocus() {}
    virtual void CenterMouse() {}
    virtual void Init() {}
    virtual void ActivateMouse() {}
    virtual void DeactivateMouse() {}
    // The engine key code of a platform key symbol and scan code.
    virtual int TranslateKeyboard([[maybe_unused]] int keysym, [[maybe_unused]] int scancode) { return 0; }
    // The IE_MOUSEDOWN button number of a platform mouse button.
    virtual int TranslateMouse([[maybe_unused]] int button) { return 0; }
    virtual bool CapslockOn() { return false; }
    virtual bool NumlockOn() { return false; }
    virtual void Shutdown() {}
    virtual void ActivateJoystickDevice([[maybe_unused]] int player) {}
    virtual void ResetJoysticks() {}
    virtual int GetNumberOfJoysticks() { return 0; }
    virtual const char *GetJoystickName([[maybe_unused]] int device) { return nullptr; }
    virtual bool IsValidGamepad([[maybe_unused]] int device) { return false; }
    virtual void SetController([[maybe_unused]] int player, [[maybe_unused]] int device) {}
    virtual bool JoystickActive() { return false; }
    virtual bool IsTextEnabled() { return false; }
    virtual void TextEnable([[maybe_unused]] bool enable) {}
    virtual bool IsJoystickConnected([[maybe_unused]] int player) { return true; }
    virtual void CloseJoystickDevice() {}

    // Subscribers to focus changes (kept, not owned, for the life of the process); one added
    // twice is told once.
    void AddFocusListener(zanInputFocusListener &listener);

    // Stores an event at the write index. A full ring keeps what it holds and drops the new
    // event: overwriting would lose every unread event at once. Returns false when dropped.
    bool PostEvent(const inputEvent_t &event);
    // The event at the read index, which then advances; null once the ring is empty. The
    // pointer stays valid until the next PollInput.
    const inputEvent_t *NextEvent();
    // Drops every unread event.
    void ClearEvents() { readIndex = writeIndex; }
    bool HasEvents() const { return readIndex != writeIndex; }
    uint32_t GetRingSize() const { return ringSize; }
    uint32_t GetReadIndex() const { return readIndex; }
    uint32_t GetWriteIndex() const { return writeIndex; }

    // Stick-to-action mapping, saved: which stick axis (0 left x, 1 left y, 2 right x, 3 right y)
    // gives each value of IE_PADAXES, and whether it is negated.
    static zanCvar cvarJoystick_XAxis;
    static zanCvar cvarJoystick_XInvert;
    static zanCvar cvarJoystick_YAxis;
    static zanCvar cvarJoystick_YInvert;
    static zanCvar cvarJoystick_StrafeAxis;
    static zanCvar cvarJoystick_StrafeInvert;
    static zanCvar cvarJoystick_LookAxis;
    static zanCvar cvarJoystick_LookInvert;

    bool bJoystickInit = false; // the joystick and game-controller subsystem started
    // The game wants the mouse grabbed: cleared when a menu opens, set when the menus close and
    // when a level starts. The grab itself follows it and the focus on every poll.
    bool bWantGrab = false;
    int mouseX = 0; // pointer position in window pixels
    int mouseY = 0;

  protected:
    // True when a subscriber holds the focus; then every subscriber hears the outcome.
    bool FocusHeldElsewhere();
    void NotifyFocus(bool focused);

    // Replaces the inline ring with storage of the given size from the general allocator.
    void AllocateRing(uint32_t size);

  private:
    uint32_t ringSize = inlineRingSize;
    uint32_t writeIndex = 0;
    uint32_t readIndex = 0;
    inputEvent_t *events = nullptr;
    bool bOverflowWarned = false;
    static constexpr int maxFocusListeners = 8;
    zanInputFocusListener *focusListeners[maxFocusListeners] = {};
    int numFocusListeners = 0;
    inputEvent_t inlineRing[inlineRingSize];
};

namespace zan {
extern zanInput *cInput;
}
