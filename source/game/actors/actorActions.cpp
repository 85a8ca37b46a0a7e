#include "game/actors/actorActions.h"
#include "game/actors/enemyState.h"

#include "framework/log.h"
#include "game/actors/actor.h"
#include "game/actors/scriptObject.h"
#include "game/anim/anim.h"
#include "game/base/gameDefs.h"
#include "game/base/soundShader.h"
#include "math/angle.h"
#include "math/zmath.h"

namespace {

// The action codes of the animation files.
enum frameActionCode_e : int {
    FA_NONE = 0,
    FA_FOOTSTEP = 55,
    FA_OPEN = 232,
    FA_CLOSE = 233,
    FA_PLAYSOUND = 248,
    FA_DESTROY = 407,
    FA_SPAWNFX = 900,
};

// args[0] as an index into a lookup of count entries, truncated toward zero (-0.5 is entry 0);
// false for a value below that, one past the end or no number at all. The value comes from the
// animation file.
bool LookupIndex(float value, unsigned count, unsigned &index) {
    if (!(value > -1.0f) || !(value < static_cast<float>(count))) {
        return false;
    }
    index = static_cast<unsigned>(static_cast<int>(value));
    return true;
}

zanVec3 Offset(const frameAction_t &action) {
    return zanVec3(action.args[1], action.args[2], action.args[3]);
}

class animActionsLocal_t : public zanAnimActions {
  public:
    void RunAction(zanAnimOwner *animOwner, const frameAction_t &action) override;

  private:
    static void PlaySound(zanActor &owner, const frameAction_t &action);
    static void SpawnFx(zanActor &owner, const frameAction_t &action);
    static void ToggleSolid(zanActor &owner, const frameAction_t &action, bool solid);
    static void Custom(zanActor &owner, const frameAction_t &action);
};

animActionsLocal_t animActionsLocal;

void animActionsLocal_t::RunAction(zanAnimOwner *animOwner, const frameAction_t &action) {
    // The rules below are an actor's: an animation player of any other owner runs none.
    if (animOwner == nullptr || !animOwner->AnimObject().InstanceOf(&zanActor::info)) {
        return;
    }
    zanActor *owner = static_cast<zanActor *>(&animOwner->AnimObject());
    switch (action.type) {
    case FA_NONE:
        break;
    case FA_FOOTSTEP:
        owner->PlayFootStepSound();
        break;
    case FA_OPEN:
        ToggleSolid(*owner, action, false);
        break;
    case FA_CLOSE:
        ToggleSolid(*owner, action, true);
        break;
    case FA_PLAYSOUND:
        PlaySound(*owner, action);
        break;
    case FA_DESTROY:
        owner->Remove();
        break;
    case FA_SPAWNFX:
        SpawnFx(*owner, action);
        break;
    default:
        Custom(*owner, action);
        break;
    }
}

void animActionsLocal_t::PlaySound(zanActor &owner, const frameAction_t &action) {
    if ((owner.flags & AF_IGNORESOUNDEVENTS) || zanGame::cLocal == nullptr) {
        return;
    }
    const zanArray<zanStr> &lookup = zanGame::cLocal->Defs().soundLookup;
    unsigned index = 0;
    if (!LookupIndex(action.args[0], lookup.Length(), index)) {
        return;
    }
    if (zanGame::cEnemyState != nullptr && zanGame::cEnemyState->Regenerating(&owner)) {
        return;
    }
    if (zanGame::cSoundShaders != nullptr) {
        zanGame::cSoundShaders->PlaySound(lookup[index], 1.0f, &owner,
                                          owner.GetTransformedVector(Offset(action)), false, false);
    }
}

void animActionsLocal_t::SpawnFx(zanActor &owner, const frameAction_t &action) {
    if (zanGame::cLocal == nullptr) {
        return;
    }
    const zanArray<zanStr> &lookup = zanGame::cLocal->Defs().fxLookup;
    unsigned index = 0;
    if (LookupIndex(action.args[0], lookup.Length(), index)) {
        owner.SpawnFx(lookup[index], Offset(action));
    }
}

void animActionsLocal_t::ToggleSolid(zanActor &owner, const frameAction_t &action, bool solid) {
    // The passage's point turns with the owner's yaw alone, not with the floor's tilt.
    float turned = owner.yaw + zanMath::pi;
    zanAngle::Normalize(turned);
    const zanVec3 point = owner.GetTransformedVector(Offset(action), zanQuat(turned, zanVec3::vecUp));
    sector_t *sector = owner.GetSectorAtLocation(point, 0);
    // The flood starts from a sector: an owner off the map finds none, and nothing changes.
    if (sector == nullptr || zanGame::cWorld == nullptr) {
        return;
    }
    zanGame::cWorld->FloodMatchingAreaFlags(sector, AAF_BLOCK, solid);
}

void animActionsLocal_t::Custom(zanActor &owner, const frameAction_t &action) {
    if (owner.scriptObject == nullptr) {
        return;
    }
    if (owner.scriptObject->ExecuteAnimFunction(&action)) {
        return;
    }
    const char *model = owner.ModelName();
    zan::cLog->DPrintf("Unknown animation action type (%i) for %s\n", action.type,
                       model != nullptr ? model : "");
}

} // namespace

zanAnimActions &zanGameActors::AnimActions() {
    return animActionsLocal;
}
