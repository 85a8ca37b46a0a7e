// The player's body as the rooms from the world up see it: a world object, or null while the
// player service is not there or the level has no body.
#pragma once

#include "game/base/gameObject.h"
#include "game/base/player.h"
#include "game/world/worldObject.h"

namespace zanGame {
inline zanWorldObject *PlayerBody() {
    if (cPlayer == nullptr) {
        return nullptr;
    }
    return dynamic_cast<zanWorldObject *>(cPlayer->Body());
}
} // namespace zanGame
