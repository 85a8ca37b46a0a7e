// Axis-aligned boxes: the extents of sectors, meshes, grid cells, objects and models, and the
// building blocks of the collision model's broad tests. A default bound is cleared (min at
// +infinity, max at -infinity) so that the first AddPoint sets both.
//
// Mind the operators with a vector: + and - MOVE the box, += and -= GROW or SHRINK it per axis.
//
//     zanBound box;
//     for (const zanVec3 &p : points) { box.AddPoint(p); }
//     zanBound world = box * modelMatrix;   // the axis-aligned box around the transformed box
#pragma once

#include "math/matrix.h"
#include "math/plane.h"
#include "math/vector.h"

#include <cmath>

class zanBound {
  public:
    zanVec3 min;
    zanVec3 max;

    constexpr zanBound()
        : min(zanMath::infinity, zanMath::infinity, zanMath::infinity),
          max(-zanMath::infinity, -zanMath::infinity, -zanMath::infinity) {}
    constexpr zanBound(const zanVec3 &min_, const zanVec3 &max_) : min(min_), max(max_) {}

    // Grown (or shrunk) by f on every side.
    zanBound operator+(float f) const { return zanBound(min - zanVec3(f, f, f), max + zanVec3(f, f, f)); }
    zanBound operator-(float f) const { return zanBound(min + zanVec3(f, f, f), max - zanVec3(f, f, f)); }
    zanBound &operator+=(float f) { return *this = *this + f; }
    zanBound &operator-=(float f) { return *this = *this - f; }
    // Moved by v.
    zanBound operator+(const zanVec3 &v) const { return zanBound(min + v, max + v); }
    zanBound operator-(const zanVec3 &v) const { return zanBound(min - v, max - v); }
    // Grown (shrunk) per axis by v's components.
    zanBound &operator+=(const zanVec3 &v) {
        min -= v;
        max += v;
        return *this;
    }
    zanBound &operator-=(const zanVec3 &v) {
        min += v;
        max -= v;
        return *this;
    }
    // Stretched along v: a negative component extends min by (component - 1), any other extends
    // max by (component + 1).
    zanBound operator*(const zanVec3 &v) const;
    zanBound &operator*=(const zanVec3 &v) { return *this = *this * v; }
    // The axis-aligned box holding this box transformed by m.
    zanBound operator*(const zanMatrix &m) const;
    zanBound &operator*=(const zanMatrix &m) { return *this = *this * m; }
    // The same box, computed from the centre and the half-extents.
    zanBound operator|(const zanMatrix &m) const;
    zanBound &operator|=(const zanMatrix &m) { return *this = *this | m; }

    void AddPoint(const zanVec3 &p);
    // The radius of a sphere about the origin that holds the box.
    float Radius() const;
    // Signed gap between the box and the plane; 0 when the plane cuts the box.
    float DistanceToPlane(const zanPlane &plane) const;
    // True when every corner lies strictly behind the plane.
    bool BehindPlane(const zanPlane &plane) const;
    // The smallest non-negative distance of p to the face planes; 0 when p is strictly inside.
    float DistanceToPoint(const zanVec3 &p) const;
    // Outward face planes: +z, -z, +y, -y, +x, -x.
    void ToPlanes(zanPlane out[6]) const;
    // The corners: (max.x, min.y, min.z), (max.x, min.y, max.z), (min.x, min.y, max.z),
    // (min.x, min.y, min.z), then the same four at max.y.
    void ToVectors(zanVec3 out[8]) const;
    void ToPoints(float out[24]) const;

    // Whether the segment overlaps the box (separating axes); touching counts. Inline: the
    // collision model's traces ask it of every actor they pass.
    bool LineIntersect(const zanVec3 &start, const zanVec3 &end) const {
        const zanVec3 h = (end - start) * 0.5f;
        const zanVec3 m = start + h - (min + max) * 0.5f;
        const zanVec3 e = (max - min) * 0.5f;
        const zanVec3 ah(std::fabs(h.x), std::fabs(h.y), std::fabs(h.z));
        if (std::fabs(m.x) > e.x + ah.x || std::fabs(m.y) > e.y + ah.y || std::fabs(m.z) > e.z + ah.z) {
            return false;
        }
        if (std::fabs(h.y * m.z - h.z * m.y) > e.y * ah.z + e.z * ah.y) {
            return false;
        }
        if (std::fabs(h.z * m.x - h.x * m.z) > e.x * ah.z + e.z * ah.x) {
            return false;
        }
        if (std::fabs(h.x * m.y - h.y * m.x) > e.x * ah.y + e.y * ah.x) {
            return false;
        }
        return true;
    }
    // Where the segment enters the box. fraction may come back negative (a segment beyond the face
    // it would enter, moving away): callers accept a hit only when fraction >= 0.
    bool Intersect(const zanVec3 &start, const zanVec3 &end, float &fraction) const;
    // Where the ray start + dir * t enters the box; fraction is in units of dir and is negative
    // when the box lies behind start.
    bool RayIntersect(const zanVec3 &start, const zanVec3 &dir, float &fraction) const;
};
