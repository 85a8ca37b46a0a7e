/*
 * Breaks a floor triangle down into sample points with an explicit stack instead of recursion.
 * Sample seeds the points with the corners and pushes the triangle; each pass pops one triangle
 * and either offers its corners, when no edge is longer than the spacing, or pushes two or four
 * smaller ones. Offer compares a candidate with the points kept so far, so its cost grows with
 * their number.
 */
#include "tools/visSamples.h"

namespace {

float DistanceSquared(const zanVec3 &a, const zanVec3 &b) {
    const zanVec3 d = b - a;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

zanVec3 Midpoint(const zanVec3 &a, const zanVec3 &b) {
    return zanVec3((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
}

} // namespace

void zanVisSampler::Push(const zanVec3 &a, const zanVec3 &b, const zanVec3 &c) {
    stack.push_back(a);
    stack.push_back(b);
    stack.push_back(c);
}

void zanVisSampler::Offer(const zanVec3 &p, float spacingSquared) {
    for (const zanVec3 &q : points) {
        // A point exactly the spacing away is kept, just as an edge of exactly the spacing is not
        // split.
        if (DistanceSquared(p, q) < spacingSquared) {
            return;
        }
    }
    points.push_back(p);
}

void zanVisSampler::Sample(const zanVec3 corners[3], float spacing) {
    points.assign(corners, corners + 3);
    // A truncated run leaves triangles on the stack; they must not get into the next sector's
    // points.
    stack.clear();
    truncated = false;
    const float limit = spacing * spacing;
    Push(corners[0], corners[1], corners[2]);
    while (stack.size() >= 3) {
        if (points.size() >= MAX_POINTS) {
            truncated = true;
            break;
        }
        const zanVec3 q1 = stack.back();
        stack.pop_back();
        const zanVec3 q2 = stack.back();
        stack.pop_back();
        const zanVec3 q3 = stack.back();
        stack.pop_back();
        // A NaN length compares false: a corrupt corner ends its triangle instead of splitting
        // it forever.
        const bool long23 = DistanceSquared(q2, q3) > limit;
        const bool long12 = DistanceSquared(q1, q2) > limit;
        const bool long31 = DistanceSquared(q3, q1) > limit;
        const int longEdges = int(long23) + int(long12) + int(long31);
        if (longEdges == 0) {
            Offer(q3, limit);
            Offer(q2, limit);
            Offer(q1, limit);
        } else if (longEdges >= 2) {
            // Four triangles of half the size: sides of 100 with a spacing of 40 go to 50 and then
            // to 25, 16 triangles in all.
            const zanVec3 m31 = Midpoint(q3, q1);
            const zanVec3 m12 = Midpoint(q1, q2);
            const zanVec3 m23 = Midpoint(q2, q3);
            Push(m31, m12, m23);
            Push(q1, m12, m31);
            Push(m12, q2, m23);
            Push(m31, m23, q3);
        } else if (long23) {
            // Only the long edge is cut, from its midpoint to the opposite corner; the two short
            // edges stay whole.
            const zanVec3 m = Midpoint(q2, q3);
            Push(q1, q2, m);
            Push(q1, m, q3);
        } else if (long12) {
            const zanVec3 m = Midpoint(q1, q2);
            Push(q1, m, q3);
            Push(m, q2, q3);
        } else {
            const zanVec3 m = Midpoint(q3, q1);
            Push(q1, q2, m);
            Push(m, q2, q3);
        }
    }
}
