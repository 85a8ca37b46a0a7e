/*
 * Checks a four-channel byte colour: its counter-based generator, its named constants and its
 * conversions to and from hue, saturation and value. Hue, saturation and value are fractions, with
 * 1 as a full turn of hue. Alpha has no part in the conversions and must come through them
 * unchanged. The generator test depends on how often the generator ran before it; the others can
 * run in any order.
 */
#include "math/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
::testing::AssertionResult SameColor(const zanColor &c, int r, int g, int b, int a) {
    if (c.r == r && c.g == g && c.b == b && c.a == a) {
        return ::testing::AssertionSuccess();
    }
    // The casts make the stream print numbers, since it would print a byte as a character.
    return ::testing::AssertionFailure()
           << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ") instead of ("
           << r << ", " << g << ", " << b << ", " << a << ")";
}
} // namespace

// Runs first and alone in its process: the counter is process-wide.
TEST(Color, RandomStepsACounterThroughItsBytes) {
    // The counter steps by 104681, which is 0x0198E9, and its lowest byte goes to red. The top
    // byte lands in alpha, so these colours have alpha 0.
    EXPECT_TRUE(SameColor(zanColor::Random(), 0xE9, 0x98, 0x01, 0x00));
    EXPECT_TRUE(SameColor(zanColor::Random(), 0xD2, 0x31, 0x03, 0x00)); // 2 * 104681
}

TEST(Color, NamedConstants) {
    struct Case {
        const zanColor &color;
        int r, g, b, a;
    };
    // Every constant except transparent has alpha 255.
    const Case cases[] = {
        {zanColor::white, 255, 255, 255, 255}, {zanColor::black, 0, 0, 0, 255},
        {zanColor::red, 255, 0, 0, 255},       {zanColor::green, 0, 255, 0, 255},
        {zanColor::blue, 0, 0, 255, 255},      {zanColor::yellow, 255, 255, 0, 255},
        {zanColor::cyan, 0, 255, 255, 255},    {zanColor::magneta, 255, 0, 255, 255},
        {zanColor::transparent, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(SameColor(c.color, c.r, c.g, c.b, c.a));
    }
}

TEST(Color, HSVToRGBBySector) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float h, s, v;
        int r, g, b;
    };
    // Hue 0.1 is 36 degrees, 0.6 of the way through the first 60-degree sector, so green is 0.6 *
    // 255 = 153. Levels are truncated, not rounded: 127.5 becomes 127. A hue still outside the
    // circle after one turn is taken off gives black.
    const Case cases[] = {
        {0.1f, 1, 1, 255, 153, 0},
        {0.0f, 1, 1, 255, 0, 0},
        {1.0f / 3, 1, 1, 0, 255, 0},
        {0.5f, 1, 1, 0, 255, 255},
        {2.0f / 3, 1, 1, 0, 0, 255},
        {0.75f, 1, 1, 127, 0, 255},
        {1.0f, 1, 1, 255, 0, 0},   // a full turn is red again
        {1.5f, 1, 1, 0, 255, 255}, // 360 taken off once
        {2.0f, 1, 1, 0, 0, 0},     // no sector
        {-0.5f, 1, 1, 0, 0, 0},
        {0.3f, 0, 0.5f, 127, 127, 127}, // grey
        {0.1f, 0.5f, 0.5f, 127, 102, 63},
        {nan, 1, 1, 0, 0, 0},
        {0.0f, 0, 2.0f, 255, 255, 255}, // out-of-range levels stay within a byte
        {0.0f, 0, -1.0f, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // The 9s must be overwritten even where no sector matches, and the 77 must survive.
        zanColor color(9, 9, 9, 77);
        color.HSVToRGB(c.h, c.s, c.v);
        EXPECT_TRUE(SameColor(color, c.r, c.g, c.b, 77)) << c.h << " " << c.s << " " << c.v;
    }
}

TEST(Color, RGBToHSV) {
    struct Case {
        zanColor color;
        float h, s, v;
    };
    // For (128, 64, 32) value is 128 / 255, saturation is 96 / 128 = 0.75, and hue is (64 - 32) /
    // 96 / 6 = 0.0556. Greys have no hue and report 0, and black also reports saturation 0.
    const Case cases[] = {
        {{128, 64, 32, 255}, 0.0556f, 0.75f, 0.502f}, {{0, 0, 0, 255}, 0, 0, 0},
        {{100, 100, 100, 255}, 0, 0, 0.392f},         {{255, 0, 0, 255}, 0, 1, 1},
        {{0, 255, 0, 255}, 1.0f / 3, 1, 1},           {{0, 0, 255, 255}, 2.0f / 3, 1, 1},
        {{255, 0, 255, 255}, 5.0f / 6, 1, 1},
    };
    for (const Case &c : cases) {
        // -1 is no valid result, so an output left unwritten fails.
        float h = -1, s = -1, v = -1;
        c.color.RGBToHSV(h, s, v);
        EXPECT_NEAR(h, c.h, 1e-3f) << int(c.color.r) << " " << int(c.color.g) << " " << int(c.color.b);
        EXPECT_NEAR(s, c.s, 1e-3f) << int(c.color.r) << " " << int(c.color.g) << " " << int(c.color.b);
        EXPECT_NEAR(v, c.v, 1e-3f) << int(c.color.r) << " " << int(c.color.g) << " " << int(c.color.b);
    }
}

TEST(Color, HSVRoundTripLosesAtMostTheTruncation) {
    const zanColor colors[] = {
        {128, 64, 32, 1}, {10, 200, 90, 2}, {250, 250, 5, 3}, {17, 34, 51, 4}, {90, 0, 180, 5}};
    for (const zanColor &c : colors) {
        float h, s, v;
        c.RGBToHSV(h, s, v);
        // The copy supplies the alpha, which hue, saturation and value can't carry.
        zanColor back = c;
        back.HSVToRGB(h, s, v);
        EXPECT_LE(std::abs(back.r - c.r), 1);
        EXPECT_LE(std::abs(back.g - c.g), 1);
        EXPECT_LE(std::abs(back.b - c.b), 1);
        EXPECT_EQ(back.a, c.a);
    }
}
