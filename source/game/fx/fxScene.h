// The game's side of the renderer's effect interface (renderer/sceneFx.h): the live effects of
// the effect manager as the particle pass reads them. The start-up wiring installs it behind
// zanRender::cSceneFx.
//
//     zanRender::cSceneFx = &zanGameFx::SceneFx();
//
// Main thread only.
#pragma once

#include "renderer/sceneFx.h"

namespace zanGameFx {
// The one implementation.
zanSceneFx &SceneFx();
} // namespace zanGameFx
