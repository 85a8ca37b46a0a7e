/*
 * Shows one line of text per heap zone while it is switched on. The statheap command flips a flag
 * that DrawHeapInfo tests on each call. When the flag is set, the call walks the heap's linked
 * list of zones and takes a row from each. The projection is set before the first string, because
 * the fixed row and column positions are in its units.
 */
#include "renderer/heapOverlay.h"

#include "core/cmd.h"
#include "framework/heap.h"
#include "framework/zstring.h"
#include "math/color.h"
#include "renderer/font.h"
#include "renderer/renderUtils.h"

#include <cstdint>

bool zanHeapOverlay::bDrawHeapInfo = false;

void zanHeapOverlay::DrawHeapInfo() {
    if (!bDrawHeapInfo) {
        return;
    }
    // The rows are taken every frame the overlay is on, so the counts stay per frame even
    // while no font is there to draw them.
    zanFont *font = zanRenderUtils::ConsoleFont();
    if (font != nullptr) {
        zanRenderUtils::SetOrtho();
    }
    const uint32_t green = zanRenderUtils::PackColor(zanColor::green);
    const uint32_t yellow = zanRenderUtils::PackColor(zanColor::yellow);
    float y = 32.0f;
    for (zanHeapBlock *zone = zanHeap::blockList; zone != nullptr; zone = zone->next) {
        const zanHeap::heapInfoRow_s row = zanHeap::TakeHeapInfoRow(*zone);
        if (font != nullptr) {
            font->DrawString(row.name, 32.0f, y, 1.0f, false, green);
            font->DrawString(zanStr::Format(": %ikb", row.usageKB), 128.0f, y, 1.0f, false, yellow);
            font->DrawString(zanStr::Format(" allocated: %i", row.allocated), 192.0f, y, 1.0f, false, yellow);
            font->DrawString(zanStr::Format(" freed: %i", row.freed), 320.0f, y, 1.0f, false, yellow);
        }
        // Moves down for each zone, so the third one lands at y = 32 + 2 x 16 = 64.
        y += 16.0f;
    }
}

static void FCmd_statheap() {
    zanHeapOverlay::bDrawHeapInfo = !zanHeapOverlay::bDrawHeapInfo;
}

static zanCommandItem cmd_statheap("statheap", FCmd_statheap);
