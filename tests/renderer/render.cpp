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
#include <utility>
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

    // The window through the RHI: RGBA bytes, bottom row first.
    std::vector<uint8_t> Frame() const {
        std::vector<uint8_t> pixels(size_t(windowWidth) * size_t(windowHeight) * 4);
        void *out = pixels.data();
        zanRHI::cState->ReadPixelsFromFrameBuffer(&out);
        return pixels;
    }

    // The GL settings the brightness pass leaves for the overlays drawn after it, by name.
    static std::vector<std::string> SettingsAfterThePass() {
        std::vector<std::string> settings;
        const auto add = [&](const char *name, const auto &values) {
            std::string text = name;
            for (const auto value : values) {
                text += " " + std::to_string(value);
            }
            settings.push_back(text);
        };
        const std::pair<const char *, GLenum> capabilities[] = {{"blending", GL_BLEND},
                                                                {"culling", GL_CULL_FACE},
                                                                {"depth test", GL_DEPTH_TEST},
                                                                {"scissor test", GL_SCISSOR_TEST}};
        for (const auto &[name, capability] : capabilities) {
            add(name, std::vector<int>{glIsEnabled(capability)});
        }
        GLboolean colour[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, colour);
        add("colour mask", std::vector<int>(colour, colour + 4));
        GLboolean depth = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
        add("depth mask", std::vector<int>{depth});
        GLint blend[4] = {};
        glGetIntegerv(GL_BLEND_SRC_RGB, &blend[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &blend[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blend[3]);
        add("blend", std::vector<int>(blend, blend + 4));
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        add("scissor", std::vector<int>(box, box + 4));
        GLfloat clear[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        add("clear colour", std::vector<float>(clear, clear + 4));
        GLint texture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        add("texture", std::vector<int>{texture});
        return settings;
    }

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
    EXPECT_EQ(0, zanRefResource::CountList(State().resources.renderTargetList));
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

TEST_F(Render, BrightnessGivesTheBlendsBytesAndAlphaZero) {
    // Each colour channel c of the frame goes through c + c x 255 / 255 once at 1 and twice at 2
    // (saturated at 255) and stays as it is at 0; alpha becomes 0 everywhere, whatever it was.
    // Byte for byte: a clear at 0 that reached the colour, or a pass at 1 or 2 that rounded or
    // saturated otherwise, shows.
    const auto doubled = [](uint8_t c, int times) {
        int value = c;
        for (int i = 0; i < times; i++) {
            value = std::min(255, value + value);
        }
        return uint8_t(value);
    };
    struct brightness_t {
        const char *value;
        int doublings;
    };
    const brightness_t cases[] = {{"1", 1}, {"0", 0}, {"2", 2}};
    std::vector<std::string> settingsAtOne;
    for (const brightness_t &c : cases) {
        // A frame of every kind of channel: ones that saturate after one doubling, after two,
        // never; alpha 255 around a quad of alpha 77.
        zanRHI::cState->SetBlend(false);
        zanRHI::cState->SetDepth(false);
        zanRHI::cState->SetCull(false);
        Clear({40, 100, 200});
        BindWhite();
        zanRHI::cShaders->SetDefaultShaders();
        zanRenderUtils::PushOrtho();
        const float quarter = float(windowHeight / 4);
        zanRender::cVertexBatch->AddQuad(0.0f, quarter, windowWidth / 2.0f, quarter,
                                         zanColor(1, 127, 128, 77));
        zanRender::cVertexBatch->DrawElements(true);
        zanRenderUtils::PopOrtho();
        // The clear colour at the pass is one the frame has nowhere; the other settings are a
        // scene's.
        zanRHI::cState->SetClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        zanRHI::cState->SetCull(true);
        zanRHI::cState->SetDepth(true);
        zanRHI::cState->SetScissorRectState(false);
        const std::vector<uint8_t> before = Frame();
        ASSERT_EQ(77, before[(size_t(windowHeight) * 5 / 8 * windowWidth + 1) * 4 + 3])
            << "the quad is there";

        zanRender::g_cvarBrightness.Set(c.value);
        zanRender::ApplyDisplayBrightness();
        const std::vector<uint8_t> after = Frame();
        size_t wrong = 0;
        for (size_t i = 0; i < before.size(); i++) {
            const uint8_t expected = i % 4 == 3 ? 0 : doubled(before[i], c.doublings);
            if (after[i] != expected && wrong++ == 0) {
                ADD_FAILURE() << c.value << ": pixel " << i / 4 << " channel " << i % 4 << " is "
                              << int(after[i]) << ", not " << int(expected) << " (was " << int(before[i])
                              << ")";
            }
        }
        EXPECT_EQ(0u, wrong) << c.value << ": bytes unlike the blend's";

        // The draws after the pass start from the same settings at every value.
        const std::vector<std::string> settings = SettingsAfterThePass();
        if (settingsAtOne.empty()) {
            settingsAtOne = settings;
        }
        EXPECT_EQ(settingsAtOne, settings) << c.value;
    }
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
