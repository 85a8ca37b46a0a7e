/*
 * Tests a zone allocator that puts a memBlock_s header before each payload and links the block,
 * newest first, into its zone's list. The Heap fixture empties both test zones and the scratch
 * zone around every test, so a test may expect a null list head or an exact usage. Serials and
 * allocation counts survive a purge and are compared with values read beforehand. Death tests run
 * the failing call in a child process, with a made-up file and line that must reappear in the
 * message, so damage done there never reaches the other tests.
 */
#include "framework/heap.h"

#include "framework/log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The test file's static objects are constructed before the engine's own files, so this block
// is allocated before any dynamic initialiser of the heap could have run.
void *const g_allocatedByAStaticInitialiser = zanMalloc(24, zan::hb_static);

// Keep these two declarations adjacent and in this order: the zone list test expects consecutive
// ids and direct links between them.
zanHeapBlock g_testZone("test");
zanHeapBlock g_otherZone("test other");

// Compares addresses only and never reads through ptr, so a pointer that does not belong to the
// zone just gives false.
bool ZoneHolds(const zanHeapBlock &zone, const void *ptr) {
    for (const memBlock_s *block = zone.blocks; block != nullptr; block = block->next) {
        if (reinterpret_cast<const unsigned char *>(block) + zanHeap::header_size == ptr) {
            return true;
        }
    }
    return false;
}

// Walks the list because allocCount cannot tell how many blocks are live: a purge leaves it
// unchanged.
int LiveBlocks(const zanHeapBlock &zone) {
    int count = 0;
    for (const memBlock_s *block = zone.blocks; block != nullptr; block = block->next) {
        count++;
    }
    return count;
}

class Heap : public ::testing::Test {
  protected:
    // The collection also empties hb_auto, which the two purges do not touch.
    void SetUp() override {
        zanPurge(g_testZone);
        zanPurge(g_otherZone);
        zanGarbageCollect();
    }
    void TearDown() override {
        zanPurge(g_testZone);
        zanPurge(g_otherZone);
        zanGarbageCollect();
    }
};

} // namespace

TEST_F(Heap, AllocationFillsTheHeaderAndLinksNewestFirst) {
    // Read first, since the purge in SetUp resets neither counter and earlier tests may have
    // advanced both.
    const int64_t serialBefore = g_testZone.serial;
    const uint32_t countBefore = g_testZone.allocCount;
    void *oldest = zanMalloc(10, g_testZone);
    void *middle = zanMalloc(100, g_testZone);
    unsigned char *newest = static_cast<unsigned char *>(zanCalloc(1000, g_testZone));

    memBlock_s *blocks[] = {zanHeap::GetBlock(oldest, __FILE__, __LINE__),
                            zanHeap::GetBlock(middle, __FILE__, __LINE__),
                            zanHeap::GetBlock(newest, __FILE__, __LINE__)};
    const size_t sizes[] = {10, 100, 1000};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(zanHeap::heap_tag, blocks[i]->heapTag);
        EXPECT_EQ(g_testZone.id, blocks[i]->zoneId);
        // Serials follow allocation order: with 7 before, the three blocks get 8, 9 and 10.
        EXPECT_EQ(serialBefore + i + 1, blocks[i]->serial);
        EXPECT_EQ(sizes[i], blocks[i]->size);
        EXPECT_EQ(&g_testZone, blocks[i]->zone);
        EXPECT_EQ(nullptr, blocks[i]->cacheRef);
        // The payload, not merely the header, must lie on a 16-byte boundary.
        EXPECT_EQ(0u, (reinterpret_cast<uintptr_t>(blocks[i]) + zanHeap::header_size) % 16);
    }
    EXPECT_EQ(blocks[2], g_testZone.blocks);
    EXPECT_EQ(nullptr, blocks[2]->prev);
    EXPECT_EQ(blocks[1], blocks[2]->next);
    EXPECT_EQ(blocks[2], blocks[1]->prev);
    EXPECT_EQ(blocks[0], blocks[1]->next);
    EXPECT_EQ(nullptr, blocks[0]->next);
    EXPECT_EQ(countBefore + 3, g_testZone.allocCount);
    // 10 + 100 + 1000: usage counts the requested bytes without the headers.
    EXPECT_EQ(1110u, zanHeap::Usage(g_testZone));
    EXPECT_EQ(std::vector<unsigned char>(1000, 0), std::vector<unsigned char>(newest, newest + 1000));

    // Releasing from the middle and from the front keeps the list whole.
    zanFree(middle);
    // The neighbours of the removed block must now point at each other, in both directions.
    EXPECT_EQ(blocks[0], blocks[2]->next);
    EXPECT_EQ(blocks[2], blocks[0]->prev);
    zanFree(newest);
    EXPECT_EQ(blocks[0], g_testZone.blocks);
    EXPECT_EQ(nullptr, blocks[0]->prev);
    EXPECT_EQ(10u, zanHeap::Usage(g_testZone));
    zanCheckBlocks();
    zanFree(oldest);
    EXPECT_EQ(nullptr, g_testZone.blocks);
    // Freeing null is accepted and does nothing that ends the process.
    zanFree(nullptr);
}

TEST_F(Heap, BlocksAllocatedByEarlierStaticInitialisersSurvive) {
    // The block was linked before main ran. If a later initialiser had reset the zone, the block
    // would be missing from the list.
    EXPECT_TRUE(ZoneHolds(zan::hb_static, g_allocatedByAStaticInitialiser));
    EXPECT_EQ(&zan::hb_static, zanHeap::GetBlock(g_allocatedByAStaticInitialiser, __FILE__, __LINE__)->zone);
}

TEST_F(Heap, PurgeEmptiesTheZoneAndClearsEveryCacheReference) {
    void *cached[3] = {};
    // The loop variable must be a reference: the address registered below has to be that of the
    // array slot, not of a copy that dies with each pass.
    for (void *&variable : cached) {
        variable = zanMalloc(32, g_testZone);
        zanSetCacheRef(&variable);
    }
    void *uncached = zanMalloc(32, g_testZone);
    void *elsewhere = zanMalloc(32, g_otherZone);
    zanSetCacheRef(&elsewhere);
    EXPECT_EQ(&cached[1], zanGetCacheRef(cached[1]));
    EXPECT_EQ(nullptr, zanGetCacheRef(uncached));
    const int64_t serial = g_testZone.serial;
    const uint32_t allocCount = g_testZone.allocCount;

    zanPurge(g_testZone);
    EXPECT_EQ(nullptr, g_testZone.blocks);
    for (void *variable : cached) {
        EXPECT_EQ(nullptr, variable);
    }
    EXPECT_EQ(0u, zanHeap::Usage(g_testZone));
    EXPECT_EQ(serial, g_testZone.serial);
    EXPECT_EQ(allocCount, g_testZone.allocCount);
    // A purge is limited to its own zone, so this cached block and its variable stay as they were.
    EXPECT_NE(nullptr, elsewhere);
    EXPECT_TRUE(ZoneHolds(g_otherZone, elsewhere));

    // Serials keep counting across purges.
    void *next = zanMalloc(8, g_testZone);
    EXPECT_EQ(serial + 1, zanHeap::GetBlock(next, __FILE__, __LINE__)->serial);

    // A fresh zone starts at serial 1; a single Free clears the cache reference too.
    static zanHeapBlock fresh("test fresh");
    void *first = zanMalloc(8, fresh);
    zanSetCacheRef(&first);
    EXPECT_EQ(1, zanHeap::GetBlock(first, __FILE__, __LINE__)->serial);
    zanFree(first);
    // The free was given only the pointer's value. The variable becomes null through the address
    // registered for the block.
    EXPECT_EQ(nullptr, first);
}

// A record that caches a block of its own zone and was allocated after it: the purge frees the
// newer record first, so clearing the older block's cache reference afterwards would write
// into freed memory (the sanitizer build reports it).
TEST_F(Heap, PurgeClearsACacheReferenceHeldInsideANewerBlockOfTheZone) {
    struct record_s {
        void *buffer;
    };
    void *buffer = zanMalloc(64, g_testZone);
    record_s *record = static_cast<record_s *>(zanMalloc(sizeof(record_s), g_testZone));
    record->buffer = buffer;
    zanSetCacheRef(&record->buffer);

    zanPurge(g_testZone);
    // The null head shows only that the purge finished; a stray write into released memory need
    // not change it.
    EXPECT_EQ(nullptr, g_testZone.blocks);
}

TEST_F(Heap, PurgeDuringShutdownLeavesCacheReferencesAlone) {
    void *cached = zanMalloc(32, g_testZone);
    zanSetCacheRef(&cached);
    void *freed = zanMalloc(32, g_testZone);
    zanSetCacheRef(&freed);
    // Copies of the addresses are kept so that the variables can be compared after their blocks
    // are gone.
    void *const cachedAddress = cached;
    void *const freedAddress = freed;
    // The flag is global. It covers both the single free and the purge, and is put back before
    // TearDown so that later tests see references cleared again.
    zanHeap::bShuttingDown = true;
    zanFree(freed);
    zanPurge(g_testZone);
    zanHeap::bShuttingDown = false;
    EXPECT_EQ(nullptr, g_testZone.blocks);
    EXPECT_EQ(cachedAddress, cached);
    EXPECT_EQ(freedAddress, freed);
}

TEST_F(Heap, ReallocCoversNullZeroAndMovingBetweenZones) {
    // Null: a new block.
    char *text = static_cast<char *>(zanRealloc(nullptr, 6, g_testZone));
    ASSERT_TRUE(ZoneHolds(g_testZone, text));
    // Six bytes are the five letters and the terminator, exactly the size of the block.
    memcpy(text, "zones", 6);
    zanSetCacheRef(&text);
    // A second copy of the address that is not registered, so it keeps its value when the move
    // clears text.
    void *holder = text;

    // Into another zone: the content is kept, the old variable cleared, the serial new.
    const int64_t otherSerial = g_otherZone.serial;
    char *moved = static_cast<char *>(zanRealloc(holder, 4096, g_otherZone));
    EXPECT_EQ(nullptr, text);
    EXPECT_STREQ("zones", moved);
    memBlock_s *block = zanHeap::GetBlock(moved, __FILE__, __LINE__);
    EXPECT_EQ(&g_otherZone, block->zone);
    EXPECT_EQ(g_otherZone.id, block->zoneId);
    EXPECT_EQ(otherSerial + 1, block->serial);
    EXPECT_EQ(4096u, block->size);
    // The registration is not carried over to the new block. A caller that wants one must set it
    // again, as done further down.
    EXPECT_EQ(nullptr, block->cacheRef);
    EXPECT_EQ(block, g_otherZone.blocks);

    // Purging the old zone no longer frees it.
    zanPurge(g_testZone);
    // Writing the last of the 4096 bytes and reading the text again shows that the block outlived
    // the purge of the zone it came from.
    moved[4095] = 1;
    EXPECT_STREQ("zones", moved);
    zanCheckBlocks();

    // Size 0: released, null returned, the cache reference cleared.
    zanSetCacheRef(&moved);
    char *alias = moved;
    EXPECT_EQ(nullptr, zanRealloc(alias, 0, g_otherZone));
    EXPECT_EQ(nullptr, moved);
    // The moved block was the only one in this zone, so releasing it leaves the list empty.
    EXPECT_EQ(nullptr, g_otherZone.blocks);
}

TEST_F(Heap, AllocaIsZeroedScratchGoneAfterTheFrame) {
    // Size 0 gives null here, whereas Malloc and Calloc treat it as a failed assertion.
    EXPECT_EQ(nullptr, zanAlloca(0));
    const int live = LiveBlocks(zan::hb_auto);
    unsigned char *scratch = static_cast<unsigned char *>(zanAlloca(16));
    ASSERT_NE(nullptr, scratch);
    EXPECT_EQ(std::vector<unsigned char>(16, 0), std::vector<unsigned char>(scratch, scratch + 16));
    EXPECT_TRUE(ZoneHolds(zan::hb_auto, scratch));
    EXPECT_EQ(live + 1, LiveBlocks(zan::hb_auto));
    void *cached = zanAlloca(100);
    zanSetCacheRef(&cached);

    // Scratch blocks last until this call, which empties hb_auto and clears cache references as a
    // purge does.
    zanGarbageCollect();
    EXPECT_EQ(nullptr, zan::hb_auto.blocks);
    EXPECT_EQ(nullptr, cached);
}

TEST_F(Heap, ZoneListRunsInRegistrationOrder) {
    // A reference to the first zone, not a pointer, so head[i] calls the zone's own index operator
    // and yields a zone pointer or null.
    zanHeapBlock &head = *zanHeap::blockList;
    const char *const engineZones[] = {"sound",     "static", "auto",  "file",  "object",
                                       "animation", "world",  "model", "script"};
    for (int i = 0; i < 9; i++) {
        ASSERT_NE(nullptr, head[i]) << i;
        EXPECT_STREQ(engineZones[i], head[i]->name) << i;
        EXPECT_EQ(i, head[i]->id);
    }
    EXPECT_EQ(&zan::hb_sound, head[0]);
    EXPECT_EQ(&zan::hb_world, head[6]);

    // Zones constructed later go to the end, with the next ids; the first zone's prev is the last.
    static zanHeapBlock late("test late");
    // Read after late is constructed, so the count already includes it and the last index is its
    // id.
    const int lastIndex = zanHeap::numHeapBlocks - 1;
    EXPECT_EQ(lastIndex, late.id);
    EXPECT_EQ(&late, head[lastIndex]);
    // The ring is closed backwards only: the first zone's prev reaches the last one, but the last
    // zone's next is null, which ends a forward walk.
    EXPECT_EQ(&late, head.prev);
    EXPECT_EQ(nullptr, late.next);
    EXPECT_EQ(nullptr, head[lastIndex + 1]);
    EXPECT_EQ(nullptr, head[-1]);
    EXPECT_EQ(g_testZone.id + 1, g_otherZone.id);
    EXPECT_EQ(&g_otherZone, g_testZone.next);
    EXPECT_EQ(&g_testZone, g_otherZone.prev);

    // The same index counted from another zone is another zone, cache or no cache.
    EXPECT_EQ(&zan::hb_static, head[1]);
    // An index is a distance from the zone it is applied to: from hb_static at position 1, index 1
    // is position 2 and index 0 is itself. Asking head again afterwards catches a remembered
    // position reused for the wrong start.
    EXPECT_EQ(&zan::hb_auto, zan::hb_static[1]);
    EXPECT_EQ(&zan::hb_static, head[1]);
    EXPECT_EQ(&zan::hb_static, zan::hb_static[0]);
}

TEST_F(Heap, HeapDisplayRowsCountOneFrameEach) {
    // This row is thrown away. Taking it starts a new frame, so that the next row counts from
    // here.
    zanHeap::TakeHeapInfoRow(g_testZone);
    void *kept[3];
    for (void *&block : kept) {
        block = zanMalloc(1024, g_testZone);
    }
    void *dropped = zanMalloc(512, g_testZone);
    zanFree(dropped);

    zanHeap::heapInfoRow_s row = zanHeap::TakeHeapInfoRow(g_testZone);
    EXPECT_STREQ("test", row.name);
    EXPECT_EQ(3, row.usageKB);
    // allocated is the number of blocks live at the frame's start plus the new ones, here 0 + 4.
    // Taking away the 3 still live leaves 1 freed.
    EXPECT_EQ(4, row.allocated);
    EXPECT_EQ(1, row.freed);

    // A frame that allocates and frees nothing: allocated is the live count, freed 0.
    row = zanHeap::TakeHeapInfoRow(g_testZone);
    EXPECT_EQ(3, row.allocated);
    EXPECT_EQ(0, row.freed);

    zanFree(kept[0]);
    void *extra = zanMalloc(1, g_testZone);
    row = zanHeap::TakeHeapInfoRow(g_testZone);
    // 1024 + 1024 + 1 is 2049 bytes, and the part kilobyte is dropped.
    EXPECT_EQ(2, row.usageKB);
    // Three blocks were live when the frame began and one was added. Three are live now, so one
    // was freed.
    EXPECT_EQ(4, row.allocated);
    EXPECT_EQ(1, row.freed);
    zanFree(extra);
}

TEST_F(Heap, HeapObjectsLiveZeroedInTheirZone) {
    struct record : zanHeapObject {
        int value;
        char name[40];
    };
    // Without parentheses, new leaves these members uninitialised by the language, so the zeros
    // checked below must come from the memory that the base class's operator new supplies.
    record *inStatic = new record;
    memBlock_s *block = zanHeap::GetBlock(inStatic, __FILE__, __LINE__);
    EXPECT_EQ(&zan::hb_static, block->zone);
    EXPECT_EQ(sizeof(record), block->size);
    EXPECT_EQ(0, inStatic->value);
    EXPECT_EQ(std::string(), inStatic->name);
    delete inStatic;

    record *inZone = new (g_testZone) record;
    EXPECT_TRUE(ZoneHolds(g_testZone, inZone));
    EXPECT_EQ(0, inZone->value);
    // The delete names no zone, yet the block leaves g_testZone, the zone it was created in.
    delete inZone;
    EXPECT_EQ(nullptr, g_testZone.blocks);

    record *none = nullptr;
    delete none;
}

// Fatal errors end the process with a failure status and name the caller's file and line.
class HeapDeathTest : public Heap {
  protected:
    void SetUp() override {
        // In this style the child process starts the test binary afresh and runs the test up to
        // the death statement, so setup code is executed again there.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        Heap::SetUp();
    }
};

TEST_F(HeapDeathTest, FailedAllocationsNameTheCaller) {
    // The size is chosen so that adding a header of more than 10 bytes passes SIZE_MAX. The
    // request must fail rather than wrap to a tiny block, and the message shows the size asked
    // for: 2^64 - 1 - 10.
    EXPECT_EXIT(
        zanHeap::Malloc(SIZE_MAX - 10, g_testZone, "game/world.cpp", 77),
        ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
        "zanHeap::Malloc: failed on allocation of 18446744073709551605 bytes \\(game/world.cpp:77\\)");
    // Calloc, and Realloc of null below, report under Malloc's name but with the file and line
    // given to the outer call.
    EXPECT_EXIT(zanHeap::Calloc(SIZE_MAX, g_testZone, "a.cpp", 1),
                ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
                "zanHeap::Malloc: failed on allocation of [0-9]+ bytes \\(a.cpp:1\\)");
    EXPECT_EXIT(zanHeap::Realloc(nullptr, SIZE_MAX, g_testZone, "b.cpp", 2),
                ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
                "zanHeap::Malloc: failed on allocation of [0-9]+ bytes \\(b.cpp:2\\)");
    // Only the resizing of an existing block reports as Realloc. The number is 2^64 - 1 - 63.
    EXPECT_EXIT(
        {
            void *block = zanMalloc(8, g_testZone);
            zanHeap::Realloc(block, SIZE_MAX - 63, g_testZone, "core/qar/pakfile.cpp", 900);
        },
        ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
        "zanHeap::Realloc: failed on allocation of 18446744073709551552 bytes "
        "\\(core/qar/pakfile.cpp:900\\)");
}

TEST_F(HeapDeathTest, ZeroSizeFailsTheAssertion) {
    // Set before the death tests because their child processes inherit the environment.
    setenv("ZAN_HEADLESS", "1", 1);
    EXPECT_EXIT(zanHeap::Malloc(0, g_testZone, "c.cpp", 3), ::testing::ExitedWithCode(1),
                "Condition: size > 0");
    EXPECT_EXIT(zanHeap::Calloc(0, g_testZone, "c.cpp", 3), ::testing::ExitedWithCode(1),
                "Condition: size > 0");
}

TEST_F(HeapDeathTest, PointersWithoutTheTagAreRefused) {
    // A payload-sized buffer with a zeroed "header" in front of it.
    alignas(16) static unsigned char notFromTheHeap[128] = {};
    // The header is looked up header_size bytes before the payload, so it falls on the zeroed
    // start of the buffer, where no tag is found.
    void *payload = notFromTheHeap + zanHeap::header_size;
    // One message serves the five calls below: each reaches the tag check in GetBlock and hands on
    // its caller's file and line.
    const char *expected = "zanHeap::GetBlock: found a pointer without heap tag \\(d.cpp:4\\)";
    EXPECT_EXIT(zanHeap::Free(payload, "d.cpp", 4), ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
                expected);
    EXPECT_EXIT(zanHeap::Realloc(payload, 8, g_testZone, "d.cpp", 4),
                ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR), expected);
    EXPECT_EXIT(zanHeap::GetBlock(payload, "d.cpp", 4), ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
                expected);
    EXPECT_EXIT(zanHeap::GetCacheRef(payload, "d.cpp", 4),
                ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR), expected);
    EXPECT_EXIT(
        {
            void *variable = payload;
            zanHeap::SetCacheRef(&variable, "d.cpp", 4);
        },
        ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR), expected);
}

TEST_F(HeapDeathTest, DamagedZonesAreFatal) {
    // The damaged block is the newest, so it heads the list when the purge begins.
    EXPECT_EXIT(
        {
            zanMalloc(8, g_testZone);
            zanHeap::GetBlock(zanMalloc(8, g_testZone), __FILE__, __LINE__)->heapTag = 0;
            zanHeap::Purge(g_testZone, "e.cpp", 5);
        },
        ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
        "zanHeap::Purge: Purging without heap tag \\(e.cpp:5\\)");
    // The message names Purge, which does the work, but the position is the one passed to
    // GarbageCollect.
    EXPECT_EXIT(
        {
            zanHeap::GetBlock(zanAlloca(8), __FILE__, __LINE__)->heapTag = 0;
            zanHeap::GarbageCollect("session.cpp", 6);
        },
        ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
        "zanHeap::Purge: Purging without heap tag \\(session.cpp:6\\)");
    EXPECT_EXIT(
        {
            zanHeap::GetBlock(zanMalloc(8, g_testZone), __FILE__, __LINE__)->heapTag = 0;
            zanHeap::CheckBlocks("f.cpp", 7);
        },
        ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
        "zanHeap::CheckBlocks: found block without heap tag \\(f.cpp:7\\)");
    // Both tags stay intact. Only the older block's link back to the newer one is broken, so the
    // tag check alone would miss it.
    EXPECT_EXIT(
        {
            zanMalloc(8, g_testZone);
            zanMalloc(8, g_testZone);
            g_testZone.blocks->next->prev = nullptr;
            zanHeap::CheckBlocks("g.cpp", 8);
        },
        ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
        "zanHeap::CheckBlocks: bad link list found \\(g.cpp:8\\)");
}
