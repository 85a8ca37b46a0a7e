// gtest first: the X11 headers SDL's window-manager header pulls in define names gtest uses.
#include <gtest/gtest.h>

#include "system/sdl/inputSDL.h"

#include "core/cmd.h"
#include "core/cvar.h"
#include "core/session.h"
#include "math/color.h"
#include "support/printCapture.h"
#include "support/testFolder.h"
#include "system/sdl/privateDisplay.h"
#include "system/sdl/windowSDL.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The cast is unchecked, so zan::cInput must already point to a zanInputSDL. Every test works on
// this one shared object, so events, controller slots and settings left by one test would be seen
// by the next unless the fixtures clear them.
zanInputSDL &Input() {
    return *static_cast<zanInputSDL *>(zan::cInput);
}

// Empties the queue and keeps a copy of each event in arrival order. NextEvent returns null once
// nothing is left, which ends the loop. It does not poll, so it yields only what earlier PollInput
// calls have queued.
std::vector<inputEvent_t> Drain() {
    std::vector<inputEvent_t> events;
    for (const inputEvent_t *event = Input().NextEvent(); event != nullptr; event = Input().NextEvent()) {
        events.push_back(*event);
    }
    return events;
}

// Keeps the events in their original order, so callers may check that a press comes before its
// release. The types given should differ, since a type listed twice would put each matching event
// in the result twice.
std::vector<inputEvent_t> OfType(const std::vector<inputEvent_t> &events, std::initializer_list<int> types) {
    std::vector<inputEvent_t> kept;
    for (const inputEvent_t &event : events) {
        for (int type : types) {
            if (event.type == type) {
                kept.push_back(event);
            }
        }
    }
    return kept;
}

// Text for failure messages: type, the four data values, then the controller slot after a c, which
// is -1 for a key press.
std::string Describe(const std::vector<inputEvent_t> &events) {
    std::string text;
    for (const inputEvent_t &e : events) {
        text += "{" + std::to_string(e.type) + " " + std::to_string(e.data1) + " " + std::to_string(e.data2) +
                " " + std::to_string(e.data3) + " " + std::to_string(e.data4) + " c" +
                std::to_string(e.controller) + "} ";
    }
    return text;
}

// Polls, as the session does once per tic, until the events gathered satisfy done or the time
// is up (what the X server delivers arrives a little later than the xdotool call returns).
std::vector<inputEvent_t> PollUntil(const std::function<bool(const std::vector<inputEvent_t> &)> &done,
                                    int milliseconds = 3000) {
    // Collects across all polls, so done judges the whole history so far and not just the newest
    // batch.
    std::vector<inputEvent_t> events;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        Input().PollInput();
        for (const inputEvent_t &event : Drain()) {
            events.push_back(event);
        }
        // The test comes after a poll, so even a very short wait polls once. Running out of time
        // returns the events gathered so far without reporting a failure, and the caller must
        // check that the expected event is among them.
        if (done(events) || std::chrono::steady_clock::now() > deadline) {
            return events;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Polls for a while and returns whatever came; for the cases where nothing may come.
std::vector<inputEvent_t> PollFor(int milliseconds) {
    // The condition is never met, so the full time is spent polling and late events have a chance
    // to show up.
    return PollUntil([](const std::vector<inputEvent_t> &) { return false; }, milliseconds);
}

void ResetCvar(zanCvar &cvar) {
    cvar.Set(cvar.GetDefault());
}

// These settings are static and outlive a test, so both fixture steps and table loops call this to
// start from the defaults.
void ResetInputSettings() {
    for (zanCvar *cvar :
         {&zanInput::cvarJoystick_XAxis, &zanInput::cvarJoystick_XInvert, &zanInput::cvarJoystick_YAxis,
          &zanInput::cvarJoystick_YInvert, &zanInput::cvarJoystick_StrafeAxis,
          &zanInput::cvarJoystick_StrafeInvert, &zanInput::cvarJoystick_LookAxis,
          &zanInput::cvarJoystick_LookInvert, &zanInputSDL::cvarNoJoy, &zanInputSDL::cvarGamepad,
          &zanInputSDL::cvarLeftAxisDeadzone, &zanInputSDL::cvarRightAxisDeadzone}) {
        ResetCvar(*cvar);
    }
    // Opening a controller can raise the dead zones when a stick is held over at that moment.
    // Copying the defaults back stops one test's calibration from dulling the sticks of the next.
    memcpy(zanInputSDL::deadzones, zanInputSDL::defaultDeadzones, sizeof(zanInputSDL::deadzones));
}

// A game controller made of SDL's virtual joystick: six axes and the fifteen buttons, in the
// order SDL maps a virtual controller (left x, left y, right x, right y, triggers; A ... d-pad).
class VirtualPad {
  public:
    explicit VirtualPad(const char *name, SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
        SDL_VirtualJoystickDesc desc = {};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = static_cast<Uint16>(type);
        // Any other type becomes a plain stick with two axes and two buttons, which SDL does not
        // treat as a game controller until a mapping for it is added.
        desc.naxes = type == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? 6 : 2;
        desc.nbuttons = type == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? 15 : 2;
        desc.name = name;
        // A device with ids gets a GUID built from them, which a mapping line can name.
        static Uint16 nextProduct = 1;
        desc.vendor_id = 0x1234;
        // The counter is static, so each pad made during the run gets its own product id, and a
        // mapping written for one pad's GUID does not match another pad.
        desc.product_id = nextProduct++;
        device = SDL_JoystickAttachVirtualEx(&desc);
        // EXPECT is used because gtest's ASSERT macros return from the function and cannot be used
        // in a constructor. A failure is recorded but construction goes on.
        EXPECT_GE(device, 0) << SDL_GetError();
        // The axis and button setters need an open joystick. SDL counts the opens of a device, so
        // this handle stays usable when the input code opens and closes the same controller.
        joystick = SDL_JoystickOpen(device);
        EXPECT_NE(nullptr, joystick) << SDL_GetError();
        instance = SDL_JoystickInstanceID(joystick);
        // The triggers rest at the bottom of their raw range.
        if (type == SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
            // An axis starts at 0, which is the middle of the raw range and would read as a
            // trigger pulled half way.
            SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
            SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        }
    }
    ~VirtualPad() {
        SDL_JoystickClose(joystick);
        // Device indices shift as devices go; the instance id does not.
        for (int i = 0; i < SDL_NumJoysticks(); i++) {
            // The index stored at attach time may now belong to another device, so the device is
            // looked up by instance id before it is detached.
            if (SDL_JoystickGetDeviceInstanceID(i) == instance) {
                SDL_JoystickDetachVirtual(i);
                // Detaching changes the device list being walked, so the loop must stop here.
                break;
            }
        }
    }
    // The destructor closes and detaches the device, so a copy would do both a second time.
    VirtualPad(const VirtualPad &) = delete;
    VirtualPad &operator=(const VirtualPad &) = delete;

    void SetAxis(int axis, int value) {
        SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value));
        // SDL takes over values set on a virtual joystick at its next update, so without this call
        // a following read could still see the old position.
        SDL_JoystickUpdate();
    }
    // A trigger's controller value 0 to 32767 from its raw axis.
    void SetTrigger(int axis, int value) { SetAxis(axis, value * 2 - 32768); }
    void SetButton(int button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
        SDL_JoystickUpdate();
    }
    // Moves the axes one after another with an update for each. The tests poll only after this
    // returns, so a poll sees the final position of both sticks.
    void Sticks(int lx, int ly, int rx, int ry) {
        SetAxis(0, lx);
        SetAxis(1, ly);
        SetAxis(2, rx);
        SetAxis(3, ry);
    }

    int device = -1;
    SDL_JoystickID instance = -1;
    SDL_Joystick *joystick = nullptr;
};

// Controllers without a window: stick axes and triggers are read whatever the focus.
class InputPad : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetInputSettings();
        // SDL's joystick side is started here because pads are attached before Input().Init runs.
        // A failed ASSERT in SetUp makes gtest skip the test body.
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER)) << SDL_GetError();
        Input().ClearEvents();
    }
    void TearDown() override {
        // The order matters: the input code lets go of its controllers first, then the pads close
        // and detach their devices, and only then does the SDL subsystem that both rely on go
        // away.
        Input().Shutdown();
        pads.clear();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        ResetInputSettings();
        Input().ClearEvents();
    }
    // The vector holds pointers, so the returned reference stays good when more pads are attached
    // and the vector grows. The pad lives until TearDown clears the list.
    VirtualPad &Attach(const char *name, SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
        pads.push_back(std::make_unique<VirtualPad>(name, type));
        return *pads.back();
    }
    static void InitQuietly() {
        // Captures the start-up message for the length of the call. Tests that check that message
        // call Init directly.
        PrintCapture printed;
        Input().Init();
    }
    std::vector<std::unique_ptr<VirtualPad>> pads;
};

// The game's window on an X server of the test's own, focused and under the pointer.
class InputWindow : public InputPad {
  protected:
    void SetUp() override {
        InputPad::SetUp();
        ASSERT_TRUE(display.Started()) << display.Error();
        const char *previous = getenv("DISPLAY");
        // The value is copied into a string because the setenv call below may invalidate the
        // pointer that getenv returned.
        previousDisplay = previous != nullptr ? previous : "";
        // SDL picks its X display when the video subsystem starts, so the variable must be changed
        // before that call.
        setenv("DISPLAY", display.Name().c_str(), 1);
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
        // The window settings are read when the window is made, so they come before InitVideo. A
        // small window without full screen gives the pointer tests a known 320 by 240 area.
        zanWindowSDL::cvarVidWindowed.Set("1");
        zanWindowSDL::cvarVidBorderless.Set("0");
        zanWindowSDL::cvarVidWidth.Set("320");
        zanWindowSDL::cvarVidHeight.Set("240");
        {
            PrintCapture printed;
            window.InitVideo(false, nullptr);
        }
        SDL_SysWMinfo info;
        // SDL requires the caller to fill in the version before SDL_GetWindowWMInfo and refuses
        // the request otherwise.
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window.SDLWindow(), &info)) << SDL_GetError();
        // xdotool addresses windows by their X11 id, which is not the id SDL_GetWindowID gives.
        windowID = std::to_string(info.info.x11.window);
        Xdo("windowfocus --sync " + windowID);
        // Later tests rely on this position: the button test expects its clicks at 30, 40.
        Xdo("mousemove --sync --window " + windowID + " 30 40");
        // xdotool returning does not mean that SDL has seen the focus change. Polling goes on
        // until the input code itself reports focus, and the ASSERT below catches a wait that ran
        // out.
        PollUntil([](const std::vector<inputEvent_t> &) { return Input().IsFocused(); });
        ASSERT_TRUE(Input().IsFocused());
        // Throws away what the focus change and the pointer move queued, so each test counts only
        // its own events.
        Drain();
    }
    void TearDown() override {
        // The grab follows bWantGrab only when polled, so it is released by one more poll while
        // the window still exists.
        Input().bWantGrab = false;
        Input().PollInput();
        InputPad::TearDown();
        window.ShutdownVideo();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (previousDisplay.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", previousDisplay.c_str(), 1);
        }
    }
    // ASSERT leaves only this helper, so the failure is recorded but the calling test carries on.
    void Xdo(const std::string &arguments) { ASSERT_EQ(0, display.Run("xdotool " + arguments)) << arguments; }

    // Declared before the window on purpose or not, the order counts: members are destroyed in
    // reverse, so the display outlasts the window shown on it.
    zanPrivateDisplay display;
    zanWindowSDL window;
    std::string windowID;
    std::string previousDisplay;
};

// Compares only the type and the first data value, so the position or controller slot of the
// matching event still has to be checked by the caller.
bool HasEvent(const std::vector<inputEvent_t> &events, int type, int data1) {
    for (const inputEvent_t &e : events) {
        if (e.type == type && e.data1 == data1) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(InputSDL, KeyboardTranslation) {
    struct Case {
        int keysym;
        int scancode;
        int code;
    };
    // The caps lock to keypad period block is the SDL scan code plus 199: caps lock is 57 and
    // gives 256, keypad period is 99 and gives 298. Elsewhere the character can decide: the
    // semicolon key gives 59 when it types a semicolon and 0 when it types a character with no
    // code.
    const Case cases[] = {
        // Letters and digits keep their character, on any key a layout puts them.
        {SDLK_a, SDL_SCANCODE_A, 97},
        {SDLK_z, SDL_SCANCODE_Z, 122},
        {SDLK_a, SDL_SCANCODE_Q, 97},
        {SDLK_0, SDL_SCANCODE_0, 48},
        {SDLK_9, SDL_SCANCODE_9, 57},
        // The key left of 1 is the console key whatever it types.
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 96},
        {SDLK_CARET, SDL_SCANCODE_GRAVE, 96},
        {0xB2, SDL_SCANCODE_GRAVE, 96},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
        {SDLK_TAB, SDL_SCANCODE_TAB, 9},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 39},
        {SDLK_COMMA, SDL_SCANCODE_COMMA, 44},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 45},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, 47},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 59},
        {SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, 60},
        {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 61},
        {SDLK_AT, SDL_SCANCODE_2, 64},
        {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 91},
        {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 92},
        {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 93},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 275},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 299},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 300},
        {SDLK_LALT, SDL_SCANCODE_LALT, 301},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 302},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 303},
        {SDLK_RALT, SDL_SCANCODE_RALT, 304},
        // By scan code: caps lock 256 to keypad period 298.
        {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 256},
        {SDLK_F1, SDL_SCANCODE_F1, 257},
        {SDLK_F12, SDL_SCANCODE_F12, 268},
        {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 269},
        {SDLK_PAUSE, SDL_SCANCODE_PAUSE, 271},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, 272},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 277},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 278},
        {SDLK_UP, SDL_SCANCODE_UP, 281},
        {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 282},
        {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 283},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 287},
        {SDLK_KP_1, SDL_SCANCODE_KP_1, 288},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 297},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 298},
        // The ISO keys, when they type no character of their own.
        {SDLK_UNKNOWN, SDL_SCANCODE_NONUSBACKSLASH, 305},
        {0xE4, SDL_SCANCODE_NONUSHASH, 306},
        // Keys the engine has no code for.
        {0xF6, SDL_SCANCODE_SEMICOLON, 0},
        {SDLK_F13, SDL_SCANCODE_F13, 0},
        {SDLK_LGUI, SDL_SCANCODE_LGUI, 0},
        {SDLK_KP_EQUALS, SDL_SCANCODE_KP_EQUALS, 0},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.code, Input().TranslateKeyboard(c.keysym, c.scancode))
            << "keysym " << c.keysym << " scancode " << c.scancode;
    }
}

TEST(InputSDL, MouseButtonTranslation) {
    // Codes 4 and 5 belong to the wheel notches, so SDL's extra buttons, which SDL numbers 4 and
    // 5, are moved to 6 and 7. A number outside the known buttons gives 0.
    const int expected[][2] = {{SDL_BUTTON_LEFT, 1},
                               {SDL_BUTTON_MIDDLE, 2},
                               {SDL_BUTTON_RIGHT, 3},
                               {SDL_BUTTON_X1, 6},
                               {SDL_BUTTON_X2, 7},
                               {0, 0},
                               {6, 0},
                               {-1, 0}};
    for (const auto &c : expected) {
        EXPECT_EQ(c[1], Input().TranslateMouse(c[0])) << c[0];
    }
}

TEST(InputSDL, StickRescaling) {
    struct Case {
        int x;
        int y;
        float deadzone;
        float threshold;
        float outX;
        float outY;
    };
    // The dead zone works on the length of the push, and what remains is stretched to the full
    // range. For 16384 that is (0.5000 - 0.2395) / 0.7605 = 0.3426. For -20000, 20000 the length
    // is 0.8632, rescaled to 0.8201, and each component gets 0.7071 of it, so 0.5799. For 12000
    // the result is about 0.167, which a threshold of 0.25 turns into 0.
    const Case cases[] = {
        {0, 0, 0.2395f, 0.25f, 0.0f, 0.0f},
        {-32768, 0, 0.2395f, 0.25f, -1.0f, 0.0f},
        {32767, 0, 0.2395f, 0.25f, 1.0f, 0.0f},
        {0, -32768, 0.2395f, 0.25f, 0.0f, -1.0f},
        {7000, 0, 0.2395f, 0.0f, 0.0f, 0.0f},       // inside the radial dead zone
        {12000, 0, 0.2395f, 0.25f, 0.0f, 0.0f},     // outside it, under the component threshold
        {16384, 0, 0.2395f, 0.0f, 0.3426f, 0.0f},   // rescaled from the dead zone's edge
        {32767, 32767, 0.2395f, 0.25f, 1.0f, 1.0f}, // a corner is clamped
        {-20000, 20000, 0.2395f, 0.25f, -0.5799f, 0.5799f},
        // A dead zone of all the travel (a stick held over when opened, without the cap)
        // must give nothing, never a division by zero.
        {32767, 0, 1.0f, 0.25f, 0.0f, 0.0f},
        {32767, 32767, 1.0f, 0.25f, 0.0f, 0.0f},
        {32767, 0, 16383.0f / 32767.0f, 0.25f, 1.0f, 0.0f},
    };
    for (const Case &c : cases) {
        // -9 lies outside the possible results, so an output that was never written fails the
        // comparison instead of passing as 0.
        float out[2] = {-9.0f, -9.0f};
        zanInputSDL::RescaleStick(c.x, c.y, c.deadzone, c.threshold, out);
        EXPECT_FALSE(std::isnan(out[0]) || std::isnan(out[1])) << c.x << "," << c.y;
        EXPECT_NEAR(c.outX, out[0], 0.001f) << c.x << "," << c.y << " dead zone " << c.deadzone;
        EXPECT_NEAR(c.outY, out[1], 0.001f) << c.x << "," << c.y << " dead zone " << c.deadzone;
    }
}

TEST(InputSDL, RingHoldsFourThousandEvents) {
    EXPECT_EQ(4096u, Input().GetRingSize());
}

TEST_F(InputPad, SticksPastTheDeadZoneSendAxes) {
    VirtualPad &pad = Attach("zan pad");
    InitQuietly();
    // The rest of the test reads events of slot 0, so the pad must have been given that slot.
    ASSERT_EQ(pad.instance, Input().GetControllerInstance(0));

    // The settings are applied on top of the defaults. The last four numbers are the expected
    // data1 to data4 in that order, and they matter only when sent is true.
    struct Case {
        const char *label;
        int lx, ly, rx, ry;
        std::vector<std::pair<zanCvar *, const char *>> settings;
        bool sent;
        int look, turn, move, strafe;
    };
    // With the left threshold at 0, a push of 16384 is rescaled by the dead zone 7849 / 32767 to
    // about 0.3425, which is 11224 of 32767. In the high threshold case 30000 is about 0.916 of
    // full travel before rescaling and less after it, so it cannot reach 0.95.
    const Case cases[] = {
        {"at rest", 0, 0, 0, 0, {}, false, 0, 0, 0, 0},
        {"within the dead zones", 7000, -7000, 8000, 8000, {}, false, 0, 0, 0, 0},
        {"under the left threshold", 12000, 0, 0, 0, {}, false, 0, 0, 0, 0},
        // Forward on the left stick: move, inverted by default.
        {"left stick forward", 0, -32768, 0, 0, {}, true, 0, 0, 32767, 0},
        {"left stick back", 0, 32767, 0, 0, {}, true, 0, 0, -32767, 0},
        {"left stick right", 32767, 0, 0, 0, {}, true, 0, 0, 0, 32767},
        {"right stick left", 0, 0, -32768, 0, {}, true, 0, -32767, 0, 0},
        {"right stick down", 0, 0, 0, 32767, {}, true, 32767, 0, 0, 0},
        {"move not inverted",
         0,
         -32768,
         0,
         0,
         {{&zanInput::cvarJoystick_YInvert, "0"}},
         true,
         0,
         0,
         -32767,
         0},
        {"turn inverted", 0, 0, 32767, 0, {{&zanInput::cvarJoystick_XInvert, "1"}}, true, 0, -32767, 0, 0},
        {"look and strafe inverted",
         32767,
         0,
         0,
         32767,
         {{&zanInput::cvarJoystick_LookInvert, "1"}, {&zanInput::cvarJoystick_StrafeInvert, "1"}},
         true,
         -32767,
         0,
         0,
         -32767},
        {"turn from the left stick",
         32767,
         0,
         0,
         0,
         {{&zanInput::cvarJoystick_XAxis, "0"}},
         true,
         0,
         32767,
         0,
         32767},
        {"axis number out of range",
         0,
         0,
         32767,
         0,
         {{&zanInput::cvarJoystick_XAxis, "4"}},
         false,
         0,
         0,
         0,
         0},
        {"no left threshold",
         16384,
         0,
         0,
         0,
         {{&zanInputSDL::cvarLeftAxisDeadzone, "0"}},
         true,
         0,
         0,
         0,
         11224},
        {"high right threshold",
         0,
         0,
         30000,
         0,
         {{&zanInputSDL::cvarRightAxisDeadzone, "0.95"}},
         false,
         0,
         0,
         0,
         0},
    };
    for (const Case &c : cases) {
        // Without this a setting from one case, such as an inverted axis, would carry over into
        // the next.
        ResetInputSettings();
        for (const auto &[cvar, value] : c.settings) {
            cvar->Set(value);
        }
        pad.Sticks(c.lx, c.ly, c.rx, c.ry);
        Input().PollInput();
        const std::vector<inputEvent_t> axes = OfType(Drain(), {IE_PADAXES});
        // Silence means no event at all. Several of these cases follow one that did send, so they
        // also show that a stick no longer counting does not produce a closing event full of
        // zeros.
        if (!c.sent) {
            EXPECT_TRUE(axes.empty()) << c.label << ": " << Describe(axes);
            continue;
        }
        ASSERT_EQ(1u, axes.size()) << c.label << ": " << Describe(axes);
        EXPECT_EQ(c.look, axes[0].data1) << c.label;
        EXPECT_EQ(c.turn, axes[0].data2) << c.label;
        EXPECT_EQ(c.move, axes[0].data3) << c.label;
        // A tolerance of 2 absorbs the rounding of the one partial push in the table. The other
        // values are full travel or zero.
        EXPECT_NEAR(c.strafe, axes[0].data4, 2) << c.label;
        EXPECT_EQ(0, axes[0].controller) << c.label;
        EXPECT_TRUE(Input().JoystickActive()) << c.label;
    }
}

TEST_F(InputPad, TriggersSendPressesAndReleases) {
    VirtualPad &pad = Attach("zan pad");
    InitQuietly();

    struct Step {
        const char *label;
        int left;
        int right;
        std::vector<std::pair<int, int>> events; // type, button
    };
    // The steps build on each other, since each expected list depends on where the previous step
    // left the triggers. Codes 15 and 16 follow directly after the fifteen ordinary buttons,
    // numbered 0 to 14. When both triggers change in one poll, the left one is reported first.
    const Step steps[] = {
        {"within the dead zones", 20, 30, {}},
        {"left pressed", 20000, 0, {{IE_PADDOWN, 15}}},
        {"left pressed further: another press", 32767, 0, {{IE_PADDOWN, 15}}},
        {"left held", 32767, 0, {}},
        {"left released", 0, 0, {{IE_PADUP, 15}}},
        {"right pressed", 0, 20000, {{IE_PADDOWN, 16}}},
        {"right pressed further: nothing", 0, 32767, {}},
        {"right released", 0, 0, {{IE_PADUP, 16}}},
        {"both at once", 32767, 32767, {{IE_PADDOWN, 15}, {IE_PADDOWN, 16}}},
        {"both released", 0, 0, {{IE_PADUP, 15}, {IE_PADUP, 16}}},
    };
    for (const Step &s : steps) {
        // Both triggers are moved before the single poll. A controller value of 20000 becomes the
        // raw value 7232, and 0 becomes -32768, the resting position.
        pad.SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, s.left);
        pad.SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, s.right);
        Input().PollInput();
        const std::vector<inputEvent_t> events = Drain();
        // Stops the test when the counts differ, so the loop below cannot index past the expected
        // list.
        ASSERT_EQ(s.events.size(), events.size()) << s.label << ": " << Describe(events);
        for (size_t i = 0; i < events.size(); i++) {
            EXPECT_EQ(s.events[i].first, events[i].type) << s.label;
            EXPECT_EQ(s.events[i].second, events[i].data1) << s.label;
            EXPECT_EQ(0, events[i].controller) << s.label;
        }
    }
}

TEST_F(InputPad, CalibrationLeavesAStickHeldAtStartUsable) {
    VirtualPad &pad = Attach("zan pad");
    // Held fully over while the pad is opened.
    pad.Sticks(32767, 0, 0, 3000);
    InitQuietly();
    // The held stick would set its resting value as the dead zone and leave no travel. The cap
    // keeps part of the range, and it applies per axis: the left y axis, which was at 0, keeps its
    // default.
    EXPECT_EQ(zanInputSDL::maxCalibratedDeadzone, zanInputSDL::deadzones[0]);
    EXPECT_EQ(7849, zanInputSDL::deadzones[1]);
    EXPECT_EQ(8689, zanInputSDL::deadzones[3]); // a resting value below the default changes nothing

    // Still a stick: a full push gives the full value.
    Input().PollInput();
    std::vector<inputEvent_t> axes = OfType(Drain(), {IE_PADAXES});
    ASSERT_EQ(1u, axes.size()) << Describe(axes);
    EXPECT_EQ(32767, axes[0].data4);
    // Half way is inside the raised dead zone.
    pad.Sticks(16000, 0, 0, 0);
    // With the default dead zone, 16000 would be rescaled to about 0.33 and pass the 0.25
    // threshold, so the silence here comes from the raised dead zone.
    Input().PollInput();
    EXPECT_TRUE(OfType(Drain(), {IE_PADAXES}).empty());
}

TEST_F(InputPad, GamepadSettingChoosesThePlayerOneController) {
    VirtualPad &one = Attach("zan pad one");
    VirtualPad &two = Attach("zan pad two");

    struct Case {
        const char *setting;
        SDL_JoystickID expected;
        const char *storedAfter;
    };
    // A name that is not found falls back to the first controller, and the setting is then
    // overwritten with the name actually chosen. The dash is kept as it is and chooses none.
    const Case cases[] = {
        {"", one.instance, "zan pad one"},
        {"zan pad two", two.instance, "zan pad two"},
        {"ZAN PAD TWO", one.instance, "zan pad one"}, // names match exactly
        {"not attached", one.instance, "zan pad one"},
        {"-", -1, "-"},
    };
    for (const Case &c : cases) {
        zanInputSDL::cvarGamepad.Set(c.setting);
        // The setting is read while starting up, so it is set before Init, and the Shutdown at the
        // end of each round frees the slot for the next choice.
        InitQuietly();
        EXPECT_EQ(c.expected, Input().GetControllerInstance(0)) << c.setting;
        EXPECT_STREQ(c.storedAfter, zanInputSDL::cvarGamepad.GetValue()) << c.setting;
        Input().Shutdown();
    }

    // "-" leaves player one without a controller: a pushed stick sends nothing.
    zanInputSDL::cvarGamepad.Set("-");
    InitQuietly();
    one.Sticks(32767, 0, 0, 0);
    two.Sticks(32767, 0, 0, 0);
    Input().PollInput();
    // Both sticks are held over, so an empty queue shows that neither controller feeds any slot.
    EXPECT_TRUE(Drain().empty());

    // Another player's slot takes a controller no slot holds, and its events carry that slot.
    Input().SetController(2, 0);
    // Slot 2 asks first and gets the first free pad, slot 1 gets the other, and slot 3 finds none
    // left and stays at -1.
    EXPECT_EQ(one.instance, Input().GetControllerInstance(2));
    Input().SetController(1, 0);
    EXPECT_EQ(two.instance, Input().GetControllerInstance(1));
    Input().SetController(3, 0);
    EXPECT_EQ(-1, Input().GetControllerInstance(3));
    Input().PollInput();
    const std::vector<inputEvent_t> axes = OfType(Drain(), {IE_PADAXES});
    ASSERT_EQ(2u, axes.size()) << Describe(axes);
    // The sticks are still held from before, so one poll gives one event for each of the two pads.
    // They come in slot order, although slot 2 was filled first.
    EXPECT_EQ(1, axes[0].controller);
    EXPECT_EQ(2, axes[1].controller);

    Input().CloseJoystickDevice(2);
    EXPECT_EQ(-1, Input().GetControllerInstance(2));
}

TEST_F(InputPad, ListJoysticks) {
    {
        // Before the controller subsystem is started there is nothing to list.
        PrintCapture printed;
        // SDL's subsystems are already running from SetUp. What has not happened yet is
        // Input().Init, and the command has to cope with that.
        zan::cCommands->Execute("listjoysticks");
        EXPECT_TRUE(printed.Has(zanColor::yellow, "No Joysticks\n")) << printed.Text();
    }
    Attach("zan pad");
    Attach("zan plain stick", SDL_JOYSTICK_TYPE_UNKNOWN);
    {
        PrintCapture printed;
        Input().Init();
        EXPECT_TRUE(printed.Has(zanColor::white, "Input Initialized\n")) << printed.Text();
    }
    EXPECT_TRUE(Input().bJoystickInit);
    // The plain stick is counted and keeps its index although it is not usable as a gamepad, so
    // indices here run over all joysticks and not just the valid ones.
    EXPECT_EQ(2, Input().GetNumberOfJoysticks());
    EXPECT_TRUE(Input().IsValidGamepad(0));
    EXPECT_FALSE(Input().IsValidGamepad(1));
    EXPECT_STREQ("zan pad", Input().GetJoystickName(0));

    PrintCapture printed;
    zan::cCommands->Execute("listjoysticks");
    // Exactly one line for each device, with its index first and the colour showing whether it can
    // be used as a gamepad.
    ASSERT_EQ(2u, printed.Texts().size()) << printed.Text();
    EXPECT_TRUE(printed.Has(zanColor::green, "0   (valid)    zan pad\n")) << printed.Text();
    EXPECT_TRUE(printed.Has(zanColor::red, "1 (invalid)    zan plain stick\n")) << printed.Text();
}

TEST_F(InputPad, NoJoySettingLeavesControllersAlone) {
    Attach("zan pad");
    // Has to be set before Init, which decides there whether to look for controllers.
    zanInputSDL::cvarNoJoy.Set("1");
    PrintCapture printed;
    Input().Init();
    // Compares the whole output, so any extra line about controllers would fail the test. The
    // count below is 0 even though a pad is attached to SDL.
    EXPECT_EQ("Input Initialized\n", printed.Text());
    EXPECT_FALSE(Input().bJoystickInit);
    EXPECT_EQ(0, Input().GetNumberOfJoysticks());
    EXPECT_EQ(-1, Input().GetControllerInstance(0));
}

TEST_F(InputPad, ControllerMappingsComeFromThePackages) {
    VirtualPad &stick = Attach("zan plain stick", SDL_JOYSTICK_TYPE_UNKNOWN);
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(stick.device), guid, sizeof(guid));
    // The test proves something only if SDL has no mapping for this stick beforehand.
    ASSERT_FALSE(SDL_IsGameController(stick.device));

    // A loose file in developer mode: a mapping written here for this stick.
    zanTestFolder base;
    // The mapping line starts with the GUID of this very stick and uses just the two buttons and
    // two axes it has. SDL applies it only on the platform it names.
    base.Write("gameControllerDB.txt", std::string("# test mapping\n") + guid +
                                           ",zan mapped stick,a:b0,b:b1,leftx:a0,lefty:a1,platform:Linux,\n");
    zan::cvarBasePath.Set(base.Path().c_str());
    zan::cvarDeveloper.Set("1");

    struct Case {
        const char *environment;
        bool mapped;
    };
    // SDL keeps a mapping once added, so the case that must not read the file comes first.
    const Case cases[] = {{"03000000000000000000000000000001,zan other pad,a:b0,platform:Linux,", false},
                          {"", true}};
    for (const Case &c : cases) {
        // Init decides from this variable whether the mapping file is used. While it names a
        // mapping for another pad, the file is left alone and the stick stays unmapped.
        setenv("SDL_GAMECONTROLLERCONFIG", c.environment, 1);
        InitQuietly();
        EXPECT_EQ(c.mapped, Input().IsValidGamepad(stick.device)) << '"' << c.environment << '"';
        if (c.mapped) {
            // The name now comes from the mapping line and no longer from the device, which calls
            // itself zan plain stick.
            EXPECT_STREQ("zan mapped stick", Input().GetJoystickName(stick.device));
            EXPECT_EQ(stick.instance, Input().GetControllerInstance(0));
        }
        Input().Shutdown();
    }
    // The environment, the base path and the developer setting belong to the whole process and the
    // fixture does not restore them, so the test puts them back.
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    zan::cvarDeveloper.Set("0");
    zan::cvarBasePath.Set("");
}

TEST_F(InputWindow, KeysPressedInTheWindowBecomeKeyEvents) {
    struct Case {
        const char *key;
        int code;
    };
    const Case cases[] = {
        {"a", 97},           {"0", 48},        {"grave", 96},      {"F1", 257},
        {"F12", 268},        {"Shift_R", 303}, {"Control_L", 299}, {"KP_Enter", 287},
        {"Num_Lock", 282},   {"BackSpace", 8}, {"Return", 13},     {"Escape", 27},
        {"bracketleft", 91}, {"Delete", 275},  {"Up", 281},        {"minus", 45},
    };
    for (const Case &c : cases) {
        Xdo(std::string("key ") + c.key);
        // The release is the last event a key produces, so waiting for it means that the press has
        // been gathered too.
        const std::vector<inputEvent_t> events = OfType(
            PollUntil([&](const std::vector<inputEvent_t> &got) { return HasEvent(got, IE_KEYUP, c.code); }),
            {IE_KEYDOWN, IE_KEYUP});
        std::vector<inputEvent_t> own;
        for (const inputEvent_t &e : events) {
            // Only events with the code under test are counted, so a stray event of another key
            // does not upset the count of two.
            if (e.data1 == c.code) {
                own.push_back(e);
            }
        }
        ASSERT_EQ(2u, own.size()) << c.key << ": " << Describe(events);
        EXPECT_EQ(IE_KEYDOWN, own[0].type) << c.key;
        EXPECT_EQ(IE_KEYUP, own[1].type) << c.key;
        // Keys belong to no controller slot.
        EXPECT_EQ(-1, own[0].controller) << c.key;
    }
}

TEST_F(InputWindow, HeldKeyGivesOnePressAndOneRelease) {
    // Holding the key for 0.8 seconds gives the X server time to start repeating it, if it does
    // so.
    Xdo("keydown b sleep 0.8 keyup b");
    const std::vector<inputEvent_t> events =
        OfType(PollUntil([](const std::vector<inputEvent_t> &got) { return HasEvent(got, IE_KEYUP, 'b'); }),
               {IE_KEYDOWN, IE_KEYUP});
    ASSERT_EQ(2u, events.size()) << Describe(events);
    EXPECT_EQ(IE_KEYDOWN, events[0].type);
    EXPECT_EQ(IE_KEYUP, events[1].type);

    // The platform's repeats, whatever the server's repeat setting was, are dropped.
    SDL_Event repeat = {};
    // Built by hand so that a repeat is certain to arrive. It is a press like any other except for
    // the repeat flag, so an empty queue shows that the flag alone gets it dropped.
    repeat.type = SDL_KEYDOWN;
    repeat.key.windowID = SDL_GetWindowID(window.SDLWindow());
    repeat.key.repeat = 1;
    repeat.key.keysym.sym = SDLK_b;
    repeat.key.keysym.scancode = SDL_SCANCODE_B;
    SDL_PushEvent(&repeat);
    Input().PollInput();
    EXPECT_TRUE(Drain().empty());
}

// A quit signal becomes the platform's quit as soon as the events are looked at, before the next
// poll, and looking takes no event: the key pressed before it still reaches that poll.
TEST_F(InputWindow, AQuitIsSeenAheadOfThePollWithoutTakingAnyEvent) {
    EXPECT_FALSE(Input().QuitPending());
    SDL_Event press = {};
    press.type = SDL_KEYDOWN;
    press.key.windowID = SDL_GetWindowID(window.SDLWindow());
    press.key.keysym.sym = SDLK_c;
    press.key.keysym.scancode = SDL_SCANCODE_C;
    SDL_PushEvent(&press);
    // raise returns only after the signal handler has run, so the check on the next line needs no
    // waiting.
    raise(SIGTERM);
    EXPECT_TRUE(Input().QuitPending());
    EXPECT_TRUE(Input().QuitPending()) << "the quit stays for the poll";
    // The poll would end the program on it.
    SDL_FlushEvent(SDL_QUIT);
    EXPECT_FALSE(Input().QuitPending());
    Input().PollInput();
    const std::vector<inputEvent_t> events = OfType(Drain(), {IE_KEYDOWN});
    // The hand-made press was queued before the quit and has survived three looks at the queue and
    // the removal of the quit.
    ASSERT_EQ(1u, events.size()) << Describe(events);
    EXPECT_EQ('c', events[0].data1);
}

TEST_F(InputWindow, TypedTextCarriesOnlyItsOwnBytes) {
    Input().TextEnable(true);
    EXPECT_TRUE(Input().IsTextEnabled());
    Xdo("type --delay 20 q");
    std::vector<inputEvent_t> chars =
        OfType(PollUntil([](const std::vector<inputEvent_t> &got) { return HasEvent(got, IE_CHAR, 'q'); }),
               {IE_CHAR});
    // Text comes as IE_CHAR events, separate from the key events for the same stroke, which OfType
    // filters out here.
    ASSERT_EQ(1u, chars.size()) << Describe(chars);
    EXPECT_EQ('q', chars[0].data1);

    // SDL leaves stale bytes after the terminator; only the text's own may count.
    struct Case {
        const char *text;
        size_t length; // bytes copied into the event, stale ones included
        int data1;
    };
    // The bytes are packed with the first one lowest: e2 82 ac becomes 0xAC82E2. The longer text
    // ab plus that character keeps 61 62 e2 82, giving 0x82E26261, which has the top bit set and
    // so needs the cast to a negative int. Text with no bytes still yields one event, with the
    // value 0.
    const Case cases[] = {
        {"a\0\x7f\x7f\x7f", 5, 97},
        {"\xe2\x82\xac\0\x55", 5, 0xAC82E2},                  // one three-byte character
        {"ab\xe2\x82\xac", 5, static_cast<int>(0x82E26261u)}, // the first four bytes only
        {"\0zzz", 4, 0},
    };
    for (const Case &c : cases) {
        SDL_Event text = {};
        text.type = SDL_TEXTINPUT;
        text.text.windowID = SDL_GetWindowID(window.SDLWindow());
        // Fills the buffer with a non-zero byte first, so a reader running past the terminator
        // picks up 0x5A or the stale bytes of the case and gives a wrong value.
        memset(text.text.text, 0x5A, sizeof(text.text.text));
        memcpy(text.text.text, c.text, c.length);
        // The fill has overwritten the end of the buffer, so a terminator is put back to keep it a
        // valid string.
        text.text.text[sizeof(text.text.text) - 1] = '\0';
        SDL_PushEvent(&text);
        Input().PollInput();
        chars = OfType(Drain(), {IE_CHAR});
        ASSERT_EQ(1u, chars.size()) << Describe(chars);
        EXPECT_EQ(c.data1, chars[0].data1) << std::hex << chars[0].data1;
    }
    Input().TextEnable(false);
    EXPECT_FALSE(Input().IsTextEnabled());
}

TEST_F(InputWindow, MouseButtonsAndTheWheel) {
    struct Case {
        int xButton;
        int button;
        bool released;
    };
    // X numbers the wheel notches 4 and 5 and the side buttons 8 and 9. The notches keep their
    // numbers, while the side buttons arrive as 6 and 7.
    const Case cases[] = {
        {1, 1, true},
        {2, 2, true},
        {3, 3, true},
        {8, 6, true},
        {9, 7, true},
        // A wheel notch is a press without a release.
        {4, 4, false},
        {5, 5, false},
    };
    for (const Case &c : cases) {
        Xdo("click " + std::to_string(c.xButton));
        const std::vector<inputEvent_t> events =
            OfType(PollUntil([&](const std::vector<inputEvent_t> &got) {
                       // Waits for the last event expected: the release for a button, the press
                       // for a wheel notch.
                       return HasEvent(got, c.released ? IE_MOUSEUP : IE_MOUSEDOWN, c.button);
                   }),
                   {IE_MOUSEDOWN, IE_MOUSEUP});
        // Goes on polling for a moment after the expected event, so a release wrongly sent after a
        // wheel notch, or a doubled event, is still counted.
        const std::vector<inputEvent_t> late = OfType(PollFor(100), {IE_MOUSEDOWN, IE_MOUSEUP});
        ASSERT_EQ(c.released ? 2u : 1u, events.size() + late.size())
            << "X button " << c.xButton << ": " << Describe(events) << Describe(late);
        EXPECT_EQ(IE_MOUSEDOWN, events[0].type);
        EXPECT_EQ(c.button, events[0].data1);
        // The pointer has not moved since SetUp placed it, so each event must carry that window
        // position.
        EXPECT_EQ(30, events[0].data2) << "pointer x, X button " << c.xButton;
        EXPECT_EQ(40, events[0].data3) << "pointer y, X button " << c.xButton;
        if (c.released) {
            EXPECT_EQ(IE_MOUSEUP, events[1].type);
            EXPECT_EQ(c.button, events[1].data1);
        }
        EXPECT_FALSE(Input().JoystickActive());
    }

    // Sideways scrolls are no wheel notches.
    Xdo("click 6 click 7");
    // X reports sideways scrolling as buttons 6 and 7, the same numbers the engine uses for the
    // side buttons, so these clicks must not pass through as such.
    EXPECT_TRUE(OfType(PollFor(300), {IE_MOUSEDOWN, IE_MOUSEUP}).empty());
}

TEST_F(InputWindow, GrabDropsTheFirstMotionThenSendsRelativeMotion) {
    EXPECT_FALSE(Input().IsGrabbed());
    // Motion made before the grab must not reach the game as the player's first turn.
    Xdo("mousemove_relative --sync 25 0");
    Input().bWantGrab = true;
    // The wish for a grab takes effect in the poll. The earlier move of 25 is waiting at that
    // point, and the empty list below shows that it was thrown away.
    Input().PollInput();
    EXPECT_TRUE(Input().IsGrabbed());
    EXPECT_TRUE(SDL_GetRelativeMouseMode());
    EXPECT_TRUE(OfType(Drain(), {IE_MOUSEMOTION}).empty());

    // No --sync: in relative mode SDL keeps the pointer where it was.
    Xdo("mousemove_relative 10 5");
    int dx = 0;
    int dy = 0;
    PollUntil([&](const std::vector<inputEvent_t> &got) {
        // The callback is given all events gathered so far each time, so the sums start again from
        // zero. Adding to the old sums would count the same motion repeatedly.
        dx = 0;
        dy = 0;
        for (const inputEvent_t &e : OfType(got, {IE_MOUSEMOTION})) {
            dx += e.data1;
            dy += e.data2;
        }
        return dx >= 10 && dy >= 5;
    });
    // The sums are compared because the motion may arrive split over several events.
    EXPECT_EQ(10, dx);
    EXPECT_EQ(5, dy);
    EXPECT_TRUE(OfType(PollFor(100), {IE_MOUSEMOTION}).empty()) << "no motion, no event";

    Input().bWantGrab = false;
    Input().PollInput();
    EXPECT_FALSE(Input().IsGrabbed());
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
}

TEST_F(InputWindow, UnfocusedWindowQueuesOnlyText) {
    VirtualPad &pad = Attach("zan pad");
    InitQuietly();
    // Hiding the window takes the focus away, and the polls that follow let the input code notice
    // it. The hidden window still exists, so its id stays valid for the events below.
    SDL_HideWindow(window.SDLWindow());
    PollFor(100);
    ASSERT_FALSE(Input().IsFocused());

    const Uint32 id = SDL_GetWindowID(window.SDLWindow());
    SDL_Event events[6] = {};
    events[0].type = SDL_KEYDOWN;
    events[0].key.windowID = id;
    events[0].key.keysym.sym = SDLK_a;
    events[0].key.keysym.scancode = SDL_SCANCODE_A;
    // Copies the finished press and changes only its type, so the release names the same key and
    // window.
    events[1] = events[0];
    events[1].type = SDL_KEYUP;
    events[2].type = SDL_MOUSEBUTTONDOWN;
    events[2].button.windowID = id;
    events[2].button.button = SDL_BUTTON_LEFT;
    events[3].type = SDL_MOUSEWHEEL;
    events[3].wheel.windowID = id;
    events[3].wheel.y = 1;
    events[4].type = SDL_CONTROLLERBUTTONDOWN;
    // Names a controller that does hold a slot, so the missing focus is the reason that its button
    // press is dropped.
    events[4].cbutton.which = pad.instance;
    events[4].cbutton.button = SDL_CONTROLLER_BUTTON_A;
    events[5].type = SDL_TEXTINPUT;
    events[5].text.windowID = id;
    strcpy(events[5].text.text, "x");
    for (SDL_Event &event : events) {
        SDL_PushEvent(&event);
    }
    Input().PollInput();
    const std::vector<inputEvent_t> got = Drain();
    // Six events go in and only the typed text comes out.
    ASSERT_EQ(1u, got.size()) << Describe(got);
    EXPECT_EQ(IE_CHAR, got[0].type);
    EXPECT_EQ('x', got[0].data1);
}

TEST_F(InputWindow, ControllerButtonsReachTheirPlayerSlot) {
    VirtualPad &one = Attach("zan pad one");
    VirtualPad &two = Attach("zan pad two");
    InitQuietly();
    // Slot 0 took the first pad during Init, so slot 1 receives the second. The ASSERTs confirm
    // this, because the expected slots in the table depend on it.
    Input().SetController(1, 0);
    ASSERT_EQ(one.instance, Input().GetControllerInstance(0));
    ASSERT_EQ(two.instance, Input().GetControllerInstance(1));

    struct Case {
        VirtualPad *pad;
        int button;
        int slot;
    };
    const Case cases[] = {{&one, SDL_CONTROLLER_BUTTON_A, 0},
                          {&one, SDL_CONTROLLER_BUTTON_START, 0},
                          {&two, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1},
                          {&two, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1}};
    for (const Case &c : cases) {
        c.pad->SetButton(c.button, true);
        // The press is waited for before the button is let go, so that the two cannot merge into
        // no change at all.
        std::vector<inputEvent_t> got = PollUntil(
            [&](const std::vector<inputEvent_t> &events) { return HasEvent(events, IE_PADDOWN, c.button); });
        c.pad->SetButton(c.button, false);
        std::vector<inputEvent_t> up = PollUntil(
            [&](const std::vector<inputEvent_t> &events) { return HasEvent(events, IE_PADUP, c.button); });
        // Joins both waits in order, so the count of two also catches an extra press or release
        // seen during either of them.
        got.insert(got.end(), up.begin(), up.end());
        got = OfType(got, {IE_PADDOWN, IE_PADUP});
        ASSERT_EQ(2u, got.size()) << "button " << c.button << ": " << Describe(got);
        EXPECT_EQ(IE_PADDOWN, got[0].type);
        EXPECT_EQ(IE_PADUP, got[1].type);
        // Controller buttons keep SDL's own number, unlike mouse buttons and most of the special
        // keys.
        EXPECT_EQ(c.button, got[0].data1);
        EXPECT_EQ(c.slot, got[0].controller);
        EXPECT_EQ(c.slot, got[1].controller);
        EXPECT_TRUE(Input().JoystickActive());
    }

    // A click hands the pointer back to the mouse.
    Xdo("click 1");
    // Waits for the release so that the whole click has been handled before the flag is checked.
    PollUntil([](const std::vector<inputEvent_t> &events) { return HasEvent(events, IE_MOUSEUP, 1); });
    EXPECT_FALSE(Input().JoystickActive());
}

TEST_F(InputWindow, StickDrivesThePointerWhileTheCursorIsShown) {
    VirtualPad &pad = Attach("zan pad");
    InitQuietly();
    // The stick moves the pointer only while the session shows a cursor, so this has to be set
    // before the polls below.
    zan::cSession->SetCursorShown(true);
    Xdo("mousemove --sync --window " + windowID + " 30 40"); // start-up centred it
    Input().PollInput();
    // ASSERT, because the final position of 35 is this starting point plus five steps.
    ASSERT_EQ(30, Input().mouseX);
    ASSERT_EQ(40, Input().mouseY);

    // Right stick fully right for five tics: the pointer moves one window unit a tic (the
    // window is smaller than 640 x 480, and the speed-up starts after ten tics).
    pad.Sticks(0, 0, 32767, 0);
    for (int tic = 0; tic < 5; tic++) {
        // Each poll counts as one tic and moves the pointer by one, so five of them take x from 30
        // to 35.
        Input().PollInput();
    }
    pad.Sticks(0, 0, 0, 0);
    // With the stick back at rest this poll adds no axis event, which keeps the count below at
    // five.
    Input().PollInput();
    EXPECT_EQ(5u, OfType(Drain(), {IE_PADAXES}).size());

    // The next real motion ends the emulated pointer and puts the real one where it was.
    Xdo("mousemove_relative --sync 0 1");
    PollFor(200);
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    // The real pointer was still at 30, 40 while the stick moved the emulated one. It is now at
    // 35, and y is 40 and not 41, so the motion that ended the emulation is not added to the
    // position.
    EXPECT_EQ(35, x);
    EXPECT_EQ(40, y);
    EXPECT_EQ(35, Input().mouseX);
    // The session is shared by all tests, so the cursor is hidden again for those that follow.
    zan::cSession->SetCursorShown(false);
}
