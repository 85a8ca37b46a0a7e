/*
 * Converts byte colours to and from fractional hue, saturation and value, and deals out colours
 * from a running counter. Both conversions work on a hue circle of six sectors and handle
 * near-greys apart, with one shared tolerance. Results return to bytes through a single clamping,
 * truncating step, so a round trip can lose a level. The counter is the only state kept between
 * calls, and it has no lock.
 */
#include "math/color.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float hsvEpsilon = 1e-5f;

bool Near(float a, float b) {
    return std::fabs(a - b) <= hsvEpsilon;
}

// Truncated toward zero. Values outside [0, 1] (hues and levels come from definition files) are
// held to the byte range: converting an out-of-range float to an integer is undefined.
uint8_t ToByte(float channel) {
    float scaled = channel * 255.0f;
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0 before
    // the cast.
    if (!(scaled > 0.0f)) {
        scaled = 0.0f;
    }
    if (scaled > 255.0f) {
        scaled = 255.0f;
    }
    return static_cast<uint8_t>(static_cast<int>(scaled));
}

uint32_t randomCounter = 104681;
} // namespace

void zanColor::RGBToHSV(float &h, float &s, float &v) const {
    const float red = r / 255.0f;
    const float green = g / 255.0f;
    const float blue = b / 255.0f;
    v = std::max({r, g, b}) / 255.0f;
    if (Near(v, 0.0f)) {
        h = 0.0f;
        s = 0.0f;
        v = 0.0f;
        return;
    }
    const float lowest = std::min({r, g, b}) / 255.0f;
    s = (v - lowest) / v;
    // Equal channels make delta 0, so greys leave here before the divisions by it.
    if (Near(s, 0.0f)) {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    const float delta = v - lowest;
    if (Near(red, v)) {
        h = (green - blue) / delta;
    } else if (Near(green, v)) {
        h = 2.0f + (blue - red) / delta;
    } else {
        h = 4.0f + (red - green) / delta;
    }
    // A red maximum can give a negative value: (255, 0, 128) yields about -0.50, so -30 degrees,
    // wrapped to 330 and returned as about 0.916.
    h *= 60.0f;
    if (h < 0.0f) {
        h += 360.0f;
    }
    h /= 360.0f;
}

void zanColor::HSVToRGB(float h, float s, float v) {
    if (Near(s, 0.0f)) {
        r = g = b = ToByte(v);
        return;
    }
    float f = h * 360.0f;
    // Only one turn is taken off: hue 1.0 becomes 0, but 2.5 leaves f at 9 after the division,
    // which is no sector and ends as black.
    if (f >= 360.0f) {
        f -= 360.0f;
    }
    f /= 60.0f;
    // Truncated toward zero, so (-1, 0) is still sector 0; anything outside (-6, 6), and NaN, is
    // no sector at all.
    const int sector = (f > -6.0f && f < 6.0f) ? static_cast<int>(f) : -1;
    const float fr = f - static_cast<float>(sector);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - fr * s);
    const float t = v * (1.0f - (1.0f - fr) * s);
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    switch (sector) {
    case 0:
        red = v;
        green = t;
        blue = p;
        break;
    case 1:
        red = q;
        green = v;
        blue = p;
        break;
    case 2:
        red = p;
        green = v;
        blue = t;
        break;
    case 3:
        red = p;
        green = q;
        blue = v;
        break;
    case 4:
        red = t;
        green = p;
        blue = v;
        break;
    case 5:
        red = v;
        green = p;
        blue = q;
        break;
    default:
        break;
    }
    r = ToByte(red);
    g = ToByte(green);
    b = ToByte(blue);
}

zanColor zanColor::Random() {
    const uint32_t bits = randomCounter;
    randomCounter += 104681;
    if (randomCounter == 0xFFFFFFFFu) {
        randomCounter = 104681;
    }
    return zanColor(static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                    static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24));
}
