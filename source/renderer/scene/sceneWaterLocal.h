// The water pass (sceneWater.cpp): one plane per water area that reaches above its ceilings,
// gathered when the level starts; each frame, after the lens flares, the plane the camera stands
// over (or the nearest visible one) gets the refraction and the reflection in the screen area
// its meshes cover. The reflection has the scene draw itself again from the camera mirrored in
// the plane, which the camera code keeps up to date through SetupReflectiveView.
#pragma once

#include "core/cvar.h"
#include "math/bounds.h"
#include "math/plane.h"
#include "renderer/renderView.h"

#include <cstdint>
#include <vector>

class zanQuat;
class zanRenderSceneLocal;
class zanSceneSurfaceLists;
struct sceneFrame_t;
struct sceneLevel_t;

// A water plane of the level: the extent of its surface and the water below it, and its plane.
struct drawWaterSurface_t {
    int area = -1;
    zanBound bounds;
    zanPlane plane;
};

class zanSceneWaterPass {
  public:
    zanSceneWaterPass(sceneFrame_t &sceneFrame, zanSceneSurfaceLists &surfaceLists)
        : frame(sceneFrame), surfaces(surfaceLists) {}

    void SetupWaterSurfaces(const sceneLevel_t &level);
    void Release();
    // Keeps the view's mirror; rotation is the inverse of any tilt the caller put on the view.
    void SetupReflectiveView(const zanRenderView &view, const zanQuat &rotation);
    // The pass; the reflection has scene draw its mirrored view.
    void DrawWater(zanRenderView &view, zanRenderSceneLocal &scene);
    const std::vector<drawWaterSurface_t> &WaterSurfaces() const { return waterSurfaces; }
    const zanRenderView &ReflectView() const { return reflectView; }
    // The index of the plane the pass uses for the view; -1 for none.
    int ChooseWaterPlane(const zanRenderView &view) const;
    // The composite's depth factor of a plane's bound, 0 to 128, and the distortion scale it gives.
    static float WaterDepthFactor(const zanBound &bounds);
    static float WaterDistortionScale(float depthFactor);
    // The reflection's alpha, 0 to 128: the depth factor, raised under open sky by the sky's
    // height over the water, fixed low for shallow water.
    static float WaterReflectionAlpha(float depthFactor, uint32_t areaFlags, float skyHeight,
                                      float waterHeight);
    // The reflection's clip plane in the mirrored view's eye space: 4 units under the water
    // plane, facing up.
    static zanVec4 ReflectionClipPlane(const zanRenderView &mirrored, const zanPlane &water);

    static zanCvar cvarWaterPlaneOcclusionMultiplier;
    static zanCvar cvarWaterRefraction;
    static zanCvar cvarWaterReflection;

  private:
    void DrawWaterSurface(const zanRenderView &view);
    void SetupWaterStencil(const zanRenderView &view);
    void DrawRefractionSurfaces(const zanRenderView &view, const drawWaterSurface_t &surface);
    void DrawWaterReflection(const zanRenderView &view, const drawWaterSurface_t &surface,
                             zanRenderSceneLocal &scene);
    void DrawWaterToView(const zanRenderView &view, const drawWaterSurface_t &surface);

    sceneFrame_t &frame;
    zanSceneSurfaceLists &surfaces;
    std::vector<drawWaterSurface_t> waterSurfaces;
    // The mirrored camera of the water reflection.
    zanRenderView reflectView;
};
