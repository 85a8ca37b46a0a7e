/*
 * Builds rotation quaternions from angles in radians, applies them to vectors and blends between
 * them. The code relies on unit length: the angle-and-axis constructors keep the length of the
 * axis they are given, and rotation and the wide-angle blend do not normalise. Only the
 * three-angle constructor and the short blend restore the length themselves.
 */
#include "math/quat.h"

#include <cmath>

namespace {
zanQuat Scaled(const zanQuat &q, float f) {
    zanQuat r;
    r.x = q.x * f;
    r.y = q.y * f;
    r.z = q.z * f;
    r.w = q.w * f;
    return r;
}
} // namespace

zanQuat::zanQuat(float angle, float ax, float ay, float az) {
    const float s = std::sin(angle * 0.5f);
    x = ax * s;
    y = ay * s;
    z = az * s;
    w = std::cos(angle * 0.5f);
}

zanQuat::zanQuat(float angle, const zanVec3 &axis) : zanQuat(angle, axis.x, axis.y, axis.z) {
}

zanQuat::zanQuat(float rx, float ry, float rz) {
    const zanQuat qx(rx, 1.0f, 0.0f, 0.0f);
    const zanQuat qy(ry, 0.0f, 1.0f, 0.0f);
    const zanQuat qz(rz, 0.0f, 0.0f, 1.0f);
    *this = qz * qy * qx;
    NormalizeExact();
}

// Works in place and returns this object for chaining; an all-zero quaternion stays zero instead
// of becoming NaN.
zanQuat &zanQuat::NormalizeExact() {
    const float length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length != 0.0f) {
        x /= length;
        y /= length;
        z /= length;
        w /= length;
    }
    return *this;
}

// Uses the coefficients of zanMatrix(q) on a column vector, so for a unit q it turns v the
// opposite way to that matrix's TransformDirection.
zanVec3 zanQuat::operator*(const zanVec3 &v) const {
    const float xx = x * x;
    const float yy = y * y;
    const float zz = z * z;
    const float ww = w * w;
    return zanVec3((xx + ww - yy - zz) * v.x + 2.0f * (x * y - z * w) * v.y + 2.0f * (x * z + y * w) * v.z,
                   2.0f * (x * y + z * w) * v.x + (yy + ww - xx - zz) * v.y + 2.0f * (y * z - x * w) * v.z,
                   2.0f * (x * z - y * w) * v.x + 2.0f * (y * z + x * w) * v.y + (zz + ww - xx - yy) * v.z);
}

zanQuat zanQuat::Slerp(const zanQuat &to, float t) const {
    float d = x * to.x + y * to.y + z * to.z + w * to.w;
    zanQuat target = to;
    if (d < 0.0f) {
        d = -d;
        target = to.Inverse();
    }

    if (d > 0.70710677f) {
        // Below 45 degrees apart a normalised straight blend is indistinguishable and cheaper.
        zanQuat r = *this + Scaled(target - *this, t);
        return r.NormalizeExact();
    }

    // Here d is at most about 0.707, so this is at least about 0.5 and the inverse root stays
    // bounded. g stands for 1 / sin(theta): with d = 0 and t = 0.5, theta is 90 degrees and both
    // weights are about 0.707. t is not clamped.
    const float oneMinusDSq = 1.0f - d * d;
    const float g = zanMath::InvSqrt(oneMinusDSq);
    const float sinTheta = oneMinusDSq * g;
    const float theta = zanMath::ATanPositive(sinTheta, d);
    const float w0 = zanMath::SinZeroHalfPI((1.0f - t) * theta) * g;
    const float w1 = zanMath::SinZeroHalfPI(theta * t) * g;
    if (w1 < 0.0f) {
        target = to.Inverse();
    }
    return Scaled(*this, w0) + Scaled(target, w1);
}
