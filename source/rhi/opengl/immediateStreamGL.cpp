#include "rhi/opengl/immediateStreamGL.h"

#include "rhi/opengl/bufferGL.h"
#include "rhi/opengl/stateGL.h"

#include <cstring>

// Where one immediate draw's vertices and indices lie in the stream: each block starts at a
// whole number of its elements, so that the base vertex and the first index count in elements.
struct immediatePlacement_t {
    uint64_t vertexOffset;
    uint64_t indexOffset;
    uint64_t end;
};

static immediatePlacement_t PlaceImmediate(uint64_t from, uint32_t vertexBytes, uint32_t vertexSize,
                                           uint32_t indexBytes, uint32_t indexSize) {
    immediatePlacement_t place;
    place.vertexOffset = (from + vertexSize - 1) / vertexSize * vertexSize;
    place.indexOffset = (place.vertexOffset + vertexBytes + indexSize - 1) / indexSize * indexSize;
    place.end = place.indexOffset + indexBytes;
    return place;
}

zanGLImmediateStream::~zanGLImmediateStream() {
    buffer.Release();
}

void zanGLImmediateStream::Release() {
    buffer.Release();
}

bool zanGLImmediateStream::Write(zanRHIStateGL &state, const void *vertices, uint64_t vertexBytes,
                                 uint32_t vertexSize, const void *indices, uint64_t indexBytes,
                                 uint32_t indexSize, written_t &written) {
    // From the stream's start the batch needs at most this much; GL buffer sizes here are 32-bit.
    const immediatePlacement_t fresh = PlaceImmediate(0, static_cast<uint32_t>(vertexBytes), vertexSize,
                                                      static_cast<uint32_t>(indexBytes), indexSize);
    if (vertexBytes > UINT32_MAX || indexBytes > UINT32_MAX || fresh.end > UINT32_MAX) {
        return false;
    }
    immediatePlacement_t place = PlaceImmediate(offset, static_cast<uint32_t>(vertexBytes), vertexSize,
                                                static_cast<uint32_t>(indexBytes), indexSize);
    bool orphan = false;
    // A stream left without storage by a failed allocation is made again. A batch that would run
    // past the end goes to the start of fresh storage: orphaning leaves the old storage to the
    // draws queued from it, and between wraps nothing written is read by a queued draw, so the
    // maps need not wait.
    if (!buffer || buffer->GetName() == 0 || buffer->GetSize() < fresh.end) {
        const uint32_t size =
            fresh.end > IMMEDIATE_STREAM_BYTES ? static_cast<uint32_t>(fresh.end) : IMMEDIATE_STREAM_BYTES;
        buffer =
            static_cast<zanOpenGLBufferBase *>(state.AllocateVertexBuffer(nullptr, size, 1, RBOU_DYNAMIC));
        place = fresh;
    } else if (place.end > buffer->GetSize()) {
        place = fresh;
        orphan = true;
    }
    uint8_t *write = static_cast<uint8_t *>(
        buffer->MapRangeUnsynchronized(static_cast<uint32_t>(place.vertexOffset),
                                       static_cast<uint32_t>(place.end - place.vertexOffset), orphan));
    if (write == nullptr) {
        return false;
    }
    memcpy(write, vertices, vertexBytes);
    memcpy(write + (place.indexOffset - place.vertexOffset), indices, indexBytes);
    buffer->UnMap();
    offset = static_cast<uint32_t>(place.end);
    written.vertexOffset = place.vertexOffset;
    written.indexOffset = place.indexOffset;
    return true;
}
