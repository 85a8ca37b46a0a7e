// The game's tests run with the game's rooms connected as the program's start-up connects them,
// through the same wiring function, once before their first test.
#include "game/ui/uiWiring.h"

#include <gtest/gtest.h>

namespace {

class zanGameWiring : public ::testing::Environment {
  public:
    void SetUp() override { zanGameUI::WireGame(); }
};

::testing::Environment *const gameWiring = ::testing::AddGlobalTestEnvironment(new zanGameWiring);

} // namespace
