// The world object's probes through the collision model, which sits in the room above: the
// world object's own services (MoveToPosition, GetSectorAtLocation, CanSee, SightReach) ask it through this
// interface, which the collision room implements and the wiring installs. Until then the
// services answer as they do without a collision model: nothing moves, no sector is reached, and
// nothing stands between two objects.
//
//     if (zanGame::cWorldProbes != nullptr) { zanGame::cWorldProbes->CanSee(object, other, 0); }
//
// Main thread only.
#pragma once

class zanVec3;
class zanWorldObject;
struct sector_t;

class zanWorldProbes {
  public:
    virtual ~zanWorldProbes() = default;
    // Slides the object to (x, y), keeping its height above the floor.
    virtual void MoveToPosition(zanWorldObject &object, float x, float y) = 0;
    // The sector a move from the object to p reaches (null possible); the object stays put.
    virtual sector_t *SectorAtLocation(zanWorldObject &object, const zanVec3 &p, unsigned exclusions) = 0;
    // Line of sight from the object to the other, which is not null.
    virtual bool CanSee(zanWorldObject &object, const zanWorldObject &other, unsigned exclusions) = 0;
    // The point p, or where the line of sight from the object's eye towards it first meets a wall
    // or floor; p itself when nothing is known to stand between.
    virtual zanVec3 SightReach(zanWorldObject &object, const zanVec3 &p) = 0;
};

namespace zanGame {
extern zanWorldProbes *cWorldProbes;
} // namespace zanGame
