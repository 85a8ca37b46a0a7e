// The game's side of the scene renderer: the loaded level's record (cells, meshes, sectors,
// areas, the sun and the visibility set), filled once when the level starts and handed down to
// zanRender::cScene; per drawn frame the viewer, and the areas and sectors again when the world
// changed one (a flag, a moving floor, a water height). The view from the player start, which the
// play loop draws from until the player's body gives one. The developer overlays' view of the
// world objects is installed behind zanRender::cSceneWorld by the start-up wiring.
//
//     zanGameSceneView::StartLevel(view);   // a level has loaded: the view from the start
//     zanGameSceneView::DrawLevel(view);    // each drawn frame while it runs
//     zanGameSceneView::StopLevel();        // before it unloads
//
// Main thread only.
#pragma once

class zanRenderView;
class zanSceneWorld;
struct sceneLevel_t;
struct sceneViewer_t;

namespace zanGameSceneView {
// The view from the level's player start (the first placement of type 0; the level's origin
// without one), at its eye height, facing its yaw.
void SetupStartView(zanRenderView &view);
// Sets the view up from the player start and begins the scene with it.
void StartLevel(zanRenderView &view);
// Fills the level's record from the loaded world and starts the scene with it seen from the
// view, which takes the far plane of the viewer's area; nothing without a GPU or a level.
void BeginScene(zanRenderView &view);
void DrawLevel(zanRenderView &view);
void StopLevel();
// The loaded world's record as the scene reads it (empty without a level), and the viewer as the
// game sees it now.
void FillLevel(sceneLevel_t &level);
sceneViewer_t Viewer();
// The record the running scene reads; empty while none runs.
const sceneLevel_t &Level();
// The world objects as the developer overlays read them.
zanSceneWorld &SceneWorld();
} // namespace zanGameSceneView
