#include "system/timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

// The start points are process-wide statics, so the check runs in a fresh process of its own.
TEST(Timer, EachClockCountsFromItsOwnFirstCall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            zanTimer timer;
            const uint64_t msAtStart = timer.GetMS();
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            const double firstSeconds = timer.GetSeconds();
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            const double laterSeconds = timer.GetSeconds();
            const uint64_t msLater = timer.GetMS();
            int failure = 0;
            if (msAtStart != 0) {
                failure = 2;
            } else if (firstSeconds != 0.0) {
                failure = 3; // the earlier GetMS must not have started the seconds clock
            } else if (laterSeconds < 0.059 || laterSeconds > 30.0) {
                failure = 4;
            } else if (msLater < 99 || msLater > 30000) {
                failure = 5;
            }
            _exit(failure);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Timer, SecondsHaveMicrosecondSteps) {
    zanTimer timer;
    timer.GetSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const double seconds = timer.GetSeconds();
    const double microseconds = seconds * 1000000.0;
    EXPECT_GT(seconds, 0.0);
    EXPECT_NEAR(microseconds, static_cast<double>(static_cast<long long>(microseconds + 0.5)), 1e-3);
}
