// The sun's direction and colours the materials read, set before each drawing of the scene.
#include "math/zmath.h"
#include "renderer/material.h"
#include "renderer/renderView.h"
#include "renderer/scene/sceneFrameLocal.h"
#include "renderer/scene/sceneLightingLocal.h"
#include "renderer/sceneFx.h"
#include "rhi/rhi.h"
#include "rhi/rhiState.h"

#include <cmath>

// Forces the spirit colours on whatever the viewer's own state is.
zanCvar zanSceneLightingPass::cvarTestSpiritColors("r_testspiritcolors", CVF_BOOL, "0",
                                                   "Activates spirit mode lighting");

namespace {

constexpr uint32_t GAME_FLAG_DISCO = 0x80;
constexpr float DEG = 0.0174532924f;

// Spirit mode and the disco cheat cycle the sun's colours and swing its direction over time.
void UpdateSpiritMode(bool disco, float ms) {
    const float speed = disco ? 2.5f : 1.0f;
    const float amplitude = disco ? 32.0f : 16.0f;
    // An angle in degrees, turned into radians in the sine. At speed 1 the three channels repeat
    // every 9000, 6000 and 4500 ms, so the colours drift apart; disco runs 2.5 times as fast.
    const float b = 0.005f * ms * speed * 4.0f;
    const float steps[3] = {2.0f, 3.0f, 4.0f};
    for (int i = 0; i < 3; i++) {
        const float s = std::sin(steps[i] * b * DEG);
        // The shade swings between 48 and 80 of 255, or 32 and 96 for disco; the light swings
        // between 126 and 254. Neither leaves 0..1.
        zanMaterial::sunAmbientColor[i] = (amplitude * s + 16.0f + 48.0f) / 255.0f;
        zanMaterial::sunLightColor[i] = (s * 64.0f + 255.0f - 64.0f - 1.0f) / 255.0f;
        if (!disco) {
            zanMaterial::fogColor[i] = zanMaterial::sunLightColor[i];
        }
    }
    const float e = ms * 0.05f;
    // The axes turn at different rates, repeating after 1200, 720 and 900 ms in both modes. At
    // time 0 the direction is (0, 1, 0).
    const float x = std::sin(3.0f * e * 2.0f * DEG);
    const float y = std::cos(5.0f * e * 2.0f * DEG);
    const float z = std::sin(4.0f * e * 2.0f * DEG);
    const float scale = zanMath::InvSqrt(x * x + y * y + z * z);
    zanMaterial::sunDirectionTransform[0] = x * scale;
    zanMaterial::sunDirectionTransform[1] = y * scale;
    zanMaterial::sunDirectionTransform[2] = z * scale;
    // The clear colour follows the fog set above, so the empty background matches it; disco leaves
    // both alone.
    if (!disco && zanRHI::cState != nullptr) {
        zanRHI::cState->SetClearColor(zanMaterial::sunLightColor[0], zanMaterial::sunLightColor[1],
                                      zanMaterial::sunLightColor[2], 1.0f);
    }
}

// Scaled to length 1 by the fast inverse square root; a zero vector stays zero.
void Normalize3(float *v) {
    const float scale = zanMath::InvSqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; i++) {
        v[i] *= scale;
    }
}

// A flash pulls the sun towards itself, as the view's turn sees it, and its colours tint the
// light and the shade.
void BendTowardsGlare(const zanRenderView &view, const sceneGlare_t &glare) {
    const zanMatrix &m = view.pitchYawRotation;
    const zanVec3 &o = glare.origin;
    float p[3] = {m[0] * o.x + m[4] * o.y + m[8] * o.z + m[12], m[1] * o.x + m[5] * o.y + m[9] * o.z + m[13],
                  m[2] * o.x + m[6] * o.y + m[10] * o.z + m[14]};
    Normalize3(p);
    for (int i = 0; i < 3; i++) {
        // Both vectors have length 1 here if the sun's had, so they weigh the same: (0, 0, 1) less
        // (1, 0, 0) becomes about (-0.71, 0, 0.71) once normalized.
        zanMaterial::sunDirectionTransform[i] -= p[i];
        zanMaterial::sunLightColor[i] += glare.whiteColor[i];
        zanMaterial::sunAmbientColor[i] += glare.blackColor[i];
    }
    Normalize3(zanMaterial::sunDirectionTransform);
    // Scaling to length 1 makes the flash shift the hue instead of piling up brightness: (1, 1,
    // 0.5) plus (1, 0, 0) ends near (0.87, 0.44, 0.22). The fourth component is untouched.
    Normalize3(zanMaterial::sunLightColor);
    Normalize3(zanMaterial::sunAmbientColor);
}

} // namespace

void zanSceneLightingPass::SetupDirectionalLight(const zanRenderView &view) {
    const zanVec3 &direction = frame.level->sunDirection;
    const zanVec4 &light = frame.level->sunLightColor;
    const zanVec4 &ambient = frame.level->sunAmbientColor;
    // The level's values are written anew on each call because the steps below change them in
    // place; otherwise one flash would add to the last.
    zanMaterial::sunDirectionTransform[0] = direction.x;
    zanMaterial::sunDirectionTransform[1] = direction.y;
    zanMaterial::sunDirectionTransform[2] = direction.z;
    const float lightValues[4] = {light.x, light.y, light.z, light.w};
    const float ambientValues[4] = {ambient.x, ambient.y, ambient.z, ambient.w};
    for (int i = 0; i < 4; i++) {
        zanMaterial::sunLightColor[i] = lightValues[i];
        zanMaterial::sunAmbientColor[i] = ambientValues[i];
    }
    const sceneViewer_t &viewer = frame.viewer;
    const bool disco = (viewer.gameFlags & GAME_FLAG_DISCO) != 0;
    if (viewer.spiritualTime > 0.0f || disco || cvarTestSpiritColors.GetBool()) {
        UpdateSpiritMode(disco, static_cast<float>(frame.clock()));
    }
    sceneGlare_t glare;
    // Comes after the spirit mode, which overwrites the direction and colours and would erase the
    // flash.
    if (zanRender::cSceneFx != nullptr && zanRender::cSceneFx->GetGlare(glare)) {
        BendTowardsGlare(view, glare);
    }
    float *d = zanMaterial::sunDirectionTransform;
    const zanMatrix &r = view.rotation;
    // Copied first, since each result below needs all three old components while d is being
    // overwritten.
    const float x = d[0];
    const float y = d[1];
    const float z = d[2];
    d[0] = r[0] * x + r[4] * y + r[8] * z + r[12];
    d[1] = r[1] * x + r[5] * y + r[9] * z + r[13];
    d[2] = r[2] * x + r[6] * y + r[10] * z + r[14];
}
