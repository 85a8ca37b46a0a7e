/*
 * Checks two sources of random numbers: a seeded game sequence whose exact values are pinned, and
 * system draws that leave that sequence alone. The game generator keeps one shared state, so each
 * test that uses it sets a seed first, and the order of calls decides which value each one gets.
 * The system draws go through two small conversion functions, which are tested directly at their
 * extremes because random sampling would hardly ever reach them.
 */
#include "math/random.h"

#include "math/randomLocal.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

// The game generator must give the same sequence for a seed on every build: the fold reads
// the low 32 bits of (s >> 31), and of (s >> 15) in Byte.
TEST(Random, GameSequenceIsFixedPerSeed) {
    struct Case {
        int seed;
        std::vector<int> ints;
    };
    const Case cases[] = {
        {0, {19258, 1547, 23675, 4534, 23590, 28421, 12974, 27963}},
        {-123456, {32243, 12328, 14272, 4488}},
        {INT_MAX, {30132, 8764, 11251, 25683}}, // 2s + 1 wraps in 32 bits
    };
    for (const Case &c : cases) {
        zanRand::SetSeed(c.seed);
        for (size_t i = 0; i < c.ints.size(); i++) {
            EXPECT_EQ(zanRand::Int(), c.ints[i]) << "seed " << c.seed << ", draw " << i;
        }
    }

    const int bytes[] = {157, 75, 115, 6, 211, 88, 233, 130};
    // The loop above has moved the state on, so the seed is set again. Byte uses its own shift:
    // its first value is 157, while the low byte of the first Int, 19258, is 58.
    zanRand::SetSeed(0);
    for (int expected : bytes) {
        EXPECT_EQ(zanRand::Byte(), expected);
    }
}

TEST(Random, DerivedDrawsTakeOneStepEach) {
    zanRand::SetSeed(0);
    EXPECT_EQ(zanRand::Max(0), 0); // no step
    EXPECT_FLOAT_EQ(zanRand::Float(), 19258.0f / 32768.0f);
    // The second draw folds into 0 to 19999 and shifts down by 10000, so 1547 becomes -0.8453.
    EXPECT_FLOAT_EQ(zanRand::CFloat(), (1547 - 10000) * 0.0001f);
    // The third draw, 23675, leaves the fraction 0.3675, which weighs the first bound: 3.675 +
    // 12.65 = 16.325. A fraction of 0 therefore gives the second bound.
    EXPECT_FLOAT_EQ(zanRand::Range(10.0f, 20.0f), 0.3675f * 10.0f + (1.0f - 0.3675f) * 20.0f);
    EXPECT_EQ(zanRand::Max(100), 4534 % 100);
    // This is the fifth value of the sequence, so the four draws before it took one step each and
    // Max(0) took none.
    EXPECT_EQ(zanRand::Int(), 23590);
}

TEST(Random, MaxStaysBelowTheBoundAndIsNeverNegative) {
    zanRand::SetSeed(77);
    for (int n : {1, 2, 7, 100, 32767, 32768, 1 << 20, -5, -1, INT_MIN}) {
        // A negative bound counts by its magnitude. INT_MIN has no positive counterpart in an int,
        // so std::abs must not be called on it.
        const int limit = n == INT_MIN ? INT_MAX : std::abs(n);
        for (int i = 0; i < 2000; i++) {
            const int r = zanRand::Max(n);
            // ASSERT stops at the first bad draw instead of reporting thousands.
            ASSERT_GE(r, 0) << n;
            ASSERT_LT(r, limit) << n;
        }
    }
}

TEST(Random, FloatRanges) {
    zanRand::SetSeed(3);
    for (int i = 0; i < 100000; i++) {
        const float f = zanRand::Float();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 32767.0f / 32768.0f);
        const float c = zanRand::CFloat();
        ASSERT_GE(c, -1.0f);
        ASSERT_LE(c, 0.9999f + 1e-6f);
        // The bounds are given in descending order on purpose.
        const float r = zanRand::Range(5.0f, 2.0f);
        ASSERT_GT(r, 2.0f - 1e-6f);
        ASSERT_LE(r, 5.0f);
    }
}

// The 15-bit draw folded by 20000 makes residues below 12768 twice as likely: CFloat lands in
// [-1, 0.2767] with twice the density of (0.2767, 1).
TEST(Random, CFloatIsRarerAboveTheFoldPoint) {
    zanRand::SetSeed(12345);
    int below = 0;
    int above = 0;
    for (int i = 0; i < 200000; i++) {
        (zanRand::CFloat() > 0.2767f ? above : below)++;
    }
    // The counts compare only after division by the widths. Of 32768 possible draws 25536 land
    // below and 7232 above, so the densities are about 20000 and 10000.
    const double densityBelow = below / 1.2767;
    const double densityAbove = above / (1.0 - 0.2767);
    EXPECT_NEAR(densityBelow / densityAbove, 2.0, 0.1);
}

TEST(Random, SystemDrawsNeverReachTheUpperBound) {
    using zan::sysRandom::RangeFromUnit;
    using zan::sysRandom::UnitFromDraw;
    EXPECT_EQ(UnitFromDraw(0), 0.0f);
    // This is the largest float below 1, so even the highest draw stays under it.
    EXPECT_EQ(UnitFromDraw(0xFFFFFFFFu), 1.0f - 1.0f / 16777216.0f);
    EXPECT_LT(UnitFromDraw(0xFFFFFF80u), 1.0f); // rounds to 1.0 as draw * 2^-32
    EXPECT_LT(UnitFromDraw(0xFFFFFFFFu) * 2.0f - 1.0f, 1.0f);

    const float top = UnitFromDraw(0xFFFFFFFFu);
    struct Case {
        float a, b;
    };
    // Very narrow ranges are where rounding could land on b. Between 1 and 1.0000001f there is no
    // other float, so the only valid result is a.
    const Case cases[] = {{0, 1}, {0, 3}, {0, 1e-30f}, {1, 1.0000001f}, {100, 100.00001f}, {-5, -4.9999995f},
                          {4, 2}, {-1, 1}};
    for (const Case &c : cases) {
        const float r = RangeFromUnit(c.a, c.b, top);
        EXPECT_NE(r, c.b) << c.a << " " << c.b;
        EXPECT_EQ(RangeFromUnit(c.a, c.b, 0.0f), c.a);
        EXPECT_TRUE(c.a < c.b ? (r >= c.a && r < c.b) : (r <= c.a && r > c.b)) << c.a << " " << c.b;
    }
    // With equal bounds nothing lies below the upper one, so the bound itself is returned.
    EXPECT_EQ(RangeFromUnit(2.0f, 2.0f, top), 2.0f);

    zanRand::SetSeed(1);
    for (int i = 0; i < 100000; i++) {
        const int n = zanRand::SysRand();
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 32767);
        const float f = zanRand::SysFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        const float c = zanRand::SysCFloat();
        ASSERT_GE(c, -1.0f);
        ASSERT_LT(c, 1.0f);
        const float r = zanRand::SysRange(0.0f, 7.0f);
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 7.0f);
    }
}

TEST(Random, SetSeedDoesNotDisturbTheGameSequence) {
    zanRand::SetSeed(0);
    zanRand::SysRand();
    zanRand::SysFloat();
    // Still the first value for seed 0, so the system draws took no step of the game state.
    EXPECT_EQ(zanRand::Int(), 19258);
}
