// World objects: the game objects with a body in the level (actors and effects derive from
// zanWorldObject). An object has a radius and a height, movement parameters, the sector (floor
// triangle) it stands in, with that sector's floor and ceiling heights under it, and a place in
// the world's object tree, which it takes again whenever it moves (LinkArea).
//
//     object->SetPosition(zanVec3(128, 64, 0));   // finds the sector under the point, links
//     if (object->OnGround() && object->GetWaterLevel() == WLT_INVALID) { ... }
//
// Operations that need a sector answer neutral values without one (heights 0, water level 0,
// not on the ground, indices -1). The class is abstract: its runtime-class record
// "zanWorldObject" has a factory that gives no object. Main thread only.
#pragma once

#include "game/base/gameObject.h"
#include "game/world/actorBuckets.h"
#include "game/world/body.h"
#include "game/world/world.h"
#include "math/quat.h"

class zanCModel;
class zanDict;

enum EnumWaterLevelType {
    WLT_INVALID = 0,
    WLT_OVER = 1,
    WLT_BETWEEN = 2,
    WLT_UNDER = 3,
};

class zanWorldObject : public zanGameObject {
    ZAN_DECLARE_CLASS(zanWorldObject);

  public:
    zanWorldObject();
    ~zanWorldObject() override;

    // What the rooms below a class know of it: a player's body or an effect is told apart by its
    // kind, set by its constructor, never by its class record.
    enum class kind_t : uint8_t { plain, player, effect };
    kind_t Kind() const { return kind; }

    // The actor's body record, null for any other object: the collision model's sector walks ask
    // it of every object in the sectors they cross. The object tree links actors apart from the
    // rest (zanSDNodeObj::others), so its walks meet actors only.
    const actorBody_t *Body() const { return body; }
    actorBody_t *Body() { return body; }
    bool IsActor() const { return body != nullptr; }
    // The sector whose list holds the object, or null: an object can keep its sector after
    // leaving the sector's list.
    const sector_t *ListedSector() const { return sectorLink.Next() != &sectorLink ? sector : nullptr; }

    // Objects farther than this from the world's origin are put back on that sphere.
    static constexpr float maxDistance = 20480.0f;

    // Inline: every effect's tic calls it first.
    void Tick() override {
        if (vOrigin.UnitSq() > maxDistance * maxDistance) {
            vOrigin.Clamp(maxDistance);
            OnOutOfBounds();
        }
    }
    void OnRemove() override;
    void Remove() override;
    void Spawn() override;
    // The game object's lines, then the world object's fields.
    void PrintInfo(FILE *file) override;
    virtual void OnTouch(zanWorldObject *other);
    virtual void OnDamage(zanWorldObject *source, zanDict *damage, int amount);
    virtual void OnActivate(zanWorldObject *other);
    virtual void OnDeactivate(zanWorldObject *other);
    virtual bool OnCollide(zanCModel *model);
    virtual void OnOutOfBounds();
    virtual int GetWaterLevel();
    // The world object's own answer, which GetWaterLevel gives unless a class overrides it:
    // inline, for the movers that ask it every move and know they do not override it.
    int PlainWaterLevel() const;
    // What a move reads of the mover beyond its fields, once per move or touch: the bottom of
    // its collision extent above the origin (an actor's animation supplies it), whether it
    // touches the touchable actors it meets (a living player's body), and the one object it
    // passes through (an effect's owner).
    virtual float BaseOffset() const { return 0.0f; }
    virtual bool TouchesActors() const { return false; }
    virtual const zanWorldObject *PassesThrough() const { return nullptr; }

    bool InWater();
    float GetWaterHeight() const;
    float GetFloorHeight() const;
    float GetCeilingHeight() const;
    bool OnGround() const;
    zanQuat GetGroundRotation() const;
    // Squared, from the object's mid-height centre.
    float DistanceToPoint(const zanVec3 &p) const;
    float DistanceToPoint(float x, float y, float z) const;
    int SectorIndex() const;
    int AreaID() const;
    void SetSector(sector_t *s);
    void SetSector(unsigned index);
    void LinkSector();
    void UnlinkSector();
    void UnlinkArea();
    void LinkArea();
    bool FindSector(const zanVec3 &p);
    void SetPosition(const zanVec3 &p);

    // The services below move or probe through the collision model, which answers through
    // zanGame::cWorldProbes (game/world/worldProbes.h): no code of this room or below calls them.
    // A probe puts the object back as it was and leaves the probe's end as the collision model's
    // intercept vector.
    //
    // Slides the object to (x, y) through the collision model, keeping its height above the floor.
    void MoveToPosition(float x, float y);
    // The sector a move from the object to p reaches (null possible), or its index (-1).
    sector_t *GetSectorAtLocation(const zanVec3 &p, unsigned exclusions);
    int GetSectorIndexAtLocation(const zanVec3 &p, unsigned exclusions);
    // Line of sight between the two objects' points at 0.8 x their heights.
    bool CanSee(zanWorldObject *other, unsigned exclusions);
    // How far a line of sight from the object's point at 0.8 x its height reaches towards p
    // through walls and floors (actors and props do not stop it): p itself when nothing stands
    // between.
    zanVec3 SightReach(const zanVec3 &p);
    // The rotation that aims from the point at the target, 30.72 units above its origin.
    zanQuat GetAimRotation(const zanVec3 &from);
    // One damage class from the source: a quake's reach, an explosion at the source, or its
    // randomised amount and sound, ending in OnDamage. Null, or a name not found, does nothing.
    void InflictDamage(zanWorldObject *source, zanDict *damage);
    void InflictDamage(zanWorldObject *source, const zanStr &name);

  private:
    // Just before the links: the walks read it with the link that leads to the object.
    actorBody_t *const body;
    const kind_t kind;

  public:
    zanLinklist<zanWorldObject> areaLink;
    zanLinklist<zanWorldObject> sectorLink;
    zanSDNodeObj<zanWorldObject> *areaNode;
    // Its entry in the world's crowd buckets, and when it joined its sector's and node's lists.
    bucketLink_t crowdLink;
    float radius;
    float height;
    float wallRadius;
    float friction;
    float waterFriction;
    float mass;
    float bounceDamp;
    zanVec3 vMovement;
    zanQuat qRotation;
    float floorHeight;
    float ceilingHeight;
    zanVec3 vPrevOrigin;
    zanLinklist<zanGameObject> attachedTrails;
    int32_t impactType;
    // What a free mover's tic reads, side by side and last, so that a subclass's own per-tic
    // fields can follow in the same cache lines: the push and the fall, the velocity and the
    // sector that holds its water.
    float airFriction;
    float gravity;
    zanVec3 vVelocity;
    sector_t *sector;

  protected:
    // An actor passes its body record; a player's body and an effect their kind.
    zanWorldObject(kind_t kind, actorBody_t *body);

  private:
    void RefreshHeights(float x, float y);
};

inline int zanWorldObject::PlainWaterLevel() const {
    if (sector == nullptr || !(sector->area->flags & AAF_WATER)) {
        return WLT_INVALID;
    }
    const float w = sector->area->waterHeight;
    if (vOrigin.z + height < w) {
        return WLT_UNDER;
    }
    return vOrigin.z < w ? WLT_BETWEEN : WLT_OVER;
}
