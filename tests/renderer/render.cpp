#include "renderer/render.h"

#include "core/cvar.h"
#include "renderer/render2DFixture.h"
#include "renderer/renderTargetCache.h"
#include "renderer/rendererRestarts.h"
#include "renderer/texture.h"

#include "renderer/imageFixtures.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Loads a picture when it gets its GPU objects, and remembers what it got.
class probeResource_t : public zanTextureResource {
  public:
    explicit probeResource_t(const char *picture) : path(picture) {}
    void OnRHIInit() override {
        Hold(zanRender::g_cTextureResources.LoadTextureFromFile(path, RTC_REPEAT, RTF_LINEAR));
        defaultAtThatTime = zanRender::g_cDefaultTexture.GetTexture();
    }
    zanStr path;
    zanTexture *defaultAtThatTime = nullptr;
};

class Render : public zan2DTest {
  protected:
    void TearDown() override {
        zanRender::g_cvarBrightness.Set("0.0");
        zan2DTest::TearDown();
    }

    // Builds a resource the way static objects are built: registered before the RHI is up.
    template <class T, class... Args> T *MadeBeforeTheRHI(Args... args) {
        zanRHIContext *context = zanRHI::cCtx;
        zanRHI::cCtx = nullptr;
        T *resource = new T(args...);
        resource->OnInit();
        zanRHI::cCtx = context;
        made.emplace_back(resource);
        return resource;
    }

    static std::vector<zanTexture *> ListedTextures() {
        std::vector<zanTexture *> textures;
        zanResource::bucket_t *buckets = zanTextureResources::GetTextureResourceList();
        for (int i = 0; i < zanTextureResources::BUCKET_COUNT; i++) {
            for (zanResource::bucket_t *n = buckets[i].Next(); n != &buckets[i]; n = n->Next()) {
                textures.push_back(static_cast<zanTexture *>(n->Owner()));
            }
        }
        return textures;
    }

    static zanTextureResource *const builtIns[6];

  private:
    std::vector<std::unique_ptr<zanRenderResource>> made;
};

zanTextureResource *const Render::builtIns[6] = {
    &zanRender::g_cDefaultTexture,         &zanRender::g_cWhiteTexture,
    &zanRender::g_cBlackTexture,           &zanRender::g_cWireframeTexture,
    &zanRender::g_cWireframeSelectTexture, &zanRender::g_cSimpleShadowTexture,
};

} // namespace

TEST_F(Render, InitMakesTheBuiltInTexturesBeforeAnyOtherResource) {
    // Registered last, the probe is visited first; its missing picture must find "_default".
    probeResource_t *probe = MadeBeforeTheRHI<probeResource_t>("gfx/missing.png");
    ASSERT_EQ(probe, zanRenderResource::GetResourceList().Next()->Owner());
    zanRender::Shutdown();
    // Asked for between shutdown and start-up, the fallback is still one that can be bound.
    const zanTexture *early =
        zanRender::g_cTextureResources.LoadTextureFromFile("gfx/missing.png", RTC_REPEAT, RTF_LINEAR);
    ASSERT_NE(nullptr, early);
    EXPECT_NE(nullptr, early->GetRHITexture());
    zanRender::Init();
    ASSERT_NE(nullptr, probe->GetTexture());
    EXPECT_EQ(zanRender::g_cDefaultTexture.GetTexture(), probe->defaultAtThatTime);
    EXPECT_EQ(zanRender::g_cDefaultTexture.GetTexture(), probe->GetTexture());
    EXPECT_NE(nullptr, probe->GetTexture()->GetRHITexture()) << "a fallback that can be bound";
}

TEST_F(Render, ShutdownFreesEveryGPUTextureBeforeTheContextGoes) {
    MountSources({{"gfx/picture.png", zanTestImages::PNG(6)}});
    // Loaded and held by nobody: it stays listed, and its GPU texture must still go.
    zanRender::g_cTextureResources.LoadTextureFromFile("gfx/picture.png", RTC_REPEAT, RTF_LINEAR);
    std::vector<GLuint> names;
    for (zanTexture *texture : ListedTextures()) {
        if (texture->GetRHITexture() != nullptr) {
            names.push_back(texture->GetRHITexture()->GetName());
        }
    }
    ASSERT_GE(names.size(), 7u);

    PrintCapture printed;
    zanRender::Shutdown();
    EXPECT_EQ("Shutting down renderer\n", printed.Text());
    for (zanTexture *texture : ListedTextures()) {
        EXPECT_EQ(nullptr, texture->GetRHITexture()) << texture->GetName().c_str();
    }
    for (GLuint name : names) {
        EXPECT_EQ(GL_FALSE, glIsTexture(name)) << name;
    }
    for (zanTextureResource *builtIn : builtIns) {
        EXPECT_NE(nullptr, builtIn->GetTexture()) << "the texture objects stay";
    }
    zanRender::Init();
}

TEST_F(Render, TheFrameEndAgesTheTargetCacheAndShutdownEmptiesIt) {
    zanRHIRenderTarget *target = zanRenderTargetCache::FetchRenderTargetCache(8, 8, 0);
    zanRHITexture *texture =
        zanRenderTargetCache::FetchTextureCache(target, RPF_RGBA8, RTF_LINEAR, RTC_CLAMP_TO_EDGE, 1);
    ASSERT_NE(nullptr, texture);
    const GLuint name = texture->GetName();
    for (int frame = 0; frame < 10; frame++) {
        zanRender::PostFrame();
    }
    EXPECT_EQ(0u, zanRender::g_rtTextureCache.Count());
    EXPECT_EQ(1u, zanRender::g_renderTargetCache.Count());
    EXPECT_EQ(GL_FALSE, glIsTexture(name));

    zanRender::Shutdown();
    EXPECT_EQ(0u, zanRender::g_renderTargetCache.Count());
    EXPECT_EQ(0, zanRefResource::CountList(State().renderTargetList));
    zanRender::Init();
}

TEST_F(Render, ShutdownThenInitGivesEveryResourceItsTexturesBack) {
    MountSources({{"gfx/cursor.png", zanTestImages::PNG(6)}, {"gfx/held.tga", zanTestImages::TGA({2, 24})}});
    // Held by a caller, not by a resource: the texture table brings it back.
    zanRefCountPtr<zanTexture> held =
        zanRender::g_cTextureResources.LoadTextureFromFile("gfx/held.tga", RTC_REPEAT, RTF_LINEAR);
    using cursor_t = zanGlobalTexture<RTC_CLAMP_TO_EDGE, RTF_NEAREST>;
    cursor_t *cursor = MadeBeforeTheRHI<cursor_t>("gfx/cursor.png");
    zanRender::Shutdown();
    zanRender::Init();
    zanTexture *loaded = cursor->GetTexture();
    ASSERT_NE(nullptr, loaded);
    ASSERT_NE(zanRender::g_cDefaultTexture.GetTexture(), loaded);
    EXPECT_EQ(RTF_NEAREST, loaded->GetRHITexture()->GetFilter());

    zanRender::Shutdown();
    EXPECT_EQ(nullptr, loaded->GetRHITexture());
    zanRender::Init();
    EXPECT_EQ(loaded, cursor->GetTexture()) << "the same object, so its holders' pointers stay good";
    ASSERT_NE(nullptr, loaded->GetRHITexture()) << "with its pixels on the GPU again";
    EXPECT_EQ(3, loaded->GetRHITexture()->GetWidth());
    ASSERT_NE(nullptr, held->GetRHITexture());
    EXPECT_EQ(4, held->GetRHITexture()->GetWidth());

    PrintCapture printed;
    zanRender::Restart();
    EXPECT_EQ("Restarting renderer\n", printed.Text());
    EXPECT_EQ(loaded, cursor->GetTexture());
    EXPECT_NE(nullptr, loaded->GetRHITexture()) << "a restart reloads it too";
    EXPECT_NE(nullptr, held->GetRHITexture());
}

TEST_F(Render, HoldersOfTheBuiltInTexturesKeepThemThroughRestarts) {
    // Every missing texture hands out "_default"; its holders keep the pointer they got.
    zanRefCountPtr<zanTexture> fallback =
        zanRender::g_cTextureResources.LoadTextureFromFile("gfx/missing.png", RTC_REPEAT, RTF_LINEAR);
    ASSERT_EQ(zanRender::g_cDefaultTexture.GetTexture(), fallback.Get());
    std::vector<zanTexture *> before;
    for (zanTextureResource *builtIn : builtIns) {
        before.push_back(builtIn->GetTexture());
    }

    for (const rendererRestart_t &restart : rendererRestarts) {
        restart.run();
        for (size_t i = 0; i < before.size(); i++) {
            EXPECT_EQ(before[i], builtIns[i]->GetTexture()) << restart.name << ": the same object";
            EXPECT_NE(nullptr, builtIns[i]->GetTexture()->GetRHITexture()) << restart.name;
        }
        ASSERT_NE(nullptr, fallback->GetRHITexture()) << restart.name << ": the holder can bind it";
        EXPECT_EQ(fallback.Get(), zanRender::g_cTextureResources.LoadTextureFromFile("gfx/missing.png",
                                                                                     RTC_REPEAT, RTF_LINEAR));
        const std::vector<zanTexture *> listed = ListedTextures();
        EXPECT_EQ(1, std::count_if(listed.begin(), listed.end(),
                                   [](const zanTexture *t) { return t->GetName() == zanStr("_default"); }))
            << restart.name << ": one \"_default\" listed";
    }
}

TEST_F(Render, AGlobalTextureMadeWhileTheRHIIsUpWaitsForTheNextInit) {
    // It registers from its base's constructor, before it knows its path: the hook that runs
    // then is the base's, which makes nothing.
    MountSources({{"gfx/late.png", zanTestImages::PNG(6)}});
    zanGlobalTexture<RTC_REPEAT, RTF_LINEAR> late("gfx/late.png");
    EXPECT_TRUE(late.IsInitialised());
    EXPECT_EQ(nullptr, late.GetTexture());
    late.OnReload();
    ASSERT_NE(nullptr, late.GetTexture());
    EXPECT_EQ(3, late.GetTexture()->GetImageWidth());
}

TEST_F(Render, BrightnessScalesTheFrame) {
    // A frame of d turns into d x (1 + q1) x (1 + q2), q the quads' grey levels over 255.
    const rgb_t frame = {40, 60, 100};
    struct brightness_t {
        const char *value;
        float first;
        float second;
    };
    const brightness_t cases[] = {
        {"-1", 0, 0},      {"0", 0, 0},     {"0.5", 127, 0}, {"1", 255, 0},
        {"1.5", 255, 127}, {"2", 255, 255}, {"7", 255, 255}, {"nan", 0, 0},
    };
    for (const brightness_t &c : cases) {
        Clear(frame);
        zanRender::g_cvarBrightness.Set(c.value);
        zanRHI::cShaders->SetDefaultShaders();
        zanRender::ApplyDisplayBrightness();
        const auto scaled = [&](uint8_t d) {
            const float once = std::min(255.0f, d * (1.0f + c.first / 255.0f));
            return std::min(255.0f, once * (1.0f + c.second / 255.0f));
        };
        const rgb_t got = PixelFromTop(windowWidth / 2, windowHeight / 2);
        EXPECT_NEAR(scaled(frame.r), got.r, 2) << c.value;
        EXPECT_NEAR(scaled(frame.g), got.g, 2) << c.value;
        EXPECT_NEAR(scaled(frame.b), got.b, 2) << c.value;
        EXPECT_EQ(got, PixelFromTop(0, 0)) << c.value << ": the whole window";
    }
    // The normal blend formula is back: a half-transparent red quad over black mixes to half red.
    Clear(Black);
    BindWhite();
    zanRenderUtils::DrawScreenQuad(zanColor(255, 0, 0, 128));
    EXPECT_NEAR(128, PixelFromTop(1, 1).r, 2);
}

TEST_F(Render, BrightnessIsSavedWithItsRange) {
    const zanCvar &cvar = zanRender::g_cvarBrightness;
    EXPECT_STREQ("r_brightness", cvar.GetName());
    EXPECT_EQ(uint32_t(CVF_FLOAT | CVF_CONFIG), cvar.GetFlags());
    EXPECT_STREQ("0.0", cvar.GetDefault());
    EXPECT_EQ(0.0f, cvar.GetMin());
    EXPECT_EQ(2.0f, cvar.GetMax());
    EXPECT_STREQ("Applies overall display brightness", cvar.GetDescription());
}
