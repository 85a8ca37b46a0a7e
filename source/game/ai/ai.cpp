// The enemy's class: its definition keys and map-record parameters, the difficulty's scalars, the
// shared noise events and the view the rooms below read of an enemy.
#include "game/ai/ai.h"

#include "framework/dict.h"
#include "game/actors/enemyState.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/objectList.h"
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

// Copies the four bytes out with memcpy, so the record's field at that offset may be declared as
// another type without breaking aliasing rules. There is no bounds check: offset + 4 must stay
// within the record, as 104 + 4 = 108 does within 140.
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
// Each table goes with one of the record's three spawn-flag words and must be collected from that
// word only, since the same bit can mean something else in another. For range attacks the added
// bit is 1 shifted by the attack's number, so attack 6 gives 0x40 and attack 9 gives 0x200.
constexpr spawnBit_t rangeBits1[] = {{SF1_RANGEATTACK0, 0x1}, {SF1_RANGEATTACK1, 0x2}};
constexpr spawnBit_t rangeBits2[] = {{SF2_RANGEATTACK6, 0x40},
                                     {SF2_RANGEATTACK7, 0x80},
                                     {SF2_RANGEATTACK4, 0x10},
                                     {SF2_RANGEATTACK5, 0x20},
                                     {SF2_RANGEATTACK2, 0x4}};
constexpr spawnBit_t rangeBits3[] = {{SF3_RANGEATTACK8, 0x100}, {SF3_RANGEATTACK9, 0x200}};
constexpr spawnBit_t meleeBits1[] = {{SF1_MELEEATTACK0, MAB_MELEE}, {SF1_MELEEATTACK1, MAB_ALTMELEE}};

// Translates flag by flag and merges by OR, so table order does not matter and unlisted flags are
// ignored. A second word holding the flags for attacks 6 and 2 gives 0x40 | 0x4 = 0x44.
int32_t Collect(int32_t flags, const spawnBit_t *table, size_t count) {
    int32_t bits = 0;
    for (size_t i = 0; i < count; i++) {
        if (flags & table[i].flag) {
            bits |= table[i].bit;
        }
    }
    return bits;
}
// Takes the row count from the array's type, so a table can grow without a count to keep in step.
template <size_t N> int32_t Collect(int32_t flags, const spawnBit_t (&table)[N]) {
    return Collect(flags, table, N);
}

class zanEnemyStateLocal : public zanEnemyState {
  public:
    // Guards the two casts below: they may treat the actor as a zanAI only after this has accepted
    // it, and null is answered with false.
    bool IsEnemy(const zanActor *actor) const override {
        return actor != nullptr && actor->InstanceOf(&zanAI::info);
    }
    float DecayTime(const zanActor *actor) const override {
        return IsEnemy(actor) ? static_cast<const zanAI *>(actor)->regen.decayTime : 0.0f;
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
    fprintf(file, "desiredYaw = %f\n", static_cast<double>(steer.desiredYaw));
    fprintf(file, "desiredYawSpeed = %f\n", static_cast<double>(steer.desiredYawSpeed));
    fprintf(file, "chaseSpeed = %f\n", static_cast<double>(steer.chaseSpeed));
    fprintf(file, "animScalar = %f\n", static_cast<double>(pace.animScalar));
    fprintf(file, "blendScalar = %f\n", static_cast<double>(pace.blendScalar));
    fprintf(file, "aiFlags = %i\n", static_cast<int>(aiFlags));
    fprintf(file, "agitation = %i\n", mood.agitation);
    fprintf(file, "agitationLevel = %i\n", mood.agitationLevel);
    fprintf(file, "agitationTime = %f\n", static_cast<double>(mood.agitationTime));
    fprintf(file, "attackChance = %i\n", combat.attackChance);
    fprintf(file, "regenerate = %i\n", regen.regenerate);
    fprintf(file, "regenerateTime = %f\n", static_cast<double>(regen.regenerateTime));
    fprintf(file, "regenDelayTime = %f\n", static_cast<double>(regen.regenDelayTime));
    fprintf(file, "decayTime = %f\n", static_cast<double>(regen.decayTime));
    fprintf(file, "attackBits = %i\n", combat.attackBits);
    fprintf(file, "meleeAttackBits = %i\n", combat.meleeAttackBits);
    fprintf(file, "deadThreshold = %f\n", static_cast<double>(regen.deadThreshold));
    // After Spawn the melee, attack, loud, quiet and leash values are squared, so the default
    // attack range of 819.2 prints as about 671088.64.
    fprintf(file, "meleeRange = %f\n", static_cast<double>(combat.meleeRange));
    fprintf(file, "attackRange = %f\n", static_cast<double>(combat.attackRange));
    fprintf(file, "sightRange = %f\n", static_cast<double>(senses.sightRange));
    fprintf(file, "loudRange = %f\n", static_cast<double>(senses.loudRange));
    fprintf(file, "quietRange = %f\n", static_cast<double>(senses.quietRange));
    fprintf(file, "leashRadius = %f\n", static_cast<double>(senses.leashRadius));
    fprintf(file, "sightFOV = %f\n", static_cast<double>(senses.sightFOV));
    fprintf(file, "spanWidth = %f\n", static_cast<double>(senses.spanWidth));
    fprintf(file, "bAltStance = %i\n", pace.bAltStance ? 1 : 0);
    fprintf(file, "bNoKnockBack = %i\n", pace.bNoKnockBack ? 1 : 0);
    fprintf(file, "bCanTeleport = %i\n", teleport.bCanTeleport ? 1 : 0);
    fprintf(file, "bTeleportMove = %i\n", teleport.bTeleportMove ? 1 : 0);
    fprintf(file, "bNoSharpTurning = %i\n", steer.bNoSharpTurning ? 1 : 0);
    fprintf(file, "bChaseInWater = %i\n", steer.bChaseInWater ? 1 : 0);
    fprintf(file, "vLeashOrigin = %s\n", senses.vLeashOrigin.ToString().c_str());
    fprintf(file, "vStartOrigin = %s\n", senses.vStartOrigin.ToString().c_str());
    fprintf(file, "difficultyMode = %i\n", difficultyMode);
}

// Reads the definition's plain distances, then squares them, so later comparisons can use squared
// distances without a root. A missing key takes the default given here, which is in plain units
// too: 81.92 for melee becomes about 6710.89.
void zanAI::Spawn() {
    zanActor::Spawn();
    if (definition != nullptr) {
        ReadDefinitionFloat("ai.meleeRange", combat.meleeRange, 81.92f);
        ReadDefinitionFloat("ai.attackRange", combat.attackRange, 819.2f);
        ReadDefinitionFloat("ai.leashRadius", senses.leashRadius, 2048.0f);
        ReadDefinitionFloat("ai.sightFOV", senses.sightFOV, 0.785f);
        ReadDefinitionFloat("ai.spanWidth", senses.spanWidth, 2.5f);
        ReadDefinitionFloat("ai.quietRange", senses.quietRange, 204.8f);
        ReadDefinitionFloat("ai.loudRange", senses.loudRange, 1536.0f);
        ReadDefinitionFloat("ai.desiredYawSpeed", steer.desiredYawSpeed, 1.0f);
        ReadDefinitionFloat("ai.drawDistanceFactor", senses.drawDistanceFactor, 1.0f);
        definition->GetInt("ai.attackChance", combat.attackChance, 100);
        definition->GetBool("ai.altstance", pace.bAltStance, false);
        definition->GetBool("ai.noKnockBack", pace.bNoKnockBack, false);
        definition->GetBool("ai.teleport", teleport.bCanTeleport, false);
        definition->GetBool("ai.teleportMove", teleport.bTeleportMove, false);
        definition->GetBool("ai.noSharpTurning", steer.bNoSharpTurning, false);
        definition->GetBool("ai.chaseInWater", steer.bChaseInWater, false);
        definition->GetBool("ai.discoDances", pace.bDiscoDances, false);
    }
    SetDifficultyBehavior();
    // Squaring happens outside the definition check, so the values of an enemy without a
    // definition are squared as well. It must happen once per reading of the keys, because a
    // second pass would square the squares. The field of view, the span width and the draw
    // distance factor are not distances to compare and stay as read.
    combat.meleeRange *= combat.meleeRange;
    combat.attackRange *= combat.attackRange;
    senses.leashRadius *= senses.leashRadius;
    senses.quietRange *= senses.quietRange;
    senses.loudRange *= senses.loudRange;
    senses.vLeashOrigin = vOrigin;
    senses.vStartOrigin = vOrigin;
    steer.desiredYaw = 0.0f;
    // The leash is anchored on the floor under the spawn point, while vStartOrigin keeps the spawn
    // height. Without a sector both keep the actor's own height.
    if (sector != nullptr) {
        senses.vLeashOrigin.z = sector->FloorHeightAt(vOrigin.x, vOrigin.y);
    }
}

void zanAI::OnActivate(zanWorldObject *other) {
    zanActor::OnActivate(other);
}

void zanAI::OnDeactivate(zanWorldObject *other) {
    zanActor::OnDeactivate(other);
}

// Lays the placement's record over what Spawn took from the definition, so it has to run after
// Spawn. An enemy without a record leaves early and keeps the definition's values.
void zanAI::OnBeginLevel() {
    zanActor::OnBeginLevel();
    zanAIDamage::ResetRegenerate(*this);
    zanAIDamage::SetDeadThreshold(*this);
    // The placement's health.
    if (mapActor != nullptr) {
        health = mapActor->health;
    }
    // Stands before the check for a record, so wall walkers made without a placement get the same
    // clipping.
    if (clipFlags & CF_WALKWALLS) {
        clipFlags &= ~CF_COLLIDEFLOORS;
        clipFlags |= CF_DROPOFF;
    }
    if (mapActor == nullptr) {
        return;
    }
    const mapActor_t &record = *mapActor;
    // The record only adds attacks: bits that were already set survive the OR. The teleport,
    // stance and no-think flags below likewise switch things on and never off.
    combat.attackBits |= Collect(record.spawnFlags1, rangeBits1) | Collect(record.spawnFlags2, rangeBits2) |
                         Collect(record.spawnFlags3, rangeBits3);
    combat.meleeAttackBits |= Collect(record.spawnFlags1, meleeBits1);
    if (record.spawnFlags1 & SF1_CANTELEPORT) {
        teleport.bCanTeleport = true;
    }
    if (record.spawnFlags2 & SF2_ALTSTANCE) {
        pace.bAltStance = true;
    }
    if (record.spawnFlags3 & SF3_NOTHINK) {
        aiFlags |= AIF_NOTHINK;
    }
    // From here the record replaces the earlier values outright, even where it holds zero.
    combat.attackChance = record.spawnParam4;
    // Not squared here, because the record stores squares: a range of 1024 has to be in it as
    // 1048576.
    combat.attackRange = RecordFloat(record, RECORD_ATTACK_RANGE);
    combat.meleeRange = RecordFloat(record, RECORD_MELEE_RANGE);
    senses.leashRadius = RecordFloat(record, RECORD_LEASH_RADIUS);
    senses.sightRange = RecordFloat(record, RECORD_SIGHT_RANGE);
    senses.loudRange = RecordFloat(record, RECORD_LOUD_RANGE);
    senses.quietRange = RecordFloat(record, RECORD_QUIET_RANGE);
    senses.sightFOV = RecordFloat(record, RECORD_SIGHT_FOV);
}

void zanAI::OnWake() {
    zanActor::OnWake();
}

// Assigns fixed values instead of scaling the current ones, so it can be called again at any time
// without the effect adding up. Without a local game the difficulty counts as normal, and any mode
// not listed takes the default branch.
void zanAI::SetDifficultyBehavior() {
    difficultyMode = zanGame::cLocal != nullptr ? zanGame::cLocal->GetDifficulty() : DIFFICULTY_NORMAL;
    switch (difficultyMode) {
    case DIFFICULTY_HARDCORE:
        pace.animScalar = 0.6f;
        pace.blendScalar = 4.0f;
        break;
    case DIFFICULTY_HARD:
        pace.animScalar = 0.85f;
        pace.blendScalar = 6.0f;
        break;
    default:
        pace.animScalar = 1.0f;
        pace.blendScalar = 10.0f;
        break;
    }
}

// Gives enemies already in the level the current difficulty. Only their mode and two pace scalars
// change; ranges, health and attack bits stay.
void zanAI::ApplyDifficultyToLevel() {
    if (zanGame::cLocal == nullptr) {
        return;
    }
    zanLinklist<zanGameObject> &list = zanGame::cLocal->Objects().List();
    // The list is a ring whose head carries no object to visit, so the walk ends on returning to
    // it. Stale objects are still linked and are skipped.
    for (zanLinklist<zanGameObject> *n = list.Next(); n != &list; n = n->Next()) {
        zanGameObject *object = n->Owner();
        if (object != nullptr && !object->IsStale() && object->InstanceOf(&zanAI::info)) {
            static_cast<zanAI *>(object)->SetDifficultyBehavior();
        }
    }
}

// When the list is full the new event is dropped and the older ones stay, so noises go unrecorded
// until ClearEvents empties it.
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

// The reference is to a static object without state of its own, so callers may keep it but must
// not delete it.
zanEnemyState &zanGameAI::EnemyState() {
    return enemyStateLocal;
}
