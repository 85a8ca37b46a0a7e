#include "renderer/renderTargetCache.h"

#include "framework/dict.h"
#include "support/glTestWindow.h"

#include <gtest/gtest.h>

namespace {

class RenderTargetCache : public zanGLTestWindow {
  protected:
    void TearDown() override {
        zanRenderTargetCache::EmptyCache();
        zanGLTestWindow::TearDown();
    }
    static int LiveRenderTargets() {
        int count = -1;
        zanRHI::cState->GetDebugInfo().GetInt("Render Targets", count, -1);
        return count;
    }
    static int LiveTextures() { return zanRefResource::CountList(State().resources.textureList); }
};

TEST_F(RenderTargetCache, ATargetFetchedEveryFrameIsKeptAndAnIdleOneGoesOnItsFifteenthFrame) {
    const int before = LiveRenderTargets();
    zanRHIRenderTarget *first = zanRenderTargetCache::FetchRenderTargetCache(32, 32, 2);
    ASSERT_NE(nullptr, first);
    for (int frame = 0; frame < 40; frame++) {
        EXPECT_EQ(first, zanRenderTargetCache::FetchRenderTargetCache(32, 32, 2)) << frame;
        zanRenderTargetCache::UpdateCache();
        EXPECT_EQ(before + 1, LiveRenderTargets()) << frame;
    }
    // Not fetched any more: the end of the last frame that fetched it was frame end 1; it is
    // still there at frame end 14 and gone at the 15th.
    for (int frame = 2; frame <= 14; frame++) {
        zanRenderTargetCache::UpdateCache();
        EXPECT_EQ(before + 1, LiveRenderTargets()) << frame;
    }
    zanRenderTargetCache::UpdateCache();
    EXPECT_EQ(before, LiveRenderTargets());
    EXPECT_EQ(0u, zanRender::g_renderTargetCache.Count());
}

TEST_F(RenderTargetCache, HeldObjectsAreNeverHandedOutAndNeverAge) {
    zanRHIRenderTarget *unheld = zanRenderTargetCache::FetchRenderTargetCache(16, 16, 0);
    // No reference taken in between: the same object.
    EXPECT_EQ(unheld, zanRenderTargetCache::FetchRenderTargetCache(16, 16, 0));
    zanRefCountPtr<zanRHIRenderTarget> held = unheld;
    zanRHIRenderTarget *second = zanRenderTargetCache::FetchRenderTargetCache(16, 16, 0);
    EXPECT_NE(held.Get(), second);
    EXPECT_EQ(2u, zanRender::g_renderTargetCache.Count());
    // Other descriptions are other entries.
    EXPECT_NE(second, zanRenderTargetCache::FetchRenderTargetCache(16, 16, 2));
    EXPECT_NE(second, zanRenderTargetCache::FetchRenderTargetCache(16, 8, 0));
    for (int frame = 0; frame < 30; frame++) {
        zanRenderTargetCache::UpdateCache();
    }
    // Only the held one is left, and it is still held, not handed out.
    ASSERT_EQ(1u, zanRender::g_renderTargetCache.Count());
    EXPECT_EQ(2, held->GetReferenceCount());
    EXPECT_NE(held.Get(), zanRenderTargetCache::FetchRenderTargetCache(16, 16, 0));
}

TEST_F(RenderTargetCache, TexturesMatchTheirTargetShareAcrossClampModesAndGoOnTheirTenthFrame) {
    zanRefCountPtr<zanRHIRenderTarget> target = zanRenderTargetCache::FetchRenderTargetCache(64, 32, 0);
    const int before = LiveTextures();
    zanRHITexture *texture =
        zanRenderTargetCache::FetchTextureCache(target.Get(), RPF_RGBA8, RTF_LINEAR, RTC_CLAMP_TO_EDGE, 1);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(64, texture->GetWidth());
    EXPECT_EQ(32, texture->GetHeight());
    // The clamp mode is no part of the key; the pooled texture keeps the clamp it was made with.
    EXPECT_EQ(texture,
              zanRenderTargetCache::FetchTextureCache(target.Get(), RPF_RGBA8, RTF_LINEAR, RTC_REPEAT, 1));
    EXPECT_EQ(RTC_CLAMP_TO_EDGE, texture->GetClamp());
    // Mip levels of 0 or less key as 1.
    EXPECT_EQ(texture,
              zanRenderTargetCache::FetchTextureCache(target.Get(), RPF_RGBA8, RTF_LINEAR, RTC_REPEAT, 0));
    // Attached, the texture is in use.
    target->AddColorAttachment(0, texture, RPF_RGBA8, 0);
    EXPECT_NE(texture,
              zanRenderTargetCache::FetchTextureCache(target.Get(), RPF_RGBA8, RTF_LINEAR, RTC_REPEAT, 1));
    target->RemoveColorAttachment(0);
    EXPECT_EQ(before + 2, LiveTextures());
    for (int frame = 1; frame <= 9; frame++) {
        zanRenderTargetCache::UpdateCache();
        EXPECT_EQ(before + 2, LiveTextures()) << frame;
    }
    zanRenderTargetCache::UpdateCache();
    EXPECT_EQ(before, LiveTextures());
}

TEST_F(RenderTargetCache, AMultisampleFetchKeysNoSamplesAsOne) {
    zanRHIRenderTarget *single = zanRenderTargetCache::FetchRenderTargetCache(8, 8, 0);
    EXPECT_EQ(single, zanRenderTargetCache::FetchRenderTargetMultiSampleCache(8, 8, 0, 0));
    EXPECT_EQ(single, zanRenderTargetCache::FetchRenderTargetMultiSampleCache(8, 8, -3, 0));
    EXPECT_EQ(1u, zanRender::g_renderTargetCache.Count());
}

} // namespace
