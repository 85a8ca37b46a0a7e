// The OpenGL context behind zanRHI::cCtx. At start-up it reads the GL identity strings and
// limits and prints them, creates the one vertex array object a core profile needs (bound for
// the life of the process), probes the optional extensions, decides whether uniform blocks live
// in real uniform buffers or are emulated, runs the GPU preset on a first run and appends
// " (OpenGL)" to the window title. Afterwards it only answers questions.
//
// The system layer has made the GL context current before zanRHI::Initialize runs Init.
//
// GL entry points: the GL back end calls the functions declared by <GL/glcorearb.h> with
// GL_GLEXT_PROTOTYPES, linked from the system's libglvnd. Its libOpenGL exports every core
// entry point and dispatches each call to the context current on the thread, so there is no
// loader table to fill or to get out of step with the context.
//
// Extensions are listed with glGetStringi: a core context has no GL_EXTENSIONS string.
#pragma once

#include "framework/zstring.h"
#include "rhi/rhiContext.h"

template <class T> class zanArray;
class zanCvar;

class zanRHIContextGL : public zanRHIContext {
  public:
    void Init() override;
    void Shutdown() override {}
    bool HasOcclusionQueries() override { return occlusionQueries; }
    bool HasBlitFramebuffer() override { return blitFramebuffer; }
    bool HasAnisotropicTextures() override { return anisotropicTextures; }
    bool HasUniformBuffers() override { return uniformBuffers; }
    bool ReversedDC() override { return true; }
    bool IsAMD() const override { return VendorIsAMD(vendor.c_str()); }
    bool IsNVidia() const override { return VendorIsNVidia(vendor.c_str()); }
    bool IsIntel() const override { return VendorIsIntel(vendor.c_str()); }
    void SetWindowed(bool windowed) override { (void)windowed; }
    bool IsMesa() const override { return VendorIsMesa(vendor.c_str()); }
    bool IsNouveau() const override { return VendorIsNouveau(vendor.c_str()); }
    // From the NVIDIA memory extension, else the ATI one, else zeros; the drivers count in KB.
    void GetGPUInfo(rhiGPUInfo_t &info) const override;

    // The GL timer queries read this; it has no place in the abstract interface.
    bool HasTimerQueries() const { return timerQueries; }
    // GL_ARB_buffer_storage: the immediate draws' stream may be a persistently mapped ring.
    bool HasBufferStorage() const { return bufferStorage; }

    const zanStr &GetRenderer() const { return renderer; }
    const zanStr &GetVersion() const { return version; }
    int GetMaxTextureSize() const override { return maxTextureSize; }
    int GetMaxColorAttachments() const { return maxColorAttachments; }
    float GetMaxAnisotropy() const { return maxAnisotropy; }

    // The vendor rules, on a GL_VENDOR text. AMD: contains "ATI Technologies". NVIDIA: equals
    // "NVIDIA Corporation" ignoring case. Intel: equals one of Intel's vendor texts ignoring
    // case, or contains "Intel". Mesa: equals "Mesa Project" or the Mesa project's text with
    // its web address ignoring case, or contains "Mesa". Nouveau: equals "nouveau" or
    // "VMware, Inc." ignoring case. "Contains" is case-sensitive.
    static bool VendorIsAMD(const char *vendorText);
    static bool VendorIsNVidia(const char *vendorText);
    static bool VendorIsIntel(const char *vendorText);
    static bool VendorIsMesa(const char *vendorText);
    static bool VendorIsNouveau(const char *vendorText);

    // Appends the names of the current context's extensions. A context without an indexed list
    // (GL 2) gives its GL_EXTENSIONS string split at blanks; a null name counts as none.
    static void GetExtensions(zanArray<zanStr> &out);
    // True when one entry equals the name exactly (case-sensitive, whole entry).
    static bool HasExtension(const zanArray<zanStr> &extensions, const char *name);

    // "r_gl_useUniformBuffers": read once by Init; a change needs a restart.
    static zanCvar cvarUseUniformBuffers;

  private:
    int maxTextureUnits = 0;
    int maxTextureSize = 0;
    int maxColorAttachments = 0;
    float maxAnisotropy = 0.0f;
    zanStr vendor;
    zanStr renderer;
    zanStr version;
    bool occlusionQueries = false;
    bool blitFramebuffer = false;
    bool anisotropicTextures = false;
    bool uniformBuffers = false;
    bool timerQueries = false;
    bool bufferStorage = false;
    bool nvidiaMemoryInfo = false;
    bool atiMemoryInfo = false;
};

namespace zanRHI {
// The GL context object, which zanRHI::Wire puts behind zanRHI::cCtx.
zanRHIContextGL &ContextGL();
// The GL internal format of every depth or depth-stencil render buffer of a render target:
// GL_DEPTH24_STENCIL8, or GL_DEPTH_COMPONENT on a GL 2 context.
extern int g_compatibleDepthComponent;
} // namespace zanRHI
