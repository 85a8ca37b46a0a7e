// The game's tests run with the game's rooms connected as the program's start-up connects them,
// through the same wiring function.
#include "game/ui/uiWiring.h"

#include "support/wiringEnvironment.h"

namespace {
::testing::Environment *const gameWiring = zanTest::AddWiring<zanGameUI::WireGame>();
} // namespace
