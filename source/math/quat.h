// Rotation quaternions: object orientations, bone and effect rotations and their interpolation.
// Components x, y, z, w in that order, also in files and byte streams.
//
// Conventions: a vector rotated as v * q (row vector times zanMatrix(q)) turns by MINUS the
// angle of zanQuat(angle, axis); q * v is the opposite rotation (Hamilton q v q*). The product
// p * q rotates by q first and then by p, so zanMatrix(p * q) == zanMatrix(q) * zanMatrix(p).
// Note that the four-float constructor is angle and axis, not the components:
//
//     zanQuat halfTurnZ(zanMath::pi, 0.0f, 0.0f, 1.0f);  // (0, 0, 1, cos(pi/2))
//     zanQuat q;                                          // identity
//     q.x = 1.0f; q.w = 0.0f;                             // components are set directly
#pragma once

#include "math/vector.h"

class zanQuat {
  public:
    float x;
    float y;
    float z;
    float w;

    constexpr zanQuat() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    // (axis * sin(angle/2), cos(angle/2)); the axis is not normalised.
    zanQuat(float angle, float ax, float ay, float az);
    zanQuat(float angle, const zanVec3 &axis);
    // qZ * qY * qX of the axis quaternions of rz, ry and rx, normalised: turns vectors as
    // zanMatrix(-rx, -ry, -rz) does.
    zanQuat(float rx, float ry, float rz);

    zanQuat operator+(const zanQuat &q) const { return Components(x + q.x, y + q.y, z + q.z, w + q.w); }
    zanQuat operator-(const zanQuat &q) const { return Components(x - q.x, y - q.y, z - q.z, w - q.w); }
    zanQuat operator*(const zanQuat &b) const {
        return Components(b.w * x + b.x * w + b.y * z - b.z * y, b.w * y - b.x * z + b.y * w + b.z * x,
                          b.w * z + b.x * y - b.y * x + b.z * w, b.w * w - b.x * x - b.y * y - b.z * z);
    }
    // q v q* (Hamilton): the rotation inverse to v * q.
    zanVec3 operator*(const zanVec3 &v) const;

    zanQuat &Normalize() {
        const float f = zanMath::InvSqrt(x * x + y * y + z * z + w * w);
        x *= f;
        y *= f;
        z *= f;
        w *= f;
        return *this;
    }
    // Divided by the exact length (a zero quaternion stays zero): the Euler-angle and matrix
    // conversions, the plane rotation and the close-range Slerp give unit quaternions to full
    // float precision, which the fast Normalize does not.
    zanQuat &NormalizeExact();
    zanQuat Slerp(const zanQuat &to, float t) const;
    // All four components negated: the SAME rotation, not its inverse. Kept because callers
    // use it to flip a quaternion onto the other hemisphere.
    zanQuat Inverse() const { return Components(-x, -y, -z, -w); }

    // "x y z w", each written with "%f"; defined with the strings, in framework/mathText.cpp.
    zanStr ToString() const;

    static const zanQuat identity;

  private:
    static constexpr zanQuat Components(float x_, float y_, float z_, float w_) {
        zanQuat q;
        q.x = x_;
        q.y = y_;
        q.z = z_;
        q.w = w_;
        return q;
    }
};

inline constexpr zanQuat zanQuat::identity{};

static_assert(sizeof(zanQuat) == 4 * sizeof(float));
