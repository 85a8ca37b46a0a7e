// The script view of the world, the camera and the collision model: the types with their method
// counts and enumerations, which uses of the service types and the read-only fraction compile,
// the camera's cinematic flags, final view, refused view indices, look-at actor and fields, the
// world's area queries and changes on a loaded map with bad indices refused, its tagged actors,
// and the collision model's answers with the handles' counts left as they were.
#include "script/scriptWorld.h"

#include "game/actors/actor.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/collision/cmodel.h"
#include "game/view/camera.h"
#include "game/world/world.h"

#include "script/scriptHostFixture.h"
#include "support/serviceSwap.h"
#include "support/testPlayer.h"
#include "support/text.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Exact comparison, without a tolerance: the tests use it on small whole numbers, which a float
// holds exactly and which are stored without arithmetic.
bool Same(const zanVec3 &a, const zanVec3 &b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The three views' bytes, to see whether a call wrote any of them.
std::vector<unsigned char> ViewBytes(const zanCamera &camera) {
    // Raw bytes cover the whole view without a list of its fields. A write that stores the value
    // already there does not show, so a test that expects a write must start from other values.
    std::vector<unsigned char> bytes;
    for (int i = 0; i < zanCamera::NUM_VIEWS; i++) {
        const unsigned char *view = reinterpret_cast<const unsigned char *>(camera.View(i));
        bytes.insert(bytes.end(), view, view + sizeof(zanCamera::cameraView_s));
    }
    return bytes;
}

// Fixture for scripts that use the engine's global camera, world and collision model. Those
// objects outlive a test: the camera is reset on both sides, but a loaded map or changed collision
// model fields must be put back by the test itself.
class ScriptWorld : public ScriptHost {
  protected:
    void SetUp() override {
        ScriptHost::SetUp();
        zanGame::cCamera->Reset();
    }

    // The scripts and the camera let go of their handles before the objects go.
    void TearDown() override {
        Host().Shutdown();
        zanGame::cCamera->Reset();
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        ScriptHost::TearDown();
    }

    // The core source may come with further script files. What is printed from then on lands in
    // the fixture's capture, which the tests compare as a whole.
    void StartCore(const std::string &core, scriptFiles_t files = {}) {
        StartCoreScript(core, std::move(files), printed);
    }

    // Runs "void name(zActor@)" of the core module with the actor; true when it ran to its end.
    static bool Run(const std::string &name, zanActor *actor = nullptr) {
        const std::string declaration = "void " + name + "(zActor@)";
        if (!Host().PrepareFunction(declaration.c_str())) {
            ADD_FAILURE() << declaration << " not found";
            return false;
        }
        // The actor may be null, which the script receives as a null handle. Functions that ignore
        // their argument are run that way.
        Host().Context()->SetArgObject(0, actor);
        return Host().Execute();
    }

    // Whether the source builds as a module of its own on the host's engine.
    bool Builds(const char *source) {
        // The probe is discarded after each build, so sources cannot see each other's functions. A
        // negative result from Build means that the source was refused; the messages of such a
        // build are expected and are cleared from the capture.
        asIScriptModule *module = Host().Engine()->GetModule("probe", asGM_ALWAYS_CREATE);
        module->AddScriptSection("probe", source);
        const bool built = module->Build() >= 0;
        module->Discard();
        printed.Clear();
        return built;
    }

    static zanActor *Spawned() {
        zanActor *actor = static_cast<zanActor *>(zanObject::Create("zanActor"));
        actor->Spawn();
        return actor;
    }

    // room.map in the world, its placements replaced by the test's own records.
    void LoadRoom(mapActor_t *records, uint32_t count) {
        // The records stay the caller's: the world holds a bare pointer to them, so they must live
        // until UnloadRoom. The map's own table and count are kept aside to be put back there.
        Mount({{"maps/room.map", zanTest::ReadFile(ZAN_BUILD_DIR "/fixtures/maps/room.map")}});
        zanWorld *world = zanGame::cWorld;
        ASSERT_TRUE(world->LoadMap("maps/room.map"));
        ASSERT_GE(world->numAreas, 1u);
        savedRecords = world->mapActors;
        savedCount = world->numMapActors;
        world->mapActors = records;
        world->numMapActors = count;
    }

    // The order matters. Actors may point into the test's records, so they go first; then the map
    // gets its own table back, so that UnloadMap works on what LoadMap set up and not on an array
    // from a test's stack.
    void UnloadRoom() {
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanWorld *world = zanGame::cWorld;
        world->mapActors = savedRecords;
        world->numMapActors = savedCount;
        world->UnloadMap();
    }

    PrintCapture printed;
    mapActor_t *savedRecords = nullptr;
    uint32_t savedCount = 0;
};

TEST_F(ScriptWorld, TheTypesCarryTheirMethodsPropertiesAndKinds) {
    StartCore("void nothing(void) {}\n");
    struct Case {
        const char *type;
        asUINT methods;
        asUINT properties;
        asDWORD kind;
    };
    // The counts are exact, so a method or property added to or taken from one of these types has
    // to be entered here too. The world and the camera allow no handles at all; the collision
    // model allows them but does not count them.
    static const Case cases[] = {
        {"zWorld", 11, 0, asOBJ_REF | asOBJ_NOHANDLE},
        {"zCamera", 26, 6, asOBJ_REF | asOBJ_NOHANDLE},
        {"zCModel", 5, 0, asOBJ_REF | asOBJ_NOCOUNT},
    };
    for (const Case &c : cases) {
        asITypeInfo *type = Host().Engine()->GetTypeInfoByName(c.type);
        ASSERT_NE(nullptr, type) << c.type;
        EXPECT_EQ(c.methods, type->GetMethodCount()) << c.type;
        EXPECT_EQ(c.properties, type->GetPropertyCount()) << c.type;
        // Just these three flags are compared; others that the engine may set on a type do not
        // matter. With no behaviours registered, no type has reference counting of its own.
        EXPECT_EQ(c.kind, type->GetFlags() & (asOBJ_REF | asOBJ_NOHANDLE | asOBJ_NOCOUNT)) << c.type;
        EXPECT_EQ(0u, type->GetBehaviourCount()) << c.type;
    }
}

TEST_F(ScriptWorld, TheEnumerationsCarryTheEnginesBits) {
    StartCore("void nothing(void) {}\n");
    struct Case {
        const char *name;
        const char *values;
    };
    // Names, values and their order are all compared as one text, so a renamed, missing or
    // renumbered entry shows. Gaps count as well: the area flags go from AAF_ENTERED=1024 straight
    // to AAF_RESTRICTED=4096, with no name for 2048.
    static const Case cases[] = {
        {"EnumClipFlags",
         "CF_CLIPEDGES=1 CF_IGNOREBLOCKERS=2 CF_DROPOFF=4 CF_NOENTERWATER=8 CF_NOEXITWATER=16 "
         "CF_NOCLIPSTATICS=32 "
         "CF_NOCLIPACTORS=64 CF_WALKWALLS=128 CF_COLLIDEFLOORS=256 CF_HITSCAN=512 CF_ALLOWCLIMB=1024 "
         "CF_ALLOWCRAWL=2048 CF_NOSTEPDOWN=4096 CF_NOSLOPESTEP=8192 CF_COLLIDEHEIGHT=16384 "
         "CF_COLLIDECORPSES=32768 CF_NOEXITWALLS=65536 CF_NOCOLLIDEFUNC=131072 CF_NOFLOORADJUST=262144 "
         "CF_NOCEILINGADJUST=524288 CF_COLLIDEWATER=1048576"},
        {"EnumWaterLevel", "WLT_INVALID=0 WLT_OVER=1 WLT_BETWEEN=2 WLT_UNDER=3"},
        {"EnumCameraLerpType", "CMLT_NONE=0 CMLT_LINEAR=1 CMLT_LINEARLOOP=2 CMLT_COSINE=3 CMLT_COSINE_POW=4"},
        {"EnumCameraFlags", "CMF_NO_INITIAL_FADEOUT=1 CMF_NO_LETTERBOX=2 CMF_LOCK_PLAYER=4 "
                            "CMF_UNLOCK_PLAYER_ON_FINISH=8 CMF_INITIAL_FADEIN=16 CMF_SHOW_CREDITS=32 "
                            "CMF_CHANGE_MAP_AFTER_FADE=64 CMF_SHOW_HIDDEN_OBJECTS=128"},
        {"EnumAreaFlags",
         "AAF_WATER=1 AAF_BLOCK=2 AAF_TOGGLE=4 AAF_CLIFF=8 AAF_CLIMB=16 AAF_ONESIDED=32 AAF_CEILING=64 "
         "AAF_CRAWL=128 AAF_ENTERCRAWL=256 AAF_HIDDEN=512 AAF_ENTERED=1024 AAF_RESTRICTED=4096 "
         "AAF_SLOPETEST=8192 AAF_DEATHPIT=16384 AAF_MAPPED=32768 AAF_EVENT=65536 AAF_REPEATABLE=131072 "
         "AAF_TELEPORT=262144 AAF_DAMAGE=524288 AAF_DRAWSKY=1048576 AAF_TELEPORTAIR=2097152 "
         "AAF_LAVA=4194304 AAF_EVENTSOUND=8388608 AAF_ANTIGRAVITY=16777216 AAF_LADDER=33554432 "
         "AAF_CHECKPOINT=67108864 AAF_SAVEGAME=134217728 AAF_WARPRETURN=268435456 "
         "AAF_SHALLOWWATER=536870912 AAF_DRAWSUN=1073741824"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.values, EnumText(Host().Engine(), c.name)) << c.name;
    }
}

TEST_F(ScriptWorld, ServicesAreNamedThroughTheirGlobalsAndTheFractionIsReadOnly) {
    StartCore("void nothing(void) {}\n");
    struct Case {
        const char *source;
        bool builds;
    };
    // The refused sources try to declare, copy, take a handle to or pass by value a service that
    // exists once. Fraction can be read but not assigned, while the intercept and the normal are
    // open to writing. A handle to CModel builds because its type is uncounted but not barred from
    // handles.
    static const Case cases[] = {
        {"void f() { zWorld w; }", false},
        {"void f() { zCamera c = Camera; }", false},
        {"void f() { zCamera @c = Camera; }", false},
        {"void f(zWorld w) {}", false},
        {"void f() { Camera.fov = 90; World.ChangeAreaFlag(0, AAF_WATER, true); }", true},
        {"void f() { CModel.Fraction() = 0.5f; }", false},
        {"void f() { float f = CModel.Fraction(); }", true},
        {"void f() { CModel.InterceptVector() = zVec3(1, 2, 3); CModel.ContactNormal().z = 1; }", true},
        {"void f() { zCModel @m = CModel; uint r = m.ClipResult(); }", true},
        {"void f() { int16 a = World.GetAreaArg(0, 1); World.ChangeAreaArg(0, 1, a); }", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.builds, Builds(c.source)) << c.source;
    }
}

TEST_F(ScriptWorld, StartCinematicDefaultsToLockingThePlayerUntilTheEnd) {
    // The recording player stands in for the game's, so the lock can be seen without a real one.
    // It is declared before the swap and therefore destroyed after it.
    zanTest::RecordPlayer player;
    zanTest::ServiceSwap<zanPlayer> swap(zanGame::cPlayer, &player);
    StartCore(
        "void Default(zActor @a) { Camera.StartCinematic(); Sys.Print(zStr() + Camera.CinematicState()); }\n"
        "void Letterless(zActor @a) { Camera.StartCinematic(CMF_NO_LETTERBOX); }\n"
        "void Stop(zActor @a) { Camera.StopCinematic(); "
        "Sys.Print(zStr() + Camera.CinematicState() + Camera.ViewingFromCamera()); }\n");
    ASSERT_TRUE(Run("Default"));
    // 12 is CMF_LOCK_PLAYER (4) with CMF_UNLOCK_PLAYER_ON_FINISH (8), the flags used when the
    // script passes none.
    EXPECT_EQ(12u, zanGame::cCamera->Flags());
    EXPECT_TRUE(player.locked);
    EXPECT_TRUE(Run("Stop"));
    // The first line is the state after the start, 1. The second joins the state after the stop,
    // 4, with ViewingFromCamera, which is still true at that point.
    EXPECT_EQ("1\n4true\n", printed.Text());

    // Both are cleared by hand, since the lock recorded in the first run would otherwise pass for
    // one made by the second. Flags given by the script replace the default instead of adding to
    // it, so this run must leave the player unlocked.
    zanGame::cCamera->Reset();
    player.locked = false;
    ASSERT_TRUE(Run("Letterless"));
    EXPECT_EQ(unsigned(CMF_NO_LETTERBOX), zanGame::cCamera->Flags());
    EXPECT_FALSE(player.locked);
}

TEST_F(ScriptWorld, TheFinalViewsEyeAndFocusAreZeroAndFixedWithoutOne) {
    // The three functions run in turn on the same camera. Use fills view 1 and zooms its focus
    // with a factor of 1, which takes it all the way from 4 5 6 to 8 5 6. Without then works with
    // no final view, and Again selects view 1 once more to see what is left in it.
    StartCore(R"(
        void Use(zActor @a) {
            Camera.SetFinalView(1);
            Camera.SetEyeView(zVec3(1, 2, 3));
            Camera.SetFocusView(zVec3(4, 5, 6));
            Sys.Print(Camera.GetEyeView().ToString());
            Camera.ZoomFocusViewToPosition(zVec3(8, 5, 6), 1);
            Sys.Print(Camera.GetFocusView().ToString());
        }
        void Without(zActor @a) {
            Camera.ClearFinalView();
            Sys.Print(Camera.GetEyeView().ToString());
            Sys.Print(Camera.GetFocusView().ToString());
            Camera.SetEyeView(zVec3(7, 7, 7));
            Camera.SetFocusView(zVec3(7, 7, 7));
            Camera.ZoomEyeViewToPosition(zVec3(9, 9, 9), 1);
            Camera.ZoomFocusViewToPosition(zVec3(9, 9, 9), 1);
        }
        void Again(zActor @a) {
            Camera.SetFinalView(1);
            Sys.Print(Camera.GetEyeView().ToString());
        })");
    ASSERT_TRUE(Run("Use"));
    EXPECT_EQ("1.000000 2.000000 3.000000\n8.000000 5.000000 6.000000\n", printed.Text());
    printed.Clear();
    // Taken after Use has filled view 1 and before the final view is cleared. The setters and
    // zooms in Without use other numbers, 7 and 9, so a write to that view would change the bytes.
    const std::vector<unsigned char> before = ViewBytes(*zanGame::cCamera);
    ASSERT_TRUE(Run("Without"));
    EXPECT_EQ("0.000000 0.000000 0.000000\n0.000000 0.000000 0.000000\n", printed.Text());
    EXPECT_EQ(nullptr, zanGame::cCamera->FinalView());
    EXPECT_TRUE(before == ViewBytes(*zanGame::cCamera)) << "a view written without a final view";
    printed.Clear();
    ASSERT_TRUE(Run("Again"));
    // The eye is still 1 2 3: clearing the final view only deselects it, and the zeros read
    // meanwhile were not stored in the view.
    EXPECT_EQ("1.000000 2.000000 3.000000\n", printed.Text());
}

// Each call runs with view 2 (which it writes, so the check sees a write) and with -1 and 3 (which
// it must not); the views start from tracks of the test's own.
TEST_F(ScriptWorld, ViewIndicesOutsideTheThreeViewsAreIgnored) {
    // Each call holds one % where the view index goes. The other arguments are valid, so a refusal
    // can come from the index alone.
    static const char *const calls[] = {
        "Camera.SetPositionTrack(%, zVec3(9, 9, 9), zVec3(8, 8, 8), zVec3(7, 7, 7), zVec3(6, 6, 6));",
        "Camera.SetRotationTrack(%, 1, 2, 3, 4);",
        "Camera.TweenPositionTrack(%, 0.5f);",
        "Camera.TweenRotationTrack(%, zVec3(1, 1, 1), 2.0f);",
        "Camera.AutoPlayPositionTrack(%, 2.0f, CMLT_LINEAR);",
        "Camera.AutoPlayRotationTrack(%, 2.0f, CMLT_COSINE);",
        "Camera.AutoPlayBlendTrack(%, 0, 1, 2.0f, CMLT_LINEAR);",
    };
    struct Index {
        const char *text;
        bool written;
    };
    // 2 is the last of the three views; -1 and 3 lie just outside on either side.
    static const Index indices[] = {{"2", true}, {"-1", false}, {"3", false}};
    std::string core;
    std::vector<std::string> bodies;
    // Seven calls with three indices give Case0 to Case20, numbered call * 3 + index. Case4, for
    // example, is SetRotationTrack with -1. The bodies are kept to name the call when a check
    // fails.
    for (const char *call : calls) {
        for (const Index &index : indices) {
            std::string body = call;
            body.replace(body.find('%'), 1, index.text);
            core += "void Case" + std::to_string(bodies.size()) + "(zActor @a) { " + body + " }\n";
            bodies.push_back(body);
        }
    }
    // A blend from a view that does not exist, and a final view outside them, are refused too.
    core += "void BadBlend(zActor @a) { Camera.AutoPlayBlendTrack(2, 0, 3, 2.0f, CMLT_LINEAR); "
            "Camera.AutoPlayBlendTrack(2, -1, 1, 2.0f, CMLT_LINEAR); }\n"
            "void Final(zActor @a) { Camera.SetFinalView(0); Camera.SetFinalView(3); "
            "Camera.SetFinalView(-1); }\n";
    StartCore(core);
    zanCamera &camera = *zanGame::cCamera;
    // Gives every case the same start, whatever the one before wrote. The tracks are scaled by 1,
    // 2 and 3, so the views differ from each other and blending views 0 and 1 into view 2 leaves a
    // visible change.
    const auto prepare = [&camera] {
        camera.Reset();
        for (int i = 0; i < zanCamera::NUM_VIEWS; i++) {
            const float f = float(i + 1);
            camera.SetPositionTrack(i, zanVec3(f, 0, 0), zanVec3(0, f, 0), zanVec3(0, 0, f),
                                    zanVec3(f, f, f));
            camera.SetRotationTrack(i, f, f + 1, 10, 5, 1, 2, 0, 0);
        }
    };
    // Counts through the functions in the same nested order in which they were generated; the two
    // pairs of loops must stay alike, or a case is checked against another's index.
    size_t n = 0;
    for (size_t c = 0; c < std::size(calls); c++) {
        for (const Index &index : indices) {
            prepare();
            const std::vector<unsigned char> before = ViewBytes(camera);
            EXPECT_TRUE(Run("Case" + std::to_string(n))) << bodies[n];
            EXPECT_EQ(index.written, before != ViewBytes(camera)) << bodies[n];
            n++;
        }
    }
    prepare();
    const std::vector<unsigned char> before = ViewBytes(camera);
    // The target, view 2, exists in both blends, but one source does not: 3 in the first, -1 in
    // the second. Checking the target alone would not be enough to refuse them.
    EXPECT_TRUE(Run("BadBlend"));
    EXPECT_TRUE(before == ViewBytes(camera));
    EXPECT_TRUE(Run("Final"));
    // The call with 0 is accepted, and the two bad indices after it neither replace nor clear that
    // choice.
    EXPECT_EQ(camera.View(0), camera.FinalView());
}

TEST_F(ScriptWorld, ARemovedOrNullLookAtActorKeepsThePreviousOne) {
    StartCore("void Look(zActor @a) { Camera.SetLookAtActor(a); }\n"
              "void Clear(zActor @a) { Camera.ClearLookAtActor(); }\n");
    zanActor *first = Spawned();
    // Removed before the script sees it, yet still a valid pointer to pass. The camera has to tell
    // by the actor's state, since the handle itself is not null.
    zanActor *removed = Spawned();
    removed->Remove();
    ASSERT_TRUE(Run("Look", first));
    EXPECT_EQ(first, zanGame::cCamera->LookAtActor());
    // The script's handle is given back when the call ends, so the one reference left is the
    // camera's. It keeps the actor alive for as long as the camera looks at it.
    EXPECT_EQ(1, first->refCount) << "the camera's own reference";
    ASSERT_TRUE(Run("Look", removed));
    ASSERT_TRUE(Run("Look", nullptr));
    EXPECT_EQ(first, zanGame::cCamera->LookAtActor());
    // Zero means that the refused actor was neither kept by the camera nor left with a reference
    // from the call. The first actor's count falls to zero in the same way once the camera is
    // cleared.
    EXPECT_EQ(0, removed->refCount);
    ASSERT_TRUE(Run("Clear"));
    EXPECT_EQ(nullptr, zanGame::cCamera->LookAtActor());
    EXPECT_EQ(0, first->refCount);
}

TEST_F(ScriptWorld, TheCamerasFieldsAreTheEnginesOwn) {
    StartCore(R"(
        void Write(zActor @a) {
            Camera.origin = zVec3(1, 2, 3);
            Camera.yaw = 0.5f;
            Camera.pitch = -0.25f;
            Camera.roll = 4.0f;
            Camera.fov = 90;
            Camera.lookZOffset += 6;
            Camera.Tremor().z = 2;
            Camera.SetRotateEyeVector(zVec3(0, 0, 1));
        }
        void Read(zActor @a) {
            Sys.Print(zStr() + Camera.fov + " " + float(Camera.yaw) + " " + Camera.origin.ToString());
            Sys.Print(zStr() + Camera.UserInterrupted() + Camera.Active() + Camera.ViewingFromCamera());
        })");
    zanCamera &camera = *zanGame::cCamera;
    // A start other than zero makes the script's += tell: 1 + 6 gives 7 only if the script read
    // the engine's field before writing it.
    camera.lookZOffset = 1.0f;
    ASSERT_TRUE(Run("Write"));
    EXPECT_TRUE(Same(zanVec3(1, 2, 3), camera.origin));
    EXPECT_EQ(0.5f, float(camera.yaw));
    EXPECT_EQ(-0.25f, float(camera.pitch));
    // The expected roll is passed through zanAngle too, so the check follows the type's own
    // wrapping and not a number worked out here.
    EXPECT_EQ(float(zanAngle(4.0f)), float(camera.roll)) << "kept within a half turn";
    EXPECT_EQ(90.0f, camera.fov);
    EXPECT_EQ(7.0f, camera.lookZOffset);
    EXPECT_EQ(2.0f, camera.Tremor().z);

    // Now the other direction: the engine writes and the script reads. The values differ from
    // those the script wrote, so a copy kept on the script side would show up as the old numbers.
    camera.fov = 60.0f;
    camera.yaw = 1.5f;
    camera.origin = zanVec3(4, 5, 6);
    printed.Clear();
    ASSERT_TRUE(Run("Read"));
    EXPECT_EQ("60.000000 1.500000 4.000000 5.000000 6.000000\nfalsefalsefalse\n", printed.Text());
}

// room.map, one area at least; every bad area or argument index leaves the whole area table as it
// was (an argument index past the six would land on the area's other fields).
TEST_F(ScriptWorld, TheAreaQueriesAndChangesRefuseBadIndices) {
    // No placements are needed here, so the world gets an empty actor table.
    LoadRoom(nullptr, 0);
    zanWorld *world = zanGame::cWorld;
    // The counts serve as indices: the first one past the end, where a check off by one would let
    // the call through. They are written into the script sources, so the map has to be loaded
    // before the core is built.
    const std::string areas = std::to_string(world->numAreas);
    const std::string sectors = std::to_string(world->numSectors);
    struct Case {
        std::string body;
        std::string printed;
        bool changes; // whether the area table differs afterwards
    };
    // Refused reads print 0 for each call, so three of them give 000. Refused writes print nothing
    // and must leave the table alone. The valid calls among them show that the same functions do
    // work: argument 5 is the last of the six, and -300 comes back with its sign.
    const Case cases[] = {
        {"Sys.Print(zStr() + World.GetAreaFlags(-1) + World.GetAreaFlags(" + areas + "));", "00\n", false},
        {"Sys.Print(zStr() + World.GetAreaArg(0, 6) + World.GetAreaArg(0, -1) + World.GetAreaArg(" + areas +
             ", 0));",
         "000\n", false},
        {"World.ChangeAreaArg(0, 9, 1);", "", false},
        {"World.ChangeAreaArg(0, 6, 1); World.ChangeAreaArg(0, -1, 1);", "", false},
        {"World.ChangeAreaArg(-1, 0, 1); World.ChangeAreaArg(" + areas + ", 0, 1);", "", false},
        {"World.ChangeAreaArg(0, 5, -300); Sys.Print(zStr() + World.GetAreaArg(0, 5));", "-300\n", true},
        {"World.ChangeAreaWaterHeight(-1, 5); World.ChangeAreaWaterHeight(" + areas + ", 5);", "", false},
        {"World.ChangeAreaWaterHeight(0, 12.5f);", "", true},
        {"World.ChangeAreaFlag(-1, AAF_LAVA, true); World.ChangeAreaFlag(" + areas + ", AAF_LAVA, true);", "",
         false},
        {"World.ChangeAreaFlag(0, AAF_LAVA, true); Sys.Print(zStr() + ((World.GetAreaFlags(0) & AAF_LAVA) != "
         "0));",
         "true\n", true},
        {"World.FloodFillAreaFlags(-1, AAF_WATER, true); World.FloodMatchingAreaFlags(" + sectors +
             ", AAF_WATER, true); World.ChangeSectorHeight(" + sectors + ", 8);",
         "", false},
    };
    std::string core;
    for (size_t i = 0; i < std::size(cases); i++) {
        core += "void Case" + std::to_string(i) + "(zActor @a) { " + cases[i].body + " }\n";
    }
    StartCore(core);
    // The table is compared as raw bytes, so a stray write to any field of any area is found, not
    // just one to the field that the call names.
    const size_t tableBytes = world->numAreas * sizeof(mapArea_t);
    std::vector<unsigned char> original(tableBytes);
    memcpy(original.data(), world->areas, tableBytes);
    for (size_t i = 0; i < std::size(cases); i++) {
        // Puts the map's own areas back first, so a change made by one case is not counted against
        // the next.
        memcpy(world->areas, original.data(), tableBytes);
        printed.Clear();
        EXPECT_TRUE(Run("Case" + std::to_string(i))) << cases[i].body;
        EXPECT_EQ(cases[i].printed, printed.Text()) << cases[i].body;
        EXPECT_EQ(cases[i].changes, memcmp(original.data(), world->areas, tableBytes) != 0) << cases[i].body;
    }
    UnloadRoom();
}

TEST_F(ScriptWorld, TaggedActorsAreFoundAndTriggeredWithTheirCountsKept) {
    // Zeroed except for the tags. The array lies on this test's stack while the world and both
    // actors point into it, hence UnloadRoom at the end.
    mapActor_t records[2] = {};
    records[0].TID = 42;
    records[1].TID = 43;
    LoadRoom(records, 2);
    // In Find, 42 alone gives the tagged actor, 42 with type 99 gives null because its type is 5,
    // and no actor carries tag 7. Trigger is run with that same tagged actor as the activator.
    StartCore(R"(
        void Find(zActor @a) {
            Sys.Print(zStr() + (World.GetActorByTID(42) is a) + (World.GetActorByTID(42, 99) is null) +
                      (World.GetActorByTID(7) is null));
        }
        void Trigger(zActor @a) {
            Sys.Print(zStr() + World.TriggerActorsByTID(a, 43) + World.TriggerActorsByTID(a, 42) +
                      World.TriggerActorsByTID(null, 7));
        })");
    zanActor *tagged = Spawned();
    tagged->mapActor = &records[0];
    tagged->defType = 5;
    zanActor *other = Spawned();
    other->mapActor = &records[1];
    // A reference of the test's own on each: a handle given back once too often would take it.
    tagged->AddRef();
    other->AddRef();
    ASSERT_TRUE(Run("Find", tagged));
    EXPECT_EQ(1, tagged->refCount);
    EXPECT_EQ("truetruetrue\n", printed.Text());
    printed.Clear();
    // 42 is the activator's own tag: it does not trigger itself.
    ASSERT_TRUE(Run("Trigger", tagged));
    // Tag 43 reaches the other actor, so the first call is true. Tag 42 finds just the activator
    // and tag 7 finds nobody, so both give false, the last one with a null activator as well.
    EXPECT_EQ("truefalsefalse\n", printed.Text());
    EXPECT_EQ(1, tagged->refCount);
    EXPECT_EQ(1, other->refCount);
    UnloadRoom();
}

// The model's answers are those of whatever move ran last; the test sets them as a move would.
TEST_F(ScriptWorld, TheCollisionModelAnswersForItsLastMove) {
    StartCore(R"(
        void Read(zActor @a) {
            Sys.Print(zStr() + CModel.Fraction() + " " + CModel.ClipResult() + " " +
                      CModel.ContactNormal().ToString() + " " + (CModel.ContactActor() is a));
        }
        void Write(zActor @a) { CModel.InterceptVector().z = 9; CModel.ContactNormal() = zVec3(0, 0, -1); })");
    // The model is shared by the whole program and the fixture does not reset it. The fields
    // changed here are saved first and put back at the end; otherwise it would go on pointing at
    // an actor about to be removed, or at the body on this stack.
    zanCModel &model = *zanGame::cCModel;
    zanWorldObject *const savedContact = model.contactObject;
    const zanVec3 savedIntercept = model.vIntercept;
    const zanVec3 savedNormal = model.vContactNormal;
    const float savedFraction = model.fraction;
    const uint32_t savedResult = model.clipResult;

    zanActor *hit = Spawned();
    hit->AddRef(); // the test's own: a handle given back once too often would take it
    zanTest::StillBody body;
    model.fraction = 0.25f;
    // The two bits together are the 12 in the printed lines.
    model.clipResult = CR_WALL | CR_ACTOR;
    model.vContactNormal = zanVec3(1, 0, 0);
    struct Case {
        zanWorldObject *contact;
        zanActor *argument;
        const char *printed;
    };
    // The contact is in turn an actor, a body that is no actor, and nothing. For the body the
    // script is given null and still prints true, which shows that ContactActor returned null and
    // not the body under a wrong type. In the last case null is compared with a real actor, so it
    // prints false.
    const Case cases[] = {
        {hit, hit, "0.250000 12 1.000000 0.000000 0.000000 true\n"},
        {&body, nullptr, "0.250000 12 1.000000 0.000000 0.000000 true\n"}, // no actor: null
        {nullptr, hit, "0.250000 12 1.000000 0.000000 0.000000 false\n"},
    };
    for (const Case &c : cases) {
        model.contactObject = c.contact;
        printed.Clear();
        EXPECT_TRUE(Run("Read", c.argument));
        EXPECT_EQ(c.printed, printed.Text());
        // Checked after each read: 1 is the test's own reference, so the handle returned by
        // ContactActor was neither kept nor released once too often.
        EXPECT_EQ(1, hit->refCount);
    }
    model.vIntercept = zanVec3(1, 2, 3);
    EXPECT_TRUE(Run("Write"));
    // Setting z alone turns 1 2 3 into 1 2 9, so the script works on the model's own vector and
    // not on a copy. The normal is replaced whole through the same kind of accessor.
    EXPECT_TRUE(Same(zanVec3(1, 2, 9), model.vIntercept));
    EXPECT_TRUE(Same(zanVec3(0, 0, -1), model.vContactNormal));

    model.contactObject = savedContact;
    model.vIntercept = savedIntercept;
    model.vContactNormal = savedNormal;
    model.fraction = savedFraction;
    model.clipResult = savedResult;
}

} // namespace
