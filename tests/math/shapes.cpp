/*
 * Tests three shapes used for collision: a 2D line with a normal, a box of eight corners whose
 * sides point into them, and an upright cylinder. Most tests run a table of cases through one
 * query and check both the answer and the fraction along the segment. Box planes are derived from
 * the corners, so moving, scaling or turning the corners must carry the sides with it. The
 * intersection queries for boxes and cylinders keep only a hit nearer than the fraction passed in,
 * unless they are told to reset it first.
 */
#include "math/shapes.h"

#include "mathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr float pi = zanMath::pi;

// The sides measure 3, 4 and 5 and no minimum is zero, so mixed-up axes or a forgotten offset
// change the results.
const zanBound bound({1, 2, 3}, {4, 6, 8});

// Moves by row 3 of a matrix that starts as the identity.
zanMatrix Translation(float x, float y, float z) {
    zanMatrix m;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}
} // namespace

TEST(Line, ConstructorsFillAllFiveFields) {
    const zanLine l(zanVec2(1, 1), zanVec2(1, 5));
    const zanLine same(1, 1, 1, 5);
    for (const zanLine *line : {&l, &same}) {
        EXPECT_EQ(line->a.x, 1.0f);
        EXPECT_EQ(line->b.y, 5.0f);
        EXPECT_EQ(line->dir.x, 0.0f);
        EXPECT_EQ(line->dir.y, 4.0f);
        // The normal is (dir.y, -dir.x), to the right of the direction, so (0, 4) gives (4, 0). It
        // keeps the length of the line, and only unitNormal is scaled to about 1.
        EXPECT_EQ(line->normal.x, 4.0f);
        EXPECT_EQ(line->normal.y, 0.0f);
        EXPECT_NEAR(line->unitNormal.x, 1.0f, 0.002f);
        EXPECT_EQ(line->unitNormal.y, 0.0f);
    }
}

TEST(Line, IntersectsLineInfinite) {
    const zanLine edge(0, 0, 4, 0);
    struct Case {
        zanLine other;
        bool hit;
        float fraction;
    };
    // The fraction runs along the other line, which counts as a segment. From y = -1 to 1 it meets
    // y = 0 after 1 / 2, while from y = 1 to 3 the crossing lies at -1 / 2, which is a miss but is
    // still written.
    const Case cases[] = {
        {{1, -1, 1, 1}, true, 0.5f},
        {{10, -1, 10, 1}, true, 0.5f}, // beyond the edge's ends: the edge counts as infinite
        {{1, 1, 1, 3}, false, -0.5f},
        {{1, -1, 1, 0}, true, 1.0f},
        {{0, 1, 4, 1}, false, 42.0f}, // parallel: fraction untouched
        {{0, 0, 4, 0}, false, 42.0f}, // collinear
    };
    for (const Case &c : cases) {
        float fraction = 42.0f;
        EXPECT_EQ(edge.IntersectsLineInfinite(c.other, &fraction), c.hit)
            << c.other.a.x << "," << c.other.a.y;
        EXPECT_FLOAT_EQ(fraction, c.fraction) << c.other.a.x << "," << c.other.a.y;
        // The fraction pointer may be null when only the answer matters.
        EXPECT_EQ(edge.IntersectsLineInfinite(c.other, nullptr), c.hit);
    }
}

TEST(Line, IntersectsLinePrecise) {
    const zanLine edge(0, 0, 4, 0);
    struct Case {
        zanLine other;
        bool hit;
        zanVec2 point;
    };
    // Both lines count as segments here, with their end points included. From (3, 2) to (1, -2)
    // the crossing is halfway, at (2, 0).
    const Case cases[] = {
        {{1, -1, 1, 1}, true, {1, 0}}, {{3, 2, 1, -2}, true, {2, 0}},
        {{0, -1, 0, 1}, true, {0, 0}}, // through an end point
        {{5, -1, 5, 1}, false, {}},    // beyond the end
        {{1, 1, 1, 3}, false, {}},     // crosses the edge's line, not the edge
        {{0, 1, 4, 1}, false, {}},     // parallel
        {{2, 2, 2, 2}, false, {}},     // a point, not a segment
    };
    for (const Case &c : cases) {
        zanVec2 hit(-9, -9);
        EXPECT_EQ(edge.IntersectsLinePrecise(c.other, &hit), c.hit) << c.other.a.x << "," << c.other.a.y;
        if (c.hit) {
            // The direction is made unit with the fast inverse square root.
            EXPECT_NEAR(hit.x, c.point.x, 1e-2f);
            EXPECT_NEAR(hit.y, c.point.y, 1e-2f);
        } else {
            // A miss leaves the output point as it was.
            EXPECT_EQ(hit.x, -9.0f);
        }
    }
    // A line of zero length never hits, even though (1, 1) lies on the other line.
    EXPECT_FALSE(zanLine(1, 1, 1, 1).IntersectsLinePrecise(zanLine(0, 0, 2, 2), nullptr));
    EXPECT_TRUE(edge.IntersectsLinePrecise(zanLine(1, -1, 1, 1), nullptr));
}

TEST(Line, RadiusWithinRange) {
    const zanLine edge(0, 0, 4, 0); // normal points to -y
    struct Case {
        zanVec2 p;
        float radius;
        bool unsignedDistance;
        bool within;
        float distSq;
    };
    // The squared distance is compared with the squared radius: (-3, 4) is 9 + 16 = 25 from a,
    // within 5 but not within 4.9, whose square is 24.01. Between the ends the sign tells the
    // side, so -9 passes even for radius 0 unless the flag asks for an unsigned distance. Beyond
    // an end the value stays positive, even behind the line.
    const Case cases[] = {
        {{-3, 4}, 5.0f, false, true, 25.0f}, // beyond a: distance to a
        {{-3, 4}, 4.9f, false, false, 25.0f},
        {{7, -4}, 5.0f, false, true, 25.0f}, // beyond b
        {{2, -3}, 3.0f, false, true, 9.0f},  // in front of the normal
        {{2, -3}, 2.9f, false, false, 9.0f},
        {{2, 3}, 0.0f, false, true, -9.0f}, // behind the normal: negated, always within
        {{2, 3}, 2.0f, true, false, 9.0f},
    };
    for (const Case &c : cases) {
        float distSq = 0.0f;
        EXPECT_EQ(edge.RadiusWithinRange(c.p, c.radius, distSq, c.unsignedDistance), c.within)
            << c.p.x << "," << c.p.y << " r " << c.radius;
        EXPECT_FLOAT_EQ(distSq, c.distSq) << c.p.x << "," << c.p.y;
    }
}

TEST(Line, IntersectsBoundsRejectsOnlyWhollyOutsideOneEdge) {
    const zanBound cell({0, 0, -100}, {10, 10, 100});
    struct Case {
        zanLine line;
        bool result;
    };
    // Only x and y count. A line is rejected when both ends are on or beyond the same edge, so
    // lying exactly on x = 0 or starting at y = 10 and leaving is outside. From (12, -3) to (-2,
    // 20) both ends are outside, but past different edges, so the line is kept.
    const Case cases[] = {
        {{-5, 5, -1, 5}, false}, {{-5, 5, 5, 5}, true},    {{0, -3, 0, 20}, false}, // on the min-x edge
        {{3, 10, 5, 15}, false}, {{12, -3, -2, 20}, true}, {{2, 2, 3, 3}, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.line.IntersectsBounds(cell), c.result) << c.line.a.x << "," << c.line.a.y;
    }
}

TEST(Box, SidesPointIntoTheBoxOwnCorners) {
    const zanBox box(bound);
    zanVec3 corners[8];
    bound.ToVectors(corners);
    for (int i = 0; i < 8; i++) {
        EXPECT_TRUE(VecNear(box.corners[i], corners[i], 0.0f));
    }
    // A plain memberwise copy would leave the side pointers aimed at the source's corners, which
    // go wrong once the source moves or is destroyed. Copying and assigning must both aim them at
    // the new box.
    zanBox copy = box;
    zanBox assigned;
    assigned = box;
    for (int side = 0; side < 6; side++) {
        for (int k = 0; k < 4; k++) {
            EXPECT_GE(copy.sides[side][k], &copy.corners[0]);
            EXPECT_LE(copy.sides[side][k], &copy.corners[7]);
            // Subtracting the start of each box's own array turns the pointers into corner
            // numbers, which have to match.
            EXPECT_EQ(copy.sides[side][k] - copy.corners, box.sides[side][k] - box.corners);
            EXPECT_EQ(assigned.sides[side][k] - assigned.corners, box.sides[side][k] - box.corners);
            EXPECT_GE(assigned.sides[side][k], &assigned.corners[0]);
            EXPECT_LE(assigned.sides[side][k], &assigned.corners[7]);
        }
    }
    EXPECT_EQ(box.sides[0][0], &box.corners[6]);
    EXPECT_EQ(box.sides[5][3], &box.corners[3]);
}

TEST(Box, SidePlanesPointOutward) {
    const zanBox box(bound);
    // Side 0 top, 1 bottom, 2 min y, 3 max y, 4 max x, 5 min x.
    const float expected[6][4] = {{0, 0, 1, 8}, {0, 0, -1, -3}, {0, -1, 0, -2},
                                  {0, 1, 0, 6}, {1, 0, 0, 4},   {-1, 0, 0, -1}};
    for (int side = 0; side < 6; side++) {
        const zanPlane p = box.GetPlaneFromSide(side);
        EXPECT_TRUE(
            VecNear(p.Normal(), zanVec3(expected[side][0], expected[side][1], expected[side][2]), 1e-7f))
            << side;
        EXPECT_FLOAT_EQ(p.d, expected[side][3]) << side;
    }
}

TEST(Box, PointAndSegmentTests) {
    const zanBox box(bound);
    // The test looks along the side's normal and asks whether the point falls within its outline,
    // so the height of 100 does not matter. Corners count as on the side.
    EXPECT_TRUE(box.PointOnSide(0, zanVec3(2, 3, 100)));
    EXPECT_TRUE(box.PointOnSide(0, zanVec3(4, 6, 8)));       // a corner
    EXPECT_TRUE(box.PointOnSide(0, zanVec3(3.9f, 2.1f, 0))); // in the other triangle
    EXPECT_FALSE(box.PointOnSide(0, zanVec3(0, 3, 8)));
    EXPECT_TRUE(box.PointOnSide(4, zanVec3(9, 5, 7)));

    // True only strictly behind the side's plane, so a point at z = 8, on the top, already fails.
    EXPECT_TRUE(box.GetSideFromSide(0, zanVec3(2, 3, 7)));
    EXPECT_FALSE(box.GetSideFromSide(0, zanVec3(2, 3, 8)));
    EXPECT_FALSE(box.GetSideFromSide(0, zanVec3(2, 3, 9)));

    // Both hits have an end at z = 7, behind the top plane. The miss starts on the plane and moves
    // away, so neither end is behind it.
    EXPECT_TRUE(box.LineIntersects(0, zanVec3(2, 3, 7), zanVec3(2, 3, 9)));
    EXPECT_TRUE(box.LineIntersects(0, zanVec3(2, 3, 8), zanVec3(2, 3, 7)));
    EXPECT_FALSE(box.LineIntersects(0, zanVec3(2, 3, 8), zanVec3(2, 3, 9)));

    EXPECT_TRUE(box.PointInside(zanVec3(2, 3, 4), 0.0f));
    EXPECT_FALSE(box.PointInside(zanVec3(4, 3, 4), 0.0f)); // on a face is not inside
    // The radius pushes every side outward, so a point 0.5 beyond x = 4 is inside for a radius of
    // 1.
    EXPECT_TRUE(box.PointInside(zanVec3(4.5f, 3, 4), 1.0f));
    EXPECT_FALSE(box.PointInside(zanVec3(2, 3, 100), 0.0f));
    // The 2D form leaves out top and bottom, so any height passes.
    EXPECT_TRUE(box.PointInside2D(zanVec3(2, 3, 100), 0.0f));
    EXPECT_FALSE(box.PointInside2D(zanVec3(0, 3, 4), 0.0f));
}

TEST(Box, ScaleMovesEverySideOutward) {
    zanBox box(bound);
    // The argument is a distance added on every side, not a factor: 1 turns (1, 2, 3) to (4, 6, 8)
    // into (0, 1, 2) to (5, 7, 9).
    box.Scale(1.0f);
    const zanBox expected(zanBound({0, 1, 2}, {5, 7, 9}));
    for (int i = 0; i < 8; i++) {
        EXPECT_TRUE(VecNear(box.corners[i], expected.corners[i], 1e-6f)) << i;
    }
}

TEST(Box, IntersectFindsTheNearestSide) {
    const zanBox box(bound);
    struct Case {
        zanVec3 start, end;
        float radius;
        bool hit;
        float fraction;
        zanVec3 normal;
    };
    // Going from x = -5 to 5, the side at x = 1 is met after 6 / 10 = 0.6. With radius 1 it is met
    // at x = 0, after 0.5. At y = 6.5 the path runs 0.5 past the box, which a radius of 1 reaches
    // and 0.4 does not. Sides are hit only from the front, so a path that starts inside finds
    // none.
    const Case cases[] = {
        {{-5, 4, 5}, {5, 4, 5}, 0.0f, true, 0.6f, {-1, 0, 0}},
        {{10, 4, 5}, {0, 4, 5}, 0.0f, true, 0.6f, {1, 0, 0}},
        {{2, 3, 20}, {2, 3, 0}, 0.0f, true, 0.6f, {0, 0, 1}},
        {{-5, 4, 5}, {5, 4, 5}, 1.0f, true, 0.5f, {-1, 0, 0}},       // a sphere touches earlier
        {{-5, 6.5f, 5}, {5, 6.5f, 5}, 1.0f, true, 0.5f, {-1, 0, 0}}, // past the edge, within radius
        {{-5, 6.5f, 5}, {5, 6.5f, 5}, 0.4f, false, 1.0f, {}},
        {{-5, 6.5f, 5}, {5, 6.5f, 5}, 0.0f, false, 1.0f, {}},
        {{-5, 4, 5}, {0, 4, 5}, 0.0f, false, 1.0f, {}}, // stops short
        {{2, 3, 4}, {3, 3, 4}, 0.0f, false, 1.0f, {}},  // inside, moving out
    };
    for (const Case &c : cases) {
        // Starting at 0 shows that the reset works, because no hit could be nearer than that.
        // After a reset a miss reports 1.
        float fraction = 0.0f;
        zanVec3 normal(9, 9, 9);
        EXPECT_EQ(box.Intersect(c.start, c.end, fraction, &normal, true, c.radius), c.hit)
            << c.start.x << "," << c.start.y << "," << c.start.z << " r " << c.radius;
        EXPECT_NEAR(fraction, c.fraction, 1e-6f) << c.start.x << "," << c.start.y << " r " << c.radius;
        if (c.hit) {
            EXPECT_TRUE(VecNear(normal, c.normal, 1e-6f));
        }
    }
    // Without a reset only a nearer hit counts.
    float fraction = 0.3f;
    // The hit at 0.6 is farther than 0.3, so it is refused and the fraction stays. Starting from
    // 0.7 below, the same path is accepted.
    EXPECT_FALSE(box.Intersect(zanVec3(-5, 4, 5), zanVec3(5, 4, 5), fraction, nullptr, false, 0.0f));
    EXPECT_EQ(fraction, 0.3f);
    fraction = 0.7f;
    EXPECT_TRUE(box.IntersectSide(5, zanVec3(-5, 4, 5), zanVec3(5, 4, 5), fraction, nullptr, 0.0f));
    EXPECT_FLOAT_EQ(fraction, 0.6f);
}

TEST(Box, MovesAndTransforms) {
    const zanBox box(bound);
    const zanBox moved = box + zanVec3(10, 20, 30);
    const zanBox viaMatrix = box * Translation(10, 20, 30);
    zanBox inPlace = box;
    inPlace += zanVec3(10, 20, 30);
    zanBox back = inPlace;
    back -= zanVec3(10, 20, 30);
    for (int i = 0; i < 8; i++) {
        EXPECT_TRUE(VecNear(moved.corners[i], box.corners[i] + zanVec3(10, 20, 30), 0.0f));
        EXPECT_TRUE(VecNear(viaMatrix.corners[i], moved.corners[i], 0.0f));
        EXPECT_TRUE(VecNear(inPlace.corners[i], moved.corners[i], 0.0f));
        EXPECT_TRUE(VecNear(back.corners[i], box.corners[i], 0.0f));
        EXPECT_TRUE(VecNear((moved - zanVec3(10, 20, 30)).corners[i], box.corners[i], 0.0f));
    }
    // The top was at z = 8 and moved up by 30, so the plane follows the moved corners.
    EXPECT_FLOAT_EQ(moved.GetPlaneFromSide(0).d, 38.0f);

    // A turned box keeps outward sides.
    zanBox turned = box;
    // The quarter turn takes X to Y, so side 4, once at the largest x, now faces +Y. Side numbers
    // belong to the box and not to the world axes.
    turned *= zanMatrix(pi / 2, 2);
    EXPECT_TRUE(VecNear(turned.GetPlaneFromSide(4).Normal(), zanVec3(0, 1, 0), 1e-6f));
    // The inner point has to be turned by the same matrix, which takes (2, 3, 4) to (-3, 2, 4).
    EXPECT_TRUE(turned.PointInside(TransformPoint(zanVec3(2, 3, 4), zanMatrix(pi / 2, 2)), 0.0f));
}

TEST(Cylinder, CapsAndSide) {
    // Radius 2 and height 10, standing on its base point, so it spans z = 0 to 10.
    const zanCylinder cylinder(2.0f, 10.0f);
    const zanVec3 base(0, 0, 0);
    struct Case {
        zanVec3 start, end;
        bool bothWays;
        bool hit;
        float fraction;
        zanVec3 normal;
    };
    // Falling from z = 20 to 0 reaches the top after 10 / 20 = 0.5, and crossing from x = -10 to
    // 10 reaches x = -2 after 8 / 20 = 0.4. In the last case the path starts inside at x = 0.5 and
    // moves 9.5 along X, so the side behind it lies at -2.5 / 9.5 = -0.263. Negative fractions
    // like this appear only when both ways are asked for.
    const Case cases[] = {
        {{0.5f, 0, 20}, {0.5f, 0, 0}, false, true, 0.5f, {0, 0, 1}}, // onto the top
        {{0, 0, -10}, {0, 0, 10}, false, true, 0.5f, {0, 0, -1}},    // into the bottom
        {{3, 0, 20}, {3, 0, 0}, false, false, 1.0f, {}},             // beside it, vertical
        {{2, 0, 20}, {2, 0, 0}, false, false, 1.0f, {}},             // on the rim: caps need strictly inside
        {{-10, 0, 5}, {10, 0, 5}, false, true, 0.4f, {-1, 0, 0}},    // the side
        {{0, -10, 5}, {0, 10, 5}, false, true, 0.4f, {0, -1, 0}},
        {{-10, 3, 5}, {10, 3, 5}, false, false, 1.0f, {}},               // passes beside
        {{-10, 0, 15}, {10, 0, 15}, false, false, 1.0f, {}},             // passes above
        {{0.5f, 0, 5}, {10, 0, 5}, false, false, 1.0f, {}},              // moving away from the axis
        {{0.5f, 0, 5}, {10, 0, 5}, true, true, -0.2631579f, {-1, 0, 0}}, // both ways: the side behind
    };
    for (const Case &c : cases) {
        float fraction = 0.0f;
        zanVec3 normal(9, 9, 9);
        EXPECT_EQ(cylinder.Intersect(base, c.start, c.end, fraction, &normal, true, c.bothWays), c.hit)
            << c.start.x << "," << c.start.y << "," << c.start.z << " -> " << c.end.x << "," << c.end.y << ","
            << c.end.z;
        EXPECT_NEAR(fraction, c.fraction, 3e-3f) << c.start.x << "," << c.start.y << "," << c.start.z;
        if (c.hit) {
            EXPECT_TRUE(VecNear(normal, c.normal, 3e-3f));
        }
    }
    // Only a hit nearer than the given fraction counts.
    float fraction = 0.3f;
    EXPECT_FALSE(
        cylinder.Intersect(base, zanVec3(-10, 0, 5), zanVec3(10, 0, 5), fraction, nullptr, false, false));
    EXPECT_EQ(fraction, 0.3f);
    // The base point places the cylinder.
    EXPECT_TRUE(cylinder.Intersect(zanVec3(100, 0, 50), zanVec3(90, 0, 55), zanVec3(110, 0, 55), fraction,
                                   nullptr, true, false));
    EXPECT_NEAR(fraction, 0.4f, 3e-3f);
}
