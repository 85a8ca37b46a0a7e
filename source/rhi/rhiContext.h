// The GPU context as the rest of the engine sees it: what the GPU can do (occlusion queries,
// frame-buffer blits, anisotropic filtering, real uniform buffers), who made it, and how much
// video memory it reports. Reached through zanRHI::cCtx once zanRHI::Initialize has run; the
// GL back end's zanRHIContextGL is the one implementation.
//
//     if ( zanRHI::cCtx->HasOcclusionQueries() ) { ... }
//
// The answers are fixed by Init and never change for the life of the process.
#pragma once

#include <cstdint>

class zanRHIContext {
  public:
    // Video memory in bytes; 0 where the driver tells nothing.
    struct rhiGPUInfo_t {
        uint64_t dedicated;
        uint64_t total;
        uint64_t available;
    };

    // Queries the GPU, prints its identity and limits, decides the capabilities, runs
    // DetermineAppropriateConfigs and marks the context initialised.
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual bool HasOcclusionQueries() { return false; }
    virtual bool HasBlitFramebuffer() { return false; }
    virtual bool HasAnisotropicTextures() { return false; }
    // True when uniform blocks live in real GPU uniform buffers, false when they are emulated.
    virtual bool HasUniformBuffers() { return false; }
    // True when textures filled from render targets have their origin at the bottom, so
    // screen quads flip the vertical texture coordinate.
    virtual bool ReversedDC() { return false; }
    virtual bool IsAMD() const { return false; }
    virtual bool IsNVidia() const { return false; }
    virtual bool IsIntel() const { return false; }
    // Whether the window is windowed; the input layer tells it when focus changes in full screen.
    virtual void SetWindowed(bool windowed) { (void)windowed; }
    virtual bool IsMesa() const { return false; }
    virtual bool IsNouveau() const { return false; }
    // The largest side of a 2-D texture; 0 where it is not known.
    virtual int GetMaxTextureSize() const { return 0; }
    virtual void GetGPUInfo(rhiGPUInfo_t &info) const {
        info.dedicated = 0;
        info.total = 0;
        info.available = 0;
    }

    virtual ~zanRHIContext() = default;

    // On a first run (no config.cfg yet) runs the GPU preset for the vendor as console
    // commands: "gpu_high.cfg" for NVIDIA and AMD, "gpu_low.cfg" for Intel, else
    // "gpu_safemode.cfg". A missing preset only warns.
    void DetermineAppropriateConfigs();

    // False until Init has finished; render resources made before then wait for it.
    bool IsInitialized() const { return initialized; }

  protected:
    bool initialized = false;
};
