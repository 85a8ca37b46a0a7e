/*
 * Tests zanDict, a hash table of string pairs that keeps repeated keys, together with zanHashKey,
 * the entry its chains are made of. Values are stored as text and converted when read, so the
 * getters' results show two separate things: the return value tells whether the key exists, and
 * the output holds the converted text or the default. Other tests fix the lookup order through
 * growth and copying, the numbered keys that form lists, and the text that Serialize writes.
 * Strings and Serialized turn results into standard strings for comparison.
 */
#include "framework/dict.h"

#include "framework/array.h"
#include "framework/zstring.h"
#include "math/vector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Strings(const zanArray<zanStr> &a) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < a.Length(); i++) {
        out.push_back(a[i].c_str());
    }
    return out;
}

std::string Serialized(const zanDict &dict, const char *header, const char *name, bool all) {
    FILE *file = tmpfile();
    dict.Serialize(file, header, name, all);
    std::string text;
    // Switching from writing to reading on the same FILE needs a reposition in between, and the
    // text has to be read from its start.
    rewind(file);
    // The character stays an int until after the test, so that a 0xFF byte is not taken for EOF.
    for (int c = fgetc(file); c != EOF; c = fgetc(file)) {
        text += static_cast<char>(c);
    }
    fclose(file);
    return text;
}

} // namespace

TEST(Dict, RepeatedKeysAreKeptAndTheLastOneWins) {
    zanDict dict;
    dict.Add("a", "1");
    dict.Add(zanStr("a"), zanStr("2"));
    zanStr value;
    EXPECT_TRUE(dict.GetString("a", value));
    EXPECT_STREQ("2", value.c_str());
    EXPECT_EQ(2u, dict.Count());

    zanArray<zanStr> keys;
    dict.GetAllKeyNames(keys);
    // The key is listed once per entry, so callers of GetAllKeyNames must expect duplicates.
    EXPECT_EQ((std::vector<std::string>{"a", "a"}), Strings(keys));

    zanStr untouched("keep");
    // A failed lookup leaves the output as it was, which lets a caller preload it with a fallback.
    EXPECT_FALSE(dict.GetString("missing", untouched));
    EXPECT_STREQ("keep", untouched.c_str());
    EXPECT_TRUE(dict.HasKey("a"));
    EXPECT_FALSE(dict.HasKey("A"));
}

TEST(Dict, SetValueReplacesOnlyAndSetAddAddsWhenMissing) {
    zanDict dict;
    // Setting a missing key does nothing and reports nothing; SetAdd is the call that creates it.
    dict.SetValue("speed", "3");
    EXPECT_FALSE(dict.HasKey("speed"));
    EXPECT_EQ(0u, dict.Count());
    dict.SetAdd("speed", "3");
    dict.SetAdd(zanStr("speed"), zanStr("4"));
    EXPECT_EQ(1u, dict.Count());
    EXPECT_STREQ("4", dict.Find("speed")->GetValue().c_str());
    dict.SetValue("speed", "5");
    EXPECT_STREQ("5", dict.Find(zanStr("speed"))->GetValue().c_str());
}

TEST(Dict, GrowthKeepsEveryKeyAndTheNewestFirst) {
    zanDict dict;
    // An old entry that goes through the rehash checks that growth does not put it ahead of the
    // newer one with the same key.
    dict.Add("same", "old");
    for (int i = 0; i < 39; i++) {
        dict.Add(zanStr::Format("key%d", i), "x");
    }
    // One "same" and 39 numbered keys make 40 entries, which still fit in 53 buckets; the next Add
    // moves the table to 97.
    EXPECT_EQ(53u, dict.BucketCount());
    dict.Add("same", "new"); // the 41st
    EXPECT_EQ(97u, dict.BucketCount());
    for (int i = 0; i < 39; i++) {
        EXPECT_TRUE(dict.HasKey(zanStr::Format("key%d", i))) << i;
    }
    EXPECT_STREQ("new", dict.Find("same")->GetValue().c_str());
    EXPECT_FLOAT_EQ(41.0f / 97.0f, dict.LoadFactor());
    dict.Empty();
    EXPECT_EQ(0u, dict.Count());
    // Emptying drops the entries but keeps the grown bucket array.
    EXPECT_EQ(97u, dict.BucketCount());
    EXPECT_FALSE(dict.HasKey("same"));
}

TEST(Dict, NumbersConvertAsTheRuntimeDoes) {
    zanDict dict;
    dict.Add("abc", "abc");
    dict.Add("neg", "-1");
    dict.Add("big", "70000");
    dict.Add("300", "300");
    dict.Add("200", "200");
    dict.Add("lead", "12abc");
    dict.Add("u64", "18446744073709551615");
    dict.Add("f", "2.5x");

    int i = -5;
    EXPECT_FALSE(dict.GetInt("missing", i, 7));
    EXPECT_EQ(7, i);
    // The key exists, so the call returns true and the default 7 is not used, even though the text
    // holds no number and converts to 0. In "12abc" the leading digits count.
    EXPECT_TRUE(dict.GetInt("abc", i, 7));
    EXPECT_EQ(0, i);
    EXPECT_TRUE(dict.GetInt(zanStr("lead"), i, 7));
    EXPECT_EQ(12, i);

    unsigned u = 0;
    EXPECT_TRUE(dict.GetInt("neg", u, 1u));
    EXPECT_EQ(0xFFFFFFFFu, u);
    EXPECT_FALSE(dict.GetInt("missing", u, 9u));
    EXPECT_EQ(9u, u);

    short s = 0;
    EXPECT_TRUE(dict.GetInt("big", s, 0));
    // Values too large for the type are cut to its low bits, not clamped: 70000 - 65536 = 4464.
    EXPECT_EQ(static_cast<short>(70000), s);
    EXPECT_FALSE(dict.GetInt("missing", s, 70000)); // the default is cut the same way
    EXPECT_EQ(static_cast<short>(70000), s);
    unsigned short us = 0;
    EXPECT_TRUE(dict.GetInt("neg", us, 0));
    EXPECT_EQ(0xFFFF, us);
    signed char sc = 0;
    EXPECT_TRUE(dict.GetInt("200", sc, 0));
    // 200 does not fit a signed char and becomes 200 - 256 = -56, while 300 in an unsigned char
    // becomes 300 - 256 = 44.
    EXPECT_EQ(static_cast<signed char>(200), sc);
    unsigned char uc = 0;
    EXPECT_TRUE(dict.GetInt("300", uc, 0));
    EXPECT_EQ(44, uc);

    unsigned long long big = 0;
    // This is the largest 64-bit unsigned value, so reading it through int or a signed 64-bit type
    // would lose it.
    EXPECT_TRUE(dict.GetUint64("u64", big, 1));
    EXPECT_EQ(18446744073709551615ull, big);
    EXPECT_FALSE(dict.GetUint64("missing", big, 3));
    EXPECT_EQ(3ull, big);

    float f = 0.0f;
    EXPECT_TRUE(dict.GetFloat("f", f, 1.0f));
    EXPECT_EQ(2.5f, f);
    EXPECT_TRUE(dict.GetFloat("abc", f, 1.0f));
    EXPECT_EQ(0.0f, f);
    EXPECT_FALSE(dict.GetFloat(zanStr("missing"), f, 1.5f));
    EXPECT_EQ(1.5f, f);
}

TEST(Dict, FlagsReadTheIntegerValue) {
    zanDict dict;
    struct Case {
        const char *value;
        bool flag;
    };
    // The text goes through the integer conversion, so the word "true" counts as 0 and is false,
    // while any nonzero number, negative ones included, is true.
    static const Case cases[] = {{"true", false}, {"2", true},  {"1", true},
                                 {"0", false},    {"-1", true}, {"", false}};
    for (const Case &c : cases) {
        dict.SetAdd("flag", c.value);
        // Both the old content and the default are the opposite of the expected flag, so only a
        // real conversion can pass.
        bool out = !c.flag;
        EXPECT_TRUE(dict.GetBool("flag", out, !c.flag)) << c.value;
        EXPECT_EQ(c.flag, out) << c.value;
        EXPECT_EQ(c.flag, dict.GetBool("flag")) << c.value;
    }
    bool out = false;
    EXPECT_FALSE(dict.GetBool("missing", out, true));
    EXPECT_TRUE(out);
    EXPECT_FALSE(dict.GetBool("missing"));
}

TEST(Dict, VectorsKeepTheComponentsTheValueDoesNotGive) {
    zanDict dict;
    dict.Add("two", "1 2");
    dict.Add("three", "1 2 3 4");
    dict.Add("none", "abc");
    struct Case {
        const char *key;
        bool found;
        zanVec3 plain;
        zanVec3 withDefault;
    };
    // "1 2" gives x and y only, so z is 0 in the plain call and 5 with the default. The fourth
    // number of "three" is ignored, and "none" is found although it yields no component.
    const Case cases[] = {
        {"two", true, zanVec3(1, 2, 0), zanVec3(1, 2, 5)},
        {"three", true, zanVec3(1, 2, 3), zanVec3(1, 2, 3)},
        {"none", true, zanVec3(0, 0, 0), zanVec3(5, 5, 5)},
        {"missing", false, zanVec3(0, 0, 0), zanVec3(5, 5, 5)},
    };
    for (const Case &c : cases) {
        // The 9s must vanish in every case: components the text lacks come from zero or the
        // default, not from what the vector held before.
        zanVec3 out(9, 9, 9);
        EXPECT_EQ(c.found, dict.GetVector(c.key, out)) << c.key;
        EXPECT_EQ(c.plain.x, out.x) << c.key;
        EXPECT_EQ(c.plain.y, out.y) << c.key;
        EXPECT_EQ(c.plain.z, out.z) << c.key;
        out = zanVec3(9, 9, 9);
        EXPECT_EQ(c.found, dict.GetVector(zanStr(c.key), out, zanVec3(5, 5, 5))) << c.key;
        EXPECT_EQ(c.withDefault.x, out.x) << c.key;
        EXPECT_EQ(c.withDefault.y, out.y) << c.key;
        EXPECT_EQ(c.withDefault.z, out.z) << c.key;
    }
}

TEST(Dict, NumberedListsStopAtTheFirstGap) {
    zanDict dict;
    dict.Add("item_1", "a");
    dict.Add("item_2", "b");
    dict.Add("item_4", "d");
    dict.Add("n_1", "-3");
    dict.Add("n_2", "70000");
    dict.Add("n_3", "1.5");

    zanArray<zanStr> strings;
    strings.Push(zanStr("kept"));
    // The keys are the name, an underscore and a number counted from 1. With item_3 missing,
    // item_4 is not reached.
    EXPECT_TRUE(dict.GetStringList("item", strings));
    EXPECT_EQ((std::vector<std::string>{"kept", "a", "b"}), Strings(strings)); // appended, not cleared

    // An empty value is still an element; only a missing key ends the list.
    dict.SetValue("item_1", "");
    zanArray<zanStr> withEmpty;
    EXPECT_TRUE(dict.GetStringList(zanStr("item"), withEmpty));
    EXPECT_EQ((std::vector<std::string>{"", "b"}), Strings(withEmpty));

    zanDict gap;
    // Without a number 1 there is no list at all, even though item_2 exists.
    gap.Add("item_2", "b");
    zanArray<zanStr> none;
    EXPECT_FALSE(gap.GetStringList("item", none));
    EXPECT_EQ(0u, none.Length());

    zanArray<short> shorts;
    EXPECT_TRUE(dict.GetInt16List("n", shorts));
    ASSERT_EQ(3u, shorts.Length());
    EXPECT_EQ(-3, shorts[0]);
    // List elements convert like single values: 70000 is cut to 4464 as a short but stays whole as
    // an int, and "1.5" becomes 1 in the integer lists.
    EXPECT_EQ(static_cast<short>(70000), shorts[1]);
    EXPECT_EQ(1, shorts[2]);
    zanArray<int> ints;
    EXPECT_TRUE(dict.GetInt32List(zanStr("n"), ints));
    ASSERT_EQ(3u, ints.Length());
    EXPECT_EQ(70000, ints[1]);
    zanArray<float> floats;
    EXPECT_TRUE(dict.GetFloatList("n", floats));
    ASSERT_EQ(3u, floats.Length());
    EXPECT_EQ(1.5f, floats[2]);
    EXPECT_FALSE(dict.GetFloatList("missing", floats));
    // A missing list adds nothing and leaves the three earlier elements in place.
    EXPECT_EQ(3u, floats.Length());

    // A name so long that its numbered key cannot be built finds nothing rather than a cut key.
    const std::string longName(1100, 'n');
    EXPECT_FALSE(dict.GetStringList(longName.c_str(), none));
}

TEST(Dict, JoinedListsSeparateTheirValues) {
    zanDict dict;
    dict.Add("part_1", "a");
    dict.Add("part_2", "b");
    struct Case {
        const char *name;
        char separator;
        bool found;
        const char *joined;
    };
    // No separator stands before the first or after the last value, and '\0' means none at all
    // rather than a zero byte in the result.
    static const Case cases[] = {
        {"part", ',', true, "a,b"},
        {"part", '\0', true, "ab"},
        {"missing", ',', false, ""},
    };
    for (const Case &c : cases) {
        // Unlike GetStringList, this call replaces the old content, and a missing list leaves an
        // empty string.
        zanStr out("stale");
        EXPECT_EQ(c.found, dict.GetJoinedStringList(c.name, out, c.separator)) << c.name;
        EXPECT_STREQ(c.joined, out.c_str()) << c.name << " " << int(c.separator);
    }
}

TEST(Dict, CopiesAreDeepAndSelfCopyDoesNothing) {
    zanDict dict;
    for (int i = 0; i < 50; i++) {
        // Fifty entries share 30 keys, so k0 to k19 occur twice. The newest value wins: k5 gets 5
        // and then 35, k19 gets 19 and then 49.
        dict.Add(zanStr::Format("k%d", i % 30), zanStr::Format("%d", i));
    }
    zanDict copy;
    copy.Add("stale", "1");
    copy.Copy(dict);
    EXPECT_EQ(dict.BucketCount(), copy.BucketCount());
    EXPECT_EQ(50u, copy.Count());
    EXPECT_FALSE(copy.HasKey("stale"));
    zanArray<zanStr> ours;
    zanArray<zanStr> theirs;
    dict.GetAllKeyNames(theirs);
    copy.GetAllKeyNames(ours);
    EXPECT_EQ(Strings(theirs), Strings(ours)); // same buckets, same chain order
    EXPECT_STREQ("35", copy.Find("k5")->GetValue().c_str());

    copy.SetValue("k5", "changed");
    EXPECT_STREQ("35", dict.Find("k5")->GetValue().c_str());

    // Source and target are the same object here, so emptying the target before copying would lose
    // all 50 entries.
    const zanDict &self = dict;
    dict.Copy(self);
    dict = self;
    EXPECT_EQ(50u, dict.Count());
    EXPECT_STREQ("49", dict.Find("k19")->GetValue().c_str());

    zanDict constructed(dict);
    EXPECT_STREQ("49", constructed.Find("k19")->GetValue().c_str());
    constructed = copy;
    EXPECT_STREQ("changed", constructed.Find("k5")->GetValue().c_str());
}

TEST(Dict, EntriesLinkIntoChainsAndCopiesCarryNoLinks) {
    zanHashKey *head = nullptr;
    zanHashKey a("a", "1");
    zanHashKey b("b", "2");
    zanHashKey c("c", "3");
    // Insert puts the entry at the front, so after three calls the chain runs c, b, a.
    a.Insert(&head);
    b.Insert(&head);
    c.Insert(&head);
    EXPECT_EQ(&c, head);
    EXPECT_EQ(&b, c.next);
    // An entry can leave from the middle without a walk from the head, because link holds the
    // address of the pointer that leads to it: head itself or the previous entry's next.
    b.Remove();
    EXPECT_EQ(&a, c.next);
    EXPECT_EQ(nullptr, b.next);
    c.Remove();
    EXPECT_EQ(&a, head);
    a.Remove();
    EXPECT_EQ(nullptr, head);

    zanHashKey copy(b);
    EXPECT_STREQ("b", copy.GetKey().c_str());
    EXPECT_EQ(nullptr, copy.next);
    EXPECT_EQ(nullptr, copy.link);
    EXPECT_EQ(zanStr::Hash("b"), copy.hash);
    zanHashKey assigned("x", "y");
    c.Insert(&head);
    // Assigning takes the key and value only; copying the link too would let two entries claim the
    // same place, and removing one would damage the chain of the other.
    assigned = c; // the entry being assigned to keeps out of c's chain
    EXPECT_STREQ("c", assigned.GetKey().c_str());
    EXPECT_EQ(nullptr, assigned.link);
    EXPECT_EQ(&head, c.link);
    c.Remove();
    zanHashKey empty;
    EXPECT_STREQ("", empty.GetKey().c_str());
    EXPECT_STREQ("", empty.GetValue().c_str());
}

TEST(Dict, SerializeWritesTheBlockAsText) {
    zanDict dict;
    dict.Add("model", "models/pistol.obj");
    dict.Add("empty", "");
    // One entry per key so the bucket order is the only order to know.
    const size_t modelBucket = zanStr::Hash("model") % dict.BucketCount();
    const size_t emptyBucket = zanStr::Hash("empty") % dict.BucketCount();
    // Two keys in the same bucket would be written in chain order instead, which the comparison of
    // bucket numbers below cannot predict.
    ASSERT_NE(modelBucket, emptyBucket);
    const std::string modelLine = "    model \"models/pistol.obj\"\n";
    const std::string emptyLine = "    empty \"\"\n";
    const std::string both = modelBucket < emptyBucket ? modelLine + emptyLine : emptyLine + modelLine;

    EXPECT_EQ("weapon pistol\n{\n" + both + "}\n\n", Serialized(dict, "weapon", "pistol", true));
    // With the last argument false, entries with an empty value are left out, and a null name
    // leaves the header word alone on its line.
    EXPECT_EQ("weapon\n{\n" + modelLine + "}\n\n", Serialized(dict, "weapon", nullptr, false));
}
