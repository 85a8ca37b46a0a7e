#include "game/world/worldObject.h"

ZAN_DEFINE_ABSTRACT_CLASS(zanWorldObject, zanGameObject);

zanWorldObject::zanWorldObject() : zanWorldObject(kind_t::plain, nullptr) {
}

zanWorldObject::zanWorldObject(kind_t kind_, actorBody_t *body_)
    : body(body_), kind(kind_), areaLink(this), sectorLink(this), areaNode(nullptr), radius(10.24f),
      height(10.24f), wallRadius(30.72f), friction(0.5f), waterFriction(0.5f), mass(10.24f), bounceDamp(0.0f),
      vMovement(0.0f, 0.0f, 0.0f), floorHeight(0.0f), ceilingHeight(0.0f), vPrevOrigin(0.0f, 0.0f, 0.0f),
      attachedTrails(nullptr), impactType(0), airFriction(1.0f), gravity(0.75f), vVelocity(0.0f, 0.0f, 0.0f),
      sector(nullptr) {
}

zanWorldObject::~zanWorldObject() {
    if (crowdLink.buckets != nullptr) {
        crowdLink.buckets->Unlink(*this);
    }
}

void zanWorldObject::RefreshHeights(float x, float y) {
    if (sector != nullptr) {
        floorHeight = sector->FloorHeightAt(x, y);
        ceilingHeight = sector->CeilingHeightAt(x, y);
    }
}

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

bool zanWorldObject::InWater() {
    if (sector != nullptr && (sector->area->flags & AAF_ANTIGRAVITY)) {
        return false;
    }
    return GetWaterLevel() == WLT_UNDER;
}

float zanWorldObject::GetWaterHeight() const {
    return sector != nullptr ? sector->area->waterHeight : 0.0f;
}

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
    return vOrigin.z - GetFloorHeight() <= 0.5f;
}

zanQuat zanWorldObject::GetGroundRotation() const {
    return OnGround() ? sector->floorPlane.ToQuat() : zanQuat();
}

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
    return int(sector->area - zanGame::cWorld->areas);
}

void zanWorldObject::SetSector(sector_t *s) {
    sector = s;
    LinkSector();
}

void zanWorldObject::SetSector(unsigned index) {
    if (index < zanGame::cWorld->numSectors) {
        SetSector(&zanGame::cWorld->sectors[index]);
    }
}

void zanWorldObject::LinkSector() {
    // At the end of the sector's list. An object already last stays: linking it after itself
    // would take it out of the list.
    if (sector != nullptr && sector->objects.Prev() != &sectorLink) {
        sectorLink.Add(*sector->objects.Prev());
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
    sector_t *found = zanGame::cWorld->FindNextClosestSector(sector, p);
    if (found == nullptr) {
        return false;
    }
    SetSector(found);
    RefreshHeights(vOrigin.x, vOrigin.y);
    return true;
}

void zanWorldObject::SetPosition(const zanVec3 &p) {
    sector_t *found = zanGame::cWorld->FindNextClosestSector(nullptr, p);
    if (found != nullptr) {
        SetSector(found);
        RefreshHeights(p.x, p.y);
    }
    vOrigin = p;
    LinkArea();
}
