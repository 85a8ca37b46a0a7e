// Planes: sector floors, ceilings and walls, split and clip planes. The normal (a, b, c) and the
// distance d; a point p lies at the signed distance a*p.x + b*p.y + c*p.z - d, positive in front.
// No epsilon is applied anywhere: a point is on the plane only when its distance is exactly 0.
//
//     zanPlane floor(zanVec3::vecUp, zanVec3(0, 0, 64));
//     float f = 1.0f;
//     if (floor.Intersect(start, end, f, radius, false)) { hit = start.Lerp(end, f); }
#pragma once

#include "math/quat.h"
#include "math/vector.h"

enum EnumPlaneSide {
    PSIDE_FRONT = 0,
    PSIDE_BACK = 1,
    PSIDE_ON = 2,
};

class zanPlane {
  public:
    float a;
    float b;
    float c;
    float d;

    constexpr zanPlane() : a(0.0f), b(0.0f), c(0.0f), d(0.0f) {}
    constexpr zanPlane(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}
    // d = normal . point; the normal is taken as given.
    zanPlane(const zanVec3 &normal, const zanVec3 &point)
        : a(normal.x), b(normal.y), c(normal.z), d(normal.Dot(point)) {}
    // Through three points; the normal is (p2 - p1) x (p3 - p2), made unit length.
    zanPlane(const zanVec3 &p1, const zanVec3 &p2, const zanVec3 &p3);

    const zanVec3 &Normal() const { return *reinterpret_cast<const zanVec3 *>(&a); }
    zanVec3 &Normal() { return *reinterpret_cast<zanVec3 *>(&a); }

    float Dot(const zanVec3 &v) const { return a * v.x + b * v.y + c * v.z; }
    float Dot(const zanPlane &p) const { return a * p.a + b * p.b + c * p.c; }
    float Distance(const zanVec3 &v) const { return Dot(v) - d; }
    // PSIDE_FRONT, PSIDE_BACK, or PSIDE_ON for a distance of exactly 0.
    int PointOnSide(const zanVec3 &v) const {
        const float s = Distance(v);
        if (s > 0.0f) {
            return PSIDE_FRONT;
        }
        if (s < 0.0f) {
            return PSIDE_BACK;
        }
        return PSIDE_ON;
    }
    // The axis (0 x, 1 y, 2 z) along which the normal is largest.
    int BestAxis() const;
    float ToYaw() const;
    // True when the plane faces a viewer looking along yaw.
    bool IsFacing(float yaw) const;
    // The rotation q with (0, 0, 1) * q == the normal (a floor's orientation).
    zanQuat ToQuat() const;
    // Whether the segment runs from the front of (or on) the plane moved by offset along its normal
    // to behind it; fraction is where it crosses. With wholly, a segment entirely behind counts
    // as crossing at 0. fraction is 1 whenever there is no crossing. Inline: the collision
    // model's walks ask it of every edge they cross.
    bool Intersect(const zanVec3 &start, const zanVec3 &end, float &fraction, float offset,
                   bool wholly) const {
        fraction = 1.0f;
        const float d0 = Dot(start) - (d + offset);
        const float d1 = Dot(end) - (d + offset);
        if (wholly && d0 <= 0.0f && d1 <= 0.0f) {
            fraction = 0.0f;
            return true;
        }
        if (d1 > 0.0f || d0 < 0.0f || d0 <= d1) {
            return false;
        }
        fraction = d0 / (d0 - d1);
        return fraction >= 0.0f && fraction <= 1.0f;
    }
};

static_assert(sizeof(zanPlane) == 4 * sizeof(float));
