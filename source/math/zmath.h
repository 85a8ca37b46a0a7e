// Scalar math: the engine's constants and the small helpers that the vector, matrix and
// quaternion types, the camera and the scripts share. The fast functions (InvSqrt, FastACos,
// SinZeroHalfPI, ATanPositive) trade a little precision for speed; collision and animation are
// tuned against exactly these approximations, so code that must agree with them calls them
// instead of the library functions.
//
//     float len = v.UnitSq() * zanMath::InvSqrt(v.UnitSq());
//     float turn = zanMath::FastACos(a.Dot(b));
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

class zanMath {
  public:
    static constexpr float pi = 3.1415927f;
    static constexpr float rad = 0.017453292f; // degrees to radians
    static constexpr float deg = 57.295776f;   // radians to degrees
    static constexpr float infinity = 1e30f;   // "no limit", and the extent of a cleared bound
    static constexpr float goldenRatio = 1.618034f;
    static constexpr float invGoldenRatio = 0.618034f;

    static float Sin(float x) { return std::sin(x); }
    static float Cos(float x) { return std::cos(x); }
    static float Tan(float x) { return std::tan(x); }
    static float ATan2(float y, float x) { return std::atan2(y, x); }
    static float Fabs(float x) { return std::fabs(x); }
    static float Ceil(float x) { return std::ceil(x); }
    static float Floor(float x) { return std::floor(x); }
    static float Log(float x) { return std::log(x); }
    static float Pow(float b, float e) { return std::pow(b, e); }
    static float ACos(float x) { return FastACos(x); }

    // One Newton step after the bit-level first guess: about 0.2% relative error. For 0 it gives a
    // large finite value, so x * InvSqrt(x) is 0 and a zero vector stays zero when normalised.
    static float InvSqrt(float x) {
        const uint32_t bits = 0x5F375A86u - (std::bit_cast<uint32_t>(x) >> 1);
        const float y = std::bit_cast<float>(bits);
        return y * (1.5f - 0.5f * x * y * y);
    }
    static float Sqrt(float x) { return x * InvSqrt(x); }

    // In unsigned arithmetic, so the most negative int comes back as itself instead of overflowing.
    static int Abs(int x) { return x < 0 ? static_cast<int>(0u - static_cast<uint32_t>(x)) : x; }

    static float Deg2Rad(float x) { return x * 0.017453292f; }
    static float Rad2Deg(float x) { return x * 57.295776f; }
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }

    // NaN passes through unchanged: both comparisons are false.
    static void Clamp(float &v, float lo, float hi) {
        if (lo > v) {
            v = lo;
        }
        if (hi < v) {
            v = hi;
        }
    }

    static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
    static float IncMax(float v, float inc, float max);
    static float NLerp(float cur, float step, float target);
    static float Accelerate(float speed, float accel, float max);
    static float CosTween(float t) { return 0.5f - std::cos(t * pi) * 0.5f; }
    static float CosArc(float t) { return (1.0f - std::cos(t * 360.0f * rad)) * 0.5f; }
    static float SmoothStep(float a, float b, float x);
    static float HermiteBlend(float m0, float m1, float t) {
        return m0 * t + (3.0f - 2.0f * m0 - m1) * t * t + (m0 + m1 - 2.0f) * t * t * t;
    }

    // Linear interpolation in a 1024-entry table of acos(i / 1023); |x| >= 1 gives 0 or pi.
    static float FastACos(float x) {
        const float p = std::fabs(x) * 1023.0f;
        // |x| >= 1 is tested on the float, before the index conversion, which would be undefined
        // for huge values and NaN (NaN gives 0).
        if (!(p < 1023.0f)) {
            return x < 0.0f ? pi : 0.0f;
        }
        const int i = static_cast<int>(p);
        const float r = acosTable[i] + (acosTable[i + 1] - acosTable[i]) * (p - static_cast<float>(i));
        return x < 0.0f ? pi - r : r;
    }

    // Sine on [0, pi/2] by polynomial.
    static float SinZeroHalfPI(float x) {
        const float x2 = x * x;
        return x *
               (1.0f + x2 * (-0.16666667f +
                             x2 * (0.008333332f + x2 * (-1.98409e-4f + x2 * (2.7526e-6f + x2 * -2.39e-8f)))));
    }

    // Arc tangent of y / x for y, x >= 0 by polynomial.
    static float ATanPositive(float y, float x) {
        float u;
        float offset;
        if (y <= x) {
            u = y / x;
            offset = 0.0f;
        } else {
            u = -x / y;
            offset = pi * 0.5f;
        }
        const float u2 = u * u;
        const float p =
            u * (1.0f + u2 * (-0.33333147f +
                              u2 * (0.19993551f +
                                    u2 * (-0.142089f +
                                          u2 * (0.10656264f +
                                                u2 * (-0.07528964f +
                                                      u2 * (0.042909615f +
                                                            u2 * (-0.016165737f + u2 * 0.0028662258f))))))));
        return p + offset;
    }

    // The smallest power of two >= n for 0 <= n <= 2^29; other values come back unchanged.
    static int RoundPowerOfTwo(int n);
    // The nearer of the two step boundaries above floor(x) that enclose x, the upper one on a tie.
    static float RoundToBoundary(float x, float step);

    static const std::array<float, 1024> acosTable;
};
