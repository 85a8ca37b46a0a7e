// The light scatter's occluder pass over a level held in memory: the half-window image bright at
// the sun where the sky is open and black where a mesh hides it, the sun's place on the screen,
// the strength's ease (bounded also for a one-second frame) and what leaves it all unchanged.
#include "sceneFixture.h"

#include "core/cvar.h"
#include "math/quat.h"
#include "renderer/postProcess.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderSceneLocal.h"
#include "rhi/rhi.h"
#include "rhi/rhiRenderTarget.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiTexture.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr zan2DTest::rgb_t FOG = zanSceneDrawTest::FOG;
constexpr float FACE_PLUS_Y = 3.14159265f;

class SceneLightScatter : public zanSceneDrawTest {
  protected:
    void SetUp() override {
        zanSceneDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        zanRenderPostProcess::cvarRenderLightScatter.Set("1");
        scene.LightScatter().SetFrameTime([this] { return seconds; });
        // A low sky brings the sun, straight ahead, down into a level view.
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
        zanSceneLightScatterPass::ReleaseLightScatterTarget();
        zanRenderPostProcess::cvarRenderLightScatter.Set("0");
        zanSceneDrawTest::TearDown();
    }
    void Frame() {
        scene.DrawView(view, world->viewer);
        glFinish();
    }
    // The target's pixels, row 0 at the bottom.
    static std::vector<rgb_t> TargetPixels(int &width, int &height) {
        zanRHIRenderTarget *target = zanSceneLightScatterPass::LightScatterTarget();
        width = target->GetWidth();
        height = target->GetHeight();
        std::vector<uint8_t> bytes(static_cast<size_t>(width * height * 4));
        glBindTexture(GL_TEXTURE_2D, target->GetColorTexture(0)->GetName());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        zanRHI::cState->ClearTextureState();
        std::vector<rgb_t> pixels;
        for (size_t i = 0; i < bytes.size(); i += 4) {
            pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
        }
        return pixels;
    }
    // The brightest of the target's pixels around the sun's place on the screen.
    rgb_t TargetAtSun() const {
        int width = 0;
        int height = 0;
        const std::vector<rgb_t> pixels = TargetPixels(width, height);
        const int x = static_cast<int>(scene.LightScatter().SunScreenX() * static_cast<float>(width));
        const int y =
            height - 1 - static_cast<int>(scene.LightScatter().SunScreenY() * static_cast<float>(height));
        rgb_t brightest{0, 0, 0};
        for (int j = y - 1; j <= y + 1; j++) {
            for (int i = x - 1; i <= x + 1; i++) {
                const rgb_t p = pixels[static_cast<size_t>(j * width + i)];
                if (p.r + p.g + p.b > brightest.r + brightest.g + brightest.b) {
                    brightest = p;
                }
            }
        }
        return brightest;
    }

    double seconds = 0.05;
};

int Brightness(const zan2DTest::rgb_t &p) {
    return p.r + p.g + p.b;
}

TEST_F(SceneLightScatter, TheTargetGlowsAtTheSunOverTheFogAndAMeshBlackensIt) {
    Frame();
    // One twentieth of a second: a fifth of the way from 0 to 1.
    EXPECT_FLOAT_EQ(0.2f, scene.LightScatter().LightScatterStrength());
    const zanVec3 sun = view.ProjectPoint(scene.Sky().GetSunOrigin(view), nullptr);
    EXPECT_FLOAT_EQ(sun.x / static_cast<float>(windowWidth), scene.LightScatter().SunScreenX());
    EXPECT_FLOAT_EQ(sun.y / static_cast<float>(windowHeight), scene.LightScatter().SunScreenY());
    EXPECT_FLOAT_EQ(sun.z, scene.LightScatter().SunScreenZ());
    ASSERT_GT(scene.LightScatter().SunScreenY(), 0.05f);
    ASSERT_LT(scene.LightScatter().SunScreenY(), 0.5f);

    ASSERT_NE(nullptr, zanSceneLightScatterPass::LightScatterTarget());
    int width = 0;
    int height = 0;
    const std::vector<rgb_t> open = TargetPixels(width, height);
    EXPECT_EQ(windowWidth / 2, width);
    EXPECT_EQ(windowHeight / 2, height);
    // The glow is warm and about twice as bright as the fog.
    const rgb_t glow = TargetAtSun();
    EXPECT_GT(Brightness(glow), Brightness(FOG) + 150) << glow;
    EXPECT_GT(glow.r, glow.b) << glow;
    // Cleared to the fog colour away from the sun.
    EXPECT_EQ(FOG, open[0]);
    EXPECT_EQ(FOG, open[static_cast<size_t>(width * height - 1)]);

    // A wall straight ahead, up to well above the sun's line of sight.
    world->AddMesh(0, "models/crate.bin", zanVec3(512, 600, 0), zanVec3(4, 1, 8));
    Frame();
    EXPECT_EQ((rgb_t{0, 0, 0}), TargetAtSun());
    const std::vector<rgb_t> hidden = TargetPixels(width, height);
    EXPECT_EQ(FOG, hidden[static_cast<size_t>(width * height - 1)]) << "open sky in the top corner";
}

TEST_F(SceneLightScatter, TheStrengthEasesWithinZeroAndOneWhateverTheFrameTime) {
    // A one-second frame goes the whole way at once, not past it.
    seconds = 1.0;
    Frame();
    EXPECT_FLOAT_EQ(1.0f, scene.LightScatter().LightScatterStrength());
    Frame();
    EXPECT_FLOAT_EQ(1.0f, scene.LightScatter().LightScatterStrength());

    // Out of the sun's area the strength falls by a fifth each twentieth of a second and snaps
    // to 0 once it is no more than 0.01: 0.8 to the 21st is the first power below.
    world->areas[0].flags = 0;
    seconds = 0.05;
    for (int i = 0; i < 20; i++) {
        Frame();
    }
    EXPECT_GT(scene.LightScatter().LightScatterStrength(), 0.01f);
    Frame();
    EXPECT_EQ(0.0f, scene.LightScatter().LightScatterStrength());

    // Back in the sun after a second-long frame, and out again after another.
    world->areas[0].flags = sceneArea_t::AREA_DRAWSUN;
    seconds = 1.0;
    Frame();
    EXPECT_FLOAT_EQ(1.0f, scene.LightScatter().LightScatterStrength());
    world->areas[0].flags = 0;
    Frame();
    EXPECT_EQ(0.0f, scene.LightScatter().LightScatterStrength());
}

TEST_F(SceneLightScatter, SwitchedOffOrWithoutTheSunsProgramNothingChanges) {
    Frame();
    const float strength = scene.LightScatter().LightScatterStrength();
    const zanRHIRenderTarget *target = zanSceneLightScatterPass::LightScatterTarget();
    ASSERT_NE(nullptr, target);
    const float x = scene.LightScatter().SunScreenX();
    const float y = scene.LightScatter().SunScreenY();
    // The view turns: had the pass run, the sun's place would move.
    Look(zanVec3(512, 100, 64), zanQuat(FACE_PLUS_Y + 0.2f, zanVec3::vecUp));
    view.zFar = 16000.0f;
    view.SetupMatrices();
    view.MakeClipPlanes();

    zanRenderPostProcess::cvarRenderLightScatter.Set("0");
    Frame();
    EXPECT_EQ(strength, scene.LightScatter().LightScatterStrength()) << "r_lightscatter 0";
    EXPECT_EQ(target, zanSceneLightScatterPass::LightScatterTarget());
    EXPECT_EQ(x, scene.LightScatter().SunScreenX());
    EXPECT_EQ(y, scene.LightScatter().SunScreenY());

    zanRenderPostProcess::cvarRenderLightScatter.Set("1");
    zanRHIShader *sunspot = zanRHI::cShaders->LoadShaderProgram("progs/sunspot");
    sunspot->Delete();
    Frame();
    EXPECT_EQ(strength, scene.LightScatter().LightScatterStrength()) << "no sun program";
    EXPECT_EQ(target, zanSceneLightScatterPass::LightScatterTarget());
    EXPECT_EQ(x, scene.LightScatter().SunScreenX());
    zanRHI::cShaders->ReloadShaders();
    Frame();
    EXPECT_NE(x, scene.LightScatter().SunScreenX()) << "the program back, the pass runs";
}

class SceneLightScatterOddWindow : public SceneLightScatter {
  protected:
    SceneLightScatterOddWindow() {
        windowWidth = 161;
        windowHeight = 121;
    }
};

TEST_F(SceneLightScatterOddWindow, TheTargetIsHalfTheWindowRoundedDown) {
    Frame();
    ASSERT_NE(nullptr, zanSceneLightScatterPass::LightScatterTarget());
    EXPECT_EQ(80, zanSceneLightScatterPass::LightScatterTarget()->GetWidth());
    EXPECT_EQ(60, zanSceneLightScatterPass::LightScatterTarget()->GetHeight());
}

} // namespace
