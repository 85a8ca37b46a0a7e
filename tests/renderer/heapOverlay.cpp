#include "renderer/heapOverlay.h"

#include "core/cmd.h"
#include "framework/heap.h"

#include <gtest/gtest.h>

namespace {

zanHeapBlock g_overlayZone("overlay test");

TEST(HeapOverlay, StatheapTogglesTheOverlay) {
    const bool before = zanHeapOverlay::bDrawHeapInfo;
    zan::cCommands->Execute("statheap");
    EXPECT_EQ(!before, zanHeapOverlay::bDrawHeapInfo);
    zan::cCommands->Execute("statheap");
    EXPECT_EQ(before, zanHeapOverlay::bDrawHeapInfo);
}

TEST(HeapOverlay, EachDrawnFrameStartsTheNextCountingPeriod) {
    // Without a font nothing is drawn, but the rows are still taken, so the counts stay per
    // frame.
    void *kept = zanMalloc(16, g_overlayZone);
    zanFree(zanMalloc(16, g_overlayZone));
    zanHeapOverlay::bDrawHeapInfo = true;
    zanHeapOverlay::DrawHeapInfo();
    zanHeapOverlay::bDrawHeapInfo = false;
    const zanHeap::heapInfoRow_s row = zanHeap::TakeHeapInfoRow(g_overlayZone);
    EXPECT_EQ(1, row.allocated);
    EXPECT_EQ(0, row.freed);
    zanFree(kept);
}

} // namespace
