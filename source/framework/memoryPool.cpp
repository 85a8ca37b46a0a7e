/*
 * Carves blocks out of one region by splitting chunks and joining them again. Free chunks form a
 * doubly linked list in address order, handed-out ones a second list with the newest first. Malloc
 * moves a chunk from the first list to the second and leaves its remainder in the old place; Free
 * moves it back through InsertFree, which merges it with its neighbours. InitAllocation must
 * succeed first, since without a region every nonzero request is fatal.
 */
#include "framework/memoryPool.h"

#include "framework/log.h"

#include <cstdlib>

// With 8-byte pointers, the tag and its padding take 8 bytes, the three pointers 24, and size and
// reserved 8 each.
static_assert(sizeof(zanMemoryPool::chunk_s) == zanMemoryPool::chunk_header_size,
              "the chunk header is 48 bytes");
static_assert(zanMemoryPool::chunk_header_size % zanMemoryPool::payload_alignment == 0,
              "payloads keep malloc's 16-byte alignment");

namespace {

// One past the payload, which is where the next chunk's header begins; InsertFree compares it to
// find touching chunks.
uint8_t *EndOf(const zanMemoryPool::chunk_s *chunk) {
    return const_cast<uint8_t *>(reinterpret_cast<const uint8_t *>(chunk)) +
           zanMemoryPool::chunk_header_size + chunk->size;
}

zanMemoryPool::chunk_s *ChunkAt(uint8_t *address, size_t size) {
    auto *chunk = reinterpret_cast<zanMemoryPool::chunk_s *>(address);
    chunk->tag = 0;
    chunk->prev = nullptr;
    chunk->next = nullptr;
    chunk->payload = address + zanMemoryPool::chunk_header_size;
    chunk->size = size;
    return chunk;
}

} // namespace

zanMemoryPool::~zanMemoryPool() {
    free(base);
}

bool zanMemoryPool::InitAllocation(size_t size) {
    free(base);
    // Cleared before the early returns, so a failed call leaves an empty pool instead of pointers
    // into the released region.
    freeHead = freeTail = allocated = nullptr;
    base = end = nullptr;
    regionSize = 0;
    if (size < chunk_header_size) {
        return false;
    }
    base = static_cast<uint8_t *>(malloc(size));
    if (base == nullptr) {
        return false;
    }
    end = base + size;
    regionSize = size;
    // The header comes out of the region: 1024 bytes give one free chunk of 976.
    freeHead = freeTail = ChunkAt(base, size - chunk_header_size);
    return true;
}

void *zanMemoryPool::Malloc(size_t size, const char *file, int line) {
    if (size == 0) {
        return nullptr;
    }
    // A request larger than the region fits nowhere; testing it first keeps the rounding from
    // wrapping.
    const size_t rounded = (size + payload_alignment - 1) & ~(payload_alignment - 1);
    chunk_s *chunk = size <= regionSize ? freeHead : nullptr;
    // The remainder needs a header of its own, so a chunk must hold one beyond the payload.
    while (chunk != nullptr && chunk->size < rounded + chunk_header_size) {
        chunk = chunk->next;
    }
    if (chunk == nullptr) {
        zan::cLog->Error("zanMemoryPool::Malloc: failed on allocation of %zu bytes (%s:%d)", size, file,
                         line);
    }
    // A request for 100 rounds to 112 and needs a chunk of at least 160. Taken from 976 bytes it
    // leaves 816; a chunk of exactly 160 leaves a rest of size 0, which stays listed until a
    // neighbour joins it.
    chunk_s *rest =
        ChunkAt(static_cast<uint8_t *>(chunk->payload) + rounded, chunk->size - rounded - chunk_header_size);
    // The rest takes over the chunk's links, which keeps address order without a search. This must
    // happen before the chunk's own links are overwritten below.
    rest->prev = chunk->prev;
    rest->next = chunk->next;
    (rest->prev != nullptr ? rest->prev->next : freeHead) = rest;
    (rest->next != nullptr ? rest->next->prev : freeTail) = rest;

    chunk->tag = pool_tag;
    chunk->size = rounded;
    chunk->prev = nullptr;
    chunk->next = allocated;
    if (allocated != nullptr) {
        allocated->prev = chunk;
    }
    allocated = chunk;
    return chunk->payload;
}

void zanMemoryPool::Free(void *ptr, const char *file, int line) {
    if (ptr == nullptr) {
        return;
    }
    // A pointer outside the region has no header of this pool to read.
    auto *address = static_cast<uint8_t *>(ptr);
    chunk_s *chunk = nullptr;
    if (base != nullptr && address >= base + chunk_header_size && address < end) {
        chunk = reinterpret_cast<chunk_s *>(address - chunk_header_size);
    }
    if (chunk == nullptr || chunk->tag != pool_tag) {
        zan::cLog->Error("zanMemoryPool::Free: tried to free a pointer without a tag ID (%s:%d)", file, line);
    }
    // A second test besides the tag: the header must also record this very address as its payload.
    if (chunk->payload != ptr) {
        zan::cLog->Error("zanMemoryPool::Free: failed (%s:%d)", file, line);
    }
    (chunk->prev != nullptr ? chunk->prev->next : allocated) = chunk->next;
    if (chunk->next != nullptr) {
        chunk->next->prev = chunk->prev;
    }
    // A second release of the same pointer then fails the tag test.
    chunk->tag = 0;
    // The merge may swallow this header into the chunk before it, so chunk is not used afterwards.
    InsertFree(chunk);
}

void zanMemoryPool::FreeAllBlocks() {
    // Each Free unlinks the current head, so the loop ends, and the merging leaves the region as
    // one free chunk again.
    while (allocated != nullptr) {
        Free(allocated->payload, __FILE__, __LINE__);
    }
}

size_t zanMemoryPool::GetAvailableMemory() const {
    size_t total = 0;
    for (const chunk_s *chunk = allocated; chunk != nullptr; chunk = chunk->next) {
        // Sizes are the rounded ones without headers: a request for 100 bytes counts as 112.
        total += chunk->size;
    }
    return total;
}

void zanMemoryPool::InsertFree(chunk_s *chunk) {
    chunk_s *after = freeHead;
    // The walk is linear in the number of free chunks; running off the end makes the chunk the new
    // tail.
    while (after != nullptr && after < chunk) {
        after = after->next;
    }
    chunk->next = after;
    chunk->prev = after != nullptr ? after->prev : freeTail;
    (chunk->prev != nullptr ? chunk->prev->next : freeHead) = chunk;
    (chunk->next != nullptr ? chunk->next->prev : freeTail) = chunk;

    // The following chunk is absorbed first, so the step below passes the combined size to the
    // previous one. Freeing 112 bytes in front of a free 816 gives 112 + 48 + 816 = 976.
    if (chunk->next != nullptr && EndOf(chunk) == reinterpret_cast<uint8_t *>(chunk->next)) {
        chunk_s *next = chunk->next;
        chunk->size += chunk_header_size + next->size;
        UnlinkFree(next);
    }
    if (chunk->prev != nullptr && EndOf(chunk->prev) == reinterpret_cast<uint8_t *>(chunk)) {
        chunk->prev->size += chunk_header_size + chunk->size;
        UnlinkFree(chunk);
    }
}

void zanMemoryPool::UnlinkFree(chunk_s *chunk) {
    (chunk->prev != nullptr ? chunk->prev->next : freeHead) = chunk->next;
    (chunk->next != nullptr ? chunk->next->prev : freeTail) = chunk->prev;
    // Cleared last, because the two lines above still read these links.
    chunk->prev = chunk->next = nullptr;
}
