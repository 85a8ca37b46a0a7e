// The statheap overlay: one row per heap zone (name, kilobytes in use, blocks allocated and
// freed since the previous frame) in the console's font at the top left of the window. The
// "statheap" command switches it; the session's frame draws it. The rows come from the heap
// (zanHeap::TakeHeapInfoRow), which knows nothing of drawing.
#pragma once

class zanHeapOverlay {
  public:
    // The overlay is on.
    static bool bDrawHeapInfo;
    // The rows of every zone, when bDrawHeapInfo is set; each frame it is on starts the zones'
    // next counting period, with or without a font to draw them.
    static void DrawHeapInfo();
};
