// The enemy in water and its teleporting: swimming toward a heading and holding a depth, corpses
// that sink or float, and the teleport machine (out, a jump beside the target or a slow non-solid
// move toward it, and the arrival), with the jump's landing checks and its fall-back to the
// enemy's map placement.
#include "game/ai/ai.h"

#include "framework/log.h"
#include "game/ai/aiAnims.h"
#include "game/anim/animState.h"
#include "game/collision/cmodel.h"
#include "game/world/playerBody.h"
#include "game/world/spawnFlags.h"
#include "game/world/world.h"
#include "math/random.h"
#include "math/zmath.h"

namespace {

constexpr int LOOPED = ANF_LOOP | ANF_ROOTMOTION;
constexpr int AI_ANIM_SINK = 2507;
constexpr int AI_ANIM_SUNK = 2508;
constexpr int AI_ANIM_FLOAT_UNDER = 2512;
constexpr int AI_ANIM_FLOAT_OVER = 2513;
// The clip flags of the teleport's slide, like an actor's own slide: a light body starts from a
// lighter set, and unless its own clip flags allow restricted areas only the kept bits stay.
constexpr uint32_t TELEPORT_CLIP =
    CF_CLIPEDGES | CF_DROPOFF | CF_WALKWALLS | CF_NOSTEPDOWN | CF_NOCOLLIDEFUNC | CF_ALLOWRESTRICTEDAREAS;
constexpr uint32_t TELEPORT_CLIP_LIGHT =
    CF_CLIPEDGES | CF_NOSTEPDOWN | CF_NOSLOPESTEP | CF_NOCOLLIDEFUNC | CF_ALLOWRESTRICTEDAREAS;
constexpr uint32_t TELEPORT_CLIP_KEPT = CF_CLIPEDGES | CF_DROPOFF | CF_NOENTERWATER | CF_WALKWALLS |
                                        CF_NOSTEPDOWN | CF_NOSLOPESTEP | CF_NOCOLLIDEFUNC | CF_USEWALLRADIUS;
static_assert(TELEPORT_CLIP == 0x4021085u && TELEPORT_CLIP_LIGHT == 0x4023001u &&
              TELEPORT_CLIP_KEPT == 0x22308du);
constexpr uint32_t TELEPORT_STATES =
    AIF_TELEPORTAWAY | AIF_TELEPORTMOVESLOW | AIF_TELEPORTING | AIF_TELEPORTIN;

// A corpse in a shallow area lies as it fell.
bool DeepWaterUnder(const zanAI &ai) {
    return ai.sector != nullptr && ai.sector->area != nullptr && !(ai.sector->area->flags & AAF_SHALLOWWATER);
}

} // namespace

void zanAI::SwimChase(float turn) {
    if (IsIdling()) {
        animState->flags |= ANF_CYCLECOMPLETED;
    }
    PickAnimSet(g_RandomSwimAnims, g_RandomSwimAnimWeights, false);
    TurnFixedAngles(turn, 6.0f);
}

void zanAI::SwimLevitate() {
    const int water = GetWaterLevel();
    if (water == 0 || water == 1) {
        return;
    }
    if (flags & AF_FLOATINWATERONDEATH) {
        vVelocity = zanVec3(0.0f, 0.0f, 0.0f);
    }
    zanActor *target = TargetActor();
    if (target == nullptr) {
        return;
    }
    float goal;
    if (health < 1) {
        if (!(flags & AF_FLOATINWATERONDEATH)) {
            return;
        }
        goal = GetWaterHeight() + stepHeight * 0.5f;
    } else {
        const int targetWater = target->GetWaterLevel();
        goal = (targetWater == 3 ? target->vOrigin.z + target->height * 0.5f : GetWaterHeight()) - 2.048f;
        if (flags & AF_AVOIDWATER) {
            // Spreads a group over a few depths instead of one.
            goal -= static_cast<float>(objID & 31) / 9.0f * 10.24f;
        }
    }
    float rise = (goal - (vOrigin.z + height * 0.5f)) / 15.0f;
    zanMath::Clamp(rise, -3.072f, 3.072f);
    vVelocity.z = rise * 0.5f;
}

void zanAI::SinkInWater() {
    if (!DeepWaterUnder(*this)) {
        return;
    }
    if (vOrigin.z - sector->FloorHeightAt(vOrigin.x, vOrigin.y) >= 30.72f) {
        animState->Blend(AI_ANIM_SINK, animSpeed * animScalar, blendScalar, LOOPED);
        animState->flags |= ANF_CYCLECOMPLETED;
    } else {
        animState->Blend(AI_ANIM_SUNK, animSpeed * animScalar, blendScalar, ANF_ROOTMOTION);
    }
}

void zanAI::FloatInWater() {
    if (!DeepWaterUnder(*this)) {
        return;
    }
    const int anim = GetWaterLevel() == 3 ? AI_ANIM_FLOAT_UNDER : AI_ANIM_FLOAT_OVER;
    animState->Blend(anim, animSpeed * animScalar, blendScalar, LOOPED);
}

bool zanAI::TryTeleportOut() {
    if (!bCanTeleport || health <= 0) {
        return false;
    }
    if (aiFlags & (AIF_TELEPORTING | AIF_TELEPORTIN | AIF_WAITFORCYCLE)) {
        return true;
    }
    if (RandomDecision(2) && zanRand::Max(1000) < 15 &&
        PickAnimSet(g_RandomTeleportOutAnims, g_RandomTeleportOutAnimWeights, true)) {
        aiFlags &= ~AIF_DAMAGEPANIC;
        aiFlags |= AIF_TELEPORTAWAY | AIF_WAITFORCYCLE;
        return true;
    }
    return false;
}

bool zanAI::BusyTeleporting() {
    if ((aiFlags & AIF_TELEPORTAWAY) && !(aiFlags & AIF_TELEPORTMOVESLOW)) {
        if ((animState->flags & ANF_CYCLECOMPLETED) && bCanTeleport) {
            Teleporting();
        }
        return true;
    }
    if ((aiFlags & AIF_TELEPORTIN) && bCanTeleport) {
        return TeleportIn();
    }
    return false;
}

void zanAI::Teleporting() {
    if (FinishedAnimating() == 0 || (aiFlags & AIF_TELEPORTING)) {
        return;
    }
    aiFlags |= AIF_TELEPORTING;
    if (spawnFlags1 & SF1_TELEPORTSLOW) {
        aiFlags |= AIF_TELEPORTMOVESLOW;
        teleportTime = zanRand::Float() * 3.0f + 1.5f;
        return;
    }
    aiFlags &= ~AIF_TELEPORTAWAY;
    aiFlags |= AIF_TELEPORTIN;
    const zanGameObject *target = Target();
    TeleportAtLocation(target != nullptr ? target->vOrigin : vLeashOrigin);
}

bool zanAI::TeleportIn() {
    if (FinishedAnimating() != 0 && (aiFlags & TELEPORT_STATES) == (AIF_TELEPORTING | AIF_TELEPORTIN)) {
        animState->Set(AI_ANIM_TELEPORT_IN, animSpeed * animScalar, ANF_ROOTMOTION);
        aiFlags &= ~AIF_TELEPORTING;
        aiFlags |= AIF_NOCHASE | AIF_WAITFORCYCLE;
        if (aiFlags & AIF_WASSOLID) {
            aiFlags &= ~AIF_WASSOLID;
            flags |= AF_SOLID;
        }
    }
    if (animState->flags & ANF_CYCLECOMPLETED) {
        aiFlags &= ~AIF_TELEPORTIN;
        return false;
    }
    return true;
}

void zanAI::TeleportChase() {
    if (!bCanTeleport) {
        return;
    }
    zanGameObject *goal = Target();
    if (goal == nullptr) {
        goal = zanGame::PlayerBody();
    }
    // Without a target or a body the move has nowhere to go: it only runs out its time.
    float s = zanMath::infinity;
    float dir = 0.0f;
    if (goal != nullptr) {
        dir = GetBestDirection(goal->vOrigin, spanWidth);
        s = DistanceToPoint(goal->vOrigin);
    }
    if (flags & AF_SOLID) {
        aiFlags |= AIF_WASSOLID;
    }
    flags &= ~AF_SOLID;
    animState->Set(AI_ANIM_TELEPORT_MOVE, animSpeed * animScalar, ANF_ROOTMOTION);
    TurnFixedAngles(dir, 6.0f);
    teleportTime -= 1.0f / 60.0f;
    if (teleportTime < 0.0f || s <= meleeRange) {
        aiFlags &= ~(AIF_TELEPORTAWAY | AIF_TELEPORTMOVESLOW);
        aiFlags |= AIF_TELEPORTIN;
    }
    if (TargetIsAlive()) {
        IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION);
    }
}

bool zanAI::TeleportAtLocation(const zanVec3 &point) {
    if (FinishedAnimating() == 0) {
        return false;
    }
    const float radiusSq = zanRand::Max(100) < 50 ? attackRange : meleeRange;
    const float distance = zanMath::Sqrt(radiusSq);
    const float angle = static_cast<float>(zanRand::Max(10)) * 36.0f * zanMath::rad;
    vMovement = zanVec3(point.x + zanMath::Sin(angle) * distance - vOrigin.x,
                        point.y + zanMath::Cos(angle) * distance - vOrigin.y, 0.0f);
    uint32_t clip = (spawnFlags1 & SF1_IMPACTKILLS) ? TELEPORT_CLIP_LIGHT : TELEPORT_CLIP;
    clip |= clipFlags & CF_USEWALLRADIUS;
    if (spawnFlags1 & SF1_NOENTERWATER) {
        clip |= CF_NOENTERWATER;
    }
    if (!(clipFlags & CF_ALLOWRESTRICTEDAREAS)) {
        clip &= TELEPORT_CLIP_KEPT;
    }
    if (zanGame::cCModel != nullptr) {
        zanGame::cCModel->MoveObject(this, clip);
    }

    bool pit = sector == nullptr;
    if (!pit && !sector->Contains(vOrigin.x, vOrigin.y)) {
        const zanVec3 centre =
            (sector->vertex[0]->Floor() + sector->vertex[1]->Floor() + sector->vertex[2]->Floor()) *
            (1.0f / 3.0f);
        SetPosition(centre);
        pit = sector == nullptr;
    }
    if (!pit && (sector->flags & (AAF_RESTRICTED | AAF_DEATHPIT))) {
        pit = true;
    }
    if (pit) {
        zan::cLog->DPrintf("zanAI::TeleportAtLocation: actor %i teleported to death pit\n", objID);
        if (!ReturnToPlacement()) {
            KillOff();
            return false;
        }
    }

    const zanGameObject *target = Target();
    TurnAngles(GetBestDirection(target != nullptr ? target->vOrigin : vLeashOrigin, 1.5f) * 0.1f);
    if ((flags & AF_AVOIDWATER) && GetWaterHeight() != 0.0f) {
        KillOff();
        return false;
    }
    return true;
}
