// The game's side of the renderer's sky interface (renderer/sceneSky.h): the loaded level's sky
// material, named by the level's text block. The start-up wiring installs it behind
// zanRender::cSceneSky.
//
//     zanRender::cSceneSky = &zanGameSceneView::SceneSky();
//
// Main thread only.
#pragma once

#include "renderer/sceneSky.h"

namespace zanGameSceneView {
// The one implementation.
zanSceneSky &SceneSky();
} // namespace zanGameSceneView
