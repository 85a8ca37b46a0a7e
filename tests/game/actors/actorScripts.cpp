// An actor's script object: bound from the definition's class at the spawn, told of every event
// after the engine's rule with the arguments the event gives (actors only as zActor handles), able
// to refuse or fail the damage call, and destroyed with the actor.
#include "game/actors/actor.h"

#include "framework/dict.h"
#include "game/anim/animState.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"

#include "support/recordingScriptObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using zanTest::RecordingScriptObject;
using callback_t = zanScriptObject::callback_t;

// A world object that is not an actor (an effect, a trail edge would be one).
class plainObject_t : public zanWorldObject {
  public:
    void Tick() override {}
};

// An actor that owns a recording script object, freed with it.
struct scripted_s {
    // The constructor body runs after the member initialisers, so script already points at the new
    // object although it is declared below the actor. fate is declared first and so destroyed
    // last: the actor's destructor destroys and deletes the script, which still reports to it.
    scripted_s() {
        actor.scriptObject = script;
        script->SetOwner(&actor);
        script->fate = &fate;
    }
    // This body runs before the members are destroyed, so the actor leaves its object list while
    // it is still a whole object.
    ~scripted_s() { actor.objectLink.Remove(); }
    RecordingScriptObject::fate_s fate;
    zanActor actor;
    // The raw pointer owns nothing. Once the constructor has stored it in actor.scriptObject, the
    // actor deletes it, and a delete here would free it twice.
    RecordingScriptObject *script = new RecordingScriptObject;
};

TEST(ActorScripts, TheDefinitionsClassIsBoundAtTheSpawnAndHearsOnSpawnOnce) {
    // The recorder has to exist before Spawn, since the spawn asks it for the script object. With
    // none in place the actor stays unbound, as the next test shows.
    zanTest::RecordingScriptObjects scripts;
    zanDict definition;
    definition.Add("scriptClass", "Crate");
    std::unique_ptr<zanActor> actor(static_cast<zanActor *>(zanObject::Create("zanActor")));
    ASSERT_NE(nullptr, actor);
    // The actor is created by class name, not by the world's actor factory, so its definition has
    // to be set by hand before Spawn reads it.
    actor->definition = &definition;
    actor->Spawn();
    ASSERT_EQ(1u, scripts.made.size());
    RecordingScriptObject &script = scripts.Last();
    EXPECT_EQ(zanScriptObject::SO_ACTOR, scripts.kinds[0]);
    EXPECT_EQ(actor.get(), script.owner);
    EXPECT_EQ("Crate", script.constructed);
    EXPECT_EQ(1, script.Count(zanScriptObject::SCB_ONSPAWN));
    // Together with the count above this shows that OnSpawn was the one callback heard during the
    // spawn, not just one among several.
    EXPECT_EQ(1u, script.calls.size());

    RecordingScriptObject::fate_s fate;
    // The script was made inside Spawn, so its fate can be attached only now. The local is
    // declared after the actor and would die before it, which is why the actor is reset by hand
    // below.
    script.fate = &fate;
    actor->Remove();
    EXPECT_TRUE(fate.destroyed);
    EXPECT_EQ(nullptr, actor->scriptObject);
    actor->objectLink.Remove();
    // Deleting the actor here, while fate is still alive, lets the script's destructor record the
    // deletion where the next line can read it.
    actor.reset();
    EXPECT_TRUE(fate.deleted);
}

TEST(ActorScripts, AnActorWithoutAClassOrWithoutTheScriptLayerHasNoScriptObject) {
    zanDict definition;
    definition.Add("health", "5");
    zanActor plain;
    plain.definition = &definition;
    plain.Spawn();
    EXPECT_EQ(nullptr, plain.scriptObject);

    // No factory installed: the class is named, and the actor runs without a binding.
    definition.Add("scriptClass", "Crate");
    // The same dictionary now names a class. The first actor has already spawned and is not
    // touched by the added key.
    zanActor unbound;
    unbound.definition = &definition;
    unbound.Spawn();
    EXPECT_EQ(nullptr, unbound.scriptObject);
    // Both actors live on the stack, so they are unlinked before their memory goes away.
    plain.objectLink.Remove();
    unbound.objectLink.Remove();
}

TEST(ActorScripts, EventsWithoutArgumentsCallTheirCallbackAfterTheEnginesRule) {
    struct Case {
        const char *name;
        callback_t callback;
        std::function<void(zanActor &)> event;
        // Null where the event leaves no state that is checked here. Only OnActivate has a rule to
        // look at, the AF_ACTIVATED flag.
        std::function<bool(const zanActor &)> ruleRan;
    };
    const Case cases[] = {
        {"OnBeginLevel", zanScriptObject::SCB_ONBEGINLEVEL, [](zanActor &a) { a.OnBeginLevel(); }, nullptr},
        {"OnPostBeginLevel", zanScriptObject::SCB_ONPOSTBEGINLEVEL, [](zanActor &a) { a.OnPostBeginLevel(); },
         nullptr},
        {"OnEndLevel", zanScriptObject::SCB_ONENDLEVEL, [](zanActor &a) { a.OnEndLevel(); }, nullptr},
        {"OnActivate", zanScriptObject::SCB_ONACTIVATE, [](zanActor &a) { a.OnActivate(nullptr); },
         [](const zanActor &a) { return (a.flags & AF_ACTIVATED) != 0; }},
        {"OnDeactivate", zanScriptObject::SCB_ONDEACTIVATE, [](zanActor &a) { a.OnDeactivate(nullptr); },
         nullptr},
        {"OnRestore", zanScriptObject::SCB_ONRESTORE, [](zanActor &a) { a.OnRestore(); }, nullptr},
        {"OnSleep", zanScriptObject::SCB_ONSLEEP, [](zanActor &a) { a.OnSleep(); }, nullptr},
        {"OnWake", zanScriptObject::SCB_ONWAKE, [](zanActor &a) { a.OnWake(); }, nullptr},
        {"Tick", zanScriptObject::SCB_ONTICK, [](zanActor &a) { a.Tick(); }, nullptr},
    };
    for (const Case &c : cases) {
        scripted_s s;
        bool ruleBeforeScript = false;
        // The check runs inside the script call, because afterwards the order of rule and script
        // could no longer be told. An event without a rule to check counts as passed, but the flag
        // starts false, so a hook that never ran still fails the test.
        s.script->onExecute = [&](const RecordingScriptObject::call_s &) {
            ruleBeforeScript = !c.ruleRan || c.ruleRan(s.actor);
        };
        c.event(s.actor);
        EXPECT_EQ(1, s.script->Count(c.callback)) << c.name;
        // One call in total, so the event reached its own callback and set off no other.
        EXPECT_EQ(1u, s.script->calls.size()) << c.name;
        EXPECT_TRUE(ruleBeforeScript) << c.name;
        // A class without the method hears nothing of it.
        scripted_s without;
        // Only the tested callback is marked missing, so an empty call list also shows that no
        // other callback is used in its place.
        without.script->missing[c.callback] = true;
        c.event(without.actor);
        EXPECT_TRUE(without.script->calls.empty()) << c.name;
    }
}

TEST(ActorScripts, ADormantActorsTickDoesNotReachItsScript) {
    scripted_s s;
    // The table above has the same Tick reach an actor without this flag once, so the flag alone
    // makes the difference.
    s.actor.flags |= AF_DORMANT;
    s.actor.Tick();
    EXPECT_EQ(0, s.script->Count(zanScriptObject::SCB_ONTICK));
}

TEST(ActorScripts, DamageReachesTheScriptWithAnActorAsInstigatorTheClassAndTheFinalAmount) {
    zanActor attacker;
    plainObject_t effect;
    zanDict damageClass;
    struct Case {
        const char *name;
        zanWorldObject *inflictor;
        zanDict *damage;
        // The damaged actor is made anew inside the loop and has no address yet when the table is
        // built, so null stands for it.
        void *expectedInstigator; // null: the damaged actor itself
    };
    const Case cases[] = {
        {"an actor", &attacker, &damageClass, &attacker},
        {"an object that is no actor", &effect, nullptr, nullptr},
        {"nobody", nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        scripted_s s;
        s.actor.health = 50;
        int healthDuringCall = 0;
        // The hook copies the health at the moment of the call: 50 there, and 50 - 20 = 30 once
        // OnDamage has returned.
        s.script->onExecute = [&s, &healthDuringCall](const RecordingScriptObject::call_s &) {
            healthDuringCall = s.actor.health;
        };
        s.actor.OnDamage(c.inflictor, c.damage, 20);
        const RecordingScriptObject::call_s *call = s.script->LastCall();
        ASSERT_NE(nullptr, call) << c.name;
        EXPECT_EQ(zanScriptObject::SCB_ONDAMAGE, call->callback) << c.name;
        ASSERT_EQ(2u, call->handles.size()) << c.name;
        EXPECT_EQ(c.expectedInstigator != nullptr ? c.expectedInstigator : &s.actor, call->handles[0])
            << c.name;
        // A missing damage class stays null, unlike a missing instigator, which is replaced by the
        // damaged actor.
        EXPECT_EQ(static_cast<void *>(c.damage), call->handles[1]) << c.name;
        EXPECT_EQ(std::vector<int>{20}, call->ints) << c.name;
        EXPECT_EQ(1, s.script->finished) << c.name;
        // The script sees the health before the blow; the blow lands after it.
        EXPECT_EQ(50, healthDuringCall) << c.name;
        EXPECT_EQ(30, s.actor.health) << c.name;
    }
}

TEST(ActorScripts, ARefusedOrFailedDamageCallLeavesTheHealthAndAMissingMethodDoesNot) {
    struct Case {
        const char *name;
        bool missing;
        bool refuse;
        bool fail;
        int16_t health;
        int finished;
    };
    const Case cases[] = {
        {"refused", false, true, false, 50, 0},
        {"failed", false, false, true, 50, 0},
        {"no OnDamage", true, false, false, 30, 0},
        {"ran", false, false, false, 30, 1},
    };
    // Each case takes a blow of 20 from a health of 50, so 30 means the damage landed and 50 that
    // the script stopped it. A class without OnDamage has no say, and the blow lands though no
    // call finished.
    for (const Case &c : cases) {
        scripted_s s;
        s.actor.health = 50;
        s.script->missing[zanScriptObject::SCB_ONDAMAGE] = c.missing;
        s.script->refusePrepare = c.refuse;
        s.script->failExecute = c.fail;
        s.actor.OnDamage(nullptr, nullptr, 20);
        EXPECT_EQ(c.health, s.actor.health) << c.name;
        EXPECT_EQ(c.finished, s.script->finished) << c.name;
    }
}

TEST(ActorScripts, DeathTouchAndCollisionPassTheirObjectsWithNonActorsAsNull) {
    zanActor other;
    plainObject_t effect;
    zanDict damageClass;
    {
        scripted_s s;
        s.actor.OnDeath(&other, &damageClass);
        s.actor.OnDeath(&effect, nullptr);
        ASSERT_EQ(2, s.script->Count(zanScriptObject::SCB_ONDEATH));
        EXPECT_EQ((std::vector<void *>{&other, &damageClass}), s.script->calls[0].handles);
        // An inflictor that is no actor is passed as null here. OnDamage differs: there the
        // damaged actor takes its place.
        EXPECT_EQ((std::vector<void *>{nullptr, nullptr}), s.script->calls[1].handles);
        EXPECT_TRUE(s.actor.flags & AF_DEAD);
    }
    {
        scripted_s s;
        s.actor.OnTouch(&other);
        s.actor.OnTouch(&effect);
        ASSERT_EQ(2, s.script->Count(zanScriptObject::SCB_ONTOUCH));
        EXPECT_EQ(std::vector<void *>{&other}, s.script->calls[0].handles);
        // The touch is still reported when the other object is no actor; only its handle is null.
        EXPECT_EQ(std::vector<void *>{nullptr}, s.script->calls[1].handles);
    }
    {
        scripted_s s;
        zanCModel *model = zanGame::cCModel;
        // The collision still returns true with a script bound, and the model reaches the script
        // as the same pointer.
        EXPECT_TRUE(s.actor.OnCollide(model));
        ASSERT_EQ(1, s.script->Count(zanScriptObject::SCB_ONCOLLIDE));
        EXPECT_EQ(std::vector<void *>{model}, s.script->calls[0].handles);
    }
}

// Remove lets go of the script instance at once; the binding itself is deleted with the actor's
// memory, since a script's zScriptObject handle counts on the actor and may still read it.
TEST(ActorScripts, RemoveDestroysTheScriptObjectAndTheDestructorDeletesIt) {
    {
        RecordingScriptObject::fate_s fate;
        {
            scripted_s s;
            s.actor.Remove();
            EXPECT_TRUE(s.fate.destroyed);
            EXPECT_FALSE(s.fate.deleted);
            EXPECT_EQ(nullptr, s.actor.scriptObject);
            // Remove only destroyed the script, so the pointer is still valid. The deletion comes
            // while s itself is being torn down, and s.fate could not be read after that, so the
            // report is sent to the outer record.
            s.script->fate = &fate;
        }
        EXPECT_TRUE(fate.deleted);
    }
    RecordingScriptObject::fate_s fate;
    {
        // This actor is never removed, so its destructor alone has to do both steps, destroy and
        // delete.
        zanActor actor;
        RecordingScriptObject *script = new RecordingScriptObject;
        script->fate = &fate;
        actor.scriptObject = script;
    }
    EXPECT_TRUE(fate.destroyed);
    EXPECT_TRUE(fate.deleted);
}

} // namespace
