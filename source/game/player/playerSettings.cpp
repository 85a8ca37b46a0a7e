/*
 * Defines the player's on/off settings as boolean console variables, which start switched on and
 * are read through the header's inline functions.
 */
#include "game/player/playerSettings.h"

namespace zanPlayerSettings {
// The quoted name, not the C++ identifier, is the key in saved configs and menu bindings, so
// renaming it loses a player's stored choice.
zanCvar cvarShowDeathCinematics("g_showplayerdeath", CVF_BOOL | CVF_CONFIG, "1",
                                "Show player death cinematics");
zanCvar cvarAutoSwitchNewWeapon("g_autoswitchnewweapon", CVF_BOOL | CVF_CONFIG, "1",
                                "Automatically switch to the weapon that was picked up");
zanCvar cvarHeadBob("g_headbob", CVF_BOOL | CVF_CONFIG, "1", "Enables head bobbing");
zanCvar cvarTurnBob("g_turnbob", CVF_BOOL | CVF_CONFIG, "1", "Enables bobbing while turning");
zanCvar cvarViewGroundTrack("g_viewgroundtrack", CVF_BOOL | CVF_CONFIG, "1",
                            "Align view pitch to ground slopes");
zanCvar cvarUnderwaterBob("g_underwaterbob", CVF_BOOL | CVF_CONFIG, "1", "Enables underwater head bobbing");
} // namespace zanPlayerSettings
