// The renderer's life cycle: zanRender::Init gives every registered render resource its GPU
// objects and starts the renderer's managers, once the window, zanRHI::Initialize and the
// console are up; zanRender::Shutdown frees those GPU objects again at exit, before the RHI
// and the GL context go. Each frame the session calls ApplyDisplayBrightness (after the
// console is drawn) and PostFrame (before the swap).
//
//     zanRHI::Initialize();
//     ...console...
//     zanRender::Init();
//     ...frames...
//     zanRender::Shutdown();
//     zanRHI::Shutdown();
//
// Main thread only.
#pragma once

class zanCvar;

namespace zanRender {

// The built-in textures first (so every later texture load has its fallback), then every
// other registered resource, newest registration first, then the default shaders and the
// managers.
void Init();
// Prints "Shutting down renderer", frees the GPU objects of every resource and shuts the
// managers down. Fonts survive it, as they survive a restart; the process's shutdown destroys
// them with zanFont::FreeAll.
void Shutdown();
// Prints "Restarting renderer" and re-creates every resource's GPU objects. Nothing calls it.
void Restart();
// End of frame: the render-target cache ages, then the statistics rows.
void PostFrame();
// Brightens the finished frame by r_brightness (0 to 2; 1 doubles every colour) and gives
// every pixel alpha 0.
void ApplyDisplayBrightness();

// "r_brightness": float, saved, "0.0", 0 to 2; the brightness menu sets it.
extern zanCvar g_cvarBrightness;

} // namespace zanRender
