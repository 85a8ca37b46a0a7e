/*
 * Pins down the conventions and the precision of zanVec3 with GoogleTest cases. Tolerances carry
 * meaning here: 0.0f demands exact components, about 1e-6 allows ordinary float rounding, and 1e-3
 * or 2e-3 leaves room for the fast inverse square root. The axis tests come first and fix the
 * frame that the yaw, pitch and quaternion tests then rely on. Random directions come from locally
 * seeded engines, so a failing index can be reproduced, and no test needs another to run before
 * it.
 */
#include "math/vector.h"

#include "math/matrix.h"
#include "math/quat.h"
#include "math/random.h"
#include "mathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {
constexpr float pi = zanMath::pi;
constexpr float fastTolerance = 0.002f; // relative error of the fast inverse square root

// Sets the four components directly, so a test can state a quaternion without going through the
// angle and axis constructor it may be checking.
zanQuat Components(float x, float y, float z, float w) {
    zanQuat q;
    q.x = x;
    q.y = y;
    q.z = z;
    q.w = w;
    return q;
}
} // namespace

TEST(Vector, FrameIsRightHandedWithZUp) {
    // With right as X, forward as Y and up as Z, cyclic products must give the next axis; a
    // left-handed Cross would flip the sign.
    EXPECT_TRUE(VecNear(zanVec3::vecRight.Cross(zanVec3::vecForward), zanVec3::vecUp, 0.0f));
    EXPECT_TRUE(VecNear(zanVec3::vecForward.Cross(zanVec3::vecUp), zanVec3::vecRight, 0.0f));
    EXPECT_TRUE(VecNear(zanVec3(1, 2, 3).Cross(zanVec3(4, 5, 6)), zanVec3(-3, 6, -3), 0.0f));
    EXPECT_EQ(zanVec3(1, 2, 3).Dot(zanVec3(4, -5, 6)), 12.0f);
}

TEST(Vector, ComponentArithmeticAndIndexing) {
    zanVec3 v(1, 2, 3);
    EXPECT_TRUE(VecNear(v + zanVec3(1, 1, 1), zanVec3(2, 3, 4), 0.0f));
    EXPECT_TRUE(VecNear(v * zanVec3(2, 3, 4), zanVec3(2, 6, 12), 0.0f));
    EXPECT_TRUE(VecNear(v / zanVec3(2, 4, 6), zanVec3(0.5f, 0.5f, 0.5f), 0.0f));
    EXPECT_TRUE(VecNear(v / 2.0f, zanVec3(0.5f, 1.0f, 1.5f), 0.0f));
    EXPECT_TRUE(VecNear(-v, zanVec3(-1, -2, -3), 0.0f));
    // Writing through the index must reach the named member, so operator[] has to hand out a
    // reference to the component and not a copy.
    v[1] = 7.0f;
    EXPECT_EQ(v.y, 7.0f);
    EXPECT_EQ(v[2], 3.0f);
    v.Clear();
    EXPECT_TRUE(VecNear(v, zanVec3::vecZero, 0.0f));
}

TEST(Vector, FastLengthsAndNormalize) {
    // Unit returns the length. The error of the fast root is relative, so the allowance is scaled
    // by the expected 5. DistanceSq below needs no root and must be exact: 3 * 3 + 4 * 4 = 25.
    EXPECT_NEAR(zanVec3(3, 4, 0).Unit(), 5.0f, 5.0f * fastTolerance);
    EXPECT_NEAR(zanVec3(1, 1, 1).Distance(zanVec3(4, 5, 1)), 5.0f, 5.0f * fastTolerance);
    EXPECT_EQ(zanVec3(1, 1, 1).DistanceSq(zanVec3(4, 5, 1)), 25.0f);

    zanVec3 v(0, 30, 40);
    // Normalize works in place and returns the vector itself, which allows chaining. Here the
    // length is 50, so 30 and 40 become 0.6 and 0.8.
    zanVec3 &same = v.Normalize();
    EXPECT_EQ(&same, &v);
    EXPECT_TRUE(VecNear(v, zanVec3(0, 0.6f, 0.8f), fastTolerance));

    // A zero vector has no direction; it must stay zero instead of turning into NaN. The test also
    // relies on default construction giving zeros.
    zanVec3 zero;
    zero.Normalize();
    EXPECT_TRUE(VecNear(zero, zanVec3::vecZero, 0.0f));
    EXPECT_EQ(zero.Unit(), 0.0f);
}

TEST(Vector, YawIsMeasuredFromForwardTowardRight) {
    struct Case {
        zanVec3 v;
        float yaw;
    };
    // Yaw behaves like atan2(x, y): (1, 1, 0) gives pi / 4 and left is negative. Straight back
    // gives +pi, not -pi, and a vector with no horizontal part gives 0.
    const Case cases[] = {
        {{0, 1, 0}, 0.0f},   {{1, 0, 0}, pi / 2}, {{-1, 0, 0}, -pi / 2}, {{0, -1, 0}, pi},
        {{1, 1, 0}, pi / 4}, {{0, 0, 5}, 0.0f},   {{0, 0, 0}, 0.0f},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(c.v.ToYaw(), c.yaw, 1e-6f) << c.v.x << " " << c.v.y << " " << c.v.z;
    }
    // The forward direction of yaw a is (sin a, cos a).
    for (float a : {-2.5f, -1.0f, 0.3f, 1.2f, 3.0f}) {
        zanVec3 forward;
        // Null pointers mark axes the caller does not want. The angles lie strictly between -pi
        // and pi, so ToYaw can return them without wrapping.
        zanVec3::ToAxis(&forward, nullptr, nullptr, a, 0.0f, 0.0f);
        EXPECT_TRUE(VecNear(forward, zanVec3(std::sin(a), std::cos(a), 0.0f), 1e-6f)) << a;
        EXPECT_NEAR(forward.ToYaw(), a, 1e-5f) << a;
    }
}

TEST(Vector, PitchIsTheElevation) {
    struct Case {
        zanVec3 v;
        float pitch;
        float tolerance;
    };
    // Elevation is positive upward, and the zero vector answers the same as straight down. At 45
    // degrees a 0.2% error in the horizontal length moves the angle by about 0.001, hence the
    // wider tolerance; with z at 0 that error has no effect.
    const Case cases[] = {
        {{0, 0, 0}, -pi / 2, 1e-6f},  {{0, 0, 5}, pi / 2, 1e-6f},
        {{0, 0, -5}, -pi / 2, 1e-6f}, {{1, 0, 1}, pi / 4, 1e-3f}, // the horizontal length is the fast one
        {{0, 3, -3}, -pi / 4, 1e-3f}, {{0, 7, 0}, 0.0f, 1e-6f},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(c.v.ToPitch(), c.pitch, c.tolerance) << c.v.x << " " << c.v.y << " " << c.v.z;
    }
}

TEST(Vector, ToAxisGivesAnOrthonormalViewFrame) {
    zanVec3 forward, up, right;
    zanVec3::ToAxis(&forward, &up, &right, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(VecNear(forward, zanVec3::vecForward, 0.0f));
    EXPECT_TRUE(VecNear(up, zanVec3::vecUp, 0.0f));
    EXPECT_TRUE(VecNear(right, zanVec3::vecRight, 0.0f));

    // View pitch is positive downward.
    zanVec3::ToAxis(&forward, nullptr, nullptr, 0.0f, pi / 2, 0.0f);
    EXPECT_TRUE(VecNear(forward, zanVec3(0, 0, -1), 1e-6f));

    // Three zero dot products would also accept a mirrored frame; the cross product check at the
    // end of the loop fixes the handedness.
    const float angles[][3] = {{0.3f, -0.4f, 0.2f}, {2.0f, 1.0f, -1.5f}, {-3.0f, 0.1f, 0.7f}};
    for (const auto &a : angles) {
        zanVec3::ToAxis(&forward, &up, &right, a[0], a[1], a[2]);
        EXPECT_NEAR(forward.Dot(up), 0.0f, 1e-6f);
        EXPECT_NEAR(forward.Dot(right), 0.0f, 1e-6f);
        EXPECT_NEAR(up.Dot(right), 0.0f, 1e-6f);
        EXPECT_TRUE(VecNear(forward.Cross(up), right, 1e-6f));
    }
}

TEST(Vector, ClampShortensOnlyLongVectors) {
    // The length is 50, so clamping to 10 scales by 0.2 and returns true. A vector of length
    // exactly 10 counts as short enough and returns false.
    zanVec3 longer(30, 40, 0);
    EXPECT_TRUE(longer.Clamp(10));
    EXPECT_TRUE(VecNear(longer, zanVec3(6, 8, 0), 1e-6f));
    zanVec3 shorter(3, 4, 0);
    EXPECT_FALSE(shorter.Clamp(10));
    EXPECT_TRUE(VecNear(shorter, zanVec3(3, 4, 0), 0.0f));
    zanVec3 exact(6, 8, 0);
    EXPECT_FALSE(exact.Clamp(10));
}

TEST(Vector, LerpProjectReflect) {
    // Constness picks the overload: on a const vector Lerp returns the blend and leaves the vector
    // alone, on a mutable one it overwrites the vector itself.
    const zanVec3 a(0, 0, 0);
    EXPECT_TRUE(VecNear(a.Lerp(zanVec3(10, 20, 30), 0.25f), zanVec3(2.5f, 5, 7.5f), 0.0f));
    zanVec3 b(0, 0, 0);
    b.Lerp(zanVec3(10, 20, 30), 0.5f);
    EXPECT_TRUE(VecNear(b, zanVec3(5, 10, 15), 0.0f));

    // The dot product with the normal is -1. Project takes that part out once, giving (1, 0, 0);
    // Reflect takes it out twice, giving (1, 1, 0).
    zanVec3 wall(1, -1, 0);
    wall.Project(zanVec3(0, 1, 0), 1.0f);
    EXPECT_TRUE(VecNear(wall, zanVec3(1, 0, 0), 0.0f));
    zanVec3 bounce(1, -1, 0);
    bounce.Reflect(zanVec3(0, 1, 0), 1.0f);
    EXPECT_TRUE(VecNear(bounce, zanVec3(1, 1, 0), 0.0f));
}

TEST(Vector, BezierCurvesRunFromStartToEnd) {
    const zanVec3 start(0, 0, 0);
    const zanVec3 end(10, 0, 0);
    const zanVec3 c1(0, 10, 0);
    const zanVec3 c2(10, 10, 0);
    struct Case {
        float t;
        zanVec3 three;
        zanVec3 four;
    };
    // CubicCurve blends three points and QuadraticCurve four. At t = 0.5 the weights are 1/4, 1/2,
    // 1/4, giving (2.5, 5, 0), and 1/8, 3/8, 3/8, 1/8, giving (5, 7.5, 0).
    const Case cases[] = {
        {0.0f, {0, 0, 0}, {0, 0, 0}},
        {1.0f, {10, 0, 0}, {10, 0, 0}},
        {0.5f, {2.5f, 5, 0}, {5, 7.5f, 0}},
    };
    for (const Case &c : cases) {
        // The curve functions overwrite the vector they start from, so a fresh copy of start is
        // needed for both.
        zanVec3 three = start;
        three.CubicCurve(end, c.t, c1);
        EXPECT_TRUE(VecNear(three, c.three, 1e-5f)) << c.t;
        zanVec3 four = start;
        four.QuadraticCurve(end, c.t, c1, c2);
        EXPECT_TRUE(VecNear(four, c.four, 1e-5f)) << c.t;
    }
}

TEST(Vector, RandomizeBlendsTowardAUnitDirectionFromThreeDraws) {
    // Replays by hand the draws Randomize should make, in x, y, z order, and keeps the value after
    // them. Reseeding with the same number then rewinds the shared generator for the real call.
    zanRand::SetSeed(5);
    zanVec3 expected;
    expected.x = zanRand::CFloat();
    expected.y = zanRand::CFloat();
    expected.z = zanRand::CFloat();
    expected.Normalize();
    const int next = zanRand::Int();

    zanRand::SetSeed(5);
    zanVec3 v(4, 5, 6);
    v.Randomize(1.0f);
    EXPECT_TRUE(VecNear(v, expected, 1e-6f));
    EXPECT_EQ(zanRand::Int(), next); // exactly three draws

    zanVec3 still(4, 5, 6);
    still.Randomize(0.0f);
    EXPECT_TRUE(VecNear(still, zanVec3(4, 5, 6), 0.0f));
}

TEST(Vector, RotationByQuaternionTurnsByMinusItsAngle) {
    // Half of a quarter turn goes into the sine and cosine. The usual right-handed quarter turn
    // about Z would send (1, 2, 3) to (-2, 1, 3); here it gives (2, -1, 3), the opposite sense.
    const zanQuat quarterZ = Components(0, 0, std::sin(pi / 4), std::cos(pi / 4));
    EXPECT_TRUE(VecNear(zanVec3(1, 2, 3) * quarterZ, zanVec3(2, -1, 3), 1e-5f));
    EXPECT_TRUE(VecNear(zanVec3::vecRight * zanQuat(pi / 2, zanVec3::vecUp), zanVec3(0, -1, 0), 1e-6f));
    EXPECT_TRUE(VecNear(zanVec3::vecForward * zanQuat(pi / 2, zanVec3::vecRight), zanVec3(0, 0, -1), 1e-6f));

    // *= reads every component before writing any.
    zanVec3 v(1, 2, 3);
    v *= quarterZ;
    EXPECT_TRUE(VecNear(v, zanVec3(1, 2, 3) * quarterZ, 0.0f));
}

TEST(Vector, ToQuatTurnsTheTargetOntoThisDirection) {
    // The argument is the direction being turned and the object is where it ends up. Y to Z is a
    // positive quarter turn about X, so x is negative under the minus-angle convention.
    const zanQuat q = zanVec3(0, 0, 1).ToQuat(zanVec3(0, 1, 0));
    EXPECT_TRUE(QuatNear(q, Components(-0.70710678f, 0, 0, 0.70710678f), 1e-3f));
    EXPECT_TRUE(VecNear(zanVec3(0, 1, 0) * q, zanVec3(0, 0, 1), 1e-3f));

    std::mt19937 engine(5);
    for (int i = 0; i < 100; i++) {
        const zanVec3 dir = RandomUnitVec(engine);
        // The forward axis of dir.ToQuat() points along dir; the length of dir does not matter.
        EXPECT_TRUE(VecNear(zanVec3::vecForward * (dir * 3.0f).ToQuat(), dir, 2e-3f)) << i;
    }
    EXPECT_TRUE(QuatNear(zanVec3(0, 0, 0).ToQuat(), zanQuat::identity, 0.0f));
    EXPECT_TRUE(QuatNear(zanVec3(0, 5, 0).ToQuat(), zanQuat::identity, 1e-6f));
}

// Exactly opposite directions have no axis from the cross product; the result must still be a
// rotation (a half turn), not the zero quaternion that collapses a model to a point.
TEST(Vector, ToQuatOfOppositeDirectionsIsAHalfTurn) {
    struct Case {
        zanVec3 from;
        zanVec3 to;
    };
    const Case cases[] = {
        {{0, -1, 0}, {0, 1, 0}}, // facing straight back
        {{0, -2, 0}, {0, 1, 0}},
        {{0, 0, -1}, {0, 0, 1}}, // vertical target
        {{-1, 0, 0}, {1, 0, 0}},
    };
    for (const Case &c : cases) {
        const zanQuat q = c.from.ToQuat(c.to);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
        // Normalized with std::sqrt and not with Normalize, whose fast root would be too coarse
        // for the 1e-6 comparison below.
        zanVec3 expected = c.from;
        expected *= 1.0f / std::sqrt(expected.UnitSq());
        EXPECT_TRUE(VecNear(c.to * q, expected * std::sqrt(c.to.UnitSq()), 1e-6f));
        // A determinant of 1 means a proper rotation; a point reflection would give -1 and a
        // collapsed matrix 0.
        EXPECT_NEAR(Determinant3(zanMatrix(q)), 1.0f, 1e-6f);
    }
    // Facing back keeps the object upright: a turn about the up axis.
    EXPECT_TRUE(VecNear(zanVec3::vecUp * zanVec3(0, -1, 0).ToQuat(), zanVec3::vecUp, 1e-6f));
}

TEST(Vector, GetRotationMatrixTurnsUpOntoTheDirection) {
    std::mt19937 engine(9);
    zanVec3 directions[64] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}};
    // Starts at 6 to keep the axis directions listed above, which include the two vertical ones.
    for (int i = 6; i < 64; i++) {
        directions[i] = RandomUnitVec(engine);
    }
    for (const zanVec3 &v : directions) {
        const zanMatrix m = v.GetRotationMatrix();
        EXPECT_TRUE(VecNear(TransformPoint(zanVec3::vecUp, m), v, 2e-3f)) << v.x << " " << v.y << " " << v.z;
        EXPECT_NEAR(Determinant3(m), 1.0f, 1e-5f) << v.x << " " << v.y << " " << v.z;
    }
    EXPECT_TRUE(MatrixNear(zanVec3(0, 0, 1).GetRotationMatrix(), zanMatrix(), 0.0f));
    // Straight down: a half turn about X, not the point reflection diag(-1, -1, -1).
    zanMatrix halfTurnX;
    // Elements 5 and 10 are the Y and Z diagonal entries of the 4x4 matrix. Negating two axes
    // keeps the determinant at +1.
    halfTurnX[5] = -1.0f;
    halfTurnX[10] = -1.0f;
    EXPECT_TRUE(MatrixNear(zanVec3(0, 0, -1).GetRotationMatrix(), halfTurnX, 0.0f));
}
