// The animation manager: every animation file the game reads, cached by path for the rest of
// the run, so that models set during play never reach the file system twice for one file; it
// also makes and frees each actor's animation player, which the actor's room cannot see. The
// start-up wiring installs it behind zanGame::cAnimManager (game/base/managers.h).
//
//     animBlock_s *block = zanGame::cAnimManager->Load("anims/creature_anim.bin");
//     if (block != nullptr && block->loaded) { ... }
//
// Main thread only.
#pragma once

#include "game/base/managers.h"

namespace zanGameAnim {
// The one manager.
zanAnimManager &Manager();
} // namespace zanGameAnim
