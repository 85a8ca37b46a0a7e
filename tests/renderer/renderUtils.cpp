/*
 * Tests the renderer's drawing helpers in three stages. Queued statistics rows are checked as
 * plain data, then debug shapes are built into vertex lists and batches whose points are compared
 * with computed ones, both without a window. Last, fixtures with a GL window draw quads,
 * brightness passes, cached shapes, render targets and statistics text, and read pixels back. The
 * statistics queue, the brightness variable and the matrix stack are global, so the tests clear or
 * restore the first two and check that draws leave the matrices as they found them.
 */
#include "renderer/renderUtils.h"

#include "core/cvar.h"
#include "math/shapes.h"
#include "renderer/font.h"
#include "renderer/render2DFixture.h"
#include "rhi/rhiRenderTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const zanColor Red = {255, 0, 0, 255};

zanVec3 At(const zanStack<vtx_t> &vertices, unsigned i) {
    return zanVec3(vertices[i].x, vertices[i].y, vertices[i].z);
}
zanVec3 At(const zanBatchedVertices &batch, unsigned i) {
    return zanVec3(batch.Vertex(i).x, batch.Vertex(i).y, batch.Vertex(i).z);
}
::testing::AssertionResult Near(const zanVec3 &expected, const zanVec3 &actual, float tolerance = 1e-4f) {
    if (std::abs(expected.x - actual.x) > tolerance || std::abs(expected.y - actual.y) > tolerance ||
        std::abs(expected.z - actual.z) > tolerance) {
        return ::testing::AssertionFailure()
               << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << "), got ("
               << actual.x << ", " << actual.y << ", " << actual.z << ")";
    }
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------
// Statistics rows, without drawing
// ---------------------------------------------------------------------------------------------

class StatsRows : public ::testing::Test {
  protected:
    // The queue is global, so it is emptied on both sides of a test: rows left by an earlier test
    // would shift the indices used here.
    void SetUp() override { zanRenderUtils::ClearStatTexts(); }
    void TearDown() override { zanRenderUtils::ClearStatTexts(); }
    static zanStack<queuedStatsText_t> &Queue() { return zanRender::g_cQueuedStatsText; }
};

TEST_F(StatsRows, RowsQueueInOrderAndAClearEmptiesTheQueue) {
    zanRenderUtils::PrintStatsText("Visible Cells", "%i", 42);
    zanRenderUtils::AddDebugLineSpacing();
    // A null label is stored as an empty string, and so is the value when the format is null.
    zanRenderUtils::PrintStatsText(nullptr, "%s ms", "1.5");
    zanRenderUtils::PrintStatsText("Label only", nullptr);
    ASSERT_EQ(4u, Queue().Count());
    struct Row {
        const char *label;
        const char *value;
        bool spacing;
    };
    const Row expected[] = {
        {"Visible Cells", "42", false}, {"", "", true}, {"", "1.5 ms", false}, {"Label only", "", false}};
    for (unsigned i = 0; i < 4; i++) {
        EXPECT_STREQ(expected[i].label, Queue()[i].label.c_str()) << i;
        EXPECT_STREQ(expected[i].value, Queue()[i].value.c_str()) << i;
        EXPECT_EQ(expected[i].spacing, Queue()[i].bLineSpacing) << i;
    }
    zanRenderUtils::ClearStatTexts();
    EXPECT_EQ(0u, Queue().Count());
    // A reused row forgets what it held.
    zanRenderUtils::PrintStatsText("X", nullptr);
    zanRenderUtils::PrintStatsText("Y", "%d", 1);
    EXPECT_STREQ("", Queue()[0].value.c_str());
    EXPECT_FALSE(Queue()[1].bLineSpacing);
}

TEST_F(StatsRows, ValuesAreCutAt1023CharactersAndRowsSurviveGrowth) {
    const std::string longValue(3000, 'v');
    zanRenderUtils::PrintStatsText("long", "%s", longValue.c_str());
    EXPECT_EQ(1023, Queue()[0].value.Length());
    // The loop starts at 1 because the long row is row 0. Each row's value thus equals its index,
    // which lets the checks below tell whether growth moved or lost a row.
    for (int i = 1; i < 300; i++) {
        zanRenderUtils::PrintStatsText("row", "%d", i);
    }
    ASSERT_EQ(300u, Queue().Count());
    EXPECT_EQ(1023, Queue()[0].value.Length());
    EXPECT_STREQ("299", Queue()[299].value.c_str());
    EXPECT_STREQ("128", Queue()[128].value.c_str());
}

TEST_F(StatsRows, LongLabelsPushTheValueRightIn160PixelSteps) {
    struct Case {
        size_t labelLength;
        float x;
    };
    // The value starts at 192 and moves by 160 at 20 characters and at each 16 more: 19 gives 192,
    // 20 to 35 give 352, 36 gives 512, and 52 = 20 + 2 x 16 gives 192 + 3 x 160 = 672.
    const Case cases[] = {{0, 192}, {19, 192}, {20, 352}, {35, 352}, {36, 512}, {52, 672}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.x, zanRenderUtils::StatsValueX(c.labelLength)) << c.labelLength;
    }
}

TEST_F(StatsRows, AnEmptyQueueDrawsNothingAndTouchesNoMatrix) {
    // Without a render state any drawing would crash.
    ASSERT_EQ(nullptr, zanRHI::cState);
    zanMatrixStackLocal &stack = zanRender::MatrixStackLocal();
    stack.Init();
    // The mode is set to one that text drawing would have to leave, so an unchanged mode and
    // depths of 1 show that the call returned before any matrix work.
    stack.SetMatrixMode(zanMatrixStack::NORMAL);
    zanRenderUtils::ProcessStatsText();
    EXPECT_EQ(zanMatrixStack::NORMAL, stack.GetMatrixMode());
    EXPECT_EQ(1u, stack.Depth(zanMatrixStack::PROJECTION));
    EXPECT_EQ(1u, stack.Depth(zanMatrixStack::MODELVIEW));
}

// ---------------------------------------------------------------------------------------------
// Debug-shape geometry
// ---------------------------------------------------------------------------------------------

TEST(DebugShapes, TheBoxBuffersHoldTheCubesEdgesAndCorners) {
    zanStack<vtx_t> lines(128);
    zanBoundingBoxLineVertexBuffer::Build(lines, Red);
    ASSERT_EQ(24u, lines.Count());
    // Every edge joins two corners that differ in exactly one axis.
    for (unsigned i = 0; i < 24; i += 2) {
        const zanVec3 d = At(lines, i) - At(lines, i + 1);
        // The cube runs from -1 to 1 on each axis. With a single non-zero component, the absolute
        // sum below is the edge's length, 2.
        const int axes = (d.x != 0) + (d.y != 0) + (d.z != 0);
        EXPECT_EQ(1, axes) << "edge " << i / 2;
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
    // These indices refer to the corner order checked above, so the two tables can only change
    // together. The 36 entries make 12 triangles, two for each face.
    const uint16_t triangles[36] = {0, 1, 3, 4, 7, 5, 0, 4, 1, 1, 5, 6, 2, 6, 7, 4, 0, 3,
                                    1, 2, 3, 7, 6, 5, 2, 1, 6, 3, 2, 7, 7, 4, 3, 4, 5, 1};
    for (int i = 0; i < 36; i++) {
        EXPECT_EQ(triangles[i], zanBoundingBoxIndexBuffer::INDICES[i]) << i;
    }
}

TEST(DebugShapes, TheCylinderRingClosesFrom341DegreesBackTo0) {
    zanStack<vtx_t> cylinder(128);
    zanCylinderLineVertexBuffer::Build(cylinder, Red);
    // There are 32 points around the ring with three lines each, so 32 x 3 x 2 = 192 vertices. The
    // step is 11 degrees, which puts the last point at 31 x 11 = 341 and leaves a wider gap of 19
    // degrees to close.
    ASSERT_EQ(192u, cylinder.Count());
    const float rad = zanMath::rad;
    // Point 0: the upright at 0 degrees, then the bottom and top ring segments to 11 degrees.
    EXPECT_TRUE(Near(zanVec3(0, 1, 0), At(cylinder, 0)));
    EXPECT_TRUE(Near(zanVec3(0, 1, 1), At(cylinder, 1)));
    EXPECT_TRUE(Near(zanVec3(std::sin(11 * rad), std::cos(11 * rad), 0), At(cylinder, 3)));
    // Point 31 at 341 degrees joins point 0.
    const unsigned last = 31 * 6;
    // Each point has six vertices: 0 and 1 are the upright, 2 and 3 the bottom segment, 4 and 5
    // the top one. The last group starts at 186, so 188 to 189 is its bottom segment and 191 ends
    // its top one, back at point 0.
    EXPECT_TRUE(Near(zanVec3(std::sin(341 * rad), std::cos(341 * rad), 0), At(cylinder, last + 2)));
    EXPECT_TRUE(Near(zanVec3(0, 1, 0), At(cylinder, last + 3)));
    EXPECT_TRUE(Near(zanVec3(0, 1, 1), At(cylinder, last + 5)));

    // The immediate form: the same figure scaled; height 0 folds it into a flat double ring.
    zanBatchedVertices batch;
    zanRenderUtils::AddRadius(batch, 10.0f, 0.0f, Red);
    ASSERT_EQ(192u, batch.VertexCount());
    for (unsigned i = 0; i < 192; i++) {
        // A height of 0 puts the top ring on the bottom one, so z is 0 throughout and all points
        // lie at the radius of 10. The indices simply count up, as the lines share no vertices.
        EXPECT_EQ(0.0f, batch.Vertex(i).z) << i;
        EXPECT_NEAR(10.0f, std::hypot(batch.Vertex(i).x, batch.Vertex(i).y), 1e-3f) << i;
        EXPECT_EQ(i, batch.Index(i)) << i;
    }
}

TEST(DebugShapes, TheSphereIs2304VerticesOnTheUnitSphere) {
    zanStack<vtx_t> sphere(128);
    zanSphereLineVertexBuffer::Build(sphere, Red);
    ASSERT_EQ(2304u, sphere.Count());
    for (unsigned i = 0; i < sphere.Count(); i++) {
        // UnitSq gives the squared length, hence the root before comparing with the radius of 1.
        EXPECT_NEAR(1.0f, std::sqrt(At(sphere, i).UnitSq()), 1e-4f) << i;
    }
    // The first meridian segments run to the pole.
    EXPECT_TRUE(Near(zanVec3(0, 0, 1), At(sphere, 3)));
    const float rad = zanMath::rad;
    const float s15 = std::sin(15 * rad);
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
        // Two vertices make the shaft; the head has six sides with two lines each, 6 x 2 x 2 = 24
        // more.
        ASSERT_EQ(26u, batch.VertexCount()) << c.what;
        EXPECT_TRUE(Near(c.start, At(batch, 0))) << c.what;
        EXPECT_TRUE(Near(c.end, At(batch, 1))) << c.what;
        zanVec3 d = c.end - c.start;
        // With equal ends the direction must stay zero rather than turn into NaN, since the
        // collapsed case below is recognised by a squared length of exactly 0.
        d.Normalize();
        // The head is as long as the size, 4: for the horizontal arrow its base centre is (6, 0,
        // 0), and rim point 0 is then (6, 2, 0).
        const zanVec3 base = c.end - d * 4.0f;
        // Rim point 0 lies half the size along the side from the base centre; every line of the
        // head starts at a rim point and meets the tip or the next rim point.
        EXPECT_TRUE(Near(base + c.side * 2.0f, At(batch, 2), 2e-2f)) << c.what;
        const bool collapsed = d.UnitSq() == 0.0f;
        for (unsigned i = 2; i < 26; i++) {
            const zanVec3 p = At(batch, i);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.what << " " << i;
            // From vertex 2 on, each side takes four vertices: rim to tip, then rim to next rim.
            // Vertices 2, 6, 10 and so on therefore have the tip right after them, and the even
            // ones all start at a rim point.
            if (i % 4 == 2) {
                EXPECT_TRUE(Near(c.end, At(batch, i + 1))) << c.what << " " << i;
            }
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
    // Vertex 6 is rim point 1, four vertices after point 0. At radius 2 it lies 2 x cos 60 = 1
    // along the side and 2 x sin 60 = sqrt(3) along up, at the base height 10 - 4 = 6.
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
    // Each row names the box corners of one face in vertex order. Faces do not share vertices,
    // which gives 6 x 4 = 24 rather than 8 and lets each face carry its own texture coordinates.
    const int faces[6][4] = {{2, 1, 3, 0}, {5, 6, 4, 7}, {6, 5, 2, 1},
                             {3, 0, 7, 4}, {1, 5, 0, 4}, {6, 2, 7, 3}};
    for (unsigned f = 0; f < 6; f++) {
        for (unsigned i = 0; i < 4; i++) {
            EXPECT_TRUE(Near(box.corners[faces[f][i]], At(batch, f * 4 + i))) << f << " " << i;
        }
        const uint16_t n = static_cast<uint16_t>(f * 4);
        // The two triangles of a face share the edge between its second and third vertex. Face 1
        // starts at vertex 4 and gives 4, 6, 5 and 5, 6, 7.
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
    // On x the bound runs from -2 to 6: half extent 4, centre 2. A cube from -1 to 1 then lands on
    // -4 + 2 = -2 and 4 + 2 = 6. The bound is flat on z, so that scale is 0 and just the centre 4
    // remains.
    const float expected[16] = {4, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 2, 5, 4, 1};
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(expected[i], m[i]) << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

class RenderUtils : public zan2DTest {
  public:
    // The size is set in the constructor because SetUp, which runs later, belongs to the base
    // fixture; a derived fixture can still replace it in its own constructor.
    RenderUtils() {
        windowWidth = 128;
        windowHeight = 64;
    }

  protected:
    static void UseDefaultProgram() { zanRHI::cShaders->SetDefaultShaders(); }
};

TEST_F(RenderUtils, ScreenQuadCoversTheWindowFlipsTextureRowsAndLeavesItsState) {
    // Texture row 0 red, row 1 green: GL's frame-buffer textures start at the bottom row.
    const uint8_t pixels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    zanRefCountPtr<zanTexture> rows = new zanTexture(pixels, 1, 2, RPF_RGBA8, RTC_CLAMP_TO_EDGE, RTF_NEAREST,
                                                     zanTextureResources::BucketOf("test/rows"), "test/rows");
    Clear(Blue);
    zanRHI::cState->SetDepth(true);
    zanRHI::cState->SetCull(true);
    zanRHI::cState->SetScissorRectState(true);
    zanRHI::cState->SetScissorRect(0, 0, 4, 4);
    // A model-view matrix other than the default is loaded so that a quad which failed to restore
    // it would show up in the element check at the end.
    zanRender::cMatrixStack->LoadModelViewMatrix(zanMatrix(0.5f, 2));
    zanRHI::cState->BindTexture(rows->GetRHITexture());
    UseDefaultProgram();
    zanRenderUtils::DrawScreenQuad(zanColor::white);

    // The green second texture row must appear at the top of the window and the red first row at
    // the bottom, which is the flip.
    EXPECT_EQ(std::make_pair(0, 127), Span(Row(0), Green));
    EXPECT_EQ(std::make_pair(0, 127), Span(Row(63), Red));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(State().GetScissorTestEnabled());
    // The scissor test stays enabled, but its rectangle must now be the window instead of the 4 x
    // 4 square set above.
    const int *scissor = State().GetScissorRect();
    EXPECT_EQ(windowWidth, scissor[2]);
    EXPECT_EQ(windowHeight, scissor[3]);
    EXPECT_EQ(1, State().GetDepthMaskSetting());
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
    // A value of 1.5 means one full pass and one of about half strength: 60 becomes 120 and then
    // 120 x (1 + 127/255), about 180. Values below 0 act like 0 and values above 2 like 2.
    const Case cases[] = {
        {"-1", 1.0f},
        {"0", 1.0f},
        {"0.5", 1.0f + 127.0f / 255.0f},
        {"1", 2.0f},
        {"1.5", 2.0f * (1.0f + 127.0f / 255.0f)},
        {"2", 4.0f},
        {"3", 4.0f},
    };
    const rgb_t frame = {40, 60, 20};
    for (const Case &c : cases) {
        zanRender::g_cvarBrightness.Set(c.brightness);
        Clear(frame);
        zanRender::ApplyDisplayBrightness();
        const rgb_t p = PixelFromTop(windowWidth / 2, windowHeight / 2);
        // The tolerance of 2 leaves room for the rounding to whole colour steps, which a second
        // pass multiplies.
        EXPECT_NEAR(frame.r * c.factor, p.r, 2.0f) << "r_brightness " << c.brightness;
        EXPECT_NEAR(frame.g * c.factor, p.g, 2.0f) << "r_brightness " << c.brightness;
        EXPECT_NEAR(frame.b * c.factor, p.b, 2.0f) << "r_brightness " << c.brightness;
        // The corner is compared with the centre without tolerance, since an even frame must stay
        // even when the pass covers the whole window.
        EXPECT_EQ(PixelFromTop(0, 0), p) << "r_brightness " << c.brightness;
    }
    zanRender::g_cvarBrightness.Set("0.0");
}

TEST_F(RenderUtils, CachedBoxesDrawFromOneBufferPerColour) {
    zanRenderUtils::SetOrtho();
    UseDefaultProgram();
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
    // The same colour at another place must not add a buffer: position and size come from the
    // matrix, and the colour alone picks the buffer. The green box below is what raises the count
    // to 2.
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
    // The ring reaches y = 32.5 + 20 = 52.5, which is row 52, while the sphere ends at 32.5 + 10 =
    // 42.5. Row 47 lies between the two outlines and must stay blue.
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
    EXPECT_EQ(nullptr, zanRender::g_cSphereVertexBufferMap.GetBuffer(zanColor::red));
    // The context is put back straight after the one call that needs it hidden, so that the
    // fixture's teardown finds it. The count of 0 shows that the refused request left no empty
    // entry behind.
    zanRHI::cCtx = context;
    EXPECT_EQ(0u, zanRender::g_cSphereVertexBufferMap.Count());
}

TEST_F(RenderUtils, RenderTargetsAreBoundClearedAndFitTheViewport) {
    zanRefCountPtr<zanRHITexture> colour = zanRHI::cState->Allocate2DTexture(
        nullptr, RTC_CLAMP_TO_EDGE, RTF_NEAREST, RPF_RGBA8, 0, 32, 16, 1, 1);
    zanRefCountPtr<zanRHIRenderTarget> target = zanRHI::cState->AllocateRenderTarget(32, 16, 0, 1);
    target->AddColorAttachment(0, colour.Get(), RPF_RGBA8, 0);
    zanRenderUtils::BindAndPrepareRenderTarget(target.Get(), 0.0f, 1.0f, 0.0f, 1.0f, 1);
    // The four values are x, y, width and height; the last two must be the target's 32 and 16, not
    // the window's 128 and 64.
    const int *viewport = zanRHI::cState->GetViewPortRect();
    EXPECT_EQ(0, viewport[0]);
    EXPECT_EQ(0, viewport[1]);
    EXPECT_EQ(32, viewport[2]);
    EXPECT_EQ(16, viewport[3]);
    EXPECT_EQ(pixel_t({0, 255, 0, 255}), ReadPixel(31, 15));
    // The target is unbound after the pixel is read, because the read has to come from the target
    // and not from the window.
    zanRHI::cState->UnBindRenderTarget();
    zanRHI::cState->ResetViewPort();
}

// A bitmap font whose every glyph is a solid 6 x 12 block, so a drawn string's extent tells
// exactly where it was put.
std::string SolidGlyphFont() {
    std::string font = "filter nearest\ntexture \"fonts/solid.tga\"\nmapchar\n{\n";
    // The loop writes one entry for each printable ASCII code from 32 to 126. The entries differ
    // in nothing but the code, so a string's width is its length times 6 pixels.
    for (int c = 32; c < 127; c++) {
        font += "    " + std::to_string(c) + " 0 0 6 12 0\n";
    }
    return font + "}\n";
}
std::string WhiteTGA() {
    // Uncompressed true-colour, 8 x 8, 32 bits, top-left origin with 8 alpha bits.
    std::string tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 8, 0, 32, 0x28};
    tga += std::string(8 * 8 * 4, static_cast<char>(0xFF));
    return tga;
}

class StatsText : public RenderUtils {
  public:
    StatsText() {
        windowWidth = 480;
        windowHeight = 112;
    }

  protected:
    void SetUp() override {
        RenderUtils::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it is
        // checked here before anything relies on the window.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The sources are mounted before the font is requested, since the font and its texture are
        // read from them.
        MountSources({{"fonts/confont.zfont", SolidGlyphFont()}, {"fonts/solid.tga", WhiteTGA()}},
                     "font.qar");
        // The console's start-up takes its font by this name.
        ASSERT_TRUE(zanFont::Alloc("confont")->IsLoaded());
    }
    // Labels are drawn in pure green and values in yellow. The glyphs are solid and use nearest
    // filtering, so the colours can be matched exactly.
    static bool IsLabel(rgb_t p) { return p.r == 0 && p.g == 255 && p.b == 0; }
    static bool IsValue(rgb_t p) { return p.r == 255 && p.g == 255 && p.b == 0; }
    // The first and last column whose pixel passes the test in a row (from the top).
    std::pair<int, int> Extent(int y, bool (*test)(rgb_t)) const {
        const std::vector<rgb_t> row = Row(y);
        // Both ends stay at -1 when no pixel matches, which is what a row without a label is
        // expected to give. Gaps between the first and last match are not noticed.
        int first = -1;
        int last = -1;
        for (int x = 0; x < windowWidth; x++) {
            if (test(row[static_cast<size_t>(x)])) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        return {first, last};
    }
    bool RowIsEmpty(int y) const {
        for (const rgb_t &p : Row(y)) {
            if (!(p == Black)) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(StatsText, RowsQueuedDuringAFrameAreDrawnAtItsEnd) {
    zanRenderUtils::ClearStatTexts();
    Clear(Black);
    // These four calls queue a short row, a spacing row, a row whose 20-character label pushes its
    // value right, and a row without a label. At 16 pixels a row from 32, their tops are 32, 48,
    // 64 and 80.
    zanRenderUtils::PrintStatsText("Frame", "%d", 60);
    zanRenderUtils::AddDebugLineSpacing();
    zanRenderUtils::PrintStatsText("Twenty characters!!!", "%s", "v");
    zanRenderUtils::PrintStatsText(nullptr, "only");
    // Nothing shows until the frame's end.
    EXPECT_TRUE(RowIsEmpty(36));
    // A projection other than the default is loaded, so that text drawing which did not restore it
    // would be caught below.
    zanRender::cMatrixStack->LoadProjectionMatrix(zanMatrix(0.3f, 1));
    zanRender::PostFrame();

    struct Line {
        int top;
        std::pair<int, int> label, value;
    };
    // With 6 pixels a character, Frame covers 32 to 32 + 30 - 1 = 61 and its value 60 covers 192
    // to 203. The 20-character label ends at 32 + 120 - 1 = 151 and its value starts at 352
    // instead of 192.
    const Line lines[] = {
        {32, {32, 61}, {192, 203}},
        {64, {32, 151}, {352, 357}},
        {80, {-1, -1}, {192, 215}},
    };
    for (const Line &line : lines) {
        // Glyphs are 12 pixels high, so the first and last of those pixel rows must both show the
        // text, and the row after them must be empty.
        for (int y : {line.top, line.top + 11}) {
            EXPECT_EQ(line.label, Extent(y, IsLabel)) << "row at " << line.top << ", y " << y;
            EXPECT_EQ(line.value, Extent(y, IsValue)) << "row at " << line.top << ", y " << y;
        }
        EXPECT_TRUE(RowIsEmpty(line.top + 12)) << line.top;
    }
    // The spacing row draws nothing but moves the rows below down 16 pixels.
    for (int y = 44; y < 64; y++) {
        EXPECT_TRUE(RowIsEmpty(y)) << y;
    }
    EXPECT_TRUE(RowIsEmpty(31));
    // The queue stays for the frame; the matrices are as they were.
    EXPECT_EQ(4u, zanRender::g_cQueuedStatsText.Count());
    EXPECT_EQ(zanMatrix(0.3f, 1)[2], zanRender::cMatrixStack->CurrentMatrix(zanMatrixStack::PROJECTION)[2]);
    EXPECT_EQ(1u, zanRender::MatrixStackLocal().Depth(zanMatrixStack::PROJECTION));
}

} // namespace
