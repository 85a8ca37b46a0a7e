#include "math/vector.h"

#include "math/matrix.h"
#include "math/quat.h"
#include "math/random.h"

#include <cmath>

zanVec3 &zanVec3::Randomize(float f) {
    zanVec3 r;
    r.x = zanRand::CFloat();
    r.y = zanRand::CFloat();
    r.z = zanRand::CFloat();
    r.Normalize();
    *this += (r - *this) * f;
    return *this;
}

zanVec3 &zanVec3::CubicCurve(const zanVec3 &end, float t, const zanVec3 &control) {
    const float u = 1.0f - t;
    *this = *this * (u * u) + control * (2.0f * t * u) + end * (t * t);
    return *this;
}

zanVec3 &zanVec3::QuadraticCurve(const zanVec3 &end, float t, const zanVec3 &c1, const zanVec3 &c2) {
    const float u = 1.0f - t;
    *this = *this * std::pow(u, 3.0f) + c1 * (3.0f * t * u * u) + c2 * (3.0f * t * t * u) +
            end * std::pow(t, 3.0f);
    return *this;
}

float zanVec3::ToYaw() const {
    if (x == 0.0f && y == 0.0f) {
        return 0.0f;
    }
    return std::atan2(x, y);
}

float zanVec3::ToPitch() const {
    const float s = x * x + y * y;
    if (s == 0.0f) {
        return z > 0.0f ? 90.0f * zanMath::rad : -90.0f * zanMath::rad;
    }
    return std::atan2(z, s * zanMath::InvSqrt(s));
}

bool zanVec3::Clamp(float max) {
    const float s = UnitSq();
    if (s <= max * max) {
        return false;
    }
    *this *= max / std::sqrt(s);
    return true;
}

zanQuat zanVec3::ToQuat(const zanVec3 &to) const {
    const float length = std::sqrt(UnitSq());
    if (length == 0.0f) {
        return zanQuat::identity;
    }
    const zanVec3 from = *this * (1.0f / length);
    const float d = from.Dot(to);
    const float theta = zanMath::FastACos(d);
    zanVec3 n = from.Cross(to);
    const float nLength = std::sqrt(n.UnitSq());
    if (nLength != 0.0f) {
        n *= 1.0f / nLength;
    } else if (d < 0.0f) {
        // Exactly opposite directions (an object facing straight back) give no axis from the
        // cross product, and (0, 0, 0, cos(pi/2)) is no rotation at all: its matrix collapses the
        // model. Any half turn about an axis across `to` is right; the one about the up axis
        // keeps the object upright, the one about X serves a vertical `to`.
        zanVec3 axis = vecUp - to * (vecUp.Dot(to) / to.UnitSq());
        if (axis.UnitSq() == 0.0f) {
            axis = vecRight;
        }
        axis *= 1.0f / std::sqrt(axis.UnitSq());
        zanQuat q;
        q.x = axis.x;
        q.y = axis.y;
        q.z = axis.z;
        q.w = 0.0f;
        return q;
    }
    const float s = std::sin(theta * 0.5f);
    zanQuat q;
    q.x = n.x * s;
    q.y = n.y * s;
    q.z = n.z * s;
    q.w = std::cos(theta * 0.5f);
    return q;
}

zanQuat zanVec3::ToQuat() const {
    return ToQuat(vecForward);
}

zanMatrix zanVec3::GetRotationMatrix() const {
    zanVec3 axis = Cross(vecUp);
    const float axisLength = std::sqrt(axis.UnitSq());
    if (axisLength == 0.0f) {
        // Straight up needs no turn. Straight down has no axis from the cross product, and the
        // axis-angle formula with a zero axis would give a point reflection (det -1), which turns
        // models inside out; any half turn about a horizontal axis is right, X is the one used.
        zanMatrix m;
        if (z < 0.0f) {
            m[5] = -1.0f;
            m[10] = -1.0f;
        }
        return m;
    }
    axis *= 1.0f / axisLength;
    return zanMatrix(-zanMath::FastACos(Dot(vecUp)), axis);
}

zanVec3 zanVec3::operator*(const zanQuat &q) const {
    const float xx = q.x * q.x;
    const float yy = q.y * q.y;
    const float zz = q.z * q.z;
    const float ww = q.w * q.w;
    return zanVec3(
        (xx + ww - yy - zz) * x + 2.0f * (q.x * q.y + q.z * q.w) * y + 2.0f * (q.x * q.z - q.y * q.w) * z,
        2.0f * (q.x * q.y - q.z * q.w) * x + (yy + ww - xx - zz) * y + 2.0f * (q.y * q.z + q.x * q.w) * z,
        2.0f * (q.x * q.z + q.y * q.w) * x + 2.0f * (q.y * q.z - q.x * q.w) * y + (zz + ww - xx - yy) * z);
}

zanVec3 &zanVec3::operator*=(const zanQuat &q) {
    *this = *this * q;
    return *this;
}

void zanVec3::ToAxis(zanVec3 *forward, zanVec3 *up, zanVec3 *right, float a, float b, float c) {
    const float sa = std::sin(a);
    const float ca = std::cos(a);
    const float sb = std::sin(b);
    const float cb = std::cos(b);
    const float sc = std::sin(c);
    const float cc = std::cos(c);
    if (forward != nullptr) {
        forward->Set(sa * cb, ca * cb, -sb);
    }
    if (up != nullptr) {
        up->Set(sa * sb * cc - ca * sc, ca * sb * cc + sa * sc, cb * cc);
    }
    if (right != nullptr) {
        right->Set(ca * cc + sa * sb * sc, ca * sb * sc - sa * cc, cb * sc);
    }
}
