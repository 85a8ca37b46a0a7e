// The builder of the player's command: one value a tic from the input actions, mouse turning and
// stick axes.
#include "core/input.h"
#include "core/inputAction.h"
#include "game/player/playerLocal.h"

#include <algorithm>

namespace {

// Mouse counts and stick axis values become radians of turn through this scale.
constexpr float TURN_SCALE = 1.0f / 2048.0f;
// The stick's turn-rate cap is its look sensitivity in these units.
constexpr float JOY_TURN_LIMIT_SCALE = 1.0f / 128.0f;
constexpr float JOY_AXIS_MAX = 32767.0f;
constexpr int MIN_MOUSE_SMOOTH = 1;
constexpr int MAX_MOUSE_SMOOTH = 4;

// A ramped turn rate: climbs by step per axis event while the axis is off centre, up to the
// cap, and drops to nothing as soon as the stick is centred.
float RampTurnRate(float rate, int axis, float step, float limit) {
    if (axis == 0) {
        return 0.0f;
    }
    return std::min(rate + step, limit);
}

float StickAmount(int axis, float sensitivity) {
    return std::clamp(static_cast<float>(axis) * sensitivity / JOY_AXIS_MAX, -1.0f, 1.0f);
}

} // namespace

zanCvar zanPlayerCmdBuilderLocal::cvarMSensitivityX("cl_msensitivityx", CVF_FLOAT | CVF_CONFIG, "5", 1.0f,
                                                    10.0f, "Mouse-X sensitivity");
zanCvar zanPlayerCmdBuilderLocal::cvarMSensitivityY("cl_msensitivityy", CVF_FLOAT | CVF_CONFIG, "5", 1.0f,
                                                    10.0f, "Mouse-Y sensitivity");
zanCvar zanPlayerCmdBuilderLocal::cvarInvertLook("cl_mlookinvert", CVF_BOOL | CVF_CONFIG, "0",
                                                 "Invert mouse-look");
// Without the "cl_" of its siblings: config files store it under this name.
zanCvar zanPlayerCmdBuilderLocal::cvarJoyInvertLook("cvarJoyInvertLook", CVF_BOOL | CVF_CONFIG, "0",
                                                    "Invert joystick look");
zanCvar zanPlayerCmdBuilderLocal::cvarMSmooth("cl_mousesmooth", CVF_INT | CVF_CONFIG, "4", 1.0f, 4.0f,
                                              "Set smooth mouse threshold");
zanCvar zanPlayerCmdBuilderLocal::cvarJoyStickLookSensitivityX("cl_joylooksensitivity_x",
                                                               CVF_FLOAT | CVF_CONFIG, "0.5", 0.1f, 1.0f,
                                                               "Joystick Look sensitivity (x-axis)");
zanCvar zanPlayerCmdBuilderLocal::cvarJoyStickLookSensitivityY("cl_joylooksensitivity_y",
                                                               CVF_FLOAT | CVF_CONFIG, "0.25", 0.1f, 1.0f,
                                                               "Joystick Look sensitivity (y-axis)");
zanCvar zanPlayerCmdBuilderLocal::cvarJoyStickMoveSensitivity("cl_joymovesensitivity", CVF_FLOAT | CVF_CONFIG,
                                                              "1", 0.1f, 5.0f, "Joystick Move sensitivity");
zanCvar zanPlayerCmdBuilderLocal::cvarJoyStickThreshold("cl_joystickthreshold", CVF_FLOAT | CVF_CONFIG,
                                                        "4000", 500.0f, 10000.0f, " ");

namespace {
zanPlayerCmdBuilderLocal cmdBuilder;
} // namespace

zanPlayerCmdBuilderLocal &zanGamePlayer::CmdBuilder() {
    return cmdBuilder;
}

void zanPlayerCmdBuilderLocal::MouseMotion(int dx, int dy) {
    mouseX = dx;
    mouseY = dy;
}

const zanPlayerCmd &zanPlayerCmdBuilderLocal::BuildCommands() {
    ClearTic();
    BuildButtons();
    BuildTurning();
    BuildJoy();
    Reset();
    return command;
}

const zanPlayerCmd &zanPlayerCmdBuilderLocal::BuildIdleCommands() {
    ClearTic();
    Reset();
    return command;
}

void zanPlayerCmdBuilderLocal::ClearTic() {
    command.buttons = 0;
    command.turnYaw = 0.0f;
    command.turnPitch = 0.0f;
    command.joyForward = 0.0f;
    command.joyStrafe = 0.0f;
}

void zanPlayerCmdBuilderLocal::Reset() {
    mouseX = 0;
    mouseY = 0;
    joyLookX = 0;
    joyLookY = 0;
    joyMoveForward = 0;
    joyMoveStrafe = 0;
}

void zanPlayerCmdBuilderLocal::SetJoy(const inputEvent_t *event) {
    joyLookY = event->data1;
    joyLookX = event->data2;
    joyMoveForward = event->data3;
    joyMoveStrafe = event->data4;
    SetJoyTurnThreshold(event->data2, event->data1);
}

void zanPlayerCmdBuilderLocal::BuildButtons() {
    for (int i = 0; i < zanPlayerCmd::NUM_BUTTONS; i++) {
        if (zan::cActions->GetAction(i, 0) != 0) {
            command.buttons = static_cast<uint16_t>(command.buttons | (1u << i));
            command.heldTime[i]++;
        } else {
            command.heldTime[i] = 0;
        }
    }
}

void zanPlayerCmdBuilderLocal::BuildTurning() {
    float &turnYaw = command.turnYaw;
    float &turnPitch = command.turnPitch;
    turnYaw = static_cast<float>(mouseX) * cvarMSensitivityX.GetFloat() * TURN_SCALE;
    turnPitch = static_cast<float>(mouseY) * cvarMSensitivityY.GetFloat() * TURN_SCALE;
    if (cvarInvertLook.GetBool()) {
        turnPitch = -turnPitch;
    }
    history[historyCount & (MOUSE_HISTORY - 1)] = {turnYaw, turnPitch};

    // Written back only when out of range: a write formats the text and runs the change
    // callback, work that no tic should repeat.
    const int asked = cvarMSmooth.GetInt();
    const int smooth = std::clamp(asked, MIN_MOUSE_SMOOTH, MAX_MOUSE_SMOOTH);
    if (smooth != asked) {
        cvarMSmooth.Set(smooth);
    }
    // The newest sample is already in the turn and counts once more from the history.
    for (int j = 0; j < smooth; j++) {
        const turnSample_t &sample = history[(historyCount - static_cast<unsigned>(j)) & (MOUSE_HISTORY - 1)];
        turnYaw += sample.yaw;
        turnPitch += sample.pitch;
    }
    turnYaw /= static_cast<float>(smooth);
    turnPitch /= static_cast<float>(smooth);
    historyCount++;
}

void zanPlayerCmdBuilderLocal::BuildJoy() {
    // The rates are left alone here: a tic without an axis event reads centred axes (the last
    // build spent them) yet keeps the ramped rate, and a centred stick's own event has already
    // dropped it in SetJoyTurnThreshold.
    command.turnYaw += static_cast<float>(joyLookX) * joyTurnRateX * TURN_SCALE;
    const float lookY = static_cast<float>(joyLookY);
    command.turnPitch += (cvarJoyInvertLook.GetBool() ? -lookY : lookY) * joyTurnRateY * TURN_SCALE;

    const float sensitivity = cvarJoyStickMoveSensitivity.GetFloat();
    if (joyMoveForward != 0) {
        command.joyForward = StickAmount(joyMoveForward, sensitivity);
    }
    if (joyMoveStrafe != 0) {
        command.joyStrafe = StickAmount(joyMoveStrafe, sensitivity);
    }
}

void zanPlayerCmdBuilderLocal::SetJoyTurnThreshold(int lookX, int lookY) {
    const float step = 1.0f / cvarJoyStickThreshold.GetFloat();
    joyTurnRateX = RampTurnRate(joyTurnRateX, lookX, step,
                                cvarJoyStickLookSensitivityX.GetFloat() * JOY_TURN_LIMIT_SCALE);
    joyTurnRateY = RampTurnRate(joyTurnRateY, lookY, step,
                                cvarJoyStickLookSensitivityY.GetFloat() * JOY_TURN_LIMIT_SCALE);
}
