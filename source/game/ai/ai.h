// zanAI: the enemy. An actor whose think is driven by an agitation value (0..299: idle, agitated,
// chase), a target, a leash around its placement, hearing and sight ranges, weighted random
// animation sets and the difficulty's scalars. Ranges are stored squared; angles are radians, a
// relative yaw being the wanted heading minus the yaw, wrapped to [-pi, pi].
//
//     zanAI::AddEvent(AIE_LOUD, body->vOrigin, 0);     // the player's body makes a noise
//     if ((ticks & 3) == 0) { zanAI::ClearEvents(); }  // the play loop, every 4th tic
//
// Main thread only.
#pragma once

#include "framework/stack.h"
#include "game/actors/actor.h"
#include "game/ai/aiAnims.h"
#include "game/ai/aiDamage.h"
#include "game/ai/aiThink.h"
#include "game/ai/aiTurn.h"
#include "game/ai/aiWater.h"

#include <cstdint>

class zanEnemyState;

enum aiEventType_t : int32_t { AIE_QUIET = 0, AIE_LOUD = 1 };

// One noise: who heard it is decided by each enemy's hearing range.
struct aiEvent_t {
    aiEventType_t type = AIE_QUIET;
    zanVec3 origin;
    int32_t value = 0;
};

enum EnumAIFlags : uint32_t {
    AIF_ATTACKING = 0x1,
    AIF_WASSOLID = 0x2,
    AIF_FIRSTATTACK = 0x4,
    AIF_HEARDLOUDNOISE = 0x8,
    AIF_BLOWNAWAY = 0x10,
    AIF_GOBACKTOLEASH = 0x20,
    AIF_RESURRECT = 0x40,
    AIF_HOLDCORPSE = 0x80, // scripts only: the same hold as AIF_RESURRECT
    AIF_REGENERATING = 0x100,
    AIF_SEETARGET = 0x200,
    AIF_NOCHASE = 0x400,
    AIF_REGENERATEANIM = 0x800,
    AIF_NOTHINK = 0x1000,
    AIF_RUNNING = 0x2000,
    AIF_GETATTENTION = 0x4000,
    AIF_REGENDELAY = 0x8000,
    AIF_HEARDQUIETNOISE = 0x10000,
    AIF_AWAYFROMLEASH = 0x20000,
    AIF_TELEPORTAWAY = 0x40000,
    AIF_TELEPORTMOVESLOW = 0x80000,
    AIF_TELEPORTING = 0x100000,
    AIF_TELEPORTIN = 0x200000,
    AIF_WAITFORCYCLE = 0x400000,
    AIF_DAMAGEPANIC = 0x800000,
};

// Agitation runs below this; IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION) raises it to
// the top, where the enemy chases.
constexpr int AI_FULL_AGITATION = 300;

// An enemy's line of sight to its target (the exclusions of CanSee): blockers stop it as walls do.
constexpr unsigned AI_SIGHT_EXCLUSIONS = CF_IGNOREBLOCKERS;

// The melee attacks an enemy's placement gives it (meleeAttackBits): the plain strike, the
// alternate one, or both to choose from.
enum EnumMeleeAttackBits {
    MAB_MELEE = 0x1,
    MAB_ALTMELEE = 0x2,
};

// The enemy holds its concerns as records, each with the functions over it in its own header:
// agitation and senses (aiThink.h), the animation pace (aiAnims.h), turning, chasing and attacks
// (aiTurn.h), water and teleporting (aiWater.h), corpses and regeneration (aiDamage.h). The class
// keeps the actor's virtual slots, the difficulty, the shared noise events and the debug pick.
class zanAI : public zanActor {
    ZAN_DECLARE_CLASS(zanAI);

  public:
    zanAI();
    ~zanAI() override;

    // Virtual slots the enemy overrides.
    void Tick() override;
    void OnRemove() override;
    void Remove() override;
    void PrintInfo(FILE *file) override;
    void Spawn() override;
    void OnDamage(zanWorldObject *source, zanDict *damage, int amount) override;
    void OnActivate(zanWorldObject *other) override;
    void OnDeactivate(zanWorldObject *other) override;
    void OnDeath(zanWorldObject *killer, zanDict *damage) override;
    void OnBeginLevel() override;
    void OnSleep() override;
    void OnWake() override;
    void OnRestore() override;

    // The difficulty's scalars, read again when the difficulty changes.
    void SetDifficultyBehavior();
    // Every enemy of the level takes the current difficulty's scalars at once (a change in the
    // options menu during play).
    static void ApplyDifficultyToLevel();
    // The AI's target as an actor; null without one or when it is not an actor.
    zanActor *TargetActor() const;

    // The noise heard by every enemy in range until the play loop clears it.
    static void AddEvent(aiEventType_t type, const zanVec3 &origin, int value);
    static void ClearEvents();
    static zanStack<aiEvent_t> aiEvents;

    // The debug display of the enemy picked by debugai (the play loop's draw).
    static void DrawDebug();
    static void SetDebugAI(zanAI *ai);
    static zanAI *DebugAI();

    uint32_t aiFlags = 0;
    int32_t difficultyMode = 1;
    aiMood_t mood;
    aiSenses_t senses;
    aiPace_t pace;
    aiSteer_t steer;
    aiCombat_t combat;
    aiTeleport_t teleport;
    aiRegen_t regen;

    // The events a stack holds before further ones in the same window are dropped.
    static constexpr unsigned MAX_EVENTS = 20;
};

namespace zanGameAI {
// The enemy class's view for the rooms below (decay time, regeneration), which the game's wiring
// puts behind zanGame::cEnemyState.
zanEnemyState &EnemyState();
} // namespace zanGameAI
