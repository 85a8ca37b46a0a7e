// The game's side of the scene renderer: the loaded level as the renderer reads it (registered
// behind zanRender::cSceneWorld at start-up) and, until the play loop and its camera exist, the
// view the level is drawn from: the camera at the player start.
//
//     zanGameSceneView::StartLevel();   // a level has loaded
//     zanGameSceneView::DrawLevel();    // each drawn frame while it runs
//     zanGameSceneView::StopLevel();    // before it unloads
//
// Main thread only.
#pragma once

class zanRenderView;

namespace zanGameSceneView {
// The view from the level's player start (the first placement of type 0; the level's origin
// without one), at its eye height, facing its yaw.
void SetupStartView(zanRenderView &view);
void StartLevel();
void DrawLevel();
void StopLevel();
} // namespace zanGameSceneView
