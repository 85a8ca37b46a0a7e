// The statistics rows: any subsystem queues a labelled value during a frame
// (zanRenderUtils::PrintStatsText, AddDebugLineSpacing); the end of the frame draws the queue in
// the console's font (ProcessStatsText), and the next frame's start empties it
// (ClearStatTexts). Emptying only resets the count, so the rows and their strings are reused
// from frame to frame. The calls are zanRenderUtils' (renderer/renderUtils.h); this header holds
// the queue.
//
//     zanRenderUtils::PrintStatsText( "Visible Cells", "%i", visibleCells );
//     zanRender::g_cQueuedStatsText.Count();   // 1 until the next ClearStatTexts
#pragma once

#include "framework/stack.h"
#include "framework/zstring.h"
#include "renderer/renderUtils.h"

// One statistics row; a spacing row draws nothing and only moves the next row down.
struct queuedStatsText_t {
    zanStr label;
    zanStr value;
    bool bLineSpacing = false;
};

namespace zanRender {
// Emptied at the start of every frame, filled during it, drawn at its end.
extern zanStack<queuedStatsText_t> g_cQueuedStatsText;
} // namespace zanRender
