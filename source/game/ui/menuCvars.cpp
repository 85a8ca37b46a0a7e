// Settings the menus bind whose owners are not in the program yet: weapon bobbing, which the
// player code reads by name, and the HUD's opacity. Each moves to its owner's file when that code
// arrives; until then the menus and config.cfg keep them here, under the names, defaults and
// ranges config.cfg stores them with.
#include "core/cvar.h"

namespace {

zanCvar cvarWeaponBob("g_weaponbobbing", CVF_BOOL | CVF_CONFIG, "0",
                      "Enable weapon bobbing instead of walking/running animations");
zanCvar cvarHudOpacity("hud_opacity", CVF_INT | CVF_CONFIG, "255", 0.0f, 255.0f, "Controls HUD translucency");

} // namespace
