// The enemy in water and its teleporting: swimming toward a heading and holding a depth, corpses
// that sink or float, and the teleport machine (out, a jump beside the target or a slow non-solid
// move toward it, and the arrival), with the jump's landing checks and its fall-back to the
// enemy's map placement.
#include "game/ai/ai.h"

#include "framework/log.h"
#include "game/ai/aiAnims.h"
#include "game/anim/animState.h"
#include "game/base/gameInterface.h"
#include "game/collision/cmodel.h"
#include "game/world/playerBody.h"
#include "game/world/spawnFlags.h"
#include "game/world/world.h"
#include "math/random.h"
#include "math/zmath.h"

namespace {

// Teleport progress lives in ai.aiFlags, so each call does one step and returns. TryTeleportOut
// starts the departure animation, BusyTeleporting waits for its cycle to complete, and Teleporting
// then either jumps at once or begins a timed slow move. TeleportChase has to be called during the
// slow move, because BusyTeleporting returns false for it. Both routes end in TeleportIn, which
// plays the arrival and clears the last state bit. The swimming and corpse functions keep no state
// here and work from the current water level, sector and health.
constexpr int AI_ANIM_SINK = 2507;
constexpr int AI_ANIM_SUNK = 2508;
constexpr int AI_ANIM_FLOAT_UNDER = 2512;
constexpr int AI_ANIM_FLOAT_OVER = 2513;
// The clip flags of the teleport's slide, like an actor's own slide: a light body starts from a
// lighter set, and unless its own clip flags allow restricted areas only the kept bits stay.
constexpr uint32_t TELEPORT_CLIP =
    CF_CLIPEDGES | CF_DROPOFF | CF_WALKWALLS | CF_NOSTEPDOWN | CF_NOCOLLIDEFUNC | CF_ALLOWRESTRICTEDAREAS;
constexpr uint32_t TELEPORT_CLIP_LIGHT =
    CF_CLIPEDGES | CF_NOSTEPDOWN | CF_NOSLOPESTEP | CF_NOCOLLIDEFUNC | CF_ALLOWRESTRICTEDAREAS;
constexpr uint32_t TELEPORT_CLIP_KEPT = CF_CLIPEDGES | CF_DROPOFF | CF_NOENTERWATER | CF_WALKWALLS |
                                        CF_NOSTEPDOWN | CF_NOSLOPESTEP | CF_NOCOLLIDEFUNC | CF_USEWALLRADIUS;
// Pins the masks to exact values, so a change to a CF_ bit or to one of the lists stops the build
// instead of altering how a teleport collides.
static_assert(TELEPORT_CLIP == 0x4021085u && TELEPORT_CLIP_LIGHT == 0x4023001u &&
              TELEPORT_CLIP_KEPT == 0x22308du);
constexpr uint32_t TELEPORT_STATES =
    AIF_TELEPORTAWAY | AIF_TELEPORTMOVESLOW | AIF_TELEPORTING | AIF_TELEPORTIN;

// A corpse in a shallow area lies as it fell.
bool DeepWaterUnder(const zanAI &ai) {
    // A missing sector or area counts as not deep. SinkInWater relies on this, since it reads
    // ai.sector right after the check.
    return ai.sector != nullptr && ai.sector->area != nullptr && !(ai.sector->area->flags & AAF_SHALLOWWATER);
}

} // namespace

void zanAIWater::SwimChase(zanAI &ai, float turn) {
    // An idling enemy counts as having finished its cycle, so code that waits on
    // ANF_CYCLECOMPLETED does not wait for the idle to run out.
    if (zanAIThink::IsIdling(ai)) {
        ai.animState->flags |= ANF_CYCLECOMPLETED;
    }
    zanAIThink::PickAnimSet(ai, g_RandomSwimAnims, g_RandomSwimAnimWeights, false);
    zanAITurn::TurnFixedAngles(ai, turn, 6.0f);
}

void zanAIWater::SwimLevitate(zanAI &ai) {
    const int water = ai.GetWaterLevel();
    if (water == WLT_INVALID || water == WLT_OVER) {
        return;
    }
    // Stops sideways drift before the early returns below, so it applies even without a target.
    // The vertical part is set again at the end.
    if (ai.flags & AF_FLOATINWATERONDEATH) {
        ai.vVelocity = zanVec3(0.0f, 0.0f, 0.0f);
    }
    zanActor *target = ai.TargetActor();
    if (target == nullptr) {
        return;
    }
    float goal;
    if (ai.health < 1) {
        if (!(ai.flags & AF_FLOATINWATERONDEATH)) {
            return;
        }
        goal = ai.GetWaterHeight() + ai.stepHeight * 0.5f;
    } else {
        // A submerged target is matched at its middle; for any other the goal is the water
        // surface. Both sit 2.048 lower.
        const int targetWater = target->GetWaterLevel();
        goal = (targetWater == WLT_UNDER ? target->vOrigin.z + target->height * 0.5f : ai.GetWaterHeight()) -
               2.048f;
        // The low five bits of the id choose the depth: id 9 swims 10.24 lower, id 31 about 35.3
        // lower, and id 41 shares the depth of id 9.
        if (ai.flags & AF_AVOIDWATER) {
            // Spreads a group over a few depths instead of one.
            goal -= static_cast<float>(ai.objID & 31) / 9.0f * 10.24f;
        }
    }
    // Closes a fifteenth of the gap between the body's middle and the goal, then halves it. A gap
    // of 15 gives a speed of 0.5; from 46.08 upward the clamp holds it at 1.536.
    float rise = (goal - (ai.vOrigin.z + ai.height * 0.5f)) / 15.0f;
    zanMath::Clamp(rise, -3.072f, 3.072f);
    ai.vVelocity.z = rise * 0.5f;
}

void zanAIWater::SinkInWater(zanAI &ai) {
    if (!DeepWaterUnder(ai)) {
        return;
    }
    // Well above the floor the sinking loop plays; within 30.72 of it the corpse changes to the
    // resting animation.
    if (ai.vOrigin.z - ai.sector->FloorHeightAt(ai.vOrigin.x, ai.vOrigin.y) >= 30.72f) {
        ai.animState->Blend(AI_ANIM_SINK, ai.animSpeed * ai.pace.animScalar, ai.pace.blendScalar,
                            AI_ANIM_LOOPED);
        ai.animState->flags |= ANF_CYCLECOMPLETED;
    } else {
        ai.animState->Blend(AI_ANIM_SUNK, ai.animSpeed * ai.pace.animScalar, ai.pace.blendScalar,
                            ANF_ROOTMOTION);
    }
}

void zanAIWater::FloatInWater(zanAI &ai) {
    if (!DeepWaterUnder(ai)) {
        return;
    }
    const int anim = ai.GetWaterLevel() == WLT_UNDER ? AI_ANIM_FLOAT_UNDER : AI_ANIM_FLOAT_OVER;
    ai.animState->Blend(anim, ai.animSpeed * ai.pace.animScalar, ai.pace.blendScalar, AI_ANIM_LOOPED);
}

bool zanAIWater::TryTeleportOut(zanAI &ai) {
    if (!ai.teleport.bCanTeleport || ai.health <= 0) {
        return false;
    }
    // A teleport or awaited cycle already under way also returns true, so a true result does not
    // mean that one has just started.
    if (ai.aiFlags & (AIF_TELEPORTING | AIF_TELEPORTIN | AIF_WAITFORCYCLE)) {
        return true;
    }
    // The animation pick comes last, so it is not tried unless both random tests pass.
    if (ai.RandomDecision(2) && zanRand::Max(1000) < 15 &&
        zanAIThink::PickAnimSet(ai, g_RandomTeleportOutAnims, g_RandomTeleportOutAnimWeights, true)) {
        ai.aiFlags &= ~AIF_DAMAGEPANIC;
        ai.aiFlags |= AIF_TELEPORTAWAY | AIF_WAITFORCYCLE;
        return true;
    }
    return false;
}

bool zanAIWater::BusyTeleporting(zanAI &ai) {
    if ((ai.aiFlags & AIF_TELEPORTAWAY) && !(ai.aiFlags & AIF_TELEPORTMOVESLOW)) {
        if ((ai.animState->flags & ANF_CYCLECOMPLETED) && ai.teleport.bCanTeleport) {
            Teleporting(ai);
        }
        return true;
    }
    if ((ai.aiFlags & AIF_TELEPORTIN) && ai.teleport.bCanTeleport) {
        return TeleportIn(ai);
    }
    return false;
}

void zanAIWater::Teleporting(zanAI &ai) {
    // AIF_TELEPORTING lets the choice below run once per teleport.
    if (zanAIThink::FinishedAnimating(ai) == 0 || (ai.aiFlags & AIF_TELEPORTING)) {
        return;
    }
    ai.aiFlags |= AIF_TELEPORTING;
    if (ai.spawnFlags1 & SF1_TELEPORTSLOW) {
        ai.aiFlags |= AIF_TELEPORTMOVESLOW;
        // A Float of 0.5 gives 3 seconds, which TeleportChase counts down. AIF_TELEPORTAWAY stays
        // set until that move ends.
        ai.teleport.teleportTime = zanRand::Float() * 3.0f + 1.5f;
        return;
    }
    ai.aiFlags &= ~AIF_TELEPORTAWAY;
    ai.aiFlags |= AIF_TELEPORTIN;
    const zanGameObject *target = ai.Target();
    TeleportAtLocation(ai, target != nullptr ? target->vOrigin : ai.senses.vLeashOrigin);
}

bool zanAIWater::TeleportIn(zanAI &ai) {
    // The mask demands that the away and slow-move bits are clear. Clearing AIF_TELEPORTING inside
    // keeps the arrival animation from being restarted on later calls.
    if (zanAIThink::FinishedAnimating(ai) != 0 &&
        (ai.aiFlags & TELEPORT_STATES) == (AIF_TELEPORTING | AIF_TELEPORTIN)) {
        ai.animState->Set(AI_ANIM_TELEPORT_IN, ai.animSpeed * ai.pace.animScalar, ANF_ROOTMOTION);
        ai.aiFlags &= ~AIF_TELEPORTING;
        ai.aiFlags |= AIF_NOCHASE | AIF_WAITFORCYCLE;
        // Solidity returns as the arrival starts, and only to a body that TeleportChase made
        // non-solid.
        if (ai.aiFlags & AIF_WASSOLID) {
            ai.aiFlags &= ~AIF_WASSOLID;
            ai.flags |= AF_SOLID;
        }
    }
    if (ai.animState->flags & ANF_CYCLECOMPLETED) {
        ai.aiFlags &= ~AIF_TELEPORTIN;
        return false;
    }
    return true;
}

void zanAIWater::TeleportChase(zanAI &ai) {
    if (!ai.teleport.bCanTeleport) {
        return;
    }
    zanGameObject *goal = ai.Target();
    if (goal == nullptr) {
        goal = zanGame::PlayerBody();
    }
    // Without a target or a body the move has nowhere to go: it only runs out its time.
    float distanceSq = zanMath::infinity;
    float dir = 0.0f;
    if (goal != nullptr) {
        dir = zanAITurn::GetBestDirection(ai, goal->vOrigin, ai.senses.spanWidth);
        distanceSq = ai.DistanceToPoint(goal->vOrigin);
    }
    // Remembered before the flag is cleared. Later calls find the body already non-solid and leave
    // the memory alone, and a body that never was solid stays that way.
    if (ai.flags & AF_SOLID) {
        ai.aiFlags |= AIF_WASSOLID;
    }
    ai.flags &= ~AF_SOLID;
    ai.animState->Set(AI_ANIM_TELEPORT_MOVE, ai.animSpeed * ai.pace.animScalar, ANF_ROOTMOTION);
    zanAITurn::TurnFixedAngles(ai, dir, 6.0f);
    ai.teleport.teleportTime -= zanGame::TIC_SECONDS;
    // Both sides of the range test are squared: a meleeRange of 10000 ends the move within 100
    // units.
    if (ai.teleport.teleportTime < 0.0f || distanceSq <= ai.combat.meleeRange) {
        ai.aiFlags &= ~(AIF_TELEPORTAWAY | AIF_TELEPORTMOVESLOW);
        ai.aiFlags |= AIF_TELEPORTIN;
    }
    if (zanAIThink::TargetIsAlive(ai)) {
        ai.mood.IncreaseAgitation(AI_FULL_AGITATION, AI_FULL_AGITATION);
    }
}

bool zanAIWater::TeleportAtLocation(zanAI &ai, const zanVec3 &point) {
    if (zanAIThink::FinishedAnimating(ai) == 0) {
        return false;
    }
    // The ranges are stored squared, hence the root. An attackRange of 40000 and a roll of 3 give
    // 200 units at 108 degrees, a spot about 190 along x and -62 along y from the point. vMovement
    // is that spot relative to the enemy's present position.
    const float radiusSq = zanRand::Max(100) < 50 ? ai.combat.attackRange : ai.combat.meleeRange;
    const float distance = zanMath::Sqrt(radiusSq);
    const float angle = static_cast<float>(zanRand::Max(10)) * 36.0f * zanMath::rad;
    ai.vMovement = zanVec3(point.x + zanMath::Sin(angle) * distance - ai.vOrigin.x,
                           point.y + zanMath::Cos(angle) * distance - ai.vOrigin.y, 0.0f);
    uint32_t clip = (ai.spawnFlags1 & SF1_IMPACTKILLS) ? TELEPORT_CLIP_LIGHT : TELEPORT_CLIP;
    clip |= ai.clipFlags & CF_USEWALLRADIUS;
    if (ai.spawnFlags1 & SF1_NOENTERWATER) {
        clip |= CF_NOENTERWATER;
    }
    // Both starting sets allow restricted areas, and that is the one bit this mask can remove
    // here: 0x4021085 becomes 0x21085.
    if (!(ai.clipFlags & CF_ALLOWRESTRICTEDAREAS)) {
        clip &= TELEPORT_CLIP_KEPT;
    }
    if (zanGame::cCModel != nullptr) {
        zanGame::cCModel->MoveObject(&ai, clip);
    }

    bool pit = ai.sector == nullptr;
    // A position outside its sector's triangle is moved to the average of the three floor corners;
    // heights of 0, 30 and 60 give 30. The sector is tested again because setting the position may
    // leave none.
    if (!pit && !ai.sector->Contains(ai.vOrigin.x, ai.vOrigin.y)) {
        const zanVec3 centre =
            (ai.sector->vertex[0]->Floor() + ai.sector->vertex[1]->Floor() + ai.sector->vertex[2]->Floor()) *
            (1.0f / 3.0f);
        ai.SetPosition(centre);
        pit = ai.sector == nullptr;
    }
    if (!pit && (ai.sector->flags & (AAF_RESTRICTED | AAF_DEATHPIT))) {
        pit = true;
    }
    // A bad landing falls back to the map placement, and the enemy is killed off if that fails
    // too.
    if (pit) {
        zan::cLog->DPrintf("zanAI::TeleportAtLocation: actor %i teleported to death pit\n", ai.objID);
        if (!zanAIDamage::ReturnToPlacement(ai)) {
            zanAIDamage::KillOff(ai);
            return false;
        }
    }

    const zanGameObject *target = ai.Target();
    // Turns a tenth of the way toward the target, or toward the leash origin without one: a
    // direction of 0.5 turns it 0.05.
    zanAITurn::TurnAngles(ai, zanAITurn::GetBestDirection(
                                  ai, target != nullptr ? target->vOrigin : ai.senses.vLeashOrigin, 1.5f) *
                                  0.1f);
    // Tested last so that it also covers an enemy sent back to its placement. A water height of
    // zero counts as no water.
    if ((ai.flags & AF_AVOIDWATER) && ai.GetWaterHeight() != 0.0f) {
        zanAIDamage::KillOff(ai);
        return false;
    }
    return true;
}
