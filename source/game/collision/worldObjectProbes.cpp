// The world object's moves and probes through the collision model: sliding to a point on the
// floor, the sector a move reaches, line of sight, the aim at a target and the damage classes.
// They live in the collision room, above the world room that declares them.
#include "framework/dict.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/playView.h"
#include "game/base/player.h"
#include "game/collision/cmodel.h"
#include "game/collision/probeRestore.h"
#include "game/world/spawnFlags.h"
#include "math/random.h"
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
// Aims go this far above the target's origin (its middle rather than its feet).
constexpr float AIM_RISE = 30.72f;
// A quake's reach: radius² x 10.24, so radius x 3.2 units.
constexpr float QUAKE_REACH = 10.24f;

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

// Where an object without a target aims: an emitter at the player's body, anything else nowhere.
const zanGameObject *AimTarget(const zanWorldObject &object) {
    if (object.Target() != nullptr) {
        return object.Target();
    }
    static const zanRTTI *emitterInfo = zanObject::Get("zanEmitter");
    if (emitterInfo == nullptr || !object.InstanceOf(emitterInfo) || zanGame::cPlayer == nullptr) {
        return nullptr;
    }
    return zanGame::cPlayer->Body();
}

} // namespace

void zanWorldObject::MoveToPosition(float x, float y) {
    // Without a sector the collision model moves nothing: the object keeps its position.
    if (sector == nullptr || zanGame::cCModel == nullptr) {
        return;
    }
    const float aboveFloor = vOrigin.z - sector->FloorHeightAt(vOrigin.x, vOrigin.y);
    const zanVec3 movement = vMovement;
    vMovement = zanVec3(x - vOrigin.x, y - vOrigin.y, 0.0f);
    zanGame::cCModel->MoveObject(this, MoveFlags(*this));
    vMovement = movement;
    vOrigin.z = aboveFloor + (sector != nullptr ? sector->FloorHeightAt(vOrigin.x, vOrigin.y) : 0.0f);
    if (sector == nullptr || zanCModel::PointInsideSector(vOrigin, sector)) {
        return;
    }
    for (sector_t *next : sector->neighbor) {
        if (next != nullptr && zanCModel::PointInsideSector(vOrigin, next)) {
            SetSector(next);
            LinkArea();
            return;
        }
    }
    if (sector_t *found = zanGame::cWorld->FindNextClosestSector(nullptr, vOrigin)) {
        SetSector(found);
        LinkArea();
        return;
    }
    zanVec3 centroid(0.0f, 0.0f, 0.0f);
    for (const mapVertex_t *corner : sector->vertex) {
        centroid += corner->Floor();
    }
    SetPosition(centroid * (1.0f / 3.0f));
}

sector_t *zanWorldObject::GetSectorAtLocation(const zanVec3 &p, unsigned exclusions) {
    if (zanGame::cCModel == nullptr) {
        return nullptr;
    }
    zanProbeRestore restore(*this);
    vMovement = p - vOrigin;
    zanGame::cCModel->MoveObject(this, SECTOR_PROBE_FLAGS & ~exclusions);
    return sector;
}

int zanWorldObject::GetSectorIndexAtLocation(const zanVec3 &p, unsigned exclusions) {
    return zanGame::cWorld->SectorIndex(GetSectorAtLocation(p, exclusions));
}

bool zanWorldObject::CanSee(zanWorldObject *other, unsigned exclusions) {
    if (other == nullptr) {
        return false;
    }
    // Without a sector the collision model refuses the probe, and its clip result is some earlier
    // move's: nothing is known to stand between the two.
    if (zanGame::cCModel == nullptr || sector == nullptr) {
        return true;
    }
    zanProbeRestore restore(*this);
    vOrigin.z += height * EYE_HEIGHT;
    vMovement = other->vOrigin + zanVec3(0.0f, 0.0f, other->height * EYE_HEIGHT) - vOrigin;
    zanGame::cCModel->MoveObject(this, SIGHT_FLAGS & ~exclusions);
    return zanGame::cCModel->ClipResult() == 0 || zanGame::cCModel->Fraction() == 1.0f;
}

zanVec3 zanWorldObject::SightReach(const zanVec3 &p) {
    if (zanGame::cCModel == nullptr || sector == nullptr) {
        return p;
    }
    zanProbeRestore restore(*this);
    vOrigin.z += height * EYE_HEIGHT;
    const zanVec3 from = vOrigin;
    vMovement = p - vOrigin;
    // A refused probe proves nothing: the view is left where it was asked for.
    if (!zanGame::cCModel->MoveObject(this, SIGHT_FLAGS) || zanGame::cCModel->ClipResult() == 0 ||
        zanGame::cCModel->Fraction() >= 1.0f) {
        return p;
    }
    return from + (p - from) * zanMath::Max(0.0f, zanGame::cCModel->Fraction());
}

zanQuat zanWorldObject::GetAimRotation(const zanVec3 &from) {
    const zanGameObject *aimed = AimTarget(*this);
    if (aimed == nullptr) {
        return zanQuat::identity;
    }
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
            if ((centre - vOrigin).UnitSq() > quake * quake * QUAKE_REACH) {
                return;
            }
        }
    }
    if (damage->GetBool("bExplode")) {
        // The blast starts at the source: without one there is nowhere for it to come from.
        if (source != nullptr && zanGame::cWorld != nullptr) {
            zanGame::cWorld->EmitExplosion(source, source->vOrigin, 0.0f, damage);
        }
        return;
    }
    int amount = 1;
    damage->GetInt("damage", amount, 1);
    float spread = 1.0f;
    damage->GetFloat("randomFactor", spread, 1.0f);
    zanMath::Clamp(spread, 0.0f, 1.0f);
    amount = static_cast<int>(static_cast<float>(amount) * zanRand::Range(spread, 1.0f));
    // The sound's name as the definition holds it: a string of its own would cost every blow an
    // allocation.
    if (const zanHashKey *sound = damage->Find("sound")) {
        int interval = 0;
        damage->GetInt("soundInterval", interval, 0);
        const int32_t ticks = zanGame::cPlayView != nullptr ? zanGame::cPlayView->GameTicks() : 0;
        if (interval == 0 || (ticks & interval) == 0) {
            PlaySound(sound->GetValue());
        }
    }
    OnDamage(source, damage, amount);
}

void zanWorldObject::InflictDamage(zanWorldObject *source, const zanStr &name) {
    zanDict *damage =
        zanGame::cLocal != nullptr ? zanGame::cLocal->Defs().defDamageInfo.GetEntry(name) : nullptr;
    InflictDamage(source, damage);
}
