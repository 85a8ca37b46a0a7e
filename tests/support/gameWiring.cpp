// The game's tests run with the game's rooms connected as the program's start-up connects them.
#include "game/ui/uiWiring.h"

namespace {
const bool gameWired = [] {
    zanGameUI::WireGame();
    return true;
}();
} // namespace
