// The game's side of the scene renderer: the loaded level as the renderer reads it (installed
// behind zanRender::cSceneWorld by the start-up wiring), the scene's start and end with the level, and the
// view from the player start, which the play loop draws from until the player's body gives one.
//
//     zanGameSceneView::StartLevel(view);   // a level has loaded: the view from the start
//     zanGameSceneView::DrawLevel(view);    // each drawn frame while it runs
//     zanGameSceneView::StopLevel();        // before it unloads
//
// Main thread only.
#pragma once

class zanRenderView;
class zanSceneWorld;

namespace zanGameSceneView {
// The view from the level's player start (the first placement of type 0; the level's origin
// without one), at its eye height, facing its yaw.
void SetupStartView(zanRenderView &view);
// Sets the view up from the player start and starts the scene with it, which gives the view the
// far plane of the start's area.
void StartLevel(zanRenderView &view);
void DrawLevel(zanRenderView &view);
void StopLevel();
// The level as the renderer reads it.
zanSceneWorld &SceneWorld();
} // namespace zanGameSceneView
