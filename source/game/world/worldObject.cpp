/*
 * Keeps an object registered with the level it stands in, answers questions about its floor and
 * water, and carries damage to it. A move through SetPosition finds the sector, joins that
 * sector's object list, refreshes the cached heights and then takes a new place in the area tree;
 * both link steps also renew the entry in the world's crowd buckets, and OnRemove undoes all
 * three. InflictDamage turns a damage definition into a blast, a sound or a call to the OnDamage
 * hook, which does nothing here. Movement and sight queries pass to the installed probes. Linking
 * and removal use zanGame::cWorld unchecked, so a world must be installed first.
 */
#include "game/world/worldObject.h"

#include "framework/dict.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/playView.h"
#include "game/base/playerInterface.h"
#include "game/world/world.h"
#include "game/world/worldProbes.h"
#include "math/random.h"
#include "math/zmath.h"

ZAN_DEFINE_ABSTRACT_CLASS(zanWorldObject, zanGameObject);

zanWorldObject::zanWorldObject() : zanWorldObject(kind_t::plain, nullptr) {
}

// The body and the kind are const, so whether an object is an actor is settled here for its whole
// life. Both links start with this object as owner and in no list, while attachedTrails is a list
// head and has no owner.
zanWorldObject::zanWorldObject(kind_t kind_, actorBody_t *body_)
    : body(body_), kind(kind_), areaLink(this), sectorLink(this), areaNode(nullptr), radius(10.24f),
      height(10.24f), wallRadius(30.72f), friction(0.5f), waterFriction(0.5f), mass(10.24f), bounceDamp(0.0f),
      vMovement(0.0f, 0.0f, 0.0f), floorHeight(0.0f), ceilingHeight(0.0f), vPrevOrigin(0.0f, 0.0f, 0.0f),
      attachedTrails(nullptr), impactType(0), airFriction(1.0f), gravity(0.75f), vVelocity(0.0f, 0.0f, 0.0f),
      sector(nullptr) {
}

// The buckets are reached through the link's own pointer rather than zanGame::cWorld; a null
// pointer means there is no entry to take out.
zanWorldObject::~zanWorldObject() {
    if (crowdLink.buckets != nullptr) {
        crowdLink.buckets->Unlink(*this);
    }
}

// The position is passed in because SetPosition calls this before it changes vOrigin. Without a
// sector both heights keep their last values.
void zanWorldObject::RefreshHeights(float x, float y) {
    if (sector != nullptr) {
        floorHeight = sector->FloorHeightAt(x, y);
        ceilingHeight = sector->CeilingHeightAt(x, y);
    }
}

// No sector is looked up here: the heights are refreshed only if one was set beforehand. The
// previous origin starts equal to the origin, and LinkArea comes last because it reads the origin.
void zanWorldObject::Spawn() {
    zanGameObject::Spawn();
    areaNode = nullptr;
    vPrevOrigin = vOrigin;
    vVelocity = zanVec3(0.0f, 0.0f, 0.0f);
    RefreshHeights(vOrigin.x, vOrigin.y);
    LinkArea();
}

void zanWorldObject::Remove() {
    zanGameObject::Remove();
}

void zanWorldObject::OnRemove() {
    // The walk reads the next link after the owner's Remove, so that call must leave the link in
    // the list; the loop below then empties the list from the front.
    for (zanLinklist<zanGameObject> *n = attachedTrails.Next(); n != &attachedTrails; n = n->Next()) {
        n->Owner()->Remove();
    }
    while (attachedTrails.Next() != &attachedTrails) {
        attachedTrails.Next()->Remove();
    }
    UnlinkArea();
    sectorLink.Remove();
    zanGame::cWorld->actorBuckets.Unlink(*this);
    zanGameObject::OnRemove();
}

void zanWorldObject::OnTouch(zanWorldObject *) {
}

void zanWorldObject::OnDamage(zanWorldObject *, zanDict *, int) {
}

void zanWorldObject::OnActivate(zanWorldObject *) {
}

void zanWorldObject::OnDeactivate(zanWorldObject *) {
}

bool zanWorldObject::OnCollide(zanCModel *) {
    return true;
}

void zanWorldObject::OnOutOfBounds() {
}

int zanWorldObject::GetWaterLevel() {
    return PlainWaterLevel();
}

// An antigravity area counts as dry however deep the object is. Elsewhere the whole height must be
// below the surface: with the origin at z 0 and height 10.24, a water height of 20 gives true and
// one of 5 gives false.
bool zanWorldObject::InWater() {
    if (sector != nullptr && (sector->area->flags & AAF_ANTIGRAVITY)) {
        return false;
    }
    return GetWaterLevel() == WLT_UNDER;
}

// The area's stored height is returned whether or not the area is flagged as water, so this alone
// does not tell that there is any.
float zanWorldObject::GetWaterHeight() const {
    return sector != nullptr ? sector->area->waterHeight : 0.0f;
}

// Worked out afresh at the current origin, unlike the floorHeight field, which dates from the last
// refresh.
float zanWorldObject::GetFloorHeight() const {
    return sector != nullptr ? sector->FloorHeightAt(vOrigin.x, vOrigin.y) : 0.0f;
}

float zanWorldObject::GetCeilingHeight() const {
    return sector != nullptr ? sector->CeilingHeightAt(vOrigin.x, vOrigin.y) : 0.0f;
}

bool zanWorldObject::OnGround() const {
    if (sector == nullptr || (sector->area->flags & AAF_DEATHPIT)) {
        return false;
    }
    // Half a unit of clearance still counts as standing: over a floor at 64, z 64.5 is on the
    // ground and 64.6 is not. An origin below the floor counts too, as the difference is negative.
    return vOrigin.z - GetFloorHeight() <= 0.5f;
}

zanQuat zanWorldObject::GetGroundRotation() const {
    // OnGround is false without a sector, so the floor plane is read only when there is one.
    return OnGround() ? sector->floorPlane.ToQuat() : zanQuat();
}

// Compare the result with a squared range. From an origin of (0, 0, 0) and height 10.24, the point
// (3, 4, 5.12) gives 25, not 5.
float zanWorldObject::DistanceToPoint(float x, float y, float z) const {
    const zanVec3 d = zanVec3(vOrigin.x, vOrigin.y, vOrigin.z + height * 0.5f) - zanVec3(x, y, z);
    return d.UnitSq();
}

float zanWorldObject::DistanceToPoint(const zanVec3 &p) const {
    return DistanceToPoint(p.x, p.y, p.z);
}

void zanWorldObject::PrintInfo(FILE *file) {
    zanGameObject::PrintInfo(file);
    const struct {
        const char *name;
        float value;
    } floats[] = {{"radius", radius},           {"height", height},
                  {"wallRadius", wallRadius},   {"friction", friction},
                  {"airFriction", airFriction}, {"waterFriction", waterFriction},
                  {"gravity", gravity},         {"mass", mass},
                  {"bounceDamp", bounceDamp}};
    for (const auto &f : floats) {
        fprintf(file, "%s = %f\n", f.name, static_cast<double>(f.value));
    }
    fprintf(file, "vVelocity = %s\n", vVelocity.ToString().c_str());
    fprintf(file, "vMovement = %s\n", vMovement.ToString().c_str());
    fprintf(file, "qRotation = %s\n", qRotation.ToString().c_str());
    // SectorIndex uses the world without a check, so both pointers are tested here.
    fprintf(file, "sector = %i\n", sector != nullptr && zanGame::cWorld != nullptr ? SectorIndex() : -1);
    fprintf(file, "floorHeight = %f\n", static_cast<double>(floorHeight));
    fprintf(file, "ceilingHeight = %f\n", static_cast<double>(ceilingHeight));
    fprintf(file, "vPrevOrigin = %s\n", vPrevOrigin.ToString().c_str());
    fprintf(file, "impactType = %i\n", impactType);
}

int zanWorldObject::SectorIndex() const {
    return zanGame::cWorld->SectorIndex(sector);
}

int zanWorldObject::AreaID() const {
    if (sector == nullptr || zanGame::cWorld->areas == nullptr) {
        return -1;
    }
    // The area's place in the world's array, by pointer difference: the third area gives 2.
    return int(sector->area - zanGame::cWorld->areas);
}

void zanWorldObject::SetSector(sector_t *s) {
    sector = s;
    LinkSector();
}

void zanWorldObject::SetSector(unsigned index) {
    // The index is unsigned, so a -1 from a failed lookup becomes a huge value and is ignored like
    // any other index past the end.
    if (index < zanGame::cWorld->numSectors) {
        SetSector(&zanGame::cWorld->sectors[index]);
    }
}

void zanWorldObject::LinkSector() {
    // At the end of the sector's list. An object already last stays: linking it after itself
    // would take it out of the list.
    if (sector != nullptr && sector->objects.Prev() != &sectorLink) {
        sectorLink.Add(*sector->objects.Prev());
        // The order is renewed only on joining the end of the list; an object already last keeps
        // the one it has.
        crowdLink.sectorOrder = zanGame::cWorld->actorBuckets.NextOrder();
    }
    zanGame::cWorld->actorBuckets.Link(*this);
}

void zanWorldObject::UnlinkSector() {
    if (sector != nullptr) {
        sectorLink.Remove();
    }
}

void zanWorldObject::UnlinkArea() {
    areaLink.Remove();
    areaNode = nullptr;
}

void zanWorldObject::LinkArea() {
    if (!bStale) {
        // Leaving the old node first means that when Place finds no node, the object is in none
        // and areaNode is null. The box is a cube of the radius about the origin and ignores the
        // height: radius 10 at (100, 100, 0) spans (90, 90, -10) to (110, 110, 10).
        UnlinkArea();
        const zanBound box(vOrigin - zanVec3(radius, radius, radius),
                           vOrigin + zanVec3(radius, radius, radius));
        zanSDNodeObj<zanWorldObject> *node = zanGame::cWorld->areaTree.Place(box);
        if (node != nullptr) {
            zanLinklist<zanWorldObject> &list = body != nullptr ? node->items : node->others;
            areaLink.Add(*list.Prev());
            areaNode = node;
            crowdLink.areaOrder = zanGame::cWorld->actorBuckets.NextOrder();
        }
    }
    zanGame::cWorld->actorBuckets.Link(*this);
}

bool zanWorldObject::FindSector(const zanVec3 &p) {
    // The current sector is passed as the excluded one, so this looks for a different sector. The
    // object itself does not move, which is why the heights are taken at vOrigin and not at p.
    sector_t *found = zanGame::cWorld->FindNextClosestSector(sector, p);
    if (found == nullptr) {
        return false;
    }
    SetSector(found);
    RefreshHeights(vOrigin.x, vOrigin.y);
    return true;
}

// Nothing is excluded from the search, so the present sector can be found again. When no sector is
// found the object still moves, keeping its old sector and heights. LinkArea must follow the new
// origin, since it builds its box from it.
void zanWorldObject::SetPosition(const zanVec3 &p) {
    sector_t *found = zanGame::cWorld->FindNextClosestSector(nullptr, p);
    if (found != nullptr) {
        SetSector(found);
        RefreshHeights(p.x, p.y);
    }
    vOrigin = p;
    LinkArea();
}

// ---------------------------------------------------------------------------------------------
// The probes through the collision model (its room answers through zanGame::cWorldProbes), the
// aim at a target and the damage classes.

namespace {

// Aims go this far above the target's origin (its middle rather than its feet).
constexpr float AIM_RISE = 30.72f;
// A quake's reach: radius² x 10.24, so radius x 3.2 units.
constexpr float QUAKE_REACH = 10.24f;

// Where an object without a target aims: an emitter at the player's body, anything else nowhere.
const zanGameObject *AimTarget(const zanWorldObject &object) {
    if (object.Target() != nullptr) {
        return object.Target();
    }
    // Looked up once, on the first call for an object without a target, and the answer is kept,
    // even a null one.
    static const zanRTTI *emitterInfo = zanObject::Get("zanEmitter");
    if (emitterInfo == nullptr || !object.InstanceOf(emitterInfo) || zanGame::cPlayer == nullptr) {
        return nullptr;
    }
    return zanGame::cPlayer->Body();
}

} // namespace

zanWorldProbes *zanGame::cWorldProbes = nullptr;

void zanWorldObject::MoveToPosition(float x, float y) {
    if (zanGame::cWorldProbes != nullptr) {
        zanGame::cWorldProbes->MoveToPosition(*this, x, y);
    }
}

sector_t *zanWorldObject::GetSectorAtLocation(const zanVec3 &p, unsigned exclusions) {
    return zanGame::cWorldProbes != nullptr ? zanGame::cWorldProbes->SectorAtLocation(*this, p, exclusions)
                                            : nullptr;
}

int zanWorldObject::GetSectorIndexAtLocation(const zanVec3 &p, unsigned exclusions) {
    return zanGame::cWorld->SectorIndex(GetSectorAtLocation(p, exclusions));
}

bool zanWorldObject::CanSee(zanWorldObject *other, unsigned exclusions) {
    if (other == nullptr) {
        return false;
    }
    // The null test above must come first, because the probe takes the other object by reference.
    return zanGame::cWorldProbes == nullptr || zanGame::cWorldProbes->CanSee(*this, *other, exclusions);
}

zanVec3 zanWorldObject::SightReach(const zanVec3 &p) {
    return zanGame::cWorldProbes != nullptr ? zanGame::cWorldProbes->SightReach(*this, p) : p;
}

zanQuat zanWorldObject::GetAimRotation(const zanVec3 &from) {
    const zanGameObject *aimed = AimTarget(*this);
    if (aimed == nullptr) {
        return zanQuat::identity;
    }
    // For a target at (100, 0, 0) seen from (0, 0, 30.72) the direction is (100, 0, 0), a level
    // aim.
    zanVec3 dir = aimed->vOrigin + zanVec3(0.0f, 0.0f, AIM_RISE) - from;
    dir.Normalize();
    // The yaw turn first, then the pitch (the engine's product applies its left operand first).
    return zanQuat(dir.ToYaw(), zanVec3::vecUp) * zanQuat(-dir.ToPitch(), zanVec3::vecRight);
}

void zanWorldObject::InflictDamage(zanWorldObject *source, zanDict *damage) {
    if (damage == nullptr) {
        return;
    }
    if (source != nullptr && damage->GetBool("bQuake")) {
        float quake = 0.0f;
        if (damage->GetFloat("radius", quake, 0.0f) && quake > 0.0f) {
            const zanVec3 centre(source->vOrigin.x, source->vOrigin.y,
                                 source->vOrigin.z + source->height * 0.5f);
            // Both sides are squared: a radius of 100 gives 102400, so the quake is felt up to 320
            // units from the source's mid-height. A quake with no positive radius skips this test
            // and applies at any distance.
            if ((centre - vOrigin).UnitSq() > quake * quake * QUAKE_REACH) {
                return;
            }
        }
    }
    if (damage->GetBool("bExplode")) {
        // The blast starts at the source: without one there is nowhere for it to come from.
        if (source != nullptr && zanGame::cWorld != nullptr) {
            // The zero radius leaves the choice of reach to EmitExplosion. This call deals no
            // direct damage of its own, with or without a source.
            zanGame::cWorld->EmitExplosion(source, source->vOrigin, 0.0f, damage);
        }
        return;
    }
    int amount = 1;
    damage->GetInt("damage", amount, 1);
    float spread = 1.0f;
    damage->GetFloat("randomFactor", spread, 1.0f);
    zanMath::Clamp(spread, 0.0f, 1.0f);
    // The factor is the lowest share of the damage that can be dealt: 20 with a factor of 0.5
    // gives 10 to 20, and the default of 1 gives the full amount. The cast drops the fraction, so
    // small amounts can reach 0, and OnDamage is still called.
    amount = static_cast<int>(static_cast<float>(amount) * zanRand::Range(spread, 1.0f));
    // The sound's name as the definition holds it: a string of its own would cost every blow an
    // allocation.
    if (const zanHashKey *sound = damage->Find("sound")) {
        int interval = 0;
        damage->GetInt("soundInterval", interval, 0);
        const int32_t ticks = zanGame::cPlayView != nullptr ? zanGame::cPlayView->GameTicks() : 0;
        // The interval is a bit mask, not a count of ticks. With 3 the sound plays on ticks 0, 4
        // and 8; with 4 it plays on ticks 0 to 3 and is silent on 4 to 7. Without a play view the
        // tick is 0, so it plays.
        if (interval == 0 || (ticks & interval) == 0) {
            PlaySound(sound->GetValue());
        }
    }
    OnDamage(source, damage, amount);
}

void zanWorldObject::InflictDamage(zanWorldObject *source, const zanStr &name) {
    zanDict *damage =
        zanGame::cLocal != nullptr ? zanGame::cLocal->Defs().defDamageInfo.GetEntry(name) : nullptr;
    // The entry needs no test here, as the overload above returns at once on null.
    InflictDamage(source, damage);
}
