// The game's rooms connected to each other and to the layers below: each room's services behind
// their pointers (the collision model and the world objects' probes, the level, the play loop,
// the camera, the automap, the cinematics first, since the rest reads them), the game behind
// cLocal, the play loop as the camera's host, the automap and the cinematics on the camera, the
// level as the scene renderer reads it. The front end's zanGameUI::WireGame calls it first.
#pragma once

namespace zanGame {
void WireRooms();
} // namespace zanGame
