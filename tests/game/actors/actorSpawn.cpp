// Spawning an actor from its definition: the keys Spawn reads and their defaults, the clip and
// actor flag rules, what a map placement copies in, the footsteps, the shared head-track records,
// the water level and the state dump.
#include "core/parser/parserFixture.h"
#include "framework/dict.h"
#include "game/actors/actor.h"
#include "game/actors/headTrack.h"
#include "game/anim/animState.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/world/actorFactoryInterface.h"
#include "game/world/spawnFlags.h"
#include "math/zmath.h"
#include "renderer/model.h"
#include "renderer/renderModel.h"
#include "support/levelStrip.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// These tables belong to the game and not to one test, so what a test loads stays there until
// TearDown clears it.
zanGameDefs &Defs() {
    return zanGame::cLocal->Defs();
}

// The number after each name is the type that SpawnType and GetEntry look up. The keyed block
// gives each float field a value unlike its default, so a key that is not read shows up, while
// bare has no keys and shows the defaults themselves.
const char *const actorDefinitions = R"(
probe 500 { health 77 }
bare 501 { }
keyed 502 {
    radius 20 height 30 stepHeight 8 wallRadius 4 mass 2 friction 0.25 airFriction 0.75
    waterFriction 0.125 gravity 0.5 bounceDamp 0.5 animSpeed 3 sleepRange 100 health 250
    impactType 4 modelVariation 2 scriptClass "Crawler"
}
still 503 { sleepRange 0 }
flagged 504 { clipFlag.dropOff 1 clipFlag.edges 0 flags.hidden 0 flags.noDraw 1 flags.seeTargetInWater 1 }
morphing 505 { initialModel "models/test/absent.bin" initialAnim "_morph" initialScale "2 3 4" }
heads 506 { headTrackDefinition "testHead" }
heads2 507 { headTrackDefinition "testHead" }
nohead 508 { headTrackDefinition "missingHead" }
walker 509 { footStepSound "pawSteps" }
)";

// Angles are written in degrees and stored in radians. No block is called nowhere, so the second
// node tests a name that cannot be found between two that can.
const char *const headDefinitions = R"(
testHead {
    eyeHeight 5 turnOffset 90 maxTurn 45 maxTurnSpeed 10 minLookUp -30 minLookDown 30
    minLookSpeed 4 minHeadNode 2 maxHeadNode 4 bigHeadScale 1.5
    nodeInfo_1 "neck" nodeInfo_2 "nowhere" nodeInfo_3 "skull"
}
neck { turnAxis_Z 1 tiltAxis_X 1 reverseConcat 0 }
skull { reverseConcat 1 turnFlipDir 1 tiltFlipDir 1 tiltAxis_Y 1 turnAxis_X 1 }
)";

// The package's footsteps and the test's definitions, loaded into the game's tables; every
// object spawned goes with the test.
class ActorSpawn : public zanParserTest {
  protected:
    // The archives have to be mounted before LoadFile can find anything in them. The footstep file
    // comes from the built game package, since the test's own archive holds only the actor and
    // head-track definitions.
    void SetUp() override {
        zanParserTest::SetUp();
        zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
        zanTest::zipWriter zip;
        zip.Add("defs/actors/test.txt", actorDefinitions);
        zip.Add("defs/headTrackInfo.txt", headDefinitions);
        Mount(zip, "test.qar");
        Defs().defActors.LoadFile("defs/actors/test.txt");
        Defs().defFootstepInfo.LoadFile("defs/footstepInfo.txt");
        Defs().defHeadTrackInfo.LoadFile("defs/headTrackInfo.txt");
    }

    void TearDown() override {
        // Objects go first, because actors keep pointers into the definition tables that are
        // cleared below. The base class is torn down last, mirroring SetUp.
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        // A model path that does not load stays cached as an empty model.
        zanRender::cModels->PurgeUnusedModels();
        Defs().Clear();
        zanParserTest::TearDown();
    }

    static zanActor *SpawnType(int type) {
        zanWorldObject *object = zanGame::cActorFactory->Spawn(type, 0.0f, 0.0f, 0.0f, 0.0f, -1);
        // A failed check is recorded but does not stop the test, and a null object is returned as
        // null. Callers that go on to use the actor have to check it themselves.
        EXPECT_TRUE(object != nullptr && object->InstanceOf(&zanActor::info)) << type;
        return static_cast<zanActor *>(object);
    }

    // An actor of the definition with fields set before its Spawn, as a subclass's constructor
    // or the factory would set them.
    static zanActor *SpawnPreset(int type, uint32_t flags, uint32_t clipFlags) {
        zanActor *actor = static_cast<zanActor *>(zanObject::Create("zanActor"));
        actor->definition = Defs().defActors.GetEntry(type);
        // Both words are set before Spawn, so the tests can see which of the bits already there a
        // definition keeps, adds or clears.
        actor->flags = flags;
        actor->clipFlags = clipFlags;
        actor->Spawn();
        return actor;
    }
};

struct actorDelete_t {
    void operator()(zanActor *actor) const { delete actor; }
};

// The lines a state dump writes.
std::vector<std::string> Dump(zanActor &actor) {
    // The temporary file is removed by the system when it is closed, so nothing is left behind.
    FILE *file = tmpfile();
    actor.PrintInfo(file);
    // The same stream is written and then read, and C requires a reposition between the two. It
    // also brings the reading back to the first line.
    rewind(file);
    std::vector<std::string> lines;
    char line[512];
    // fgets keeps the newline, which is why the expected lines end in one. A line of more than 511
    // characters would come back as several entries.
    while (fgets(line, sizeof(line), file) != nullptr) {
        lines.emplace_back(line);
    }
    fclose(file);
    return lines;
}

TEST_F(ActorSpawn, PrintInfoWritesTheActorsLinesInOrderAfterTheObjectsAndBeforeTheAnimState) {
    zanActor *actor = SpawnType(500);
    ASSERT_NE(nullptr, actor);
    const std::vector<std::string> lines = Dump(*actor);
    // A line ending in "0x" is a pointer: only its start is fixed.
    const std::vector<std::string> expected = {
        "stepHeight = 16.000000\n",
        "health = 77\n",
        "gameTicks = 0\n",
        "defType = 500\n",
        "flags = 0\n",
        "triggerDelay = 0.000000\n",
        "animSpeed = 4.000000\n",
        "clipFlags = 0\n",
        "modelVariation = 0\n",
        "baseHeight = 10.240000\n",
        "spawnFlags1 = 0\n",
        "spawnFlags2 = 0\n",
        "spawnFlags3 = 0\n",
        "spawnParams0 = 0\n",
        "spawnParams1 = 0\n",
        "spawnParams2 = 0\n",
        "spawnParams3 = 0\n",
        "spawnParams4 = 0\n",
        "spawnParams5 = 0\n",
        "spawnParams6 = 0\n",
        "spawnParams7 = 0\n",
        "headTrackBlend = 0.000000\n",
        "headTurnAngle = 0.000000\n",
        "headTiltAngle = 0.000000\n",
        "headTrackTarget = 0x",
        "qLerpRotation = 0.000000 0.000000 0.000000 1.000000\n",
        "qGroundRotation = 0.000000 0.000000 0.000000 1.000000\n",
        "bTriggering = 0\n",
        "activator = 0x",
        "sleepRange = 16777216.000000\n",
        "on ground = 0\n",
        "------------Anim State-------------\n",
    };
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("classname = zanActor\n", lines[0]);
    size_t first = 0;
    // The search for this line finds where the game object's part ends, so the test does not
    // depend on how many lines come before it.
    while (first < lines.size() && lines[first] != "bStale = 0\n") {
        first++;
    }
    ASSERT_LT(first, lines.size()) << "no object lines";
    // The world object's lines follow the game object's: radius first, impactType last.
    ASSERT_LT(first + 1, lines.size());
    EXPECT_EQ("radius = 10.240000\n", lines[first + 1]);
    // Only the start of the line is matched. A wrong step height is then reported by the
    // comparison below with its value, not as a line that is missing.
    while (first < lines.size() && lines[first].rfind("stepHeight = ", 0) != 0) {
        first++;
    }
    // Guards the index first - 1 on the next line, which would wrap around at 0.
    ASSERT_GT(first, 0u);
    EXPECT_EQ("impactType = 0\n", lines[first - 1]);
    // Also catches a search that found no stepHeight line: first then equals the size, and the sum
    // is too large.
    ASSERT_LE(first + expected.size(), lines.size());
    for (size_t i = 0; i < expected.size(); i++) {
        const std::string &line = lines[first + i];
        // An expected line that ends in 0x is compared as a prefix, because the address after it
        // changes from run to run. The other lines have to match whole, newline included.
        if (expected[i].size() >= 2 && expected[i].compare(expected[i].size() - 2, 2, "0x") == 0) {
            EXPECT_EQ(0u, line.rfind(expected[i], 0)) << line;
        } else {
            EXPECT_EQ(expected[i], line) << "line " << i;
        }
    }
}

TEST_F(ActorSpawn, MissingKeysGiveTheDefinitionDefaultsNotTheConstructorValues) {
    zanActor *bare = SpawnType(501);
    zanActor *keyed = SpawnType(502);
    zanActor *still = SpawnType(503);
    zanActor *plain = SpawnType(4242); // no definition: the constructor's values stay
    ASSERT_TRUE(bare && keyed && still && plain);
    struct Case {
        const char *field;
        float bare, keyed, plain;
        // A pointer to the member lets one loop read the same field from all three actors.
        float zanActor::*member;
    };
    // The radius, height, wallRadius and baseHeight rows tell the two kinds of default apart: a
    // definition without the key gives a radius of 10.24, no definition at all leaves the
    // constructor's 40.96. sleepRange is stored squared, so the key 100 becomes 100 * 100 = 10000,
    // and the default 16777216 is 4096 * 4096.
    const Case cases[] = {
        {"radius", 10.24f, 20.0f, 40.96f, &zanActor::radius},
        {"height", 10.24f, 30.0f, 76.8f, &zanActor::height},
        {"stepHeight", 16.0f, 8.0f, 16.0f, &zanActor::stepHeight},
        {"wallRadius", 5.12f, 4.0f, 30.72f, &zanActor::wallRadius},
        {"mass", 10.24f, 2.0f, 10.24f, &zanActor::mass},
        {"friction", 0.5f, 0.25f, 0.5f, &zanActor::friction},
        {"airFriction", 1.0f, 0.75f, 1.0f, &zanActor::airFriction},
        {"waterFriction", 0.5f, 0.125f, 0.5f, &zanActor::waterFriction},
        {"gravity", 0.0f, 0.5f, 0.0f, &zanActor::gravity},
        {"bounceDamp", 0.0f, 0.5f, 0.0f, &zanActor::bounceDamp},
        {"animSpeed", 4.0f, 3.0f, 4.0f, &zanActor::animSpeed},
        {"sleepRange (squared)", 16777216.0f, 10000.0f, 16777216.0f, &zanActor::sleepRange},
        {"baseHeight (the height)", 10.24f, 30.0f, 76.8f, &zanActor::baseHeight},
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(c.bare, bare->*c.member) << c.field;
        EXPECT_FLOAT_EQ(c.keyed, keyed->*c.member) << c.field;
        EXPECT_FLOAT_EQ(c.plain, plain->*c.member) << c.field;
    }
    // A key that is present with the value 0 is kept as 0 and not taken for a missing one.
    EXPECT_EQ(0.0f, still->sleepRange);
    EXPECT_EQ(100, bare->health);
    EXPECT_EQ(250, keyed->health);
    EXPECT_EQ(4, keyed->impactType);
    EXPECT_EQ(2, keyed->modelVariation);
    EXPECT_EQ(nullptr, plain->definition);
    // The type asked for is remembered even though no definition was found for it.
    EXPECT_EQ(4242, plain->defType);
    // Without the script layer a scriptClass binds nothing and the spawn goes on.
    EXPECT_EQ(nullptr, keyed->scriptObject);
    for (zanActor *actor : {bare, keyed, still, plain}) {
        EXPECT_EQ(0, actor->gameTicks);
        // A w of 1 is that of the identity rotation, so the actors start unturned.
        EXPECT_FLOAT_EQ(1.0f, actor->qRotation.w);
    }
}

TEST_F(ActorSpawn, ClipKeysDecideEveryKeyedBitAndActorFlagKeysOnlyAdd) {
    // Bits 0 to 26 without bit 22, hence 27 - 1 = 26 bits.
    const uint32_t keyedClipBits = 0x07BFFFFFu; // the 26 bits with a clipFlag key
    struct Case {
        const char *what;
        int type;
        uint32_t flags, clipFlags;
        uint32_t expectedFlags, expectedClipFlags;
    };
    // The two kinds of key differ in what a missing or zero key does. For clip flags it clears the
    // bit: CF_CLIPEDGES goes through its 0, while CF_ACTORMOVE, which has no key, stays. For actor
    // flags a 0 changes nothing, so AF_HIDDEN survives "flags.hidden 0".
    const Case cases[] = {
        {"no keys: keyed bits cleared, others kept", 501, AF_HIDDEN, 0xFFFFFFFFu, AF_HIDDEN, ~keyedClipBits},
        {"keys set and clear; hidden 0 keeps AF_HIDDEN", 504, AF_HIDDEN | AF_SOLID,
         CF_CLIPEDGES | CF_ACTORMOVE, AF_HIDDEN | AF_SOLID | AF_NODRAW | AF_FLOATINWATERONDEATH,
         CF_DROPOFF | CF_ACTORMOVE},
        {"no definition: nothing read", 4242, AF_HIDDEN, 0xFFFFFFFFu, AF_HIDDEN, 0xFFFFFFFFu},
    };
    for (const Case &c : cases) {
        zanActor *actor = SpawnPreset(c.type, c.flags, c.clipFlags);
        EXPECT_EQ(c.expectedFlags, actor->flags) << c.what;
        EXPECT_EQ(c.expectedClipFlags, actor->clipFlags) << c.what;
    }
    // Ties the mask to the named flags: inverted and cut to the low 28 bits it is 0x08400000, bits
    // 22 and 27, which are the two clip flags no key reaches.
    EXPECT_EQ(CF_IGNORETARGET | CF_ACTORMOVE, ~keyedClipBits & 0x0FFFFFFFu);
}

TEST_F(ActorSpawn, APlacementRecordIsCopiedInAndOnlyAddsFlags) {
    struct Case {
        const char *what;
        int32_t spawnFlags1, spawnFlags2;
        uint32_t expectedFlags, expectedClipFlags;
    };
    // Each case starts with AF_HIDDEN already set and expects it back, which shows that the
    // record's flags are added to the actor's own and do not replace them. The last case sets bits
    // that stand for nothing, and they change nothing.
    const Case cases[] = {
        {"solid, sets things off", SF1_SOLID | SF1_TRIGGERSTUFF, 0,
         AF_HIDDEN | AF_SOLID | AF_TRIGGERSTUFF | AF_STAYINWATER, 0},
        {"snapped, shadow, stationary, avoids water",
         SF1_SNAPTOFLOOR | SF1_CASTSHADOW | SF1_STATIONARY | SF1_AVOIDWATER, 0,
         AF_HIDDEN | AF_SNAPTOFLOOR | AF_CASTSHADOW | AF_STATIONARY | AF_AVOIDWATER, 0},
        {"walks walls", SF1_WALKWALLS, 0, AF_HIDDEN, CF_WALKWALLS},
        {"no blood, removed on completion", 0, SF2_NOBLOOD | SF2_REMOVEONCOMPLETION,
         AF_HIDDEN | AF_NOBLOOD | AF_REMOVEONCOMPLETION, 0},
        {"unknown bits", 0x2 | 0x10, 0x1, AF_HIDDEN, 0},
    };
    for (const Case &c : cases) {
        // The actor is created but not spawned, so the flags seen below come from SetSpawnParams
        // alone.
        std::unique_ptr<zanActor, actorDelete_t> actor(
            static_cast<zanActor *>(zanObject::Create("zanActor")));
        actor->flags = AF_HIDDEN;
        // The braces zero the whole record, so no field other than the two flag words can add
        // anything.
        mapActor_t record{};
        record.spawnFlags1 = c.spawnFlags1;
        record.spawnFlags2 = c.spawnFlags2;
        actor->SetSpawnParams(&record);
        EXPECT_EQ(c.expectedFlags, actor->flags) << c.what;
        EXPECT_EQ(c.expectedClipFlags, actor->clipFlags) << c.what;
    }

    // Sizes, health, the parameters (6 and 7 from +139 and +138) with their signs, and the box
    // turned by the transpose of the yaw's rotation with each row scaled.
    std::unique_ptr<zanActor, actorDelete_t> actor(static_cast<zanActor *>(zanObject::Create("zanActor")));
    // The yaw has to be set before the record is copied, because SetSpawnParams turns the box by
    // the actor's current yaw.
    actor->yaw = zanMath::pi * 0.5f;
    mapActor_t record{};
    record.scale[0] = 2.0f;
    record.scale[1] = 1.0f;
    record.scale[2] = 1.0f;
    const float box[6] = {0.0f, 0.0f, 0.0f, 16.0f, 8.0f, 64.0f};
    for (int i = 0; i < 6; i++) {
        record.bounds[i] = box[i];
    }
    record.radius = 12.0f;
    record.wallRadius = 6.0f;
    record.height = 48.0f;
    record.stepHeight = 20.0f;
    // Health does double duty: it becomes the actor's health and is also what SpawnParams(2)
    // returns, which is why no separate second parameter is set here.
    record.health = -300;
    record.spawnFlags3 = -2;
    record.targetTID = -9;
    record.spawnParam1 = 200;
    record.spawnParam3 = 1234;
    record.spawnParam4 = 250;
    record.spawnParam5 = -5;
    record.spawnParam7 = 38;  // +138
    record.spawnParam6 = -39; // +139
    record.modelVariation = -1;
    actor->SetSpawnParams(&record);
    EXPECT_FLOAT_EQ(2.0f, actor->vScale.x);
    EXPECT_EQ(-1, actor->modelVariation);
    EXPECT_FLOAT_EQ(12.0f, actor->radius);
    EXPECT_FLOAT_EQ(6.0f, actor->wallRadius);
    EXPECT_FLOAT_EQ(48.0f, actor->height);
    // The base height follows the height copied from the record.
    EXPECT_FLOAT_EQ(48.0f, actor->baseHeight);
    EXPECT_FLOAT_EQ(20.0f, actor->stepHeight);
    EXPECT_EQ(-300, actor->health);
    EXPECT_EQ(-2, actor->spawnFlags3);
    // Index 0 is the target's tag and index 2 the health; the rest are the numbered parameters.
    // Values such as 200, 1234 and -300 do not fit a signed byte, so a field read too narrow would
    // show.
    const int16_t params[8] = {-9, 200, -300, 1234, 250, -5, -39, 38};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(params[i], actor->SpawnParams(i)) << i;
    }
    // An index outside 0 to 7 gives -1 and reads nothing. As a parameter can itself be negative,
    // -1 alone does not tell a caller that the index was wrong.
    for (int outside : {-1, 8, 1 << 30}) {
        EXPECT_EQ(-1, actor->SpawnParams(outside)) << outside;
    }
    // (x, y) goes to (-y, 2x).
    const float expectedMin[3] = {-8.0f, 0.0f, 0.0f};
    // The corner (16, 8, 64) goes to (-8, 32, 64) and the origin stays put. Turning swaps which
    // corner is lowest on x, so min and max have to be found again for each axis: x runs from -8
    // to 0 and y from 0 to 32.
    const float expectedMax[3] = {0.0f, 32.0f, 64.0f};
    for (int k = 0; k < 3; k++) {
        // The tolerance is needed because the cosine of a float pi / 2 is not exactly 0.
        EXPECT_NEAR(expectedMin[k], (&actor->bound.min.x)[k], 1e-4f) << k;
        EXPECT_NEAR(expectedMax[k], (&actor->bound.max.x)[k], 1e-4f) << k;
    }

    // The tag of the record, sign-extended; -1 without one. A null record changes nothing.
    EXPECT_EQ(-1, actor->TID());
    record.TID = -3;
    actor->mapActor = &record;
    EXPECT_EQ(-3, actor->TID());
    EXPECT_FALSE(actor->IsPersistentMarked()); // not a record of the world's
    // The record is declared after the actor and so goes out of scope first. The pointer is
    // cleared before that happens.
    actor->mapActor = nullptr;
    // With null the values copied earlier stay as they are, here the radius of 12.
    actor->SetSpawnParams(nullptr);
    EXPECT_FLOAT_EQ(12.0f, actor->radius);
}

TEST_F(ActorSpawn, AnInitialModelIsMadeOnlyForActorsTheMapDidNotPlace) {
    zanActor *loose = SpawnType(505);
    // The named model file does not exist, yet a render model object is still made, so its class
    // can be checked without any model data.
    ASSERT_NE(nullptr, loose->renderModel);
    EXPECT_STREQ("zanRenderModelMorph", loose->renderModel->ClassName());
    // The scale key has three different numbers, 2 3 4, so a y of 3 also shows that the components
    // were not mixed up.
    EXPECT_FLOAT_EQ(3.0f, loose->vScale.y);

    mapActor_t record{};
    zanActor *actor = static_cast<zanActor *>(zanObject::Create("zanActor"));
    actor->definition = Defs().defActors.GetEntry(505);
    // An attached map record is what marks an actor as placed by the map. It has to be there
    // before Spawn, which then skips both the initial model and the initial scale.
    actor->mapActor = &record;
    actor->Spawn();
    EXPECT_EQ(nullptr, actor->renderModel);
    EXPECT_FLOAT_EQ(1.0f, actor->vScale.y);
    // The actor lives on until TearDown while the record ends with this test, so the pointer must
    // not stay behind.
    actor->mapActor = nullptr;
}

TEST_F(ActorSpawn, ActorsNamingOneHeadTrackBlockShareItsRecordReadOnce) {
    zanActor *first = SpawnType(506);
    zanActor *second = SpawnType(507);
    ASSERT_NE(nullptr, first->head.headTrackInfo);
    // Comparing the addresses, not the contents, is what shows that both definitions use one
    // record.
    EXPECT_EQ(first->head.headTrackInfo, second->head.headTrackInfo);
    const headTrackInfo_s &info = *first->head.headTrackInfo;
    EXPECT_EQ("testHead", std::string(info.name.c_str()));
    // The key 5 is stored as 5 * 10.24 = 51.2, whereas an actor's own radius and height are stored
    // as written.
    EXPECT_FLOAT_EQ(51.2f, info.eyeHeight);
    EXPECT_FLOAT_EQ(zanMath::Deg2Rad(90.0f), info.turnOffset);
    EXPECT_FLOAT_EQ(zanMath::Deg2Rad(45.0f), info.maxTurn);
    EXPECT_FLOAT_EQ(zanMath::Deg2Rad(-30.0f), info.minLookUp);
    EXPECT_FLOAT_EQ(zanMath::Deg2Rad(4.0f), info.minLookSpeed);
    EXPECT_EQ(2, info.minHeadNode);
    EXPECT_EQ(4, info.maxHeadNode);
    EXPECT_FLOAT_EQ(1.5f, info.bigHeadScale);
    // One entry per listed block; a block that does not exist leaves its entry 0.
    ASSERT_EQ(3u, info.nodeFlags.Length());
    // nodeInfo_1 fills entry 0. Its "reverseConcat 0" adds no bit, so only the two axis flags are
    // left.
    EXPECT_EQ(HTF_TURNAXIS_Z | HTF_TILTAXIS_X, info.nodeFlags[0]);
    // The unknown block still takes up its place, so nodeInfo_3 stays at entry 2 and the nodes
    // after a bad name do not move down.
    EXPECT_EQ(0u, info.nodeFlags[1]);
    EXPECT_EQ(HTF_REVERSECONCAT | HTF_TURNFLIPDIR | HTF_TILTFLIPDIR | HTF_TILTAXIS_Y | HTF_TURNAXIS_X,
              info.nodeFlags[2]);

    // The file is not read again for that name: the record outlives the table.
    Defs().defHeadTrackInfo.Clear();
    // With the table now empty, this spawn can only get its record from the cache, and it has to
    // be the very same one.
    EXPECT_EQ(first->head.headTrackInfo, SpawnType(506)->head.headTrackInfo);
    EXPECT_EQ(nullptr, SpawnType(508)->head.headTrackInfo);

    // A name the cache could not keep whole would be read again for every actor: refused.
    zanDict definition;
    // The dictionary is declared before the actor that points at it, so it outlives that actor.
    definition.Add("headTrackDefinition", std::string(600, 'h').c_str());
    std::unique_ptr<zanActor, actorDelete_t> actor(static_cast<zanActor *>(zanObject::Create("zanActor")));
    actor->definition = &definition;
    // The capture has to be in place before the call, or the message would be missed.
    PrintCapture printed;
    // Called directly and not through Spawn, so the message and the null record come from this
    // step alone.
    actor->SetupHeadTrack();
    EXPECT_EQ(nullptr, actor->head.headTrackInfo);
    EXPECT_NE(std::string::npos, printed.Text().find("zanActor::SetupHeadTrack: the name hhhh"))
        << printed.Text();
}

// An actor that records the sounds it plays.
class stepper_t : public zanActor {
  public:
    // Overrides the real playback, so each request ends up as a name in a list that the test can
    // compare in order.
    void PlaySound(const zanStr &name) override { played.push_back(name.c_str()); }
    std::vector<std::string> played;
};

TEST_F(ActorSpawn, FootstepsFollowTheFloorsSurfaceKindWithKindZeroForTheRest) {
    stepper_t actor;
    actor.definition = Defs().defActors.GetEntry(509);
    // Called by hand because this actor is never spawned. It fills the sound slots from the
    // footstep block the definition names.
    actor.InitFootSteps();
    EXPECT_EQ("sounds/shaders/steps/paw_dirt.zsnd", std::string(actor.footStepSounds[0].c_str()));
    EXPECT_EQ("sounds/shaders/steps/paw_stone.zsnd", std::string(actor.footStepSounds[3].c_str()));
    // An empty slot is what the fallback depends on: a floor kind without a sound of its own uses
    // slot 0.
    EXPECT_TRUE(actor.footStepSounds[1].IsEmpty());

    zanLevelStrip strip(1);
    struct Case {
        int kind;
        const char *expected; // null: nothing plays
    };
    // Kinds 5 and 9 have no sound of their own and fall back to the dirt sound of kind 0. Kinds 10
    // and 255 play nothing at all, so the fallback holds only for kinds below 10.
    const Case cases[] = {
        {3, "sounds/shaders/steps/paw_stone.zsnd"},
        {0, "sounds/shaders/steps/paw_dirt.zsnd"},
        {5, "sounds/shaders/steps/paw_dirt.zsnd"},
        {9, "sounds/shaders/steps/paw_dirt.zsnd"},
        {10, nullptr},
        {255, nullptr},
    };
    for (const Case &c : cases) {
        strip.areas[0].footstepType = static_cast<uint8_t>(c.kind);
        actor.sector = &strip[0];
        // Emptied for each case, so the comparison covers only the step played for this floor.
        actor.played.clear();
        actor.PlayFootStepSound();
        const std::vector<std::string> expected =
            c.expected != nullptr ? std::vector<std::string>{c.expected} : std::vector<std::string>{};
        EXPECT_EQ(expected, actor.played) << c.kind;
    }
    // An actor that stands in no sector has no floor to ask and stays silent. The strip is also
    // destroyed before the actor, so the pointer is not left dangling.
    actor.sector = nullptr;
    actor.played.clear();
    actor.PlayFootStepSound();
    EXPECT_TRUE(actor.played.empty());
    // Without a definition's footsteps nothing plays, whatever the floor.
    stepper_t silent;
    silent.sector = &strip[0];
    // Kind 0 played a sound for the first actor, so silence here comes from the empty slots and
    // not from the floor.
    strip.areas[0].footstepType = 0;
    silent.PlayFootStepSound();
    EXPECT_TRUE(silent.played.empty());
}

TEST_F(ActorSpawn, ShallowWaterIsNoWaterForAnActor) {
    zanLevelStrip strip(1);
    std::unique_ptr<zanActor, actorDelete_t> actor(static_cast<zanActor *>(zanObject::Create("zanActor")));
    actor->height = 10.0f;
    actor->sector = &strip[0];
    // The surface at 100 is far above an actor only 10 high, so wherever the water counts at all
    // the answer is WLT_UNDER.
    strip.areas[0].waterHeight = 100.0f;
    struct Case {
        uint32_t areaFlags;
        int expected;
    };
    // The height stays the same in all four cases and only the flags change. Water needs AAF_WATER
    // without AAF_SHALLOWWATER; a water height with no flag is ignored.
    const Case cases[] = {
        {AAF_WATER, WLT_UNDER},
        {AAF_WATER | AAF_SHALLOWWATER, WLT_INVALID},
        {AAF_SHALLOWWATER, WLT_INVALID},
        {0, WLT_INVALID},
    };
    for (const Case &c : cases) {
        strip.areas[0].flags = c.areaFlags;
        EXPECT_EQ(c.expected, actor->GetWaterLevel()) << c.areaFlags;
    }
    // Without a sector there is no area to read, and the result is the same as for dry ground.
    actor->sector = nullptr;
    EXPECT_EQ(WLT_INVALID, actor->GetWaterLevel());
}

} // namespace
