// The enemy's think: agitation and the noise it hears, head tracking, drowning, the corpse steps,
// the target search and check, the behaviour chosen by agitation level, idling and agitation, and
// the weighted pick of animation sets that every behaviour plays through.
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

constexpr int SETTLED = ANF_STOPPED | ANF_CYCLECOMPLETED;
constexpr int DISCO_ANIMS[3] = {3, 4, 6};
constexpr int DISCO_WEIGHTS[3] = {1, 1, 1};

bool Chasing(int agitation) {
    return agitation >= 200 && agitation <= 299;
}

bool InWaterLevel(int waterLevel) {
    return waterLevel == WLT_BETWEEN || waterLevel == WLT_UNDER;
}

int RunAnimation(const zanAI &ai) {
    return ai.pace.bAltStance ? AI_ANIM_ALT_RUN : AI_ANIM_RUN;
}

// The water kills a water-avoiding enemy outright, whatever would have brought its corpse back.
bool Drown(zanAI &ai, int waterLevel) {
    if (waterLevel < WLT_BETWEEN || !(ai.flags & AF_AVOIDWATER) || ai.health <= 0) {
        return false;
    }
    ai.aiFlags &= ~(AIF_RESURRECT | AIF_HOLDCORPSE | AIF_REGENERATING);
    ai.regen.regenerate = 0;
    ai.SetTarget(nullptr);
    ai.InflictGenericDamage(&ai, 99999);
    return true;
}

} // namespace

void aiMood_t::IncreaseAgitation(int amount, int cap) {
    agitationTime = 0.0f;
    if (agitation >= cap) {
        return;
    }
    agitation += amount;
    if (agitation >= cap) {
        agitation = cap - 1;
    }
    if (agitation >= 300) {
        agitation = 299;
    }
}

void aiMood_t::DecrementAgitation(int amount) {
    agitationTime += 1.0f / 15.0f;
    if (agitationTime >= 1.0f) {
        agitationTime = 0.0f;
        agitation -= amount;
        if (agitation < 0) {
            agitation = 0;
        }
    }
}

int aiMood_t::GetAgitationLevel() const {
    return agitation / 100;
}

// The extra draw distance is squared and d need not be: the sum mixes units. It only matters with
// the extended draw distance on (the extra is 0 otherwise), and the ranges were tuned with it.
float aiSenses_t::CalcDistance(float d) const {
    if (zanGame::cLocal == nullptr) {
        return d;
    }
    return zanGame::cLocal->Progress().GetMaxZDrawDistanceSquared() * drawDistanceFactor + d;
}

void zanAIThink::PeekEvents(zanAI &ai) {
    if ((ai.flags & AF_DEAD) || (ai.aiFlags & (AIF_NOTHINK | AIF_GOBACKTOLEASH)) ||
        zanAI::aiEvents.Count() == 0) {
        return;
    }
    for (unsigned i = 0; i < zanAI::aiEvents.Count(); i++) {
        const aiEvent_t &event = zanAI::aiEvents[i];
        float range = 0.0f;
        uint32_t heard = 0;
        if (event.type == AIE_LOUD) {
            range = ai.senses.loudRange;
            heard = AIF_HEARDLOUDNOISE;
        } else if (event.type == AIE_QUIET) {
            range = ai.senses.quietRange;
            heard = AIF_HEARDQUIETNOISE;
        } else {
            continue;
        }
        ai.aiFlags &= ~heard;
        if (ai.DistanceToPoint(event.origin) <= range && (zanRand::Byte() & 3) == 0) {
            ai.mood.IncreaseAgitation(200, 300);
            ai.aiFlags |= heard;
        }
    }
}

void zanAI::Tick() {
    if (head.headTrackInfo != nullptr) {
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
    if (zanAIDamage::UpdateRegeneration(*this)) {
        return;
    }
    zanAIThink::PeekEvents(*this);
    zanAIDamage::UpdateDeadThreshold(*this);
    if (!(aiFlags & AIF_NOTHINK)) {
        zanAIThink::CheckTarget(*this);
        if (zanAIWater::BusyTeleporting(*this)) {
            return;
        }
        if (!(aiFlags & (AIF_TELEPORTAWAY | AIF_TELEPORTING | AIF_TELEPORTIN))) {
            if (flags & AF_STATIONARY) {
                zanAITurn::TurnStand(*this);
            } else {
                zanAITurn::TurnDesiredYaw(*this);
            }
        }
        zanAIWater::SwimLevitate(*this);
    }
    zanAIDamage::CheckGroundFromKnockback(*this);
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
        if (zanAIThink::SettleTest(*this, animFlags) != 0 && water >= WLT_BETWEEN) {
            if (spawnFlags1 & SF1_FLOATINGCORPSE) {
                zanAIWater::FloatInWater(*this);
            } else {
                zanAIWater::SinkInWater(*this);
            }
        }
    } else if (!zanAIThink::Behave(*this, water)) {
        return;
    }
    // The tail of both branches.
    if ((aiFlags & AIF_GOBACKTOLEASH) && (flags & AF_COLLIDEDWITHWALL)) {
        senses.vLeashOrigin = vOrigin;
    }
    if (Drown(*this, water)) {
        return;
    }
    zanAIDamage::TryRegenerate(*this);
    if (pace.bReturnToRest && health > 0) {
        animState->Blend(zanAIThink::RestAnimation(*this), animSpeed * pace.animScalar, pace.blendScalar,
                         AI_ANIM_LOOPED);
        pace.bReturnToRest = false;
    }
}

bool zanAIThink::Behave(zanAI &ai, int water) {
    const int gameFlags = zanGame::cLocal != nullptr ? zanGame::cLocal->GameFlags() : 0;
    if (ai.pace.bDiscoDances && (gameFlags & GF_DISCOMODE)) {
        DiscoAI(ai);
        return false;
    }
    zanActor *candidate = ai.TargetActor();
    if (candidate == nullptr || candidate->health <= 0) {
        zanWorldObject *body = zanGame::PlayerBody();
        candidate =
            body != nullptr && body->InstanceOf(&zanActor::info) ? static_cast<zanActor *>(body) : nullptr;
    }
    if (ai.aiFlags & AIF_TELEPORTMOVESLOW) {
        zanAIWater::TeleportChase(ai);
        return false;
    }
    ai.aiFlags &= ~AIF_RUNNING;
    if (ai.Target() != nullptr && (ai.aiFlags & AIF_NOCHASE) &&
        ai.animState->IsPlaying(AI_ANIM_TELEPORT_IN)) {
        const float cs = ai.steer.YawDivisor();
        float step = ai.GetTurnYaw(ai.Target()->vOrigin) * 0.05f / cs;
        zanAngle::Normalize(step);
        ai.yaw += step;
        zanAngle::Normalize(ai.yaw);
    }
    // Far beyond the candidate's view the enemy stands still, unless hurt into a panic. A
    // candidate outside the map (a body flying without clipping) has no area to measure from.
    if (candidate != nullptr && ai.mood.agitation >= -99 && ai.mood.agitation <= 99 &&
        !(ai.aiFlags & AIF_DAMAGEPANIC) && candidate->sector != nullptr &&
        candidate->sector->area != nullptr) {
        const float d = ai.senses.CalcDistance(candidate->sector->area->fogFar + 409.6f);
        if (ai.DistanceToPoint(candidate->vOrigin) >= d * d) {
            ai.animState->flags |= ANF_CYCLECOMPLETED;
            return false;
        }
    }
    const bool found = FindTarget(ai, candidate);
    if (ai.Target() == nullptr && (!found || Chasing(ai.mood.agitation))) {
        if (SettleTest(ai, ai.animState->flags) == 0) {
            return false;
        }
        if (!InWaterLevel(water) && !(ai.aiFlags & AIF_TELEPORTING) && !IsIdling(ai)) {
            ai.pace.bReturnToRest = true;
            ai.animState->flags |= ANF_CYCLECOMPLETED;
            if (ai.animState->flags & ANF_BLEND) {
                return false;
            }
        } else if (ai.animState->flags & ANF_BLEND) {
            return false;
        }
    } else if (ai.animState->flags & ANF_BLEND) {
        return false;
    }
    ai.mood.DecrementAgitation(7);
    zanActor *target = ai.TargetActor();
    if (target != nullptr && target->health <= 0) {
        ai.mood.DecrementAgitation(15);
    }
    const int agitated = ai.mood.agitation;
    int level = 0;
    ai.aiFlags &= ~AIF_AWAYFROMLEASH;
    bool away = false;
    if (!(ai.aiFlags & AIF_DAMAGEPANIC) && ai.senses.leashRadius > 0.0f) {
        const zanGameObject *current = ai.Target();
        if (current != nullptr && current->InstanceOf(&zanWorldObject::info) &&
            static_cast<const zanWorldObject *>(current)->DistanceToPoint(ai.senses.vLeashOrigin) >=
                ai.senses.leashRadius) {
            away = true;
        }
        if (ai.DistanceToPoint(ai.senses.vLeashOrigin) >= ai.senses.leashRadius) {
            away = true;
        }
    }
    if (away) {
        ai.aiFlags |= AIF_AWAYFROMLEASH;
    } else {
        level = agitated / 100;
        if (Chasing(agitated) && level != ai.mood.agitationLevel) {
            ai.aiFlags |= AIF_FIRSTATTACK;
        }
    }
    if ((ai.spawnFlags1 & SF1_FOLLOWLEADER) && ai.Target() != nullptr) {
        zanAITurn::FollowLeader(ai);
    } else if (ai.flags & AF_STATIONARY) {
        ai.mood.agitationTime = 0.0f;
        ai.mood.IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION);
        zanAITurn::CheckRangeAttack(ai);
    } else if (ai.spawnFlags3 & SF3_POSEONLY) {
        ai.animState->Blend(AI_ANIM_WALK, ai.animSpeed * ai.pace.animScalar, 10.0f, AI_ANIM_LOOPED);
        ai.pace.bReturnToRest = false;
    } else if (level == 0) {
        Idling(ai);
        ai.aiFlags &= ~AIF_DAMAGEPANIC;
    } else if (level == 1) {
        ai.aiFlags &= ~AIF_GOBACKTOLEASH;
        if (InWaterLevel(water)) {
            Idling(ai);
        } else {
            Agitated(ai);
        }
    } else if (level == 2) {
        ai.aiFlags &= ~AIF_GOBACKTOLEASH;
        if (!zanAIWater::TryTeleportOut(ai)) {
            zanAITurn::Chase(ai);
        }
    }
    ai.mood.agitationLevel = level;
    return true;
}

bool zanAIThink::PickAnimSet(zanAI &ai, int count, const int *anims, const int *weights, bool force) {
    // Fixed arrays: the think picks several sets per tic and must not allocate.
    int ids[AI_MAX_ANIM_SET];
    int before[AI_MAX_ANIM_SET];
    int recorded = 0;
    int sum = 0;
    if (count > AI_MAX_ANIM_SET) {
        count = AI_MAX_ANIM_SET;
    }
    for (int i = 0; i < count; i++) {
        if (!ai.animState->CheckAnimID(anims[i])) {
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
    BlendAnimation(ai, ids[pick], force);
    return true;
}

bool zanAIThink::BlendAnimation(zanAI &ai, int anim, bool force) {
    if (!ai.animState->CheckAnimID(anim)) {
        return false;
    }
    if (force || (ai.animState->flags & SETTLED)) {
        ai.animState->Blend(anim, ai.animSpeed * ai.pace.animScalar, ai.pace.blendScalar, AI_ANIM_LOOPED);
        ai.steer.chaseSpeed = 1.0f;
        ai.pace.bReturnToRest = false;
    }
    return true;
}

// Steps 2 and 3 change the state they report.
int zanAIThink::SettleTest(zanAI &ai, int animFlags) {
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

int zanAIThink::FinishedAnimating(zanAI &ai) {
    return SettleTest(ai, ai.animState->flags);
}

int zanAIThink::RestAnimation(zanAI &ai) {
    const int water = ai.GetWaterLevel();
    if (InWaterLevel(water) && !(ai.flags & AF_AVOIDWATER)) {
        return AI_ANIM_WATER_REST;
    }
    return ai.pace.bAltStance ? AI_ANIM_ALT_REST : AI_ANIM_REST;
}

bool zanAIThink::IsIdling(zanAI &ai) {
    return ai.animState->IsPlaying(RestAnimation(ai));
}

void zanAIThink::DoIdle(zanAI &ai) {
    ai.animState->Blend(RestAnimation(ai), ai.animSpeed * ai.pace.animScalar, ai.pace.blendScalar,
                        AI_ANIM_LOOPED);
}

bool zanAIThink::TargetIsAlive(const zanAI &ai) {
    const zanActor *target = ai.TargetActor();
    return target != nullptr && target->health > 0;
}

zanActor *zanAI::TargetActor() const {
    zanGameObject *current = Target();
    if (current == nullptr || !current->InstanceOf(&zanActor::info)) {
        return nullptr;
    }
    return static_cast<zanActor *>(current);
}

bool zanAIThink::FindTarget(zanAI &ai, zanActor *candidate) {
    if (candidate == nullptr) {
        return false;
    }
    if (candidate->health < 1) {
        ai.aiFlags &= ~AIF_SEETARGET;
        return false;
    }
    const float range = ai.senses.CalcDistance(ai.senses.sightRange);
    const float distance = candidate->vOrigin.DistanceSq(ai.vOrigin);
    if (range < distance && !(ai.aiFlags & AIF_DAMAGEPANIC)) {
        ai.aiFlags &= ~AIF_SEETARGET;
        ai.SetTarget(nullptr);
        return false;
    }
    // Already chasing what it sees: the costly look is taken once every 64 tics.
    if ((ai.aiFlags & AIF_SEETARGET) && ai.Target() == candidate && Chasing(ai.mood.agitation) &&
        (ai.gameTicks & 63) != 0) {
        return true;
    }
    ai.SetTarget(candidate);
    const bool inView = (ai.aiFlags & AIF_DAMAGEPANIC) ||
                        zanMath::Fabs(ai.GetTurnYaw(candidate->vOrigin)) <= ai.senses.sightFOV;
    if (inView && ai.CanSee(candidate, AI_SIGHT_EXCLUSIONS)) {
        ai.mood.IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION);
        if (!(ai.aiFlags & AIF_SEETARGET)) {
            ai.animState->flags |= ANF_CYCLECOMPLETED;
        }
        ai.aiFlags |= AIF_SEETARGET;
        return true;
    }
    return false;
}

void zanAIThink::CheckTarget(zanAI &ai) {
    if (ai.spawnFlags1 & SF1_TARGETPLAYER) {
        if (ai.Target() == nullptr) {
            if (zanWorldObject *body = zanGame::PlayerBody()) {
                ai.SetTarget(body);
                ai.mood.IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION);
            }
        }
        return;
    }
    const zanActor *target = ai.TargetActor();
    if (target != nullptr && target->health < 1) {
        ai.SetTarget(nullptr);
    }
}

void zanAIThink::TargetAttacker(zanAI &ai, zanActor *actor) {
    if (actor == nullptr || actor == ai.Target() || actor->defType == ai.defType ||
        (actor->spawnFlags1 & SF1_NORETALIATION)) {
        return;
    }
    ai.SetTarget(actor);
}

void zanAIThink::DiscoAI(zanAI &ai) {
    PickAnimSet(ai, DISCO_ANIMS, DISCO_WEIGHTS, false);
}

void zanAIThink::Idling(zanAI &ai) {
    const float best = zanAITurn::GetBestDirection(ai, ai.senses.vLeashOrigin, ai.senses.spanWidth);
    const float distance = ai.DistanceToPoint(ai.senses.vLeashOrigin);
    const bool water = InWaterLevel(ai.GetWaterLevel());
    if (distance < ai.senses.leashRadius / 3.0f) {
        ai.aiFlags &= ~AIF_GOBACKTOLEASH;
        if (water) {
            zanAIWater::SwimChase(ai, best);
        } else {
            PickAnimSet(ai, ai.pace.StanceAnims(g_RandomIdlingAnims, g_RandomIdlingAnimsAlt),
                        g_RandomIdlingAnimWeights, false);
            const int playing = ai.animState->PlayingID();
            if (playing == AI_ANIM_REST || playing == AI_ANIM_WALK || playing == AI_ANIM_ALT_REST ||
                playing == AI_ANIM_ALT_WALK) {
                zanAITurn::AdjustDirection(ai);
            }
        }
    } else {
        ai.steer.desiredYaw = best;
        if (water) {
            zanAIWater::SwimChase(ai, best);
        } else {
            ai.aiFlags |= AIF_GOBACKTOLEASH;
            const int run = RunAnimation(ai);
            const bool running = distance <= AI_WALK_DISTANCE_SQ ? ai.animState->IsPlaying(run)
                                                                 : ai.animState->CheckAnimID(run);
            if (running) {
                zanAITurn::ChaseTurn(ai, ai.steer.desiredYaw);
            } else {
                zanAITurn::WalkTurn(ai, ai.steer.desiredYaw);
            }
        }
    }
    ai.aiFlags &= ~AIF_RUNNING;
}

void zanAIThink::Agitated(zanAI &ai) {
    const int playing = ai.animState->PlayingID();
    if (playing == AI_ANIM_WALK || playing == AI_ANIM_ALT_WALK) {
        zanAITurn::AdjustDirection(ai);
    }
    ai.aiFlags &= ~AIF_RUNNING;
    PickAnimSet(ai, ai.pace.StanceAnims(g_RandomAgitatedAnims, g_RandomAgitatedAnimsAlt),
                g_RandomAgitatedAnimWeights, false);
}
