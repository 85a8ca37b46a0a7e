// What the body's movement modes read of the command and the view settings alike: a held button,
// a centred stick, an angle wrapped into one turn, and whether turning tilts the view. Main
// thread only; the settings are the game object's, found by name once.
#pragma once

#include "core/cvar.h"
#include "game/player/playerLocal.h"
#include "math/angle.h"

#include <cstdint>

namespace zanPuppetInput {

// A stick closer to its middle than this counts as centred.
constexpr float DEAD_BAND = 0.00001f;

inline bool Held(const zanPlayerCmdLocal *cmd, uint16_t button) {
    return (cmd->buttons & button) != 0;
}

inline bool Centred(float stick) {
    return stick > -DEAD_BAND && stick < DEAD_BAND;
}

inline float Wrapped(float angle) {
    return zanAngle::Normalize(angle);
}

// A missing setting reads as its default, on.
inline bool TurnBobOn() {
    static zanCvar *const cvar = zan::cCvars != nullptr ? zan::cCvars->Get("g_turnbob") : nullptr;
    return cvar == nullptr || cvar->GetBool();
}

} // namespace zanPuppetInput
