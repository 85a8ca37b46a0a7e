// The actors room's records that live for the whole run, and their release at the game's stop.
//
//     zanGameActors::FreeHeadTracks();   // zanGameLocal::Stop
//
// Main thread only.
#pragma once

namespace zanGameActors {
// Frees the head-track records the actors share, which live for the whole run: at the game's stop.
void FreeHeadTracks();
} // namespace zanGameActors
