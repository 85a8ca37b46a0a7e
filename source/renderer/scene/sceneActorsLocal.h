// The game's actors in the scene (sceneActors.cpp): each drawing collects the visible actors'
// model surfaces into the surface lists (the weapon's into the weapon lists) and queues their
// trails; the main view then issues their occlusion queries after the cells', draws the blob
// shadows under those that cast them right after the world, and the weapon last, in its own
// fixed projection.
#pragma once

#include "core/cvar.h"

#include <vector>

class zanActor;
class zanBound;
class zanPlane;
class zanRenderView;
class zanSceneGridPass;
class zanSceneSurfaceLists;
class zanSceneTrailPass;
class zanSceneWaterPass;
struct drawWaterSurface_t;
struct sceneFrame_t;

// A blob-shadow caster of this frame and its fade with distance from the view, 0 to 1.
struct actorShadow_s {
    zanActor *actor = nullptr;
    float fade = 0.0f;
};

class zanSceneActorPass {
  public:
    zanSceneActorPass(sceneFrame_t &sceneFrame, zanSceneSurfaceLists &surfaceLists,
                      zanSceneTrailPass &trailPass, const zanSceneWaterPass &waterPass,
                      zanSceneGridPass &gridPass)
        : frame(sceneFrame), surfaces(surfaceLists), trails(trailPass), water(waterPass), grid(gridPass) {}

    void Clear() { visibleActors.clear(); }
    void Release();
    // The actors' surfaces queued into the lists, their trails into the trail pass.
    void CollectVisibleObjectSurfaces(const zanRenderView &view);
    // Issues the occlusion queries of the actors the last collection found visible.
    void ProcessActorQueries(const zanRenderView &view);
    void DrawWeapons(const zanRenderView &view);
    void DrawSimpleActorShadows(const zanRenderView &view);
    // In the water reflection, an actor is drawn only over a water plane and in front of the
    // reflecting one: its world bound is not wholly behind the plane and its x-y rectangle
    // meets (edges touching) the rectangle of a water plane's bound.
    static bool ReflectionShowsActor(const zanBound &worldBound, const zanPlane &reflectPlane,
                                     const std::vector<drawWaterSurface_t> &water);

    const std::vector<zanActor *> &VisibleActors() const { return visibleActors; }
    const std::vector<actorShadow_s> &ShadowCasters() const { return shadowCasters; }

    static zanCvar cvarSimpleShadows;

  private:
    sceneFrame_t &frame;
    zanSceneSurfaceLists &surfaces;
    zanSceneTrailPass &trails;
    const zanSceneWaterPass &water;
    zanSceneGridPass &grid;
    std::vector<zanActor *> visibleActors;
    std::vector<actorShadow_s> shadowCasters;
};
