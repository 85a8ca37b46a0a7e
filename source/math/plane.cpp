#include "math/plane.h"

#include <cmath>

zanPlane::zanPlane(const zanVec3 &p1, const zanVec3 &p2, const zanVec3 &p3) {
    zanVec3 n = (p2 - p1).Cross(p3 - p2);
    const float length = std::sqrt(n.UnitSq());
    if (length != 0.0f) {
        n = n / length;
    }
    a = n.x;
    b = n.y;
    c = n.z;
    d = n.Dot(p1);
}

int zanPlane::BestAxis() const {
    const float fa = std::fabs(a);
    const float fb = std::fabs(b);
    const float fc = std::fabs(c);
    if (fb <= fa && fa >= fc) {
        return 0;
    }
    if (fb >= fa && fb >= fc) {
        return 1;
    }
    return 2;
}

float zanPlane::ToYaw() const {
    if (a == 0.0f && b == 0.0f) {
        return 0.0f;
    }
    return std::atan2(a, b);
}

bool zanPlane::IsFacing(float yaw) const {
    return a * std::sin(yaw) + b * std::cos(yaw) <= 0.0f;
}

zanQuat zanPlane::ToQuat() const {
    zanVec3 axis = Normal().Cross(zanVec3::vecUp);
    const float axisLength = std::sqrt(axis.UnitSq());
    zanQuat q;
    if (axisLength == 0.0f) {
        if (c < 0.0f) {
            // A ceiling: the cross product gives no axis, and the identity would give it the
            // floor's orientation. Any half turn about a horizontal axis maps up onto down.
            q.x = 1.0f;
            q.w = 0.0f;
        }
        return q;
    }
    axis = axis / axisLength;
    const float halfTheta = zanMath::FastACos(c) * 0.5f;
    const float s = std::sin(halfTheta);
    q.x = axis.x * s;
    q.y = axis.y * s;
    q.z = axis.z * s;
    q.w = std::cos(halfTheta);
    return q.NormalizeExact();
}
