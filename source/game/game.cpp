/*
 * Creates the one game object and publishes it through zanGame::cLocal.
 */
#include "game/game.h"

#include "game/soundShader.h"

namespace {
zanGameLocal gameLocal;
}

zanGameLocal *zanGame::cLocal = &gameLocal;
zanSoundShaderManager *zanGame::cSoundShaders = nullptr;

zanGameLocal::zanGameLocal() : numObjects(0) {
}
