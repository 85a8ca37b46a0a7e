/*
 * Exercises a stack whose storage grows by a fixed step given to the constructor or to Init. Get
 * hands out the next slot as it is, Set stores a value in one, and Pop takes the newest value
 * back. Length counts the allocated slots and Count the used ones, so comparing the two shows when
 * a growth happened. Failed asserts are observed either by letting the program go on and reading
 * stderr, or in a death test.
 */
#include "framework/stack.h"

#include "framework/zstring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Runs body in the mode where a failed assert is written to stderr and execution goes on, and
// returns that text. Afterwards the variable is set to 1, whatever it held before.
template <class Body> std::string WithContinue(Body body) {
    setenv("ZAN_HEADLESS", "Continue", 1);
    testing::internal::CaptureStderr();
    body();
    std::string boxes = testing::internal::GetCapturedStderr();
    setenv("ZAN_HEADLESS", "1", 1);
    return boxes;
}

} // namespace

TEST(Stack, HandsOutOneStepOfSlotsThenGrowsAndCopiesThem) {
    zanStack<int> s(128);
    EXPECT_EQ(0u, s.Length());
    int *first = s.Get();
    *first = 0;
    for (int i = 1; i < 128; i++) {
        int *slot = s.Get();
        EXPECT_EQ(first + i, slot) << i; // one allocation, slots in order
        *slot = i;
    }
    EXPECT_EQ(128u, s.Length());
    EXPECT_EQ(128u, s.Count());

    *s.Get() = 128; // the 129th
    // One whole step more, 128 + 128, though a single slot was needed.
    EXPECT_EQ(256u, s.Length());
    EXPECT_EQ(129u, s.Count());
    for (unsigned i = 0; i < 129; i++) {
        EXPECT_EQ(static_cast<int>(i), s[i]) << i;
    }
}

TEST(Stack, ResetKeepsStorageAndSlotContents) {
    zanStack<int> s(4);
    s.Set(10);
    s.Set(11);
    int *before = &s[0];
    s.Reset();
    EXPECT_EQ(0u, s.Count());
    EXPECT_EQ(4u, s.Length());
    int *slot = s.Get();
    EXPECT_EQ(before, slot);
    EXPECT_EQ(10, *slot); // Get does not clear
    s[3] = 7;             // inside the storage, past the count
    EXPECT_EQ(7, s[3]);
}

TEST(Stack, SetOfItsOwnSlotSurvivesTheGrowth) {
    zanStack<zanStr> s(2);
    s.Set(zanStr("first"));
    s.Set(zanStr("second"));
    s.Set(s[0]); // full: the growth frees the storage s[0] lives in
    ASSERT_EQ(3u, s.Count());
    EXPECT_EQ(4u, s.Length());
    EXPECT_STREQ("first", s[0].c_str());
    EXPECT_STREQ("second", s[1].c_str());
    EXPECT_STREQ("first", s[2].c_str());
}

TEST(Stack, InitReplacesTheStorageAndSetsTheStep) {
    zanStack<zanStr> s;
    s.Init(3);
    EXPECT_EQ(3u, s.Length());
    s.Set(zanStr("a"));
    s.Init(5);
    EXPECT_EQ(5u, s.Length());
    EXPECT_EQ(0u, s.Count());
    EXPECT_STREQ("", s[0].c_str()); // fresh elements
    for (int i = 0; i < 6; i++) {
        s.Get();
    }
    EXPECT_EQ(10u, s.Length()); // grown by the step Init gave
}

TEST(Stack, AStackWithoutAStepHandsOutNothing) {
    zanStack<int> s;
    // A value that is neither null nor a real slot, so the later null check proves that Get
    // returned null.
    int *slot = reinterpret_cast<int *>(1);
    std::string boxes = WithContinue([&] {
        slot = s.Get();
        s.Set(3);
    });
    EXPECT_EQ(nullptr, slot);
    EXPECT_EQ(0u, s.Count());
    EXPECT_NE(std::string::npos, boxes.find("Condition: size != 0")) << boxes;

    boxes = WithContinue([&] { s.Init(0); });
    EXPECT_NE(std::string::npos, boxes.find("Condition: stackSize != 0")) << boxes;
    EXPECT_EQ(0u, s.Length());
}

TEST(StackDeathTest, IndexPastTheAllocatedLengthAsserts) {
    // This style runs the test program afresh for the child instead of going on from the fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            zanStack<int> s(8);
            s.Set(1);
            s[8] = 2;
        },
        ::testing::ExitedWithCode(1), "Condition: index < length");
}

TEST(Stack, PopTakesTheNewestValueAndRefusesWhenEmpty) {
    // Three values in a step of two, so the pops cross a growth.
    zanStack<int> s(2);
    int out = -1;
    EXPECT_FALSE(s.Pop(out));
    EXPECT_EQ(-1, out);
    for (int v : {1, 2, 3}) {
        s.Set(v);
    }
    for (int expected : {3, 2, 1}) {
        ASSERT_TRUE(s.Pop(out));
        EXPECT_EQ(expected, out);
    }
    EXPECT_FALSE(s.Pop(out));
    EXPECT_EQ(0u, s.Count());
}
