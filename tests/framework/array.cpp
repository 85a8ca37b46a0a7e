#include "framework/array.h"

#include "framework/zstring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// An element that counts its live instances, so tests see what the array constructs and
// destroys. It is safe to relocate bitwise, as every array element must be.
struct Tracked {
    static int live;
    int value;
    Tracked(int v) : value(v) { live++; }
    Tracked(const Tracked &other) : value(other.value) { live++; }
    Tracked &operator=(const Tracked &other) = default;
    ~Tracked() { live--; }
};
int Tracked::live = 0;

std::vector<int> Values(const zanArray<int> &a) {
    std::vector<int> values;
    for (unsigned i = 0; i < a.Length(); i++) {
        values.push_back(a[i]);
    }
    return values;
}

zanArray<int> Filled(int count) {
    zanArray<int> a;
    for (int i = 0; i < count; i++) {
        a.Push(i);
    }
    return a;
}

// Runs body with assertions answered "Continue" and returns what the boxes wrote.
template <class Body> std::string WithContinue(Body body) {
    setenv("ZAN_HEADLESS", "Continue", 1);
    testing::internal::CaptureStderr();
    body();
    std::string boxes = testing::internal::GetCapturedStderr();
    setenv("ZAN_HEADLESS", "1", 1);
    return boxes;
}

} // namespace

TEST(Array, GrowsInStepsOfSixtyFourAndKeepsOneSlotFree) {
    struct Case {
        int pushes;
        unsigned size;
    };
    static const Case cases[] = {{0, 0}, {1, 64}, {63, 64}, {64, 128}, {127, 128}, {128, 192}, {1000, 1024}};
    for (const Case &c : cases) {
        zanArray<int> a = Filled(c.pushes);
        EXPECT_EQ(static_cast<unsigned>(c.pushes), a.Length()) << c.pushes;
        EXPECT_EQ(c.size, a.Size()) << c.pushes;
        std::vector<int> expected;
        for (int i = 0; i < c.pushes; i++) {
            expected.push_back(i);
        }
        EXPECT_EQ(expected, Values(a)) << c.pushes;
    }
}

TEST(Array, PushOfItsOwnElementSurvivesTheGrowth) {
    // 63 strings fill the first step, so the next push moves the storage while the pushed
    // value still points into it.
    zanArray<zanStr> a;
    for (int i = 0; i < 63; i++) {
        a.Push(zanStr(zanStr::Format("name %d", i)));
    }
    a.Push(a[5]);
    a.Push(a[63]);
    ASSERT_EQ(65u, a.Length());
    EXPECT_STREQ("name 5", a[63].c_str());
    EXPECT_STREQ("name 5", a[64].c_str());
    EXPECT_STREQ("name 62", a[62].c_str());
}

TEST(Array, IndexIsCheckedAgainstTheAllocatedSize) {
    zanArray<int> a = Filled(65);
    ASSERT_EQ(128u, a.Size());
    a[70] = 7; // past the length, inside the storage: allowed
    EXPECT_EQ(7, a[70]);
    const zanArray<int> &constant = a;
    EXPECT_EQ(64, constant[64]);
}

TEST(ArrayDeathTest, IndexAtTheSizeAndLastOfAnEmptyArrayAssert) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            zanArray<int> a = Filled(65);
            a[128] = 1;
        },
        ::testing::ExitedWithCode(1), "Condition: index < m_dwSize");
    EXPECT_EXIT(
        {
            zanArray<int> a;
            a.Push(1);
            a.RemoveAt(0, 1);
            (void)a.Last();
        },
        ::testing::ExitedWithCode(1), "Condition: m_dwLength > 0");
}

TEST(Array, RemoveAtClosesTheGap) {
    struct Case {
        int length;
        unsigned index;
        unsigned count;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {3, 1, 1, {0, 2}}, {3, 0, 1, {1, 2}}, {3, 2, 1, {0, 1}},
        {3, 0, 3, {}},     {5, 1, 3, {0, 4}}, {3, 1, 0, {0, 1, 2}},
    };
    for (const Case &c : cases) {
        zanArray<int> a = Filled(c.length);
        a.RemoveAt(c.index, c.count);
        EXPECT_EQ(c.expected, Values(a)) << c.length << " " << c.index << " " << c.count;
    }

    zanArray<int> single = Filled(1);
    single.RemoveAt(0, 1);
    EXPECT_EQ(0u, single.Length());
    EXPECT_EQ(64u, single.Size()); // the storage stays

    zanArray<int> empty;
    empty.RemoveAt(0, 1);
    EXPECT_EQ(0u, empty.Size());
}

TEST(Array, RemoveAtPastTheEndRemovesOnlyWhatExists) {
    // The range is reported, then cut at the length: [0, 1, 2] loses 2 only, never 1 as well.
    zanArray<int> a = Filled(3);
    std::string boxes = WithContinue([&] { a.RemoveAt(2, 2); });
    EXPECT_NE(std::string::npos, boxes.find("Condition: index + nCount <= m_dwLength")) << boxes;
    EXPECT_EQ((std::vector<int>{0, 1}), Values(a));

    // An index past the length removes nothing.
    boxes = WithContinue([&] { a.RemoveAt(5, 1); });
    EXPECT_NE(std::string::npos, boxes.find("Condition: index + nCount <= m_dwLength")) << boxes;
    EXPECT_EQ((std::vector<int>{0, 1}), Values(a));

    // A count that would wrap the end around is cut at the length too.
    zanArray<int> b = Filled(4);
    WithContinue([&] { b.RemoveAt(1, 0xFFFFFFFFu); });
    EXPECT_EQ((std::vector<int>{0}), Values(b));
}

TEST(Array, RemoveAtShrinksToTheStepThatHoldsTheRest) {
    zanArray<int> a = Filled(130);
    ASSERT_EQ(192u, a.Size());
    a.RemoveAt(10, 100);
    EXPECT_EQ(30u, a.Length());
    EXPECT_EQ(64u, a.Size());
    EXPECT_EQ(9, a[9]);
    EXPECT_EQ(110, a[10]);
    EXPECT_EQ(129, a.Last());
}

TEST(Array, ElementsAreDestroyedWhenRemovedEmptiedOrShrunk) {
    Tracked::live = 0;
    {
        zanArray<Tracked> a;
        for (int i = 0; i < 10; i++) {
            a.Push(Tracked(i));
        }
        EXPECT_EQ(10, Tracked::live);
        a.RemoveAt(2, 3);
        EXPECT_EQ(7, Tracked::live);
        EXPECT_EQ(5, a[2].value);
        a.Empty();
        EXPECT_EQ(0, Tracked::live);
        EXPECT_EQ(0u, a.Size());
        EXPECT_EQ(0u, a.Length());

        for (int i = 0; i < 100; i++) {
            a.Push(Tracked(i));
        }
        // Asking for less than the length keeps what fits and destroys the rest.
        a.Reallocate(10);
        EXPECT_EQ(64u, a.Size());
        EXPECT_EQ(64u, a.Length());
        EXPECT_EQ(64, Tracked::live);
        EXPECT_EQ(63, a.Last().value);
    }
    EXPECT_EQ(0, Tracked::live); // the destructor empties
}

TEST(Array, ReallocateSizesOnceAndZeroReleases) {
    zanArray<int> a;
    a.Reallocate(1000);
    EXPECT_EQ(1024u, a.Size());
    EXPECT_EQ(0u, a.Length());
    for (int i = 0; i < 1000; i++) {
        a.Push(i);
    }
    EXPECT_EQ(1024u, a.Size()); // no growth on the way
    a.Reallocate(0);
    EXPECT_EQ(0u, a.Size());
    EXPECT_EQ(0u, a.Length());

    struct Case {
        int n;
        unsigned expected;
    };
    static const Case cases[] = {{0, 0}, {1, 64}, {64, 64}, {65, 128}, {129, 192}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, a.CalculateNewSize(c.n)) << c.n;
    }
}

TEST(Array, CopiesOwnTheirElements) {
    zanArray<zanStr> a;
    a.Push(zanStr("one"));
    a.Push(zanStr("two"));
    zanArray<zanStr> b(a);
    a[0] = "changed";
    ASSERT_EQ(2u, b.Length());
    EXPECT_STREQ("one", b[0].c_str());
    EXPECT_STREQ("two", b[1].c_str());

    zanArray<zanStr> c;
    c.Push(zanStr("old"));
    c = a;
    EXPECT_EQ(2u, c.Length());
    EXPECT_STREQ("changed", c[0].c_str());
    const zanArray<zanStr> &self = c;
    c = self;
    EXPECT_STREQ("two", c[1].c_str());
}
