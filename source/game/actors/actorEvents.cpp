// What happens to an actor: damage with its impact and knockback, death with its target trigger
// and achievements, triggering and activation with the trigger animation, touches, collisions,
// leaving the world, the level's begin and end, the restore of the map's persistent marks, and
// removal. Each event runs the engine's rule and then the script object's callback of the same
// name. Also the actors' answers to the world's trigger queries (game/world/worldActors.h).
#include "game/actors/worldActorsLocal.h"

#include "framework/dict.h"
#include "framework/log.h"
#include "game/actors/actor.h"
#include "game/actors/scriptObject.h"
#include "game/anim/animState.h"
#include "game/world/spawnFlags.h"
#include "math/random.h"
#include "math/zmath.h"
#include "renderer/renderModel.h"
#include "social/socialAchievements.h"

#include <cstring>
#include <initializer_list>

namespace {

// Trigger animations are numbered from 1 in the placement and from 200 in the model.
constexpr int TRIGGER_ANIM_BASE = 199;
constexpr int ANIM_PLACED_IDLE = 2801;

// The bosses whose first death unlocks a store achievement.
struct bossAchievement_t {
    int32_t defType;
    achievementType_t achievement;
};
constexpr bossAchievement_t bossAchievements[] = {
    {1000, ACH_KHARVEK},
    {1001, ACH_ORUGAN},
    {1002, ACH_VORNAK},
    {1003, ACH_SKARROW},
};

// Health is stored in 16 bits: a blow beyond what is left must not wrap a dead actor back to
// life (100 - 99999 would otherwise read +31173).
int16_t SaturatedHealth(int16_t health, int amount) {
    const int64_t left = static_cast<int64_t>(health) - amount;
    if (left < INT16_MIN) {
        return INT16_MIN;
    }
    if (left > INT16_MAX) {
        return INT16_MAX;
    }
    return static_cast<int16_t>(left);
}

// Truncates towards zero; values outside int (a huge impact speed) give its bounds, never the
// undefined conversion.
int TruncatedDamage(float value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483520.0f) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int>(value);
}

// The script object's method of an event without arguments, when the actor has one.
void RunScriptCallback(zanActor &actor, zanScriptObject::callback_t callback) {
    if (actor.scriptObject != nullptr) {
        actor.scriptObject->CallFunction(callback);
    }
}

// A zActor@ argument: a script holding it calls actor methods on it, so an object of any other
// class (an effect that struck, a trail) goes as a null handle.
void *ActorArgument(zanWorldObject *object) {
    if (object == nullptr || !object->InstanceOf(&zanActor::info)) {
        return nullptr;
    }
    return static_cast<zanActor *>(object);
}

// An event's method with object arguments; false when the call was refused or failed, which drops
// the rest of an event that waits on it. True without a script object or without that method.
bool RunScriptCallback(zanActor &actor, zanScriptObject::callback_t callback,
                       std::initializer_list<void *> handles, const int *amount = nullptr) {
    zanScriptObject *script = actor.scriptObject;
    if (script == nullptr || !script->HasCallback(callback)) {
        return true;
    }
    const int state = script->PrepareFunction(callback);
    if (state == -1) {
        return false;
    }
    int index = 0;
    for (void *handle : handles) {
        script->SetCallArgument(index++, handle);
    }
    if (amount != nullptr) {
        script->SetCallArgument(index, *amount);
    }
    if (!script->ExecuteFunction(state)) {
        return false;
    }
    script->FinishFunction(state);
    return true;
}

} // namespace

float zanActor::RecordTriggerDelay(const mapActor_t &record) {
    float delay = 0.0f;
    static_assert(sizeof(delay) == sizeof(record.triggerAnim));
    memcpy(&delay, &record.triggerAnim, sizeof(delay));
    return delay;
}

void zanActor::Remove() {
    if (renderModel != nullptr) {
        renderModel->Destroy();
        delete renderModel;
        renderModel = nullptr;
    }
    ReleaseReferences();
    if (scriptObject != nullptr) {
        scriptObject->Destroy();
        // A script's zScriptObject handle counts on this actor and may still read the binding's
        // emptied handle: the binding goes with the actor's memory.
        delete removedScriptObject;
        removedScriptObject = scriptObject;
        scriptObject = nullptr;
    }
    zanWorldObject::Remove();
}

void zanActor::OnTouch(zanWorldObject *other) {
    zanWorldObject::OnTouch(other);
    RunScriptCallback(*this, zanScriptObject::SCB_ONTOUCH, {ActorArgument(other)});
}

void zanActor::OnDamage(zanWorldObject *inflictor, zanDict *damage, int amount) {
    // An invincible actor, or one still waiting for its trigger animation, takes nothing: no
    // knockback and no death either.
    if (flags & (AF_HOLDTRIGGERANIM | AF_TRIGGERNAIMDELAY | AF_INVINCIBLE)) {
        return;
    }
    if (damage != nullptr && inflictor != nullptr) {
        if (damage->GetBool("bImpact")) {
            float impactDamp = 1.0f;
            float impactFalloff = 1.0f;
            damage->GetFloat("impactDamp", impactDamp, 1.0f);
            damage->GetFloat("impactFalloff", impactFalloff, 1.0f);
            impactDamp = zanMath::Max(impactDamp, 1.0f);
            // The damage is divided by it: zero would make it infinite.
            if (!(impactFalloff > 0.0f)) {
                zan::cLog->Warning(
                    "zanActor::OnDamage: impactFalloff %f of a damage class is not above 0; 1 is used\n",
                    static_cast<double>(impactFalloff));
                impactFalloff = 1.0f;
            }
            const float speed = zanMath::Sqrt(inflictor->vVelocity.UnitSq()) / 0.016666668f / impactDamp;
            amount = TruncatedDamage(static_cast<float>(amount) * speed / impactFalloff);
            if (amount == 0) {
                amount = 1;
            }
            if ((spawnFlags1 & SF1_IMPACTKILLS) && speed + 2.0f >= impactFalloff) {
                flags |= AF_WOUNDEDMORTALLY;
                amount = 999999;
            }
        }
        if (damage->GetBool("bKnockback")) {
            float force = 10.0f;
            damage->GetFloat("knockBackForce", force, 10.0f);
            ApplyForce(inflictor->vOrigin, force);
        }
    }
    if (health > 0 && amount >= health) {
        OnDeath(inflictor, damage);
    }
    // The script hears of the blow from an actor: an effect's damage comes from this actor itself.
    void *instigator = ActorArgument(inflictor);
    if (!RunScriptCallback(*this, zanScriptObject::SCB_ONDAMAGE,
                           {instigator != nullptr ? instigator : this, damage}, &amount)) {
        return;
    }
    health = SaturatedHealth(health, amount);
}

void zanActor::InflictGenericDamage(zanActor *attacker, int amount) {
    OnDamage(attacker, nullptr, amount);
}

void zanActor::ApplyForce(const zanVec3 &point, float force) {
    const float d2 = DistanceToPoint(point);
    zanVec3 dir = vOrigin - point;
    dir.Normalize();
    const float reach = force * 10.24f;
    const float m = zanMath::Sqrt(zanMath::Max(0.0f, reach * reach - d2)) * 0.3f;
    const float near = zanMath::Min((point - vOrigin).Unit(), 650.0f) / 65.0f;
    const float c = zanMath::Max(1.0f, near * near);
    vVelocity.x += dir.x * m * 3.75f / c;
    vVelocity.y += dir.y * m * 3.75f / c;
}

void zanActor::OnDeath(zanWorldObject *killer, zanDict *damage) {
    if (mapActor != nullptr && zanGame::cWorld != nullptr) {
        zanGame::cWorld->TriggerActorsByTID(this, mapActor->targetTID);
    }
    if (!(flags & AF_DEAD) && zanSocial::cAchievements != nullptr) {
        for (const bossAchievement_t &boss : bossAchievements) {
            if (boss.defType == defType) {
                zanSocial::cAchievements->Unlock(boss.achievement);
            }
        }
    }
    flags |= AF_DEAD;
    RunScriptCallback(*this, zanScriptObject::SCB_ONDEATH, {ActorArgument(killer), damage});
}

void zanActor::Trigger(zanWorldObject *activatingObject) {
    if (bTriggering) {
        return;
    }
    if (mapActor != nullptr) {
        triggerDelay = RecordTriggerDelay(*mapActor);
        if (triggerDelay > 0.0f) {
            SetActivator(activatingObject);
            bTriggering = true;
            return;
        }
    } else {
        triggerDelay = 0.0f;
    }
    OnActivate(activatingObject);
}

void zanActor::OnActivate(zanWorldObject *) {
    const uint32_t before = flags;
    flags |= AF_ACTIVATED;
    const int anim = mapActor != nullptr ? RecordTriggerAnimation(*mapActor) : 0;
    if (anim != 0 && ModelValid()) {
        animState->flags &= ~ANF_NOINTERRUPT;
        // A hidden actor appears already in its animation; a shown one blends into it.
        if (before & AF_HIDDEN) {
            animState->Set(anim + TRIGGER_ANIM_BASE, 4.0f, ANF_ROOTMOTION);
        } else {
            animState->Blend(anim + TRIGGER_ANIM_BASE, 4.0f, 8.0f, ANF_ROOTMOTION);
        }
    }
    flags &= ~(AF_HIDDEN | AF_DISABLED | AF_HOLDTRIGGERANIM);
    RunScriptCallback(*this, zanScriptObject::SCB_ONACTIVATE);
    if (spawnFlags3 & SF3_MARKONACTIVATE) {
        MarkPersistentBit(false);
    }
}

void zanActor::OnDeactivate(zanWorldObject *) {
    RunScriptCallback(*this, zanScriptObject::SCB_ONDEACTIVATE);
}

bool zanActor::OnCollide(zanCModel *model) {
    zanWorldObject::OnCollide(model);
    RunScriptCallback(*this, zanScriptObject::SCB_ONCOLLIDE, {model});
    return true;
}

void zanActor::OnOutOfBounds() {
    zanWorldObject::OnOutOfBounds();
    if (mapActor != nullptr && !(flags & AF_DEAD) && zanGame::cWorld != nullptr) {
        zanGame::cWorld->TriggerActorsByTID(this, mapActor->targetTID);
    }
    Remove();
}

void zanActor::ResetTriggerAnimation() {
    if (mapActor == nullptr) {
        return;
    }
    const int anim = RecordTriggerAnimation(*mapActor);
    if (anim == 0) {
        flags &= ~(AF_HIDDEN | AF_DISABLED);
        return;
    }
    flags |= AF_TRIGGERANIMATION;
    if (RecordTriggerDelay(*mapActor) > 0.0f) {
        flags |= AF_TRIGGERNAIMDELAY;
    } else {
        flags &= ~AF_TRIGGERNAIMDELAY;
    }
    if (spawnFlags3 & SF3_SHOWNBEFORETRIGGER) {
        flags &= ~(AF_HIDDEN | AF_DISABLED);
    } else {
        flags |= AF_HIDDEN | AF_DISABLED;
    }
    if (spawnFlags2 & SF2_HOLDTRIGGERANIM) {
        flags |= AF_HOLDTRIGGERANIM;
        animState->Set(anim + TRIGGER_ANIM_BASE, 4.0f, ANF_NOINTERRUPT | ANF_ROOTMOTION | ANF_PAUSED);
    } else {
        flags &= ~AF_HOLDTRIGGERANIM;
    }
}

void zanActor::OnBeginLevel() {
    if (mapActor != nullptr) {
        ResetTriggerAnimation();
        if ((spawnFlags3 & SF3_NOTHINK) && animState->CheckAnimID(ANIM_PLACED_IDLE)) {
            animState->Set(ANIM_PLACED_IDLE, zanRand::Range(2.0f, 4.0f),
                           ANF_LOOP | ANF_NOINTERRUPT | ANF_ROOTMOTION);
        }
    }
    if ((flags & AF_SNAPTOFLOOR) && sector != nullptr) {
        vOrigin.z = floorHeight;
    }
    qGroundRotation = GetGroundRotation();
    RunScriptCallback(*this, zanScriptObject::SCB_ONBEGINLEVEL);
}

void zanActor::OnPostBeginLevel() {
    RunScriptCallback(*this, zanScriptObject::SCB_ONPOSTBEGINLEVEL);
}

void zanActor::OnEndLevel() {
    RunScriptCallback(*this, zanScriptObject::SCB_ONENDLEVEL);
}

void zanActor::OnRestore() {
    RunScriptCallback(*this, zanScriptObject::SCB_ONRESTORE);
    // A placed actor whose job is done stays gone when the level is entered again.
    if ((flags & AF_REMOVEONCOMPLETION) && IsPersistentMarked()) {
        Remove();
    }
}

namespace {

class zanWorldActorsLocal : public zanWorldActors {
  public:
    zanActor *TaggedActor(zanGameObject *object, int tid, int type) const override {
        if (object == nullptr || !object->InstanceOf(&zanActor::info)) {
            return nullptr;
        }
        zanActor *actor = static_cast<zanActor *>(object);
        if (actor->mapActor == nullptr || actor->mapActor->TID != tid ||
            (type != -1 && actor->defType != type)) {
            return nullptr;
        }
        return actor;
    }
    zanWorldObject *Body(zanActor *actor) const override { return actor; }
    bool Trigger(zanActor *actor, zanWorldObject *activator) const override {
        if (actor->flags & AF_ACTIVATED) {
            return false;
        }
        actor->Trigger(activator);
        return true;
    }
    bool InEventArea(const zanActor *actor) const override {
        return (actor->flags & AF_ENTEREDAREAEVENT) != 0;
    }
    void SetInEventArea(zanActor *actor, bool inside) const override {
        if (inside) {
            actor->flags |= AF_ENTEREDAREAEVENT;
        } else {
            actor->flags &= ~AF_ENTEREDAREAEVENT;
        }
    }
    void Explode(zanWorldObject *source, const zanVec3 &origin, float radius,
                 zanDict *damage) const override {
        zanGameActors::Explode(source, origin, radius, damage);
    }
};

zanWorldActorsLocal worldActorsLocal;

} // namespace

zanWorldActors &zanGameActors::WorldActors() {
    return worldActorsLocal;
}
