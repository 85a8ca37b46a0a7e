// The OpenGL render state behind zanRHI::cState. It mirrors every piece of GL fixed-function
// state that callers set through it, so a setter whose value is already in effect makes no GL
// call: renderers call the setters before every draw without checking. It also owns the lists
// of live GPU objects by kind, the vertex attribute cache and the bound-buffer names of the
// draw set-up, the stream buffer of immediate draws, the list of uniform blocks, and
// the per-frame counters that GetDebugInfo reports with the live-object counts.
//
//     zanRHI::cState = &zanRHI::StateGL(); // by zanRHI::Wire, before zanRHI::Initialize
//     zanRHI::cState->Reset();     // caches to GL's defaults, and GL to match
//
// The caches hold the truth only while nothing else changes GL behind the state's back, so
// the GL objects tell it when they bind or delete something it caches: buffers on create, bind,
// map and delete (BufferBound, BufferDeleted), textures on create and delete (TextureDeleted,
// ForgetCurrentUnitTexture). GL reuses freed names; a stale cached name would skip a bind
// that is needed.
//
// The operations are implemented with their themes: fixed-function state, clears, viewport,
// scissor, stencil, frames, statistics and texture units in stateGL.cpp; buffers, vertex
// layout and draws in bufferGL.cpp; queries in queryGL.cpp; the texture allocators in
// textureGL.cpp; render-target binding and draw/read buffers in renderTargetGL.cpp; uniform
// blocks in uniformBufferGL.cpp. Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/dict.h"
#include "rhi/rhiResource.h"
#include "rhi/rhiState.h"
#include "rhi/rhiTypes.h"
#include "rhi/rhiUniformBuffer.h"

#include <cstdint>

class zanOpenGLBufferBase;

class zanRHIStateGL : public zanRHIState {
  public:
    zanRHIStateGL() = default;
    zanRHIStateGL(const zanRHIStateGL &) = delete;
    zanRHIStateGL &operator=(const zanRHIStateGL &) = delete;
    ~zanRHIStateGL() override;

    static constexpr int MAX_TEXTURE_UNITS = 5;
    static constexpr int MAX_CLIP_PLANES = 4;
    static constexpr int MAX_VERTEX_ATTRIBUTES = RVA_COUNT;

    // --- Fixed-function state, clears, frames (stateGL.cpp) ---
    void Reset() override;
    void SwapBuffers() override;
    void ClearBuffer(uint8_t bits) override;
    void ClearAlpha(float alpha) override;
    void ForcePipelineSync() override;
    void SetClearColor(float r, float g, float b, float a) override;
    void SetBlend(bool enable) override;
    void SetDepth(bool enable) override;
    void SetDepthFunc(rhiCompareFunctions_t function) override;
    void SetBlendFormula(rhiSrcBlend_t colorSource, rhiDstBlend_t colorDestination, rhiSrcBlend_t alphaSource,
                         rhiDstBlend_t alphaDestination) override;
    void SetCull(bool enable) override;
    void SetCullType(rhiCullType_t side) override;
    void SetPolyMode(rhiPolyMode_t mode) override;
    void SetDepthMask(int enable) override;
    void SetColorMask(int enable) override;
    void SetStencilMask(int mask) override;
    void SetLineWidth(float width) override;
    void SetDepthRange(float nearValue, float farValue) override;
    void SetClearDepth(float depth) override;
    void SetViewport(int x, int y, int width, int height) override;
    void SetScissorRectState(bool enable) override;
    // Only while the scissor test is on; while it is off the rectangle is not even stored.
    void SetScissorRect(int x, int y, int width, int height) override;
    void ClearScissorRect() override;
    void SetStencil(bool enable) override;
    void SetClearStencil(int value) override;
    void SetStencilOperation(rhiCompareFunctions_t backCompare, rhiCompareFunctions_t frontCompare,
                             int reference, int mask, rhiStencilOp_t backFail, rhiStencilOp_t backDepthFail,
                             rhiStencilOp_t backPass, rhiStencilOp_t frontFail, rhiStencilOp_t frontDepthFail,
                             rhiStencilOp_t frontPass) override;
    void ResetViewPort() override;
    void Flush() override;
    void ReadPixelsFromFrameBuffer(void **pixels) override;
    zanDict &GetDebugInfo() override;
    const int *GetViewPortRect() const override { return viewport; }

    // Clip distance 0 to 3 on or off; used by shader programs for the distances they write.
    void ToggleClipPlane(int idx, bool on);

    // --- Texture units (stateGL.cpp) ---
    // Units 0 to 4; others are ignored.
    void SetActiveTexture(int unit) override;
    void ClearTextureState() override;
    void BindTexture(zanRHITexture *texture) override;
    // Unbinds only from the current unit, and only when it is bound there.
    void UnbindTexture(zanRHITexture *texture) override;
    // A texture's name is about to be freed: GL unbinds it from every unit, so every unit's
    // cache entry that holds it is forgotten.
    void TextureDeleted(uint32_t name);
    // Texture construction bound and unbound GL textures on the current unit directly; the
    // unit's cache entry no longer says what GL has bound.
    void ForgetCurrentUnitTexture();
    // The GL target of a texture by its kind.
    static uint32_t GetTextureDimentionalType(const zanRHITexture &texture);
    int GetActiveTextureUnit() const { return currentTextureUnit; }
    uint32_t GetBoundTextureName(int unit) const;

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

    // --- Buffers, vertex layout and draws (bufferGL.cpp) ---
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

    void EnableVertexAttribute(rVertexAttributes_t slot, bool on);
    void ResetVertexAttributeState();
    void EnableVertexElement(rVertexAttributes_t slot, rhiVertexElementType_t elementType, uint64_t offset,
                             uint32_t stride, const void *pointerBase, uint32_t bufferName, uint32_t divisor);
    void SetupDrawState(rhiVertexLayoutSet_t *sets, uint32_t setCount, zanRHIBuffer *indices);
    // The same with the index source named by its GL buffer (0 for none).
    void SetupDrawState(rhiVertexLayoutSet_t *sets, uint32_t setCount, uint32_t indexBufferName);

    // A buffer bound (or, with name 0, unbound) its target outside the draw set-up; the
    // vertex and index targets are cached.
    void BufferBound(uint32_t target, uint32_t name);
    // A buffer's name is about to be freed: GL unbinds it everywhere, and attribute pointers
    // that read from it must be specified again before the next draw.
    void BufferDeleted(uint32_t name);
    uint32_t GetBoundVertexBuffer() const { return boundVertexBuffer; }
    uint32_t GetBoundIndexBuffer() const { return boundIndexBuffer; }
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

    // The per-frame counters, zeroed by SwapBuffers. Buffer binds counts every bind of a GPU
    // buffer to its target (draw set-up, maps, uniform blocks).
    struct frameCounters_t {
        int textureBinds;
        int stateChanges;
        int drawCalls;
        int immediateDrawCalls;
        int bufferBinds;
    };
    const frameCounters_t &GetCounters() const { return counters; }
    // For the GL objects whose operations count as state changes.
    void CountStateChange() { counters.stateChanges++; }

    // The live objects of each kind.
    zanRefResource::list_t textureList;
    zanRefResource::list_t occlusionQueryList;
    zanRefResource::list_t timerQueryList;
    zanRefResource::list_t renderTargetList;
    zanRefResource::list_t vertexBufferList;
    zanRefResource::list_t indexBufferList;
    zanRefResource::list_t pixelBufferList;
    zanRefResource::list_t textureBufferList;
    zanRefResource::list_t uniformBufferList;

    // The size of the current draw target: the window's, or the bound render target's.
    int GetTargetWidth() const { return targetSize[0]; }
    int GetTargetHeight() const { return targetSize[1]; }
    void SetTargetSize(int width, int height) {
        targetSize[0] = width;
        targetSize[1] = height;
    }

    // What the last setters sent (for the render targets and the tests).
    bool GetScissorTestEnabled() const { return scissorTestOn; }
    const int *GetScissorRect() const { return scissorRect; }
    int GetStencilWriteMask() const { return stencilWriteMask; }
    int GetDepthMaskSetting() const { return depthMask; }
    int GetColorMaskSetting() const { return colorMask; }

    // One vertex attribute slot as last specified.
    struct vertexAttribute_t {
        uint64_t pointer;
        uint32_t elementType;
        uint32_t glType;
        uint32_t stride;
        uint32_t bufferName;
        bool normalized;
        uint32_t divisor;
    };
    const vertexAttribute_t &GetVertexAttribute(int slot) const { return attributes[slot]; }
    bool IsVertexAttributeEnabled(int slot) const { return attributeEnabled[slot]; }

    // Render-target binding (used with the render targets).
    uint32_t windowFrameBuffer = 0;
    uint32_t boundFrameBuffer = 0;
    int drawBuffer = RBM_BACK;
    int readBuffer = RBM_BACK;
    uint32_t boundAttachmentBits = 0;
    // The alpha bits of the window's colour buffer, as GL granted them at Reset.
    int windowAlphaBits = 8;

    // Where immediate draws put their data: one buffer, bound as both the vertex and the index
    // source, each draw's vertices and then its indices written at a moving offset with one map,
    // and orphaned only when the next batch would run past its end. A software driver allocates
    // on every map, so one map a draw instead of one per target halves that.
    struct immediateStream_t {
        zanRefCountPtr<zanOpenGLBufferBase> buffer;
        uint32_t offset = 0;
    };
    // The bytes the stream starts with; a larger batch gets a stream of its own size. Small on
    // purpose: every wrap orphans the stream, and a software driver then allocates the whole
    // size afresh, which past the C library's mapping threshold means new, zero-filled pages
    // from the kernel each time; storage this small is reused from the heap.
    static constexpr uint32_t IMMEDIATE_STREAM_BYTES = (1u << 16) + (1u << 14);
    const immediateStream_t &GetImmediateStream() const { return immediateStream; }

  private:
    // glClear of the GL buffer bits over the whole current target, whatever the scissor
    // rectangle; the scissor is left as it was.
    void ClearWholeTarget(uint32_t glBits);
    // Switches a slot's array off and forgets what it was specified as.
    void DisableAttributeSlot(int slot);

    bool blendOn = false;
    int blendFormula[4] = {0, 0, 0, 0};
    bool depthTestOn = false;
    float clearDepth = 0.0f;
    // As last set: a clear of alpha alone sends it back to GL afterwards.
    float clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int depthFunction = RCF_LEQUAL;
    int polygonMode = RPM_FILL;
    int depthMask = 0;
    bool stencilTestOn = false;
    int stencilWriteMask = 0;
    int stencilCompare[2] = {0, 0}; // back, front
    int stencilKey = 0;
    int stencilOps[6] = {0, 0, 0, 0, 0, 0}; // back fail, depth-fail, pass; front fail, depth-fail, pass
    uint32_t textureBindings[MAX_TEXTURE_UNITS] = {0, 0, 0, 0, 0};
    int currentTextureUnit = -1;
    bool cullOn = false;
    bool scissorTestOn = false;
    int colorMask = 0;
    int cullSide = 0;
    bool attributeEnabled[MAX_VERTEX_ATTRIBUTES] = {};
    zanDict debugInfo;
    int viewport[4] = {0, 0, 0, 0};
    int scissorRect[4] = {0, 0, 0, 0};
    int targetSize[2] = {0, 0};
    vertexAttribute_t attributes[MAX_VERTEX_ATTRIBUTES] = {};
    uint32_t boundVertexBuffer = 0;
    uint32_t boundIndexBuffer = 0;
    zanArray<zanSharedPtr<zanRHIUniformBuffer>> uniformBuffers;
    frameCounters_t counters = {0, 0, 0, 0, 0};
    bool clipDistanceOn[MAX_CLIP_PLANES] = {false, false, false, false};
    immediateStream_t immediateStream;
};

namespace zanRHI {
// The GL render state itself, which zanRHI::Wire puts behind zanRHI::cState, for the GL
// objects and the tests.
zanRHIStateGL &StateGL();
// Buffer bits 1 colour, 2 depth, 4 stencil as GL's clear and blit mask.
uint32_t TranslateBufferBits(uint8_t bits);
} // namespace zanRHI
