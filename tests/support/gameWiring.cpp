// The game's tests run with the game's rooms connected as the program's start-up connects them.
#include "game/play/game.h"

namespace {
const bool gameWired = [] {
    zanGame::WireRooms();
    return true;
}();
} // namespace
