// The fixed-function settings of the GL render state as GL last received them: blend, depth,
// cull, polygon mode, the write masks, the stencil test, the clip distances and the clear values.
// A setter whose value is already in effect makes no GL call and counts no state change, so the
// renderers may call them before every draw. The render state forwards its interface's setters
// here and asks the masks back when a clear must get past them.
#pragma once

#include "rhi/opengl/frameCountersGL.h"
#include "rhi/rhiTypes.h"

#include <cstdint>

class zanGLFixedState {
  public:
    static constexpr int MAX_CLIP_PLANES = 4;

    explicit zanGLFixedState(glFrameCounters_t &frameCounters) : counters(frameCounters) {}

    // The caches to the values the render state's Reset then sends GL; no GL call.
    void Forget();

    void SetBlend(bool enable);
    void SetBlendFormula(rhiSrcBlend_t colorSource, rhiDstBlend_t colorDestination, rhiSrcBlend_t alphaSource,
                         rhiDstBlend_t alphaDestination);
    void SetDepth(bool enable);
    void SetDepthFunc(rhiCompareFunctions_t function);
    void SetCull(bool enable);
    void SetCullType(rhiCullType_t side);
    void SetPolyMode(rhiPolyMode_t mode);
    void SetDepthMask(int enable);
    void SetColorMask(int enable);
    void SetStencilMask(int mask);
    void SetStencil(bool enable);
    void SetStencilOperation(rhiCompareFunctions_t backCompare, rhiCompareFunctions_t frontCompare,
                             int reference, int mask, rhiStencilOp_t backFail, rhiStencilOp_t backDepthFail,
                             rhiStencilOp_t backPass, rhiStencilOp_t frontFail, rhiStencilOp_t frontDepthFail,
                             rhiStencilOp_t frontPass);
    void SetClearDepth(float depth);
    // Sent every time; kept so that a clear of alpha alone can send it back afterwards.
    void SetClearColor(float r, float g, float b, float a);
    // Clip distance 0 to 3 on or off; used by shader programs for the distances they write.
    void ToggleClipPlane(int idx, bool on);

    // What the last setters sent.
    int GetStencilWriteMask() const { return stencilWriteMask; }
    int GetDepthMaskSetting() const { return depthMask; }
    int GetColorMaskSetting() const { return colorMask; }
    const float *GetClearColor() const { return clearColor; }
    // Whether a draw under these settings leaves a destination alpha of 0 at 0: colour writes
    // off, or blending with a source alpha factor of zero and a destination factor of zero or one.
    bool KeepsAlphaZero() const { return keepsAlphaZero; }

  private:
    void UpdateAlphaKeeping();

    glFrameCounters_t &counters;
    bool blendOn = false;
    int blendFormula[4] = {0, 0, 0, 0};
    bool depthTestOn = false;
    int depthFunction = RCF_LEQUAL;
    float clearDepth = 0.0f;
    float clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int polygonMode = RPM_FILL;
    int depthMask = 0;
    int colorMask = 0;
    bool cullOn = false;
    int cullSide = 0;
    bool stencilTestOn = false;
    int stencilWriteMask = 0;
    int stencilCompare[2] = {0, 0}; // back, front
    int stencilKey = 0;
    int stencilOps[6] = {0, 0, 0, 0, 0, 0}; // back fail, depth-fail, pass; front fail, depth-fail, pass
    bool clipDistanceOn[MAX_CLIP_PLANES] = {false, false, false, false};
    bool keepsAlphaZero = false;
};

namespace zanRHI {
// glEnable or glDisable of a GL capability.
void EnableCapability(uint32_t capability, bool enable);
// A cached capability to the value: GL and the cache change, and the change is counted, only
// when it differs.
inline void SwitchCapability(bool &cached, uint32_t capability, bool enable, glFrameCounters_t &counters) {
    if (cached == enable) {
        return;
    }
    EnableCapability(capability, enable);
    cached = enable;
    counters.stateChanges++;
}
} // namespace zanRHI
