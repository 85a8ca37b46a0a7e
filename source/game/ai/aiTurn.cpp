// The enemy's turning, chasing and attacks: yaw steps scaled by the chase speed, turns through the
// turn animation sets, the chase with its melee, dodge and range-attack choices, the stationary
// enemy's range attacks, attention calls along the world's object tree, and following a leader.
// What an attack hits or fires comes from the animations' frame actions, not from here.
#include "game/ai/ai.h"

#include "game/ai/aiAnims.h"
#include "game/anim/animState.h"
#include "game/base/gameInterface.h"
#include "game/base/player.h"
#include "game/world/spawnFlags.h"
#include "game/world/world.h"
#include "math/angle.h"
#include "math/random.h"
#include "math/zmath.h"

namespace {

constexpr int LOOPED = ANF_LOOP | ANF_ROOTMOTION;
// 184.32 squared: the distance inside which a walking enemy keeps walking.
constexpr float WALK_DISTANCE_SQ = 33973.86f;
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

void zanAI::TurnAngles(float a) {
    const float cs = chaseSpeed > 0.0f ? chaseSpeed : 1.0f;
    float step = a / cs;
    zanAngle::Normalize(step);
    yaw += step;
    zanAngle::Normalize(yaw);
}

void zanAI::TurnFixedAngles(float a, float divisor) {
    const float cs = chaseSpeed > 0.0f ? chaseSpeed : 1.0f;
    zanMath::Clamp(a, -MAX_FIXED_TURN, MAX_FIXED_TURN);
    yaw += a * YAW_STEP / divisor / cs;
    zanAngle::Normalize(yaw);
}

float zanAI::GetBestDirection(const zanVec3 &point, float span) {
    const zanAngle heading(GetAvoidanceAngle(point, span));
    return heading.Diff(yaw);
}

void zanAI::AdjustDirection() {
    const float cs = chaseSpeed > 0.0f ? chaseSpeed : 1.0f;
    const zanVec3 ahead =
        vOrigin + zanVec3(zanMath::Sin(yaw), zanMath::Cos(yaw), 0.0f) * (radius + wallRadius);
    const zanAngle heading(GetAvoidanceAngle(ahead, spanWidth));
    yaw += heading.Diff(yaw) * YAW_STEP / RUN_TURN_DIVISOR / cs;
    zanAngle::Normalize(yaw);
}

void zanAI::TurnDesiredYaw() {
    if ((animState->flags & ANF_BLEND) || zanMath::Fabs(desiredYaw) < 0.00001f) {
        return;
    }
    float limit = desiredYawSpeed;
    if (difficultyMode == DIFFICULTY_HARDCORE) {
        limit *= HARDCORE_TURN_FACTOR;
    }
    limit *= TurnLimit(animState->PlayingID());
    float step = desiredYaw;
    zanMath::Clamp(step, -limit, limit);
    step *= chaseSpeed > 0.0f && chaseSpeed < 1.0f ? (1.0f / DESIRED_YAW_TICS) / chaseSpeed
                                                   : 1.0f / DESIRED_YAW_TICS;
    const float turn = zanMath::Fabs(desiredYaw) < zanMath::Fabs(step) ? desiredYaw : step;
    const float cs = chaseSpeed > 0.0f ? chaseSpeed : 1.0f;
    yaw += turn / cs;
    zanAngle::Normalize(yaw);
    desiredYaw = 0.0f;
}

bool zanAI::TurnToLineOfSight(float turn) {
    const float a = zanMath::Fabs(turn);
    const int water = GetWaterLevel();
    if (water == WLT_OVER || water == WLT_UNDER) {
        TurnFixedAngles(turn, FACING_TURN_DIVISOR);
        return a < FACING_CONE;
    }
    if (a > TURN_ABOUT_ANGLE) {
        if (!PickAnimSet(StanceAnims(g_RandomTurnRightBackAnims, g_RandomTurnRightBackAnimsAlt),
                         g_RandomTurnRightBackAnimWeights, false)) {
            TurnAngles(turn * YAW_STEP / STILL_TURN_DIVISOR);
        }
        return false;
    }
    if (a > TURN_ANIM_ANGLE) {
        bool picked;
        if (turn >= 0.0f) {
            picked = PickAnimSet(StanceAnims(g_RandomTurnRightAnims, g_RandomTurnRightAnimsAlt),
                                 g_RandomTurnRightMeleeAnimWeights, false);
        } else {
            picked = PickAnimSet(StanceAnims(g_RandomTurnLeftAnims, g_RandomTurnLeftAnimsAlt),
                                 g_RandomTurnLeftMeleeAnimWeights, false);
        }
        if (!picked) {
            TurnAngles(turn * YAW_STEP / FACING_TURN_DIVISOR);
        }
        return false;
    }
    if (IsIdling()) {
        TurnFixedAngles(turn, FACING_TURN_DIVISOR);
        return a < FACING_CONE;
    }
    bReturnToRest = true;
    TurnAngles(turn * YAW_STEP / FACING_TURN_DIVISOR);
    return true;
}

void zanAI::TurnStand() {
    zanWorldObject *target = TargetObject(*this);
    if (health < 1 || target == nullptr) {
        return;
    }
    const float turn = GetTurnYaw(target->vOrigin);
    if (aiFlags & AIF_ATTACKING) {
        TurnAngles(turn * YAW_STEP / STILL_TURN_DIVISOR);
        return;
    }
    const float a = zanMath::Fabs(turn);
    if (a > TURN_ABOUT_ANGLE) {
        if (FinishedAnimating() == 0) {
            return;
        }
        if (!PickAnimSet(StanceAnims(g_RandomTurnRightBackAnims, g_RandomTurnRightBackAnimsAlt),
                         g_RandomTurnRightBackAnimWeights, false)) {
            TurnAngles(turn * YAW_STEP / STILL_TURN_DIVISOR);
        }
        return;
    }
    if (a > TURN_ANIM_ANGLE) {
        if (FinishedAnimating() == 0) {
            return;
        }
        const int anim = turn >= 0.0f ? (bAltStance ? 133 : 4) : (bAltStance ? 132 : 3);
        if (!BlendAnimation(anim, false)) {
            TurnAngles(turn * YAW_STEP / FACING_TURN_DIVISOR);
        }
        return;
    }
    if ((animState->flags & (ANF_STOPPED | ANF_CYCLECOMPLETED)) || !IsIdling()) {
        bReturnToRest = true;
    }
    TurnAngles(turn * YAW_STEP / FACING_TURN_DIVISOR);
}

void zanAI::WalkTurn(float turn) {
    if (FinishedAnimating() == 0) {
        TurnAngles(turn * YAW_STEP / STILL_TURN_DIVISOR);
        return;
    }
    if (turn >= -RUN_CONE && turn < RUN_CONE) {
        bool picked;
        if (zanRand::Max(WALK_TURN_ABOUT_ODDS) <= 1) {
            picked = PickAnimSet(StanceAnims(g_RandomTurnRightBackAnims, g_RandomTurnRightBackAnimsAlt),
                                 g_RandomTurnRightBackCloseAnimWeights, false);
        } else {
            picked = PickAnimSet(StanceAnims(g_RandomWalkRunAnims, g_RandomWalkRunAnimsAlt),
                                 g_RandomWalkRunCloseAnimWeights, false);
        }
        if (!picked) {
            TurnAngles(turn * YAW_STEP / STILL_TURN_DIVISOR);
        }
        TurnAngles(turn * YAW_STEP / RUN_TURN_DIVISOR);
        return;
    }
    bool picked;
    if (turn < -TURN_BACK_ANGLE) {
        // Far round to the left is quicker to reach turning right.
        picked = PickAnimSet(StanceAnims(g_RandomTurnRightAnims, g_RandomTurnRightAnimsAlt),
                             g_RandomTurnRightCloseAnimWeights, false);
    } else if (turn < -RUN_CONE) {
        picked = PickAnimSet(StanceAnims(g_RandomTurnLeftAnims, g_RandomTurnLeftAnimsAlt),
                             g_RandomTurnLeftCloseAnimWeights, false);
    } else if (turn < TURN_BACK_ANGLE) {
        picked = PickAnimSet(StanceAnims(g_RandomTurnRightAnims, g_RandomTurnRightAnimsAlt),
                             g_RandomTurnRightCloseAnimWeights, false);
    } else if (turn <= zanMath::pi) {
        picked = PickAnimSet(StanceAnims(g_RandomTurnRightBackAnims, g_RandomTurnRightBackAnimsAlt),
                             g_RandomTurnRightBackCloseAnimWeights, false);
    } else {
        return;
    }
    if (!picked) {
        TurnAngles(turn * YAW_STEP / STILL_TURN_DIVISOR);
    }
}

bool zanAI::ChaseTurn(float turn) {
    const int run = bAltStance ? AI_ANIM_ALT_RUN : AI_ANIM_RUN;
    if (!animState->CheckAnimID(run)) {
        WalkTurn(turn);
        aiFlags &= ~AIF_RUNNING;
        return -STRAIGHT_AHEAD < turn && turn < STRAIGHT_AHEAD;
    }
    if (turn >= -RUN_CONE && turn < RUN_CONE) {
        if (!PickAnimSet(StanceAnims(g_RandomWalkRunAnims, g_RandomWalkRunAnimsAlt),
                         g_RandomWalkRunAnimWeights, false)) {
            TurnAngles(turn * YAW_STEP / STILL_TURN_DIVISOR);
        }
        aiFlags |= AIF_RUNNING;
        TurnAngles(turn * YAW_STEP / RUN_TURN_DIVISOR);
        if (-STRAIGHT_AHEAD < turn && turn < STRAIGHT_AHEAD) {
            return true;
        }
    } else {
        bool picked = false;
        if (turn < -TURN_BACK_ANGLE) {
            picked = PickAnimSet(StanceAnims(g_RandomTurnLeftBackAnims, g_RandomTurnLeftBackAnimsAlt),
                                 g_RandomTurnLeftBackAnimWeights, false);
        } else if (turn < -RUN_CONE) {
            picked = PickAnimSet(StanceAnims(g_RandomTurnLeftAnims, g_RandomTurnLeftAnimsAlt),
                                 g_RandomTurnLeftAnimWeights, false);
        } else if (turn < TURN_BACK_ANGLE) {
            picked = PickAnimSet(StanceAnims(g_RandomTurnRightAnims, g_RandomTurnRightAnimsAlt),
                                 g_RandomTurnRightAnimWeights, false);
        } else if (turn <= zanMath::pi) {
            picked = PickAnimSet(StanceAnims(g_RandomTurnRightBackAnims, g_RandomTurnRightBackAnimsAlt),
                                 g_RandomTurnRightBackAnimWeights, false);
        }
        if (!picked) {
            TurnAngles(turn * YAW_STEP / STILL_TURN_DIVISOR);
        }
    }
    const zanWorldObject *target = TargetObject(*this);
    if (target != nullptr && !bNoSharpTurning) {
        float t = zanMath::Sqrt(vOrigin.DistanceSq(target->vOrigin)) / SHARP_TURN_DISTANCE;
        zanMath::Clamp(t, 0.0f, 1.0f);
        chaseSpeed = 2.0f - (t * -CHASE_SPEED_SPAN + CHASE_SPEED_BASE);
        if (animState->IsPlaying(run)) {
            animState->frameTime = animSpeed * animScalar * chaseSpeed;
        } else {
            animState->frameTime = animSpeed * animScalar;
        }
    }
    return false;
}

void zanAI::Chase() {
    zanWorldObject *target = TargetObject(*this);
    if (target == nullptr) {
        return;
    }
    if (aiFlags & AIF_ATTACKING) {
        if (FinishedAnimating() == 0) {
            return;
        }
        aiFlags &= ~AIF_ATTACKING;
    }
    const int run = bAltStance ? AI_ANIM_ALT_RUN : AI_ANIM_RUN;
    bool decide = true;
    if (difficultyMode != DIFFICULTY_HARDCORE && animState->CheckAnimID(run)) {
        decide = RandomDecision(RUNNING_DECISION_ODDS);
    }
    const int water = GetWaterLevel();
    const int targetWater = target->GetWaterLevel();

    if (!TargetIsAlive() || PlayerLocked()) {
        desiredYaw = GetBestDirection(vLeashOrigin, spanWidth);
        if (Swimming(water)) {
            SwimChase(desiredYaw);
        } else {
            ChaseTurn(desiredYaw);
        }
        return;
    }
    const zanVec3 aim = target->vOrigin + zanVec3(0.0f, 0.0f, target->height * AIM_HEIGHT);
    desiredYaw = GetBestDirection(aim, spanWidth);
    if (!CanSee(target, AI_SIGHT_EXCLUSIONS)) {
        if (Swimming(water)) {
            SwimChase(desiredYaw);
        } else {
            ChaseTurn(desiredYaw);
        }
        return;
    }
    const float distanceSq = DistanceToPoint(aim);
    bool move = false;
    if ((aiFlags & AIF_FIRSTATTACK) && !Swimming(water) && (spawnFlags1 & SF1_CALLSATTENTION)) {
        CauseAttention();
    } else {
        const float turn = GetTurnYaw(aim);
        const float offAxis = zanMath::Fabs(turn);
        if (distanceSq <= meleeRange) {
            if (TurnToLineOfSight(turn)) {
                aiFlags |= AIF_ATTACKING;
                aiFlags &= ~AIF_RUNNING;
                if (Swimming(water)) {
                    PickAnimSet(g_RandomUnderWaterMeleeAnims, g_RandomUnderWaterMeleeAnimWeights,
                                (aiFlags & AIF_FIRSTATTACK) != 0);
                } else if (attackChance <= 99 && zanRand::Max(99) >= attackChance && offAxis <= DODGE_CONE) {
                    PickAnimSet(g_RandomDodgeAnims, g_RandomDodgeAnimWeights, true);
                } else if ((meleeAttackBits & (MAB_MELEE | MAB_ALTMELEE)) == (MAB_MELEE | MAB_ALTMELEE)) {
                    PickAnimSet(g_RandomAllMeleeAnims, g_RandomAllMeleeAnimWeights, true);
                } else if (meleeAttackBits & MAB_ALTMELEE) {
                    PickAnimSet(g_RandomAltMeleeAnims, g_RandomMeleeAnimWeights, true);
                } else if (meleeAttackBits & MAB_MELEE) {
                    PickAnimSet(g_RandomMeleeAnims, g_RandomMeleeAnimWeights, true);
                } else if (meleeAttackBits == 0) {
                    ChaseTurn(turn);
                }
            }
        } else if (attackBits != 0) {
            if ((targetWater != WLT_INVALID || distanceSq >= attackRange * SHOT_MIN_RANGE_SQ_FRACTION) &&
                !Swimming(water) && offAxis <= SHOT_CONE) {
                if (distanceSq <= attackRange) {
                    RangeAttack(turn, true);
                } else if (zanRand::Max(100) <= LONG_SHOT_CHANCE && decide) {
                    RangeAttack(turn, true);
                } else {
                    ChaseTurn(desiredYaw);
                }
            } else if (targetWater == WLT_INVALID && offAxis > CLOSE_IN_CONE) {
                move = true;
            } else {
                const int roll = zanRand::Max(100);
                if (Swimming(water)) {
                    move = true;
                } else if (targetWater != WLT_INVALID) {
                    RangeAttack(turn, true);
                } else if (roll <= OFF_AXIS_SHOT_CHANCE && decide) {
                    RangeAttack(turn, true);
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
            if (water == WLT_UNDER || !OnGround()) {
                SwimChase(desiredYaw);
            } else {
                ChaseTurn(desiredYaw);
            }
        } else {
            const bool followable = targetWater == WLT_INVALID || (bChaseInWater && !(flags & AF_AVOIDWATER));
            if (followable && distanceSq <= WALK_DISTANCE_SQ) {
                if (animState->IsPlaying(run) && animState->CheckAnimID(run)) {
                    ChaseTurn(desiredYaw);
                } else {
                    WalkTurn(desiredYaw);
                    aiFlags &= ~AIF_RUNNING;
                }
            } else if (followable) {
                ChaseTurn(desiredYaw);
            } else if (water == WLT_INVALID) {
                desiredYaw = GetBestDirection(vLeashOrigin, spanWidth);
                ChaseTurn(desiredYaw);
            }
        }
    }
    if (TargetIsAlive()) {
        IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION);
    }
    aiFlags &= ~AIF_FIRSTATTACK;
}

void zanAI::RangeAttack(float turn, bool chasing) {
    zanWorldObject *target = TargetObject(*this);
    if (target == nullptr) {
        return;
    }
    if (!CanSee(target, AI_SIGHT_EXCLUSIONS)) {
        if (chasing) {
            ChaseTurn(turn);
        } else if (!(flags & AF_STATIONARY)) {
            TurnToLineOfSight(turn);
        }
        return;
    }
    if (!(flags & AF_STATIONARY) && !TurnToLineOfSight(turn)) {
        return;
    }
    int anims[NUM_RANGE_ATTACKS];
    int weights[NUM_RANGE_ATTACKS];
    int count = 0;
    for (const rangeAttack_t &attack : rangeAttacks) {
        if (attackBits & attack.bit) {
            anims[count] = attack.anim;
            weights[count] = attack.weight;
            count++;
        }
    }
    if (count == 0) {
        return;
    }
    PickAnimSet(count, anims, weights, true);
    aiFlags |= AIF_ATTACKING;
    aiFlags &= ~AIF_RUNNING;
}

void zanAI::CheckRangeAttack() {
    zanWorldObject *target = TargetObject(*this);
    if (health < 1 || target == nullptr) {
        return;
    }
    if (aiFlags & AIF_ATTACKING) {
        if (FinishedAnimating() == 0) {
            return;
        }
        aiFlags &= ~AIF_ATTACKING;
    }
    if (PlayerLocked()) {
        return;
    }
    if (rangeAttackTime > 0.0f) {
        rangeAttackTime -= 1.0f / 15.0f;
        return;
    }
    const int odds = (zanRand::Int() & 1) + (difficultyMode > DIFFICULTY_EASY ? 1 : 2);
    const bool decide = RandomDecision(odds);
    const float distanceSq = DistanceToPoint(target->vOrigin);
    const float range = CalcDistance(attackRange);
    if (attackBits != 0 && distanceSq <= range && zanRand::Max(99) < attackChance) {
        const int roll = zanRand::Max(100);
        const float percent = zanMath::Sqrt(distanceSq) * 100.0f / zanMath::Max(1.0f, zanMath::Sqrt(range));
        if (percent <= static_cast<float>(roll) && (decide || difficultyMode > DIFFICULTY_NORMAL)) {
            RangeAttack(GetTurnYaw(target->vOrigin), false);
            return;
        }
    } else if (FinishedAnimating() != 1) {
        return;
    }
    bReturnToRest = true;
    if (difficultyMode == DIFFICULTY_HARDCORE) {
        return;
    }
    rangeAttackTime = zanRand::Float() * 2.0f;
}

void zanAI::CauseAttention() {
    PickAnimSet(g_RandomCauseAttentionAnims, g_RandomCauseAttentionAnimWeights, false);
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
            if (other != this && other != nullptr && !other->IsStale() && other->InstanceOf(&zanAI::info)) {
                static_cast<zanAI *>(other)->GetAttention(this, vOrigin);
            }
        }
        const float side = (&vOrigin.x)[node->axis] - node->split;
        if (side > 0.0f) {
            node = node->above;
        } else if (side < 0.0f) {
            node = node->below;
        } else {
            break;
        }
    }
}

void zanAI::GetAttention(zanActor *caller, const zanVec3 &point) {
    if (DistanceToPoint(point) < loudRange) {
        aiFlags |= AIF_GETATTENTION;
        IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION);
        if (caller != nullptr && (caller->spawnFlags1 & SF1_CALLSATTENTION)) {
            SetTarget(caller);
        }
    } else {
        aiFlags &= ~AIF_GETATTENTION;
    }
}

void zanAI::FollowLeader() {
    zanWorldObject *leader = TargetObject(*this);
    if (Target() == nullptr) {
        return;
    }
    const zanActor *leaderActor = TargetActor();
    if (leader == nullptr || leader->IsStale() ||
        (leaderActor != nullptr && (leaderActor->health <= 0 || (leaderActor->flags & AF_DEAD)))) {
        IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION);
        SetTarget(nullptr);
        spawnFlags1 &= ~SF1_FOLLOWLEADER;
        return;
    }
    desiredYaw = GetBestDirection(leader->vOrigin, spanWidth);
    const float distanceSq = DistanceToPoint(leader->vOrigin);
    const int run = bAltStance ? AI_ANIM_ALT_RUN : AI_ANIM_RUN;
    if (distanceSq <= meleeRange) {
        if (TurnToLineOfSight(desiredYaw) && zanRand::Max(100) < 95) {
            animState->Blend(bAltStance ? AI_ANIM_ALT_REST : AI_ANIM_REST, animSpeed * animScalar,
                             blendScalar, LOOPED);
            animState->flags |= ANF_CYCLECOMPLETED;
        } else {
            CauseAttention();
        }
    } else if (distanceSq <= WALK_DISTANCE_SQ && !animState->IsPlaying(run)) {
        WalkTurn(desiredYaw);
    } else {
        ChaseTurn(desiredYaw);
    }
    if (TargetIsAlive()) {
        IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION);
    }
}
