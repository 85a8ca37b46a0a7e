// The body's movement away from solid ground: swimming, diving, anti-gravity, the fly and noclip
// cheats and the death movements.
#include "game/collision/puppet.h"

#include "framework/stub.h"
#include "game/player/playerLocal.h"

// Until these modes arrive a body in them stays where it is.
void zanPuppet::SwimMove(zanPlayerCmdLocal *) {
    ZAN_STUB("zanPuppet::SwimMove", "swimming at the surface");
}

void zanPuppet::UnderWaterMove(zanPlayerCmdLocal *) {
    ZAN_STUB("zanPuppet::UnderWaterMove", "diving");
}

void zanPuppet::AntiGravityMove(zanPlayerCmdLocal *) {
    ZAN_STUB("zanPuppet::AntiGravityMove", "floating in an anti-gravity volume");
}

void zanPuppet::FlyMove(zanPlayerCmdLocal *) {
    ZAN_STUB("zanPuppet::FlyMove", "the fly and noclip cheats");
}

void zanPuppet::FallDeathMove(zanPlayerCmdLocal *) {
    // The fall into a death pit goes through everything.
    vMovement = vVelocity;
    vOrigin += vVelocity;
}

void zanPuppet::DeathSinkMove() {
    ZAN_STUB("zanPuppet::DeathSinkMove", "the drift of a body that died under water");
}

void zanPuppet::EnterWater(int) {
    ZAN_STUB("zanPuppet::EnterWater", "the water transitions");
}

float zanPuppet::GetOxygenStatus() {
    // Out of water the air is full: 70 s of it, of which the bar shows the last 15.
    return 1.0f + 55.0f / 15.0f;
}
