/*
 * Computes with axis-aligned boxes held as a min and a max corner: sweeping and transforming them,
 * and testing them against points, planes, segments and rays. The operators return a new box,
 * while AddPoint grows the box in place. ToVectors and ToPlanes break a box into corners and
 * outward faces, which BehindPlane, ToPoints and DistanceToPoint build on. Apart from AddPoint,
 * the code expects min not to exceed max.
 */
#include "math/bounds.h"

#include <algorithm>
#include <cmath>

// Stretches the box along a movement v, with 1 unit to spare on the leading side. A v.x of 3 adds
// 4 to max.x, and -3 takes 4 from min.x; a component of 0 still adds 1 to max.
zanBound zanBound::operator*(const zanVec3 &v) const {
    zanBound r = *this;
    for (int i = 0; i < 3; i++) {
        if (v[i] < 0.0f) {
            r.min[i] += v[i] - 1.0f;
        } else {
            r.max[i] += v[i] + 1.0f;
        }
    }
    return r;
}

// Gives the box around the transformed box without visiting its eight corners: each output axis
// starts at the translation and adds the smaller or larger product per input axis. A scale of -2
// on the range 1 to 3 gives -2 and -6, so the range becomes -6 to -2.
zanBound zanBound::operator*(const zanMatrix &m) const {
    zanBound r;
    for (int j = 0; j < 3; j++) {
        float lo = m[12 + j];
        float hi = m[12 + j];
        for (int i = 0; i < 3; i++) {
            const float a = m[4 * i + j] * min[i];
            const float b = m[4 * i + j] * max[i];
            lo += std::min(a, b);
            hi += std::max(a, b);
        }
        r.min[j] = lo;
        r.max[j] = hi;
    }
    return r;
}

// Reaches the same kind of enclosing box through centre and half size. The absolute values keep
// the half size positive under rotation or mirroring.
zanBound zanBound::operator|(const zanMatrix &m) const {
    const zanVec3 centre = (min + max) * 0.5f;
    const zanVec3 half = (max - min) * 0.5f;
    zanBound r;
    for (int j = 0; j < 3; j++) {
        float c = m[12 + j];
        float h = 0.0f;
        for (int i = 0; i < 3; i++) {
            c += centre[i] * m[4 * i + j];
            h += std::fabs(m[4 * i + j]) * half[i];
        }
        r.min[j] = c - h;
        r.max[j] = c + h;
    }
    return r;
}

void zanBound::AddPoint(const zanVec3 &p) {
    for (int i = 0; i < 3; i++) {
        if (p[i] < min[i]) {
            min[i] = p[i];
        }
        // Not an else branch: the first point added to an inverted box, with min above max, has to
        // set both sides.
        if (p[i] > max[i]) {
            max[i] = p[i];
        }
    }
}

// The reach from the coordinate origin, not from the box's centre: a range of -1 to 3 counts as 3.
float zanBound::Radius() const {
    zanVec3 reach;
    for (int i = 0; i < 3; i++) {
        reach[i] = std::max(std::fabs(min[i]), std::fabs(max[i]));
    }
    return reach.Unit();
}

float zanBound::DistanceToPlane(const zanPlane &plane) const {
    const zanVec3 centre = (min + max) * 0.5f;
    const zanVec3 half = (max - min) * 0.5f;
    const float m = plane.Distance(centre);
    // Half the box's extent along the plane's normal. With the centre at 5 and r = 2 the gap is 3,
    // with the centre at -5 it is -3, and a box that touches or crosses the plane gives 0.
    const float r = std::fabs(half.x * plane.a) + std::fabs(half.y * plane.b) + std::fabs(half.z * plane.c);
    if (m - r > 0.0f) {
        return m - r;
    }
    if (m + r < 0.0f) {
        return m + r;
    }
    return 0.0f;
}

bool zanBound::BehindPlane(const zanPlane &plane) const {
    zanVec3 corners[8];
    ToVectors(corners);
    for (const zanVec3 &corner : corners) {
        // A corner exactly on the plane already makes the answer false.
        if (!(plane.Distance(corner) < 0.0f)) {
            return false;
        }
    }
    return true;
}

float zanBound::DistanceToPoint(const zanVec3 &p) const {
    zanPlane planes[6];
    ToPlanes(planes);
    bool found = false;
    float nearest = 0.0f;
    for (const zanPlane &plane : planes) {
        const float distance = plane.Distance(p);
        // Only faces that p is in front of, or on, count, and the smallest of those distances
        // wins. A point past two faces by 3 and 2 gets 2; a point inside gets 0.
        if (distance >= 0.0f && (!found || distance < nearest)) {
            nearest = distance;
            found = true;
        }
    }
    return nearest;
}

void zanBound::ToPlanes(zanPlane out[6]) const {
    out[0] = zanPlane(0.0f, 0.0f, 1.0f, max.z);
    out[1] = zanPlane(0.0f, 0.0f, -1.0f, -min.z);
    out[2] = zanPlane(0.0f, 1.0f, 0.0f, max.y);
    out[3] = zanPlane(0.0f, -1.0f, 0.0f, -min.y);
    out[4] = zanPlane(1.0f, 0.0f, 0.0f, max.x);
    out[5] = zanPlane(-1.0f, 0.0f, 0.0f, -min.x);
}

// Corners 0 to 3 lie at min.y, and corner i + 4 is corner i moved to max.y.
void zanBound::ToVectors(zanVec3 out[8]) const {
    out[0] = zanVec3(max.x, min.y, min.z);
    out[1] = zanVec3(max.x, min.y, max.z);
    out[2] = zanVec3(min.x, min.y, max.z);
    out[3] = zanVec3(min.x, min.y, min.z);
    out[4] = zanVec3(max.x, max.y, min.z);
    out[5] = zanVec3(max.x, max.y, max.z);
    out[6] = zanVec3(min.x, max.y, max.z);
    out[7] = zanVec3(min.x, max.y, min.z);
}

void zanBound::ToPoints(float out[24]) const {
    zanVec3 corners[8];
    ToVectors(corners);
    for (int i = 0; i < 8; i++) {
        out[3 * i + 0] = corners[i].x;
        out[3 * i + 1] = corners[i].y;
        out[3 * i + 2] = corners[i].z;
    }
}

bool zanBound::Intersect(const zanVec3 &start, const zanVec3 &end, float &fraction) const {
    fraction = 1.0f;
    if (start.x >= min.x && start.x <= max.x && start.y >= min.y && start.y <= max.y && start.z >= min.z &&
        start.z <= max.z) {
        fraction = 0.0f;
        return true;
    }
    const zanVec3 delta = end - start;
    for (int i = 0; i < 3; i++) {
        // No movement along this axis means no crossing of its faces, and the division below would
        // be by zero.
        if (start[i] == end[i]) {
            continue;
        }
        // The fraction at which the line reaches the face it would enter by: from 0 to 8 with min
        // at 2, that is 0.25.
        const float f = start[i] < end[i] ? (min[i] - start[i]) / (end[i] - start[i])
                                          : (start[i] - max[i]) / (start[i] - end[i]);
        fraction = f;
        if (f < 1.0f) {
            const zanVec3 p = start + delta * f;
            const int j = (i + 1) % 3;
            const int k = (i + 2) % 3;
            if (p[j] >= min[j] && p[j] <= max[j] && p[k] >= min[k] && p[k] <= max[k]) {
                return true;
            }
        }
    }
    return false;
}

bool zanBound::RayIntersect(const zanVec3 &start, const zanVec3 &dir, float &fraction) const {
    bool outside = false;
    int axis = -1;
    float f = 0.0f;
    for (int i = 0; i < 3; i++) {
        float face;
        if (start[i] < min[i]) {
            face = min[i];
        } else if (start[i] > max[i]) {
            face = max[i];
        } else {
            continue;
        }
        outside = true;
        if (dir[i] == 0.0f) {
            continue;
        }
        // Keeps the face with the largest travel, since the ray is in the box only after passing
        // the last one. It compares distances to avoid a division: 4 away at speed 2 gives f = 2,
        // then 3 away at speed 1 wins, as 3 > 2 * 1.
        if (axis < 0 || std::fabs(start[i] - face) > std::fabs(f * dir[i])) {
            f = (face - start[i]) / dir[i];
            axis = i;
        }
    }
    fraction = 0.0f;
    if (!outside) {
        return true;
    }
    // Outside, yet not moving along an axis on which it is outside: a miss, with fraction 0.
    if (axis < 0) {
        return false;
    }
    fraction = f;
    const zanVec3 p = start + dir * f;
    const int j = (axis + 1) % 3;
    const int k = (axis + 2) % 3;
    // The other two axes are checked at the crossing point. This also rejects a start that is
    // outside on an axis skipped above for having no movement.
    return p[j] >= min[j] && p[j] <= max[j] && p[k] >= min[k] && p[k] <= max[k];
}
