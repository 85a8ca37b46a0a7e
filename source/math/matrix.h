// The 4x4 float matrix of every transform: model and node transforms, view and projection,
// 2-D overlays, bounds transforms and conversions between rotation forms.
//
// Row vectors: a point p is transformed as (p.x, p.y, p.z, 1) * M, so the translation is row 3
// (elements 12, 13, 14) and A * B applies A first, then B. The rows of a rotation's upper 3x3
// part are the images of the X, Y and Z axes. Element (row r, column c) is element 4r + c; in
// byte streams and GL uploads a matrix is its 16 floats in element order.
//
//     zanMatrix world(angle, 2);    // turns counter-clockwise about Z
//     world[12] = origin.x;         // translation
//     zanMatrix mv = world * view;  // world first, then view
#pragma once

#include "math/quat.h"
#include "math/vector.h"

class zanMatrix {
  public:
    zanVec4 rows[4];

    // The identity.
    zanMatrix();
    zanMatrix(const zanMatrix &other) = default;
    zanMatrix &operator=(const zanMatrix &other) = default;
    // Copies 16 floats in element order.
    zanMatrix &operator=(const float *elements);

    // Turns vectors exactly as v * q does.
    explicit zanMatrix(const zanQuat &q);
    // Turns counter-clockwise by +angle about axis 0 (X), 1 (Y) or 2 (Z); any other axis
    // gives the identity.
    zanMatrix(float angle, int axis);
    // Turns counter-clockwise by +angle about a unit axis (not normalised here).
    zanMatrix(float angle, const zanVec3 &axis);
    // Row 1 along dir, row 0 = dir x up, row 2 = row 0 x dir. A vertical dir leaves rows 0 and 2 zero.
    explicit zanMatrix(const zanVec3 &dir);
    // zanMatrix(a, 0) * zanMatrix(b, 1) * zanMatrix(c, 2).
    zanMatrix(float a, float b, float c);

    float &operator[](int element) { return ToFloatPtr()[element]; }
    float operator[](int element) const { return ToFloatPtr()[element]; }
    float *ToFloatPtr() { return &rows[0].x; }
    const float *ToFloatPtr() const { return &rows[0].x; }

    // The point p as a row vector (p, 1) times this affine matrix (column 3 is not read), and the
    // direction d times its upper 3x3 part (the translation left out).
    zanVec3 TransformPoint(const zanVec3 &p) const {
        return TransformDirection(p) + zanVec3(rows[3].x, rows[3].y, rows[3].z);
    }
    zanVec3 TransformDirection(const zanVec3 &d) const {
        return zanVec3(d.x * rows[0].x + d.y * rows[1].x + d.z * rows[2].x,
                       d.x * rows[0].y + d.y * rows[1].y + d.z * rows[2].y,
                       d.x * rows[0].z + d.y * rows[1].z + d.z * rows[2].z);
    }

    // The full 4x4 product this * b. The member serves non-const left operands, the free
    // operator* below const ones; both compute the same.
    zanMatrix operator*(const zanMatrix &b);
    zanMatrix &operator*=(const zanMatrix &b);
    // The affine product: element 15 of this counts as 1, column 3 becomes (0, 0, 0, 1).
    zanMatrix operator|(const zanMatrix &b) const;

    // The affine inverse (this is unchanged); a singular 3x3 part gives an unchanged copy.
    zanMatrix Invert() const;
    // this = this * zanMatrix(angle, axis), in place.
    void RotateX(float angle);
    void RotateY(float angle);
    void RotateZ(float angle);
    // For zanMatrix(x, y, z): *a = z, *b = x, *c = y within their principal ranges. Null
    // pointers are skipped.
    void GetAngles(float *a, float *b, float *c) const;
    zanVec3 ExtractScale() const;
    // The unit quaternion q with zanMatrix(q) equal to the upper 3x3 part (q or -q).
    zanQuat ToQuat() const;

    // Perspective with the vertical field of view fov in degrees, clipping at zFar.
    void SetViewProjectionInfinite(float aspect, float fov, float zNear, float zFar);
    void SetViewProjection(float aspect, float fov, float zNear, float zFar);
    void SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
};

zanMatrix operator*(const zanMatrix &a, const zanMatrix &b);

static_assert(sizeof(zanMatrix) == 16 * sizeof(float));
