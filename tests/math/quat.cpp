#include "math/quat.h"

#include "math/matrix.h"
#include "mathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {
constexpr float pi = zanMath::pi;

zanQuat Components(float x, float y, float z, float w) {
    zanQuat q;
    q.x = x;
    q.y = y;
    q.z = z;
    q.w = w;
    return q;
}

float Length(const zanQuat &q) {
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}
} // namespace

TEST(Quat, ConstructorsTakeAngleAndAxis) {
    EXPECT_TRUE(QuatNear(zanQuat(), Components(0, 0, 0, 1), 0.0f));
    EXPECT_TRUE(QuatNear(zanQuat::identity, Components(0, 0, 0, 1), 0.0f));
    // Four floats are an angle and an axis, not the components.
    EXPECT_TRUE(QuatNear(zanQuat(pi, 0, 0, 1), Components(0, 0, 1, std::cos(pi / 2)), 1e-7f));
    // The axis is not normalised.
    EXPECT_TRUE(QuatNear(zanQuat(pi / 2, zanVec3(0, 2, 0)),
                         Components(0, 2 * std::sin(pi / 4), 0, std::cos(pi / 4)), 1e-6f));
    EXPECT_TRUE(
        QuatNear(zanQuat(0.3f, -0.7f, 1.1f), Components(-0.05754f, -0.36242f, 0.44180f, 0.81863f), 1e-4f));
    EXPECT_TRUE(QuatNear(zanQuat(0.0f, 0.0f, 0.0f), zanQuat::identity, 0.0f));
}

TEST(Quat, ProductRotatesByTheRightFactorFirst) {
    const zanQuat quarterZ(pi / 2, zanVec3::vecUp);
    const zanQuat quarterX(pi / 2, zanVec3::vecRight);
    // v * (p * q): first q turns X to -Y, then p turns -Y to +Z (each by minus its angle).
    const zanVec3 v = zanVec3::vecRight * (quarterX * quarterZ);
    EXPECT_TRUE(VecNear(v, (zanVec3::vecRight * quarterZ) * quarterX, 1e-6f));
    EXPECT_TRUE(VecNear(v, zanVec3(0, 0, 1), 1e-6f));

    std::mt19937 engine(21);
    for (int i = 0; i < 50; i++) {
        const zanQuat p = RandomUnitQuat(engine);
        const zanQuat q = RandomUnitQuat(engine);
        const zanVec3 u(0.5f, -1.0f, 2.0f);
        EXPECT_TRUE(VecNear(u * (p * q), (u * q) * p, 1e-5f)) << i;
    }
}

TEST(Quat, QuatTimesVectorUndoesVectorTimesQuat) {
    std::mt19937 engine(4);
    for (int i = 0; i < 50; i++) {
        const zanQuat q = RandomUnitQuat(engine);
        const zanVec3 v(3.0f, -1.0f, 0.5f);
        EXPECT_TRUE(VecNear(q * (v * q), v, 1e-5f)) << i;
        EXPECT_TRUE(VecNear((q * v) * q, v, 1e-5f)) << i;
    }
    // Hamilton q v q*: zanQuat(angle, axis) * v turns by +angle.
    EXPECT_TRUE(VecNear(zanQuat(pi / 2, zanVec3::vecUp) * zanVec3::vecRight, zanVec3(0, 1, 0), 1e-6f));
}

TEST(Quat, InverseIsTheSameRotation) {
    const zanQuat q(1.2f, zanVec3(0, 0.6f, 0.8f));
    const zanQuat n = q.Inverse();
    EXPECT_TRUE(QuatNear(n, Components(-q.x, -q.y, -q.z, -q.w), 0.0f));
    const zanVec3 v(1, 2, 3);
    EXPECT_TRUE(VecNear(v * n, v * q, 1e-6f));
}

TEST(Quat, NormalizeUsesTheFastInverseSquareRoot) {
    zanQuat q = Components(0, 3, 0, 4);
    zanQuat &same = q.Normalize();
    EXPECT_EQ(&same, &q);
    EXPECT_NEAR(Length(q), 1.0f, 0.002f);
    EXPECT_NEAR(q.y / q.w, 0.75f, 1e-6f);
}

TEST(Quat, SlerpEndsAndMiddles) {
    const zanQuat from = zanQuat::identity;
    struct Case {
        float angle; // between the two, about Z
        float t;
        float tolerance;
    };
    const Case cases[] = {
        {0.5f, 0.0f, 1e-6f},  {0.5f, 1.0f, 1e-6f}, {0.5f, 0.5f, 1e-4f}, // linear branch, below 45 degrees
        {2.0f, 0.0f, 5e-3f},  {2.0f, 1.0f, 5e-3f}, {2.0f, 0.5f, 5e-3f}, // spherical branch
        {2.0f, 0.25f, 5e-3f},
    };
    for (const Case &c : cases) {
        const zanQuat to(c.angle, zanVec3::vecUp);
        const zanQuat expected(c.angle * c.t, zanVec3::vecUp);
        EXPECT_TRUE(QuatNear(from.Slerp(to, c.t), expected, c.tolerance)) << c.angle << " " << c.t;
    }
    // The far side of the sphere is taken the short way.
    const zanQuat to(2.0f, zanVec3::vecUp);
    EXPECT_TRUE(SameRotation(from.Slerp(to.Inverse(), 0.5f), zanQuat(1.0f, zanVec3::vecUp), 5e-3f));
    // A quaternion and its negation: d = -1 flips to 1, and the straight blend returns the first.
    const zanQuat q(0.7f, zanVec3(0, 0.6f, 0.8f));
    for (float t : {0.0f, 0.3f, 1.0f}) {
        EXPECT_TRUE(QuatNear(q.Slerp(q.Inverse(), t), q, 1e-6f)) << t;
    }
}
