// The enemy's think: head tracking, drowning, the noise and corpse steps, the target search and
// check, the behaviour chosen by agitation level, idling and agitation, and the weighted pick of
// animation sets that every behaviour plays through.
#include "game/ai/ai.h"

#include "game/ai/aiAnims.h"
#include "game/anim/animState.h"
#include "game/base/gameInterface.h"
#include "game/world/playerBody.h"
#include "game/world/spawnFlags.h"
#include "game/world/world.h"
#include "math/angle.h"
#include "math/random.h"
#include "math/zmath.h"

namespace {

constexpr int LOOPED = ANF_LOOP | ANF_ROOTMOTION;
constexpr int SETTLED = ANF_STOPPED | ANF_CYCLECOMPLETED;
// 184.32 squared: the distance inside which a walking enemy keeps walking.
constexpr float WALK_DISTANCE_SQ = 33973.86f;
constexpr int DISCO_ANIMS[3] = {3, 4, 6};
constexpr int DISCO_WEIGHTS[3] = {1, 1, 1};

bool Chasing(int agitation) {
    return agitation >= 200 && agitation <= 299;
}

bool InWaterLevel(int waterLevel) {
    return waterLevel == 2 || waterLevel == 3;
}

// The settled test on the given anim flags: 1 settled, -1 an uninterruptible animation let go
// of, 2 a cycle waited for, 0 not settled. Steps 2 and 3 change the state they report.
int SettleTest(zanAI &ai, int animFlags) {
    if (!(animFlags & ANF_BLEND) && !(ai.aiFlags & (AIF_BLOWNAWAY | AIF_WAITFORCYCLE)) &&
        (animFlags & SETTLED)) {
        return 1;
    }
    if (animFlags & ANF_NOINTERRUPT) {
        ai.animState->flags &= ~ANF_NOINTERRUPT;
        return -1;
    }
    if (animFlags & ANF_CYCLECOMPLETED) {
        ai.aiFlags &= ~AIF_WAITFORCYCLE;
        return 2;
    }
    return 0;
}

int RunAnimation(const zanAI &ai) {
    return ai.bAltStance ? AI_ANIM_ALT_RUN : AI_ANIM_RUN;
}

// The water kills a water-avoiding enemy outright, whatever would have brought its corpse back.
bool Drown(zanAI &ai, int waterLevel) {
    if (waterLevel < 2 || !(ai.flags & AF_AVOIDWATER) || ai.health <= 0) {
        return false;
    }
    ai.aiFlags &= ~(AIF_RESURRECT | AIF_HOLDCORPSE | AIF_REGENERATING);
    ai.regenerate = 0;
    ai.SetTarget(nullptr);
    ai.InflictGenericDamage(&ai, 99999);
    return true;
}

} // namespace

void zanAI::Tick() {
    if (headTrackInfo != nullptr) {
        zanGameObject *current = Target();
        zanActor *actor = TargetActor();
        if (current != nullptr && HeadTrackTarget() == nullptr &&
            current->InstanceOf(&zanWorldObject::info)) {
            SetHeadTrackTarget(static_cast<zanWorldObject *>(current));
        } else if (HeadTrackTarget() != nullptr &&
                   (current == nullptr || (actor != nullptr && actor->health <= 0))) {
            SetHeadTrackTarget(nullptr);
        }
    }
    zanActor::Tick();
    if ((spawnFlags3 & SF3_NOTHINK) || (flags & (AF_DISABLED | AF_TRIGGERANIMATION | AF_TRIGGERNAIMDELAY))) {
        return;
    }
    const int water = GetWaterLevel();
    if (Drown(*this, water)) {
        return;
    }
    if (UpdateRegeneration()) {
        return;
    }
    PeekEvents();
    UpdateDeadThreshold();
    if (!(aiFlags & AIF_NOTHINK)) {
        CheckTarget();
        if (BusyTeleporting()) {
            return;
        }
        if (!(aiFlags & (AIF_TELEPORTAWAY | AIF_TELEPORTING | AIF_TELEPORTIN))) {
            if (flags & AF_STATIONARY) {
                TurnStand();
            } else {
                TurnDesiredYaw();
            }
        }
        SwimLevitate();
    }
    CheckGroundFromKnockback();
    const int animFlags = animState->flags;
    if (animFlags & SETTLED) {
        aiFlags &= ~AIF_NOCHASE;
    }
    if (flags & AF_DORMANT) {
        return;
    }
    if (health < 1 || (aiFlags & AIF_NOTHINK)) {
        if (!(flags & AF_DEAD)) {
            return;
        }
        if (SettleTest(*this, animFlags) != 0 && water >= 2) {
            if (spawnFlags1 & SF1_FLOATINGCORPSE) {
                FloatInWater();
            } else {
                SinkInWater();
            }
        }
    } else if (!Behave(water)) {
        return;
    }
    // The tail of both branches.
    if ((aiFlags & AIF_GOBACKTOLEASH) && (flags & AF_COLLIDEDWITHWALL)) {
        vLeashOrigin = vOrigin;
    }
    if (Drown(*this, water)) {
        return;
    }
    TryRegenerate();
    if (bReturnToRest && health > 0) {
        animState->Blend(RestAnimation(), animSpeed * animScalar, blendScalar, LOOPED);
        bReturnToRest = false;
    }
}

bool zanAI::Behave(int water) {
    const int gameFlags = zanGame::cLocal != nullptr ? zanGame::cLocal->GameFlags() : 0;
    if (bDiscoDances && (gameFlags & GF_DISCOMODE)) {
        DiscoAI();
        return false;
    }
    zanActor *candidate = TargetActor();
    if (candidate == nullptr || candidate->health <= 0) {
        zanWorldObject *body = zanGame::PlayerBody();
        candidate =
            body != nullptr && body->InstanceOf(&zanActor::info) ? static_cast<zanActor *>(body) : nullptr;
    }
    if (aiFlags & AIF_TELEPORTMOVESLOW) {
        TeleportChase();
        return false;
    }
    aiFlags &= ~AIF_RUNNING;
    if (Target() != nullptr && (aiFlags & AIF_NOCHASE) && animState->IsPlaying(AI_ANIM_TELEPORT_IN)) {
        const float cs = chaseSpeed > 0.0f ? chaseSpeed : 1.0f;
        float step = GetTurnYaw(Target()->vOrigin) * 0.05f / cs;
        zanAngle::Normalize(step);
        yaw += step;
        zanAngle::Normalize(yaw);
    }
    // Far beyond the candidate's view the enemy stands still, unless hurt into a panic. A
    // candidate outside the map (a body flying without clipping) has no area to measure from.
    if (candidate != nullptr && agitation >= -99 && agitation <= 99 && !(aiFlags & AIF_DAMAGEPANIC) &&
        candidate->sector != nullptr && candidate->sector->area != nullptr) {
        const float d = CalcDistance(candidate->sector->area->fogFar + 409.6f);
        if (DistanceToPoint(candidate->vOrigin) >= d * d) {
            animState->flags |= ANF_CYCLECOMPLETED;
            return false;
        }
    }
    const bool found = FindTarget(candidate);
    if (Target() == nullptr && (!found || Chasing(agitation))) {
        if (SettleTest(*this, animState->flags) == 0) {
            return false;
        }
        if (!InWaterLevel(water) && !(aiFlags & AIF_TELEPORTING) && !IsIdling()) {
            bReturnToRest = true;
            animState->flags |= ANF_CYCLECOMPLETED;
            if (animState->flags & ANF_BLEND) {
                return false;
            }
        } else if (animState->flags & ANF_BLEND) {
            return false;
        }
    } else if (animState->flags & ANF_BLEND) {
        return false;
    }
    DecrementAgitation(7);
    zanActor *target = TargetActor();
    if (target != nullptr && target->health <= 0) {
        DecrementAgitation(15);
    }
    const int agitated = agitation;
    int level = 0;
    aiFlags &= ~AIF_AWAYFROMLEASH;
    bool away = false;
    if (!(aiFlags & AIF_DAMAGEPANIC) && leashRadius > 0.0f) {
        const zanGameObject *current = Target();
        if (current != nullptr && current->InstanceOf(&zanWorldObject::info) &&
            static_cast<const zanWorldObject *>(current)->DistanceToPoint(vLeashOrigin) >= leashRadius) {
            away = true;
        }
        if (DistanceToPoint(vLeashOrigin) >= leashRadius) {
            away = true;
        }
    }
    if (away) {
        aiFlags |= AIF_AWAYFROMLEASH;
    } else {
        level = agitated / 100;
        if (Chasing(agitated) && level != agitationLevel) {
            aiFlags |= AIF_FIRSTATTACK;
        }
    }
    if ((spawnFlags1 & SF1_FOLLOWLEADER) && Target() != nullptr) {
        FollowLeader();
    } else if (flags & AF_STATIONARY) {
        agitationTime = 0.0f;
        IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION);
        CheckRangeAttack();
    } else if (spawnFlags3 & SF3_POSEONLY) {
        animState->Blend(AI_ANIM_WALK, animSpeed * animScalar, 10.0f, LOOPED);
        bReturnToRest = false;
    } else if (level == 0) {
        Idling();
        aiFlags &= ~AIF_DAMAGEPANIC;
    } else if (level == 1) {
        aiFlags &= ~AIF_GOBACKTOLEASH;
        if (InWaterLevel(water)) {
            Idling();
        } else {
            Agitated();
        }
    } else if (level == 2) {
        aiFlags &= ~AIF_GOBACKTOLEASH;
        if (!TryTeleportOut()) {
            Chase();
        }
    }
    agitationLevel = level;
    return true;
}

bool zanAI::PickAnimSet(int count, const int *anims, const int *weights, bool force) {
    // Fixed arrays: the think picks several sets per tic and must not allocate.
    int ids[AI_MAX_ANIM_SET];
    int before[AI_MAX_ANIM_SET];
    int recorded = 0;
    int sum = 0;
    if (count > AI_MAX_ANIM_SET) {
        count = AI_MAX_ANIM_SET;
    }
    for (int i = 0; i < count; i++) {
        if (!animState->CheckAnimID(anims[i])) {
            continue;
        }
        ids[recorded] = anims[i];
        before[recorded] = sum;
        recorded++;
        sum += weights[i];
    }
    if (sum == 0 || recorded == 0) {
        return false;
    }
    const int r = zanRand::Max(sum);
    int pick = 0;
    for (int i = 1; i < recorded; i++) {
        if (before[i] <= r) {
            pick = i;
        }
    }
    BlendAnimation(ids[pick], force);
    return true;
}

bool zanAI::BlendAnimation(int anim, bool force) {
    if (!animState->CheckAnimID(anim)) {
        return false;
    }
    if (force || (animState->flags & SETTLED)) {
        animState->Blend(anim, animSpeed * animScalar, blendScalar, LOOPED);
        chaseSpeed = 1.0f;
        bReturnToRest = false;
    }
    return true;
}

int zanAI::FinishedAnimating() {
    return SettleTest(*this, animState->flags);
}

int zanAI::RestAnimation() {
    const int water = GetWaterLevel();
    if (InWaterLevel(water) && !(flags & AF_AVOIDWATER)) {
        return AI_ANIM_WATER_REST;
    }
    return bAltStance ? AI_ANIM_ALT_REST : AI_ANIM_REST;
}

bool zanAI::IsIdling() {
    return animState->IsPlaying(RestAnimation());
}

void zanAI::DoIdle() {
    animState->Blend(RestAnimation(), animSpeed * animScalar, blendScalar, LOOPED);
}

bool zanAI::TargetIsAlive() {
    const zanActor *target = TargetActor();
    return target != nullptr && target->health > 0;
}

zanActor *zanAI::TargetActor() const {
    zanGameObject *current = Target();
    if (current == nullptr || !current->InstanceOf(&zanActor::info)) {
        return nullptr;
    }
    return static_cast<zanActor *>(current);
}

bool zanAI::FindTarget(zanActor *candidate) {
    if (candidate == nullptr) {
        return false;
    }
    if (candidate->health < 1) {
        aiFlags &= ~AIF_SEETARGET;
        return false;
    }
    const float range = CalcDistance(sightRange);
    const float distance = candidate->vOrigin.DistanceSq(vOrigin);
    if (range < distance && !(aiFlags & AIF_DAMAGEPANIC)) {
        aiFlags &= ~AIF_SEETARGET;
        SetTarget(nullptr);
        return false;
    }
    // Already chasing what it sees: the costly look is taken once every 64 tics.
    if ((aiFlags & AIF_SEETARGET) && Target() == candidate && Chasing(agitation) && (gameTicks & 63) != 0) {
        return true;
    }
    SetTarget(candidate);
    const bool inView =
        (aiFlags & AIF_DAMAGEPANIC) || zanMath::Fabs(GetTurnYaw(candidate->vOrigin)) <= sightFOV;
    if (inView && CanSee(candidate, AI_SIGHT_EXCLUSIONS)) {
        IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION);
        if (!(aiFlags & AIF_SEETARGET)) {
            animState->flags |= ANF_CYCLECOMPLETED;
        }
        aiFlags |= AIF_SEETARGET;
        return true;
    }
    return false;
}

void zanAI::CheckTarget() {
    if (spawnFlags1 & SF1_TARGETPLAYER) {
        if (Target() == nullptr) {
            if (zanWorldObject *body = zanGame::PlayerBody()) {
                SetTarget(body);
                IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION);
            }
        }
        return;
    }
    const zanActor *target = TargetActor();
    if (target != nullptr && target->health < 1) {
        SetTarget(nullptr);
    }
}

void zanAI::TargetAttacker(zanActor *actor) {
    if (actor == nullptr || actor == Target() || actor->defType == defType ||
        (actor->spawnFlags1 & SF1_NORETALIATION)) {
        return;
    }
    SetTarget(actor);
}

void zanAI::DiscoAI() {
    PickAnimSet(DISCO_ANIMS, DISCO_WEIGHTS, false);
}

void zanAI::Idling() {
    const float best = GetBestDirection(vLeashOrigin, spanWidth);
    const float distance = DistanceToPoint(vLeashOrigin);
    const bool water = InWaterLevel(GetWaterLevel());
    if (distance < leashRadius / 3.0f) {
        aiFlags &= ~AIF_GOBACKTOLEASH;
        if (water) {
            SwimChase(best);
        } else {
            PickAnimSet(StanceAnims(g_RandomIdlingAnims, g_RandomIdlingAnimsAlt), g_RandomIdlingAnimWeights,
                        false);
            const int playing = animState->PlayingID();
            if (playing == AI_ANIM_REST || playing == AI_ANIM_WALK || playing == AI_ANIM_ALT_REST ||
                playing == AI_ANIM_ALT_WALK) {
                AdjustDirection();
            }
        }
    } else {
        desiredYaw = best;
        if (water) {
            SwimChase(best);
        } else {
            aiFlags |= AIF_GOBACKTOLEASH;
            const int run = RunAnimation(*this);
            const bool running =
                distance <= WALK_DISTANCE_SQ ? animState->IsPlaying(run) : animState->CheckAnimID(run);
            if (running) {
                ChaseTurn(desiredYaw);
            } else {
                WalkTurn(desiredYaw);
            }
        }
    }
    aiFlags &= ~AIF_RUNNING;
}

void zanAI::Agitated() {
    const int playing = animState->PlayingID();
    if (playing == AI_ANIM_WALK || playing == AI_ANIM_ALT_WALK) {
        AdjustDirection();
    }
    aiFlags &= ~AIF_RUNNING;
    PickAnimSet(StanceAnims(g_RandomAgitatedAnims, g_RandomAgitatedAnimsAlt), g_RandomAgitatedAnimWeights,
                false);
}
