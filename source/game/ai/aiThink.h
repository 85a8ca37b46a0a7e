// The enemy's thinking: how agitated it is, what it senses and where its leash holds it, and the
// think that reads them every tic (target search and check, idling, agitation, the behaviour
// chosen by agitation level) with the weighted pick of animation sets every behaviour plays
// through.
//
//     ai.mood.IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION);  // it chases
//     zanAIThink::PickAnimSet(ai, g_RandomDodgeAnims, g_RandomDodgeAnimWeights, true);
//
// Main thread only.
#pragma once

#include "math/vector.h"

#include <cstdint>

class zanActor;
class zanAI;

// Agitation: 0..299, a hundred a behaviour level, decaying while nothing stirs the enemy.
struct aiMood_t {
    int32_t agitation = 0;
    int32_t agitationLevel = 0; // the level applied in the previous think
    float agitationTime = 0.0f; // the decay's accumulator, 0..1

    void IncreaseAgitation(int amount, int cap);
    void DecrementAgitation(int amount);
    int GetAgitationLevel() const;
};

// Sight, hearing and the leash. The ranges but the sight range are squared.
struct aiSenses_t {
    float sightRange = 0.0f;
    float sightFOV = 0.785f; // half the field of view, radians
    float loudRange = 0.0f;
    float quietRange = 0.0f;
    float leashRadius = 0.0f; // 0 or less: no leash
    float spanWidth = 2.5f;   // the avoidance search's width
    float drawDistanceFactor = 1.0f;
    zanVec3 vLeashOrigin;
    zanVec3 vStartOrigin;

    // A range widened by the extended draw distance.
    float CalcDistance(float d) const;
};

namespace zanAIThink {

// The think of a live enemy by its agitation level; false when the tic ends there.
bool Behave(zanAI &ai, int waterLevel);
void PeekEvents(zanAI &ai);
bool TargetIsAlive(const zanAI &ai);
bool FindTarget(zanAI &ai, zanActor *candidate);
void CheckTarget(zanAI &ai);
void TargetAttacker(zanAI &ai, zanActor *actor);
void DiscoAI(zanAI &ai);
void Idling(zanAI &ai);
void Agitated(zanAI &ai);

// Animation: a weighted pick from a set, a blend, whether the playing one has settled.
bool PickAnimSet(zanAI &ai, int count, const int *anims, const int *weights, bool force);
// A set of game/ai/aiAnims.h, its length taken from the array.
template <int N> bool PickAnimSet(zanAI &ai, const int (&anims)[N], const int (&weights)[N], bool force) {
    return PickAnimSet(ai, N, anims, weights, force);
}
bool BlendAnimation(zanAI &ai, int anim, bool force);
// 1 settled, -1 an uninterruptible animation let go of, 2 a cycle waited for, 0 not settled.
int SettleTest(zanAI &ai, int animFlags);
int FinishedAnimating(zanAI &ai);
// The rest animation for the current water level and stance.
int RestAnimation(zanAI &ai);
bool IsIdling(zanAI &ai);
void DoIdle(zanAI &ai);

} // namespace zanAIThink
