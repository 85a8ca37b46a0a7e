// The body record: what the rooms below the actors read of an actor besides the world object's
// own fields (origin, sector, heights, radius): its flags, its extent, how high it steps, its
// clip flags. The actor holds it as a plain base and gives the world object a pointer to it, so
// that collision, sound, anim and the effects know a moving body without knowing the actor.
//
//     if (const actorBody_t *body = other->Body(); body != nullptr && (body->flags & AF_SOLID)) { ... }
//
// Main thread only.
#pragma once

#include "math/bounds.h"
#include "math/vector.h"

#include <cstdint>

class zanRenderModel;
struct mapActor_t;

// Actor flags (flags); the names are the ones scripts see. 0x8 has no name.
enum EnumActorFlags : uint32_t {
    AF_SOLID = 0x1,
    AF_DORMANT = 0x2,
    AF_SNAPTOFLOOR = 0x4,
    AF_WOUNDEDMORTALLY = 0x10,
    AF_CASTSHADOW = 0x20,
    AF_TRIGGERSTUFF = 0x40,
    AF_HIDDEN = 0x80,
    AF_ACTIVATED = 0x100,
    AF_DISABLED = 0x200,
    AF_ENTEREDAREAEVENT = 0x400,
    AF_REMOVEONCOMPLETION = 0x800,
    AF_NOBLOOD = 0x1000,
    AF_AVOIDWATER = 0x2000,
    AF_FLOATINWATERONDEATH = 0x4000, // the definition key is flags.seeTargetInWater
    AF_DEAD = 0x8000,
    AF_STATIONARY = 0x10000,
    AF_ALIGNTOFLOOR = 0x20000,
    AF_NODRAW = 0x40000,
    AF_NONSHOOTABLE = 0x80000,
    AF_FULLVOLUME = 0x100000, // set by flags.fullVolume; scripts have no name for it
    AF_CANBETOUCHED = 0x200000,
    AF_IGNORESOUNDEVENTS = 0x400000,
    AF_TRIGGERANIMATION = 0x800000,
    AF_HOLDTRIGGERANIM = 0x1000000,
    AF_TRIGGERNAIMDELAY = 0x2000000,
    AF_STAYINWATER = 0x4000000,
    AF_ALWAYSACTIVE = 0x8000000,
    AF_COLLIDEDWITHWALL = 0x10000000,
    AF_INVINCIBLE = 0x20000000,
    AF_ALLOWTINYENEMYCHEAT = 0x40000000,
    AF_NOMOVEMENT = 0x80000000,
};

struct actorBody_t {
    uint32_t flags = 0; // AF_*
    // Relative to the origin.
    zanBound bound = zanBound(zanVec3(-128.0f, -128.0f, -128.0f), zanVec3(128.0f, 128.0f, 128.0f));
    float stepHeight = 16.0f;
    float baseHeight = 0.0f; // the height the actor spawned with
    uint32_t clipFlags = 0;
    int32_t spawnFlags1 = 0; // SF1_*: some choose how the actor's probes move
    // The map placement this actor was spawned from (the world's record, not owned); null for
    // actors the map did not place.
    mapActor_t *mapActor = nullptr;
    zanRenderModel *renderModel = nullptr; // owned by the actor; null until it has a model
};
