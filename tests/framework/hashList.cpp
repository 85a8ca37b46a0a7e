/*
 * Exercises a hash table that chains its records in buckets and looks them up by name or by
 * number. Add returns a pointer to the new record's data, which the tests fill through it. Nodes
 * mostly come from one private zone, so its block list shows what a table still holds. Each test
 * ends up emptying its table with DeleteAll, because a leftover node would break the zero-block
 * check in the zone test.
 */
#include "framework/hashList.h"

#include "framework/heap.h"
#include "framework/zstring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

zanHeapBlock g_listZone("hash list test");

// Tables are static objects that other static constructors add to, so the table itself must be
// in place before any constructor runs.
constinit zanHashList<int> g_staticList;

// live rises in the default constructor and falls in the destructor. An implicit copy would not be
// counted on creation, so it would push live too low.
struct Counted {
    static int live;
    int value = 0;
    zanStr text;
    Counted() { live++; }
    ~Counted() { live--; }
};
int Counted::live = 0;

int LiveBlocks(const zanHeapBlock &zone) {
    int count = 0;
    for (const memBlock_s *block = zone.blocks; block != nullptr; block = block->next) {
        count++;
    }
    return count;
}

} // namespace

TEST(HashList, FindsTheNewestRecordOfANameInItsBucket) {
    zanHashList<int> list;
    *list.Add("pistol", g_listZone) = 1;
    *list.Add("shotgun", g_listZone) = 2;
    *list.Add("pistol", g_listZone) = 3;

    zanHashList<int>::hashKey_t *node = list.Find("pistol");
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(3, node->data);
    EXPECT_STREQ("pistol", node->name);
    EXPECT_EQ(-1, node->index);
    // The older "pistol" record is still chained behind the newer one, so next cannot be null
    // here.
    ASSERT_NE(nullptr, node->next);
    // The low 11 bits of the hash pick the bucket, a number from 0 to 2047.
    EXPECT_EQ(node, list.Bucket(zanStr::Hash("pistol") & 0x7FF));

    EXPECT_EQ(2, list.Find("shotgun")->data);
    EXPECT_EQ(nullptr, list.Find("Pistol")); // case-sensitive
    EXPECT_EQ(nullptr, list.Find("rifle"));
    list.DeleteAll();
}

TEST(HashList, NamesKeepTheirFirst511Characters) {
    zanHashList<int> list;
    const std::string longName(600, 'x');
    const std::string stored(511, 'x');
    *list.Add(longName.c_str(), g_listZone) = 5;

    zanHashList<int>::hashKey_t *node = list.Find(stored.c_str());
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(stored, std::string(node->name));
    EXPECT_EQ(5, node->data);
    // The bucket follows from the shortened name. Hashing all 600 characters could put the record
    // where a lookup of the 511 would not search.
    EXPECT_EQ(node, list.Bucket(zanStr::Hash(stored.c_str()) & 0x7FF));
    list.DeleteAll();
}

TEST(HashList, NumberedRecordsAreFoundByNumber) {
    zanHashList<int> list;
    *list.Add("shotgun", 3, g_listZone) = 30;
    *list.Add("shotgun", g_listZone) = 31;
    *list.Add("cannon", 3 + 2048, g_listZone) = 40; // the same bucket as 3

    zanHashList<int>::hashKey_t *three = list.FindIndex(3);
    ASSERT_NE(nullptr, three);
    EXPECT_EQ(30, three->data);
    EXPECT_STREQ("shotgun", three->name);
    EXPECT_EQ(3, three->index);
    EXPECT_EQ(40, list.FindIndex(3 + 2048)->data);
    // 2051 & 2047 is 3, and the later record heads the chain.
    EXPECT_EQ(list.FindIndex(3 + 2048), list.Bucket(3));
    EXPECT_EQ(31, list.Find("shotgun")->data);
    EXPECT_EQ(nullptr, list.FindIndex(4));
    // Records stored by name carry -1, which no lookup by number may find.
    *list.Add("named", g_listZone) = 50;
    EXPECT_EQ(nullptr, list.FindIndex(-1));
    list.DeleteAll();
}

TEST(HashList, NodesLiveInTheGivenZoneAndGoBackToIt) {
    ASSERT_EQ(0, LiveBlocks(g_listZone));
    Counted::live = 0;
    zanHashList<Counted> list;
    Counted *a = list.Add("a", g_listZone);
    a->text = "a long text that needs its own buffer";
    list.Add("b", g_listZone);
    EXPECT_EQ(2, Counted::live);
    // Two records make two blocks, so the long text's buffer is not taken from this zone.
    EXPECT_EQ(2, LiveBlocks(g_listZone));
    EXPECT_EQ(&g_listZone, zanHeap::GetBlock(list.Find("a"), __FILE__, __LINE__)->zone);

    list.DeleteAll();
    // Zero here shows that the destructors ran, which the empty zone alone would not prove.
    EXPECT_EQ(0, Counted::live);
    EXPECT_EQ(0, LiveBlocks(g_listZone));
    EXPECT_EQ(nullptr, list.Find("a"));
    for (int b = 0; b < zanHashList<Counted>::NUM_BUCKETS; b++) {
        ASSERT_EQ(nullptr, list.Bucket(b)) << b;
    }
}

TEST(HashList, AStaticTableIsUsableWithoutAConstructor) {
    *g_staticList.Add("define", zan::hb_static) = 9;
    EXPECT_EQ(9, g_staticList.Find("define")->data);
    g_staticList.DeleteAll();
}
