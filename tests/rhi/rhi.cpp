/*
 * Checks the static side of the rendering interface: its pixel format table, its settings and the
 * life of its global pointers. The first three tests need no window and look at tables, registered
 * cvars and pointers that are null before start-up. The window tests bring the interface up with
 * Wire and then Initialize, and one of them takes it down with Shutdown and then Unwire. The
 * pointers are shared static state, so a test that left them set would disturb the one that
 * expects null.
 */
#include "rhi/rhi.h"

#include "core/cvar.h"
#include "framework/zstring.h"
#include "rhi/opengl/textureGL.h"
#include "support/glTestWindow.h"
#include "support/printCapture.h"

#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

// Texture uploads step through the caller's data and pixel buffers are sized by a format's
// bytes per pixel: it must be the size GL gives one pixel of the client format and type the
// format uploads with. (Depth is neither uploaded nor read back through the table.)
TEST(RHI, BytesPerPixelIsWhatGLTransfersAndOutOfRangeFormatsAreRGBA8) {
    // Components in one pixel of a client format. A format not listed fails the test and counts as
    // 0, so a new table row cannot slip through unchecked.
    const auto channels = [](uint32_t clientFormat) {
        switch (clientFormat) {
        case GL_RED:
            return 1;
        case GL_RG:
            return 2;
        case GL_RGB:
            return 3;
        case GL_RGBA:
            return 4;
        }
        ADD_FAILURE() << "client format 0x" << std::hex << clientFormat;
        return 0;
    };
    // Bytes in one component, with the same rule for types not listed.
    const auto typeSize = [](uint32_t componentType) {
        switch (componentType) {
        case GL_UNSIGNED_BYTE:
            return 1;
        case GL_HALF_FLOAT:
            return 2;
        case GL_FLOAT:
            return 4;
        }
        ADD_FAILURE() << "component type 0x" << std::hex << componentType;
        return 0;
    };
    for (int format = 0; format < RPF_COUNT; format++) {
        if (format == RPF_DEPTH) {
            continue;
        }
        const zanRHI::glPixelFormat_t &gl = zanRHI::TranslatePixelFormat(format);
        // For example, GL_RGBA with GL_HALF_FLOAT is 4 channels of 2 bytes, so the table has to
        // say 8.
        EXPECT_EQ(channels(gl.clientFormat) * typeSize(gl.componentType),
                  zanRHI::GetPixelFormatInfo(format).bytesPerPixel)
            << zanRHI::GetPixelFormatInfo(format).name;
    }
    // Outside the table: the RGBA8 row, never a read past its end.
    for (const int format : {int(RPF_COUNT), 1000, -1}) {
        // Compares addresses, not contents: the fallback is the RGBA8 row itself. RPF_COUNT is the
        // first index past the end, and -1 covers the other side.
        EXPECT_EQ(&zanRHI::GetPixelFormatInfo(RPF_RGBA8), &zanRHI::GetPixelFormatInfo(format)) << format;
    }
}

TEST(RHI, SettingsAreRegisteredOnceEachAsTheConfigurationExpects) {
    struct Case {
        const char *name;
        uint32_t flags;
        const char *defaultValue;
        float minValue, maxValue;
    };
    const Case cases[] = {
        {"r_gl_useUniformBuffers", CVF_BOOL | CVF_CONFIG, "0", 0.0f, 1.0f},
        {"r_gl_forcePipelineSync", CVF_BOOL | CVF_CONFIG, "0", 0.0f, 1.0f},
        {"r_maxocclusionunit", CVF_FLOAT | CVF_CONFIG, "0.01", 0.0f, 1.0f},
        {"r_rhimaxanisotropic", CVF_INT | CVF_CONFIG, "0", 0.0f, 1.0f},
        {"r_rhirenderfamily", CVF_STRING | CVF_CONFIG, "d3d11", 0.0f, 1.0f},
    };
    // Name, flags, default and range are what a saved configuration and the console depend on, so
    // a change to any of them has to be made here too.
    for (const Case &c : cases) {
        const zanCvar *cvar = zan::cCvars->Get(c.name);
        ASSERT_NE(nullptr, cvar) << c.name;
        EXPECT_EQ(c.flags, cvar->GetFlags()) << c.name;
        EXPECT_STREQ(c.defaultValue, cvar->GetValue()) << c.name;
        EXPECT_FLOAT_EQ(c.minValue, cvar->GetMin()) << c.name;
        EXPECT_FLOAT_EQ(c.maxValue, cvar->GetMax()) << c.name;
        // Two cvars of one name would let the console and config.cfg change only one of them.
        int sameName = 0;
        // Walks the whole list, because a lookup by name returns a single cvar and could not
        // reveal a second one. Compare gives 0 for equal names, hence the reversed count.
        for (const zanCvar *each = zan::cCvars->GetFirst(); each != nullptr; each = each->GetNext()) {
            sameName += zanStr::Compare(each->GetName(), c.name) ? 0 : 1;
        }
        EXPECT_EQ(1, sameName) << c.name;
    }
    // The lookup must return the static member itself, so that code reading the member sees what
    // the console sets.
    EXPECT_EQ(&zanRHI::cvarMaxOcclusionUnit, zan::cCvars->Get("r_maxocclusionunit"));
}

TEST(RHI, PointersAreNullBeforeInitialize) {
    EXPECT_EQ(nullptr, zanRHI::cCtx);
    EXPECT_EQ(nullptr, zanRHI::cState);
    EXPECT_EQ(nullptr, zanRHI::cShaders);
    // Without a context nothing is there to stop.
    zanRHI::Shutdown();
    EXPECT_EQ(nullptr, zanRHI::cCtx);
}

using RHIOnWindow = zanRHIWindowTest;

TEST_F(RHIOnWindow, InitializeAnnouncesItselfThenStartsTheContext) {
    PrintCapture printed;
    zanRHI::Wire();
    zanRHI::Initialize();

    const std::string text = printed.Text();
    // Stops here if nothing was printed, since front() on an empty list is undefined.
    ASSERT_FALSE(printed.Texts().empty());
    EXPECT_EQ("Initializing Rendering Hardware Interface\n", printed.Texts().front().text);
    // Positions in the joined output give the order: the announcement has to come before the
    // context reports its vendor.
    EXPECT_LT(text.find("Initializing Rendering Hardware Interface\n"), text.find("GL_VENDOR: ")) << text;
    EXPECT_NE(std::string::npos, text.find("OpenGL Initialized\n")) << text;

    ASSERT_NE(nullptr, zanRHI::cCtx);
    EXPECT_TRUE(zanRHI::cCtx->IsInitialized());
    EXPECT_NE(nullptr, zanRHI::cState);
    EXPECT_NE(nullptr, zanRHI::cShaders);
    EXPECT_EQ(std::string(zanWindowSDL::BaseTitle()) + " (OpenGL)", window.GetWindowTitle());

    zanRHI::Shutdown();
    zanRHI::Unwire();
    EXPECT_EQ(nullptr, zanRHI::cCtx);
    EXPECT_EQ(nullptr, zanRHI::cState);
    EXPECT_EQ(nullptr, zanRHI::cShaders);
}

// Sets the family to a value other than its default and still expects the OpenGL context, so the
// setting is stored but selects no backend.
TEST_F(RHIOnWindow, RenderFamilyChoosesNothing) {
    zanRHI::cvarRHIRenderFamily.Set("vulkan");
    zanRHI::Wire();
    zanRHI::Initialize();
    ASSERT_NE(nullptr, zanRHI::cCtx);
    EXPECT_TRUE(zanRHI::cCtx->IsInitialized());
    // The base context answers false here, so true comes from the context that was really created.
    EXPECT_TRUE(zanRHI::cCtx->ReversedDC());
}
