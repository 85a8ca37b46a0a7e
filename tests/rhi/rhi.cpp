#include "rhi/rhi.h"

#include "core/cvar.h"
#include "framework/zstring.h"
#include "rhi/glWindowFixture.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(RHI, PixelFormatTableAndOutOfRangeFormatsAsRGBA8) {
    struct Case {
        int format;
        const char *name;
        int mipStep, size, bytesPerPixel, components;
    };
    const Case cases[] = {
        {RPF_RGB8, "RGB8", 3, 3, 3, 3},
        {RPF_RGBA8, "RGBA8", 4, 4, 4, 4},
        {RPF_R8, "R8", 4, 4, 1, 1},
        {RPF_RG8, "RG8", 4, 4, 2, 2},
        {RPF_RGBA16F, "RGBA16F", 8, 8, 8, 4},
        {RPF_R16F, "R16F", 4, 4, 2, 1},
        {RPF_RG16F, "RG16F", 4, 4, 4, 2},
        {RPF_RGBA32F, "RGBA32F", 16, 16, 16, 4},
        {RPF_R32F, "R32F", 4, 4, 4, 1},
        {RPF_RG32F, "RG32F", 4, 4, 8, 2},
        {RPF_DEPTH, "DEPTH", 4, 4, 4, 1},
        // Outside the table: RGBA8, never a read past its end.
        {11, "RGBA8", 4, 4, 4, 4},
        {1000, "RGBA8", 4, 4, 4, 4},
        {-1, "RGBA8", 4, 4, 4, 4},
    };
    for (const Case &c : cases) {
        const rhiPixelFormatInfo_t &info = zanRHI::GetPixelFormatInfo(c.format);
        EXPECT_STREQ(c.name, info.name) << c.format;
        EXPECT_EQ(c.mipStep, info.mipStep) << c.format;
        EXPECT_EQ(c.size, info.size) << c.format;
        EXPECT_EQ(c.bytesPerPixel, info.bytesPerPixel) << c.format;
        EXPECT_EQ(c.components, info.components) << c.format;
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
    for (const Case &c : cases) {
        const zanCvar *cvar = zan::cCvars->Get(c.name);
        ASSERT_NE(nullptr, cvar) << c.name;
        EXPECT_EQ(c.flags, cvar->GetFlags()) << c.name;
        EXPECT_STREQ(c.defaultValue, cvar->GetValue()) << c.name;
        EXPECT_FLOAT_EQ(c.minValue, cvar->GetMin()) << c.name;
        EXPECT_FLOAT_EQ(c.maxValue, cvar->GetMax()) << c.name;
        // Two cvars of one name would let the console and config.cfg change only one of them.
        int sameName = 0;
        for (const zanCvar *each = zan::cCvars->GetFirst(); each != nullptr; each = each->GetNext()) {
            sameName += zanStr::Compare(each->GetName(), c.name) ? 0 : 1;
        }
        EXPECT_EQ(1, sameName) << c.name;
    }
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

using RHIOnWindow = zanGLWindowTest;

TEST_F(RHIOnWindow, InitializeAnnouncesItselfThenStartsTheContext) {
    PrintCapture printed;
    zanRHI::Initialize();

    const std::string text = printed.Text();
    ASSERT_FALSE(printed.Texts().empty());
    EXPECT_EQ("Initializing Rendering Hardware Interface\n", printed.Texts().front().text);
    EXPECT_LT(text.find("Initializing Rendering Hardware Interface\n"), text.find("GL_VENDOR: ")) << text;
    EXPECT_NE(std::string::npos, text.find("OpenGL Initialized\n")) << text;

    ASSERT_NE(nullptr, zanRHI::cCtx);
    EXPECT_TRUE(zanRHI::cCtx->IsInitialized());
    EXPECT_NE(nullptr, zanRHI::cState);
    EXPECT_NE(nullptr, zanRHI::cShaders);
    EXPECT_EQ(std::string(zanWindowSDL::BaseTitle()) + " (OpenGL)", window.GetWindowTitle());

    zanRHI::Shutdown();
    EXPECT_EQ(nullptr, zanRHI::cCtx);
    EXPECT_EQ(nullptr, zanRHI::cState);
    EXPECT_EQ(nullptr, zanRHI::cShaders);
}

TEST_F(RHIOnWindow, RenderFamilyChoosesNothing) {
    zanRHI::cvarRHIRenderFamily.Set("vulkan");
    zanRHI::Initialize();
    ASSERT_NE(nullptr, zanRHI::cCtx);
    EXPECT_TRUE(zanRHI::cCtx->IsInitialized());
    EXPECT_TRUE(zanRHI::cCtx->ReversedDC());
}
