// The player's settings: the view's bobbing and slope switches the body reads each tic, the
// weapon switch on a pickup and the death cinematics. They are saved to config.cfg; the gameplay
// menus bind them by name once. Each is a switch, and code reads it through its one reader below,
// so every reader sees the same value and the cvar's typed cache is never refilled.
//
//     if (zanPlayerSettings::HeadBobOn()) { ...bob the view... }
#pragma once

#include "core/cvar.h"

namespace zanPlayerSettings {
extern zanCvar cvarShowDeathCinematics; // "g_showplayerdeath"
extern zanCvar cvarAutoSwitchNewWeapon; // "g_autoswitchnewweapon"
extern zanCvar cvarHeadBob;             // "g_headbob"
extern zanCvar cvarTurnBob;             // "g_turnbob"
extern zanCvar cvarViewGroundTrack;     // "g_viewgroundtrack"
extern zanCvar cvarUnderwaterBob;       // "g_underwaterbob"

inline bool ShowDeathCinematics() {
    return cvarShowDeathCinematics.GetBool();
}

inline bool AutoSwitchNewWeapon() {
    return cvarAutoSwitchNewWeapon.GetBool();
}

inline bool HeadBobOn() {
    return cvarHeadBob.GetBool();
}

inline bool TurnBobOn() {
    return cvarTurnBob.GetBool();
}

inline bool GroundTrackOn() {
    return cvarViewGroundTrack.GetBool();
}

inline bool UnderwaterBobOn() {
    return cvarUnderwaterBob.GetBool();
}
} // namespace zanPlayerSettings
