#include "core/sessionTics.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// A clock past its start-up: the forced first count is spent and the tic computation has run
// once, so nothing is left over and the next count consumes the frame measured here.
zanTicClock ClockAfterFrame(double seconds) {
    zanTicClock clock;
    clock.NextFrameTics(16);
    clock.MeasureFrame(seconds);
    EXPECT_EQ(1, clock.GetNextTickCount(16)) << "nothing accumulated yet still runs one tic";
    EXPECT_EQ(0.0, clock.GetLeftOverTime());
    return clock;
}

TEST(TicClock, WholeTicsComeFromRepeatedSubtractionAndAreCapped) {
    struct Case {
        double frameSeconds;
        int maxLateTics;
        int expectedTics;
        double expectedLeftOverMS;
    };
    static const Case cases[] = {
        // Six tics of 1000/60 ms make exactly 100 in double precision, so a division would give
        // 6; subtracting tic by tic leaves just under one tic after the fifth.
        {0.1, 16, 5, 16.666666666666647},
        {0.105, 16, 6, 5.0},
        // The two tics beyond the cap are lost: only the fraction of a tic stays behind.
        {0.105, 4, 4, 5.0},
        {1.0 / 60.0, 16, 1, 0.0},
        // Shorter than a tic: one tic all the same, and the time stays to be used later.
        {0.01, 16, 1, 10.0},
        // Clamped to one second: 60 tics are due, the cap lets 16 run.
        {2.5, 16, 16, 0.0},
        {2.5, 60, 60, 0.0},
        // A cap of 0 or below (the cvar's range is not enforced) runs nothing, never a negative count.
        {0.1, 0, 0, 16.666666666666647},
        {0.1, -3, 0, 16.666666666666647},
    };
    for (const Case &c : cases) {
        zanTicClock clock = ClockAfterFrame(c.frameSeconds);
        clock.MeasureFrame(0.0625);
        EXPECT_EQ(c.expectedTics, clock.GetNextTickCount(c.maxLateTics))
            << c.frameSeconds << " s, cap " << c.maxLateTics;
        EXPECT_NEAR(c.expectedLeftOverMS, clock.GetLeftOverTime(), 1e-9) << c.frameSeconds << " s";
        EXPECT_LT(clock.GetLeftOverTime(), zanTicClock::ticMS);
        EXPECT_EQ(62.5, clock.GetFrameTime()) << "this frame's milliseconds wait for the next count";
    }
    EXPECT_EQ(6, static_cast<int>(std::floor(100.0 / zanTicClock::ticMS)))
        << "the division the count must not use";
}

TEST(TicClock, CountLagsOneFrameBehindTheFrameItMeasured) {
    zanTicClock clock;
    EXPECT_EQ(1, clock.NextFrameTics(16)) << "forced: the frame after start-up";
    clock.MeasureFrame(0.105);
    EXPECT_EQ(1, clock.NextFrameTics(16)) << "the next frame runs the count of the frame before";
    clock.MeasureFrame(0.0625);
    EXPECT_EQ(6, clock.NextFrameTics(16)) << "the frame after next runs the long frame's tics";
    EXPECT_NEAR(5.0, clock.GetLeftOverTime(), 1e-9);
}

TEST(TicClock, SteadyFrameRatesRunTheirShareOfTics) {
    struct Case {
        double frameSeconds;
        int ticsPerFrame;
    };
    static const Case cases[] = {{1.0 / 60.0, 1}, {1.0 / 30.0, 2}, {0.005, 1}, {1.0 / 120.0, 1}};
    for (const Case &c : cases) {
        zanTicClock clock;
        clock.NextFrameTics(16);
        for (int frame = 0; frame < 600; frame++) {
            clock.MeasureFrame(c.frameSeconds);
            const int tics = clock.GetNextTickCount(16);
            if (frame > 0) {
                ASSERT_EQ(c.ticsPerFrame, tics) << c.frameSeconds << " s, frame " << frame;
            }
            ASSERT_LT(clock.GetLeftOverTime(), 2.0 * zanTicClock::ticMS);
        }
    }
}

TEST(TicClock, ForcedTicRunsOneAndLeavesTheAccumulatedTimeAlone) {
    zanTicClock fresh;
    EXPECT_TRUE(fresh.IsOneTicForced()) << "the frame after start-up runs exactly one tic";

    zanTicClock clock = ClockAfterFrame(0.105);
    clock.MeasureFrame(1.0); // a map load inside this frame
    clock.ForceOneTic();
    EXPECT_EQ(1, clock.NextFrameTics(16));
    EXPECT_FALSE(clock.IsOneTicForced());
    EXPECT_EQ(105.0, clock.GetFrameTime()) << "the forced frame's time never enters the count";
    EXPECT_EQ(0.0, clock.GetLeftOverTime());

    clock.MeasureFrame(0.0625);
    EXPECT_EQ(6, clock.NextFrameTics(16)) << "counting resumes with the frame before the forced one";
}

TEST(TicClock, MeasureFrameClampsTheFrameButCountsAllRealMilliseconds) {
    struct Case {
        double seconds;
        double deltaTime;
        int fps;
        int64_t elapsedMS;
    };
    static const Case cases[] = {
        {0.5, 0.5, 2, 500},       {2.5, 1.0, 1, 2500}, {1.0 / 60.0, 1.0 / 60.0, 60, 16},
        {0.0625, 0.0625, 16, 62}, // 62.5 ms, truncated
        {0.0, 0.0, 0, 0},         // no time, no rate
    };
    for (const Case &c : cases) {
        zanTicClock clock;
        clock.MeasureFrame(c.seconds);
        EXPECT_EQ(c.deltaTime, clock.GetDeltaTime()) << c.seconds;
        EXPECT_EQ(c.fps, clock.GetFPS()) << c.seconds;
        EXPECT_EQ(c.elapsedMS, clock.GetElapsedMS()) << c.seconds;
    }
}

TEST(TicClock, ElapsedMillisecondsStayPositivePastTheInt32Range) {
    zanTicClock clock;
    const double thirtyDays = 30.0 * 24.0 * 3600.0;
    clock.MeasureFrame(thirtyDays);
    clock.MeasureFrame(thirtyDays);
    clock.MeasureFrame(0.0625);
    EXPECT_EQ(int64_t{2} * 2592000000 + 62, clock.GetElapsedMS());
    EXPECT_GT(clock.GetElapsedMS(), int64_t{INT_MAX});
}

} // namespace
