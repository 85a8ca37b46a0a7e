// The render hardware interface (RHI): the only way the rest of the engine reaches the GPU. It
// is a set of abstract classes — the context (capabilities, vendor), the render state (every
// setting, allocations, draws), the shader-program manager — reached through three pointers
// that zanRHI::Wire sets once the system layer has made the window and its GL context.
// Callers never name a GL class; OpenGL 3.2 core (source/rhi/opengl) is the one back end,
// whatever r_rhirenderfamily says.
//
//     zanRHI::Wire();                             // after the window, before console and renderer
//     zanRHI::Initialize();
//     if ( zanRHI::cCtx->HasAnisotropicTextures() ) { ... }
//     ...
//     zanRHI::Shutdown();
//     zanRHI::Unwire();
//
// The pointers are null before Wire and after Unwire: the renderer reads a null pointer as "no GL
// context yet".
#pragma once

#include "rhi/rhiContext.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"
#include "rhi/rhiTypes.h"

class zanCvar;

namespace zanRHI {

extern zanRHIContext *cCtx;
extern zanRHIState *cState;
extern zanRHIShaderManager *cShaders;

// The GPU layer's wiring: puts the GL back end's objects behind the three pointers. Start-up runs
// it once the GL context is current, just before Initialize.
void Wire();
// The three pointers back to null; start-up runs it after Shutdown.
void Unwire();
// Prints "Initializing Rendering Hardware Interface" and starts the wired objects: the context's
// Init, the state's Reset, the shader manager's Init. Called once, with the GL context current.
void Initialize();
// Stops the shader manager and the context (whatever is wired); called before the GL context is
// deleted.
void Shutdown();

// The row of a pixel format; any value outside the table gives the RGBA8 row.
const rhiPixelFormatInfo_t &GetPixelFormatInfo(int format);
extern const rhiPixelFormatInfo_t g_pixelFormatInfo[RPF_COUNT];

// The threshold for re-issuing an occlusion query. The scene renderer reads this one cvar too:
// two cvars of one name would let the console and config.cfg change only one of them.
extern zanCvar cvarMaxOcclusionUnit;
// The anisotropic filtering level of 2-D textures; the video menu sets it.
extern zanCvar cvarMaxAnisotropic;
// Saved for the menus' sake; nothing selects a back end by it.
extern zanCvar cvarRHIRenderFamily;
// Read by the GL render state after every swap.
extern zanCvar cvarForcePipelineSync;

} // namespace zanRHI
