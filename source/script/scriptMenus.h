// The script API's way into the menus: zGame's "void ShowMainMenu(void)", which the core script's
// main calls to open the title screen once the game has started. The script manager's Init
// registers it after the core types, which make zGame.
//
//     Game.ShowMainMenu();   // in scripts/main.txt
#pragma once

class asIScriptEngine;

namespace zanScriptAPI {
void RegisterMenus(asIScriptEngine *engine);
} // namespace zanScriptAPI
