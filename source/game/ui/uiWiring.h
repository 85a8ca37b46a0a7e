// The whole game connected: the rooms up to the play loop (zanGame::WireRooms), then the front
// end's own services on top. The program's start-up wiring calls it once, and so do the game's
// tests.
#pragma once

namespace zanGameUI {
void WireGame();
} // namespace zanGameUI
