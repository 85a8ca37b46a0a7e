// The enemy's turning, chasing and attacks: yaw steps scaled by the chase speed, turns through the
// turn animation sets, the chase with its melee, dodge and range-attack choices, the stationary
// enemy's range attacks, attention calls along the world's object tree, and following a leader.
// What an attack hits or fires comes from the animations' frame actions, not from here.
#include "game/ai/ai.h"

#include "game/ai/aiAnims.h"
#include "game/anim/animState.h"
#include "game/base/gameInterface.h"
#include "game/base/playerInterface.h"
#include "game/world/spawnFlags.h"
#include "game/world/world.h"
#include "math/angle.h"
#include "math/random.h"
#include "math/zmath.h"

namespace {

// Within ten degrees either way the enemy runs straight on.
constexpr float STRAIGHT_AHEAD = 0.1745f;

constexpr float Degrees(float d) {
    return d * zanMath::rad;
}

// The chase. Each yaw step takes a quarter of the turn left; while the run plays it is cut by
// RUN_TURN_DIVISOR more so that the run curves, and without a turn animation the step is cut by
// STILL_TURN_DIVISOR so that the enemy does not spin on the spot.
constexpr float YAW_STEP = 0.25f;
constexpr float RUN_TURN_DIVISOR = 8.0f;
constexpr float STILL_TURN_DIVISOR = 6.0f;
// Turns within this either way are run through; wider ones play a turn animation, and past
// TURN_BACK_ANGLE the turn-about one.
constexpr float RUN_CONE = Degrees(80.0f);
constexpr float TURN_BACK_ANGLE = Degrees(170.0f);
// Facing a target: within FACING_CONE it is faced; the last of the turn takes almost a whole yaw
// step (cut by FACING_TURN_DIVISOR), wider turns play a turn animation, and past TURN_ABOUT_ANGLE
// the turn-about one. A fixed step never turns more than MAX_FIXED_TURN a tic.
constexpr float FACING_CONE = Degrees(4.0f);
constexpr float FACING_TURN_DIVISOR = 1.1f;
constexpr float TURN_ANIM_ANGLE = Degrees(20.0f);
constexpr float TURN_ABOUT_ANGLE = Degrees(135.0f);
constexpr float MAX_FIXED_TURN = Degrees(50.0f);
// A walking enemy turns about on one walk pick in this many, so that it does not walk on forever.
constexpr int WALK_TURN_ABOUT_ODDS = 300;
// The wanted yaw is taken over this many tics (fewer when the chase speed is below 1).
constexpr float DESIRED_YAW_TICS = 15.0f;
// Within this distance of its target the run slows and the yaw steps grow (each is divided by the
// chase speed, which runs from 2 - CHASE_SPEED_BASE at the target up to 1 at the distance): the
// enemy turns sharply in rather than circling it.
constexpr float SHARP_TURN_DISTANCE = 400.0f;
constexpr float CHASE_SPEED_SPAN = 0.7f;
constexpr float CHASE_SPEED_BASE = 1.7f;
// Off the hardest difficulty a running enemy only acts on one roll in three.
constexpr int RUNNING_DECISION_ODDS = 3;
// Enemies aim at the middle of their target, in heights of the target.
constexpr float AIM_HEIGHT = 0.5f;
// A face-on enemy at melee range may dodge instead of striking.
constexpr float DODGE_CONE = Degrees(20.0f);
// A ranged attack needs the target almost dead ahead, and a dry target at least half the squared
// attack range away (closer in the enemy rather closes to melee).
constexpr float SHOT_CONE = Degrees(5.0f);
constexpr float SHOT_MIN_RANGE_SQ_FRACTION = 0.5f;
// Beyond that cone a dry target is walked towards rather than shot at.
constexpr float CLOSE_IN_CONE = Degrees(10.0f);
// The percent chances, rolled over 0..100, of a shot from beyond the attack range and of a shot
// from the side.
constexpr int LONG_SHOT_CHANCE = 3;
constexpr int OFF_AXIS_SHOT_CHANCE = 19;

// How far TurnDesiredYaw turns a tic while an animation plays, in units of desiredYawSpeed: the walk
// and the run carry the enemy round as it goes, each turn animation by its own sweep (the narrow
// ones slowest, so that the body does not slide past the animation's feet). Any other animation,
// the rest and the attacks among them, turns by desiredYawSpeed itself.
struct turnLimit_t {
    int anim;
    float limit;
};
constexpr turnLimit_t turnLimits[] = {
    {AI_ANIM_WALK, Degrees(7.5f)},
    {AI_ANIM_ALT_WALK, Degrees(7.5f)},
    {AI_ANIM_RUN, Degrees(15.0f)},
    {AI_ANIM_ALT_RUN, Degrees(15.0f)},
    // The narrow turns.
    {3, Degrees(2.0f)},
    {4, Degrees(2.0f)},
    {6, Degrees(2.0f)},
    {132, Degrees(2.0f)},
    {133, Degrees(2.0f)},
    {134, Degrees(2.0f)},
    // The wide turns.
    {7, Degrees(4.0f)},
    {8, Degrees(4.0f)},
    {9, Degrees(4.0f)},
    {135, Degrees(4.0f)},
    {136, Degrees(4.0f)},
    {137, Degrees(4.0f)},
    // The turns about.
    {10, Degrees(10.0f)},
    {11, Degrees(10.0f)},
    {12, Degrees(10.0f)},
    {138, Degrees(10.0f)},
    {139, Degrees(10.0f)},
    {140, Degrees(10.0f)},
};
constexpr float UNLISTED_TURN_LIMIT = 1.0f;
// On the hardest difficulty every limit is doubled.
constexpr float HARDCORE_TURN_FACTOR = 2.0f;

float TurnLimit(int anim) {
    for (const turnLimit_t &entry : turnLimits) {
        if (entry.anim == anim) {
            return entry.limit;
        }
    }
    return UNLISTED_TURN_LIMIT;
}

bool Swimming(int waterLevel) {
    return waterLevel == WLT_BETWEEN || waterLevel == WLT_UNDER;
}

// The range attacks a bit of attackBits plays, in bit order.
struct rangeAttack_t {
    int32_t bit;
    int anim;
    int weight;
};
constexpr rangeAttack_t rangeAttacks[] = {
    {0x1, 24, 95},   {0x2, 59, 75},   {0x4, 121, 20},  {0x8, 122, 5},     {0x10, 123, 95},
    {0x20, 124, 50}, {0x40, 141, 95}, {0x80, 142, 50}, {0x100, 150, 100}, {0x200, 151, 50},
};
constexpr int NUM_RANGE_ATTACKS = static_cast<int>(sizeof(rangeAttacks) / sizeof(rangeAttacks[0]));

zanWorldObject *TargetObject(const zanAI &ai) {
    zanGameObject *target = ai.Target();
    if (target == nullptr || !target->InstanceOf(&zanWorldObject::info)) {
        return nullptr;
    }
    return static_cast<zanWorldObject *>(target);
}

bool PlayerLocked() {
    return zanGame::cPlayer != nullptr && zanGame::cPlayer->Locked();
}

} // namespace

void zanAITurn::TurnAngles(zanAI &ai, float turn) {
    const float cs = ai.steer.YawDivisor();
    float step = turn / cs;
    zanAngle::Normalize(step);
    ai.yaw += step;
    zanAngle::Normalize(ai.yaw);
}

void zanAITurn::TurnFixedAngles(zanAI &ai, float turn, float divisor) {
    const float cs = ai.steer.YawDivisor();
    zanMath::Clamp(turn, -MAX_FIXED_TURN, MAX_FIXED_TURN);
    ai.yaw += turn * YAW_STEP / divisor / cs;
    zanAngle::Normalize(ai.yaw);
}

float zanAITurn::GetBestDirection(zanAI &ai, const zanVec3 &point, float span) {
    const zanAngle heading(ai.GetAvoidanceAngle(point, span));
    return heading.Diff(ai.yaw);
}

void zanAITurn::AdjustDirection(zanAI &ai) {
    const float cs = ai.steer.YawDivisor();
    const zanVec3 ahead =
        ai.vOrigin + zanVec3(zanMath::Sin(ai.yaw), zanMath::Cos(ai.yaw), 0.0f) * (ai.radius + ai.wallRadius);
    const zanAngle heading(ai.GetAvoidanceAngle(ahead, ai.senses.spanWidth));
    ai.yaw += heading.Diff(ai.yaw) * YAW_STEP / RUN_TURN_DIVISOR / cs;
    zanAngle::Normalize(ai.yaw);
}

void zanAITurn::TurnDesiredYaw(zanAI &ai) {
    if ((ai.animState->flags & ANF_BLEND) || zanMath::Fabs(ai.steer.desiredYaw) < 0.00001f) {
        return;
    }
    float limit = ai.steer.desiredYawSpeed;
    if (ai.difficultyMode == DIFFICULTY_HARDCORE) {
        limit *= HARDCORE_TURN_FACTOR;
    }
    limit *= TurnLimit(ai.animState->PlayingID());
    float step = ai.steer.desiredYaw;
    zanMath::Clamp(step, -limit, limit);
    step *= ai.steer.chaseSpeed > 0.0f && ai.steer.chaseSpeed < 1.0f
                ? (1.0f / DESIRED_YAW_TICS) / ai.steer.chaseSpeed
                : 1.0f / DESIRED_YAW_TICS;
    const float turn = zanMath::Fabs(ai.steer.desiredYaw) < zanMath::Fabs(step) ? ai.steer.desiredYaw : step;
    const float cs = ai.steer.YawDivisor();
    ai.yaw += turn / cs;
    zanAngle::Normalize(ai.yaw);
    ai.steer.desiredYaw = 0.0f;
}

bool zanAITurn::TurnToLineOfSight(zanAI &ai, float turn) {
    const float offAxis = zanMath::Fabs(turn);
    const int water = ai.GetWaterLevel();
    if (water == WLT_OVER || water == WLT_UNDER) {
        TurnFixedAngles(ai, turn, FACING_TURN_DIVISOR);
        return offAxis < FACING_CONE;
    }
    if (offAxis > TURN_ABOUT_ANGLE) {
        if (!zanAIThink::PickAnimSet(
                ai, ai.pace.StanceAnims(g_RandomTurnRightBackAnims, g_RandomTurnRightBackAnimsAlt),
                g_RandomTurnRightBackAnimWeights, false)) {
            TurnAngles(ai, turn * YAW_STEP / STILL_TURN_DIVISOR);
        }
        return false;
    }
    if (offAxis > TURN_ANIM_ANGLE) {
        bool picked;
        if (turn >= 0.0f) {
            picked = zanAIThink::PickAnimSet(
                ai, ai.pace.StanceAnims(g_RandomTurnRightAnims, g_RandomTurnRightAnimsAlt),
                g_RandomTurnRightMeleeAnimWeights, false);
        } else {
            picked = zanAIThink::PickAnimSet(
                ai, ai.pace.StanceAnims(g_RandomTurnLeftAnims, g_RandomTurnLeftAnimsAlt),
                g_RandomTurnLeftMeleeAnimWeights, false);
        }
        if (!picked) {
            TurnAngles(ai, turn * YAW_STEP / FACING_TURN_DIVISOR);
        }
        return false;
    }
    if (zanAIThink::IsIdling(ai)) {
        TurnFixedAngles(ai, turn, FACING_TURN_DIVISOR);
        return offAxis < FACING_CONE;
    }
    ai.pace.bReturnToRest = true;
    TurnAngles(ai, turn * YAW_STEP / FACING_TURN_DIVISOR);
    return true;
}

void zanAITurn::TurnStand(zanAI &ai) {
    zanWorldObject *target = TargetObject(ai);
    if (ai.health < 1 || target == nullptr) {
        return;
    }
    const float turn = ai.GetTurnYaw(target->vOrigin);
    if (ai.aiFlags & AIF_ATTACKING) {
        TurnAngles(ai, turn * YAW_STEP / STILL_TURN_DIVISOR);
        return;
    }
    const float offAxis = zanMath::Fabs(turn);
    if (offAxis > TURN_ABOUT_ANGLE) {
        if (zanAIThink::FinishedAnimating(ai) == 0) {
            return;
        }
        if (!zanAIThink::PickAnimSet(
                ai, ai.pace.StanceAnims(g_RandomTurnRightBackAnims, g_RandomTurnRightBackAnimsAlt),
                g_RandomTurnRightBackAnimWeights, false)) {
            TurnAngles(ai, turn * YAW_STEP / STILL_TURN_DIVISOR);
        }
        return;
    }
    if (offAxis > TURN_ANIM_ANGLE) {
        if (zanAIThink::FinishedAnimating(ai) == 0) {
            return;
        }
        const int anim = turn >= 0.0f ? (ai.pace.bAltStance ? 133 : 4) : (ai.pace.bAltStance ? 132 : 3);
        if (!zanAIThink::BlendAnimation(ai, anim, false)) {
            TurnAngles(ai, turn * YAW_STEP / FACING_TURN_DIVISOR);
        }
        return;
    }
    if ((ai.animState->flags & (ANF_STOPPED | ANF_CYCLECOMPLETED)) || !zanAIThink::IsIdling(ai)) {
        ai.pace.bReturnToRest = true;
    }
    TurnAngles(ai, turn * YAW_STEP / FACING_TURN_DIVISOR);
}

void zanAITurn::WalkTurn(zanAI &ai, float turn) {
    if (zanAIThink::FinishedAnimating(ai) == 0) {
        TurnAngles(ai, turn * YAW_STEP / STILL_TURN_DIVISOR);
        return;
    }
    if (turn >= -RUN_CONE && turn < RUN_CONE) {
        bool picked;
        if (zanRand::Max(WALK_TURN_ABOUT_ODDS) <= 1) {
            picked = zanAIThink::PickAnimSet(
                ai, ai.pace.StanceAnims(g_RandomTurnRightBackAnims, g_RandomTurnRightBackAnimsAlt),
                g_RandomTurnRightBackCloseAnimWeights, false);
        } else {
            picked = zanAIThink::PickAnimSet(
                ai, ai.pace.StanceAnims(g_RandomWalkRunAnims, g_RandomWalkRunAnimsAlt),
                g_RandomWalkRunCloseAnimWeights, false);
        }
        if (!picked) {
            TurnAngles(ai, turn * YAW_STEP / STILL_TURN_DIVISOR);
        }
        TurnAngles(ai, turn * YAW_STEP / RUN_TURN_DIVISOR);
        return;
    }
    bool picked;
    if (turn < -TURN_BACK_ANGLE) {
        // Far round to the left is quicker to reach turning right.
        picked = zanAIThink::PickAnimSet(
            ai, ai.pace.StanceAnims(g_RandomTurnRightAnims, g_RandomTurnRightAnimsAlt),
            g_RandomTurnRightCloseAnimWeights, false);
    } else if (turn < -RUN_CONE) {
        picked =
            zanAIThink::PickAnimSet(ai, ai.pace.StanceAnims(g_RandomTurnLeftAnims, g_RandomTurnLeftAnimsAlt),
                                    g_RandomTurnLeftCloseAnimWeights, false);
    } else if (turn < TURN_BACK_ANGLE) {
        picked = zanAIThink::PickAnimSet(
            ai, ai.pace.StanceAnims(g_RandomTurnRightAnims, g_RandomTurnRightAnimsAlt),
            g_RandomTurnRightCloseAnimWeights, false);
    } else if (turn <= zanMath::pi) {
        picked = zanAIThink::PickAnimSet(
            ai, ai.pace.StanceAnims(g_RandomTurnRightBackAnims, g_RandomTurnRightBackAnimsAlt),
            g_RandomTurnRightBackCloseAnimWeights, false);
    } else {
        return;
    }
    if (!picked) {
        TurnAngles(ai, turn * YAW_STEP / STILL_TURN_DIVISOR);
    }
}

bool zanAITurn::ChaseTurn(zanAI &ai, float turn) {
    const int run = ai.pace.bAltStance ? AI_ANIM_ALT_RUN : AI_ANIM_RUN;
    if (!ai.animState->CheckAnimID(run)) {
        WalkTurn(ai, turn);
        ai.aiFlags &= ~AIF_RUNNING;
        return -STRAIGHT_AHEAD < turn && turn < STRAIGHT_AHEAD;
    }
    if (turn >= -RUN_CONE && turn < RUN_CONE) {
        if (!zanAIThink::PickAnimSet(ai, ai.pace.StanceAnims(g_RandomWalkRunAnims, g_RandomWalkRunAnimsAlt),
                                     g_RandomWalkRunAnimWeights, false)) {
            TurnAngles(ai, turn * YAW_STEP / STILL_TURN_DIVISOR);
        }
        ai.aiFlags |= AIF_RUNNING;
        TurnAngles(ai, turn * YAW_STEP / RUN_TURN_DIVISOR);
        if (-STRAIGHT_AHEAD < turn && turn < STRAIGHT_AHEAD) {
            return true;
        }
    } else {
        bool picked = false;
        if (turn < -TURN_BACK_ANGLE) {
            picked = zanAIThink::PickAnimSet(
                ai, ai.pace.StanceAnims(g_RandomTurnLeftBackAnims, g_RandomTurnLeftBackAnimsAlt),
                g_RandomTurnLeftBackAnimWeights, false);
        } else if (turn < -RUN_CONE) {
            picked = zanAIThink::PickAnimSet(
                ai, ai.pace.StanceAnims(g_RandomTurnLeftAnims, g_RandomTurnLeftAnimsAlt),
                g_RandomTurnLeftAnimWeights, false);
        } else if (turn < TURN_BACK_ANGLE) {
            picked = zanAIThink::PickAnimSet(
                ai, ai.pace.StanceAnims(g_RandomTurnRightAnims, g_RandomTurnRightAnimsAlt),
                g_RandomTurnRightAnimWeights, false);
        } else if (turn <= zanMath::pi) {
            picked = zanAIThink::PickAnimSet(
                ai, ai.pace.StanceAnims(g_RandomTurnRightBackAnims, g_RandomTurnRightBackAnimsAlt),
                g_RandomTurnRightBackAnimWeights, false);
        }
        if (!picked) {
            TurnAngles(ai, turn * YAW_STEP / STILL_TURN_DIVISOR);
        }
    }
    const zanWorldObject *target = TargetObject(ai);
    if (target != nullptr && !ai.steer.bNoSharpTurning) {
        float t = zanMath::Sqrt(ai.vOrigin.DistanceSq(target->vOrigin)) / SHARP_TURN_DISTANCE;
        zanMath::Clamp(t, 0.0f, 1.0f);
        ai.steer.chaseSpeed = 2.0f - (t * -CHASE_SPEED_SPAN + CHASE_SPEED_BASE);
        if (ai.animState->IsPlaying(run)) {
            ai.animState->frameTime = ai.animSpeed * ai.pace.animScalar * ai.steer.chaseSpeed;
        } else {
            ai.animState->frameTime = ai.animSpeed * ai.pace.animScalar;
        }
    }
    return false;
}

void zanAITurn::Chase(zanAI &ai) {
    zanWorldObject *target = TargetObject(ai);
    if (target == nullptr) {
        return;
    }
    if (ai.aiFlags & AIF_ATTACKING) {
        if (zanAIThink::FinishedAnimating(ai) == 0) {
            return;
        }
        ai.aiFlags &= ~AIF_ATTACKING;
    }
    const int run = ai.pace.bAltStance ? AI_ANIM_ALT_RUN : AI_ANIM_RUN;
    bool decide = true;
    if (ai.difficultyMode != DIFFICULTY_HARDCORE && ai.animState->CheckAnimID(run)) {
        decide = ai.RandomDecision(RUNNING_DECISION_ODDS);
    }
    const int water = ai.GetWaterLevel();
    const int targetWater = target->GetWaterLevel();

    if (!zanAIThink::TargetIsAlive(ai) || PlayerLocked()) {
        ai.steer.desiredYaw = GetBestDirection(ai, ai.senses.vLeashOrigin, ai.senses.spanWidth);
        if (Swimming(water)) {
            zanAIWater::SwimChase(ai, ai.steer.desiredYaw);
        } else {
            ChaseTurn(ai, ai.steer.desiredYaw);
        }
        return;
    }
    const zanVec3 aim = target->vOrigin + zanVec3(0.0f, 0.0f, target->height * AIM_HEIGHT);
    ai.steer.desiredYaw = GetBestDirection(ai, aim, ai.senses.spanWidth);
    if (!ai.CanSee(target, AI_SIGHT_EXCLUSIONS)) {
        if (Swimming(water)) {
            zanAIWater::SwimChase(ai, ai.steer.desiredYaw);
        } else {
            ChaseTurn(ai, ai.steer.desiredYaw);
        }
        return;
    }
    const float distanceSq = ai.DistanceToPoint(aim);
    bool move = false;
    if ((ai.aiFlags & AIF_FIRSTATTACK) && !Swimming(water) && (ai.spawnFlags1 & SF1_CALLSATTENTION)) {
        CauseAttention(ai);
    } else {
        const float turn = ai.GetTurnYaw(aim);
        const float offAxis = zanMath::Fabs(turn);
        if (distanceSq <= ai.combat.meleeRange) {
            if (TurnToLineOfSight(ai, turn)) {
                ai.aiFlags |= AIF_ATTACKING;
                ai.aiFlags &= ~AIF_RUNNING;
                if (Swimming(water)) {
                    zanAIThink::PickAnimSet(ai, g_RandomUnderWaterMeleeAnims,
                                            g_RandomUnderWaterMeleeAnimWeights,
                                            (ai.aiFlags & AIF_FIRSTATTACK) != 0);
                } else if (ai.combat.attackChance <= 99 && zanRand::Max(99) >= ai.combat.attackChance &&
                           offAxis <= DODGE_CONE) {
                    zanAIThink::PickAnimSet(ai, g_RandomDodgeAnims, g_RandomDodgeAnimWeights, true);
                } else if ((ai.combat.meleeAttackBits & (MAB_MELEE | MAB_ALTMELEE)) ==
                           (MAB_MELEE | MAB_ALTMELEE)) {
                    zanAIThink::PickAnimSet(ai, g_RandomAllMeleeAnims, g_RandomAllMeleeAnimWeights, true);
                } else if (ai.combat.meleeAttackBits & MAB_ALTMELEE) {
                    zanAIThink::PickAnimSet(ai, g_RandomAltMeleeAnims, g_RandomMeleeAnimWeights, true);
                } else if (ai.combat.meleeAttackBits & MAB_MELEE) {
                    zanAIThink::PickAnimSet(ai, g_RandomMeleeAnims, g_RandomMeleeAnimWeights, true);
                } else if (ai.combat.meleeAttackBits == 0) {
                    ChaseTurn(ai, turn);
                }
            }
        } else if (ai.combat.attackBits != 0) {
            if ((targetWater != WLT_INVALID ||
                 distanceSq >= ai.combat.attackRange * SHOT_MIN_RANGE_SQ_FRACTION) &&
                !Swimming(water) && offAxis <= SHOT_CONE) {
                if (distanceSq <= ai.combat.attackRange) {
                    RangeAttack(ai, turn, true);
                } else if (zanRand::Max(100) <= LONG_SHOT_CHANCE && decide) {
                    RangeAttack(ai, turn, true);
                } else {
                    ChaseTurn(ai, ai.steer.desiredYaw);
                }
            } else if (targetWater == WLT_INVALID && offAxis > CLOSE_IN_CONE) {
                move = true;
            } else {
                const int roll = zanRand::Max(100);
                if (Swimming(water)) {
                    move = true;
                } else if (targetWater != WLT_INVALID) {
                    RangeAttack(ai, turn, true);
                } else if (roll <= OFF_AXIS_SHOT_CHANCE && decide) {
                    RangeAttack(ai, turn, true);
                } else {
                    move = true;
                }
            }
        } else {
            move = true;
        }
    }
    if (move) {
        if (Swimming(water)) {
            if (water == WLT_UNDER || !ai.OnGround()) {
                zanAIWater::SwimChase(ai, ai.steer.desiredYaw);
            } else {
                ChaseTurn(ai, ai.steer.desiredYaw);
            }
        } else {
            const bool followable =
                targetWater == WLT_INVALID || (ai.steer.bChaseInWater && !(ai.flags & AF_AVOIDWATER));
            if (followable && distanceSq <= AI_WALK_DISTANCE_SQ) {
                if (ai.animState->IsPlaying(run) && ai.animState->CheckAnimID(run)) {
                    ChaseTurn(ai, ai.steer.desiredYaw);
                } else {
                    WalkTurn(ai, ai.steer.desiredYaw);
                    ai.aiFlags &= ~AIF_RUNNING;
                }
            } else if (followable) {
                ChaseTurn(ai, ai.steer.desiredYaw);
            } else if (water == WLT_INVALID) {
                ai.steer.desiredYaw = GetBestDirection(ai, ai.senses.vLeashOrigin, ai.senses.spanWidth);
                ChaseTurn(ai, ai.steer.desiredYaw);
            }
        }
    }
    if (zanAIThink::TargetIsAlive(ai)) {
        ai.mood.IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION);
    }
    ai.aiFlags &= ~AIF_FIRSTATTACK;
}

void zanAITurn::RangeAttack(zanAI &ai, float turn, bool chasing) {
    zanWorldObject *target = TargetObject(ai);
    if (target == nullptr) {
        return;
    }
    if (!ai.CanSee(target, AI_SIGHT_EXCLUSIONS)) {
        if (chasing) {
            ChaseTurn(ai, turn);
        } else if (!(ai.flags & AF_STATIONARY)) {
            TurnToLineOfSight(ai, turn);
        }
        return;
    }
    if (!(ai.flags & AF_STATIONARY) && !TurnToLineOfSight(ai, turn)) {
        return;
    }
    int anims[NUM_RANGE_ATTACKS];
    int weights[NUM_RANGE_ATTACKS];
    int count = 0;
    for (const rangeAttack_t &attack : rangeAttacks) {
        if (ai.combat.attackBits & attack.bit) {
            anims[count] = attack.anim;
            weights[count] = attack.weight;
            count++;
        }
    }
    if (count == 0) {
        return;
    }
    zanAIThink::PickAnimSet(ai, count, anims, weights, true);
    ai.aiFlags |= AIF_ATTACKING;
    ai.aiFlags &= ~AIF_RUNNING;
}

void zanAITurn::CheckRangeAttack(zanAI &ai) {
    zanWorldObject *target = TargetObject(ai);
    if (ai.health < 1 || target == nullptr) {
        return;
    }
    if (ai.aiFlags & AIF_ATTACKING) {
        if (zanAIThink::FinishedAnimating(ai) == 0) {
            return;
        }
        ai.aiFlags &= ~AIF_ATTACKING;
    }
    if (PlayerLocked()) {
        return;
    }
    if (ai.combat.rangeAttackTime > 0.0f) {
        ai.combat.rangeAttackTime -= 1.0f / 15.0f;
        return;
    }
    const int odds = (zanRand::Int() & 1) + (ai.difficultyMode > DIFFICULTY_EASY ? 1 : 2);
    const bool decide = ai.RandomDecision(odds);
    const float distanceSq = ai.DistanceToPoint(target->vOrigin);
    const float range = ai.senses.CalcDistance(ai.combat.attackRange);
    if (ai.combat.attackBits != 0 && distanceSq <= range && zanRand::Max(99) < ai.combat.attackChance) {
        const int roll = zanRand::Max(100);
        const float percent = zanMath::Sqrt(distanceSq) * 100.0f / zanMath::Max(1.0f, zanMath::Sqrt(range));
        if (percent <= static_cast<float>(roll) && (decide || ai.difficultyMode > DIFFICULTY_NORMAL)) {
            RangeAttack(ai, ai.GetTurnYaw(target->vOrigin), false);
            return;
        }
    } else if (zanAIThink::FinishedAnimating(ai) != 1) {
        return;
    }
    ai.pace.bReturnToRest = true;
    if (ai.difficultyMode == DIFFICULTY_HARDCORE) {
        return;
    }
    ai.combat.rangeAttackTime = zanRand::Float() * 2.0f;
}

void zanAITurn::CauseAttention(zanAI &ai) {
    zanAIThink::PickAnimSet(ai, g_RandomCauseAttentionAnims, g_RandomCauseAttentionAnimWeights, false);
    if (zanGame::cWorld == nullptr) {
        return;
    }
    // Only the nodes whose split the caller's origin decides are visited: those hold the objects
    // whose bounds straddle the path down to the caller.
    zanSDNodeObj<zanWorldObject> *node = zanGame::cWorld->areaTree.Root();
    while (node != nullptr && !node->IsLeaf()) {
        zanLinklist<zanWorldObject> *link = node->items.Next();
        while (link != &node->items) {
            zanWorldObject *other = link->Owner();
            link = link->Next();
            if (other != &ai && other != nullptr && !other->IsStale() && other->InstanceOf(&zanAI::info)) {
                zanAITurn::GetAttention(*static_cast<zanAI *>(other), &ai, ai.vOrigin);
            }
        }
        const float side = (&ai.vOrigin.x)[node->axis] - node->split;
        if (side > 0.0f) {
            node = node->above;
        } else if (side < 0.0f) {
            node = node->below;
        } else {
            break;
        }
    }
}

void zanAITurn::GetAttention(zanAI &ai, zanActor *caller, const zanVec3 &point) {
    if (ai.DistanceToPoint(point) < ai.senses.loudRange) {
        ai.aiFlags |= AIF_GETATTENTION;
        ai.mood.IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION);
        if (caller != nullptr && (caller->spawnFlags1 & SF1_CALLSATTENTION)) {
            ai.SetTarget(caller);
        }
    } else {
        ai.aiFlags &= ~AIF_GETATTENTION;
    }
}

void zanAITurn::FollowLeader(zanAI &ai) {
    zanWorldObject *leader = TargetObject(ai);
    if (ai.Target() == nullptr) {
        return;
    }
    const zanActor *leaderActor = ai.TargetActor();
    if (leader == nullptr || leader->IsStale() ||
        (leaderActor != nullptr && (leaderActor->health <= 0 || (leaderActor->flags & AF_DEAD)))) {
        ai.mood.IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION);
        ai.SetTarget(nullptr);
        ai.spawnFlags1 &= ~SF1_FOLLOWLEADER;
        return;
    }
    ai.steer.desiredYaw = GetBestDirection(ai, leader->vOrigin, ai.senses.spanWidth);
    const float distanceSq = ai.DistanceToPoint(leader->vOrigin);
    const int run = ai.pace.bAltStance ? AI_ANIM_ALT_RUN : AI_ANIM_RUN;
    if (distanceSq <= ai.combat.meleeRange) {
        if (TurnToLineOfSight(ai, ai.steer.desiredYaw) && zanRand::Max(100) < 95) {
            ai.animState->Blend(ai.pace.bAltStance ? AI_ANIM_ALT_REST : AI_ANIM_REST,
                                ai.animSpeed * ai.pace.animScalar, ai.pace.blendScalar, AI_ANIM_LOOPED);
            ai.animState->flags |= ANF_CYCLECOMPLETED;
        } else {
            CauseAttention(ai);
        }
    } else if (distanceSq <= AI_WALK_DISTANCE_SQ && !ai.animState->IsPlaying(run)) {
        WalkTurn(ai, ai.steer.desiredYaw);
    } else {
        ChaseTurn(ai, ai.steer.desiredYaw);
    }
    if (zanAIThink::TargetIsAlive(ai)) {
        ai.mood.IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION);
    }
}
