/*
 * Wraps GL frame-buffer objects as render targets and keeps the render state's record of which one
 * is bound. A target starts with at most a depth/stencil render buffer; AddColorAttachment then
 * attaches images one by one and asks CheckStatus for GL's verdict. Creating, reading and copying
 * bind frame buffers directly and finish in RestoreFrameBuffer, so they leave the window bound
 * even if a target was bound before. Adding and removing attachments instead rebind what the state
 * had recorded. Code that binds a frame buffer behind the state's back must end in one of these
 * two ways, or BindRenderTarget compares against a stale record.
 */
#include "rhi/opengl/renderTargetGL.h"

#include "framework/assertion.h"
#include "framework/log.h"
#include "rhi/opengl/contextGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/opengl/textureGL.h"
#include "rhi/rhiBuffer.h"
#include "system/window.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>

// Colour modes map by their distance from RBM_COLOR0, so RBM_COLOR2 becomes GL_COLOR_ATTACHMENT0 +
// 2 as long as the four RBM_COLOR values stay consecutive. A mode not listed becomes GL_NONE.
static GLenum TranslateBufferMode(int mode) {
    switch (mode) {
    case RBM_FRONT:
        return GL_FRONT;
    case RBM_BACK:
        return GL_BACK;
    case RBM_COLOR0:
    case RBM_COLOR1:
    case RBM_COLOR2:
    case RBM_COLOR3:
        return GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(mode - RBM_COLOR0);
    case RBM_DEPTH:
        return GL_DEPTH_ATTACHMENT;
    case RBM_STENCIL:
        return GL_STENCIL_ATTACHMENT;
    case RBM_DEPTH_STENCIL:
        return GL_DEPTH_STENCIL_ATTACHMENT;
    default:
        return GL_NONE;
    }
}

// The read or draw buffer of a copy: the colour attachment with RCB_COLOR, otherwise none, as GL
// takes no depth or stencil attachment there and depth and stencil copies ignore it.
static rhiBufferMode_t CopyBufferMode(uint8_t bits, int attachment) {
    // Colour decides: a copy of colour and depth together still names the colour attachment, since
    // the depth part takes no notice of it.
    if (bits & RCB_COLOR) {
        return static_cast<rhiBufferMode_t>(RBM_COLOR0 + attachment);
    }
    return RBM_NONE;
}

static bool ValidAttachment(int index) {
    return index >= 0 && index < zanRHIRenderTarget::MAX_COLOR_ATTACHMENTS;
}

// The frame buffer the state has bound for drawing: a target's, or the window's.
static GLuint BoundDrawFrameBuffer(const zanRHIStateGL &state) {
    // A recorded name of 0 stands for the window, whose real frame buffer name is kept apart in
    // windowFrameBuffer.
    return state.frameBuffers.boundFrameBuffer != 0 ? state.frameBuffers.boundFrameBuffer
                                                    : state.frameBuffers.windowFrameBuffer;
}

// Works on the render buffer currently bound to GL_RENDERBUFFER. Depth and colour storage both
// come through here with the target's own sample count, because GL calls a frame buffer incomplete
// when its attachments differ in samples.
static void RenderBufferStorage(GLenum internalFormat, int samples, int width, int height) {
    if (samples > 1) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    }
}

// ---------------------------------------------------------------------------------------------
// The target
// ---------------------------------------------------------------------------------------------

zanRHIRenderTargetGL::zanRHIRenderTargetGL(list_t &list, int targetWidth, int targetHeight,
                                           uint8_t targetFlags, int requestedSamples)
    : zanRHIRenderTarget(list) {
    zanRHIStateGL &state = zanRHI::StateGL();
    // Stays false until CheckStatus has run, which AddColorAttachment does after each attachment.
    complete = false;
    flags = targetFlags;
    width = targetWidth;
    height = targetHeight;
    // A request of 0 or less becomes 1, which means plain storage without multisampling.
    samples = std::max(1, requestedSamples);

    glGenFramebuffers(1, &m_frameBufferID);
    state.SetDrawBuffer(RBM_NONE);
    state.SetReadBuffer(RBM_NONE);

    if (samples > 1) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // With a limit of 8, a request for 16 becomes 8. A limit that reads as 0 is ignored and
        // the request stands.
        if (maxSamples > 0 && samples > maxSamples) {
            samples = maxSamples;
        }
    }

    // Bit 2 asks for depth and bit 4 for stencil; with neither, no render buffer is made and
    // m_depthRenderBuffer stays 0.
    if (flags & 6) {
        state.SetDepthMask(1);
        glGenRenderbuffers(1, &m_depthRenderBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthRenderBuffer);
        RenderBufferStorage(static_cast<GLenum>(zanRHI::g_compatibleDepthComponent), samples, width, height);
        // Bound without telling the state; the RestoreFrameBuffer at the end of the constructor
        // brings GL and the record together again.
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBufferID);
        GLenum attachmentPoint = GL_DEPTH_ATTACHMENT;
        // Both bits must be tested before the single stencil bit: flags of 6 also satisfy the test
        // for 4 and would otherwise attach the buffer for stencil alone.
        if ((flags & 6) == 6) {
            attachmentPoint = GL_DEPTH_STENCIL_ATTACHMENT;
        } else if (flags & 4) {
            attachmentPoint = GL_STENCIL_ATTACHMENT;
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachmentPoint, GL_RENDERBUFFER, m_depthRenderBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }

    // Making a target therefore also unbinds whichever target was bound; bind the wanted one
    // afterwards.
    state.RestoreFrameBuffer();
}

zanRHIRenderTargetGL::~zanRHIRenderTargetGL() {
    zanRHIStateGL &state = zanRHI::StateGL();
    // GL binds the window when a bound frame buffer is deleted, and hands the name out again.
    if (m_frameBufferID != 0 && state.frameBuffers.boundFrameBuffer == m_frameBufferID) {
        state.UnBindRenderTarget();
    }
    // Every GL object goes, complete or not: a target that failed its check still made them.
    if (m_frameBufferID != 0) {
        glDeleteFramebuffers(1, &m_frameBufferID);
        m_frameBufferID = 0;
    }
    if (m_depthRenderBuffer != 0) {
        glDeleteRenderbuffers(1, &m_depthRenderBuffer);
        m_depthRenderBuffer = 0;
    }
    // A slot can hold a render buffer and a texture at once, when a texture was added over a
    // render buffer, so both are let go for each index.
    for (int index = 0; index < MAX_COLOR_ATTACHMENTS; index++) {
        if (m_colorRenderBuffers[index] != 0) {
            glDeleteRenderbuffers(1, &m_colorRenderBuffers[index]);
            m_colorRenderBuffers[index] = 0;
        }
        colorTextures[index].Release();
    }
    complete = false;
}

uint32_t zanRHIRenderTargetGL::GetColorRenderBuffer(int index) const {
    return ValidAttachment(index) ? m_colorRenderBuffers[index] : 0;
}

// With a texture, attaches the given mip level of it and ignores pixelFormat. With null, makes a
// render buffer of pixelFormat at the target's size and sample count, and ignores mipLevel. A null
// for a slot that already has a render buffer allocates nothing and only checks the status again.
void zanRHIRenderTargetGL::AddColorAttachment(int index, zanRHITexture *texture, rhiPixelFormat_t pixelFormat,
                                              int mipLevel) {
    if (!zanCheck(m_frameBufferID != 0)) {
        return;
    }
    if (!zanCheck(index >= 0 && index < MAX_COLOR_ATTACHMENTS)) {
        return;
    }
    zanRHIStateGL &state = zanRHI::StateGL();

    // Remembers that the render buffer is new, since attaching has to wait until this target's
    // frame buffer is bound below.
    bool madeRenderBuffer = false;
    if (texture == nullptr && m_colorRenderBuffers[index] == 0) {
        glGenRenderbuffers(1, &m_colorRenderBuffers[index]);
        glBindRenderbuffer(GL_RENDERBUFFER, m_colorRenderBuffers[index]);
        RenderBufferStorage(zanRHI::TranslatePixelFormat(pixelFormat).internalFormat, samples, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        madeRenderBuffer = true;
    }

    // Taken from the state's record, so no GL query is needed to put the binding back at the end.
    const GLuint previousFrameBuffer = BoundDrawFrameBuffer(state);
    const GLenum attachmentPoint = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBufferID);
    // The draw buffer belongs to the bound frame buffer object, so this goes straight to GL and
    // leaves the mode remembered by SetDrawBuffer alone.
    glDrawBuffer(attachmentPoint);
    if (texture != nullptr) {
        state.BindTexture(texture);
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachmentPoint,
                               zanGLTextureUnits::GetTextureDimentionalType(*texture), texture->GetName(),
                               mipLevel);
        // Assigning the texture already held keeps it; another one is released.
        colorTextures[index] = texture;
    } else if (madeRenderBuffer) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachmentPoint, GL_RENDERBUFFER,
                                  m_colorRenderBuffers[index]);
    }
    // Has to come before the previous frame buffer is bound again, as the check judges whatever is
    // bound at that moment.
    CheckStatus();
    glBindFramebuffer(GL_FRAMEBUFFER, previousFrameBuffer);
}

// Runs again for each attachment added, so a target that was incomplete can become complete with a
// later one.
void zanRHIRenderTargetGL::CheckStatus() {
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        complete = true;
        return;
    }
    complete = false;
    // Kept for a status the switch doesn't list, such as GL_FRAMEBUFFER_UNSUPPORTED.
    const char *problem = "frame buffer creation didn't complete";
    switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        problem = "bad attachment";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        problem = "attachment is missing";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
        problem = "error with draw buffer";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
        problem = "error with read buffer";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
        problem = "GL_RENDERBUFFER_SAMPLES is not the same for all attached renderbuffers";
        break;
    default:
        break;
    }
    zan::cLog->Warning("zanRHIRenderTargetGL::CheckStatus: %s\n", problem);
}

// Detaches the texture if the slot has one, otherwise deletes its render buffer; an empty slot
// changes no attachment. Like AddColorAttachment it puts back the frame buffer the state has
// recorded.
void zanRHIRenderTargetGL::RemoveColorAttachment(int index) {
    if (!zanCheck(m_frameBufferID != 0)) {
        return;
    }
    if (!zanCheck(index >= 0 && index < MAX_COLOR_ATTACHMENTS)) {
        return;
    }
    zanRHIStateGL &state = zanRHI::StateGL();
    const GLuint previousFrameBuffer = BoundDrawFrameBuffer(state);
    const GLenum attachmentPoint = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBufferID);
    glDrawBuffer(attachmentPoint);
    if (colorTextures[index]) {
        // Attaching texture name 0 detaches the image. The call needs the texture's type, so it
        // must come before the reference is released.
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachmentPoint,
                               zanGLTextureUnits::GetTextureDimentionalType(*colorTextures[index]), 0, 0);
        colorTextures[index].Release();
    } else if (m_colorRenderBuffers[index] != 0) {
        // Deleting a render buffer detaches it from the bound frame buffer.
        glDeleteRenderbuffers(1, &m_colorRenderBuffers[index]);
        m_colorRenderBuffers[index] = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, previousFrameBuffer);
}

// Reads an attachment's texture into pixels: a client pointer, or offset 0 of the bound pixel
// pack buffer.
static void ReadAttachment(zanRHIStateGL &state, GLuint frameBuffer, int attachment,
                           const zanRHITexture &texture, void *pixels) {
    // The read buffer is part of the bound frame buffer's state, so the bind has to come before
    // SetReadBuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    state.SetReadBuffer(static_cast<rhiBufferMode_t>(RBM_COLOR0 + attachment));
    {
        // Packs rows without padding. At GL's default alignment of 4, a row of 5 pixels with 3
        // bytes each would take 16 bytes instead of 15 and overrun a tightly sized buffer.
        zanGLAlignmentScope pack(GL_PACK_ALIGNMENT, 1);
        glFlush();
        // Reads the whole texture size, one byte per component whatever the texture stores: 128 by
        // 128 pixels with four components need 65536 bytes at the destination.
        glReadPixels(0, 0, texture.GetWidth(), texture.GetHeight(),
                     zanRHI::TranslatePixelFormat(texture.GetFormat()).clientFormat, GL_UNSIGNED_BYTE,
                     pixels);
    }
    state.RestoreFrameBuffer();
}

void zanRHIRenderTargetGL::ReadPixels(int attachment, void **pData) {
    zanRHITexture *texture = GetColorTexture(attachment);
    if (texture == nullptr) {
        return;
    }
    // The order counts: pData may be followed only once it is known not to be null.
    if (!zanCheck(pData) || !zanCheck(*pData)) {
        return;
    }
    ReadAttachment(zanRHI::StateGL(), m_frameBufferID, attachment, *texture, *pData);
}

void zanRHIRenderTargetGL::ReadPixels(int attachment, zanRHIBuffer *pPixelBuffer) {
    zanRHITexture *texture = GetColorTexture(attachment);
    if (texture == nullptr) {
        return;
    }
    if (!zanCheck(pPixelBuffer)) {
        return;
    }
    // The buffer must stay bound during the read. Without it GL would take the null pointer as a
    // client address rather than as offset 0.
    pPixelBuffer->Bind();
    ReadAttachment(zanRHI::StateGL(), m_frameBufferID, attachment, *texture, nullptr);
    pPixelBuffer->UnBind();
}

// Scales the whole source onto the whole destination, for example a 1280 by 720 window onto a 128
// by 128 texture. A null source means the window's back buffer. The destination slot must hold a
// texture even for a depth copy, since the size comes from it.
void zanRHIRenderTargetGL::Copy(zanRHIRenderTarget *source, int sourceAttachment, int attachment,
                                uint8_t bits) {
    zanRHITexture *destination = GetColorTexture(attachment);
    if (destination == nullptr) {
        return;
    }
    zanRHIStateGL &state = zanRHI::StateGL();
    GLuint sourceFrameBuffer = state.frameBuffers.windowFrameBuffer;
    int sourceWidth = zan::cWindow->GetVideoWidth();
    int sourceHeight = zan::cWindow->GetVideoHeight();
    if (source != nullptr) {
        sourceFrameBuffer = static_cast<zanRHIRenderTargetGL *>(source)->GetFrameBuffer();
        sourceWidth = source->GetWidth();
        sourceHeight = source->GetHeight();
    }

    // Read and draw frame buffers are bound separately, and each buffer mode is set right after
    // its own bind because it applies to the frame buffer bound there.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sourceFrameBuffer);
    state.SetReadBuffer(source != nullptr ? CopyBufferMode(bits, sourceAttachment) : RBM_BACK);
    {
        zanGLAlignmentScope pack(GL_PACK_ALIGNMENT, 1);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_frameBufferID);
        state.SetDrawBuffer(CopyBufferMode(bits, attachment));
        // GL accepts only GL_NEAREST when depth or stencil is among the copied bits.
        glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, destination->GetWidth(),
                          destination->GetHeight(), zanRHI::TranslateBufferBits(bits), GL_NEAREST);
    }
    state.RestoreFrameBuffer();
}

// ---------------------------------------------------------------------------------------------
// The render state's target operations
// ---------------------------------------------------------------------------------------------

zanRHIRenderTarget *zanRHIStateGL::AllocateRenderTarget(int width, int height, uint8_t flags, int samples) {
    return new zanRHIRenderTargetGL(resources.renderTargetList, width, height, flags, samples);
}

// Makes a target current for drawing, limited to the attachments chosen by attachmentBits. Null is
// ignored and does not return to the window; that is UnBindRenderTarget's job.
void zanRHIStateGL::BindRenderTarget(zanRHIRenderTarget *target, uint32_t attachmentBits) {
    if (target == nullptr) {
        return;
    }
    zanRHIRenderTargetGL *glTarget = static_cast<zanRHIRenderTargetGL *>(target);
    if (glTarget->GetFrameBuffer() == frameBuffers.boundFrameBuffer &&
        attachmentBits == frameBuffers.boundAttachmentBits) {
        return;
    }
    GLenum drawBuffers[zanRHIRenderTarget::MAX_COLOR_ATTACHMENTS];
    GLsizei count = 0;
    for (int index = 0; index < zanRHIRenderTarget::MAX_COLOR_ATTACHMENTS; index++) {
        // The list is packed, not indexed by slot. Bits 0 and 2 with textures in both give
        // attachment 0 then 2, so fragment output 1 lands in attachment 2. Slots backed by a
        // render buffer are left out.
        if ((attachmentBits & (1u << index)) && target->GetColorTexture(index) != nullptr) {
            drawBuffers[count++] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index);
        }
    }
    // No chosen slot has a texture, so nothing is bound and the previous frame buffer stays
    // current.
    if (count == 0) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, glTarget->GetFrameBuffer());
    glDrawBuffers(count, drawBuffers);
    if (target->GetSamples() > 1) {
        glEnable(GL_MULTISAMPLE);
    } else {
        glDisable(GL_MULTISAMPLE);
    }
    frameBuffers.boundFrameBuffer = glTarget->GetFrameBuffer();
    // The render area follows the target's size; RestoreFrameBuffer sets it back to the window's.
    area.SetTargetSize(target->GetWidth(), target->GetHeight());
    frameBuffers.boundAttachmentBits = attachmentBits;
    CountStateChange();
}

void zanRHIStateGL::UnBindRenderTarget() {
    // With the window already current there is nothing to undo, and no state change is counted.
    if (frameBuffers.boundFrameBuffer == 0) {
        return;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDisable(GL_MULTISAMPLE);
    RestoreFrameBuffer();
    CountStateChange();
}

void zanRHIStateGL::RestoreFrameBuffer() {
    // Bound without comparing with the record, because callers in this file bind frame buffers
    // directly. The buffer modes follow the bind so that they apply to the window.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffers.windowFrameBuffer);
    SetDrawBuffer(RBM_BACK);
    SetReadBuffer(RBM_BACK);
    // Clearing the name and the bits keeps BindRenderTarget from taking its early exit the next
    // time a target is bound.
    frameBuffers.boundFrameBuffer = 0;
    frameBuffers.boundAttachmentBits = 0;
    area.SetTargetSize(zan::cWindow->GetVideoWidth(), zan::cWindow->GetVideoHeight());
}

void zanRHIStateGL::SetDrawBuffer(rhiBufferMode_t mode) {
    // Compares with the last mode set through this method; direct glDrawBuffer and glDrawBuffers
    // calls don't change that record.
    if (mode == frameBuffers.drawBuffer) {
        return;
    }
    glDrawBuffer(TranslateBufferMode(mode));
    frameBuffers.drawBuffer = mode;
    CountStateChange();
}

void zanRHIStateGL::SetReadBuffer(rhiBufferMode_t mode) {
    if (mode == frameBuffers.readBuffer) {
        return;
    }
    glReadBuffer(TranslateBufferMode(mode));
    frameBuffers.readBuffer = mode;
    CountStateChange();
}

// Turns on drawing to every texture attachment of the target, whatever bits it was bound with. It
// does nothing unless that target is the one bound, because glDrawBuffers would change another
// frame buffer.
void zanRHIStateGL::SetDrawBuffer(zanRHIRenderTarget *target) {
    if (target == nullptr ||
        static_cast<zanRHIRenderTargetGL *>(target)->GetFrameBuffer() != frameBuffers.boundFrameBuffer) {
        return;
    }
    GLenum drawBuffers[zanRHIRenderTarget::MAX_COLOR_ATTACHMENTS];
    GLsizei count = 0;
    for (int index = 0; index < zanRHIRenderTarget::MAX_COLOR_ATTACHMENTS; index++) {
        if (target->GetColorTexture(index) != nullptr) {
            drawBuffers[count++] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index);
        }
    }
    if (count > 0) {
        glDrawBuffers(count, drawBuffers);
    }
}

// Blits one attachment of a target to the window's back buffer and leaves the window bound for
// both reading and drawing.
void zanRHIStateGL::CopyRenderTargets(zanRHIRenderTarget *target, int attachment, uint8_t bits, int srcX0,
                                      int srcY0, int dstX0, int dstY0, int srcX1, int srcY1, int dstX1,
                                      int dstY1) {
    if (target == nullptr) {
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<zanRHIRenderTargetGL *>(target)->GetFrameBuffer());
    SetReadBuffer(CopyBufferMode(bits, attachment));
    {
        zanGLAlignmentScope pack(GL_PACK_ALIGNMENT, 1);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameBuffers.windowFrameBuffer);
        SetDrawBuffer(RBM_BACK);
        if (srcX1 <= 0) {
            srcX1 = zan::cWindow->GetVideoWidth();
        }
        if (srcY1 <= 0) {
            srcY1 = zan::cWindow->GetVideoHeight();
        }
        if (dstX1 <= 0) {
            dstX1 = target->GetWidth();
        }
        if (dstY1 <= 0) {
            dstY1 = target->GetHeight();
        }
        glBlitFramebuffer(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1,
                          zanRHI::TranslateBufferBits(bits), GL_NEAREST);
        NoteWindowWritten();
    }
    RestoreFrameBuffer();
    CountStateChange();
}
