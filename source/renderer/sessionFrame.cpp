/*
 * Brackets one drawn frame of the session: Begin clears the window, DrawOverlays adds the console
 * and the debug displays over the picture, and Present hands it to the screen. They belong in that
 * order, since a clear after drawing would wipe the frame. Without the GPU interface the first two
 * do nothing and Present only swaps the window.
 */
#include "renderer/sessionFrameLocal.h"

#include "core/cmd.h"
#include "core/console.h"
#include "core/input.h"
#include "core/profiler.h"
#include "framework/dict.h"
#include "framework/heap.h"
#include "renderer/heapOverlay.h"
#include "renderer/render.h"
#include "renderer/renderUtils.h"
#include "renderer/renderUtilsLocal.h"
#include "renderer/renderWiring.h"
#include "renderer/screenshots.h"
#include "renderer/texture.h"
#include "rhi/rhi.h"
#include "system/window.h"

namespace {

zanSessionFrameLocal frameLocal;

zanGlobalTexture<RTC_CLAMP_TO_EDGE, RTF_NEAREST> g_cCursorTexture("gfx/cursor.png");

void FCmd_statrhi() {
    zanSessionFrameLocal::showRHIStats = !zanSessionFrameLocal::showRHIStats;
}

zanCommandItem cmd_statrhi("statrhi", FCmd_statrhi);

// Drawing needs the GPU interface; the loop's own tests run without one.
bool CanDraw() {
    // Both are required because DrawCursor uses the shaders with no check of its own.
    return zanRHI::cState != nullptr && zanRHI::cShaders != nullptr;
}

} // namespace

zanSessionFrame *zanRender::cSessionFrame = nullptr;

zanSessionFrame &zanRender::SessionFrame() {
    return frameLocal;
}

constinit bool zanSessionFrameLocal::showRHIStats = false;

void zanSessionFrameLocal::Begin() {
    if (!CanDraw()) {
        return;
    }
    // Alpha 0 rather than the clear colour's: every frame ends with alpha 0 (the brightness pass
    // writes it) and nothing before reads the window's alpha, so a frame whose draws all keep
    // it leaves that pass nothing to clear.
    zanRHI::cState->ClearBufferToAlpha(RCB_ALL, 0.0f);
    zanRenderUtils::ClearStatTexts();
}

void zanSessionFrameLocal::DrawOverlays(bool showCursor) {
    if (!CanDraw()) {
        return;
    }
    zan::cConsole->Draw();
    // Runs after the console, so the pass covers it, and before the statistics and the cursor,
    // which are drawn on top of its result.
    zanRender::ApplyDisplayBrightness();
    zanHeapOverlay::DrawHeapInfo();
    PrintRHIInfo();
    zanRenderUtils::DisplayProfiles(zan::profiles);
    if (showCursor) {
        DrawCursor();
    }
    zanRender::PostFrame();
}

void zanSessionFrameLocal::Present() {
    if (!CanDraw()) {
        // No capture is made on this path, so requested screenshots stay pending.
        zan::cWindow->SwapBuffers();
        return;
    }
    zanRender::ScreenCapture().CaptureFinishedFrame();
    zanRHI::cState->SwapBuffers();
    zanRHI::cState->ForcePipelineSync();
}

void zanSessionFrameLocal::PrintRHIInfo() {
    if (!showRHIStats || zanRHI::cState == nullptr) {
        return;
    }
    const zanDict &info = zanRHI::cState->GetDebugInfo();
    // Lines come out in the dictionary's bucket order, not sorted by name.
    for (size_t bucket = 0; bucket < info.BucketCount(); bucket++) {
        for (const zanHashKey *entry = info.Bucket(bucket); entry != nullptr; entry = entry->Next()) {
            zanRenderUtils::PrintStatsText(entry->GetKey().c_str(), "%s", entry->GetValue().c_str());
        }
    }
    zanRenderUtils::AddDebugLineSpacing();
    // The zeros remain when there is no context, and both lines then read 0mb.
    zanRHIContext::rhiGPUInfo_t memory = {0, 0, 0};
    if (zanRHI::cCtx != nullptr) {
        zanRHI::cCtx->GetGPUInfo(memory);
    }
    // Shifting by 20 divides by 1048576 and drops the remainder: 268435456 prints as 256mb.
    zanRenderUtils::PrintStatsText("Dedicated Memory", "%imb", static_cast<int>(memory.dedicated >> 20));
    zanRenderUtils::PrintStatsText("Available Memory", "%imb", static_cast<int>(memory.available >> 20));
    zanRenderUtils::AddDebugLineSpacing();
}

void zanSessionFrameLocal::DrawCursor() {
    zanTexture *cursor = g_cCursorTexture.GetTexture();
    if (cursor == nullptr || cursor->GetRHITexture() == nullptr) {
        return;
    }
    zanRenderUtils::SetOrtho();
    zanRHI::cShaders->SetDefaultShaders();
    zanRHI::cState->SetBlend(true);
    // A cursor texel of alpha 0.25 gives a quarter of its colour over three quarters of the
    // frame's. The zero factors write alpha 0, keeping the window's alpha as the brightness pass
    // left it.
    zanRHI::cState->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    zanRenderUtilsLocal::DrawTexturedRect(
        static_cast<float>(zan::cInput->mouseX), static_cast<float>(zan::cInput->mouseY),
        static_cast<float>(cursor->GetImageWidth()), static_cast<float>(cursor->GetImageHeight()),
        zanColor::white, cursor);
}
