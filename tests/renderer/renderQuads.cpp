/*
 * Draws over a whole GL test window and reads the pixels back, first for a textured full-window
 * quad and then for the brightness pass. Each test clears the window, sets the state or console
 * variable that the draw works from, draws and compares pixels. The state set before the quad
 * differs from what is expected after it, so that both what the draw changes and what it puts back
 * can be seen.
 */
#include "renderer/renderUtils.h"

#include "core/cvar.h"
#include "renderUtilsFixture.h"

#include <gtest/gtest.h>

namespace {

using RenderUtils = zanRenderUtilsTest;

TEST_F(RenderUtils, ScreenQuadCoversTheWindowFlipsTextureRowsAndLeavesItsState) {
    // Texture row 0 red, row 1 green: GL's frame-buffer textures start at the bottom row.
    const uint8_t pixels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    zanRefCountPtr<zanTexture> rows = new zanTexture(pixels, 1, 2, RPF_RGBA8, RTC_CLAMP_TO_EDGE, RTF_NEAREST,
                                                     zanTextureResources::BucketOf("test/rows"), "test/rows");
    Clear(Blue);
    // Depth test, culling and a 4 x 4 scissor are all switched on first. After the draw the first
    // two must be off and the scissor rectangle must have grown to the window, or just a corner
    // would show the texture.
    zanRHI::cState->SetDepth(true);
    zanRHI::cState->SetCull(true);
    zanRHI::cState->SetScissorRectState(true);
    zanRHI::cState->SetScissorRect(0, 0, 4, 4);
    zanRender::cMatrixStack->LoadModelViewMatrix(zanMatrix(0.5f, 2));
    zanRHI::cState->BindTexture(rows->GetRHITexture());
    UseDefaultProgram();
    zanRenderUtils::DrawScreenQuad(zanColor::white);

    EXPECT_EQ(std::make_pair(0, 127), Span(Row(0), Green));
    EXPECT_EQ(std::make_pair(0, 127), Span(Row(63), Red));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(State().Area().GetScissorTestEnabled());
    const int *scissor = State().Area().GetScissorRect();
    EXPECT_EQ(windowWidth, scissor[2]);
    EXPECT_EQ(windowHeight, scissor[3]);
    EXPECT_EQ(1, State().Fixed().GetDepthMaskSetting());
    // The matrices are as they were.
    EXPECT_EQ(1u, zanRender::MatrixStackLocal().Depth(zanMatrixStack::MODELVIEW));
    EXPECT_EQ(zanMatrix(0.5f, 2)[1], zanRender::cMatrixStack->CurrentMatrix(zanMatrixStack::MODELVIEW)[1]);
    EXPECT_EQ(0u, zanRender::cVertexBatch->VertexCount());
}

// The brightness pass over a known frame: each pass turns a colour d into d + d x q.
TEST_F(RenderUtils, BrightnessScalesAKnownFrame) {
    struct Case {
        const char *brightness;
        float factor;
    };
    const Case cases[] = {
        {"-1", 1.0f},
        {"0", 1.0f},
        {"0.5", 1.0f + 127.0f / 255.0f},
        {"1", 2.0f},
        {"1.5", 2.0f * (1.0f + 127.0f / 255.0f)},
        {"2", 4.0f},
        {"3", 4.0f},
    };
    // The largest channel times the largest factor is 60 x 4 = 240, below 255, so no expected
    // value is lost to clamping.
    const rgb_t frame = {40, 60, 20};
    for (const Case &c : cases) {
        zanRender::g_cvarBrightness.Set(c.brightness);
        Clear(frame);
        zanRender::ApplyDisplayBrightness();
        const rgb_t p = PixelFromTop(windowWidth / 2, windowHeight / 2);
        EXPECT_NEAR(frame.r * c.factor, p.r, 2.0f) << "r_brightness " << c.brightness;
        EXPECT_NEAR(frame.g * c.factor, p.g, 2.0f) << "r_brightness " << c.brightness;
        EXPECT_NEAR(frame.b * c.factor, p.b, 2.0f) << "r_brightness " << c.brightness;
        EXPECT_EQ(PixelFromTop(0, 0), p) << "r_brightness " << c.brightness;
    }
    // The variable is global and outlives the test, so it goes back to zero for whatever runs
    // next.
    zanRender::g_cvarBrightness.Set("0.0");
}

} // namespace
