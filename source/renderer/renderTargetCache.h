// The render-target cache: the off-screen targets and the textures made to match them that
// post-processing, the light-scatter pass and the water passes need every frame, pooled by
// description instead of being made and destroyed each time. A fetch returns an idle pooled
// object of the same description, or makes one and pools it; the object stays the pool's until
// the caller takes a counted reference (or attaches the texture to a target), which puts it in
// use. Once per frame (zanRender::PostFrame) every idle object ages by one frame: textures
// idle for 10 frames and render targets idle for 15 are freed.
//
//     zanRefCountPtr<zanRHIRenderTarget> target =
//         zanRenderTargetCache::FetchRenderTargetCache(256, 256, 1);
//     zanRHITexture *texture = zanRenderTargetCache::FetchTextureCache(
//         target.Get(), RPF_RGBA8, RTF_LINEAR, RTC_CLAMP_TO_EDGE, 1);
//     target->AddColorAttachment(0, texture, RPF_RGBA8, 0);
//
// Two fetches of one description with no reference taken in between give the same object. A
// description the RHI cannot make gives null and pools nothing. zanRender::Shutdown empties
// both pools while the GL context is still there. Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/tMap.h"
#include "rhi/rhiRenderTarget.h"
#include "rhi/rhiResource.h"
#include "rhi/rhiTexture.h"
#include "rhi/rhiTypes.h"

#include <cstddef>
#include <cstdint>

// The key fields every pool shares: the pooled object and its time to live.
template <class T> class zanRTCacheKey {
  public:
    virtual ~zanRTCacheKey() = default;
    // The exclusive or of the mixed key fields.
    virtual uint32_t GetHashType() const = 0;
    size_t Hash() const { return GetHashType(); }

    T *Object() const { return object; }
    // Only the pool holds it.
    bool IsIdle() const { return object != nullptr && object->GetReferenceCount() == 1; }

    T *object = nullptr;
    int timeToLive = 0;
    int timeToLiveStart = 0;

  protected:
    static uint32_t Mix(int value) {
        return static_cast<uint32_t>(zanTMapKey::Hash(static_cast<uint32_t>(value)));
    }
};

// A texture's description; the clamp mode is not part of it.
class zanTextureCacheKey : public zanRTCacheKey<zanRHITexture> {
  public:
    uint32_t GetHashType() const override {
        return Mix(width) ^ Mix(height) ^ Mix(samples) ^ Mix(mipLevels) ^ Mix(format) ^ Mix(filter);
    }
    // The candidate (this, a pooled key) matches when its fields equal the probe's and its
    // object is idle.
    bool operator==(const zanTextureCacheKey &probe) const {
        return width == probe.width && height == probe.height && samples == probe.samples &&
               mipLevels == probe.mipLevels && format == probe.format && filter == probe.filter && IsIdle();
    }

    int width = 0;
    int height = 0;
    int samples = 1;
    int mipLevels = 1;
    rhiPixelFormat_t format = RPF_RGBA8;
    rhiTexFilterMode_t filter = RTF_LINEAR;
};

class zanRenderTargetCacheKey : public zanRTCacheKey<zanRHIRenderTarget> {
  public:
    uint32_t GetHashType() const override { return Mix(width) ^ Mix(height) ^ Mix(samples) ^ Mix(flags); }
    bool operator==(const zanRenderTargetCacheKey &probe) const {
        return width == probe.width && height == probe.height && samples == probe.samples &&
               flags == probe.flags && IsIdle();
    }

    int width = 0;
    int height = 0;
    int samples = 1;
    uint8_t flags = 0; // 2 depth, 4 stencil
};

// One pool: the map from descriptions to counted references, and how long an idle entry stays.
template <class Key, class T> class zanRTCache {
  public:
    explicit zanRTCache(int framesToLive) : timeToLive(framesToLive) {}

    // An idle pooled object of the key's description, its time to live reset; null when none.
    T *Find(const Key &key) {
        const size_t hash = key.Hash();
        for (node_t *node = map.Bucket(hash % map.BucketCount()); node != nullptr; node = node->Next()) {
            if (node->key == key) {
                node->key.timeToLive = node->key.timeToLiveStart;
                return node->key.object;
            }
        }
        return nullptr;
    }
    // Pools the object under the key, beside any equal entries.
    void AddValue(const Key &key, T *object) {
        Key pooled = key;
        pooled.object = object;
        pooled.timeToLive = timeToLive;
        pooled.timeToLiveStart = timeToLive;
        map.Add(pooled, zanRefCountPtr<T>(object));
    }
    // One frame: entries in use start their time again, idle ones age, and those whose time
    // ran out go (the pool's reference with them).
    void Update();
    // Drops every entry.
    void Empty() { map.Empty(); }
    size_t Count() const { return map.Count(); }

  private:
    using map_t = zanTMap<zanRefCountPtr<T>, Key>;
    using node_t = typename map_t::node_t;

    map_t map;
    int timeToLive;
};

namespace zanRenderTargetCache {

// One sample.
zanRHIRenderTarget *FetchRenderTargetCache(int width, int height, uint8_t flags);
// At the window's size.
zanRHIRenderTarget *FetchRenderTargetCache(uint8_t flags);
// Keyed with at least one sample; the allocation gets samples as given.
zanRHIRenderTarget *FetchRenderTargetMultiSampleCache(int width, int height, int samples, uint8_t flags);
// A texture of the target's size and samples; keyed with at least one mip level, allocated with
// mipLevels as given. The clamp mode applies to a new texture only.
zanRHITexture *FetchTextureCache(zanRHIRenderTarget *target, rhiPixelFormat_t format,
                                 rhiTexFilterMode_t filter, rhiTexClampMode_t clamp, int mipLevels);
// Ages both pools, textures first; zanRender::PostFrame calls it once per frame.
void UpdateCache();
// Frees every pooled object; zanRender::Shutdown calls it.
void EmptyCache();

} // namespace zanRenderTargetCache

namespace zanRender {
extern zanRTCache<zanTextureCacheKey, zanRHITexture> g_rtTextureCache;              // 10 frames
extern zanRTCache<zanRenderTargetCacheKey, zanRHIRenderTarget> g_renderTargetCache; // 15 frames
} // namespace zanRender
