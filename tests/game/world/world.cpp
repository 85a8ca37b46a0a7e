#include "game/world/worldLocal.h"

#include "core/commandLine.h"
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "game/base/hubProgress.h"

#include "support/looseBase.h"
#include "support/printCapture.h"
#include "support/testFolder.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

namespace {

using zanTest::ReadFile;

const std::string fixtures = ZAN_BUILD_DIR "/fixtures/maps/";

void Put32(std::string &bytes, size_t at, int32_t value) {
    memcpy(&bytes[at], &value, 4);
}

void PutFloat(std::string &bytes, size_t at, float value) {
    memcpy(&bytes[at], &value, 4);
}

void Put16(std::string &bytes, size_t at, int16_t value) {
    memcpy(&bytes[at], &value, 2);
}

// Replaces the terminator of the first copy of text in the image.
void Unterminate(std::string &bytes, const std::string &text) {
    const size_t at = bytes.find(text + '\0');
    ASSERT_NE(std::string::npos, at) << text;
    bytes[at + text.size()] = 'x';
}

// Maps are loose files of a base folder of the test's own, read in developer mode.
class WorldTest : public ::testing::Test {
  protected:
    void SetUp() override { zanTest::UseBaseFolder(base, true); }

    void TearDown() override {
        world.UnloadMap();
        zan::cPakFiles->Shutdown();
        zan::cvarDeveloper.Set("0");
    }

    // The generated fixture, under maps/ of the base folder.
    void Install(const std::string &name) { base.Write("maps/" + name, ReadFile(fixtures + name)); }

    bool Load(const std::string &name) { return world.LoadMap(("maps/" + name).c_str()); }

    int Index(const sector_t *s) const { return world.SectorIndex(s); }

    void ExpectNothingLoaded() {
        EXPECT_FALSE(world.bLoaded);
        EXPECT_EQ(0u, world.numSectors);
        EXPECT_EQ(nullptr, world.sectors);
        EXPECT_EQ(nullptr, world.mapActors);
        EXPECT_EQ(nullptr, world.visibilitySet);
        EXPECT_EQ(nullptr, world.sectorTree.Root());
    }

    zanTestFolder base;
    zanWorldLocal world;
};

// Reads a map image on its own, without the loader: archives (a block count, then the offsets
// of the blocks from the archive's start) and data sets (record size, count, then the records).
struct imageReader_t {
    const std::string &bytes;

    template <typename T> T Get(size_t at) const {
        T value{};
        if (at + sizeof(T) <= bytes.size()) {
            memcpy(&value, &bytes[at], sizeof(T));
        } else {
            ADD_FAILURE() << "reading past the image at " << at;
        }
        return value;
    }

    // Where block i of the archive at `archive` starts, after checking the archive's count.
    size_t Block(size_t archive, int count, int i) const {
        EXPECT_EQ(count, Get<int32_t>(archive)) << "blocks of the archive at " << archive;
        return archive + size_t(Get<int32_t>(archive + 4 + 4 * size_t(i)));
    }

    // The first record of the data set at `set`, after checking its record size and count.
    size_t Records(size_t set, int32_t size, int32_t count) const {
        EXPECT_EQ(size, Get<int32_t>(set)) << "record size of the data set at " << set;
        EXPECT_EQ(count, Get<int32_t>(set + 4)) << "record count of the data set at " << set;
        return set + 8;
    }
};

// The generated room, read field by field from its bytes: the reference every loader test builds on.
// The package's training room is this room with its walls, one architecture model in its cell.
class RoomImage : public WorldTest {
  protected:
    const std::string room = ReadFile(fixtures + "room.map");
    const imageReader_t image{room};
    const size_t geometry = image.Block(0, 7, 3);
};

TEST_F(RoomImage, IsTheTrainingRoomWithoutItsWallsInSevenBlocks) {
    ASSERT_EQ(656u, room.size());
    const std::string training = ReadFile(ZAN_BUILD_DIR "/content/staging/maps/room.map");
    EXPECT_GT(training.size(), room.size());
    EXPECT_NE(std::string::npos, training.find("models/level/room_0.bin"));
    const int32_t offsets[] = {7, 40, 48, 120, 128, 336, 408, 432, 656};
    for (size_t i = 0; i < 9; i++) {
        EXPECT_EQ(offsets[i], image.Get<int32_t>(4 * i)) << "header word " << i;
    }
}

TEST_F(RoomImage, HasFourCornersAtFloorZeroAndCeiling512) {
    const mapVertex_t vertices[] = {
        {0, 0, 0, 512}, {1024, 0, 0, 512}, {1024, 1024, 0, 512}, {0, 1024, 0, 512}};
    size_t at = image.Records(image.Block(geometry, 3, 0), 16, 4);
    for (const mapVertex_t &v : vertices) {
        EXPECT_EQ(v.x, image.Get<float>(at)) << "vertex at " << at;
        EXPECT_EQ(v.y, image.Get<float>(at + 4)) << "vertex at " << at;
        EXPECT_EQ(v.z, image.Get<float>(at + 8)) << "vertex at " << at;
        EXPECT_EQ(v.ceilingZ, image.Get<float>(at + 12)) << "vertex at " << at;
        at += 16;
    }
}

TEST_F(RoomImage, HasOneAreaWithItsFogMusicAndMeshMask) {
    const size_t area = image.Records(image.Block(geometry, 3, 1), 62, 1);
    EXPECT_EQ(0u, image.Get<uint32_t>(area)) << "area flags";
    EXPECT_EQ(4096.0f, image.Get<float>(area + 12)) << "fog far";
    EXPECT_EQ(255, image.Get<uint8_t>(area + 60)) << "music";
    EXPECT_EQ(0xFF, image.Get<uint8_t>(area + 61)) << "static-mesh draw mask";
}

TEST_F(RoomImage, HasTwoSectorsNeighbouringAcrossTheDiagonal) {
    // Area, flags, corners, neighbours across edges 0, 1 and 2: the diagonal is sector 0's edge
    // 0 and sector 1's edge 1.
    const int16_t sectors[2][8] = {{0, 0, 0, 1, 2, 1, -1, -1}, {0, 0, 0, 2, 3, -1, 0, -1}};
    size_t at = image.Records(image.Block(geometry, 3, 2), 16, 2);
    for (const auto &sector : sectors) {
        for (size_t k = 0; k < 8; k++) {
            EXPECT_EQ(sector[k], image.Get<int16_t>(at + 2 * k)) << "sector at " << at << ", word " << k;
        }
        at += 16;
    }
}

TEST_F(RoomImage, HasOneEmptyGridCellOverTheRoom) {
    const size_t grid = image.Block(0, 7, 4);
    const size_t size = image.Records(image.Block(grid, 3, 0), 4, 1);
    EXPECT_EQ(1, image.Get<int16_t>(size)) << "columns";
    EXPECT_EQ(1, image.Get<int16_t>(size + 2)) << "rows";
    const size_t cellMin = image.Records(image.Block(grid, 3, 1), 8, 1);
    const size_t cellMax = image.Records(image.Block(grid, 3, 2), 8, 1);
    EXPECT_EQ(0.0f, image.Get<float>(cellMin));
    EXPECT_EQ(0.0f, image.Get<float>(cellMin + 4));
    EXPECT_EQ(1024.0f, image.Get<float>(cellMax));
    EXPECT_EQ(1024.0f, image.Get<float>(cellMax + 4));
    const size_t cell = image.Block(image.Block(0, 7, 5), 1, 0);
    EXPECT_EQ(0, image.Get<int32_t>(cell)) << "the cell's archive is empty";
    EXPECT_EQ(8, image.Get<int32_t>(cell + 4));
}

TEST_F(RoomImage, HasOnePlayerStartAndNoModelLists) {
    // The placement: a player start at (512, 300, 0) in sector 0 with scale 1, zero elsewhere
    // but for its radius, wall radius, height and step height.
    const size_t actors = image.Block(0, 7, 6);
    const size_t actor = image.Records(image.Block(actors, 3, 0), 140, 1);
    std::string expected(140, '\0');
    const float origin[] = {512.0f, 300.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    memcpy(&expected[4], origin, sizeof(origin));
    for (size_t k = 0; k < 4; k++) {
        const float extent = image.Get<float>(actor + 84 + 4 * k);
        EXPECT_TRUE(extent > 0.0f && extent <= 64.0f) << "extent " << k << " is " << extent;
        memcpy(&expected[84 + 4 * k], &extent, 4);
    }
    for (size_t k = 0; k < 140; k++) {
        EXPECT_EQ(uint8_t(expected[k]), image.Get<uint8_t>(actor + k)) << "actor byte " << k;
    }
    for (int list = 1; list <= 2; list++) {
        image.Records(image.Block(image.Block(actors, 3, list), 1, 0), 0, 0); // no model, no skin
    }
}

TEST_F(WorldTest, ThePackageHoldsTheRoomAndTheDemoMap) {
    zan::cvarDeveloper.Set("0");
    zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
    EXPECT_TRUE(world.LoadMap("maps/room.map"));
    world.UnloadMap();
    EXPECT_TRUE(world.LoadMap("maps/demo.map"));
    EXPECT_EQ("materials/sky/clouds", std::string(world.mapText.c_str()));
}

TEST_F(WorldTest, TheRoomLoadsItsGeometryAndKeepsThePlacement) {
    Install("room.map");
    ASSERT_TRUE(Load("room.map"));
    EXPECT_TRUE(world.bLoaded);
    EXPECT_EQ(4u, world.numVertices);
    EXPECT_EQ(1u, world.numAreas);
    EXPECT_EQ(2u, world.numSectors);
    EXPECT_EQ(1u, world.numGridCells);
    EXPECT_EQ(1u, world.numMapActors);
    EXPECT_EQ(0, world.numStaticMeshes);
    EXPECT_EQ(nullptr, world.visibilitySet);
    EXPECT_FLOAT_EQ(0.801784f, world.sunDirection.z);
    EXPECT_FLOAT_EQ(1.0f, world.sunDirection.w);
    EXPECT_FLOAT_EQ(0.3f, world.sunAmbientColor.x);
    EXPECT_FLOAT_EQ(4096.0f, world.areas[0].fogFar);
    EXPECT_EQ(255, world.areas[0].musicIndex);

    // Neighbour k lies across edge k: edge 0 runs c0 -> c2, edge 1 c1 -> c0.
    const sector_t &s0 = world.sectors[0];
    const sector_t &s1 = world.sectors[1];
    EXPECT_EQ(1, s0.neighborIndex[0]);
    EXPECT_EQ(-1, s0.neighborIndex[1]);
    EXPECT_EQ(&s1, s0.neighbor[0]);
    EXPECT_EQ(0, s1.neighborIndex[1]);
    EXPECT_EQ(nullptr, s1.neighbor[0]);
    EXPECT_FLOAT_EQ(1024.0f, s0.edge[0].b.x);
    EXPECT_FLOAT_EQ(1024.0f, s0.edge[0].b.y);
    EXPECT_FLOAT_EQ(1024.0f, s0.edge[1].a.x);
    EXPECT_FLOAT_EQ(0.0f, s0.edge[1].b.x);
    EXPECT_FLOAT_EQ(1.0f, s0.floorPlane.c);
    EXPECT_FLOAT_EQ(0.0f, s0.floorPlane.d);
    // The ceiling's normal points down into the room; its height rule is unchanged.
    EXPECT_FLOAT_EQ(-1.0f, s0.ceilingPlane.c);
    EXPECT_FLOAT_EQ(-512.0f, s0.ceilingPlane.d);
    EXPECT_GT(s0.ceilingPlane.Distance(zanVec3(400, 100, 100)), 0.0f);
    // Wall planes face into the triangle.
    for (const zanPlane &wall : s0.wallPlane) {
        EXPECT_GT(wall.Distance(zanVec3(400.0f, 100.0f, 0.0f)), 0.0f);
        EXPECT_FLOAT_EQ(0.0f, wall.c);
    }
    EXPECT_EQ(0, s0.automapGroup);

    const mapActor_t &start = world.mapActors[0];
    EXPECT_EQ(0, start.type);
    EXPECT_FLOAT_EQ(512.0f, start.origin[0]);
    EXPECT_FLOAT_EQ(300.0f, start.origin[1]);
    EXPECT_EQ(0, start.sector);
    EXPECT_FLOAT_EQ(16.0f, start.radius);
}

// The area's fog blend time and mesh mask come out of the record's bytes as they stand there.
TEST_F(WorldTest, TheAreaRecordGivesItsFogBlendTimeAndMeshMask) {
    std::string room = ReadFile(fixtures + "room.map");
    const imageReader_t image{room};
    const size_t area = image.Records(image.Block(image.Block(0, 7, 3), 3, 1), 62, 1);
    const float blend = 2.5f;
    memcpy(&room[area + 40], &blend, sizeof(blend));
    room[area + 61] = 0x0F;
    base.Write("maps/room.map", room);
    ASSERT_TRUE(Load("room.map"));
    EXPECT_FLOAT_EQ(blend, world.areas[0].fogTransitionTime);
    EXPECT_EQ(0x0F, world.areas[0].meshMask);
}

TEST_F(WorldTest, EveryGeneratedPlacementStandsInItsSectorWithABody) {
    for (const char *name : {"room.map", "bridge.map", "sectors18.map", "novis.map"}) {
        Install(name);
        ASSERT_TRUE(Load(name)) << name;
        for (uint32_t i = 0; i < world.numMapActors; i++) {
            const mapActor_t &a = world.mapActors[i];
            if (a.sector >= 0) {
                EXPECT_TRUE(world.sectors[a.sector].Contains(a.origin[0], a.origin[1]))
                    << name << ": placement " << i << " is outside sector " << a.sector;
            }
            EXPECT_TRUE(a.radius > 0.0f && a.wallRadius > 0.0f && a.height > 0.0f && a.stepHeight > 0.0f)
                << name << ": placement " << i;
        }
        world.UnloadMap();
    }
}

struct brokenCase_t {
    const char *name;
    const char *source; // the fixture patched
    std::function<void(std::string &)> patch;
    const char *warning;
};

TEST_F(WorldTest, EveryBrokenMapIsRefusedWithItsWarningAndLeavesNothingLoaded) {
    // Offsets in the room: the geometry block starts at 128 (vertices 152, areas 224, sectors
    // 296), the grid at 336 (size 360, minimums 376, maximums 392), the actors at 432.
    const brokenCase_t cases[] = {
        {"six blocks", "room.map", [](std::string &b) { Put32(b, 0, 6); }, "maps/case.map is not a map file"},
        {"not an archive", "room.map", [](std::string &b) { Put32(b, 4, 4); },
         "maps/case.map is not a map file"},
        {"map text", "novis.map", [](std::string &b) { Unterminate(b, "materials/sky/clouds"); },
         "maps/case.map is not a map file"},
        {"no vertices", "room.map", [](std::string &b) { Put32(b, 156, 0); },
         "maps/case.map: invalid vertices"},
        {"short vertex", "room.map", [](std::string &b) { Put32(b, 152, 12); },
         "maps/case.map: invalid vertices"},
        {"vertices past the block", "room.map", [](std::string &b) { Put32(b, 156, 0x10000001); },
         "maps/case.map: invalid vertices"},
        {"no areas", "room.map", [](std::string &b) { Put32(b, 228, 0); }, "maps/case.map: invalid areas"},
        {"short area", "room.map", [](std::string &b) { Put32(b, 224, 60); }, "maps/case.map: invalid areas"},
        {"short sector", "room.map", [](std::string &b) { Put32(b, 296, 14); },
         "maps/case.map: invalid sectors"},
        {"area index", "room.map", [](std::string &b) { Put16(b, 304, 1); },
         "maps/case.map: invalid sectors"},
        {"vertex index", "room.map", [](std::string &b) { Put16(b, 308 + 2, 4); },
         "maps/case.map: invalid sectors"},
        {"negative vertex", "room.map", [](std::string &b) { Put16(b, 308, -1); },
         "maps/case.map: invalid sectors"},
        {"neighbour index", "room.map", [](std::string &b) { Put16(b, 314, 2); },
         "maps/case.map: invalid sectors"},
        {"no columns", "room.map", [](std::string &b) { Put16(b, 368, 0); },
         "maps/case.map: invalid grid bounds"},
        {"no rows", "room.map", [](std::string &b) { Put16(b, 370, -3); },
         "maps/case.map: invalid grid bounds"},
        {"cell counts differ", "room.map", [](std::string &b) { Put32(b, 396, 0); },
         "maps/case.map: invalid grid bounds"},
        {"NaN vertex", "room.map", [](std::string &b) { PutFloat(b, 160, std::nanf("")); },
         "maps/case.map: invalid vertices"},
        {"vertex past the range", "room.map", [](std::string &b) { PutFloat(b, 164 + 16, 1.0e30f); },
         "maps/case.map: invalid vertices"},
        {"infinite ceiling", "room.map", [](std::string &b) { PutFloat(b, 172, -HUGE_VALF); },
         "maps/case.map: invalid vertices"},
        {"NaN fog distance", "room.map", [](std::string &b) { PutFloat(b, 232 + 12, std::nanf("")); },
         "maps/case.map: invalid areas"},
        {"NaN grid minimum", "room.map", [](std::string &b) { PutFloat(b, 384, std::nanf("")); },
         "maps/case.map: invalid grid bounds"},
        {"infinite grid maximum", "room.map", [](std::string &b) { PutFloat(b, 400 + 4, HUGE_VALF); },
         "maps/case.map: invalid grid bounds"},
        {"a cell short", "cellshort.map", [](std::string &) {}, "maps/case.map: invalid static meshes"},
        {"mesh model name", "novis.map", [](std::string &b) { Unterminate(b, "models/crate.bin"); },
         "maps/case.map: invalid static meshes"},
        {"no actors", "noactors.map", [](std::string &) {}, "maps/case.map: invalid actors"},
        {"actor model name", "novis.map", [](std::string &b) { Unterminate(b, "models/creature.bin"); },
         "maps/case.map: invalid actors"},
    };
    for (const brokenCase_t &c : cases) {
        std::string bytes = ReadFile(fixtures + c.source);
        c.patch(bytes);
        base.Write("maps/case.map", bytes);
        PrintCapture printed;
        EXPECT_FALSE(Load("case.map")) << c.name;
        EXPECT_NE(std::string::npos,
                  printed.Text().find(std::string("zanWorld::LoadMap - ") + c.warning + "\n"))
            << c.name << ": " << printed.Text();
        ExpectNothingLoaded();
    }

    PrintCapture printed;
    EXPECT_FALSE(Load("none.map"));
    EXPECT_EQ("zanWorld::LoadMap - maps/none.map not found\n", printed.Text());
    ExpectNothingLoaded();
}

// A map larger than any level is refused before it is read, with the file named: a package
// entry of zeros compresses to nearly nothing but would cost its whole size.
TEST_F(WorldTest, AMapLargerThanTheLoaderTakesIsRefusedUnread) {
    const uint64_t largest = static_cast<uint64_t>(64) << 20;
    base.Write("maps/huge.map", "");
    std::filesystem::resize_file(base / "maps/huge.map", largest + 1);
    PrintCapture printed;
    EXPECT_FALSE(Load("huge.map"));
    EXPECT_NE(std::string::npos, printed.Text().find("maps/huge.map is " + std::to_string(largest + 1) +
                                                     " bytes long, more than the " + std::to_string(largest) +
                                                     " it may have; not read\n"))
        << printed.Text();
    EXPECT_NE(std::string::npos, printed.Text().find("zanWorld::LoadMap - maps/huge.map not loaded\n"))
        << printed.Text();
    ExpectNothingLoaded();
}

// The map load sizes the map's persistent masks for its sectors and actors, so that placed
// actors can be marked used up from the first visit; a mask from a save keeps its bytes and its
// sectors show as mapped.
TEST_F(WorldTest, TheMapLoadSizesThePersistentMasksAndShowsSeenSectorsMapped) {
    Install("room.map");
    mapPersistData_t fresh;
    ASSERT_TRUE(world.LoadMap("maps/room.map", &fresh));
    EXPECT_EQ(8u, fresh.mappedSectors.GetSize()); // two sectors: one 64-bit word
    EXPECT_EQ(8u, fresh.actors.GetSize());
    EXPECT_EQ(0, world.sectors[1].flags & AAF_MAPPED);
    zanHubProgress progress;
    progress.currentPersistData = &fresh;
    progress.MarkMapActor(0, false);
    EXPECT_TRUE(progress.ActorMarked(0));
    // Indices outside the mask (from a record list longer than an old save's mask) do nothing.
    for (int outside : {-1, 64, 1 << 20}) {
        progress.MarkMapActor(outside, false);
        EXPECT_FALSE(progress.ActorMarked(outside)) << outside;
    }
    world.UnloadMap();

    mapPersistData_t saved;
    saved.mappedSectors.Allocate(16);
    saved.mappedSectors.Set(1);
    ASSERT_TRUE(world.LoadMap("maps/room.map", &saved));
    EXPECT_EQ(16u, saved.mappedSectors.GetSize());
    EXPECT_EQ(0, world.sectors[0].flags & AAF_MAPPED);
    EXPECT_NE(0, world.sectors[1].flags & AAF_MAPPED);
    world.UnloadMap();
}

TEST_F(WorldTest, UnloadIsSafeTwiceAndAfterALateFailure) {
    Install("room.map");
    Install("noactors.map");
    EXPECT_FALSE(Load("noactors.map"));
    world.UnloadMap();
    world.UnloadMap();
    ExpectNothingLoaded();
    ASSERT_TRUE(Load("room.map"));
    world.UnloadMap();
    world.UnloadMap();
    ExpectNothingLoaded();
    ASSERT_TRUE(Load("room.map"));
    EXPECT_EQ(2u, world.numSectors);
}

TEST_F(WorldTest, AnActorSectorOutsideTheMapIsNone) {
    std::string bytes = ReadFile(fixtures + "room.map");
    Put32(bytes, 464 + 32, 2);
    base.Write("maps/case.map", bytes);
    ASSERT_TRUE(Load("case.map"));
    EXPECT_EQ(-1, world.mapActors[0].sector);
}

TEST_F(WorldTest, BridgesLinkOverTheFloorButNeverAcrossASharedCorner) {
    Install("bridge.map");
    PrintCapture printed;
    ASSERT_TRUE(Load("bridge.map"));
    int links = 0;
    for (uint32_t i = 0; i < world.numSectors; i++) {
        const sector_t &s = world.sectors[i];
        for (unsigned k = 0; k < s.bridges.Length(); k++) {
            const sector_t *t = s.bridges[k];
            EXPECT_EQ(1, t->area - world.areas) << "only the one-sided bridge is linked";
            for (const mapVertex_t *a : s.vertex) {
                for (const mapVertex_t *b : t->vertex) {
                    EXPECT_NE(a, b) << "sector " << i << " shares a corner with bridge " << Index(t);
                }
            }
            links++;
        }
    }
    EXPECT_GT(links, 0);
    // The floor square under the bridge's middle, (256, 256), holds both bridge triangles.
    const sector_t *under = world.FindNextClosestSector(nullptr, zanVec3(250.0f, 240.0f, 1.0f));
    ASSERT_NE(nullptr, under);
    EXPECT_EQ(2u, under->bridges.Length());
    EXPECT_NE(std::string::npos, printed.Text().find("zanWorld::LinkSectorBridges: " + std::to_string(links) +
                                                     " bridges linked\n"));
}

TEST_F(WorldTest, FindNextClosestSectorTakesTheNearestFloorBelowThePoint) {
    Install("bridge.map");
    ASSERT_TRUE(Load("bridge.map"));
    const sector_t *bridgeSector = &world.sectors[32];
    ASSERT_EQ(1, bridgeSector->area - world.areas);
    struct findCase_t {
        zanVec3 p;
        int area; // -1: no sector
    };
    const findCase_t cases[] = {
        {zanVec3(300, 200, 32), 0},       // between the floors: the lower one
        {zanVec3(300, 200, 63.9995f), 1}, // just below the upper floor
        {zanVec3(300, 200, 100), 1},      // above both: the nearer
        {zanVec3(100, 100, 100), 0},      // beside the bridge
        {zanVec3(300, 200, -1), -1},      // under the floor
        {zanVec3(600, 100, 10), -1},      // outside the level
    };
    for (const findCase_t &c : cases) {
        const sector_t *s = world.FindNextClosestSector(nullptr, c.p);
        if (c.area < 0) {
            EXPECT_EQ(nullptr, s) << c.p.z;
        } else {
            ASSERT_NE(nullptr, s) << c.p.x << " " << c.p.z;
            EXPECT_EQ(c.area, s->area - world.areas) << c.p.x << " " << c.p.z;
            EXPECT_TRUE(s->Contains(c.p.x, c.p.y));
        }
    }
    // Never the excluded sector: from the bridge, the floor under it.
    const zanVec3 above(300, 200, 100);
    const sector_t *onBridge = world.FindNextClosestSector(nullptr, above);
    const sector_t *other = world.FindNextClosestSector(const_cast<sector_t *>(onBridge), above);
    ASSERT_NE(nullptr, other);
    EXPECT_NE(onBridge, other);
    EXPECT_EQ(0, other->area - world.areas);
}

TEST_F(WorldTest, GridCellsClampAtAndBeyondTheEdges) {
    Install("novis.map");
    ASSERT_TRUE(Load("novis.map"));
    ASSERT_EQ(4, world.gridColumns);
    ASSERT_EQ(16u, world.numGridCells);
    struct cellCase_t {
        int column, row, index;
    };
    const cellCase_t cases[] = {{0, 0, 0}, {3, 3, 15}, {2, 1, 6}, {-5, 99999, 12}, {99, -1, 3}};
    for (const cellCase_t &c : cases) {
        EXPECT_EQ(&world.gridCells[c.index], world.GetGridCellFromCoordinates(c.column, c.row))
            << c.column << "," << c.row;
    }
    // The meshes' box runs from 64 to 1912: cells of (int)(1848 / 4) = 462 units from x 64 - 4.
    struct originCase_t {
        float x, y;
        int column, row;
    };
    const originCase_t origins[] = {
        {0, 0, 0, 0}, {521, 60, 0, 0}, {522, 60, 1, 0}, {1500, 1500, 3, 3}, {-1e12f, 1e12f, 0, 3}};
    for (const originCase_t &c : origins) {
        int column = -1;
        int row = -1;
        world.GetCellPosFromOrigin(zanVec3(c.x, c.y, 0), column, row);
        EXPECT_EQ(c.column, column) << c.x;
        EXPECT_EQ(c.row, row) << c.y;
    }
    // A grid box changed after those calls divides by the new box: cells of 924 units from x 64.
    world.gridSize.x *= 2.0f;
    for (const originCase_t &c : {originCase_t{522, 60, 0, 0}, originCase_t{990, 60, 1, 0}}) {
        int column = -1;
        int row = -1;
        world.GetCellPosFromOrigin(zanVec3(c.x, c.y, 0), column, row);
        EXPECT_EQ(c.column, column) << c.x;
        EXPECT_EQ(c.row, row) << c.x;
    }
}

TEST_F(WorldTest, AMapWithoutMeshesTakesItsGridBoxFromTheCells) {
    Install("room.map");
    ASSERT_TRUE(Load("room.map"));
    EXPECT_FLOAT_EQ(0.0f, world.gridMin.x);
    EXPECT_FLOAT_EQ(1024.0f, world.gridMax.y);
    EXPECT_FLOAT_EQ(1.0f / 1024.0f, world.gridInvSize.x);
    for (float x : {-100000.0f, 0.0f, 300.0f, 1e20f}) {
        int column = -1;
        int row = -1;
        world.GetCellPosFromOrigin(zanVec3(x, x, 0), column, row);
        EXPECT_EQ(0, column) << x;
        EXPECT_EQ(0, row) << x;
        EXPECT_EQ(&world.gridCells[0], world.GetGridCellFromOrigin(zanVec3(x, x, 0)));
    }
}

// A cell's box holds its meshes across as well as in height, so that a mesh reaching past the
// cell's plan is not culled with it; a corrupt mesh's NaN refuses the map.
TEST_F(WorldTest, ACellsBoxGrowsToItsMeshesAndAMeshsNaNRefusesTheMap) {
    Install("novis.map");
    ASSERT_TRUE(Load("novis.map"));
    uint32_t ci = 0;
    while (ci < world.numGridCells && world.gridCells[ci].numMeshes == 0) {
        ci++;
    }
    ASSERT_LT(ci, world.numGridCells);
    const staticMesh_t &mesh = world.gridCells[ci].meshes[0];
    const zanVec3 origin = mesh.origin;
    const float maxX = mesh.bounds.max.x - origin.x;
    const zanBound grown = world.gridCells[ci].bounds;
    world.UnloadMap();

    // The mesh's record starts with its origin; its box (relative to it) follows at 40.
    std::string bytes = ReadFile(fixtures + "novis.map");
    const size_t at = bytes.find(std::string(reinterpret_cast<const char *>(&origin.x), 12));
    ASSERT_NE(std::string::npos, at);
    float stored = 0.0f;
    memcpy(&stored, &bytes[at + 52], 4);
    ASSERT_FLOAT_EQ(maxX, stored) << "the mesh's record was not found";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float farX = grown.max.x - origin.x + 5000.0f;
    memcpy(&bytes[at + 52], &farX, 4); // max x
    base.Write("maps/case.map", bytes);
    ASSERT_TRUE(Load("case.map"));
    EXPECT_FLOAT_EQ(grown.max.x + 5000.0f, world.gridCells[ci].bounds.max.x);
    world.UnloadMap();

    for (const size_t field : {size_t(0), size_t(24), size_t(40)}) { // origin x, rotation x, min x
        std::string broken = bytes;
        memcpy(&broken[at + field], &nan, 4);
        base.Write("maps/case.map", broken);
        PrintCapture printed;
        EXPECT_FALSE(Load("case.map")) << field;
        EXPECT_NE(std::string::npos,
                  printed.Text().find("zanWorld::LoadMap - maps/case.map: invalid static meshes\n"))
            << printed.Text();
        ExpectNothingLoaded();
    }
}

TEST_F(WorldTest, NumberedAreasAndAutomapGroups) {
    Install("novis.map");
    Install("bridge.map");
    Install("sectors18.map");
    ASSERT_TRUE(Load("novis.map"));
    // Areas 3 and 14 carry 0x800, area 3 with the stored arg 5 value 9; the pool (area 1) is no
    // secret.
    EXPECT_EQ(0, world.GetAreaArg(0, 5));
    EXPECT_EQ(0, world.GetAreaArg(1, 5));
    EXPECT_EQ(0, world.GetAreaArg(3, 5));
    EXPECT_EQ(1, world.GetAreaArg(14, 5));
    EXPECT_EQ(0, world.GetAreaArg(3, 6));
    EXPECT_EQ(0, world.GetAreaArg(-1, 0));
    world.ChangeAreaArg(3, 2, 44);
    world.ChangeAreaArg(99, 2, 44);
    EXPECT_EQ(44, world.GetAreaArg(3, 2));
    world.UnloadMap();

    ASSERT_TRUE(Load("bridge.map"));
    EXPECT_EQ(0, world.sectors[0].automapGroup);
    EXPECT_EQ(1, world.sectors[33].automapGroup);
    world.UnloadMap();
    ASSERT_TRUE(Load("sectors18.map"));
    EXPECT_EQ(100, world.sectors[0].automapGroup);
    EXPECT_EQ(133, world.sectors[33].automapGroup);
}

TEST_F(WorldTest, TheVisibilitySetIsKeptOnlyWhenItCoversEverySectorAndMesh) {
    Install("novis.map");
    Install("visshort.map");
    ASSERT_TRUE(Load("novis.map"));
    EXPECT_EQ(nullptr, world.visibilitySet);
    staticMesh_t *mesh = &world.gridCells[0].meshes[0];
    EXPECT_TRUE(world.CheckMeshVisibility(&world.sectors[0], mesh));
    world.UnloadMap();
    ASSERT_TRUE(Load("visshort.map"));
    EXPECT_EQ(nullptr, world.visibilitySet);
    world.UnloadMap();

    base.Write("maps/demo.map", ReadFile(ZAN_BUILD_DIR "/content/staging/maps/demo.map"));
    ASSERT_TRUE(Load("demo.map"));
    ASSERT_NE(nullptr, world.visibilitySet);
    // 12 props and one mesh of architecture per cell.
    EXPECT_EQ(28, world.numStaticMeshes);
    EXPECT_EQ(4, world.visibilitySet->GetChunkSize());
    EXPECT_EQ(int(world.numSectors), world.visibilitySet->GetChunkCount());
    // The generator hides prop k from sector s when s + k is a multiple of 3; the architecture
    // is seen from everywhere.
    int prop = 0;
    for (uint32_t c = 0; c < world.numGridCells; c++) {
        for (uint32_t m = 0; m < world.gridCells[c].numMeshes; m++) {
            staticMesh_t *sm = &world.gridCells[c].meshes[m];
            const bool architecture = strncmp(sm->modelName, "models/level/", 13) == 0;
            for (int s : {0, 1, 2, 100}) {
                EXPECT_EQ(architecture || (s + prop) % 3 != 0,
                          world.CheckMeshVisibility(&world.sectors[s], sm))
                    << sm->modelName;
            }
            EXPECT_TRUE(world.CheckMeshVisibility(nullptr, sm));
            prop += architecture ? 0 : 1;
        }
    }
    EXPECT_EQ(12, prop);
}

TEST_F(WorldTest, FloodsCoverTheConnectedSectorsOnce) {
    base.Write("maps/demo.map", ReadFile(ZAN_BUILD_DIR "/content/staging/maps/demo.map"));
    ASSERT_TRUE(Load("demo.map"));
    auto countWith = [&](unsigned bits) {
        int n = 0;
        for (uint32_t i = 0; i < world.numSectors; i++) {
            n += (unsigned(uint16_t(world.sectors[i].flags)) & bits) ? 1 : 0;
        }
        return n;
    };
    // The pool's 6 x 6 squares (its deep end among them), the two of its wet rim and, apart from
    // them, the anti-gravity volume's three.
    const int water = countWith(AAF_WATER);
    ASSERT_EQ(76 + 6, water);
    const zanVec3 inPool(1400.0f, 1400.0f, 1.0f);
    world.FloodFillAreaFlags(inPool, AAF_WATER, false);
    EXPECT_EQ(6, countWith(AAF_WATER)) << "the volume is not connected to the pool";
    EXPECT_EQ(0u, world.GetAreaFlags(1) & AAF_WATER);
    // A flood from a sector without the bits does nothing.
    world.FloodFillAreaFlags(inPool, AAF_WATER, true);
    EXPECT_EQ(6, countWith(AAF_WATER));

    sector_t *hall = world.FindNextClosestSector(nullptr, zanVec3(100, 100, 1));
    ASSERT_NE(nullptr, hall);
    world.FloodMatchingAreaFlags(hall, AAF_HIDDEN, true);
    const int hidden = countWith(AAF_HIDDEN);
    EXPECT_GT(hidden, 300);
    for (uint32_t i = 0; i < world.numSectors; i++) {
        if (world.sectors[i].flags & AAF_HIDDEN) {
            EXPECT_EQ(hall->area, world.sectors[i].area);
        }
    }
    world.FloodMatchingAreaFlags(Index(hall), AAF_HIDDEN, false);
    EXPECT_EQ(0, countWith(AAF_HIDDEN));
    world.FloodMatchingAreaFlags(-1, AAF_HIDDEN, true);
    world.FloodFillAreaFlags(int(world.numSectors), AAF_HIDDEN, true);
    EXPECT_EQ(0, countWith(AAF_HIDDEN));
}

// Neighbour k shares both corners of edge k, and edge k's line runs between them: the loader,
// the wall planes and the automap take the corners from one table.
TEST_F(WorldTest, EachNeighbourLiesAcrossTheEdgeOfTheSameIndex) {
    base.Write("maps/demo.map", ReadFile(ZAN_BUILD_DIR "/content/staging/maps/demo.map"));
    ASSERT_TRUE(Load("demo.map"));
    int shared = 0;
    for (uint32_t i = 0; i < world.numSectors; i++) {
        const sector_t &s = world.sectors[i];
        for (int k = 0; k < 3; k++) {
            EXPECT_FLOAT_EQ(s.EdgeFrom(k)->x, s.edge[k].a.x);
            EXPECT_FLOAT_EQ(s.EdgeTo(k)->y, s.edge[k].b.y);
            const sector_t *n = s.neighbor[k];
            if (n == nullptr) {
                continue;
            }
            for (const mapVertex_t *corner : {s.EdgeFrom(k), s.EdgeTo(k)}) {
                bool found = false;
                for (const mapVertex_t *c : n->vertex) {
                    found = found || (c->x == corner->x && c->y == corner->y);
                }
                EXPECT_TRUE(found) << "sector " << i << " edge " << k;
            }
            shared++;
        }
    }
    EXPECT_GT(shared, 300);
}

// The floods keep their own visited set: the sector mask the caller marked stays as it was.
TEST_F(WorldTest, FloodsAndMovingFloorsLeaveTheSectorMaskAlone) {
    base.Write("maps/demo.map", ReadFile(ZAN_BUILD_DIR "/content/staging/maps/demo.map"));
    ASSERT_TRUE(Load("demo.map"));
    sector_t *pool = world.FindNextClosestSector(nullptr, zanVec3(1400.0f, 1400.0f, 1.0f));
    sector_t *hall = world.FindNextClosestSector(nullptr, zanVec3(100.0f, 100.0f, 1.0f));
    ASSERT_NE(nullptr, pool);
    ASSERT_NE(nullptr, hall);
    world.MarkSectorInPVS(hall);
    world.FloodMatchingAreaFlags(pool, AAF_HIDDEN, true);
    world.ChangeSectorHeight(pool, -16.0f);
    world.FloodFillAreaFlags(pool, AAF_WATER, false);
    EXPECT_TRUE(world.SectorInPVS(hall));
    EXPECT_FALSE(world.SectorInPVS(pool));
    // The same flood run again covers the same sectors.
    world.FloodMatchingAreaFlags(pool, AAF_HIDDEN, false);
    for (uint32_t i = 0; i < world.numSectors; i++) {
        EXPECT_EQ(0, world.sectors[i].flags & AAF_HIDDEN) << i;
    }
}

TEST_F(WorldTest, ChangeSectorHeightMovesTheAreaFloor) {
    base.Write("maps/demo.map", ReadFile(ZAN_BUILD_DIR "/content/staging/maps/demo.map"));
    ASSERT_TRUE(Load("demo.map"));
    sector_t *pool = world.FindNextClosestSector(nullptr, zanVec3(1400.0f, 1400.0f, 1.0f));
    sector_t *far = world.FindNextClosestSector(nullptr, zanVec3(100.0f, 100.0f, 1.0f));
    ASSERT_NE(nullptr, pool);
    ASSERT_NE(nullptr, far);
    // The same height only rebuilds planes and marks them moved.
    world.ChangeSectorHeight(pool, 0.0f);
    EXPECT_TRUE(pool->bFloorMoved);
    EXPECT_FALSE(far->bFloorMoved);
    EXPECT_FLOAT_EQ(0.0f, pool->vertex[0]->z);

    world.ChangeSectorHeight(Index(pool), -32.0f);
    for (const mapVertex_t *c : pool->vertex) {
        EXPECT_FLOAT_EQ(-32.0f, c->z);
    }
    EXPECT_FLOAT_EQ(0.0f, far->vertex[0]->z);
    const sector_t *found = world.FindNextClosestSector(nullptr, zanVec3(1400.0f, 1400.0f, -31.0f));
    EXPECT_EQ(pool->area, found != nullptr ? found->area : nullptr);
    world.ChangeSectorHeight(-1, 5.0f);
    world.ChangeSectorHeight(nullptr, 5.0f);
}

TEST_F(WorldTest, TheSectorMaskIgnoresIndicesOutsideTheMap) {
    Install("room.map");
    ASSERT_TRUE(Load("room.map"));
    world.MarkSectorInPVS(1);
    world.MarkSectorInPVS(-1);
    world.MarkSectorInPVS(5000);
    EXPECT_TRUE(world.SectorInPVS(1));
    EXPECT_TRUE(world.SectorInPVS(&world.sectors[1]));
    EXPECT_FALSE(world.SectorInPVS(0));
    EXPECT_FALSE(world.SectorInPVS(-1));
    EXPECT_FALSE(world.SectorInPVS(2));
    EXPECT_FALSE(world.SectorInPVS(nullptr));
    world.ClearSectorPVS();
    EXPECT_FALSE(world.SectorInPVS(1));
}

} // namespace

// The floor's slope between two points, signed by which way it runs: the ground tilt of the
// player's view reads it. It is taken with the fast square root, whose error leaves level ground
// at -0.058 (3.3 degrees, under the 6 at which the view starts to tilt).
TEST_F(WorldTest, GetSlopeIsTheSignedAngleOfTheFloorBetweenTwoPoints) {
    Install("landmoves.map");
    ASSERT_TRUE(Load("landmoves.map"));
    const float gentle = std::atan(32.0f / 128.0f);
    const float wall = std::atan(256.0f / 128.0f);
    const float level = -0.0576f;
    struct slopeCase_t {
        const char *name;
        float x; // the square's sector is taken under (x, 64)
        zanVec3 a, b;
        float expected;
    };
    const slopeCase_t cases[] = {
        {"level floor", 200, {150, 40, 0}, {250, 90, 0}, level},
        {"up the gentle slope", 576, {540, 64, 0}, {600, 64, 0}, gentle},
        {"down the gentle slope", 576, {600, 64, 0}, {540, 64, 0}, -gentle},
        {"across the gentle slope", 576, {576, 20, 0}, {576, 110, 0}, level},
        {"up the wall", 832, {800, 64, 0}, {801, 64, 0}, wall},
        {"down the steep slope, beyond the sector", 1344, {1300, 64, 0}, {1500, 64, 0}, -wall},
        {"one point", 576, {576, 64, 0}, {576, 64, 99}, 0.0f},
    };
    for (const slopeCase_t &c : cases) {
        const sector_t *s = world.FindNextClosestSector(nullptr, zanVec3(c.x, 64.0f, 2000.0f));
        ASSERT_NE(nullptr, s) << c.name;
        EXPECT_NEAR(c.expected, s->GetSlope(c.a, c.b), 0.01f) << c.name;
    }
}
