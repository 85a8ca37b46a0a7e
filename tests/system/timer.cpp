#include "system/timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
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

// The frame wait sleeps to a deadline on the seconds clock and must never wake before it.
TEST(Timer, SleepUntilNeverWakesBeforeItsDeadline) {
    zanTimer timer;
    for (const double ahead : {0.0005, 0.003, 0.02}) {
        const double deadline = timer.GetSeconds() + ahead;
        timer.SleepUntil(deadline);
        EXPECT_GE(timer.GetSeconds(), deadline) << ahead;
    }
    // Deadlines already past, and one no clock can reach, return at once.
    const double before = timer.GetSeconds();
    for (const double deadline : {before - 1.0, -1.0e12, 1.0e300, std::nan("")}) {
        timer.SleepUntil(deadline);
    }
    EXPECT_LT(timer.GetSeconds() - before, 5.0);
}
