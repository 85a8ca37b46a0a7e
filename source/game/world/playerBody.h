// The player's body as the rooms from the world up see it: a world object, or null while the
// player service is not there or the level has no body.
#pragma once

#include "game/base/gameObject.h"
#include "game/base/playerInterface.h"
#include "game/world/worldObject.h"

namespace zanGame {
// Every actor asks for the body each tic: the class records answer in a few loads where the
// language's cast searches the whole hierarchy of the body's class.
inline zanWorldObject *PlayerBody() {
    zanGameObject *body = cPlayer != nullptr ? cPlayer->Body() : nullptr;
    return body != nullptr && body->InstanceOf(&zanWorldObject::info) ? static_cast<zanWorldObject *>(body)
                                                                      : nullptr;
}
} // namespace zanGame
