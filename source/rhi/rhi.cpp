/*
 * Owns the three global RHI pointers, the shared cvars and the pixel format table, and runs the
 * back end's start and stop. Wire only stores addresses; Initialize then does the work through
 * those pointers and does not check them, so Wire has to come first. Shutdown leaves the pointers
 * set, and Unwire clears them afterwards.
 */
#include "rhi/rhi.h"

#include "core/cvar.h"
#include "framework/log.h"
#include "rhi/opengl/contextGL.h"
#include "rhi/opengl/shaderManagerGL.h"
#include "rhi/opengl/stateGL.h"

zanRHIContext *zanRHI::cCtx = nullptr;
zanRHIState *zanRHI::cState = nullptr;
zanRHIShaderManager *zanRHI::cShaders = nullptr;

zanCvar zanRHI::cvarForcePipelineSync("r_gl_forcePipelineSync", CVF_BOOL | CVF_CONFIG, "0",
                                      "Syncs CPU by stalling until GPU has finished executing commands. "
                                      "Disable to improve GPU performance, but may "
                                      "result in input lag.");
zanCvar zanRHI::cvarMaxOcclusionUnit("r_maxocclusionunit", CVF_FLOAT | CVF_CONFIG, "0.01", 0.0f, 1.0f,
                                     "Determines the threshold to re-issue an occlusion query");
zanCvar zanRHI::cvarMaxAnisotropic("r_rhimaxanisotropic", CVF_INT | CVF_CONFIG, "0",
                                   "Sets quality level for anisotropic texture filtering");
zanCvar zanRHI::cvarRHIRenderFamily("r_rhirenderfamily", CVF_STRING | CVF_CONFIG, "d3d11",
                                    "Set which graphics driver API to use. (Requires a restart)");

// Column 1 steps between mip levels of uploaded 2-D data, so R8 and RG32F keep the values the
// texture uploads were written against.
const rhiPixelFormatInfo_t zanRHI::g_pixelFormatInfo[RPF_COUNT] = {
    {"RGB8", 3, 3, 3, 3},    {"RGBA8", 4, 4, 4, 4}, {"R8", 4, 4, 1, 1},    {"RG8", 4, 4, 2, 2},
    {"RGBA16F", 8, 8, 8, 4}, {"R16F", 4, 4, 2, 1},  {"RG16F", 4, 4, 4, 2}, {"RGBA32F", 16, 16, 16, 4},
    {"R32F", 4, 4, 4, 1},    {"RG32F", 4, 4, 8, 2}, {"DEPTH", 4, 4, 4, 1},
};

const rhiPixelFormatInfo_t &zanRHI::GetPixelFormatInfo(int format) {
    // The format is signed, so both ends are checked: -1 and RPF_COUNT each fall back to RGBA8.
    if (format < 0 || format >= RPF_COUNT) {
        return g_pixelFormatInfo[RPF_RGBA8];
    }
    // The format's number is the row index, so the table's rows must stay in the order of the
    // format enum.
    return g_pixelFormatInfo[format];
}

void zanRHI::Wire() {
    cCtx = &ContextGL();
    cState = &StateGL();
    cShaders = &ShadersGL();
}

void zanRHI::Unwire() {
    cShaders = nullptr;
    cState = nullptr;
    cCtx = nullptr;
}

void zanRHI::Initialize() {
    zan::cLog->Printf("Initializing Rendering Hardware Interface\n");
    // The context goes first because it decides the capabilities, such as real or emulated uniform
    // buffers.
    cCtx->Init();
    cState->Reset();
    cShaders->Init();
}

// Takes things down in the reverse of Initialize's order, context last. Each null check lets it
// run when nothing was wired.
void zanRHI::Shutdown() {
    if (cShaders != nullptr) {
        cShaders->Shutdown();
    }
    if (cState != nullptr) {
        // The state's own buffers and blocks go while the context still exists.
        StateGL().ReleaseGPUObjects();
    }
    if (cCtx != nullptr) {
        cCtx->Shutdown();
    }
}
