/*
 * Installs the translation and HUD services by pointer; reading the tables still takes
 * cTranslation->Init() afterwards.
 */
#include "game/ui/uiWiring.h"

#include "game/base/hudInterface.h"
#include "game/base/translation.h"
#include "game/play/gameWiring.h"
#include "game/ui/hudLocal.h"
#include "game/ui/translationLocal.h"

void zanGameUI::WireGame() {
    zanGame::WireRooms();
    zanGame::cTranslation = &zanGameUI::Translation();
    zanGame::cHud = &zanGameUI::Hud();
}
