/*
 * Draws full-window effects: bloom, saturation, light scatter and FXAA, each switched by its own
 * cvar and skipped while a shader it needs is not usable. Bloom, saturation and FXAA copy the
 * window into a cached texture and draw back over the window from it, bloom by way of a bright
 * pass and a blur in smaller targets. Light scatter copies nothing and adds a texture the scene
 * holds for it. The passes share the RHI's global state, so each sets what it depends on before
 * drawing and puts the default shaders back afterwards. Callers reach the single instance through
 * PostProcess().
 */
#include "renderer/postProcess.h"

#include "core/cvar.h"
#include "math/color.h"
#include "math/vector.h"
#include "renderer/renderTargetCache.h"
#include "renderer/renderUtils.h"
#include "renderer/renderWiring.h"
#include "renderer/scene/renderScene.h"
#include "renderer/shader.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"
#include "rhi/rhiContext.h"
#include "rhi/rhiRenderTarget.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"
#include "rhi/rhiTexture.h"

#include <algorithm>
#include <cmath>

zanCvar zanRenderPostProcess::cvarRenderFXAA("r_fxaa", CVF_BOOL | CVF_CONFIG, "0", "Enables fxaa");
zanCvar zanRenderPostProcess::cvarRenderBloom("r_bloom", CVF_BOOL | CVF_CONFIG, "0", "Enables bloom");
// Read at every bloom pass and handed to the bright-pass shader unchanged, so a new value shows at
// the next pass.
zanCvar zanRenderPostProcess::cvarBloomThreshold("r_bloomthreshold", CVF_FLOAT | CVF_CONFIG, "0.7", 0.625f,
                                                 1.0f, "Sets bloom intensity");
// Becomes the grey level of the quad that blends the blur over the window; that quad's own alpha
// stays 255.
zanCvar zanRenderPostProcess::cvarBloomAlpha("r_bloomalpha", CVF_FLOAT | CVF_CONFIG, "1.0", 0.1f, 1.0f,
                                             "Sets bloom opacity");
zanCvar zanRenderPostProcess::cvarRenderSaturation("r_saturation", CVF_BOOL | CVF_CONFIG, "0",
                                                   "Enables saturation post process");
zanCvar zanRenderPostProcess::cvarRenderSaturationPower("r_saturationpower", CVF_FLOAT | CVF_CONFIG, "1.5",
                                                        1.0f, 4.0f, "Saturation post process intensity");
zanCvar zanRenderPostProcess::cvarRenderSaturationR("r_saturation_r", CVF_FLOAT | CVF_CONFIG, "0", 0.03f,
                                                    1.0f, "Set red tint for saturation post process");
zanCvar zanRenderPostProcess::cvarRenderSaturationG("r_saturation_g", CVF_FLOAT | CVF_CONFIG, "0", 0.0f, 1.0f,
                                                    "Set green tint for saturation post process");
zanCvar zanRenderPostProcess::cvarRenderSaturationB("r_saturation_b", CVF_FLOAT | CVF_CONFIG, "0", 0.0f, 1.0f,
                                                    "Set blue tint for saturation post process");
zanCvar zanRenderPostProcess::cvarRenderLightScatter("r_lightscatter", CVF_BOOL | CVF_CONFIG, "0",
                                                     "Enables light scatter post process");
// Divided by 100 on its way to the shader: the default 0.25 arrives as 0.0025.
zanCvar zanRenderPostProcess::cvarRenderLightScatterExposure(
    "r_lightscatterexposure", CVF_FLOAT | CVF_CONFIG, "0.25", 0.0f, 1.0f,
    "Sets the intensity of light scatter emitted by sunlight");

// Weakens the rays as the sun moves away from the middle of the window. With strength 1, a sun at
// (0.5, 0.5) gives distance 0, factor 0 and alpha 255; at (1.0, 0.5) it gives distance 1, factor
// 0.5 and alpha 127; in a corner the distance is about 1.414, the factor about 0.77 and alpha 58.
lightScatterFade_t LightScatterFade(float sunScreenX, float sunScreenY, float strength) {
    lightScatterFade_t fade;
    // Moves the 0..1 window position to -1..1 around the centre, so that the distance is 0 in the
    // middle and 1 at the middle of an edge.
    const float dx = 2.0f * sunScreenX - 1.0f;
    const float dy = 2.0f * sunScreenY - 1.0f;
    fade.distance = std::sqrt(dx * dx + dy * dy);
    // Reaches 1 at a distance of about 1.74, beyond the corners, so a sun far enough outside the
    // window gives no rays at all.
    fade.factor = std::clamp(0.5f * std::pow(fade.distance, 1.25f), 0.0f, 1.0f);
    // Clamped before the conversion: a strength outside 0..1 would otherwise overflow the byte.
    const float alpha = (1.0f - fade.factor) * strength * 255.0f;
    fade.alpha = static_cast<int>(std::clamp(alpha, 0.0f, 255.0f));
    return fade;
}

// Clamps before the conversion, since a float outside the int range has no defined result, and
// then cuts off the fraction: 0.5 gives 127, 1.0 gives 255.
int BloomGrey(float bloomAlpha) {
    return static_cast<int>(std::clamp(bloomAlpha * 255.0f, 0.0f, 255.0f));
}

namespace {

// The bright pass works at a fixed size, whatever the window's, and blurs at two smaller ones.
constexpr int BLOOM_SIZE = 512;
constexpr int BLUR_SIZE_1 = 256;
constexpr int BLUR_SIZE_2 = 128;
// Neither depth nor stencil.
constexpr uint8_t TARGET_COLOR_ONLY = 1;

// Each program's uniforms, in the order of its enum.
enum fxaaUniform_e { FXAA_VIEW_WIDTH, FXAA_VIEW_HEIGHT, FXAA_MAX_SPAN, FXAA_REDUCE_MAX, FXAA_REDUCE_MIN };
// Uniforms() is indexed with the enum's values, so a name added, removed or moved here needs the
// same change in the enum, or values go to the wrong uniform.
const char *const FXAA_UNIFORMS[] = {"uViewWidth", "uViewHeight", "uMaxSpan", "uReduceMax", "uReduceMin"};
enum saturationUniform_e { SATURATION_COLOR, SATURATION_POWER };
const char *const SATURATION_UNIFORMS[] = {"uSaturationColor", "uSaturationPower"};
enum lightScatterUniform_e { SCATTER_LIGHT_COORDINATE, SCATTER_EXPOSURE };
const char *const LIGHT_SCATTER_UNIFORMS[] = {"uLightCoordinate", "uExposure"};
enum blurUniform_e { BLUR_TYPE, BLUR_RADIUS, BLUR_STEP_SIZE, BLUR_DIRECTION };
const char *const BLUR_UNIFORMS[] = {"uBlurType", "uBlurRadius", "uSize", "uDirection"};
// A single uniform, so there is no enum and RenderBloom uses index 0.
const char *const BLOOM_UNIFORMS[] = {"uBloomThreshold"};

zanShader g_cFXAAShader("progs/fxaa", FXAA_UNIFORMS);
zanShader g_cSaturationShader("progs/saturation", SATURATION_UNIFORMS);
zanShader g_cLightScatterShader("progs/lightScatter", LIGHT_SCATTER_UNIFORMS);
zanShader g_cBlurShader("progs/blur", BLUR_UNIFORMS);
zanShader g_cBloomShader("progs/bloom", BLOOM_UNIFORMS);

// A bare cast would wrap, turning 256 into 0; the clamp keeps too large a value at full
// brightness.
uint8_t Byte(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// A cached target of that size with a cached texture of its size on colour attachment 0; null
// while the RHI cannot make one.
zanRHIRenderTarget *FetchColorTarget(int width, int height) {
    zanRHIRenderTarget *target =
        zanRenderTargetCache::FetchRenderTargetCache(width, height, TARGET_COLOR_ONLY);
    if (target == nullptr) {
        return nullptr;
    }
    // The target is passed in to give the texture its size, so it has to be fetched first.
    zanRHITexture *texture =
        zanRenderTargetCache::FetchTextureCache(target, RPF_RGBA8, RTF_LINEAR, RTC_CLAMP_TO_EDGE, 1);
    if (texture == nullptr) {
        return nullptr;
    }
    // Attached anew at each fetch, because the passes detach colour attachment 0 when they are
    // done with a target.
    target->AddColorAttachment(0, texture, RPF_RGBA8, 0);
    return target;
}

// The copy of the window a full-window pass reads. It is a window-sized texture of the cache,
// held by the caller for the pass, so that no pass allocates in steady state.
class zanWindowCopy {
  public:
    // The window's frame buffer copied in and bound on unit 0; false (nothing bound) when no
    // texture could be had.
    bool CopyAndBind() {
        // Nothing is drawn into this target; it only gives the texture fetch the window's size.
        zanRHIRenderTarget *sized = zanRenderTargetCache::FetchRenderTargetCache(TARGET_COLOR_ONLY);
        if (sized == nullptr) {
            return false;
        }
        sizeTarget = sized;
        zanRHITexture *found =
            zanRenderTargetCache::FetchTextureCache(sized, RPF_RGBA8, RTF_LINEAR, RTC_CLAMP_TO_EDGE, 1);
        if (found == nullptr || found->Get2DTexture() == nullptr) {
            return false;
        }
        texture = found;
        // The null source stands for the window's own frame buffer, so the copy holds whatever has
        // been drawn there up to now, earlier passes included.
        found->Get2DTexture()->CopyRenderTarget(nullptr, 0, 0, 0);
        zanRHI::cState->SetActiveTexture(0);
        zanRHI::cState->BindTexture(found);
        return true;
    }
    // Null until CopyAndBind has succeeded. Bloom needs it to bind the copy again after switching
    // render targets.
    zanRHITexture *Texture() const { return texture.Get(); }

  private:
    zanRefCountPtr<zanRHIRenderTarget> sizeTarget;
    zanRefCountPtr<zanRHITexture> texture;
};

// One batch quad over the window in window pixels, its texture upright whichever way the back
// end stores render targets.
void DrawWindowQuad(const zanColor &color) {
    // With ReversedDC the V coordinate runs from 1 to 0 instead of 0 to 1, which turns the picture
    // over.
    const bool flip = zanRHI::cCtx->ReversedDC();
    zanRender::cVertexBatch->AddQuad(0.0f, 0.0f, 0.0f, zanRenderUtils::WindowWidth(),
                                     zanRenderUtils::WindowHeight(), 0.0f, flip ? 1.0f : 0.0f, 1.0f,
                                     flip ? 0.0f : 1.0f, color);
    zanRender::cVertexBatch->DrawElements(true);
}

// Chooses the blend formula without switching blending itself on or off, and leaves culling to the
// caller.
void SetFullScreenState() {
    zanRHIState *state = zanRHI::cState;
    state->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    state->SetScissorRectState(false);
    state->SetStencil(false);
    state->SetDepth(false);
}

// A pass that reads the window's picture: the 2-D projection and the full-screen state, then the
// window copied into the frame texture and bound. False when the copy failed, with the scissor
// test back as the frame had it.
bool StartWindowPass(zanWindowCopy &frame) {
    // On success the scissor test is still off, so the caller has to turn it on again after its
    // draw.
    zanRenderUtils::SetOrtho();
    SetFullScreenState();
    if (!frame.CopyAndBind()) {
        zanRHI::cState->SetScissorRectState(true);
        return false;
    }
    return true;
}

class zanRenderPostProcessLocal : public zanRenderPostProcess {
  public:
    // Nothing to set up or free: the shaders are file-scope objects and the targets come from the
    // cache.
    void Init() override {}
    void Shutdown() override {}
    void RenderFXAA() override;
    void RenderBloom() override;
    void RenderSaturation() override;
    void RenderLightScatter() override;
    void GaussianBlurPass(zanRHIRenderTarget *target, float radius) override;
};

zanRenderPostProcessLocal postProcessLocal;

// Copies the window, keeps its bright parts in a 512 by 512 target, blurs that target in place and
// blends it over the window.
void zanRenderPostProcessLocal::RenderBloom() {
    if (!cvarRenderBloom.GetBool() || !g_cBloomShader.IsUsable() || !g_cBlurShader.IsUsable()) {
        return;
    }
    zanRHIState *state = zanRHI::cState;
    state->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    // Stays off through the bright pass and the blur, so that each draw replaces what its target
    // held instead of mixing with it.
    state->SetBlend(false);
    state->SetDepth(false);
    state->SetStencil(false);
    state->SetScissorRectState(false);

    zanWindowCopy frame;
    if (!frame.CopyAndBind()) {
        return;
    }
    zanRefCountPtr<zanRHIRenderTarget> bright = FetchColorTarget(BLOOM_SIZE, BLOOM_SIZE);
    if (bright.Get() == nullptr) {
        return;
    }
    zanRenderUtils::BindAndPrepareRenderTarget(bright.Get(), 0.0f, 0.0f, 0.0f, 1.0f, RCB_ALL);
    // Bound again although CopyAndBind did so, because targets and textures have been fetched and
    // bound since then.
    state->SetActiveTexture(0);
    state->BindTexture(frame.Texture());
    g_cBloomShader->Bind();
    g_cBloomShader->SetUniformAt(g_cBloomShader.Uniforms()[0], cvarBloomThreshold.GetFloat());
    zanRenderUtils::DrawScreenQuad(zanColor::white);
    state->UnBindRenderTarget();
    state->ResetViewPort();

    GaussianBlurPass(bright.Get(), 1.0f);
    // The blur ends with the bright target bound and a 512 by 512 viewport; without these two
    // calls the final quad would not go to the whole window.
    state->UnBindRenderTarget();
    state->ResetViewPort();

    // Screen blending: the blurred highlights brighten the frame without ever passing white.
    state->SetBlend(true);
    state->SetActiveTexture(0);
    state->BindTexture(bright->GetColorTexture(0));
    // The result is source * (1 - window) + window: a highlight of 0.5 over a pixel of 0.8 gives
    // 0.9.
    state->SetBlendFormula(RSB_ONE_MINUS_DST_COLOR, RDB_ONE, RSB_ZERO, RDB_ZERO);
    zanRHI::cShaders->SetDefaultShaders();
    // The opacity goes into the colour because this formula never uses the source alpha.
    const uint8_t grey = Byte(BloomGrey(cvarBloomAlpha.GetFloat()));
    zanRenderUtils::DrawScreenQuad(zanColor(grey, grey, grey, 255));

    // Only now may the texture be detached, since the draw above reads it; FetchColorTarget
    // attaches one again for the next pass.
    bright->RemoveColorAttachment(0);
    state->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
}

// Blurs the target's colour texture in place by drawing it back and forth between the target and a
// 256 and then a 128 pixel target. The caller sets blending and depth beforehand, and must
// afterwards unbind the target and reset the viewport, as both are left on the target.
void zanRenderPostProcessLocal::GaussianBlurPass(zanRHIRenderTarget *target, float radius) {
    if (target == nullptr || !g_cBlurShader.IsUsable()) {
        return;
    }
    zanRHIState *state = zanRHI::cState;
    // The order matters: the 128 step works on the result of the 256 step. A size that cannot be
    // had is skipped, and the other still blurs.
    zanRefCountPtr<zanRHIRenderTarget> steps[2] = {FetchColorTarget(BLUR_SIZE_1, BLUR_SIZE_1),
                                                   FetchColorTarget(BLUR_SIZE_2, BLUR_SIZE_2)};
    zanRHITexture *targetTexture = target->GetColorTexture(0);
    zanRHIShader *blur = g_cBlurShader.Get();
    blur->Bind();
    const int *at = g_cBlurShader.Uniforms();
    blur->SetUniformAt(at[BLUR_TYPE], 0);
    blur->SetUniformAt(at[BLUR_RADIUS], radius);
    // The first down-copy blurs with what the last step of the previous pass left: set here too,
    // so that the first pass after a link (or a reload) blurs as every later one does.
    blur->SetUniformAt(at[BLUR_STEP_SIZE], static_cast<float>(BLUR_SIZE_2));
    blur->SetUniformAt(at[BLUR_DIRECTION], 0);

    for (zanRefCountPtr<zanRHIRenderTarget> &step : steps) {
        zanRHIRenderTarget *small = step.Get();
        if (small == nullptr) {
            continue;
        }
        // Source and destination are always different textures, as reading the one being drawn
        // into is undefined. The viewport follows each destination because the sizes differ.
        const auto drawInto = [&](zanRHIRenderTarget *into, zanRHITexture *from) {
            state->BindRenderTarget(into, RAB_ALL);
            state->SetViewport(0, 0, into->GetWidth(), into->GetHeight());
            state->SetActiveTexture(0);
            state->BindTexture(from);
            zanRenderUtils::DrawScreenQuad(zanColor::white);
        };
        zanRHITexture *smallTexture = small->GetColorTexture(0);
        drawInto(small, targetTexture);
        // Set after the first down-copy, so that copy still uses the earlier values. For the 256
        // step the four draws use size and direction 128/0, 256/1, 256/1 and 256/0; for the 128
        // step 256/0, 128/1, 128/1 and 128/0.
        blur->SetUniformAt(at[BLUR_STEP_SIZE], static_cast<float>(small->GetWidth()));
        blur->SetUniformAt(at[BLUR_DIRECTION], 1);
        drawInto(target, smallTexture);
        drawInto(small, targetTexture);
        blur->SetUniformAt(at[BLUR_STEP_SIZE], static_cast<float>(small->GetHeight()));
        blur->SetUniformAt(at[BLUR_DIRECTION], 0);
        // Each step ends in the target, so the result is there even when the other step is
        // skipped.
        drawInto(target, smallTexture);
    }

    zanRHI::cShaders->SetDefaultShaders();
    for (zanRefCountPtr<zanRHIRenderTarget> &step : steps) {
        if (step.Get() != nullptr) {
            // Only the small targets lose their textures here; the target's own attachment stays
            // for the caller to read.
            step->RemoveColorAttachment(0);
        }
    }
}

// Redraws the window from its copy through the saturation shader, with the three tint cvars sent
// as one vector.
void zanRenderPostProcessLocal::RenderSaturation() {
    if (!cvarRenderSaturation.GetBool() || !g_cSaturationShader.IsUsable()) {
        return;
    }
    zanWindowCopy frame;
    if (!StartWindowPass(frame)) {
        return;
    }
    g_cSaturationShader->Bind();
    const int *at = g_cSaturationShader.Uniforms();
    g_cSaturationShader->SetUniformAt(at[SATURATION_COLOR], zanVec3(cvarRenderSaturationR.GetFloat(),
                                                                    cvarRenderSaturationG.GetFloat(),
                                                                    cvarRenderSaturationB.GetFloat()));
    g_cSaturationShader->SetUniformAt(at[SATURATION_POWER], cvarRenderSaturationPower.GetFloat());
    DrawWindowQuad(zanColor::white);
    zanRHI::cShaders->SetDefaultShaders();
    // StartWindowPass switched this off.
    zanRHI::cState->SetScissorRectState(true);
}

// Adds the scene's ray texture to the window, then gives the target back to the scene.
void zanRenderPostProcessLocal::RenderLightScatter() {
    if (!cvarRenderLightScatter.GetBool() || !g_cLightScatterShader.IsUsable()) {
        return;
    }
    zanRenderScene *scene = zanRender::cScene;
    if (scene == nullptr) {
        return;
    }
    const zanRenderScene::sunOnScreen_t sun = scene->SunOnScreen();
    zanRHIRenderTarget *target = scene->LightScatterTarget();
    // Without strength or rays the target stays held: the next occluder pass fills it again.
    if (sun.strength <= 0.0f || target == nullptr || target->GetColorTexture(0) == nullptr) {
        return;
    }
    zanRHIState *state = zanRHI::cState;
    zanRenderUtils::SetOrtho();
    // Plain addition: black texels leave the window as it is, and no copy of the window is needed.
    state->SetBlendFormula(RSB_ONE, RDB_ONE, RSB_ZERO, RDB_ZERO);
    state->SetScissorRectState(false);
    state->SetStencil(false);
    state->SetBlend(true);
    state->SetDepth(false);

    g_cLightScatterShader->Bind();
    const int *at = g_cLightScatterShader.Uniforms();
    g_cLightScatterShader->SetUniformAt(at[SCATTER_LIGHT_COORDINATE], zanVec3(sun.x, sun.y, sun.z));
    g_cLightScatterShader->SetUniformAt(at[SCATTER_EXPOSURE],
                                        cvarRenderLightScatterExposure.GetFloat() / 100.0f);
    zanRHITexture *rays = target->GetColorTexture(0);
    state->SetActiveTexture(0);
    state->BindTexture(rays);

    const lightScatterFade_t fade = LightScatterFade(sun.x, sun.y, sun.strength);
    // The fade goes into all four channels, because with ONE, ONE blending the alpha alone would
    // not dim the rays.
    const uint8_t a = Byte(fade.alpha);
    state->SetCull(false);
    DrawWindowQuad(zanColor(a, a, a, a));

    // Put back so that later draws do not go on adding their colours.
    state->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    zanRHI::cShaders->SetDefaultShaders();
    // Unbound before the release, so that no texture unit still refers to the texture when the
    // scene lets go of the target.
    state->UnbindTexture(rays);
    scene->ReleaseLightScatterTarget();
}

// Redraws the window from its copy through the FXAA shader.
void zanRenderPostProcessLocal::RenderFXAA() {
    if (!cvarRenderFXAA.GetBool() || !g_cFXAAShader.IsUsable()) {
        return;
    }
    zanWindowCopy frame;
    if (!StartWindowPass(frame)) {
        return;
    }
    g_cFXAAShader->Bind();
    const int *at = g_cFXAAShader.Uniforms();
    // The window size is sent as ints and the three settings below as floats; the argument's type
    // picks the SetUniformAt overload, so keep the casts and the decimal points.
    g_cFXAAShader->SetUniformAt(at[FXAA_VIEW_WIDTH], static_cast<int>(zanRenderUtils::WindowWidth()));
    g_cFXAAShader->SetUniformAt(at[FXAA_VIEW_HEIGHT], static_cast<int>(zanRenderUtils::WindowHeight()));
    g_cFXAAShader->SetUniformAt(at[FXAA_MAX_SPAN], 8.0f);
    g_cFXAAShader->SetUniformAt(at[FXAA_REDUCE_MAX], 8.0f);
    g_cFXAAShader->SetUniformAt(at[FXAA_REDUCE_MIN], 128.0f);
    zanRHI::cState->SetCull(false);
    DrawWindowQuad(zanColor::white);
    zanRHI::cState->SetScissorRectState(true);
    zanRHI::cShaders->SetDefaultShaders();
}

} // namespace

// Starts out null; PostProcess() returns the instance without going through this pointer.
zanRenderPostProcess *zanRender::cPostProcess = nullptr;

// The instance is a static object that callers must not delete.
zanRenderPostProcess &zanRender::PostProcess() {
    return postProcessLocal;
}
