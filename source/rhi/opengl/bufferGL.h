// GPU buffers of the OpenGL back end: one class for the vertex, index, pixel-pack and uniform
// targets, instantiated per target. A buffer is made with its whole size and, optionally, its
// contents; usage 0 (static) is filled once and never mapped, usage 1 (dynamic) may be mapped
// and orphaned, any other usage makes no GPU storage (name 0). Out of GPU memory at creation
// leaves name 0 too; binding such a buffer binds nothing.
//
//     zanRefCountPtr<zanRHIBuffer> indices = zanRHI::StateGL().AllocateIndexBuffer( data, 6, 2, RBOU_STATIC
//     );
//
// Every bind, unbind and delete of the vertex and index targets is told to the render state
// that made the buffer, so the draw set-up's bound-buffer names never go stale (GL reuses freed
// names, and a skipped bind would draw from the wrong buffer or none).
#pragma once

#include "rhi/rhiBuffer.h"

#include <cstdint>

class zanRHIStateGL;

class zanOpenGLBufferBase : public zanRHIBuffer {
  public:
    // The GL buffer targets, as GL numbers them.
    static constexpr uint32_t TARGET_VERTEX = 34962;  // GL_ARRAY_BUFFER
    static constexpr uint32_t TARGET_INDEX = 34963;   // GL_ELEMENT_ARRAY_BUFFER
    static constexpr uint32_t TARGET_PIXEL = 35051;   // GL_PIXEL_PACK_BUFFER
    static constexpr uint32_t TARGET_UNIFORM = 35345; // GL_UNIFORM_BUFFER

    // Links into the state's list of the target's kind; size = count x elementSize.
    zanOpenGLBufferBase(zanRHIStateGL &state, uint32_t target, uint32_t count, uint32_t elementSize,
                        rBufferUsage_t usage, const void *data);
    // Immutable storage of bytes, mapped once for writing for the buffer's whole life
    // (persistent and coherent: what is written reaches later draws without a flush); only
    // where the context has GL_ARB_buffer_storage. Name 0 and no mapping when either fails.
    struct persistent_t {};
    zanOpenGLBufferBase(zanRHIStateGL &state, uint32_t target, uint32_t bytes, persistent_t);
    ~zanOpenGLBufferBase() override;

    void Bind() override;
    void UnBind() override;
    void Delete() override;
    void *Map(rBufferAccessType_t access, bool orphan) override;
    void UnMap() override;
    // Maps bytes offset to offset + length for writing without waiting for draws still reading
    // other bytes of the buffer; with orphan, on fresh storage first. Null when the range does
    // not lie inside the buffer or it has no storage. Ended by UnMap.
    void *MapRangeUnsynchronized(uint32_t offset, uint32_t length, bool orphan);
    bool IsMapped() const override { return m_mapped; }
    // The persistent mapping's first byte; null for any other buffer.
    uint8_t *GetPersistentMapping() const { return m_persistent; }

    uint32_t GetName() const { return m_name; }
    uint32_t GetSize() const { return m_size; }
    uint32_t GetElementSize() const { return m_elementSize; }
    // A pixel buffer's element is one row, set after creation.
    void SetElementSize(uint32_t bytes) { m_elementSize = bytes; }
    // size / element size: the number of whole elements the buffer holds.
    uint32_t GetElementCount() const { return m_elementSize != 0 ? m_size / m_elementSize : 0; }
    rBufferUsage_t GetUsage() const { return m_usageType; }
    uint32_t GetTarget() const { return m_target; }

  private:
    zanRHIStateGL &m_owner;
    uint32_t m_name = 0;
    uint32_t m_size = 0;
    uint32_t m_elementSize = 0;
    rBufferUsage_t m_usageType = RBOU_STATIC;
    uint32_t m_target = 0;
    bool m_mapped = false;
    uint32_t m_glUsage = 0;
    uint8_t *m_persistent = nullptr;
};

template <uint32_t TARGET> class zanOpenGLBuffer : public zanOpenGLBufferBase {
  public:
    zanOpenGLBuffer(zanRHIStateGL &state, uint32_t count, uint32_t elementSize, rBufferUsage_t usage,
                    const void *data)
        : zanOpenGLBufferBase(state, TARGET, count, elementSize, usage, data) {}
};

using zanOpenGLVertexBuffer = zanOpenGLBuffer<zanOpenGLBufferBase::TARGET_VERTEX>;
using zanOpenGLIndexBuffer = zanOpenGLBuffer<zanOpenGLBufferBase::TARGET_INDEX>;
using zanOpenGLPixelBuffer = zanOpenGLBuffer<zanOpenGLBufferBase::TARGET_PIXEL>;
using zanOpenGLUniformBuffer = zanOpenGLBuffer<zanOpenGLBufferBase::TARGET_UNIFORM>;

// The GL type and component count of a vertex element type; 0 and 0 outside 1 to 14.
struct glVertexElement_t {
    uint32_t glType;
    int components;
    bool normalized;
    bool integer; // read through glVertexAttribIPointer
};
glVertexElement_t TranslateVertexElement(uint32_t elementType);
