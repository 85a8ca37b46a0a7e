// The debug display: "debugai" picks the enemy under the player's view, and every drawn frame
// queues that enemy's state as statistics rows; "cleardebugai" forgets it.
#include "game/ai/ai.h"

#include "core/cmd.h"
#include "game/anim/animState.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/world/playerBody.h"
#include "game/world/world.h"
#include "math/zmath.h"
#include "renderer/renderUtils.h"

namespace {

// A counted reference: a picked enemy removed from the game stays readable until the display
// sees it stale and lets go.
zanAI *pDebugAI = nullptr;

// The body's eye above its origin, where the pick ray starts.
constexpr float PICK_EYE_HEIGHT = 40.96f;

struct flagRow_t {
    const char *label;
    uint32_t bit;
};
constexpr flagRow_t flagRows[] = {
    {"Flag: Attacking", AIF_ATTACKING},
    {"Flag: First Attack", AIF_FIRSTATTACK},
    {"Flag: Blown Away", AIF_BLOWNAWAY},
    {"Flag: Go Back To Leash", AIF_GOBACKTOLEASH},
    {"Flag: Ressurect", AIF_RESURRECT},
    {"Flag: See Target", AIF_SEETARGET},
    {"Flag: Regenerate Anim", AIF_REGENERATEANIM},
    {"Flag: No Think", AIF_NOTHINK},
    {"Flag: Running", AIF_RUNNING},
    {"Flag: Get Attention", AIF_GETATTENTION},
    {"Flag: Regen Delay", AIF_REGENDELAY},
    {"Flag: Teleporting", AIF_TELEPORTING},
    {"Flag: Teleport Move Slow", AIF_TELEPORTMOVESLOW},
    {"Flag: Teleport Away", AIF_TELEPORTAWAY},
    {"Flag: Heard Quiet Noise", AIF_HEARDQUIETNOISE},
    {"Flag: Heard Loud Noise", AIF_HEARDLOUDNOISE},
    {"Flag: Away From Leash", AIF_AWAYFROMLEASH},
    {"Flag: Wait For Cycle", AIF_WAITFORCYCLE},
    {"Flag: Damage Panic", AIF_DAMAGEPANIC},
};

int Bit(uint32_t word, uint32_t bit) {
    return (word & bit) != 0 ? 1 : 0;
}

double F(float value) {
    return static_cast<double>(value);
}

void FCmd_debugai() {
    if (zanGame::cLocal == nullptr || zanGame::cLocal->State() != GS_PLAY) {
        return;
    }
    // A level without a player start has no view to pick along.
    zanWorldObject *body = zanGame::PlayerBody();
    if (body == nullptr) {
        return;
    }
    zanAI::SetDebugAI(nullptr);
    const zanVec3 start = body->vOrigin + zanVec3(0.0f, 0.0f, PICK_EYE_HEIGHT);
    const zanVec3 forward = zanVec3(0.0f, 1.0f, 0.0f) * body->qRotation;
    float best = zanMath::infinity;
    zanAI *pick = nullptr;
    zanLinklist<zanGameObject> &list = zanGame::cLocal->Objects().List();
    for (zanLinklist<zanGameObject> *n = list.Next(); n != &list; n = n->Next()) {
        zanGameObject *object = n->Owner();
        if (object == nullptr || object->IsStale() || !object->InstanceOf(&zanAI::info)) {
            continue;
        }
        zanAI *ai = static_cast<zanAI *>(object);
        const zanBound box = ai->bound + ai->vOrigin;
        float fraction = 0.0f;
        if (box.RayIntersect(start, forward, fraction) && fraction >= 0.0f && fraction < best) {
            best = fraction;
            pick = ai;
        }
    }
    zanAI::SetDebugAI(pick);
}

void FCmd_cleardebugai() {
    zanAI::SetDebugAI(nullptr);
}

zanCommandItem cmd_debugai("debugai", FCmd_debugai);
zanCommandItem cmd_cleardebugai("cleardebugai", FCmd_cleardebugai);

} // namespace

void zanAI::SetDebugAI(zanAI *ai) {
    SwapReference(pDebugAI, ai);
}

zanAI *zanAI::DebugAI() {
    return pDebugAI;
}

void zanAI::DrawDebug() {
    if (pDebugAI == nullptr) {
        return;
    }
    if (pDebugAI->IsStale()) {
        SetDebugAI(nullptr);
        return;
    }
    const zanAI &ai = *pDebugAI;
    const int playing = ai.animState->PlayingID();
    const int inside = ai.sector != nullptr && ai.sector->Contains(ai.vOrigin.x, ai.vOrigin.y) ? 1 : 0;
    zanRenderUtils::PrintStatsText("Origin", "%s", ai.vOrigin.ToString().c_str());
    zanRenderUtils::PrintStatsText("Velocity", "%s", ai.vVelocity.ToString().c_str());
    zanRenderUtils::PrintStatsText("Health", "%i", static_cast<int>(ai.health));
    zanRenderUtils::PrintStatsText("Yaw", "%f", F(ai.yaw));
    zanRenderUtils::PrintStatsText("Sector", "%i", ai.SectorIndex());
    zanRenderUtils::PrintStatsText("Anim", "%i", playing);
    zanRenderUtils::PrintStatsText("Collided With Wall", "%i", Bit(ai.flags, AF_COLLIDEDWITHWALL));
    zanRenderUtils::PrintStatsText("On Ground", "%i", ai.OnGround() ? 1 : 0);
    zanRenderUtils::PrintStatsText("Inside Sector", "%i", inside);
    zanRenderUtils::AddDebugLineSpacing();
    zanRenderUtils::PrintStatsText("Desired Yaw", "%f", F(ai.steer.desiredYaw));
    zanRenderUtils::PrintStatsText("Desired Anim", "%i", playing);
    zanRenderUtils::PrintStatsText("Anim Blending", "%i",
                                   Bit(static_cast<uint32_t>(ai.animState->flags), ANF_BLEND));
    zanRenderUtils::PrintStatsText("Agitation", "%i", ai.mood.agitation);
    zanRenderUtils::PrintStatsText("Teleport Time", "%f", F(ai.teleport.teleportTime));
    zanRenderUtils::PrintStatsText("Regenerate", "%i", ai.regen.regenerate);
    zanRenderUtils::PrintStatsText("Regenerate Time", "%f", F(ai.regen.regenerateTime));
    zanRenderUtils::PrintStatsText("Regenerate Delay Time", "%f", F(ai.regen.regenDelayTime));
    zanRenderUtils::PrintStatsText("Decay Time", "%f", F(ai.regen.decayTime));
    zanRenderUtils::PrintStatsText("Dead Threshold", "%f", F(ai.regen.deadThreshold));
    zanRenderUtils::PrintStatsText("Leash Origin", "%s", ai.senses.vLeashOrigin.ToString().c_str());
    zanRenderUtils::AddDebugLineSpacing();
    for (const flagRow_t &row : flagRows) {
        zanRenderUtils::PrintStatsText(row.label, "%i", Bit(ai.aiFlags, row.bit));
    }
    zanRenderUtils::AddDebugLineSpacing();
    zanRenderUtils::PrintStatsText("Melee Range", "%f", F(zanMath::Sqrt(ai.combat.meleeRange)));
    zanRenderUtils::PrintStatsText("Attack Range", "%f", F(zanMath::Sqrt(ai.combat.attackRange)));
    zanRenderUtils::PrintStatsText("Sight Range", "%f", F(zanMath::Sqrt(ai.senses.sightRange)));
    zanRenderUtils::PrintStatsText("Loud Range", "%f", F(zanMath::Sqrt(ai.senses.loudRange)));
    zanRenderUtils::PrintStatsText("Quiet Range", "%f", F(zanMath::Sqrt(ai.senses.quietRange)));
    zanRenderUtils::PrintStatsText("Leash Range", "%f", F(zanMath::Sqrt(ai.senses.leashRadius)));
    zanRenderUtils::AddDebugLineSpacing();
    zanRenderUtils::PrintStatsText("Alt Stance", "%i", ai.pace.bAltStance ? 1 : 0);
    zanRenderUtils::PrintStatsText("No Knockback", "%i", ai.pace.bNoKnockBack ? 1 : 0);
    zanRenderUtils::PrintStatsText("Can Teleport", "%i", ai.teleport.bCanTeleport ? 1 : 0);
    zanRenderUtils::PrintStatsText("Teleport Move", "%i", ai.teleport.bTeleportMove ? 1 : 0);
    zanRenderUtils::PrintStatsText("No Sharp Turning", "%i", ai.steer.bNoSharpTurning ? 1 : 0);
    zanRenderUtils::PrintStatsText("Chase In Water", "%i", ai.steer.bChaseInWater ? 1 : 0);
    zanRenderUtils::AddDebugLineSpacing();
}
