// The movers and obstacles of the collision tests as the collision model knows them: an actor is
// a world object with a body record, the player's body one of the player's kind that touches
// while it lives, an effect one of the effect's kind that passes through its owner.
#pragma once

#include "game/world/body.h"
#include "game/world/worldObject.h"

namespace zanTest {

class BodyObject : public zanWorldObject, public actorBody_t {
  public:
    explicit BodyObject(kind_t kind = kind_t::plain) : zanWorldObject(kind, this) {}
};

class PlayerBodyObject : public BodyObject {
  public:
    PlayerBodyObject() : BodyObject(kind_t::player) {}
    bool TouchesActors() const override { return !dead; }
    bool dead = false;
};

class EffectObject : public zanWorldObject {
  public:
    EffectObject() : zanWorldObject(kind_t::effect, nullptr) {}
    const zanWorldObject *PassesThrough() const override { return owner; }
    void SetOwner(zanWorldObject *object) { owner = object; }

  private:
    zanWorldObject *owner = nullptr;
};

} // namespace zanTest
