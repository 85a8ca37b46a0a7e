// The full-screen passes over the finished 3-D frame, before the HUD and menus: bloom, saturation
// and tint, the light-scatter composite and FXAA. The scene calls them at the end of its frame in
// that order, each behind its console variable (all off by default), none under the collision
// view:
//
//     zanRender::cPostProcess->RenderBloom();
//     zanRender::cPostProcess->RenderSaturation();
//     zanRender::cPostProcess->RenderLightScatter();
//     zanRender::cPostProcess->RenderFXAA();
//
// Each pass expects the window frame buffer bound with a full-window viewport and leaves it so.
// A pass whose program failed to link does nothing. Temporary targets come from the render-target
// cache. Main thread only.
#pragma once

class zanCvar;
class zanRHIRenderTarget;

class zanRenderPostProcess {
  public:
    virtual ~zanRenderPostProcess() = default;
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual void RenderFXAA() = 0;
    virtual void RenderBloom() = 0;
    virtual void RenderSaturation() = 0;
    virtual void RenderLightScatter() = 0;
    // Blurs the texture on colour attachment 0 of the target in place; leaves the target bound.
    virtual void GaussianBlurPass(zanRHIRenderTarget *target, float radius) = 0;

    static zanCvar cvarRenderFXAA;
    static zanCvar cvarRenderBloom;
    static zanCvar cvarBloomThreshold;
    static zanCvar cvarBloomAlpha;
    static zanCvar cvarRenderSaturation;
    static zanCvar cvarRenderSaturationPower;
    static zanCvar cvarRenderSaturationR;
    static zanCvar cvarRenderSaturationG;
    static zanCvar cvarRenderSaturationB;
    static zanCvar cvarRenderLightScatter;
    static zanCvar cvarRenderLightScatterExposure;
};

namespace zanRender {
extern zanRenderPostProcess *cPostProcess;
}

// The light-scatter composite's fade towards the window's edges: the sun's distance from the
// window centre (1 at the middle of an edge, from the sun's place as fractions of the window),
// the fade factor 0.5 x distance^1.25 within 0..1, and the composite's grey and alpha,
// (1 - factor) x strength x 255 within 0..255.
struct lightScatterFade_t {
    float distance = 0.0f;
    float factor = 0.0f;
    int alpha = 0;
};
lightScatterFade_t LightScatterFade(float sunScreenX, float sunScreenY, float strength);
// The grey the bloom composite is drawn in for an "r_bloomalpha" value: value x 255, truncated,
// within 0..255.
int BloomGrey(float bloomAlpha);
