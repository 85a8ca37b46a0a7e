/*
 * Checks both ways out of a failed assertion, going on in the caller or ending the process, with
 * the button chosen through the environment.
 */
#include "framework/assertion.h"

#include <gtest/gtest.h>

#include <cstdlib>

// ZAN_HEADLESS answers the box: "Continue" picks that button, anything else the default.
TEST(Assertion, ContinueReturnsToTheCheckSite) {
    setenv("ZAN_HEADLESS", "Continue", 1);
    zanAssertion::Assert("index < m_dwSize", "array.h", 42);
    EXPECT_FALSE(zanCheck(1 + 1 == 3));
    EXPECT_TRUE(zanCheck(1 + 1 == 2));
}

TEST(AssertionDeathTest, ExitIsTheDefaultAndEndsWithFailureStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The default button ends the process, so the statement runs in a child, where setting
    // ZAN_HEADLESS leaves the parent's value alone.
    EXPECT_EXIT(
        {
            setenv("ZAN_HEADLESS", "1", 1);
            zanAssertion::Assert("index < m_dwSize", "source/framework/array.h", 42);
        },
        ::testing::ExitedWithCode(1),
        "Assertion failed.\n\nCondition: index < m_dwSize\nFile: source/framework/array.h\nLine: 42\n");
}
