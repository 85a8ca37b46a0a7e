// A first-fit allocator over one region taken once from the C library, offered beside the heap
// zones for a caller that wants all its blocks in one place and gone in one call. Every chunk
// of the region, free or handed out, starts with a 48-byte header; a request takes the first
// free chunk that holds it and its remainder's header, and a released chunk joins the free
// neighbours it touches, so the free list stays in address order with no two chunks adjacent.
//
//     zanMemoryPool pool;
//     pool.InitAllocation( 64 * 1024 );
//     void *a = zanPoolMalloc( pool, 100 );     // payloads are multiples of 16 bytes
//     zanPoolFree( pool, a );
//     pool.FreeAllBlocks();
//
// Like the heap it takes no lock, and its fatal errors name the caller's file and line.
#pragma once

#include <cstddef>
#include <cstdint>

class zanMemoryPool {
  public:
    static constexpr int32_t pool_tag = 0x3151983;
    static constexpr size_t chunk_header_size = 48;
    static constexpr size_t payload_alignment = 16;

    // The header in front of every chunk's payload.
    struct chunk_s {
        int32_t tag;   // pool_tag while the chunk is handed out
        chunk_s *prev; // neighbours in the chunk's list (free or allocated)
        chunk_s *next;
        void *payload; // the chunk's address plus the header
        size_t size;   // payload bytes
        uint8_t reserved[8];
    };

    zanMemoryPool() = default;
    // The region goes back to the C library with the pool.
    ~zanMemoryPool();
    zanMemoryPool(const zanMemoryPool &) = delete;
    zanMemoryPool &operator=(const zanMemoryPool &) = delete;

    // Takes a region of size bytes as one free chunk (a region held before is released first);
    // false when the C library has no such region or it cannot hold one chunk header.
    bool InitAllocation(size_t size);
    // The first free chunk that fits, split; null for size 0. No chunk fitting is fatal.
    void *Malloc(size_t size, const char *file, int line);
    // Null is ignored; a pointer the pool did not hand out is fatal.
    void Free(void *ptr, const char *file, int line);
    void FreeAllBlocks();
    // The sum of the payload sizes of the chunks handed out.
    size_t GetAvailableMemory() const;

    const chunk_s *FirstFree() const { return freeHead; }
    const chunk_s *FirstAllocated() const { return allocated; }

  private:
    // Puts a chunk into the free list in address order and joins it with the free chunks that
    // end where it begins and begin where it ends.
    void InsertFree(chunk_s *chunk);
    void UnlinkFree(chunk_s *chunk);

    chunk_s *freeHead = nullptr;
    chunk_s *freeTail = nullptr;
    chunk_s *allocated = nullptr;
    uint8_t *base = nullptr;
    uint8_t *end = nullptr;
    size_t regionSize = 0;
};

// The calls with the caller's file and line.
#define zanPoolMalloc(pool, size) (pool).Malloc((size), __FILE__, __LINE__)
#define zanPoolFree(pool, ptr) (pool).Free((ptr), __FILE__, __LINE__)
