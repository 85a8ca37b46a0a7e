// The level's sun as the materials light by (sceneLighting.cpp): before each drawing of the
// scene, its direction in the view's eye space and its light and shade colours, cycled by spirit
// mode and the disco cheat and pulled towards a flash.
#pragma once

#include "core/cvar.h"

class zanRenderView;
struct sceneFrame_t;

class zanSceneLightingPass {
  public:
    explicit zanSceneLightingPass(const sceneFrame_t &sceneFrame) : frame(sceneFrame) {}

    void SetupDirectionalLight(const zanRenderView &view);

    static zanCvar cvarTestSpiritColors;

  private:
    const sceneFrame_t &frame;
};
