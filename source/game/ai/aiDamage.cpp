// The enemy hurt, dying and dead: damage scaled by difficulty with the panic and the attacker it
// targets, death with its animation sets and blast knockback, the corpse timer with its melt, the
// decay and regeneration of a corpse back into a live enemy, and the sleep and restore hooks.
#include "game/ai/ai.h"

#include "framework/dict.h"
#include "framework/zstring.h"
#include "game/ai/aiAnims.h"
#include "game/anim/animState.h"
#include "game/base/gameInterface.h"
#include "game/fx/fx.h"
#include "game/world/spawnFlags.h"
#include "game/world/world.h"
#include "math/random.h"
#include "math/zmath.h"
#include "social/socialAchievements.h"

#include <cstdint>

namespace {

constexpr int AI_ANIM_BLAST = 60;
// A landing animation is its knockback animation's ID plus this.
constexpr int KNOCKBACK_LANDING = 95;
constexpr float MELT_POINT = 2.5f;
// The regeneration timers run at half the game's pace.
constexpr float HALF_TIC_SECONDS = zanGame::TIC_SECONDS * 0.5f;
constexpr int KILL_AMOUNT = 99999;
// What an enemy takes of a hit: less on the hard difficulties (never nothing), more on the easy one.
constexpr double HARD_DAMAGE_TAKEN = 0.7;
constexpr double EASY_DAMAGE_TAKEN = 1.4;

bool Steep(const sector_t *sector) {
    if (sector->flags & AAF_SLOPETEST) {
        return sector->floorPlane.Normal().z <= 0.5f;
    }
    return (sector->flags & AAF_CLIFF) != 0;
}

bool Attacker(const zanGameObject *object) {
    return object != nullptr &&
           (object->InstanceOf(&zanAI::info) ||
            (object->InstanceOf(&zanWorldObject::info) &&
             static_cast<const zanWorldObject *>(object)->Kind() == zanWorldObject::kind_t::player));
}

// Scaled in 64 bits and brought back into int: a huge hit must not wrap into a small one.
int ScaleDamage(int amount, int difficulty) {
    if (amount <= 0) {
        return 0;
    }
    int64_t scaled = amount;
    if (difficulty == DIFFICULTY_HARD || difficulty == DIFFICULTY_HARDCORE) {
        scaled = static_cast<int64_t>(static_cast<double>(amount) * HARD_DAMAGE_TAKEN);
        if (scaled < 1) {
            scaled = 1;
        }
    } else if (difficulty == DIFFICULTY_EASY) {
        scaled = static_cast<int64_t>(static_cast<double>(amount) * EASY_DAMAGE_TAKEN);
    }
    return scaled > INT32_MAX ? INT32_MAX : static_cast<int>(scaled);
}

} // namespace

void zanAI::OnDamage(zanWorldObject *source, zanDict *damage, int amount) {
    if ((flags & AF_DEAD) && !(aiFlags & AIF_BLOWNAWAY) && damage != nullptr && health <= 0 &&
        damage->GetBool("bExplode")) {
        zanAIDamage::ReactToExplosion(*this, source, damage);
        return;
    }
    if (aiFlags & (AIF_REGENERATING | AIF_NOTHINK | AIF_REGENDELAY)) {
        return;
    }
    if (!(aiFlags & AIF_SEETARGET) || (mood.agitation >= -99 && mood.agitation <= 99)) {
        aiFlags |= AIF_DAMAGEPANIC;
    }
    mood.agitationTime = 0.0f;
    mood.agitation = 299;
    if (Attacker(source)) {
        zanAIThink::TargetAttacker(*this, static_cast<zanActor *>(source));
    } else if (source != nullptr && source->InstanceOf(&zanFx::info)) {
        zanWorldObject *owner = static_cast<zanFx *>(source)->Owner();
        if (Attacker(owner)) {
            zanAIThink::TargetAttacker(*this, static_cast<zanActor *>(owner));
        }
    }
    zanActor::OnDamage(source, damage, ScaleDamage(amount, difficultyMode));
}

void zanAI::OnDeath(zanWorldObject *killer, zanDict *damage) {
    zanActor::OnDeath(killer, damage);
    if (aiFlags & AIF_NOTHINK) {
        return;
    }
    if (zanSocial::cAchievements != nullptr) {
        zanSocial::cAchievements->IncrementStat(0, STAT_ENEMY_DEATH, 1);
    }
    aiFlags &= ~(AIF_BLOWNAWAY | AIF_WAITFORCYCLE);
    aiFlags |= AIF_NOTHINK;
    const bool slide = (clipFlags & (CF_WALKWALLS | CF_ALLOWCLIMB)) && OnGround() && Steep(sector);
    clipFlags &= ~(CF_WALKWALLS | CF_ALLOWCLIMB);
    flags &= ~(AF_SOLID | AF_STATIONARY);
    flags |= AF_DEAD;
    animState->flags |= ANF_CYCLECOMPLETED;
    if (flags & AF_HOLDTRIGGERANIM) {
        flags &= ~AF_HOLDTRIGGERANIM;
        animState->flags &= ~ANF_NOINTERRUPT;
    }
    if (regen.regenerate < 1) {
        MarkPersistentBit(false);
    }
    vVelocity = zanVec3(0.0f, 0.0f, 0.0f);
    SetTarget(nullptr);
    regen.deadThreshold = zanRand::Float() * 4.0f + 8.0f;

    if (damage != nullptr && damage->GetBool("bExplode")) {
        if (!damage->GetBool("bNoAIBlast") && zanAIDamage::ReactToExplosion(*this, killer, damage)) {
            return;
        }
    } else if (slide) {
        vVelocity += sector->floorPlane.Normal() * 5.12f;
    }

    if (GetWaterLevel() == WLT_UNDER) {
        zanAIThink::PickAnimSet(*this, g_RandomSwimDeathAnims, g_RandomSwimDeathAnimWeights, true);
    } else {
        const bool nonViolent = (spawnFlags3 & SF3_NONVIOLENT) != 0;
        const bool wipeOut = (aiFlags & AIF_RUNNING) != 0;
        // The alternate stance's death waits for the animation under way.
        const bool force = !pace.bAltStance;
        if (nonViolent && wipeOut) {
            zanAIThink::PickAnimSet(
                *this,
                pace.StanceAnims(g_RandomNoViolentWipeOutDeathAnims, g_RandomNoViolentWipeOutDeathAnimsAlt),
                g_RandomNoViolentWipeOutDeathAnimWeights, force);
        } else if (nonViolent) {
            zanAIThink::PickAnimSet(
                *this, pace.StanceAnims(g_RandomNoViolentDeathAnims, g_RandomNoViolentDeathAnimsAlt),
                g_RandomNoViolentDeathAnimWeights, force);
        } else if (wipeOut) {
            zanAIThink::PickAnimSet(*this,
                                    pace.StanceAnims(g_RandomWipeOutDeathAnims, g_RandomWipeOutDeathAnimsAlt),
                                    g_RandomWipeOutDeathAnimWeights, force);
        } else {
            zanAIThink::PickAnimSet(*this, pace.StanceAnims(g_RandomDeathAnims, g_RandomDeathAnimsAlt),
                                    g_RandomDeathAnimWeights, force);
        }
    }
    animState->flags &= ~ANF_LOOP;
}

bool zanAIDamage::ReactToExplosion(zanAI &ai, zanWorldObject *source, zanDict *damage) {
    // A blast from nowhere (a script's, or a generic kill) has no centre to push from.
    if (source == nullptr) {
        return false;
    }
    if (ai.aiFlags & AIF_BLOWNAWAY) {
        return true;
    }
    bool knockback = false;
    for (int anim : g_RandomKnockbackAnims) {
        knockback = knockback || ai.animState->CheckAnimID(anim);
    }
    if (!ai.pace.bNoKnockBack && knockback) {
        float blastRadius = source->radius;
        float falloff = 1.0f;
        if (damage != nullptr) {
            damage->GetFloat("radius", blastRadius, source->radius);
            damage->GetFloat("blastFalloff", falloff, 1.0f);
        }
        const float reach = blastRadius * 10.24f;
        const float distanceSq = ai.DistanceToPoint(source->vOrigin);
        if (distanceSq >= reach * reach) {
            return true;
        }
        const float closeness = zanMath::Sqrt((reach * reach - distanceSq) / (reach * reach));
        zanVec3 away = ai.vOrigin - source->vOrigin;
        away *= zanMath::InvSqrt(away.UnitSq());
        const float push = closeness * 15.36f * falloff;
        ai.vVelocity = zanVec3(away.x * push, away.y * push, zanMath::Fabs(away.z * push));
        const float lift = (closeness * 0.85f + static_cast<float>(zanRand::Max(3)) + 1.0f) * 5.12f;
        ai.vVelocity.x += lift;
        ai.vVelocity.y += lift;
        ai.vVelocity.z = zanMath::Max(12.8f, ai.vVelocity.z + lift);
        zanAIThink::PickAnimSet(ai, g_RandomKnockbackAnims, g_RandomKnockbackAnimWeights, true);
        ai.aiFlags |= AIF_BLOWNAWAY;
        return true;
    }
    if (ai.animState->CheckAnimID(AI_ANIM_BLAST)) {
        ai.animState->Set(AI_ANIM_BLAST, ai.animSpeed * ai.pace.animScalar, 0);
        ai.aiFlags |= AIF_BLOWNAWAY;
        return true;
    }
    return false;
}

void zanAIDamage::CheckGroundFromKnockback(zanAI &ai) {
    if (!ai.OnGround()) {
        return;
    }
    const int playing = ai.animState->PlayingID();
    if (playing < g_RandomKnockbackAnims[0] || playing > g_RandomKnockbackAnims[3] ||
        !ai.animState->IsPlaying(playing) || !ai.animState->CheckAnimID(playing + KNOCKBACK_LANDING)) {
        return;
    }
    ai.aiFlags &= ~AIF_BLOWNAWAY;
    ai.animState->Blend(playing + KNOCKBACK_LANDING, ai.animSpeed * ai.pace.animScalar, ai.pace.blendScalar,
                        ANF_ROOTMOTION);
}

void zanAIDamage::SetDeadThreshold(zanAI &ai) {
    ai.regen.deadThreshold = zanRand::Float() * 4.0f + 8.0f;
}

bool zanAIDamage::IsDisabledAndDead(const zanAI &ai) {
    return (ai.flags & AF_DEAD) && ai.health <= 0 && !(ai.aiFlags & (AIF_RESURRECT | AIF_HOLDCORPSE)) &&
           ai.regen.deadThreshold <= 0.0f;
}

void zanAIDamage::UpdateDeadThreshold(zanAI &ai) {
    if (!(ai.regen.deadThreshold > 0.0f) || !(ai.flags & AF_DEAD) || ai.health >= 1 ||
        (ai.aiFlags & (AIF_RESURRECT | AIF_HOLDCORPSE))) {
        return;
    }
    // The timer starts once the death animation has run through on the ground.
    if (!ai.OnGround() || !(ai.animState->flags & ANF_CYCLECOMPLETED)) {
        return;
    }
    if (ai.regen.regenerate > 0) {
        // The test looks a tic ahead while the timer steps half a tic: the melt starts on the two
        // tics that cross the point.
        if (ai.regen.deadThreshold > MELT_POINT &&
            ai.regen.deadThreshold - zanGame::TIC_SECONDS <= MELT_POINT) {
            ai.RunFxEvent("Enemy_Melt");
        }
        if (ai.regen.deadThreshold <= MELT_POINT) {
            // Spawned on every tic of the dissolve: the name is built once, not per tic.
            static const zanStr dissolve("fx/object_dissolve.zfx");
            ai.SpawnFx(dissolve, zanVec3(0.0f, 0.0f, 0.0f));
        }
    }
    ai.regen.deadThreshold -= HALF_TIC_SECONDS;
    if (ai.regen.deadThreshold < 0.0f) {
        ai.regen.deadThreshold = 0.0f;
    }
}

void zanAIDamage::ResetRegenerate(zanAI &ai) {
    int count = 0;
    if (ai.definition != nullptr) {
        ai.definition->GetInt("ai.maxRegenerations", count, 0);
    }
    if (ai.mapActor != nullptr) {
        // The record's count (the int16 at +132) wins, 0 included.
        count = ai.mapActor->spawnParam3;
    }
    // A negative count would draw from a negative modulus and still give regenerations; the
    // largest one would overflow the draw's bound.
    if (count < 0) {
        count = 0;
    } else if (count == INT32_MAX) {
        count = INT32_MAX - 1;
    }
    ai.regen.regenerate = zanRand::Max(count + 1);
    if (ai.regen.regenerate == 0) {
        ai.aiFlags &= ~(AIF_REGENERATING | AIF_REGENERATEANIM);
        return;
    }
    if (ai.spawnFlags1 & SF1_REGENERATEANIM) {
        ai.aiFlags |= AIF_REGENERATEANIM;
    } else {
        ai.aiFlags &= ~AIF_REGENERATEANIM;
    }
    ai.aiFlags &= ~AIF_REGENERATING;
}

bool zanAIDamage::UpdateRegeneration(zanAI &ai) {
    if (ai.IsStale()) {
        return false;
    }
    if (ai.regen.regenerate > 0 && (ai.spawnFlags1 & SF1_REGENERATES) && IsDisabledAndDead(ai)) {
        ai.regen.decayTime += 0.25f;
    }
    if ((ai.aiFlags & AIF_REGENERATING) && !(ai.aiFlags & AIF_REGENDELAY) &&
        ai.regen.regenerateTime <= 0.0f) {
        ai.SpawnFx("fx/regeneration_start.zfx", zanVec3(0.0f, 0.0f, 0.0f));
        ai.PlaySound("sounds/shaders/generic_66_empty.zsnd");
        ai.regen.regenDelayTime = zanRand::Float() * 2.0f + 1.5f;
        ai.aiFlags |= AIF_REGENDELAY;
    }
    if (ai.aiFlags & AIF_REGENDELAY) {
        if (ai.regen.regenDelayTime > 0.0f) {
            ai.regen.regenDelayTime -= zanGame::TIC_SECONDS;
            if (ai.regen.regenDelayTime < 0.0f) {
                ai.regen.regenDelayTime = 0.0f;
            }
            return true;
        }
        ai.SetFlagsFromDefinition();
        ai.SetSpawnParams(ai.mapActor);
        // Without a placement the revival takes the health a new actor has.
        ai.health = ai.mapActor != nullptr ? ai.mapActor->health : 100;
        zanAIThink::DoIdle(ai);
        ai.aiFlags = 0;
        ai.regen.decayTime = 0.0f;
        if (ai.clipFlags & CF_WALKWALLS) {
            ai.clipFlags &= ~CF_COLLIDEFLOORS;
            ai.clipFlags |= CF_DROPOFF;
        }
        ai.PlaySound("sounds/shaders/high_priest_teleport.zsnd");
        ai.SpawnFx("fx/regeneration_appearance.zfx", zanVec3(0.0f, 0.0f, 30.72f));
        ai.RunFxEvent("Enemy_Regenerate");
    }
    if (ai.regen.regenerateTime > 0.0f) {
        ai.regen.regenerateTime -= HALF_TIC_SECONDS;
        if (ai.regen.regenerateTime < 0.0f) {
            ai.regen.regenerateTime = 0.0f;
        }
    }
    return false;
}

void zanAIDamage::TryRegenerate(zanAI &ai) {
    if (ai.IsStale() || ai.regen.decayTime < 60.0f || !IsDisabledAndDead(ai) || ai.regen.regenerate < 1) {
        return;
    }
    ai.regen.regenerate--;
    ai.regen.deadThreshold = 0.0f;
    ai.aiFlags |= AIF_REGENERATING;
    ai.flags &= ~AF_CASTSHADOW;
    ai.regen.regenerateTime = zanRand::Float() * 4.0f + 1.0f;

    bool placed = true;
    if (ai.spawnFlags3 & SF3_REGENERATEATSTART) {
        ai.SetPosition(ai.senses.vStartOrigin);
    } else {
        placed = zanAIWater::TeleportAtLocation(ai, ai.senses.vLeashOrigin);
    }
    if (!placed || ai.sector == nullptr || (ai.sector->area->flags & AAF_DEATHPIT) || Steep(ai.sector)) {
        if (!ReturnToPlacement(ai)) {
            ai.Remove();
            return;
        }
    }
    // A water-avoiding corpse that landed in water was killed off on the spot: it stays a corpse.
    // Reviving it here would leave it standing with AIF_NOTHINK and no regeneration to clear it.
    if (!(ai.aiFlags & AIF_REGENERATING)) {
        return;
    }
    ai.triggerDelay = zanRand::Float() * 3.0f + 2.0f;
    ai.mood.agitation = 0;
    ai.mood.agitationLevel = 0;
    ai.health = ai.mapActor != nullptr ? ai.mapActor->health : 100;
    ai.flags &= ~(AF_WOUNDEDMORTALLY | AF_DEAD | AF_TRIGGERANIMATION);
    ai.regen.deadThreshold = zanRand::Float() * 4.0f + 8.0f;
    zanAIThink::DoIdle(ai);
    if (ai.spawnFlags1 & SF1_REGENERATEANIM) {
        if (ai.spawnFlags2 & SF2_HOLDTRIGGERANIM) {
            ai.flags |= AF_HOLDTRIGGERANIM;
        } else {
            ai.flags &= ~AF_HOLDTRIGGERANIM;
        }
    }
}

void zanAIDamage::KillOff(zanAI &ai) {
    ai.aiFlags &= ~(AIF_RESURRECT | AIF_HOLDCORPSE | AIF_REGENERATING);
    ai.regen.regenerate = 0;
    ai.SetTarget(nullptr);
    ai.OnDamage(&ai, nullptr, KILL_AMOUNT);
}

bool zanAIDamage::ReturnToPlacement(zanAI &ai) {
    if (ai.mapActor == nullptr || zanGame::cWorld == nullptr) {
        return false;
    }
    // The index comes from the map file or a script: one past the array is no placement either.
    sector_t *placed = zanGame::cWorld->SectorAt(ai.mapActor->sector);
    if (placed == nullptr) {
        return false;
    }
    ai.SetSector(placed);
    ai.vOrigin = zanVec3(ai.mapActor->origin[0], ai.mapActor->origin[1], ai.mapActor->origin[2]);
    ai.LinkArea();
    return true;
}

void zanAI::OnSleep() {
    if ((aiFlags & (AIF_TELEPORTAWAY | AIF_TELEPORTING | AIF_TELEPORTIN)) || (spawnFlags3 & SF3_NOTHINK)) {
        return;
    }
    zanActor::OnSleep();
    if (!(aiFlags & AIF_TELEPORTING)) {
        animState->Blend(zanAIThink::RestAnimation(*this), animSpeed * pace.animScalar, pace.blendScalar,
                         AI_ANIM_LOOPED);
        animState->flags |= ANF_CYCLECOMPLETED;
        SetTarget(nullptr);
    }
    mood.agitation = 0;
    mood.agitationLevel = 0;
    aiFlags &= ~AIF_DAMAGEPANIC;
    if ((aiFlags & AIF_NOTHINK) && health < 1) {
        Remove();
    }
}

void zanAI::OnRestore() {
    // A killed enemy stays killed on a revisit or a loaded game.
    Remove();
    zanActor::OnRestore();
}
