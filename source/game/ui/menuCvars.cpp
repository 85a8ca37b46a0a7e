// A setting the menus bind whose owner is not in the program yet: the HUD's opacity. It moves to
// the HUD's file when that code arrives; until then the menus and config.cfg keep it here, under
// the name, default and range config.cfg stores it with.
#include "core/cvar.h"

namespace {

zanCvar cvarHudOpacity("hud_opacity", CVF_INT | CVF_CONFIG, "255", 0.0f, 255.0f, "Controls HUD translucency");

} // namespace
