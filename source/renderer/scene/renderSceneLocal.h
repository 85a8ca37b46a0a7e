// The scene renderer's implementation (renderScene.h has the interface): the frame's order of
// passes and the per-frame view state they share. Each pass owns its GPU objects, its cached
// state and its header: the surface lists (sceneSurfacesLocal.h), the grid walk and occlusion
// queries (sceneGridLocal.h), the actors, the sun light, the sky, the particles, the trails, the
// water, the light scatter's occluders and the debug overlays. Only the scene's own files and
// its tests include this header.
#pragma once

#include "renderer/scene/renderScene.h"
#include "renderer/scene/sceneActorsLocal.h"
#include "renderer/scene/sceneDebugLocal.h"
#include "renderer/scene/sceneFrameLocal.h"
#include "renderer/scene/sceneGridLocal.h"
#include "renderer/scene/sceneLightScatterLocal.h"
#include "renderer/scene/sceneLightingLocal.h"
#include "renderer/scene/sceneParticlesLocal.h"
#include "renderer/scene/sceneSkyLocal.h"
#include "renderer/scene/sceneSurfacesLocal.h"
#include "renderer/scene/sceneTrailsLocal.h"
#include "renderer/scene/sceneWaterLocal.h"

#include <cstdint>
#include <functional>
#include <utility>

class zanRenderSceneLocal : public zanRenderScene {
  public:
    zanRenderSceneLocal();

    void CleanUpData() override;
    void DrawView(zanRenderView &view, const sceneViewer_t &viewer) override;
    void InitScene(zanRenderView &view, const sceneLevel_t &level, const sceneViewer_t &viewer) override;
    void SetupReflectiveView(zanRenderView &view, const zanQuat &rotation) override;

    // The water reflection's drawing of the scene from the mirrored camera, into the target the
    // water pass bound: the world, the sky, the particles and the trails.
    void DrawMirroredScene(zanRenderView &mirrored);
    // The light scatter's occluders: the sun, the scene's depth and the weapon, black over the glow.
    void BeginLightScatterPass(zanRenderView &view);

    // The record and the viewer the passes read, without starting the scene: for a pass driven
    // on its own. The record must stay until CleanUpData or the next InitScene.
    void UseLevel(const sceneLevel_t &level, const sceneViewer_t &viewer) {
        frame.level = &level;
        frame.viewer = viewer;
    }
    // The clock spirit mode and the sky animate by, in milliseconds; the session's elapsed time
    // unless a test puts its own.
    void SetClock(std::function<int64_t()> newClock) { frame.clock = std::move(newClock); }
    // The fog colour the view eases towards the area's, 0-1.
    const float *FogColor() const { return frame.fogColor; }
    void SetFogColor(float r, float g, float b);

    zanSceneSurfaceLists &Surfaces() { return surfaces; }
    const zanSceneSurfaceLists &Surfaces() const { return surfaces; }
    zanSceneGridPass &Grid() { return grid; }
    zanSceneWaterPass &Water() { return water; }
    zanSceneSkyPass &Sky() { return sky; }
    zanSceneLightingPass &Lighting() { return lighting; }
    zanSceneTrailPass &Trails() { return trails; }
    zanSceneParticlePass &Particles() { return particles; }
    zanSceneActorPass &Actors() { return actors; }
    zanSceneLightScatterPass &LightScatter() { return lightScatter; }
    const zanSceneLightScatterPass &LightScatter() const { return lightScatter; }
    sunOnScreen_t SunOnScreen() const override {
        return {lightScatter.SunScreenX(), lightScatter.SunScreenY(), lightScatter.SunScreenZ(),
                lightScatter.LightScatterStrength()};
    }
    zanRHIRenderTarget *LightScatterTarget() override {
        return zanSceneLightScatterPass::LightScatterTarget();
    }
    void ReleaseLightScatterTarget() override { zanSceneLightScatterPass::ReleaseLightScatterTarget(); }

  private:
    void SetupVisibility(const zanRenderView &view);
    // A drawing's start: the lists emptied, the fog eased towards the viewer's area, the view's
    // matrices loaded.
    void Prepare(zanRenderView &view);
    void DrawWorld(zanRenderView &view);

    // Declared before the passes, which hold references to it and to the passes before them.
    sceneFrame_t frame;
    zanSceneSurfaceLists surfaces{frame};
    zanSceneGridPass grid{frame, surfaces};
    zanSceneWaterPass water{frame, surfaces};
    zanSceneTrailPass trails;
    zanSceneActorPass actors{frame, surfaces, trails, water, grid};
    zanSceneLightingPass lighting{frame};
    zanSceneSkyPass sky{frame};
    zanSceneParticlePass particles{frame, grid, trails};
    zanSceneLightScatterPass lightScatter{frame, sky};
    zanSceneDebugPass debug{frame, grid};
};
