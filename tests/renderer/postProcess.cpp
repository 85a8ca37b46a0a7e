// The full-screen passes over a known picture and over the scene: each switched off leaves the
// frame byte for byte, each switched on changes it and off again restores it, saturation gives
// the shader's formula, a broken program leaves the frame alone with one warning, a program
// whose file is missing is not usable, the collision view runs none of them, the light-scatter
// composite adds glow only where its target has light, and the fade and grey arithmetic.
#include "renderer/scene/sceneFixture.h"

#include "core/cvar.h"
#include "math/color.h"
#include "math/quat.h"
#include "renderer/postProcess.h"
#include "renderer/renderTargetCache.h"
#include "renderer/renderUtils.h"
#include "renderer/scene/renderSceneLocal.h"
#include "renderer/shader.h"
#include "rhi/opengl/shaderGL.h"
#include "rhi/rhi.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"
#include "support/printCapture.h"
#include "support/serviceSwap.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using frame_t = std::vector<uint8_t>;

// Every variable of the passes back at its default when a test ends.
void ResetPostProcessCvars() {
    for (zanCvar *cvar :
         {&zanRenderPostProcess::cvarRenderFXAA, &zanRenderPostProcess::cvarRenderBloom,
          &zanRenderPostProcess::cvarBloomThreshold, &zanRenderPostProcess::cvarBloomAlpha,
          &zanRenderPostProcess::cvarRenderSaturation, &zanRenderPostProcess::cvarRenderSaturationPower,
          &zanRenderPostProcess::cvarRenderSaturationR, &zanRenderPostProcess::cvarRenderSaturationG,
          &zanRenderPostProcess::cvarRenderSaturationB, &zanRenderPostProcess::cvarRenderLightScatter,
          &zanRenderPostProcess::cvarRenderLightScatterExposure}) {
        cvar->Set(cvar->GetDefault());
    }
}

// The window's pixels, RGBA, row 0 at the bottom.
frame_t ReadFrame(int width, int height) {
    frame_t bytes(static_cast<size_t>(width * height * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return bytes;
}

// The colour channels only: passes may leave alpha as they like.
frame_t ColorOf(const frame_t &rgba) {
    frame_t rgb;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    }
    return rgb;
}

void RunPasses() {
    zanRender::cPostProcess->RenderBloom();
    zanRender::cPostProcess->RenderSaturation();
    zanRender::cPostProcess->RenderLightScatter();
    zanRender::cPostProcess->RenderFXAA();
    glFinish();
}

// A program of the manager's rebuilt from a source that does not compile: the link fails as it
// would for a broken file in the package.
void BreakProgram(const char *name) {
    auto *program = static_cast<zanRHIShaderGL *>(zanRHI::cShaders->LoadShaderProgram(name));
    program->Delete();
    program->CreateProgramObject();
    const std::string file = std::string(name) + ".shader";
    program->Compile(file.c_str(), "#version 150\nvoid main() { undeclared = 1.0; }\n", RST_VERTEX);
    program->Compile(file.c_str(),
                     "#version 150\nout vec4 fragColor;\nvoid main() { fragColor = vec4(1); }\n", RST_PIXEL);
    program->Link();
}

int CountOf(const std::string &text, const std::string &part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

// A picture with flat colours, a colour ramp, a white block for the bloom's bright pass and a
// hard diagonal edge for FXAA, drawn over the window with the default program.
class PostProcess : public zan2DTest {
  protected:
    PostProcess() {
        windowWidth = 96;
        windowHeight = 64;
    }
    void SetUp() override {
        zan2DTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        picture.assign(static_cast<size_t>(windowWidth * windowHeight * 4), 255);
        for (int y = 0; y < windowHeight; y++) {
            for (int x = 0; x < windowWidth; x++) {
                uint8_t *p = &picture[static_cast<size_t>((y * windowWidth + x) * 4)];
                if (x < 32) {
                    p[0] = static_cast<uint8_t>(x * 8);
                    p[1] = static_cast<uint8_t>(y * 4);
                    p[2] = 60;
                } else if (x < 64) {
                    const bool above = (x - 32) > y / 2;
                    p[0] = above ? 200 : 20;
                    p[1] = above ? 100 : 30;
                    p[2] = above ? 50 : 160;
                } else if (y >= 16 && y < 48 && x >= 72 && x < 88) {
                    p[0] = p[1] = p[2] = 255;
                } else {
                    p[0] = 10;
                    p[1] = 40;
                    p[2] = 20;
                }
            }
        }
        texture = zanRHI::cState->Allocate2DTexture(picture.data(), RTC_CLAMP_TO_EDGE, RTF_NEAREST, RPF_RGBA8,
                                                    0, windowWidth, windowHeight, 1, 1);
        ASSERT_NE(nullptr, texture.Get());
    }
    void TearDown() override {
        texture.Release();
        ResetPostProcessCvars();
        zanRHI::cShaders->ReloadShaders();
        zan2DTest::TearDown();
    }
    // The picture over the window as a scene would leave it: the window bound, full viewport.
    void DrawPicture() {
        zanRHIState *state = zanRHI::cState;
        state->UnBindRenderTarget();
        state->ResetViewPort();
        state->SetBlend(false);
        zanRHI::cShaders->SetDefaultShaders();
        state->SetActiveTexture(0);
        state->BindTexture(texture.Get());
        zanRenderUtils::DrawScreenQuad(zanColor::white);
        state->SetBlend(true);
        state->ClearTextureState();
    }
    frame_t Frame() {
        DrawPicture();
        RunPasses();
        return ReadFrame(windowWidth, windowHeight);
    }
    // The picture's pixel at x, y (from the bottom).
    const uint8_t *Picture(int x, int y) const {
        return &picture[static_cast<size_t>((y * windowWidth + x) * 4)];
    }

    frame_t picture;
    zanRefCountPtr<zanRHITexture> texture;
};

TEST_F(PostProcess, AllOffTheFrameIsThePictureByteForByte) {
    DrawPicture();
    glFinish();
    const frame_t drawn = ReadFrame(windowWidth, windowHeight);
    // The picture comes through the default program unchanged, alpha included.
    EXPECT_EQ(picture, drawn);
    EXPECT_EQ(drawn, Frame());
}

TEST_F(PostProcess, EachPassChangesTheFrameAndOffAgainRestoresIt) {
    const frame_t before = Frame();
    for (zanCvar *cvar : {&zanRenderPostProcess::cvarRenderBloom, &zanRenderPostProcess::cvarRenderSaturation,
                          &zanRenderPostProcess::cvarRenderFXAA}) {
        cvar->Set("1");
        const frame_t on = Frame();
        EXPECT_NE(ColorOf(before), ColorOf(on)) << cvar->GetName();
        // A second frame is the same: the pass keeps nothing from one frame to the next.
        EXPECT_EQ(on, Frame()) << cvar->GetName();
        cvar->Set("0");
        EXPECT_EQ(before, Frame()) << cvar->GetName();
    }
}

TEST_F(PostProcess, SaturationGivesTheShadersFormulaAtKnownPixels) {
    struct Case {
        const char *power, *r, *g, *b;
    };
    static const Case cases[] = {
        {"1", "0", "0", "0"}, {"1", "0.5", "0.25", "0"}, {"1", "0.03", "0", "1"}, {"2", "0", "0", "0"}};
    const int points[][2] = {{5, 10}, {31, 60}, {40, 5}, {60, 40}, {80, 30}, {90, 2}};
    zanRenderPostProcess::cvarRenderSaturation.Set("1");
    for (const Case &c : cases) {
        zanRenderPostProcess::cvarRenderSaturationPower.Set(c.power);
        zanRenderPostProcess::cvarRenderSaturationR.Set(c.r);
        zanRenderPostProcess::cvarRenderSaturationG.Set(c.g);
        zanRenderPostProcess::cvarRenderSaturationB.Set(c.b);
        const frame_t frame = Frame();
        const float power = std::stof(c.power);
        const float tint[3] = {std::stof(c.r), std::stof(c.g), std::stof(c.b)};
        for (const auto &point : points) {
            const uint8_t *in = Picture(point[0], point[1]);
            const float colour[3] = {in[0] / 255.0f, in[1] / 255.0f, in[2] / 255.0f};
            const float luma = colour[0] * 0.299f + colour[1] * 0.587f + colour[2] * 0.114f;
            const uint8_t *out = &frame[static_cast<size_t>((point[1] * windowWidth + point[0]) * 4)];
            for (int i = 0; i < 3; i++) {
                const float expected =
                    std::clamp(luma + (colour[i] - luma) * power + tint[i] * luma, 0.0f, 1.0f) * 255.0f;
                EXPECT_NEAR(expected, out[i], 1.0f)
                    << "power " << c.power << " tint " << c.r << " " << c.g << " " << c.b << " at "
                    << point[0] << ", " << point[1] << " channel " << i;
            }
        }
    }
    // Power 1 without a tint is the picture itself.
    zanRenderPostProcess::cvarRenderSaturationPower.Set("1");
    zanRenderPostProcess::cvarRenderSaturationR.Set("0");
    zanRenderPostProcess::cvarRenderSaturationG.Set("0");
    zanRenderPostProcess::cvarRenderSaturationB.Set("0");
    EXPECT_EQ(ColorOf(picture), ColorOf(Frame()));
}

TEST_F(PostProcess, ABrokenProgramLeavesTheFrameWithOneWarning) {
    const frame_t before = Frame();
    struct Case {
        zanCvar *cvar;
        const char *program;
    };
    const Case cases[] = {{&zanRenderPostProcess::cvarRenderBloom, "progs/bloom"},
                          {&zanRenderPostProcess::cvarRenderBloom, "progs/blur"},
                          {&zanRenderPostProcess::cvarRenderSaturation, "progs/saturation"},
                          {&zanRenderPostProcess::cvarRenderFXAA, "progs/fxaa"}};
    for (const Case &c : cases) {
        c.cvar->Set("1");
        {
            PrintCapture printed;
            BreakProgram(c.program);
            for (int i = 0; i < 3; i++) {
                EXPECT_EQ(before, Frame()) << c.program << " broken, frame " << i;
            }
            EXPECT_EQ(1, CountOf(printed.Text(), "zanShaderObj::Link: see log")) << printed.Text();
        }
        zanRHI::cShaders->ReloadShaders();
        EXPECT_NE(ColorOf(before), ColorOf(Frame())) << c.program << " back";
        c.cvar->Set("0");
    }
    // The saturation pass skipped keeps the scissor test as it found it.
    zanRenderPostProcess::cvarRenderSaturation.Set("1");
    BreakProgram("progs/saturation");
    DrawPicture();
    zanRHI::cState->SetScissorRectState(false);
    zanRender::cPostProcess->RenderSaturation();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(PostProcess, AShaderOfAMissingFileIsNotUsableAndWarnsOnce) {
    PrintCapture printed;
    // Built while the renderer runs: it takes its program at once.
    zanShader missing("progs/postProcessTestMissing");
    ASSERT_NE(nullptr, missing.Get());
    EXPECT_FALSE(missing.IsUsable());
    zanShader present("progs/saturation");
    EXPECT_TRUE(present.IsUsable());
    EXPECT_EQ(1, CountOf(printed.Text(),
                         "zanRHIShaderManagerGL::Compile: progs/postProcessTestMissing.shader not found"))
        << printed.Text();
}

TEST_F(PostProcess, TheFirstBloomFrameAfterALinkIsLikeEveryLaterOne) {
    zanRenderPostProcess::cvarRenderBloom.Set("1");
    const frame_t first = Frame();
    const frame_t second = Frame();
    EXPECT_EQ(first, second);
    zanRHI::cShaders->ReloadShaders();
    EXPECT_EQ(first, Frame());
}

TEST_F(PostProcess, FramesAfterTheFirstTakeEveryTargetFromTheCache) {
    zanRenderPostProcess::cvarRenderBloom.Set("1");
    zanRenderPostProcess::cvarRenderSaturation.Set("1");
    zanRenderPostProcess::cvarRenderFXAA.Set("1");
    Frame();
    const size_t targets = zanRender::g_renderTargetCache.Count();
    const size_t textures = zanRender::g_rtTextureCache.Count();
    EXPECT_GT(targets, 0u);
    for (int i = 0; i < 5; i++) {
        Frame();
        zanRenderTargetCache::UpdateCache();
    }
    EXPECT_EQ(targets, zanRender::g_renderTargetCache.Count());
    EXPECT_EQ(textures, zanRender::g_rtTextureCache.Count());
}

TEST(PostProcessArithmetic, LightScatterFadesTowardsTheWindowEdges) {
    struct Case {
        float x, y, strength;
        float distance, factor;
        int alpha;
    };
    static const Case cases[] = {
        {0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 255},      // the centre: full strength
        {1.0f, 0.5f, 1.0f, 1.0f, 0.5f, 127},      // the middle of an edge
        {0.0f, 0.0f, 1.0f, 1.4142f, 0.7716f, 58}, // a corner: about a quarter
        {0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 127},      // half strength
        {1.37f, 0.5f, 1.0f, 1.74f, 1.0f, 0},      // far enough out: nothing
        {2.0f, -1.0f, 1.0f, 4.2426f, 1.0f, 0},    // clamped factor
        {0.5f, 0.5f, 2.0f, 0.0f, 0.0f, 255},      // strength out of range: alpha clamped
        {0.5f, 0.5f, -1.0f, 0.0f, 0.0f, 0},       // and below
    };
    for (const Case &c : cases) {
        const lightScatterFade_t fade = LightScatterFade(c.x, c.y, c.strength);
        EXPECT_NEAR(c.distance, fade.distance, 1e-3f) << c.x << ", " << c.y;
        EXPECT_NEAR(c.factor, fade.factor, 1e-3f) << c.x << ", " << c.y;
        EXPECT_EQ(c.alpha, fade.alpha) << c.x << ", " << c.y << " strength " << c.strength;
    }
}

TEST(PostProcessArithmetic, BloomAlphaGivesTheCompositesGrey) {
    struct Case {
        float alpha;
        int grey;
    };
    static const Case cases[] = {{1.0f, 255}, {0.1f, 25}, {0.5f, 127}, {2.0f, 255}, {-1.0f, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.grey, BloomGrey(c.alpha)) << c.alpha;
    }
}

TEST(PostProcessArithmetic, TheVariablesAreRegisteredAsTheGameSavesThem) {
    struct Case {
        zanCvar *cvar;
        const char *name;
        uint32_t flags;
        const char *value;
        float min, max;
        const char *description;
    };
    using pp = zanRenderPostProcess;
    const Case cases[] = {
        {&pp::cvarRenderFXAA, "r_fxaa", 0x11, "0", 0, 0, "Enables fxaa"},
        {&pp::cvarRenderBloom, "r_bloom", 0x11, "0", 0, 0, "Enables bloom"},
        {&pp::cvarBloomThreshold, "r_bloomthreshold", 0x14, "0.7", 0.625f, 1, "Sets bloom intensity"},
        {&pp::cvarBloomAlpha, "r_bloomalpha", 0x14, "1.0", 0.1f, 1, "Sets bloom opacity"},
        {&pp::cvarRenderSaturation, "r_saturation", 0x11, "0", 0, 0, "Enables saturation post process"},
        {&pp::cvarRenderSaturationPower, "r_saturationpower", 0x14, "1.5", 1, 4,
         "Saturation post process intensity"},
        {&pp::cvarRenderSaturationR, "r_saturation_r", 0x14, "0", 0.03f, 1,
         "Set red tint for saturation post process"},
        {&pp::cvarRenderSaturationG, "r_saturation_g", 0x14, "0", 0, 1,
         "Set green tint for saturation post process"},
        {&pp::cvarRenderSaturationB, "r_saturation_b", 0x14, "0", 0, 1,
         "Set blue tint for saturation post process"},
        {&pp::cvarRenderLightScatter, "r_lightscatter", 0x11, "0", 0, 0,
         "Enables light scatter post process"},
        {&pp::cvarRenderLightScatterExposure, "r_lightscatterexposure", 0x14, "0.25", 0, 1,
         "Sets the intensity of light scatter emitted by sunlight"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(c.name, c.cvar->GetName());
        EXPECT_EQ(c.flags, c.cvar->GetFlags()) << c.name;
        EXPECT_STREQ(c.value, c.cvar->GetDefault()) << c.name;
        EXPECT_STREQ(c.description, c.cvar->GetDescription()) << c.name;
        if (c.max > 0) {
            EXPECT_FLOAT_EQ(c.min, c.cvar->GetMin()) << c.name;
            EXPECT_FLOAT_EQ(c.max, c.cvar->GetMax()) << c.name;
        }
    }
}

constexpr float FACE_PLUS_Y = 3.14159265f;

// The scene with the sun straight ahead under open sky, drawn through DrawView, whose end runs
// the passes; zanRender::cScene is this scene, whose sun the composite reads.
class PostProcessScene : public zanSceneDrawTest {
  protected:
    void SetUp() override {
        zanSceneDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        scene.LightScatter().SetFrameTime([] { return 1.0; });
        world->areas[0].flags = sceneArea_t::AREA_DRAWSUN;
        world->areas[0].skyHeight = -400.0f;
        world->areas[0].drawDistance = 16000.0f;
        world->sunDirection = zanVec3(0.0f, 1.0f, 0.5f);
        Look(zanVec3(512, 100, 64), zanQuat(FACE_PLUS_Y, zanVec3::vecUp));
        view.zFar = 16000.0f;
        view.SetupMatrices();
        view.MakeClipPlanes();
        scene.InitScene(view, world->level, world->viewer);
    }
    void TearDown() override {
        zanRenderSceneLocal::bShowCollision = false;
        zanSceneLightScatterPass::ReleaseLightScatterTarget();
        ResetPostProcessCvars();
        zanSceneDrawTest::TearDown();
    }
    frame_t Frame() {
        zanRHI::cState->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        zanRHI::cState->ClearBuffer(7);
        scene.DrawView(view, world->viewer);
        glFinish();
        return ReadFrame(windowWidth, windowHeight);
    }
    // The colour sum of the window pixel at the fractions x, y of the window (y from the top).
    int Brightness(const frame_t &frame, float fx, float fy) const {
        const int x = std::clamp(static_cast<int>(fx * windowWidth), 0, windowWidth - 1);
        const int y = std::clamp(windowHeight - 1 - static_cast<int>(fy * windowHeight), 0, windowHeight - 1);
        const uint8_t *p = &frame[static_cast<size_t>((y * windowWidth + x) * 4)];
        return p[0] + p[1] + p[2];
    }

    zanTest::ServiceSwap<zanRenderScene> sceneSwap{zanRender::cScene, &scene};
};

TEST_F(PostProcessScene, TheCollisionViewRunsNoPass) {
    zanRenderSceneLocal::bShowCollision = true;
    const frame_t plain = Frame();
    for (zanCvar *cvar :
         {&zanRenderPostProcess::cvarRenderBloom, &zanRenderPostProcess::cvarRenderSaturation,
          &zanRenderPostProcess::cvarRenderLightScatter, &zanRenderPostProcess::cvarRenderFXAA}) {
        cvar->Set("1");
    }
    EXPECT_EQ(plain, Frame());
    // The same variables without the collision view do change the scene's frame.
    zanRenderSceneLocal::bShowCollision = false;
    const frame_t scene = Frame();
    for (zanCvar *cvar :
         {&zanRenderPostProcess::cvarRenderBloom, &zanRenderPostProcess::cvarRenderSaturation,
          &zanRenderPostProcess::cvarRenderLightScatter, &zanRenderPostProcess::cvarRenderFXAA}) {
        cvar->Set("0");
    }
    EXPECT_NE(ColorOf(Frame()), ColorOf(scene));
}

TEST_F(PostProcessScene, TheLightScatterCompositeAddsGlowAroundTheSunOnly) {
    zanRenderPostProcess::cvarRenderLightScatter.Set("1");
    // The sun's place and a strength of 1 (a one-second frame), then the frame without rays:
    // the program broken, the composite skips and keeps the target.
    Frame();
    ASSERT_FLOAT_EQ(1.0f, scene.LightScatter().LightScatterStrength());
    BreakProgram("progs/lightScatter");
    const frame_t without = Frame();
    EXPECT_NE(nullptr, zanSceneLightScatterPass::LightScatterTarget());
    zanRHI::cShaders->ReloadShaders();
    const frame_t with = Frame();
    // The composite lets the target go once it has added it.
    EXPECT_EQ(nullptr, zanSceneLightScatterPass::LightScatterTarget());

    const float sunX = scene.LightScatter().SunScreenX();
    const float sunY = scene.LightScatter().SunScreenY();
    ASSERT_GT(sunY, 0.05f);
    ASSERT_LT(sunY, 0.5f);
    // The rays are brightest next to the sun (whose own pixels saturate) and fade away from it;
    // the open sky's fog-coloured glow adds a little everywhere.
    const auto gain = [&](float fy) { return Brightness(with, sunX, fy) - Brightness(without, sunX, fy); };
    EXPECT_GT(gain(sunY + 0.04f), gain(0.95f) + 20);
    EXPECT_GT(gain(sunY + 0.04f), gain(sunY + 0.3f));
    EXPECT_GT(gain(0.95f), 0);
    // Additive: nothing gets darker.
    const frame_t a = ColorOf(without);
    const frame_t b = ColorOf(with);
    for (size_t i = 0; i < a.size(); i++) {
        ASSERT_GE(b[i], a[i]) << "byte " << i;
    }

    // A wall close in front hides all of the sky: the target is black and adds nothing.
    world->AddMesh(0, "models/crate.bin", zanVec3(512, 160, -500), zanVec3(40, 1, 40));
    BreakProgram("progs/lightScatter");
    const frame_t wallWithout = Frame();
    zanRHI::cShaders->ReloadShaders();
    const frame_t wallWith = Frame();
    EXPECT_EQ(nullptr, zanSceneLightScatterPass::LightScatterTarget()) << "the composite ran";
    EXPECT_EQ(ColorOf(wallWithout), ColorOf(wallWith));
}

TEST_F(PostProcessScene, WithoutStrengthTheCompositeSkipsAndKeepsTheTarget) {
    zanRenderPostProcess::cvarRenderLightScatter.Set("1");
    // A frame of no length leaves the strength at 0 while the occluder pass fills its target.
    scene.LightScatter().SetFrameTime([] { return 0.0; });
    const frame_t first = Frame();
    ASSERT_EQ(0.0f, scene.LightScatter().LightScatterStrength());
    zanRHIRenderTarget *target = zanSceneLightScatterPass::LightScatterTarget();
    EXPECT_NE(nullptr, target);
    zanRenderPostProcess::cvarRenderLightScatter.Set("0");
    EXPECT_EQ(ColorOf(Frame()), ColorOf(first));
    zanRenderPostProcess::cvarRenderLightScatter.Set("1");
    Frame();
    EXPECT_EQ(target, zanSceneLightScatterPass::LightScatterTarget());
}

} // namespace
