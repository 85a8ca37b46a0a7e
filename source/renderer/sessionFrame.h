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
// zanSessionFrameLocal is the renderer's implementation of core's zanSessionFrame; the program's
// entry registers zanRender::cSessionFrame with the session. Without the render hardware
// interface nothing is drawn and Present only swaps the window. Main thread only.
#pragma once

#include "core/session.h"

class zanSessionFrameLocal : public zanSessionFrame {
  public:
    // Clears colour, depth and stencil and empties the previous frame's statistics rows.
    void Begin() override;
    // The console, the display brightness, the statistics overlays, the cursor when shown and
    // the renderer's end of frame (which draws the queued statistics rows).
    void DrawOverlays(bool showCursor) override;
    // A pending screenshot is read from the finished frame, then the frame is presented.
    void Present() override;

    // One statistics row per render-state counter, then the video memory; only with statrhi on.
    static void PrintRHIInfo();
    // The cursor picture at the pointer, at the picture's own size, in window pixels.
    static void DrawCursor();

    // The render-state statistics overlay ("statrhi" toggles it).
    static bool showRHIStats;
};

namespace zanRender {
extern zanSessionFrameLocal *cSessionFrame;
}
