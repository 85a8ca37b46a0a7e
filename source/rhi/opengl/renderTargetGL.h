// The OpenGL render target: a frame-buffer object with an optional depth/stencil render buffer
// (chosen when it is made) and up to four colour attachments, each a texture, so the result
// can be sampled, or a render buffer. The render state's target operations (allocation,
// binding, returning to the window, draw and read buffers, blits to the window) are
// implemented here with it.
//
//     zanRefCountPtr<zanRHIRenderTarget> target = zanRHI::cState->AllocateRenderTarget( 128, 128, 2, 1 );
//     target->AddColorAttachment( 0, colour.Get(), RPF_RGBA8, 0 );   // checks completeness
//     zanRHI::cState->BindRenderTarget( target.Get(), RAB_COLOR0 );
//     zanRHI::cState->ClearBuffer( RCB_COLOR | RCB_DEPTH );
//     zanRHI::cState->UnBindRenderTarget();
//
// A target that fails its completeness check warns ("zanRHIRenderTargetGL::CheckStatus: ...")
// and reports itself incomplete. Whatever its state, its destructor deletes every GL object it
// made, and a target destroyed while bound sends drawing back to the window first: GL reuses
// the freed name, and the state would otherwise believe a new target with it already bound.
//
// Depth and stencil copies and blits select GL_NONE as read and draw buffer: GL accepts no
// depth or stencil attachment there, and those copies ignore the colour buffers anyway.
#pragma once

#include "rhi/rhiRenderTarget.h"
#include "rhi/rhiTypes.h"

#include <cstdint>

class zanRHIRenderTargetGL : public zanRHIRenderTarget {
  public:
    // flags 2 depth, 4 stencil (both: one depth-stencil buffer); samples at least 1, at most
    // GL_MAX_SAMPLES.
    zanRHIRenderTargetGL(list_t &list, int width, int height, uint8_t flags, int samples);
    ~zanRHIRenderTargetGL() override;

    void AddColorAttachment(int index, zanRHITexture *texture, rhiPixelFormat_t format,
                            int mipLevel) override;
    void RemoveColorAttachment(int index) override;
    // Reads the texture of an attachment as bytes in its client format (components x bytes per
    // pixel); attachments that are not textures read nothing.
    void ReadPixels(int attachment, void **pixels) override;
    // The same into offset 0 of a pixel buffer.
    void ReadPixels(int attachment, zanRHIBuffer *pixelBuffer) override;
    void Copy(zanRHIRenderTarget *source, int sourceAttachment, int attachment, uint8_t bits) override;

    // Sets the complete flag from GL's verdict on this frame buffer (bound by the caller), with
    // a warning naming what is wrong.
    void CheckStatus();

    uint32_t GetFrameBuffer() const { return m_frameBufferID; }
    uint32_t GetDepthRenderBuffer() const { return m_depthRenderBuffer; }
    // The render buffer of colour attachment index; 0 when it is a texture, empty or out of range.
    uint32_t GetColorRenderBuffer(int index) const;

  private:
    uint32_t m_depthRenderBuffer = 0;
    uint32_t m_frameBufferID = 0;
    uint32_t m_colorRenderBuffers[MAX_COLOR_ATTACHMENTS] = {0, 0, 0, 0};
};
