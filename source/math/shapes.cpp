/*
 * Intersection and containment tests for 2-D segments, eight-cornered boxes and upright cylinders,
 * plus the copying, moving and transforming of boxes. A box side is four pointers into the box's
 * own corners, and its plane is computed from them on request, so a moved or turned box has no
 * stored plane to refresh. In the box and cylinder segment tests the caller's fraction is the
 * limit to beat: after the optional reset to 1, a hit lowers it and a miss leaves it alone, so one
 * fraction can be carried across several shapes.
 */
#include "math/shapes.h"

#include <cmath>

// ---------------------------------------------------------------------------------------------
// zanLine

namespace {
float Dot2(const zanVec2 &p, const zanVec2 &q) {
    return p.x * q.x + p.y * q.y;
}
zanVec2 Sub2(const zanVec2 &p, const zanVec2 &q) {
    return zanVec2(p.x - q.x, p.y - q.y);
}
} // namespace

zanLine::zanLine(const zanVec2 &a_, const zanVec2 &b_) {
    *this = zanLine();
    a = a_;
    b = b_;
    dir = Sub2(b, a);
    // The normal points to the right of the direction a to b: (0, 0) to (2, 0) gives dir (2, 0)
    // and normal (0, -2).
    normal = zanVec2(dir.y, -dir.x);
    const float scale = zanMath::InvSqrt(Dot2(dir, dir));
    unitNormal = zanVec2(normal.x * scale, normal.y * scale);
}

bool zanLine::IntersectsLineInfinite(const zanLine &other, float *fraction) const {
    const float q = Dot2(normal, other.dir);
    if (q == 0.0f) {
        return false;
    }
    // Solves normal . (other.a + f * other.dir - a) = 0 for f. With this line from (0, 0) to (2,
    // 0) and other from (1, 1) to (1, -3), q is 8 and f = -2 / -8 = 0.25.
    const float f = Dot2(normal, Sub2(other.a, a)) / -q;
    if (fraction != nullptr) {
        *fraction = f;
    }
    return f >= 0.0f && f <= 1.0f;
}

bool zanLine::IntersectsLinePrecise(const zanLine &other, zanVec2 *hit) const {
    if ((a.x == b.x && a.y == b.y) || (other.a.x == other.b.x && other.a.y == other.b.y)) {
        return false;
    }
    const float lengthSq = Dot2(other.dir, other.dir);
    const float inverseLength = zanMath::InvSqrt(lengthSq);
    const zanVec2 u(other.dir.x * inverseLength, other.dir.y * inverseLength);
    const zanVec2 fromA = Sub2(a, other.a);
    const zanVec2 fromB = Sub2(b, other.a);
    const float sa = fromA.y * u.x - fromA.x * u.y;
    const float sb = fromB.y * u.x - fromB.x * u.y;
    // sa and sb are the signed distances of a and b from other's line, and zero counts as the
    // positive side. Past this test exactly one is negative, so sb - sa below cannot be zero;
    // collinear segments end here as no crossing.
    if ((sa < 0.0f && sb < 0.0f) || (sa >= 0.0f && sb >= 0.0f)) {
        return false;
    }
    const float ta = Dot2(fromA, u);
    const float tb = Dot2(fromB, u);
    // A distance along other, not a fraction, because u has about unit length. Other from (0, 0)
    // to (4, 0) and this from (1, 1) to (3, -1) give sa = 1, sb = -1, ta = 1, tb = 3 and s = 3 - 1
    // = 2.
    const float s = tb + (ta - tb) * sb / (sb - sa);
    if (s < 0.0f || s > lengthSq * inverseLength) {
        return false;
    }
    if (hit != nullptr) {
        *hit = zanVec2(other.a.x + u.x * s, other.a.y + u.y * s);
    }
    return true;
}

bool zanLine::RadiusWithinRange(const zanVec2 &p, float radius, float &distSq, bool unsignedDistance) const {
    const zanVec2 fromA = Sub2(p, a);
    // A line whose ends coincide has a zero dir and is handled here as a point, so the division by
    // dir . dir further down never sees zero.
    if (Dot2(dir, fromA) <= 0.0f) {
        distSq = Dot2(fromA, fromA);
    } else if (Dot2(dir, Sub2(b, p)) <= 0.0f) {
        const zanVec2 fromB = Sub2(p, b);
        distSq = Dot2(fromB, fromB);
    } else {
        const float t = Dot2(dir, fromA) / Dot2(dir, dir);
        const zanVec2 offset(fromA.x - dir.x * t, fromA.y - dir.y * t);
        distSq = Dot2(offset, offset);
        // A negative distSq passes the radius test at any depth. For the line (0, 0) to (4, 0) and
        // p = (1, 3), distSq becomes -9, which is in range even for radius 1.
        if (!unsignedDistance && Dot2(normal, fromA) < 0.0f) {
            distSq = -distSq;
        }
    }
    return radius * radius >= distSq;
}

// Only rejects segments wholly to one side in x or y; z is ignored. True therefore means a
// possible overlap: (-1, 0.5) to (0.5, 2) passes for the bound 0..1 although it misses the corner.
bool zanLine::IntersectsBounds(const zanBound &bound) const {
    if (a.x <= bound.min.x && b.x <= bound.min.x) {
        return false;
    }
    if (a.x >= bound.max.x && b.x >= bound.max.x) {
        return false;
    }
    if (a.y <= bound.min.y && b.y <= bound.min.y) {
        return false;
    }
    if (a.y >= bound.max.y && b.y >= bound.max.y) {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// zanBox

namespace {
// The corner order in each row fixes the winding and so the direction of the side's normal; the
// outline runs 0, 2, 3, 1. Every corner occurs in exactly three rows, which Scale relies on.
constexpr int sideCorners[6][4] = {
    {6, 5, 2, 1}, {3, 0, 7, 4}, {2, 1, 3, 0}, {5, 6, 4, 7}, {1, 5, 0, 4}, {6, 2, 7, 3},
};

// n . ((P - x) x (Q - x)) >= 0: x lies on the inner side of the edge P -> Q.
bool InsideEdge(const zanVec3 &n, const zanVec3 &p, const zanVec3 &q, const zanVec3 &x) {
    return n.Dot((p - x).Cross(q - x)) >= 0.0f;
}

float DistanceSqToSegment(const zanVec3 &x, const zanVec3 &p, const zanVec3 &q) {
    const zanVec3 edge = q - p;
    const float lengthSq = edge.UnitSq();
    // A zero-length edge gives t = 0, so the result is the distance to p.
    float t = lengthSq > 0.0f ? (x - p).Dot(edge) / lengthSq : 0.0f;
    zanMath::Clamp(t, 0.0f, 1.0f);
    return (p + edge * t - x).UnitSq();
}
} // namespace

zanBox::zanBox() {
    SetQuadPointers();
}

zanBox::zanBox(const zanBound &bound) {
    bound.ToVectors(corners);
    SetQuadPointers();
}

// The corners are copied but the pointers are rebuilt. A memberwise copy would leave sides
// pointing into the other box, to follow its changes and dangle after its death.
zanBox::zanBox(const zanBox &other) {
    for (int i = 0; i < 8; i++) {
        corners[i] = other.corners[i];
    }
    SetQuadPointers();
}

zanBox &zanBox::operator=(const zanBox &other) {
    for (int i = 0; i < 8; i++) {
        corners[i] = other.corners[i];
    }
    SetQuadPointers();
    return *this;
}

void zanBox::SetQuadPointers() {
    for (int side = 0; side < 6; side++) {
        for (int k = 0; k < 4; k++) {
            sides[side][k] = &corners[sideCorners[side][k]];
        }
    }
}

zanPlane zanBox::GetPlaneFromSide(int side) const {
    return zanPlane(*sides[side][0], *sides[side][2], *sides[side][1]);
}

bool zanBox::PointInSideTriangles(int side, const zanVec3 &normal, const zanVec3 &x, float radius) const {
    const zanVec3 *const *quad = sides[side];
    // Points on the diagonal shared by the two triangles pass because InsideEdge accepts zero. The
    // diagonal is left out of the outline distances below for the same reason: it is interior.
    for (int tri = 0; tri < 2; tri++) {
        const zanVec3 &p0 = *quad[nTriIndices[3 * tri + 0]];
        const zanVec3 &p1 = *quad[nTriIndices[3 * tri + 1]];
        const zanVec3 &p2 = *quad[nTriIndices[3 * tri + 2]];
        if (InsideEdge(normal, p0, p1, x) && InsideEdge(normal, p1, p2, x) && InsideEdge(normal, p2, p0, x)) {
            return true;
        }
    }
    if (radius <= 0.0f) {
        return false;
    }
    // A sphere of this radius still touches the side when the crossing point lies within radius
    // of the side's outline (corners 0, 2, 3, 1 in order): the side swept by a disc.
    const float radiusSq = radius * radius;
    const zanVec3 &c0 = *quad[0];
    const zanVec3 &c1 = *quad[1];
    const zanVec3 &c2 = *quad[2];
    const zanVec3 &c3 = *quad[3];
    return DistanceSqToSegment(x, c0, c2) <= radiusSq || DistanceSqToSegment(x, c2, c3) <= radiusSq ||
           DistanceSqToSegment(x, c3, c1) <= radiusSq || DistanceSqToSegment(x, c1, c0) <= radiusSq;
}

bool zanBox::PointOnSide(int side, const zanVec3 &p) const {
    const zanPlane plane = GetPlaneFromSide(side);
    const zanVec3 projected = p - plane.Normal() * plane.Distance(p);
    return PointInSideTriangles(side, plane.Normal(), projected, 0.0f);
}

bool zanBox::GetSideFromSide(int side, const zanVec3 &p) const {
    const zanPlane plane = GetPlaneFromSide(side);
    return plane.Normal().Dot(p - *sides[side][0]) < 0.0f;
}

bool zanBox::LineIntersects(int side, const zanVec3 &p, const zanVec3 &q) const {
    const zanPlane plane = GetPlaneFromSide(side);
    const float dp = plane.Normal().Dot(p - *sides[side][0]);
    const float dq = plane.Normal().Dot(q - *sides[side][0]);
    // Tests the side's infinite plane, not its outline. A point on the plane counts as in front,
    // so distances 0 and -2 cross while 0 and 2 do not.
    return (dp >= 0.0f) != (dq >= 0.0f);
}

bool zanBox::PointInside(const zanVec3 &p, float radius) const {
    for (int side = 0; side < 6; side++) {
        // Each plane is tested separately, so the grown box keeps sharp corners: with a maximum of
        // (1, 1, 1) and radius 1, (1.9, 1.9, 1.9) is inside though about 1.56 from the corner. The
        // negated comparison also rejects NaN.
        if (!(GetPlaneFromSide(side).Distance(p) < radius)) {
            return false;
        }
    }
    return true;
}

bool zanBox::PointInside2D(const zanVec3 &p, float radius) const {
    for (int side = 2; side < 6; side++) {
        if (!(GetPlaneFromSide(side).Distance(p) < radius)) {
            return false;
        }
    }
    return true;
}

void zanBox::Scale(float f) {
    for (int side = 0; side < 6; side++) {
        // In a right-angled box this offset runs parallel to the neighbouring sides, so their
        // planes stay put while the corners move. Each corner is shifted by its three sides in
        // turn: a 0..1 cube scaled by 0.5 becomes -0.5..1.5.
        const zanVec3 offset = GetPlaneFromSide(side).Normal() * f;
        for (int k = 0; k < 4; k++) {
            *sides[side][k] += offset;
        }
    }
}

bool zanBox::IntersectSide(int side, const zanVec3 &start, const zanVec3 &end, float &fraction,
                           zanVec3 *normal, float radius) const {
    const zanPlane plane = GetPlaneFromSide(side);
    const zanVec3 motion = end - start;
    // Motion along the side or out through it is never a hit, so only sides facing the start can
    // be entered.
    if (motion.Dot(plane.Normal()) >= 0.0f) {
        return false;
    }
    float f;
    if (!plane.Intersect(start, end, f, radius, false)) {
        return false;
    }
    // The crossing lies on the plane moved out by radius; the side itself is radius further in.
    const zanVec3 crossing = start + motion * f - plane.Normal() * radius;
    if (!PointInSideTriangles(side, plane.Normal(), crossing, radius)) {
        return false;
    }
    // The comparison is strict, so on a tie the side tested first keeps its normal, and after a
    // reset to 1 a hit exactly at the end point does not count.
    if (!(f < fraction)) {
        return false;
    }
    fraction = f;
    if (normal != nullptr) {
        *normal = plane.Normal();
    }
    return true;
}

bool zanBox::Intersect(const zanVec3 &start, const zanVec3 &end, float &fraction, zanVec3 *normal,
                       bool resetFraction, float radius) const {
    if (resetFraction) {
        fraction = 1.0f;
    }
    bool hit = false;
    for (int side = 0; side < 6; side++) {
        if (IntersectSide(side, start, end, fraction, normal, radius)) {
            hit = true;
        }
    }
    return hit;
}

zanBox zanBox::operator+(const zanVec3 &v) const {
    zanBox r = *this;
    r += v;
    return r;
}

zanBox zanBox::operator-(const zanVec3 &v) const {
    zanBox r = *this;
    r -= v;
    return r;
}

zanBox &zanBox::operator+=(const zanVec3 &v) {
    for (zanVec3 &corner : corners) {
        corner += v;
    }
    SetQuadPointers();
    return *this;
}

zanBox &zanBox::operator-=(const zanVec3 &v) {
    for (zanVec3 &corner : corners) {
        corner -= v;
    }
    SetQuadPointers();
    return *this;
}

zanBox zanBox::operator*(const zanMatrix &m) const {
    zanBox r = *this;
    r *= m;
    return r;
}

zanBox &zanBox::operator*=(const zanMatrix &m) {
    for (zanVec3 &corner : corners) {
        // Transforming the corners carries the planes along. A mirroring matrix would reverse the
        // winding and turn the side normals inward.
        corner = m.TransformPoint(corner);
    }
    SetQuadPointers();
    return *this;
}

// ---------------------------------------------------------------------------------------------
// zanCylinder

bool zanCylinder::Intersect(const zanVec3 &base, const zanVec3 &start, const zanVec3 &end, float &fraction,
                            zanVec3 *normal, bool resetFraction, bool bothWays) const {
    if (resetFraction) {
        fraction = 1.0f;
    }
    const float top = base.z + height;
    const zanVec3 motion = end - start;
    const float radiusSq = radius * radius;

    const auto capHit = [&](float capZ, float normalZ) {
        // Both calls below require start and end heights to differ, so motion.z is not zero here.
        // A cap at 0 with start.z = -1 and end.z = 3 gives f = 0.25.
        const float f = (capZ - start.z) / motion.z;
        if (!(f < fraction)) {
            return false;
        }
        const float dx = start.x + motion.x * f - base.x;
        const float dy = start.y + motion.y * f - base.y;
        if (!(dx * dx + dy * dy < radiusSq)) {
            return false;
        }
        fraction = f;
        if (normal != nullptr) {
            *normal = zanVec3(0.0f, 0.0f, normalZ);
        }
        return true;
    };
    // A cap counts only when entered from outside the height range. Such a hit is the first
    // contact, so the side need not be tried; if the crossing misses the disc, the side test still
    // follows.
    if (start.z <= base.z && base.z < end.z && capHit(base.z, -1.0f)) {
        return true;
    }
    if (start.z >= top && top > end.z && capHit(top, 1.0f)) {
        return true;
    }

    const float toAxisX = base.x - start.x;
    const float toAxisY = base.y - start.y;
    if (!bothWays && motion.x * toAxisX + motion.y * toAxisY < 0.0f) {
        return false;
    }
    const float lengthSq = motion.x * motion.x + motion.y * motion.y;
    const float length = lengthSq * zanMath::InvSqrt(lengthSq);
    // Without horizontal motion only a cap can be hit, and the divisions below need a non-zero
    // length.
    if (length == 0.0f) {
        return false;
    }
    const float ux = motion.x / length;
    const float uy = motion.y / length;
    const float along = ux * toAxisX + uy * toAxisY;
    const float px = toAxisX - ux * along;
    const float py = toAxisY - uy * along;
    // along is the distance to the closest approach to the axis, (px, py) the offset there, and b
    // the squared half chord. Radius 5 around the origin, from (-10, 3) to (10, 3): along = 10, b
    // = 25 - 9 = 16 and f = (10 - 4) / 20 = 0.3, at (-4, 3).
    const float b = radiusSq - (px * px + py * py);
    if (b < 0.0f) {
        return false;
    }
    const float f = (along - zanMath::Sqrt(b)) / length;
    // f is negative when the entry point lies behind start, as when start is already within the
    // radius. Up to one full motion length back is accepted, so fraction can come out below zero.
    if (f < -1.0f || f > 1.0f || !(f < fraction)) {
        return false;
    }
    const float hitZ = start.z + motion.z * f;
    if (hitZ < base.z || hitZ > top) {
        return false;
    }
    // The z component stays zero, which makes the side normal horizontal, pointing from the axis
    // to the hit.
    zanVec3 out(start.x + motion.x * f - base.x, start.y + motion.y * f - base.y, 0.0f);
    out.Normalize();
    fraction = f;
    if (normal != nullptr) {
        *normal = out;
    }
    return true;
}
