#include "game/anim/animState.h"
#include "game/collision/actor.h"

void zanActor::Tick() {
}

void zanActor::UpdateMovement() {
}

void zanActor::OnSleep() {
}

void zanActor::OnWake() {
}
