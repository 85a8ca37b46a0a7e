// Comparisons for the math tests: vectors, quaternions and matrices within a tolerance, with
// messages that show both values.
#pragma once

#include "math/matrix.h"
#include "math/quat.h"
#include "math/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

// Compares each component on its own, not the length of the difference. The limit is inclusive, so
// tolerance 0 asks for equal values. A NaN fails every comparison, and so do two equal infinities,
// as their difference is NaN.
inline ::testing::AssertionResult VecNear(const zanVec3 &actual, const zanVec3 &expected, float tolerance) {
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within " << tolerance
           << " of (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Works by component like VecNear, so q and -q count as different here. Use SameRotation where
// only the rotation matters.
inline ::testing::AssertionResult QuatNear(const zanQuat &actual, const zanQuat &expected, float tolerance) {
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance && std::fabs(actual.w - expected.w) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w
           << ") is not within " << tolerance << " of (" << expected.x << ", " << expected.y << ", "
           << expected.z << ", " << expected.w << ")";
}

// q and -q are the same rotation.
inline ::testing::AssertionResult SameRotation(const zanQuat &actual, const zanQuat &expected,
                                               float tolerance) {
    zanQuat negated = expected.Inverse();
    if (QuatNear(actual, expected, tolerance) || QuatNear(actual, negated, tolerance)) {
        return ::testing::AssertionSuccess();
    }
    // Runs the first comparison again for its message, which shows both values, and adds to it.
    return QuatNear(actual, expected, tolerance) << " (nor of its negation)";
}

// Stops at the first element out of tolerance, but prints the whole actual matrix in rows of four.
inline ::testing::AssertionResult MatrixNear(const zanMatrix &actual, const zanMatrix &expected,
                                             float tolerance) {
    for (int i = 0; i < 16; i++) {
        // Written as "not within" so that a NaN element counts as a failure; a plain greater-than
        // test would let it pass.
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
            ::testing::AssertionResult failure = ::testing::AssertionFailure();
            failure << "element " << i << ": " << actual[i] << " is not within " << tolerance << " of "
                    << expected[i] << "\nactual:";
            for (int k = 0; k < 16; k++) {
                failure << (k % 4 == 0 ? "\n  " : " ") << actual[k];
            }
            return failure;
        }
    }
    return ::testing::AssertionSuccess();
}

// The point p as a row vector (p, 1) times m.
inline zanVec3 TransformPoint(const zanVec3 &p, const zanMatrix &m) {
    // There is no divide by w, so this fits only matrices whose last column is 0, 0, 0, 1. With an
    // offset of (10, 20, 30) the point (1, 2, 3) goes to (11, 22, 33).
    return zanVec3(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                   p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
}

// Expands the upper-left 3x3 part along its first row, so the translation has no effect. A pure
// rotation gives 1, and one combined with a mirror gives -1.
inline float Determinant3(const zanMatrix &m) {
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
}

// Uniformly distributed unit quaternions from a fixed seed (normalised 4-D Gaussians).
inline zanQuat RandomUnitQuat(std::mt19937 &engine) {
    // The distribution is local, so the engine is the only state carried between calls, and an
    // equal seed repeats the sequence on the same library.
    std::normal_distribution<double> gauss;
    double c[4];
    double lengthSq = 0.0;
    // Four values near zero would make the division below inaccurate or impossible, so they are
    // drawn again.
    do {
        lengthSq = 0.0;
        for (double &v : c) {
            v = gauss(engine);
            lengthSq += v * v;
        }
    } while (lengthSq < 1e-6);
    const double length = std::sqrt(lengthSq);
    zanQuat q;
    q.x = static_cast<float>(c[0] / length);
    q.y = static_cast<float>(c[1] / length);
    q.z = static_cast<float>(c[2] / length);
    q.w = static_cast<float>(c[3] / length);
    return q;
}

// Scales the x, y, z part of a random quaternion back to length 1. Gaussian components favour no
// direction, so the result is uniform on the sphere. Each call advances the engine just as
// RandomUnitQuat does, so adding one shifts all later values of a test.
inline zanVec3 RandomUnitVec(std::mt19937 &engine) {
    zanQuat q = RandomUnitQuat(engine);
    const double length = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    return zanVec3(static_cast<float>(q.x / length), static_cast<float>(q.y / length),
                   static_cast<float>(q.z / length));
}
