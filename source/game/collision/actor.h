// Actors as the collision model and the world see them: the flags and extents every actor,
// the player's body and the effects carry. The actor subsystem derives its classes from these
// and fills the fields; the engine below it reads them, and calls OnTouch and OnCollide through
// the world object's virtual table.
//
//     if (other->InstanceOf(&zanActor::info) && (static_cast<zanActor *>(other)->flags & AF_SOLID)) { ... }
//
// The records are abstract: their runtime classes have factories that give no object. Main
// thread only.
#pragma once

#include "game/world/worldObject.h"
#include "math/bounds.h"

#include <cstdint>

enum EnumActorFlags : uint32_t {
    AF_SOLID = 0x1,
    AF_HIDDEN = 0x80,
    AF_DEAD = 0x8000,
    AF_NODRAW = 0x40000,
    AF_CANBETOUCHED = 0x200000,
};

enum EnumPlayerFlags : uint32_t {
    PF_NOCLIP = 0x1,
    PF_FLY = 0x2,
    PF_DEAD = 0x4,
    PF_GOD = 0x8,
};

class zanActor : public zanWorldObject {
    ZAN_DECLARE_CLASS(zanActor);

  public:
    // The bottom of the collision extent above the origin; the animation state supplies it.
    virtual float BaseOffset() const { return 0.0f; }

    uint32_t flags = 0;
    uint32_t clipFlags = 0;
    float baseHeight = 0.0f;
    float stepHeight = 10.24f;
    zanBound bbox; // relative to the origin
};

// The player's body.
class zanPuppet : public zanActor {
    ZAN_DECLARE_CLASS(zanPuppet);

  public:
    uint32_t playerFlags = 0;
};

class zanFx : public zanWorldObject {
    ZAN_DECLARE_CLASS(zanFx);

  public:
    // The object that fired the effect; the effect never collides with it.
    zanWorldObject *owner = nullptr;
};
