/*
 * Checks the debug shapes in two stages: first the vertices and indices the builders produce,
 * compared as plain numbers, then the pixels left by the cached draw calls in an orthographic
 * window. The geometry tests need no window: the builders fill a stack or a batch, and At()
 * reduces either to positions that Near() compares. The drawing tests run on a renderer fixture
 * and also count the entries in the global buffer maps, one entry per colour. Those exact counts
 * hold only if each map is empty when its test begins.
 */
#include "renderer/debugShapes.h"

#include "math/shapes.h"
#include "renderUtilsFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const zanColor Red = {255, 0, 0, 255};

zanVec3 At(const zanStack<vtx_t> &vertices, unsigned i) {
    return zanVec3(vertices[i].x, vertices[i].y, vertices[i].z);
}
zanVec3 At(const zanBatchedVertices &batch, unsigned i) {
    return zanVec3(batch.Vertex(i).x, batch.Vertex(i).y, batch.Vertex(i).z);
}
::testing::AssertionResult Near(const zanVec3 &expected, const zanVec3 &actual, float tolerance = 1e-4f) {
    // The tolerance applies to each axis alone, and a difference of exactly the tolerance passes.
    if (std::abs(expected.x - actual.x) > tolerance || std::abs(expected.y - actual.y) > tolerance ||
        std::abs(expected.z - actual.z) > tolerance) {
        return ::testing::AssertionFailure()
               << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << "), got ("
               << actual.x << ", " << actual.y << ", " << actual.z << ")";
    }
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------
// Debug-shape geometry
// ---------------------------------------------------------------------------------------------

TEST(DebugShapes, TheBoxBuffersHoldTheCubesEdgesAndCorners) {
    // The 128 given here is no cap on the count: the cylinder and sphere tests put 192 and 2304
    // vertices into stacks made the same way.
    zanStack<vtx_t> lines(128);
    zanBoundingBoxLineVertexBuffer::Build(lines, Red);
    ASSERT_EQ(24u, lines.Count());
    // Every edge joins two corners that differ in exactly one axis.
    for (unsigned i = 0; i < 24; i += 2) {
        // The 24 vertices are 12 separate lines, so vertices i and i + 1 are the two ends of one
        // edge.
        const zanVec3 d = At(lines, i) - At(lines, i + 1);
        const int axes = (d.x != 0) + (d.y != 0) + (d.z != 0);
        EXPECT_EQ(1, axes) << "edge " << i / 2;
        // With one axis differing, the sum is that axis's signed length; the cube runs from -1 to
        // 1, so each edge is 2 long.
        EXPECT_EQ(2.0f, std::abs(d.x + d.y + d.z)) << "edge " << i / 2;
    }
    EXPECT_TRUE(Near(zanVec3(-1, -1, -1), At(lines, 0)));
    EXPECT_TRUE(Near(zanVec3(1, -1, -1), At(lines, 23)));
    EXPECT_EQ(255, lines[5].r);
    EXPECT_EQ(0.0f, lines[5].u);

    zanStack<vtx_t> corners(128);
    zanBoundingBoxVertexBuffer::Build(corners, Red);
    const zanVec3 expected[8] = {{1, -1, -1}, {1, -1, 1}, {-1, -1, 1}, {-1, -1, -1},
                                 {1, 1, -1},  {1, 1, 1},  {-1, 1, 1},  {-1, 1, -1}};
    ASSERT_EQ(8u, corners.Count());
    for (unsigned i = 0; i < 8; i++) {
        EXPECT_TRUE(Near(expected[i], At(corners, i))) << i;
    }
    // The first six triangles cover half of each face and the last six the other half: 0 1 3 and 1
    // 2 3 together make the face y = -1. The numbers refer to the corner order above, so the two
    // tables must change together.
    const uint16_t triangles[36] = {0, 1, 3, 4, 7, 5, 0, 4, 1, 1, 5, 6, 2, 6, 7, 4, 0, 3,
                                    1, 2, 3, 7, 6, 5, 2, 1, 6, 3, 2, 7, 7, 4, 3, 4, 5, 1};
    for (int i = 0; i < 36; i++) {
        EXPECT_EQ(triangles[i], zanBoundingBoxIndexBuffer::INDICES[i]) << i;
    }
}

TEST(DebugShapes, TheCylinderRingClosesFrom341DegreesBackTo0) {
    zanStack<vtx_t> cylinder(128);
    zanCylinderLineVertexBuffer::Build(cylinder, Red);
    // 32 points of six vertices each: two for the upright, two for the ring at z = 0 and two for
    // the ring at z = 1.
    ASSERT_EQ(192u, cylinder.Count());
    const float rad = zanMath::rad;
    // Point 0: the upright at 0 degrees, then the bottom and top ring segments to 11 degrees.
    EXPECT_TRUE(Near(zanVec3(0, 1, 0), At(cylinder, 0)));
    EXPECT_TRUE(Near(zanVec3(0, 1, 1), At(cylinder, 1)));
    EXPECT_TRUE(Near(zanVec3(std::sin(11 * rad), std::cos(11 * rad), 0), At(cylinder, 3)));
    // Point 31 at 341 degrees joins point 0.
    const unsigned last = 31 * 6;
    EXPECT_TRUE(Near(zanVec3(std::sin(341 * rad), std::cos(341 * rad), 0), At(cylinder, last + 2)));
    EXPECT_TRUE(Near(zanVec3(0, 1, 0), At(cylinder, last + 3)));
    EXPECT_TRUE(Near(zanVec3(0, 1, 1), At(cylinder, last + 5)));

    // The immediate form: the same figure scaled; height 0 folds it into a flat double ring.
    zanBatchedVertices batch;
    zanRenderUtils::AddRadius(batch, 10.0f, 0.0f, Red);
    ASSERT_EQ(192u, batch.VertexCount());
    for (unsigned i = 0; i < 192; i++) {
        EXPECT_EQ(0.0f, batch.Vertex(i).z) << i;
        EXPECT_NEAR(10.0f, std::hypot(batch.Vertex(i).x, batch.Vertex(i).y), 1e-3f) << i;
        // The indices simply count up, since each line has its own two vertices and shares none.
        EXPECT_EQ(i, batch.Index(i)) << i;
    }
}

TEST(DebugShapes, TheSphereIs2304VerticesOnTheUnitSphere) {
    zanStack<vtx_t> sphere(128);
    zanSphereLineVertexBuffer::Build(sphere, Red);
    ASSERT_EQ(2304u, sphere.Count());
    for (unsigned i = 0; i < sphere.Count(); i++) {
        EXPECT_NEAR(1.0f, std::sqrt(At(sphere, i).UnitSq()), 1e-4f) << i;
    }
    // The first meridian segments run to the pole.
    EXPECT_TRUE(Near(zanVec3(0, 0, 1), At(sphere, 3)));
    const float rad = zanMath::rad;
    const float s15 = std::sin(15 * rad);
    // Vertex 0 is 15 degrees from the pole in the plane x = 0, and vertex 3 above is the pole
    // itself.
    EXPECT_TRUE(Near(zanVec3(0, s15, std::cos(15 * rad)), At(sphere, 0)));
}

TEST(DebugShapes, ArrowsHaveAShaftAndASixSidedHead) {
    struct Case {
        const char *what;
        zanVec3 start, end;
        zanVec3 side; // the head's side direction
    };
    const Case cases[] = {
        {"horizontal", {0, 0, 0}, {10, 0, 0}, {0, 1, 0}},
        {"vertical", {0, 0, 0}, {0, 0, 10}, {1, 0, 0}},
        // No direction: no normal either, so the head collapses onto a segment along x.
        {"no length", {3, 4, 5}, {3, 4, 5}, {1, 0, 0}},
    };
    for (const Case &c : cases) {
        zanBatchedVertices batch;
        zanRenderUtils::AddArrow(batch, c.start, c.end, 4, Red);
        // Two vertices for the shaft, then four for each of the six sides: rim point to tip, and
        // rim point to next rim point.
        ASSERT_EQ(26u, batch.VertexCount()) << c.what;
        EXPECT_TRUE(Near(c.start, At(batch, 0))) << c.what;
        EXPECT_TRUE(Near(c.end, At(batch, 1))) << c.what;
        zanVec3 d = c.end - c.start;
        d.Normalize();
        // The head is as long as the size, 4, and its rim radius is half that. The case without
        // length relies on Normalize leaving a zero vector at zero: base is then the end itself,
        // (3, 4, 5), and rim point 0 is expected at (5, 4, 5).
        const zanVec3 base = c.end - d * 4.0f;
        // Rim point 0 lies half the size along the side from the base centre; every line of the
        // head starts at a rim point and meets the tip or the next rim point.
        EXPECT_TRUE(Near(base + c.side * 2.0f, At(batch, 2), 2e-2f)) << c.what;
        const bool collapsed = d.UnitSq() == 0.0f;
        for (unsigned i = 2; i < 26; i++) {
            const zanVec3 p = At(batch, i);
            // Finiteness is tested by itself because a NaN makes the > comparisons in Near()
            // false, so it would not show up there.
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.what << " " << i;
            // Vertices 2, 6, 10 and so on up to 22 start the lines to the tip, so the vertex after
            // each must be the arrow's end.
            if (i % 4 == 2) {
                EXPECT_TRUE(Near(c.end, At(batch, i + 1))) << c.what << " " << i;
            }
            // With d zero, side x d is zero too, so the rim points keep only their part along the
            // side: they slide along x, at most 2 from the end.
            if (collapsed) {
                EXPECT_EQ(c.end.y, p.y) << i;
                EXPECT_EQ(c.end.z, p.z) << i;
                EXPECT_LE(std::abs(p.x - c.end.x), 2.0f + 1e-4f) << i;
            } else if (i % 2 == 0) {
                // The direction is normalised with the fast inverse square root: a few parts in a
                // thousand off.
                EXPECT_NEAR(2.0f, std::sqrt((p - base).UnitSq()), 2e-2f) << c.what << " " << i;
            }
        }
    }
    zanBatchedVertices batch;
    // Vertex 6 is the second rim point, which settles the direction the rim runs in: 2 cos 60 = 1
    // along the side, 2 sin 60 = sqrt(3) along up, and z = 10 - 4 = 6.
    zanRenderUtils::AddArrow(batch, {0, 0, 0}, {0, 0, 10}, 4, Red);
    // 60 degrees round from the side (1, 0, 0) toward up = side x d = (0, -1, 0).
    EXPECT_TRUE(Near(zanVec3(1.0f, -std::sqrt(3.0f), 6.0f), At(batch, 6), 2e-2f));
}

TEST(DebugShapes, OrientedBoxFacesTakeTheirCornersAndWinding) {
    const zanBox box(zanBound(zanVec3(0, 0, 0), zanVec3(1, 2, 3)));
    zanBatchedVertices batch;
    zanRenderUtils::AddBox(batch, box, Red);
    ASSERT_EQ(24u, batch.VertexCount());
    ASSERT_EQ(36u, batch.IndexCount());
    // Each row names the box corners of one face. Faces share no vertices, so 8 corners become 24
    // vertices.
    const int faces[6][4] = {{2, 1, 3, 0}, {5, 6, 4, 7}, {6, 5, 2, 1},
                             {3, 0, 7, 4}, {1, 5, 0, 4}, {6, 2, 7, 3}};
    for (unsigned f = 0; f < 6; f++) {
        for (unsigned i = 0; i < 4; i++) {
            EXPECT_TRUE(Near(box.corners[faces[f][i]], At(batch, f * 4 + i))) << f << " " << i;
        }
        // Both triangles of a face share the edge from n + 1 to n + 2; the second face, with n =
        // 4, gives 4 6 5 and 5 6 7.
        const uint16_t n = static_cast<uint16_t>(f * 4);
        const uint16_t expected[6] = {
            n, uint16_t(n + 2), uint16_t(n + 1), uint16_t(n + 1), uint16_t(n + 2), uint16_t(n + 3)};
        for (unsigned i = 0; i < 6; i++) {
            EXPECT_EQ(expected[i], batch.Index(f * 6 + i)) << f << " " << i;
        }
    }
    EXPECT_EQ(1.0f, batch.Vertex(3).u);
    EXPECT_EQ(1.0f, batch.Vertex(3).v);
}

TEST(DebugShapes, BoundsBecomeHalfExtentsAndCentre) {
    const zanMatrix m = zanRenderUtils::BoundMatrix(zanBound(zanVec3(-2, 0, 4), zanVec3(6, 10, 4)));
    // The matrix takes the cube from -1 to 1 onto the bound: in x, half of 6 - (-2) is the scale 4
    // and the middle is 2, so -1 lands on -2 and 1 on 6. The bound is flat in z, which gives scale
    // 0 at centre 4. The translation sits in elements 12 to 14.
    const float expected[16] = {4, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 2, 5, 4, 1};
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(expected[i], m[i]) << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

using RenderUtils = zanRenderUtilsTest;

TEST_F(RenderUtils, CachedBoxesDrawFromOneBufferPerColour) {
    zanRenderUtils::SetOrtho();
    UseDefaultProgram();
    // Without blending a drawn pixel holds the shape's colour alone, so it can be compared
    // exactly.
    zanRHI::cState->SetBlend(false);
    Clear(Blue);
    // Edges on pixel centres: x 10.5 and 50.5, y 10.5 and 30.5.
    const zanBound outline(zanVec3(10.5f, 10.5f, 0), zanVec3(50.5f, 30.5f, 0));
    zanRenderUtils::DrawBoundingBox(outline, zanColor::red);
    EXPECT_EQ(Red, PixelFromTop(10, 20));
    EXPECT_EQ(Red, PixelFromTop(50, 20));
    EXPECT_EQ(Red, PixelFromTop(30, 10));
    EXPECT_EQ(Blue, PixelFromTop(30, 20));
    EXPECT_EQ(1u, zanRender::g_cBoundingBoxLineVertexBufferMap.Count());
    // Another place in the same colour reuses the buffer, because the position is not part of what
    // is cached; only the new colour below adds an entry.
    zanRenderUtils::DrawBoundingBox(outline + zanVec3(60, 0, 0), zanColor::red);
    EXPECT_EQ(1u, zanRender::g_cBoundingBoxLineVertexBufferMap.Count());
    zanRenderUtils::DrawBoundingBox(outline, zanColor::green);
    EXPECT_EQ(2u, zanRender::g_cBoundingBoxLineVertexBufferMap.Count());
    EXPECT_EQ(Green, PixelFromTop(10, 20));
    // Each draw pushed and popped its placement.
    EXPECT_EQ(1u, zanRender::MatrixStackLocal().Depth(zanMatrixStack::MODELVIEW));

    Clear(Blue);
    zanRenderUtils::DrawFilledBoundingBox(zanBound(zanVec3(10, 10, -0.5f), zanVec3(50, 30, 0.5f)),
                                          zanColor::red);
    EXPECT_EQ(Red, PixelFromTop(30, 20));
    EXPECT_EQ(Blue, PixelFromTop(60, 20));
    EXPECT_EQ(1u, zanRender::g_cBoundingBoxVertexBufferMap.Count());

    // A bound with min = max collapses to a point: nothing shows, nothing fails.
    Clear(Blue);
    zanRenderUtils::DrawFilledBoundingBox(zanBound(zanVec3(30, 20, 0), zanVec3(30, 20, 0)), zanColor::red);
    EXPECT_EQ(Blue, PixelFromTop(30, 20));

    Clear(Blue);
    // The ring reaches y = 32.5 + 20 = 52.5, the centre of row 52. The sphere ends at 42.5, so row
    // 47, between the two, must stay blue.
    zanRenderUtils::DrawRadius(64.5f, 32.5f, 0.0f, 20.0f, 0.0f, zanColor::red);
    zanRenderUtils::DrawSphere(64.5f, 32.5f, 0.0f, 10.0f, zanColor::red);
    EXPECT_EQ(1u, zanRender::g_cCylinderVertexBufferMap.Count());
    EXPECT_EQ(1u, zanRender::g_cSphereVertexBufferMap.Count());
    // The ring's first point is straight "up" the y axis from the centre: row 52 of the window.
    EXPECT_EQ(Red, PixelFromTop(64, 52));
    EXPECT_EQ(Blue, PixelFromTop(64, 47));
}

TEST_F(RenderUtils, CachedShapesAreNotMadeWhileTheRendererIsDown) {
    zanRHIContext *context = zanRHI::cCtx;
    zanRHI::cCtx = nullptr;
    // This is an EXPECT because a failing ASSERT would return before the context is put back.
    EXPECT_EQ(nullptr, zanRender::g_cSphereVertexBufferMap.GetBuffer(zanColor::red));
    zanRHI::cCtx = context;
    // The refused request must leave no entry behind, not even one holding null.
    EXPECT_EQ(0u, zanRender::g_cSphereVertexBufferMap.Count());
}

} // namespace
