/*
 * Builds, combines, inverts and takes apart 4x4 transforms for row vectors. The constructors write
 * rotations with an empty translation row, the products chain them left to right, and the
 * projection setters overwrite the whole matrix. The affine product and the inverse take column 3
 * to be (0, 0, 0, 1), so they suit model and view transforms but not a perspective matrix, which
 * needs the full product. Angles are in radians except the field of view, which is in degrees.
 */
#include "math/matrix.h"

#include <algorithm>
#include <cmath>

namespace {
zanMatrix Product(const zanMatrix &a, const zanMatrix &b) {
    zanMatrix r;
    const float *x = a.ToFloatPtr();
    const float *y = b.ToFloatPtr();
    float *out = r.ToFloatPtr();
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            out[4 * i + j] = x[4 * i + 0] * y[0 + j] + x[4 * i + 1] * y[4 + j] + x[4 * i + 2] * y[8 + j] +
                             x[4 * i + 3] * y[12 + j];
        }
    }
    return r;
}

// The projection setters run on a matrix that already holds values and write only some elements,
// so the rest must be cleared first.
void Zeroed(zanMatrix &m) {
    std::fill(m.ToFloatPtr(), m.ToFloatPtr() + 16, 0.0f);
}
} // namespace

zanMatrix::zanMatrix() {
    rows[0] = zanVec4(1.0f, 0.0f, 0.0f, 0.0f);
    rows[1] = zanVec4(0.0f, 1.0f, 0.0f, 0.0f);
    rows[2] = zanVec4(0.0f, 0.0f, 1.0f, 0.0f);
    rows[3] = zanVec4(0.0f, 0.0f, 0.0f, 1.0f);
}

zanMatrix &zanMatrix::operator=(const float *elements) {
    std::copy(elements, elements + 16, ToFloatPtr());
    return *this;
}

// q must have unit length, since any other length scales the result by its square. The sense is
// opposite to the angle constructors: zanQuat(pi/2, 0, 0, 1) gives row 0 = (0, -1, 0), while
// zanMatrix(pi/2, 2) gives (0, 1, 0).
zanMatrix::zanMatrix(const zanQuat &q) {
    const float xx = q.x * q.x;
    const float yy = q.y * q.y;
    const float zz = q.z * q.z;
    const float ww = q.w * q.w;
    rows[0] =
        zanVec4(xx + ww - yy - zz, 2.0f * (q.x * q.y - q.z * q.w), 2.0f * (q.x * q.z + q.y * q.w), 0.0f);
    rows[1] =
        zanVec4(2.0f * (q.x * q.y + q.z * q.w), yy + ww - xx - zz, 2.0f * (q.y * q.z - q.x * q.w), 0.0f);
    rows[2] =
        zanVec4(2.0f * (q.x * q.z - q.y * q.w), 2.0f * (q.y * q.z + q.x * q.w), zz + ww - xx - yy, 0.0f);
    rows[3] = zanVec4(0.0f, 0.0f, 0.0f, 1.0f);
}

// Starting from the identity means each case writes just the four elements of its turning plane,
// and an unknown axis needs no handling.
zanMatrix::zanMatrix(float angle, int axis) : zanMatrix() {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    zanMatrix &m = *this;
    switch (axis) {
    case 0:
        m[5] = c;
        m[6] = s;
        m[9] = -s;
        m[10] = c;
        break;
    case 1:
        m[0] = c;
        m[2] = -s;
        m[8] = s;
        m[10] = c;
        break;
    case 2:
        m[0] = c;
        m[1] = s;
        m[4] = -s;
        m[5] = c;
        break;
    default:
        break;
    }
}

// Each diagonal term equals c + a.i * a.i * (1 - c), which is a rotation only while the axis has
// unit length.
zanMatrix::zanMatrix(float angle, const zanVec3 &a) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float k = 1.0f - c;
    rows[0] =
        zanVec4((1.0f - a.x * a.x) * c + a.x * a.x, a.x * a.y * k + a.z * s, a.x * a.z * k - a.y * s, 0.0f);
    rows[1] =
        zanVec4(a.x * a.y * k - a.z * s, (1.0f - a.y * a.y) * c + a.y * a.y, a.y * a.z * k + a.x * s, 0.0f);
    rows[2] =
        zanVec4(a.x * a.z * k + a.y * s, a.y * a.z * k - a.x * s, (1.0f - a.z * a.z) * c + a.z * a.z, 0.0f);
    rows[3] = zanVec4(0.0f, 0.0f, 0.0f, 1.0f);
}

namespace {
zanVec3 NormalisedOrZero(const zanVec3 &v) {
    const float length = std::sqrt(v.UnitSq());
    if (length == 0.0f) {
        return v;
    }
    return v / length;
}
} // namespace

// dir may have any non-zero length, as each row is normalised by itself. For dir = (0, 2, 0) the
// cross products are (2, 0, 0) and (0, 0, 2), so the result is the identity. A vertical dir makes
// the matrix singular, and Invert then returns it unchanged.
zanMatrix::zanMatrix(const zanVec3 &dir) {
    const zanVec3 right = NormalisedOrZero(dir.Cross(zanVec3::vecUp));
    const zanVec3 forward = NormalisedOrZero(dir);
    const zanVec3 up = NormalisedOrZero(right.Cross(dir));
    rows[0] = zanVec4(right.x, right.y, right.z, 0.0f);
    rows[1] = zanVec4(forward.x, forward.y, forward.z, 0.0f);
    rows[2] = zanVec4(up.x, up.y, up.z, 0.0f);
    rows[3] = zanVec4(0.0f, 0.0f, 0.0f, 1.0f);
}

zanMatrix::zanMatrix(float a, float b, float c) {
    const float sa = std::sin(a);
    const float ca = std::cos(a);
    const float sb = std::sin(b);
    const float cb = std::cos(b);
    const float sc = std::sin(c);
    const float cc = std::cos(c);
    rows[0] = zanVec4(cb * cc, cb * sc, -sb, 0.0f);
    rows[1] = zanVec4(sa * sb * cc - ca * sc, sa * sb * sc + ca * cc, sa * cb, 0.0f);
    rows[2] = zanVec4(ca * sb * cc + sa * sc, ca * sb * sc - sa * cc, ca * cb, 0.0f);
    rows[3] = zanVec4(0.0f, 0.0f, 0.0f, 1.0f);
}

zanMatrix zanMatrix::operator*(const zanMatrix &b) {
    return Product(*this, b);
}

// The product is completed in a temporary before it is assigned, so m *= m is correct.
zanMatrix &zanMatrix::operator*=(const zanMatrix &b) {
    *this = Product(*this, b);
    return *this;
}

zanMatrix operator*(const zanMatrix &a, const zanMatrix &b) {
    return Product(a, b);
}

// Only row 3 picks up b's translation, because rows 0 to 2 are directions and count as having 0 in
// column 3.
zanMatrix zanMatrix::operator|(const zanMatrix &b) const {
    const zanMatrix &a = *this;
    zanMatrix r;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 3; j++) {
            float sum = a[4 * i + 0] * b[0 + j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j];
            if (i == 3) {
                sum += b[12 + j];
            }
            r[4 * i + j] = sum;
        }
        r[4 * i + 3] = i == 3 ? 1.0f : 0.0f;
    }
    return r;
}

// Divides the adjugate of the 3x3 part by its determinant, then sends the negated translation
// through that inverse. With a scale of 2 and a translation of 6 along x, the inverse has scale
// 0.5 and translation -3: 1 goes to 8 and back to 1. Only a determinant of exactly 0 is refused,
// so callers cannot tell that case from the result alone.
zanMatrix zanMatrix::Invert() const {
    const zanMatrix &m = *this;
    const float det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                      m[2] * (m[4] * m[9] - m[5] * m[8]);
    if (det == 0.0f) {
        return *this;
    }
    const float f = 1.0f / det;
    zanMatrix r;
    r[0] = (m[5] * m[10] - m[6] * m[9]) * f;
    r[1] = (m[2] * m[9] - m[1] * m[10]) * f;
    r[2] = (m[1] * m[6] - m[2] * m[5]) * f;
    r[4] = (m[6] * m[8] - m[4] * m[10]) * f;
    r[5] = (m[0] * m[10] - m[2] * m[8]) * f;
    r[6] = (m[2] * m[4] - m[0] * m[6]) * f;
    r[8] = (m[4] * m[9] - m[5] * m[8]) * f;
    r[9] = (m[1] * m[8] - m[0] * m[9]) * f;
    r[10] = (m[0] * m[5] - m[1] * m[4]) * f;
    for (int j = 0; j < 3; j++) {
        r[12 + j] = -(m[12] * r[0 + j] + m[13] * r[4 + j] + m[14] * r[8 + j]);
    }
    r[3] = 0.0f;
    r[7] = 0.0f;
    r[11] = 0.0f;
    r[15] = 1.0f;
    return r;
}

// Turns every row in the plane of two of its components, from the first toward the second:
// RotateX turns y toward z, RotateY z toward x, RotateZ x toward y.
static void RotateRows(zanVec4 (&rows)[4], float zanVec4::*first, float zanVec4::*second, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Row 3 is turned as well, so an existing translation swings about the origin. Both components
    // are read before either is written, since each new value needs both old ones.
    for (zanVec4 &row : rows) {
        const float a = row.*first;
        const float b = row.*second;
        row.*first = a * c - b * s;
        row.*second = a * s + b * c;
    }
}

void zanMatrix::RotateX(float angle) {
    RotateRows(rows, &zanVec4::y, &zanVec4::z, angle);
}

void zanMatrix::RotateY(float angle) {
    RotateRows(rows, &zanVec4::z, &zanVec4::x, angle);
}

void zanMatrix::RotateZ(float angle) {
    RotateRows(rows, &zanVec4::x, &zanVec4::y, angle);
}

// Reads the angles from the products in the three-angle constructor: m[1] / m[0] is tan z, m[6] /
// m[10] is tan x and m[2] is -sin y. At y = +-90 degrees the cosine common to both ratios
// vanishes, so x and z can no longer be told apart. The rows must be free of scale.
void zanMatrix::GetAngles(float *a, float *b, float *c) const {
    const zanMatrix &m = *this;
    if (a != nullptr) {
        *a = static_cast<float>(std::atan2(static_cast<double>(m[1]), static_cast<double>(m[0])));
    }
    if (b != nullptr) {
        *b = static_cast<float>(std::atan2(static_cast<double>(m[6]), static_cast<double>(m[10])));
    }
    if (c != nullptr) {
        // Rounding can push the element just past 1, where asin would return NaN.
        const double s = std::clamp(static_cast<double>(m[2]), -1.0, 1.0);
        *c = static_cast<float>(-std::asin(s));
    }
}

zanVec3 zanMatrix::ExtractScale() const {
    return zanVec3(zanVec3(rows[0].x, rows[0].y, rows[0].z).Unit(),
                   zanVec3(rows[1].x, rows[1].y, rows[1].z).Unit(),
                   zanVec3(rows[2].x, rows[2].y, rows[2].z).Unit());
}

// Expects a pure rotation: the final normalisation corrects the length of q, not the distortion
// from uneven scale.
zanQuat zanMatrix::ToQuat() const {
    const zanMatrix &m = *this;
    // M(i, j) is element 4i + j.
    const float m00 = m[0], m01 = m[1], m02 = m[2];
    const float m10 = m[4], m11 = m[5], m12 = m[6];
    const float m20 = m[8], m21 = m[9], m22 = m[10];
    const float trace = m00 + m11 + m22;

    zanQuat q;
    // The trace form only when the trace is positive (w above 1/2). For a half turn the trace is
    // -1 and 1 + trace is 0 in exact arithmetic, but rounding leaves it slightly positive: the
    // trace form would then divide zero differences by a tiny s and return the identity.
    if (trace > 0.0f) {
        const float s = 2.0f * zanMath::Sqrt(1.0f + trace);
        q.w = s * 0.25f;
        q.x = (m21 - m12) / s;
        q.y = (m02 - m20) / s;
        q.z = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        // Solving for the component with the largest diagonal keeps the divisor large: for a
        // rotation it is at least 0.5 here, so s is at least 2. A half turn about Z has the
        // diagonal (-1, -1, 1) and reaches the last branch, with s = 4, z = 1 and w = 0.
        const float s = 2.0f * zanMath::Sqrt(1.0f + m00 - m11 - m22);
        q.x = s * 0.25f;
        q.y = (m01 + m10) / s;
        q.z = (m02 + m20) / s;
        q.w = (m21 - m12) / s;
    } else if (m11 > m22) {
        const float s = 2.0f * zanMath::Sqrt(1.0f + m11 - m00 - m22);
        q.x = (m01 + m10) / s;
        q.y = s * 0.25f;
        q.z = (m12 + m21) / s;
        q.w = (m02 - m20) / s;
    } else {
        const float s = 2.0f * zanMath::Sqrt(1.0f + m22 - m00 - m11);
        q.x = (m02 + m20) / s;
        q.y = (m12 + m21) / s;
        q.z = s * 0.25f;
        q.w = (m10 - m01) / s;
    }

    return q.NormalizeExact();
}

// Gives the same matrix as SetViewProjection up to rounding, with zFar as a finite clip distance.
// It goes through the extents of the near plane, so zNear must not be 0. Elements 8 and 9 come out
// 0 because the view is symmetric.
void zanMatrix::SetViewProjectionInfinite(float aspect, float fov, float zNear, float zFar) {
    Zeroed(*this);
    const float top = std::tan(fov * zanMath::pi / 360.0f) * zNear;
    const float right = aspect * top;
    zanMatrix &m = *this;
    m[0] = zNear / right;
    m[5] = zNear / top;
    m[8] = (right - right) / (2.0f * right);
    m[9] = (top - top) / (2.0f * top);
    m[10] = -(zNear + zFar) / (zFar - zNear);
    m[11] = -1.0f;
    m[14] = -2.0f * zFar * zNear / (zFar - zNear);
}

void zanMatrix::SetViewProjection(float aspect, float fov, float zNear, float zFar) {
    Zeroed(*this);
    // Multiplying by pi / 360 halves the angle and converts it to radians: fov 90 gives t = 1.
    const float t = std::tan(fov * zanMath::pi / 360.0f);
    zanMatrix &m = *this;
    m[0] = 1.0f / (aspect * t);
    m[5] = 1.0f / t;
    m[10] = -(zNear + zFar) / (zFar - zNear);
    // Puts -z into w, so the view looks down -Z. After the division by w, z = -zNear lands on -1
    // and z = -zFar on +1; the two distances must differ.
    m[11] = -1.0f;
    m[14] = -2.0f * zFar * zNear / (zFar - zNear);
}

// Maps each range onto -1 to 1: with left 0 and right 640, m[0] is 1/320 and m[12] is -1, so x =
// 320 lands on 0. Opposite limits must differ, but may be swapped to flip an axis.
void zanMatrix::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Zeroed(*this);
    zanMatrix &m = *this;
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = -2.0f / (zFar - zNear);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(zFar + zNear) / (zFar - zNear);
    m[15] = 1.0f;
}
