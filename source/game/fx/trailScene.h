// The game's side of the renderer's trail interface (renderer/sceneTrails.h): what the scene's
// trail pass reads of a trail, its definition and its edges. The start-up wiring installs it
// behind zanRender::cSceneTrails.
//
//     zanRender::cSceneTrails = &zanGameFx::SceneTrails();
//
// Main thread only.
#pragma once

#include "renderer/sceneTrails.h"

namespace zanGameFx {
// The one implementation.
zanSceneTrails &SceneTrails();
} // namespace zanGameFx
