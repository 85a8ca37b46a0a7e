/*
 * Checks planes stored as a normal (a, b, c) and a distance d, where a point p lies on the plane
 * when normal * p equals d. The constructors come first, then the queries built on the signed
 * distance normal * p - d, which is positive on the side the normal points to. The remaining tests
 * turn a normal into an axis index, a yaw or a quaternion, and clip a segment that crosses from
 * front to back.
 */
#include "math/plane.h"

#include "mathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {
constexpr float pi = zanMath::pi;
}

TEST(Plane, Constructors) {
    const zanPlane raw(1, 2, 3, 4);
    EXPECT_EQ(raw.a, 1.0f);
    EXPECT_EQ(raw.d, 4.0f);
    EXPECT_TRUE(VecNear(raw.Normal(), zanVec3(1, 2, 3), 0.0f));

    // (normal, point): the normal is kept as given.
    const zanPlane floor(zanVec3(0, 0, 2), zanVec3(5, 5, 3));
    EXPECT_TRUE(VecNear(floor.Normal(), zanVec3(0, 0, 2), 0.0f));
    EXPECT_EQ(floor.d, 6.0f);

    // Three points: normal (p2 - p1) x (p3 - p2), unit length.
    const zanPlane up(zanVec3(0, 0, 5), zanVec3(2, 0, 5), zanVec3(2, 3, 5));
    EXPECT_TRUE(VecNear(up.Normal(), zanVec3(0, 0, 1), 1e-7f));
    EXPECT_FLOAT_EQ(up.d, 5.0f);
    const zanPlane slope(zanVec3(0, 0, 0), zanVec3(0, 1, 1), zanVec3(1, 1, 1));
    EXPECT_TRUE(VecNear(slope.Normal(), zanVec3(0, 0.70710678f, -0.70710678f), 1e-6f));
    // Collinear points leave a zero normal rather than NaN.
    const zanPlane degenerate(zanVec3(0, 0, 0), zanVec3(1, 1, 1), zanVec3(2, 2, 2));
    EXPECT_TRUE(VecNear(degenerate.Normal(), zanVec3(0, 0, 0), 0.0f));

    zanPlane writable;
    // The non-const Normal() refers to a, b and c in place, so writing through it changes the
    // plane.
    writable.Normal() = zanVec3(0, 1, 0);
    EXPECT_EQ(writable.b, 1.0f);
}

TEST(Plane, SignedDistanceIsPositiveInFront) {
    const zanPlane p(zanVec3(0, 0, 1), zanVec3(0, 0, 2));
    struct Case {
        zanVec3 point;
        float distance;
        int side;
    };
    // The last point is the next float above 2, higher by 2^-22, so a tolerance in either function
    // would make it fail.
    const Case cases[] = {
        {{0, 0, 3}, 1.0f, PSIDE_FRONT},
        {{7, -4, 2}, 0.0f, PSIDE_ON}, // exactly on: no epsilon
        {{0, 0, 1}, -1.0f, PSIDE_BACK},
        {{0, 0, 2.0000002f}, 2.3841858e-07f, PSIDE_FRONT},
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(p.Distance(c.point), c.distance);
        EXPECT_EQ(p.PointOnSide(c.point), c.side) << c.point.z;
    }
    // Dot uses the normal alone. Distance would subtract d = 2 and give 1 for the same point, and
    // the 100 in the next line is ignored too.
    EXPECT_EQ(p.Dot(zanVec3(1, 2, 3)), 3.0f);
    EXPECT_EQ(p.Dot(zanPlane(0, 2, 4, 100)), 4.0f);
}

TEST(Plane, BestAxisYawAndFacing) {
    struct Axis {
        zanPlane plane;
        int axis;
    };
    // The result is the index of the component with the largest magnitude. Ties go to the lower
    // index, so (0, 1, 1) gives 1, and a zero normal gives 0.
    const Axis axes[] = {{{1, 0, 0, 0}, 0}, {{0, -1, 0, 0}, 1}, {{0, 0.5f, -0.7f, 0}, 2}, {{1, 1, 0, 0}, 0},
                         {{0, 1, 1, 0}, 1}, {{1, 0, 1, 0}, 0},  {{0, 0, 0, 0}, 0}};
    for (const Axis &c : axes) {
        EXPECT_EQ(c.plane.BestAxis(), c.axis) << c.plane.a << " " << c.plane.b << " " << c.plane.c;
    }

    // Yaw runs from forward toward right, and a vertical normal, which has no heading, gives 0.
    EXPECT_NEAR(zanPlane(1, 0, 0, 0).ToYaw(), pi / 2, 1e-6f);
    EXPECT_NEAR(zanPlane(0, 1, 0, 0).ToYaw(), 0.0f, 1e-6f);
    EXPECT_EQ(zanPlane(0, 0, 1, 0).ToYaw(), 0.0f);

    // A wall facing -Y faces a viewer looking along +Y (yaw 0).
    const zanPlane wall(0, -1, 0, 0);
    EXPECT_TRUE(wall.IsFacing(0.0f));
    EXPECT_FALSE(wall.IsFacing(pi));
    // Yaw -pi/2 looks along -X, straight against a normal of +X.
    EXPECT_TRUE(zanPlane(1, 0, 0, 0).IsFacing(-pi / 2));
}

TEST(Plane, ToQuatTurnsUpOntoTheNormal) {
    std::mt19937 engine(13);
    zanVec3 normals[40] = {{0, 0, 1},  {0, 0, -1},      {1, 0, 0},       {0, 1, 0},
                           {0, -1, 0}, {0.6f, 0, 0.8f}, {0, 0.6f, -0.8f}};
    // Starts after the seven fixed normals. Adding another one means raising this index, or it is
    // overwritten.
    for (int i = 7; i < 40; i++) {
        normals[i] = RandomUnitVec(engine);
    }
    for (const zanVec3 &n : normals) {
        const zanQuat q = zanPlane(n.x, n.y, n.z, 3.0f).ToQuat();
        EXPECT_TRUE(VecNear(zanVec3::vecUp * q, n, 2e-3f)) << n.x << " " << n.y << " " << n.z;
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    }
    // A ceiling gets a half turn about X, not the floor's identity.
    const zanQuat ceiling = zanPlane(0, 0, -1, 0).ToQuat();
    // Every horizontal axis would turn up to down, so this fixes the choice to X.
    EXPECT_TRUE(QuatNear(ceiling, zanQuat(pi, zanVec3::vecRight), 1e-6f));
    EXPECT_TRUE(QuatNear(zanPlane(0, 0, 1, 0).ToQuat(), zanQuat::identity, 0.0f));
}

TEST(Plane, IntersectFromFrontToBack) {
    const zanPlane floor(0, 0, 1, 10);
    struct Case {
        zanVec3 start, end;
        float offset;
        bool wholly;
        bool hit;
        float fraction;
    };
    // The fraction is the start distance over the total change: from 20 to 0 across height 10 it
    // is 10 / 20 = 0.5, and with the plane raised to 15 it is 5 / 20 = 0.25. The wholly flag makes
    // a segment entirely behind count as a hit at 0. Every miss reports 1.
    const Case cases[] = {
        {{0, 0, 20}, {0, 0, 0}, 0, false, true, 0.5f},
        {{0, 0, 10}, {0, 0, 0}, 0, false, true, 0.0f},  // start on the plane
        {{0, 0, 20}, {0, 0, 10}, 0, false, true, 1.0f}, // end on the plane
        {{0, 0, 5}, {0, 0, 0}, 0, true, true, 0.0f},    // wholly behind
        {{0, 0, 5}, {0, 0, 0}, 0, false, false, 1.0f},
        {{0, 0, 0}, {0, 0, 20}, 0, false, false, 1.0f}, // back to front
        {{0, 0, 30}, {0, 0, 20}, 0, false, false, 1.0f},
        {{0, 0, 20}, {0, 0, 20}, 0, false, false, 1.0f},
        {{0, 0, 20}, {0, 0, 0}, 5, false, true, 0.25f}, // plane moved up to 15
        {{0, 0, 10}, {0, 0, 10}, 0, true, true, 0.0f},  // lying on the plane counts as behind
    };
    for (const Case &c : cases) {
        // The -7 lies outside 0 to 1 and proves that the fraction is written on a miss as well.
        float fraction = -7.0f;
        EXPECT_EQ(floor.Intersect(c.start, c.end, fraction, c.offset, c.wholly), c.hit)
            << c.start.z << " -> " << c.end.z << " offset " << c.offset;
        EXPECT_FLOAT_EQ(fraction, c.fraction) << c.start.z << " -> " << c.end.z << " offset " << c.offset;
    }
}
