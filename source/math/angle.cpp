#include "math/angle.h"

#include <cmath>

float zanAngle::Normalize(float &angle) {
    // Angles reach here from console commands, save files and scripts; the stepping loops below
    // would never end for an infinite value, and need millions of steps (or never end) for a
    // finite one so large that adding 2pi hardly or no longer changes it. Values beyond two turns
    // are reduced by a remainder first, so no value steps more than twice; a value without an
    // angle (infinite, NaN) becomes 0 rather than spreading into the actor that holds it.
    if (!std::isfinite(angle)) {
        angle = 0.0f;
        return angle;
    }
    if (std::fabs(angle) > 2.0f * wrapTwoPi) {
        angle = static_cast<float>(std::fmod(static_cast<double>(angle), static_cast<double>(wrapTwoPi)));
    }
    while (angle < -wrapPi) {
        angle += wrapTwoPi;
    }
    while (angle > wrapPi) {
        angle -= wrapTwoPi;
    }
    return angle;
}

float zanAngle::Normalize360(float &angle) {
    Normalize(angle);
    if (angle <= 0.0f) {
        angle += wrapTwoPi;
    }
    angle = angle * 360.0f / wrapTwoPi;
    return angle;
}

float zanAngle::Diff(float other) const {
    float result = value - Normalize(other);
    return Normalize(result);
}

float zanAngle::Interpolate(float to, float t) const {
    float target = to;
    Normalize(target);
    const float gap = target - value;
    if (gap > wrapPi) {
        target -= wrapTwoPi;
    } else if (gap < -wrapPi) {
        target += wrapTwoPi;
    }
    float result = value + (target - value) * t;
    return Normalize(result);
}

void zanAngle::IncMax(float max, float delta, float scale) {
    float s = delta;
    if (s < -max) {
        s = -max;
    }
    if (s > max) {
        s = max;
    }
    s *= scale;
    const float step = std::fabs(s) > std::fabs(delta) ? delta : s;
    *this = value + step;
}

float zanAngle::GetDeltaBetweenPoints(const zanVec2 &a, const zanVec2 &b, const zanVec2 &c) {
    float bx = b.x - a.x;
    float by = b.y - a.y;
    float cx = c.x - a.x;
    float cy = c.y - a.y;
    const float bScale = zanMath::InvSqrt(bx * bx + by * by);
    const float cScale = zanMath::InvSqrt(cx * cx + cy * cy);
    bx *= bScale;
    by *= bScale;
    cx *= cScale;
    cy *= cScale;
    const float dot = bx * cx + by * cy;
    if (dot >= 0.99f && ((a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y))) {
        return 0.0f;
    }
    const float angle = zanMath::FastACos(dot);
    // The sign of the cross product does not change with the (positive) normalisation.
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0.0f) {
        return 2.0f * zanMath::pi - angle;
    }
    return angle;
}
