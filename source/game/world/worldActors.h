// The actors as the world sees them. The world finds placed actors by their tag, triggers them
// and runs area events on them, but the actor class and its rules live in the rooms above, so
// the world asks them through this interface. The actors room implements it and the start-up
// wiring installs it behind zanGame::cWorldActors; until then no object answers as an actor.
//
//     zanActor *actor = zanGame::cWorldActors->TaggedActor(object, 7, -1);
//     if (actor != nullptr) { zanGame::cWorldActors->Trigger(actor, activator); }
//
// Main thread only.
#pragma once

class zanActor;
class zanDict;
class zanGameObject;
class zanVec3;
class zanWorldObject;

class zanWorldActors {
  public:
    virtual ~zanWorldActors() = default;

    // The object when it is an actor the map placed with that tag and, unless type is -1, of
    // that definition type; null for any other object.
    virtual zanActor *TaggedActor(zanGameObject *object, int tid, int type) const = 0;
    // The actor as the world object it is.
    virtual zanWorldObject *Body(zanActor *actor) const = 0;
    // The actor's Trigger, unless it is activated already: false then, and nothing happens.
    virtual bool Trigger(zanActor *actor, zanWorldObject *activator) const = 0;
    // The actor's note that it stands in an event area (its event sound has played).
    virtual bool InEventArea(const zanActor *actor) const = 0;
    virtual void SetInEventArea(zanActor *actor, bool inside) const = 0;
    // A blast's damage to the actors within radius of origin that the source can see; the
    // world's EmitExplosion has checked the source and the definition and settled the radius.
    virtual void Explode(zanWorldObject *source, const zanVec3 &origin, float radius,
                         zanDict *damage) const = 0;
};

namespace zanGame {
extern zanWorldActors *cWorldActors;
}
