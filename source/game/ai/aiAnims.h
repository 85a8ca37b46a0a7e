// The enemy's animation sets: animation IDs with parallel weights for zanAI::PickAnimSet. A set
// with an "Alt" twin is played with the twin's IDs in the alternate stance and the same weights.
// A model need not have every ID: PickAnimSet skips the missing ones with their weights.
//
//     zanAIThink::PickAnimSet(ai, ai.pace.StanceAnims(g_RandomIdlingAnims, g_RandomIdlingAnimsAlt),
//                             g_RandomIdlingAnimWeights, false);
//
// The weights only make sense with PickAnimSet's draw, which never exceeds 32767: an entry whose
// preceding running sum is above it is never chosen, and a weight of 1000000 makes the entry
// before the next ones the near-certain choice.
#pragma once

#include "game/anim/animState.h"

// The flags the enemy blends its looping animations with: they loop and move it by their root.
inline constexpr int AI_ANIM_LOOPED = ANF_LOOP | ANF_ROOTMOTION;

// How the enemy plays its animations: the difficulty's pace, the stance, and the knockback and
// dance it may play.
struct aiPace_t {
    float animScalar = 1.0f;   // the factor of animSpeed for every animation the enemy starts
    float blendScalar = 10.0f; // the blend time of the animations it blends to
    bool bAltStance = false;
    bool bNoKnockBack = false;
    bool bDiscoDances = false;
    bool bReturnToRest = false; // blend back to rest at the end of the think

    // The stance's IDs of a set with an alternate twin.
    template <int N> const int (&StanceAnims(const int (&normal)[N], const int (&alt)[N]) const)[N] {
        return bAltStance ? alt : normal;
    }
};

// Fixed roles: rest, walk, run, and their alternate-stance and water counterparts.
inline constexpr int AI_ANIM_REST = 0;
inline constexpr int AI_ANIM_WALK = 1;
inline constexpr int AI_ANIM_RUN = 2;
inline constexpr int AI_ANIM_ALT_REST = 129;
inline constexpr int AI_ANIM_ALT_WALK = 130;
inline constexpr int AI_ANIM_ALT_RUN = 131;
inline constexpr int AI_ANIM_WATER_REST = 2509;
inline constexpr int AI_ANIM_TELEPORT_IN = 2550;
inline constexpr int AI_ANIM_TELEPORT_MOVE = 2553;

inline constexpr int g_RandomIdlingAnims[7] = {13, 14, 0, 1, 3, 4, 6};
inline constexpr int g_RandomIdlingAnimsAlt[7] = {13, 14, 129, 130, 132, 133, 134};
inline constexpr int g_RandomIdlingAnimWeights[7] = {10, 10, 5, 25, 12, 14, 5};

inline constexpr int g_RandomAgitatedAnims[7] = {1, 7, 8, 9, 3, 4, 6};
inline constexpr int g_RandomAgitatedAnimsAlt[7] = {130, 135, 136, 137, 132, 133, 134};
inline constexpr int g_RandomAgitatedAnimWeights[7] = {10, 9, 9, 9, 5, 5, 5};

inline constexpr int g_RandomTurnRightBackAnims[6] = {12, 11, 9, 8, 6, 4};
inline constexpr int g_RandomTurnRightBackAnimsAlt[6] = {140, 139, 137, 136, 134, 133};
inline constexpr int g_RandomTurnLeftBackAnims[6] = {12, 10, 9, 7, 6, 3};
inline constexpr int g_RandomTurnLeftBackAnimsAlt[6] = {140, 138, 137, 135, 134, 132};
inline constexpr int g_RandomTurnRightAnims[3] = {11, 8, 4};
inline constexpr int g_RandomTurnRightAnimsAlt[3] = {139, 136, 133};
inline constexpr int g_RandomTurnLeftAnims[3] = {10, 7, 3};
inline constexpr int g_RandomTurnLeftAnimsAlt[3] = {138, 135, 132};
inline constexpr int g_RandomWalkRunAnims[2] = {2, 1};
inline constexpr int g_RandomWalkRunAnimsAlt[2] = {131, 130};

// The turn and walk/run weights, in the entry order of the sets above.
inline constexpr int g_RandomTurnRightBackAnimWeights[6] = {100, 1, 10, 1, 1000000, 10000};
inline constexpr int g_RandomTurnRightBackCloseAnimWeights[6] = {100, 1, 1000000, 10000, 10, 1};
inline constexpr int g_RandomTurnLeftBackAnimWeights[6] = {1000000, 1000000, 1000000, 1000000, 34, 34};
inline constexpr int g_RandomTurnRightAnimWeights[3] = {1000000, 1000000, 1};
inline constexpr int g_RandomTurnLeftAnimWeights[3] = {1000000, 1000000, 1};
inline constexpr int g_RandomTurnRightMeleeAnimWeights[3] = {1, 10000, 1000000};
inline constexpr int g_RandomTurnLeftMeleeAnimWeights[3] = {1, 10000, 1000000};
inline constexpr int g_RandomTurnRightCloseAnimWeights[3] = {10000, 1000000, 1};
inline constexpr int g_RandomTurnLeftCloseAnimWeights[3] = {10000, 1000000, 1};
inline constexpr int g_RandomWalkRunAnimWeights[2] = {1000000, 1};
inline constexpr int g_RandomWalkRunCloseAnimWeights[2] = {1, 1000000};

inline constexpr int g_RandomMeleeAnims[14] = {18, 19, 20, 21, 22, 23, 25, 26, 27, 54, 55, 56, 57, 58};
inline constexpr int g_RandomAltMeleeAnims[14] = {2700, 2701, 2702, 2703, 2704, 2705, 2706,
                                                  2707, 2708, 2709, 2710, 2711, 2712, 2713};
inline constexpr int g_RandomMeleeAnimWeights[14] = {10, 10, 10, 8, 8, 8, 6, 6, 6, 4, 4, 4, 2, 2};
inline constexpr int g_RandomAllMeleeAnims[28] = {2700, 18, 2701, 19, 2702, 20, 2703, 21, 2704, 22,
                                                  2705, 23, 2706, 25, 2707, 26, 2708, 27, 2709, 54,
                                                  2710, 55, 2711, 56, 2712, 57, 2713, 58};
inline constexpr int g_RandomAllMeleeAnimWeights[28] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
                                                        5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
inline constexpr int g_RandomUnderWaterMeleeAnims[4] = {2501, 2502, 2503, 2509};
inline constexpr int g_RandomUnderWaterMeleeAnimWeights[4] = {40, 40, 40, 15};
inline constexpr int g_RandomDodgeAnims[3] = {15, 16, 17};
inline constexpr int g_RandomDodgeAnimWeights[3] = {8, 10, 10};
inline constexpr int g_RandomKnockbackAnims[4] = {30, 31, 32, 33};
inline constexpr int g_RandomKnockbackAnimWeights[4] = {10, 10, 10, 10};
inline constexpr int g_RandomCauseAttentionAnims[2] = {5, 38};
inline constexpr int g_RandomCauseAttentionAnimWeights[2] = {5, 2};
inline constexpr int g_RandomSwimAnims[2] = {2500, 2511};
inline constexpr int g_RandomSwimAnimWeights[2] = {4, 2};
inline constexpr int g_RandomTeleportOutAnims[2] = {2551, 2552};
inline constexpr int g_RandomTeleportOutAnimWeights[2] = {2, 2};

inline constexpr int g_RandomDeathAnims[3] = {34, 35, 37};
inline constexpr int g_RandomDeathAnimsAlt[3] = {143, 144, 145};
inline constexpr int g_RandomDeathAnimWeights[3] = {18, 3, 8};
inline constexpr int g_RandomWipeOutDeathAnims[3] = {37, 34, 35};
inline constexpr int g_RandomWipeOutDeathAnimsAlt[3] = {145, 143, 144};
inline constexpr int g_RandomWipeOutDeathAnimWeights[3] = {8, 2, 2};
inline constexpr int g_RandomNoViolentDeathAnims[1] = {34};
inline constexpr int g_RandomNoViolentDeathAnimsAlt[1] = {143};
inline constexpr int g_RandomNoViolentDeathAnimWeights[1] = {1};
inline constexpr int g_RandomNoViolentWipeOutDeathAnims[2] = {37, 34};
inline constexpr int g_RandomNoViolentWipeOutDeathAnimsAlt[2] = {145, 143};
inline constexpr int g_RandomNoViolentWipeOutDeathAnimWeights[2] = {2, 2};
inline constexpr int g_RandomSwimDeathAnims[1] = {2504};
inline constexpr int g_RandomSwimDeathAnimWeights[1] = {1};

// The longest set: PickAnimSet's candidates fit in arrays of this size on the stack.
inline constexpr int AI_MAX_ANIM_SET = 28;
