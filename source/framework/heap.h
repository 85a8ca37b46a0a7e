// Heap zones: engine data and loaded files are allocated through zanHeap, which puts a
// 64-byte tagged header in front of every payload and files the block in a named zone. A zone
// is released as a whole with Purge when its owner no longer needs it (the world zone when a
// level is unloaded); the "auto" zone is emptied once per frame, which makes Alloca a cheap
// per-frame scratch allocator. A block may carry a cache reference, the address of the pointer
// variable that holds it, which the heap clears when the block goes, so a cached pointer never
// dangles after a purge. Every call names the caller's file and line for the fatal messages;
// the macros below pass them:
//
//     mapVertex_t *vertices = (mapVertex_t *)zanMalloc(count * sizeof(mapVertex_t), zan::hb_world);
//     ...
//     zanPurge(zan::hb_world); // the level is gone
//
// Strings and containers use the general allocator, not the zones. The heap takes no lock: it
// is used from the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class zanHeapBlock;

// The header in front of each payload.
struct memBlock_s {
    int32_t heapTag;    // zanHeap::heap_tag while the block is live
    int32_t zoneId;     // id of the owning zone
    int64_t serial;     // the zone's allocation counter after this allocation (1 for its first)
    size_t size;        // payload size in bytes
    zanHeapBlock *zone; // owning zone, cleared when the block is unlinked
    void **cacheRef;    // the pointer variable that holds this block, or null
    memBlock_s *prev;   // newer neighbour in the zone's list, null for the newest
    memBlock_s *next;   // older neighbour
    // Rounds the header up to 64 bytes, so payloads keep malloc's 16-byte alignment.
    uint8_t reserved[8];
};

// A zone. Zones are static objects that are never destroyed; the zone list runs in
// construction order and is the order of the statheap rows.
class zanHeapBlock {
  public:
    // Registers the zone at the end of the zone list with the next id, empty, counters 0.
    explicit zanHeapBlock(const char *name);

    // Only for the engine's own zones, which heap.cpp links into the list at compile time so
    // that they exist before any dynamic initialiser of any file can allocate from them.
    constexpr zanHeapBlock(const char *zoneName, int zoneId, zanHeapBlock *prevZone, zanHeapBlock *nextZone)
        : name(zoneName), blocks(nullptr), id(zoneId), serial(0), allocCount(0), prev(prevZone),
          next(nextZone) {}

    zanHeapBlock(const zanHeapBlock &) = delete;
    zanHeapBlock &operator=(const zanHeapBlock &) = delete;

    // The zone index positions after this one in the list, or null past the end.
    zanHeapBlock *operator[](int index);

    const char *name;    // shown by statheap
    memBlock_s *blocks;  // newest live block; the list runs from newest to oldest
    int id;              // zanHeap::numHeapBlocks at construction
    int64_t serial;      // allocation counter, never reset
    uint32_t allocCount; // live blocks at the previous heap display plus the allocations since
    zanHeapBlock *prev;  // the first zone's prev is the last zone
    zanHeapBlock *next;  // null for the last zone
};

// The engine's zones, in list order.
namespace zan {
extern zanHeapBlock hb_sound;     // "sound": sound data
extern zanHeapBlock hb_static;    // "static": long-lived engine data, zanHeapObject instances
extern zanHeapBlock hb_auto;      // "auto": Alloca scratch memory, emptied every frame
extern zanHeapBlock hb_file;      // "file": package tables and file contents
extern zanHeapBlock hb_object;    // "object": runtime-class objects
extern zanHeapBlock hb_animation; // "animation": animation blocks
extern zanHeapBlock hb_world;     // "world": the loaded level
extern zanHeapBlock hb_model;     // "model": render models
extern zanHeapBlock hb_script;    // "script": script data
} // namespace zan

class zanHeap {
  public:
    static constexpr int32_t heap_tag = 0x3151983;
    static constexpr size_t header_size = 64;

    static zanHeapBlock *blockList; // the first zone
    static int numHeapBlocks;
    // Set as the first step of the orderly exit; releases then skip the cache reference
    // variables, whose owners may already be gone.
    static bool bShuttingDown;
    // The cache of zanHeapBlock::operator[].
    static zanHeapBlock *currentHeapBlock;
    static int currentHeapBlockID;

    // A block of size bytes (size > 0) as the zone's newest block; the payload is not cleared.
    static void *Malloc(size_t size, zanHeapBlock &zone, const char *file, int line);
    // As Malloc, with the payload zero-filled.
    static void *Calloc(size_t size, zanHeapBlock &zone, const char *file, int line);
    // Zero-filled scratch memory in the "auto" zone, gone after the frame; null for size 0.
    static void *Alloca(size_t size, const char *file, int line);
    // Null ptr: as Malloc. Size 0: as Free, returns null. Otherwise the content is kept and the
    // block becomes the newest of the given zone, with a new serial and no cache reference
    // (the old cache reference variable is set to null).
    static void *Realloc(void *ptr, size_t size, zanHeapBlock &zone, const char *file, int line);
    // Releases a block; its cache reference variable is set to null unless the system is
    // shutting down. A null ptr is ignored.
    static void Free(void *ptr, const char *file, int line);
    // Releases every block of the zone; the zone's counters are kept.
    static void Purge(zanHeapBlock &zone, const char *file, int line);
    // Empties the "auto" zone; the session loop calls it once per frame.
    static void GarbageCollect(const char *file, int line);

    // Registers ref, the variable that holds the block *ref, as that block's cache reference.
    static void SetCacheRef(void **ref, const char *file, int line);
    static void **GetCacheRef(void *ptr, const char *file, int line);

    // The sum of the payload sizes of the zone's live blocks.
    static size_t Usage(const zanHeapBlock &zone);
    // The header of a payload; a pointer without the heap tag is a fatal error.
    static memBlock_s *GetBlock(void *ptr, const char *file, int line);
    // Walks every zone and block; a missing tag or a broken link is a fatal error.
    static void CheckBlocks(const char *file, int line);

    // One row of the statheap overlay (drawn by the renderer).
    struct heapInfoRow_s {
        const char *name;
        int usageKB;   // Usage / 1024, rounded down
        int allocated; // allocCount
        int freed;     // allocCount minus the live blocks
    };
    // The zone's row for this display; starts the zone's next counting period, so the next
    // display shows the allocations and releases of one frame.
    static heapInfoRow_s TakeHeapInfoRow(zanHeapBlock &zone);
};

// Engine records whose instances live in a zone ("static" unless another is named). There are
// no virtual functions, so a record costs nothing beyond its fields and the block header.
class zanHeapObject {
  public:
    static void *operator new(size_t size);
    static void *operator new(size_t size, zanHeapBlock &zone);
    static void operator delete(void *ptr);
    static void operator delete(void *ptr, zanHeapBlock &zone);
};

// The calls with the caller's file and line.
#define zanMalloc(size, zone) zanHeap::Malloc((size), (zone), __FILE__, __LINE__)
#define zanCalloc(size, zone) zanHeap::Calloc((size), (zone), __FILE__, __LINE__)
#define zanAlloca(size) zanHeap::Alloca((size), __FILE__, __LINE__)
#define zanRealloc(ptr, size, zone) zanHeap::Realloc((ptr), (size), (zone), __FILE__, __LINE__)
#define zanFree(ptr) zanHeap::Free((ptr), __FILE__, __LINE__)
#define zanPurge(zone) zanHeap::Purge((zone), __FILE__, __LINE__)
#define zanGarbageCollect() zanHeap::GarbageCollect(__FILE__, __LINE__)
#define zanSetCacheRef(ref) zanHeap::SetCacheRef(reinterpret_cast<void **>(ref), __FILE__, __LINE__)
#define zanGetCacheRef(ptr) zanHeap::GetCacheRef((ptr), __FILE__, __LINE__)
#define zanCheckBlocks() zanHeap::CheckBlocks(__FILE__, __LINE__)
