// The session's frame on screen: what the session draws around the game's own drawing. A frame
// is the clear, the game, then everything over it (the console, the display brightness, the
// heap and render-state statistics rows, the mouse cursor and the renderer's end of frame),
// then the finished frame is handed to a pending screenshot and presented:
//
//     frame->Begin();
//     game->Draw();
//     frame->DrawOverlays( showCursor );
//     frame->Present();
//
// zanSessionFrameLocal (sessionFrameLocal.h, for the renderer and its tests) is the renderer's
// implementation of core's zanSessionFrame; the program's entry registers
// zanRender::cSessionFrame with the session. Without the render hardware
// interface nothing is drawn and Present only swaps the window. Main thread only.
#pragma once

#include "core/session.h"

namespace zanRender {
extern zanSessionFrame *cSessionFrame;
}
