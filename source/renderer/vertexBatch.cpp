/*
 * Gathers immediate geometry in two arrays that only grow, and hands them to the RHI in one
 * indexed draw. The adding methods take vertices from NewVertex and indices from AddIndex or, for
 * quads that fit, write both straight into storage in AddQuadCorners. Callers number vertices by
 * vertexCounter while storage positions run by vertexCount; vertexCounter stays equal to
 * firstVertexNumber + vertexCount, and AddIndex turns a number into a position. A full batch goes
 * through Restart in the middle of adding, whereas DrawElements and DrawLineElements draw at the
 * caller's request, and Reset returns the numbering to 0.
 */
#include "renderer/vertexBatch.h"

#include "framework/log.h"
#include "renderer/renderWiring.h"
#include "rhi/rhi.h"

static zanBatchedVertices batchVertListLocal;

zanBatchedVertices *zanRender::cVertexBatch = nullptr;

zanBatchedVertices &zanRender::VertexBatch() {
    return batchVertListLocal;
}

// The offsets follow vtx_t: three floats end at byte 12, two more at 20, four colour bytes at 24.
// Reordering the fields of vtx_t means changing this table too, since the static_assert checks
// only the total size.
const rhiVertexLayoutInfo_t zanRender::vtxLayout[3] = {
    {RVA_ATTRIB0 + 0, RVET_FLOAT3, 0, 0},
    {RVA_ATTRIB0 + 1, RVET_FLOAT2, 12, 0},
    {RVA_ATTRIB0 + 2, RVET_UBYTE4_NORM, 20, 0},
};

// The triangles of AddBounds over the corners in zanBound::ToPoints order, two per face.
static const uint16_t boundsTriangles[36] = {0, 1, 3, 4, 7, 5, 0, 4, 1, 1, 5, 6, 2, 6, 7, 4, 0, 3,
                                             1, 2, 3, 7, 6, 5, 2, 1, 6, 3, 2, 7, 7, 4, 3, 4, 5, 1};

zanBatchedVertices::zanBatchedVertices() {
    indices.resize(INDEX_GROWTH);
}

// Callers never ask for more than MAX_VERTICES, which AddQuadCorners relies on when it takes free
// storage as proof that 16-bit indices still suffice.
void zanBatchedVertices::GrowVertices(unsigned count) {
    if (count <= vertices.size()) {
        return;
    }
    // Doubling, up to what one draw can address: a batch never holds more than that.
    size_t grown = vertices.empty() ? VERTEX_GROWTH : vertices.size() * 2;
    grown = grown < MAX_VERTICES ? grown : MAX_VERTICES;
    vertices.resize(grown > count ? grown : count);
}

void zanBatchedVertices::GrowIndices(unsigned count) {
    if (count <= indices.size()) {
        return;
    }
    const size_t grown = indices.size() * 2 + INDEX_GROWTH;
    indices.resize(grown > count ? grown : count);
}

// The limit is checked before the vertex is placed, so the last position handed out is 65535. The
// returned pointer holds only until the storage next grows.
vtx_t *zanBatchedVertices::NewVertex() {
    if (vertexCount >= MAX_VERTICES) {
        Restart();
    }
    GrowVertices(vertexCount + 1);
    vertexCounter++;
    return &vertices[vertexCount++];
}

void zanBatchedVertices::AddIndex(unsigned vertexNumber) {
    GrowIndices(indexCount + 1);
    // The batch's own position of the vertex: after a restart the numbers callers hold are
    // ahead of the positions by the vertices already drawn.
    indices[indexCount++] = static_cast<uint16_t>((vertexNumber - firstVertexNumber) & 0xFFFF);
    // One index marks all vertices added so far as used, not just the one it names. A caller must
    // therefore add every index for its vertices before it adds more of them, or a restart may
    // leave some behind.
    firstUnindexedVertex = vertexCount;
}

void zanBatchedVertices::AddVertex(float x, float y, float z, float u, float v, unsigned char r,
                                   unsigned char g, unsigned char b, unsigned char a) {
    *NewVertex() = vtx_t{x, y, z, u, v, r, g, b, a};
}

void zanBatchedVertices::AddVertex(float x, float y, float z, float u, float v, const zanColor &color) {
    AddVertex(x, y, z, u, v, color.r, color.g, color.b, color.a);
}

void zanBatchedVertices::AddVertex(const zanVec3 &p, float u, float v, const zanColor &color) {
    AddVertex(p.x, p.y, p.z, u, v, color.r, color.g, color.b, color.a);
}

void zanBatchedVertices::AddTriangle(unsigned a, unsigned b, unsigned c) {
    drawingLines = false;
    AddIndex(a);
    AddIndex(b);
    AddIndex(c);
}

void zanBatchedVertices::AddLine(float x1, float y1, float z1, float x2, float y2, float z2,
                                 const zanColor &c1, const zanColor &c2) {
    drawingLines = true;
    AddVertex(x1, y1, z1, 0.0f, 0.0f, c1);
    // Taken from vertexCounter, not from the position, so it survives a restart in the second
    // AddVertex. With 65535 indexed vertices held and no earlier restart, the first end gets
    // number 65535; the second restarts the batch, firstVertexNumber becomes 65535, and the
    // indices come out as 0 and 1.
    const unsigned n = vertexCounter - 1;
    AddVertex(x2, y2, z2, 0.0f, 0.0f, c2);
    AddIndex(n);
    AddIndex(n + 1);
}

void zanBatchedVertices::AddLine(float x1, float y1, float z1, float x2, float y2, float z2,
                                 const zanColor &color) {
    AddLine(x1, y1, z1, x2, y2, z2, color, color);
}

void zanBatchedVertices::ReserveQuads(unsigned quads) {
    // A draw never holds more quads than its vertices can number; beyond that it restarts.
    const unsigned capped = quads < MAX_VERTICES / 4 ? quads : MAX_VERTICES / 4;
    // Capping first keeps the products small: at most 16384 quads, so 65536 vertices and 98304
    // indices of added room.
    const unsigned wanted = vertexCount + capped * 4;
    GrowVertices(wanted < MAX_VERTICES ? wanted : MAX_VERTICES);
    GrowIndices(indexCount + capped * 6);
}

void zanBatchedVertices::AddQuadWithoutRoom(float left, float top, float right, float bottom, float z,
                                            float s0, float t0, float s1, float t1, const zanColor &topColor,
                                            const zanColor &bottomColor) {
    if (vertexCount + 4 <= MAX_VERTICES) {
        GrowVertices(vertexCount + 4);
        GrowIndices(indexCount + 6);
        AddQuadCorners(left, top, right, bottom, z, s0, t0, s1, t1, topColor, bottomColor);
        return;
    }
    // The quad would cross the limit: vertex by vertex, so the restart comes where it always
    // does and the corners carried into the next draw keep their numbers.
    AddVertex(left, top, z, s0, t0, topColor);
    // Say 65534 vertices are held, all indexed, with no earlier restart: n is 65534, the third
    // corner draws them and moves two corners to the front, and number n + 2 = 65536 less 65534
    // gives position 2.
    const unsigned n = vertexCounter - 1;
    AddVertex(right, top, z, s1, t0, topColor);
    AddVertex(left, bottom, z, s0, t1, bottomColor);
    AddVertex(right, bottom, z, s1, t1, bottomColor);
    // Set after the corners, so a restart among them still draws the earlier indices as the
    // primitive they were added for.
    drawingLines = false;
    for (const unsigned corner : {0u, 2u, 1u, 1u, 2u, 3u}) {
        AddIndex(n + corner);
    }
}

void zanBatchedVertices::AddQuad(float x, float y, float z, float w, float h, float s0, float t0, float s1,
                                 float t1, const zanColor &color) {
    AddQuadCorners(x, y, x + w, y + h, z, s0, t0, s1, t1, color, color);
}

void zanBatchedVertices::AddQuad(float x, float y, float z, float w, float h, const zanColor &color) {
    AddQuad(x, y, z, w, h, 0.0f, 0.0f, 1.0f, 1.0f, color);
}

void zanBatchedVertices::AddQuad(float x, float y, float w, float h, const zanColor &color) {
    AddQuad(x, y, 0.0f, w, h, 0.0f, 0.0f, 1.0f, 1.0f, color);
}

void zanBatchedVertices::AddBounds(const zanBound &bound, const zanColor &color) {
    drawingLines = false;
    float corners[24];
    bound.ToPoints(corners);
    AddVertex(corners[0], corners[1], corners[2], 0.0f, 0.0f, color);
    const unsigned n = vertexCounter - 1;
    // No index is added until all eight corners are in, so a restart on the way carries the
    // earlier corners along.
    for (int i = 1; i < 8; i++) {
        AddVertex(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2], 0.0f, 0.0f, color);
    }
    for (uint16_t t : boundsTriangles) {
        AddIndex(n + t);
    }
}

void zanBatchedVertices::Draw(rGeometryType_t type) {
    zanRHI::cState->DrawIndexedGeometryImmediate(type, vertices.data(), indices.data(), vertexCount,
                                                 indexCount, zanRender::vtxLayout, 3, sizeof(vtx_t),
                                                 sizeof(uint16_t));
}

void zanBatchedVertices::Restart() {
    const unsigned total = vertexCount;
    const unsigned carried = total - firstUnindexedVertex;
    if (firstUnindexedVertex == 0) {
        // One piece of geometry larger than a draw can address: it cannot be split, so it is
        // dropped rather than drawn with wrapped indices.
        zan::cLog->Warning("zanBatchedVertices::AddVertex: %u vertices without an index exceed one draw; "
                           "dropped\n",
                           total);
        firstVertexNumber += total;
        vertexCount = 0;
        indexCount = 0;
        return;
    }
    const unsigned minimum = drawingLines ? 2u : 3u;
    if (firstUnindexedVertex >= minimum && indexCount > 0) {
        zanRHI::cState->DrawIndexedGeometryImmediate(
            drawingLines ? RGT_LINES : RGT_TRIANGLES, vertices.data(), indices.data(), firstUnindexedVertex,
            indexCount, zanRender::vtxLayout, 3, sizeof(vtx_t), sizeof(uint16_t));
    }
    // The carried vertices move to the front; each is read before anything is written over it.
    for (unsigned i = 0; i < carried; i++) {
        vertices[i] = vertices[firstUnindexedVertex + i];
    }
    vertexCount = carried;
    // The carried vertices keep their numbers: the positions they moved down by are made up for
    // here.
    firstVertexNumber += firstUnindexedVertex;
    firstUnindexedVertex = 0;
    indexCount = 0;
}

void zanBatchedVertices::DrawElements(bool clear) {
    const unsigned count = vertexCount;
    if (count == 0) {
        return;
    }
    // Emptied even without clear, so that stray vertices do not shift the numbers of the next
    // caller, who counts from 0.
    if (count < 3) {
        Reset();
        return;
    }
    Draw(RGT_TRIANGLES);
    if (clear) {
        Reset();
    }
}

void zanBatchedVertices::DrawLineElements() {
    const unsigned count = vertexCount;
    if (count == 0) {
        return;
    }
    if (count >= 2) {
        Draw(RGT_LINES);
    }
    Reset();
}

void zanBatchedVertices::Reset() {
    indexCount = 0;
    vertexCount = 0;
    vertexCounter = 0;
    firstVertexNumber = 0;
    firstUnindexedVertex = 0;
    drawingLines = false;
}
