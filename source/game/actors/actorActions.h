// The actors' side of the animation frame actions (game/anim/animState.h): what each action code
// does to the actor whose animation passes its frame. The start-up wiring installs it behind
// zanGame::cAnimActions.
//
//     zanGame::cAnimActions = &zanGameActors::AnimActions();
//
// Codes: 0 nothing, 55 a footstep, 232 / 233 open / close the passage at a point of the owner's
// frame (the AAF_BLOCK flag of its area's connected sectors), 248 a sound of the Sounds lookup,
// 407 the owner removes itself, 900 an effect of the Fx lookup; any other code is the owner's
// script's. Main thread only.
#pragma once

#include "game/anim/animState.h"

namespace zanGameActors {
// The one implementation.
zanAnimActions &AnimActions();
} // namespace zanGameActors
