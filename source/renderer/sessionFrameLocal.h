// The renderer's session frame (sessionFrame.h tells what it draws); only the renderer and its
// tests include this header.
#pragma once

#include "renderer/sessionFrame.h"

class zanSessionFrameLocal : public zanSessionFrame {
  public:
    // Clears colour, depth and stencil and empties the previous frame's statistics rows.
    void Begin() override;
    // The console, the display brightness, the statistics overlays (the heap, the render state,
    // the engine's profiling items), the cursor when shown and the renderer's end of frame
    // (which draws the queued statistics rows).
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
