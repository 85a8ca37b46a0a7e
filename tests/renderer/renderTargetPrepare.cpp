/*
 * Prepares a 32 x 16 off-screen target with one colour texture, then checks that the viewport took
 * the target's size and that the clear colour filled it.
 */
#include "renderer/renderUtils.h"

#include "renderUtilsFixture.h"
#include "rhi/rhiRenderTarget.h"

#include <gtest/gtest.h>

namespace {

using RenderUtils = zanRenderUtilsTest;

TEST_F(RenderUtils, RenderTargetsAreBoundClearedAndFitTheViewport) {
    zanRefCountPtr<zanRHITexture> colour = zanRHI::cState->Allocate2DTexture(
        nullptr, RTC_CLAMP_TO_EDGE, RTF_NEAREST, RPF_RGBA8, 0, 32, 16, 1, 1);
    zanRefCountPtr<zanRHIRenderTarget> target = zanRHI::cState->AllocateRenderTarget(32, 16, 0, 1);
    target->AddColorAttachment(0, colour.Get(), RPF_RGBA8, 0);
    zanRenderUtils::BindAndPrepareRenderTarget(target.Get(), 0.0f, 1.0f, 0.0f, 1.0f, 1);
    const int *viewport = zanRHI::cState->GetViewPortRect();
    EXPECT_EQ(0, viewport[0]);
    EXPECT_EQ(0, viewport[1]);
    EXPECT_EQ(32, viewport[2]);
    EXPECT_EQ(16, viewport[3]);
    // Pixel (31, 15) is the target's far corner, and it is read while the target is still bound.
    EXPECT_EQ(pixel_t({0, 255, 0, 255}), ReadPixel(31, 15));
    zanRHI::cState->UnBindRenderTarget();
    zanRHI::cState->ResetViewPort();
}

} // namespace
