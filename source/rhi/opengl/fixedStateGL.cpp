/*
 * Turns the interface's fixed-function settings into GL calls and remembers what was sent, so that
 * repeating a setting costs a comparison. The static translators map interface enumerators to
 * GL's; the caches hold the untranslated arguments. On/off switches mostly go through
 * zanRHI::SwitchCapability, which compares and updates a cache passed by reference. Forget
 * rewrites caches without telling GL, so GL must be brought to the same values before the setters
 * can be relied on. Blending and the colour mask also feed one derived flag, which
 * UpdateAlphaKeeping recomputes from their caches.
 */
#include "rhi/opengl/fixedStateGL.h"

#include "framework/assertion.h"

// Must come before the GL header, which declares prototypes such as glBlendFuncSeparate only when
// this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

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
    // RCF_ALWAYS lands here together with any value that has no case, so GL is never handed an
    // invalid enumerator.
    default:
        return GL_ALWAYS;
    }
}

// Takes an int, so a destination factor passed here by mistake would compile and be translated as
// whatever source factor shares its number.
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
    // GL_INCR and GL_DECR clamp instead of wrapping: in an eight-bit stencil buffer 255 stays 255
    // and 0 stays 0.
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

// Neither reads nor updates a cache, so a caller that bypasses SwitchCapability has to keep its
// own record, as ToggleClipPlane does.
void zanRHI::EnableCapability(uint32_t capability, bool enable) {
    if (enable) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

// ---------------------------------------------------------------------------------------------
// The caches
// ---------------------------------------------------------------------------------------------

void zanGLFixedState::Forget() {
    // From here on these values count as already sent. If GL still had blending on,
    // SetBlend(false) would return without a call and blending would stay on.
    blendOn = false;
    depthTestOn = false;
    stencilTestOn = false;
    // A new GL context starts with culling off, so this entry holds only once culling has really
    // been enabled; SetCull(true) will not do it.
    cullOn = true;
    stencilCompare[0] = RCF_ALWAYS;
    stencilCompare[1] = RCF_ALWAYS;
    // A masked reference such as 1 & 0xff gives 1, which differs from -1, so the next
    // SetStencilOperation sends both faces even if their compare functions match the cache.
    stencilKey = -1;
    for (int &operation : stencilOps) {
        operation = RSO_KEEP;
    }
    // The slots are colour source, colour destination, alpha source, alpha destination. With
    // blending on, this alpha pair of zero and zero writes an alpha of 0.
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
    clearDepth = 1.0f;
    for (bool &on : clipDistanceOn) {
        on = false;
    }
    // Comes last because it reads the blend switch, the formula and the colour mask; with the
    // values above the flag ends up false.
    UpdateAlphaKeeping();
}

// With GL's additive blending the stored alpha becomes source * source factor + destination *
// destination factor. A source factor of zero and a stored 0 give 0 + 0 * 0 or 0 + 0 * 1, still 0.
// With blending off the source alpha is written as it is, so the formula then proves nothing.
void zanGLFixedState::UpdateAlphaKeeping() {
    const bool blendWritesZero =
        blendOn && blendFormula[2] == RSB_ZERO && (blendFormula[3] == RDB_ZERO || blendFormula[3] == RDB_ONE);
    keepsAlphaZero = colorMask != 1 || blendWritesZero;
}

void zanGLFixedState::SetClearColor(float r, float g, float b, float a) {
    glClearColor(r, g, b, a);
    // GetClearColor hands out a pointer to this array, so a pointer obtained earlier shows the new
    // colour after this call.
    clearColor[0] = r;
    clearColor[1] = g;
    clearColor[2] = b;
    clearColor[3] = a;
}

void zanGLFixedState::SetBlend(bool enable) {
    zanRHI::SwitchCapability(blendOn, GL_BLEND, enable, counters);
    // Runs even when the switch was already in place; unchanged inputs simply give the same flag
    // again.
    UpdateAlphaKeeping();
}

// With the depth test off GL writes no depth either, whatever the depth mask says. A pass that
// should write depth without testing needs the test on and an "always" function.
void zanGLFixedState::SetDepth(bool enable) {
    zanRHI::SwitchCapability(depthTestOn, GL_DEPTH_TEST, enable, counters);
}

void zanGLFixedState::SetDepthFunc(rhiCompareFunctions_t function) {
    if (depthFunction == function) {
        return;
    }
    glDepthFunc(TranslateCompareFunction(function));
    depthFunction = function;
    counters.stateChanges++;
}

void zanGLFixedState::SetBlendFormula(rhiSrcBlend_t colorSource, rhiDstBlend_t colorDestination,
                                      rhiSrcBlend_t alphaSource, rhiDstBlend_t alphaDestination) {
    // GL takes the four factors in one call, so a single difference resends them all and counts as
    // one state change.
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
    // Has to follow the four stores, or the flag would be judged from the previous formula.
    UpdateAlphaKeeping();
    counters.stateChanges++;
}

void zanGLFixedState::SetCull(bool enable) {
    zanRHI::SwitchCapability(cullOn, GL_CULL_FACE, enable, counters);
}

void zanGLFixedState::SetCullType(rhiCullType_t side) {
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

void zanGLFixedState::SetPolyMode(rhiPolyMode_t mode) {
    if (polygonMode == mode) {
        return;
    }
    // RPM_FILL needs no branch: any mode other than point or line is drawn filled.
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

void zanGLFixedState::SetDepthMask(int enable) {
    if (depthMask == enable) {
        return;
    }
    // Only 1 turns depth writes on. The cache keeps the raw argument, so going from 0 to 2 sends
    // GL_FALSE again and counts a change.
    glDepthMask(enable == 1 ? GL_TRUE : GL_FALSE);
    depthMask = enable;
    counters.stateChanges++;
}

void zanGLFixedState::SetColorMask(int enable) {
    if (colorMask == enable) {
        return;
    }
    // One value serves all four channels, so alpha cannot be masked apart from colour here.
    const GLboolean on = enable == 1 ? GL_TRUE : GL_FALSE;
    glColorMask(on, on, on, on);
    colorMask = enable;
    UpdateAlphaKeeping();
    counters.stateChanges++;
}

void zanGLFixedState::SetStencilMask(int mask) {
    if (stencilWriteMask == mask) {
        return;
    }
    // Applies to both faces, and GL also limits stencil clears by it, so a full clear needs the
    // mask opened first and put back afterwards.
    glStencilMask(static_cast<GLuint>(mask));
    stencilWriteMask = mask;
    counters.stateChanges++;
}

void zanGLFixedState::SetClearDepth(float depth) {
    // Written as "not equal" so that a NaN, which compares unequal to everything, is a change.
    if (!(clearDepth != depth)) {
        return;
    }
    glClearDepth(depth);
    // A stored NaN differs from the next argument too, so the call after it also reaches GL.
    clearDepth = depth;
    counters.stateChanges++;
}

void zanGLFixedState::SetStencil(bool enable) {
    zanRHI::SwitchCapability(stencilTestOn, GL_STENCIL_TEST, enable, counters);
}

// Makes up to four GL calls, a compare function and a set of operations for each face, each sent
// and counted on its own. The test itself is switched by SetStencil.
void zanGLFixedState::SetStencilOperation(rhiCompareFunctions_t backCompare,
                                          rhiCompareFunctions_t frontCompare, int reference, int mask,
                                          rhiStencilOp_t backFail, rhiStencilOp_t backDepthFail,
                                          rhiStencilOp_t backPass, rhiStencilOp_t frontFail,
                                          rhiStencilOp_t frontDepthFail, rhiStencilOp_t frontPass) {
    const int key = reference & mask;
    // A new reference goes to both faces: sent to the back face only, front faces would go on
    // testing and replacing with the old one (the first stencil pass after Reset, whose front
    // compare is already "always", would write 0 where it asks for 1).
    const bool keyChanged = stencilKey != key;
    // keyChanged is worked out before this block stores the new key; compared afresh for the front
    // face, the keys would already match. Going from key 0 to reference 1 under mask 0xff runs
    // both blocks and counts two changes.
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
    // The three operations of a face travel in one GL call, so a change in any of them resends the
    // set; a new reference alone does not.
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

void zanGLFixedState::ToggleClipPlane(int idx, bool on) {
    // The check also guards the array: index 4 would lie past the four cached switches.
    if (!zanCheck(idx >= 0 && idx < MAX_CLIP_PLANES)) {
        return;
    }
    if (clipDistanceOn[idx] == on) {
        return;
    }
    // GL numbers its clip distances consecutively, so index 2 gives GL_CLIP_DISTANCE2. Calling
    // EnableCapability directly leaves these toggles out of the stateChanges counter.
    zanRHI::EnableCapability(GL_CLIP_DISTANCE0 + static_cast<GLenum>(idx), on);
    clipDistanceOn[idx] = on;
}
