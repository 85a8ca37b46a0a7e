// The player's settings: the view's bobbing and slope switches the body reads each tic, the
// weapon switch on a pickup and the death cinematics. They are saved to config.cfg; the gameplay
// menus bind them by name once, and the code that reads them holds the objects.
//
//     if (zanPlayerSettings::cvarHeadBob.GetBool()) { ...bob the view... }
#pragma once

#include "core/cvar.h"

namespace zanPlayerSettings {
extern zanCvar cvarShowDeathCinematics; // "g_showplayerdeath"
extern zanCvar cvarAutoSwitchNewWeapon; // "g_autoswitchnewweapon"
extern zanCvar cvarHeadBob;             // "g_headbob"
extern zanCvar cvarTurnBob;             // "g_turnbob"
extern zanCvar cvarViewGroundTrack;     // "g_viewgroundtrack"
extern zanCvar cvarUnderwaterBob;       // "g_underwaterbob"
} // namespace zanPlayerSettings
