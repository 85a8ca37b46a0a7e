// The scene renderer: one frame of the level for a render view. The game calls InitScene when
// a level starts, handing it the level's record (sceneLevel.h), DrawView once per drawn frame
// with where the viewer stands, and CleanUpData when the level goes. DrawView
// walks the grid cells from the viewer outward, culls each against the view and against the
// occlusion query it issued for the cell in an earlier frame, queues the surfaces of the static
// meshes that survive and of the game's visible actors in seven lists by their material's sort
// class, sorts and draws them with the level's fog and sun, then issues the cells' and actors'
// queries, draws the actors' blob shadows, the first-person weapon and the debug overlays.
// Where the level has water, the water pass may redraw what lies under the surface distorted and
// blend over it the scene seen from a camera mirrored in the surface: the camera code hands each
// view it builds to SetupReflectiveView, which keeps its mirror for that pass.
//
//     zanRender::cScene->InitScene(view, level, viewer);  // a level starts
//     view.SetupMatrices(); view.MakeClipPlanes();
//     zanRender::cScene->SetupReflectiveView(view, zanQuat::identity);
//     zanRender::cScene->DrawView(view, viewer);          // each frame
//     zanRender::cScene->CleanUpData();                   // the level goes
//
// The level is the record handed to InitScene, read in place until CleanUpData; the actors come
// through zanRender::cSceneActors (renderer/sceneActors.h), the developer overlays' objects
// through zanRender::cSceneWorld (sceneWorld.h). zanRenderSceneLocal
// (renderSceneLocal.h, which only the scene and its tests include) is the implementation, one
// small class per pass that it calls in the frame's order; the console commands "statscene",
// "showcollision", "hidedrawmeshes" and the other overlay switches toggle the scene's flags on
// every run. Main thread only.
#pragma once

class zanQuat;
class zanRenderView;
class zanRHIRenderTarget;
struct sceneLevel_t;
struct sceneViewer_t;

class zanRenderScene {
  public:
    virtual ~zanRenderScene() = default;

    // The level goes: the scene lets its record go and draws nothing until the next InitScene.
    virtual void CleanUpData() = 0;
    virtual void DrawView(zanRenderView &view, const sceneViewer_t &viewer) = 0;
    // The level starts: the scene keeps the record (which must stay until CleanUpData) and gives
    // the view the far plane of the viewer's area.
    virtual void InitScene(zanRenderView &view, const sceneLevel_t &level, const sceneViewer_t &viewer) = 0;
    // Keeps the view's mirror for the water reflection; rotation is the inverse of any tilt the
    // caller put on the view (the identity for none).
    virtual void SetupReflectiveView(zanRenderView &view, const zanQuat &rotation) = 0;

    // Where the last frame's sun stood on the screen (x and y across it, z its depth) and how
    // strongly its light scatters, 0 for not at all: what the light-scatter post pass draws.
    struct sunOnScreen_t {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float strength = 0.0f;
    };
    virtual sunOnScreen_t SunOnScreen() const { return sunOnScreen_t(); }
    // The target the light scatter's occluders filled, held until the composite lets it go
    // (null when none is held).
    virtual zanRHIRenderTarget *LightScatterTarget() { return nullptr; }
    virtual void ReleaseLightScatterTarget() {}

    // "showcollision": the scene draws the collision surfaces instead of the level, and the
    // player's view drops its far plane to see them all.
    static bool bShowCollision;
};

namespace zanRender {
extern zanRenderScene *cScene;
} // namespace zanRender
