// Where the GL render state's immediate draws put their data: one buffer, bound as both the
// vertex and the index source, each draw's vertices and then its indices written at a moving
// offset. Two ways, chosen when the stream makes its storage:
// - a ring (the context has GL_ARB_buffer_storage): storage mapped once, persistently, for the
//   stream's life, so a draw's data is a plain copy and the driver is not called at all. The
//   ring is cut into regions; when the writes leave a region it gets a fence behind the draws
//   that read it, and a write waits for the fence of every region it is about to reuse.
// - a mapped stream (any other context): one map a draw, unsynchronized, on fresh storage
//   (orphaned) only when the next batch would run past its end.
// A software driver allocates on every map and every orphaning; the ring does neither in
// steady state, and a fence only once a region.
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

    // The mapped stream's bytes; a larger batch gets a stream of its own size. Small on purpose:
    // every wrap orphans the stream, and a software driver then allocates the whole size afresh,
    // which past the C library's mapping threshold means new, zero-filled pages from the kernel
    // each time; storage this small is reused from the heap.
    static constexpr uint32_t IMMEDIATE_STREAM_BYTES = (1u << 16) + (1u << 14);
    // The ring's bytes and regions: never reallocated, so it can hold many frames of menus and
    // text between two waits; a batch larger than the ring gets a ring of its own size.
    static constexpr uint32_t RING_BYTES = 1u << 20;
    static constexpr int RING_REGIONS = 4;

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
    // Whether the context offers persistent mapping (the state's Reset tells); the next storage
    // the stream makes is a ring when it does. A ring whose storage or mapping fails makes the
    // stream fall back to maps until this is said again.
    void AllowRing(bool allow);
    // Frees the GL buffer and the fences (before the context goes).
    void Release();

    zanOpenGLBufferBase *GetBuffer() const { return buffer.Get(); }
    uint32_t GetOffset() const { return offset; }
    bool IsRing() const { return ring != nullptr; }
    // The fences the ring holds, and how many times a write has waited on one.
    int GetFenceCount() const;
    int GetFenceWaits() const { return fenceWaits; }

  private:
    void MakeStorage(zanRHIStateGL &state, uint64_t bytes);
    // Fences the regions the writes have left, then waits for the fences of the regions from
    // from to end.
    void ClaimRegions(uint32_t from, uint32_t end, bool wrapped);
    uint32_t RegionBytes() const;
    uint32_t RegionOf(uint32_t byte) const;
    void DeleteFences();
    // Deletes the fence and forgets it in every region it stands for.
    void DropFence(void *fence);

    zanRefCountPtr<zanOpenGLBufferBase> buffer;
    uint32_t offset = 0;
    bool ringAllowed = false;
    uint8_t *ring = nullptr;
    // The first region written since its last fence, or -1.
    int openRegion = -1;
    // A GLsync each, kept as an untyped pointer so that the header needs no GL header.
    void *fences[RING_REGIONS] = {};
    int fenceWaits = 0;
};
