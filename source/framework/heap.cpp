#include "framework/heap.h"

#include "framework/assertion.h"
#include "framework/log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

static_assert(sizeof(memBlock_s) == zanHeap::header_size, "the block header is 64 bytes");
static_assert(zanHeap::header_size % 16 == 0, "payloads keep 16-byte alignment");

// The engine's zones are linked into one list at compile time, in the order of the statheap
// rows. Constant initialisation puts them in place before any dynamic initialiser runs, so a
// static object of any file may allocate from them, and the order is the same on every build
// and platform whatever order the object files are linked in.
constinit zanHeapBlock zan::hb_sound("sound", 0, &zan::hb_script, &zan::hb_static);
constinit zanHeapBlock zan::hb_static("static", 1, &zan::hb_sound, &zan::hb_auto);
constinit zanHeapBlock zan::hb_auto("auto", 2, &zan::hb_static, &zan::hb_file);
constinit zanHeapBlock zan::hb_file("file", 3, &zan::hb_auto, &zan::hb_object);
constinit zanHeapBlock zan::hb_object("object", 4, &zan::hb_file, &zan::hb_animation);
constinit zanHeapBlock zan::hb_animation("animation", 5, &zan::hb_object, &zan::hb_world);
constinit zanHeapBlock zan::hb_world("world", 6, &zan::hb_animation, &zan::hb_model);
constinit zanHeapBlock zan::hb_model("model", 7, &zan::hb_world, &zan::hb_script);
constinit zanHeapBlock zan::hb_script("script", 8, &zan::hb_model, nullptr);

constinit zanHeapBlock *zanHeap::blockList = &zan::hb_sound;
constinit int zanHeap::numHeapBlocks = 9;
constinit bool zanHeap::bShuttingDown = false;
constinit zanHeapBlock *zanHeap::currentHeapBlock = nullptr;
constinit int zanHeap::currentHeapBlockID = -1;

// While the process is going down, the owners of cache reference variables may already be
// gone, so a release must not write to them.
static bool IsShuttingDown() {
    return zanHeap::bShuttingDown;
}

static memBlock_s *HeaderOf(void *ptr) {
    return reinterpret_cast<memBlock_s *>(static_cast<unsigned char *>(ptr) - zanHeap::header_size);
}

static void *PayloadOf(memBlock_s *block) {
    return reinterpret_cast<unsigned char *>(block) + zanHeap::header_size;
}

// Files a fresh header as the zone's newest block.
static void LinkBlock(memBlock_s *block, size_t size, zanHeapBlock &zone) {
    zone.serial++;
    block->heapTag = zanHeap::heap_tag;
    block->zoneId = zone.id;
    block->serial = zone.serial;
    block->size = size;
    block->zone = &zone;
    block->cacheRef = nullptr;
    block->prev = nullptr;
    block->next = zone.blocks;
    if (zone.blocks != nullptr) {
        zone.blocks->prev = block;
    }
    zone.blocks = block;
    zone.allocCount++;
}

static void UnlinkBlock(memBlock_s *block) {
    zanHeapBlock *zone = block->zone;
    if (block->prev != nullptr) {
        block->prev->next = block->next;
    } else if (zone != nullptr) {
        zone->blocks = block->next;
    }
    if (block->next != nullptr) {
        block->next->prev = block->prev;
    }
    block->prev = nullptr;
    block->next = nullptr;
    block->zone = nullptr;
}

static void ClearCacheRef(memBlock_s *block) {
    if (block->cacheRef != nullptr) {
        *block->cacheRef = nullptr;
        block->cacheRef = nullptr;
    }
}

static void ReleaseBlock(memBlock_s *block, bool shuttingDown) {
    if (!shuttingDown) {
        ClearCacheRef(block);
    }
    UnlinkBlock(block);
    // A stale pointer handed back later then fails the tag test more often than not.
    block->heapTag = 0;
    free(block);
}

static void *AllocateBlock(size_t size, zanHeapBlock &zone, bool zeroed, const char *file, int line) {
    zanAssert(size > 0);
    memBlock_s *block = nullptr;
    if (size <= SIZE_MAX - zanHeap::header_size) {
        block = static_cast<memBlock_s *>(malloc(size + zanHeap::header_size));
    }
    if (block == nullptr) {
        zan::cLog->Error("zanHeap::Malloc: failed on allocation of %zu bytes (%s:%d)", size, file, line);
    }
    LinkBlock(block, size, zone);
    void *payload = PayloadOf(block);
    if (zeroed) {
        memset(payload, 0, size);
    }
    return payload;
}

zanHeapBlock::zanHeapBlock(const char *zoneName)
    : name(zoneName), blocks(nullptr), id(zanHeap::numHeapBlocks), serial(0), allocCount(0), prev(this),
      next(nullptr) {
    zanHeap::numHeapBlocks++;
    zanHeapBlock *first = zanHeap::blockList;
    if (first == nullptr) {
        zanHeap::blockList = this;
        return;
    }
    zanHeapBlock *last = first->prev;
    last->next = this;
    prev = last;
    first->prev = this;
}

zanHeapBlock *zanHeapBlock::operator[](int index) {
    // The cache answers for positions counted from the head of the list only: the same index
    // counted from another zone is another zone. Zones are never removed, so a cached answer
    // stays right.
    const bool fromHead = this == zanHeap::blockList;
    if (fromHead && index == zanHeap::currentHeapBlockID && zanHeap::currentHeapBlock != nullptr) {
        return zanHeap::currentHeapBlock;
    }
    if (index < 0) {
        return nullptr;
    }
    zanHeapBlock *zone = this;
    for (int i = 0; i < index && zone != nullptr; i++) {
        zone = zone->next;
    }
    if (fromHead && zone != nullptr) {
        zanHeap::currentHeapBlock = zone;
        zanHeap::currentHeapBlockID = index;
    }
    return zone;
}

void *zanHeap::Malloc(size_t size, zanHeapBlock &zone, const char *file, int line) {
    return AllocateBlock(size, zone, false, file, line);
}

void *zanHeap::Calloc(size_t size, zanHeapBlock &zone, const char *file, int line) {
    return AllocateBlock(size, zone, true, file, line);
}

void *zanHeap::Alloca(size_t size, const char *file, int line) {
    if (size == 0) {
        return nullptr;
    }
    return AllocateBlock(size, zan::hb_auto, true, file, line);
}

void *zanHeap::Realloc(void *ptr, size_t size, zanHeapBlock &zone, const char *file, int line) {
    if (ptr == nullptr) {
        return Malloc(size, zone, file, line);
    }
    if (size == 0) {
        Free(ptr, file, line);
        return nullptr;
    }
    memBlock_s *block = GetBlock(ptr, file, line);
    ClearCacheRef(block);
    UnlinkBlock(block);
    memBlock_s *moved = nullptr;
    if (size <= SIZE_MAX - header_size) {
        moved = static_cast<memBlock_s *>(realloc(block, size + header_size));
    }
    if (moved == nullptr) {
        zan::cLog->Error("zanHeap::Realloc: failed on allocation of %zu bytes (%s:%d)", size, file, line);
    }
    LinkBlock(moved, size, zone);
    return PayloadOf(moved);
}

void zanHeap::Free(void *ptr, const char *file, int line) {
    if (ptr == nullptr) {
        return;
    }
    ReleaseBlock(GetBlock(ptr, file, line), IsShuttingDown());
}

void zanHeap::Purge(zanHeapBlock &zone, const char *file, int line) {
    const bool shuttingDown = IsShuttingDown();
    // Every tag is tested and every cache reference cleared while all blocks are still live:
    // a cache reference variable may sit in a newer block of the same zone, which would
    // otherwise be freed before the block it caches.
    memBlock_s *oldest = nullptr;
    for (memBlock_s *block = zone.blocks; block != nullptr; block = block->next) {
        if (block->heapTag != heap_tag) {
            zan::cLog->Error("zanHeap::Purge: Purging without heap tag (%s:%d)", file, line);
        }
        if (!shuttingDown) {
            ClearCacheRef(block);
        }
        oldest = block;
    }
    // Freed oldest first: newest first hands the C library one chunk after another at the top
    // of its heap, and it gives memory back to the system on nearly every one of them.
    zone.blocks = nullptr;
    while (oldest != nullptr) {
        memBlock_s *newer = oldest->prev;
        oldest->heapTag = 0;
        oldest->zone = nullptr;
        free(oldest);
        oldest = newer;
    }
}

void zanHeap::GarbageCollect(const char *file, int line) {
    Purge(zan::hb_auto, file, line);
}

void zanHeap::SetCacheRef(void **ref, const char *file, int line) {
    GetBlock(*ref, file, line)->cacheRef = ref;
}

void **zanHeap::GetCacheRef(void *ptr, const char *file, int line) {
    return GetBlock(ptr, file, line)->cacheRef;
}

size_t zanHeap::Usage(const zanHeapBlock &zone) {
    size_t total = 0;
    for (const memBlock_s *block = zone.blocks; block != nullptr; block = block->next) {
        total += block->size;
    }
    return total;
}

memBlock_s *zanHeap::GetBlock(void *ptr, const char *file, int line) {
    memBlock_s *block = ptr != nullptr ? HeaderOf(ptr) : nullptr;
    if (block == nullptr || block->heapTag != heap_tag) {
        zan::cLog->Error("zanHeap::GetBlock: found a pointer without heap tag (%s:%d)", file, line);
    }
    return block;
}

void zanHeap::CheckBlocks(const char *file, int line) {
    for (zanHeapBlock *zone = blockList; zone != nullptr; zone = zone->next) {
        const memBlock_s *visited = nullptr;
        for (const memBlock_s *block = zone->blocks; block != nullptr; block = block->next) {
            if (block->heapTag != heap_tag) {
                zan::cLog->Error("zanHeap::CheckBlocks: found block without heap tag (%s:%d)", file, line);
            }
            if (block->prev != visited) {
                zan::cLog->Error("zanHeap::CheckBlocks: bad link list found (%s:%d)", file, line);
            }
            visited = block;
        }
    }
}

zanHeap::heapInfoRow_s zanHeap::TakeHeapInfoRow(zanHeapBlock &zone) {
    uint32_t live = 0;
    for (const memBlock_s *block = zone.blocks; block != nullptr; block = block->next) {
        live++;
    }
    heapInfoRow_s row;
    row.name = zone.name;
    row.usageKB = static_cast<int>(Usage(zone) / 1024);
    row.allocated = static_cast<int>(zone.allocCount);
    row.freed = static_cast<int>(zone.allocCount - live);
    zone.allocCount = live;
    return row;
}

void *zanHeapObject::operator new(size_t size) {
    return zanHeap::Calloc(size, zan::hb_static, __FILE__, __LINE__);
}

void *zanHeapObject::operator new(size_t size, zanHeapBlock &zone) {
    return zanHeap::Calloc(size, zone, __FILE__, __LINE__);
}

void zanHeapObject::operator delete(void *ptr) {
    zanHeap::Free(ptr, __FILE__, __LINE__);
}

void zanHeapObject::operator delete(void *ptr, zanHeapBlock &) {
    zanHeap::Free(ptr, __FILE__, __LINE__);
}
