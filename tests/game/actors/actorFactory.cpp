// The actor factory: the class a definition number or name chooses, what every spawned object
// receives (definition, type, place, normalised yaw, a checked sector), the classes it refuses,
// and the level loader spawning every placement of the demo map with its record and model.
#include "game/actors/actorFactoryLocal.h"

#include "core/parser/parserFixture.h"
#include "game/actors/actor.h"
#include "game/anim/animState.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/objectList.h"
#include "game/world/world.h"
#include "math/zmath.h"
#include "renderer/model.h"
#include "renderer/render2DFixture.h"
#include "renderer/renderModel.h"
#include "support/levelStrip.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// A world object of the game that is no actor, as a data file could name one.
class testProp : public zanWorldObject {
    ZAN_DECLARE_CLASS(testProp);

  public:
    void Tick() override {}
};
// Registers the class under its name, which is how the classname string in block 301 reaches it.
ZAN_DEFINE_CLASS(testProp, zanWorldObject);

namespace {

zanGameDefs &Defs() {
    return zanGame::cLocal->Defs();
}

// The objects in the game's list, newest first.
std::vector<zanGameObject *> Objects() {
    std::vector<zanGameObject *> objects;
    // The list is circular and its head owns no object: the walk starts behind the head and stops
    // on coming back to it, so an empty list gives an empty vector.
    zanLinklist<zanGameObject> &list = zanGame::cLocal->Objects().List();
    for (zanLinklist<zanGameObject> *node = list.Next(); node != &list; node = node->Next()) {
        objects.push_back(node->Owner());
    }
    return objects;
}

// Wraps the exit code predicate in a plain function, so that each death test can name it in one
// word.
bool Fatal(int status) {
    return testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR)(status);
}

// Each block covers one outcome: 300 a complete actor, 301 a world object that is refused, 302 a
// class nobody registered, 303 a registered class that is no game object, 304 no classname at all,
// which still has to give a zanActor.
const char *const definitions = R"(
plain 300 { classname "zanActor" radius 30 }
prop 301 { classname "testProp" }
nowhere 302 { classname "zanNoSuchClass" }
model 303 { classname "zanRenderModel" }
unnamed 304 { radius 22 }
)";

class ActorFactory : public zanParserTest {
  protected:
    void SetUp() override {
        zanParserTest::SetUp();
        zanTest::zipWriter zip;
        zip.Add("defs/actors/test.txt", definitions);
        // Packed but not loaded here: number 0 must stay without a block until the player start
        // test loads this file itself.
        zip.Add("defs/actors/body.txt", "body 0 { classname \"zanActor\" }\n");
        Mount(zip);
        Defs().defActors.LoadFile("defs/actors/test.txt");
    }

    // Objects go before the definitions, because a spawned actor keeps a pointer to the definition
    // it came from.
    void TearDown() override {
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        Defs().Clear();
        zanParserTest::TearDown();
    }

    // The check only records a failure, as a function that returns a value cannot use ASSERT. A
    // null object comes back as null, so callers that go on to read fields assert on the result
    // first.
    static zanActor *Actor(zanWorldObject *object) {
        EXPECT_TRUE(object != nullptr && object->InstanceOf(&zanActor::info));
        return static_cast<zanActor *>(object);
    }

    // Bound while the fixture is constructed, before SetUp runs, so the global factory must
    // already be installed by then.
    zanActorFactory &factory = *zanGame::cActorFactory;
};

TEST_F(ActorFactory, TheDefinitionChoosesClassAndTypeByNumberOrName) {
    struct Case {
        const char *what;
        zanWorldObject *object;
        // An unknown number is kept as the type, 4242 here, while an unknown name has no number to
        // keep and gives -1.
        int defType;
        bool hasDefinition;
        float radius;
    };
    // Filling the table does the spawning, row by row, so all six actors exist together before the
    // first check. The last three rows have no definition and expect the radius 40.96 in place of
    // one read from a block; "Plain" is among them because names are matched with their case.
    const Case cases[] = {
        {"by number", factory.Spawn(300, 0, 0, 0, 0, -1), 300, true, 30.0f},
        {"by name", factory.Spawn("plain", 0, 0, 0, 0, -1), 300, true, 30.0f},
        {"by name as a string", factory.Spawn(zanStr("unnamed"), 0, 0, 0, 0, -1), 304, true, 22.0f},
        {"a number without a block", factory.Spawn(4242, 0, 0, 0, 0, -1), 4242, false, 40.96f},
        {"a name without a block", factory.Spawn("noSuchBlock", 0, 0, 0, 0, -1), -1, false, 40.96f},
        {"a case-different name", factory.Spawn("Plain", 0, 0, 0, 0, -1), -1, false, 40.96f},
    };
    for (const Case &c : cases) {
        zanActor *actor = Actor(c.object);
        ASSERT_NE(nullptr, actor) << c.what;
        EXPECT_STREQ("zanActor", actor->ClassName()) << c.what;
        EXPECT_EQ(c.defType, actor->defType) << c.what;
        EXPECT_EQ(c.hasDefinition, actor->definition != nullptr) << c.what;
        EXPECT_FLOAT_EQ(c.radius, actor->radius) << c.what;
        EXPECT_FALSE(actor->IsStale()) << c.what;
    }
    // One object for each row: a missing block still spawns exactly one actor.
    EXPECT_EQ(6u, Objects().size());
}

TEST_F(ActorFactory, EverySpawnGetsItsPlaceANormalisedYawAndACheckedSector) {
    // Three sectors make 0 to 2 the valid indices, so 3 is the first one past the end.
    zanLevelStrip strip(3);
    struct yawCase_t {
        float yaw;
        float expected;
    };
    // Yaw is brought into -pi to pi by whole turns: 3 pi loses one turn and becomes pi, -3 pi
    // gains one and becomes -pi, and 7.0 becomes about 0.717. Both ends of the range are kept with
    // their sign, and a value already inside stays as it is.
    const yawCase_t yaws[] = {
        {3.0f * zanMath::pi, zanMath::pi},
        {-3.0f * zanMath::pi, -zanMath::pi},
        {0.5f, 0.5f},
        {7.0f, 7.0f - 2.0f * zanMath::pi},
    };
    for (const yawCase_t &c : yaws) {
        zanActor *actor = Actor(factory.Spawn(300, 1, 2, 3, c.yaw, -1));
        EXPECT_NEAR(c.expected, actor->yaw, 1e-5f) << c.yaw;
        // The small margin allows for float rounding when a whole turn is taken off a value that
        // lands on pi.
        EXPECT_LE(std::fabs(actor->yaw), zanMath::pi + 1e-6f) << c.yaw;
        EXPECT_FLOAT_EQ(2.0f, actor->vOrigin.y);
    }

    struct sectorCase_t {
        int sector;
        sector_t *expected;
    };
    // A bad index does not refuse the spawn: the actor is still made and its sector is left null.
    // The values far outside on both sides check that neither end of the range goes unguarded.
    const sectorCase_t sectors[] = {
        {1, &strip[1]}, {2, &strip[2]}, {3, nullptr}, {70000, nullptr}, {-1, nullptr}, {-70000, nullptr},
    };
    for (const sectorCase_t &c : sectors) {
        zanActor *actor = Actor(factory.Spawn(300, 64, 30, 0, 0, c.sector));
        EXPECT_EQ(c.expected, actor->sector) << c.sector;
        if (c.expected != nullptr) {
            // The node before the head of a circular list is its last one, so a new actor joins
            // the end of its sector's objects, unlike the game's own list, where the newest comes
            // first.
            EXPECT_EQ(&actor->sectorLink, c.expected->objects.Prev()) << c.sector;
        }
    }
    // The sectors go with the strip: the objects in them go first.
    zanGame::cLocal->Objects().RemoveAllGameObjects();
}

// The player start needs no definition: without one it is the player's body.
TEST_F(ActorFactory, TypeZeroWithoutADefinitionSpawnsThePlayersBody) {
    // With no block numbered 0 loaded, the type alone selects zanPuppet, and the definition stays
    // null as for any other number without a block.
    zanActor *body = Actor(factory.Spawn(0, 0, 0, 0, 0, -1));
    ASSERT_NE(nullptr, body);
    EXPECT_STREQ("zanPuppet", body->ClassName());
    EXPECT_EQ(0, body->defType);
    EXPECT_EQ(nullptr, body->definition);
    EXPECT_EQ(1u, Objects().size());
    // A block numbered 0 decides as any other.
    Defs().defActors.LoadFile("defs/actors/body.txt");
    // The same call as before; only the loaded block differs, and now the actor carries a
    // definition. The first body is still in the list at this point.
    zanActor *actor = Actor(factory.Spawn(0, 0, 0, 0, 0, -1));
    ASSERT_NE(nullptr, actor);
    EXPECT_EQ(0, actor->defType);
    EXPECT_NE(nullptr, actor->definition);
}

TEST_F(ActorFactory, AClassThatIsNoActorIsRefusedAndNothingIsWrittenIntoIt) {
    // Capture has to begin before the spawns, since the refusal is reported while they run.
    PrintCapture printed;
    EXPECT_EQ(nullptr, factory.Spawn(301, 0, 0, 0, 0, -1));
    EXPECT_EQ(nullptr, factory.Spawn("prop", 0, 0, 0, 0, -1));
    // Refusal leaves nothing behind in the game's list, whether the class was reached by number or
    // by name.
    EXPECT_TRUE(Objects().empty());
    EXPECT_NE(std::string::npos,
              printed.Text().find("zanActorFactory: class \"testProp\" (type 301) is not a zanActor"))
        << printed.Text();
    // Construct asks only for a world object: the same class is made, without actor fields.
    zanWorldObject *prop = factory.Construct("testProp", nullptr, 301, 4, 5, 6, 3.0f * zanMath::pi, -1);
    ASSERT_NE(nullptr, prop);
    EXPECT_STREQ("testProp", prop->ClassName());
    EXPECT_FLOAT_EQ(5.0f, prop->vOrigin.y);
    EXPECT_NEAR(zanMath::pi, prop->yaw, 1e-5f);
    // Comparing the whole list shows that the prop is in it and that the two refused spawns are
    // not.
    EXPECT_EQ(std::vector<zanGameObject *>{prop}, Objects());
    // Definition and type are separate arguments: block 300 supplies the radius of 30 while the
    // type is the 77 passed in, not the block's own number.
    zanActor *actor =
        Actor(factory.Construct("zanActor", Defs().defActors.GetEntry(300), 77, 0, 0, 0, 0, -1));
    EXPECT_EQ(77, actor->defType);
    EXPECT_FLOAT_EQ(30.0f, actor->radius);
}

TEST_F(ActorFactory, AClassTheGameCannotMakeEndsTheGameNamingIt) {
    // EXPECT_EXIT runs its statement in a child process, so the fatal exit leaves this one alive
    // for the second case. The parentheses are escaped because the message is matched as a regular
    // expression.
    EXPECT_EXIT(factory.Spawn(302, 0, 0, 0, 0, -1), Fatal,
                "ConstructObject: unknown class \\(\"zanNoSuchClass\"\\)");
    // A registered class that is no game object at all.
    EXPECT_EXIT(factory.Spawn("model", 0, 0, 0, 0, -1), Fatal,
                "ConstructObject: could not spawn \\(\"zanRenderModel\"\\)");
}

// The demo level under the GL test window, so that the placements' models load.
class ActorLevel : public zan2DTest {
  protected:
    void SetUp() override {
        zan2DTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // checked again here before any game data is touched.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Definitions are loaded before the map, because the loader spawns the placements during
        // LoadMap and looks up their types then.
        Defs().defActors.LoadFilesInDirectory("defs/actors/", nullptr);
        Defs().defFootstepInfo.LoadFile("defs/footstepInfo.txt");
        Defs().defHeadTrackInfo.LoadFile("defs/headTrackInfo.txt");
        // The game's progress points at the fixture's own record for the length of a test. The old
        // pointer is saved and put back in TearDown, since the record dies with the fixture.
        previousPersist = zanGame::cLocal->Progress().currentPersistData;
        zanGame::cLocal->Progress().currentPersistData = &persist;
    }

    void TearDown() override {
        // Actors go first, as they point at map records and sectors that UnloadMap takes away.
        // Models are purged after that, once the actors that used them are gone.
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanGame::cWorld->UnloadMap();
        zanGame::cLocal->Progress().currentPersistData = previousPersist;
        Defs().Clear();
        zanRender::cModels->PurgeUnusedModels();
        zan2DTest::TearDown();
    }

    // The actor spawned from the placement, null when none was.
    static zanActor *ActorOf(const mapActor_t *record) {
        zanActor *found = nullptr;
        // The search runs to the end instead of stopping at the first match, so that a placement
        // spawned twice is reported. The class is tested before the cast because the list may hold
        // objects that are no actors and have no mapActor.
        for (zanGameObject *object : Objects()) {
            if (object->InstanceOf(&zanActor::info) && static_cast<zanActor *>(object)->mapActor == record) {
                EXPECT_EQ(nullptr, found) << "two actors of one placement";
                found = static_cast<zanActor *>(object);
            }
        }
        return found;
    }

    mapPersistData_t persist;
    mapPersistData_t *previousPersist = nullptr;
};

TEST_F(ActorLevel, TheLoaderSpawnsEveryPlacementWithItsRecordAndModel) {
    ASSERT_TRUE(zanGame::cWorld->LoadMap("maps/demo.map", &persist));
    const zanWorld &world = *zanGame::cWorld;
    struct Case {
        int type;
        int tid;
        const char *className;
        const char *model; // null: none
        bool animated;
        uint32_t flags;
    };
    // A marker compared by address, not by text: a row whose model is this very array skips the
    // model checks further down.
    static const char PICKUP[] = "the pickup's own";
    // Rows follow the order of the placements in the map, as row i is checked against record i.
    // Rows 1 and 5 share type 101 and tid 7, which is why actors are looked up by the address of
    // their record and not by those numbers.
    const Case cases[] = {
        {0, 0, "zanPuppet", "models/player.bin", true, AF_NODRAW},
        {101, 7, "zanActor", "models/creature.bin", true, AF_SOLID | AF_CASTSHADOW},
        {200, 12, "zanActor", "models/crate.bin", false, AF_SOLID | AF_SNAPTOFLOOR},
        {202, 20, "zanActor", "models/crate.bin", false, AF_HIDDEN | AF_TRIGGERSTUFF | AF_STAYINWATER},
        {203, 21, "zanActor", "models/pillar.bin", false, AF_NODRAW | AF_NOMOVEMENT | AF_REMOVEONCOMPLETION},
        {101, 7, "zanActor", "models/creature.bin", true, AF_SOLID | AF_CASTSHADOW | AF_STATIONARY},
        {230, 0, "zanEmitter", nullptr, false, AF_NODRAW | AF_NOMOVEMENT},
        {231, 0, "zanAmbience", nullptr, false, AF_NODRAW | AF_NOMOVEMENT},
        {201, 0, "zanActor", "models/torch.bin", false, AF_SOLID | AF_NOMOVEMENT},
        {232, 0, "zanEmitter", nullptr, false, AF_NODRAW | AF_NOMOVEMENT},
        {4000, 40, "zanActor", nullptr, false, AF_NODRAW | AF_NOMOVEMENT},
        {4000, 41, "zanActor", nullptr, false, AF_NODRAW | AF_NOMOVEMENT},
        // One pickup of every kind; their classes, models and flags are the pickups' tests'.
        {210, 0, nullptr, PICKUP, false, 0},
        {211, 0, nullptr, PICKUP, false, 0},
        {212, 0, nullptr, PICKUP, false, 0},
        {213, 0, nullptr, PICKUP, false, 0},
        {214, 0, nullptr, PICKUP, false, 0},
        {215, 0, nullptr, PICKUP, false, 0},
        {216, 0, nullptr, PICKUP, false, 0},
        {217, 0, nullptr, PICKUP, false, 0},
        {218, 0, nullptr, PICKUP, false, 0},
        {115, 30, "zanAI", "models/creature.bin", true, AF_CASTSHADOW},
    };
    // Asserted, not expected, because the loop indexes the table with the map's own count.
    ASSERT_EQ(std::size(cases), world.numMapActors);
    size_t spawned = 0;
    for (uint32_t i = 0; i < world.numMapActors; i++) {
        const Case &c = cases[i];
        const mapActor_t &record = world.mapActors[i];
        EXPECT_EQ(c.type, record.type) << i;
        zanActor *actor = ActorOf(&record);
        ASSERT_NE(nullptr, actor) << i;
        spawned++;
        if (c.className != nullptr) {
            EXPECT_STREQ(c.className, actor->ClassName()) << i;
        }
        EXPECT_EQ(c.type, actor->defType) << i;
        EXPECT_NE(nullptr, actor->definition) << i;
        EXPECT_EQ(c.tid, actor->TID()) << i;
        // Only the listed flags have to be set; an actor may carry others, and a row with 0 checks
        // none.
        EXPECT_EQ(c.flags, actor->flags & c.flags) << i;
        EXPECT_FLOAT_EQ(record.origin[0], actor->vOrigin.x) << i;
        EXPECT_FLOAT_EQ(record.origin[1], actor->vOrigin.y) << i;
        EXPECT_EQ(record.sector, actor->SectorIndex()) << i;
        // The record's extents and health replace the definition's.
        EXPECT_FLOAT_EQ(record.radius, actor->radius) << i;
        EXPECT_EQ(record.health, actor->health) << i;
        if (c.model == PICKUP) {
            continue;
        }
        // A row without a model demands that the actor has none, so a stray model fails here
        // before the name is asked for.
        if (c.model == nullptr) {
            EXPECT_EQ(nullptr, actor->renderModel) << i;
            continue;
        }
        ASSERT_TRUE(actor->ModelValid()) << i;
        EXPECT_STREQ(c.model, actor->ModelName()) << i;
        EXPECT_EQ(c.animated, actor->animState->anim != nullptr) << i;
    }
    // Every object in the list belongs to a placement: an extra spawn, or one without its record,
    // would make the list longer than the count.
    EXPECT_EQ(spawned, Objects().size());
    EXPECT_EQ(22u, spawned);

    // The creature's definition gives its footsteps and its head; the hidden crate's record its
    // trigger animation and target.
    const zanActor *creature = ActorOf(&world.mapActors[1]);
    EXPECT_NE(nullptr, creature->head.headTrackInfo);
    // Placements 1 and 5 are both of type 101, and they share one head track entry, compared by
    // pointer, instead of each having a copy.
    EXPECT_EQ(creature->head.headTrackInfo, ActorOf(&world.mapActors[5])->head.headTrackInfo);
    EXPECT_EQ("sounds/shaders/steps/paw_stone.zsnd", std::string(creature->footStepSounds[3].c_str()));
    zanActor *hidden = ActorOf(&world.mapActors[3]);
    EXPECT_EQ(1, hidden->SpawnParams(1));
    EXPECT_EQ(21, hidden->SpawnParams(0));

    // The persistent mark of a placement is its own.
    EXPECT_FALSE(hidden->IsPersistentMarked());
    // The argument is not the value of the mark: false is passed and the placement is marked all
    // the same. Placement 2, a crate with the same model, must stay unmarked.
    hidden->MarkPersistentBit(false);
    EXPECT_TRUE(hidden->IsPersistentMarked());
    EXPECT_FALSE(ActorOf(&world.mapActors[2])->IsPersistentMarked());
}

} // namespace
