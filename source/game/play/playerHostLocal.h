// The play room's answer to the player's body (game/base/playerHost.h): its sequences run on the
// camera through the cinematics, its deaths go to the play loop.
//
//     zanGame::cPlayerHost = &zanGame::PlayerHost();   // zanGame::WireRooms
//
// Main thread only.
#pragma once

#include "game/base/playerHost.h"

namespace zanGame {
zanPlayerHost &PlayerHost();
}
