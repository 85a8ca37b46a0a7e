/*
 * Checks that an angle in radians is wrapped into -pi to pi however it is made or changed, and
 * that the turning helpers build on that wrap. Each test runs a table of inputs against results
 * worked out by hand or in double precision. The range is closed at both ends, so pi and -pi are
 * both kept although they are the same direction. Two static helpers leave that range: one gives
 * degrees up to 360, the other a turn of up to a full circle.
 */
#include "math/angle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr float pi = zanMath::pi;
}

TEST(Angle, ConstructionAndArithmeticStayWithinPlusMinusPi) {
    struct Case {
        float in;
        float held;
    };
    const Case cases[] = {
        {3.0f * pi / 2, -pi / 2}, {pi, pi},     {-pi, -pi},
        {4.0f, 4.0f - 2 * pi},    {0.0f, 0.0f}, {-7.0f, -7.0f + 2 * pi},
        {13.0f, 13.0f - 4 * pi},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(float(zanAngle(c.in)), c.held, 1e-5f) << c.in;
        // Normalize changes its argument and also returns it, so both values are checked.
        float f = c.in;
        EXPECT_NEAR(zanAngle::Normalize(f), c.held, 1e-5f) << c.in;
        EXPECT_NEAR(f, c.held, 1e-5f) << c.in;
    }
    EXPECT_EQ(float(zanAngle()), 0.0f);

    zanAngle a(3.0f);
    // 3 + 1 = 4 is past pi, so one turn comes off and leaves about -2.283.
    EXPECT_NEAR(float(a + 1.0f), 4.0f - 2 * pi, 1e-6f);
    EXPECT_NEAR(float(a - zanAngle(-1.0f)), 4.0f - 2 * pi, 1e-6f);
    EXPECT_NEAR(float(-zanAngle(-pi)), pi, 0.0f);
    a += 1.0f;
    EXPECT_NEAR(float(a), 4.0f - 2 * pi, 1e-6f);
    // -2.283 + 3 = 0.717 is already in range and is not wrapped again.
    a -= zanAngle(-3.0f);
    EXPECT_NEAR(float(a), 7.0f - 2 * pi, 1e-5f);
    // Assigning a plain float wraps too: 10 less two turns is about -2.566.
    a = 10.0f;
    EXPECT_NEAR(float(a), 10.0f - 4 * pi, 1e-5f);
}

// Angles arrive from console commands and saves; wrapping must end for any float.
TEST(Angle, NormalizeEndsForHugeAndInfiniteValues) {
    // At 3e38 neighbouring floats lie far more than a turn apart, so taking off 2 pi changes
    // nothing and a plain loop would never end. Only the range is checked here.
    for (float huge : {1e8f, -1e8f, 3e38f, -3e38f, 123456.78f}) {
        float f = huge;
        zanAngle::Normalize(f);
        EXPECT_GE(f, -pi) << huge;
        EXPECT_LE(f, pi) << huge;
    }
    // Beyond two turns the remainder is taken at once: stepping 2pi off a float of this size would
    // pile up a rounding error of a tenth of a radian on the way down.
    for (float far : {123456.78f, 5000.0f, -777.7f, 13.0f}) {
        float f = far;
        zanAngle::Normalize(f);
        // 3.14159274 is pi as a float holds it. With a more exact pi the roughly 19649 turns in
        // 123456.78 would add up to a difference of about 0.003, well over the tolerance.
        EXPECT_NEAR(f, std::remainder(static_cast<double>(far), 2.0 * 3.14159274), 1e-4) << far;
    }
    for (float none : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN()}) {
        // Infinities and NaN have no remainder, so they become 0.
        EXPECT_EQ(float(zanAngle(none)), 0.0f) << none;
    }
}

TEST(Angle, Normalize360GivesDegreesInZeroToThreeSixty) {
    struct Case {
        float in;
        float degrees;
    };
    // Zero comes out as 360, not 0. A negative angle gains a full turn: -0.5 is -28.648 degrees,
    // which gives 331.352.
    const Case cases[] = {{0.0f, 360.0f}, {-0.5f, 331.352f}, {pi, 180.0f},
                          {-pi, 180.0f},  {pi / 2, 90.0f},   {-pi / 2, 270.0f}};
    for (const Case &c : cases) {
        float f = c.in;
        EXPECT_NEAR(zanAngle::Normalize360(f), c.degrees, 1e-3f) << c.in;
        EXPECT_NEAR(f, c.degrees, 1e-3f) << c.in;
    }
}

TEST(Angle, DiffIsTheShortestSignedTurn) {
    struct Case {
        float self;
        float other;
        float diff;
    };
    // The result is self minus other, wrapped: 3 - (-3) = 6 becomes about -0.283. A half turn from
    // 0 to pi stays -pi.
    const Case cases[] = {
        {3.0f, -3.0f, 6.0f - 2 * pi}, {1.0f, -2.0f, 3.0f},           {0.0f, pi, -pi},
        {0.5f, 0.25f, 0.25f},         {-3.0f, 3.0f, -6.0f + 2 * pi}, {0.0f, 3 * pi, -pi},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(zanAngle(c.self).Diff(c.other), c.diff, 1e-5f) << c.self << " " << c.other;
        EXPECT_NEAR(zanAngle(c.self).Diff(zanAngle(c.other)), c.diff, 1e-5f) << c.self << " " << c.other;
    }
}

TEST(Angle, InterpolateTakesTheShorterWay) {
    struct Case {
        float from;
        float to;
        float t;
        float result;
    };
    const Case cases[] = {
        {3.0f, -3.0f, 0.5f, pi}, // through pi, not through 0
        {-3.0f, 3.0f, 0.5f, -pi},   {0.0f, 1.0f, 0.25f, 0.25f},
        {0.0f, pi, 0.5f, pi / 2}, // exactly pi apart: toward `to` itself
        {0.0f, -pi, 0.5f, -pi / 2}, {-2.0f, 8.0f, 1.0f, 8.0f - 2 * pi},
    };
    for (const Case &c : cases) {
        const float r = zanAngle(c.from).Interpolate(c.to, c.t);
        // +pi and -pi are the same angle
        EXPECT_NEAR(std::remainder(r - c.result, 2 * pi), 0.0f, 1e-5f) << c.from << " " << c.to;
        // The remainder above accepts any number of whole turns, so the range needs its own check.
        EXPECT_GE(r, -pi);
        EXPECT_LE(r, pi);
    }
}

TEST(Angle, IncMaxLimitsTheStep) {
    struct Case {
        float start, max, delta, scale, result;
    };
    // The step is delta times scale, held to max and never longer than delta. -0.3 * 0.5 moves 0.5
    // to 0.35; a step of -0.5 is cut to 0.2 and gives 0.3; 0.3 * 4 = 1.2 is cut back to 0.3 and
    // gives 0.8.
    const Case cases[] = {
        {0.5f, 1.0f, -0.3f, 0.5f, 0.35f},
        {0.5f, 0.2f, -0.5f, 1.0f, 0.3f},
        {0.5f, 1.0f, 0.3f, 4.0f, 0.8f}, // the scaled step would overshoot delta
        {3.0f, 1.0f, 0.5f, 1.0f, 3.5f - 2 * pi},
    };
    for (const Case &c : cases) {
        zanAngle a(c.start);
        a.IncMax(c.max, c.delta, c.scale);
        EXPECT_NEAR(float(a), c.result, 1e-6f) << c.start << " " << c.max << " " << c.delta << " " << c.scale;
    }
}

TEST(Angle, DeltaBetweenPointsIsCounterClockwise) {
    struct Case {
        zanVec2 a, b, c;
        float angle;
    };
    // The first point is the corner, and the turn runs from the second point to the third.
    // Swapping those two gives the rest of the circle: pi / 2 becomes 3 * pi / 2, not -pi / 2.
    const Case cases[] = {
        {{0, 0}, {1, 0}, {0, 1}, pi / 2},      {{0, 0}, {0, 1}, {1, 0}, 3 * pi / 2},
        {{0, 0}, {1, 0}, {2, 0}, 0.0f},        {{5, 5}, {5, 7}, {5, 9}, 0.0f},
        {{0, 0}, {1, 0}, {-1, 1}, 3 * pi / 4}, {{0, 0}, {1, -1}, {1, 1}, pi / 2},
        {{1, 1}, {2, 2}, {0, 2}, pi / 2},
    };
    for (const Case &c : cases) {
        // The directions are normalised with the fast inverse square root.
        EXPECT_NEAR(zanAngle::GetDeltaBetweenPoints(c.a, c.b, c.c), c.angle, 5e-3f)
            << c.b.x << "," << c.b.y << " " << c.c.x << "," << c.c.y;
    }
}
