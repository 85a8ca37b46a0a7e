// Shapes with their own intersection tests, for collision and world building:
// zanLine, a 2-D edge of a floor triangle (with its direction and normals precomputed);
// zanBox, an oriented box of eight corners whose six sides point into its own corners;
// zanCylinder, an upright cylinder standing on a base point that each test receives.
//
//     zanBox box(bound);
//     float f = 1.0f;
//     zanVec3 n;
//     if (box.Intersect(start, end, f, &n, true, 0.0f)) { ... }
#pragma once

#include "math/bounds.h"
#include "math/matrix.h"
#include "math/plane.h"
#include "math/vector.h"

class zanLine {
  public:
    zanVec2 a;
    zanVec2 b;
    zanVec2 dir;        // b - a
    zanVec2 normal;     // (dir.y, -dir.x)
    zanVec2 unitNormal; // normal scaled by the fast inverse length of dir

    zanLine() = default;
    zanLine(const zanVec2 &a_, const zanVec2 &b_);
    zanLine(float x1, float y1, float x2, float y2) : zanLine(zanVec2(x1, y1), zanVec2(x2, y2)) {}

    // Where other, as a segment, crosses this line taken as infinite: the fraction along other,
    // written when fraction is not null; true when it lies in [0, 1]. Parallel lines: false,
    // fraction untouched.
    bool IntersectsLineInfinite(const zanLine &other, float *fraction) const;
    // Whether the two segments cross; the crossing point goes to hit when it is not null.
    bool IntersectsLinePrecise(const zanLine &other, zanVec2 *hit) const;
    // distSq: the squared distance from p to the segment, negated when p lies behind the
    // normal within the segment's span (unless unsignedDistance). True when radius^2 >= distSq.
    bool RadiusWithinRange(const zanVec2 &p, float radius, float &distSq, bool unsignedDistance) const;
    // False only when both end points lie at or beyond the same x or y edge of the bound.
    bool IntersectsBounds(const zanBound &bound) const;
};

class zanBox {
  public:
    zanVec3 corners[8];
    // Each side's four corners, pointing into this box's own corners. With the corners laid
    // out as zanBound::ToVectors writes them: 0 top (max z), 1 bottom, 2 min y, 3 max y,
    // 4 max x, 5 min x.
    zanVec3 *sides[6][4];

    // Every side is the triangles (0, 2, 1) and (1, 2, 3) of its four corners.
    static constexpr int nTriIndices[6] = {0, 2, 1, 1, 2, 3};

    zanBox();
    explicit zanBox(const zanBound &bound);
    zanBox(const zanBox &other);
    zanBox &operator=(const zanBox &other);

    void SetQuadPointers();

    // The plane through the side's corners 0, 2 and 1; outward for an axis-aligned box.
    zanPlane GetPlaneFromSide(int side) const;
    // True when p, projected onto the side's plane, lies within the side.
    bool PointOnSide(int side, const zanVec3 &p) const;
    // True when p lies strictly behind the side's plane.
    bool GetSideFromSide(int side, const zanVec3 &p) const;
    // True when p and q lie on different sides of the side's plane.
    bool LineIntersects(int side, const zanVec3 &p, const zanVec3 &q) const;
    // True when p's signed distance to every side plane is below radius: strictly inside the box
    // grown by radius.
    bool PointInside(const zanVec3 &p, float radius) const;
    // The same, ignoring the top and bottom.
    bool PointInside2D(const zanVec3 &p, float radius) const;
    // Moves every side outward by f along its normal.
    void Scale(float f);

    // Whether the segment enters the side closer than the current fraction; on a hit, lowers
    // fraction and writes the unit outward normal when normal is not null.
    bool IntersectSide(int side, const zanVec3 &start, const zanVec3 &end, float &fraction, zanVec3 *normal,
                       float radius) const;
    // IntersectSide over all six sides, keeping the nearest hit.
    bool Intersect(const zanVec3 &start, const zanVec3 &end, float &fraction, zanVec3 *normal,
                   bool resetFraction, float radius) const;

    zanBox operator+(const zanVec3 &v) const;
    zanBox operator-(const zanVec3 &v) const;
    zanBox &operator+=(const zanVec3 &v);
    zanBox &operator-=(const zanVec3 &v);
    zanBox operator*(const zanMatrix &m) const;
    zanBox &operator*=(const zanMatrix &m);

  private:
    // Whether x, on the side's plane, lies in one of the side's two triangles, or (radius > 0)
    // within radius of its outline.
    bool PointInSideTriangles(int side, const zanVec3 &normal, const zanVec3 &x, float radius) const;
};

class zanCylinder {
  public:
    float radius = 0.0f;
    float height = 0.0f;

    zanCylinder() = default;
    zanCylinder(float radius_, float height_) : radius(radius_), height(height_) {}

    // Where the segment hits the cylinder standing on base: its caps, then its side. Only a
    // hit nearer than the current fraction counts; normal gets the outward normal there.
    // The side is tested only for motion toward the axis unless bothWays.
    bool Intersect(const zanVec3 &base, const zanVec3 &start, const zanVec3 &end, float &fraction,
                   zanVec3 *normal, bool resetFraction, bool bothWays) const;
};
