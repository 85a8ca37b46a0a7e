// Where the GL render state's immediate draws put their data: one buffer, bound as both the
// vertex and the index source, each draw's vertices and then its indices written at a moving
// offset with one map, and orphaned only when the next batch would run past its end. A software
// driver allocates on every map, so one map a draw instead of one per target halves that.
#pragma once

#include "rhi/rhiResource.h"

#include <cstdint>

class zanOpenGLBufferBase;
class zanRHIStateGL;

class zanGLImmediateStream {
  public:
    zanGLImmediateStream() = default;
    zanGLImmediateStream(const zanGLImmediateStream &) = delete;
    zanGLImmediateStream &operator=(const zanGLImmediateStream &) = delete;
    ~zanGLImmediateStream();

    // The bytes the stream starts with; a larger batch gets a stream of its own size. Small on
    // purpose: every wrap orphans the stream, and a software driver then allocates the whole
    // size afresh, which past the C library's mapping threshold means new, zero-filled pages from
    // the kernel each time; storage this small is reused from the heap.
    static constexpr uint32_t IMMEDIATE_STREAM_BYTES = (1u << 16) + (1u << 14);

    // Where one batch went: the byte offsets of its vertices and of its indices in the stream.
    struct written_t {
        uint64_t vertexOffset;
        uint64_t indexOffset;
    };

    // Copies a batch into the stream, making the stream (through the state, into its vertex
    // buffers) when it has none or is too small. False when the batch cannot be placed or the map
    // fails; nothing is drawn then.
    bool Write(zanRHIStateGL &state, const void *vertices, uint64_t vertexBytes, uint32_t vertexSize,
               const void *indices, uint64_t indexBytes, uint32_t indexSize, written_t &written);
    // Frees the GL buffer (before the context goes).
    void Release();

    zanOpenGLBufferBase *GetBuffer() const { return buffer.Get(); }
    uint32_t GetOffset() const { return offset; }

  private:
    zanRefCountPtr<zanOpenGLBufferBase> buffer;
    uint32_t offset = 0;
};
