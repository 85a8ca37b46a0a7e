// The OpenGL render state behind zanRHI::cState. It mirrors every piece of GL state that
// callers set through it, so a setter whose value is already in effect makes no GL call:
// renderers call the setters before every draw without checking. Its concerns are parts of their
// own that it holds and forwards to: the fixed-function settings (zanGLFixedState), the draw
// area with viewport and scissor (zanGLDrawArea), the texture units (zanGLTextureUnits), the
// vertex input of the draws (zanGLVertexInput) and the stream buffer of immediate draws
// (zanGLImmediateStream). It owns besides the lists of live GPU objects by kind, the frame-buffer
// binding, the list of uniform blocks and the per-frame counters that GetDebugInfo reports.
//
//     zanRHI::cState = &zanRHI::StateGL(); // by zanRHI::Wire, before zanRHI::Initialize
//     zanRHI::cState->Reset();     // caches to GL's defaults, and GL to match
//
// The caches hold the truth only while nothing else changes GL behind the state's back, so
// the GL objects tell it when they bind or delete something it caches: buffers on create, bind,
// map and delete (VertexInput().BufferBound, BufferDeleted), textures on create and delete
// (TextureUnits().TextureDeleted, ForgetCurrentUnitTexture). GL reuses freed names; a stale
// cached name would skip a bind that is needed.
//
// The operations are implemented with their themes: resets, clears, frames and statistics in
// stateGL.cpp; buffers and draws in bufferGL.cpp; queries in queryGL.cpp; the texture allocators
// in textureGL.cpp; render-target binding and draw/read buffers in renderTargetGL.cpp; uniform
// blocks in uniformBufferGL.cpp. Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/dict.h"
#include "rhi/opengl/drawAreaGL.h"
#include "rhi/opengl/fixedStateGL.h"
#include "rhi/opengl/frameCountersGL.h"
#include "rhi/opengl/immediateStreamGL.h"
#include "rhi/opengl/textureUnitsGL.h"
#include "rhi/opengl/vertexInputGL.h"
#include "rhi/rhiResource.h"
#include "rhi/rhiState.h"
#include "rhi/rhiTypes.h"
#include "rhi/rhiUniformBuffer.h"

#include <cstdint>

// The live GPU objects of each kind, for the debug counts and the objects' own unlinking.
struct glResourceLists_t {
    zanRefResource::list_t textureList;
    zanRefResource::list_t occlusionQueryList;
    zanRefResource::list_t timerQueryList;
    zanRefResource::list_t renderTargetList;
    zanRefResource::list_t vertexBufferList;
    zanRefResource::list_t indexBufferList;
    zanRefResource::list_t pixelBufferList;
    zanRefResource::list_t textureBufferList;
    zanRefResource::list_t uniformBufferList;
};

// The frame buffer bound for drawing and its draw and read buffers (with the render targets).
struct glFrameBufferBinding_t {
    uint32_t windowFrameBuffer = 0;
    uint32_t boundFrameBuffer = 0;
    int drawBuffer = RBM_BACK;
    int readBuffer = RBM_BACK;
    uint32_t boundAttachmentBits = 0;
    // The alpha bits of the window's colour buffer, as GL granted them at Reset.
    int windowAlphaBits = 8;
    // The window's back buffer is known to hold alpha 0 everywhere: set by a whole-window clear
    // to alpha 0, kept by draws that keep alpha 0, lost by any other write and by a swap.
    bool windowAlphaZero = false;
};

class zanRHIStateGL : public zanRHIState {
  public:
    using frameCounters_t = glFrameCounters_t;

    zanRHIStateGL() = default;
    zanRHIStateGL(const zanRHIStateGL &) = delete;
    zanRHIStateGL &operator=(const zanRHIStateGL &) = delete;
    ~zanRHIStateGL() override;

    // --- Resets, clears, frames; the parts' setters (stateGL.cpp) ---
    void Reset() override;
    void SwapBuffers() override;
    void ClearBuffer(uint8_t bits) override;
    void ClearBufferToAlpha(uint8_t bits, float alpha) override;
    void ClearAlpha(float alpha) override;
    void ForcePipelineSync() override;
    void SetClearColor(float r, float g, float b, float a) override { fixed.SetClearColor(r, g, b, a); }
    void SetBlend(bool enable) override { fixed.SetBlend(enable); }
    void SetDepth(bool enable) override { fixed.SetDepth(enable); }
    void SetDepthFunc(rhiCompareFunctions_t function) override { fixed.SetDepthFunc(function); }
    void SetBlendFormula(rhiSrcBlend_t colorSource, rhiDstBlend_t colorDestination, rhiSrcBlend_t alphaSource,
                         rhiDstBlend_t alphaDestination) override {
        fixed.SetBlendFormula(colorSource, colorDestination, alphaSource, alphaDestination);
    }
    void SetCull(bool enable) override { fixed.SetCull(enable); }
    void SetCullType(rhiCullType_t side) override { fixed.SetCullType(side); }
    void SetPolyMode(rhiPolyMode_t mode) override { fixed.SetPolyMode(mode); }
    void SetDepthMask(int enable) override { fixed.SetDepthMask(enable); }
    void SetColorMask(int enable) override { fixed.SetColorMask(enable); }
    void SetStencilMask(int mask) override { fixed.SetStencilMask(mask); }
    void SetLineWidth(float width) override;
    void SetDepthRange(float nearValue, float farValue) override;
    void SetClearDepth(float depth) override { fixed.SetClearDepth(depth); }
    void SetViewport(int x, int y, int width, int height) override { area.SetViewport(x, y, width, height); }
    void SetScissorRectState(bool enable) override { area.SetScissorRectState(enable); }
    void SetScissorRect(int x, int y, int width, int height) override {
        area.SetScissorRect(x, y, width, height);
    }
    void ClearScissorRect() override { area.ClearScissorRect(); }
    void SetStencil(bool enable) override { fixed.SetStencil(enable); }
    void SetClearStencil(int value) override;
    void SetStencilOperation(rhiCompareFunctions_t backCompare, rhiCompareFunctions_t frontCompare,
                             int reference, int mask, rhiStencilOp_t backFail, rhiStencilOp_t backDepthFail,
                             rhiStencilOp_t backPass, rhiStencilOp_t frontFail, rhiStencilOp_t frontDepthFail,
                             rhiStencilOp_t frontPass) override {
        fixed.SetStencilOperation(backCompare, frontCompare, reference, mask, backFail, backDepthFail,
                                  backPass, frontFail, frontDepthFail, frontPass);
    }
    void ResetViewPort() override;
    void Flush() override;
    void ReadPixelsFromFrameBuffer(void **pixels) override;
    zanDict &GetDebugInfo() override;
    const int *GetViewPortRect() const override { return area.GetViewport(); }

    void SetActiveTexture(int unit) override { units.SetActiveTexture(unit); }
    void ClearTextureState() override { units.ClearTextureState(); }
    void BindTexture(zanRHITexture *texture) override { units.BindTexture(texture); }
    void UnbindTexture(zanRHITexture *texture) override { units.UnbindTexture(texture); }

    // --- Texture allocators (with the textures) ---
    zanRHITexture *Allocate1DTexture(const uint8_t *pixels, rhiTexClampMode_t clamp,
                                     rhiTexFilterMode_t filter, rhiPixelFormat_t format, uint32_t usage,
                                     int width) override;
    zanRHITexture *Allocate2DTexture(const uint8_t *pixels, rhiTexClampMode_t clamp,
                                     rhiTexFilterMode_t filter, rhiPixelFormat_t format, uint32_t usage,
                                     int width, int height, int samples, int mipLevels) override;
    zanRHITexture *Allocate3DTexture(const uint8_t *pixels, rhiTexClampMode_t clamp,
                                     rhiTexFilterMode_t filter, rhiPixelFormat_t format, uint32_t usage,
                                     int width, int height, int depth) override;
    zanRHITexture *AllocateCubeMapTexture(const uint8_t **sixFaces, rhiTexClampMode_t clamp,
                                          rhiTexFilterMode_t filter, rhiPixelFormat_t format, uint32_t usage,
                                          int width, int height) override;

    // --- Buffers and draws (bufferGL.cpp) ---
    zanRHIBuffer *AllocateVertexBuffer(void *data, uint32_t count, uint32_t elementSize,
                                       rBufferUsage_t usage) override;
    zanRHIBuffer *AllocateIndexBuffer(void *data, uint32_t count, uint32_t elementSize,
                                      rBufferUsage_t usage) override;
    zanRHIBuffer *AllocatePixelBuffer(void *data, uint32_t rows, uint32_t rowPixels,
                                      rhiPixelFormat_t format) override;
    void DrawIndexedGeometryImmediate(rGeometryType_t type, const void *vertices, const void *indices,
                                      uint32_t vertexCount, uint32_t indexCount,
                                      const rhiVertexLayoutInfo_t *layout, uint32_t layoutCount,
                                      uint32_t vertexSize, uint32_t indexSize) override;
    void DrawGeometry(rGeometryType_t type, rhiVertexLayoutSet_t *sets, uint32_t setCount,
                      uint32_t vertexCount, uint32_t firstVertex) override;
    void DrawIndexedGeometry(rGeometryType_t type, zanRHIBuffer *vertices, zanRHIBuffer *indices,
                             const rhiVertexLayoutInfo_t *layout, uint32_t layoutCount, uint32_t indexCount,
                             uint32_t firstIndex) override;
    void DrawIndexedGeometry(rGeometryType_t type, rhiVertexLayoutSet_t *sets, uint32_t setCount,
                             zanRHIBuffer *indices, uint32_t indexCount, uint32_t firstIndex) override;
    void DrawInstancedGeometry(rGeometryType_t type, rhiVertexLayoutSet_t *sets, uint32_t setCount,
                               zanRHIBuffer *indices, uint32_t instanceCount, uint32_t indexCount,
                               uint32_t firstIndex, uint32_t instanceOffset) override;

    // A draw's vertex input and index source, then the emulated uniform blocks.
    void SetupDrawState(rhiVertexLayoutSet_t *sets, uint32_t setCount, zanRHIBuffer *indices);
    // The same with the index source named by its GL buffer (0 for none).
    void SetupDrawState(rhiVertexLayoutSet_t *sets, uint32_t setCount, uint32_t indexBufferName);
    // The list a buffer of that GL target links into.
    zanRefResource::list_t &BufferList(uint32_t target);

    // --- Render targets (with the render targets) ---
    zanRHIRenderTarget *AllocateRenderTarget(int width, int height, uint8_t flags, int samples) override;
    void BindRenderTarget(zanRHIRenderTarget *target, uint32_t attachmentBits) override;
    void UnBindRenderTarget() override;
    void CopyRenderTargets(zanRHIRenderTarget *target, int attachment, uint8_t bits, int srcX0, int srcY0,
                           int dstX0, int dstY0, int srcX1, int srcY1, int dstX1, int dstY1) override;
    void RestoreFrameBuffer();
    void SetDrawBuffer(rhiBufferMode_t mode);
    void SetDrawBuffer(zanRHIRenderTarget *target);
    void SetReadBuffer(rhiBufferMode_t mode);

    // --- Uniform blocks (with the uniform blocks) ---
    zanSharedPtr<zanRHIUniformBuffer> AllocateUniformBuffer(const char *blockName, uint32_t size,
                                                            rBufferUsage_t usage,
                                                            uniformMembers_t members) override;
    void AddUniformBuffer(const zanSharedPtr<zanRHIUniformBuffer> &block);
    void CommitEmulatedUniformBuffers();
    const zanArray<zanSharedPtr<zanRHIUniformBuffer>> &GetUniformBuffers() const { return uniformBuffers; }

    // --- Queries (queryGL.cpp) ---
    zanRHIOcclusionQuery *AllocateOcclusionQuery() override;
    zanRHITimerQuery *AllocateTimerQuery() override;

    // Frees the GL objects the state holds itself (the immediate buffers and the uniform
    // blocks); for the shutdown, before the GL context is deleted, since the static object's
    // destructor runs after it. The caches are Reset before the next use.
    void ReleaseGPUObjects();

    // The per-frame counters, zeroed by SwapBuffers.
    const frameCounters_t &GetCounters() const { return counters; }
    // For the GL objects whose operations count as state changes.
    void CountStateChange() { counters.stateChanges++; }
    // Called before every draw: one that may write an alpha other than 0 into the window makes
    // its alpha unknown. A flag test while it is unknown, which is most of the time.
    void NoteDraw() {
        if (frameBuffers.windowAlphaZero && frameBuffers.boundFrameBuffer == 0 && !fixed.KeepsAlphaZero()) {
            frameBuffers.windowAlphaZero = false;
        }
    }
    // A blit or copy into the window.
    void NoteWindowWritten() { frameBuffers.windowAlphaZero = false; }

    // The parts, for the GL objects and the tests.
    zanGLFixedState &Fixed() { return fixed; }
    zanGLDrawArea &Area() { return area; }
    zanGLTextureUnits &TextureUnits() { return units; }
    zanGLVertexInput &VertexInput() { return vertexInput; }
    const zanGLImmediateStream &GetImmediateStream() const { return immediateStream; }
    zanGLImmediateStream &ImmediateStream() { return immediateStream; }

    glResourceLists_t resources;
    glFrameBufferBinding_t frameBuffers;

  private:
    frameCounters_t counters = {0, 0, 0, 0, 0};
    zanGLFixedState fixed{counters};
    zanGLDrawArea area{counters};
    zanGLTextureUnits units{counters};
    zanGLVertexInput vertexInput{counters};
    zanGLImmediateStream immediateStream;
    zanArray<zanSharedPtr<zanRHIUniformBuffer>> uniformBuffers;
    zanDict debugInfo;
};

namespace zanRHI {
// The GL render state itself, which zanRHI::Wire puts behind zanRHI::cState, for the GL
// objects and the tests.
zanRHIStateGL &StateGL();
// Buffer bits 1 colour, 2 depth, 4 stencil as GL's clear and blit mask.
uint32_t TranslateBufferBits(uint8_t bits);
} // namespace zanRHI
