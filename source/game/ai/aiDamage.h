// The enemy hurt, dying and dead: the blast knockback, the corpse timer and the regeneration of a
// corpse back into a live enemy, with the timers they keep.
//
//     if (zanAIDamage::UpdateRegeneration(ai)) { return; }  // the revival's effects play
//
// Main thread only.
#pragma once

#include <cstdint>

class zanAI;
class zanDict;
class zanWorldObject;

struct aiRegen_t {
    int32_t regenerate = 0;      // regenerations left
    float regenerateTime = 0.0f; // before a started regeneration shows its effects
    float regenDelayTime = 0.0f; // the effects' time before the revival
    float decayTime = 0.0f;      // how long the corpse has lain ready to regenerate
    float deadThreshold = 0.0f;  // the corpse timer: above 0 it neither decays nor regenerates
};

namespace zanAIDamage {

bool ReactToExplosion(zanAI &ai, zanWorldObject *source, zanDict *damage);
void CheckGroundFromKnockback(zanAI &ai);
void SetDeadThreshold(zanAI &ai);
void UpdateDeadThreshold(zanAI &ai);
bool IsDisabledAndDead(const zanAI &ai);
// Draws the regenerations left from the definition or the map record.
void ResetRegenerate(zanAI &ai);
bool UpdateRegeneration(zanAI &ai);
void TryRegenerate(zanAI &ai);
void KillOff(zanAI &ai);
// Puts the AI back on its placement; false without a record or with an out-of-range sector.
bool ReturnToPlacement(zanAI &ai);

} // namespace zanAIDamage
