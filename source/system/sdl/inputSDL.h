// The SDL implementation of the input system (core/input.h). Each poll it follows the
// window's focus and the game's wish for a grabbed mouse, turns SDL's keyboard, text, mouse,
// window and game-controller events into ring events, then samples the mouse and the sticks
// of up to four game controllers, one per player slot. Keys are translated to the engine's key
// codes by layout-independent rules: letters and digits keep their ASCII code, the key left of
// 1 is always the console key (96), everything without a character goes by scan code. Only the
// system layer and its tests include this header; the rest of the engine uses zan::cInput.
#pragma once

#include "core/input.h"

#include <cstdint>

struct _SDL_GameController;
struct _SDL_Joystick;
union SDL_Event;

class zanInputSDL : public zanInput {
  public:
    static constexpr uint32_t ringEvents = 4096;
    // The calibrated dead zones stop here, so a stick held over when its pad is opened still
    // leaves half of its travel (and the rescaling never divides by zero).
    static constexpr int16_t maxCalibratedDeadzone = 16383;

    zanInputSDL();

    // The devices, which the platform's wiring puts in place of core's do-nothing input
    // (zanSystemSDL::InstallServices).
    static zanInputSDL &Get();

    bool IsShiftDown(int player) override;
    bool IsCtrlDown(int player) override;
    bool IsAltDown(int player) override;
    void PollInput() override;
    bool QuitPending() override;
    void UpdateGrab() override;
    void UpdateFocus() override;
    void CenterMouse() override;
    void Init() override;
    void ActivateMouse() override;
    void DeactivateMouse() override;
    int TranslateKeyboard(int keysym, int scancode) override;
    int TranslateMouse(int button) override;
    bool CapslockOn() override;
    // True while Num Lock is on.
    bool NumlockOn() override;
    void Shutdown() override;
    void ActivateJoystickDevice(int player) override;
    int GetNumberOfJoysticks() override;
    const char *GetJoystickName(int device) override;
    bool IsValidGamepad(int device) override;
    // Opens the player's controller by the usual rules; the device is not used.
    void SetController(int player, int device) override;
    bool JoystickActive() override { return bJoystickActive; }
    bool IsTextEnabled() override;
    void TextEnable(bool enable) override;
    using zanInput::CloseJoystickDevice;
    void CloseJoystickDevice(int player);

    bool IsFocused() const { return bFocused; }
    bool IsGrabbed() const { return bGrabbed; }
    // The SDL instance id of the player's controller, -1 when the slot is empty.
    int GetControllerInstance(int player) const;

    // Raw dead zones by SDL axis (left x, left y, right x, right y, left trigger, right trigger),
    // shared by every controller; opening a controller raises them to its resting values.
    static int16_t deadzones[6];
    static const int16_t defaultDeadzones[6];

    // One stick's raw axes, -32768 to 32767, as values -1 to 1: zero within the radial dead
    // zone (a fraction of the travel), rescaled to the full range outside it, and each
    // component zero at or below the threshold.
    static void RescaleStick(int rawX, int rawY, float deadzone, float threshold, float out[2]);

    static zanCvar cvarProfileJoyButtons;
    static zanCvar cvarNoJoy;
    static zanCvar cvarGamepad;
    static zanCvar cvarLeftAxisDeadzone;
    static zanCvar cvarRightAxisDeadzone;

  private:
    struct controllerSlot_t {
        _SDL_GameController *controller = nullptr;
        _SDL_Joystick *joystick = nullptr;
        int instanceID = -1;
        int deviceIndex = -1;
        int16_t prevLeftTrigger = 0;
        int16_t prevRightTrigger = 0;
        int16_t leftTrigger = 0;
        int16_t rightTrigger = 0;
    };

    void GetEvent(const SDL_Event &event);
    void ReadMouse();
    void ReadJoystick(int player);
    void JoystickButtonEvent(int player);
    void DriveCursor(int turn, int move, int strafe, int look);
    static int StickValue(const float sticks[4], const zanCvar &axis, const zanCvar &invert);
    bool OpenController(int player, int device);
    void Calibrate(const controllerSlot_t &slot);
    void LoadControllerMappings();
    int FindSlot(int instanceID) const;

    bool bFocused = false;
    bool bGrabbed = false;
    bool bSkipMotion = false;
    uint8_t lastButtons = 0;
    controllerSlot_t controllers[maxControllers];
    bool bJoystickActive = false;
    bool bEmulateCursor = false;
    int cursorX = 0;
    int cursorY = 0;
    int prevCursorX = 0;
    int prevCursorY = 0;
    int cursorTics = 0;
};
