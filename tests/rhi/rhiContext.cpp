/*
 * Tests what the context base class does without any graphics API: choosing a GPU preset on the
 * first run and answering capability questions with no. A stub context supplies only the vendor,
 * and temporary folders stand in for the game's base path. The presets are command text, so a test
 * sees which one ran by the cvar it set. The last test runs the shipped preset files themselves
 * through the command system.
 */
#include "rhi/rhiContext.h"

#include "core/cmd.h"
#include "core/cvar.h"
#include "math/color.h"
#include "rhi/rhi.h"
#include "support/printCapture.h"
#include "support/testFolder.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// A context that only answers the vendor questions; the preset choice is the base class's.
class VendorContext : public zanRHIContext {
  public:
    VendorContext(bool nvidia, bool amd, bool intel) : nvidia(nvidia), amd(amd), intel(intel) {}
    void Init() override {}
    void Shutdown() override {}
    bool IsNVidia() const override { return nvidia; }
    bool IsAMD() const override { return amd; }
    bool IsIntel() const override { return intel; }

  private:
    bool nvidia, amd, intel;
};

// The temporary presets set this cvar by name, which leaves a trace of the file that was executed.
zanCvar cvarPresetRun("test_presetrun", CVF_STRING, "none", "Which GPU preset the test saw run");

using zanTest::ReadFile;

} // namespace

TEST(RHIContext, FirstRunRunsThePresetOfTheVendor) {
    zanTestFolder base;
    // Presets and config.cfg are looked up under this path, so it has to be set before the context
    // is asked to choose.
    zan::cvarBasePath.Set(base.Path().c_str());
    base.Write("gpu_high.cfg", "test_presetrun high\n");
    base.Write("gpu_low.cfg", "test_presetrun low\n");
    base.Write("gpu_safemode.cfg", "test_presetrun safemode\n");

    struct Case {
        bool nvidia, amd, intel;
        const char *preset;
    };
    // The last row answers yes to both NVIDIA and Intel, as a machine with two GPUs might, and the
    // high preset has to win.
    const Case cases[] = {
        {true, false, false, "high"},      {false, true, false, "high"}, {false, false, true, "low"},
        {false, false, false, "safemode"}, {true, false, true, "high"},
    };
    for (const Case &c : cases) {
        // Reset each time, because two neighbouring rows expect "high" and the second could pass
        // on the first one's result.
        cvarPresetRun.Set("none");
        VendorContext context(c.nvidia, c.amd, c.intel);
        context.DetermineAppropriateConfigs();
        EXPECT_STREQ(c.preset, cvarPresetRun.GetValue()) << c.nvidia << c.amd << c.intel;
    }

    // The player's own configuration wins, whatever the vendor.
    base.Write("config.cfg", "");
    for (const Case &c : cases) {
        cvarPresetRun.Set("none");
        VendorContext context(c.nvidia, c.amd, c.intel);
        context.DetermineAppropriateConfigs();
        EXPECT_STREQ("none", cvarPresetRun.GetValue()) << c.nvidia << c.amd << c.intel;
    }
}

// The folder stays empty, so the choice falls on the safe mode preset and finds no file. A yellow
// warning is expected, and the test goes on.
TEST(RHIContext, MissingPresetOnlyWarns) {
    zanTestFolder base;
    zan::cvarBasePath.Set(base.Path().c_str());
    PrintCapture printed;
    VendorContext context(false, false, false);
    context.DetermineAppropriateConfigs();
    EXPECT_TRUE(printed.Has(zanColor::yellow, "Warning: gpu_safemode.cfg not found\n")) << printed.Text();
}

TEST(RHIContext, BaseAnswersNoCapabilities) {
    VendorContext context(false, false, false);
    EXPECT_FALSE(context.IsInitialized());
    EXPECT_FALSE(context.HasOcclusionQueries());
    EXPECT_FALSE(context.HasBlitFramebuffer());
    EXPECT_FALSE(context.HasAnisotropicTextures());
    EXPECT_FALSE(context.HasUniformBuffers());
    EXPECT_FALSE(context.ReversedDC());
    EXPECT_FALSE(context.IsMesa());
    EXPECT_FALSE(context.IsNouveau());
    // Starts from nonzero values, so the zeros below show that the call wrote all three fields.
    zanRHIContext::rhiGPUInfo_t info = {1, 2, 3};
    context.GetGPUInfo(info);
    EXPECT_EQ(0u, info.dedicated);
    EXPECT_EQ(0u, info.total);
    EXPECT_EQ(0u, info.available);
}

TEST(RHIContext, ShippedPresetsAreCommandsThatRunCleanly) {
    struct Case {
        const char *name;
        const char *anisotropy;
    };
    const Case cases[] = {{"gpu_high.cfg", "16"}, {"gpu_low.cfg", "4"}, {"gpu_safemode.cfg", "0"}};
    for (const Case &c : cases) {
        const char *name = c.name;
        // None of the presets sets -1, so the value read at the end must come from this preset and
        // not from the one before it.
        zanRHI::cvarMaxAnisotropic.Set("-1");
        const std::string text = ReadFile(std::string(ZAN_SOURCE_DIR) + "/content/" + name);
        // Empty text would run no commands and print no warnings, so a preset that could not be
        // read has to stop the test here.
        ASSERT_FALSE(text.empty()) << name;
        PrintCapture printed;
        zan::cCommands->Execute(text.c_str());
        // An unknown command or setting, or a comment line (there is no comment syntax), warns.
        for (const PrintCapture::printed_s &line : printed.Texts()) {
            EXPECT_FALSE(PrintCapture::SameColor(zanColor::yellow, line.color)) << name << ": " << line.text;
        }
        EXPECT_STREQ(c.anisotropy, zanRHI::cvarMaxAnisotropic.GetValue()) << name;
    }
}
