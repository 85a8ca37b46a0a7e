// The move pipeline, the sector walk and the tests against the sector geometry.
#include "game/collision/cmodel.h"

#include "framework/assertion.h"
#include "game/world/worldObject.h"
#include "math/angle.h"
#include "math/zmath.h"

namespace {

zanCModel cmLocal;

constexpr float stepEpsilon = 1.024f;
// The cylinders' touch (as TraceCylinder widens them).
constexpr float touchEpsilon = 1.024f;
// Far more than the rounding of the wall-radius tests, at any coordinates a level holds.
constexpr float wallRoundingMargin = 1.0f;
constexpr uint32_t SF_WATER = AAF_WATER;
constexpr uint32_t SF_BLOCK = AAF_BLOCK;
constexpr uint32_t SF_CLIFF = AAF_CLIFF;
constexpr uint32_t SF_CLIMB = AAF_CLIMB;
constexpr uint32_t SF_BRIDGE = AAF_ONESIDED;
constexpr uint32_t SF_CEILING = AAF_CEILING;
constexpr uint32_t SF_CRAWL = AAF_CRAWL;
constexpr uint32_t SF_SLOPETEST = AAF_SLOPETEST;

uint32_t Flags(const sector_t *s) {
    return uint32_t(uint16_t(s->flags));
}

bool IsSteep(const sector_t *s) {
    return s->floorPlane.c <= 0.5f;
}

bool IsCliff(const sector_t *s) {
    if (Flags(s) & SF_SLOPETEST) {
        return IsSteep(s);
    }
    return (Flags(s) & SF_CLIFF) != 0;
}

bool DeathPit(const sector_t *s) {
    return (s->area->flags & AAF_DEATHPIT) != 0;
}

zanVec3 PlaneNormal(const zanPlane &p) {
    return zanVec3(p.a, p.b, p.c);
}

bool ListsNeighbour(const sector_t *s, const sector_t *n) {
    return s->neighbor[0] == n || s->neighbor[1] == n || s->neighbor[2] == n;
}

bool AllFloorsBelow(const sector_t *s, float z) {
    return s->vertex[0]->z < z && s->vertex[1]->z < z && s->vertex[2]->z < z;
}

// Distance of p from an edge line along its unit normal, positive inside the sector.
float EdgeDistance(const zanLine &e, const zanVec3 &p) {
    return (p.x - e.a.x) * e.unitNormal.x + (p.y - e.a.y) * e.unitNormal.y;
}

// A move in progress; cleared however the move ends.
class moveGuard_t {
  public:
    explicit moveGuard_t(bool &flag) : flag(flag) { flag = true; }
    ~moveGuard_t() { flag = false; }
    moveGuard_t(const moveGuard_t &) = delete;
    moveGuard_t &operator=(const moveGuard_t &) = delete;

  private:
    bool &flag;
};

} // namespace

zanCModel *zanGame::cCModel = nullptr;

zanCModel &zanGameCollision::CModel() {
    return cmLocal;
}

zanCModel::zanCModel()
    : vIntercept(0, 0, 0), vStart(0, 0, 0), vEnd(0, 0, 0), vMovement(0, 0, 0), vContactNormal(0, 0, 0) {
}

zanWorldObject *zanCModel::ContactActor() const {
    return contactObject != nullptr && contactObject->IsActor() ? contactObject : nullptr;
}

bool zanCModel::PointInsideSector(const zanVec3 &p, const sector_t *sector) {
    return sector->Contains(p.x, p.y);
}

void zanCModel::ClearContact() {
    fraction = 1.0f;
    edgeFraction = 1.0f;
    contactObject = nullptr;
    destSector = nullptr;
    contactEdge = nullptr;
    vContactNormal = zanVec3(0, 0, 0);
}

bool zanCModel::CallCollide() {
    if (Has(CF_NOCOLLIDEFUNC)) {
        return true;
    }
    return object->OnCollide(this);
}

void zanCModel::BeginWalk(sector_t *start) {
    sectorList.Reset();
    sectorList.Set(start);
    const zanWorld &world = *zanGame::cWorld;
    walkSectors = world.sectors;
    walkBytes = world.sectors != nullptr ? uintptr_t(world.numSectors) * sizeof(sector_t) : 0;
    walkStamps.BeginPass(world.numSectors);
}

bool zanCModel::MoveObject(zanWorldObject *obj, uint32_t flags) {
    if (obj == nullptr || obj->sector == nullptr) {
        return false;
    }
    // A move from inside a callback would overwrite the state the outer move still uses.
    if (!zanCheck(!bMoving)) {
        return false;
    }
    moveGuard_t guard(bMoving);

    clipFlags = flags;
    clipResult = 0;
    ClearContact();
    vIntercept = obj->vOrigin;
    object = obj;
    bObjectIsFx = obj->Kind() == zanWorldObject::kind_t::effect;
    radius = obj->radius;
    height = obj->height;
    wallRadius = obj->wallRadius;
    vMovement = obj->vMovement;
    vStart = obj->vOrigin;
    vEnd = vStart + vMovement;
    touched.Reset();

    if (obj->vMovement.UnitSq() == 0.0f) {
        ClipFloorHeight(obj);
        return CheckPosition(obj);
    }

    const bool wasOnGround = obj->OnGround();
    const bool wasCliff = IsCliff(obj->sector);
    const bool wasSteep = IsSteep(obj->sector);

    if (!wasCliff && !Trace() && wasOnGround && wasSteep) {
        TrackGroundSector(obj->sector);
    }
    vIntercept = vEnd;
    obj->vPrevOrigin = vStart;

    CollideObjectWithWorld();

    if (!wasSteep && wasOnGround && !wasCliff && !Trace() && IsSteep(obj->sector)) {
        vEnd = vStart + vMovement;
        TrackGroundSector(obj->sector);
    }

    if (Trace()) {
        obj->vOrigin = vIntercept;
    } else {
        obj->vOrigin = vStart + vMovement;
        obj->vMovement = vMovement;
    }

    CheckPosition(obj);
    ClipFloorHeight(obj);
    StepDownOnSlope(obj, wasOnGround, wasCliff);
    if (!Trace()) {
        obj->LinkArea();
    }
    return true;
}

bool zanCModel::TestMove(zanWorldObject *obj, uint32_t flags, bool wallBits) {
    if (obj == nullptr || bMoving) {
        return MoveObject(obj, flags);
    }
    bStopAtBlock = (flags & CF_HITSCAN) && obj->Kind() != zanWorldObject::kind_t::player;
    bActorsFirst = bStopAtBlock && !wallBits;
    const bool moved = MoveObject(obj, flags);
    bStopAtBlock = false;
    bActorsFirst = false;
    return moved && fraction >= 1.0f;
}

void zanCModel::CollideObjectWithWorld() {
    zanVec3 normals[5];
    int numNormals = 0;
    for (int pass = 0; pass < 5; pass++) {
        ClearContact();
        vEnd = vStart + vMovement;
        vIntercept = vEnd;
        sweepBound = zanBound(zanVec3(-radius, -radius, -1.0f), zanVec3(radius, radius, height)) + vStart;
        sweepBound *= vMovement;

        MoveAcrossSlope(object->sector);
        // In a crowd the actors block most probes, and walls seldom: the answer alone asks them first.
        if (bActorsFirst) {
            CollideActors();
            if (Blocked()) {
                return;
            }
        }
        CollideWallRadius();
        MoveAcrossSectors(object->sector);
        if (!Blocked()) {
            CollideStaticCylinders();
            if (!bActorsFirst) {
                CollideActors();
            }
        }
        CollidePolyMeshes();

        if (fraction >= 1.0f) {
            return;
        }
        if (Trace()) {
            if (ContactActor() != nullptr) {
                CallCollide();
            }
            return;
        }

        if (contactObject != nullptr) {
            PushFromRadialBounds(contactObject->vOrigin, contactObject->radius + stepEpsilon);
        }
        if (contactEdge != nullptr) {
            const zanLine &e = *contactEdge;
            const float lengthSq = e.dir.x * e.dir.x + e.dir.y * e.dir.y;
            const float t = lengthSq > 0.0f
                                ? ((vStart.x - e.a.x) * e.dir.x + (vStart.y - e.a.y) * e.dir.y) / lengthSq
                                : 0.0f;
            if (t < 0.0f || t > 1.0f) {
                PushFromRadialBounds(zanVec3(e.a.x, e.a.y, 0.0f), wallRadius + stepEpsilon);
                PushFromRadialBounds(zanVec3(e.b.x, e.b.y, 0.0f), wallRadius + stepEpsilon);
            }
        }

        normals[numNormals++] = vContactNormal;
        ClipMovement(numNormals, normals);
    }
}

// Slides the movement along every listed surface it heads into. Where two surfaces meet it
// follows their crease; surfaces that are (nearly) the same are one surface, and two that
// leave no crease between them (facing each other) wedge the object: it stops sideways.
void zanCModel::ClipMovement(int numNormals, const zanVec3 *normals) {
    const float overClip = 1.0f - fraction + 0.1f;
    for (int i = 0; i < numNormals; i++) {
        const zanVec3 &ni = normals[i];
        if (vMovement.Dot(ni) >= 0.0f) {
            continue;
        }
        vMovement.Project(ni, overClip);
        for (int j = 0; j < numNormals; j++) {
            const zanVec3 &nj = normals[j];
            if (j == i || ni.Dot(nj) > 0.99f || vMovement.Dot(nj) >= 0.0f) {
                continue;
            }
            vMovement.Project(nj, overClip);
            if (vMovement.Dot(ni) >= 0.0f) {
                continue;
            }
            const float z = vMovement.z;
            const zanVec3 crease = ni.Cross(nj);
            const float lengthSq = crease.UnitSq();
            if (lengthSq < 1e-6f) {
                vMovement.x = 0.0f;
                vMovement.y = 0.0f;
            } else {
                const zanVec3 dir = crease * zanMath::InvSqrt(lengthSq);
                vMovement = dir * vMovement.Dot(dir);
            }
            if (ni.z == 0.0f && nj.z == 0.0f) {
                vMovement.z = z;
            }
        }
    }
}

void zanCModel::MoveAcrossSectors(sector_t *start) {
    BeginWalk(start);
    for (unsigned i = 0; i < sectorList.Count(); i++) {
        sector_t *s = sectorList[i];
        edgeFraction = 1.0f;
        if (Visit(s)) {
            if (!CollideCeiling(s) || !CollideFloor(s) || !CollideEdges(s)) {
                break;
            }
        }
        if (edgeFraction <= 0.0f && fraction <= 0.0f) {
            break;
        }
    }
    if (destSector == nullptr) {
        return;
    }
    if (Trace()) {
        vEnd = vIntercept;
    } else if (!(Has(CF_WALKWALLS) && MoveAcrossSlope(destSector))) {
        vEnd = vStart + vMovement;
    }
    object->SetSector(destSector);
    object->floorHeight = destSector->FloorHeightAt(vEnd.x, vEnd.y);
    object->ceilingHeight = destSector->CeilingHeightAt(vEnd.x, vEnd.y);
}

bool zanCModel::CollideEdges(sector_t *s) {
    if (!Has(CF_CLIPEDGES)) {
        return true;
    }
    int edge = -1;
    for (int k = 0; k < 3; k++) {
        float f = 1.0f;
        if (s->wallPlane[k].Intersect(vStart, vEnd, f, 0.0f, true) && f <= edgeFraction) {
            edgeFraction = f;
            edge = k;
        }
    }
    if (edge < 0) {
        return false;
    }
    sector_t *next = CrossSectorEdge(s, edge);
    if (next != nullptr) {
        sectorList.Set(next);
        if (fraction >= edgeFraction) {
            destSector = next;
        }
        if (Has(CF_ALLOWCLIMB) && !Has(CF_NOCOLLIDEFUNC) && (Flags(next) & SF_CLIMB)) {
            const float nextFloor = next->FloorHeightAt(vEnd.x, vEnd.y);
            if (nextFloor >= s->FloorHeightAt(vEnd.x, vEnd.y) && vEnd.z - nextFloor < 71.68f &&
                vMovement.Dot(PlaneNormal(next->floorPlane)) < 0.0f && !object->OnCollide(this)) {
                vStart = vStart + (vEnd - vStart) * edgeFraction;
                return false;
            }
        }
        return true;
    }
    if (Has(CF_PERPOLYGON) && s->neighbor[edge] == nullptr) {
        return true; // the world's outer boundary does not stop a projectile's trace
    }
    if (fraction > edgeFraction) {
        fraction = edgeFraction;
        const zanVec2 &e = s->edge[edge].dir;
        const zanVec3 m = vEnd - vStart;
        const zanLine path(vStart.x, vStart.y, vEnd.x, vEnd.y);
        if (e.x * m.y - e.y * m.x >= 0.0f && path.IntersectsLineInfinite(s->edge[edge], nullptr)) {
            vIntercept = vStart + (vEnd - vStart) * fraction;
            vContactNormal = PlaneNormal(s->wallPlane[edge]);
            clipResult |= CR_WALL;
            return CallCollide();
        }
    }
    return true;
}

inline bool zanCModel::RefusedByFlags(const sector_t *s, const sector_t *n) const {
    const uint32_t areaFlags = n->area->flags;
    if (Has(CF_COLLIDETRIGGERS) && (areaFlags & AAF_EVENT)) {
        return true;
    }
    if ((areaFlags & AAF_RESTRICTED) && !Has(CF_ALLOWRESTRICTEDAREAS)) {
        return true;
    }
    if ((Flags(n) & SF_BLOCK) && !Has(CF_IGNOREBLOCKERS)) {
        return true;
    }
    const bool fromWater = (Flags(s) & SF_WATER) != 0;
    const bool intoWater = (Flags(n) & SF_WATER) != 0;
    if (fromWater && !intoWater && Has(CF_NOEXITWATER)) {
        return true;
    }
    if (!fromWater && intoWater && Has(CF_NOENTERWATER) && !(areaFlags & AAF_SHALLOWWATER)) {
        return true;
    }
    return (Flags(n) & SF_CRAWL) && !Has(CF_ALLOWCRAWL);
}

inline sector_t *zanCModel::CrossSectorEdge(sector_t *s, int edge) {
    // Into a plain neighbour of level ground, under no ceiling lower than the one left, the
    // flags alone decide (as CrossSectorEdgeInFull would): the walks ask of most edges they pass.
    sector_t *n = PlainNeighbour(s, edge);
    if (n != nullptr && !IsCliff(n) && !((Flags(n) & SF_CEILING) && !(Flags(s) & SF_CEILING))) {
        return RefusedByFlags(s, n) || Has(CF_NOEXITWALLS) ? nullptr : n;
    }
    return CrossSectorEdgeInFull(s, edge);
}

sector_t *zanCModel::CrossSectorEdgeInFull(sector_t *s, int edge) {
    // Where the move meets the edge. The wall-radius walk asks of every edge it passes, and most
    // crossings need no point, so it is worked out only where a test reads it.
    const auto edgePoint = [this] { return vStart + (vEnd - vStart) * edgeFraction; };
    zanWorld *world = zanGame::cWorld;
    sector_t *n = s->neighbor[edge];
    bool searched = false;
    if (n == nullptr) {
        if (Walled(s, edge)) {
            return nullptr;
        }
        const zanVec3 p = edgePoint();
        n = world->FindNextClosestSector(s, zanVec3(p.x, p.y, vEnd.z));
        searched = true;
        if (n == nullptr) {
            return nullptr;
        }
    } else if (n->bridges.Length() > 0) {
        sector_t *bridge = GetLinkedBridge(n, edgePoint());
        if (bridge != nullptr && bridge != s) {
            n = bridge;
        }
    }
    if ((Flags(s) & SF_BRIDGE) && !ListsNeighbour(n, s)) {
        const zanVec3 p = edgePoint();
        if (!PointInsideSector(p, n)) {
            n = world->FindNextClosestSector(s, zanVec3(p.x, p.y, vStart.z));
            searched = true;
            if (n == nullptr) {
                return nullptr;
            }
        }
    }
    if (searched && (Flags(n) & SF_CEILING)) {
        for (const mapVertex_t *floor : s->vertex) {
            const bool covered = n->vertex[0]->ceilingZ > floor->z || n->vertex[1]->ceilingZ > floor->z ||
                                 n->vertex[2]->ceilingZ > floor->z;
            if (!covered) {
                return nullptr;
            }
        }
    }

    if (RefusedByFlags(s, n)) {
        return nullptr;
    }
    if ((Flags(n) & SF_CEILING) && !(Flags(s) & SF_CEILING)) {
        const zanVec3 p = edgePoint();
        const float c = n->CeilingHeightAt(p.x, p.y);
        if (Trace()) {
            if (p.z > c) {
                return nullptr;
            }
        } else if (c - p.z - height < 0.0f && !(s->FloorHeightAt(p.x, p.y) > c)) {
            return nullptr;
        }
    }

    const bool nextCliff = IsCliff(n);
    if (Has(CF_NOEXITWALLS)) {
        return nextCliff ? n : nullptr;
    }
    const bool cliff = IsCliff(s);
    if (Has(CF_CLIPEDGES) && cliff) {
        if (!nextCliff) {
            return n;
        }
        if ((Flags(s) & SF_CLIMB) && !(Flags(n) & SF_CLIMB) &&
            vEnd.z < s->FloorHeightAt(vEnd.x, vEnd.y) + stepEpsilon) {
            return nullptr;
        }
    }
    if (!nextCliff || cliff) {
        return n;
    }

    // Onto a cliff from level ground.
    if (!Has(CF_DROPOFF | CF_WALKWALLS | CF_HITSCAN)) {
        return nullptr;
    }
    bool facing = Has(CF_WALKWALLS);
    if (!facing && Has(CF_ALLOWCLIMB) && (Flags(n) & SF_CLIMB)) {
        const zanPlane &wall = s->wallPlane[edge];
        float wallAngle = (wall.a == 0.0f && wall.b == 0.0f) ? 0.0f : zanMath::ATan2(wall.a, wall.b);
        wallAngle += zanMath::pi;
        zanAngle::Normalize(wallAngle);
        float diff = object->yaw - wallAngle;
        zanAngle::Normalize(diff);
        facing = zanMath::Fabs(diff) <= 40.0f * zanMath::rad;
    }
    if (Has(CF_DROPOFF) && facing) {
        return n;
    }
    const float from = s->FloorHeightAt(vStart.x, vStart.y);
    const float to = n->FloorHeightAt(vEnd.x, vEnd.y);
    if (!(to > from)) {
        return Has(CF_DROPOFF) ? n : nullptr;
    }
    if (facing || Has(CF_ACTORMOVE)) {
        return n;
    }
    return AllFloorsBelow(n, vStart.z + stepEpsilon) ? n : nullptr;
}

bool zanCModel::Walled(const sector_t *s, int edge) const {
    return s->neighbor[edge] == nullptr && !((Flags(s) & SF_BRIDGE) && Has(CF_USEBRIDGES));
}

sector_t *zanCModel::PlainNeighbour(sector_t *s, int edge) {
    sector_t *n = s->neighbor[edge];
    if (n == nullptr || n->bridges.Length() > 0 || (Flags(s) & SF_BRIDGE)) {
        return nullptr;
    }
    return n;
}

sector_t *zanCModel::GetLinkedBridge(sector_t *s, const zanVec3 &p) const {
    if (!Has(CF_USEBRIDGES) || s->bridges.Length() == 0) {
        return nullptr;
    }
    float best = p.z - s->FloorHeightAt(p.x, p.y);
    sector_t *found = nullptr;
    for (unsigned i = 0; i < s->bridges.Length(); i++) {
        sector_t *b = s->bridges[i];
        if (!(Flags(b) & SF_BRIDGE) || !PointInsideSector(p, b)) {
            continue;
        }
        const float h = p.z - b->FloorHeightAt(p.x, p.y);
        const bool accepted = Trace() ? h >= 0.0f : h > -30.72f;
        if (accepted && zanMath::Fabs(h) < best) {
            found = b;
            best = zanMath::Fabs(h);
        }
    }
    return found;
}

// The segment against a floor or ceiling plane of the sector: a hit nearer than the current one,
// inside the triangle, becomes the move's result.
bool zanCModel::IntersectPlaneFraction(const zanPlane &plane, float &f, sector_t *s, uint32_t bit) {
    if (!plane.Intersect(vStart, vEnd, f, 0.0f, true)) {
        return true;
    }
    if (f > edgeFraction || f >= fraction) {
        return true;
    }
    const zanVec3 hit = vStart + (vEnd - vStart) * f;
    if (!PointInsideSector(hit, s)) {
        return true;
    }
    fraction = f;
    vIntercept = zanVec3(hit.x, hit.y, vStart.z + (vEnd.z - vStart.z) * f);
    vContactNormal = PlaneNormal(plane);
    clipResult |= bit;
    return CallCollide();
}

bool zanCModel::CollideFloor(sector_t *s) {
    const bool cliff = IsCliff(s);
    if (!(Has(CF_COLLIDEFLOORS) || (Has(CF_ACTORMOVE) && cliff))) {
        return true;
    }
    if (vMovement.Dot(PlaneNormal(s->floorPlane)) >= 0.0f || (!Trace() && !cliff) || DeathPit(s)) {
        return true;
    }
    float f = 1.0f;
    return IntersectPlaneFraction(s->floorPlane, f, s, CR_FLOOR);
}

bool zanCModel::CollideCeiling(sector_t *s) {
    if (Has(CF_PERPOLYGON) || !(Flags(s) & SF_CEILING)) {
        return true;
    }
    // The ceiling plane's normal points down into the open space under it.
    zanPlane plane = s->ceilingPlane;
    if (vMovement.Dot(PlaneNormal(plane)) >= 0.0f) {
        return true;
    }
    if (!Trace() && Has(CF_COLLIDEHEIGHT)) {
        const mapVertex_t &c0 = *s->vertex[0];
        plane = zanPlane(PlaneNormal(plane), zanVec3(c0.x, c0.y, c0.ceilingZ - height));
    }
    float f = 1.0f;
    return IntersectPlaneFraction(plane, f, s, CR_CEILING);
}

bool zanCModel::TrackGroundSector(sector_t *s) {
    const zanPlane &floor = s->floorPlane;
    if (floor.Distance(vEnd) > 0.0f) {
        return false;
    }
    const float h0 = s->FloorHeightAt(vStart.x, vStart.y);
    const float h1 = s->FloorHeightAt(vEnd.x, vEnd.y);
    const float dx = vEnd.x - vStart.x;
    const float dy = vEnd.y - vStart.y;
    const float horizontal = dx * dx + dy * dy;
    const float total = horizontal + (h1 - h0) * (h1 - h0);
    if (total == 0.0f) {
        vEnd.z = h0;
        return false;
    }
    const float scale = zanMath::Sqrt(horizontal / total);
    vEnd = zanVec3(vStart.x + dx * scale, vStart.y + dy * scale, h0 + (h1 - h0) * scale);
    const float below = floor.Distance(vEnd);
    if (below < 0.0f) {
        vEnd -= PlaneNormal(floor) * below;
    }
    vMovement = vEnd - vStart;
    return true;
}

bool zanCModel::MoveAcrossSlope(sector_t *s) {
    if (Has(CF_PERPOLYGON | CF_NOSLOPESTEP | CF_HITSCAN) || DeathPit(s)) {
        return false;
    }
    if (IsCliff(s) && Has(CF_WALKWALLS)) {
        return TrackGroundSector(s);
    }
    if (!Has(CF_ALLOWCLIMB) || !IsSteep(s) || !(Flags(s) & SF_CLIMB)) {
        return false;
    }
    const zanPlane &floor = s->floorPlane;
    const float facing = -(zanMath::Sin(object->yaw) * floor.a + zanMath::Cos(object->yaw) * floor.b);
    if (facing < 0.0f) {
        return false;
    }
    float f = 1.0f;
    if (floor.Intersect(vStart, vEnd, f, 0.0f, false)) {
        const float z = vStart.z + (vEnd.z - vStart.z) * f;
        if (z > s->vertex[0]->z && z > s->vertex[1]->z && z > s->vertex[2]->z) {
            return false; // over the top of the slope
        }
    }
    return TrackGroundSector(s);
}

void zanCModel::CollideWallRadius() {
    if (!Has(CF_USEWALLRADIUS) || !(wallRadius > 0.0f)) {
        return;
    }
    wallBound = zanBound(zanVec3(-wallRadius, -wallRadius, -wallRadius),
                         zanVec3(wallRadius, wallRadius, wallRadius)) +
                vStart;
    wallBound *= vMovement;
    FindPostReach();
    if (!WallRadiusWalkMayTouch()) {
        return;
    }

    BeginWalk(object->sector);
    Visit(object->sector);
    const bool ownCliff = IsCliff(object->sector);
    for (unsigned i = 0; i < sectorList.Count(); i++) {
        sector_t *s = sectorList[i];
        for (int k = 0; k < 3; k++) {
            // Most edges lead back into the walk or away from the box. A plain neighbour that the
            // walk would not take leaves the crossing only to decide whether the edge is a wall,
            // and a wall the movement heads away from does nothing: the crossing waits for the
            // edges the movement heads into.
            sector_t *plain = PlainNeighbour(s, k);
            if (plain != nullptr && (Visited(plain) || !OverlapXY(plain->bounds, wallBound))) {
                MeetWallRadiusEdge(s->edge[k], s, k);
                continue;
            }
            if (Walled(s, k)) {
                MeetWallRadiusEdge(s->edge[k], nullptr, 0);
                continue;
            }
            // A plain neighbour that the crossing gives is known new to the walk and in the box.
            sector_t *n = CrossSectorEdge(s, k);
            if (n != nullptr) {
                if (n != plain && (Visited(n) || ((Flags(s) & SF_BRIDGE) && !ListsNeighbour(n, s)) ||
                                   !OverlapXY(n->bounds, wallBound))) {
                    continue;
                }
                if (!IsCliff(n) || ownCliff || Has(CF_WALKWALLS) || n->floorPlane.Distance(vStart) < 0.0f ||
                    AllFloorsBelow(n, vStart.z + stepEpsilon)) {
                    Visit(n);
                    sectorList.Set(n);
                    continue;
                }
            }
            MeetWallRadiusEdge(s->edge[k], nullptr, 0);
        }
    }
}

bool zanCModel::EdgeMayStopWalk(const sector_t *s, int edge) {
    // The walk crosses an edge without trying it where CrossSectorEdge's inline rule gives the
    // neighbour; that rule's refusals (RefusedByFlags) are taken here as if every clip flag asked
    // for them, and a sector that may be a cliff by its slope as a cliff, so that neither the
    // move nor a change of floor height can make an edge left out here stop a walk.
    const sector_t *n = PlainNeighbour(const_cast<sector_t *>(s), edge);
    if (n == nullptr) {
        return true;
    }
    const uint32_t from = Flags(s);
    const uint32_t to = Flags(n);
    return (to & (SF_CLIFF | SF_SLOPETEST | SF_BLOCK | SF_CRAWL)) ||
           ((to & SF_CEILING) && !(from & SF_CEILING)) || ((to ^ from) & SF_WATER) ||
           (n->area->flags & (AAF_EVENT | AAF_RESTRICTED));
}

bool zanCModel::WallRadiusWalkMayTouch() {
    // With CF_NOEXITWALLS every edge stops the walk, and records put in place by hand have no
    // revision to keep the grid current by.
    const zanWorld &world = *zanGame::cWorld;
    if (!bWallCandidates || world.flagsRevision == 0 || Has(CF_NOEXITWALLS)) {
        return true;
    }
    if (!wallCandidates.Matches(world)) {
        wallCandidates.Build(world, EdgeMayStopWalk);
    }
    // The walk visits only sectors whose boxes meet wallBound, besides its start, and meets only
    // the edges that may stop it in a way that can change the move; before its first touch the
    // move is as it is now, so an edge that would not touch it now touches it in no order.
    return wallCandidates.Any(wallBound, object->sector,
                              [this](const zanLine &e) { return MayTouchWallRadiusEdge(e); });
}

inline bool zanCModel::WallRadiusEdgeInReach(const zanLine &e) const {
    const zanVec3 normal(e.unitNormal.x, e.unitNormal.y, 0.0f);
    if (vMovement.Dot(normal) >= 0.0f) {
        return false;
    }
    // The inner line is met only by a movement that ends within the radius of the edge's line or
    // past it, and a post only by one that passes within the radius and the touch of it; the
    // margin covers the rounding of those tests.
    return !(EdgeDistance(e, vEnd) > wallRadius + wallRoundingMargin) || PostInReach(e.a) || PostInReach(e.b);
}

// Each edge is met as the walk lists it. What the meeting changes (the fraction, the contact and
// the movement a post turns) the walk never reads, and what the walk reads (the move's start and
// end, the crossings) the meeting never changes, so the edges meet in the walk's order as they
// would after it.
inline void zanCModel::MeetWallRadiusEdge(const zanLine &e, sector_t *from, int edgeIndex) {
    if (!WallRadiusEdgeInReach(e)) {
        return;
    }
    // An edge with a from sector is no wall where the crossing from it is allowed. It changes
    // nothing, so it waits for the edges near enough to stop or turn the movement.
    if (from != nullptr && CrossSectorEdge(from, edgeIndex) != nullptr) {
        return;
    }
    TouchWallRadiusEdge(e);
}

zanCModel::wallContact_t zanCModel::WallRadiusContact(const zanLine &e, float &f) const {
    const float lengthSq = e.dir.x * e.dir.x + e.dir.y * e.dir.y;
    if (!(lengthSq > 0.0f)) {
        return wallContact_t::none;
    }
    const float t = ((vStart.x - e.a.x) * e.dir.x + (vStart.y - e.a.y) * e.dir.y) / lengthSq;
    if (t < 0.0f || t > 1.0f) {
        return EdgeDistance(e, vStart) < 0.0f ? wallContact_t::none : wallContact_t::posts;
    }
    const zanVec3 normal(e.unitNormal.x, e.unitNormal.y, 0.0f);
    const zanPlane inner(normal, zanVec3(e.a.x, e.a.y, 0.0f) + normal * wallRadius);
    f = 1.0f;
    return inner.Intersect(vStart, vEnd, f, 0.0f, true) && f >= 0.0f ? wallContact_t::line
                                                                     : wallContact_t::none;
}

void zanCModel::TouchWallRadiusEdge(const zanLine &e) {
    float f = 1.0f;
    switch (WallRadiusContact(e, f)) {
    case wallContact_t::none:
        return;
    case wallContact_t::posts:
        for (const zanVec2 &post : {e.a, e.b}) {
            const zanVec3 p(post.x, post.y, 0.0f);
            if (TraceCylinder(p, wallRadius, false, 0.0f, 0.0f)) {
                clipResult |= CR_WALL | CR_WALLRADIUS;
                ProjectTangentFromObject(p);
            }
        }
        return;
    case wallContact_t::line:
        fraction = f;
        contactEdge = &e;
        vIntercept = vStart + (vEnd - vStart) * f;
        vContactNormal = zanVec3(e.unitNormal.x, e.unitNormal.y, 0.0f);
        clipResult |= CR_WALL | CR_WALLRADIUS;
        return;
    }
}

bool zanCModel::MayTouchWallRadiusEdge(const zanLine &e) const {
    if (!WallRadiusEdgeInReach(e)) {
        return false;
    }
    float f = 1.0f;
    float hit = 1.0f;
    zanVec3 normal;
    switch (WallRadiusContact(e, f)) {
    case wallContact_t::line:
        return true;
    case wallContact_t::posts:
        return TraceCylinderHit(zanVec3(e.a.x, e.a.y, 0.0f), wallRadius, false, 0.0f, 0.0f, hit, normal) ||
               TraceCylinderHit(zanVec3(e.b.x, e.b.y, 0.0f), wallRadius, false, 0.0f, 0.0f, hit, normal);
    case wallContact_t::none:
        break;
    }
    return false;
}

void zanCModel::FindPostReach() {
    // The cylinder's test (IntersectSphereFraction) meets a post within its radius and the touch
    // of the movement's line, ahead of the start and before the end, where the end is judged
    // along the whole movement: a steep one reaches past its end seen from above by at most its
    // rise. The approximate square roots of the test err by a fraction of a percent.
    const zanVec3 m = vEnd - vStart;
    const float rise = zanMath::Fabs(m.z);
    const float margin = touchEpsilon + wallRoundingMargin + rise +
                         0.01f * (zanMath::Fabs(m.x) + zanMath::Fabs(m.y) + rise + wallRadius);
    postReach.min.x = wallBound.min.x - margin;
    postReach.min.y = wallBound.min.y - margin;
    postReach.max.x = wallBound.max.x + margin;
    postReach.max.y = wallBound.max.y + margin;
}

bool zanCModel::CheckPosition(zanWorldObject *obj) {
    if (Trace() || Has(CF_PERPOLYGON)) {
        return true;
    }
    sector_t *s = obj->sector;
    zanVec3 &origin = obj->vOrigin;
    if (PointInsideSector(origin, s)) {
        return true;
    }
    int chosen = -1;
    float nearest = zanMath::infinity;
    for (int k = 0; k < 3; k++) {
        const float d = EdgeDistance(s->edge[k], origin);
        if (d < nearest) {
            nearest = d;
            chosen = k;
        }
    }
    if (!(nearest < 0.0f)) {
        return true;
    }
    const zanLine &e = s->edge[chosen];
    origin.x -= e.unitNormal.x * nearest;
    origin.y -= e.unitNormal.y * nearest;
    if (PointInsideSector(origin, s)) {
        return true;
    }
    for (const mapVertex_t *v : s->vertex) {
        const zanVec3 corner(v->x, v->y, v->z);
        if (origin.DistanceSq(corner) <= 1.0f) {
            origin = corner;
            return true;
        }
    }
    if (IsCliff(s)) {
        return false;
    }
    for (int i = 0; i < 5; i++) {
        const float d = EdgeDistance(e, origin);
        if (!(d < 0.0f)) {
            break;
        }
        const float push = zanMath::Max(2.048f * -d, 2.048f * 0.01f);
        origin.x += e.unitNormal.x * push;
        origin.y += e.unitNormal.y * push;
    }
    if (!PointInsideSector(origin, s)) {
        origin.x = obj->vPrevOrigin.x;
        origin.y = obj->vPrevOrigin.y;
    }
    if (!PointInsideSector(origin, s)) {
        const float cx = (s->vertex[0]->x + s->vertex[1]->x + s->vertex[2]->x) / 3.0f;
        const float cy = (s->vertex[0]->y + s->vertex[1]->y + s->vertex[2]->y) / 3.0f;
        float t = zanMath::Fabs(EdgeDistance(e, origin)) + 0.0001f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        origin.x += (cx - origin.x) * t;
        origin.y += (cy - origin.y) * t;
        origin.z = obj->floorHeight;
        obj->vPrevOrigin = origin;
    }
    return false;
}

bool zanCModel::ClipFloorHeight(zanWorldObject *obj) {
    zanVec3 &origin = obj->vOrigin;
    const float predicted = origin.z + obj->vMovement.z;
    if (sector_t *bridge = GetLinkedBridge(obj->sector, origin)) {
        obj->SetSector(bridge);
        obj->floorHeight = bridge->FloorHeightAt(origin.x, origin.y);
        obj->ceilingHeight = bridge->CeilingHeightAt(origin.x, origin.y);
    }
    sector_t *s = obj->sector;
    if (DeathPit(s)) {
        return false;
    }
    bool clamped = false;
    if ((Flags(s) & SF_CEILING) && !Has(CF_NOCEILINGADJUST)) {
        float gap = s->CeilingHeightAt(origin.x, origin.y) - predicted;
        if (Has(CF_COLLIDEHEIGHT)) {
            const actorBody_t *body = obj->Body();
            gap -= body != nullptr ? body->baseHeight : obj->height;
        }
        if (gap < 0.0f) {
            origin.z += gap;
            vIntercept = origin;
            if (!Trace()) {
                clipResult |= CR_CLAMPED;
                const zanVec3 down = PlaneNormal(s->ceilingPlane);
                if (obj->vVelocity.Dot(down) < 0.0f) {
                    obj->vVelocity.Project(down, 1.024f);
                }
            }
            clipResult |= CR_CEILING;
            CallCollide();
            clamped = true;
        }
    }
    if (!Has(CF_NOFLOORADJUST) && !Trace()) {
        obj->floorHeight = s->FloorHeightAt(origin.x, origin.y);
        if (origin.z < obj->floorHeight) {
            origin.z = obj->floorHeight;
            vIntercept = origin;
            clipResult |= CR_FLOOR | CR_CLAMPED;
            CallCollide();
            clamped = true;
        }
    }
    return !clamped;
}

void zanCModel::StepDownOnSlope(zanWorldObject *obj, bool wasOnGround, bool wasCliff) {
    sector_t *s = obj->sector;
    if (DeathPit(s) || Trace() || Has(CF_NOSTEPDOWN) || (Has(CF_WALKWALLS) && IsCliff(s))) {
        return;
    }
    const actorBody_t *body = obj->Body();
    const float step = body != nullptr ? body->stepHeight : 10.24f;
    if (vMovement.z <= 0.0f && wasOnGround && IsCliff(s) == wasCliff &&
        obj->vOrigin.z - obj->floorHeight <= step) {
        obj->vOrigin.z = obj->floorHeight;
    }
}
