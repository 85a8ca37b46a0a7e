// The enemy's class: its definition keys and map-record parameters, the difficulty's scalars, the
// agitation bookkeeping, the shared noise events and the view the rooms below read of an enemy.
#include "game/ai/ai.h"

#include "framework/dict.h"
#include "game/actors/enemyState.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/world/spawnFlags.h"
#include "game/world/world.h"
#include "math/random.h"

#include <cstddef>
#include <cstring>

namespace {

// The map record keeps the enemy's ranges (already squared) in fields the other actors leave
// unused; these are their byte offsets in the 140-byte record.
constexpr size_t RECORD_SIGHT_RANGE = 60;
constexpr size_t RECORD_SIGHT_FOV = 64;
constexpr size_t RECORD_LOUD_RANGE = 68;
constexpr size_t RECORD_QUIET_RANGE = 72;
constexpr size_t RECORD_ATTACK_RANGE = 76;
constexpr size_t RECORD_MELEE_RANGE = 100;
constexpr size_t RECORD_LEASH_RADIUS = 104;

float RecordFloat(const mapActor_t &record, size_t offset) {
    float value = 0.0f;
    memcpy(&value, reinterpret_cast<const unsigned char *>(&record) + offset, sizeof(value));
    return value;
}

// Map-record spawn flags and the AI bits they add.
struct spawnBit_t {
    int32_t flag;
    int32_t bit;
};
constexpr spawnBit_t rangeBits1[] = {{SF1_RANGEATTACK0, 0x1}, {SF1_RANGEATTACK1, 0x2}};
constexpr spawnBit_t rangeBits2[] = {{SF2_RANGEATTACK6, 0x40},
                                     {SF2_RANGEATTACK7, 0x80},
                                     {SF2_RANGEATTACK4, 0x10},
                                     {SF2_RANGEATTACK5, 0x20},
                                     {SF2_RANGEATTACK2, 0x4}};
constexpr spawnBit_t rangeBits3[] = {{SF3_RANGEATTACK8, 0x100}, {SF3_RANGEATTACK9, 0x200}};
constexpr spawnBit_t meleeBits1[] = {{SF1_MELEEATTACK0, MAB_MELEE}, {SF1_MELEEATTACK1, MAB_ALTMELEE}};

int32_t Collect(int32_t flags, const spawnBit_t *table, size_t count) {
    int32_t bits = 0;
    for (size_t i = 0; i < count; i++) {
        if (flags & table[i].flag) {
            bits |= table[i].bit;
        }
    }
    return bits;
}
template <size_t N> int32_t Collect(int32_t flags, const spawnBit_t (&table)[N]) {
    return Collect(flags, table, N);
}

class zanEnemyStateLocal : public zanEnemyState {
  public:
    bool IsEnemy(const zanActor *actor) const override {
        return actor != nullptr && actor->InstanceOf(&zanAI::info);
    }
    float DecayTime(const zanActor *actor) const override {
        return IsEnemy(actor) ? static_cast<const zanAI *>(actor)->decayTime : 0.0f;
    }
    bool Regenerating(const zanActor *actor) const override {
        return IsEnemy(actor) && (static_cast<const zanAI *>(actor)->aiFlags & AIF_REGENERATING) != 0;
    }
};

zanEnemyStateLocal enemyStateLocal;

} // namespace

zanObject *zanAI::Create() {
    return new zanAI;
}
zanRTTI zanAI::info("zanAI", &zanActor::info, zanAI::Create);
zanStack<aiEvent_t> zanAI::aiEvents(128);

zanAI::zanAI() {
}

zanAI::~zanAI() {
    // Deleted without going through the game's removal (a test, a level torn down by hand).
    if (DebugAI() == this) {
        SetDebugAI(nullptr);
    }
}

void zanAI::OnRemove() {
    // The pick's reference would otherwise keep a removed enemy from being freed.
    if (DebugAI() == this) {
        SetDebugAI(nullptr);
    }
    zanActor::OnRemove();
}

void zanAI::Remove() {
    zanActor::Remove();
}

void zanAI::PrintInfo(FILE *file) {
    zanActor::PrintInfo(file);
    fprintf(file, "------------AI Info-------------\n");
    fprintf(file, "desiredYaw = %f\n", static_cast<double>(desiredYaw));
    fprintf(file, "desiredYawSpeed = %f\n", static_cast<double>(desiredYawSpeed));
    fprintf(file, "chaseSpeed = %f\n", static_cast<double>(chaseSpeed));
    fprintf(file, "animScalar = %f\n", static_cast<double>(animScalar));
    fprintf(file, "blendScalar = %f\n", static_cast<double>(blendScalar));
    fprintf(file, "aiFlags = %i\n", static_cast<int>(aiFlags));
    fprintf(file, "agitation = %i\n", agitation);
    fprintf(file, "agitationLevel = %i\n", agitationLevel);
    fprintf(file, "agitationTime = %f\n", static_cast<double>(agitationTime));
    fprintf(file, "attackChance = %i\n", attackChance);
    fprintf(file, "regenerate = %i\n", regenerate);
    fprintf(file, "regenerateTime = %f\n", static_cast<double>(regenerateTime));
    fprintf(file, "regenDelayTime = %f\n", static_cast<double>(regenDelayTime));
    fprintf(file, "decayTime = %f\n", static_cast<double>(decayTime));
    fprintf(file, "attackBits = %i\n", attackBits);
    fprintf(file, "meleeAttackBits = %i\n", meleeAttackBits);
    fprintf(file, "deadThreshold = %f\n", static_cast<double>(deadThreshold));
    fprintf(file, "meleeRange = %f\n", static_cast<double>(meleeRange));
    fprintf(file, "attackRange = %f\n", static_cast<double>(attackRange));
    fprintf(file, "sightRange = %f\n", static_cast<double>(sightRange));
    fprintf(file, "loudRange = %f\n", static_cast<double>(loudRange));
    fprintf(file, "quietRange = %f\n", static_cast<double>(quietRange));
    fprintf(file, "leashRadius = %f\n", static_cast<double>(leashRadius));
    fprintf(file, "sightFOV = %f\n", static_cast<double>(sightFOV));
    fprintf(file, "spanWidth = %f\n", static_cast<double>(spanWidth));
    fprintf(file, "bAltStance = %i\n", bAltStance ? 1 : 0);
    fprintf(file, "bNoKnockBack = %i\n", bNoKnockBack ? 1 : 0);
    fprintf(file, "bCanTeleport = %i\n", bCanTeleport ? 1 : 0);
    fprintf(file, "bTeleportMove = %i\n", bTeleportMove ? 1 : 0);
    fprintf(file, "bNoSharpTurning = %i\n", bNoSharpTurning ? 1 : 0);
    fprintf(file, "bChaseInWater = %i\n", bChaseInWater ? 1 : 0);
    fprintf(file, "vLeashOrigin = %s\n", vLeashOrigin.ToString().c_str());
    fprintf(file, "vStartOrigin = %s\n", vStartOrigin.ToString().c_str());
    fprintf(file, "difficultyMode = %i\n", difficultyMode);
}

void zanAI::Spawn() {
    zanActor::Spawn();
    if (definition != nullptr) {
        ReadDefinitionFloat("ai.meleeRange", meleeRange, 81.92f);
        ReadDefinitionFloat("ai.attackRange", attackRange, 819.2f);
        ReadDefinitionFloat("ai.leashRadius", leashRadius, 2048.0f);
        ReadDefinitionFloat("ai.sightFOV", sightFOV, 0.785f);
        ReadDefinitionFloat("ai.spanWidth", spanWidth, 2.5f);
        ReadDefinitionFloat("ai.quietRange", quietRange, 204.8f);
        ReadDefinitionFloat("ai.loudRange", loudRange, 1536.0f);
        ReadDefinitionFloat("ai.desiredYawSpeed", desiredYawSpeed, 1.0f);
        ReadDefinitionFloat("ai.drawDistanceFactor", drawDistanceFactor, 1.0f);
        definition->GetInt("ai.attackChance", attackChance, 100);
        definition->GetBool("ai.altstance", bAltStance, false);
        definition->GetBool("ai.noKnockBack", bNoKnockBack, false);
        definition->GetBool("ai.teleport", bCanTeleport, false);
        definition->GetBool("ai.teleportMove", bTeleportMove, false);
        definition->GetBool("ai.noSharpTurning", bNoSharpTurning, false);
        definition->GetBool("ai.chaseInWater", bChaseInWater, false);
        definition->GetBool("ai.discoDances", bDiscoDances, false);
    }
    SetDifficultyBehavior();
    meleeRange *= meleeRange;
    attackRange *= attackRange;
    leashRadius *= leashRadius;
    quietRange *= quietRange;
    loudRange *= loudRange;
    vLeashOrigin = vOrigin;
    vStartOrigin = vOrigin;
    desiredYaw = 0.0f;
    if (sector != nullptr) {
        vLeashOrigin.z = sector->FloorHeightAt(vOrigin.x, vOrigin.y);
    }
}

void zanAI::OnActivate(zanWorldObject *other) {
    zanActor::OnActivate(other);
}

void zanAI::OnDeactivate(zanWorldObject *other) {
    zanActor::OnDeactivate(other);
}

void zanAI::OnBeginLevel() {
    zanActor::OnBeginLevel();
    ResetRegenerate();
    SetDeadThreshold();
    ModifyHealth();
    if (clipFlags & CF_WALKWALLS) {
        clipFlags &= ~CF_COLLIDEFLOORS;
        clipFlags |= CF_DROPOFF;
    }
    if (mapActor == nullptr) {
        return;
    }
    const mapActor_t &record = *mapActor;
    attackBits |= Collect(record.spawnFlags1, rangeBits1) | Collect(record.spawnFlags2, rangeBits2) |
                  Collect(record.spawnFlags3, rangeBits3);
    meleeAttackBits |= Collect(record.spawnFlags1, meleeBits1);
    if (record.spawnFlags1 & SF1_CANTELEPORT) {
        bCanTeleport = true;
    }
    if (record.spawnFlags2 & SF2_ALTSTANCE) {
        bAltStance = true;
    }
    if (record.spawnFlags3 & SF3_NOTHINK) {
        aiFlags |= AIF_NOTHINK;
    }
    attackChance = record.spawnParam4;
    attackRange = RecordFloat(record, RECORD_ATTACK_RANGE);
    meleeRange = RecordFloat(record, RECORD_MELEE_RANGE);
    leashRadius = RecordFloat(record, RECORD_LEASH_RADIUS);
    sightRange = RecordFloat(record, RECORD_SIGHT_RANGE);
    loudRange = RecordFloat(record, RECORD_LOUD_RANGE);
    quietRange = RecordFloat(record, RECORD_QUIET_RANGE);
    sightFOV = RecordFloat(record, RECORD_SIGHT_FOV);
}

void zanAI::OnWake() {
    zanActor::OnWake();
}

void zanAI::ResetRegenerate() {
    int count = 0;
    if (definition != nullptr) {
        definition->GetInt("ai.maxRegenerations", count, 0);
    }
    if (mapActor != nullptr) {
        // The record's count (the int16 at +132) wins, 0 included.
        count = mapActor->spawnParam3;
    }
    // A negative count would draw from a negative modulus and still give regenerations; the
    // largest one would overflow the draw's bound.
    if (count < 0) {
        count = 0;
    } else if (count == INT32_MAX) {
        count = INT32_MAX - 1;
    }
    regenerate = zanRand::Max(count + 1);
    if (regenerate == 0) {
        aiFlags &= ~(AIF_REGENERATING | AIF_REGENERATEANIM);
        return;
    }
    if (spawnFlags1 & SF1_REGENERATEANIM) {
        aiFlags |= AIF_REGENERATEANIM;
    } else {
        aiFlags &= ~AIF_REGENERATEANIM;
    }
    aiFlags &= ~AIF_REGENERATING;
}

void zanAI::SetDifficultyBehavior() {
    difficultyMode = zanGame::cLocal != nullptr ? zanGame::cLocal->GetDifficulty() : DIFFICULTY_NORMAL;
    switch (difficultyMode) {
    case DIFFICULTY_HARDCORE:
        animScalar = 0.6f;
        blendScalar = 4.0f;
        break;
    case DIFFICULTY_HARD:
        animScalar = 0.85f;
        blendScalar = 6.0f;
        break;
    default:
        animScalar = 1.0f;
        blendScalar = 10.0f;
        break;
    }
}

void zanAI::IncreaseAgitation(int amount, int cap) {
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

void zanAI::DecrementAgitation(int amount) {
    agitationTime += 1.0f / 15.0f;
    if (agitationTime >= 1.0f) {
        agitationTime = 0.0f;
        agitation -= amount;
        if (agitation < 0) {
            agitation = 0;
        }
    }
}

int zanAI::GetAgitationLevel() const {
    return agitation / 100;
}

// The extra draw distance is squared and d need not be: the sum mixes units. It only matters with
// the extended draw distance on (the extra is 0 otherwise), and the ranges were tuned with it.
float zanAI::CalcDistance(float d) const {
    if (zanGame::cLocal == nullptr) {
        return d;
    }
    return zanGame::cLocal->Progress().GetMaxZDrawDistanceSquared() * drawDistanceFactor + d;
}

void zanAI::ModifyHealth() {
    if (mapActor != nullptr) {
        health = mapActor->health;
    }
}

void zanAI::PeekEvents() {
    if ((flags & AF_DEAD) || (aiFlags & (AIF_NOTHINK | AIF_GOBACKTOLEASH)) || aiEvents.Count() == 0) {
        return;
    }
    for (unsigned i = 0; i < aiEvents.Count(); i++) {
        const aiEvent_t &event = aiEvents[i];
        float range = 0.0f;
        uint32_t heard = 0;
        if (event.type == AIE_LOUD) {
            range = loudRange;
            heard = AIF_HEARDLOUDNOISE;
        } else if (event.type == AIE_QUIET) {
            range = quietRange;
            heard = AIF_HEARDQUIETNOISE;
        } else {
            continue;
        }
        aiFlags &= ~heard;
        if (DistanceToPoint(event.origin) <= range && (zanRand::Byte() & 3) == 0) {
            IncreaseAgitation(200, 300);
            aiFlags |= heard;
        }
    }
}

void zanAI::AddEvent(aiEventType_t type, const zanVec3 &origin, int value) {
    if (aiEvents.Count() >= MAX_EVENTS) {
        return;
    }
    aiEvent_t event;
    event.type = type;
    event.origin = origin;
    event.value = value;
    aiEvents.Set(event);
}

void zanAI::ClearEvents() {
    aiEvents.Reset();
}

zanEnemyState &zanGameAI::EnemyState() {
    return enemyStateLocal;
}
