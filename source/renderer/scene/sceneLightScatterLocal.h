// The light scatter's occluders (sceneLightScatter.cpp), after the weapon: where the sun is on
// the screen and how strong its rays are, eased from frame to frame, and a half-window target
// cleared to the fog colour into which the scene draws the sun again and the world and the weapon
// black over it, for post-processing to blur outwards from the sun and add over the frame.
#pragma once

#include <functional>

class zanRenderView;
class zanRHIRenderTarget;
class zanSceneSkyPass;
struct sceneFrame_t;

class zanSceneLightScatterPass {
  public:
    zanSceneLightScatterPass(sceneFrame_t &sceneFrame, const zanSceneSkyPass &skyPass)
        : frame(sceneFrame), sky(skyPass) {}

    // Eases the strength; true when the occluders are to be drawn, with the target bound, the
    // sun's projection loaded and the frame's pass set to the occluders'.
    bool BeginOccluders(const zanRenderView &view);
    // After the sun: the scene's depth as black over the glow, and the weapon's surfaces next
    // (drawn by the scene) take the white texture.
    static void DrawSceneOccluders();
    // Unbinds the target and gives the main pass back.
    void EndOccluders();
    // The last frame's length in seconds the strength eases by; the session's unless a test
    // puts its own.
    void SetFrameTime(std::function<double()> newFrameTime) { frameTime = std::move(newFrameTime); }
    float SunScreenX() const { return sunScreenX; }
    float SunScreenY() const { return sunScreenY; }
    float SunScreenZ() const { return sunScreenZ; }
    float LightScatterStrength() const { return lightScatterStrength; }
    // The target the pass filled, held until the composite lets it go (null when none is held).
    static zanRHIRenderTarget *LightScatterTarget();
    static void ReleaseLightScatterTarget();

  private:
    sceneFrame_t &frame;
    const zanSceneSkyPass &sky;
    std::function<double()> frameTime;
    float sunScreenX = 0.0f;
    float sunScreenY = 0.0f;
    float sunScreenZ = 0.0f;
    float lightScatterStrength = 0.0f;
};
