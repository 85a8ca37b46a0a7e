// The clip flags of the player's body walking, for the benchmarks that walk something through a
// level the way the body does (the body's own set lives in the player room).
//
//     zanGame::cCModel->MoveObject(walker, zanBench::BODY_WALK_FLAGS | CF_USEWALLRADIUS);
#pragma once

#include "game/collision/cmodel.h"

#include <cstdint>

namespace zanBench {

constexpr uint32_t BODY_WALK_FLAGS = CF_CLIPEDGES | CF_DROPOFF | CF_COLLIDEFLOORS | CF_ALLOWCLIMB |
                                     CF_ALLOWCRAWL | CF_NOSLOPESTEP | CF_COLLIDEHEIGHT |
                                     CF_GREASESLIDEOBJECTS | CF_ALLOWRESTRICTEDAREAS | CF_USEBRIDGES;
static_assert(BODY_WALK_FLAGS == 0x16006D05u);

} // namespace zanBench
