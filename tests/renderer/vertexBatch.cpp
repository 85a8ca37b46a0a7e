/*
 * Tests the batch that collects vertices and 16-bit indices on the CPU and hands them to the
 * render state as immediate draws. The plain tests look only at stored vertices, indices and
 * counts, so they need no window; those on the GL fixture also count draws and read pixels back.
 * VertexCount() tells how many vertices are held now, while VertexCounter() is the number a caller
 * gives its next vertex: it is read before a piece is added and passed to AddTriangle, and it runs
 * on when a full batch is drawn and restarted. Both start again from zero after Reset().
 */
#include "renderer/vertexBatch.h"

#include "support/glTestWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const zanColor Red = {255, 0, 0, 255};
const zanColor Green = {0, 255, 0, 255};

struct ExpectedVertex {
    float x, y, z, u, v;
    zanColor color;
};

// The size assertion leaves only this helper, before Vertex() could read past the end; the calling
// test goes on. Vertices after the expected ones are not noticed, so callers check the total
// themselves. Floats are compared exactly, which works because the tests use values and sums that
// a float holds without rounding.
void ExpectVertices(const zanBatchedVertices &batch, unsigned first,
                    const std::vector<ExpectedVertex> &expected, const char *what) {
    ASSERT_GE(batch.VertexCount(), first + expected.size()) << what;
    for (unsigned i = 0; i < expected.size(); i++) {
        const vtx_t &v = batch.Vertex(first + i);
        const ExpectedVertex &e = expected[i];
        EXPECT_EQ(e.x, v.x) << what << " vertex " << i;
        EXPECT_EQ(e.y, v.y) << what << " vertex " << i;
        EXPECT_EQ(e.z, v.z) << what << " vertex " << i;
        EXPECT_EQ(e.u, v.u) << what << " vertex " << i;
        EXPECT_EQ(e.v, v.v) << what << " vertex " << i;
        EXPECT_EQ(e.color.r, v.r) << what << " vertex " << i;
        EXPECT_EQ(e.color.g, v.g) << what << " vertex " << i;
        EXPECT_EQ(e.color.b, v.b) << what << " vertex " << i;
        EXPECT_EQ(e.color.a, v.a) << what << " vertex " << i;
    }
}

// Copies up to the last index, so comparing the result also checks how many there are. A start at
// or past the end gives an empty vector.
std::vector<uint16_t> Indices(const zanBatchedVertices &batch, unsigned first = 0) {
    std::vector<uint16_t> out;
    for (unsigned i = first; i < batch.IndexCount(); i++) {
        out.push_back(batch.Index(i));
    }
    return out;
}

// Three position floats fill bytes 0 to 11, two texture floats bytes 12 to 19 and four colour
// bytes 20 to 23, with no padding. The last test's memcmp relies on that too.
TEST(VertexBatch, TheImmediateVertexIsTheLayoutsTwentyFourBytes) {
    EXPECT_EQ(24u, sizeof(vtx_t));
    EXPECT_EQ(0u, offsetof(vtx_t, x));
    EXPECT_EQ(12u, offsetof(vtx_t, u));
    EXPECT_EQ(20u, offsetof(vtx_t, r));
    // The layout table is written apart from the struct, so a change to one must be made in the
    // other or the GPU would read the wrong bytes. Divisor 0 advances each attribute per vertex.
    const rhiVertexLayoutInfo_t expected[3] = {
        {0, RVET_FLOAT3, 0, 0}, {1, RVET_FLOAT2, 12, 0}, {2, RVET_UBYTE4_NORM, 20, 0}};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(expected[i].attribute, zanRender::vtxLayout[i].attribute) << i;
        EXPECT_EQ(expected[i].elementType, zanRender::vtxLayout[i].elementType) << i;
        EXPECT_EQ(expected[i].offset, zanRender::vtxLayout[i].offset) << i;
        EXPECT_EQ(expected[i].divisor, zanRender::vtxLayout[i].divisor) << i;
    }
}

TEST(VertexBatch, QuadsAndLinesAddTheirCornersAndIndicesAfterWhatIsThere) {
    zanBatchedVertices batch;
    batch.AddLine(1, 2, 3, 4, 5, 6, Red, Green);
    // With a single colour, both ends of the line get it.
    batch.AddLine(7, 8, 9, 10, 11, 12, Green);
    EXPECT_EQ(4, batch.VertexCounter());
    ExpectVertices(
        batch, 0,
        {{1, 2, 3, 0, 0, Red}, {4, 5, 6, 0, 0, Green}, {7, 8, 9, 0, 0, Green}, {10, 11, 12, 0, 0, Green}},
        "lines");
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3}), Indices(batch));

    // The arguments are a corner, a depth and a size, not two corners: x runs from 10 to 10 + 30 =
    // 40 and y from 20 to 20 + 40 = 60. The corners are stored row by row, not around the edge.
    batch.AddQuad(10, 20, 5, 30, 40, 0.25f, 0.5f, 0.75f, 1.0f, Red);
    ExpectVertices(batch, 4,
                   {{10, 20, 5, 0.25f, 0.5f, Red},
                    {40, 20, 5, 0.75f, 0.5f, Red},
                    {10, 60, 5, 0.25f, 1.0f, Red},
                    {40, 60, 5, 0.75f, 1.0f, Red}},
                   "quad");
    // The winding n, n + 2, n + 1 and n + 1, n + 2, n + 3 from the first corner n.
    EXPECT_EQ((std::vector<uint16_t>{4, 6, 5, 5, 6, 7}), Indices(batch, 4));

    // Without texture coordinates the quad spans 0 to 1 in both directions.
    batch.AddQuad(1, 2, 3, 4, 5, Green);
    ExpectVertices(
        batch, 8,
        {{1, 2, 3, 0, 0, Green}, {5, 2, 3, 1, 0, Green}, {1, 7, 3, 0, 1, Green}, {5, 7, 3, 1, 1, Green}},
        "quad at depth");
    // Four numbers instead of five leave out the depth, which becomes 0; the last two are still
    // the size.
    batch.AddQuad(1, 2, 4, 5, Green);
    ExpectVertices(
        batch, 12,
        {{1, 2, 0, 0, 0, Green}, {5, 2, 0, 1, 0, Green}, {1, 7, 0, 0, 1, Green}, {5, 7, 0, 1, 1, Green}},
        "flat quad");
    EXPECT_EQ(16, batch.VertexCounter());
    // Two lines give 4 indices and three quads 6 each: 4 + 18 = 22.
    EXPECT_EQ(22u, batch.IndexCount());
}

TEST(VertexBatch, BoundsAddTheEightCornersAndTwelveTriangles) {
    zanBatchedVertices batch;
    // One vertex ahead of the box makes its first corner number 1, so indices that wrongly started
    // from 0 would show.
    batch.AddVertex(0, 0, 0, 0, 0, Red);
    const zanBound box(zanVec3(-1, -2, -3), zanVec3(4, 5, 6));
    batch.AddBounds(box, Green);
    ExpectVertices(batch, 1,
                   {{4, -2, -3, 0, 0, Green},
                    {4, -2, 6, 0, 0, Green},
                    {-1, -2, 6, 0, 0, Green},
                    {-1, -2, -3, 0, 0, Green},
                    {4, 5, -3, 0, 0, Green},
                    {4, 5, 6, 0, 0, Green},
                    {-1, 5, 6, 0, 0, Green},
                    {-1, 5, -3, 0, 0, Green}},
                   "bounds");
    // Numbered from the box's own first corner, as if the batch were empty; the loop below shifts
    // each by the one vertex already there, so 0, 1, 3 becomes 1, 2, 4.
    const std::vector<uint16_t> triangles = {0, 1, 3, 4, 7, 5, 0, 4, 1, 1, 5, 6, 2, 6, 7, 4, 0, 3,
                                             1, 2, 3, 7, 6, 5, 2, 1, 6, 3, 2, 7, 7, 4, 3, 4, 5, 1};
    std::vector<uint16_t> expected;
    for (uint16_t t : triangles) {
        expected.push_back(static_cast<uint16_t>(t + 1));
    }
    EXPECT_EQ(expected, Indices(batch));
    EXPECT_EQ(9, batch.VertexCounter());
}

TEST(VertexBatch, TrianglesKeepTheLowSixteenBitsOfTheirNumbers) {
    zanBatchedVertices batch;
    // 65536 + 5 keeps 5 and 70000 keeps 70000 - 65536 = 4464. No vertices exist here, so
    // AddTriangle does not require its numbers to name vertices already added.
    batch.AddTriangle(65536 + 5, 3, 70000);
    EXPECT_EQ((std::vector<uint16_t>{5, 3, 4464}), Indices(batch));
    EXPECT_EQ(0u, batch.VertexCount());
}

// With no render state installed, any draw would crash: these sizes draw nothing.
TEST(VertexBatch, TooFewVerticesAreDroppedWithoutADraw) {
    struct Case {
        int vertices;
        bool lines;
        unsigned left;
    };
    // A triangle needs three vertices and a line two, so the cases stop one short of each.
    const Case cases[] = {
        {0, false, 0}, {1, false, 0}, {2, false, 0}, {0, true, 0}, {1, true, 0},
    };
    for (const Case &c : cases) {
        zanBatchedVertices batch;
        for (int i = 0; i < c.vertices; i++) {
            batch.AddVertex(zanVec3(1, 2, 3), 0, 0, Red);
        }
        // Three indices are added in every case, even with no vertices, so that the check below
        // can tell whether the draw call cleared them.
        batch.AddTriangle(0, 1, 2);
        if (c.lines) {
            batch.DrawLineElements();
        } else {
            batch.DrawElements(false);
        }
        EXPECT_EQ(c.left, batch.VertexCount()) << c.vertices << (c.lines ? " lines" : " triangles");
        // An empty batch returns early and leaves its indices alone. One with too few vertices
        // loses both vertices and indices, although DrawElements(false) was asked to keep them.
        EXPECT_EQ(c.vertices == 0 ? 3u : 0u, batch.IndexCount()) << c.vertices;
        EXPECT_EQ(0, batch.VertexCounter()) << c.vertices;
    }
}

TEST(VertexBatch, ResetEmptiesEverything) {
    zanBatchedVertices batch;
    batch.AddQuad(0, 0, 1, 1, Red);
    batch.Reset();
    EXPECT_EQ(0u, batch.VertexCount());
    EXPECT_EQ(0u, batch.IndexCount());
    EXPECT_EQ(0, batch.VertexCounter());
    // The second quad must be numbered from 0 again; indices starting at 4 would mean that Reset()
    // had left the old base behind.
    batch.AddQuad(0, 0, 1, 1, Red);
    EXPECT_EQ((std::vector<uint16_t>{0, 2, 1, 1, 2, 3}), Indices(batch));
}

// Drawing through the real render state, with a program that takes positions in clip space.
class VertexBatchGL : public zanGLTestWindow {
  protected:
    void SetUp() override {
        zanGLTestWindow::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so it has to
        // be checked here before the render state is touched.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        UseColorProgram();
        // The batch's quads wind clockwise in clip space (they face the viewer once a 2-D
        // set-up turns y downward).
        State().SetCull(false);
        // Blue is used by no geometry here, so a blue pixel means that nothing was drawn there.
        State().SetClearColor(0, 0, 1, 1);
        State().ClearBuffer(1);
    }
    // The count keeps growing within a test; loops take a reading first and compare against it.
    int Draws() const { return State().GetCounters().immediateDrawCalls; }
    zanBatchedVertices batch;
};

TEST_F(VertexBatchGL, DrawWithoutClearKeepsTheGeometryForASecondDraw) {
    // Starting at -1 with a size of 2, the quad covers all of clip space.
    batch.AddQuad(-1, -1, 2, 2, Red);
    batch.DrawElements(false);
    EXPECT_EQ(1, Draws());
    EXPECT_EQ(4u, batch.VertexCount());
    EXPECT_EQ(pixel_t({255, 0, 0, 255}), CenterPixel());

    // Wiping the first draw's red proves that the red read below comes from the second draw.
    State().ClearBuffer(1);
    batch.DrawElements(true);
    EXPECT_EQ(2, Draws());
    EXPECT_EQ(0u, batch.VertexCount());
    EXPECT_EQ(0u, batch.IndexCount());
    EXPECT_EQ(pixel_t({255, 0, 0, 255}), CenterPixel());
}

TEST_F(VertexBatchGL, VerticesWithoutIndicesDrawNothingAndAreEmptied) {
    for (int i = 0; i < 4; i++) {
        // Bit 0 of i picks x and bit 1 picks y, giving (-1, -1), (1, -1), (-1, 1) and (1, 1):
        // enough to cover the window if anything were drawn.
        batch.AddVertex(-1.0f + 2.0f * (i & 1), -1.0f + (i & 2), 0, 0, 0, Red);
    }
    // Having vertices but no indices is not the too-few case: they stay until a call asks for
    // clearing, even though neither call draws.
    batch.DrawElements(false);
    EXPECT_EQ(0, Draws());
    EXPECT_EQ(4u, batch.VertexCount());
    batch.DrawElements(true);
    EXPECT_EQ(0u, batch.VertexCount());
    EXPECT_EQ(pixel_t({0, 0, 255, 255}), CenterPixel());
}

TEST_F(VertexBatchGL, LinesDrawAsLinesAndEmptyTheBatch) {
    // Across the window through the centre row of pixels.
    const float y = (windowHeight / 2 + 0.5f) * 2.0f / windowHeight - 1.0f;
    // The half pixel in y puts the line through the middle of a pixel row. On a boundary between
    // rows, rounding would decide which one is lit.
    batch.AddLine(-1, y, 0, 1, y, 0, Green);
    batch.DrawLineElements();
    EXPECT_EQ(1, Draws());
    EXPECT_EQ(0u, batch.VertexCount());
    EXPECT_EQ(pixel_t({0, 255, 0, 255}), CenterPixel());
    // Four rows up must still be blue, which a filled shape through the centre would not leave.
    EXPECT_EQ(pixel_t({0, 0, 255, 255}), ReadPixel(windowWidth / 2, windowHeight / 2 + 4));
}

// Past 65536 vertices 16-bit indices would wrap onto the first vertices of the batch. The batch
// draws what it holds and goes on in a new draw instead, and the last piece, which began before
// the limit and ends after it, still lands where its own vertices are.
TEST_F(VertexBatchGL, ABatchThatWouldPassTheSixteenBitLimitIsDrawnAndRestarted) {
    struct Case {
        const char *what;
        unsigned groupVertices; // vertices per piece, added before the piece's indices
    };
    // With a limit of 65536, quads fill it exactly with 16384 pieces, so the next starts at the
    // limit. Pieces of six stop at 10922, or 65532 vertices, so the next has four vertices before
    // the limit and two after.
    const Case cases[] = {{"quads", 4}, {"six-vertex pieces", 6}};
    for (const Case &c : cases) {
        State().ClearBuffer(1);
        const int drawsBefore = Draws();
        batch.Reset();
        // Pieces far outside the window, until the next piece crosses the limit.
        const unsigned pieces = zanBatchedVertices::MAX_VERTICES / c.groupVertices;
        for (unsigned p = 0; p < pieces; p++) {
            const unsigned n = static_cast<unsigned>(batch.VertexCounter());
            for (unsigned v = 0; v < c.groupVertices; v++) {
                batch.AddVertex(5.0f + v, 5.0f, 0, 0, 0, Green);
            }
            batch.AddTriangle(n, n + 1, n + 2);
        }
        // Filling the batch does not draw by itself; only the piece that no longer fits does.
        EXPECT_EQ(drawsBefore, Draws()) << c.what;
        // The crossing piece covers the window's centre.
        const unsigned n = static_cast<unsigned>(batch.VertexCounter());
        const float corners[6][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f},
                                     {0.5f, 0.5f},   {0, 0},        {0, 0}};
        for (unsigned v = 0; v < c.groupVertices; v++) {
            batch.AddVertex(corners[v][0], corners[v][1], 0, 0, 0, Red);
        }
        // The caller keeps using running numbers, which may be above 65535 here. The batch turns
        // them into positions within the restarted batch, as the index check below shows.
        batch.AddTriangle(n, n + 2, n + 1);
        batch.AddTriangle(n + 1, n + 2, n + 3);
        EXPECT_EQ(drawsBefore + 1, Draws()) << c.what << ": the full part is drawn at the limit";
        // The whole crossing piece is held, including vertices added before the limit was reached.
        // Otherwise its triangles would refer to vertices already drawn and gone.
        EXPECT_EQ(c.groupVertices, batch.VertexCount()) << c.what;
        EXPECT_EQ((std::vector<uint16_t>{0, 2, 1, 1, 2, 3}), Indices(batch)) << c.what;
        EXPECT_EQ(static_cast<int>(n + c.groupVertices), batch.VertexCounter()) << c.what;
        batch.DrawElements(true);
        EXPECT_EQ(pixel_t({255, 0, 0, 255}), CenterPixel()) << c.what;
        EXPECT_EQ(pixel_t({0, 0, 255, 255}), ReadPixel(1, 1)) << c.what;
    }
}

// The one-step quad against the four vertices and two triangles it stands for: the same
// vertices, indices, numbers and draws, also when the quads run past the 16-bit limit from a
// batch that held a piece already (so that a quad straddles the limit) or none.
TEST_F(VertexBatchGL, AQuadInOneStepIsTheFourVerticesAndTwoTrianglesItReplaces) {
    struct Result {
        int draws;
        int counter;
        std::vector<vtx_t> vertices;
        std::vector<uint16_t> indices;
    };
    // Builds the same quads by either route and returns copies, because the next run resets the
    // batch. It leaves the remainder undrawn, so the caller can draw what the last run left.
    const auto run = [&](unsigned prefix, bool oneStep) {
        State().ClearBuffer(1);
        batch.Reset();
        const int drawsBefore = Draws();
        for (unsigned v = 0; v < prefix; v++) {
            batch.AddVertex(7.0f + v, 7.0f, 0, 0, 0, Green);
        }
        if (prefix >= 3) {
            batch.AddTriangle(0, 1, 2);
        }
        // Three quads more than a full batch. At 65536 that is 16387 quads or 65548 vertices,
        // enough for one restart but not two. The number passed to ReserveQuads is thus more than
        // one batch can hold.
        const unsigned quads = zanBatchedVertices::MAX_VERTICES / 4 + 3;
        batch.ReserveQuads(quads);
        for (unsigned q = 0; q < quads; q++) {
            // Far outside the window, but the last quad, which covers its centre.
            const bool last = q + 1 == quads;
            const float left = last ? -0.5f : 5.0f + q;
            const float top = last ? -0.5f : 5.0f + q * 0.5f;
            const float right = last ? 0.5f : left + 1.0f;
            const float bottom = last ? 0.5f : top + 2.0f;
            // The quad's number is spread over two channels, placed differently for top and
            // bottom, so swapped rows or quads show in the comparison. Quad 300 gives (44, 1, 1)
            // on top and (2, 44, 1) below.
            const zanColor topColor = last ? Red : zanColor(uint8_t(q), uint8_t(q >> 8), 1, 255);
            const zanColor bottomColor = last ? Red : zanColor(2, uint8_t(q), uint8_t(q >> 8), 255);
            const float s0 = q * 0.25f, t0 = q * 0.125f, s1 = s0 + 1.0f, t1 = t0 + 3.0f;
            if (oneStep) {
                // Unlike AddQuad, this takes two opposite corners instead of a corner and a size,
                // and separate colours for top and bottom.
                batch.AddQuadCorners(left, top, right, bottom, 0.0f, s0, t0, s1, t1, topColor, bottomColor);
            } else {
                const unsigned n = static_cast<unsigned>(batch.VertexCounter());
                batch.AddVertex(left, top, 0.0f, s0, t0, topColor);
                batch.AddVertex(right, top, 0.0f, s1, t0, topColor);
                batch.AddVertex(left, bottom, 0.0f, s0, t1, bottomColor);
                batch.AddVertex(right, bottom, 0.0f, s1, t1, bottomColor);
                batch.AddTriangle(n, n + 2, n + 1);
                batch.AddTriangle(n + 1, n + 2, n + 3);
            }
        }
        Result result{Draws() - drawsBefore, batch.VertexCounter(), {}, Indices(batch)};
        for (unsigned i = 0; i < batch.VertexCount(); i++) {
            result.vertices.push_back(batch.Vertex(i));
        }
        return result;
    };
    // With no prefix the quads end exactly on a limit of 65536. After 3 or 6 vertices they do not,
    // since 65533 and 65530 are not multiples of 4.
    for (const unsigned prefix : {0u, 3u, 6u}) {
        const Result expected = run(prefix, false);
        const Result got = run(prefix, true);
        // Checks the reference route itself; had it not restarted, equal results would say nothing
        // about the limit.
        EXPECT_EQ(1, expected.draws) << prefix << ": the batch restarts once";
        EXPECT_EQ(expected.draws, got.draws) << prefix;
        EXPECT_EQ(expected.counter, got.counter) << prefix;
        EXPECT_EQ(expected.indices, got.indices) << prefix;
        // Must stop on a mismatch, because memcmp reads the same number of bytes from both
        // vectors.
        ASSERT_EQ(expected.vertices.size(), got.vertices.size()) << prefix;
        EXPECT_EQ(0,
                  memcmp(expected.vertices.data(), got.vertices.data(), got.vertices.size() * sizeof(vtx_t)))
            << prefix;
        batch.DrawElements(true);
        EXPECT_EQ(pixel_t({255, 0, 0, 255}), CenterPixel()) << prefix;
        EXPECT_EQ(pixel_t({0, 0, 255, 255}), ReadPixel(1, 1)) << prefix;
    }
}

} // namespace
