// The light scatter's occluders: after the weapon, a half-window image of the sun's glow where
// the sky is open and black where the scene or the weapon hides it, and the sun's place on the
// screen with the strength of its rays, for post-processing to blur outwards from the sun and
// add over the frame. The strength eases towards 1 while the sun is in view and towards 0 when
// it leaves the view or the viewer leaves an area that shows it.
#include "core/cvar.h"
#include "core/session.h"
#include "math/color.h"
#include "renderer/matrixStack.h"
#include "renderer/postProcess.h"
#include "renderer/renderResource.h"
#include "renderer/renderTargetCache.h"
#include "renderer/renderUtils.h"
#include "renderer/renderView.h"
#include "renderer/scene/sceneFrameLocal.h"
#include "renderer/scene/sceneLightScatterLocal.h"
#include "renderer/scene/sceneSkyLocal.h"
#include "renderer/scene/sceneSurfacesLocal.h"
#include "renderer/sceneWorld.h"
#include "rhi/rhi.h"
#include "rhi/rhiRenderTarget.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"
#include "rhi/rhiTexture.h"

#include <algorithm>

namespace {

// Below this the fading rays are no longer worth a pass.
constexpr float STRENGTH_CUT = 0.01f;
// The sun counts as in view while a sphere of this radius about it touches the frustum.
constexpr float SUN_VISIBLE_RADIUS = 32.0f;

// The occluder program, "progs/black": taken from the shader manager when the RHI comes up.
class zanSceneOccluderProgram : public zanRenderResource {
  public:
    void OnRHIInit() override { program = zanRHI::cShaders->LoadShaderProgram("progs/black"); }
    void OnRHIRelease() override { program = nullptr; }
    zanRHIShader *Get() const { return program; }

  private:
    zanRHIShader *program = nullptr;
};

// The target from this pass to the composite. Held as a render resource so that a target still
// held when the renderer shuts down goes while the GL context is there, not at process exit.
class zanLightScatterTargetHolder : public zanRenderResource {
  public:
    void OnRHIRelease() override { target.Release(); }
    zanRefCountPtr<zanRHIRenderTarget> target;
};

zanGlobalRenderResource<zanSceneOccluderProgram> g_cBlackShader;
zanGlobalRenderResource<zanLightScatterTargetHolder> g_pLightScatterTarget;

} // namespace

zanRHIRenderTarget *zanSceneLightScatterPass::LightScatterTarget() {
    return g_pLightScatterTarget.target.Get();
}

void zanSceneLightScatterPass::ReleaseLightScatterTarget() {
    g_pLightScatterTarget.target.Release();
}

bool zanSceneLightScatterPass::BeginOccluders(const zanRenderView &view) {
    if (frame.viewSector < 0) {
        return false;
    }
    // The step and the strength stay within 0..1: a frame of a quarter second or more (ordinary
    // on a software renderer) would otherwise overshoot the target, and past half a second the
    // ease swings ever wider around it.
    const double seconds =
        frameTime ? frameTime() : (zan::cSession != nullptr ? zan::cSession->GetDeltaTime() : 0.0);
    const float f = std::clamp(static_cast<float>(seconds) * 4.0f, 0.0f, 1.0f);
    float &s = lightScatterStrength;
    if (!frame.ViewAreaHas(sceneArea_t::AREA_DRAWSUN)) {
        s = std::clamp(s + (0.0f - s) * f, 0.0f, 1.0f);
        if (s <= STRENGTH_CUT) {
            s = 0.0f;
        }
        return false;
    }
    if (zanSceneSkyPass::SunProgram() == nullptr || !zanRenderPostProcess::cvarRenderLightScatter.GetBool()) {
        return false;
    }
    const zanVec3 sun = sky.GetSunOrigin(view);
    if (view.TestSphere(sun, SUN_VISIBLE_RADIUS)) {
        s = std::clamp(s + (1.0f - s) * f, 0.0f, 1.0f);
    } else {
        s = std::clamp(s + (0.0f - s) * f, 0.0f, 1.0f);
        if (s <= STRENGTH_CUT) {
            s = 0.0f;
            return false;
        }
    }
    const float width = zanRenderUtils::WindowWidth();
    const float height = zanRenderUtils::WindowHeight();
    const zanVec3 projected = view.ProjectPoint(sun, nullptr);
    sunScreenX = width > 0.0f ? projected.x / width : 0.0f;
    sunScreenY = height > 0.0f ? projected.y / height : 0.0f;
    sunScreenZ = projected.z;

    zanRHIState *state = zanRHI::cState;
    state->UnBindRenderTarget();
    zanRHITexture *depth = zanSceneSurfaceLists::SceneDepthTexture();
    if (depth != nullptr && depth->Get2DTexture() != nullptr) {
        depth->Get2DTexture()->CopyRenderTarget(nullptr, 0, 0, 0);
    }
    zanRefCountPtr<zanRHIRenderTarget> &target = g_pLightScatterTarget.target;
    if (target.Get() == nullptr) {
        target = zanRenderTargetCache::FetchRenderTargetCache(static_cast<int>(width) / 2,
                                                              static_cast<int>(height) / 2, 1);
        if (target.Get() != nullptr) {
            target->AddColorAttachment(0,
                                       zanRenderTargetCache::FetchTextureCache(
                                           target.Get(), RPF_RGBA8, RTF_LINEAR, RTC_CLAMP_TO_EDGE, 1),
                                       RPF_RGBA8, 0);
        }
    }
    // A window the RHI cannot make a target for (none open yet) has nothing to occlude.
    if (target.Get() == nullptr) {
        return false;
    }
    zanRenderUtils::BindAndPrepareRenderTarget(target.Get(), frame.fogColor[0], frame.fogColor[1],
                                               frame.fogColor[2], 1.0f, RCB_ALL);
    state->SetScissorRectState(false);
    frame.renderPass = sceneFrame_t::PASS_OCCLUDERS;

    zanMatrix projection;
    projection.SetViewProjectionInfinite(height > 0.0f ? width / height : 1.0f, view.fov, 0.1f, -1.0f);
    zanRender::cMatrixStack->LoadMatrix(zanMatrixStack::PROJECTION, projection);
    state->SetDepth(false);
    return true;
}

void zanSceneLightScatterPass::DrawSceneOccluders() {
    // The scene's depth marks what is not sky, the white texture the weapon's own surfaces:
    // "progs/black" turns both into black over the glow.
    zanRHIShader *black = g_cBlackShader.Get();
    if (black != nullptr) {
        black->Bind();
    }
    zanRHIState *state = zanRHI::cState;
    state->SetActiveTexture(0);
    state->BindTexture(zanSceneSurfaceLists::SceneDepthTexture());
    zanRenderUtils::DrawScreenQuad(zanColor::white);
    zanRenderUtils::BindWhiteTexture();
}

void zanSceneLightScatterPass::EndOccluders() {
    zanRHIState *state = zanRHI::cState;
    state->UnBindRenderTarget();
    state->SetDepthMask(1);
    state->SetColorMask(1);
    state->ResetViewPort();
    state->ClearScissorRect();
    zanRHI::cShaders->SetDefaultShaders();
    frame.renderPass = sceneFrame_t::PASS_MAIN;
}
