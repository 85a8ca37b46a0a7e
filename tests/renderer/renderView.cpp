#include "renderer/renderView.h"

#include "core/cvar.h"
#include "math/shapes.h"
#include "rhi/opengl/uniformBufferGL.h"
#include "support/glTestWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// The std140 offsets of the block as progs/renderView.inc declares it: thirteen mat4, then a
// vec3, four floats packed behind it, a vec2 on 8 bytes and a vec4[4] on 16, 944 bytes in all.
struct MemberOffset {
    const char *name;
    uint32_t offset;
};
const MemberOffset SHADER_OFFSETS[] = {
    {"uProjectionMatrix", 0},
    {"uModelViewMatrix", 64},
    {"uInverseProjectionMatrix", 128},
    {"uPrevProjection", 192},
    {"uInverseModelViewMatrix", 256},
    {"uPrevModelView", 320},
    {"uRotationMatrix", 384},
    {"uInverseRotationMatrix", 448},
    {"uTransposedRotationMatrix", 512},
    {"uClipMatrix", 576},
    {"uInverseClipMatrix", 640},
    {"uPrevClipMatrix", 704},
    {"uNormalMatrix", 768},
    {"uViewOrigin", 832},
    {"uViewWidth", 844},
    {"uViewHeight", 848},
    {"uZNear", 852},
    {"uZFar", 856},
    {"uInvFocalCoords", 864},
    {"uFrustumCorners", 880},
};

TEST(RenderViewBlock, MembersLayOutAtTheShadersOffsets) {
    zanArray<zanUniformMemberInfo> members;
    cUniformBufferRenderView::GetMembers(members);
    ASSERT_EQ(std::size(SHADER_OFFSETS), members.Length());
    for (unsigned i = 0; i < members.Length(); i++) {
        EXPECT_STREQ(SHADER_OFFSETS[i].name, members[i].name) << i;
        EXPECT_EQ(3, members[i].baseType) << members[i].name;
        EXPECT_EQ(SHADER_OFFSETS[i].offset, cUniformBufferRenderView::MEMBER_OFFSET[i]) << members[i].name;
    }
    EXPECT_EQ(944u, cUniformBufferRenderView::SIZE);
    EXPECT_EQ(0u, cUniformBufferRenderView::PROJECTION_OFFSET);
    EXPECT_EQ(64u, cUniformBufferRenderView::MODELVIEW_OFFSET);
    EXPECT_EQ(768u, cUniformBufferRenderView::NORMAL_OFFSET);
}

class RenderViewBlockGL : public zanGLTestWindow {};

TEST_F(RenderViewBlockGL, TheBlockLivesWhileTheRendererIsUp) {
    zanRenderView::g_cUniformBuffer.OnRHIInit();
    const auto *block =
        static_cast<const zanRHIUniformBufferGL *>(zanRenderView::g_cUniformBuffer.GetBuffer());
    ASSERT_NE(nullptr, block);
    EXPECT_STREQ("RenderView", block->GetName().c_str());
    EXPECT_EQ(944u, block->GetSize());
    EXPECT_EQ(20u, block->GetMembers().Length());
    zanRenderView::g_cUniformBuffer.OnRHIRelease();
    EXPECT_EQ(nullptr, zanRenderView::g_cUniformBuffer.GetBuffer());
}

// GL's own layout of the block the shaders include agrees with the offsets above.
TEST_F(RenderViewBlockGL, TheShadersBlockHasTheseOffsetsInGL) {
    std::ifstream file(ZAN_SOURCE_DIR "/content/progs/renderView.inc");
    ASSERT_TRUE(file.is_open());
    std::stringstream declaration;
    declaration << file.rdbuf();
    const std::string vertex = "#version 150\n" + declaration.str() +
                               "in vec4 attrib0;\n"
                               "void main() { gl_Position = uProjectionMatrix * attrib0; }\n";
    const GLuint program = BuildProgram(vertex.c_str(), "#version 150\n"
                                                        "out vec4 fragColor;\n"
                                                        "void main() { fragColor = vec4(1.0); }\n");
    ASSERT_NE(0u, program);
    const GLuint block = glGetUniformBlockIndex(program, "RenderView");
    ASSERT_NE(GL_INVALID_INDEX, block);
    GLint size = 0;
    glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    EXPECT_EQ(944, size);
    for (const MemberOffset &member : SHADER_OFFSETS) {
        GLuint index = GL_INVALID_INDEX;
        glGetUniformIndices(program, 1, &member.name, &index);
        ASSERT_NE(GL_INVALID_INDEX, index) << member.name;
        GLint offset = -1;
        glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
        EXPECT_EQ(static_cast<GLint>(member.offset), offset) << member.name;
    }
    zanRHI::ShadersGL().UseProgram(nullptr, 0);
    glDeleteProgram(program);
}

// A camera at the world origin with the identity orientation: it looks along -Y with Z up and
// -X to its right, so the eye point (x, y, z) (x right, y up, looking down -z) is the world
// point (-x, z, y). 800 x 600, 74 degrees, near 1, far 1000.
class RenderViewCamera : public testing::Test {
  protected:
    void SetUp() override {
        view.width = 800.0f;
        view.height = 600.0f;
        view.aspect = view.width / view.height;
        view.zNear = 1.0f;
        view.zFar = 1000.0f;
        view.SetFOV(74.0f);
        view.SetupMatrices();
        view.MakeClipPlanes();
    }
    static zanVec3 Eye(float x, float y, float z) { return zanVec3(-x, z, y); }
    // The eye x at which the right plane lies at depth d.
    float RightEdge(float depth) const { return depth * view.horizontalExtent; }
    // The true distance of an eye point in front of (positive) the right plane.
    float RightDistance(float x, float z) const {
        const float h = view.horizontalExtent;
        return (-x - z * h) / std::sqrt(1.0f + h * h);
    }

    zanRenderView view;
};

TEST_F(RenderViewCamera, APointStraightAheadProjectsToTheCentre) {
    zanVec4 ndc;
    const zanVec3 window = view.ProjectPoint(Eye(0, 0, -100), &ndc);
    EXPECT_NEAR(400.0f, window.x, 1e-3f);
    EXPECT_NEAR(300.0f, window.y, 1e-3f);
    EXPECT_GT(window.z, 0.5f);
    EXPECT_LT(window.z, 1.0f);
    EXPECT_NEAR(0.0f, ndc.x, 1e-5f);
    EXPECT_NEAR(0.01f, ndc.w, 1e-6f); // 1 / w, w being the depth
    // Up in the world is up on the screen (y grows downwards), right is right.
    EXPECT_LT(view.ProjectPoint(Eye(0, 10, -100), nullptr).y, 300.0f);
    EXPECT_GT(view.ProjectPoint(Eye(10, 0, -100), nullptr).x, 400.0f);
    // Behind the eye w is taken as 0.1, which throws the point to the window's border.
    const zanVec3 behind = view.ProjectPoint(Eye(10, 10, 50), nullptr);
    EXPECT_TRUE(behind.x == 0.0f || behind.x == 800.0f) << behind.x;
    EXPECT_TRUE(behind.y == 0.0f || behind.y == 600.0f) << behind.y;
}

TEST_F(RenderViewCamera, UnProjectingUndoesProjection) {
    for (const zanVec3 &eye : {Eye(0, 0, -10), Eye(30, -20, -200), Eye(-5, 7, -900)}) {
        const zanVec3 back = view.UnProjectPoint(view.ProjectPoint(eye, nullptr));
        EXPECT_NEAR(eye.x, back.x, 0.05f * std::fabs(eye.y) + 1e-3f);
        EXPECT_NEAR(eye.y, back.y, 0.05f * std::fabs(eye.y) + 1e-3f);
        EXPECT_NEAR(eye.z, back.z, 0.05f * std::fabs(eye.y) + 1e-3f);
    }
    // The block's inverse projection is the real one: the affine inverse would not undo it.
    const zanMatrix product = view.projection * zanRenderView::FullInverse(view.projection);
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(i % 5 == 0 ? 1.0f : 0.0f, product[i], 1e-4f) << i;
    }
}

TEST_F(RenderViewCamera, PointsAndPolygonsInsideOutsideAndAcrossEachPlane) {
    const float edge = RightEdge(100.0f);
    const float top = 100.0f * view.verticalExtent;
    struct Case {
        const char *what;
        zanVec3 a, b, c;
        bool kept;
    };
    const Case cases[] = {
        {"inside", Eye(0, 0, -100), Eye(1, 0, -100), Eye(0, 1, -100), true},
        {"right of the view", Eye(edge + 5, 0, -100), Eye(edge + 6, 0, -100), Eye(edge + 5, 1, -100), false},
        {"across the right plane", Eye(edge - 5, 0, -100), Eye(edge + 5, 0, -100), Eye(edge + 5, 1, -100),
         true},
        {"left of the view", Eye(-edge - 5, 0, -100), Eye(-edge - 6, 0, -100), Eye(-edge - 5, 1, -100),
         false},
        {"above the view", Eye(0, top + 5, -100), Eye(1, top + 5, -100), Eye(0, top + 6, -100), false},
        {"below the view", Eye(0, -top - 5, -100), Eye(1, -top - 5, -100), Eye(0, -top - 6, -100), false},
        {"beyond the far plane", Eye(0, 0, -1100), Eye(1, 0, -1100), Eye(0, 1, -1100), false},
        {"across the far plane", Eye(0, 0, -900), Eye(1, 0, -1100), Eye(0, 1, -1100), true},
        {"behind the eye", Eye(0, 0, 10), Eye(1, 0, 10), Eye(0, 1, 10), false},
        {"across the near plane", Eye(0, 0, 10), Eye(1, 0, -10), Eye(0, 1, 10), true},
    };
    for (const Case &c : cases) {
        const zanVec3 tri[3] = {c.a, c.b, c.c};
        EXPECT_EQ(c.kept, view.TestTri(tri)) << c.what;
        const zanVec3 quad[4] = {c.a, c.b, c.c, c.c};
        EXPECT_EQ(c.kept, view.TestQuad(quad)) << c.what;
        zanBound bound;
        for (const zanVec3 &p : tri) {
            bound.AddPoint(p);
        }
        EXPECT_EQ(c.kept, view.TestBoundingBox(bound)) << c.what;
        EXPECT_EQ(c.kept, view.TestBox(zanBox(bound))) << c.what;
    }
    EXPECT_TRUE(view.TestPointNearPlane(Eye(0, 0, -2)));
    EXPECT_FALSE(view.TestPointNearPlane(Eye(0, 0, 0)));
}

TEST_F(RenderViewCamera, ABoxOutsideNearAnEdgeIsKept) {
    // Beyond the top right edge, yet not wholly behind the right plane nor the top plane: the
    // tests check one plane at a time, so the box stays.
    const float edge = RightEdge(100.0f);
    const float top = 100.0f * view.verticalExtent;
    zanBound corner;
    corner.AddPoint(Eye(edge - 2, top + 1, -100));
    corner.AddPoint(Eye(edge + 1, top - 2, -100));
    // Trimmed to the corner's triangle outside both planes.
    corner.AddPoint(Eye(edge + 1, top + 1, -100));
    EXPECT_TRUE(view.TestBoundingBox(corner));
    EXPECT_TRUE(view.TestBox(zanBox(corner)));
}

TEST_F(RenderViewCamera, SpheresCompareTheirRadiusWithTheTrueDistance) {
    const float depth = -100.0f;
    const float x = RightEdge(100.0f) + 10.0f; // outside the right plane
    const float outside = -RightDistance(x, depth);
    ASSERT_GT(outside, 0.0f);
    struct Case {
        float radius;
        bool kept;
    };
    // A sphere that still reaches into the view by 30 % of its radius is kept.
    const Case cases[] = {{outside / 0.7f, true}, {outside * 1.01f, true}, {outside * 0.99f, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.kept, view.TestSphere(Eye(x, 0, depth), c.radius)) << c.radius;
        EXPECT_EQ(c.kept,
                  (view.SphereBits(Eye(x, 0, depth), c.radius) & (1 << zanRenderView::PLANE_RIGHT)) != 0)
            << c.radius;
    }
    // Every bit but the right plane's for that sphere; all six inside.
    EXPECT_EQ(0x3F & ~(1 << zanRenderView::PLANE_RIGHT), view.SphereBits(Eye(x, 0, depth), outside * 0.5f));
    EXPECT_EQ(0x3F, view.SphereBits(Eye(0, 0, depth), 1.0f));
    // The near plane's value is the distance along the view from the near plane.
    EXPECT_TRUE(view.BoxDistance(zanBound(Eye(-1, -1, -51), Eye(1, 1, -49)), 48.0f));
    EXPECT_FALSE(view.BoxDistance(zanBound(Eye(-1, -1, -51), Eye(1, 1, -49)), 50.0f));
}

TEST(RenderViewPlanes, AMinusZeroPlaneValueCountsAsBehind) {
    zanRenderView view;
    // Every term -0.0, so the sum is -0.0 too.
    for (zanPlane &plane : view.planes) {
        plane = zanPlane(1.0f, 1.0f, 1.0f, -0.0f);
    }
    const zanVec3 minusZero(-0.0f, -0.0f, -0.0f);
    const zanVec3 plusZero(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(std::signbit(zanRenderView::PlaneValue(view.planes[0], minusZero)));
    const zanVec3 behind[3] = {minusZero, minusZero, minusZero};
    const zanVec3 on[3] = {minusZero, plusZero, minusZero};
    EXPECT_FALSE(view.TestTri(behind));
    EXPECT_TRUE(view.TestTri(on));
    EXPECT_FALSE(view.TestPointNearPlane(minusZero));
    EXPECT_TRUE(view.TestPointNearPlane(plusZero));
}

TEST(RenderViewFOV, TheFieldOfViewAtItsBounds) {
    EXPECT_STREQ("r_fov", zanRenderView::cvarFOV.GetName());
    EXPECT_FLOAT_EQ(74.0f, zanRenderView::cvarFOV.GetFloat());
    EXPECT_FLOAT_EQ(45.0f, zanRenderView::cvarFOV.GetMin());
    EXPECT_FLOAT_EQ(179.0f, zanRenderView::cvarFOV.GetMax());
    struct Case {
        float fov;
        float vertical;
    };
    const Case cases[] = {{45.0f, 0.41421f}, {74.0f, 0.75355f}, {179.0f, 114.589f}};
    for (const Case &c : cases) {
        zanRenderView view;
        view.aspect = 2.0f;
        view.SetFOV(c.fov);
        EXPECT_NEAR(c.vertical, view.verticalExtent, c.vertical * 1e-4f) << c.fov;
        EXPECT_NEAR(2.0f * c.vertical, view.horizontalExtent, c.vertical * 2e-4f) << c.fov;
        // The extents use the aspect of the moment: one set later does not change them.
        view.aspect = 1.0f;
        EXPECT_NEAR(2.0f * c.vertical, view.horizontalExtent, c.vertical * 2e-4f) << c.fov;
    }
}

TEST(RenderViewCorners, AFarOfZeroReachesInfinitelyFar) {
    zanRenderView view;
    view.TransformPoints(zanVec3(0, 0, 0), zanVec3(0, 1, 0), 90.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_NEAR(1.0f, view.cornerPoints[0].y, 1e-5f);
    EXPECT_FLOAT_EQ(1e30f, view.cornerPoints[4].y);
    view.TransformPoints(zanVec3(0, 0, 0), zanVec3(0, 1, 0), 90.0f, 1.0f, 1.0f, 100.0f);
    EXPECT_NEAR(100.0f, view.cornerPoints[6].y, 1e-3f);
    // tan((90 degrees + 0.2 radians) / 2) x 100, to within the fast square root's error.
    EXPECT_NEAR(100.0f * std::tan((90.0f * 0.017453292f + 0.2f) * 0.5f), std::fabs(view.cornerPoints[6].z),
                0.5f);
}

TEST_F(RenderViewCamera, TheBlockCarriesTheViewAndTheRealInverses) {
    uint8_t block[cUniformBufferRenderView::SIZE];
    view.origin = zanVec3(1, 2, 3);
    view.BuildUniformBlock(block);
    zanMatrix inverseClip;
    memcpy(inverseClip.ToFloatPtr(), block + 640, 64);
    const zanMatrix product = view.clip * inverseClip;
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(i % 5 == 0 ? 1.0f : 0.0f, product[i], 1e-3f) << i;
    }
    float floats[6];
    memcpy(floats, block + 832, sizeof(floats));
    EXPECT_FLOAT_EQ(1.0f, floats[0]);
    EXPECT_FLOAT_EQ(3.0f, floats[2]);
    EXPECT_FLOAT_EQ(800.0f, floats[3]);
    EXPECT_FLOAT_EQ(600.0f, floats[4]);
    EXPECT_FLOAT_EQ(1.0f, floats[5]);
    float extents[2];
    memcpy(extents, block + 864, sizeof(extents));
    EXPECT_FLOAT_EQ(view.horizontalExtent, extents[0]);
    EXPECT_FLOAT_EQ(view.verticalExtent, extents[1]);
}

} // namespace
