// The session's frame on screen: what the session draws around the game's own drawing. A frame
// is the clear, the game, then everything over it (the console, the display brightness, the
// heap and render-state statistics rows, the mouse cursor and the renderer's end of frame),
// then the finished frame is handed to a pending screenshot and presented:
//
//     zanSessionFrame::Begin();
//     game->Draw();
//     zanSessionFrame::DrawOverlays( showCursor );
//     zanSessionFrame::Present();
//
// Without the render hardware interface (tests of the loop alone) nothing is drawn and Present
// only swaps the window. Main thread only.
#pragma once

class zanSessionFrame {
  public:
    // Clears colour, depth and stencil and empties the previous frame's statistics rows.
    static void Begin();
    // The console, the display brightness, the statistics overlays, the cursor when shown and
    // the renderer's end of frame (which draws the queued statistics rows).
    static void DrawOverlays(bool showCursor);
    // A pending screenshot is read from the finished frame, then the frame is presented.
    static void Present();

    // One statistics row per render-state counter, then the video memory; only with statrhi on.
    static void PrintRHIInfo();
    // The cursor picture at the pointer, at the picture's own size, in window pixels.
    static void DrawCursor();

    // The render-state statistics overlay ("statrhi" toggles it).
    static bool showRHIStats;
};
