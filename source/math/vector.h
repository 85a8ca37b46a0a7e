// Float vectors, the value types of all geometry. zanVec3 carries every position, velocity,
// direction and offset of the world; zanVec2 the 2-D edges of floor triangles; zanVec4 the rows
// of a matrix. In files and byte streams a vector is its floats in member order.
//
// World frame: X right, Y forward, Z up. Yaw runs in the horizontal plane from +Y toward +X, so
// the forward direction of yaw a is (sin a, cos a); pitch is the elevation, positive upward
// (ToAxis takes it the other way, as view angles do). Lengths and normalisation use the fast
// inverse square root of zanMath, as collision and animation expect.
//
//     zanVec3 dir = target - origin;
//     dir.Normalize();
//     float yaw = dir.ToYaw();
#pragma once

#include "math/zmath.h"

class zanMatrix;
class zanQuat;
class zanStr;

class zanVec2 {
  public:
    float x;
    float y;

    constexpr zanVec2() : x(0.0f), y(0.0f) {}
    constexpr zanVec2(float x_, float y_) : x(x_), y(y_) {}

    // "x y", each written with "%f"; defined with the strings, in framework/mathText.cpp.
    zanStr ToString() const;

    static const zanVec2 vecRight;
    static const zanVec2 vecForward;
    static const zanVec2 vecZero;
};

inline constexpr zanVec2 zanVec2::vecRight{1.0f, 0.0f};
inline constexpr zanVec2 zanVec2::vecForward{0.0f, 1.0f};
inline constexpr zanVec2 zanVec2::vecZero{0.0f, 0.0f};

class zanVec3 {
  public:
    float x;
    float y;
    float z;

    constexpr zanVec3() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr zanVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void Clear() {
        x = 0.0f;
        y = 0.0f;
        z = 0.0f;
    }
    void Set(float x_, float y_, float z_) {
        x = x_;
        y = y_;
        z = z_;
    }

    zanVec3 operator+(const zanVec3 &v) const { return zanVec3(x + v.x, y + v.y, z + v.z); }
    zanVec3 operator-(const zanVec3 &v) const { return zanVec3(x - v.x, y - v.y, z - v.z); }
    zanVec3 operator*(const zanVec3 &v) const { return zanVec3(x * v.x, y * v.y, z * v.z); }
    zanVec3 operator/(const zanVec3 &v) const { return zanVec3(x / v.x, y / v.y, z / v.z); }
    zanVec3 operator*(float f) const { return zanVec3(x * f, y * f, z * f); }
    zanVec3 operator/(float f) const { return zanVec3(x / f, y / f, z / f); }
    zanVec3 operator-() const { return zanVec3(-x, -y, -z); }

    zanVec3 &operator+=(const zanVec3 &v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    zanVec3 &operator-=(const zanVec3 &v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    zanVec3 &operator*=(const zanVec3 &v) {
        x *= v.x;
        y *= v.y;
        z *= v.z;
        return *this;
    }
    zanVec3 &operator/=(const zanVec3 &v) {
        x /= v.x;
        y /= v.y;
        z /= v.z;
        return *this;
    }
    zanVec3 &operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }

    // Component i: 0 x, 1 y, 2 z. Not checked: callers index with constants or loop counters.
    float operator[](int i) const { return (&x)[i]; }
    float &operator[](int i) { return (&x)[i]; }

    float Dot(const zanVec3 &v) const { return x * v.x + y * v.y + z * v.z; }
    zanVec3 Cross(const zanVec3 &v) const {
        return zanVec3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    float UnitSq() const { return x * x + y * y + z * z; }
    float Unit() const {
        const float s = UnitSq();
        return s * zanMath::InvSqrt(s);
    }
    float DistanceSq(const zanVec3 &v) const { return (*this - v).UnitSq(); }
    float Distance(const zanVec3 &v) const { return (*this - v).Unit(); }
    zanVec3 &Normalize() {
        *this *= zanMath::InvSqrt(UnitSq());
        return *this;
    }

    // The const form returns the blend; on a non-const vector the call blends in place.
    zanVec3 Lerp(const zanVec3 &v, float t) const { return *this + (v - *this) * t; }
    zanVec3 &Lerp(const zanVec3 &v, float t) {
        *this += (v - *this) * t;
        return *this;
    }
    zanVec3 &Project(const zanVec3 &n, float f) {
        *this -= n * (Dot(n) * f);
        return *this;
    }
    zanVec3 &Reflect(const zanVec3 &n, float f) {
        *this -= n * (Dot(n) * (f + 1.0f));
        return *this;
    }
    // Blends toward a random unit direction by f; draws the game generator three times.
    zanVec3 &Randomize(float f);
    // The three-point Bezier curve from this through control to end.
    zanVec3 &CubicCurve(const zanVec3 &end, float t, const zanVec3 &control);
    // The four-point Bezier curve from this through c1 and c2 to end.
    zanVec3 &QuadraticCurve(const zanVec3 &end, float t, const zanVec3 &c1, const zanVec3 &c2);

    float ToYaw() const;
    float ToPitch() const;
    // Shortens the vector to length max when it is longer; true when it did.
    bool Clamp(float max);

    // The rotation q with to * q == this direction; ToQuat() is the orientation whose forward
    // axis points along this vector.
    zanQuat ToQuat(const zanVec3 &to) const;
    zanQuat ToQuat() const;
    // The rotation that turns the up axis onto this unit direction.
    zanMatrix GetRotationMatrix() const;

    // The vector rotated by q as a row vector times zanMatrix(q).
    zanVec3 operator*(const zanQuat &q) const;
    zanVec3 &operator*=(const zanQuat &q);

    // "x y z", each written with "%f"; defined with the strings, in framework/mathText.cpp.
    zanStr ToString() const;

    // Unit vectors of yaw a, pitch b (positive turns forward downward) and roll c; a null
    // pointer skips that vector.
    static void ToAxis(zanVec3 *forward, zanVec3 *up, zanVec3 *right, float a, float b, float c);

    static const zanVec3 vecRight;
    static const zanVec3 vecForward;
    static const zanVec3 vecUp;
    static const zanVec3 vecZero;
};

inline constexpr zanVec3 zanVec3::vecRight{1.0f, 0.0f, 0.0f};
inline constexpr zanVec3 zanVec3::vecForward{0.0f, 1.0f, 0.0f};
inline constexpr zanVec3 zanVec3::vecUp{0.0f, 0.0f, 1.0f};
inline constexpr zanVec3 zanVec3::vecZero{0.0f, 0.0f, 0.0f};

class zanVec4 {
  public:
    float x;
    float y;
    float z;
    float w;

    constexpr zanVec4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr zanVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const zanVec4 vecZero;
};

inline constexpr zanVec4 zanVec4::vecZero{0.0f, 0.0f, 0.0f, 0.0f};

// The floats of a vector are read and written as arrays (files, GL uploads, indexing).
static_assert(sizeof(zanVec2) == 2 * sizeof(float));
static_assert(sizeof(zanVec3) == 3 * sizeof(float));
static_assert(sizeof(zanVec4) == 4 * sizeof(float));
