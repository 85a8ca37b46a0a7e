/*
 * Reads once, in Init, what the current GL context can do and keeps the answers in a single static
 * object for the renderer to query. Init takes the identity strings and limits first, then the
 * extension list, and derives the capability flags from that list, the context profile and a
 * console variable. The vendor rules look only at the text they are given, so the stored vendor
 * matches none of them until Init has run. The memory query and the extension listing command
 * still go to GL when called, so they need the context current on their thread.
 */
#include "rhi/opengl/contextGL.h"

#include "core/cmd.h"
#include "core/cvar.h"
#include "framework/array.h"
#include "framework/log.h"
#include "math/color.h"
#include "rhi/rhi.h"
#include "system/system.h"
#include "system/window.h"

// Must be defined before the include; without it the header declares only function pointer types
// and the direct gl calls below do not compile.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdio>

// Names the core-profile header leaves out: the compatibility limit and the vendor extensions'
// memory queries, with the values their extensions define.
static constexpr GLenum GL_MAX_TEXTURE_UNITS_COMPAT = 0x84E2;
static constexpr GLenum GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX = 0x9047;
static constexpr GLenum GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX = 0x9048;
static constexpr GLenum GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX = 0x9049;
static constexpr GLenum GL_TEXTURE_FREE_MEMORY_ATI = 0x87FC;

static zanRHIContextGL contextLocal;

// Init may replace this value, so depth buffers have to be created after Init to get a format that
// suits the context.
int zanRHI::g_compatibleDepthComponent = GL_DEPTH24_STENCIL8;

// While this stays at 0, Init ends with uniform buffers off whatever the driver supports.
zanCvar zanRHIContextGL::cvarUseUniformBuffers("r_gl_useUniformBuffers", CVF_BOOL | CVF_CONFIG, "0",
                                               "Enables OpenGL uniform buffers (requires restart)");

zanRHIContextGL &zanRHI::ContextGL() {
    return contextLocal;
}

static void FCmd_listopenglextensions() {
    zanArray<zanStr> extensions;
    zanRHIContextGL::GetExtensions(extensions);
    zan::cLog->CPrintf(zanColor::green, "Supported OpenGL extensions:\n");
    zan::cLog->CPrintf(zanColor::green, "------------------------------------------------------\n");
    for (unsigned i = 0; i < extensions.Length(); i++) {
        zan::cLog->CPrintf(zanColor::cyan, "%s\n", extensions[i].c_str());
    }
}
static zanCommandItem cmd_listopenglextensions("listopenglextensions", FCmd_listopenglextensions);

// ---------------------------------------------------------------------------------------------
// Vendor rules
// ---------------------------------------------------------------------------------------------

static bool EqualsOneOfIgnoringCase(const char *text, const char *const *names, int count) {
    // The compare functions return zero for equal texts, hence the negation. The count is passed
    // by hand and must grow with the table.
    for (int i = 0; i < count; i++) {
        if (!zanStr::Compare(text, names[i])) {
            return true;
        }
    }
    return false;
}

// A substring test, because drivers append to the name: "ATI Technologies Inc." matches. A null
// text is treated as empty and gives false.
bool zanRHIContextGL::VendorIsAMD(const char *vendorText) {
    return zanStr::Contains(vendorText != nullptr ? vendorText : "", "ATI Technologies");
}

bool zanRHIContextGL::VendorIsNVidia(const char *vendorText) {
    return !zanStr::Compare(vendorText, "NVIDIA Corporation");
}

bool zanRHIContextGL::VendorIsIntel(const char *vendorText) {
    static const char *const intelVendors[] = {"INTEL", "Parallels and Intel Inc.",
                                               "Intel Open Source Technology Center", "Intel Inc.",
                                               "Intel Corporation"};
    // The table is still needed beside the substring test below: "INTEL" does not contain "Intel",
    // as that test respects case.
    if (EqualsOneOfIgnoringCase(vendorText, intelVendors, 5)) {
        return true;
    }
    return zanStr::Contains(vendorText != nullptr ? vendorText : "", "Intel");
}

bool zanRHIContextGL::VendorIsMesa(const char *vendorText) {
    static const char *const mesaVendors[] = {"Mesa Project", "Mesa project: www.mesa3d.org"};
    // Catches other capitalisations such as "mesa project", which the case-sensitive search below
    // would miss.
    if (EqualsOneOfIgnoringCase(vendorText, mesaVendors, 2)) {
        return true;
    }
    return zanStr::Contains(vendorText != nullptr ? vendorText : "", "Mesa");
}

bool zanRHIContextGL::VendorIsNouveau(const char *vendorText) {
    static const char *const nouveauVendors[] = {"nouveau", "VMware, Inc."};
    // Whole texts only, with no substring fallback: "nouveau" matches, "nouveau 1.0" does not.
    return EqualsOneOfIgnoringCase(vendorText, nouveauVendors, 2);
}

// ---------------------------------------------------------------------------------------------
// Extensions
// ---------------------------------------------------------------------------------------------

void zanRHIContextGL::GetExtensions(zanArray<zanStr> &out) {
    // A context older than GL 3 refuses the query and leaves the count as it was.
    GLint count = -1;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    // The starting value of -1 tells a refused query from an empty list: a count of 0 returns with
    // nothing added and does not fall through to the old string.
    if (count >= 0) {
        for (GLint i = 0; i < count; i++) {
            const GLubyte *name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
            if (name != nullptr && name[0] != '\0') {
                out.Push(zanStr(reinterpret_cast<const char *>(name)));
            }
        }
        return;
    }
    const GLubyte *all = glGetString(GL_EXTENSIONS);
    if (all == nullptr) {
        return;
    }
    zanArray<zanStr> pieces;
    zanStr::Split(reinterpret_cast<const char *>(all), pieces, ' ');
    for (unsigned i = 0; i < pieces.Length(); i++) {
        // Blanks at the end of the string or in a row can yield empty pieces, which must not be
        // listed as names.
        if (pieces[i].Length() > 0) {
            out.Push(pieces[i]);
        }
    }
}

bool zanRHIContextGL::HasExtension(const zanArray<zanStr> &extensions, const char *name) {
    for (unsigned i = 0; i < extensions.Length(); i++) {
        if (!zanStr::CompareCase(extensions[i].c_str(), name)) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------------

static const char *GLText(GLenum name) {
    // GL returns null for a query that fails; the empty string lets callers build a zanStr or
    // print the result without a check.
    const GLubyte *text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char *>(text) : "";
}

// GL leaves the variable untouched when it refuses a name, so an unsupported limit reads as 0
// instead of garbage.
static int GLInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

void zanRHIContextGL::Init() {
    vendor = GLText(GL_VENDOR);
    renderer = GLText(GL_RENDERER);
    version = GLText(GL_VERSION);

    int major = 0;
    int minor = 0;
    // A version that does not parse counts as GL 3 or later.
    const bool legacy = sscanf(version.c_str(), "%d.%d", &major, &minor) == 2 && major <= 2;
    // "2.1 Mesa" parses as 2 and 1 and is legacy; "4.6.0" parses as 4 and 6 and is not.
    if (legacy) {
        zanRHI::g_compatibleDepthComponent = GL_DEPTH_COMPONENT;
    }

    maxTextureSize = GLInteger(GL_MAX_TEXTURE_SIZE);
    // Reads 0 where a core profile refuses this limit, so 0 here does not mean that texturing is
    // unavailable.
    maxTextureUnits = GLInteger(GL_MAX_TEXTURE_UNITS_COMPAT);
    maxColorAttachments = GLInteger(GL_MAX_COLOR_ATTACHMENTS);

    zan::cLog->Printf("GL_VENDOR: %s\n", vendor.c_str());
    zan::cLog->Printf("GL_RENDERER: %s\n", renderer.c_str());
    zan::cLog->Printf("GL_VERSION: %s\n", version.c_str());
    zan::cLog->Printf("GL_MAX_TEXTURE_SIZE: %i\n", maxTextureSize);
    zan::cLog->Printf("GL_MAX_TEXTURE_UNITS_ARB: %i\n", maxTextureUnits);
    zan::cLog->Printf("GL_MAX_COLOR_ATTACHMENTS: %i\n", maxColorAttachments);
    zan::cLog->Printf("GL_MAX_UNIFORM_BUFFER_BINDINGS: %i\n", GLInteger(GL_MAX_UNIFORM_BUFFER_BINDINGS));
    zan::cLog->Printf("GL_MAX_UNIFORM_BLOCK_SIZE: %i\n", GLInteger(GL_MAX_UNIFORM_BLOCK_SIZE));
    zan::cLog->Printf("GL_MAX_VERTEX_UNIFORM_BLOCKS: %i\n", GLInteger(GL_MAX_VERTEX_UNIFORM_BLOCKS));
    zan::cLog->Printf("GL_MAX_FRAGMENT_UNIFORM_BLOCKS: %i\n", GLInteger(GL_MAX_FRAGMENT_UNIFORM_BLOCKS));
    zan::cLog->Printf("GL_MAX_GEOMETRY_UNIFORM_BLOCKS: %i\n", GLInteger(GL_MAX_GEOMETRY_UNIFORM_BLOCKS));
    zan::cLog->Printf("GL_MAX_SAMPLES: %i\n", GLInteger(GL_MAX_SAMPLES));
    zan::cLog->Printf("GL_MAX_TEXTURE_BUFFER_SIZE: %i\n", GLInteger(GL_MAX_TEXTURE_BUFFER_SIZE));
    zan::cLog->Printf("GL_MAX_ARRAY_TEXTURE_LAYERS: %i\n", GLInteger(GL_MAX_ARRAY_TEXTURE_LAYERS));
    // A core profile may refuse the compatibility limit with GL_INVALID_ENUM; left pending, that
    // error would be blamed on whichever later call checks for errors first.
    while (glGetError() != GL_NO_ERROR) {
    }

    zanArray<zanStr> extensions;
    GetExtensions(extensions);

    // A core profile rejects draws while no vertex array object is bound. The name is not kept, so
    // code that binds another one cannot get back to this one through this class.
    if (!legacy || HasExtension(extensions, "GL_ARB_vertex_array_object")) {
        GLuint vertexArray = 0;
        glGenVertexArrays(1, &vertexArray);
        if (vertexArray != 0) {
            glBindVertexArray(vertexArray);
        }
    }

    occlusionQueries = HasExtension(extensions, "GL_ARB_occlusion_query") ||
                       HasExtension(extensions, "GL_ARB_occlusion_query2");
    timerQueries =
        HasExtension(extensions, "GL_ARB_timer_query") || HasExtension(extensions, "GL_EXT_timer_query");
    bufferStorage = HasExtension(extensions, "GL_ARB_buffer_storage");
    nvidiaMemoryInfo = HasExtension(extensions, "GL_NVX_gpu_memory_info");
    atiMemoryInfo = HasExtension(extensions, "GL_ATI_meminfo");

    anisotropicTextures = HasExtension(extensions, "GL_EXT_texture_filter_anisotropic");
    maxAnisotropy = 0.0f;
    // Asked only with the extension present; otherwise the maximum stays at 0.
    if (anisotropicTextures) {
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAnisotropy);
    }

    uniformBuffers = true;
    // A compatibility context has to list the extension, while any other keeps the initial true,
    // since uniform buffers are core from GL 3.1 on.
    if (GLInteger(GL_CONTEXT_PROFILE_MASK) & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) {
        uniformBuffers = HasExtension(extensions, "GL_ARB_uniform_buffer_object");
    }
    // Without a saved config the variable itself is set to 0 on GPUs other than NVIDIA's, so the
    // setting and the flag agree. This relies on the vendor text read at the top of Init.
    if (!zan::cSystem->UserConfigExists("config.cfg") && !IsNVidia()) {
        cvarUseUniformBuffers.Set(0);
        uniformBuffers = false;
    }
    // The variable can only take the feature away: set to 1 on a compatibility context without the
    // extension, the flag remains false.
    if (!cvarUseUniformBuffers.GetBool()) {
        uniformBuffers = false;
    }

    blitFramebuffer = true;

    zan::cLog->Printf("GL_ARB_timer_query = %i\n", timerQueries ? 1 : 0);
    // Prints the final decision, not the driver's support: with the variable at 0 this shows 0
    // even if the extension is listed.
    zan::cLog->Printf("GL_ARB_uniform_buffer_object = %i\n", uniformBuffers ? 1 : 0);
    zan::cLog->Printf("GL_ARB_occlusion_query = %i\n", occlusionQueries ? 1 : 0);
    zan::cLog->Printf("GL_NVX_gpu_memory_info = %i\n", nvidiaMemoryInfo ? 1 : 0);
    zan::cLog->Printf("GL_ATI_meminfo = %i\n", atiMemoryInfo ? 1 : 0);

    // Called after the vendor text, limits and flags are filled in, so that whatever it asks this
    // object gets final answers.
    DetermineAppropriateConfigs();

    zan::cLog->Printf("OpenGL Initialized\n");

    zanStr title(zan::cWindow->GetWindowTitle());
    title += " (OpenGL)";
    zan::cWindow->SetWindowTitle(title.c_str());

    initialized = true;
}

void zanRHIContextGL::GetGPUInfo(rhiGPUInfo_t &info) const {
    info.dedicated = 0;
    info.total = 0;
    info.available = 0;
    const auto bytes = [](GLint kilobytes) -> uint64_t {
        // Widened before multiplying, because byte counts outgrow 32 bits: 8388608 KB becomes
        // 8589934592 bytes. Zero or negative readings become 0.
        return kilobytes > 0 ? static_cast<uint64_t>(kilobytes) * 1024u : 0u;
    };
    if (nvidiaMemoryInfo) {
        info.dedicated = bytes(GLInteger(GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX));
        info.total = bytes(GLInteger(GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX));
        info.available = bytes(GLInteger(GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX));
    } else if (atiMemoryInfo) {
        // The driver writes four integers for this query, so the array must keep that size even
        // though only the first, the total free memory of the pool, is used. Dedicated and total
        // stay 0 on this path.
        GLint free[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, free);
        info.available = bytes(free[0]);
    }
}
