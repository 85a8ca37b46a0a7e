// The fixed-function settings of the GL render state on a real context (Xvfb, Mesa's llvmpipe):
// each cached setter against what GL reports, values outside the enumerations, the stencil
// faces and the clip distances.
#include "rhi/opengl/fixedStateGL.h"

#include "rhi/opengl/stateFixture.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Adds nothing to zanStateGLTest; it only gives these tests a suite name of their own.
class FixedStateGL : public zanStateGLTest {};

} // namespace

// Each setter is called twice with the same value. The first call must add one counted change and
// reach GL, and the second must add none. This works only if the chosen value differs from the
// state at that point, so a new row needs a value that is not already set.
TEST_F(FixedStateGL, CachedSettersCallGLOnlyWhenTheValueChanges) {
    // The rows run in order on the same state and nothing is undone between them, so earlier
    // settings are still active in later rows.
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
             // The alpha destination differs from the colour one, so a setter that applied the
             // colour factors to alpha would be caught. All four factors together count as a
             // single change.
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
             // The mask starts as all true, so a query that wrote nothing could not pass for a
             // mask that is off.
             GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
             glGetBooleanv(GL_COLOR_WRITEMASK, mask);
             return !mask[0] && !mask[1] && !mask[2] && !mask[3];
         }},
        // GL's default mask is all ones, so the first 0 must get through.
        {"SetStencilMask", [] { State().SetStencilMask(0); },
         [] { return Integer(GL_STENCIL_WRITEMASK) == 0; }},
        {"SetClearDepth", [] { State().SetClearDepth(0.25f); },
         [] {
             // 0.25 has an exact binary form, which makes the plain == comparison reliable here.
             GLfloat value = 0;
             glGetFloatv(GL_DEPTH_CLEAR_VALUE, &value);
             return value == 0.25f;
         }},
        {"SetScissorRectState", [] { State().SetScissorRectState(true); },
         [] { return Enabled(GL_SCISSOR_TEST); }},
        {"SetStencil", [] { State().SetStencil(true); }, [] { return Enabled(GL_STENCIL_TEST); }},
    };
    for (const Case &c : cases) {
        // Only the difference is compared, so it does not matter how many changes were counted
        // before this row.
        const int before = StateChanges();
        c.set();
        EXPECT_EQ(before + 1, StateChanges()) << c.name;
        EXPECT_TRUE(c.glHasIt()) << c.name;
        c.set();
        EXPECT_EQ(before + 1, StateChanges()) << c.name << " twice";
    }
}

TEST_F(FixedStateGL, ValuesOutsideTheEnumerationsTranslateAsTheInterfaceSays) {
    // A cull side that names no side reaches GL as nothing at all: GL keeps its side and
    // reports no error, while the cache records the argument.
    State().SetCullType(static_cast<rhiCullType_t>(9));
    EXPECT_EQ(GL_BACK, Integer(GL_CULL_FACE_MODE));
    // Asking for back must leave GL on the back side, whatever the cache recorded for the 9.
    State().SetCullType(RCT_BACK);
    EXPECT_EQ(GL_BACK, Integer(GL_CULL_FACE_MODE));

    // An unknown comparison becomes GL_ALWAYS, so the depth test lets everything through instead
    // of hiding it.
    State().SetDepthFunc(static_cast<rhiCompareFunctions_t>(42));
    EXPECT_EQ(GL_ALWAYS, Integer(GL_DEPTH_FUNC));
    // Each factor is translated by itself. One bad value lies above the range and one below it,
    // and both become GL_ZERO, while the two valid alpha factors in the same call still arrive
    // unchanged.
    State().SetBlendFormula(static_cast<rhiSrcBlend_t>(99), static_cast<rhiDstBlend_t>(-1), RSB_DST_ALPHA,
                            RDB_ONE_MINUS_DST_ALPHA);
    EXPECT_EQ(GL_ZERO, Integer(GL_BLEND_SRC_RGB));
    EXPECT_EQ(GL_ZERO, Integer(GL_BLEND_DST_RGB));
    EXPECT_EQ(GL_DST_ALPHA, Integer(GL_BLEND_SRC_ALPHA));
    EXPECT_EQ(GL_ONE_MINUS_DST_ALPHA, Integer(GL_BLEND_DST_ALPHA));
    State().SetPolyMode(static_cast<rhiPolyMode_t>(7));
    EXPECT_EQ(GL_FILL, Integer(GL_POLYGON_MODE));
}

// NaN is not equal even to itself, so comparing the new value with the cached one finds a
// difference every time. Two identical calls therefore count as two changes, where an ordinary
// repeated value would count as one.
TEST_F(FixedStateGL, ClearDepthNaNCountsAsAChange) {
    const int before = StateChanges();
    State().SetClearDepth(std::nanf(""));
    State().SetClearDepth(std::nanf(""));
    EXPECT_EQ(before + 2, StateChanges());
    // Puts an ordinary depth back so that NaN does not stay in the state.
    State().SetClearDepth(1.0f);
}

// The steps form a chain: each expected count is the difference from the step before it, so
// reordering or inserting a step changes the counts that follow.
TEST_F(FixedStateGL, StencilOperationReissuesOnlyTheFacesThatChanged) {
    // Operations in the order of SetStencilOperation: back fail, depth fail, pass, then front.
    struct Step {
        const char *what;
        rhiCompareFunctions_t back, front;
        int reference;
        rhiStencilOp_t ops[6];
        int changes; // GL calls issued; -1 when not checked
        GLenum glBack, glFront, glOps[6];
    };
    // Lies outside the enumeration and must reach GL as GL_KEEP. Passing it again in the last step
    // must count as unchanged.
    const rhiStencilOp_t unknown = static_cast<rhiStencilOp_t>(17);
    // GL takes compare, reference and mask together for a face, and the three operations in a
    // separate call. Moving the reference from 1 to 2 thus costs two calls, one per face, while
    // changing just the back compare costs one. In the operations step both faces change, the
    // front only in its pass operation, so that is two calls again with the functions left alone.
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
    // Listed in the same order as ops and glOps, back face first, so index i means the same
    // operation in all three. The names without BACK report the front face.
    const GLenum opQueries[6] = {
        GL_STENCIL_BACK_FAIL, GL_STENCIL_BACK_PASS_DEPTH_FAIL, GL_STENCIL_BACK_PASS_DEPTH_PASS,
        GL_STENCIL_FAIL,      GL_STENCIL_PASS_DEPTH_FAIL,      GL_STENCIL_PASS_DEPTH_PASS};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const int before = StateChanges();
        State().SetStencilOperation(step.back, step.front, step.reference, 0xff, step.ops[0], step.ops[1],
                                    step.ops[2], step.ops[3], step.ops[4], step.ops[5]);
        // The first step starts from whatever the reset left behind, so only its result is checked
        // and not the number of calls.
        if (step.changes >= 0) {
            EXPECT_EQ(before + step.changes, StateChanges());
        }
        EXPECT_EQ(GLint(step.glBack), Integer(GL_STENCIL_BACK_FUNC));
        EXPECT_EQ(GLint(step.glFront), Integer(GL_STENCIL_FUNC));
        // GL keeps a reference for each face, but SetStencilOperation takes just one, so both
        // queries must return it.
        EXPECT_EQ(step.reference, Integer(GL_STENCIL_BACK_REF));
        EXPECT_EQ(step.reference, Integer(GL_STENCIL_REF));
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(GLint(step.glOps[i]), Integer(opQueries[i])) << "operation " << i;
        }
    }
}

// The index selects the matching GL_CLIP_DISTANCE flag, and neighbouring planes must stay
// untouched.
TEST_F(FixedStateGL, ClipPlanesAreSwitchedOnceEach) {
    State().Fixed().ToggleClipPlane(2, true);
    EXPECT_TRUE(Enabled(GL_CLIP_DISTANCE2));
    EXPECT_FALSE(Enabled(GL_CLIP_DISTANCE1));
    glDisable(GL_CLIP_DISTANCE2); // behind the cache's back: the cached flag still says on
    State().Fixed().ToggleClipPlane(2, true);
    // Still off, which shows that the repeated request was answered from the cache and never
    // reached GL.
    EXPECT_FALSE(Enabled(GL_CLIP_DISTANCE2));
    // The cache still says on, so this call counts as a change and brings cache and GL back into
    // agreement, both off.
    State().Fixed().ToggleClipPlane(2, false);
    State().Fixed().ToggleClipPlane(3, true);
    EXPECT_TRUE(Enabled(GL_CLIP_DISTANCE3));
    State().Fixed().ToggleClipPlane(3, false);
}

// The valid indices are 0 to 3, so 4 and -1 are the nearest values outside on either side. Each
// must end the process with exit code 1 and print the failed condition to stderr.
TEST(FixedStateGLDeathTest, ClipPlaneIndexOutsideTheFourAsserts) {
    // The threadsafe style starts the test binary afresh for each death test instead of continuing
    // from a bare fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(zanRHI::StateGL().Fixed().ToggleClipPlane(4, true), ::testing::ExitedWithCode(1),
                "Condition: idx >= 0 && idx < MAX_CLIP_PLANES");
    EXPECT_EXIT(zanRHI::StateGL().Fixed().ToggleClipPlane(-1, true), ::testing::ExitedWithCode(1),
                "Condition: idx >= 0 && idx < MAX_CLIP_PLANES");
}
