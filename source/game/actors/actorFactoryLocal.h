// The actors room's actor factory, the one implementation of the world room's zanActorFactory:
// the start-up wiring installs it behind zanGame::cActorFactory.
//
//     zanGame::cActorFactory = &zanGameActors::ActorFactory();   // zanGame::WireRooms, once
//
// Main thread only.
#pragma once

#include "game/world/actorFactoryInterface.h"

namespace zanGameActors {
zanActorFactory &ActorFactory();
} // namespace zanGameActors
