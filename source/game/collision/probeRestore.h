// A trial move's undo: what a probe through the collision model changes on the object (origin,
// previous origin, movement, floor and ceiling heights, sector), put back when the probe ends.
// The sector comes back through SetSector, which relinks the object at the end of that sector's
// list; the area link is not touched (the probes' flags keep the collision model off it).
//
//     zanProbeRestore restore(*object);
//     object->vMovement = point - object->vOrigin;
//     zanGame::cCModel->MoveObject(object, flags);   // read the result before the scope ends
#pragma once

#include "game/world/worldObject.h"

class zanProbeRestore {
  public:
    explicit zanProbeRestore(zanWorldObject &object)
        : object(object), origin(object.vOrigin), prevOrigin(object.vPrevOrigin), movement(object.vMovement),
          floorHeight(object.floorHeight), ceilingHeight(object.ceilingHeight), sector(object.sector) {}
    ~zanProbeRestore() {
        object.vMovement = movement;
        object.vOrigin = origin;
        object.vPrevOrigin = prevOrigin;
        object.floorHeight = floorHeight;
        object.ceilingHeight = ceilingHeight;
        object.SetSector(sector);
    }
    zanProbeRestore(const zanProbeRestore &) = delete;
    zanProbeRestore &operator=(const zanProbeRestore &) = delete;

  private:
    zanWorldObject &object;
    const zanVec3 origin;
    const zanVec3 prevOrigin;
    const zanVec3 movement;
    const float floorHeight;
    const float ceilingHeight;
    sector_t *const sector;
};
