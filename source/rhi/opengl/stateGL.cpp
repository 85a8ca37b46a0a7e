#include "rhi/opengl/stateGL.h"

#include "core/cvar.h"
#include "framework/assertion.h"
#include "framework/zstring.h"
#include "rhi/opengl/bufferGL.h"
#include "rhi/rhi.h"
#include "rhi/rhiTexture.h"
#include "system/window.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

static zanRHIStateGL stateLocal;

zanRHIStateGL &zanRHI::StateGL() {
    return stateLocal;
}

// ---------------------------------------------------------------------------------------------
// Translations of the interface's enumerations
// ---------------------------------------------------------------------------------------------

static GLenum TranslateCompareFunction(int function) {
    switch (function) {
    case RCF_LEQUAL:
        return GL_LEQUAL;
    case RCF_GEQUAL:
        return GL_GEQUAL;
    case RCF_EQUAL:
        return GL_EQUAL;
    case RCF_NOTEQUAL:
        return GL_NOTEQUAL;
    case RCF_GREATER:
        return GL_GREATER;
    case RCF_LESS:
        return GL_LESS;
    case RCF_NEVER:
        return GL_NEVER;
    default:
        return GL_ALWAYS;
    }
}

static GLenum TranslateSourceBlend(int factor) {
    switch (factor) {
    case RSB_ONE:
        return GL_ONE;
    case RSB_DST_COLOR:
        return GL_DST_COLOR;
    case RSB_ONE_MINUS_DST_COLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case RSB_SRC_ALPHA:
        return GL_SRC_ALPHA;
    case RSB_ONE_MINUS_SRC_ALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case RSB_DST_ALPHA:
        return GL_DST_ALPHA;
    case RSB_ONE_MINUS_DST_ALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    default:
        return GL_ZERO;
    }
}

static GLenum TranslateDestinationBlend(int factor) {
    switch (factor) {
    case RDB_ONE:
        return GL_ONE;
    case RDB_SRC_COLOR:
        return GL_SRC_COLOR;
    case RDB_ONE_MINUS_SRC_COLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case RDB_SRC_ALPHA:
        return GL_SRC_ALPHA;
    case RDB_ONE_MINUS_SRC_ALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case RDB_DST_ALPHA:
        return GL_DST_ALPHA;
    case RDB_ONE_MINUS_DST_ALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    default:
        return GL_ZERO;
    }
}

static GLenum TranslateStencilOp(int operation) {
    switch (operation) {
    case RSO_REPLACE:
        return GL_REPLACE;
    case RSO_INCR:
        return GL_INCR;
    case RSO_DECR:
        return GL_DECR;
    case RSO_ZERO:
        return GL_ZERO;
    default:
        return GL_KEEP;
    }
}

uint32_t zanRHI::TranslateBufferBits(uint8_t bits) {
    GLbitfield mask = 0;
    if (bits & 1) {
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (bits & 2) {
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits & 4) {
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    return mask;
}

static void EnableCapability(GLenum capability, bool enable) {
    if (enable) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

// ---------------------------------------------------------------------------------------------
// Lifetime
// ---------------------------------------------------------------------------------------------

zanRHIStateGL::~zanRHIStateGL() {
    immediateStream.buffer.Release();
    uniformBuffers.Empty();
}

void zanRHIStateGL::ReleaseGPUObjects() {
    immediateStream.buffer.Release();
    uniformBuffers.Empty();
    boundVertexBuffer = 0;
    boundIndexBuffer = 0;
    // Reset forgets units 0 to 3 only; a new context has nothing bound on unit 4 either.
    for (uint32_t &bound : textureBindings) {
        bound = 0;
    }
}

void zanRHIStateGL::Reset() {
    blendOn = false;
    depthTestOn = false;
    stencilTestOn = false;
    cullOn = true;
    scissorTestOn = false;
    stencilCompare[0] = RCF_ALWAYS;
    stencilCompare[1] = RCF_ALWAYS;
    stencilKey = -1;
    for (int &operation : stencilOps) {
        operation = RSO_KEEP;
    }
    blendFormula[0] = RSB_SRC_ALPHA;
    blendFormula[1] = RDB_ONE_MINUS_SRC_ALPHA;
    blendFormula[2] = RSB_ZERO;
    blendFormula[3] = RDB_ZERO;
    cullSide = RCT_BACK;
    depthMask = 1;
    colorMask = 1;
    // GL's own default is all ones; a cache of 0 would skip the first SetStencilMask(0) and
    // leave stencil writes on.
    stencilWriteMask = 0xff;
    depthFunction = RCF_LEQUAL;
    polygonMode = RPM_FILL;
    currentTextureUnit = -1;
    boundFrameBuffer = 0;
    drawBuffer = RBM_BACK;
    readBuffer = RBM_BACK;
    clearDepth = 1.0f;
    counters.drawCalls = 0;
    counters.immediateDrawCalls = 0;
    boundVertexBuffer = 0;
    boundIndexBuffer = 0;
    SetTargetSize(zan::cWindow->GetVideoWidth(), zan::cWindow->GetVideoHeight());
    boundAttachmentBits = 0;
    for (bool &on : clipDistanceOn) {
        on = false;
    }
    for (bool &on : attributeEnabled) {
        on = false;
    }

    glClearDepth(1.0);
    glClearStencil(0);

    SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    ResetViewPort();
    ClearScissorRect();

    debugInfo.Empty();
    ResetVertexAttributeState();
    for (vertexAttribute_t &attribute : attributes) {
        attribute = vertexAttribute_t{};
    }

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
    windowFrameBuffer = static_cast<uint32_t>(frameBuffer);
    // A window made by a framebuffer object of its own is taken to keep alpha.
    windowAlphaBits = 8;
    if (frameBuffer == 0) {
        GLint alphaBits = 8;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                              GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
        windowAlphaBits = alphaBits;
    }
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);

    ClearBuffer(7);

    ClearTextureState();
}

// ---------------------------------------------------------------------------------------------
// Cached setters
// ---------------------------------------------------------------------------------------------

void zanRHIStateGL::SetBlend(bool enable) {
    if (blendOn == enable) {
        return;
    }
    EnableCapability(GL_BLEND, enable);
    blendOn = enable;
    counters.stateChanges++;
}

void zanRHIStateGL::SetDepth(bool enable) {
    if (depthTestOn == enable) {
        return;
    }
    EnableCapability(GL_DEPTH_TEST, enable);
    depthTestOn = enable;
    counters.stateChanges++;
}

void zanRHIStateGL::SetDepthFunc(rhiCompareFunctions_t function) {
    if (depthFunction == function) {
        return;
    }
    glDepthFunc(TranslateCompareFunction(function));
    depthFunction = function;
    counters.stateChanges++;
}

void zanRHIStateGL::SetBlendFormula(rhiSrcBlend_t colorSource, rhiDstBlend_t colorDestination,
                                    rhiSrcBlend_t alphaSource, rhiDstBlend_t alphaDestination) {
    if (blendFormula[0] == colorSource && blendFormula[1] == colorDestination &&
        blendFormula[2] == alphaSource && blendFormula[3] == alphaDestination) {
        return;
    }
    glBlendFuncSeparate(TranslateSourceBlend(colorSource), TranslateDestinationBlend(colorDestination),
                        TranslateSourceBlend(alphaSource), TranslateDestinationBlend(alphaDestination));
    blendFormula[0] = colorSource;
    blendFormula[1] = colorDestination;
    blendFormula[2] = alphaSource;
    blendFormula[3] = alphaDestination;
    counters.stateChanges++;
}

void zanRHIStateGL::SetCull(bool enable) {
    if (cullOn == enable) {
        return;
    }
    EnableCapability(GL_CULL_FACE, enable);
    cullOn = enable;
    counters.stateChanges++;
}

void zanRHIStateGL::SetCullType(rhiCullType_t side) {
    if (cullSide == side) {
        return;
    }
    switch (side) {
    case RCT_FRONT:
        glCullFace(GL_FRONT);
        break;
    case RCT_BACK:
        glCullFace(GL_BACK);
        break;
    case RCT_FRONT_AND_BACK:
        glCullFace(GL_FRONT_AND_BACK);
        break;
    default:
        // A value that names no side: GL would reject any enumeration with an error and keep
        // its side, so nothing is sent; the cache records the argument all the same.
        break;
    }
    cullSide = side;
    counters.stateChanges++;
}

void zanRHIStateGL::SetPolyMode(rhiPolyMode_t mode) {
    if (polygonMode == mode) {
        return;
    }
    GLenum fill = GL_FILL;
    if (mode == RPM_POINT) {
        fill = GL_POINT;
    } else if (mode == RPM_LINE) {
        fill = GL_LINE;
    }
    // A core profile takes only both faces at once; separate faces are an error there.
    glPolygonMode(GL_FRONT_AND_BACK, fill);
    polygonMode = mode;
    counters.stateChanges++;
}

void zanRHIStateGL::SetDepthMask(int enable) {
    if (depthMask == enable) {
        return;
    }
    glDepthMask(enable == 1 ? GL_TRUE : GL_FALSE);
    depthMask = enable;
    counters.stateChanges++;
}

void zanRHIStateGL::SetColorMask(int enable) {
    if (colorMask == enable) {
        return;
    }
    const GLboolean on = enable == 1 ? GL_TRUE : GL_FALSE;
    glColorMask(on, on, on, on);
    colorMask = enable;
    counters.stateChanges++;
}

void zanRHIStateGL::SetStencilMask(int mask) {
    if (stencilWriteMask == mask) {
        return;
    }
    glStencilMask(static_cast<GLuint>(mask));
    stencilWriteMask = mask;
    counters.stateChanges++;
}

void zanRHIStateGL::SetClearDepth(float depth) {
    // Written as "not equal" so that a NaN, which compares unequal to everything, is a change.
    if (!(clearDepth != depth)) {
        return;
    }
    glClearDepth(depth);
    clearDepth = depth;
    counters.stateChanges++;
}

void zanRHIStateGL::SetScissorRectState(bool enable) {
    if (scissorTestOn == enable) {
        return;
    }
    EnableCapability(GL_SCISSOR_TEST, enable);
    scissorTestOn = enable;
    counters.stateChanges++;
}

void zanRHIStateGL::SetStencil(bool enable) {
    if (stencilTestOn == enable) {
        return;
    }
    EnableCapability(GL_STENCIL_TEST, enable);
    stencilTestOn = enable;
    counters.stateChanges++;
}

// ---------------------------------------------------------------------------------------------
// Uncached setters, viewport and scissor
// ---------------------------------------------------------------------------------------------

void zanRHIStateGL::SetClearColor(float r, float g, float b, float a) {
    glClearColor(r, g, b, a);
    clearColor[0] = r;
    clearColor[1] = g;
    clearColor[2] = b;
    clearColor[3] = a;
}

void zanRHIStateGL::SetClearStencil(int value) {
    glClearStencil(value);
}

void zanRHIStateGL::SetLineWidth(float width) {
    glLineWidth(width);
}

void zanRHIStateGL::SetDepthRange(float nearValue, float farValue) {
    glDepthRange(nearValue, farValue);
}

void zanRHIStateGL::SetViewport(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = width;
    viewport[3] = height;
}

void zanRHIStateGL::ResetViewPort() {
    SetViewport(0, 0, zan::cWindow->GetVideoWidth(), zan::cWindow->GetVideoHeight());
}

void zanRHIStateGL::Flush() {
    glFlush();
}

void zanRHIStateGL::SetScissorRect(int x, int y, int width, int height) {
    if (!scissorTestOn) {
        return;
    }
    if (scissorRect[0] == x && scissorRect[1] == y && scissorRect[2] == width && scissorRect[3] == height) {
        return;
    }
    glScissor(x, y, width, height);
    scissorRect[0] = x;
    scissorRect[1] = y;
    scissorRect[2] = width;
    scissorRect[3] = height;
}

void zanRHIStateGL::ClearScissorRect() {
    SetScissorRect(0, 0, targetSize[0], targetSize[1]);
}

void zanRHIStateGL::SetStencilOperation(rhiCompareFunctions_t backCompare, rhiCompareFunctions_t frontCompare,
                                        int reference, int mask, rhiStencilOp_t backFail,
                                        rhiStencilOp_t backDepthFail, rhiStencilOp_t backPass,
                                        rhiStencilOp_t frontFail, rhiStencilOp_t frontDepthFail,
                                        rhiStencilOp_t frontPass) {
    const int key = reference & mask;
    // A new reference goes to both faces: sent to the back face only, front faces would go on
    // testing and replacing with the old one (the first stencil pass after Reset, whose front
    // compare is already "always", would write 0 where it asks for 1).
    const bool keyChanged = stencilKey != key;
    if (stencilCompare[0] != backCompare || keyChanged) {
        glStencilFuncSeparate(GL_BACK, TranslateCompareFunction(backCompare), reference,
                              static_cast<GLuint>(mask));
        stencilCompare[0] = backCompare;
        stencilKey = key;
        counters.stateChanges++;
    }
    if (stencilCompare[1] != frontCompare || keyChanged) {
        glStencilFuncSeparate(GL_FRONT, TranslateCompareFunction(frontCompare), reference,
                              static_cast<GLuint>(mask));
        stencilCompare[1] = frontCompare;
        stencilKey = key;
        counters.stateChanges++;
    }
    if (stencilOps[0] != backFail || stencilOps[1] != backDepthFail || stencilOps[2] != backPass) {
        stencilOps[0] = backFail;
        stencilOps[1] = backDepthFail;
        stencilOps[2] = backPass;
        glStencilOpSeparate(GL_BACK, TranslateStencilOp(backFail), TranslateStencilOp(backDepthFail),
                            TranslateStencilOp(backPass));
        counters.stateChanges++;
    }
    if (stencilOps[3] != frontFail || stencilOps[4] != frontDepthFail || stencilOps[5] != frontPass) {
        stencilOps[3] = frontFail;
        stencilOps[4] = frontDepthFail;
        stencilOps[5] = frontPass;
        glStencilOpSeparate(GL_FRONT, TranslateStencilOp(frontFail), TranslateStencilOp(frontDepthFail),
                            TranslateStencilOp(frontPass));
        counters.stateChanges++;
    }
}

// ---------------------------------------------------------------------------------------------
// Clearing and frames
// ---------------------------------------------------------------------------------------------

void zanRHIStateGL::ClearWholeTarget(uint32_t glBits) {
    const int savedRect[4] = {scissorRect[0], scissorRect[1], scissorRect[2], scissorRect[3]};
    const bool scissorWasOn = scissorTestOn;
    if (!scissorWasOn) {
        SetScissorRectState(true);
    }
    SetScissorRect(0, 0, targetSize[0], targetSize[1]);
    glClear(glBits);
    if (!scissorWasOn) {
        SetScissorRectState(false);
    }
    SetScissorRect(savedRect[0], savedRect[1], savedRect[2], savedRect[3]);
}

void zanRHIStateGL::ClearBuffer(uint8_t bits) {
    // glClear obeys the write masks: a stencil mask of 0 left by one pass, or a depth or
    // colour mask turned off, would keep the next frame's clear from clearing that buffer.
    const bool colorMasked = (bits & 1) && colorMask != 1;
    const bool depthMasked = (bits & 2) && depthMask != 1;
    const bool stencilMasked = (bits & 4) && stencilWriteMask != 0xff;
    if (colorMasked) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    if (depthMasked) {
        glDepthMask(GL_TRUE);
    }
    if (stencilMasked) {
        glStencilMask(0xff);
    }

    ClearWholeTarget(zanRHI::TranslateBufferBits(bits));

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
}

void zanRHIStateGL::ClearAlpha(float alpha) {
    // A window granted no alpha bits has nothing the clear could write (reads give alpha 1
    // either way); the full-window pass a software driver makes of a masked clear is saved.
    if (boundFrameBuffer == 0 && windowAlphaBits == 0) {
        return;
    }
    // Only alpha passes the mask, so the clear colour's red, green and blue never reach the
    // target; both go back to what the callers set.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], alpha);
    ClearWholeTarget(GL_COLOR_BUFFER_BIT);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    const GLboolean on = colorMask == 1 ? GL_TRUE : GL_FALSE;
    glColorMask(on, on, on, on);
}

void zanRHIStateGL::ForcePipelineSync() {
    if (zanRHI::cvarForcePipelineSync.GetBool()) {
        glFinish();
    }
}

void zanRHIStateGL::SwapBuffers() {
    zan::cWindow->SwapBuffers();
    counters = frameCounters_t{0, 0, 0, 0, 0};
}

void zanRHIStateGL::ToggleClipPlane(int idx, bool on) {
    if (!zanCheck(idx >= 0 && idx < MAX_CLIP_PLANES)) {
        return;
    }
    if (clipDistanceOn[idx] == on) {
        return;
    }
    EnableCapability(GL_CLIP_DISTANCE0 + static_cast<GLenum>(idx), on);
    clipDistanceOn[idx] = on;
}

void zanRHIStateGL::ReadPixelsFromFrameBuffer(void **pixels) {
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFlush();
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
    set("Vertex Buffers", zanRefResource::CountList(vertexBufferList));
    set("Index Buffers", zanRefResource::CountList(indexBufferList));
    set("Pixel Buffers", zanRefResource::CountList(pixelBufferList));
    set("Texture Buffers", zanRefResource::CountList(textureBufferList));
    set("Uniform Buffers", zanRefResource::CountList(uniformBufferList));
    set("Occlusion Queries", zanRefResource::CountList(occlusionQueryList));
    set("Timer Queries", zanRefResource::CountList(timerQueryList));
    set("Render Targets", zanRefResource::CountList(renderTargetList));
    return debugInfo;
}

// ---------------------------------------------------------------------------------------------
// Texture units
// ---------------------------------------------------------------------------------------------

uint32_t zanRHIStateGL::GetTextureDimentionalType(const zanRHITexture &texture) {
    if (texture.Get1DTexture() != nullptr) {
        return GL_TEXTURE_1D;
    }
    if (texture.Get3DTexture() != nullptr) {
        return GL_TEXTURE_3D;
    }
    if (texture.GetCubeMapTexture() != nullptr) {
        return GL_TEXTURE_CUBE_MAP;
    }
    if (texture.GetSamples() > 1) {
        return GL_TEXTURE_2D_MULTISAMPLE;
    }
    return GL_TEXTURE_2D;
}

uint32_t zanRHIStateGL::GetBoundTextureName(int unit) const {
    if (unit < 0 || unit >= MAX_TEXTURE_UNITS) {
        return 0;
    }
    return textureBindings[unit];
}

void zanRHIStateGL::SetActiveTexture(int unit) {
    if (unit < 0 || unit >= MAX_TEXTURE_UNITS || unit == currentTextureUnit) {
        return;
    }
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    currentTextureUnit = unit;
    counters.stateChanges++;
}

void zanRHIStateGL::BindTexture(zanRHITexture *texture) {
    if (texture == nullptr || currentTextureUnit < 0) {
        return;
    }
    if (textureBindings[currentTextureUnit] == texture->GetName()) {
        return;
    }
    glBindTexture(GetTextureDimentionalType(*texture), texture->GetName());
    textureBindings[currentTextureUnit] = texture->GetName();
    if (texture->GetFilter() == RTF_ANISOTROPIC) {
        zanRHI2DTexture *planar = texture->Get2DTexture();
        if (planar != nullptr) {
            planar->ChangeAnisotropy();
        }
    }
    counters.textureBinds++;
}

void zanRHIStateGL::UnbindTexture(zanRHITexture *texture) {
    if (texture == nullptr || currentTextureUnit < 0) {
        return;
    }
    const uint32_t bound = textureBindings[currentTextureUnit];
    if (bound == 0 || bound != texture->GetName()) {
        return;
    }
    glBindTexture(GetTextureDimentionalType(*texture), 0);
    textureBindings[currentTextureUnit] = 0;
    counters.stateChanges++;
}

void zanRHIStateGL::TextureDeleted(uint32_t name) {
    if (name == 0) {
        return;
    }
    for (uint32_t &bound : textureBindings) {
        if (bound == name) {
            bound = 0;
        }
    }
}

void zanRHIStateGL::ForgetCurrentUnitTexture() {
    if (currentTextureUnit >= 0 && currentTextureUnit < MAX_TEXTURE_UNITS) {
        textureBindings[currentTextureUnit] = 0;
    }
}

void zanRHIStateGL::ClearTextureState() {
    SetActiveTexture(0);
    for (int unit = 0; unit < 4; unit++) {
        textureBindings[unit] = 0;
    }
    glBindTexture(GL_TEXTURE_1D, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_3D, 0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
}
