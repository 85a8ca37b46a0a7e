/*
 * Builds unit-sized wire and solid shapes and draws them scaled into place, along two paths. On
 * the cached path a draw asks a per-colour map for its shape; a new colour runs OnRHIInit, which
 * collects vertices with Build and hands them to Upload, and the draw then places the result with
 * a pushed modelview matrix. On the batched path the Add functions append finished vertices to the
 * batch they are given, and the Draw functions built on them fill the shared
 * zanRender::cVertexBatch and draw it at once. One generator supplies the cylinder's lines to both
 * paths.
 */
#include "renderer/debugShapes.h"

#include "math/shapes.h"
#include "math/zmath.h"
#include "renderer/matrixStack.h"
#include "renderer/renderUtils.h"
#include "renderer/texture.h"
#include "rhi/rhi.h"

#include <cmath>

namespace zanRender {
zanGlobalRenderResource<zanBoundingBoxIndexBuffer> g_cBoundingBoxIndexBuffer;
zanVertexBufferUtilMap<zanBoundingBoxLineVertexBuffer> g_cBoundingBoxLineVertexBufferMap;
zanVertexBufferUtilMap<zanBoundingBoxVertexBuffer> g_cBoundingBoxVertexBufferMap;
zanVertexBufferUtilMap<zanCylinderLineVertexBuffer> g_cCylinderVertexBufferMap;
zanVertexBufferUtilMap<zanSphereLineVertexBuffer> g_cSphereVertexBufferMap;
} // namespace zanRender

// -------------------------------------------------------------------------------------------
// Cached debug shapes
// -------------------------------------------------------------------------------------------

void zanColoredVertexBuffer::Upload(zanStack<vtx_t> &vertices) {
    // Takes the first element's address, so the stack must hold at least one vertex. The count is
    // kept because DrawCachedLines passes it to the draw call.
    vertexCount = vertices.Count();
    buffer = zanRHI::cState->AllocateVertexBuffer(&vertices[0], vertexCount, sizeof(vtx_t), RBOU_STATIC);
}

static void PushVertex(zanStack<vtx_t> &out, float x, float y, float z, const zanColor &color) {
    out.Set(vtx_t{x, y, z, 0.0f, 0.0f, color.r, color.g, color.b, color.a});
}

void zanBoundingBoxLineVertexBuffer::Build(zanStack<vtx_t> &out, const zanColor &color) {
    // Each two entries are one line, so the order matters only in pairs: entries 0 and 1 are the
    // edge from (-1, -1, -1) to (1, -1, -1). Corners repeat because a line list shares no vertices
    // between lines.
    static const float edges[24][3] = {
        {-1, -1, -1}, {1, -1, -1}, {1, -1, 1},  {-1, -1, 1},  {-1, -1, -1}, {-1, 1, -1},
        {-1, 1, 1},   {-1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1},  {1, 1, -1},
        {1, 1, 1},    {-1, 1, 1},  {-1, 1, 1},  {-1, 1, -1},  {1, -1, -1},  {1, 1, -1},
        {1, 1, -1},   {1, 1, 1},   {1, 1, 1},   {1, -1, 1},   {1, -1, 1},   {1, -1, -1},
    };
    for (const float *p : edges) {
        PushVertex(out, p[0], p[1], p[2], color);
    }
}

void zanBoundingBoxLineVertexBuffer::OnRHIInit() {
    zanStack<vtx_t> vertices(128);
    Build(vertices, color);
    Upload(vertices);
}

void zanBoundingBoxVertexBuffer::Build(zanStack<vtx_t> &out, const zanColor &color) {
    float corners[24];
    // The index buffer's INDICES refer to the corners by their position in this order, so the two
    // must change together.
    zanBound(zanVec3(-1.0f, -1.0f, -1.0f), zanVec3(1.0f, 1.0f, 1.0f)).ToPoints(corners);
    for (int i = 0; i < 8; i++) {
        PushVertex(out, corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2], color);
    }
}

void zanBoundingBoxVertexBuffer::OnRHIInit() {
    zanStack<vtx_t> vertices(128);
    Build(vertices, color);
    Upload(vertices);
}

// The unit cylinder's 96 lines, each handed to line(x0, y0, z0, x1, y1, z1): for each of 32
// points 11 degrees apart, the upright and the bottom and top ring segments to the next point.
// The closing segment, from 341 degrees back to 0, is 19 wide.
template <class Line> static void ForEachCylinderLine(Line line) {
    // Angle 0 lies on +y, as x takes the sine and y the cosine. Three lines a pass make 96 lines,
    // or 192 vertices.
    for (int i = 0; i < 32; i++) {
        const int next = (i + 1) % 32;
        const float a = static_cast<float>(i * 11) * zanMath::rad;
        const float b = static_cast<float>(next * 11) * zanMath::rad;
        const float x0 = std::sin(a), y0 = std::cos(a);
        const float x1 = std::sin(b), y1 = std::cos(b);
        line(x0, y0, 0.0f, x0, y0, 1.0f);
        line(x0, y0, 0.0f, x1, y1, 0.0f);
        line(x0, y0, 1.0f, x1, y1, 1.0f);
    }
}

void zanCylinderLineVertexBuffer::Build(zanStack<vtx_t> &out, const zanColor &color) {
    ForEachCylinderLine([&](float x0, float y0, float z0, float x1, float y1, float z1) {
        PushVertex(out, x0, y0, z0, color);
        PushVertex(out, x1, y1, z1, color);
    });
}

void zanCylinderLineVertexBuffer::OnRHIInit() {
    zanStack<vtx_t> vertices(128);
    Build(vertices, color);
    Upload(vertices);
}

void zanSphereLineVertexBuffer::Build(zanStack<vtx_t> &out, const zanColor &color) {
    // The ring before the current one, as 24 points 15 degrees apart. It starts with all of them
    // at the pole (0, 0, 1), so the first ring's connecting lines meet there.
    zanVec3 previousRing[24];
    for (zanVec3 &p : previousRing) {
        p = zanVec3(0.0f, 0.0f, 1.0f);
    }
    // The ring angle runs a full turn, so the rings past 180 degrees retrace the first half.
    for (int ringDegrees = 15; ringDegrees <= 360; ringDegrees += 15) {
        // The angle is measured from +z: cosA is the ring's height and sinA its radius. At 90
        // degrees the ring is the equator; at 180 it shrinks to (0, 0, -1).
        const float a = static_cast<float>(ringDegrees) * zanMath::rad;
        const float sinA = std::sin(a);
        const float cosA = std::cos(a);
        auto point = [&](int degrees) {
            const float t = static_cast<float>(degrees) * zanMath::rad;
            return zanVec3(std::sin(t) * sinA, std::cos(t) * sinA, cosA);
        };
        for (int t = 15; t <= 360; t += 15) {
            // Slot n holds the previous ring's point at n * 15 degrees, the same angle as from: t
            // 15 gives slot 0, t 360 slot 23.
            const int n = t / 15 - 1;
            const zanVec3 from = point(t - 15);
            const zanVec3 to = point(t);
            PushVertex(out, from.x, from.y, from.z, color);
            PushVertex(out, to.x, to.y, to.z, color);
            PushVertex(out, from.x, from.y, from.z, color);
            PushVertex(out, previousRing[n].x, previousRing[n].y, previousRing[n].z, color);
            // Slot n has just been read and is not used again in this ring, so it can already take
            // the point for the next one.
            previousRing[n] = from;
        }
    }
}

void zanSphereLineVertexBuffer::OnRHIInit() {
    zanStack<vtx_t> vertices(128);
    Build(vertices, color);
    Upload(vertices);
}

const uint16_t zanBoundingBoxIndexBuffer::INDICES[36] = {0, 1, 3, 4, 7, 5, 0, 4, 1, 1, 5, 6,
                                                         2, 6, 7, 4, 0, 3, 1, 2, 3, 7, 6, 5,
                                                         2, 1, 6, 3, 2, 7, 7, 4, 3, 4, 5, 1};

void zanBoundingBoxIndexBuffer::OnRHIInit() {
    buffer = zanRHI::cState->AllocateIndexBuffer(const_cast<uint16_t *>(INDICES), 36, sizeof(uint16_t),
                                                 RBOU_STATIC);
}

// Half the extent goes on the diagonal and the centre into the translation, which maps the cube
// from -1 to 1 onto the bound. With x from 10 to 30 the scale is 10 and the offset 20, so -1 lands
// on 10 and 1 on 30.
zanMatrix zanRenderUtils::BoundMatrix(const zanBound &bound) {
    zanMatrix m;
    m[0] = (bound.max.x - bound.min.x) * 0.5f;
    m[5] = (bound.max.y - bound.min.y) * 0.5f;
    m[10] = (bound.max.z - bound.min.z) * 0.5f;
    m[12] = (bound.max.x + bound.min.x) * 0.5f;
    m[13] = (bound.max.y + bound.min.y) * 0.5f;
    m[14] = (bound.max.z + bound.min.z) * 0.5f;
    return m;
}

static zanMatrix ScaleTranslate(float sx, float sy, float sz, float x, float y, float z) {
    zanMatrix m;
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// Draws one cached line shape through the given placement. The early return comes before
// PushMatrix, so a shape that is not available leaves the matrix stack balanced. The map keeps
// ownership of the entry.
template <class T>
static void DrawCachedLines(zanVertexBufferUtilMap<T> &cache, const zanColor &color,
                            const zanMatrix &placement) {
    zanSharedPtr<T> *entry = cache.GetBuffer(color);
    if (entry == nullptr || entry->Get() == nullptr) {
        return;
    }
    T &shape = **entry;
    zanRender::cMatrixStack->PushMatrix(zanMatrixStack::MODELVIEW);
    zanRender::cMatrixStack->MultMatrix(placement);
    zanRenderUtils::BindWhiteTexture();
    rhiVertexLayoutSet_t set = {zanRender::vtxLayout, &shape.GetBufferReference(), 3, 0};
    zanRHI::cState->DrawGeometry(RGT_LINES, &set, 1, shape.GetVertexCount(), 0);
    zanRender::cMatrixStack->PopMatrix(zanMatrixStack::MODELVIEW);
}

void zanRenderUtils::DrawBoundingBox(const zanBound &bound, const zanColor &color) {
    DrawCachedLines(zanRender::g_cBoundingBoxLineVertexBufferMap, color, BoundMatrix(bound));
}

void zanRenderUtils::DrawBoundingBoxQuads(const zanBound &bound, const zanColor &color) {
    zanSharedPtr<zanBoundingBoxVertexBuffer> *entry =
        zanRender::g_cBoundingBoxVertexBufferMap.GetBuffer(color);
    if (entry == nullptr || entry->Get() == nullptr) {
        return;
    }
    zanRender::cMatrixStack->PushMatrix(zanMatrixStack::MODELVIEW);
    zanRender::cMatrixStack->MultMatrix(BoundMatrix(bound));
    zanRenderUtils::BindWhiteTexture();
    // One index buffer serves every colour, since all the vertex buffers list their corners alike.
    // If it is null the draw is skipped, but the matrix is still popped below.
    zanRHIBuffer *indices = zanRender::g_cBoundingBoxIndexBuffer.GetBuffer();
    if (indices != nullptr) {
        zanRHI::cState->DrawIndexedGeometry(RGT_TRIANGLES, (*entry)->GetBuffer(), indices,
                                            zanRender::vtxLayout, 3, 0, 0);
    }
    zanRender::cMatrixStack->PopMatrix(zanMatrixStack::MODELVIEW);
}

void zanRenderUtils::DrawFilledBoundingBox(const zanBound &bound, const zanColor &color) {
    DrawBoundingBoxQuads(bound, color);
}

// The unit cylinder stands on z 0, so z is the bottom and not the middle: z 32 with height 128
// spans 32 to 160.
void zanRenderUtils::DrawRadius(float x, float y, float z, float radius, float height,
                                const zanColor &color) {
    DrawCachedLines(zanRender::g_cCylinderVertexBufferMap, color,
                    ScaleTranslate(radius, radius, height, x, y, z));
}

void zanRenderUtils::DrawSphere(float x, float y, float z, float radius, const zanColor &color) {
    DrawCachedLines(zanRender::g_cSphereVertexBufferMap, color,
                    ScaleTranslate(radius, radius, radius, x, y, z));
}

// The cached shapes are not in the render-resource list, so emptying the maps is what frees them.
// A later draw builds its shape again if the RHI is up.
void zanRenderUtils::ReleaseDebugShapes() {
    zanRender::g_cBoundingBoxLineVertexBufferMap.Empty();
    zanRender::g_cBoundingBoxVertexBufferMap.Empty();
    zanRender::g_cCylinderVertexBufferMap.Empty();
    zanRender::g_cSphereVertexBufferMap.Empty();
}

// -------------------------------------------------------------------------------------------
// Batched debug shapes
// -------------------------------------------------------------------------------------------

void zanRenderUtils::AddRadius(zanBatchedVertices &batch, float radius, float height, const zanColor &color) {
    // Scales the vertices themselves instead of pushing a matrix, so the cylinder can share a
    // batch with other shapes. It stands at the origin of whatever matrix is current when the
    // batch is drawn.
    ForEachCylinderLine([&](float x0, float y0, float z0, float x1, float y1, float z1) {
        batch.AddLine(x0 * radius, y0 * radius, z0 * height, x1 * radius, y1 * radius, z1 * height, color);
    });
}

void zanRenderUtils::DrawRadiusImmediate(float radius, float height, const zanColor &color) {
    zanRenderUtils::BindWhiteTexture();
    AddRadius(*zanRender::cVertexBatch, radius, height, color);
    zanRender::cVertexBatch->DrawLineElements();
}

void zanRenderUtils::DrawOrigin(float x, float y, float z, float size) {
    zanRHIState *state = zanRHI::cState;
    zanBatchedVertices &batch = *zanRender::cVertexBatch;
    zanRenderUtils::BindWhiteTexture();
    // Depth 0 for every fragment passes the less-or-equal test in front of everything.
    state->SetDepthRange(0.0f, 0.0f);
    state->SetLineWidth(2.0f);
    batch.AddLine(x, y, z, x + size, y, z, zanColor::red);
    batch.AddLine(x, y, z, x, y + size, z, zanColor::green);
    batch.AddLine(x, y, z, x, y, z + size, zanColor::blue);
    batch.DrawLineElements();
    // Line width and depth range outlast the call, so both are put back, and only after
    // DrawLineElements has drawn the axes with them.
    state->SetLineWidth(1.0f);
    state->SetDepthRange(0.0f, 1.0f);
}

void zanRenderUtils::DrawLine(const zanVec3 &start, const zanVec3 &end, const zanColor &color) {
    zanRenderUtils::BindWhiteTexture();
    zanRender::cVertexBatch->AddLine(start.x, start.y, start.z, end.x, end.y, end.z, color);
    zanRender::cVertexBatch->DrawLineElements();
}

// Adds the shaft and a six-sided cone of lines whose tip is at end, 13 lines in all. Size is the
// cone's length: size 8 puts its base 8 units behind the tip with radius 4.
void zanRenderUtils::AddArrow(zanBatchedVertices &batch, const zanVec3 &start, const zanVec3 &end, int size,
                              const zanColor &color) {
    // The rim's sines and cosines at 60 degree steps, worked out on the first call and reused
    // after it.
    static float arrowCos[6];
    static float arrowSin[6];
    static bool bMakeTable = false;
    if (!bMakeTable) {
        for (int n = 0; n < 6; n++) {
            const float angle = static_cast<float>(n * 60) * zanMath::rad;
            arrowCos[n] = std::cos(angle);
            arrowSin[n] = std::sin(angle);
        }
        bMakeTable = true;
    }

    batch.AddLine(start.x, start.y, start.z, end.x, end.y, end.z, color);
    zanVec3 d = end - start;
    // A zero vector stays zero: the fast inverse square root of 0 is finite.
    d.Normalize();
    // The squared horizontal length of the direction. It is 0 for a vertical arrow, where the x
    // axis serves as side and the division by zero is avoided.
    const float h2 = d.x * d.x + d.y * d.y;
    zanVec3 side(1.0f, 0.0f, 0.0f);
    if (h2 != 0.0f) {
        side = zanVec3(-d.y, d.x, 0.0f) / std::sqrt(h2);
    }
    // Perpendicular to both, but not necessarily upward: direction (0.6, 0.8, 0) gives side (-0.8,
    // 0.6, 0) and up (0, 0, -1). The rim is a full circle of points, so the sign does not matter.
    const zanVec3 up = side.Cross(d);
    const float length = static_cast<float>(size);
    const zanVec3 base = end - d * length;
    const float radius = length * 0.5f;
    zanVec3 rim[6];
    for (int n = 0; n < 6; n++) {
        rim[n] = base + side * (arrowCos[n] * radius) + up * (arrowSin[n] * radius);
    }
    for (int n = 0; n < 6; n++) {
        const zanVec3 &p = rim[n];
        const zanVec3 &q = rim[(n + 1) % 6];
        batch.AddLine(p.x, p.y, p.z, end.x, end.y, end.z, color);
        batch.AddLine(p.x, p.y, p.z, q.x, q.y, q.z, color);
    }
}

void zanRenderUtils::DrawArrow(const zanVec3 &start, const zanVec3 &end, int size, const zanColor &color) {
    zanRenderUtils::BindWhiteTexture();
    AddArrow(*zanRender::cVertexBatch, start, end, size, color);
    zanRender::cVertexBatch->DrawLineElements();
}

// Gives each face its own four vertices, because a corner shared by three faces needs a different
// texture coordinate in each. The result is 24 vertices and 12 triangles.
void zanRenderUtils::AddBox(zanBatchedVertices &batch, const zanBox &box, const zanColor &color) {
    static const int faces[6][4] = {{2, 1, 3, 0}, {5, 6, 4, 7}, {6, 5, 2, 1},
                                    {3, 0, 7, 4}, {1, 5, 0, 4}, {6, 2, 7, 3}};
    static const float texture[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const int *face : faces) {
        // Indices count from the start of the batch, so each face offsets its own by the vertices
        // already there. Its two triangles share the edge between its second and third vertex.
        const unsigned n = static_cast<unsigned>(batch.VertexCounter());
        for (int i = 0; i < 4; i++) {
            batch.AddVertex(box.corners[face[i]], texture[i][0], texture[i][1], color);
        }
        batch.AddTriangle(n, n + 2, n + 1);
        batch.AddTriangle(n + 1, n + 2, n + 3);
    }
}

// Binds no texture, so the faces show the one already bound. The fill mode is restored after a
// wireframe draw, since it would otherwise apply to everything drawn later.
void zanRenderUtils::DrawBox(const zanBox &box, const zanColor &color, bool wireframe) {
    if (wireframe) {
        zanRHI::cState->SetPolyMode(RPM_LINE);
    }
    AddBox(*zanRender::cVertexBatch, box, color);
    zanRender::cVertexBatch->DrawElements(true);
    if (wireframe) {
        zanRHI::cState->SetPolyMode(RPM_FILL);
    }
}
