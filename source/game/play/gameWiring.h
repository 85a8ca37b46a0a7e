// The game's rooms connected to each other and to the layers below: the game behind cLocal, the
// play loop as the camera's host, the automap and the cinematics on the camera, the level as the
// scene renderer reads it. The front end's zanGameUI::WireGame calls it first.
#pragma once

namespace zanGame {
void WireRooms();
} // namespace zanGame
