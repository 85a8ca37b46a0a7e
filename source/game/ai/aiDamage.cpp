// The enemy hurt, dying and dead: damage scaled by difficulty with the panic and the attacker it
// targets, death with its animation sets and blast knockback, the corpse timer with its melt, the
// decay and regeneration of a corpse back into a live enemy, and the sleep and restore hooks.
#include "game/ai/ai.h"

#include "framework/dict.h"
#include "framework/zstring.h"
#include "game/ai/aiAnims.h"
#include "game/anim/animState.h"
#include "game/base/gameInterface.h"
#include "game/collision/fx.h"
#include "game/collision/puppet.h"
#include "game/world/spawnFlags.h"
#include "game/world/world.h"
#include "math/random.h"
#include "math/zmath.h"
#include "social/socialAchievements.h"

#include <cstdint>

namespace {

constexpr int LOOPED = ANF_LOOP | ANF_ROOTMOTION;
constexpr int AI_ANIM_BLAST = 60;
// A landing animation is its knockback animation's ID plus this.
constexpr int KNOCKBACK_LANDING = 95;
constexpr float MELT_POINT = 2.5f;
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
    return object != nullptr && (object->InstanceOf(&zanAI::info) || object->InstanceOf(&zanPuppet::info));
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
        ReactToExplosion(source, damage);
        return;
    }
    if (aiFlags & (AIF_REGENERATING | AIF_NOTHINK | AIF_REGENDELAY)) {
        return;
    }
    if (!(aiFlags & AIF_SEETARGET) || (agitation >= -99 && agitation <= 99)) {
        aiFlags |= AIF_DAMAGEPANIC;
    }
    agitationTime = 0.0f;
    agitation = 299;
    if (Attacker(source)) {
        TargetAttacker(static_cast<zanActor *>(source));
    } else if (source != nullptr && source->InstanceOf(&zanFx::info)) {
        zanWorldObject *owner = static_cast<zanFx *>(source)->Owner();
        if (Attacker(owner)) {
            TargetAttacker(static_cast<zanActor *>(owner));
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
    if (regenerate < 1) {
        MarkPersistentBit(false);
    }
    vVelocity = zanVec3(0.0f, 0.0f, 0.0f);
    SetTarget(nullptr);
    deadThreshold = zanRand::Float() * 4.0f + 8.0f;

    if (damage != nullptr && damage->GetBool("bExplode")) {
        if (!damage->GetBool("bNoAIBlast") && ReactToExplosion(killer, damage)) {
            return;
        }
    } else if (slide) {
        vVelocity += sector->floorPlane.Normal() * 5.12f;
    }

    if (GetWaterLevel() == WLT_UNDER) {
        PickAnimSet(g_RandomSwimDeathAnims, g_RandomSwimDeathAnimWeights, true);
    } else {
        const bool nonViolent = (spawnFlags3 & SF3_NONVIOLENT) != 0;
        const bool wipeOut = (aiFlags & AIF_RUNNING) != 0;
        // The alternate stance's death waits for the animation under way.
        const bool force = !bAltStance;
        if (nonViolent && wipeOut) {
            PickAnimSet(
                StanceAnims(g_RandomNoViolentWipeOutDeathAnims, g_RandomNoViolentWipeOutDeathAnimsAlt),
                g_RandomNoViolentWipeOutDeathAnimWeights, force);
        } else if (nonViolent) {
            PickAnimSet(StanceAnims(g_RandomNoViolentDeathAnims, g_RandomNoViolentDeathAnimsAlt),
                        g_RandomNoViolentDeathAnimWeights, force);
        } else if (wipeOut) {
            PickAnimSet(StanceAnims(g_RandomWipeOutDeathAnims, g_RandomWipeOutDeathAnimsAlt),
                        g_RandomWipeOutDeathAnimWeights, force);
        } else {
            PickAnimSet(StanceAnims(g_RandomDeathAnims, g_RandomDeathAnimsAlt), g_RandomDeathAnimWeights,
                        force);
        }
    }
    animState->flags &= ~ANF_LOOP;
}

bool zanAI::ReactToExplosion(zanWorldObject *source, zanDict *damage) {
    // A blast from nowhere (a script's, or a generic kill) has no centre to push from.
    if (source == nullptr) {
        return false;
    }
    if (aiFlags & AIF_BLOWNAWAY) {
        return true;
    }
    bool knockback = false;
    for (int anim : g_RandomKnockbackAnims) {
        knockback = knockback || animState->CheckAnimID(anim);
    }
    if (!bNoKnockBack && knockback) {
        float blastRadius = source->radius;
        float falloff = 1.0f;
        if (damage != nullptr) {
            damage->GetFloat("radius", blastRadius, source->radius);
            damage->GetFloat("blastFalloff", falloff, 1.0f);
        }
        const float r = blastRadius * 10.24f;
        const float s = DistanceToPoint(source->vOrigin);
        if (s >= r * r) {
            return true;
        }
        const float f = zanMath::Sqrt((r * r - s) / (r * r));
        zanVec3 d = vOrigin - source->vOrigin;
        d *= zanMath::InvSqrt(d.UnitSq());
        const float push = f * 15.36f * falloff;
        vVelocity = zanVec3(d.x * push, d.y * push, zanMath::Fabs(d.z * push));
        const float lift = (f * 0.85f + static_cast<float>(zanRand::Max(3)) + 1.0f) * 5.12f;
        vVelocity.x += lift;
        vVelocity.y += lift;
        vVelocity.z = zanMath::Max(12.8f, vVelocity.z + lift);
        PickAnimSet(g_RandomKnockbackAnims, g_RandomKnockbackAnimWeights, true);
        aiFlags |= AIF_BLOWNAWAY;
        return true;
    }
    if (animState->CheckAnimID(AI_ANIM_BLAST)) {
        animState->Set(AI_ANIM_BLAST, animSpeed * animScalar, 0);
        aiFlags |= AIF_BLOWNAWAY;
        return true;
    }
    return false;
}

void zanAI::CheckGroundFromKnockback() {
    if (!OnGround()) {
        return;
    }
    const int playing = animState->PlayingID();
    if (playing < g_RandomKnockbackAnims[0] || playing > g_RandomKnockbackAnims[3] ||
        !animState->IsPlaying(playing) || !animState->CheckAnimID(playing + KNOCKBACK_LANDING)) {
        return;
    }
    aiFlags &= ~AIF_BLOWNAWAY;
    animState->Blend(playing + KNOCKBACK_LANDING, animSpeed * animScalar, blendScalar, ANF_ROOTMOTION);
}

void zanAI::SetDeadThreshold() {
    deadThreshold = zanRand::Float() * 4.0f + 8.0f;
}

bool zanAI::IsDisabledAndDead() const {
    return (flags & AF_DEAD) && health <= 0 && !(aiFlags & (AIF_RESURRECT | AIF_HOLDCORPSE)) &&
           deadThreshold <= 0.0f;
}

void zanAI::UpdateDeadThreshold() {
    if (!(deadThreshold > 0.0f) || !(flags & AF_DEAD) || health >= 1 ||
        (aiFlags & (AIF_RESURRECT | AIF_HOLDCORPSE))) {
        return;
    }
    // The timer starts once the death animation has run through on the ground.
    if (!OnGround() || !(animState->flags & ANF_CYCLECOMPLETED)) {
        return;
    }
    if (regenerate > 0) {
        // The test looks a tic ahead while the timer steps half a tic: the melt starts on the two
        // tics that cross the point.
        if (deadThreshold > MELT_POINT && deadThreshold - 1.0f / 60.0f <= MELT_POINT) {
            RunFxEvent("Enemy_Melt");
        }
        if (deadThreshold <= MELT_POINT) {
            // Spawned on every tic of the dissolve: the name is built once, not per tic.
            static const zanStr dissolve("fx/object_dissolve.zfx");
            SpawnFx(dissolve, zanVec3(0.0f, 0.0f, 0.0f));
        }
    }
    deadThreshold -= 1.0f / 120.0f;
    if (deadThreshold < 0.0f) {
        deadThreshold = 0.0f;
    }
}

bool zanAI::UpdateRegeneration() {
    if (IsStale()) {
        return false;
    }
    if (regenerate > 0 && (spawnFlags1 & SF1_REGENERATES) && IsDisabledAndDead()) {
        decayTime += 0.25f;
    }
    if ((aiFlags & AIF_REGENERATING) && !(aiFlags & AIF_REGENDELAY) && regenerateTime <= 0.0f) {
        SpawnFx("fx/regeneration_start.zfx", zanVec3(0.0f, 0.0f, 0.0f));
        PlaySound("sounds/shaders/generic_66_empty.zsnd");
        regenDelayTime = zanRand::Float() * 2.0f + 1.5f;
        aiFlags |= AIF_REGENDELAY;
    }
    if (aiFlags & AIF_REGENDELAY) {
        if (regenDelayTime > 0.0f) {
            regenDelayTime -= 1.0f / 60.0f;
            if (regenDelayTime < 0.0f) {
                regenDelayTime = 0.0f;
            }
            return true;
        }
        SetFlagsFromDefinition();
        SetSpawnParams(mapActor);
        // Without a placement the revival takes the health a new actor has.
        health = mapActor != nullptr ? mapActor->health : 100;
        DoIdle();
        aiFlags = 0;
        decayTime = 0.0f;
        if (clipFlags & CF_WALKWALLS) {
            clipFlags &= ~CF_COLLIDEFLOORS;
            clipFlags |= CF_DROPOFF;
        }
        PlaySound("sounds/shaders/high_priest_teleport.zsnd");
        SpawnFx("fx/regeneration_appearance.zfx", zanVec3(0.0f, 0.0f, 30.72f));
        RunFxEvent("Enemy_Regenerate");
    }
    if (regenerateTime > 0.0f) {
        regenerateTime -= 1.0f / 120.0f;
        if (regenerateTime < 0.0f) {
            regenerateTime = 0.0f;
        }
    }
    return false;
}

void zanAI::TryRegenerate() {
    if (IsStale() || decayTime < 60.0f || !IsDisabledAndDead() || regenerate < 1) {
        return;
    }
    regenerate--;
    deadThreshold = 0.0f;
    aiFlags |= AIF_REGENERATING;
    flags &= ~AF_CASTSHADOW;
    regenerateTime = zanRand::Float() * 4.0f + 1.0f;

    bool placed = true;
    if (spawnFlags3 & SF3_REGENERATEATSTART) {
        SetPosition(vStartOrigin);
    } else {
        placed = TeleportAtLocation(vLeashOrigin);
    }
    if (!placed || sector == nullptr || (sector->area->flags & AAF_DEATHPIT) || Steep(sector)) {
        if (!ReturnToPlacement()) {
            Remove();
            return;
        }
    }
    // A water-avoiding corpse that landed in water was killed off on the spot: it stays a corpse.
    // Reviving it here would leave it standing with AIF_NOTHINK and no regeneration to clear it.
    if (!(aiFlags & AIF_REGENERATING)) {
        return;
    }
    triggerDelay = zanRand::Float() * 3.0f + 2.0f;
    agitation = 0;
    agitationLevel = 0;
    health = mapActor != nullptr ? mapActor->health : 100;
    flags &= ~(AF_WOUNDEDMORTALLY | AF_DEAD | AF_TRIGGERANIMATION);
    deadThreshold = zanRand::Float() * 4.0f + 8.0f;
    DoIdle();
    if (spawnFlags1 & SF1_REGENERATEANIM) {
        if (spawnFlags2 & SF2_HOLDTRIGGERANIM) {
            flags |= AF_HOLDTRIGGERANIM;
        } else {
            flags &= ~AF_HOLDTRIGGERANIM;
        }
    }
}

void zanAI::KillOff() {
    aiFlags &= ~(AIF_RESURRECT | AIF_HOLDCORPSE | AIF_REGENERATING);
    regenerate = 0;
    SetTarget(nullptr);
    OnDamage(this, nullptr, KILL_AMOUNT);
}

bool zanAI::ReturnToPlacement() {
    if (mapActor == nullptr || zanGame::cWorld == nullptr) {
        return false;
    }
    // The index comes from the map file or a script: one past the array is no placement either.
    sector_t *placed = zanGame::cWorld->SectorAt(mapActor->sector);
    if (placed == nullptr) {
        return false;
    }
    SetSector(placed);
    vOrigin = zanVec3(mapActor->origin[0], mapActor->origin[1], mapActor->origin[2]);
    LinkArea();
    return true;
}

void zanAI::OnSleep() {
    if ((aiFlags & (AIF_TELEPORTAWAY | AIF_TELEPORTING | AIF_TELEPORTIN)) || (spawnFlags3 & SF3_NOTHINK)) {
        return;
    }
    zanActor::OnSleep();
    if (!(aiFlags & AIF_TELEPORTING)) {
        animState->Blend(RestAnimation(), animSpeed * animScalar, blendScalar, LOOPED);
        animState->flags |= ANF_CYCLECOMPLETED;
        SetTarget(nullptr);
    }
    agitation = 0;
    agitationLevel = 0;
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
