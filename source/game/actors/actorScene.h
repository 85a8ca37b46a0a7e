// The game's side of the renderer's actor interface (renderer/sceneActors.h): what render models
// read of their owners, the actors. The start-up wiring installs it behind
// zanRender::cSceneActors.
//
//     zanRender::cSceneActors = &zanGameActors::SceneActors();
//
// Main thread only.
#pragma once

#include "renderer/sceneActors.h"

namespace zanGameActors {
// The one implementation.
zanSceneActors &SceneActors();
} // namespace zanGameActors
