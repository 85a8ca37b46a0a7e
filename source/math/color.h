// Byte RGBA colours: console text, HUD and effect tints, and the identity colours the renderer
// gives its materials (Random). HSV values are fractions: hue of a turn in [0, 1), saturation and
// value in [0, 1].
//
//     zanColor c = zanColor::white;
//     c.HSVToRGB(0.1f, 1.0f, 1.0f);  // orange, alpha kept
#pragma once

#include <cstdint>

class zanColor {
  public:
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    constexpr zanColor() : r(0), g(0), b(0), a(0) {}
    constexpr zanColor(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}

    void RGBToHSV(float &h, float &s, float &v) const;
    // Sets r, g and b; a is kept.
    void HSVToRGB(float h, float s, float v);

    // A new colour each call, from a process-wide counter (main thread only).
    static zanColor Random();

    static const zanColor white;
    static const zanColor black;
    static const zanColor red;
    static const zanColor green;
    static const zanColor blue;
    static const zanColor yellow;
    static const zanColor cyan;
    static const zanColor magneta; // the name the console and scripts use
    static const zanColor transparent;
};

inline constexpr zanColor zanColor::white{255, 255, 255, 255};
inline constexpr zanColor zanColor::black{0, 0, 0, 255};
inline constexpr zanColor zanColor::red{255, 0, 0, 255};
inline constexpr zanColor zanColor::green{0, 255, 0, 255};
inline constexpr zanColor zanColor::blue{0, 0, 255, 255};
inline constexpr zanColor zanColor::yellow{255, 255, 0, 255};
inline constexpr zanColor zanColor::cyan{0, 255, 255, 255};
inline constexpr zanColor zanColor::magneta{255, 0, 255, 255};
inline constexpr zanColor zanColor::transparent{0, 0, 0, 0};

static_assert(sizeof(zanColor) == 4);
