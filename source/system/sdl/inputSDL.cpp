/*
 * Turns SDL's keyboard, mouse, text and game controller input into the engine's own events. A poll
 * first settles focus and grab, then drains SDL's event queue through GetEvent, then reads the
 * mouse and every controller slot, since these look at the state the earlier steps left. Keys,
 * buttons, text and the wheel come from the queue, while pointer motion, sticks and triggers are
 * sampled once per poll, and all of them leave through PostEvent. Sticks can also drive an
 * emulated pointer while the session shows its cursor, and real mouse motion takes the pointer
 * back. Controllers need Init to have started SDL's joystick subsystem; until then the controller
 * methods answer with nothing or return at once.
 */
#include "system/sdl/inputSDL.h"

#include "core/cmd.h"
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "core/session.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "math/color.h"
#include "system/sdl/windowSDL.h"
#include "system/system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Both tables are indexed by SDL_GameControllerAxis: left x and y, right x and y, then the left
// and right triggers, in raw axis units. Calibrate raises the working copy below, which all
// players share.
const int16_t zanInputSDL::defaultDeadzones[6] = {7849, 7849, 8689, 8689, 30, 30};
int16_t zanInputSDL::deadzones[6] = {7849, 7849, 8689, 8689, 30, 30};

zanCvar zanInputSDL::cvarProfileJoyButtons("in_profilejoybuttons", CVF_BOOL, "0",
                                           "Display joystick button ID in console when pressed");
zanCvar zanInputSDL::cvarNoJoy("in_nojoy", CVF_BOOL | CVF_CONFIG, "0", "Disables joystick activation");
zanCvar zanInputSDL::cvarGamepad(
    "in_gamepad", CVF_STRING | CVF_CONFIG, "",
    "SDL GameController device name (use \"-\" to prevent assignment for local player 1)");
// The stick thresholds work on the value RescaleStick has already rescaled, as a fraction of full
// travel. They come on top of the raw dead zones above and do not replace them.
zanCvar zanInputSDL::cvarLeftAxisDeadzone("in_laxisdeadzone", CVF_FLOAT | CVF_CONFIG, "0.25", 0.0f, 1.0f,
                                          "Sets dead zone threshold for left axis");
zanCvar zanInputSDL::cvarRightAxisDeadzone("in_raxisdeadzone", CVF_FLOAT | CVF_CONFIG, "0.25", 0.0f, 1.0f,
                                           "Sets dead zone threshold for right axis");

namespace {

zanInputSDL inputSystem;

// The window the input follows is the game's one window; before it exists (and after it is
// gone) the input sees no focus and grabs nothing.
uint32_t WindowFlags() {
    const zanWindowSDL *window = zanWindowSDL::Current();
    return window != nullptr ? window->GetWindowFlags() : 0;
}

SDL_Window *GameWindow() {
    const zanWindowSDL *window = zanWindowSDL::Current();
    return window != nullptr ? window->SDLWindow() : nullptr;
}

void SetWindowGrab(bool grab) {
    zanWindowSDL *window = zanWindowSDL::Current();
    if (window != nullptr) {
        window->SetWindowGrab(grab);
    }
}

void WarpMouseToCenter() {
    zanWindowSDL *window = zanWindowSDL::Current();
    if (window != nullptr) {
        window->WarpMouseToCenter();
    }
}

// Lists devices by SDL's device index. Those marked valid are the ones SDL has a controller
// mapping for, and ActivateJoystickDevice picks only among these.
void FCmd_listjoysticks() {
    const int count = zan::cInput->GetNumberOfJoysticks();
    if (count <= 0) {
        zan::cLog->CPrintf(zanColor::yellow, "No Joysticks\n");
        return;
    }
    for (int i = 0; i < count; i++) {
        // A device that is not a game controller has no controller name; its joystick name
        // stands in, so "%s" is never handed a null.
        const char *name = zan::cInput->GetJoystickName(i);
        if (name == nullptr) {
            name = SDL_JoystickNameForIndex(i);
        }
        if (name == nullptr) {
            name = "";
        }
        if (zan::cInput->IsValidGamepad(i)) {
            zan::cLog->CPrintf(zanColor::green, "%d   (valid)    %s\n", i, name);
        } else {
            zan::cLog->CPrintf(zanColor::red, "%d (invalid)    %s\n", i, name);
        }
    }
}

zanCommandItem cmd_listjoysticks("listjoysticks", FCmd_listjoysticks);

} // namespace

zanInputSDL &zanInputSDL::Get() {
    return inputSystem;
}

// The one instance is a namespace-scope object, so this runs during static initialization, before
// Init. Work that needs SDL or the log belongs in Init.
zanInputSDL::zanInputSDL() {
    AllocateRing(ringEvents);
}

//
// Keyboard and modifiers
//

bool zanInputSDL::IsShiftDown(int) {
    return (SDL_GetModState() & KMOD_SHIFT) != 0;
}

// The GUI modifier (Command on a Mac, the Windows key elsewhere) counts as Ctrl.
bool zanInputSDL::IsCtrlDown(int) {
    return (SDL_GetModState() & (KMOD_CTRL | KMOD_GUI)) != 0;
}

bool zanInputSDL::IsAltDown(int) {
    return (SDL_GetModState() & KMOD_ALT) != 0;
}

bool zanInputSDL::CapslockOn() {
    return (SDL_GetModState() & KMOD_CAPS) != 0;
}

bool zanInputSDL::NumlockOn() {
    return (SDL_GetModState() & KMOD_NUM) != 0;
}

// Gives the engine's key number: the character itself for digits, lower-case letters and the
// punctuation ranges below, numbers from 256 up for the other known keys, and 0 for a key with no
// number. The order of the tests matters, as the first match wins: the layout's symbol decides for
// letters and digits, the physical position for the console key and the block of function,
// navigation and keypad keys.
int zanInputSDL::TranslateKeyboard(int keysym, int scancode) {
    if ((keysym >= '0' && keysym <= '9') || (keysym >= 'a' && keysym <= 'z')) {
        return keysym;
    }
    // The console key must open the console on every layout, whatever symbol it types there.
    if (scancode == SDL_SCANCODE_GRAVE) {
        return '`';
    }
    if (keysym == SDLK_BACKSPACE || keysym == SDLK_TAB || keysym == SDLK_RETURN || keysym == SDLK_ESCAPE ||
        (keysym >= 32 && keysym <= 47) || (keysym >= 58 && keysym <= 64) || (keysym >= 91 && keysym <= 96)) {
        return keysym;
    }
    // These keys are told by symbol. Delete gets the same 275 that its usual scancode, 76, would
    // get from the sum below, and the modifiers follow on from the end of that block.
    switch (keysym) {
    case SDLK_DELETE:
        return 275;
    case SDLK_LCTRL:
        return 299;
    case SDLK_LSHIFT:
        return 300;
    case SDLK_LALT:
        return 301;
    case SDLK_RCTRL:
        return 302;
    case SDLK_RSHIFT:
        return 303;
    case SDLK_RALT:
        return 304;
    default:
        break;
    }
    // SDL numbers this block from 57 (Caps Lock) to 99 (keypad period), so the results run from
    // 256 to 298: F1, scancode 58, becomes 257. The numbers 299 to 306 used around it start just
    // after, so a change to the offset or the range must keep the two apart.
    if (scancode >= SDL_SCANCODE_CAPSLOCK && scancode <= SDL_SCANCODE_KP_PERIOD) {
        return scancode + 199;
    }
    if (scancode == SDL_SCANCODE_NONUSBACKSLASH) {
        return 305;
    }
    if (scancode == SDL_SCANCODE_NONUSHASH) {
        return 306;
    }
    return 0;
}

// Numbers 4 and 5 are left out because GetEvent uses them for the wheel's two directions; the side
// buttons therefore start at 6. An unknown button gives 0.
int zanInputSDL::TranslateMouse(int button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_RIGHT:
        return 3;
    case SDL_BUTTON_X1:
        return 6;
    case SDL_BUTTON_X2:
        return 7;
    default:
        return 0;
    }
}

bool zanInputSDL::IsTextEnabled() {
    return SDL_IsTextInputActive() == SDL_TRUE;
}

void zanInputSDL::TextEnable(bool enable) {
    if (enable) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

//
// Focus, grab and the pointer
//

void zanInputSDL::UpdateFocus() {
    SDL_PumpEvents();
    const uint32_t flags = WindowFlags();
    const bool visible = (flags & SDL_WINDOW_SHOWN) != 0 && (flags & SDL_WINDOW_MINIMIZED) == 0;
    const bool hasFocus = (flags & (SDL_WINDOW_INPUT_FOCUS | SDL_WINDOW_MOUSE_FOCUS)) != 0;
    bFocused = visible && hasFocus && !FocusHeldElsewhere();
    NotifyFocus(bFocused);
}

// Brings the grab in line with bFocused and bWantGrab, and acts only when the answer changes, so
// it can be called on each poll and window event without warping the pointer again. It relies on
// bFocused being current, which is why UpdateFocus is called before it.
void zanInputSDL::UpdateGrab() {
    if (bFocused && bWantGrab) {
        if (!bGrabbed) {
            ActivateMouse();
            // The motion gathered while the pointer was free (and the warp) is not the player's.
            bSkipMotion = true;
        }
        bGrabbed = true;
    } else {
        if (bGrabbed) {
            DeactivateMouse();
        }
        bGrabbed = false;
    }
}

void zanInputSDL::ActivateMouse() {
    SDL_SetRelativeMouseMode(SDL_TRUE);
    SetWindowGrab(true);
}

// Relative mode is switched off before the pointer is centred. When the grab ends through a loss
// of focus, CenterMouse returns at once and the pointer stays where the user took it.
void zanInputSDL::DeactivateMouse() {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SetWindowGrab(false);
    CenterMouse();
}

void zanInputSDL::CenterMouse() {
    if (!bFocused) {
        return;
    }
    // The warp itself can count as motion. Pumping brings it in, and reading the relative state
    // with null arguments resets SDL's accumulated motion, so the next reader does not see it.
    WarpMouseToCenter();
    SDL_PumpEvents();
    SDL_GetRelativeMouseState(nullptr, nullptr);
}

//
// Start-up and shutdown
//

void zanInputSDL::Init() {
    SDL_PumpEvents();
    CenterMouse();
    if (!cvarNoJoy.GetBool()) {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
            zan::cLog->Warning("Joystick not supported on this machine\n");
        } else {
            bJoystickInit = true;
            // SDL reads this environment variable itself when the controller subsystem starts. The
            // mappings from the game's data are loaded only when the user has not supplied any,
            // and before the first controller is opened, so that a device known only from the file
            // can be picked.
            const char *mappings = getenv("SDL_GAMECONTROLLERCONFIG");
            if (mappings == nullptr || mappings[0] == '\0') {
                LoadControllerMappings();
            }
            ActivateJoystickDevice(0);
        }
    }
    zan::cLog->Printf("Input Initialized\n");
}

void zanInputSDL::LoadControllerMappings() {
    if (zan::cPakFiles == nullptr) {
        return;
    }
    unsigned char *data = nullptr;
    const uint64_t size =
        zan::cPakFiles->OpenFile("gameControllerDB.txt", &data, zan::hb_static, zanPakFile::maxTextFileSize);
    if (size == zanPakFile::nosize || data == nullptr) {
        return;
    }
    if (size > 0) {
        // SDL skips the lines it cannot read and keeps the rest: a damaged file costs only its
        // own bad mappings, and the built-in ones stay.
        SDL_GameControllerAddMappingsFromRW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1);
    }
    zanFree(data);
}

// The controllers are closed while the subsystem still runs. The flag must be cleared last,
// because CloseJoystickDevice does nothing once it is unset.
void zanInputSDL::Shutdown() {
    for (int player = 0; player < maxControllers; player++) {
        CloseJoystickDevice(player);
    }
    if (bJoystickInit) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        bJoystickInit = false;
    }
}

//
// Game controllers
//

int zanInputSDL::GetNumberOfJoysticks() {
    if (!bJoystickInit) {
        return 0;
    }
    // SDL answers with a negative number on an error, which counts here as no devices.
    return std::max(SDL_NumJoysticks(), 0);
}

const char *zanInputSDL::GetJoystickName(int device) {
    return bJoystickInit ? SDL_GameControllerNameForIndex(device) : nullptr;
}

bool zanInputSDL::IsValidGamepad(int device) {
    return bJoystickInit && SDL_IsGameController(device) == SDL_TRUE;
}

// Chooses a controller for the player afresh; the second argument is ignored, so a caller cannot
// name a device this way.
void zanInputSDL::SetController(int player, int) {
    ActivateJoystickDevice(player);
}

int zanInputSDL::GetControllerInstance(int player) const {
    return player >= 0 && player < maxControllers ? controllers[player].instanceID : -1;
}

// Finds the player holding a controller by SDL's instance ID, which stays with a device while it
// is connected, unlike the device index, which can shift as others come and go. Empty slots are
// passed over whatever ID they hold; -1 means no player has it.
int zanInputSDL::FindSlot(int instanceID) const {
    for (int player = 0; player < maxControllers; player++) {
        if (controllers[player].controller != nullptr && controllers[player].instanceID == instanceID) {
            return player;
        }
    }
    return -1;
}

void zanInputSDL::CloseJoystickDevice(int player) {
    if (!bJoystickInit || player < 0 || player >= maxControllers) {
        return;
    }
    controllerSlot_t &slot = controllers[player];
    if (slot.controller == nullptr) {
        return;
    }
    SDL_GameControllerClose(slot.controller);
    // The triggers start from rest with whatever controller comes next.
    slot = controllerSlot_t{};
}

bool zanInputSDL::OpenController(int player, int device) {
    SDL_GameController *controller = SDL_GameControllerOpen(device);
    if (controller == nullptr) {
        return false;
    }
    controllerSlot_t &slot = controllers[player];
    slot.controller = controller;
    // The joystick belongs to the controller and goes with it when that is closed, so it must not
    // be closed on its own. The slot keeps both numbers: the instance ID matches incoming button
    // events, the device index tells ActivateJoystickDevice what is in use.
    slot.joystick = SDL_GameControllerGetJoystick(controller);
    slot.instanceID = SDL_JoystickInstanceID(slot.joystick);
    slot.deviceIndex = device;
    return true;
}

// Gives the player a controller in up to two passes: for player 0 the one named by in_gamepad,
// then the first controller no slot is using. Both loops stop once the slot is filled, so the
// second pass does nothing after a match by name. If nothing is found the slot stays empty and
// in_gamepad keeps its value.
void zanInputSDL::ActivateJoystickDevice(int player) {
    if (!bJoystickInit || player < 0 || player >= maxControllers) {
        return;
    }
    // Closing first makes the player's present device count as free, so the same one can be chosen
    // again.
    CloseJoystickDevice(player);
    controllerSlot_t &slot = controllers[player];
    const int devices = SDL_NumJoysticks();

    if (player == 0) {
        const char *wanted = cvarGamepad.GetValue();
        if (!zanStr::Compare(wanted, "-")) {
            return;
        }
        if (wanted[0] != '\0') {
            for (int device = 0; device < devices && slot.controller == nullptr; device++) {
                const char *name =
                    SDL_IsGameController(device) ? SDL_GameControllerNameForIndex(device) : nullptr;
                if (name != nullptr && strcmp(name, wanted) == 0) {
                    OpenController(player, device);
                }
            }
        }
    }

    for (int device = 0; device < devices && slot.controller == nullptr; device++) {
        if (!SDL_IsGameController(device)) {
            continue;
        }
        bool taken = false;
        for (const controllerSlot_t &other : controllers) {
            // An unplugged controller can still sit in a slot with an old device index that now
            // belongs to another device, so only attached ones block a choice.
            if (other.controller != nullptr && other.deviceIndex == device &&
                SDL_GameControllerGetAttached(other.controller)) {
                taken = true;
            }
        }
        if (!taken) {
            OpenController(player, device);
        }
    }

    if (slot.controller == nullptr) {
        return;
    }
    if (player == 0) {
        const char *name = SDL_GameControllerName(slot.controller);
        // The choice is written back to in_gamepad, a config variable, so the by-name pass can
        // find the same controller next time. The second pass can thus replace a wanted name that
        // was not connected.
        cvarGamepad.Set(name != nullptr ? name : "");
    }
    Calibrate(slot);
}

// Treats the position of each axis at opening as its rest position and raises that axis's dead
// zone to cover it. A left x axis resting at 9000 lifts 7849 to 9000 if the cap allows; one
// resting at 200 changes nothing. The cap keeps a stick held over at that moment from swallowing
// the whole travel. Values only grow here, and closing a controller does not lower them.
void zanInputSDL::Calibrate(const controllerSlot_t &slot) {
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; axis++) {
        const int value = std::abs(static_cast<int>(
            SDL_GameControllerGetAxis(slot.controller, static_cast<SDL_GameControllerAxis>(axis))));
        const int16_t resting =
            static_cast<int16_t>(std::min(value, static_cast<int>(maxCalibratedDeadzone)));
        if (resting > deadzones[axis]) {
            deadzones[axis] = resting;
        }
    }
}

// Removes a round dead zone and stretches what remains back over the full range. With the default
// left values (7849 / 32767, about 0.24, and threshold 0.25), raw x 20000 with y centred becomes
// 0.61, then (0.61 - 0.24) / 0.76, about 0.49, and is kept. Raw 12000 becomes 0.37, then about
// 0.17, and is cut to 0.
void zanInputSDL::RescaleStick(int rawX, int rawY, float deadzone, float threshold, float out[2]) {
    // Maps -32768 to -1 and 32767 to 1. A raw 0 lands a hair above 0, which a dead zone normally
    // absorbs.
    const float x = 2.0f * (static_cast<float>(rawX) + 32768.0f) / 65535.0f - 1.0f;
    const float y = 2.0f * (static_cast<float>(rawY) + 32768.0f) / 65535.0f - 1.0f;
    const float m = std::sqrt(x * x + y * y);
    out[0] = 0.0f;
    out[1] = 0.0f;
    // A dead zone of the whole travel (or more) leaves nothing to rescale into.
    if (m <= deadzone || deadzone >= 1.0f) {
        return;
    }
    const float scale = (m - deadzone) / (1.0f - deadzone);
    // In the corners the length can pass 1 (up to about 1.41), so the scaled result needs the
    // clamp.
    out[0] = std::clamp(x / m * scale, -1.0f, 1.0f);
    out[1] = std::clamp(y / m * scale, -1.0f, 1.0f);
    // The threshold is tested on each axis separately and nothing is rescaled after it, so an
    // output jumps from 0 straight to just over the threshold.
    for (int i = 0; i < 2; i++) {
        if (std::fabs(out[i]) <= threshold) {
            out[i] = 0.0f;
        }
    }
}

// The axis variable picks an entry of sticks: 0 and 1 for left x and y, 2 and 3 for right x and y.
// Any other number switches that action off. Results stay within -32767 to 32767, so the inversion
// cannot overflow.
int zanInputSDL::StickValue(const float sticks[4], const zanCvar &axis, const zanCvar &invert) {
    const int index = axis.GetInt();
    if (index < 0 || index > 3) {
        return 0;
    }
    const int value = static_cast<int>(sticks[index] * 32767.0f);
    return invert.GetBool() ? -value : value;
}

void zanInputSDL::ReadJoystick(int player) {
    controllerSlot_t &slot = controllers[player];
    if (slot.controller == nullptr) {
        return;
    }
    SDL_GameController *pad = slot.controller;
    const int raw[4] = {SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                        SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY),
                        SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX),
                        SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY)};
    float sticks[4];
    // Each stick has a single round dead zone, so the larger of its two axis values is used.
    RescaleStick(raw[0], raw[1], std::max(deadzones[0], deadzones[1]) / 32767.0f,
                 cvarLeftAxisDeadzone.GetFloat(), &sticks[0]);
    RescaleStick(raw[2], raw[3], std::max(deadzones[2], deadzones[3]) / 32767.0f,
                 cvarRightAxisDeadzone.GetFloat(), &sticks[2]);

    const int turn = StickValue(sticks, cvarJoystick_XAxis, cvarJoystick_XInvert);
    const int move = StickValue(sticks, cvarJoystick_YAxis, cvarJoystick_YInvert);
    const int strafe = StickValue(sticks, cvarJoystick_StrafeAxis, cvarJoystick_StrafeInvert);
    const int look = StickValue(sticks, cvarJoystick_LookAxis, cvarJoystick_LookInvert);

    if (turn == 0 && move == 0 && strafe == 0 && look == 0) {
        cursorTics = 0;
    } else {
        bJoystickActive = true;
        // The stick moves the pointer only while a cursor is shown, but the axes event goes out in
        // either case.
        if (zan::cSession != nullptr && zan::cSession->IsCursorShown()) {
            DriveCursor(turn, move, strafe, look);
        }
        PostEvent({IE_PADAXES, look, turn, move, strafe, player});
    }
    // Triggers are axes to SDL and send no button events, so they are sampled here even when the
    // sticks are at rest.
    JoystickButtonEvent(player);
}

// Moves the emulated pointer by one poll's step. PollInput reads the mouse before the sticks, so
// the step reaches ReadMouse, and becomes a motion event, on the next poll.
void zanInputSDL::DriveCursor(int turn, int move, int strafe, int look) {
    if (!bEmulateCursor) {
        bEmulateCursor = true;
        // Emulation starts from the last known mouse position, with previous equal to current so
        // that the takeover itself yields no motion.
        cursorX = prevCursorX = mouseX;
        cursorY = prevCursorY = mouseY;
        cursorTics = 0;
    }
    const zanWindowSDL *window = zanWindowSDL::Current();
    const int width = window != nullptr ? window->GetVideoWidth() : 0;
    const int height = window != nullptr ? window->GetVideoHeight() : 0;
    // Held longer, the pointer speeds up, so crossing a large window takes no age.
    const int bonus = std::min(cursorTics / 10, 20);
    if (turn != 0 || strafe != 0) {
        const int v = turn != 0 ? turn : strafe;
        prevCursorX = cursorX;
        cursorX += static_cast<int>(v / 32767.0f * static_cast<float>(std::max(width / 640, 1) + bonus));
    }
    if (move != 0 || look != 0) {
        const int v = move != 0 ? move : look;
        prevCursorY = cursorY;
        cursorY -= static_cast<int>(v / 32767.0f * static_cast<float>(std::max(height / 480, 1) + bonus));
    }
    cursorTics++;
}

void zanInputSDL::JoystickButtonEvent(int player) {
    controllerSlot_t &slot = controllers[player];
    // The old readings must be saved before the new ones are taken, as press and release are told
    // from the difference.
    slot.prevLeftTrigger = slot.leftTrigger;
    slot.prevRightTrigger = slot.rightTrigger;
    const int16_t left = SDL_GameControllerGetAxis(slot.controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    const int16_t right = SDL_GameControllerGetAxis(slot.controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    // A reading inside the dead zone is stored as 0, so 0 stands for released in the comparisons
    // below.
    slot.leftTrigger = std::abs(static_cast<int>(left)) > deadzones[4] ? left : 0;
    slot.rightTrigger = std::abs(static_cast<int>(right)) > deadzones[5] ? right : 0;

    if (slot.leftTrigger != slot.prevLeftTrigger) {
        bJoystickActive = true;
        PostEvent({slot.leftTrigger != 0 ? IE_PADDOWN : IE_PADUP, padLeftTrigger, 0, 0, 0, player});
    }
    // Events go out only when the trigger leaves or enters rest. With a dead zone of 30, readings
    // of 20, 500, 900 and 10 give one press at 500 and one release at 10.
    if (slot.prevRightTrigger == 0 && slot.rightTrigger != 0) {
        bJoystickActive = true;
        PostEvent({IE_PADDOWN, padRightTrigger, 0, 0, 0, player});
    } else if (slot.prevRightTrigger != 0 && slot.rightTrigger == 0) {
        bJoystickActive = true;
        PostEvent({IE_PADUP, padRightTrigger, 0, 0, 0, player});
    }
}

//
// The poll
//

void zanInputSDL::PollInput() {
    UpdateFocus();
    UpdateGrab();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        GetEvent(event);
        SDL_PumpEvents();
    }
    // The mouse is read after the queue is empty, because a motion event there may have ended the
    // emulation and warped the real pointer.
    ReadMouse();
    for (int player = 0; player < maxControllers; player++) {
        ReadJoystick(player);
    }
}

// Looks for a quit request without taking it from the queue, so a later PollInput still finds it
// and passes it on.
bool zanInputSDL::QuitPending() {
    SDL_PumpEvents();
    return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
}

void zanInputSDL::GetEvent(const SDL_Event &event) {
    switch (event.type) {
    case SDL_QUIT:
        zan::cSystem->RequestQuit();
        break;

    case SDL_WINDOWEVENT:
        // A close request needs no focus update: SDL follows the closing of the last window with
        // SDL_QUIT, handled above.
        if (event.window.event != SDL_WINDOWEVENT_CLOSE) {
            UpdateFocus();
            UpdateGrab();
        }
        break;

    case SDL_KEYDOWN:
        // SDL repeats a held key as further key-down events; only the first is passed on. The -1
        // at the end marks an event that belongs to no controller slot.
        if (bFocused && event.key.repeat == 0) {
            PostEvent({IE_KEYDOWN, TranslateKeyboard(event.key.keysym.sym, event.key.keysym.scancode), 0, 0,
                       0, -1});
        }
        break;

    case SDL_KEYUP:
        if (bFocused) {
            PostEvent(
                {IE_KEYUP, TranslateKeyboard(event.key.keysym.sym, event.key.keysym.scancode), 0, 0, 0, -1});
        }
        break;

    case SDL_TEXTINPUT: {
        // SDL leaves whatever follows the terminator in the buffer: only the text's own bytes
        // may reach the event, or "a" would not read as 97.
        uint32_t bytes = 0;
        // Packs the UTF-8 bytes with the first one lowest: "é" is C3 A9 and becomes 0xA9C3, or
        // 43459. One character takes at most four bytes. The cast to unsigned char keeps bytes
        // above 127 from spreading their sign, and a four-byte character sets the top bit, so the
        // event's int is then negative and must be read as bits.
        for (int i = 0; i < 4 && event.text.text[i] != '\0'; i++) {
            bytes |= static_cast<uint32_t>(static_cast<unsigned char>(event.text.text[i])) << (8 * i);
        }
        PostEvent({IE_CHAR, static_cast<int>(bytes), 0, 0, 0, -1});
        break;
    }

    case SDL_MOUSEMOTION:
        if (bFocused) {
            // The player has gone back to the real mouse. The hidden system pointer is moved to
            // where the emulated one stood, so that the cursor does not jump. The motion itself is
            // not posted here: ReadMouse reports it once per poll, however many events arrived.
            if (bEmulateCursor) {
                bEmulateCursor = false;
                SDL_Window *window = GameWindow();
                if (window != nullptr) {
                    SDL_WarpMouseInWindow(window, cursorX, cursorY);
                }
            }
            bJoystickActive = false;
        }
        break;

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (bFocused) {
            PostEvent({event.type == SDL_MOUSEBUTTONDOWN ? IE_MOUSEDOWN : IE_MOUSEUP,
                       TranslateMouse(event.button.button), event.button.x, event.button.y, 0, -1});
            bJoystickActive = false;
        }
        break;

    case SDL_MOUSEWHEEL:
        // A sideways scroll (a trackpad's, a tilting wheel's) is no wheel notch at all.
        if (bFocused && event.wheel.y != 0) {
            // The wheel is reported as button 4 (up) or 5 (down), one press for each SDL event
            // whatever its size. No release is posted for it here.
            PostEvent({IE_MOUSEDOWN, event.wheel.y >= 1 ? 4 : 5, mouseX, mouseY, 0, -1});
            bJoystickActive = false;
        }
        break;

    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        // Buttons past the d-pad would take the triggers' numbers 15 and 16.
        if (!bFocused || event.cbutton.button > SDL_CONTROLLER_BUTTON_DPAD_RIGHT) {
            break;
        }
        // The event's which field is an instance ID. Buttons of a controller no player holds are
        // dropped.
        const int player = FindSlot(event.cbutton.which);
        if (player < 0) {
            break;
        }
        PostEvent({event.type == SDL_CONTROLLERBUTTONDOWN ? IE_PADDOWN : IE_PADUP, event.cbutton.button, 0, 0,
                   0, player});
        bJoystickActive = true;
        break;
    }

    default:
        break;
    }
}

// Posts at most one motion event per poll, with the movement and the position, and only while the
// mouse is grabbed. The position is kept up to date even without focus, unless the emulated
// pointer is in charge.
void zanInputSDL::ReadMouse() {
    int x = 0;
    int y = 0;
    const uint8_t buttons = static_cast<uint8_t>(SDL_GetMouseState(&x, &y));
    if (!bEmulateCursor) {
        mouseX = x;
        mouseY = y;
    }
    if (!bFocused || !bGrabbed) {
        return;
    }
    int dx = 0;
    int dy = 0;
    if (bEmulateCursor) {
        mouseX = cursorX;
        mouseY = cursorY;
        dx = cursorX - prevCursorX;
        dy = cursorY - prevCursorY;
        // Setting previous to current makes each step count once; without it a released stick
        // would go on reporting its last movement.
        prevCursorX = cursorX;
        prevCursorY = cursorY;
    } else {
        SDL_GetRelativeMouseState(&dx, &dy);
        if (bSkipMotion) {
            bSkipMotion = false;
            dx = 0;
            dy = 0;
        }
    }
    // An event also goes out while a button is held without movement, and once more after the last
    // button is let go, since lastButtons still holds the earlier state.
    if (buttons != 0 || dx != 0 || dy != 0 || lastButtons != 0) {
        PostEvent({IE_MOUSEMOTION, dx, dy, mouseX, mouseY, -1});
    }
    lastButtons = buttons;
}
