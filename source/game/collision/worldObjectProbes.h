// The collision room's probes of a world object (the world room's zanWorldProbes), which the
// wiring installs behind zanGame::cWorldProbes.
#pragma once

#include "game/world/worldProbes.h"

namespace zanGameCollision {
// The one implementation.
zanWorldProbes &WorldProbes();
} // namespace zanGameCollision
