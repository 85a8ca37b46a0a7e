#include "rhi/opengl/immediateStreamGL.h"

#include "rhi/opengl/bufferGL.h"
#include "rhi/opengl/stateGL.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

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

// How long a write waits for the draws still reading a region before it writes anyway: a
// driver that never signals must not hang the frame.
static constexpr GLuint64 FENCE_WAIT_NANOSECONDS = 1000000000ull;
static constexpr int FENCE_WAIT_TRIES = 10;

zanGLImmediateStream::~zanGLImmediateStream() {
    Release();
}

void zanGLImmediateStream::Release() {
    DeleteFences();
    buffer.Release();
    ring = nullptr;
    offset = 0;
}

void zanGLImmediateStream::AllowRing(bool allow) {
    if (allow == ringAllowed && (buffer == nullptr || (ring != nullptr) == allow)) {
        return;
    }
    ringAllowed = allow;
    // The next write makes storage of the mode now allowed.
    Release();
}

int zanGLImmediateStream::GetFenceCount() const {
    int count = 0;
    for (int r = 0; r < RING_REGIONS; r++) {
        if (fences[r] != nullptr && (r == 0 || fences[r] != fences[r - 1])) {
            count++;
        }
    }
    return count;
}

void zanGLImmediateStream::DeleteFences() {
    for (int r = 0; r < RING_REGIONS; r++) {
        if (fences[r] == nullptr) {
            continue;
        }
        DropFence(fences[r]);
    }
    openRegion = -1;
}

void zanGLImmediateStream::DropFence(void *fence) {
    // One fence may stand for several regions left together.
    for (void *&held : fences) {
        if (held == fence) {
            held = nullptr;
        }
    }
    glDeleteSync(static_cast<GLsync>(fence));
}

void zanGLImmediateStream::MakeStorage(zanRHIStateGL &state, uint64_t bytes) {
    Release();
    if (ringAllowed) {
        const uint32_t size = bytes > RING_BYTES ? static_cast<uint32_t>(bytes) : RING_BYTES;
        buffer = new zanOpenGLBufferBase(state, zanOpenGLBufferBase::TARGET_VERTEX, size,
                                         zanOpenGLBufferBase::persistent_t{});
        ring = buffer->GetPersistentMapping();
        if (ring != nullptr) {
            return;
        }
        // Storage or mapping refused: maps a draw from here on, as on a driver without rings.
        ringAllowed = false;
    }
    const uint32_t size =
        bytes > IMMEDIATE_STREAM_BYTES ? static_cast<uint32_t>(bytes) : IMMEDIATE_STREAM_BYTES;
    buffer = static_cast<zanOpenGLBufferBase *>(state.AllocateVertexBuffer(nullptr, size, 1, RBOU_DYNAMIC));
}

uint32_t zanGLImmediateStream::RegionBytes() const {
    return (buffer->GetSize() + RING_REGIONS - 1) / RING_REGIONS;
}

uint32_t zanGLImmediateStream::RegionOf(uint32_t byte) const {
    const uint32_t region = byte / RegionBytes();
    return region < RING_REGIONS ? region : RING_REGIONS - 1;
}

void zanGLImmediateStream::ClaimRegions(uint32_t from, uint32_t end, bool wrapped) {
    const uint32_t first = RegionOf(from);
    const uint32_t last = RegionOf(end - 1);
    // Every draw reading what was written before this write has been sent (a draw's data is
    // written just before the draw), so the regions wholly behind the last write's end are done
    // with for this lap, and one fence now stands behind all of their draws; on a wrap, every
    // region written since the last fence is.
    if (openRegion >= 0 && offset > 0) {
        uint32_t closedEnd = wrapped ? RegionOf(offset - 1) + 1 : offset / RegionBytes();
        closedEnd = closedEnd < RING_REGIONS ? closedEnd : RING_REGIONS;
        if (closedEnd > static_cast<uint32_t>(openRegion)) {
            GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            for (uint32_t r = static_cast<uint32_t>(openRegion); r < closedEnd; r++) {
                fences[r] = fence;
            }
            openRegion = wrapped || closedEnd >= RING_REGIONS ? -1 : static_cast<int>(closedEnd);
        }
    }
    for (uint32_t r = first; r <= last; r++) {
        void *fence = fences[r];
        if (fence == nullptr) {
            continue;
        }
        fenceWaits++;
        for (int tries = 0; tries < FENCE_WAIT_TRIES; tries++) {
            const GLenum result = glClientWaitSync(static_cast<GLsync>(fence), GL_SYNC_FLUSH_COMMANDS_BIT,
                                                   FENCE_WAIT_NANOSECONDS);
            if (result != GL_TIMEOUT_EXPIRED) {
                break;
            }
        }
        DropFence(fence);
    }
    if (openRegion < 0) {
        openRegion = static_cast<int>(first);
    }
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
    bool wrapped = false;
    // A stream left without storage by a failed allocation is made again. A batch that would run
    // past the end goes to the start: of fresh storage for a mapped stream (orphaning leaves the
    // old storage to the draws queued from it, and between wraps nothing written is read by a
    // queued draw, so the maps need not wait), of the same storage for a ring, behind fences.
    if (!buffer || buffer->GetName() == 0 || buffer->GetSize() < fresh.end) {
        MakeStorage(state, fresh.end);
        place = fresh;
        if (buffer->GetName() == 0) {
            Release();
            return false;
        }
    } else if (place.end > buffer->GetSize()) {
        place = fresh;
        wrapped = true;
    }
    const uint32_t from = static_cast<uint32_t>(place.vertexOffset);
    const uint32_t length = static_cast<uint32_t>(place.end - place.vertexOffset);
    uint8_t *write = nullptr;
    if (ring != nullptr) {
        ClaimRegions(from, from + length, wrapped);
        write = ring + from;
    } else {
        write = static_cast<uint8_t *>(buffer->MapRangeUnsynchronized(from, length, wrapped));
        if (write == nullptr) {
            return false;
        }
    }
    memcpy(write, vertices, vertexBytes);
    memcpy(write + (place.indexOffset - place.vertexOffset), indices, indexBytes);
    if (ring == nullptr) {
        buffer->UnMap();
    }
    offset = static_cast<uint32_t>(place.end);
    written.vertexOffset = place.vertexOffset;
    written.indexOffset = place.indexOffset;
    return true;
}
