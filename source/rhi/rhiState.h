// The render state: every fixed-function GPU setting, the allocation of textures, buffers,
// render targets, uniform blocks and queries, the draw calls, the render-target binding and the
// frame's counters. Reached through zanRHI::cState. The state caches every setting it changes
// and skips calls that would change nothing, so code above the interface changes GPU state
// only through it.
//
//     zanRHI::cState->SetClearColor( 0, 0, 0, 1 );
//     zanRHI::cState->ClearBuffer( RCB_ALL );          // colour, depth and stencil
//     zanRHI::cState->SetBlend( true );
//     zanRHI::cState->SetBlendFormula( RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO );
//     ...
//     zanRHI::cState->SwapBuffers();
//
// Objects made by the Allocate operations are reference-counted: the caller takes a counted
// reference and the object goes when the last one is released. Main thread only: GL calls
// need the thread that owns the GL context.
#pragma once

#include "rhi/rhiTypes.h"

#include <cstdint>

class zanDict;
class zanRHITexture;
class zanRHIBuffer;
class zanRHIRenderTarget;
class zanRHIUniformBuffer;
class zanRHIOcclusionQuery;
class zanRHITimerQuery;
template <class T> class zanArray;
template <class T> class zanSharedPtr;

class zanRHIState {
  public:
    using uniformMembers_t = void (*)(zanArray<zanUniformMemberInfo> &members);

    // Every cached setting to its default, and GL to match.
    virtual void Reset() = 0;
    // Presents the frame through the system object and zeroes the per-frame counters.
    virtual void SwapBuffers() = 0;
    // Clears the whole current target: rhiClearBits_t, combined.
    virtual void ClearBuffer(uint8_t bits) = 0;
    // The same with alpha in place of the clear colour's alpha for this clear alone.
    virtual void ClearBufferToAlpha(uint8_t bits, float alpha) = 0;
    // Sets the alpha of every pixel of the whole current target and leaves its colour as it
    // is (a clear through a mask that lets alpha alone through). Like ClearBuffer it ignores
    // the write mask; the clear colour and the mask stay as they were set.
    virtual void ClearAlpha(float alpha) = 0;
    // Waits for the GPU when r_gl_forcePipelineSync is on.
    virtual void ForcePipelineSync() = 0;
    virtual void SetClearColor(float r, float g, float b, float a) = 0;
    // Selects unit 0 and unbinds every texture target.
    virtual void ClearTextureState() = 0;
    virtual void SetBlend(bool enable) = 0;
    virtual void SetDepth(bool enable) = 0;
    virtual void SetDepthFunc(rhiCompareFunctions_t function) = 0;
    // Separate colour and alpha factors.
    virtual void SetBlendFormula(rhiSrcBlend_t colorSource, rhiDstBlend_t colorDestination,
                                 rhiSrcBlend_t alphaSource, rhiDstBlend_t alphaDestination) = 0;
    virtual void SetCull(bool enable) = 0;
    virtual void SetCullType(rhiCullType_t side) = 0;
    // Fill mode of both faces.
    virtual void SetPolyMode(rhiPolyMode_t mode) = 0;
    // 1 on, anything else off.
    virtual void SetDepthMask(int enable) = 0;
    // 1 on, anything else off; all four channels.
    virtual void SetColorMask(int enable) = 0;
    virtual void SetStencilMask(int mask) = 0;
    virtual void SetLineWidth(float width) = 0;
    virtual void SetDepthRange(float nearValue, float farValue) = 0;
    virtual void SetClearDepth(float depth) = 0;
    // Units 0 to 4.
    virtual void SetActiveTexture(int unit) = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void SetScissorRectState(bool enable) = 0;
    virtual void SetScissorRect(int x, int y, int width, int height) = 0;
    // The scissor rectangle becomes the whole current target.
    virtual void ClearScissorRect() = 0;
    virtual void SetStencil(bool enable) = 0;
    virtual void SetClearStencil(int value) = 0;
    // Nothing in any back end; nothing calls them.
    virtual void StartFrame() {}
    virtual void EndFrame() {}
    // Nothing in the GL back end; the session calls them when the game is suspended and resumed.
    virtual void Suspend() {}
    virtual void Resume() {}
    // Separate stencil function and operations per face.
    virtual void SetStencilOperation(rhiCompareFunctions_t backCompare, rhiCompareFunctions_t frontCompare,
                                     int reference, int mask, rhiStencilOp_t backFail,
                                     rhiStencilOp_t backDepthFail, rhiStencilOp_t backPass,
                                     rhiStencilOp_t frontFail, rhiStencilOp_t frontDepthFail,
                                     rhiStencilOp_t frontPass) = 0;
    // The viewport becomes the whole window.
    virtual void ResetViewPort() = 0;

    virtual zanRHITexture *Allocate1DTexture(const uint8_t *pixels, rhiTexClampMode_t clamp,
                                             rhiTexFilterMode_t filter, rhiPixelFormat_t format,
                                             uint32_t usage, int width) = 0;
    virtual zanRHITexture *Allocate2DTexture(const uint8_t *pixels, rhiTexClampMode_t clamp,
                                             rhiTexFilterMode_t filter, rhiPixelFormat_t format,
                                             uint32_t usage, int width, int height, int samples,
                                             int mipLevels) = 0;
    virtual zanRHITexture *Allocate3DTexture(const uint8_t *pixels, rhiTexClampMode_t clamp,
                                             rhiTexFilterMode_t filter, rhiPixelFormat_t format,
                                             uint32_t usage, int width, int height, int depth) {
        (void)pixels, (void)clamp, (void)filter, (void)format, (void)usage, (void)width, (void)height,
            (void)depth;
        return nullptr;
    }
    virtual zanRHITexture *AllocateCubeMapTexture(const uint8_t **sixFaces, rhiTexClampMode_t clamp,
                                                  rhiTexFilterMode_t filter, rhiPixelFormat_t format,
                                                  uint32_t usage, int width, int height) {
        (void)sixFaces, (void)clamp, (void)filter, (void)format, (void)usage, (void)width, (void)height;
        return nullptr;
    }
    // Binds on, or unbinds from, the current unit.
    virtual void BindTexture(zanRHITexture *texture) = 0;
    virtual void UnbindTexture(zanRHITexture *texture) = 0;

    virtual zanRHIBuffer *AllocateVertexBuffer(void *data, uint32_t count, uint32_t elementSize,
                                               rBufferUsage_t usage) = 0;
    // Element size 2 or 4.
    virtual zanRHIBuffer *AllocateIndexBuffer(void *data, uint32_t count, uint32_t elementSize,
                                              rBufferUsage_t usage) = 0;
    virtual zanRHIBuffer *AllocatePixelBuffer(void *data, uint32_t rows, uint32_t rowPixels,
                                              rhiPixelFormat_t format) = 0;
    virtual zanSharedPtr<zanRHIUniformBuffer> AllocateUniformBuffer(const char *blockName, uint32_t size,
                                                                    rBufferUsage_t usage,
                                                                    uniformMembers_t members) = 0;

    // Draws client data through reused dynamic buffers.
    virtual void DrawIndexedGeometryImmediate(rGeometryType_t type, const void *vertices, const void *indices,
                                              uint32_t vertexCount, uint32_t indexCount,
                                              const rhiVertexLayoutInfo_t *layout, uint32_t layoutCount,
                                              uint32_t vertexSize, uint32_t indexSize) = 0;
    virtual void DrawGeometry(rGeometryType_t type, rhiVertexLayoutSet_t *sets, uint32_t setCount,
                              uint32_t vertexCount, uint32_t firstVertex) {
        (void)type, (void)sets, (void)setCount, (void)vertexCount, (void)firstVertex;
    }
    // One vertex stream.
    virtual void DrawIndexedGeometry(rGeometryType_t type, zanRHIBuffer *vertices, zanRHIBuffer *indices,
                                     const rhiVertexLayoutInfo_t *layout, uint32_t layoutCount,
                                     uint32_t indexCount, uint32_t firstIndex) = 0;
    // Several vertex streams.
    virtual void DrawIndexedGeometry(rGeometryType_t type, rhiVertexLayoutSet_t *sets, uint32_t setCount,
                                     zanRHIBuffer *indices, uint32_t indexCount, uint32_t firstIndex) {
        (void)type, (void)sets, (void)setCount, (void)indices, (void)indexCount, (void)firstIndex;
    }
    virtual void DrawInstancedGeometry(rGeometryType_t type, rhiVertexLayoutSet_t *sets, uint32_t setCount,
                                       zanRHIBuffer *indices, uint32_t instanceCount, uint32_t indexCount,
                                       uint32_t firstIndex, uint32_t instanceOffset) {
        (void)type, (void)sets, (void)setCount, (void)indices, (void)instanceCount, (void)indexCount,
            (void)firstIndex, (void)instanceOffset;
    }

    // Flags 2 depth, 4 stencil.
    virtual zanRHIRenderTarget *AllocateRenderTarget(int width, int height, uint8_t flags, int samples) = 0;
    // The colour attachments to draw to: rhiAttachmentBits_t, combined.
    virtual void BindRenderTarget(zanRHIRenderTarget *target, uint32_t attachmentBits) = 0;
    // Back to the window's frame buffer.
    virtual void UnBindRenderTarget() = 0;
    // Submits queued GPU commands.
    virtual void Flush() {}
    // Blits to the window's frame buffer.
    virtual void CopyRenderTargets(zanRHIRenderTarget *target, int attachment, uint8_t bits, int srcX0,
                                   int srcY0, int dstX0, int dstY0, int srcX1, int srcY1, int dstX1,
                                   int dstY1) = 0;
    // The viewport as RGBA bytes.
    virtual void ReadPixelsFromFrameBuffer(void **pixels) = 0;
    // The frame's counters and the live objects by kind, name to value text.
    virtual zanDict &GetDebugInfo() = 0;
    virtual zanRHIOcclusionQuery *AllocateOcclusionQuery() = 0;
    virtual zanRHITimerQuery *AllocateTimerQuery() { return nullptr; }
    // The current viewport: x, y, width, height.
    virtual const int *GetViewPortRect() const = 0;

    virtual ~zanRHIState() = default;
};
