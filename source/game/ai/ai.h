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
#include "game/collision/actor.h"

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

    // Definitions, difficulty, agitation and noise.
    void ResetRegenerate();
    void SetDifficultyBehavior();
    void IncreaseAgitation(int amount, int cap);
    void DecrementAgitation(int amount);
    int GetAgitationLevel() const;
    float CalcDistance(float d) const;
    void ModifyHealth();
    void PeekEvents();
    static void AddEvent(aiEventType_t type, const zanVec3 &origin, int value);
    static void ClearEvents();
    static zanStack<aiEvent_t> aiEvents;

    // Think, targets and animation sets.
    bool PickAnimSet(int count, const int *anims, const int *weights, bool force);
    bool BlendAnimation(int anim, bool force);
    int FinishedAnimating();
    // The rest animation for the current water level and stance.
    int RestAnimation();
    bool IsIdling();
    void DoIdle();
    bool TargetIsAlive();
    bool FindTarget(zanActor *candidate);
    void CheckTarget();
    void TargetAttacker(zanActor *actor);
    void DiscoAI();
    void Idling();
    void Agitated();
    // The AI's target as an actor; null without one or when it is not an actor.
    zanActor *TargetActor() const;

    // A set of game/ai/aiAnims.h, its length taken from the array; the stance's IDs of a set
    // with an alternate twin.
    template <int N> bool PickAnimSet(const int (&anims)[N], const int (&weights)[N], bool force) {
        return PickAnimSet(N, anims, weights, force);
    }
    template <int N> const int (&StanceAnims(const int (&normal)[N], const int (&alt)[N]) const)[N] {
        return bAltStance ? alt : normal;
    }
    // The think of a live enemy by its agitation level; false when the tic ends there.
    bool Behave(int waterLevel);

    // Turning, chasing and attacks.
    void TurnAngles(float a);
    void TurnFixedAngles(float a, float divisor);
    float GetBestDirection(const zanVec3 &point, float span);
    void AdjustDirection();
    void TurnDesiredYaw();
    bool TurnToLineOfSight(float yaw);
    void TurnStand();
    void WalkTurn(float yaw);
    bool ChaseTurn(float yaw);
    void Chase();
    void CheckRangeAttack();
    void RangeAttack(float yaw, bool chasing);
    void CauseAttention();
    void GetAttention(zanActor *caller, const zanVec3 &point);
    void FollowLeader();

    // Water and teleporting.
    void SwimChase(float yaw);
    void SwimLevitate();
    void SinkInWater();
    void FloatInWater();
    bool TryTeleportOut();
    bool BusyTeleporting();
    void Teleporting();
    bool TeleportIn();
    void TeleportChase();
    bool TeleportAtLocation(const zanVec3 &point);

    // Damage, death, corpses and regeneration.
    bool ReactToExplosion(zanWorldObject *source, zanDict *damage);
    void CheckGroundFromKnockback();
    void SetDeadThreshold();
    void UpdateDeadThreshold();
    bool IsDisabledAndDead() const;
    bool UpdateRegeneration();
    void TryRegenerate();
    void KillOff();
    // Puts the AI back on its placement; false without a record or with an out-of-range sector.
    bool ReturnToPlacement();

    // The debug display of the enemy picked by debugai (the play loop's draw).
    static void DrawDebug();
    static void SetDebugAI(zanAI *ai);
    static zanAI *DebugAI();

    float rangeAttackTime = 0.0f;
    float desiredYaw = 0.0f;
    float desiredYawSpeed = 1.0f;
    float chaseSpeed = 1.0f;
    float animScalar = 1.0f;
    float blendScalar = 10.0f;
    uint32_t aiFlags = 0;
    int32_t agitation = 0;
    int32_t agitationLevel = 0;
    float agitationTime = 0.0f;
    int32_t attackChance = 100;
    int32_t regenerate = 0;
    float regenerateTime = 0.0f;
    float regenDelayTime = 0.0f;
    float decayTime = 0.0f;
    int32_t attackBits = 0;
    int32_t meleeAttackBits = 0;
    float deadThreshold = 0.0f;
    float meleeRange = 0.0f;
    float attackRange = 0.0f;
    float sightRange = 0.0f;
    float loudRange = 0.0f;
    float quietRange = 0.0f;
    float leashRadius = 0.0f;
    float sightFOV = 0.785f;
    float spanWidth = 2.5f;
    float teleportTime = 0.0f;
    float drawDistanceFactor = 1.0f;
    bool bAltStance = false;
    bool bNoKnockBack = false;
    bool bCanTeleport = false;
    bool bTeleportMove = false;
    bool bNoSharpTurning = false;
    bool bChaseInWater = false;
    bool bDiscoDances = false;
    zanVec3 vLeashOrigin;
    zanVec3 vStartOrigin;
    int32_t difficultyMode = 1;
    bool bReturnToRest = false;

    // The events a stack holds before further ones in the same window are dropped.
    static constexpr unsigned MAX_EVENTS = 20;
};

namespace zanGameAI {
// The enemy class's view for the rooms below (decay time, regeneration), which the game's wiring
// puts behind zanGame::cEnemyState.
zanEnemyState &EnemyState();
} // namespace zanGameAI
