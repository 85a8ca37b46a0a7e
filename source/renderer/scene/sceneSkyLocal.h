// The sky and the sun (sceneSky.cpp): in an area that shows them, three camera-centred planes in
// the level's sky material and a sun billboard, drawn after the world (and the blob shadows) in
// a far projection of their own so that they fill only what the world left empty. The light
// scatter draws the sun again into its occluder image.
#pragma once

#include "math/vector.h"
#include "renderer/material.h"
#include "rhi/rhiShader.h"

#include <cstdint>

class zanRenderView;
class zanRHIShader;
struct sceneFrame_t;

class zanSceneSkyPass {
  public:
    explicit zanSceneSkyPass(sceneFrame_t &sceneFrame);

    void DrawSkies(zanRenderView &view);
    void DrawSun(zanRenderView &view);
    zanVec3 GetSunOrigin(const zanRenderView &view) const;
    // Lets the level's sky material go.
    void Release() { skyMaterial.Release(); }
    // "progs/sunspot" when its source was found and it linked; null otherwise.
    static zanRHIShader *SunProgram();

  private:
    void DrawSkyPlane(const zanRenderView &view, float scale, float height, uint8_t alpha);

    sceneFrame_t &frame;
    zanRefCountPtr<zanMaterial> skyMaterial;
    // The clock's uniform in each sky material's program.
    zanUniformLocations skyUniforms;
};
