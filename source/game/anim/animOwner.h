// What the animation player needs of the actor it plays, in the anim room because the actors
// room, which defines the actor, sits above it: the world object that root motion moves, turns
// and sizes, with its body record, and the few actor rules an animation step calls on.
//
//     state.owner = actor;                       // a zanActor is a zanAnimOwner
//     owner->AnimBody().flags &= ~AF_TRIGGERANIMATION;
//
// Main thread only.
#pragma once

#include "game/world/worldObject.h"

struct animBlock_s;

class zanAnimOwner {
  public:
    zanWorldObject &AnimObject() const { return *object; }
    actorBody_t &AnimBody() const { return *body; }

    // The model's animation block (null without a render model), its path for messages (null
    // without a model), and the removal of the trails attached to its nodes.
    virtual animBlock_s *AnimBlock() const = 0;
    virtual const char *ModelName() const = 0;
    virtual void RemoveModelTrails() = 0;
    // Moves by the object's vMovement through the collision model, noting a wall in the flags.
    virtual void MoveAndSetCollidedStatus() = 0;
    // Keeps a placed actor whose job is done gone (clear false) in the map's persistent mask.
    virtual void MarkPersistentBit(bool clear) = 0;
    // The player's body and weapon keep full speed in spirit mode.
    virtual bool KeepsFullSpeed() const = 0;

  protected:
    zanAnimOwner(zanWorldObject *object_, actorBody_t *body_) : object(object_), body(body_) {}
    ~zanAnimOwner() = default;

  private:
    zanWorldObject *const object;
    actorBody_t *const body;
};
