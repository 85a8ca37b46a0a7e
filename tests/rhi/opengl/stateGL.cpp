// The GL render state on a real context (Xvfb, Mesa's llvmpipe): the caches against what GL
// reports, the pixels each setting produces, clears, scissor, stencil, counters and the
// texture-unit cache.
#include "rhi/opengl/stateGL.h"

#include "framework/dict.h"
#include "rhi/opengl/bufferGL.h"
#include "rhi/rhiQuery.h"
#include "rhi/rhiTexture.h"
#include "support/glTestWindow.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using pixel_t = zanGLTestWindow::pixel_t;

const pixel_t RED = {255, 0, 0, 255};
const pixel_t GREEN = {0, 255, 0, 255};
const pixel_t BLUE = {0, 0, 255, 255};
const pixel_t BLACK = {0, 0, 0, 255};

class StateGL : public zanGLTestWindow {
  protected:
    static int StateChanges() { return State().GetCounters().stateChanges; }
    static GLint Integer(GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }
    static bool Enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }
};

// A 2-D texture made with raw GL, standing in for the texture classes the render state binds:
// the state only reads a texture's kind and name.
class RawTexture : public zanRHI2DTexture {
  public:
    RawTexture() : zanRHI2DTexture(State().textureList) {
        glGenTextures(1, &name);
        samplesOrDepth = 1;
    }
    ~RawTexture() override {
        State().UnbindTexture(this);
        State().TextureDeleted(name);
        glDeleteTextures(1, &name);
    }
    void UpdateRect(const uint8_t *, int, int, int, int) override {}
    void CopyRenderTarget(zanRHIRenderTarget *, int, int, int) override {}

  private:
    static zanRHIStateGL &State() { return zanRHI::StateGL(); }
};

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
    EXPECT_EQ(0xff, State().GetStencilWriteMask());
    EXPECT_EQ(GL_FILL, Integer(GL_POLYGON_MODE));
    EXPECT_EQ(GL_TEXTURE0, Integer(GL_ACTIVE_TEXTURE));
    EXPECT_EQ(0, State().GetActiveTextureUnit());
    const int *viewport = State().GetViewPortRect();
    EXPECT_EQ(0, viewport[0]);
    EXPECT_EQ(0, viewport[1]);
    EXPECT_EQ(windowWidth, viewport[2]);
    EXPECT_EQ(windowHeight, viewport[3]);
    EXPECT_EQ(windowWidth, State().GetTargetWidth());
    EXPECT_EQ(windowHeight, State().GetTargetHeight());
    // The reset's clear went through although every write mask had been off.
    EXPECT_EQ(BLACK, ReadPixel(3, 3));
    GLfloat depth = 0.0f;
    glReadPixels(3, 3, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(1.0f, depth);
}

TEST_F(StateGL, CachedSettersCallGLOnlyWhenTheValueChanges) {
    struct Case {
        const char *name;
        std::function<void()> set;
        std::function<bool()> glHasIt;
    };
    const std::vector<Case> cases = {
        {"SetBlend", [] { State().SetBlend(true); }, [] { return Enabled(GL_BLEND); }},
        {"SetDepth", [] { State().SetDepth(true); }, [] { return Enabled(GL_DEPTH_TEST); }},
        {"SetDepthFunc", [] { State().SetDepthFunc(RCF_GREATER); },
         [] { return Integer(GL_DEPTH_FUNC) == GL_GREATER; }},
        {"SetBlendFormula", [] { State().SetBlendFormula(RSB_ONE, RDB_ONE, RSB_ONE, RDB_ZERO); },
         [] {
             return Integer(GL_BLEND_SRC_RGB) == GL_ONE && Integer(GL_BLEND_DST_RGB) == GL_ONE &&
                    Integer(GL_BLEND_SRC_ALPHA) == GL_ONE && Integer(GL_BLEND_DST_ALPHA) == GL_ZERO;
         }},
        {"SetCull", [] { State().SetCull(false); }, [] { return !Enabled(GL_CULL_FACE); }},
        {"SetCullType", [] { State().SetCullType(RCT_FRONT_AND_BACK); },
         [] { return Integer(GL_CULL_FACE_MODE) == GL_FRONT_AND_BACK; }},
        {"SetPolyMode", [] { State().SetPolyMode(RPM_POINT); },
         [] { return Integer(GL_POLYGON_MODE) == GL_POINT; }},
        {"SetDepthMask", [] { State().SetDepthMask(0); },
         [] { return Integer(GL_DEPTH_WRITEMASK) == GL_FALSE; }},
        {"SetColorMask", [] { State().SetColorMask(2); },
         [] {
             GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
             glGetBooleanv(GL_COLOR_WRITEMASK, mask);
             return !mask[0] && !mask[1] && !mask[2] && !mask[3];
         }},
        // GL's default mask is all ones, so the first 0 must get through.
        {"SetStencilMask", [] { State().SetStencilMask(0); },
         [] { return Integer(GL_STENCIL_WRITEMASK) == 0; }},
        {"SetClearDepth", [] { State().SetClearDepth(0.25f); },
         [] {
             GLfloat value = 0;
             glGetFloatv(GL_DEPTH_CLEAR_VALUE, &value);
             return value == 0.25f;
         }},
        {"SetScissorRectState", [] { State().SetScissorRectState(true); },
         [] { return Enabled(GL_SCISSOR_TEST); }},
        {"SetStencil", [] { State().SetStencil(true); }, [] { return Enabled(GL_STENCIL_TEST); }},
    };
    for (const Case &c : cases) {
        const int before = StateChanges();
        c.set();
        EXPECT_EQ(before + 1, StateChanges()) << c.name;
        EXPECT_TRUE(c.glHasIt()) << c.name;
        c.set();
        EXPECT_EQ(before + 1, StateChanges()) << c.name << " twice";
    }
}

TEST_F(StateGL, ValuesOutsideTheEnumerationsTranslateAsTheInterfaceSays) {
    // A cull side that names no side reaches GL as nothing at all: GL keeps its side and
    // reports no error, while the cache records the argument.
    State().SetCullType(static_cast<rhiCullType_t>(9));
    EXPECT_EQ(GL_BACK, Integer(GL_CULL_FACE_MODE));
    State().SetCullType(RCT_BACK);
    EXPECT_EQ(GL_BACK, Integer(GL_CULL_FACE_MODE));

    State().SetDepthFunc(static_cast<rhiCompareFunctions_t>(42));
    EXPECT_EQ(GL_ALWAYS, Integer(GL_DEPTH_FUNC));
    State().SetBlendFormula(static_cast<rhiSrcBlend_t>(99), static_cast<rhiDstBlend_t>(-1), RSB_DST_ALPHA,
                            RDB_ONE_MINUS_DST_ALPHA);
    EXPECT_EQ(GL_ZERO, Integer(GL_BLEND_SRC_RGB));
    EXPECT_EQ(GL_ZERO, Integer(GL_BLEND_DST_RGB));
    EXPECT_EQ(GL_DST_ALPHA, Integer(GL_BLEND_SRC_ALPHA));
    EXPECT_EQ(GL_ONE_MINUS_DST_ALPHA, Integer(GL_BLEND_DST_ALPHA));
    State().SetPolyMode(static_cast<rhiPolyMode_t>(7));
    EXPECT_EQ(GL_FILL, Integer(GL_POLYGON_MODE));
}

TEST_F(StateGL, ClearDepthNaNCountsAsAChange) {
    const int before = StateChanges();
    State().SetClearDepth(std::nanf(""));
    State().SetClearDepth(std::nanf(""));
    EXPECT_EQ(before + 2, StateChanges());
    State().SetClearDepth(1.0f);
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
    EXPECT_EQ(granted, State().windowAlphaBits);
    ASSERT_GT(granted, 0) << "the window asks for 8 alpha bits";

    UseColorProgram();
    State().SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    State().ClearBuffer(1);
    State().windowAlphaBits = 0;
    State().ClearAlpha(0.0f);
    EXPECT_EQ(pixel_t({0, 0, 255, 255}), CenterPixel()) << "nothing sent";
    State().windowAlphaBits = granted;
    State().ClearAlpha(0.0f);
    EXPECT_EQ(pixel_t({0, 0, 255, 0}), CenterPixel());
}

TEST_F(StateGL, ScissorLimitsDrawingButNeverAClear) {
    UseColorProgram();
    // Set while the test is off: no effect, not even stored, and not applied once it is on.
    State().SetScissorRect(1, 2, 3, 4);
    EXPECT_EQ(windowWidth, State().GetScissorRect()[2]);
    State().SetScissorRectState(true);
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(windowWidth, box[2]);
    EXPECT_EQ(windowHeight, box[3]);

    State().SetScissorRect(0, 0, 8, 8);
    DrawFullQuad(RED);
    EXPECT_EQ(RED, ReadPixel(4, 4));
    EXPECT_EQ(BLACK, CenterPixel());

    // A depth-only clear with a small rectangle covers the whole target and leaves the
    // scissor as it was, in GL and in the cache.
    State().SetDepth(true);
    State().SetClearDepth(0.0f);
    State().ClearBuffer(2);
    State().SetClearDepth(1.0f);
    GLfloat depth = 1.0f;
    glReadPixels(windowWidth - 2, windowHeight - 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(0.0f, depth);
    EXPECT_TRUE(Enabled(GL_SCISSOR_TEST));
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(8, box[2]);
    EXPECT_EQ(8, box[3]);
    EXPECT_EQ(8, State().GetScissorRect()[2]);
    EXPECT_TRUE(State().GetScissorTestEnabled());

    State().SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    State().ClearBuffer(1);
    EXPECT_EQ(BLUE, ReadPixel(windowWidth - 2, windowHeight - 2));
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

TEST_F(StateGL, StencilOperationReissuesOnlyTheFacesThatChanged) {
    // Operations in the order of SetStencilOperation: back fail, depth fail, pass, then front.
    struct Step {
        const char *what;
        rhiCompareFunctions_t back, front;
        int reference;
        rhiStencilOp_t ops[6];
        int changes; // GL calls issued; -1 when not checked
        GLenum glBack, glFront, glOps[6];
    };
    const rhiStencilOp_t unknown = static_cast<rhiStencilOp_t>(17);
    const Step steps[] = {
        {"from the reset state",
         RCF_EQUAL,
         RCF_EQUAL,
         1,
         {RSO_KEEP, RSO_KEEP, RSO_REPLACE, RSO_KEEP, RSO_KEEP, RSO_REPLACE},
         -1,
         GL_EQUAL,
         GL_EQUAL,
         {GL_KEEP, GL_KEEP, GL_REPLACE, GL_KEEP, GL_KEEP, GL_REPLACE}},
        // Or front faces would keep testing and replacing with the old reference.
        {"only the reference: it reaches both faces",
         RCF_EQUAL,
         RCF_EQUAL,
         2,
         {RSO_KEEP, RSO_KEEP, RSO_REPLACE, RSO_KEEP, RSO_KEEP, RSO_REPLACE},
         2,
         GL_EQUAL,
         GL_EQUAL,
         {GL_KEEP, GL_KEEP, GL_REPLACE, GL_KEEP, GL_KEEP, GL_REPLACE}},
        {"only the back compare: the back function alone",
         RCF_GEQUAL,
         RCF_EQUAL,
         2,
         {RSO_KEEP, RSO_KEEP, RSO_REPLACE, RSO_KEEP, RSO_KEEP, RSO_REPLACE},
         1,
         GL_GEQUAL,
         GL_EQUAL,
         {GL_KEEP, GL_KEEP, GL_REPLACE, GL_KEEP, GL_KEEP, GL_REPLACE}},
        {"both compares: both functions",
         RCF_NOTEQUAL,
         RCF_LESS,
         2,
         {RSO_KEEP, RSO_KEEP, RSO_REPLACE, RSO_KEEP, RSO_KEEP, RSO_REPLACE},
         2,
         GL_NOTEQUAL,
         GL_LESS,
         {GL_KEEP, GL_KEEP, GL_REPLACE, GL_KEEP, GL_KEEP, GL_REPLACE}},
        {"operations per face; an unknown one keeps",
         RCF_NOTEQUAL,
         RCF_LESS,
         2,
         {RSO_INCR, RSO_DECR, RSO_ZERO, RSO_KEEP, RSO_KEEP, unknown},
         2,
         GL_NOTEQUAL,
         GL_LESS,
         {GL_INCR, GL_DECR, GL_ZERO, GL_KEEP, GL_KEEP, GL_KEEP}},
        {"nothing changed: nothing issued",
         RCF_NOTEQUAL,
         RCF_LESS,
         2,
         {RSO_INCR, RSO_DECR, RSO_ZERO, RSO_KEEP, RSO_KEEP, unknown},
         0,
         GL_NOTEQUAL,
         GL_LESS,
         {GL_INCR, GL_DECR, GL_ZERO, GL_KEEP, GL_KEEP, GL_KEEP}},
    };
    const GLenum opQueries[6] = {
        GL_STENCIL_BACK_FAIL, GL_STENCIL_BACK_PASS_DEPTH_FAIL, GL_STENCIL_BACK_PASS_DEPTH_PASS,
        GL_STENCIL_FAIL,      GL_STENCIL_PASS_DEPTH_FAIL,      GL_STENCIL_PASS_DEPTH_PASS};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const int before = StateChanges();
        State().SetStencilOperation(step.back, step.front, step.reference, 0xff, step.ops[0], step.ops[1],
                                    step.ops[2], step.ops[3], step.ops[4], step.ops[5]);
        if (step.changes >= 0) {
            EXPECT_EQ(before + step.changes, StateChanges());
        }
        EXPECT_EQ(GLint(step.glBack), Integer(GL_STENCIL_BACK_FUNC));
        EXPECT_EQ(GLint(step.glFront), Integer(GL_STENCIL_FUNC));
        EXPECT_EQ(step.reference, Integer(GL_STENCIL_BACK_REF));
        EXPECT_EQ(step.reference, Integer(GL_STENCIL_REF));
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(GLint(step.glOps[i]), Integer(opQueries[i])) << "operation " << i;
        }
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

TEST_F(StateGL, ViewportAndReadBackCoverTheStoredRectangle) {
    State().SetClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    State().ClearBuffer(1);
    State().SetViewport(4, 8, 3, 2);
    const int *rect = State().GetViewPortRect();
    EXPECT_EQ(4, rect[0]);
    EXPECT_EQ(8, rect[1]);
    EXPECT_EQ(3, rect[2]);
    EXPECT_EQ(2, rect[3]);
    GLint glRect[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, glRect);
    EXPECT_EQ(3, glRect[2]);

    // Width x height x 4 bytes, whatever the pack alignment was.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    std::vector<uint8_t> pixels(3 * 2 * 4 + 4, 0xcd);
    void *target = pixels.data();
    State().ReadPixelsFromFrameBuffer(&target);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(255, pixels[i * 4]) << i;
        EXPECT_EQ(0, pixels[i * 4 + 1]) << i;
    }
    EXPECT_EQ(0xcd, pixels[24]);
    EXPECT_EQ(8, Integer(GL_PACK_ALIGNMENT));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);

    State().ResetViewPort();
    EXPECT_EQ(windowWidth, State().GetViewPortRect()[2]);
    EXPECT_EQ(windowHeight, State().GetViewPortRect()[3]);
}

TEST_F(StateGL, ClipPlanesAreSwitchedOnceEach) {
    State().ToggleClipPlane(2, true);
    EXPECT_TRUE(Enabled(GL_CLIP_DISTANCE2));
    EXPECT_FALSE(Enabled(GL_CLIP_DISTANCE1));
    glDisable(GL_CLIP_DISTANCE2); // behind the cache's back: the cached flag still says on
    State().ToggleClipPlane(2, true);
    EXPECT_FALSE(Enabled(GL_CLIP_DISTANCE2));
    State().ToggleClipPlane(2, false);
    State().ToggleClipPlane(3, true);
    EXPECT_TRUE(Enabled(GL_CLIP_DISTANCE3));
    State().ToggleClipPlane(3, false);
}

TEST(StateGLDeathTest, ClipPlaneIndexOutsideTheFourAsserts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(zanRHI::StateGL().ToggleClipPlane(4, true), ::testing::ExitedWithCode(1),
                "Condition: idx >= 0 && idx < MAX_CLIP_PLANES");
    EXPECT_EXIT(zanRHI::StateGL().ToggleClipPlane(-1, true), ::testing::ExitedWithCode(1),
                "Condition: idx >= 0 && idx < MAX_CLIP_PLANES");
}

TEST_F(StateGL, TextureUnitsAreCachedPerUnit) {
    const int before = StateChanges();
    State().SetActiveTexture(5);
    State().SetActiveTexture(-1);
    EXPECT_EQ(0, State().GetActiveTextureUnit());
    EXPECT_EQ(before, StateChanges());
    State().SetActiveTexture(4);
    EXPECT_EQ(GL_TEXTURE4, Integer(GL_ACTIVE_TEXTURE));
    EXPECT_EQ(before + 1, StateChanges());
    State().SetActiveTexture(4);
    EXPECT_EQ(before + 1, StateChanges());

    RawTexture first;
    State().SetActiveTexture(0);
    State().BindTexture(&first);
    State().BindTexture(&first);
    EXPECT_EQ(1, State().GetCounters().textureBinds);
    EXPECT_EQ(static_cast<GLint>(first.GetName()), Integer(GL_TEXTURE_BINDING_2D));

    // Bound on unit 1 only: unbinding from unit 0 changes nothing.
    RawTexture second;
    State().SetActiveTexture(1);
    State().BindTexture(&second);
    State().SetActiveTexture(0);
    State().UnbindTexture(&second);
    EXPECT_EQ(first.GetName(), State().GetBoundTextureName(0));
    EXPECT_EQ(second.GetName(), State().GetBoundTextureName(1));
    State().UnbindTexture(&first);
    EXPECT_EQ(0u, State().GetBoundTextureName(0));
    EXPECT_EQ(0, Integer(GL_TEXTURE_BINDING_2D));

    // ClearTextureState forgets units 0 to 3 and selects unit 0.
    State().SetActiveTexture(2);
    State().BindTexture(&first);
    State().ClearTextureState();
    EXPECT_EQ(0, State().GetActiveTextureUnit());
    for (int unit = 0; unit < 4; unit++) {
        EXPECT_EQ(0u, State().GetBoundTextureName(unit)) << unit;
    }
}

TEST_F(StateGL, ADeletedTextureIsForgottenOnEveryUnitSoItsReusedNameBinds) {
    {
        RawTexture doomed;
        for (int unit = 0; unit < 3; unit++) {
            State().SetActiveTexture(unit);
            State().BindTexture(&doomed);
        }
        State().SetActiveTexture(0);
    }
    for (int unit = 0; unit < 3; unit++) {
        EXPECT_EQ(0u, State().GetBoundTextureName(unit)) << unit;
    }
    // Whatever name GL hands out next (it may reuse the freed one), it really gets bound.
    RawTexture reborn;
    State().SetActiveTexture(2);
    State().BindTexture(&reborn);
    EXPECT_EQ(static_cast<GLint>(reborn.GetName()), Integer(GL_TEXTURE_BINDING_2D));
}

TEST_F(StateGL, ForgettingTheCurrentUnitMakesTheNextBindReal) {
    RawTexture texture;
    State().BindTexture(&texture);
    // What texture construction does: bind and unbind on the current unit directly.
    glBindTexture(GL_TEXTURE_2D, 0);
    State().ForgetCurrentUnitTexture();
    State().BindTexture(&texture);
    EXPECT_EQ(static_cast<GLint>(texture.GetName()), Integer(GL_TEXTURE_BINDING_2D));
}
