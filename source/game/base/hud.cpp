// The HUD's pointer, which the ui room's wiring fills in.
#include "game/base/hud.h"

zanHud *zanGame::cHud = nullptr;
