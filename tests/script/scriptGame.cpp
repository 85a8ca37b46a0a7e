// The game services as scripts see them: the four types without handles and their enumerations,
// the game variables and the map and hub answers of a game of the test's own, the four effect
// forms' sources, sectors and rotations, HUD lines and translated text, map changes at the next
// tic and after the fade (and names that would leave the base folder), a map script that ends its
// own level, actors spawned through the factory, the player's queries and the weapon's owner.
#include "script/scriptGame.h"

#include "game/actors/actor.h"
#include "game/base/hudInterface.h"
#include "game/base/translation.h"
#include "game/play/game.h"
#include "game/play/playLoop.h"
#include "game/player/pWeapon.h"
#include "game/player/playerLocal.h"
#include "game/view/camera.h"
#include "game/view/cinematics.h"
#include "game/world/actorFactoryInterface.h"
#include "math/quat.h"

#include "script/scriptHostFixture.h"
#include "support/bracketTranslation.h"
#include "support/recordingFx.h"
#include "support/recordingHud.h"
#include "support/recordingWorld.h"
#include "support/serviceSwap.h"
#include "support/testPlayer.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// The game behind cLocal for the test: its menu requests are recorded, not shown.
class zanMenuRecordingGame : public zanGameLocal {
  public:
    // The id is stored as an int, so a test can compare the whole record with a vector such as
    // {MENU_MAIN}. The order of the record is the order of the requests.
    void SetMenu(menus_t id) override { opened.push_back(id); }
    std::vector<int> opened;
};

// Runs scripts against the real script host while the local game, player, world and effects behind
// the engine's global pointers are objects of the fixture. A test starts a core script with
// StartCore, enters a level with Play if it needs one, calls script functions with Run, and then
// reads what the recording objects and the captured print hold. The core script has to be up
// before Play or Run, because it also mounts the test's files.
class ScriptGame : public ScriptHost {
  protected:
    void SetUp() override {
        ScriptHost::SetUp();
        game.userReady = false;
        // The game object belongs to the fixture and starts without a play loop, so it is given
        // the engine's own one. Play initialises that same loop later.
        game.states.playLoop = zanGame::cPlayloop;
        player.body.sector = &sectors[0];
    }
    // The scripts let go of their handles before the objects go.
    void TearDown() override {
        // The base TearDown shuts the host down again, so a second shutdown has to stay harmless.
        // This early one must come before RemoveAllGameObjects.
        Host().Shutdown();
        game.objects.RemoveAllGameObjects();
        // The sectors array is declared after maps and is therefore destroyed before it. The world
        // must not go on pointing into it.
        maps.sectors = nullptr;
        maps.numSectors = 0;
        // The camera and the cinematics are not swapped for objects of the fixture. A fade begun
        // by one test would otherwise still be running in the next.
        zanGame::cCamera->Reset();
        zanGame::cCinematics->Reset();
        ScriptHost::TearDown();
    }

    // The core module of the test's functions, built against the whole API.
    void StartCore(const std::string &core, scriptFiles_t files = {}) {
        // The assertions inside StartCoreScript return from that helper and not from the test.
        // After a failed build the test goes on, and its Run calls then report the functions they
        // cannot find.
        StartCoreScript(core, std::move(files), printed);
    }

    // Runs "void <name>()" of the core module, or "void <name>(<type>@)" with the object; true
    // when it ran to its end.
    static bool Run(const std::string &name, void *object = nullptr, const char *type = "zActor") {
        // Run("Keys0") looks for "void Keys0()", and Run("Case3", actor) looks for "void
        // Case3(zActor@)". The text must match the script's declaration, so a function with a
        // string or number parameter needs a wrapper without parameters.
        const std::string declaration =
            "void " + name + "(" + (object != nullptr ? std::string(type) + "@" : std::string()) + ")";
        if (!Host().PrepareFunction(declaration.c_str())) {
            ADD_FAILURE() << declaration << " not found";
            return false;
        }
        // Arguments go into a prepared context, so this has to stand between PrepareFunction and
        // Execute. The pointer is passed as void and carries no type: the caller must name the
        // script type that fits the object. For a handle parameter the context takes a reference
        // of its own and gives it back when the call is over.
        if (object != nullptr) {
            Host().Context()->SetArgObject(0, object);
        }
        return Host().Execute();
    }

    // True when the code builds into a module of its own against the registered API.
    static bool Builds(const std::string &code) {
        // asGM_ALWAYS_CREATE replaces a module of the same name, so code from an earlier probe
        // cannot affect this one. Build answers with a negative number on a compile error, and
        // nothing of the module is run.
        asIScriptModule *module = Host().Engine()->GetModule("probe", asGM_ALWAYS_CREATE);
        module->AddScriptSection("probe", code.c_str());
        const bool built = module->Build() >= 0;
        module->Discard();
        return built;
    }

    // A level of maps/a.map (hub 0: maps/a.map ID 1, maps/b.map ID 2) is being played.
    void Play() {
        hubInfo_t hub;
        // The four lists are parallel: one index stands for the same map in each of them. The ID
        // is read after the map's name is pushed, so the length is already 1 for maps/a.map and 2
        // for maps/b.map.
        for (const char *map : {"maps/a.map", "maps/b.map"}) {
            hub.maps.Push(map);
            hub.mapIDs.Push(static_cast<short>(hub.maps.Length()));
            hub.persistData.Push(mapPersistData_t());
            hub.mapValues.Push(0);
        }
        game.progress.hubs.Push(hub);
        game.defs.gameVars.SetAdd("g_restartmap", "maps/a.map");
        zanGame::cPlayloop->Init();
        game.ChangeMap("maps/a.map");
        // ChangeMap merely leaves a request. The first tic loads the map and the second reaches
        // GS_PLAY, so both are needed before a test can treat the level as running.
        game.Tick();
        game.Tick();
        ASSERT_EQ(GS_PLAY, game.states.state);
    }

    // The world of the test has two sectors.
    void TwoSectors() {
        maps.sectors = sectors;
        maps.numSectors = 2;
    }

    zanActor *Spawned() {
        zanActor *actor = static_cast<zanActor *>(zanObject::Create("zanActor"));
        EXPECT_NE(nullptr, actor);
        actor->Spawn();
        return actor;
    }

    zanMenuRecordingGame game;
    zanTest::RecordPlayer player;
    zanTest::RecordingWorld maps;
    zanTest::RecordingFx fx;
    sector_t sectors[2];
    // The swaps are declared after the objects they point to. Members are built in order and
    // destroyed in reverse, so the objects exist before a swap takes their address and are still
    // there when the swap ends.
    zanTest::ServiceSwap<zanGameInterface> localSwap{zanGame::cLocal, &game};
    zanTest::ServiceSwap<zanPlayer> playerSwap{zanGame::cPlayer, &player};
    zanTest::ServiceSwap<zanWorld> worldSwap{zanGame::cWorld, &maps};
    zanTest::ServiceSwap<zanFXManager> fxSwap{zanGame::cFxManager, &fx};
    zanTest::ServiceSwap<zanScriptManager> scriptsSwap{zanGame::cScriptManager, &Host()};
    PrintCapture printed;
};

TEST_F(ScriptGame, TheServicesAreOneObjectEachWithTheirMethodsAndEnumerations) {
    // StartCoreScript insists on a core module with at least one function, hence the empty one.
    StartCore("void nothing() {}\n");
    struct Case {
        const char *type;
        asUINT methods;
    };
    // An overload counts as a method of its own. These numbers pin the registered interface, so
    // adding or removing a method means changing the number here too.
    static const Case cases[] = {{"zGame", 26}, {"zActorFactory", 2}, {"zPlayLoop", 8}, {"zPlayer", 16}};
    for (const Case &c : cases) {
        asITypeInfo *type = Host().Engine()->GetTypeInfoByName(c.type);
        ASSERT_NE(nullptr, type) << c.type;
        EXPECT_EQ(c.methods, type->GetMethodCount()) << c.type;
        // asOBJ_VALUE is part of the mask but not of the expected flags, so a type registered by
        // value fails as well. With no behaviours there is no factory and no reference counting
        // that a script could use.
        EXPECT_EQ(static_cast<asDWORD>(asOBJ_REF | asOBJ_NOHANDLE),
                  type->GetFlags() & (asOBJ_REF | asOBJ_NOHANDLE | asOBJ_VALUE))
            << c.type;
        EXPECT_EQ(0u, type->GetBehaviourCount()) << c.type;
    }
    // The text follows the order of registration, so a reordering fails as well as a changed
    // value. The buttons are single bits, which lets a script test one of them with &.
    EXPECT_EQ("BC_ATTACK=1 BC_JUMP=2 BC_FORWARD=4 BC_BACKWARD=8 BC_STRAFELEFT=16 BC_STRAFERIGHT=32 "
              "BC_WEAPONRIGHT=64 BC_WEAPONLEFT=128 BC_MAPZOOMIN=256 BC_MAPZOOMOUT=512",
              EnumText(Host().Engine(), "EnumPlayerButtons"));
    EXPECT_EQ("DIFFICULTY_EASY=0 DIFFICULTY_NORMAL=1 DIFFICULTY_HARD=2 DIFFICULTY_HARDCORE=3",
              EnumText(Host().Engine(), "EnumDifficulty"));

    // A service of a script's own would be uninitialised memory; a copy of the game variables
    // would free the entries the game's dictionary still points to.
    static const char *const refused[] = {
        "void f() { zPlayer p; }",          "void f() { zDict d = GameVariables; }",
        "void f() { zPlayer p = Player; }", "void f() { zPlayLoop @l = PlayLoop; }",
        "void f() { zActorFactory f; }",    "void f(zGame g) { }",
    };
    for (const char *code : refused) {
        EXPECT_FALSE(Builds(code)) << code;
    }
    // The counterpart of the refusals: ordinary use of the same services builds. Without it, the
    // loop above would also pass if Builds failed for whatever code it was given.
    EXPECT_TRUE(
        Builds("void f(zWeapon @w) { GameVariables.SetValue(\"k\", \"v\"); w.Owner().Lock(); "
               "Game.PrintHelp(\"$str_1\", true); PlayLoop.HandlePlayerDeath(); Player.Victory(); }"));
}

TEST_F(ScriptGame, TheGamesVariablesMapsAndHubsAnswer) {
    hubInfo_t hub;
    hub.keys = 4;
    hub.keysLeft = 1;
    hub.keyBits = 7;
    game.progress.hubs.Push(hub);
    // A negative ID shows that the number reaches the script with its sign.
    game.progress.currentMapID = -12;
    game.defs.gameVars.SetAdd("g_difficulty", "3");

    struct Case {
        const char *expression;
        const char *printed;
    };
    static const Case cases[] = {
        {"Game.GetMapNumberFromName(\"Hub\")", "3"},
        {"Game.GetMapNumberFromName(\"Castle\")", "7"},
        // Exactly the block's name: another case is another name.
        {"Game.GetMapNumberFromName(\"hub\")", "-1"},
        {"Game.GetMapNumberFromName(\"CASTLE\")", "-1"},
        {"Game.GetMapNumberFromName(\"Nowhere\")", "-1"},
        {"Game.GetMapNumberFromName(\"\")", "-1"},
        {"Game.GetCurrentMapID()", "-12"},
        {"(Game.GetDifficulty() == DIFFICULTY_HARDCORE)", "true"},
        {"GameVariables.HasKey(\"g_difficulty\")", "true"},
    };
    std::string core;
    for (size_t i = 0; i < std::size(cases); i++) {
        core += "void Case" + std::to_string(i) + "() { Sys.Print(zStr() + " + cases[i].expression + "); }\n";
    }
    // The three outputs start at -1, which is neither an expected key value nor the expected zero.
    // "false 0 0 0" for hub 1 therefore proves that the call wrote them even though it found no
    // hub.
    core += "void Keys(const uint hub) { int keys = -1, left = -1, bits = -1;\n"
            "  bool found = Game.GetHubKeyInfo(hub, keys, left, bits);\n"
            "  Sys.Print(zStr() + found + \" \" + keys + \" \" + left + \" \" + bits); }\n"
            "void Keys0() { Keys(0); }\nvoid Keys1() { Keys(1); }\n"
            "void Store() { GameVariables.Add(\"g_fromscript\", \"yes\"); }\n";
    StartCore(core, {{"defs/mapInfo.txt", "Hub 3 { title \"Hub\" }\nCastle 7 { title \"Castle\" }\n"}});
    // StartCore mounts the package that holds defs/mapInfo.txt, so the definitions can be loaded
    // only after it.
    game.defs.defMapInfo.LoadFile("defs/mapInfo.txt");
    for (size_t i = 0; i < std::size(cases); i++) {
        printed.Clear();
        EXPECT_TRUE(Run("Case" + std::to_string(i))) << cases[i].expression;
        EXPECT_EQ(std::string(cases[i].printed) + "\n", printed.Text()) << cases[i].expression;
    }
    printed.Clear();
    EXPECT_TRUE(Run("Keys0"));
    EXPECT_TRUE(Run("Keys1"));
    // No hub: the answers are zeros, never what the script stack held before.
    EXPECT_EQ("true 4 1 7\nfalse 0 0 0\n", printed.Text());
    // The script writes the game's own dictionary, the one save games keep.
    EXPECT_TRUE(Run("Store"));
    zanStr value;
    EXPECT_TRUE(game.defs.gameVars.GetString("g_fromscript", value));
    EXPECT_STREQ("yes", value.c_str());
    game.defs.defMapInfo.Clear();
}

// Q(axis, angle) as (axis sin(angle/2), cos(angle/2)) and the Hamilton product p (x) q.
zanQuat AxisQuat(float ax, float ay, float az, float angle) {
    // The axis must have length 1 for the result to be a unit rotation. A turn of -0.5 about z
    // gives z = sin(-0.25) = -0.2474 and w = cos(-0.25) = 0.9689.
    zanQuat q;
    q.x = ax * std::sin(angle / 2);
    q.y = ay * std::sin(angle / 2);
    q.z = az * std::sin(angle / 2);
    q.w = std::cos(angle / 2);
    return q;
}

// The order of the operands matters. For a turn about z times a turn about x, swapping them flips
// the sign of y and leaves the other three components as they are. The product is written out here
// so that the expected values do not rest on the engine's own quaternion operators.
zanQuat HamiltonProduct(const zanQuat &p, const zanQuat &q) {
    zanQuat r;
    r.x = p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y;
    r.y = p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x;
    r.z = p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w;
    r.w = p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z;
    return r;
}

TEST_F(ScriptGame, EachEffectFormGivesItsSourceSectorVelocityAndRotation) {
    TwoSectors();
    // The expected result for the angles 0.5 and 0.25: the first turns about z, the second about
    // x, both negated, with the z turn on the left. That comes to about (-0.1208, 0.0308, -0.2455,
    // 0.9614).
    const zanQuat tilted = HamiltonProduct(AxisQuat(0, 0, 1, -0.5f), AxisQuat(1, 0, 0, -0.25f));
    // This is deliberately not of unit length: 0.25 + 0.25 is 0.5. If the effect call normalised
    // its rotation, the components would arrive as 0.7071 and miss the tolerance.
    zanQuat given;
    given.x = 0.5f;
    given.w = 0.5f;
    struct Case {
        const char *call; // a is the actor (or null), o the origin
        bool source;
        int sector; // index into the test's sectors, -1 for none
        zanVec3 velocity;
        zanQuat rotation;
    };
    // Forms without an actor take a sector index, while forms with one use the actor's sector,
    // which the test sets to index 1. A null handle still spawns the effect, but with neither
    // source nor sector.
    const Case cases[] = {
        {"Game.SpawnFx(\"fx/a.zfx\", o, -1)", false, -1, zanVec3::vecZero, zanQuat::identity},
        {"Game.SpawnFx(\"fx/a.zfx\", o, 0)", false, 0, zanVec3::vecZero, zanQuat::identity},
        {"Game.SpawnFx(\"fx/a.zfx\", o, 1)", false, 1, zanVec3::vecZero, zanQuat::identity},
        // At or beyond the sector count: no sector rather than memory after the array.
        {"Game.SpawnFx(\"fx/a.zfx\", o, 2)", false, -1, zanVec3::vecZero, zanQuat::identity},
        {"Game.SpawnFx(\"fx/a.zfx\", o, 4000)", false, -1, zanVec3::vecZero, zanQuat::identity},
        {"Game.SpawnFx(\"fx/a.zfx\", a, o, 0, 0)", true, 1, zanVec3::vecZero, zanQuat::identity},
        {"Game.SpawnFx(\"fx/a.zfx\", a, o, 0.5f, 0.25f)", true, 1, zanVec3::vecZero, tilted},
        {"zActor @n; Game.SpawnFx(\"fx/a.zfx\", n, o, 0, 0)", false, -1, zanVec3::vecZero, zanQuat::identity},
        {"Game.SpawnFx(\"fx/a.zfx\", a, o, q)", true, 1, zanVec3::vecZero, given},
        {"Game.SpawnFx(\"fx/a.zfx\", a, zVec3(0, 0, 9), o, q)", true, 1, zanVec3(0.0f, 0.0f, 9.0f), given},
        // The body's forms are the same operations.
        {"zPuppet @p; Game.SpawnFx(\"fx/a.zfx\", p, o, q)", false, -1, zanVec3::vecZero, given},
        {"zPuppet @p; Game.SpawnFx(\"fx/a.zfx\", p, o, 1, 2)", false, -1, zanVec3::vecZero,
         HamiltonProduct(AxisQuat(0, 0, 1, -1.0f), AxisQuat(1, 0, 0, -2.0f))},
    };
    // The call text is pasted in as statements, so a case may declare a null handle first. Each
    // function takes the actor even when its call does not use it, which lets one Run call serve
    // the whole table.
    std::string core;
    for (size_t i = 0; i < std::size(cases); i++) {
        // q is the rotation (0.5, 0, 0, 0.5) by its components.
        core += "void Case" + std::to_string(i) +
                "(zActor @a) { zVec3 o(1, 2, 3); zQuat q; q.x = 0.5f; q.w = 0.5f; " + cases[i].call + "; }\n";
    }
    StartCore(core);
    zanActor *actor = Spawned();
    actor->sector = &sectors[1];
    // The count is taken after the actor is spawned and before a script has seen it. It is the
    // baseline that must be found again after each call.
    const int references = actor->refCount;
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case &c = cases[i];
        // Cleared so that a size of 1 below means this case spawned exactly one effect.
        fx.spawns.clear();
        EXPECT_TRUE(Run("Case" + std::to_string(i), actor)) << c.call;
        ASSERT_EQ(1u, fx.spawns.size()) << c.call;
        const zanTest::RecordingFx::spawn_t &spawn = fx.spawns[0];
        EXPECT_EQ("fx/a.zfx", spawn.path) << c.call;
        EXPECT_EQ(c.source ? actor : nullptr, spawn.source) << c.call;
        EXPECT_EQ(c.sector >= 0 ? &sectors[c.sector] : nullptr, spawn.sector) << c.call;
        // Wrapping one side in std::string makes the macro compare characters. Two plain char
        // pointers would be compared as addresses.
        EXPECT_EQ(std::string(c.velocity.ToString().c_str()), spawn.velocity.ToString().c_str()) << c.call;
        EXPECT_EQ(std::string("1.000000 2.000000 3.000000"), spawn.origin.ToString().c_str()) << c.call;
        EXPECT_NEAR(c.rotation.x, spawn.rotation.x, 1e-6f) << c.call;
        EXPECT_NEAR(c.rotation.y, spawn.rotation.y, 1e-6f) << c.call;
        EXPECT_NEAR(c.rotation.z, spawn.rotation.z, 1e-6f) << c.call;
        EXPECT_NEAR(c.rotation.w, spawn.rotation.w, 1e-6f) << c.call;
        EXPECT_EQ(nullptr, spawn.parent) << c.call;
        EXPECT_TRUE(spawn.blood) << c.call;
        // The handle the script passed went back.
        EXPECT_EQ(references, actor->refCount) << c.call;
    }
}

TEST_F(ScriptGame, HudLinesShowTheirTicsAndTextIsTranslated) {
    SetDeveloper(true);
    // The lines cover the default of 120 tics, a given count of 30, and the lowest int, which
    // comes out as 0. That lowest value is written as -2147483647 - 1 because 2147483648 on its
    // own does not fit an int.
    StartCore("void Lines() { Game.PrintLine(\"first\", 2); Game.PrintLine(\"second\", 0, 30); "
              "Game.PrintLine(\"third\", 1, -2147483647 - 1); "
              "Game.PrintHelp(\"$help\"); Game.PrintHelp(\"last\", true); Game.StartTimer(); "
              "Game.StopTimer(); Game.RemoveTimer(); PlayLoop.RemoveBossActor(); }\n"
              "void Localized() { Sys.Print(Game.GetLocalizedText(\"$title\")); "
              "Sys.Print(Game.GetLocalizedText(\"plain\")); }\n");
    // The HUD is declared outside the block so that its record can still be read after the swap
    // has ended.
    zanTest::RecordingHud hud;
    {
        zanTest::ServiceSwap<zanHud> swap(zanGame::cHud, &hud);
        zanTest::BracketTranslation translation;
        zanTest::ServiceSwap<zanTranslation> swapTranslation(zanGame::cTranslation, &translation);
        EXPECT_TRUE(Run("Lines"));
    }
    const std::vector<std::string> expected = {"slot 2 first 120", "slot 0 second 30", "slot 1 third 0",
                                               "help <help> 0",    "help last 1",      "start timer 0",
                                               "stop timer 0",     "remove timer 0",   "no boss 0"};
    EXPECT_EQ(expected, hud.calls);

    zanTest::BracketTranslation translation;
    zanTest::ServiceSwap<zanTranslation> swap(zanGame::cTranslation, &translation);
    printed.Clear();
    EXPECT_TRUE(Run("Localized"));
    EXPECT_EQ("<title>\nplain\n", printed.Text());
}

TEST_F(ScriptGame, GameChangeMapWaitsForTheNextTicAndPlayLoopChangeMapForTheFade) {
    // Run can pass an object but not a string, so each map name gets a function without
    // parameters.
    StartCore("void GameTo(const zStr &in map) { Game.ChangeMap(map); }\n"
              "void LoopTo(const zStr &in map) { PlayLoop.ChangeMap(map); }\n"
              "void GameToB() { GameTo(\"maps/b.map\"); }\nvoid GameToA() { GameTo(\"maps/a.map\"); }\n"
              "void LoopToA() { LoopTo(\"maps/a.map\"); }\nvoid LoopToB() { LoopTo(\"maps/b.map\"); }\n");
    Play();
    zanCamera &camera = *zanGame::cCamera;
    zanPlayLoop &loop = *zanGame::cPlayloop;

    // The direct request is pending at once and starts no fade. The next tic loads the map, and
    // the one after it is play again.
    EXPECT_TRUE(Run("GameToB"));
    EXPECT_EQ(GS_CHANGEMAP, game.states.pendingState);
    EXPECT_FALSE(camera.ChangingMap());
    game.Tick();
    EXPECT_EQ("maps/b.map", maps.loaded.back());
    game.Tick();
    ASSERT_EQ(GS_PLAY, game.states.state);

    // A pending change keeps the play loop's request out: no fade, no name.
    EXPECT_TRUE(Run("GameToA"));
    // Emptied first, so that a name left from before cannot be taken for one the refused request
    // wrote.
    loop.nextMap = "";
    EXPECT_TRUE(Run("LoopToB"));
    EXPECT_FALSE(camera.ChangingMap());
    EXPECT_STREQ("", loop.nextMap.c_str());
    game.Tick();
    EXPECT_EQ("maps/a.map", maps.loaded.back());
    game.Tick();
    ASSERT_EQ(GS_PLAY, game.states.state);

    EXPECT_TRUE(Run("LoopToB"));
    EXPECT_EQ(0, game.states.pendingState);
    EXPECT_TRUE(camera.ChangingMap());
    const size_t loads = maps.loaded.size();
    int tics = 0;
    // The limit of 200 turns a fade that does not end into a failed check instead of an endless
    // loop.
    while (game.states.pendingState != GS_CHANGEMAP && tics < 200) {
        game.Tick();
        tics++;
    }
    EXPECT_GT(tics, 5) << "the change waits for the fade";
    // The end of the fade just sets the pending change. The load itself belongs to the tic after
    // it, so the count has not moved yet.
    EXPECT_EQ(loads, maps.loaded.size());
    game.Tick();
    EXPECT_EQ("maps/b.map", maps.loaded.back());
}

TEST_F(ScriptGame, AMapNameThatWouldLeaveTheBaseFolderIsRefused) {
    // Four ways out of the folder: a parent step at the start, parent steps after a valid folder,
    // an absolute path and a drive prefix.
    static const char *const names[] = {"../outside.map", "maps/../../outside.map", "/etc/outside.map",
                                        "c:outside.map"};
    std::string core;
    for (size_t i = 0; i < std::size(names); i++) {
        core += "void Game" + std::to_string(i) + "() { Game.ChangeMap(\"" + names[i] + "\"); }\n";
        core += "void Loop" + std::to_string(i) + "() { PlayLoop.ChangeMap(\"" + names[i] + "\"); }\n";
    }
    StartCore(core);
    Play();
    const std::string before = game.states.mapName.c_str();
    for (size_t i = 0; i < std::size(names); i++) {
        for (const char *service : {"Game", "Loop"}) {
            printed.Clear();
            // A refusal is a printed message and not a script exception, so the function still
            // runs to its end and Run answers true.
            EXPECT_TRUE(Run(service + std::to_string(i))) << names[i];
            EXPECT_EQ(0, game.states.pendingState) << service << " " << names[i];
            EXPECT_FALSE(zanGame::cCamera->ChangingMap()) << service << " " << names[i];
            EXPECT_NE(std::string::npos, printed.Text().find("is outside the base folder")) << printed.Text();
        }
    }
    // One more tic shows that no change was left waiting to take effect later.
    game.Tick();
    EXPECT_EQ(GS_PLAY, game.states.state);
    EXPECT_EQ(before, game.states.mapName.c_str());
}

// Restart, ShowMainMenu and ChangeMap from a map script: the script runs on, and its level (with
// the context it runs on) ends only at the game's next tic.
TEST_F(ScriptGame, AMapScriptThatEndsItsLevelRunsOnUntilItYields) {
    StartCore("void nothing() {}\n", {{"scripts/level.txt", R"(
        void mapscript_1_root(zActor @instigator) {
            Game.Restart();
            Game.ShowMainMenu();
            Game.ChangeMap("maps/b.map");
            Sys.Print("still running");
            delay(10.0);
            Sys.Print("never");
        })"}});
    Play();
    // A map change drops the level module, as the end of this test shows, so the level script is
    // loaded after Play has done its own change.
    ASSERT_TRUE(Host().LoadLevelScript("scripts/level.txt")) << Host().ErrorText().c_str();
    printed.Clear();
    // The number 1 selects mapscript_1_root. The call comes back when the script reaches its
    // delay, so the checks below see the level while the script is suspended.
    Host().CallMapScript(1, nullptr);
    EXPECT_NE(std::string::npos, printed.Text().find("still running\n")) << printed.Text();
    EXPECT_NE(nullptr, Host().LevelModule());
    EXPECT_EQ(std::vector<int>{MENU_MAIN}, game.opened);
    bool newGame = false;
    game.defs.gameVars.GetBool("g_newgame", newGame, false);
    EXPECT_TRUE(newGame) << "the restart began a new game";
    EXPECT_EQ(GS_CHANGEMAP, game.states.pendingState);
    game.Tick();
    EXPECT_EQ(nullptr, Host().LevelModule());
    EXPECT_EQ("maps/b.map", maps.loaded.back());
    // The suspended script went with its level. These tics give a leftover of it the chance to
    // wake up and print.
    for (int tic = 0; tic < 20; tic++) {
        game.Tick();
    }
    EXPECT_EQ(std::string::npos, printed.Text().find("never")) << printed.Text();
}

TEST_F(ScriptGame, TheFactorySpawnsActorsTheScriptThenHolds) {
    // SectorIndex gives -1 because no sector is passed to Spawn. An unknown name still yields a
    // live actor, with type -1, so the script has a handle it can use.
    StartCore(R"(
        void ByType() {
            zActor @a = ActorFactory.Spawn(77, 1, 2, 3, 0);
            Sys.Print(zStr() + a.Type() + " " + (a.Origin().z == 3) + " " + a.SectorIndex());
        }
        void ByName() {
            zActor @a = ActorFactory.Spawn("no such actor", 0, 0, 0, 1.5f);
            Sys.Print(zStr() + a.Type() + " " + a.IsStale());
        })");
    EXPECT_TRUE(Run("ByType"));
    EXPECT_TRUE(Run("ByName"));
    EXPECT_EQ("77 true -1\n-1 false\n", printed.Text());
    // Each is in the game's list with the count of an actor the factory spawned for engine code:
    // the script's handle went back.
    zanWorldObject *engineSpawned = zanGame::cActorFactory->Spawn(77, 0, 0, 0, 0, -1);
    ASSERT_NE(nullptr, engineSpawned);
    int actors = 0;
    zanLinklist<zanGameObject> &list = game.objects.List();
    // The list is a ring whose head holds no actor, so the walk ends on coming back to the head.
    // Two actors from the script and one from the engine make 3.
    for (zanLinklist<zanGameObject> *node = list.Next(); node != &list; node = node->Next()) {
        EXPECT_EQ(engineSpawned->refCount, node->Owner()->refCount);
        actors++;
    }
    EXPECT_EQ(3, actors);
}

// Adds the engine's own local player with two weapon slots. That player and the ammunition tables
// outlive the fixture, so whatever a test changes in them has to be put back in TearDown.
class ScriptPlayer : public ScriptGame {
  protected:
    void SetUp() override {
        ScriptGame::SetUp();
        // Weapon 0 with 7 rounds, weapon 1 with an alternate record of 3; nothing from 2 on.
        bullets.amount = 7;
        slugs.amount = 3;
        local.SizeWeapons(2);
        local.SetWeaponOwned(0, true);
        // Sizing built the tables from the (empty) definitions: the test's records replace them.
        zanPlayerWeapon::ammo.Empty();
        zanPlayerWeapon::altAmmo.Empty();
        // The index into both tables is the weapon's number, and a null entry means the weapon has
        // no such record. GetAmmo(1) therefore answers 0 while GetAltAmmo(1) answers 3.
        zanPlayerWeapon::ammo.Push(&bullets);
        zanPlayerWeapon::ammo.Push(nullptr);
        zanPlayerWeapon::altAmmo.Push(nullptr);
        zanPlayerWeapon::altAmmo.Push(&slugs);
    }
    void TearDown() override {
        ScriptGame::TearDown();
        // Sizing rebuilds the tables, so it comes before they are emptied. Emptying matters
        // because they point at bullets and slugs, which are destroyed with the fixture.
        local.SizeWeapons(0);
        zanPlayerWeapon::ammo.Empty();
        zanPlayerWeapon::altAmmo.Empty();
        local.currentWeapon = 0;
        local.armor = 0;
        // An empty command takes back the buttons a test pressed, which would otherwise still be
        // down in the next test.
        local.StartTick(zanPlayerCmd());
        local.Unlock();
    }

    zanPlayerLocal &local = zanGamePlayer::Local();
    ammoInfo_t bullets;
    ammoInfo_t slugs;
};

TEST_F(ScriptPlayer, AmmunitionQueriesAnswerNothingOutsideTheWeapons) {
    struct Case {
        const char *expression;
        const char *printed;
    };
    static const Case cases[] = {
        {"Player.GetAmmo(0)", "7"},           {"Player.GetAmmo(1)", "0"},
        {"Player.GetAmmo(-1)", "0"},          {"Player.GetAmmo(2)", "0"},
        {"Player.GetAltAmmo(1)", "3"},        {"Player.GetAltAmmo(-1)", "0"},
        {"Player.GetAltAmmo(99)", "0"},       {"Player.HasAmmo(0)", "true"},
        {"Player.HasAmmo(-1)", "false"},      {"Player.HasAmmo(2)", "false"},
        {"Player.HasAltAmmo(1)", "true"},     {"Player.HasAltAmmo(0)", "false"},
        {"Player.HasAltAmmo(-1)", "false"},   {"Player.HasAltAmmo(2)", "false"},
        {"Player.HasWeapon(0)", "true"},      {"Player.HasWeapon(1)", "false"},
        {"Player.HasWeapon(-1)", "false"},    {"Player.HasWeapon(2)", "false"},
        {"Player.HasAltAmmo()", "false"},     {"Player.CurrentWeapon()", "0"},
        {"(Player.Actor() is null)", "true"}, {"(Player.Buttons() & BC_JUMP)", "2"},
    };
    std::string core = "void Outside() { Player.ConsumeAmmo(5); Sys.Print(zStr() + Player.HasAltAmmo()); }\n";
    for (size_t i = 0; i < std::size(cases); i++) {
        core += "void Case" + std::to_string(i) + "() { Sys.Print(zStr() + " + cases[i].expression + "); }\n";
    }
    StartCore(core);
    zanPlayerCmd cmd;
    // Attack and jump together are 1 + 2 = 3, and the script's & BC_JUMP leaves 2. With a second
    // button down, the case shows that the bits are kept apart.
    cmd.buttons = BC_JUMP | BC_ATTACK;
    local.StartTick(cmd);
    for (size_t i = 0; i < std::size(cases); i++) {
        printed.Clear();
        EXPECT_TRUE(Run("Case" + std::to_string(i))) << cases[i].expression;
        EXPECT_EQ(std::string(cases[i].printed) + "\n", printed.Text()) << cases[i].expression;
    }
    // A current weapon outside the slots has nothing to use up.
    local.currentWeapon = 5;
    printed.Clear();
    EXPECT_TRUE(Run("Outside"));
    EXPECT_EQ("false\n", printed.Text());
    EXPECT_EQ(7, bullets.amount);
    EXPECT_EQ(3, slugs.amount);
}

TEST_F(ScriptPlayer, TheWeaponsOwnerIsThePlayerAndItsFieldsAreWrittenInPlace) {
    // Armor() gives a reference, so the assignment lands in the player's own field. The script's
    // catch deals with a weapon that has no owner, which is why Run answers true in both halves of
    // the test.
    StartCore(R"(
        void Equip(zWeapon @w) {
            try {
                w.Owner().Armor() = 33;
                w.Owner().Lock();
            } catch {
                Sys.Print("no owner");
                return;
            }
            Sys.Print(zStr() + Player.Locked() + " " + Player.Armor());
        })");
    zanPlayerWeapon weapon;
    weapon.owner = &local;
    EXPECT_TRUE(Run("Equip", &weapon, "zWeapon"));
    EXPECT_EQ("true 33\n", printed.Text());
    EXPECT_EQ(33, local.armor);
    EXPECT_TRUE(local.Locked());

    // A weapon the player did not build has no owner to give: the script stops there.
    local.Unlock();
    // Lock and armour go back to their starting values, so that the last two checks prove the
    // second run wrote nothing.
    local.armor = 0;
    zanPlayerWeapon stray;
    printed.Clear();
    EXPECT_TRUE(Run("Equip", &stray, "zWeapon"));
    EXPECT_EQ("no owner\n", printed.Text());
    EXPECT_EQ(0, local.armor);
    EXPECT_FALSE(local.Locked());
}

TEST_F(ScriptGame, MainShowsTheMainMenu) {
    // The host calls main while it starts, so the first menu is already recorded when Start
    // returns.
    Start({{"scripts/main.txt", "void main(void) { Game.ShowMainMenu(); }\n"
                                "void again(void) { Game.ShowMainMenu(); }\n"}});
    EXPECT_EQ(std::vector<int>{MENU_MAIN}, game.opened);
    Host().CallCommand("void again(void)");
    // The extra parentheses keep the preprocessor from splitting the macro's argument at the comma
    // inside the braces.
    EXPECT_EQ((std::vector<int>{MENU_MAIN, MENU_MAIN}), game.opened);
}

} // namespace
