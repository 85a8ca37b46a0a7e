// The GL render state on a real context (Xvfb, Mesa's llvmpipe): its reset, the pixels each
// setting produces, clears, counters and the live objects.
#include "rhi/opengl/stateGL.h"

#include "framework/dict.h"
#include "rhi/opengl/bufferGL.h"
#include "rhi/opengl/stateFixture.h"
#include "rhi/rhiQuery.h"

#include <string>
#include <vector>

namespace {

class StateGL : public zanStateGLTest {};

} // namespace

TEST_F(StateGL, ResetLeavesGLAsTheCachesSayAndClearsEveryBuffer) {
    // Leave GL and the caches far from the defaults, then reset.
    State().SetBlend(true);
    State().SetDepth(true);
    State().SetStencil(true);
    State().SetCull(false);
    State().SetStencilMask(0);
    State().SetDepthMask(0);
    State().SetColorMask(0);
    State().SetPolyMode(RPM_LINE);
    State().SetDepthFunc(RCF_GREATER);
    State().SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    State().ClearBuffer(7);
    State().Reset();

    EXPECT_FALSE(Enabled(GL_BLEND));
    EXPECT_FALSE(Enabled(GL_DEPTH_TEST));
    EXPECT_FALSE(Enabled(GL_STENCIL_TEST));
    EXPECT_TRUE(Enabled(GL_CULL_FACE));
    EXPECT_FALSE(Enabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(Enabled(GL_DITHER));
    EXPECT_EQ(GL_BACK, Integer(GL_CULL_FACE_MODE));
    EXPECT_EQ(GL_LEQUAL, Integer(GL_DEPTH_FUNC));
    EXPECT_EQ(GL_SRC_ALPHA, Integer(GL_BLEND_SRC_RGB));
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, Integer(GL_BLEND_DST_RGB));
    // The cache holds zero alpha factors after a reset; GL agrees, so the renderer's first
    // SetBlendFormula(4, 5, 0, 0), which the cache skips, leaves GL right.
    EXPECT_EQ(GL_ZERO, Integer(GL_BLEND_SRC_ALPHA));
    EXPECT_EQ(GL_ZERO, Integer(GL_BLEND_DST_ALPHA));
    EXPECT_EQ(GL_TRUE, Integer(GL_DEPTH_WRITEMASK));
    EXPECT_EQ(0xff, Integer(GL_STENCIL_WRITEMASK) & 0xff);
    EXPECT_EQ(0xff, State().Fixed().GetStencilWriteMask());
    EXPECT_EQ(GL_FILL, Integer(GL_POLYGON_MODE));
    EXPECT_EQ(GL_TEXTURE0, Integer(GL_ACTIVE_TEXTURE));
    EXPECT_EQ(0, State().TextureUnits().GetActiveTextureUnit());
    const int *viewport = State().GetViewPortRect();
    EXPECT_EQ(0, viewport[0]);
    EXPECT_EQ(0, viewport[1]);
    EXPECT_EQ(windowWidth, viewport[2]);
    EXPECT_EQ(windowHeight, viewport[3]);
    EXPECT_EQ(windowWidth, State().Area().GetTargetWidth());
    EXPECT_EQ(windowHeight, State().Area().GetTargetHeight());
    // The reset's clear went through although every write mask had been off.
    EXPECT_EQ(BLACK, ReadPixel(3, 3));
    GLfloat depth = 0.0f;
    glReadPixels(3, 3, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(1.0f, depth);
}

TEST_F(StateGL, BlendingMixesTheQuadWithWhatIsThere) {
    UseColorProgram();
    State().SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    State().ClearBuffer(1);
    const pixel_t halfRed = {255, 0, 0, 128};

    // Blending off: the quad replaces the blue.
    DrawFullQuad(halfRed);
    EXPECT_TRUE(CenterPixel().Near({255, 0, 0, 128})) << CenterPixel();

    State().ClearBuffer(1);
    State().SetBlend(true);
    State().SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ONE, RDB_ZERO);
    DrawFullQuad(halfRed);
    EXPECT_TRUE(CenterPixel().Near({128, 0, 127, 128})) << CenterPixel();

    // Additive.
    State().ClearBuffer(1);
    State().SetBlendFormula(RSB_ONE, RDB_ONE, RSB_ONE, RDB_ONE);
    DrawFullQuad({0, 255, 0, 255});
    EXPECT_TRUE(CenterPixel().Near({0, 255, 255, 255})) << CenterPixel();
}

TEST_F(StateGL, DepthTestKeepsTheNearerQuadOnlyWhileOn) {
    UseColorProgram();
    State().ClearBuffer(3);
    State().SetDepth(true);
    State().SetDepthFunc(RCF_LEQUAL);
    DrawFullQuad(GREEN, -0.5f); // nearer
    DrawFullQuad(RED, 0.5f);    // farther: fails the test
    EXPECT_EQ(GREEN, CenterPixel());

    State().SetDepthFunc(RCF_GREATER);
    DrawFullQuad(BLUE, 0.5f); // farther than the stored depth: passes now
    EXPECT_EQ(BLUE, CenterPixel());

    // Depth writes off: a nearer quad draws but leaves the stored depth as it was.
    State().SetDepthFunc(RCF_LEQUAL);
    State().SetDepthMask(0);
    DrawFullQuad(RED, -0.9f);
    EXPECT_EQ(RED, CenterPixel());
    State().SetDepthMask(1);
    // Behind the red quad, in front of the stored blue one: passes only because the red quad
    // wrote no depth.
    DrawFullQuad(GREEN, 0.0f);
    EXPECT_EQ(GREEN, CenterPixel());

    State().SetDepth(false);
    DrawFullQuad(BLUE, 0.9f);
    EXPECT_EQ(BLUE, CenterPixel());
}

TEST_F(StateGL, StencilLimitsDrawingToWhereTheMaskWasWritten) {
    UseColorProgram();
    State().SetClearStencil(0);
    State().ClearBuffer(5);
    State().SetStencil(true);
    // Write 1 where a small centred quad covers, without touching the colours.
    State().SetColorMask(0);
    State().SetStencilOperation(RCF_ALWAYS, RCF_ALWAYS, 1, 0xff, RSO_KEEP, RSO_KEEP, RSO_REPLACE, RSO_KEEP,
                                RSO_KEEP, RSO_REPLACE);
    DrawQuad(-0.25f, -0.25f, 0.25f, 0.25f, 0.0f, RED);
    State().SetColorMask(1);
    EXPECT_EQ(BLACK, CenterPixel());

    // Draw the whole window where the stencil equals 1.
    State().SetStencilOperation(RCF_EQUAL, RCF_EQUAL, 1, 0xff, RSO_KEEP, RSO_KEEP, RSO_KEEP, RSO_KEEP,
                                RSO_KEEP, RSO_KEEP);
    DrawFullQuad(GREEN);
    EXPECT_EQ(GREEN, CenterPixel());
    EXPECT_EQ(BLACK, ReadPixel(2, 2));

    // A write mask of 0 keeps the stencil buffer as it is...
    State().SetStencilMask(0);
    State().SetStencilOperation(RCF_ALWAYS, RCF_ALWAYS, 1, 0xff, RSO_REPLACE, RSO_REPLACE, RSO_REPLACE,
                                RSO_REPLACE, RSO_REPLACE, RSO_REPLACE);
    State().SetColorMask(0);
    DrawFullQuad(RED);
    State().SetColorMask(1);
    State().SetStencilOperation(RCF_EQUAL, RCF_EQUAL, 1, 0xff, RSO_KEEP, RSO_KEEP, RSO_KEEP, RSO_KEEP,
                                RSO_KEEP, RSO_KEEP);
    DrawFullQuad(BLUE);
    EXPECT_EQ(BLUE, CenterPixel());
    EXPECT_EQ(BLACK, ReadPixel(2, 2));

    // ...yet a clear still clears it, and leaves the mask as it was.
    State().ClearBuffer(5);
    EXPECT_EQ(0, Integer(GL_STENCIL_WRITEMASK));
    DrawFullQuad(RED);
    EXPECT_EQ(BLACK, CenterPixel());
}

TEST_F(StateGL, ClearBufferIgnoresTheWriteMasksAndRestoresThem) {
    State().SetClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    State().SetColorMask(0);
    State().SetDepthMask(0);
    State().SetStencilMask(0);
    State().SetClearDepth(0.5f);
    State().SetClearStencil(3);
    State().ClearBuffer(7);
    EXPECT_EQ(GREEN, CenterPixel());
    GLfloat depth = 0.0f;
    glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(0.5f, depth, 1e-6);
    GLint stencil = 0;
    glReadPixels(5, 5, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
    EXPECT_EQ(3, stencil);

    GLboolean colour[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, colour);
    EXPECT_FALSE(colour[0] || colour[1] || colour[2] || colour[3]);
    EXPECT_EQ(GL_FALSE, Integer(GL_DEPTH_WRITEMASK));
    EXPECT_EQ(0, Integer(GL_STENCIL_WRITEMASK));
}

TEST_F(StateGL, ClearAlphaKeepsTheColourEverywhereAndTheSettings) {
    // A frame of two colours and two alphas, a small scissor rectangle and colour writes off.
    UseColorProgram();
    State().SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    State().ClearBuffer(1);
    DrawQuad(-1.0f, -1.0f, 0.0f, 0.0f, 0.0f, {200, 100, 50, 77});
    State().SetScissorRectState(true);
    State().SetScissorRect(0, 0, 4, 4);
    State().SetColorMask(0);
    State().SetClearColor(1.0f, 0.0f, 0.0f, 1.0f);

    State().ClearAlpha(0.0f);
    EXPECT_EQ(pixel_t({200, 100, 50, 0}), ReadPixel(2, 2));
    EXPECT_EQ(pixel_t({0, 0, 255, 0}), ReadPixel(windowWidth - 2, windowHeight - 2)) << "outside the scissor";

    GLboolean colour[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, colour);
    EXPECT_FALSE(colour[0] || colour[1] || colour[2] || colour[3]);
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(4, box[2]);
    EXPECT_EQ(4, box[3]);
    State().SetColorMask(1);
    State().SetScissorRectState(false);
    State().ClearBuffer(1);
    EXPECT_EQ(RED, CenterPixel()) << "the clear colour as it was set, alpha too";
}

// Reset reads the window's alpha bits from GL; a window granted none skips the alpha clear
// (its reads give alpha 255 whatever is written), one with alpha always gets it.

TEST_F(StateGL, ClearAlphaIsSkippedOnlyForAWindowWithoutAlphaBits) {
    GLint granted = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                                          &granted);
    EXPECT_EQ(granted, State().frameBuffers.windowAlphaBits);
    ASSERT_GT(granted, 0) << "the window asks for 8 alpha bits";

    UseColorProgram();
    State().SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    State().ClearBuffer(1);
    State().frameBuffers.windowAlphaBits = 0;
    State().ClearAlpha(0.0f);
    EXPECT_EQ(pixel_t({0, 0, 255, 255}), CenterPixel()) << "nothing sent";
    State().frameBuffers.windowAlphaBits = granted;
    State().ClearAlpha(0.0f);
    EXPECT_EQ(pixel_t({0, 0, 255, 0}), CenterPixel());
}

// The back buffer's alpha is known to be 0 after a whole-window clear to alpha 0 and through
// draws that keep it; the alpha clear is skipped while it is, and runs after anything else.

TEST_F(StateGL, ClearAlphaIsSkippedWhileTheDrawsKeepTheWindowsAlphaAtZero) {
    struct Case {
        const char *name;
        bool blend;
        rhiSrcBlend_t alphaSource;
        rhiDstBlend_t alphaDestination;
        int colorMask;
        bool keeps;
    };
    static const Case cases[] = {
        {"the usual blend", true, RSB_ZERO, RDB_ZERO, 1, true},
        {"a blend adding the destination's alpha", true, RSB_ZERO, RDB_ONE, 1, true},
        {"colour writes off", false, RSB_ZERO, RDB_ZERO, 0, true},
        {"an unblended draw", false, RSB_ZERO, RDB_ZERO, 1, false},
        {"a blend writing the source's alpha", true, RSB_ONE, RDB_ZERO, 1, false},
    };
    UseColorProgram();
    State().SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    const auto clearToAlphaZero = [this](const char *name) {
        State().ClearBufferToAlpha(1, 0.0f);
        ASSERT_TRUE(State().frameBuffers.windowAlphaZero) << name;
        ASSERT_EQ(pixel_t({0, 0, 255, 0}), CenterPixel()) << "the clear colour with alpha 0";
    };
    // After the alpha clear, run or skipped, every pixel's alpha is 0 and the rest is as drawn.
    const auto expectAlphaCleared = [this](const char *name) {
        State().ClearAlpha(0.0f);
        EXPECT_TRUE(State().frameBuffers.windowAlphaZero) << name;
        const pixel_t drawn = ReadPixel(2, 2);
        EXPECT_EQ(0, drawn.a) << name << ": " << drawn;
        EXPECT_EQ(pixel_t({0, 0, 255, 0}), ReadPixel(windowWidth - 2, windowHeight - 2)) << name;
    };
    for (const Case &c : cases) {
        clearToAlphaZero(c.name);
        State().SetBlend(c.blend);
        State().SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, c.alphaSource, c.alphaDestination);
        State().SetColorMask(c.colorMask);
        DrawQuad(-1.0f, -1.0f, 0.0f, 0.0f, 0.0f, {255, 0, 0, 255});
        State().SetColorMask(1);
        State().SetBlend(false);
        EXPECT_EQ(c.keeps, State().frameBuffers.windowAlphaZero) << c.name;
        expectAlphaCleared(c.name);
    }
    clearToAlphaZero("a clear with the clear colour's alpha of 1");
    State().ClearBuffer(1);
    EXPECT_FALSE(State().frameBuffers.windowAlphaZero);
    expectAlphaCleared("a clear with the clear colour's alpha of 1");
    State().ClearAlpha(1.0f);
    EXPECT_FALSE(State().frameBuffers.windowAlphaZero) << "an alpha clear to 1";
    expectAlphaCleared("an alpha clear to 1");

    State().SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    State().ClearBuffer(1);
    EXPECT_EQ(BLUE, CenterPixel()) << "the clear colour's alpha as it was set";
}

TEST_F(StateGL, ASkippedAlphaClearSendsNothingAndASwapForgetsTheAlpha) {
    UseColorProgram();
    State().SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    State().ClearBufferToAlpha(1, 0.0f);
    // Alpha 1 behind the state's back: a clear that were sent would make it 0 again.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    State().ClearAlpha(0.0f);
    EXPECT_EQ(BLUE, CenterPixel());

    State().SwapBuffers();
    EXPECT_FALSE(State().frameBuffers.windowAlphaZero);
}

TEST_F(StateGL, CullingHidesTheFacesOfTheCulledSide) {
    UseColorProgram();
    struct Case {
        bool cull;
        rhiCullType_t side;
        bool clockwise;
        bool drawn;
    };
    const Case cases[] = {
        {true, RCT_BACK, false, true},
        {true, RCT_BACK, true, false},
        {true, RCT_FRONT, false, false},
        {true, RCT_FRONT, true, true},
        {true, RCT_FRONT_AND_BACK, false, false},
        {false, RCT_BACK, true, true},
        {false, RCT_FRONT, false, true},
    };
    for (const Case &c : cases) {
        State().ClearBuffer(1);
        State().SetCull(c.cull);
        State().SetCullType(c.side);
        // The same quad, its corners given the other way round.
        if (c.clockwise) {
            DrawQuad(1, -1, -1, 1, 0.0f, GREEN);
        } else {
            DrawFullQuad(GREEN);
        }
        EXPECT_EQ(c.drawn ? GREEN : BLACK, CenterPixel())
            << "cull " << c.cull << " side " << c.side << " clockwise " << c.clockwise;
    }
}

TEST_F(StateGL, CountersAndLiveObjectsAreReportedAndTheCountersResetAtEachSwap) {
    UseColorProgram();
    zanRefCountPtr<zanRHIBuffer> vertices[2] = {State().AllocateVertexBuffer(nullptr, 4, 24, RBOU_STATIC),
                                                State().AllocateVertexBuffer(nullptr, 4, 24, RBOU_DYNAMIC)};
    zanRefCountPtr<zanRHIBuffer> indices = State().AllocateIndexBuffer(nullptr, 6, 2, RBOU_STATIC);
    zanRefCountPtr<zanRHIBuffer> pixels = State().AllocatePixelBuffer(nullptr, 2, 2, RPF_RGBA8);
    zanRefCountPtr<zanRHIOcclusionQuery> query = State().AllocateOcclusionQuery();
    zanRefCountPtr<zanRHITimerQuery> timer = State().AllocateTimerQuery();

    State().SwapBuffers();
    State().SetBlend(true);
    State().SetBlend(false);
    State().SetBlend(false);
    DrawFullQuad(RED);
    DrawFullQuad(GREEN);

    struct Case {
        const char *key;
        int value;
    };
    const Case expected[] = {
        {"State Changes", 2},     {"Draw Calls", 2},    {"Immediate Draw Calls", 2}, {"Texture Binds", 0},
        {"Index Buffers", 1},     {"Pixel Buffers", 1}, {"Texture Buffers", 0},      {"Uniform Buffers", 0},
        {"Occlusion Queries", 1}, {"Timer Queries", 1}, {"Render Targets", 0},
    };
    // The immediate draws hold one buffer of their own, for their vertices and indices both.
    zanDict &info = State().GetDebugInfo();
    for (const Case &c : expected) {
        int value = -1;
        EXPECT_TRUE(info.GetInt(c.key, value, -1)) << c.key;
        EXPECT_EQ(c.value, value) << c.key;
    }
    int vertexBuffers = -1;
    info.GetInt("Vertex Buffers", vertexBuffers, -1);
    EXPECT_EQ(3, vertexBuffers);
    EXPECT_TRUE(info.HasKey("Buffer Binds"));

    // Asked again in the same frame: the same dictionary, values replaced, no second entry.
    vertices[1] = nullptr;
    zanDict &again = State().GetDebugInfo();
    EXPECT_EQ(&info, &again);
    again.GetInt("Vertex Buffers", vertexBuffers, -1);
    EXPECT_EQ(2, vertexBuffers);
    EXPECT_EQ(13u, again.Count());

    State().SwapBuffers();
    const zanRHIStateGL::frameCounters_t &counters = State().GetCounters();
    EXPECT_EQ(0, counters.stateChanges);
    EXPECT_EQ(0, counters.textureBinds);
    EXPECT_EQ(0, counters.drawCalls);
    EXPECT_EQ(0, counters.immediateDrawCalls);
    EXPECT_EQ(0, counters.bufferBinds);
    State().GetDebugInfo();
    int drawCalls = -1;
    again.GetInt("Draw Calls", drawCalls, -1);
    EXPECT_EQ(0, drawCalls);
}
