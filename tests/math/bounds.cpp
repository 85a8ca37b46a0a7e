/*
 * Checks the axis-aligned box: its arithmetic, its transforms, its distances, the order of its
 * planes and corners, and its line tests. Nearly every test measures the same constant box, so the
 * expected numbers can be worked out from its six coordinates. Results that are exact in floats
 * are compared with tolerance 0, and the rotated ones with a small tolerance. The transforms are
 * also checked against boxes built point by point, which ties the matrix operators to ToVectors
 * and AddPoint.
 */
#include "math/bounds.h"

#include "mathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {
constexpr float pi = zanMath::pi;

::testing::AssertionResult BoundNear(const zanBound &actual, const zanBound &expected, float tolerance) {
    ::testing::AssertionResult lo = VecNear(actual.min, expected.min, tolerance);
    // The min corner is reported first; max is only compared once min matches.
    if (!lo) {
        return lo << " (min)";
    }
    ::testing::AssertionResult hi = VecNear(actual.max, expected.max, tolerance);
    if (!hi) {
        return hi << " (max)";
    }
    return ::testing::AssertionSuccess();
}

// The sides are 3, 4 and 5 long, so a mix-up of axes changes the result.
const zanBound box({1, 2, 3}, {4, 6, 8});

// Sets only the offset, so it relies on a new zanMatrix being the identity. The offset sits in
// elements 12 to 14 because points are row vectors.
zanMatrix Translation(float x, float y, float z) {
    zanMatrix m;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}
} // namespace

// + and - move the box; += and -= with a vector grow and shrink it.
TEST(Bound, OperatorsWithVectorsAndFloats) {
    struct Case {
        const char *name;
        zanBound result;
        zanBound expected;
    };
    zanBound grown = box;
    grown += zanVec3(1, 1, 1);
    zanBound shrunk = box;
    shrunk -= zanVec3(0.5f, 1, 1);
    // Multiplying by a vector stretches the box on one side per axis, by the component's size plus
    // 1. Here 2 moves max x from 4 to 7, -3 moves min y from 2 to -2, and 0 counts as positive and
    // moves max z from 8 to 9.
    zanBound stretched = box;
    stretched *= zanVec3(2, -3, 0);
    // A float grows or shrinks the box with the plain operators too, whereas + and - with a vector
    // move it.
    zanBound grownF = box;
    grownF += 2.0f;
    zanBound shrunkF = box;
    shrunkF -= 0.5f;
    const Case cases[] = {
        {"+ vec", box + zanVec3(1, 1, 1), {{2, 3, 4}, {5, 7, 9}}},
        {"- vec", box - zanVec3(1, 1, 1), {{0, 1, 2}, {3, 5, 7}}},
        {"+= vec", grown, {{0, 1, 2}, {5, 7, 9}}},
        {"-= vec", shrunk, {{1.5f, 3, 4}, {3.5f, 5, 7}}},
        {"* vec", box * zanVec3(2, -3, 0), {{1, -2, 3}, {7, 6, 9}}},
        {"*= vec", stretched, {{1, -2, 3}, {7, 6, 9}}},
        {"+ float", box + 2.0f, {{-1, 0, 1}, {6, 8, 10}}},
        {"+= float", grownF, {{-1, 0, 1}, {6, 8, 10}}},
        {"- float", box - 0.5f, {{1.5f, 2.5f, 3.5f}, {3.5f, 5.5f, 7.5f}}},
        {"-= float", shrunkF, {{1.5f, 2.5f, 3.5f}, {3.5f, 5.5f, 7.5f}}},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(BoundNear(c.result, c.expected, 0.0f)) << c.name;
    }
}

TEST(Bound, TransformByMatrix) {
    const zanMatrix move = Translation(10, 20, 30);
    const zanBound moved({11, 22, 33}, {14, 26, 38});
    EXPECT_TRUE(BoundNear(box * move, moved, 0.0f));
    EXPECT_TRUE(BoundNear(box | move, moved, 0.0f));
    zanBound a = box;
    a *= move;
    zanBound b = box;
    b |= move;
    EXPECT_TRUE(BoundNear(a, moved, 0.0f));
    EXPECT_TRUE(BoundNear(b, moved, 0.0f));

    // A quarter turn about Z: x' = -y, y' = x.
    const zanBound turned({-6, 1, 3}, {-2, 4, 8});
    // y from 2 to 6 becomes x from -6 to -2, x from 1 to 4 becomes y from 1 to 4, and z stays.
    EXPECT_TRUE(BoundNear(box * zanMatrix(pi / 2, 2), turned, 1e-5f));
    EXPECT_TRUE(BoundNear(box | zanMatrix(pi / 2, 2), turned, 1e-5f));

    // Both forms give the tight box around the eight transformed corners.
    std::mt19937 engine(8);
    for (int i = 0; i < 30; i++) {
        const zanMatrix m = zanMatrix(zanQuat(RandomUnitQuat(engine))) * Translation(3, -7, 2);
        zanBound corners;
        zanVec3 points[8];
        box.ToVectors(points);
        // The expected box comes from transforming each corner by hand, so it doesn't depend on
        // the operators under test.
        for (const zanVec3 &p : points) {
            corners.AddPoint(TransformPoint(p, m));
        }
        EXPECT_TRUE(BoundNear(box * m, corners, 1e-4f)) << i;
        EXPECT_TRUE(BoundNear(box | m, corners, 1e-4f)) << i;
    }
}

TEST(Bound, ClearedBoundTakesTheFirstPoint) {
    zanBound b;
    // The empty box is inside out, so the first point replaces both min and max. Starting from
    // zeros would keep the origin inside for good.
    EXPECT_EQ(b.min.x, zanMath::infinity);
    EXPECT_EQ(b.max.z, -zanMath::infinity);
    b.AddPoint(zanVec3(1, -2, 3));
    EXPECT_TRUE(BoundNear(b, zanBound({1, -2, 3}, {1, -2, 3}), 0.0f));
    b.AddPoint(zanVec3(-1, 5, 3));
    EXPECT_TRUE(BoundNear(b, zanBound({-1, -2, 3}, {1, 5, 3}), 0.0f));
}

TEST(Bound, RadiusAndDistances) {
    // The radius is measured from the origin, not from the box's centre: the farthest reach is 3
    // on x and 4 on y, which gives 5. The tolerance is 0.2 percent.
    EXPECT_NEAR(zanBound({-3, -1, 0}, {1, 4, 0}).Radius(), 5.0f, 5.0f * 0.002f);

    struct PointCase {
        zanVec3 p;
        float distance;
    };
    // This is a gap along one axis, not the straight-line distance: (10, 10, 10) is 6, 4 and 2
    // away on x, y and z, and the answer is 2. Points inside or on a face give 0.
    const PointCase points[] = {
        {{10, 10, 10}, 2}, {{2, 3, 4}, 0}, {{4, 4, 4}, 0}, {{0, 4, 5}, 1}, {{2.5f, 4, 1}, 2}};
    for (const PointCase &c : points) {
        EXPECT_FLOAT_EQ(box.DistanceToPoint(c.p), c.distance) << c.p.x << " " << c.p.y << " " << c.p.z;
    }

    struct PlaneCase {
        zanPlane plane;
        float distance;
        bool behind;
    };
    // A plane holds the points whose dot product with the normal equals d. The box spans z 3 to 8,
    // so z = 0 gives 3, z = 10 gives 8 - 10 = -2, and any plane that cuts or touches it gives 0.
    const PlaneCase planes[] = {
        {{0, 0, 1, 0}, 3, false},  // the box is above z = 0
        {{0, 0, 1, 10}, -2, true}, // below z = 10
        {{0, 0, 1, 5}, 0, false},  // cut
        {{0, 0, 1, 8}, 0, false},  // touching: not strictly behind
        {{1, 0, 0, -1}, 2, false},
    };
    for (const PlaneCase &c : planes) {
        EXPECT_FLOAT_EQ(box.DistanceToPlane(c.plane), c.distance) << c.plane.d;
        EXPECT_EQ(box.BehindPlane(c.plane), c.behind) << c.plane.d;
    }
}

TEST(Bound, PlanesAndCornersInTheirFixedOrder) {
    zanPlane planes[6];
    box.ToPlanes(planes);
    // The order is +z, -z, +y, -y, +x, -x with normals pointing outwards. A negative normal flips
    // the sign of d, so the face at z = 3 is (0, 0, -1, -3).
    const float expected[6][4] = {{0, 0, 1, 8},   {0, 0, -1, -3}, {0, 1, 0, 6},
                                  {0, -1, 0, -2}, {1, 0, 0, 4},   {-1, 0, 0, -1}};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(planes[i].a, expected[i][0]) << i;
        EXPECT_EQ(planes[i].b, expected[i][1]) << i;
        EXPECT_EQ(planes[i].c, expected[i][2]) << i;
        EXPECT_EQ(planes[i].d, expected[i][3]) << i;
    }

    // The four corners at min y come first, then the same four at max y, so corner i + 4 lies
    // straight across from corner i.
    const zanVec3 corners[8] = {{4, 2, 3}, {4, 2, 8}, {1, 2, 8}, {1, 2, 3},
                                {4, 6, 3}, {4, 6, 8}, {1, 6, 8}, {1, 6, 3}};
    zanVec3 vectors[8];
    float points[24];
    box.ToVectors(vectors);
    box.ToPoints(points);
    for (int i = 0; i < 8; i++) {
        EXPECT_TRUE(VecNear(vectors[i], corners[i], 0.0f)) << i;
        // ToPoints writes the same corners as packed floats, three to a corner.
        EXPECT_TRUE(VecNear(zanVec3(points[3 * i], points[3 * i + 1], points[3 * i + 2]), corners[i], 0.0f))
            << i;
    }
}

TEST(Bound, LineIntersectSeparatesOnAnyAxis) {
    struct Case {
        zanVec3 start, end;
        bool overlap;
    };
    // In the last case the extents overlap on every axis, x 3 to 6 with 1 to 4 and y 5 to 8 with 2
    // to 6. The segment still misses, because x + y is 11 along it and at most 10 in the box.
    const Case cases[] = {
        {{0, 3, 4}, {10, 3, 4}, true},   // straight through
        {{2, 3, 4}, {3, 4, 5}, true},    // wholly inside
        {{5, 3, 5}, {6, 3, 5}, false},   // beyond the max-x face
        {{4, 6, 8}, {9, 9, 9}, true},    // touching a corner counts
        {{0, 0, 0}, {0, 10, 10}, false}, // beside the box
        {{0, 7, 5}, {5, 1, 5}, true},    // diagonal across a corner region
        {{3, 8, 5}, {6, 5, 5}, false},   // cuts past a corner: only a cross-product axis separates
    };
    for (const Case &c : cases) {
        EXPECT_EQ(box.LineIntersect(c.start, c.end), c.overlap)
            << c.start.x << "," << c.start.y << "," << c.start.z << " -> " << c.end.x << "," << c.end.y << ","
            << c.end.z;
    }
}

TEST(Bound, IntersectFindsTheEntryFraction) {
    struct Case {
        zanVec3 start, end;
        bool hit;
        float fraction;
    };
    // The fraction is the distance to the entry face over the segment's length on that axis. From
    // x = 5 to 6 the entry face is x = 1, so (1 - 5) / 1 = -4 is still a hit; a caller that wants
    // only hits ahead must check the sign. Past the end is a miss: 1 / 0.5 = 2.
    const Case cases[] = {
        {{0, 3, 4}, {10, 3, 4}, true, 0.1f},    {{2, 3, 4}, {10, 3, 4}, true, 0.0f}, // starts inside
        {{4, 3, 4}, {10, 3, 4}, true, 0.0f},                                         // starts on a face
        {{5, 3, 5}, {6, 3, 5}, true, -4.0f},  // beyond the face, moving away: a negative fraction
        {{10, 3, 4}, {0, 3, 4}, true, 0.6f},  // from the max side
        {{2, 3, 0}, {2, 3, 10}, true, 0.3f},  // along z
        {{2, 0, 4}, {2, 10, 4}, true, 0.2f},  // along y
        {{0, 0, 0}, {0, 0, 10}, false, 0.3f}, // misses; the last axis tried leaves its fraction
        {{0, 3, 4}, {0.5f, 3, 4}, false, 2.0f},
    };
    for (const Case &c : cases) {
        // The odd start value shows that the fraction is written on a miss as well.
        float fraction = 99.0f;
        EXPECT_EQ(box.Intersect(c.start, c.end, fraction), c.hit)
            << c.start.x << "," << c.start.y << "," << c.start.z << " -> " << c.end.x << "," << c.end.y << ","
            << c.end.z;
        EXPECT_NEAR(fraction, c.fraction, 1e-6f) << c.start.x << "," << c.start.y << "," << c.start.z
                                                 << " -> " << c.end.x << "," << c.end.y << "," << c.end.z;
    }
}

TEST(Bound, RayIntersectTakesTheFarthestNearFace) {
    struct Case {
        zanVec3 start, dir;
        bool hit;
        float fraction;
    };
    // A ray has no end, so fractions above 1 still hit. From (0, 0, 4) along (1, 1, 0) the x face
    // is reached at 1 and the y face at 2; the larger one counts, and the point (2, 2, 4) is in
    // the box. With y motion 0.1 that face is reached at 20, where x is far beyond 4.
    const Case cases[] = {
        {{0, 3, 4}, {1, 0, 0}, true, 1.0f},      {{0, 3, 4}, {2, 0, 0}, true, 0.5f}, // in units of dir
        {{2, 3, 4}, {1, 0, 0}, true, 0.0f},                                          // inside
        {{0, 0, 4}, {1, 1, 0}, true, 2.0f},      // y face is farther than x face
        {{0, 3, 4}, {-1, 0, 0}, true, -1.0f},    // box behind the start
        {{0, 3, 4}, {0, 1, 0}, false, 0.0f},     // outside on x, no motion on x
        {{0, 0, 4}, {1, 0.1f, 0}, false, 20.0f}, // reaches the y face beyond the x extent
    };
    for (const Case &c : cases) {
        float fraction = 99.0f;
        EXPECT_EQ(box.RayIntersect(c.start, c.dir, fraction), c.hit)
            << c.start.x << "," << c.start.y << "," << c.start.z << " dir " << c.dir.x << "," << c.dir.y
            << "," << c.dir.z;
        EXPECT_NEAR(fraction, c.fraction, 1e-5f) << c.start.x << "," << c.start.y << "," << c.start.z
                                                 << " dir " << c.dir.x << "," << c.dir.y << "," << c.dir.z;
    }
}
