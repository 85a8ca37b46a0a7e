// The actors' answers to the world's questions about them (game/world/worldActors.h): which
// object is a placed actor with a tag, and the actor's trigger and event-area note. The start-up
// wiring installs it behind zanGame::cWorldActors.
//
//     zanGame::cWorldActors = &zanGameActors::WorldActors();   // zanGame::WireRooms, once
//
// Main thread only.
#pragma once

#include "game/world/worldActors.h"

namespace zanGameActors {
zanWorldActors &WorldActors();
// The blast behind zanWorldActors::Explode (game/actors/actorProbes.cpp, beside the other walks
// of the object tree that hurt actors).
void Explode(zanWorldObject *source, const zanVec3 &origin, float radius, zanDict *damage);
} // namespace zanGameActors
