// The world object's moves and probes through the collision model: sliding to a point on the
// floor, the sector a move reaches and line of sight, behind the world room's interface.
#include "game/collision/worldObjectProbes.h"

#include "game/collision/cmodel.h"
#include "game/collision/probeRestore.h"
#include "game/world/spawnFlags.h"
#include "math/zmath.h"

namespace {

// The clip flags of each service before the caller's exclusions.
constexpr uint32_t MOVE_FLAGS = CF_CLIPEDGES | CF_DROPOFF | CF_WALKWALLS | CF_HITSCAN | CF_NOSTEPDOWN |
                                CF_NOSLOPESTEP | CF_NOCOLLIDEFUNC | CF_ALLOWRESTRICTEDAREAS | CF_ACTORMOVE |
                                CF_USEBRIDGES;
constexpr uint32_t SECTOR_PROBE_FLAGS = CF_CLIPEDGES | CF_IGNOREBLOCKERS | CF_DROPOFF | CF_NOENTERWATER |
                                        CF_NOEXITWATER | CF_NOCLIPSTATICS | CF_NOCLIPACTORS | CF_WALKWALLS |
                                        CF_HITSCAN | CF_NOCOLLIDEFUNC | CF_NOCEILINGADJUST |
                                        CF_ALLOWRESTRICTEDAREAS | CF_USEBRIDGES;
constexpr uint32_t SIGHT_FLAGS = CF_CLIPEDGES | CF_IGNOREBLOCKERS | CF_DROPOFF | CF_NOCLIPSTATICS |
                                 CF_NOCLIPACTORS | CF_WALKWALLS | CF_COLLIDEFLOORS | CF_HITSCAN |
                                 CF_COLLIDEHEIGHT | CF_NOCOLLIDEFUNC | CF_ALLOWRESTRICTEDAREAS |
                                 CF_ACTORMOVE | CF_USEBRIDGES;
// An actor's slide: a light body starts from a lighter set, and unless its own clip flags allow
// restricted areas only these bits stay.
constexpr uint32_t ACTOR_MOVE_FLAGS_LIGHT = (MOVE_FLAGS & ~(CF_DROPOFF | CF_WALKWALLS | CF_ACTORMOVE));
constexpr uint32_t ACTOR_MOVE_KEPT =
    (MOVE_FLAGS & ~CF_ALLOWRESTRICTEDAREAS) | CF_NOENTERWATER | CF_USEWALLRADIUS;
static_assert(MOVE_FLAGS == 0x1C023285u && SECTOR_PROBE_FLAGS == 0x140A02FFu && SIGHT_FLAGS == 0x1C0243E7u &&
              ACTOR_MOVE_FLAGS_LIGHT == 0x14023201u && ACTOR_MOVE_KEPT == 0x1822328Du);
// The eye height of both ends of a line of sight, in heights of each object.
constexpr float EYE_HEIGHT = 0.8f;

uint32_t MoveFlags(const zanWorldObject &object) {
    const actorBody_t *body = object.Body();
    if (body == nullptr) {
        return MOVE_FLAGS;
    }
    uint32_t flags = (body->spawnFlags1 & SF1_IMPACTKILLS) ? ACTOR_MOVE_FLAGS_LIGHT : MOVE_FLAGS;
    flags |= body->clipFlags & CF_USEWALLRADIUS;
    if (body->spawnFlags1 & SF1_NOENTERWATER) {
        flags |= CF_NOENTERWATER;
    }
    if (!(body->clipFlags & CF_ALLOWRESTRICTEDAREAS)) {
        flags &= ACTOR_MOVE_KEPT;
    }
    return flags;
}

class zanWorldProbesLocal : public zanWorldProbes {
  public:
    void MoveToPosition(zanWorldObject &object, float x, float y) override {
        // Without a sector the collision model moves nothing: the object keeps its position.
        if (object.sector == nullptr || zanGame::cCModel == nullptr) {
            return;
        }
        zanVec3 &origin = object.vOrigin;
        const float aboveFloor = origin.z - object.sector->FloorHeightAt(origin.x, origin.y);
        const zanVec3 movement = object.vMovement;
        object.vMovement = zanVec3(x - origin.x, y - origin.y, 0.0f);
        zanGame::cCModel->MoveObject(&object, MoveFlags(object));
        object.vMovement = movement;
        sector_t *const sector = object.sector;
        origin.z = aboveFloor + (sector != nullptr ? sector->FloorHeightAt(origin.x, origin.y) : 0.0f);
        if (sector == nullptr || zanCModel::PointInsideSector(origin, sector)) {
            return;
        }
        for (sector_t *next : sector->neighbor) {
            if (next != nullptr && zanCModel::PointInsideSector(origin, next)) {
                object.SetSector(next);
                object.LinkArea();
                return;
            }
        }
        if (sector_t *found = zanGame::cWorld->FindNextClosestSector(nullptr, origin)) {
            object.SetSector(found);
            object.LinkArea();
            return;
        }
        zanVec3 centroid(0.0f, 0.0f, 0.0f);
        for (const mapVertex_t *corner : sector->vertex) {
            centroid += corner->Floor();
        }
        object.SetPosition(centroid * (1.0f / 3.0f));
    }

    sector_t *SectorAtLocation(zanWorldObject &object, const zanVec3 &p, unsigned exclusions) override {
        if (zanGame::cCModel == nullptr) {
            return nullptr;
        }
        zanProbeRestore restore(object);
        object.vMovement = p - object.vOrigin;
        zanGame::cCModel->MoveObject(&object, SECTOR_PROBE_FLAGS & ~exclusions);
        return object.sector;
    }

    bool CanSee(zanWorldObject &object, const zanWorldObject &other, unsigned exclusions) override {
        // Without a sector the collision model refuses the probe, and its clip result is some
        // earlier move's: nothing is known to stand between the two.
        if (zanGame::cCModel == nullptr || object.sector == nullptr) {
            return true;
        }
        zanProbeRestore restore(object);
        object.vOrigin.z += object.height * EYE_HEIGHT;
        object.vMovement = other.vOrigin + zanVec3(0.0f, 0.0f, other.height * EYE_HEIGHT) - object.vOrigin;
        zanGame::cCModel->MoveObject(&object, SIGHT_FLAGS & ~exclusions);
        return zanGame::cCModel->ClipResult() == 0 || zanGame::cCModel->Fraction() == 1.0f;
    }

    zanVec3 SightReach(zanWorldObject &object, const zanVec3 &p) override {
        if (zanGame::cCModel == nullptr || object.sector == nullptr) {
            return p;
        }
        zanProbeRestore restore(object);
        object.vOrigin.z += object.height * EYE_HEIGHT;
        const zanVec3 from = object.vOrigin;
        object.vMovement = p - object.vOrigin;
        // A refused probe proves nothing: the view is left where it was asked for.
        if (!zanGame::cCModel->MoveObject(&object, SIGHT_FLAGS) || zanGame::cCModel->ClipResult() == 0 ||
            zanGame::cCModel->Fraction() >= 1.0f) {
            return p;
        }
        return from + (p - from) * zanMath::Max(0.0f, zanGame::cCModel->Fraction());
    }
};

zanWorldProbesLocal probesLocal;

} // namespace

zanWorldProbes &zanGameCollision::WorldProbes() {
    return probesLocal;
}
