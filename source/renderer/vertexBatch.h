// The shared batch of immediate geometry: text, 2-D pictures and boxes of the HUD and menus, the
// console, the automap, movie frames, particles, trails, sky planes, lens flares and debug
// lines are gathered here as vertices and 16-bit indices and drawn with one call of the RHI's
// immediate indexed draw. Callers add geometry, bind their texture, program, state and
// matrices, then draw, which empties the batch:
//
//     zanRender::cVertexBatch->AddQuad( x, y, w, h, zanColor::white );
//     zanRHI::cState->BindTexture( texture );
//     zanRender::cVertexBatch->DrawElements( true );
//
// Every user draws what it added before the next user adds, so a caller that numbers its own
// vertices (AddVertex, then AddTriangle with absolute numbers) may count from 0. Indices are 16
// bits, so one draw holds at most 65536 vertices: a batch that is about to outgrow that is drawn
// as it stands (triangles, or lines when lines were added last) and goes on in a fresh draw,
// carrying over the vertices no index refers to yet. The vertex numbers callers use stay
// valid across that restart. Storage is kept between draws; in steady state nothing is
// allocated. Main thread only.
#pragma once

#include "math/bounds.h"
#include "math/color.h"
#include "math/vector.h"
#include "rhi/rhiTypes.h"

#include <cstdint>
#include <vector>

// The immediate vertex: position, texture coordinate, colour bytes. 24 bytes; the layout
// zanRender::vtxLayout describes it to the RHI.
struct vtx_t {
    float x, y, z;
    float u, v;
    uint8_t r, g, b, a;
};
static_assert(sizeof(vtx_t) == 24);

class zanBatchedVertices {
  public:
    static constexpr unsigned INDEX_GROWTH = 1024;
    static constexpr unsigned VERTEX_GROWTH = 128;
    // Vertices one draw can address with 16-bit indices.
    static constexpr unsigned MAX_VERTICES = 65536;

    // Room for the first 1024 indices; vertices are allocated on first use.
    zanBatchedVertices();
    zanBatchedVertices(const zanBatchedVertices &) = delete;
    zanBatchedVertices &operator=(const zanBatchedVertices &) = delete;

    void AddVertex(float x, float y, float z, float u, float v, unsigned char r, unsigned char g,
                   unsigned char b, unsigned char a);
    void AddVertex(float x, float y, float z, float u, float v, const zanColor &color);
    void AddVertex(const zanVec3 &p, float u, float v, const zanColor &color);
    // Three indices, each cut to 16 bits; they number vertices as the vertex counter did when
    // each was added.
    void AddTriangle(unsigned a, unsigned b, unsigned c);
    // Two vertices (texture coordinate 0, 0) and their two indices.
    void AddLine(float x1, float y1, float z1, float x2, float y2, float z2, const zanColor &c1,
                 const zanColor &c2);
    void AddLine(float x1, float y1, float z1, float x2, float y2, float z2, const zanColor &color);
    // Room for that many more quads, so that a caller adding them one by one (a string's
    // glyphs) grows the storage at most once.
    void ReserveQuads(unsigned quads);
    // Corners (left, top), (right, top), (left, bottom), (right, bottom) at depth z with texture
    // corners (s0, t0) to (s1, t1), the top two in the first colour and the bottom two in the
    // second; triangles n, n + 2, n + 1 and n + 1, n + 2, n + 3. The same vertices and indices
    // as four AddVertex and two AddTriangle calls, restart included, written in one step.
    void AddQuadCorners(float left, float top, float right, float bottom, float z, float s0, float t0,
                        float s1, float t1, const zanColor &topColor, const zanColor &bottomColor) {
        // Vertex storage never exceeds what one draw addresses, so room for the quad also means
        // it stays below the 16-bit limit: one check covers growth and restart.
        if (vertexCount + 4 > vertices.size() || indexCount + 6 > indices.size()) {
            AddQuadWithoutRoom(left, top, right, bottom, z, s0, t0, s1, t1, topColor, bottomColor);
            return;
        }
        vtx_t *v = &vertices[vertexCount];
        v[0] = {left, top, z, s0, t0, topColor.r, topColor.g, topColor.b, topColor.a};
        v[1] = {right, top, z, s1, t0, topColor.r, topColor.g, topColor.b, topColor.a};
        v[2] = {left, bottom, z, s0, t1, bottomColor.r, bottomColor.g, bottomColor.b, bottomColor.a};
        v[3] = {right, bottom, z, s1, t1, bottomColor.r, bottomColor.g, bottomColor.b, bottomColor.a};
        // Below the limit a vertex's number less the batch's first is its position.
        const auto n = static_cast<uint16_t>(vertexCount);
        uint16_t *index = &indices[indexCount];
        index[0] = n;
        index[1] = static_cast<uint16_t>(n + 2);
        index[2] = static_cast<uint16_t>(n + 1);
        index[3] = static_cast<uint16_t>(n + 1);
        index[4] = static_cast<uint16_t>(n + 2);
        index[5] = static_cast<uint16_t>(n + 3);
        vertexCount += 4;
        indexCount += 6;
        vertexCounter += 4;
        firstUnindexedVertex = vertexCount;
        drawingLines = false;
    }
    // Corners (x, y), (x + w, y), (x, y + h), (x + w, y + h) at depth z with texture corners
    // (s0, t0) to (s1, t1); triangles n, n + 2, n + 1 and n + 1, n + 2, n + 3.
    void AddQuad(float x, float y, float z, float w, float h, float s0, float t0, float s1, float t1,
                 const zanColor &color);
    void AddQuad(float x, float y, float z, float w, float h, const zanColor &color);
    void AddQuad(float x, float y, float w, float h, const zanColor &color);
    // The box's eight corners (zanBound::ToPoints order) and its 12 triangles.
    void AddBounds(const zanBound &bound, const zanColor &color);

    // Draws the batch as triangles when it holds 3 vertices or more; empties it when clear is
    // set, or always when it holds fewer than 3. With clear false the same geometry can be
    // drawn again, with another program or state.
    void DrawElements(bool clear);
    // Draws the batch as lines when it holds 2 vertices or more, and empties it.
    void DrawLineElements();
    // Empties the batch; the storage is kept.
    void Reset();

    // What the batch holds now.
    unsigned VertexCount() const { return vertexCount; }
    unsigned IndexCount() const { return indexCount; }
    // The number the next vertex gets.
    int VertexCounter() const { return static_cast<int>(vertexCounter); }
    const vtx_t &Vertex(unsigned i) const { return vertices[i]; }
    uint16_t Index(unsigned i) const { return indices[i]; }

  private:
    vtx_t *NewVertex();
    void AddIndex(unsigned vertexNumber);
    // Storage for at least that many vertices or indices; what is held stays.
    void GrowVertices(unsigned count);
    void GrowIndices(unsigned count);
    // AddQuadCorners when the storage is full or the quad would cross the 16-bit limit.
    void AddQuadWithoutRoom(float left, float top, float right, float bottom, float z, float s0, float t0,
                            float s1, float t1, const zanColor &topColor, const zanColor &bottomColor);
    // Draws what the batch holds in the given primitive.
    void Draw(rGeometryType_t type);
    // Draws the indexed part of a full batch and keeps only the vertices no index refers to.
    void Restart();

    // Used up to the counts; the storage beyond them is only room.
    std::vector<uint16_t> indices;
    std::vector<vtx_t> vertices;
    unsigned indexCount = 0;
    unsigned vertexCount = 0;
    // Vertex numbers count in unsigned arithmetic so that their 16-bit differences stay exact.
    unsigned vertexCounter = 0;
    // The vertex number of the batch's vertex 0 (not 0 only after a restart).
    unsigned firstVertexNumber = 0;
    // Vertices from here on have no index yet: a restart carries them into the next draw.
    unsigned firstUnindexedVertex = 0;
    // Lines were the last primitive added, so a restart draws lines.
    bool drawingLines = false;
};

namespace zanRender {
extern zanBatchedVertices *cVertexBatch;
// Attribute 0 position (three floats at 0), 1 texture coordinate (two floats at 12), 2 colour
// (four normalised bytes at 20); stride 24.
extern const rhiVertexLayoutInfo_t vtxLayout[3];
} // namespace zanRender
