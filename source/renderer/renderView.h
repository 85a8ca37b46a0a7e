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
// Only the block lives here so far; the render view's camera (angles, frustum, projection of
// points) joins this header. Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/zstring.h"
#include "renderer/renderResource.h"
#include "rhi/rhiResource.h"
#include "rhi/rhiTypes.h"
#include "rhi/rhiUniformBuffer.h"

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

class zanRenderView {
  public:
    // The one "RenderView" block of the program.
    static zanUniformBuffer<cUniformBufferRenderView> g_cUniformBuffer;
};
