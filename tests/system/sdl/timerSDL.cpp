/*
 * Measures zan::cTimer against real time and lets SDL's timer thread call back into the tests. The
 * callback and the test share a repeatCount_s on the test's stack: its count is atomic, and its
 * signal tells the test when to look. The timer must therefore have ended or been removed before
 * that object goes.
 */
#include "system/sdl/timerSDL.h"
#include "system/thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

class TimerSDL : public testing::Test {
  protected:
    void SetUp() override { zan::cTimer->Init(); }
};

struct repeatCount_s {
    std::atomic<int> calls{0};
    zanSignal done;
};

// Runs on SDL's timer thread: counts three calls, then stops the timer.
uint32_t CountThreeTimes(uint32_t interval, void *data) {
    repeatCount_s *count = static_cast<repeatCount_s *>(data);
    if (++count->calls == 3) {
        count->done.Raise();
        return 0;
    }
    return interval;
}

} // namespace

TEST_F(TimerSDL, SleepWaitsAtLeastTheTimeAndTicksFollow) {
    const uint32_t ticksBefore = zan::cTimer->GetTicks();
    const double before = zan::cTimer->GetSeconds();
    zan::cTimer->Sleep(30);
    // One millisecond below the 30 asked for, to allow for rounding. A late wake-up passes, as
    // there is no upper bound.
    EXPECT_GE(zan::cTimer->GetSeconds() - before, 0.029);
    EXPECT_GE(zan::cTimer->GetTicks() - ticksBefore, 29u);
}

TEST_F(TimerSDL, PerformanceCounterMeasuresInMilliseconds) {
    const uint64_t frequency = zan::cTimer->GetPerformanceFrequency();
    ASSERT_GT(frequency, 0u);
    EXPECT_DOUBLE_EQ(1000.0, zan::cTimer->MeasurePerformance(frequency));
    EXPECT_DOUBLE_EQ(0.0, zan::cTimer->MeasurePerformance(0));
    const uint64_t start = zan::cTimer->GetPerformanceCounter();
    zan::cTimer->Sleep(20);
    const double elapsed = zan::cTimer->MeasurePerformance(zan::cTimer->GetPerformanceCounter() - start);
    EXPECT_GE(elapsed, 19.0);
    // Catches a wrong unit: 20 ms reported in microseconds would be at least 20000.
    EXPECT_LT(elapsed, 20000.0);
}

TEST_F(TimerSDL, CallbackTimerRepeatsUntilItAnswersZero) {
    repeatCount_s count;
    count.done.Init(false);
    const int id = zan::cTimer->AddTimer(5, CountThreeTimes, &count);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(count.done.Wait(10000));
    // Time for about eight more 5 ms intervals, so a timer that ignored the 0 would push the count
    // past 3.
    zan::cTimer->Sleep(40);
    EXPECT_EQ(3, count.calls.load());
    zan::cTimer->RemoveTimer(id);
    count.done.Destroy();
}

TEST_F(TimerSDL, RemovedTimerStopsAndBadTimersAreRefused) {
    repeatCount_s count;
    count.done.Init(false);
    // Ten seconds away, so the removal comes long before a first call.
    const int id = zan::cTimer->AddTimer(10000, CountThreeTimes, &count);
    ASSERT_GT(id, 0);
    zan::cTimer->RemoveTimer(id);
    EXPECT_EQ(0, count.calls.load());
    EXPECT_EQ(-1, zan::cTimer->AddTimer(5, nullptr, nullptr));
    EXPECT_EQ(-1, zan::cTimer->AddTimer(-5, CountThreeTimes, &count));
    count.done.Destroy();
}
