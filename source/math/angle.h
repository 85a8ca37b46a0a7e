// A single angle in radians that keeps itself in [-pi, pi]: the yaws, pitches and rolls of
// actors, the player and the camera. Every arithmetic result is wrapped again, so differences
// and interpolations always take the shorter way round.
//
//     zanAngle yaw = body.yaw;
//     float turn = yaw.Diff(targetYaw);          // signed, shortest
//     yaw = yaw.Interpolate(targetYaw, 0.25f);  // a quarter of the way, through +-pi if shorter
#pragma once

#include "math/vector.h"

class zanAngle {
  public:
    static constexpr float wrapPi = 3.1415927f;
    static constexpr float wrapTwoPi = 6.2831855f;

    zanAngle() : value(0.0f) {}
    zanAngle(float f) : value(f) { Normalize(value); }

    operator float() const { return value; }

    // Adds 2pi while below -pi, then subtracts 2pi while above pi; exactly +-pi stay. Beyond two
    // turns the remainder of 2pi is taken first; infinities and NaN become 0.
    void Normalize() { Normalize(value); }
    static float Normalize(float &angle);
    // The angle in degrees in (0, 360]; 0 becomes 360.
    static float Normalize360(float &angle);

    zanAngle &operator=(float f) {
        value = f;
        Normalize(value);
        return *this;
    }
    zanAngle operator+(float f) const { return zanAngle(value + f); }
    zanAngle operator-(float f) const { return zanAngle(value - f); }
    zanAngle operator+(const zanAngle &a) const { return zanAngle(value + a.value); }
    zanAngle operator-(const zanAngle &a) const { return zanAngle(value - a.value); }
    zanAngle operator-() const { return zanAngle(-value); }
    zanAngle &operator+=(float f) { return *this = value + f; }
    zanAngle &operator-=(float f) { return *this = value - f; }
    zanAngle &operator+=(const zanAngle &a) { return *this = value + a.value; }
    zanAngle &operator-=(const zanAngle &a) { return *this = value - a.value; }

    // The shortest signed turn from other to this, in [-pi, pi].
    float Diff(float other) const;
    float Diff(const zanAngle &other) const { return Diff(other.value); }
    // Moves toward `to` by the fraction t the shorter way (at exactly pi apart, toward `to` itself).
    float Interpolate(float to, float t) const;
    // Turns by delta scaled, the step limited to max; a step never overshoots delta itself.
    void IncMax(float max, float delta, float scale);

    // The counter-clockwise angle in [0, 2pi) from direction b - a to direction c - a.
    static float GetDeltaBetweenPoints(const zanVec2 &a, const zanVec2 &b, const zanVec2 &c);

  private:
    float value;
};
