// The enemy's turning, chasing and attacks: the turn and chase state, the attack ranges and
// timers, and the steps over them (yaw steps scaled by the chase speed, turns through the turn
// animation sets, the chase with its melee, dodge and range-attack choices, the stationary
// enemy's range attacks, attention calls and following a leader).
//
//     ai.steer.desiredYaw = zanAITurn::GetBestDirection(ai, target->vOrigin, ai.senses.spanWidth);
//     zanAITurn::ChaseTurn(ai, ai.steer.desiredYaw);
//
// Main thread only.
#pragma once

#include "math/vector.h"

#include <cstdint>

class zanActor;
class zanAI;

// 184.32 squared: the distance inside which a walking enemy keeps walking.
inline constexpr float AI_WALK_DISTANCE_SQ = 33973.86f;

// What the enemy still wants to turn through and how fast it turns.
struct aiSteer_t {
    float desiredYaw = 0.0f;      // relative yaw still wanted; TurnDesiredYaw consumes it
    float desiredYawSpeed = 1.0f; // the per-tic turn limit's factor
    float chaseSpeed = 1.0f;      // divides every yaw step, scales the run's frame time
    bool bNoSharpTurning = false; // ChaseTurn leaves the chase speed alone
    bool bChaseInWater = false;   // keeps after a target in water

    // What a yaw step is divided by: a chase speed of 0 or less leaves the step whole.
    float YawDivisor() const { return chaseSpeed > 0.0f ? chaseSpeed : 1.0f; }
};

// The attacks the enemy has and when it may use them. The ranges are squared.
struct aiCombat_t {
    float rangeAttackTime = 0.0f; // a stationary enemy's wait before its next range attack
    int32_t attackChance = 100;
    int32_t attackBits = 0;      // the range attacks, a bit each
    int32_t meleeAttackBits = 0; // EnumMeleeAttackBits
    float meleeRange = 0.0f;
    float attackRange = 0.0f;
};

namespace zanAITurn {

void TurnAngles(zanAI &ai, float turn);
void TurnFixedAngles(zanAI &ai, float turn, float divisor);
float GetBestDirection(zanAI &ai, const zanVec3 &point, float span);
void AdjustDirection(zanAI &ai);
void TurnDesiredYaw(zanAI &ai);
bool TurnToLineOfSight(zanAI &ai, float yaw);
void TurnStand(zanAI &ai);
void WalkTurn(zanAI &ai, float yaw);
bool ChaseTurn(zanAI &ai, float yaw);
void Chase(zanAI &ai);
void CheckRangeAttack(zanAI &ai);
void RangeAttack(zanAI &ai, float yaw, bool chasing);
void CauseAttention(zanAI &ai);
void GetAttention(zanAI &ai, zanActor *caller, const zanVec3 &point);
void FollowLeader(zanAI &ai);

} // namespace zanAITurn
