// A shader program named once and looked up when the renderer starts: a static zanShader holds
// the program of "progs/<name>.shader" from the shader manager, so that a per-frame pass binds it
// without a name lookup, and the locations of the uniforms the pass sets, found once per link.
// The manager owns the program (and rebuilds it in place on "reloadshaders"); zanShader only
// points at it.
//
//     static const char *const BLUR_UNIFORMS[] = {"uBlurRadius"};
//     static zanShader g_cBlurShader("progs/blur", BLUR_UNIFORMS);
//     if (g_cBlurShader.IsUsable()) {
//         g_cBlurShader->Bind();
//         g_cBlurShader->SetUniformAt(g_cBlurShader.Uniforms()[0], 1.0f);
//     }
//
// Main thread only.
#pragma once

#include "framework/zstring.h"
#include "renderer/renderResource.h"
#include "rhi/rhiShader.h"

#include <cstddef>

class zanShader : public zanRenderResource {
  public:
    // The name is a path without extension under "progs/". Registers at once, so a zanShader
    // built while the renderer runs gets its program there and then.
    explicit zanShader(const char *programName) : zanShader(programName, nullptr, 0) {}
    // With the names of the uniforms the pass sets, in the order Uniforms gives their locations.
    template <size_t N>
    zanShader(const char *programName, const char *const (&uniformNames)[N])
        : zanShader(programName, uniformNames, N) {}
    ~zanShader() override;

    void OnRHIInit() override;
    // The manager frees its programs when the RHI goes; only the pointer is forgotten here.
    void OnRHIRelease() override;

    // Null while the RHI is down.
    zanRHIShader *Get() const { return program; }
    zanRHIShader *operator->() const { return program; }
    const zanStr &GetName() const { return name; }
    // Loaded, linked and built from its own source: a program whose file is missing stands in
    // for the default program, which would draw the pass as a plain textured quad.
    bool IsUsable() const;
    // The locations of the named uniforms in the program; call while the RHI is up.
    const int *Uniforms() { return uniforms.In(program); }

  private:
    zanShader(const char *programName, const char *const *uniformNames, size_t uniformCount);

    zanRHIShader *program = nullptr;
    zanStr name;
    zanUniformLocations uniforms;
};
