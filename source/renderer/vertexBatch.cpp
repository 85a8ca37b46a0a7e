#include "renderer/vertexBatch.h"

#include "framework/log.h"
#include "rhi/rhi.h"

static zanBatchedVertices batchVertListLocal;

zanBatchedVertices *zanRender::cVertexBatch = &batchVertListLocal;

const rhiVertexLayoutInfo_t zanRender::vtxLayout[3] = {
    {RVA_ATTRIB0 + 0, RVET_FLOAT3, 0, 0},
    {RVA_ATTRIB0 + 1, RVET_FLOAT2, 12, 0},
    {RVA_ATTRIB0 + 2, RVET_UBYTE4_NORM, 20, 0},
};

// The triangles of AddBounds over the corners in zanBound::ToPoints order, two per face.
static const uint16_t boundsTriangles[36] = {0, 1, 3, 4, 7, 5, 0, 4, 1, 1, 5, 6, 2, 6, 7, 4, 0, 3,
                                             1, 2, 3, 7, 6, 5, 2, 1, 6, 3, 2, 7, 7, 4, 3, 4, 5, 1};

zanBatchedVertices::zanBatchedVertices() {
    indices.Init(INDEX_GROWTH);
}

vtx_t *zanBatchedVertices::NewVertex() {
    if (vertices.Count() >= MAX_VERTICES) {
        Restart();
    }
    vertexCounter++;
    return vertices.Get();
}

void zanBatchedVertices::AddIndex(unsigned vertexNumber) {
    // The batch's own position of the vertex: after a restart the numbers callers hold are
    // ahead of the positions by the vertices already drawn.
    indices.Set(static_cast<uint16_t>((vertexNumber - firstVertexNumber) & 0xFFFF));
    firstUnindexedVertex = vertices.Count();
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
    const unsigned n = vertexCounter - 1;
    AddVertex(x2, y2, z2, 0.0f, 0.0f, c2);
    AddIndex(n);
    AddIndex(n + 1);
}

void zanBatchedVertices::AddLine(float x1, float y1, float z1, float x2, float y2, float z2,
                                 const zanColor &color) {
    AddLine(x1, y1, z1, x2, y2, z2, color, color);
}

void zanBatchedVertices::AddQuad(float x, float y, float z, float w, float h, float s0, float t0, float s1,
                                 float t1, const zanColor &color) {
    drawingLines = false;
    AddVertex(x, y, z, s0, t0, color);
    // Numbered from the first vertex as added: a restart may come before it.
    const unsigned n = vertexCounter - 1;
    AddVertex(x + w, y, z, s1, t0, color);
    AddVertex(x, y + h, z, s0, t1, color);
    AddVertex(x + w, y + h, z, s1, t1, color);
    AddIndex(n);
    AddIndex(n + 2);
    AddIndex(n + 1);
    AddIndex(n + 1);
    AddIndex(n + 2);
    AddIndex(n + 3);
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
    for (int i = 1; i < 8; i++) {
        AddVertex(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2], 0.0f, 0.0f, color);
    }
    for (uint16_t t : boundsTriangles) {
        AddIndex(n + t);
    }
}

void zanBatchedVertices::Draw(rGeometryType_t type) {
    zanRHI::cState->DrawIndexedGeometryImmediate(type, &vertices[0], &indices[0], vertices.Count(),
                                                 indices.Count(), zanRender::vtxLayout, 3, sizeof(vtx_t),
                                                 sizeof(uint16_t));
}

void zanBatchedVertices::Restart() {
    const unsigned total = vertices.Count();
    const unsigned carried = total - firstUnindexedVertex;
    if (firstUnindexedVertex == 0) {
        // One piece of geometry larger than a draw can address: it cannot be split, so it is
        // dropped rather than drawn with wrapped indices.
        zan::cLog->Warning("zanBatchedVertices::AddVertex: %u vertices without an index exceed one draw; "
                           "dropped\n",
                           total);
        firstVertexNumber += total;
        vertices.Reset();
        indices.Reset();
        return;
    }
    const unsigned minimum = drawingLines ? 2u : 3u;
    if (firstUnindexedVertex >= minimum && indices.Count() > 0) {
        zanRHI::cState->DrawIndexedGeometryImmediate(
            drawingLines ? RGT_LINES : RGT_TRIANGLES, &vertices[0], &indices[0], firstUnindexedVertex,
            indices.Count(), zanRender::vtxLayout, 3, sizeof(vtx_t), sizeof(uint16_t));
    }
    // The carried vertices move to the front; each is read before anything is written over it.
    vertices.Reset();
    for (unsigned i = 0; i < carried; i++) {
        vtx_t *slot = vertices.Get();
        *slot = vertices[firstUnindexedVertex + i];
    }
    firstVertexNumber += firstUnindexedVertex;
    firstUnindexedVertex = 0;
    indices.Reset();
}

void zanBatchedVertices::DrawElements(bool clear) {
    const unsigned count = vertices.Count();
    if (count == 0) {
        return;
    }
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
    const unsigned count = vertices.Count();
    if (count == 0) {
        return;
    }
    if (count >= 2) {
        Draw(RGT_LINES);
    }
    Reset();
}

void zanBatchedVertices::Reset() {
    indices.Reset();
    vertices.Reset();
    vertexCounter = 0;
    firstVertexNumber = 0;
    firstUnindexedVertex = 0;
    drawingLines = false;
}
