#include "game/collision/actor.h"

ZAN_DEFINE_ABSTRACT_CLASS(zanActor, zanWorldObject);
ZAN_DEFINE_ABSTRACT_CLASS(zanPuppet, zanActor);
ZAN_DEFINE_ABSTRACT_CLASS(zanFx, zanWorldObject);
