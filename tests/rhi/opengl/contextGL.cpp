/*
 * Checks the GL context object against GL itself, in two groups. The first group needs no window
 * and tests the fixed rules: matching vendor texts, looking up extension names, and the answers a
 * context gives before Init. The second group runs on the window fixture, calls Init, and compares
 * the printed lines, capabilities, window title and settings with direct GL queries. Init also
 * depends on outside state that these tests arrange beforehand: whether config.cfg exists, the
 * uniform buffer setting and the GPU preset files. That state must be in place before Init is
 * called, and GL is queried only afterwards.
 */
#include "rhi/opengl/contextGL.h"

#include "core/cmd.h"
#include "framework/array.h"
#include "math/color.h"
#include "rhi/rhi.h"
#include "support/glTestWindow.h"
#include "support/printCapture.h"
#include "support/text.h"

// glcorearb.h declares functions such as glGetStringi only when this is defined, so it has to come
// before the include. Without it the header offers just the function pointer types.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The extension names straight from GL's indexed list.
std::vector<std::string> IndexedExtensions() {
    // A core profile rejects glGetString(GL_EXTENSIONS), so the names are fetched one index at a
    // time. The count starts at 0, so a query that writes nothing yields an empty list. Call this
    // only with a current GL context.
    std::vector<std::string> names;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; i++) {
        names.emplace_back(
            reinterpret_cast<const char *>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i))));
    }
    return names;
}

// Compares whole names and respects case, so GL_ARB_occlusion_query does not match an entry
// GL_ARB_occlusion_query2. The capability test has to ask for both names for that reason.
bool Listed(const std::vector<std::string> &names, const char *name) {
    for (const std::string &each : names) {
        if (each == name) {
            return true;
        }
    }
    return false;
}

using zanTest::Lines;

// A preset file that contains "test_presetrun high" leaves "high" here when it is executed. The
// value "none" therefore means that no preset written by the test has run.
zanCvar cvarPresetRun("test_presetrun", CVF_STRING, "none", "Which GPU preset the test saw run");

} // namespace

// The rows pin down where each match is loose and where it is strict. NVIDIA must be the whole
// text in either case, so a "(beta)" suffix fails. Capitalised "Intel" counts anywhere in the
// text, but "vendor intel graphics" does not. Mesa has to stand at the start, and the VMware text
// counts as nouveau.
TEST(ContextGLRules, VendorTexts) {
    struct Case {
        const char *vendor;
        bool amd, nvidia, intel, mesa, nouveau;
    };
    // No row sets more than one flag, so a text claimed by two vendors at once fails. The empty
    // and null texts must be accepted and belong to nobody.
    const Case cases[] = {
        {"ATI Technologies Inc.", true, false, false, false, false},
        // Naming AMD is not enough: the test looks for the ATI text only.
        {"AMD", false, false, false, false, false},
        {"ati technologies inc.", false, false, false, false, false},
        {"NVIDIA Corporation", false, true, false, false, false},
        {"NVIDIA CORPORATION", false, true, false, false, false},
        {"NVIDIA Corporation (beta)", false, false, false, false, false},
        {"Intel", false, false, true, false, false},
        {"intel", false, false, true, false, false},
        {"INTEL", false, false, true, false, false},
        {"Intel Open Source Technology Center", false, false, true, false, false},
        {"parallels and intel inc.", false, false, true, false, false},
        {"Vendor Intel Graphics", false, false, true, false, false},
        {"vendor intel graphics", false, false, false, false, false},
        {"Mesa/X.org", false, false, false, true, false},
        {"mesa project", false, false, false, true, false},
        {"Mesa project: www.mesa3d.org", false, false, false, true, false},
        {"the mesa drivers", false, false, false, false, false},
        {"nouveau", false, false, false, false, true},
        {"NOUVEAU", false, false, false, false, true},
        {"VMware, Inc.", false, false, false, false, true},
        {"", false, false, false, false, false},
        {nullptr, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        // The null row needs a printable label of its own for failure messages.
        const char *label = c.vendor != nullptr ? c.vendor : "(null)";
        EXPECT_EQ(c.amd, zanRHIContextGL::VendorIsAMD(c.vendor)) << label;
        EXPECT_EQ(c.nvidia, zanRHIContextGL::VendorIsNVidia(c.vendor)) << label;
        EXPECT_EQ(c.intel, zanRHIContextGL::VendorIsIntel(c.vendor)) << label;
        EXPECT_EQ(c.mesa, zanRHIContextGL::VendorIsMesa(c.vendor)) << label;
        EXPECT_EQ(c.nouveau, zanRHIContextGL::VendorIsNouveau(c.vendor)) << label;
    }
}

// The names that must be absent are near misses. GL_ARB_occlusion_query is a prefix of a listed
// entry, GL_ARB_timer is a shorter piece of another, and a plain substring search would find the
// empty name everywhere.
TEST(ContextGLRules, AnExtensionIsPresentOnlyAsAWholeEntry) {
    zanArray<zanStr> extensions;
    extensions.Push(zanStr("GL_ARB_timer_query"));
    extensions.Push(zanStr("GL_ARB_occlusion_query2"));
    struct Case {
        const char *name;
        bool present;
    };
    const Case cases[] = {
        {"GL_ARB_timer_query", true},  {"GL_ARB_occlusion_query2", true}, {"GL_ARB_occlusion_query", false},
        {"gl_arb_timer_query", false}, {"GL_ARB_timer", false},           {"", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.present, zanRHIContextGL::HasExtension(extensions, c.name)) << c.name;
    }
    EXPECT_FALSE(zanRHIContextGL::HasExtension(zanArray<zanStr>(), "GL_ARB_timer_query"));
}

// Uses plain TEST, without the window fixture, so constructing a context and asking it questions
// must work before any Init.
TEST(ContextGLRules, WithoutInitEverythingIsOff) {
    zanRHIContextGL context;
    EXPECT_FALSE(context.IsInitialized());
    EXPECT_FALSE(context.HasOcclusionQueries());
    EXPECT_FALSE(context.HasBlitFramebuffer());
    EXPECT_FALSE(context.HasUniformBuffers());
    EXPECT_FALSE(context.HasTimerQueries());
    // Reversed DC is the exception to the test's name: it is true before Init and, as the
    // capability test shows, after it too.
    EXPECT_TRUE(context.ReversedDC());
    EXPECT_FALSE(context.IsMesa());
}

using ContextGL = zanRHIWindowTest;

TEST_F(ContextGL, InitPrintsTheIdentityAndLimitsInOrder) {
    // The capture has to exist before Init runs, or the lines printed there would be missed.
    PrintCapture printed;
    zanRHIContextGL context;
    context.Init();

    const std::vector<std::string> lines = Lines(printed.Text());
    const char *const expected[] = {
        "GL_VENDOR: ",
        "GL_RENDERER: ",
        "GL_VERSION: ",
        "GL_MAX_TEXTURE_SIZE: ",
        "GL_MAX_TEXTURE_UNITS_ARB: ",
        "GL_MAX_COLOR_ATTACHMENTS: ",
        "GL_MAX_UNIFORM_BUFFER_BINDINGS: ",
        "GL_MAX_UNIFORM_BLOCK_SIZE: ",
        "GL_MAX_VERTEX_UNIFORM_BLOCKS: ",
        "GL_MAX_FRAGMENT_UNIFORM_BLOCKS: ",
        "GL_MAX_GEOMETRY_UNIFORM_BLOCKS: ",
        "GL_MAX_SAMPLES: ",
        "GL_MAX_TEXTURE_BUFFER_SIZE: ",
        "GL_MAX_ARRAY_TEXTURE_LAYERS: ",
        "GL_ARB_timer_query = ",
        "GL_ARB_uniform_buffer_object = ",
        "GL_ARB_occlusion_query = ",
        "GL_NVX_gpu_memory_info = ",
        "GL_ATI_meminfo = ",
    };
    // The first run executes the preset for this vendor from the mounted game.qar, then ends.
    size_t line = 0;
    // rfind with position 0 can only match at the very start, so it returns 0 exactly when the
    // line begins with the prefix. The ASSERT stops the test before it indexes past the last
    // printed line.
    for (const char *prefix : expected) {
        ASSERT_LT(line, lines.size()) << prefix;
        EXPECT_EQ(0u, lines[line].rfind(prefix, 0)) << lines[line] << " is not " << prefix;
        line++;
    }
    ASSERT_LT(line, lines.size());
    EXPECT_EQ("OpenGL Initialized", lines[line]);
    EXPECT_EQ(line + 1, lines.size());

    // The indices follow the order of the prefixes above: 0 is the vendor, 2 the version and 3 the
    // texture size. Adding or moving a printed line means changing them as well.
    EXPECT_EQ(std::string("GL_VENDOR: ") + reinterpret_cast<const char *>(glGetString(GL_VENDOR)), lines[0]);
    EXPECT_EQ(std::string("GL_VERSION: ") + reinterpret_cast<const char *>(glGetString(GL_VERSION)),
              lines[2]);
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    EXPECT_EQ(maxTextureSize, context.GetMaxTextureSize());
    EXPECT_EQ("GL_MAX_TEXTURE_SIZE: " + std::to_string(maxTextureSize), lines[3]);
    EXPECT_GT(context.GetMaxColorAttachments(), 0);
    EXPECT_STREQ(reinterpret_cast<const char *>(glGetString(GL_RENDERER)), context.GetRenderer().c_str());
}

TEST_F(ContextGL, CapabilitiesComeFromTheIndexedExtensionList) {
    zanRHIContextGL context;
    context.Init();

    const std::vector<std::string> indexed = IndexedExtensions();
    // An empty list would let the comparisons below pass without testing anything.
    ASSERT_FALSE(indexed.empty());
    zanArray<zanStr> listed;
    zanRHIContextGL::GetExtensions(listed);
    // The lengths must agree before the loop, because it indexes both lists with the same i.
    ASSERT_EQ(indexed.size(), listed.Length());
    for (unsigned i = 0; i < listed.Length(); i++) {
        EXPECT_EQ(indexed[i], listed[i].c_str()) << i;
    }

    // Either name is enough for a capability. A driver that lists only GL_ARB_occlusion_query2
    // still has occlusion queries.
    EXPECT_EQ(Listed(indexed, "GL_ARB_occlusion_query") || Listed(indexed, "GL_ARB_occlusion_query2"),
              context.HasOcclusionQueries());
    EXPECT_EQ(Listed(indexed, "GL_ARB_timer_query") || Listed(indexed, "GL_EXT_timer_query"),
              context.HasTimerQueries());
    EXPECT_EQ(Listed(indexed, "GL_EXT_texture_filter_anisotropic"), context.HasAnisotropicTextures());
    if (context.HasAnisotropicTextures()) {
        EXPECT_GE(context.GetMaxAnisotropy(), 1.0f);
    } else {
        // Without the extension the limit is 0, not 1, so callers can tell an absent feature from
        // the smallest real value.
        EXPECT_EQ(0.0f, context.GetMaxAnisotropy());
    }
    if (context.IsMesa()) {
        // Mesa lists occlusion queries in its core profile; the extension string it does not
        // have must not turn them off.
        EXPECT_TRUE(context.HasOcclusionQueries());
    }
    EXPECT_TRUE(context.HasBlitFramebuffer());
    EXPECT_TRUE(context.ReversedDC());
    EXPECT_TRUE(context.IsInitialized());

    // The sevens are markers: reading 0 afterwards proves that GetGPUInfo wrote the fields and did
    // not just leave them alone. With either memory extension present the real figures vary by
    // machine, so they are not checked.
    zanRHIContext::rhiGPUInfo_t memory = {7, 7, 7};
    context.GetGPUInfo(memory);
    if (!Listed(indexed, "GL_NVX_gpu_memory_info") && !Listed(indexed, "GL_ATI_meminfo")) {
        EXPECT_EQ(0u, memory.dedicated);
        EXPECT_EQ(0u, memory.total);
        EXPECT_EQ(0u, memory.available);
    }

    // The vertex array object a core profile needs is bound, and nothing left a GL error.
    GLint vertexArray = 0;
    // Starting from 0, the name of no vertex array, makes a query that writes nothing fail the
    // next check.
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    EXPECT_NE(0, vertexArray);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    EXPECT_EQ(GL_DEPTH24_STENCIL8, zanRHI::g_compatibleDepthComponent);
}

TEST_F(ContextGL, WindowTitleGainsTheBackEndName) {
    zanRHIContextGL context;
    context.Init();
    EXPECT_EQ(std::string(zanWindowSDL::BaseTitle()) + " (OpenGL)", window.GetWindowTitle());
}

TEST_F(ContextGL, UniformBuffersFollowTheFirstRunRuleAndTheSetting) {
    struct Case {
        bool configExists;
        const char *settingBefore;
        const char *settingAfter;
        bool uniformBuffers;
    };
    // On a core profile the extension does not matter; a first run turns the setting off
    // everywhere but on NVIDIA.
    const Case cases[] = {
        {true, "1", "1", true},
        {true, "0", "0", false},
        {false, "0", "0", false},
        {false, "1", "0", false},
    };
    for (const Case &c : cases) {
        // Only the existence of config.cfg matters, so an empty file is enough to mark a later
        // run. When the file is already gone, the failed remove is harmless and its result is
        // ignored.
        if (c.configExists) {
            base.Write("config.cfg", "");
        } else {
            std::remove((base / "config.cfg").c_str());
        }
        // The setting is assigned before Init because Init may rewrite it. In the last row there
        // is no config file, so "1" must come out as "0" and uniform buffers stay off.
        zanRHIContextGL::cvarUseUniformBuffers.Set(c.settingBefore);
        zanRHIContextGL context;
        context.Init();
        // The vendor is known only after Init, so the check sits inside the loop. The skip returns
        // from the whole test, not just from this row.
        if (context.IsNVidia()) {
            GTEST_SKIP() << "the first-run rule keeps the setting on NVIDIA";
        }
        EXPECT_STREQ(c.settingAfter, zanRHIContextGL::cvarUseUniformBuffers.GetValue())
            << c.configExists << " " << c.settingBefore;
        EXPECT_EQ(c.uniformBuffers, context.HasUniformBuffers()) << c.configExists << " " << c.settingBefore;
    }
}

// Each file writes a different word, so the final value shows which preset ran. All three must be
// in place before Init looks for one.
TEST_F(ContextGL, FirstRunRunsTheVendorsPresetOnly) {
    base.Write("gpu_high.cfg", "test_presetrun high\n");
    base.Write("gpu_low.cfg", "test_presetrun low\n");
    base.Write("gpu_safemode.cfg", "test_presetrun safemode\n");
    zanRHIContextGL context;
    context.Init();
    const char *expected = "safemode";
    if (context.IsNVidia() || context.IsAMD()) {
        expected = "high";
    } else if (context.IsIntel()) {
        expected = "low";
    }
    EXPECT_STREQ(expected, cvarPresetRun.GetValue());

    // Resetting to "none" makes a second preset run visible. With config.cfg now present, the new
    // context must leave the value alone.
    cvarPresetRun.Set("none");
    base.Write("config.cfg", "");
    zanRHIContextGL again;
    again.Init();
    EXPECT_STREQ("none", cvarPresetRun.GetValue());
}

TEST_F(ContextGL, ListOpenGLExtensionsPrintsTheIndexedList) {
    zanRHI::Wire();
    zanRHI::Initialize();
    const std::vector<std::string> indexed = IndexedExtensions();
    // Capturing starts after Initialize, so its startup output does not shift the indices below.
    PrintCapture printed;
    zan::cCommands->Execute("listopenglextensions");

    const std::vector<PrintCapture::printed_s> &texts = printed.Texts();
    // The heading and the dashed rule add two texts, so three extensions would give five.
    // Extension i is therefore found at i + 2.
    ASSERT_EQ(indexed.size() + 2, texts.size());
    EXPECT_TRUE(PrintCapture::SameColor(zanColor::green, texts[0].color));
    EXPECT_EQ("Supported OpenGL extensions:\n", texts[0].text);
    EXPECT_TRUE(PrintCapture::SameColor(zanColor::green, texts[1].color));
    EXPECT_EQ(std::string(54, '-') + "\n", texts[1].text);
    for (size_t i = 0; i < indexed.size(); i++) {
        EXPECT_TRUE(PrintCapture::SameColor(zanColor::cyan, texts[i + 2].color)) << indexed[i];
        EXPECT_EQ(indexed[i] + "\n", texts[i + 2].text);
    }
}
