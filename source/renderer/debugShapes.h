// The debug shapes of the developer overlays. The boxes, cylinders and spheres drawn often are
// built once per colour as unit-sized static GPU buffers and kept (until zanRender::Shutdown
// calls zanRenderUtils::ReleaseDebugShapes); a draw pushes a scale-and-translate matrix and
// draws the cached buffer. The cached shapes must be asked for only while the RHI is up (during
// drawing); asked for otherwise they draw nothing. Origin axes, lines, arrows and oriented
// boxes are built into the shared vertex batch instead. The drawing calls are zanRenderUtils'
// (renderer/renderUtils.h); this header holds the buffers and their caches.
//
//     zanRenderUtils::DrawBoundingBox( actorBounds, zanColor::green );  // the cached green box
//     zanRender::g_cBoundingBoxLineVertexBufferMap.Count();            // one buffer per colour
#pragma once

#include "framework/stack.h"
#include "framework/tMap.h"
#include "math/color.h"
#include "renderer/renderResource.h"
#include "renderer/renderUtils.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhiBuffer.h"
#include "rhi/rhiResource.h"

#include <cstdint>

// A render resource holding one GPU vertex buffer.
class zanVertexBuffer : public zanRenderResource {
  public:
    // Drops the buffer; the GPU buffer goes with its last reference.
    void OnRHIRelease() override { buffer = nullptr; }
    zanRHIBuffer *GetBuffer() const { return buffer.Get(); }
    // The draw reads the buffer through the counted reference itself.
    const zanRefCountPtr<zanRHIBuffer> &GetBufferReference() const { return buffer; }

  protected:
    zanRefCountPtr<zanRHIBuffer> buffer;
};

// The same for a GPU index buffer.
class zanIndexBuffer : public zanVertexBuffer {};

// A unit-sized debug shape with one colour baked into every vertex (texture coordinate 0, 0).
class zanColoredVertexBuffer : public zanVertexBuffer {
  public:
    explicit zanColoredVertexBuffer(const zanColor &shapeColor) : color(shapeColor) {}
    // Only a linked resource has anything to release here; the cached shapes are not linked.
    ~zanColoredVertexBuffer() override { OnRelease(); }

    uint32_t GetVertexCount() const { return vertexCount; }

  protected:
    // Replaces the GPU buffer with a static one holding the vertices.
    void Upload(zanStack<vtx_t> &vertices);

    zanColor color;
    uint32_t vertexCount = 0;
};

// The 12 edges of the cube from (-1, -1, -1) to (1, 1, 1): 24 vertices, drawn as lines.
class zanBoundingBoxLineVertexBuffer : public zanColoredVertexBuffer {
  public:
    using zanColoredVertexBuffer::zanColoredVertexBuffer;
    void OnRHIInit() override;
    static void Build(zanStack<vtx_t> &out, const zanColor &color);
};

// The 8 corners of that cube in zanBound::ToPoints order, drawn as triangles with
// zanRender::g_cBoundingBoxIndexBuffer.
class zanBoundingBoxVertexBuffer : public zanColoredVertexBuffer {
  public:
    using zanColoredVertexBuffer::zanColoredVertexBuffer;
    void OnRHIInit() override;
    static void Build(zanStack<vtx_t> &out, const zanColor &color);
};

// A ring cylinder of radius 1 from z 0 to z 1: 32 uprights and the two rings, 192 vertices,
// drawn as lines.
class zanCylinderLineVertexBuffer : public zanColoredVertexBuffer {
  public:
    using zanColoredVertexBuffer::zanColoredVertexBuffer;
    void OnRHIInit() override;
    static void Build(zanStack<vtx_t> &out, const zanColor &color);
};

// A line sphere of radius 1 about the origin: 2304 vertices, drawn as lines.
class zanSphereLineVertexBuffer : public zanColoredVertexBuffer {
  public:
    using zanColoredVertexBuffer::zanColoredVertexBuffer;
    void OnRHIInit() override;
    static void Build(zanStack<vtx_t> &out, const zanColor &color);
};

// The 36 indices of the filled box's 12 triangles over zanBoundingBoxVertexBuffer's corners.
class zanBoundingBoxIndexBuffer : public zanIndexBuffer {
  public:
    void OnRHIInit() override;
    static const uint16_t INDICES[36];
};

// The per-colour cache of one debug shape: the colour packed into a key (red in the low byte,
// then green, blue and alpha) to the shape's buffer, built on the first request.
template <class T> class zanVertexBufferUtilMap {
  public:
    // The colour's buffer, built at once when it is new; null while the RHI is down.
    zanSharedPtr<T> *GetBuffer(const zanColor &color);
    // Frees every buffer (their GPU buffers with them).
    void Empty() { buffers.Empty(); }
    size_t Count() const { return buffers.Count(); }

  private:
    zanTMap<zanSharedPtr<T>, uint32_t> buffers;
};

namespace zanRender {
extern zanGlobalRenderResource<zanBoundingBoxIndexBuffer> g_cBoundingBoxIndexBuffer;
extern zanVertexBufferUtilMap<zanBoundingBoxLineVertexBuffer> g_cBoundingBoxLineVertexBufferMap;
extern zanVertexBufferUtilMap<zanBoundingBoxVertexBuffer> g_cBoundingBoxVertexBufferMap;
extern zanVertexBufferUtilMap<zanCylinderLineVertexBuffer> g_cCylinderVertexBufferMap;
extern zanVertexBufferUtilMap<zanSphereLineVertexBuffer> g_cSphereVertexBufferMap;
} // namespace zanRender

template <class T> zanSharedPtr<T> *zanVertexBufferUtilMap<T>::GetBuffer(const zanColor &color) {
    const uint32_t key = zanRenderUtils::PackColor(color);
    auto *node = buffers.Find(key);
    if (node != nullptr) {
        return &node->value;
    }
    // Built outside the render-resource list, so a renderer reload neither frees nor rebuilds it.
    if (!zanRenderResource::IsRHIUp()) {
        return nullptr;
    }
    T *shape = new T(color);
    shape->OnRHIInit();
    buffers.Add(key, zanSharedPtr<T>(shape));
    node = buffers.Find(key);
    return node != nullptr ? &node->value : nullptr;
}
