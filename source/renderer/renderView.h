// The "RenderView" uniform block: the 944 bytes every shader program reads the camera from
// (projection, model-view and their inverses, rotation, clip and normal matrices, the view's
// origin, size, near and far distances, focal extents and frustum corners). The shaders
// declare it in progs/renderView.inc with the same std140 offsets as MEMBER_OFFSET below. The
// block is a global render resource: its GPU buffer is made by zanRender::Init and freed by
// zanRender::Shutdown. The scene uploads the whole block once per frame from the render view;
// the matrix stack overwrites the projection, model-view and normal matrices whenever they
// change.
//
//     zanRHIUniformBuffer *block = zanRenderView::g_cUniformBuffer.GetBuffer();
//     if ( block != nullptr ) {
//         block->Copy( matrix.ToFloatPtr(), cUniformBufferRenderView::PROJECTION_OFFSET, 64 );
//     }
//
// zanRenderView is one camera's view for one frame: callers set the origin, angles,
// orientation, field of view, near and far distances and window size, then build the matrices
// and the frustum before they cull or project:
//
//     view.origin = eye;  view.yaw = yaw;  view.pitch = pitch;  view.orientation = q;
//     view.SetFOV(zanRenderView::cvarFOV.GetFloat());
//     view.SetupMatrices();
//     view.MakeClipPlanes();
//     if (view.TestSphere(centre, radius)) { ... }
//     view.CommitToUniformBuffer(); // the scene, once per frame
//
// The six frustum planes are normalised when they are made, so the sphere tests compare real
// distances with the radius; the box and polygon tests only read signs. A plane value whose
// sign bit is set (negative, or -0.0) counts as behind. The inverse projection and clip
// matrices of the block are full 4x4 inverses: the affine inverse is wrong for a perspective
// matrix. Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/zstring.h"
#include "math/angle.h"
#include "math/bounds.h"
#include "math/matrix.h"
#include "math/plane.h"
#include "math/quat.h"
#include "math/vector.h"
#include "renderer/renderResource.h"
#include "rhi/rhiResource.h"
#include "rhi/rhiTypes.h"
#include "rhi/rhiUniformBuffer.h"

#include <cmath>
#include <cstdint>

// The layout of the "RenderView" block: its size, its members in block order and where the
// matrix stack writes.
struct cUniformBufferRenderView {
    static constexpr const char *NAME = "RenderView";
    static constexpr uint32_t SIZE = 944;
    static constexpr int MEMBER_COUNT = 20;

    static constexpr uint32_t PROJECTION_OFFSET = 0; // uProjectionMatrix
    static constexpr uint32_t MODELVIEW_OFFSET = 64; // uModelViewMatrix
    static constexpr uint32_t NORMAL_OFFSET = 768;   // uNormalMatrix
    static constexpr uint32_t MATRIX_SIZE = 64;

    // The byte offset of each member, in block order; each is the previous member's end
    // rounded up to the member's bytes per row.
    static constexpr uint32_t MEMBER_OFFSET[MEMBER_COUNT] = {
        0, 64, 128, 192, 256, 320, 384, 448, 512, 576, 640, 704, 768, 832, 844, 848, 852, 856, 864, 880};

    // Appends the 20 member descriptions in block order, for the RHI's emulation of blocks.
    static void GetMembers(zanArray<zanUniformMemberInfo> &members);
};

// A named uniform block held as a render resource: the RHI block is allocated (dynamic) when the
// RHI comes up and let go when it goes down. T gives NAME, SIZE and GetMembers.
template <class T> class zanUniformBuffer : public zanGlobalRenderResource<zanRenderResource> {
  public:
    zanUniformBuffer() : blockName(T::NAME) {}

    void OnRHIInit() override;
    void OnRHIRelease() override { buffer.Release(); }

    // The RHI block; null while the RHI is down.
    zanRHIUniformBuffer *GetBuffer() const { return buffer.Get(); }
    const zanStr &GetName() const { return blockName; }

  private:
    zanStr blockName;
    zanSharedPtr<zanRHIUniformBuffer> buffer;
};

class zanBox;
class zanCvar;

class zanRenderView {
  public:
    enum clipPlane_e : int {
        PLANE_RIGHT = 0,
        PLANE_LEFT = 1,
        PLANE_TOP = 2,
        PLANE_BOTTOM = 3,
        PLANE_FAR = 4,
        PLANE_NEAR = 5,
        NUM_PLANES = 6,
    };

    // Identity matrices, z-near 0.1, z-far 10000, the window's size and a 74 degree view.
    zanRenderView();

    // Width, height and aspect from the window.
    void FitToScreen();
    // Degrees, vertical; the extents use the aspect already set.
    void SetFOV(float fov);
    void SetupProjection();
    // Model-view, rotation, yaw rotation and pitch-yaw rotation from the origin, the
    // orientation, the roll, the yaw and the pitch.
    void SetupModelView();
    void SetupMatrices() {
        SetupProjection();
        SetupModelView();
    }
    // The clip matrix (model-view x projection) and the six planes, normalised.
    void MakeClipPlanes();

    // Window pixels (y down) and a depth in 0..1, each clamped to the window; out (may be
    // null) receives the normalised device coordinates and 1 / w. A point behind the eye is
    // taken at w = 0.1.
    zanVec3 ProjectPoint(const zanVec3 &p, zanVec4 *out) const;
    // Window coordinates and depth back to a world point, through the full inverse of the clip
    // matrix.
    zanVec3 UnProjectPoint(const zanVec3 &p) const;
    // The eight frustum corner points around dir from origin, with the view's field of view,
    // aspect and near distance; far not above 0 reaches to zanMath::infinity.
    void TransformPoints(const zanVec3 &origin, const zanVec3 &dir, float far);
    void TransformPoints(const zanVec3 &origin, const zanVec3 &dir, float fov, float aspect, float near,
                         float far);

    // False when every corner (point) lies behind one plane.
    bool TestBoundingBox(const zanBound &bound) const;
    bool TestTri(const zanVec3 *points) const;
    bool TestQuad(const zanVec3 *points) const;
    // True as soon as one face of the box is not wholly behind one plane.
    bool TestBox(const zanBox &box) const;
    // False when the centre lies at radius or more behind some plane.
    bool TestSphere(const zanVec3 &centre, float radius) const;
    bool TestPointNearPlane(const zanVec3 &p) const;
    // Bit i set when the sphere reaches in front of plane i.
    uint8_t SphereBits(const zanVec3 &centre, float radius) const;
    // The near plane's value at the box centre is above distance.
    bool BoxDistance(const zanBound &bound, float distance) const;

    // Fills and uploads the whole "RenderView" block.
    void CommitToUniformBuffer();
    // The 944 bytes CommitToUniformBuffer uploads.
    void BuildUniformBlock(uint8_t block[cUniformBufferRenderView::SIZE]);

    // The plane's value at p: a p.x + b p.y + c p.z + d.
    static float PlaneValue(const zanPlane &plane, const zanVec3 &p) {
        return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
    }
    // Sign bit set: negative or -0.0.
    static bool IsBehind(float value) { return std::signbit(value); }
    // The full inverse of a 4x4 matrix; a singular matrix gives the identity.
    static zanMatrix FullInverse(const zanMatrix &m);

    zanPlane planes[NUM_PLANES];
    zanVec3 cornerPoints[8];
    zanVec3 origin;
    float horizontalExtent = 0.0f;
    float verticalExtent = 0.0f;
    zanAngle yaw;
    zanAngle pitch;
    zanAngle roll;
    zanMatrix projection;
    zanMatrix modelView;
    zanMatrix rotation;
    zanMatrix clip;
    zanMatrix yawRotation;
    zanMatrix pitchYawRotation;
    zanMatrix prevProjection;
    zanMatrix prevModelView;
    zanMatrix prevClip;
    zanQuat orientation;
    float fov = 0.0f;
    float zNear = 0.1f;
    float zFar = 10000.0f;
    float width = 0.0f;
    float height = 0.0f;
    float aspect = 1.0f;
    zanVec4 cornerVectors[4];

    // The one "RenderView" block of the program.
    static zanUniformBuffer<cUniformBufferRenderView> g_cUniformBuffer;
    // "r_fov": float, saved, "74.0", 45 to 179.
    static zanCvar cvarFOV;
    // "r_zfarextent": float, "0", added to the level's draw distance.
    static zanCvar cvarZFarExtent;

  private:
    // False when every one of the count points lies behind one plane.
    bool TestPoints(const zanVec3 *points, int count) const;
};
