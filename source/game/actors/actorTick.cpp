// The actor's per-tic life: dormancy by the distance to the player's body, the effect program's
// tic, the velocity integrated into a collision move under friction, gravity, slope sliding and
// bouncing, head tracking, the delayed trigger, the rotation and its floor alignment, the
// animation and the bound refreshed from the model.
#include "game/actors/actor.h"
#include "game/actors/headTrack.h"
#include "game/actors/scriptObject.h"
#include "game/anim/animState.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/managers.h"
#include "game/world/playerBody.h"
#include "game/world/spawnFlags.h"
#include "math/angle.h"
#include "math/matrix.h"
#include "math/zmath.h"
#include "renderer/renderModel.h"

namespace {

// The seconds a tic takes off a delayed trigger.
constexpr float TRIGGER_STEP = 0.05f;
// What the floor pushes a sliding corpse off it with, along its normal.
constexpr float SLIDE_LIFT = 5.12f;
// Below this squared speed an actor does not move this tic.
constexpr float MIN_MOVE_SQ = 0.1f;

// A slope-tested sector is steep by its floor's normal; any other by its cliff flag.
bool SteepFloor(const sector_t &s) {
    if (s.flags & AAF_SLOPETEST) {
        return s.floorPlane.c <= 0.5f;
    }
    return (s.flags & AAF_CLIFF) != 0;
}

// Animations during which the head keeps still (deaths and the like).
bool HeadStillAnimation(int id) {
    static constexpr int ids[] = {6, 9, 10, 11, 12, 134, 137, 138, 139, 140};
    for (int still : ids) {
        if (id == still) {
            return true;
        }
    }
    return false;
}

bool SameBound(const zanBound &a, const zanBound &b) {
    return a.min.x == b.min.x && a.min.y == b.min.y && a.min.z == b.min.z && a.max.x == b.max.x &&
           a.max.y == b.max.y && a.max.z == b.max.z;
}

bool SameRotation(const zanQuat &a, const zanQuat &b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

bool SameScale(const zanVec3 &a, const zanVec3 &b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The model's box turned half a turn about Z, then by the rotation whose rows carry the scale.
zanBound ModelBound(const zanBound &box, const zanQuat &rotation, const zanVec3 &scale) {
    zanMatrix r(rotation);
    const float rowScale[3] = {scale.x, scale.y, scale.z};
    for (int i = 0; i < 3; i++) {
        r.rows[i].x *= rowScale[i];
        r.rows[i].y *= rowScale[i];
        r.rows[i].z *= rowScale[i];
        r.rows[i].w *= rowScale[i];
    }
    zanMatrix h(zanMath::pi, 2);
    return box * (h * r);
}

// Pickups keep the bound they were given. Their class may not exist in every program.
bool IsPickup(const zanActor &actor) {
    static const zanRTTI *const pickup = zanObject::Get("zanPickup");
    return actor.InstanceOf(pickup);
}

void RefreshBound(zanActor &actor) {
    if (actor.renderModel == nullptr || IsPickup(actor)) {
        return;
    }
    const zanBound &box = actor.renderModel->bounds;
    const zanVec3 diagonal = box.max - box.min;
    const float size = diagonal.UnitSq();
    if (size > -0.00001f && size < 0.00001f) {
        return;
    }
    zanActor::boundCache_t &cache = actor.boundCache;
    if (!cache.valid || !SameRotation(cache.rotation, actor.qRotation) ||
        !SameScale(cache.scale, actor.vScale) || !SameBound(cache.model, box)) {
        cache.rotation = actor.qRotation;
        cache.scale = actor.vScale;
        cache.model = box;
        cache.result = ModelBound(box, actor.qRotation, actor.vScale);
        cache.valid = true;
    }
    actor.bound = cache.result;
    zanGame::cWorld->actorBuckets.SetReach(actor, actor.bound);
}

} // namespace

void zanActor::Tick() {
    if (Removing()) {
        return;
    }
    flags &= ~AF_COLLIDEDWITHWALL;
    if ((flags & AF_AVOIDWATER) && sector != nullptr && (sector->flags & AAF_WATER)) {
        Remove();
        return;
    }

    // Without a body (a level with no player start) nothing says how far the player is, so
    // every actor keeps the dormancy it has.
    if (!(flags & AF_ALWAYSACTIVE)) {
        const zanWorldObject *body = zanGame::PlayerBody();
        if (body != nullptr) {
            const float extra =
                zanGame::cLocal != nullptr ? zanGame::cLocal->Progress().GetMaxZDrawDistanceSquared() : 0.0f;
            const float limit = extra + sleepRange;
            const float d = body->vOrigin.DistanceSq(vOrigin);
            if (d >= limit && !(flags & AF_DORMANT)) {
                flags |= AF_DORMANT;
                OnSleep();
            } else if (d < limit && (flags & AF_DORMANT)) {
                flags &= ~AF_DORMANT;
                OnWake();
            }
        }
    }

    if (zanGame::cActorFxManager != nullptr) {
        zanGame::cActorFxManager->UpdateFx(this);
    }

    if (!(flags & (AF_NOMOVEMENT | AF_DORMANT))) {
        UpdateMovement();
        if (!(flags & AF_HOLDTRIGGERANIM)) {
            DoHeadTrack();
        }
    }

    zanWorldObject::Tick();

    if (bTriggering) {
        triggerDelay -= TRIGGER_STEP;
        if (triggerDelay <= 0.0f) {
            bTriggering = false;
            flags &= ~AF_TRIGGERNAIMDELAY;
            OnActivate(Activator());
            SetActivator(nullptr);
        }
    }

    qRotation =
        zanQuat(yaw, zanVec3::vecUp) * zanQuat(pitch, zanVec3::vecRight) * zanQuat(roll, zanVec3::vecForward);
    AlignToFloor();

    if (!(flags & (AF_DORMANT | AF_DISABLED)) && animState != nullptr) {
        animState->Update();
    }

    if (!(flags & AF_DORMANT)) {
        RefreshBound(*this);
        if (scriptObject != nullptr) {
            scriptObject->CallFunction(zanScriptObject::SCB_ONTICK);
        }
    }

    gameTicks++;
}

void zanActor::UpdateMovement() {
    if (sector == nullptr || (flags & (AF_HOLDTRIGGERANIM | AF_TRIGGERNAIMDELAY)) ||
        (spawnFlags3 & SF3_NOTHINK)) {
        return;
    }
    const float speed = zanGame::GameSpeed();
    zanVec3 &v = vVelocity;

    // Gravity off: no friction and no fall, the velocity is kept as it is.
    if (!(gravity > -0.00001f && gravity < 0.00001f)) {
        bool fall = false;
        if (!OnGround()) {
            v.x *= airFriction;
            v.y *= airFriction;
            fall = true;
        } else {
            const bool steep = SteepFloor(*sector);
            const zanVec3 &n = sector->floorPlane.Normal();
            if ((flags & AF_DEAD) && steep) {
                zanVec3 w = n.Cross(n.Cross(zanVec3::vecUp));
                w.Normalize();
                if (w.Dot(zanVec3::vecUp) > 0.0f) {
                    w = -w;
                }
                const float f = gravity * -w.Dot(zanVec3::vecUp);
                const zanVec3 p = vOrigin + w * f;
                float c = GetUpHillCosine(*sector, vOrigin, p);
                // A rise too small to square gives 0: dividing by it would fling the corpse.
                if (c <= 0.0f) {
                    c = 1.0f;
                }
                v.x += w.x * f * mass / c;
                v.y += w.y * f * mass / c;
                v.z += w.z * f * mass;
                v += n * SLIDE_LIFT;
            }
            v.x *= friction;
            v.y *= friction;

            if (!(flags & AF_DEAD) && (clipFlags & CF_WALKWALLS) && steep) {
                v.z = 0.0f;
            } else if (steep) {
                fall = true;
            } else if (v.z < -0.01f) {
                if (bounceDamp > 0.0f) {
                    const float r = v.Dot(n) * (bounceDamp + 1.05f);
                    v -= n * r;
                    if (v.z < 0.5f) {
                        v.z = 0.0f;
                    }
                } else {
                    v.z = 0.0f;
                }
            }
        }
        if (fall) {
            v.z -= gravity * speed;
        }
    }

    if (v.Dot(v) > MIN_MOVE_SQ) {
        vMovement = v * speed;
        MoveAndSetCollidedStatus();
    }
}

float zanActor::GetUpHillCosine(const sector_t &sector, const zanVec3 &a, const zanVec3 &b) {
    const float ha = sector.FloorHeightAt(a.x, a.y);
    const float hb = sector.FloorHeightAt(b.x, b.y);
    if (!(hb > ha)) {
        return 1.0f;
    }
    const float rise = hb - ha;
    const float d = rise * rise;
    if (d == 0.0f) {
        return 0.0f;
    }
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return zanMath::Sqrt((dx * dx + dy * dy) / d);
}

void zanActor::DoHeadTrack() {
    const headTrackInfo_s *info = head.headTrackInfo;
    if (info == nullptr) {
        return;
    }
    const zanWorldObject *target = HeadTrackTarget();
    const int playing = animState != nullptr ? animState->PlayingID() : -1;
    if (target == nullptr || health <= 0 || HeadStillAnimation(playing)) {
        head.headTrackBlend = zanMath::Max(head.headTrackBlend - 0.13333334f, 0.0f);
        head.headTurnAngle = zanMath::Max(head.headTurnAngle - info->maxTurnSpeed * 0.06666667f, 0.0f);
        head.headTiltAngle = zanMath::Max(head.headTiltAngle - info->minLookSpeed * 0.06666667f, 0.0f);
        return;
    }

    head.headTrackBlend = zanMath::IncMax(head.headTrackBlend, 0.53333336f, 1.0f);

    const zanAngle yawTo(zanMath::ATan2(target->vOrigin.x - vOrigin.x, target->vOrigin.y - vOrigin.y));
    const float d = yawTo.Diff(yaw);
    float step = (info->turnOffset - d - head.headTurnAngle) * 0.5f;
    zanMath::Clamp(step, -info->maxTurnSpeed, info->maxTurnSpeed);
    head.headTurnAngle += step * 0.26666668f;
    zanMath::Clamp(head.headTurnAngle, info->turnOffset - info->maxTurn, info->turnOffset + info->maxTurn);

    const zanVec3 eye = vOrigin + zanVec3(0.0f, 0.0f, info->eyeHeight);
    zanVec3 aim = target->vOrigin;
    if (target->InstanceOf(&zanActor::info)) {
        aim.z += 0.75f * target->height;
    }
    const float lookPitch = (aim - eye).ToPitch();
    step = (-lookPitch - head.headTiltAngle) * 0.5f;
    zanMath::Clamp(step, -info->minLookSpeed, info->minLookSpeed);
    head.headTiltAngle += step * 0.26666668f;
    zanMath::Clamp(head.headTiltAngle, -info->minLookDown, info->minLookDown);
}

void zanActor::AlignToFloor() {
    if (!(flags & AF_ALIGNTOFLOOR) || sector == nullptr) {
        return;
    }
    if (OnGround()) {
        qGroundRotation = GetGroundRotation();
    }
    const zanQuat &g = qGroundRotation;
    const zanQuat &l = qLerpRotation;
    const float a = zanMath::FastACos(g.x * l.x + g.y * l.y + g.z * l.z + g.w * l.w);
    if (a != 0.0f) {
        // One ninth of the angle a tic, and a little more so that it ends.
        float t = 1.0f - (a - 0.8f * (a / 7.2f + 0.01f * zanMath::rad)) / a;
        zanMath::Clamp(t, 0.0f, 1.0f);
        qLerpRotation = qLerpRotation.Slerp(qGroundRotation, t);
    }
    qRotation = qLerpRotation * qRotation;
}

void zanActor::OnSleep() {
    if (scriptObject != nullptr) {
        scriptObject->CallFunction(zanScriptObject::SCB_ONSLEEP);
    }
}

void zanActor::OnWake() {
    if (scriptObject != nullptr) {
        scriptObject->CallFunction(zanScriptObject::SCB_ONWAKE);
    }
}
