// The actor classes for the tests of the rooms below the actors (the animation player, the
// effects), which exercise those rooms together with the real actors, the player's body and the
// animation state that drive them in the game.
#pragma once

#include "game/actors/actor.h"
#include "game/anim/animState.h"
#include "game/player/puppet.h"
