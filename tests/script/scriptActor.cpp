// The script view of actors: the types with their method counts, counted handles and
// enumerations, accessors that write the engine's own fields, the bound operations' answers on a
// bare actor, a placed one on a loaded map and one with a model and animations, enemies through
// zActor and zAI handles, which handle types a declaration accepts, the game object's count after
// scripts fetched and passed handles, a handle a waiting map script keeps across its actor's
// removal, and the handles of a removed actor's parts and of an actor whose level is gone.
#include "script/scriptActor.h"
#include "script/scriptObjectLocal.h"

#include "game/actors/actor.h"
#include "game/ai/ai.h"
#include "game/anim/animState.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/objectList.h"
#include "game/fx/fxInfo.h"
#include "game/fx/trail.h"
#include "game/player/puppet.h"
#include "game/world/world.h"
#include "math/angle.h"
#include "renderer/material.h"
#include "renderer/model.h"
#include "renderer/renderModel.h"

#include "game/ai/aiFixture.h"
#include "script/scriptHostFixture.h"
#include "support/text.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A script function of the core module run on one actor: "void <name>(zActor @a) { <body> }".
struct scriptCase_t {
    const char *body;
    const char *printed; // what the body prints through Sys.Print, line by line
};

std::string CaseName(size_t index) {
    return "Case" + std::to_string(index);
}

template <size_t N> std::string CaseFunctions(const scriptCase_t (&cases)[N]) {
    std::string core;
    for (size_t i = 0; i < N; i++) {
        core += "void " + CaseName(i) + "(zActor @a) { " + cases[i].body + " }\n";
    }
    return core;
}

// An enemy whose Remove override a test can see.
class removalAI_t : public zanAI {
  public:
    void Remove() override {
        removals++;
        zanAI::Remove();
    }
    int removals = 0;
};

class ScriptActor : public ScriptHost {
  protected:
    // The scripts let go of their handles before the objects go.
    void TearDown() override {
        Host().Shutdown();
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        ScriptHost::TearDown();
    }

    void StartCore(const std::string &core, scriptFiles_t files = {}) {
        StartCoreScript(core, std::move(files), printed);
    }

    // Runs "void name(zActor@)" of the core module on the shared context with the actor; true
    // when it ran to its end.
    static bool Run(const std::string &name, zanActor *actor) {
        const std::string declaration = "void " + name + "(zActor@)";
        if (!Host().PrepareFunction(declaration.c_str())) {
            ADD_FAILURE() << declaration << " not found";
            return false;
        }
        Host().Context()->SetArgObject(0, actor);
        return Host().Execute();
    }

    template <size_t N> void ExpectPrinted(const scriptCase_t (&cases)[N], zanActor *actor) {
        for (size_t i = 0; i < N; i++) {
            printed.Clear();
            EXPECT_TRUE(Run(CaseName(i), actor)) << cases[i].body;
            EXPECT_EQ(cases[i].printed, printed.Text()) << cases[i].body;
        }
    }

    // An actor of the class in the game's object list, as the level's actors are.
    static zanActor *Spawned(const char *className = "zanActor") {
        zanActor *actor = static_cast<zanActor *>(zanObject::Create(className));
        EXPECT_NE(nullptr, actor) << className;
        actor->Spawn();
        return actor;
    }

    static bool Listed(const zanGameObject *object) {
        zanLinklist<zanGameObject> &list = zanGame::cLocal->Objects().List();
        for (zanLinklist<zanGameObject> *node = list.Next(); node != &list; node = node->Next()) {
            if (node->Owner() == object) {
                return true;
            }
        }
        return false;
    }

    PrintCapture printed;
};

TEST_F(ScriptActor, TheTypesCarryTheirMethodsAndTheActorHandlesCount) {
    StartCore("void nothing(void) {}\n");
    asIScriptEngine *engine = Host().Engine();
    struct Case {
        const char *type;
        asUINT methods;
        asUINT properties;
        bool counted;
    };
    // The 77 shared methods on each actor type; zActor adds its sight of the player's body, zPuppet
    // its six (view height, recoil, landing offset, flags, two noise alerts), zWeapon its four
    // (two owner positions, the projectile and, from the game services, its owner), zAI its flag word.
    // The parts count on their actor too.
    static const Case cases[] = {
        {"zAnimState", 18, 1, true}, {"zRenderModel", 10, 0, true}, {"zScriptObject", 0, 1, true},
        {"zActor", 78, 0, true},     {"zPuppet", 83, 0, true},      {"zWeapon", 81, 0, true},
        {"zAI", 78, 0, true},
    };
    for (const Case &c : cases) {
        asITypeInfo *type = engine->GetTypeInfoByName(c.type);
        ASSERT_NE(nullptr, type) << c.type;
        EXPECT_EQ(c.methods, type->GetMethodCount()) << c.type;
        EXPECT_EQ(c.properties, type->GetPropertyCount()) << c.type;
        EXPECT_NE(0u, type->GetFlags() & asOBJ_REF) << c.type;
        EXPECT_EQ(!c.counted, (type->GetFlags() & asOBJ_NOCOUNT) != 0) << c.type;
        EXPECT_EQ(c.counted ? 2u : 0u, type->GetBehaviourCount()) << c.type;
    }
}

TEST_F(ScriptActor, TheEnumerationsCarryTheEnginesBits) {
    StartCore("void nothing(void) {}\n");
    struct Case {
        const char *name;
        const char *values;
    };
    static const Case cases[] = {
        {"EnumAnimStateFlags", "ANF_BLEND=1 ANF_LOOP=2 ANF_STOPPED=4 ANF_NOINTERRUPT=8 ANF_ROOTMOTION=16 "
                               "ANF_PAUSED=32 ANF_CYCLECOMPLETED=64"},
        {"EnumActorFlags",
         "AF_SOLID=1 AF_DORMANT=2 AF_SNAPTOFLOOR=4 AF_WOUNDEDMORTALLY=16 AF_CASTSHADOW=32 AF_TRIGGERSTUFF=64 "
         "AF_HIDDEN=128 AF_ACTIVATED=256 AF_DISABLED=512 AF_ENTEREDAREAEVENT=1024 AF_REMOVEONCOMPLETION=2048 "
         "AF_NOBLOOD=4096 AF_AVOIDWATER=8192 AF_FLOATINWATERONDEATH=16384 AF_DEAD=32768 AF_STATIONARY=65536 "
         "AF_ALIGNTOFLOOR=131072 AF_NODRAW=262144 AF_NONSHOOTABLE=524288 AF_FULLVOLUME=1048576 "
         "AF_CANBETOUCHED=2097152 AF_IGNORESOUNDEVENTS=4194304 AF_TRIGGERANIMATION=8388608 "
         "AF_HOLDTRIGGERANIM=16777216 AF_TRIGGERNAIMDELAY=33554432 AF_STAYINWATER=67108864 "
         "AF_ALWAYSACTIVE=134217728 AF_COLLIDEDWITHWALL=268435456 AF_INVINCIBLE=536870912 "
         "AF_ALLOWTINYENEMYCHEAT=1073741824 AF_NOMOVEMENT=-2147483648"},
        {"EnumPlayerFlags", "PF_NOCLIP=1 PF_FLY=2 PF_DEAD=4 PF_GOD=8 PF_JUMPING=16 PF_HASJUMPED=32 "
                            "PF_INWARPAREA=64 PF_CLIMBTHRUST=128 PF_NOAIRFRICTION=256 PF_CRAWLING=512 "
                            "PF_PREVENTDEATHCAM=1024 PF_FIREDPROJECTILE=2048"},
        {"EnumAIFlags", "AIF_ATTACKING=1 AIF_WASSOLID=2 AIF_BLOWNAWAY=16 AIF_NOCHASE=1024 AIF_NOTHINK=4096 "
                        "AIF_RUNNING=8192 AIF_TELEPORTING=1048576"},
        {"EnumImpactType",
         "IT_DEFAULT=0 IT_WATER=1 IT_METAL=2 IT_STONE=3 IT_FLESH_HUMAN=4 IT_FLESH_CREATURE=5 "
         "IT_FLESH_UNDEAD=6 IT_LAVA=7 IT_SLIME=8 IT_FORCEFIELD=9"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.values, EnumText(Host().Engine(), c.name)) << c.name;
    }
}

TEST_F(ScriptActor, AccessorsWriteTheEnginesOwnFields) {
    struct Case {
        const char *body;
        std::function<bool(const zanActor &)> written;
    };
    const Case cases[] = {
        {"a.Origin().z += 8;", [](const zanActor &a) { return a.vOrigin.z == 11.0f && a.vOrigin.x == 1.0f; }},
        {"a.Yaw() = 4.0f;", [](const zanActor &a) { return a.yaw == float(zanAngle(4.0f)); }},
        {"a.Roll() += 1.0f;", [](const zanActor &a) { return a.roll == 1.0f; }},
        {"a.Scale().x = 2;", [](const zanActor &a) { return a.vScale.x == 2.0f; }},
        {"a.Velocity() = zVec3(4, 5, 6);", [](const zanActor &a) { return a.vVelocity.y == 5.0f; }},
        {"a.Health() = -300;", [](const zanActor &a) { return a.health == -300; }},
        {"a.Type() = 77;", [](const zanActor &a) { return a.defType == 77; }},
        {"a.ImpactType() = IT_FLESH_UNDEAD;",
         [](const zanActor &a) { return a.impactType == IT_FLESH_UNDEAD; }},
        {"a.Flags() |= AF_NOMOVEMENT;",
         [](const zanActor &a) { return a.flags == (AF_SOLID | AF_NOMOVEMENT); }},
        {"a.ClipFlags() = 5;", [](const zanActor &a) { return a.clipFlags == 5u; }},
        {"a.Radius() = 12.5f;", [](const zanActor &a) { return a.radius == 12.5f; }},
        {"a.AnimSpeed() *= 2;", [](const zanActor &a) { return a.animSpeed == 8.0f; }},
        {"a.AnimState().flags |= ANF_PAUSED;",
         [](const zanActor &a) { return a.animState->flags == ANF_PAUSED; }},
    };
    std::string core;
    for (size_t i = 0; i < std::size(cases); i++) {
        core += "void " + CaseName(i) + "(zActor @a) { " + cases[i].body + " }\n";
    }
    StartCore(core);
    for (size_t i = 0; i < std::size(cases); i++) {
        zanActor *actor = Spawned();
        actor->vOrigin = zanVec3(1.0f, 2.0f, 3.0f);
        actor->flags = AF_SOLID;
        EXPECT_TRUE(Run(CaseName(i), actor)) << cases[i].body;
        EXPECT_TRUE(cases[i].written(*actor)) << cases[i].body;
    }
}

// A crate: no placement, model, animation, target or script class.
TEST_F(ScriptActor, ABareActorsAnswers) {
    static const scriptCase_t cases[] = {
        {"Sys.Print(zStr() + a.SpawnParams(8));", "-1\n"},
        {"Sys.Print(zStr() + a.SpawnParams(-1));", "-1\n"},
        {"Sys.Print(zStr() + a.SpawnParams(7));", "-5\n"},
        {"Sys.Print(zStr() + a.TID());", "-1\n"},
        {"Sys.Print(zStr() + a.IsPersistentMarked()); a.MarkPersistentBit(false); "
         "Sys.Print(zStr() + a.IsPersistentMarked());",
         "false\nfalse\n"},
        {"Sys.Print(zStr() + a.AnimState().NumFrames() + a.AnimState().PlayingID());", "0-1\n"},
        // A bare null would match zActor's sight of the player's body as well.
        {"zActor @nobody; Sys.Print(zStr() + a.CanSee(nobody));", "false\n"},
        {"Sys.Print(zStr() + (a.CastToAI() is null) + (a.CastToActor() is a));", "truetrue\n"},
        {"Sys.Print(zStr() + (a.GetTarget() is null) + (a.RenderModel() is null));", "truetrue\n"},
        {"Sys.Print(zStr() + (a.ScriptObject() is null) + (a.Definition() is null));", "truetrue\n"},
        {"Sys.Print(zStr() + a.InstanceOf(\"zanWorldObject\") + a.InstanceOf(\"zanAI\"));", "truefalse\n"},
        {"Sys.Print(zStr() + a.SectorIndex() + a.AreaID());", "-1-1\n"},
        {"a.InflictGenericDamage(null, 30); Sys.Print(zStr() + a.Health());", "70\n"},
        {"Sys.Print(zStr() + a.IsStale()); a.Remove(); Sys.Print(zStr() + a.IsStale());", "false\ntrue\n"},
    };
    StartCore(CaseFunctions(cases));
    zanActor *crate = Spawned();
    crate->spawnParams[7] = -5;
    ExpectPrinted(cases, crate);
}

// room.map: two sectors, and a placement record of the test's own whose mark is kept in the
// test's persistent data.
TEST_F(ScriptActor, APlacedActorsMarkTagAndSector) {
    Mount({{"maps/room.map", zanTest::ReadFile(ZAN_BUILD_DIR "/fixtures/maps/room.map")}});
    zanWorld *world = zanGame::cWorld;
    ASSERT_TRUE(world->LoadMap("maps/room.map"));
    ASSERT_EQ(2u, world->numSectors);
    mapActor_t records[2] = {};
    records[1].TID = 42;
    mapActor_t *savedRecords = world->mapActors;
    const uint32_t savedCount = world->numMapActors;
    world->mapActors = records;
    world->numMapActors = 2;
    mapPersistData_t persist;
    persist.actors.Init(2);
    mapPersistData_t *savedPersist = zanGame::cLocal->Progress().currentPersistData;
    zanGame::cLocal->Progress().currentPersistData = &persist;

    static const scriptCase_t cases[] = {
        {"Sys.Print(zStr() + a.TID());", "42\n"},
        {"a.MarkPersistentBit(false); Sys.Print(zStr() + a.IsPersistentMarked()); "
         "a.MarkPersistentBit(true); Sys.Print(zStr() + a.IsPersistentMarked());",
         "true\nfalse\n"},
        // Index 2 is the sector count.
        {"a.SetSector(1); Sys.Print(zStr() + a.SectorIndex()); a.SetSector(2); Sys.Print(zStr() + "
         "a.SectorIndex());"
         "a.SetSector(0); Sys.Print(zStr() + a.SectorIndex());",
         "1\n1\n0\n"},
    };
    StartCore(CaseFunctions(cases));
    zanActor *placed = Spawned();
    placed->mapActor = &records[1];
    ExpectPrinted(cases, placed);

    zanGame::cLocal->Objects().RemoveAllGameObjects();
    zanGame::cLocal->Progress().currentPersistData = savedPersist;
    world->mapActors = savedRecords;
    world->numMapActors = savedCount;
    world->UnloadMap();
}

// A model of three nodes whose animations have IDs 1 and 2 (four frames each), and a trail the
// package defines.
TEST_F(ScriptActor, AModelledActorsNodesTrailsAndAnimation) {
    static const scriptCase_t cases[] = {
        {"zAnimState @s = a.AnimState(); s.Set(1, 4.0f, ANF_LOOP); "
         "Sys.Print(zStr() + s.IsPlaying(1) + s.IsPlaying(2) + s.NumFrames() + s.PlayingID()); "
         "s.Stop(); Sys.Print(zStr() + s.IsPlaying(1) + s.Stopped() + s.Looping());",
         "truefalse41\nfalsetruefalse\n"},
        {"Sys.Print(zStr() + a.AnimState().CheckAnimID(2) + a.AnimState().CheckAnimID(3));", "truefalse\n"},
        {"zRenderModel @m = a.RenderModel(); a.AnimState().Stop(); m.AddTrailEffect(\"scriptTrail\", 1); "
         "Sys.Print(zStr() + m.GetNumAttachedTrails()); a.AnimState().flags = 0; "
         "m.AddTrailEffect(\"scriptTrail\", 1); Sys.Print(zStr() + m.GetNumAttachedTrails()); "
         "m.RemoveTrailEffect(); Sys.Print(zStr() + m.GetNumAttachedTrails());",
         "0\n1\n0\n"},
    };
    // SetTexture(node, texture) on a model whose node 1 uses entry 6 and node 2 entry 5.
    struct Texture {
        int node;
        int texture;
        int selected; // node 1's entry afterwards; -1 is the model's own texture
    };
    static const Texture textures[] = {{1, 3, 2}, {1, 0, -1}, {1, 1, 0}, {1, -4, -1}, {3, 3, 6}, {-1, 3, 6}};
    std::string core = CaseFunctions(cases);
    for (size_t i = 0; i < std::size(textures); i++) {
        core += "void Texture" + std::to_string(i) + "(zActor @a) { a.RenderModel().SetTexture(" +
                std::to_string(textures[i].node) + ", " + std::to_string(textures[i].texture) + "); }\n";
    }
    const char *const trails =
        "scriptTrail { lifeTime 100 edgeLifeTime 1 scale 1 edge_1 \"scriptSegment\" }\n"
        "scriptSegment { vertex_start \"scriptTip\" vertex_end \"scriptHilt\" }\n"
        "scriptTip { pos \"0 0 10\" color \"255 128 0\" alpha 255 }\n"
        "scriptHilt { pos \"1 -2 3\" color \"16 32 64\" alpha 100 }\n";
    StartCore(core, {{"trails/script.txt", trails}});
    zanGameFx::Trails().Init();

    zanTestAI::Model block({1, 2});
    zanActor *actor = Spawned();
    actor->SetModel("", "");
    ASSERT_NE(nullptr, actor->renderModel);
    zanVantorModel *threeNodes = new zanVantorModel;
    for (int i = 0; i < 3; i++) {
        threeNodes->nodes.Push(modelNode_t());
    }
    actor->renderModel->model = threeNodes;
    actor->renderModel->SetModel("", ""); // a short path keeps the model and gives it node states
    ASSERT_EQ(3, actor->renderModel->NumNodes());
    actor->renderModel->animBlock = &block.block;

    renderNodeState_t *nodes = actor->renderModel->nodeStates;
    for (size_t i = 0; i < std::size(textures); i++) {
        const Texture &t = textures[i];
        nodes[1].texture = 6;
        nodes[2].texture = 5;
        EXPECT_TRUE(Run("Texture" + std::to_string(i), actor));
        EXPECT_EQ(t.selected, nodes[1].texture) << t.node << " " << t.texture;
        EXPECT_EQ(5, nodes[2].texture) << t.node << " " << t.texture;
    }
    ExpectPrinted(cases, actor);

    zanGame::cLocal->Objects().RemoveAllGameObjects();
    zanGameFx::Trails().Shutdown();
}

TEST_F(ScriptActor, AnEnemyThroughItsActorAndAIHandles) {
    StartCore(R"(
        void Enemy(zActor @a) {
            zAI @ai = a.CastToAI();
            Sys.Print(zStr() + (ai !is null) + (ai.CastToActor() is a));
            ai.AIFlags() |= AIF_NOTHINK;
            a.Remove();
        })");
    removalAI_t *ai = new removalAI_t;
    ai->Spawn();
    ai->aiFlags = AIF_RUNNING;
    EXPECT_TRUE(Run("Enemy", ai));
    EXPECT_EQ("truetrue\n", printed.Text());
    EXPECT_EQ(AIF_RUNNING | AIF_NOTHINK, ai->aiFlags);
    // The class's own override, through a zActor handle.
    EXPECT_EQ(1, ai->removals);
    EXPECT_TRUE(ai->IsStale());
}

TEST_F(ScriptActor, TheFourTypesAreUnrelated) {
    StartCore("void nothing(void) {}\n");
    struct Case {
        const char *source;
        bool builds;
    };
    static const Case cases[] = {
        {"void f(zPuppet @p, zActor @a) { a.SetTarget(p); }", false},
        {"void f(zPuppet @p, zActor @a) { a.SetTarget(p.CastToActor()); }", true},
        {"void f(zAI @ai, zActor @a) { a.InflictGenericDamage(ai, 1); }", false},
        {"void f(zAI @ai, zActor @a) { a.InflictGenericDamage(ai.CastToActor(), 1); }", true},
        {"void f(zPuppet @p, zActor @a) { bool b = a.CanSee(p); }", true},
        {"void f(zPuppet @p, zAI @ai) { bool b = ai.CanSee(p); }", false},
        {"void f(zWeapon @w) { zActor @a = w; }", false},
        {"void f(zActor @a) { zActor b; }", false},
        {"void f(zWeapon @w) { w.Origin().z += 8; uint f = w.Flags(); }", true},
        {"void f(zActor @a) { uint f = a.AIFlags(); }", false},
    };
    for (const Case &c : cases) {
        asIScriptModule *module = Host().Engine()->GetModule("probe", asGM_ALWAYS_CREATE);
        module->AddScriptSection("probe", c.source);
        EXPECT_EQ(c.builds, module->Build() >= 0) << c.source << "\n" << printed.Text();
        module->Discard();
        printed.Clear();
    }
}

TEST_F(ScriptActor, HandlesFetchedAndPassedLeaveTheCountAsItWas) {
    StartCore(R"(
        zActor @held;
        void Fetch(zActor @a) {
            zActor @t = a.GetTarget();
            zActor @same = a.CastToActor();
            zAI @none = a.CastToAI();
            zActor @again = t.CastToActor();
        }
        void Pass(zActor @a) {
            zActor @t = a.GetTarget();
            a.SetTarget(t);
            bool seen = a.CanSee(t);
            a.InflictGenericDamage(t, 1);
            a.SetHeadTrackTarget(t);
        }
        void Hold(zActor @a) { @held = a.GetTarget(); }
        void Drop(zActor @a) { @held = null; })");
    zanActor *actor = Spawned();
    zanActor *target = Spawned();
    actor->SetTarget(target);
    ASSERT_EQ(0, actor->refCount);
    ASSERT_EQ(1, target->refCount);
    struct Case {
        const char *function;
        int actorCount;
        int targetCount;
    };
    static const Case cases[] = {{"Fetch", 0, 1}, {"Pass", 0, 1}, {"Hold", 0, 2}, {"Drop", 0, 1}};
    for (const Case &c : cases) {
        EXPECT_TRUE(Run(c.function, actor)) << c.function;
        EXPECT_EQ(c.actorCount, actor->refCount) << c.function;
        EXPECT_EQ(c.targetCount, target->refCount) << c.function;
    }
    EXPECT_EQ(99, actor->health) << "the blow of Pass";
}

// The map script keeps the target in a local across its delay; the game removes the target
// meanwhile and updates its objects, which frees only what nobody holds.
TEST_F(ScriptActor, AHandleKeptAcrossADelayKeepsItsRemovedActorAllocated) {
    Mount({{"scripts/level.txt", R"(
        void mapscript_1_root(zActor @instigator) {
            zActor @kept = instigator.GetTarget();
            instigator.SetTarget(null);
            delay(0.1);
            Sys.Print(kept.IsStale() ? "stale" : "live");
        }
        void mapscript_2_root(zActor @instigator) {
            Game.CallDelayedMapScript(3, instigator, 0.1);
            Game.CallDelayedMapScript("mapscript_3_root", instigator, 0.1);
        }
        void mapscript_3_root(zActor @instigator) { Sys.Print("three"); })"}});
    Host().Init();
    ASSERT_TRUE(Host().LoadLevelScript("scripts/level.txt")) << Host().ErrorText().c_str();
    zanActor *instigator = Spawned();
    zanActor *victim = Spawned();
    instigator->SetTarget(victim);
    Host().CallMapScript(1, instigator);
    EXPECT_EQ(1, victim->refCount) << "the script's local";
    victim->Remove();
    printed.Clear();
    for (int tic = 0; tic < 20 && printed.Text().empty(); tic++) {
        zanGame::cLocal->Objects().UpdateGameObjects();
        ASSERT_TRUE(Listed(victim)) << "freed while the script holds it, tic " << tic;
        Host().UpdateLevelScripts();
    }
    EXPECT_EQ("stale\n", printed.Text());
    // The script has ended: its handle went with it, and the next update frees the actor.
    zanGame::cLocal->Objects().UpdateGameObjects();
    EXPECT_FALSE(Listed(victim));

    // Scripts queued from a script hold the instigator through their records only.
    printed.Clear();
    Host().CallMapScript(2, instigator);
    for (int tic = 0; tic < 20 && printed.Text() != "three\nthree\n"; tic++) {
        Host().UpdateLevelScripts();
    }
    EXPECT_EQ("three\nthree\n", printed.Text());
    Host().UpdateLevelScripts();
    EXPECT_EQ(0, instigator->refCount);
}

// Handles of an actor's parts count on the actor and find the part on each use: once the removal
// has freed it, a use is the script exception "the actor is gone", never a read of freed memory.
// An actor a global keeps past its level answers only IsStale, and is freed when let go.
TEST_F(ScriptActor, PartsOfARemovedActorAndActorsOfAGoneLevelAreRefused) {
    StartCore(R"(
        class Bound { int n = 7; Bound(zActor @owner) {} }
        zRenderModel @model;
        zScriptObject @binding;
        zAnimState @state;
        zActor @kept;
        void Hold(zActor @a) { @model = a.RenderModel(); @binding = a.ScriptObject(); @state = a.AnimState();
                               @kept = a; }
        void Read(zActor @a) { Bound @b = cast<Bound>(binding.obj); Bound @c = cast<Bound>(a.ScriptObject().obj);
                               ref @r = binding.obj; Sys.Print(zStr() + b.n + (b is c) + (cast<Bound>(r) is b)); }
        void UseModel(zActor @a) { model.SetModel("models/test/unitcube.bin", ""); Sys.Print("not here"); }
        void UseModelOffset(zActor @a) { model.Offset().x = 1; Sys.Print("not here"); }
        void UseBinding(zActor @a) { ref @r = binding.obj; Sys.Print(zStr() + (cast<Bound>(r) is null)); }
        void ReadBinding(zActor @a) { Sys.Print(zStr() + cast<Bound>(binding.obj).n); }
        void UseState(zActor @a) { state.Stop(); Sys.Print(zStr() + state.Stopped()); state.flags = 0; }
        void Stale(zActor @a) { Sys.Print(zStr() + kept.IsStale()); }
        void UseKept(zActor @a) { kept.Origin().x = 5; Sys.Print("not here"); }
        void PassKept(zActor @a) { kept.SetTarget(kept); Sys.Print("not here"); }
        void AimAtKept(zActor @a) { a.SetTarget(kept); Sys.Print("not here"); }
        void SpawnByKept(zActor @a) { Game.SpawnFx("fx/none.zfx", kept, zVec3(), zQuat()); Sys.Print("not here"); }
        void Drop(zActor @a) { @model = null; @binding = null; @state = null; @kept = null; })");
    zanScriptObjectLocal::Install();
    zanActor *actor = Spawned();
    actor->SetModel("", "");
    ASSERT_NE(nullptr, actor->renderModel);
    actor->ConstructScriptObject("Bound");
    zanScriptObject::factory = nullptr;
    ASSERT_NE(nullptr, actor->scriptObject);
    const int before = actor->refCount;
    EXPECT_TRUE(Run("Hold", actor));
    EXPECT_EQ(before + 4, actor->refCount) << "each part's handle counts on the actor";
    printed.Clear();
    EXPECT_TRUE(Run("Read", actor));
    EXPECT_EQ("7truetrue\n", printed.Text());

    actor->Remove();
    zanGame::cLocal->Objects().UpdateGameObjects();
    ASSERT_TRUE(Listed(actor)) << "held, so still allocated";
    struct Case {
        const char *function;
        const char *printed;   // what a call that runs to its end prints
        const char *exception; // or the script exception that ends it
    };
    // The removal freed the model and emptied the binding; the animation state lives on.
    static const Case removed[] = {
        {"UseModel", nullptr, "the actor is gone"},
        {"UseModelOffset", nullptr, "the actor is gone"},
        {"UseBinding", "true\n", nullptr},
        {"ReadBinding", nullptr, "Null pointer access"},
        {"UseState", "true\n", nullptr},
        {"Stale", "true\n", nullptr},
    };
    const auto expect = [this, actor](const Case &c) {
        printed.Clear();
        EXPECT_EQ(c.exception == nullptr, Run(c.function, actor)) << c.function;
        if (c.exception == nullptr) {
            EXPECT_EQ(c.printed, printed.Text()) << c.function;
            return;
        }
        EXPECT_NE(std::string::npos,
                  printed.Text().find("Exception: " + std::string(c.exception) + "\nFunction: " + c.function))
            << c.function << ": " << printed.Text();
        EXPECT_EQ(std::string::npos, printed.Text().find("not here")) << c.function;
    };
    for (const Case &c : removed) {
        expect(c);
    }

    // The level goes while the script still holds the actor.
    zanGame::cLocal->Objects().RemoveAllGameObjects();
    ASSERT_TRUE(actor->IsDetached());
    const int held = actor->refCount;
    static const Case detached[] = {
        {"Stale", "true\n", nullptr},
        {"UseKept", nullptr, "the actor is gone"},
        {"PassKept", nullptr, "the actor is gone"},
        {"SpawnByKept", nullptr, "the actor is gone"},
    };
    for (const Case &c : detached) {
        expect(c);
        // The context lets go of a stopped call's references when it is next prepared.
        EXPECT_TRUE(Run("Stale", actor));
        EXPECT_EQ(held, actor->refCount) << c.function << ": a refused call gives its handles back";
    }
    // Nor can an actor of the next level be aimed at it.
    zanActor *live = Spawned();
    printed.Clear();
    EXPECT_FALSE(Run("AimAtKept", live));
    EXPECT_NE(std::string::npos, printed.Text().find("Exception: the actor is gone")) << printed.Text();
    EXPECT_EQ(nullptr, live->Target());
    EXPECT_TRUE(Run("Stale", actor));
    EXPECT_EQ(held, actor->refCount);
    EXPECT_TRUE(Run("Drop", actor));
    // Freed by the next update (the leak checker sees it otherwise).
    zanGame::cLocal->Objects().UpdateGameObjects();
}

} // namespace
