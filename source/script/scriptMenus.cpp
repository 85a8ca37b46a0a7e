#include "script/scriptMenus.h"

#include "game/base/gameInterface.h"
#include "game/base/menu.h"

#include <angelscript.h>

namespace {

// zGame's one object is the script's handle on the game; the game behind it is zanGame::cLocal.
void GameShowMainMenu(void *) {
    zanGame::cLocal->SetMenu(MENU_MAIN);
}

} // namespace

void zanScriptAPI::RegisterMenus(asIScriptEngine *engine) {
    engine->RegisterObjectMethod("zGame", "void ShowMainMenu(void)", asFUNCTION(GameShowMainMenu),
                                 asCALL_CDECL_OBJFIRST);
}
