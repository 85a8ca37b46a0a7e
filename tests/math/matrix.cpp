/*
 * Pins down the conventions of the matrix class: elements are stored row by row, points are row
 * vectors multiplied from the left, and translation sits in row 3. Each test builds matrices
 * through one constructor or operation and compares the result with hand-worked values, with a
 * product written out, or with another route to the same transform, often a quaternion.
 * Quaternions turn the opposite way from matrices of the same angle and multiply in reverse order,
 * so the mixed tests depend on those two rules. Random cases come from engines with fixed seeds,
 * and the loop index is printed so a failing case can be found again.
 */
#include "math/matrix.h"

#include "mathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {
constexpr float halfPi = zanMath::pi * 0.5f;

// Relies on a default matrix being the identity, so only row 3 has to be filled in.
zanMatrix Translation(float x, float y, float z) {
    zanMatrix m;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// Sets the fields one by one because the constructor with four floats takes an angle and an axis.
zanQuat Components(float x, float y, float z, float w) {
    zanQuat q;
    q.x = x;
    q.y = y;
    q.z = z;
    q.w = w;
    return q;
}
} // namespace

// The frame every other subsystem relies on: X right, Y forward, Z up, right-handed, row vectors.
TEST(Matrix, AxisRotationsTurnCounterClockwiseAboutTheirAxis) {
    struct Case {
        int axis;
        zanVec3 from;
        zanVec3 to;
    };
    const Case cases[] = {
        {2, {1, 0, 0}, {0, 1, 0}},                             // about up: right turns toward forward
        {2, {0, 1, 0}, {-1, 0, 0}}, {0, {0, 1, 0}, {0, 0, 1}}, // about right: forward turns up
        {1, {0, 0, 1}, {1, 0, 0}},                             // about forward: up turns right
        {3, {1, 2, 3}, {1, 2, 3}},                             // no such axis: identity
    };
    for (const Case &c : cases) {
        const zanMatrix byIndex(halfPi, c.axis);
        EXPECT_TRUE(VecNear(TransformPoint(c.from, byIndex), c.to, 1e-6f)) << "axis " << c.axis;
        // Axis 3 has no matching unit vector, and writing unitAxis[3] would run past its three
        // components.
        if (c.axis < 3) {
            zanVec3 unitAxis;
            unitAxis[c.axis] = 1.0f;
            EXPECT_TRUE(MatrixNear(zanMatrix(halfPi, unitAxis), byIndex, 1e-6f)) << "axis " << c.axis;
        }
    }
    // The angle of one radian must have no effect at all, hence the zero tolerance.
    EXPECT_TRUE(MatrixNear(zanMatrix(1.0f, 3), zanMatrix(), 0.0f));
}

TEST(Matrix, TranslationIsRowThreeAndTheLeftFactorAppliesFirst) {
    const zanMatrix turn(halfPi, 2);
    const zanMatrix move = Translation(10, 20, 30);
    EXPECT_TRUE(VecNear(TransformPoint(zanVec3(1, 2, 3), move), zanVec3(11, 22, 33), 0.0f));
    // Turn first, then move: (1, 0, 0) -> (0, 1, 0) -> (10, 21, 30).
    EXPECT_TRUE(VecNear(TransformPoint(zanVec3(1, 0, 0), turn * move), zanVec3(10, 21, 30), 1e-5f));
    // Move first, then turn: (11, 20, 30) -> (-20, 11, 30).
    EXPECT_TRUE(VecNear(TransformPoint(zanVec3(1, 0, 0), move * turn), zanVec3(-20, 11, 30), 1e-5f));
}

// The members against the row-vector product written out: the point takes row 3, the direction
// does not, and column 3 is read by neither.
TEST(Matrix, TransformPointAndDirectionAreTheRowVectorProduct) {
    // The rotation is the left factor, so it applies first and row 3 ends up as exactly (10, -20,
    // 30). The three writes below touch only column 3, at elements 3, 7 and 15, and must not
    // change either result.
    zanMatrix m = zanMatrix(0.4f, -1.0f, 2.0f) * Translation(10, -20, 30);
    m[3] = 7.0f;
    m[7] = -2.0f;
    m[15] = 3.0f;
    const zanVec3 p(1.5f, -2.0f, 0.25f);
    EXPECT_TRUE(VecNear(m.TransformPoint(p), TransformPoint(p, m), 0.0f));
    // Subtracting row 3 from the transformed point leaves p times the upper 3x3 part, which is
    // what a direction gets. The tolerance covers the rounding of adding and then removing the
    // offset.
    EXPECT_TRUE(VecNear(m.TransformDirection(p), TransformPoint(p, m) - zanVec3(10, -20, 30), 1e-5f));
    EXPECT_TRUE(VecNear(Translation(10, -20, 30).TransformDirection(p), p, 0.0f));
}

TEST(Matrix, QuaternionMatrixTurnsByMinusTheQuaternionAngle) {
    // The same angle about the same axis takes X to -Y through the quaternion and to +Y through
    // the matrix. Code that swaps one form for the other has to negate the angle.
    const zanMatrix fromQuat(zanQuat(halfPi, zanVec3::vecUp));
    EXPECT_TRUE(VecNear(TransformPoint(zanVec3(1, 0, 0), fromQuat), zanVec3(0, -1, 0), 1e-6f));
    EXPECT_TRUE(VecNear(TransformPoint(zanVec3(1, 0, 0), zanMatrix(halfPi, 2)), zanVec3(0, 1, 0), 1e-6f));

    std::mt19937 engine(7);
    for (int i = 0; i < 50; i++) {
        // The axis must have unit length, since the quaternion constructor does not normalise it.
        const zanVec3 axis = RandomUnitVec(engine);
        const float angle = std::uniform_real_distribution<float>(-3.0f, 3.0f)(engine);
        EXPECT_TRUE(MatrixNear(zanMatrix(zanQuat(angle, axis)), zanMatrix(-angle, axis), 1e-5f)) << i;
        // The matrix turns a vector exactly as v * q does.
        const zanVec3 v(1.5f, -2.0f, 0.25f);
        EXPECT_TRUE(
            VecNear(TransformPoint(v, zanMatrix(zanQuat(angle, axis))), v * zanQuat(angle, axis), 1e-5f));
    }
}

TEST(Matrix, ProductOfQuaternionsIsTheReversedProductOfMatrices) {
    std::mt19937 engine(11);
    for (int i = 0; i < 50; i++) {
        const zanQuat p = RandomUnitQuat(engine);
        const zanQuat q = RandomUnitQuat(engine);
        // v * (p * q) applies q first, while a matrix product applies its left factor first, so
        // q's matrix has to stand on the left.
        EXPECT_TRUE(MatrixNear(zanMatrix(p * q), zanMatrix(q) * zanMatrix(p), 1e-5f)) << i;
    }
}

TEST(Matrix, EulerConstructorIsXThenYThenZ) {
    struct Case {
        float a, b, c;
    };
    // The middle angle stays within a quarter turn of zero and the others within a half turn.
    // Beyond that the same rotation has a second set of three angles, and reading the angles back
    // could return that set instead.
    const Case cases[] = {{0.3f, -0.7f, 1.1f}, {0, 0, 0}, {2.5f, 1.2f, -3.0f}, {-1.0f, 0.4f, 0.1f}};
    for (const Case &c : cases) {
        const zanMatrix euler(c.a, c.b, c.c);
        EXPECT_TRUE(MatrixNear(euler, zanMatrix(c.a, 0) * zanMatrix(c.b, 1) * zanMatrix(c.c, 2), 1e-6f));
        // The 9 lies outside all the cases, so an output that is not written shows up.
        float z = 9, x = 9, y = 9;
        // The outputs come in the order z, x, y, unlike the constructor's x, y, z.
        euler.GetAngles(&z, &x, &y);
        EXPECT_NEAR(z, c.c, 1e-5f);
        EXPECT_NEAR(x, c.a, 1e-5f);
        EXPECT_NEAR(y, c.b, 1e-5f);
        // The three-angle quaternion turns vectors as the matrix of the negated angles.
        EXPECT_TRUE(MatrixNear(zanMatrix(zanQuat(c.a, c.b, c.c)), zanMatrix(-c.a, -c.b, -c.c), 1e-5f));
    }
    float only = 5.0f;
    // Null outputs are skipped, so a caller can ask for a single angle.
    zanMatrix(0.0f, 0.0f, 0.5f).GetAngles(&only, nullptr, nullptr);
    EXPECT_NEAR(only, 0.5f, 1e-6f);
}

TEST(Matrix, DirectionConstructorBuildsAFrameAlongTheDirection) {
    // The direction has length 2 and still gives the identity, so the constructor normalises it.
    EXPECT_TRUE(MatrixNear(zanMatrix(zanVec3(0, 2, 0)), zanMatrix(), 1e-6f));
    // Forward now points along X, up stays up, and right becomes forward x up = (1, 0, 0) x (0, 0,
    // 1) = (0, -1, 0).
    const zanMatrix m(zanVec3(3, 0, 0));
    EXPECT_TRUE(VecNear(TransformPoint(zanVec3::vecForward, m), zanVec3(1, 0, 0), 1e-6f));
    EXPECT_TRUE(VecNear(TransformPoint(zanVec3::vecRight, m), zanVec3(0, -1, 0), 1e-6f));
    EXPECT_TRUE(VecNear(TransformPoint(zanVec3::vecUp, m), zanVec3(0, 0, 1), 1e-6f));
    // Straight up has no horizontal reference: rows 0 and 2 stay zero.
    const zanMatrix vertical(zanVec3(0, 0, 5));
    EXPECT_TRUE(VecNear(TransformPoint(zanVec3::vecRight, vertical), zanVec3(0, 0, 0), 0.0f));
    EXPECT_TRUE(VecNear(TransformPoint(zanVec3::vecForward, vertical), zanVec3(0, 0, 1), 0.0f));
}

TEST(Matrix, AllProductFormsAgree) {
    float ea[16], eb[16];
    for (int i = 0; i < 16; i++) {
        // The patterns fill column 3 with values other than 0, 0, 0, 1, so a product that assumes
        // an affine matrix fails here. For i = 6 they give 1 - 1.5 = -0.5 and (42 % 11) * 0.25 =
        // 2.25.
        ea[i] = static_cast<float>(i % 5) - 1.5f;
        eb[i] = static_cast<float>((i * 7) % 11) * 0.25f;
    }
    zanMatrix a;
    zanMatrix b;
    a = ea;
    b = eb;
    // A const left operand makes sure the product can also be called on a matrix that may not be
    // changed.
    const zanMatrix constA = a;
    zanMatrix expected;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            float sum = 0.0f;
            for (int n = 0; n < 4; n++) {
                // Row i of a times column j of b. For element 0 that is (-1.5, -0.5, 0.5, 1.5)
                // times (0, 1.5, 0.25, 1.75) = 2.
                sum += ea[4 * i + n] * eb[4 * n + j];
            }
            expected[4 * i + j] = sum;
        }
    }
    zanMatrix assigned = a;
    assigned *= b;
    EXPECT_TRUE(MatrixNear(a * b, expected, 1e-5f));
    EXPECT_TRUE(MatrixNear(constA * b, expected, 1e-5f));
    // Called by name with two arguments, this reaches the free function rather than a member.
    EXPECT_TRUE(MatrixNear(operator*(a, b), expected, 1e-5f));
    EXPECT_TRUE(MatrixNear(assigned, expected, 1e-5f));
    // In-place products read the operands before writing.
    zanMatrix self = a;
    self *= self;
    EXPECT_TRUE(MatrixNear(self, a * a, 1e-5f));
}

TEST(Matrix, AffineProductIgnoresColumnThree) {
    const zanMatrix a = zanMatrix(0.4f, -1.0f, 2.0f) * Translation(1, 2, 3);
    const zanMatrix b = zanMatrix(-0.3f, 0.2f, 0.9f) * Translation(-5, 4, 0.5f);
    EXPECT_TRUE(MatrixNear(a | b, a * b, 1e-5f));
    // The expected result still uses the unskewed a, so the changed elements must leave no trace
    // in the product.
    zanMatrix skewed = a;
    skewed[3] = 7.0f;  // column 3 is not read
    skewed[15] = 3.0f; // element 15 counts as 1
    EXPECT_TRUE(MatrixNear(skewed | b, a * b, 1e-5f));
}

TEST(Matrix, InvertUndoesAnAffineTransform) {
    std::mt19937 engine(3);
    for (int i = 0; i < 20; i++) {
        zanMatrix m(zanQuat(RandomUnitQuat(engine)));
        for (int k = 0; k < 3; k++) {
            // Doubling row 0 and then shearing row 1 makes the transpose useless as an inverse.
            // The determinant becomes 2 plus the old m[4], so it stays between 1 and 3 and no
            // random case comes near singular.
            m[k] *= 2.0f; // scale and shear
        }
        m[4] += 0.5f;
        m[12] = 4.0f;
        m[13] = -3.0f;
        m[14] = 12.5f;
        const zanMatrix inverse = m.Invert();
        EXPECT_TRUE(MatrixNear(m * inverse, zanMatrix(), 1e-5f)) << i;
        EXPECT_TRUE(MatrixNear(inverse * m, zanMatrix(), 1e-5f)) << i;
    }
    zanMatrix singular = Translation(1, 2, 3);
    // A zero row 2 makes the determinant 0. Invert then returns its input unchanged, so the result
    // alone does not tell a caller that no inverse exists.
    singular[8] = 0.0f;
    singular[9] = 0.0f;
    singular[10] = 0.0f;
    EXPECT_TRUE(MatrixNear(singular.Invert(), singular, 0.0f));
}

TEST(Matrix, RotateInPlaceEqualsMultiplyingByTheAxisMatrix) {
    // The start has a translation because a rotation on the right applies last and must turn row 3
    // as well as the axes.
    const zanMatrix start = zanMatrix(0.3f, 1.2f, -0.8f) * Translation(3, -4, 5);
    for (int axis = 0; axis < 3; axis++) {
        zanMatrix rotated = start;
        if (axis == 0) {
            rotated.RotateX(0.7f);
        } else if (axis == 1) {
            rotated.RotateY(0.7f);
        } else {
            rotated.RotateZ(0.7f);
        }
        zanMatrix copy = start;
        EXPECT_TRUE(MatrixNear(rotated, copy * zanMatrix(0.7f, axis), 1e-6f)) << "axis " << axis;
    }
}

TEST(Matrix, ExtractScaleMeasuresTheAxisRows) {
    zanMatrix m = zanMatrix(0.5f, -0.2f, 1.0f);
    for (int k = 0; k < 3; k++) {
        // Rows 0 and 2 are scaled, not columns, so the row lengths become 2, 1 and 0.5. The
        // allowed error is relative, 0.2 percent of each length.
        m[k] *= 2.0f;
        m[8 + k] *= 0.5f;
    }
    const zanVec3 scale = m.ExtractScale();
    EXPECT_NEAR(scale.x, 2.0f, 2.0f * 0.002f);
    EXPECT_NEAR(scale.y, 1.0f, 0.002f);
    EXPECT_NEAR(scale.z, 0.5f, 0.5f * 0.002f);
}

// The trace form is well conditioned only for w above 1/2; half turns must take the branch of
// the largest diagonal element, or rounding returns the identity for some of them.
TEST(Matrix, ToQuatRoundTripsEveryRotationIncludingHalfTurns) {
    const float tolerance = 5e-3f; // the square roots are the fast ones
    // Covers the identity, half turns about each axis, and ties. A half turn about X has the
    // diagonal (1, -1, -1), so trace + 1 = 4w^2 = 0 and the trace form would divide by zero. With
    // x = y = 0.7071 the diagonal is (0, 0, -1), where two elements tie for the largest.
    const zanQuat fixed[] = {Components(0, 0, 0, 1),
                             Components(1, 0, 0, 0),
                             Components(0, 1, 0, 0),
                             Components(0, 0, 1, 0),
                             Components(0.70710678f, 0.70710678f, 0, 0),
                             Components(0, 0.6f, 0.8f, 0),
                             Components(0.57735027f, 0.57735027f, 0.57735027f, 0),
                             Components(0.5f, 0.5f, 0.5f, 0.5f),
                             Components(0.5f, -0.5f, 0.5f, -0.5f),
                             Components(0, 0, 0.70710678f, 0.70710678f)};
    for (const zanQuat &q : fixed) {
        // q and -q give the same matrix, so the sign cannot be recovered and the comparison must
        // not depend on it.
        EXPECT_TRUE(SameRotation(zanMatrix(q).ToQuat(), q, tolerance));
    }

    std::mt19937 engine(2024);
    for (int i = 0; i < 2000; i++) {
        const zanQuat q = RandomUnitQuat(engine);
        EXPECT_TRUE(SameRotation(zanMatrix(q).ToQuat(), q, tolerance)) << "random " << i;

        // A half turn about a random axis: w = 0.
        const zanVec3 axis = RandomUnitVec(engine);
        // For a half turn sin(pi/2) = 1 and cos(pi/2) = 0, so the axis itself is the vector part.
        const zanQuat half = Components(axis.x, axis.y, axis.z, 0.0f);
        const zanQuat back = zanMatrix(half).ToQuat();
        EXPECT_TRUE(SameRotation(back, half, tolerance)) << "half turn " << i;
        EXPECT_LT(std::fabs(back.w), tolerance) << "half turn " << i;
    }
}

TEST(Matrix, ToQuatOfATranslatedMatrixIgnoresTheTranslation) {
    const zanQuat q(1.0f, zanVec3(0, 0.6f, 0.8f));
    zanMatrix m(q);
    m[12] = 100.0f;
    m[14] = -50.0f;
    EXPECT_TRUE(SameRotation(m.ToQuat(), q, 5e-3f));
}

TEST(Matrix, Projections) {
    zanMatrix m;
    // Aspect 1.5 and a 74 degree field of view give m[5] = 1 / tan(37) = 1.3270 and m[0] = 1.3270
    // / 1.5 = 0.8847. The depth terms are -(1000.1 / 999.9) and -(200 / 999.9), so z = -0.1 maps
    // to depth -1 and z = -1000 to 1.
    m.SetViewProjectionInfinite(1.5f, 74.0f, 0.1f, 1000.0f);
    EXPECT_NEAR(m[0], 0.8847f, 1e-4f);
    EXPECT_NEAR(m[5], 1.3270f, 1e-4f);
    EXPECT_NEAR(m[10], -1.0002f, 1e-4f);
    EXPECT_EQ(m[11], -1.0f);
    EXPECT_NEAR(m[14], -0.2000f, 1e-4f);
    // The matrix began as the identity, so the setter has to clear this element itself.
    EXPECT_EQ(m[15], 0.0f);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13}) {
        EXPECT_EQ(m[i], 0.0f) << i;
    }

    zanMatrix same;
    same.SetViewProjection(1.5f, 74.0f, 0.1f, 1000.0f);
    EXPECT_TRUE(MatrixNear(same, m, 1e-5f));

    zanMatrix ortho;
    // The bottom is 480 and the top 0, so y grows downward: (0, 0) maps to (-1, 1) and (640, 480)
    // to (1, -1).
    ortho.SetOrtho(0, 640, 480, 0, -1, 1);
    float expected[16] = {};
    expected[0] = 1.0f / 320.0f;
    expected[5] = -1.0f / 240.0f;
    expected[10] = -1.0f;
    expected[12] = -1.0f;
    expected[13] = 1.0f;
    expected[14] = 0.0f;
    expected[15] = 1.0f;
    zanMatrix want;
    want = expected;
    EXPECT_TRUE(MatrixNear(ortho, want, 1e-7f));
}
