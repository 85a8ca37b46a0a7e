// The actor factory: makes actors by class name through the runtime class registry, gives each its
// definition, place, yaw, type and sector, and spawns it. The level loader spawns every map
// placement through it; scripts spawn by definition number or name, and the player builds its
// weapon objects by class. The actors room implements it and the start-up wiring installs it behind
// zanGame::cActorFactory; until then the pointer is null and placements stay records.
//
//     zanWorldObject *crate = zanGame::cActorFactory->Spawn(200, x, y, z, yaw, -1);
//
// Angles are radians; a sector is an index into the world's sector array, negative for none. A
// class name the registry lacks is a fatal error; a definition whose class is no actor (no world
// object for Construct) is refused with a warning and gives null. Main thread only.
#pragma once

#include "framework/zstring.h"

class zanDict;
class zanWorldObject;
struct mapActor_t;

class zanActorFactory {
  public:
    virtual ~zanActorFactory() = default;

    // The object of the class, already spawned.
    virtual zanWorldObject *Construct(const char *className, zanDict *definition, int type, float x, float y,
                                      float z, float yaw, int sector) = 0;
    // The actor of the numbered definition; without one a plain actor of that type.
    virtual zanWorldObject *Spawn(int type, float x, float y, float z, float yaw, int sector) = 0;
    // The actor of the named definition; without one a plain actor of type -1.
    virtual zanWorldObject *Spawn(const char *name, float x, float y, float z, float yaw, int sector) = 0;
    zanWorldObject *Spawn(const zanStr &name, float x, float y, float z, float yaw, int sector) {
        return Spawn(name.c_str(), x, y, z, yaw, sector);
    }
    // One map placement: the actor of its type at its place, the record copied in and kept as the
    // actor's, then the map's model and animation file when the map names a model (null or empty
    // for none). Null when no actor results.
    virtual zanWorldObject *SpawnMapActor(mapActor_t *record, const char *model, const char *animation) = 0;
};

namespace zanGame {
extern zanActorFactory *cActorFactory;
}
