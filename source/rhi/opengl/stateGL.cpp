#include "rhi/opengl/stateGL.h"

#include "core/cvar.h"
#include "framework/zstring.h"
#include "rhi/opengl/bufferGL.h"
#include "rhi/opengl/contextGL.h"
#include "rhi/rhi.h"
#include "system/window.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

static zanRHIStateGL stateLocal;

zanRHIStateGL &zanRHI::StateGL() {
    return stateLocal;
}

uint32_t zanRHI::TranslateBufferBits(uint8_t bits) {
    GLbitfield mask = 0;
    if (bits & RCB_COLOR) {
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (bits & RCB_DEPTH) {
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits & RCB_STENCIL) {
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    return mask;
}

// ---------------------------------------------------------------------------------------------
// Lifetime
// ---------------------------------------------------------------------------------------------

zanRHIStateGL::~zanRHIStateGL() {
    immediateStream.Release();
    uniformBuffers.Empty();
}

void zanRHIStateGL::ReleaseGPUObjects() {
    immediateStream.Release();
    uniformBuffers.Empty();
    vertexInput.ForgetBoundBuffers();
    // Reset forgets units 0 to 3 only; a new context has nothing bound on unit 4 either.
    units.ForgetBindings();
}

void zanRHIStateGL::Reset() {
    fixed.Forget();
    area.Forget();
    units.Forget();
    frameBuffers.boundFrameBuffer = 0;
    frameBuffers.drawBuffer = RBM_BACK;
    frameBuffers.readBuffer = RBM_BACK;
    frameBuffers.windowAlphaZero = false;
    counters.drawCalls = 0;
    counters.immediateDrawCalls = 0;
    vertexInput.Forget();
    immediateStream.AllowRing(zanRHI::cCtx == &zanRHI::ContextGL() && zanRHI::ContextGL().HasBufferStorage());
    area.SetTargetSize(zan::cWindow->GetVideoWidth(), zan::cWindow->GetVideoHeight());
    frameBuffers.boundAttachmentBits = 0;

    glClearDepth(1.0);
    glClearStencil(0);

    SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    ResetViewPort();
    ClearScissorRect();

    debugInfo.Empty();
    uniformBuffers.Empty();

    // GL to match the caches before the clear, so the clear writes every buffer.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE0);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    // The alpha factors as the cache holds them, so a first SetBlendFormula of the renderer's
    // normal formula, which the cache skips, leaves GL as it would have set it.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ZERO);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xff);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDepthRange(0.0, 1.0);
    glDisable(GL_DITHER);
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_CLIP_DISTANCE0);
    glDisable(GL_CLIP_DISTANCE1);
    glDisable(GL_CLIP_DISTANCE2);
    glDisable(GL_CLIP_DISTANCE3);

    GLint frameBuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
    frameBuffers.windowFrameBuffer = static_cast<uint32_t>(frameBuffer);
    // A window made by a framebuffer object of its own is taken to keep alpha.
    frameBuffers.windowAlphaBits = 8;
    if (frameBuffer == 0) {
        GLint alphaBits = 8;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                              GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
        frameBuffers.windowAlphaBits = alphaBits;
    }
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);

    ClearBuffer(RCB_ALL);

    ClearTextureState();
}

// ---------------------------------------------------------------------------------------------
// Uncached setters
// ---------------------------------------------------------------------------------------------

void zanRHIStateGL::SetClearStencil(int value) {
    glClearStencil(value);
}

void zanRHIStateGL::SetLineWidth(float width) {
    glLineWidth(width);
}

void zanRHIStateGL::SetDepthRange(float nearValue, float farValue) {
    glDepthRange(nearValue, farValue);
}

void zanRHIStateGL::ResetViewPort() {
    SetViewport(0, 0, zan::cWindow->GetVideoWidth(), zan::cWindow->GetVideoHeight());
}

void zanRHIStateGL::Flush() {
    glFlush();
}

// ---------------------------------------------------------------------------------------------
// Clearing and frames
// ---------------------------------------------------------------------------------------------

void zanRHIStateGL::ClearBuffer(uint8_t bits) {
    ClearBufferToAlpha(bits, fixed.GetClearColor()[3]);
}

void zanRHIStateGL::ClearBufferToAlpha(uint8_t bits, float alpha) {
    // glClear obeys the write masks: a stencil mask of 0 left by one pass, or a depth or
    // colour mask turned off, would keep the next frame's clear from clearing that buffer.
    const int colorMask = fixed.GetColorMaskSetting();
    const int depthMask = fixed.GetDepthMaskSetting();
    const int stencilWriteMask = fixed.GetStencilWriteMask();
    const bool colorMasked = (bits & 1) && colorMask != 1;
    const bool depthMasked = (bits & 2) && depthMask != 1;
    const bool stencilMasked = (bits & 4) && stencilWriteMask != 0xff;
    const float *clearColor = fixed.GetClearColor();
    // Written as "not equal" so that a NaN is sent as it was asked for.
    const bool otherAlpha = (bits & 1) && clearColor[3] != alpha;
    if (colorMasked) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    if (depthMasked) {
        glDepthMask(GL_TRUE);
    }
    if (stencilMasked) {
        glStencilMask(0xff);
    }
    if (otherAlpha) {
        glClearColor(clearColor[0], clearColor[1], clearColor[2], alpha);
    }

    area.ClearWholeTarget(zanRHI::TranslateBufferBits(bits));

    if (otherAlpha) {
        glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    }
    if (colorMasked) {
        const GLboolean on = colorMask == 1 ? GL_TRUE : GL_FALSE;
        glColorMask(on, on, on, on);
    }
    if (depthMasked) {
        glDepthMask(depthMask == 1 ? GL_TRUE : GL_FALSE);
    }
    if (stencilMasked) {
        glStencilMask(static_cast<GLuint>(stencilWriteMask));
    }
    if ((bits & 1) && frameBuffers.boundFrameBuffer == 0) {
        frameBuffers.windowAlphaZero = alpha == 0.0f && frameBuffers.drawBuffer == RBM_BACK;
    }
}

void zanRHIStateGL::ClearAlpha(float alpha) {
    const bool window = frameBuffers.boundFrameBuffer == 0;
    // A window granted no alpha bits has nothing the clear could write (reads give alpha 1
    // either way); the full-window pass a software driver makes of a masked clear is saved.
    if (window && frameBuffers.windowAlphaBits == 0) {
        return;
    }
    // Nor has a back buffer whose alpha is 0 already, as after a frame cleared to alpha 0 whose
    // draws all kept it.
    const bool backBuffer = window && frameBuffers.drawBuffer == RBM_BACK;
    if (backBuffer && alpha == 0.0f && frameBuffers.windowAlphaZero) {
        return;
    }
    // Only alpha passes the mask, so the clear colour's red, green and blue never reach the
    // target; both go back to what the callers set.
    const float *clearColor = fixed.GetClearColor();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], alpha);
    area.ClearWholeTarget(GL_COLOR_BUFFER_BIT);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    const GLboolean on = fixed.GetColorMaskSetting() == 1 ? GL_TRUE : GL_FALSE;
    glColorMask(on, on, on, on);
    if (window) {
        frameBuffers.windowAlphaZero = backBuffer && alpha == 0.0f;
    }
}

void zanRHIStateGL::ForcePipelineSync() {
    if (zanRHI::cvarForcePipelineSync.GetBool()) {
        glFinish();
    }
}

void zanRHIStateGL::SwapBuffers() {
    zan::cWindow->SwapBuffers();
    // The new back buffer's contents are undefined.
    frameBuffers.windowAlphaZero = false;
    counters = frameCounters_t{0, 0, 0, 0, 0};
}

void zanRHIStateGL::ReadPixelsFromFrameBuffer(void **pixels) {
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFlush();
    const int *viewport = area.GetViewport();
    // Without a handle the read goes to offset 0 of the pixel-pack buffer the caller bound.
    glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels != nullptr ? *pixels : nullptr);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
}

zanDict &zanRHIStateGL::GetDebugInfo() {
    const auto set = [this](const char *key, int value) {
        debugInfo.SetAdd(key, zanStr::Format("%i", value));
    };
    set("State Changes", counters.stateChanges);
    set("Texture Binds", counters.textureBinds);
    set("Buffer Binds", counters.bufferBinds);
    set("Draw Calls", counters.drawCalls);
    set("Immediate Draw Calls", counters.immediateDrawCalls);
    set("Vertex Buffers", zanRefResource::CountList(resources.vertexBufferList));
    set("Index Buffers", zanRefResource::CountList(resources.indexBufferList));
    set("Pixel Buffers", zanRefResource::CountList(resources.pixelBufferList));
    set("Texture Buffers", zanRefResource::CountList(resources.textureBufferList));
    set("Uniform Buffers", zanRefResource::CountList(resources.uniformBufferList));
    set("Occlusion Queries", zanRefResource::CountList(resources.occlusionQueryList));
    set("Timer Queries", zanRefResource::CountList(resources.timerQueryList));
    set("Render Targets", zanRefResource::CountList(resources.renderTargetList));
    return debugInfo;
}
