// An off-screen target to draw into: a frame buffer with an optional depth/stencil buffer and
// up to four colour attachments, each a texture (so the result can be sampled) or a render
// buffer. Made by the render state's AllocateRenderTarget and held through counted references;
// the renderer's render-target cache makes and reuses them.
//
//     zanRefCountPtr<zanRHIRenderTarget> target = zanRHI::cState->AllocateRenderTarget( 256, 256, 2, 1 );
//     target->AddColorAttachment( 0, texture, RPF_RGBA8, 0 );
//     zanRHI::cState->BindRenderTarget( target.Get(), RAB_COLOR0 );
//     ...draw...
//     zanRHI::cState->UnBindRenderTarget();
#pragma once

#include "rhi/rhiResource.h"
#include "rhi/rhiTexture.h"
#include "rhi/rhiTypes.h"

#include <cstdint>

class zanRHIBuffer;

class zanRHIRenderTarget : public zanRefResource {
  public:
    explicit zanRHIRenderTarget(list_t &list) : zanRefResource(list) {}

    // A null texture attaches a render buffer of the format.
    virtual void AddColorAttachment(int index, zanRHITexture *texture, rhiPixelFormat_t format,
                                    int mipLevel) {
        (void)index, (void)texture, (void)format, (void)mipLevel;
    }
    virtual void RemoveColorAttachment(int index) { (void)index; }
    // Nothing in any back end: the depth buffer is chosen when the target is made.
    virtual void AddDepthAttachement() {}
    virtual void RemoveDepthAttachment() {}
    virtual void ReadPixels(int attachment, void **pixels) { (void)attachment, (void)pixels; }
    virtual void ReadPixels(int attachment, zanRHIBuffer *pixelBuffer) {
        (void)attachment, (void)pixelBuffer;
    }
    // From another target, or from the window when source is null; bits 1 colour, 2 depth, 4 stencil.
    virtual void Copy(zanRHIRenderTarget *source, int sourceAttachment, int attachment, uint8_t bits) {
        (void)source, (void)sourceAttachment, (void)attachment, (void)bits;
    }

    static constexpr int MAX_COLOR_ATTACHMENTS = 4;

    // True when the last completeness check passed; an incomplete target can still be bound.
    bool IsComplete() const { return complete; }
    // 2 depth, 4 stencil.
    uint8_t GetFlags() const { return flags; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    // At least 1.
    int GetSamples() const { return samples; }
    // The texture on colour attachment index, null when it is a render buffer, empty or out of range.
    zanRHITexture *GetColorTexture(int index) const {
        return index >= 0 && index < MAX_COLOR_ATTACHMENTS ? colorTextures[index].Get() : nullptr;
    }

  protected:
    bool complete = false;
    uint8_t flags = 0;
    int width = 0;
    int height = 0;
    int samples = 1;
    // The counted references keep attached textures alive as long as the target holds them.
    zanRefCountPtr<zanRHITexture> colorTextures[MAX_COLOR_ATTACHMENTS];
    zanRefCountPtr<zanRHITexture> depthTexture; // no back end sets it
};
