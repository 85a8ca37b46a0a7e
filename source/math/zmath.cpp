#include "math/zmath.h"

namespace {
// The table must be computed at compile time on every compiler, and std::acos is not
// constexpr everywhere: acos(x) = 2 asin(sqrt((1 - x) / 2)), with asin's series, which
// converges fast enough on [0, sqrt(1/2)].
constexpr double ConstSqrt(double v) {
    if (v <= 0.0) {
        return 0.0;
    }
    double r = v < 1.0 ? 1.0 : v;
    for (int i = 0; i < 64; i++) {
        r = 0.5 * (r + v / r);
    }
    return r;
}

constexpr double ConstASin(double t) {
    double sum = t;
    double coefficient = 1.0;
    double power = t;
    for (int n = 1; n < 400; n++) {
        coefficient *= (2.0 * n - 1.0) / (2.0 * n);
        power *= t * t;
        const double term = coefficient * power / (2.0 * n + 1.0);
        sum += term;
        if (term < 1e-20) {
            break;
        }
    }
    return sum;
}

constexpr double ConstACos(double x) {
    return 2.0 * ConstASin(ConstSqrt((1.0 - x) * 0.5));
}

constexpr std::array<float, 1024> BuildACosTable() {
    std::array<float, 1024> table{};
    for (int i = 0; i < 1024; i++) {
        table[i] = static_cast<float>(ConstACos(i / 1023.0));
    }
    return table;
}
} // namespace

// Constant-initialised: static objects of other files may call FastACos before dynamic
// initialisation would have reached this one.
constinit const std::array<float, 1024> zanMath::acosTable = BuildACosTable();

float zanMath::IncMax(float v, float inc, float max) {
    float r = v + inc;
    if (r > max) {
        r = max;
    }
    if (r < -max) {
        r = -max;
    }
    return r;
}

float zanMath::NLerp(float cur, float step, float target) {
    if (cur > target) {
        const float r = cur - step;
        return r < target ? target : r;
    }
    if (cur < target) {
        const float r = cur + step;
        return r > target ? target : r;
    }
    return cur;
}

float zanMath::Accelerate(float speed, float accel, float max) {
    if (speed <= -max && accel < 0.0f) {
        return -max;
    }
    if (speed >= max && accel > 0.0f) {
        return max;
    }
    float step = accel;
    if ((speed < 0.0f && accel > 0.0f) || (speed > 0.0f && accel < 0.0f)) {
        // Braking bites harder than speeding up.
        step = 1.5f * accel;
    }
    const float r = speed + step;
    if (step < 0.0f && r < -max) {
        return -max;
    }
    if (step >= 0.0f && r > max) {
        return max;
    }
    return r;
}

float zanMath::SmoothStep(float a, float b, float x) {
    // A zero-width edge (from definition data) is a plain step; dividing by b - a would give NaN,
    // which Clamp passes through.
    if (b == a) {
        return x < a ? 0.0f : 1.0f;
    }
    float u = (x - a) / (b - a);
    Clamp(u, 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

int zanMath::RoundPowerOfTwo(int n) {
    if (n < 0 || n > (1 << 29)) {
        return n;
    }
    int p = 1;
    while (p < n) {
        p <<= 1;
    }
    return p;
}

float zanMath::RoundToBoundary(float x, float step) {
    const float base = std::floor(x);
    if (step <= 0.0f || x == base) {
        return base;
    }
    const float lower = base + std::floor((x - base) / step) * step;
    const float upper = lower + step;
    return x - lower < upper - x ? lower : upper;
}
