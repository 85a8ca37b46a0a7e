/*
 * Checks a hash map with chained buckets: hashing by key type, lookup, growth, copying and
 * emptying. A key may be added more than once; Find then gives the entry added last, and
 * RemoveValue takes that one away and uncovers the one before it. The bucket count starts at 53
 * and steps through a list of primes when the load is above 0.75, and both growth and copying must
 * keep the order among equal keys.
 */
#include "framework/tMap.h"

#include "framework/zstring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A cache key record that hashes and compares itself, as the render caches' keys do.
struct CacheKey {
    int width;
    int height;
    // Uses the same two fields as the comparison, so equal keys hash alike. Swapped sizes differ:
    // {64, 32} gives 2016 and {32, 64} gives 1056.
    size_t Hash() const { return static_cast<size_t>(width) * 31u + static_cast<size_t>(height); }
    bool operator==(const CacheKey &other) const { return width == other.width && height == other.height; }
};

} // namespace

// The values the key mixes must give; computed apart from the engine.
TEST(TMap, KeysHashByTheirType) {
    struct IntCase {
        int32_t key;
        size_t hash;
    };
    static const IntCase ints[] = {
        {0, 0x0}, {1, 0x31251ba7}, {2, 0x66a79298}, {-1, 0x2028884f}, {0x7fffffff, 0xbe48bade}};
    for (const IntCase &c : ints) {
        EXPECT_EQ(c.hash, zanTMapKey::Hash(c.key)) << c.key;
        // Signed and unsigned keys with the same bits share a hash, so -1 and 0xffffffff land in
        // the same bucket.
        EXPECT_EQ(c.hash, zanTMapKey::Hash(static_cast<uint32_t>(c.key))) << c.key;
    }

    struct PointerCase {
        uintptr_t pointer;
        size_t hash;
    };
    // The expected hashes fill 64 bits, so these cases need a 64-bit size_t.
    static const PointerCase pointers[] = {
        {0x0, 0xbd91e0a04a788badull},
        {0x10, 0xbd91e0dce59e924aull},
        {0x1000, 0xbd91e0dcc0f80139ull},
        {0x7f0012345670ull, 0xf8f2ea820e1a43b5ull},
    };
    for (const PointerCase &c : pointers) {
        EXPECT_EQ(c.hash, zanTMapKey::Hash(reinterpret_cast<const void *>(c.pointer))) << c.pointer;
    }

    // A const char * is hashed by its characters and not by its address, and gives the same value
    // as a zanStr. A map that stores zanStr keys depends on this to be searched with plain
    // strings.
    EXPECT_EQ(static_cast<size_t>(zanStr::Hash("sounds/door.wav")), zanTMapKey::Hash("sounds/door.wav"));
    EXPECT_EQ(static_cast<size_t>(zanStr::Hash("sounds/door.wav")),
              zanTMapKey::Hash(zanStr("sounds/door.wav")));
    EXPECT_EQ(static_cast<size_t>(zanStr::Hash("\xE9")), zanTMapKey::Hash("\xE9")); // zero-extended
    EXPECT_EQ(31u * 4 + 5, zanTMapKey::Hash(CacheKey{4, 5}));
}

TEST(TMap, TheKeyAddedLastIsFoundFirst) {
    // The value type comes first, then the stored key type, then the type in which the calls take
    // a key: here zanStr is stored and const char * is passed.
    zanTMap<int, zanStr, const char *> map;
    EXPECT_EQ(53u, map.BucketCount());
    map.Add("door", 1);
    map.Add("bell", 2);
    map.Add("door", 3);
    EXPECT_EQ(3u, map.Count());
    EXPECT_EQ(3, map.Find("door")->value);
    EXPECT_EQ(2, map.Find("bell")->value);
    EXPECT_EQ(nullptr, map.Find("Door"));

    // One call removes one entry, the newest: 3 goes and 1 can be found again.
    EXPECT_TRUE(map.RemoveValue("door"));
    EXPECT_EQ(1, map.Find("door")->value);
    EXPECT_TRUE(map.RemoveValue("door"));
    EXPECT_EQ(nullptr, map.Find("door"));
    EXPECT_FALSE(map.RemoveValue("door"));
    EXPECT_EQ(1u, map.Count());
    EXPECT_FLOAT_EQ(1.0f / 53.0f, map.LoadFactor());

    // FindAdd returns a reference to the value, adding an entry first if the key is absent.
    map.FindAdd("new") = 9;
    EXPECT_EQ(9, map.Find("new")->value);
    EXPECT_EQ(9, map.FindAdd("new"));
    EXPECT_EQ(0, map.FindAdd("fresh")); // default-constructed
    EXPECT_EQ(3u, map.Count());
}

TEST(TMap, IntegerPointerAndRecordKeys) {
    zanTMap<const char *, int> byNumber;
    byNumber.Add(1, "one");
    byNumber.Add(2, "two");
    EXPECT_STREQ("one", byNumber.Find(1)->value);
    EXPECT_STREQ("two", byNumber.Find(2)->value);
    EXPECT_EQ(nullptr, byNumber.Find(3));

    int slots[2];
    zanTMap<int, const int *> byPointer;
    byPointer.Add(&slots[0], 10);
    // Null is an ordinary key, distinct from an absent one.
    byPointer.Add(nullptr, 11);
    EXPECT_EQ(10, byPointer.Find(&slots[0])->value);
    EXPECT_EQ(11, byPointer.Find(nullptr)->value);
    EXPECT_EQ(nullptr, byPointer.Find(&slots[1]));

    zanTMap<int, CacheKey> byRecord;
    byRecord.Add(CacheKey{64, 64}, 1);
    byRecord.Add(CacheKey{64, 32}, 2);
    EXPECT_EQ(1, byRecord.Find(CacheKey{64, 64})->value);
    EXPECT_EQ(2, byRecord.Find(CacheKey{64, 32})->value);
    EXPECT_EQ(nullptr, byRecord.Find(CacheKey{32, 64}));
}

TEST(TMap, GrowsThroughThePrimesAndKeepsEveryKey) {
    zanTMap<int, int> map;
    for (int i = 0; i < 40; i++) {
        map.Add(i, i * 10);
    }
    // The load is tested before an entry goes in: the 40th Add sees 39/53, about 0.74, and does
    // not grow.
    EXPECT_EQ(53u, map.BucketCount());
    map.Add(40, 400); // the load after 40 entries is 40/53, above 0.75
    EXPECT_EQ(97u, map.BucketCount());
    for (int i = 0; i <= 40; i++) {
        ASSERT_NE(nullptr, map.Find(i)) << i;
        EXPECT_EQ(i * 10, map.Find(i)->value);
    }

    // Every prime in turn, and no growth past the last.
    const size_t primes[] = {53, 97, 193, 389, 769, 1543, 3079, 6151, 12289, 24593, 49157, 98317};
    std::vector<size_t> seen = {53};
    for (int i = 41; i < 80000; i++) {
        map.Add(i, i * 10);
        if (map.BucketCount() != seen.back()) {
            seen.push_back(map.BucketCount());
        }
    }
    EXPECT_EQ(std::vector<size_t>(std::begin(primes), std::end(primes)), seen);
    // The threshold is about 73738 entries, so the load has long asked for a further growth that
    // the list of primes cannot give.
    EXPECT_GT(map.Count(), static_cast<size_t>(0.75 * 98317));
    EXPECT_EQ(98317u, map.BucketCount());
    for (int i = 0; i < 80000; i += 997) {
        EXPECT_EQ(i * 10, map.Find(i)->value) << i;
    }
    EXPECT_FLOAT_EQ(80000.0f / 98317.0f, map.LoadFactor());
}

TEST(TMap, GrowthKeepsTheNewestOfARepeatedKeyFirst) {
    zanTMap<int, zanStr, const char *> map;
    map.Add("same", 1);
    for (int i = 0; i < 100; i++) {
        map.Add(zanStr::Format("key%d", i), i);
    }
    map.Add("same", 2);
    for (int i = 0; i < 300; i++) {
        map.Add(zanStr::Format("more%d", i), i);
    }
    // 402 entries in all. The table grows twice between the two adds of "same" (53, 97, 193) and
    // twice after the second (389, 769), so the order has to survive growths with one and with
    // both entries present.
    EXPECT_EQ(769u, map.BucketCount());
    EXPECT_EQ(2, map.Find("same")->value);
    map.RemoveValue("same");
    EXPECT_EQ(1, map.Find("same")->value);
}

TEST(TMap, CopyKeepsBucketsAndChainOrderAndSelfCopyDoesNothing) {
    zanTMap<int, zanStr, const char *> map;
    // The keys k0 to k14 are added twice: k3 holds 48 in front of 3, and k14 holds 59 in front of
    // 14.
    for (int i = 0; i < 60; i++) {
        map.Add(zanStr::Format("k%d", i % 45), i);
    }
    zanTMap<int, zanStr, const char *> copy;
    copy.Add("stale", 1);
    copy.Copy(map);
    EXPECT_EQ(map.BucketCount(), copy.BucketCount());
    EXPECT_EQ(map.Count(), copy.Count());
    EXPECT_FLOAT_EQ(map.LoadFactor(), copy.LoadFactor());
    EXPECT_EQ(nullptr, copy.Find("stale"));
    // Both chains are walked in step and must end together, which catches a missing, extra or
    // reordered entry.
    for (size_t b = 0; b < map.BucketCount(); b++) {
        const auto *theirs = map.Bucket(b);
        const auto *ours = copy.Bucket(b);
        while (theirs != nullptr && ours != nullptr) {
            EXPECT_STREQ(theirs->key.c_str(), ours->key.c_str());
            EXPECT_EQ(theirs->value, ours->value);
            theirs = theirs->next;
            ours = ours->next;
        }
        EXPECT_EQ(theirs, nullptr) << b;
        EXPECT_EQ(ours, nullptr) << b;
    }
    // Changing the copy must not reach the original, so the entries cannot be shared.
    copy.Find("k3")->value = 100;
    EXPECT_EQ(48, map.Find("k3")->value);
    EXPECT_TRUE(copy.RemoveValue("k3"));
    EXPECT_TRUE(copy.RemoveValue("k3")); // the copied chain links hold
    EXPECT_EQ(nullptr, copy.Find("k3"));

    // An alias of the map itself: a copy that emptied its target first would lose the entries it
    // is about to read.
    const zanTMap<int, zanStr, const char *> &self = map;
    map.Copy(self);
    EXPECT_EQ(60u, map.Count());
    EXPECT_EQ(59, map.Find("k14")->value);
    map = self;
    EXPECT_EQ(60u, map.Count());

    zanTMap<int, zanStr, const char *> constructed(map);
    EXPECT_EQ(59, constructed.Find("k14")->value);
}

TEST(TMap, EmptyKeepsTheBuckets) {
    zanTMap<int, int> map;
    for (int i = 0; i < 100; i++) {
        map.Add(i, i);
    }
    ASSERT_EQ(193u, map.BucketCount());
    map.Empty();
    EXPECT_EQ(0u, map.Count());
    EXPECT_EQ(0.0f, map.LoadFactor());
    EXPECT_EQ(193u, map.BucketCount());
    EXPECT_EQ(nullptr, map.Find(5));
    map.Add(5, 6);
    EXPECT_EQ(6, map.Find(5)->value);
}
