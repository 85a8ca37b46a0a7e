/*
 * Pools render targets and matching textures by description, so that passes can ask for them every
 * frame without a new allocation. A fetch builds a key, looks for an idle match and allocates and
 * pools a new object only on a miss. The pointer returned is not a counted reference; a caller
 * that keeps the object must take one, or a later fetch may hand it out again. UpdateCache ages
 * the idle entries and frees those whose time has run out.
 */
#include "renderer/renderTargetCache.h"

#include "framework/assertion.h"
#include "rhi/rhi.h"
#include "rhi/rhiState.h"
#include "system/window.h"

#include <algorithm>

namespace zanRender {
zanRTCache<zanTextureCacheKey, zanRHITexture> g_rtTextureCache(10);
zanRTCache<zanRenderTargetCacheKey, zanRHIRenderTarget> g_renderTargetCache(15);
} // namespace zanRender

// Works in two passes, because removing an entry during the walk would pull the node out from
// under the loop. The collected keys hold plain pointers, so copying them does not raise the count
// and the entries still test as idle.
template <class Key, class T> void zanRTCache<Key, T>::Update() {
    zanArray<Key> expired;
    for (size_t b = 0; b < map.BucketCount(); b++) {
        for (node_t *node = map.Bucket(b); node != nullptr; node = node->Next()) {
            Key &key = node->key;
            zanAssert(key.Object());
            if (!key.IsIdle()) {
                key.timeToLive = timeToLive;
                continue;
            }
            // Compares the value before the decrement: an entry starting at 10 is collected on its
            // tenth idle update in a row.
            if (key.timeToLive-- <= 1) {
                expired.Push(key);
            }
        }
    }
    // Removal takes the first idle entry of the description, which may be another of the same
    // description than the one collected; that one then goes on a later frame.
    for (unsigned i = 0; i < expired.Length(); i++) {
        map.RemoveValue(expired[i]);
    }
}

// Update is defined in this source file, so each pool type needs its instantiation here for other
// files to link.
template class zanRTCache<zanTextureCacheKey, zanRHITexture>;
template class zanRTCache<zanRenderTargetCacheKey, zanRHIRenderTarget>;

namespace zanRenderTargetCache {

static zanRHIRenderTarget *FetchTarget(int width, int height, int samples, int allocationSamples,
                                       uint8_t flags) {
    zanRenderTargetCacheKey key;
    key.width = width;
    key.height = height;
    key.samples = samples;
    key.flags = flags;
    if (zanRHIRenderTarget *pooled = zanRender::g_renderTargetCache.Find(key)) {
        return pooled;
    }
    zanRHIRenderTarget *target =
        zanRHI::cState->AllocateRenderTarget(width, height, flags, allocationSamples);
    // A null would stay in the pool for ever and trip the ageing; the caller sees it instead.
    if (target != nullptr) {
        zanRender::g_renderTargetCache.AddValue(key, target);
    }
    return target;
}

zanRHIRenderTarget *FetchRenderTargetCache(int width, int height, uint8_t flags) {
    return FetchTarget(width, height, 1, 1, flags);
}

zanRHIRenderTarget *FetchRenderTargetCache(uint8_t flags) {
    // The size is read at each call, so after a resize the old targets no longer match and age
    // out.
    return FetchRenderTargetCache(zan::cWindow->GetVideoWidth(), zan::cWindow->GetVideoHeight(), flags);
}

zanRHIRenderTarget *FetchRenderTargetMultiSampleCache(int width, int height, int samples, uint8_t flags) {
    // A count of 0 is keyed as 1, so it can return a pooled single-sample target of the same size
    // and flags.
    return FetchTarget(width, height, std::max(samples, 1), samples, flags);
}

zanRHITexture *FetchTextureCache(zanRHIRenderTarget *target, rhiPixelFormat_t format,
                                 rhiTexFilterMode_t filter, rhiTexClampMode_t clamp, int mipLevels) {
    if (target == nullptr) {
        return nullptr;
    }
    zanTextureCacheKey key;
    key.width = target->GetWidth();
    key.height = target->GetHeight();
    key.samples = std::max(target->GetSamples(), 1);
    key.mipLevels = std::max(mipLevels, 1);
    key.format = format;
    key.filter = filter;
    if (zanRHITexture *pooled = zanRender::g_rtTextureCache.Find(key)) {
        return pooled;
    }
    zanRHITexture *texture =
        zanRHI::cState->Allocate2DTexture(nullptr, clamp, filter, format, 3, target->GetWidth(),
                                          target->GetHeight(), target->GetSamples(), mipLevels);
    if (texture != nullptr) {
        zanRender::g_rtTextureCache.AddValue(key, texture);
    }
    return texture;
}

void UpdateCache() {
    // A texture attached to a pooled target counts as in use until the target goes. If nothing
    // else holds either, the target goes on its 15th idle update and the texture ten updates
    // later.
    zanRender::g_rtTextureCache.Update();
    zanRender::g_renderTargetCache.Update();
}

void EmptyCache() {
    zanRender::g_rtTextureCache.Empty();
    zanRender::g_renderTargetCache.Empty();
}

} // namespace zanRenderTargetCache
