/*
 * Turns a camera's origin, angles and field of view into matrices, clip planes and the uniform
 * block that shaders read. The order of calls matters: FitToScreen sets the aspect that SetFOV and
 * SetupProjection use, and MakeClipPlanes multiplies the results of SetupProjection and
 * SetupModelView. ProjectPoint and the visibility tests read only the stored clip matrix or
 * planes, so they answer for the old camera until MakeClipPlanes has run again. BuildUniformBlock
 * gathers the same state into bytes and CommitToUniformBuffer uploads them.
 */
#include "renderer/renderView.h"

#include "core/cvar.h"
#include "math/shapes.h"
#include "math/zmath.h"
#include "rhi/rhi.h"
#include "system/window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

// The position of an entry in this table is the member number that BuildUniformBlock passes to
// PutMatrix and PutFloats: 0 to 12 are the matrices, 13 is the view origin and 19 the frustum
// corners. Inserting or moving an entry means renumbering those calls too.
void cUniformBufferRenderView::GetMembers(zanArray<zanUniformMemberInfo> &members) {
    // {name, base type 3 float, bytes per row, columns, rows, array count}
    static const zanUniformMemberInfo layout[MEMBER_COUNT] = {
        {"uProjectionMatrix", 3, 16, 4, 4, 1},
        {"uModelViewMatrix", 3, 16, 4, 4, 1},
        {"uInverseProjectionMatrix", 3, 16, 4, 4, 1},
        {"uPrevProjection", 3, 16, 4, 4, 1},
        {"uInverseModelViewMatrix", 3, 16, 4, 4, 1},
        {"uPrevModelView", 3, 16, 4, 4, 1},
        {"uRotationMatrix", 3, 16, 4, 4, 1},
        {"uInverseRotationMatrix", 3, 16, 4, 4, 1},
        {"uTransposedRotationMatrix", 3, 16, 4, 4, 1},
        {"uClipMatrix", 3, 16, 4, 4, 1},
        {"uInverseClipMatrix", 3, 16, 4, 4, 1},
        {"uPrevClipMatrix", 3, 16, 4, 4, 1},
        {"uNormalMatrix", 3, 16, 4, 4, 1},
        {"uViewOrigin", 3, 16, 3, 1, 1},
        {"uViewWidth", 3, 4, 1, 1, 1},
        {"uViewHeight", 3, 4, 1, 1, 1},
        {"uZNear", 3, 4, 1, 1, 1},
        {"uZFar", 3, 4, 1, 1, 1},
        {"uInvFocalCoords", 3, 8, 2, 1, 1},
        {"uFrustumCorners", 3, 16, 4, 1, 4},
    };
    for (const zanUniformMemberInfo &member : layout) {
        members.Push(member);
    }
}

template <class T> void zanUniformBuffer<T>::OnRHIInit() {
    buffer = zanRHI::cState->AllocateUniformBuffer(blockName.c_str(), T::SIZE, RBOU_DYNAMIC, T::GetMembers);
}

// The body of OnRHIInit is in this file, so other files can link to it for this block only through
// this explicit instantiation.
template class zanUniformBuffer<cUniformBufferRenderView>;

zanUniformBuffer<cUniformBufferRenderView> zanRenderView::g_cUniformBuffer;

// The constructor does not read this variable; it starts from its own fixed 74 degrees, equal to
// the default here.
zanCvar zanRenderView::cvarFOV("r_fov", CVF_FLOAT | CVF_CONFIG, "74.0", 45.0f, 179.0f, "Field of view");
zanCvar zanRenderView::cvarZFarExtent("r_zfarextent", CVF_FLOAT, "0",
                                      "Extends z-far clipping in render view");

namespace {

// Swaps the elements across the diagonal of the upper 3x3, such as 1 with 4, and leaves the
// translation in 12 to 14 alone. For a pure rotation this is the inverse at the cost of three
// swaps.
zanMatrix Transposed3x3(const zanMatrix &m) {
    zanMatrix t = m;
    std::swap(t[1], t[4]);
    std::swap(t[2], t[8]);
    std::swap(t[6], t[9]);
    return t;
}

// Normalize works in place, so the by-value parameter serves as the scratch copy and callers can
// use the result inside an expression.
float NormalizedAngle(float angle) {
    zanAngle::Normalize(angle);
    return angle;
}

// The corner points' unit vectors use the one-step fast inverse square root.
zanVec3 FastNormalized(const zanVec3 &v) {
    return v * zanMath::InvSqrt(v.UnitSq());
}

// Copies 64 bytes, which is 16 floats, in the matrix's own memory order without transposing.
void PutMatrix(uint8_t *block, int member, const zanMatrix &m) {
    memcpy(block + cUniformBufferRenderView::MEMBER_OFFSET[member], m.ToFloatPtr(), 64);
}

// The count is in floats, not bytes: 3 for the origin copies 12 bytes.
void PutFloats(uint8_t *block, int member, const float *values, size_t count) {
    memcpy(block + cUniformBufferRenderView::MEMBER_OFFSET[member], values, count * sizeof(float));
}

} // namespace

zanRenderView::zanRenderView() {
    // Must come before SetFOV, which multiplies the aspect into the horizontal extent.
    FitToScreen();
    SetFOV(74.0f);
}

// Updates the aspect but not horizontalExtent, so after a change of window size SetFOV has to run
// again before the frustum corners fit the new shape.
void zanRenderView::FitToScreen() {
    if (zan::cWindow != nullptr) {
        width = static_cast<float>(zan::cWindow->GetVideoWidth());
        height = static_cast<float>(zan::cWindow->GetVideoHeight());
    }
    // A window not open yet keeps the last aspect rather than dividing by zero.
    if (width > 0.0f && height > 0.0f) {
        aspect = width / height;
    }
}

// The angle is the full vertical one, and the extents are half sizes of the view at distance 1. At
// 74 degrees the vertical extent is tan(37) = 0.754, and an aspect of 16:9 makes the horizontal
// one 1.340.
void zanRenderView::SetFOV(float degrees) {
    fov = degrees;
    verticalExtent = zanMath::Tan(degrees * zanMath::rad * 0.5f);
    horizontalExtent = aspect * verticalExtent;
}

void zanRenderView::SetupProjection() {
    // Starts from a fresh matrix so that nothing of the previous projection survives in elements
    // the set-up call leaves alone.
    projection = zanMatrix();
    projection.SetViewProjectionInfinite(aspect, fov, zNear, zFar);
}

void zanRenderView::SetupModelView() {
    // Transposing the camera's orientation inverts it, giving the turn from world to view. The two
    // fixed turns that follow are the same for any camera, and roll is multiplied in last.
    zanMatrix m = Transposed3x3(zanMatrix(orientation));
    m.RotateX(90.0f * zanMath::rad);
    m.RotateZ(zanMath::pi);
    m = m * zanMatrix(NormalizedAngle(-static_cast<float>(roll)), 2);
    // Saved before the translation is written, so that this matrix turns directions without moving
    // them.
    rotation = m;
    // The translation is the negated origin taken through the rotation, which places the camera at
    // zero in view space. With no rotation, an origin of (10, 20, 30) gives (-10, -20, -30).
    m[12] = -(origin.x * m[0] + origin.y * m[4] + origin.z * m[8]);
    m[13] = -(origin.x * m[1] + origin.y * m[5] + origin.z * m[9]);
    m[14] = -(origin.x * m[2] + origin.y * m[6] + origin.z * m[10]);
    modelView = m;

    // These two matrices leave roll out. The yaw angle used is half a turn minus yaw, so a yaw of
    // pi/3 becomes 2pi/3 before the matrix is transposed.
    const float a = NormalizedAngle(zanMath::pi + NormalizedAngle(-static_cast<float>(yaw)));
    yawRotation = Transposed3x3(zanMatrix(zanQuat(a, zanVec3::vecUp)));
    const zanMatrix pitchRotation =
        Transposed3x3(zanMatrix(zanQuat(static_cast<float>(pitch), zanVec3::vecRight)));
    pitchYawRotation = pitchRotation * yawRotation;
}

void zanRenderView::MakeClipPlanes() {
    // Vectors are rows here, so the left factor applies first: world to view, then view to clip
    // space.
    clip = modelView * projection;
    const zanMatrix &e = clip;
    // Pointers to a, b, c and d let the loop below fill coefficient r of the planes from row r of
    // the matrix.
    float *components[NUM_PLANES][4];
    for (int i = 0; i < NUM_PLANES; i++) {
        components[i][0] = &planes[i].a;
        components[i][1] = &planes[i].b;
        components[i][2] = &planes[i].c;
        components[i][3] = &planes[i].d;
    }
    // A point is inside when its clip x, y and z lie between -w and w. Each limit is rewritten as
    // a plane: x <= w becomes w - x >= 0, so the right plane's coefficients are the w column minus
    // the x column. Inside is therefore the positive side, which the tests below depend on.
    for (int r = 0; r < 4; r++) {
        const float w = e[4 * r + 3];
        *components[PLANE_RIGHT][r] = w - e[4 * r + 0];
        *components[PLANE_LEFT][r] = w + e[4 * r + 0];
        *components[PLANE_TOP][r] = w - e[4 * r + 1];
        *components[PLANE_BOTTOM][r] = w + e[4 * r + 1];
        *components[PLANE_FAR][r] = w - e[4 * r + 2];
        *components[PLANE_NEAR][r] = w + e[4 * r + 2];
    }
    // Normalised once here so that the sphere tests compare real distances: the raw planes of
    // a 74 degree view are 1.4 to 1.7 units long and would cull spheres that still overlap the
    // view. The sign tests of boxes and polygons do not change.
    for (zanPlane &plane : planes) {
        const float length = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
        // A plane without a direction, which the far plane of an infinite projection can become,
        // is left as it is, since dividing by zero would fill it with infinities or NaNs.
        if (length > 0.0f) {
            plane.a /= length;
            plane.b /= length;
            plane.c /= length;
            plane.d /= length;
        }
    }
}

// Returns window pixels with y down and a depth from 0 to 1, clamped to the window. In a 1920 by
// 1080 view, normalised (0.5, 0.5) becomes pixel (1440, 270). The optional out receives the
// unclamped normalised position and 1/w, so a caller can still tell that a point was off screen.
zanVec3 zanRenderView::ProjectPoint(const zanVec3 &p, zanVec4 *out) const {
    const zanMatrix &m = clip;
    float x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
    float y = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
    float z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
    float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
    // Points at or behind the eye have w of zero or less; the floor prevents a division by zero
    // and a mirrored position, and keeps the 1/w in out at 10 or less.
    w = std::max(w, 0.1f);
    x /= w;
    y /= w;
    z /= w;
    if (out != nullptr) {
        *out = zanVec4(x, y, z, 1.0f / w);
    }
    return zanVec3(std::clamp((x * 0.5f + 0.5f) * width, 0.0f, width),
                   std::clamp((0.5f - y * 0.5f) * height, 0.0f, height),
                   std::clamp((z + 1.0f) * 0.5f, 0.0f, 1.0f));
}

// Reverses ProjectPoint's mapping: pixel (1440, 270) of 1920 by 1080 goes back to (0.5, 0.5). The
// product is formed afresh, so MakeClipPlanes need not have run, but width and height must not be
// zero. A point that ProjectPoint clamped, or whose w it raised, does not come back to where it
// started.
zanVec3 zanRenderView::UnProjectPoint(const zanVec3 &p) const {
    const zanMatrix inverse = FullInverse(modelView * projection);
    const float x = p.x / width * 2.0f - 1.0f;
    const float y = (height - p.y) / height * 2.0f - 1.0f;
    const float z = p.z * 2.0f - 1.0f;
    const zanMatrix &m = inverse;
    const float X = x * m[0] + y * m[4] + z * m[8] + m[12];
    const float Y = x * m[1] + y * m[5] + z * m[9] + m[13];
    const float Z = x * m[2] + y * m[6] + z * m[10] + m[14];
    const float W = x * m[3] + y * m[7] + z * m[11] + m[15];
    return zanVec3(X / W, Y / W, Z / W);
}

void zanRenderView::TransformPoints(const zanVec3 &from, const zanVec3 &dir, float far) {
    TransformPoints(from, dir, fov, aspect, zNear, far);
}

// Writes the near rectangle to corners 0 to 3 and the far one to 4 to 7 in the same order around.
// dir should be of unit length, because near and far are measured along it, and not parallel to
// vecUp, because the cross product would then give no sideways direction.
void zanRenderView::TransformPoints(const zanVec3 &from, const zanVec3 &dir, float degrees, float ratio,
                                    float near, float far) {
    const zanVec3 s = FastNormalized(dir.Cross(zanVec3::vecUp));
    // This vector points down: a dir of (0, 1, 0) with up (0, 0, 1) gives s (1, 0, 0) and u (0, 0,
    // -1). Corner 0, which subtracts u, is thus an upper one.
    const zanVec3 u = FastNormalized(dir.Cross(s));
    // The extra 0.2 radians widen each side by about 5.7 degrees, so the corners enclose somewhat
    // more than the exact view: at 74 degrees the tangent is 0.92 instead of 0.75.
    const float t = zanMath::Tan((degrees * zanMath::rad + 0.2f) * 0.5f);
    // A far of zero or less stands for no limit.
    const float depth = far > 0.0f ? far : zanMath::infinity;
    const zanVec3 nearCentre = from + dir * near;
    const float hn = near * t;
    const float wn = hn * ratio;
    const zanVec3 farCentre = from + dir * depth;
    const float hf = depth * t;
    const float wf = hf * ratio;
    cornerPoints[0] = nearCentre - u * hn - s * wn;
    cornerPoints[1] = nearCentre + u * hn - s * wn;
    cornerPoints[2] = nearCentre + u * hn + s * wn;
    cornerPoints[3] = nearCentre - u * hn + s * wn;
    cornerPoints[4] = farCentre - u * hf - s * wf;
    cornerPoints[5] = farCentre + u * hf - s * wf;
    cornerPoints[6] = farCentre + u * hf + s * wf;
    cornerPoints[7] = farCentre - u * hf + s * wf;
}

// Rejects only when one single plane has all the points behind it. Points that are outside by
// different planes still pass, so true means possibly visible while false is certain. A count of
// zero returns false.
bool zanRenderView::TestPoints(const zanVec3 *points, int count) const {
    for (const zanPlane &plane : planes) {
        int behind = 0;
        while (behind < count && IsBehind(PlaneValue(plane, points[behind]))) {
            behind++;
        }
        if (behind == count) {
            return false;
        }
    }
    return true;
}

bool zanRenderView::TestBoundingBox(const zanBound &bound) const {
    zanVec3 corners[8];
    bound.ToVectors(corners);
    return TestPoints(corners, 8);
}

bool zanRenderView::TestTri(const zanVec3 *points) const {
    return TestPoints(points, 3);
}

bool zanRenderView::TestQuad(const zanVec3 *points) const {
    return TestPoints(points, 4);
}

// Passes as soon as one face passes, which is stricter than testing the eight corners together.
// The order of indices within a face does not matter, since TestPoints only counts.
bool zanRenderView::TestBox(const zanBox &box) const {
    static constexpr int faces[6][4] = {{6, 5, 2, 1}, {3, 0, 7, 4}, {2, 1, 3, 0},
                                        {5, 6, 4, 7}, {1, 5, 0, 4}, {6, 2, 7, 3}};
    for (const auto &face : faces) {
        const zanVec3 points[4] = {box.corners[face[0]], box.corners[face[1]], box.corners[face[2]],
                                   box.corners[face[3]]};
        if (TestPoints(points, 4)) {
            return true;
        }
    }
    return false;
}

bool zanRenderView::TestSphere(const zanVec3 &centre, float radius) const {
    for (const zanPlane &plane : planes) {
        // With radius 16, a centre 10 behind a plane is kept and one 20 behind is rejected. Exact
        // touching counts as outside, and the negated comparison makes a NaN distance fail as
        // well.
        if (!(PlaneValue(plane, centre) > -radius)) {
            return false;
        }
    }
    return true;
}

bool zanRenderView::TestPointNearPlane(const zanVec3 &p) const {
    return !IsBehind(PlaneValue(planes[PLANE_NEAR], p));
}

// Bit i is set when the sphere reaches the inner side of plane i, by the same comparison as
// TestSphere; TestSphere is true exactly when the bits of all the planes are set.
uint8_t zanRenderView::SphereBits(const zanVec3 &centre, float radius) const {
    uint8_t bits = 0;
    for (int i = 0; i < NUM_PLANES; i++) {
        if (PlaneValue(planes[i], centre) > -radius) {
            bits |= static_cast<uint8_t>(1 << i);
        }
    }
    return bits;
}

// Measures from the near plane, not from the eye, and only to the bound's centre: a large box
// whose front is nearer than distance can still return true.
bool zanRenderView::BoxDistance(const zanBound &bound, float distance) const {
    const zanVec3 centre = (bound.min + bound.max) * 0.5f;
    return PlaneValue(planes[PLANE_NEAR], centre) > distance;
}

// Besides filling the block this rewrites cornerVectors, which start as rays at depth 1, such as
// (-1.34, 0.75, 1) for 74 degrees at 16:9, and are then rotated by the camera's angles.
void zanRenderView::BuildUniformBlock(uint8_t block[cUniformBufferRenderView::SIZE]) {
    const float h = horizontalExtent;
    const float v = verticalExtent;
    cornerVectors[0] = zanVec4(-h, v, 1.0f, 1.0f);
    cornerVectors[1] = zanVec4(h, v, 1.0f, 1.0f);
    cornerVectors[2] = zanVec4(-h, -v, 1.0f, 1.0f);
    cornerVectors[3] = zanVec4(h, -v, 1.0f, 1.0f);

    const float p = NormalizedAngle(NormalizedAngle(-static_cast<float>(pitch)) + 90.0f * zanMath::rad);
    const float y = static_cast<float>(yaw);
    zanQuat q;
    // Half-angle products combine pitch and yaw in one quaternion. It has unit length by
    // construction, so the division below only removes rounding. Pitch 0 and yaw 0 make p 90
    // degrees and q (0.707, 0, 0, 0.707).
    q.x = std::sin(p / 2) * std::cos(y / 2);
    q.y = -std::sin(p / 2) * std::sin(y / 2);
    q.z = std::cos(p / 2) * std::sin(y / 2);
    q.w = std::cos(p / 2) * std::cos(y / 2);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length != 0.0f) {
        q.x /= length;
        q.y /= length;
        q.z /= length;
        q.w /= length;
    }
    zanMatrix r = zanMatrix(q) | zanMatrix(-zanMath::pi, 0);
    r = zanMatrix(static_cast<float>(roll), 2) | r;
    for (zanVec4 &c : cornerVectors) {
        const float x = c.x * r[0] + c.y * r[4] + c.z * r[8] + r[12];
        const float yy = c.x * r[1] + c.y * r[5] + c.z * r[9] + r[13];
        const float z = c.x * r[2] + c.y * r[6] + c.z * r[10] + r[14];
        c = zanVec4(x, -yy, z, 1.0f);
    }

    const zanMatrix transposedRotation = Transposed3x3(rotation);
    // Gaps between members would otherwise carry whatever the caller's array held before.
    memset(block, 0, cUniformBufferRenderView::SIZE);
    PutMatrix(block, 0, projection);
    PutMatrix(block, 1, modelView);
    // The projection and clip matrices need the general inverse because their w column is not that
    // of a plain rotation and translation.
    PutMatrix(block, 2, FullInverse(projection));
    PutMatrix(block, 3, prevProjection);
    PutMatrix(block, 4, modelView.Invert());
    PutMatrix(block, 5, prevModelView);
    PutMatrix(block, 6, rotation);
    PutMatrix(block, 7, rotation.Invert());
    PutMatrix(block, 8, transposedRotation);
    PutMatrix(block, 9, clip);
    PutMatrix(block, 10, FullInverse(clip));
    PutMatrix(block, 11, prevClip);
    PutMatrix(block, 12, Transposed3x3(modelView).Invert() * transposedRotation);
    PutFloats(block, 13, &origin.x, 3);
    PutFloats(block, 14, &width, 1);
    PutFloats(block, 15, &height, 1);
    PutFloats(block, 16, &zNear, 1);
    PutFloats(block, 17, &zFar, 1);
    const float extents[2] = {h, v};
    PutFloats(block, 18, extents, 2);
    // Reads 16 floats on from the first x, across the four vectors, which relies on zanVec4 being
    // four packed floats.
    PutFloats(block, 19, &cornerVectors[0].x, 16);
}

// Without a buffer nothing is uploaded, though cornerVectors is still refreshed. The matrices and
// clip planes must be up to date before this call.
void zanRenderView::CommitToUniformBuffer() {
    uint8_t block[cUniformBufferRenderView::SIZE];
    BuildUniformBlock(block);
    if (zanRHIUniformBuffer *buffer = g_cUniformBuffer.GetBuffer()) {
        buffer->Copy(block, 0, 0);
    }
}

// Inverts any 4x4 matrix by cofactors: inv holds them already transposed, and dividing by the
// determinant finishes the job. For a scale of (2, 2, 2), inv[0] is 4 and the determinant 8,
// giving 0.5.
zanMatrix zanRenderView::FullInverse(const zanMatrix &matrix) {
    const float *m = matrix.ToFloatPtr();
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The first row of the matrix times the first column of inv is the determinant, so the
    // cofactors are reused.
    const float determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    zanMatrix result;
    // A singular matrix, or one whose products overflow or hold a NaN, yields a default matrix,
    // and the caller is not told.
    if (determinant == 0.0f || !std::isfinite(determinant)) {
        return result;
    }
    for (int i = 0; i < 16; i++) {
        result[i] = inv[i] / determinant;
    }
    return result;
}
