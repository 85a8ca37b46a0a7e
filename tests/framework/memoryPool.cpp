#include "framework/memoryPool.h"

#include "framework/log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using chunk_s = zanMemoryPool::chunk_s;
constexpr size_t HEADER = zanMemoryPool::chunk_header_size;
constexpr size_t REGION = 1024;

const uint8_t *At(const void *p) {
    return static_cast<const uint8_t *>(p);
}

// The free list as (offset of the chunk from the first payload's header, payload size) pairs.
std::vector<std::pair<ptrdiff_t, size_t>> FreeChunks(const zanMemoryPool &pool, const void *firstPayload) {
    std::vector<std::pair<ptrdiff_t, size_t>> chunks;
    const uint8_t *origin = At(firstPayload) - HEADER;
    const chunk_s *previous = nullptr;
    for (const chunk_s *c = pool.FirstFree(); c != nullptr; c = c->next) {
        EXPECT_EQ(previous, c->prev);
        chunks.emplace_back(At(c) - origin, c->size);
        previous = c;
    }
    return chunks;
}

using chunks_t = std::vector<std::pair<ptrdiff_t, size_t>>;

} // namespace

TEST(MemoryPool, AnAllocationSplitsTheFirstChunkThatHoldsItAndItsRemaindersHeader) {
    zanMemoryPool pool;
    EXPECT_EQ(nullptr, pool.FirstFree());
    ASSERT_TRUE(pool.InitAllocation(REGION));
    EXPECT_EQ(nullptr, zanPoolMalloc(pool, 0));

    // 100 bytes round up to 112; the rest of the region follows behind a header of its own.
    void *a = zanPoolMalloc(pool, 100);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a) % zanMemoryPool::payload_alignment);
    EXPECT_EQ((chunks_t{{HEADER + 112, REGION - HEADER - 112 - HEADER}}), FreeChunks(pool, a));
    void *b = zanPoolMalloc(pool, 16);
    EXPECT_EQ(At(a) + 112 + HEADER, At(b));
    EXPECT_EQ(b, pool.FirstAllocated()->payload) << "the newest chunk heads the allocated list";
    EXPECT_EQ(112u + 16u, pool.GetAvailableMemory());

    // Freed, a's 112 bytes come first in the list. A request of 80 needs 80 + 48 and passes it
    // by; one of 64 (64 + 48 = 112) takes it, leaving an empty chunk behind.
    zanPoolFree(pool, a);
    EXPECT_EQ(16u, pool.GetAvailableMemory());
    void *c = zanPoolMalloc(pool, 80);
    EXPECT_EQ(At(b) + 16 + HEADER, At(c));
    void *d = zanPoolMalloc(pool, 64);
    EXPECT_EQ(a, d);
    const chunks_t expected = {{HEADER + 64, 0},
                               {3 * HEADER + 128 + 80, REGION - 4 * HEADER - 112 - 16 - 80}};
    EXPECT_EQ(expected, FreeChunks(pool, a));
    EXPECT_EQ(16u + 80u + 64u, pool.GetAvailableMemory());
}

TEST(MemoryPool, AFreedChunkJoinsTheFreeNeighboursOnBothSides) {
    zanMemoryPool pool;
    ASSERT_TRUE(pool.InitAllocation(REGION));
    void *a = zanPoolMalloc(pool, 32);
    void *b = zanPoolMalloc(pool, 32);
    void *c = zanPoolMalloc(pool, 32);
    void *d = zanPoolMalloc(pool, 32);
    const size_t tail = REGION - 5 * HEADER - 4 * 32;
    zanPoolFree(pool, a);
    zanPoolFree(pool, c);
    EXPECT_EQ((chunks_t{{0, 32}, {2 * (HEADER + 32), 32}, {4 * (HEADER + 32), tail}}), FreeChunks(pool, a));
    // b touches a before it and c after it: the three become one chunk.
    zanPoolFree(pool, b);
    EXPECT_EQ((chunks_t{{0, 3 * 32 + 2 * HEADER}, {4 * (HEADER + 32), tail}}), FreeChunks(pool, a));
    // d touches that chunk and the region's rest: everything is one chunk again.
    zanPoolFree(pool, d);
    EXPECT_EQ((chunks_t{{0, REGION - HEADER}}), FreeChunks(pool, a));
    EXPECT_EQ(nullptr, pool.FirstAllocated());
    zanPoolFree(pool, nullptr);
}

TEST(MemoryPool, FreeAllBlocksGivesTheWholeRegionBack) {
    zanMemoryPool pool;
    ASSERT_TRUE(pool.InitAllocation(REGION));
    void *first = zanPoolMalloc(pool, 200);
    for (size_t size : {1u, 50u, 17u, 300u}) {
        zanPoolMalloc(pool, size);
    }
    zanPoolFree(pool, zanPoolMalloc(pool, 10));
    EXPECT_EQ(208u + 16u + 64u + 32u + 304u, pool.GetAvailableMemory());
    pool.FreeAllBlocks();
    EXPECT_EQ(nullptr, pool.FirstAllocated());
    EXPECT_EQ(0u, pool.GetAvailableMemory());
    EXPECT_EQ((chunks_t{{0, REGION - HEADER}}), FreeChunks(pool, first));
    // The region takes the largest request it can hold again.
    EXPECT_EQ(first, zanPoolMalloc(pool, REGION - 2 * HEADER));
}

TEST(MemoryPool, ARegionTooSmallForOneHeaderIsRefused) {
    zanMemoryPool pool;
    EXPECT_FALSE(pool.InitAllocation(HEADER - 1));
    EXPECT_EQ(nullptr, pool.FirstFree());
    // A second region replaces the first.
    ASSERT_TRUE(pool.InitAllocation(256));
    zanPoolMalloc(pool, 16);
    ASSERT_TRUE(pool.InitAllocation(512));
    EXPECT_EQ(nullptr, pool.FirstAllocated());
    EXPECT_EQ(512u - HEADER, pool.FirstFree()->size);
}

// Fatal errors end the process with a failure status and name the caller's file and line.
class MemoryPoolDeathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        setenv("ZAN_HEADLESS", "1", 1);
        ASSERT_TRUE(pool.InitAllocation(REGION));
    }
    zanMemoryPool pool;
};

TEST_F(MemoryPoolDeathTest, ARequestNoChunkHoldsIsFatal) {
    const int fatal = zanLog::EXIT_FATAL_ERROR;
    EXPECT_EXIT(pool.Malloc(REGION, "game/a.cpp", 12), ::testing::ExitedWithCode(fatal),
                "zanMemoryPool::Malloc: failed on allocation of 1024 bytes \\(game/a.cpp:12\\)");
    // Free room split in two pieces, neither large enough.
    EXPECT_EXIT(
        {
            zanPoolMalloc(pool, 400);
            void *middle = zanPoolMalloc(pool, 16);
            zanPoolMalloc(pool, 400);
            zanPoolFree(pool, middle);
            pool.Malloc(100, "b.cpp", 3);
        },
        ::testing::ExitedWithCode(fatal),
        "zanMemoryPool::Malloc: failed on allocation of 100 bytes \\(b.cpp:3\\)");
    EXPECT_EXIT(pool.Malloc(SIZE_MAX, "c.cpp", 4), ::testing::ExitedWithCode(fatal),
                "zanMemoryPool::Malloc: failed on allocation of [0-9]+ bytes \\(c.cpp:4\\)");
}

TEST_F(MemoryPoolDeathTest, PointersThePoolDidNotHandOutAreFatal) {
    const int fatal = zanLog::EXIT_FATAL_ERROR;
    const char *untagged = "zanMemoryPool::Free: tried to free a pointer without a tag ID \\(d.cpp:5\\)";
    EXPECT_EXIT(
        {
            void *p = zanPoolMalloc(pool, 32);
            zanPoolFree(pool, p);
            pool.Free(p, "d.cpp", 5);
        },
        ::testing::ExitedWithCode(fatal), untagged);
    EXPECT_EXIT(
        {
            uint8_t *p = static_cast<uint8_t *>(zanPoolMalloc(pool, 256));
            memset(p, 0, 256);
            pool.Free(p + 64, "d.cpp", 5);
        },
        ::testing::ExitedWithCode(fatal), untagged);
    // Outside the region there is no header to read.
    alignas(16) static uint8_t elsewhere[128] = {};
    EXPECT_EXIT(pool.Free(elsewhere + HEADER, "d.cpp", 5), ::testing::ExitedWithCode(fatal), untagged);

    // A header with the tag whose payload is not the pointer.
    EXPECT_EXIT(
        {
            uint8_t *p = static_cast<uint8_t *>(zanPoolMalloc(pool, 256));
            auto *forged = reinterpret_cast<chunk_s *>(p + 64);
            forged->tag = zanMemoryPool::pool_tag;
            forged->payload = p;
            pool.Free(p + 64 + HEADER, "e.cpp", 6);
        },
        ::testing::ExitedWithCode(fatal), "zanMemoryPool::Free: failed \\(e.cpp:6\\)");
}
