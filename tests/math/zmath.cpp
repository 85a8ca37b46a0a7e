/*
 * Checks the scalar math helpers against the standard library or against values worked out by
 * hand. Most tests walk a table of cases, with the inputs streamed into the failure message, and
 * sweep a range where a function approximates another. The edge cases in the tables are part of
 * the contract: out-of-range arguments, zero-width edges, zero steps and integer limits have
 * defined results. The tests share no state and can run in any order.
 */
#include "math/zmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr float pi = zanMath::pi;
}

TEST(ZMath, InvSqrtIsWithinTwoTenthsOfAPercent) {
    // The arguments span many magnitudes because the approximation works on the float's exponent
    // too. The reference is computed in double and compared as a ratio, since the error bound is
    // relative.
    for (float x : {4.0f, 1.0f, 2.0f, 0.01f, 123.456f, 1e6f, 1e-6f, 3e30f}) {
        const double exact = 1.0 / std::sqrt(static_cast<double>(x));
        EXPECT_NEAR(zanMath::InvSqrt(x) / exact, 1.0, 0.002) << x;
        EXPECT_NEAR(zanMath::Sqrt(x) / std::sqrt(static_cast<double>(x)), 1.0, 0.002) << x;
    }
    // Zero stays zero when scaled by its inverse length.
    EXPECT_TRUE(std::isfinite(zanMath::InvSqrt(0.0f)));
    EXPECT_EQ(zanMath::Sqrt(0.0f), 0.0f);
}

TEST(ZMath, FastACosFollowsTheTable) {
    struct Case {
        float x, result;
    };
    // Arguments beyond 1 or -1 answer as the nearest end does. The huge ones matter because a
    // table index computed from 1e30 would not fit an int.
    const Case cases[] = {{1.0f, 0.0f}, {-1.0f, pi},    {0.0f, pi / 2}, {2.0f, 0.0f},
                          {-2.0f, pi},  {0.5f, pi / 3}, {1e30f, 0.0f},  {-1e30f, pi}};
    for (const Case &c : cases) {
        EXPECT_NEAR(zanMath::FastACos(c.x), c.result, 1e-6f) << c.x;
        EXPECT_EQ(zanMath::ACos(c.x), zanMath::FastACos(c.x));
    }
    // The sweep stops at 0.9 because acos becomes ever steeper toward 1, where interpolating
    // between table entries loses accuracy.
    for (float x = -0.9f; x <= 0.9f; x += 0.0137f) {
        EXPECT_NEAR(zanMath::FastACos(x), std::acos(x), 1e-5f) << x;
        EXPECT_NEAR(zanMath::FastACos(-x), pi - zanMath::FastACos(x), 1e-6f) << x;
    }
    // Entry 0 holds acos(0) and entry 1023 holds acos(1), so the span between them covers
    // arguments from 0 to 1; negative ones follow from acos(-x) = pi - acos(x), checked above.
    EXPECT_EQ(zanMath::acosTable[1023], 0.0f);
    EXPECT_EQ(zanMath::acosTable[0], static_cast<float>(std::acos(0.0)));
}

TEST(ZMath, PolynomialsMatchTheLibraryOnTheirRanges) {
    for (float x = 0.0f; x <= pi / 2; x += 0.01f) {
        EXPECT_NEAR(zanMath::SinZeroHalfPI(x), std::sin(x), 2e-6f) << x;
    }
    for (float y = 0.0f; y <= 4.0f; y += 0.25f) {
        for (float x = 0.0f; x <= 4.0f; x += 0.25f) {
            // The origin has no angle, and its quotient would be 0 / 0. The exact comparison works
            // because both counters start at 0.
            if (x == 0.0f && y == 0.0f) {
                continue;
            }
            EXPECT_NEAR(zanMath::ATanPositive(y, x), std::atan2(y, x), 2e-6f) << y << " " << x;
        }
    }
}

TEST(ZMath, SmoothStep) {
    struct Case {
        float a, b, x, result;
    };
    // The curve is t * t * (3 - 2t) with t = (x - a) / (b - a) held to 0..1. For 0.25 that is
    // 0.0625 * 2.5 = 0.15625; with the edges swapped t becomes 0.75, giving 0.84375.
    const Case cases[] = {
        {0, 1, -1, 0},      {0, 1, 0, 0},
        {0, 1, 0.5f, 0.5f}, {0, 1, 0.25f, 0.15625f},
        {0, 1, 2, 1},       {1, 0, 0.25f, 0.84375f}, // falling edge
        {2, 2, 1, 0},       {2, 2, 2, 1},
        {2, 2, 3, 1}, // zero-width edge: a step, never NaN
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(zanMath::SmoothStep(c.a, c.b, c.x), c.result) << c.a << " " << c.b << " " << c.x;
    }
}

TEST(ZMath, ClampAndSteps) {
    // Clamp changes its first argument in place, so v is reset before each call.
    float v = 5.0f;
    zanMath::Clamp(v, 0.0f, 1.0f);
    EXPECT_EQ(v, 1.0f);
    v = -5.0f;
    zanMath::Clamp(v, 0.0f, 1.0f);
    EXPECT_EQ(v, 0.0f);
    v = 0.5f;
    zanMath::Clamp(v, 0.0f, 1.0f);
    EXPECT_EQ(v, 0.5f);

    struct Case {
        float a, b, c, result;
    };
    // The limit applies to the magnitude, whatever the sign: -0.9 - 0.3 stops at -1.
    const Case incMax[] = {{0.5f, 0.3f, 1.0f, 0.8f}, {0.9f, 0.3f, 1.0f, 1.0f}, {-0.9f, -0.3f, 1.0f, -1.0f}};
    for (const Case &c : incMax) {
        EXPECT_FLOAT_EQ(zanMath::IncMax(c.a, c.b, c.c), c.result);
    }
    // Here b is the largest step and c the target. The value moves toward c from either side and
    // lands on it instead of overshooting: 0.95 goes to 1, 2 goes to 1.9.
    const Case nlerp[] = {
        {0.95f, 0.1f, 1, 1}, {2, 0.1f, 1, 1.9f}, {1, 0.1f, 1, 1}, {0.5f, 1, 0, 0}, {-1, 0.25f, 0, -0.75f}};
    for (const Case &c : nlerp) {
        EXPECT_FLOAT_EQ(zanMath::NLerp(c.a, c.b, c.c), c.result) << c.a << " " << c.b << " " << c.c;
    }
    // A step against the current speed counts one and a half times: -0.5 with 0.1 gives -0.35, and
    // -2 with 1 gives -0.5. The result is then held within plus or minus c, even when the speed
    // started outside it.
    const Case accelerate[] = {
        {-0.5f, 0.1f, 1, -0.35f}, {-1, -0.1f, 1, -1}, {0.3f, -0.2f, 1, 0},  {-10, -1, 5, -5}, {10, 1, 5, 5},
        {-2, 1, 5, -0.5f},        {4.5f, 1, 5, 5},    {0, -0.5f, 1, -0.5f},
    };
    for (const Case &c : accelerate) {
        EXPECT_NEAR(zanMath::Accelerate(c.a, c.b, c.c), c.result, 1e-6f) << c.a << " " << c.b << " " << c.c;
    }
}

TEST(ZMath, EasingCurves) {
    struct Case {
        float t, tween, arc;
    };
    // The tween is (1 - cos(pi * t)) / 2; the arc uses twice the angle, so it peaks at 0.5 and
    // returns to 0.
    const Case cases[] = {{0, 0, 0}, {0.5f, 0.5f, 1}, {1, 1, 0}, {0.25f, 0.14644661f, 0.5f}};
    for (const Case &c : cases) {
        EXPECT_NEAR(zanMath::CosTween(c.t), c.tween, 1e-6f) << c.t;
        EXPECT_NEAR(zanMath::CosArc(c.t), c.arc, 1e-6f) << c.t;
    }
    // The Hermite blend runs from 0 to 1 with the given end tangents.
    for (float m0 : {0.0f, 1.0f, 2.5f}) {
        for (float m1 : {0.0f, 1.0f, -1.0f}) {
            EXPECT_FLOAT_EQ(zanMath::HermiteBlend(m0, m1, 0.0f), 0.0f);
            EXPECT_FLOAT_EQ(zanMath::HermiteBlend(m0, m1, 1.0f), 1.0f);
            // Measures the end slopes by finite difference. For these tangents the curvature adds
            // at most about 0.005, which the 0.01 tolerance absorbs.
            const float h = 1e-3f;
            EXPECT_NEAR(zanMath::HermiteBlend(m0, m1, h) / h, m0, 0.01f);
            EXPECT_NEAR((1.0f - zanMath::HermiteBlend(m0, m1, 1.0f - h)) / h, m1, 0.01f);
        }
    }
    EXPECT_FLOAT_EQ(zanMath::Lerp(2, 4, 0.25f), 2.5f);
}

TEST(ZMath, RoundPowerOfTwo) {
    struct Case {
        int n, result;
    };
    // Values are rounded up, and 0 becomes 1. Above 1 << 29, and for negative numbers, the input
    // comes back unchanged instead of overflowing.
    const Case cases[] = {{0, 1},
                          {1, 1},
                          {2, 2},
                          {3, 4},
                          {1024, 1024},
                          {1025, 2048},
                          {(1 << 28) + 1, 1 << 29},
                          {1 << 29, 1 << 29},
                          {(1 << 29) + 1, (1 << 29) + 1},
                          {-7, -7},
                          {INT_MAX, INT_MAX}};
    for (const Case &c : cases) {
        EXPECT_EQ(zanMath::RoundPowerOfTwo(c.n), c.result) << c.n;
    }
}

TEST(ZMath, RoundToBoundary) {
    struct Case {
        float x, step, result;
    };
    // Halves round up: 1.375 / 0.25 = 5.5 becomes 6 steps, or 1.5. A zero or negative step drops
    // the fraction instead, so 5.5 gives 5 and nothing is divided by zero.
    const Case cases[] = {{1.37f, 0.25f, 1.25f}, {1.375f, 0.25f, 1.5f}, {5.5f, -1.0f, 5.0f},
                          {5.5f, 0.0f, 5.0f},    {3.0f, 0.25f, 3.0f},   {1.9f, 0.25f, 2.0f},
                          {-0.3f, 0.5f, -0.5f},  {1.25f, 0.25f, 1.25f}};
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(zanMath::RoundToBoundary(c.x, c.step), c.result) << c.x << " " << c.step;
    }
}

TEST(ZMath, LibraryWrappersAndConstants) {
    struct Case {
        int in, abs;
    };
    // The most negative int has no positive counterpart: it comes back unchanged, not undefined.
    const Case abs[] = {{5, 5}, {-5, 5}, {0, 0}, {INT_MAX, INT_MAX}, {-INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}};
    for (const Case &c : abs) {
        EXPECT_EQ(zanMath::Abs(c.in), c.abs) << c.in;
    }
    EXPECT_EQ(zanMath::Min(1, 2), 1.0f);
    EXPECT_EQ(zanMath::Max(1, 2), 2.0f);
    EXPECT_FLOAT_EQ(zanMath::Deg2Rad(180), pi);
    EXPECT_FLOAT_EQ(zanMath::Rad2Deg(pi), 180.0f);
    EXPECT_FLOAT_EQ(zanMath::rad * zanMath::deg, 1.0f);
    // This infinity is a large finite float, not the IEEE one: adding two of them stays finite,
    // but squaring it overflows.
    EXPECT_EQ(zanMath::infinity, 1e30f);
    EXPECT_FLOAT_EQ(zanMath::goldenRatio * zanMath::invGoldenRatio, 1.0f);
}
