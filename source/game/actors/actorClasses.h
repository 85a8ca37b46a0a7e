// The actor classes' factories: their class records sit in the collision room, below the code
// that makes the objects, so the start-up wiring installs the factories from here.
//
//     zanGameActors::InstallClasses();   // zanGame::WireRooms, once
//
// Main thread only.
#pragma once

namespace zanGameActors {
void InstallClasses();
// Frees the head-track records the actors share, which live for the whole run: at the game's stop.
void FreeHeadTracks();
} // namespace zanGameActors
