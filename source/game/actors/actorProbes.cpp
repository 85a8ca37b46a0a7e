// The actor's probes of its surroundings (trial moves through the collision model that put it
// back as it was), its frame for attached points, the effects it spawns and its strikes on the
// actors around a point.
#include "framework/array.h"
#include "framework/dict.h"
#include "framework/log.h"
#include "game/actors/actor.h"
#include "game/actors/enemyState.h"
#include "game/actors/scriptObject.h"
#include "game/actors/worldActorsLocal.h"
#include "game/base/gameDefs.h"
#include "game/collision/cmodel.h"
#include "game/collision/probeRestore.h"
#include "game/fx/fx.h"
#include "game/world/sdNode.h"
#include "math/angle.h"
#include "math/matrix.h"
#include "math/random.h"
#include "math/zmath.h"
#include "social/socialAchievements.h"

namespace {

// Actor flag 0x8 has no name; with AF_AVOIDWATER it lets the probes walk up walls.
constexpr uint32_t AF_PROBEWALKWALLS = 0x8;
// The probes' fan: 11 directions 11 degrees apart, from straight ahead (+y) round to 110 degrees.
constexpr int PROBE_COUNT = 11;
constexpr float PROBE_STEP = 0.19198622f;
constexpr float RING_STEP = 51.2f;
constexpr int RING_CENTRES = 33; // 0 to 352 degrees, 11 apart
constexpr float FREE_SPOT_REACH = 102.4f;
constexpr float MELEE_UNIT = 10.24f;
// Projectiles aim this far above the target point (its middle rather than its feet).
constexpr float PROJECTILE_AIM_RISE = 30.72f;

// The actors a walk found, each held by a counted reference until the walk is over: the damage
// or script calls made on them may kill, remove or spawn actors, so the tree is read first and
// acted on afterwards.
class heldActors_t {
  public:
    heldActors_t() = default;
    ~heldActors_t() {
        for (unsigned i = 0; i < actors.Length(); i++) {
            actors[i]->RemoveRef();
        }
    }
    heldActors_t(const heldActors_t &) = delete;
    heldActors_t &operator=(const heldActors_t &) = delete;

    void Hold(zanActor *actor) {
        actor->AddRef();
        actors.Push(actor);
    }
    unsigned Count() const { return actors.Length(); }
    zanActor *operator[](unsigned i) { return actors[i]; }

  private:
    zanArray<zanActor *> actors;
};

// Every live actor linked in the object tree's nodes that the box reaches and that accept takes.
template <class Accept>
void CollectActors(zanSDNodeObj<zanWorldObject> *node, const zanBound &box, const Accept &accept,
                   heldActors_t &out) {
    if (node == nullptr) {
        return;
    }
    for (zanLinklist<zanWorldObject> *l = node->items.Next(); l != &node->items; l = l->Next()) {
        zanWorldObject *object = l->Owner();
        if (object == nullptr || object->IsStale() || !object->InstanceOf(&zanActor::info)) {
            continue;
        }
        zanActor *actor = static_cast<zanActor *>(object);
        if (accept(*actor)) {
            out.Hold(actor);
        }
    }
    if (node->IsLeaf()) {
        return;
    }
    const int axis = node->axis;
    if ((&box.max.x)[axis] > node->split) {
        CollectActors(node->above, box, accept, out);
    }
    if (node->split > (&box.min.x)[axis]) {
        CollectActors(node->below, box, accept, out);
    }
}

float Distance2D(const zanVec3 &a, const zanVec3 &b) {
    return zanMath::Sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

zanVec3 FanPoint(const zanVec3 &centre, float angle, float distance) {
    return zanVec3(centre.x + zanMath::Sin(angle) * distance, centre.y + zanMath::Cos(angle) * distance,
                   centre.z);
}

} // namespace

bool zanActor::CheckPosition(const zanVec3 &point) {
    return TrialMove(point, trial_t::whole);
}

bool zanActor::TrialMove(const zanVec3 &point, trial_t kind) {
    if (zanGame::cCModel == nullptr) {
        return false;
    }
    uint32_t clip = clipFlags | CF_HITSCAN | CF_NOCOLLIDEFUNC | CF_IGNORETARGET;
    clip &= ~(CF_NOENTERWATER | CF_NOEXITWATER);
    if (flags & AF_AVOIDWATER) {
        if (flags & AF_PROBEWALKWALLS) {
            clip |= CF_WALKWALLS;
        }
        clip |= CF_NOENTERWATER;
    } else if (flags & AF_STAYINWATER) {
        clip |= CF_NOEXITWATER;
    }
    clip &= ~CF_COLLIDEFLOORS;

    zanProbeRestore restore(*this);
    vMovement = point - vOrigin;
    if (kind != trial_t::whole) {
        return zanGame::cCModel->TestMove(this, clip, kind == trial_t::answerAndWallBits);
    }
    // A refused move (no sector) leaves the last move's fraction behind: it proves nothing.
    if (!zanGame::cCModel->MoveObject(this, clip)) {
        return false;
    }
    return zanGame::cCModel->Fraction() >= 1.0f;
}

bool zanActor::CheckPosition(float angle, float radii) {
    return CheckPosition(FanPoint(vOrigin, angle, radii * radius));
}

bool zanActor::IsObstructed(const zanVec3 &centre, float distance) {
    const zanCrowdFan fan(*this, Distance2D(vOrigin, centre) + zanMath::Fabs(distance));
    for (int i = 0; i < PROBE_COUNT; i++) {
        if (!TrialMove(FanPoint(centre, static_cast<float>(i) * PROBE_STEP, distance), trial_t::answer)) {
            return true;
        }
    }
    return false;
}

bool zanActor::IsObstructed(float distance) {
    return IsObstructed(vOrigin, distance);
}

void zanActor::GetCollisionFreePosition(zanVec3 &out, float distance) {
    // Outwards from the actor for a positive distance, inwards to it for a negative one (or 0).
    const float first = distance > 0.0f ? 0.0f : zanMath::Fabs(distance);
    const float step = distance > 0.0f ? RING_STEP : -RING_STEP;
    const zanCrowdFan fan(*this, zanMath::Fabs(distance) + FREE_SPOT_REACH);
    for (int ring = 0;; ring++) {
        const float r = first + static_cast<float>(ring) * step;
        if (distance > 0.0f ? r > distance : r < 0.0f) {
            break;
        }
        for (int k = 0; k < RING_CENTRES; k++) {
            const zanVec3 centre = FanPoint(vOrigin, static_cast<float>(k) * PROBE_STEP, r);
            bool free = true;
            for (int i = 0; i < PROBE_COUNT && free; i++) {
                free = TrialMove(FanPoint(centre, static_cast<float>(i) * PROBE_STEP, FREE_SPOT_REACH),
                                 trial_t::answer);
            }
            if (free) {
                out = centre;
                return;
            }
        }
    }
    out = vOrigin;
}

float zanActor::GetAvoidanceAngle(const zanVec3 &point, float radii) {
    if (flags & AF_STATIONARY) {
        return yaw;
    }
    const float a = zanMath::ATan2(point.x - vOrigin.x, point.y - vOrigin.y);
    const zanCrowdFan fan(*this, zanMath::Max(Distance2D(vOrigin, point), zanMath::Fabs(radii * radius)));
    if (TrialMove(point, trial_t::answerAndWallBits)) {
        return a;
    }
    if (sector != nullptr && (zanGame::cCModel->ClipResult() & (CR_WALL | CR_WALLRADIUS))) {
        flags |= AF_COLLIDEDWITHWALL;
    }
    // Odd and even object ids turn opposite ways, so that two actors meeting do not mirror each other.
    const float sign = (objID & 1) ? 1.0f : -1.0f;
    const float nudge = sign * 11.25f * zanMath::rad;
    for (int i = 1; i <= 7; i++) {
        const float s = static_cast<float>(i) * (zanMath::pi / 8.0f) * sign;
        if (TrialMove(FanPoint(vOrigin, a + s, radii * radius), trial_t::answer)) {
            float turn = a + s + nudge;
            return zanAngle::Normalize(turn);
        }
        if (TrialMove(FanPoint(vOrigin, a - s, radii * radius), trial_t::answer)) {
            float turn = a - s - nudge;
            return zanAngle::Normalize(turn);
        }
    }
    return a;
}

float zanActor::GetTurnYaw(const zanVec3 &point) const {
    const zanAngle towards(zanMath::ATan2(point.x - vOrigin.x, point.y - vOrigin.y));
    return towards.Diff(yaw);
}

bool zanActor::RandomDecision(int n) {
    // Scripts pass n: a shift by 32 or more, or by a negative count, has no meaning.
    n = n < 1 ? 1 : (n > 31 ? 31 : n);
    const uint32_t mask = (1u << n) - 2u; // bit 0 never counts
    const uint32_t draw = static_cast<uint32_t>(zanRand::Int()) ^ static_cast<uint32_t>(gameTicks);
    return (draw & mask) == 0;
}

zanQuat zanActor::GetWorldOrientation() const {
    float turned = yaw + zanMath::pi;
    zanAngle::Normalize(turned);
    return qGroundRotation * zanQuat(turned, zanVec3::vecUp);
}

zanVec3 zanActor::GetTransformedVector(const zanVec3 &local) const {
    return GetTransformedVector(local, GetWorldOrientation());
}

zanVec3 zanActor::GetTransformedVector(const zanVec3 &local, const zanQuat &orientation) const {
    const zanMatrix m(orientation);
    const zanVec3 x(m.rows[0].x, m.rows[0].y, m.rows[0].z);
    const zanVec3 y(m.rows[1].x, m.rows[1].y, m.rows[1].z);
    const zanVec3 z(m.rows[2].x, m.rows[2].y, m.rows[2].z);
    return vOrigin + x * (local.x * vScale.x) + y * (local.y * vScale.y) + z * (local.z * vScale.z);
}

zanFx *zanActor::SpawnFx(const zanStr &name, const zanVec3 &local) {
    return SpawnFx(name, local, qRotation);
}

zanFx *zanActor::SpawnFx(const zanStr &name, float x, float y, float z) {
    return SpawnFx(name, zanVec3(x, y, z), qRotation);
}

zanFx *zanActor::SpawnFx(const zanStr &name, float x, float y, float z, const zanQuat &rotation) {
    return SpawnFx(name, zanVec3(x, y, z), rotation);
}

zanFx *zanActor::SpawnFx(const zanStr &name, const zanVec3 &local, const zanQuat &rotation) {
    if (zanGame::cFxManager == nullptr) {
        return nullptr;
    }
    const zanVec3 point = GetTransformedVector(local);
    sector_t *at = GetSectorAtLocation(point, 0);
    return zanGame::cFxManager->SpawnFX(name, this, vMovement, point, rotation, at, nullptr, true);
}

zanFx *zanActor::SpawnProjectile(const zanStr &name, const zanVec3 &local, const zanVec3 &target,
                                 float maxPitch) {
    if (zanGame::cFxManager == nullptr) {
        return nullptr;
    }
    const zanVec3 point = GetTransformedVector(local);
    // The probe also stops at actors, and the projectile starts where it stopped: never behind a
    // wall or inside another actor. Without a sector there is no probe, and the collision model's
    // intercept would be some earlier move's.
    zanVec3 start = point;
    sector_t *at = nullptr;
    if (sector != nullptr && zanGame::cCModel != nullptr) {
        at = GetSectorAtLocation(point, CF_NOCLIPACTORS);
        start = zanGame::cCModel->InterceptVector();
    }
    zanVec3 dir = target + zanVec3(0.0f, 0.0f, PROJECTILE_AIM_RISE) - start;
    dir.Normalize();
    const float aimPitch = dir.ToPitch();
    const float pitchUp = maxPitch < aimPitch ? maxPitch : aimPitch;
    const zanQuat rotation = zanQuat(dir.ToYaw(), zanVec3::vecUp) * zanQuat(-pitchUp, zanVec3::vecRight);
    return zanGame::cFxManager->SpawnFX(name, this, zanVec3::vecZero, start, rotation, at, nullptr, true);
}

void zanActor::MeleeObject(const zanStr &damage, const zanVec3 &local, float range) {
    // A regenerating enemy is not back yet: its attacks' frames strike nothing.
    if (zanGame::cEnemyState != nullptr && zanGame::cEnemyState->Regenerating(this)) {
        return;
    }
    const zanVec3 point = GetTransformedVector(local);
    const float reach = range * MELEE_UNIT;
    // A box of its own: the bound is relative to the origin and stays the actor's. The attack
    // point widens it, so that targets near a far point are found.
    zanBound box = bound + vOrigin;
    box += radius;
    box += reach;
    box.AddPoint(point);
    zanDict *definition =
        zanGame::cLocal != nullptr ? zanGame::cLocal->Defs().defDamageInfo.GetEntry(damage) : nullptr;

    heldActors_t targets;
    if (zanGame::cWorld != nullptr) {
        const int32_t ownType = defType;
        CollectActors(
            zanGame::cWorld->areaTree.Root(), box,
            [this, ownType, &point, reach](zanActor &other) {
                return &other != this && other.defType != ownType && (other.flags & AF_SOLID) &&
                       0.5f * zanMath::Sqrt(other.DistanceToPoint(point)) < other.radius + reach;
            },
            targets);
    }
    for (unsigned i = 0; i < targets.Count(); i++) {
        // An earlier blow may have removed it (a death that removes its corpse, a script).
        if (!targets[i]->IsStale()) {
            targets[i]->InflictDamage(this, definition);
        }
    }
}

void zanGameActors::Explode(zanWorldObject *source, const zanVec3 &origin, float radius, zanDict *damage) {
    if (source == nullptr || damage == nullptr || zanGame::cWorld == nullptr) {
        return;
    }
    const float reach = radius + source->radius;
    const zanBound box(source->vOrigin - zanVec3(reach, reach, reach),
                       source->vOrigin + zanVec3(reach, reach, reach));
    // An effect's blast spares whoever fired it.
    const zanWorldObject *owner =
        source->InstanceOf(&zanFx::info) ? static_cast<const zanFx *>(source)->Owner() : nullptr;
    const float radiusSq = radius * radius;
    // Each target's distance as the walk found it, in the order of the held actors.
    zanArray<float> distances;
    heldActors_t targets;
    CollectActors(
        zanGame::cWorld->areaTree.Root(), box,
        [&](zanActor &other) {
            if (&other == source || &other == owner || !(other.flags & (AF_SOLID | AF_DEAD))) {
                return false;
            }
            const float d = other.DistanceToPoint(origin);
            if (!(d < radiusSq) || !source->CanSee(&other, 0)) {
                return false;
            }
            distances.Push(d);
            return true;
        },
        targets);
    int amount = 1;
    damage->GetInt("damage", amount, 1);
    float spread = 1.0f;
    damage->GetFloat("randomFactor", spread, 1.0f);
    zanMath::Clamp(spread, 0.0f, 1.0f);
    for (unsigned i = 0; i < targets.Count(); i++) {
        zanActor *target = targets[i];
        // An earlier target's damage may have removed it.
        if (target->IsStale()) {
            continue;
        }
        const float falloff = zanMath::Sqrt((radiusSq - distances[i]) / radiusSq);
        int hurt = static_cast<int>(static_cast<float>(amount) * zanRand::Range(spread, 1.0f) * falloff);
        if (target->Kind() == zanWorldObject::kind_t::player) {
            hurt = static_cast<int>(static_cast<float>(hurt) * 0.25f);
        }
        target->OnDamage(source, damage, hurt);
    }
}

void zanActor::InteractActorsAtPosition(const zanVec3 &point, const zanStr &method, float a, float b, float c,
                                        float d) {
    if (scriptObject == nullptr || method.IsEmpty()) {
        return;
    }
    const zanStr declaration =
        zanStr("void ") + method + "(zActor@, const float, const float, const float, const float)";
    scriptMethod_t *function = scriptObject->FindMethod(declaration);
    if (function == nullptr) {
        zan::cLog->Warning("Declaration (%s) not found\n", declaration.c_str());
        return;
    }
    zanBound box = bound + point;
    box += radius;
    const bool countKills = method == "KnifeAttack" && Kind() == kind_t::player;

    heldActors_t targets;
    if (zanGame::cWorld != nullptr) {
        CollectActors(
            zanGame::cWorld->areaTree.Root(), box,
            [this](zanActor &other) { return &other != this && (other.flags & AF_SOLID); }, targets);
    }
    int kills = 0;
    for (unsigned i = 0; i < targets.Count(); i++) {
        zanActor *other = targets[i];
        // An earlier call may have removed it, or this actor's own binding.
        if (other->IsStale() || scriptObject == nullptr) {
            continue;
        }
        const int state = scriptObject->PrepareFunction(function);
        if (state == -1) {
            break;
        }
        scriptObject->SetCallArgument(0, static_cast<void *>(other));
        scriptObject->SetCallArgument(1, a);
        scriptObject->SetCallArgument(2, b);
        scriptObject->SetCallArgument(3, c);
        scriptObject->SetCallArgument(4, d);
        const int healthBefore = other->health;
        if (!scriptObject->ExecuteFunction(state)) {
            zan::cLog->Warning("Unable to execute (%s)\n", declaration.c_str());
            break;
        }
        scriptObject->FinishFunction(state);
        if (countKills && healthBefore > 0 && other->health < 1) {
            kills++;
        }
    }
    if (countKills && kills > 2 && zanSocial::cAchievements != nullptr) {
        zanSocial::cAchievements->Unlock(ACH_KNIFE_ENEMIES);
    }
}
