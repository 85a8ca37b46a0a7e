// Script objects: a script class instance bound to an actor through the class's factory, its
// event methods fired by the owner (inherited ones too, with their arguments), calls nested in a
// running script, the fatal errors of a missing class and a missing core, the warning of an exception, the
// release at Destroy, the factory each kind of owner asks for, and frame-action methods with
// their cache.
#include "script/scriptObjectLocal.h"

#include "core/cvar.h"
#include "framework/dict.h"
#include "game/actors/actor.h"
#include "game/anim/anim.h"
#include "game/anim/animState.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/collision/cmodel.h"
#include "support/printCapture.h"

#include "scriptHostFixture.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

namespace {

// The fixture classes. Handles the scripts receive are kept only in the global "seen", which the
// test reads and then clears (Forget), so no script holds an actor past the test's own.
const char *const coreScript = R"(
int ticks = 0;
int damageAmount = -1;
int damageValue = -1;
int steps = 0;
float argA = 0;
float argB = 0;
float argC = 0;
float argD = 0;
zActor @seen;

void Forget() { @seen = null; }

class Ticker {
    Ticker(zActor @owner) {}
    ~Ticker() { Sys.Print("Ticker gone"); }
    void OnTick() { ticks++; }
}

class Breakable {
    void OnDamage(zActor @instigator, zDictMem @damage, const int amount) {
        @seen = instigator;
        damageAmount = amount;
        damage.GetInt("value", damageValue);
    }
}

class Crate : Breakable {
    Crate(zActor @owner) {}
}

class Walker {
    Walker(zActor @owner) {}
    void OnStep(zActor @who, const float a, const float b, const float c, const float d) {
        steps++;
        @seen = who;
        argA = a;
        argB = b;
        argC = c;
        argD = d;
    }
    int Twice(const int x) { return x * 2; }
    float Half(const float x) { return x / 2; }
    bool Positive(const int x) { return x > 0; }
    uint8 Next(const uint8 x) { uint8 y = x; y++; return y; }
    Walker @Me() { return this; }
}

int bumps = 0;
zCModel @bumpedInto;

class Bumper {
    Bumper(zActor @owner) {}
    void OnCollide(zCModel @model) {
        bumps++;
        @bumpedInto = model;
    }
}

class NoFactory {
    NoFactory(int unused) {}
    void OnTick() { ticks++; }
}

class Gun {
    Gun(zActor @owner) {}
    void OnTick() { ticks++; }
    void OnFire() { ticks++; }
    void OnPickup(zActor @pickup) { ticks++; }
}

class Thrower {
    Thrower(zActor @owner) {}
    void OnTick() { int zero = 0; ticks = 1 / zero; }
    void OnDamage(zActor @instigator, zDictMem @damage, const int amount) { int zero = 0; ticks = amount / zero; }
    void OnStep(zActor @who, const float a, const float b, const float c, const float d) {
        int zero = 0;
        ticks = 1 / zero;
    }
}

class BadFactory {
    BadFactory(zActor @owner) { int zero = 0; ticks = 1 / zero; }
}
)";

// Frame-action definitions: a method the classes have, one they lack, and a block without "decl".
const char *const animActions = R"(
step 3 { decl "OnStep" }
missing 4 { decl "NotThere" }
nodecl 5 { other "x" }
)";

const char *const animActionsWithDecl = "nodecl 5 { decl \"OnStep\" }\n";

class ScriptObjects : public ScriptHost {
  protected:
    void SetUp() override {
        ScriptHost::SetUp();
        zanScriptObjectLocal::Install();
    }

    void TearDown() override {
        zanScriptObject::factory = nullptr;
        zanGame::cLocal->Defs().defAnimActions.Clear();
        zan::cvarDeveloper.Set("0");
        ScriptHost::TearDown();
    }

    void StartCore() {
        Start({{"scripts/main.txt", coreScript},
               {"defs/animActions.txt", animActions},
               {"defs/animActionsWithDecl.txt", animActionsWithDecl}});
        ASSERT_NE(nullptr, Host().Module()->GetTypeInfoByName("Walker")) << Host().ErrorText().c_str();
    }

    static void LoadAnimActions(const char *file) {
        zanIndexDefManager &defs = zanGame::cLocal->Defs().defAnimActions;
        defs.Clear();
        defs.LoadFile(file);
    }

    // A global of the core module.
    template <class T> static T &Global(const char *name) {
        asIScriptModule *module = Host().Module();
        return *static_cast<T *>(module->GetAddressOfGlobalVar(module->GetGlobalVarIndexByName(name)));
    }

    // The actor the scripts last kept, then let go of.
    static void *TakeSeen() {
        void *seen = Global<void *>("seen");
        EXPECT_TRUE(Host().PrepareFunction("void Forget()") && Host().Execute());
        return seen;
    }

    static zanScriptObjectLocal &Binding(zanActor &actor) {
        return *static_cast<zanScriptObjectLocal *>(actor.scriptObject);
    }
};

frameAction_t Action(int type) {
    frameAction_t action{};
    action.frame = 1;
    action.type = type;
    action.args[0] = 1.5f;
    action.args[1] = -2.0f;
    action.args[2] = 3.25f;
    action.args[3] = 400.0f;
    return action;
}

TEST_F(ScriptObjects, AClassWithOnlyOnTickGetsEveryTicAndNothingElse) {
    StartCore();
    zan::cvarDeveloper.Set("1");
    PrintCapture printed;
    zanActor actor;
    actor.ConstructScriptObject("Ticker");
    ASSERT_NE(nullptr, actor.scriptObject);
    for (int tic = 1; tic <= 5; tic++) {
        actor.Tick();
        EXPECT_EQ(tic, Global<int>("ticks"));
    }
    // Every other event passes the class by, and says nothing.
    zanDict damage;
    actor.OnDamage(&actor, &damage, 1);
    for (int callback = 0; callback < zanScriptObject::NUM_SCRIPT_CALLBACKS; callback++) {
        const auto event = static_cast<zanScriptObject::callback_t>(callback);
        if (event == zanScriptObject::SCB_ONTICK) {
            continue;
        }
        EXPECT_FALSE(actor.scriptObject->HasCallback(event)) << callback;
        EXPECT_FALSE(actor.scriptObject->CallFunction(event)) << callback;
        EXPECT_EQ(-1, actor.scriptObject->PrepareFunction(event)) << callback;
    }
    EXPECT_EQ(5, Global<int>("ticks"));
    EXPECT_EQ("", printed.Text());
}

// A collision reaches the class's collision method with the collision model.
TEST_F(ScriptObjects, ACollisionPassesTheCollisionModel) {
    StartCore();
    zanActor actor;
    actor.ConstructScriptObject("Bumper");
    ASSERT_NE(nullptr, actor.scriptObject);
    EXPECT_TRUE(actor.scriptObject->HasCallback(zanScriptObject::SCB_ONCOLLIDE));
    EXPECT_TRUE(actor.OnCollide(zanGame::cCModel));
    EXPECT_EQ(1, Global<int>("bumps"));
    EXPECT_EQ(static_cast<void *>(zanGame::cCModel), Global<void *>("bumpedInto"));
}

// The owner's damage event reaches a method the class inherits, with the instigator, the damage
// class and the amount.
TEST_F(ScriptObjects, AnInheritedOnDamageArrivesWithItsArguments) {
    StartCore();
    zanActor attacker;
    zanActor crate;
    crate.health = 100;
    crate.ConstructScriptObject("Crate");
    ASSERT_TRUE(crate.scriptObject->HasCallback(zanScriptObject::SCB_ONDAMAGE));
    zanDict damage;
    damage.Add("value", "17");
    crate.OnDamage(&attacker, &damage, 25);
    EXPECT_EQ(25, Global<int>("damageAmount"));
    EXPECT_EQ(17, Global<int>("damageValue"));
    EXPECT_EQ(static_cast<void *>(&attacker), TakeSeen());
    // The call's references on the handles it passed are gone with it.
    EXPECT_EQ(0, attacker.refCount);
    EXPECT_EQ(0, crate.refCount);
}

// Results of script functions handed to the engine, read by their types; a handle is the object.
TEST_F(ScriptObjects, TheCallSequenceReadsEachKindOfResult) {
    StartCore();
    zanActor actor;
    actor.ConstructScriptObject("Walker");
    zanScriptObjectLocal &walker = Binding(actor);
    auto prepare = [&walker](const char *declaration) {
        scriptMethod_t *method = walker.FindMethod(declaration);
        EXPECT_NE(nullptr, method) << declaration;
        const int state = walker.PrepareFunction(method);
        EXPECT_NE(-1, state) << declaration;
        return state;
    };

    int state = prepare("int Twice(const int)");
    walker.SetCallArgument(0, 21);
    ASSERT_TRUE(walker.ExecuteFunction(state));
    int twice = 0;
    walker.FinishFunction(state, &twice);
    EXPECT_EQ(42, twice);

    state = prepare("float Half(const float)");
    walker.SetCallArgument(0, 5.0f);
    ASSERT_TRUE(walker.ExecuteFunction(state));
    float half = 0.0f;
    walker.FinishFunction(state, &half);
    EXPECT_EQ(2.5f, half);

    for (int value : {3, -3}) {
        state = prepare("bool Positive(const int)");
        walker.SetCallArgument(0, value);
        ASSERT_TRUE(walker.ExecuteFunction(state));
        bool positive = value <= 0;
        walker.FinishFunction(state, &positive);
        EXPECT_EQ(value > 0, positive) << value;
    }

    state = prepare("uint8 Next(const uint8)");
    walker.SetCallArgument(0, static_cast<unsigned char>(254));
    ASSERT_TRUE(walker.ExecuteFunction(state));
    unsigned char next = 0;
    walker.FinishFunction(state, &next);
    EXPECT_EQ(255, next);

    state = prepare("Walker @Me()");
    ASSERT_TRUE(walker.ExecuteFunction(state));
    void *me = nullptr;
    walker.FinishFunction(state, &me);
    EXPECT_EQ(static_cast<void *>(walker.m_pScriptObject), me);

    EXPECT_EQ(nullptr, walker.FindMethod("void NotThere()"));
    EXPECT_EQ(-1, walker.PrepareFunction(static_cast<scriptMethod_t *>(nullptr)));
}

// Engine code reached from a running script (a script damages an actor) fires the actor's
// methods on the same context; the outer script goes on where it was, with its locals.
zanScriptObject *nestedTarget = nullptr;
zanActor *nestedInstigator = nullptr;
zanDict *nestedDamage = nullptr;
int nestedState = -1;

void FireNested() {
    nestedState = nestedTarget->PrepareFunction(zanScriptObject::SCB_ONDAMAGE);
    if (nestedState == -1) {
        return;
    }
    nestedTarget->SetCallArgument(0, static_cast<void *>(nestedInstigator));
    nestedTarget->SetCallArgument(1, static_cast<void *>(nestedDamage));
    nestedTarget->SetCallArgument(2, 9);
    if (nestedTarget->ExecuteFunction(nestedState)) {
        nestedTarget->FinishFunction(nestedState);
    }
}

TEST_F(ScriptObjects, ACallbackNestedInARunningScriptLeavesItIntact) {
    StartCore();
    zanActor attacker;
    zanActor crate;
    crate.ConstructScriptObject("Crate");
    zanDict damage;
    damage.Add("value", "3");
    nestedTarget = crate.scriptObject;
    nestedInstigator = &attacker;
    nestedDamage = &damage;

    asIScriptEngine *engine = Host().Engine();
    ASSERT_GE(engine->RegisterGlobalFunction("void FireNested()", asFUNCTION(FireNested), asCALL_CDECL), 0);
    asIScriptModule *module = engine->GetModule("test", asGM_ALWAYS_CREATE);
    module->AddScriptSection("test", "void outer() { int kept = 7; Sys.Print(\"before\"); FireNested();\n"
                                     "    if (kept == 7) { Sys.Print(\"after\"); } }\n");
    ASSERT_GE(module->Build(), 0);
    PrintCapture printed;
    ASSERT_TRUE(Host().PrepareFunction(module->GetFunctionByDecl("void outer()")));
    EXPECT_TRUE(Host().Execute());
    EXPECT_EQ(asEXECUTION_ACTIVE, nestedState);
    EXPECT_EQ("before\nafter\n", printed.Text());
    EXPECT_EQ(9, Global<int>("damageAmount"));
    EXPECT_EQ(3, Global<int>("damageValue"));
    EXPECT_FALSE(Host().Context()->IsNested());
    EXPECT_EQ(static_cast<void *>(&attacker), TakeSeen());
    EXPECT_EQ(0, attacker.refCount);
    nestedTarget = nullptr;
}

TEST_F(ScriptObjects, AMissingClassOrCoreIsFatal) {
    struct Case {
        bool core;
        bool constructs; // Construct, or Spawn alone
        const char *origin;
        const char *message;
    };
    const Case cases[] = {
        {true, true, nullptr, "zanScriptObject::Spawn: Ghost not found"},
        {true, false, nullptr, "zanScriptObject::Spawn: Ghost not found"},
        // The class name is data: the definition that gave it is named.
        {true, true, "defs/actors/props.txt, entry crate",
         "zanScriptObject::Spawn: Ghost not found \\(defs/actors/props.txt, entry crate\\)"},
        {false, true, nullptr, "zanScriptObject::Spawn: attempted to spawn Ghost while no script is loaded"},
        {false, false, nullptr, "zanScriptObject::Spawn: attempted to spawn Ghost while no script is loaded"},
    };
    for (const Case &c : cases) {
        if (c.core) {
            StartCore();
        }
        zanScriptObjectLocal binding;
        if (c.constructs) {
            EXPECT_EXIT(binding.Construct("Ghost", c.origin), Exited, c.message);
        } else {
            EXPECT_EXIT(binding.Spawn("Ghost"), Exited, c.message);
        }
        Host().Shutdown();
    }
}

// An exception in the factory or in any callback is a warning naming the script function that
// raised it; the owner goes on without an instance or without that callback.
TEST_F(ScriptObjects, AnExceptionInAScriptObjectEndsThatCallWithAWarning) {
    StartCore();
    LoadAnimActions("defs/animActions.txt");
    zanActor actor;
    zanDict damage;
    const std::string report = "Script exception has occured:\nException: Divide by zero\nFunction: ";
    PrintCapture printed;
    zanScriptObjectLocal factory;
    factory.SetOwner(&actor);
    factory.Construct("BadFactory", nullptr);
    EXPECT_NE(std::string::npos, printed.Text().find(report + "BadFactory\n")) << printed.Text();
    EXPECT_FALSE(factory.HasCallback(zanScriptObject::SCB_ONTICK));

    actor.ConstructScriptObject("Thrower");
    zanScriptObject &thrower = *actor.scriptObject;
    const frameAction_t step = Action(3);
    const struct {
        const char *function;
        std::function<void()> fire;
        zanScriptObject::callback_t callback;
    } cases[] = {
        {"OnTick", [&] { EXPECT_FALSE(thrower.CallFunction(zanScriptObject::SCB_ONTICK)); },
         zanScriptObject::SCB_ONTICK},
        {"OnDamage", [&] { actor.OnDamage(&actor, &damage, 5); }, zanScriptObject::SCB_ONDAMAGE},
        {"OnStep", [&] { thrower.ExecuteAnimFunction(&step); }, zanScriptObject::NUM_SCRIPT_CALLBACKS},
    };
    for (const auto &c : cases) {
        printed.Clear();
        c.fire();
        EXPECT_NE(std::string::npos, printed.Text().find(report + c.function + "\n")) << printed.Text();
        // Once is enough: the next event passes the failed method by.
        printed.Clear();
        c.fire();
        EXPECT_EQ("", printed.Text()) << c.function;
        if (c.callback != zanScriptObject::NUM_SCRIPT_CALLBACKS) {
            EXPECT_FALSE(thrower.HasCallback(c.callback)) << c.function;
        }
    }
}

TEST_F(ScriptObjects, DestroyLetsGoOfTheInstance) {
    StartCore();
    zanActor actor;
    zanScriptObjectLocal binding;
    binding.SetOwner(&actor);
    binding.Construct("Ticker", nullptr);
    ASSERT_NE(nullptr, binding.m_pScriptObject);
    EXPECT_EQ(static_cast<void *>(binding.m_pScriptObject), binding.m_handle.m_pRef);
    EXPECT_EQ(binding.m_pObjectType, binding.m_handle.GetType());
    EXPECT_EQ(&actor, binding.Owner());
    // The binding's reference and the handle's, nothing else.
    EXPECT_EQ(3, binding.m_pScriptObject->AddRef());
    binding.m_pScriptObject->Release();

    PrintCapture printed;
    binding.Destroy();
    EXPECT_EQ("Ticker gone\n", printed.Text());
    EXPECT_EQ(nullptr, binding.m_pScriptObject);
    EXPECT_EQ(nullptr, binding.m_handle.m_pRef);
    EXPECT_EQ(nullptr, binding.m_handle.GetType());
    EXPECT_EQ(nullptr, binding.m_handle.m_pOwner);
    EXPECT_EQ(nullptr, binding.Owner());
    EXPECT_FALSE(binding.HasCallback(zanScriptObject::SCB_ONTICK));
    EXPECT_FALSE(binding.CallFunction(zanScriptObject::SCB_ONTICK));
    EXPECT_EQ(0, Global<int>("ticks"));
}

// Each kind of owner makes its own binding, whose factory takes that owner's handle; a class
// without it gets no instance and no calls, with a developer line naming what it lacks. The
// weapon's and the body's own methods are looked up only by their bindings.
TEST_F(ScriptObjects, EachKindOfOwnerAsksForItsOwnFactory) {
    StartCore();
    struct Case {
        zanScriptObject::kind_t kind;
        const char *className;
        const std::type_info &binding;
        const char *missingFactory; // null when the instance is made
        zanScriptObject::callback_t ownMethod;
        bool ownFound;
    };
    const Case cases[] = {
        {zanScriptObject::SO_ACTOR, "Gun", typeid(zanScriptObjectLocal), nullptr, zanScriptObject::SCB_ONFIRE,
         false},
        {zanScriptObject::SO_WEAPON, "Gun", typeid(zanScriptObjectWeapon), "Gun @Gun(zWeapon@)",
         zanScriptObject::SCB_ONFIRE, true},
        {zanScriptObject::SO_PLAYER, "Gun", typeid(zanScriptObjectPlayer), "Gun @Gun(zPuppet@)",
         zanScriptObject::SCB_ONPICKUP, true},
        {zanScriptObject::SO_ACTOR, "NoFactory", typeid(zanScriptObjectLocal),
         "NoFactory @NoFactory(zActor@)", zanScriptObject::SCB_ONPICKUP, false},
    };
    zan::cvarDeveloper.Set("1");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.className);
        zanActor owner;
        zanScriptObject *created = zanScriptObject::Create(c.kind);
        ASSERT_NE(nullptr, created);
        EXPECT_EQ(c.binding, typeid(*created));
        zanScriptObjectLocal &binding = *static_cast<zanScriptObjectLocal *>(created);
        binding.SetOwner(&owner);
        PrintCapture printed;
        binding.Construct(c.className, nullptr);
        EXPECT_EQ(c.ownFound, binding.m_callbacks[c.ownMethod] != nullptr);
        EXPECT_NE(nullptr, binding.m_callbacks[zanScriptObject::SCB_ONTICK]);
        const int ticks = Global<int>("ticks");
        if (c.missingFactory == nullptr) {
            EXPECT_EQ("", printed.Text());
            EXPECT_NE(nullptr, binding.m_pScriptObject);
            EXPECT_TRUE(binding.CallFunction(zanScriptObject::SCB_ONTICK));
            EXPECT_EQ(ticks + 1, Global<int>("ticks"));
        } else {
            EXPECT_EQ(std::string("zanScriptObject::CallConstructor: ") + c.className + " has no factory " +
                          c.missingFactory + "\n",
                      printed.Text());
            EXPECT_EQ(nullptr, binding.m_pScriptObject);
            EXPECT_EQ(nullptr, binding.m_handle.m_pRef);
            EXPECT_FALSE(binding.HasCallback(zanScriptObject::SCB_ONTICK));
            EXPECT_FALSE(binding.CallFunction(zanScriptObject::SCB_ONTICK));
            EXPECT_EQ(-1, binding.PrepareFunction(zanScriptObject::SCB_ONTICK));
            EXPECT_EQ(ticks, Global<int>("ticks"));
        }
        binding.Destroy();
        delete created;
    }
}

// A frame action's method is looked up once: it keeps firing when its definition has gone. A
// method the class lacks is remembered as missing; a definition without "decl" is read again on
// every firing, so a "decl" it gains later is found.
TEST_F(ScriptObjects, FrameActionMethodsAreLookedUpOnce) {
    StartCore();
    LoadAnimActions("defs/animActions.txt");
    zanActor actor;
    actor.ConstructScriptObject("Walker");
    zanScriptObjectLocal &walker = Binding(actor);

    const frameAction_t step = Action(3);
    // Through the owner's frame-action runner, as the animation fires it.
    zanGame::cAnimActions->RunAction(&actor, step);
    EXPECT_EQ(1, Global<int>("steps"));
    EXPECT_EQ(static_cast<void *>(&actor), TakeSeen());
    EXPECT_EQ(1.5f, Global<float>("argA"));
    EXPECT_EQ(-2.0f, Global<float>("argB"));
    EXPECT_EQ(3.25f, Global<float>("argC"));
    EXPECT_EQ(400.0f, Global<float>("argD"));
    zanGame::cLocal->Defs().defAnimActions.Clear();
    for (int firing = 2; firing <= 10; firing++) {
        EXPECT_TRUE(walker.ExecuteAnimFunction(&step));
    }
    EXPECT_EQ(10, Global<int>("steps"));
    ASSERT_EQ(1u, walker.m_animFunctions.Length());
    EXPECT_EQ(3, walker.m_animFunctions[0].actionType);
    EXPECT_NE(nullptr, walker.m_animFunctions[0].function);

    LoadAnimActions("defs/animActions.txt");
    const frameAction_t missing = Action(4);
    const frameAction_t noDecl = Action(5);
    const frameAction_t undefined = Action(9);
    for (int firing = 1; firing <= 10; firing++) {
        EXPECT_FALSE(walker.ExecuteAnimFunction(&missing));
        EXPECT_FALSE(walker.ExecuteAnimFunction(&noDecl));
        EXPECT_FALSE(walker.ExecuteAnimFunction(&undefined));
    }
    ASSERT_EQ(2u, walker.m_animFunctions.Length());
    EXPECT_EQ(4, walker.m_animFunctions[1].actionType);
    EXPECT_EQ(nullptr, walker.m_animFunctions[1].function);

    LoadAnimActions("defs/animActionsWithDecl.txt");
    EXPECT_TRUE(walker.ExecuteAnimFunction(&noDecl));
    EXPECT_EQ(11, Global<int>("steps"));
    TakeSeen();
    EXPECT_EQ(3u, walker.m_animFunctions.Length());
    EXPECT_EQ(0, actor.refCount);
}

// Without an instance a found method is still a handled action, and nothing runs.
TEST_F(ScriptObjects, AFrameActionWithoutAnInstanceRunsNothing) {
    StartCore();
    LoadAnimActions("defs/animActions.txt");
    zanActor owner;
    zanScriptObjectLocal binding;
    binding.SetOwner(&owner);
    binding.Construct("Walker", nullptr);
    binding.Destroy();
    const frameAction_t step = Action(3);
    EXPECT_TRUE(binding.ExecuteAnimFunction(&step));
    EXPECT_EQ(0, Global<int>("steps"));
}

} // namespace
