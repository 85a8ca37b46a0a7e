// What the body's movement modes read of the command alike: a held button, a centred stick and an
// angle wrapped into one turn. Main thread only.
#pragma once

#include "game/base/playerCmd.h"
#include "math/angle.h"

#include <cstdint>

namespace zanPuppetInput {

// A stick closer to its middle than this counts as centred.
constexpr float DEAD_BAND = 0.00001f;

inline bool Held(const zanPlayerCmd &cmd, uint16_t button) {
    return (cmd.buttons & button) != 0;
}

inline bool Centred(float stick) {
    return stick > -DEAD_BAND && stick < DEAD_BAND;
}

inline float Wrapped(float angle) {
    return zanAngle::Normalize(angle);
}

} // namespace zanPuppetInput
