// Settings the menus bind whose owners are not in the program yet: the player's look and stick
// settings and weapon bobbing, which the player code reads by name, and the HUD's opacity. Each
// moves to its owner's file when that code arrives; until then the menus and config.cfg keep
// them here, under the names, defaults and ranges config.cfg stores them with.
#include "core/cvar.h"

namespace {

zanCvar cvarMSensitivityX("cl_msensitivityx", CVF_FLOAT | CVF_CONFIG, "5", 1.0f, 10.0f,
                          "Mouse-X sensitivity");
zanCvar cvarMSensitivityY("cl_msensitivityy", CVF_FLOAT | CVF_CONFIG, "5", 1.0f, 10.0f,
                          "Mouse-Y sensitivity");
zanCvar cvarInvertLook("cl_mlookinvert", CVF_BOOL | CVF_CONFIG, "0", "Invert mouse-look");
// Without the "cl_" of its siblings: config files store it under this name.
zanCvar cvarJoyInvertLook("cvarJoyInvertLook", CVF_BOOL | CVF_CONFIG, "0", "Invert joystick look");
zanCvar cvarMSmooth("cl_mousesmooth", CVF_INT | CVF_CONFIG, "4", 1.0f, 4.0f, "Set smooth mouse threshold");
zanCvar cvarJoyStickLookSensitivityX("cl_joylooksensitivity_x", CVF_FLOAT | CVF_CONFIG, "0.5", 0.1f, 1.0f,
                                     "Joystick Look sensitivity (x-axis)");
zanCvar cvarJoyStickLookSensitivityY("cl_joylooksensitivity_y", CVF_FLOAT | CVF_CONFIG, "0.25", 0.1f, 1.0f,
                                     "Joystick Look sensitivity (y-axis)");
zanCvar cvarJoyStickMoveSensitivity("cl_joymovesensitivity", CVF_FLOAT | CVF_CONFIG, "1", 0.1f, 5.0f,
                                    "Joystick Move sensitivity");
zanCvar cvarJoyStickThreshold("cl_joystickthreshold", CVF_FLOAT | CVF_CONFIG, "4000", 500.0f, 10000.0f, " ");
zanCvar cvarWeaponBob("g_weaponbobbing", CVF_BOOL | CVF_CONFIG, "0",
                      "Enable weapon bobbing instead of walking/running animations");
zanCvar cvarHudOpacity("hud_opacity", CVF_INT | CVF_CONFIG, "255", 0.0f, 255.0f, "Controls HUD translucency");

} // namespace
