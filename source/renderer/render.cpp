#include "renderer/render.h"

#include "core/cvar.h"
#include "framework/log.h"
#include "math/color.h"
#include "renderer/lensFlares.h"
#include "renderer/material.h"
#include "renderer/matrixStack.h"
#include "renderer/model.h"
#include "renderer/postProcess.h"
#include "renderer/renderResource.h"
#include "renderer/renderTargetCache.h"
#include "renderer/renderUtils.h"
#include "renderer/sprite.h"
#include "renderer/texture.h"
#include "rhi/rhi.h"

#include <algorithm>
#include <iterator>

namespace zanRender {

zanCvar g_cvarBrightness("r_brightness", CVF_FLOAT | CVF_CONFIG, "0.0", 0.0f, 2.0f,
                         "Applies overall display brightness");

// The texture table and the built-in textures, registered in this order.
zanGlobalRenderResource<zanTextureResources> g_cTextureResources;
zanGlobalRenderResource<zanDefaultTexture> g_cDefaultTexture;
zanColorTexture<255, 255, 255> g_cWhiteTexture("_white");
zanColorTexture<0, 0, 0> g_cBlackTexture("_black");
zanColorTexture<0, 128, 128> g_cWireframeTexture("_wireframeMesh");
zanColorTexture<0, 255, 255> g_cWireframeSelectTexture("_wireframeMeshSelected");
zanGlobalRenderResource<zanSimpleShadowTexture> g_cSimpleShadowTexture;

// Made before any other resource, in this order: resources of other files (the cursor, the
// water's refraction map) load textures in their creation hooks, and a missing file must find
// "_default" there already. Registration order would not ensure it: it follows the order of
// static construction across files, which C++ leaves open.
static zanRenderResource *const builtInTextures[] = {
    &g_cDefaultTexture,   &g_cWhiteTexture,           &g_cBlackTexture,
    &g_cWireframeTexture, &g_cWireframeSelectTexture, &g_cSimpleShadowTexture,
};

static bool IsBuiltInTexture(const zanRenderResource *resource) {
    return std::find(std::begin(builtInTextures), std::end(builtInTextures), resource) !=
           std::end(builtInTextures);
}

void Init() {
    for (zanRenderResource *texture : builtInTextures) {
        texture->OnRHIInit();
    }
    zanRenderResource::list_t &resources = zanRenderResource::GetResourceList();
    for (zanRenderResource::list_t *node = resources.Next(); node != &resources;) {
        zanRenderResource *resource = node->Owner();
        node = node->Next();
        if (!IsBuiltInTexture(resource)) {
            resource->OnRHIInit();
        }
    }
    if (zanRHI::cShaders != nullptr) {
        zanRHI::cShaders->SetDefaultShaders();
    }
    cMatrixStack->Init();
    cMaterials->Init();
    cLensFlares->Init();
    cSpriteManager->Init();
    cModels->Init();
    cPostProcess->Init();
}

void Shutdown() {
    zan::cLog->Printf("Shutting down renderer\n");
    // The pooled targets and textures are GPU objects too: they go while the context is here,
    // not in the pools' static destructors after it.
    zanRenderTargetCache::EmptyCache();
    cPostProcess->Shutdown();
    cModels->Shutdown();
    cLensFlares->Shutdown();
    cSpriteManager->Shutdown();
    cMaterials->Shutdown();
    zanRenderResource::list_t &resources = zanRenderResource::GetResourceList();
    for (zanRenderResource::list_t *node = resources.Next(); node != &resources;) {
        zanRenderResource *resource = node->Owner();
        node = node->Next();
        resource->OnRHIRelease();
    }
    // The cached debug shapes hold GPU buffers outside the resource list; they go now, while
    // the GL context that made them is still there.
    zanRenderUtils::ReleaseDebugShapes();
}

void Restart() {
    zan::cLog->Printf("Restarting renderer\n");
    cMatrixStack->Init();
    zanRenderResource::list_t &resources = zanRenderResource::GetResourceList();
    for (zanRenderResource::list_t *node = resources.Next(); node != &resources;) {
        zanRenderResource *resource = node->Owner();
        node = node->Next();
        resource->OnReload();
    }
}

void PostFrame() {
    zanRenderTargetCache::UpdateCache();
    zanRenderUtils::ProcessStatsText();
}

void ApplyDisplayBrightness() {
    float brightness = g_cvarBrightness.GetFloat();
    // Written so that a value that is not a number counts as 0.
    if (!(brightness > 0.0f)) {
        brightness = 0.0f;
    } else if (brightness >= 2.0f) {
        brightness = 2.0f;
    }
    zanRHIState *state = zanRHI::cState;
    state->BindTexture(g_cWhiteTexture.GetTexture()->GetRHITexture());
    state->SetBlend(true);
    const uint8_t first = uint8_t(std::min(brightness, 1.0f) * 255.0f);
    if (first == 0) {
        // A black quad's blend, d + d x 0, keeps every colour and only zeroes alpha: a clear of
        // alpha alone writes the same pixels without blending the whole window, and is skipped
        // where the window's alpha is 0 already. The settings the quad leaves are set as well,
        // since the overlays after it draw with them.
        state->ClearAlpha(0.0f);
        state->SetScissorRectState(true);
        state->ClearScissorRect();
        state->SetDepth(false);
        state->SetCull(false);
    } else {
        // d + d x q: the frame's colour scaled by one plus the quad's colour; alpha becomes 0.
        state->SetBlendFormula(RSB_DST_COLOR, RDB_ONE, RSB_ZERO, RDB_ZERO);
        zanRenderUtils::DrawScreenQuad(zanColor(first, first, first, 255));
        if (brightness > 1.0f) {
            const uint8_t second = uint8_t(std::min(brightness - 1.0f, 1.0f) * 255.0f);
            zanRenderUtils::DrawScreenQuad(zanColor(second, second, second, 255));
        }
    }
    state->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    state->SetDepthMask(1);
}

} // namespace zanRender
