/*
 * Loads a small generated map and checks how a world object is clamped, measured against floor and
 * water, and linked into the world's lists. The fixture owns one object that each test moves,
 * either through SetPosition, which also finds its sector and tree node, or by writing vOrigin,
 * which leaves those links alone. The list checks read the heads directly: Next is the first
 * entry, Prev the last, and an empty head points to itself.
 */
#include "game/world/worldObject.h"

#include "core/commandLine.h"
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"

#include "support/damageTarget.h"
#include "support/looseBase.h"
#include "support/testFolder.h"
#include "support/text.h"

#include <gtest/gtest.h>

namespace {

// Counts the out-of-bounds callback, so a test can tell one call from none or several.
class testObject : public zanWorldObject {
  public:
    void OnOutOfBounds() override { outOfBounds++; }
    int outOfBounds = 0;
};

// The world objects stand in the generated two-triangle room (floor 0, ceiling 512).
class WorldObjectTest : public ::testing::Test {
  protected:
    // The base folder must be in use and hold the map before LoadMap can find it, and the spawned
    // objects can only be cleared once the map is loaded.
    void SetUp() override {
        zanTest::UseBaseFolder(base, true);
        base.Write("maps/room.map", zanTest::ReadFile(ZAN_BUILD_DIR "/fixtures/maps/room.map"));
        ASSERT_TRUE(zanGame::cWorld->LoadMap("maps/room.map"));
        // The room's player start spawned the player's body; these objects have the room to
        // themselves.
        zanGame::cLocal->Objects().RemoveAllGameObjects();
    }

    // The object leaves the world's lists before the map that holds them is unloaded. One test has
    // already unloaded the map by now, so both calls also run in that state.
    void TearDown() override {
        object.OnRemove();
        zanGame::cWorld->UnloadMap();
        zan::cPakFiles->Shutdown();
        zan::cvarDeveloper.Set("0");
    }

    zanTestFolder base;
    testObject object;
};

TEST_F(WorldObjectTest, TickPutsAFarObjectBackOnTheWorldSphereOnce) {
    struct clampCase_t {
        zanVec3 origin;
        zanVec3 expected;
        int calls;
    };
    // The limit of 20480 is inclusive: an object exactly on it is left alone and gets no callback,
    // while 30000 is pulled in along its own direction and gets one.
    const clampCase_t cases[] = {
        {zanVec3(30000, 0, 0), zanVec3(20480, 0, 0), 1},
        {zanVec3(20480, 0, 0), zanVec3(20480, 0, 0), 0},
        {zanVec3(0, -40960, 0), zanVec3(0, -20480, 0), 1},
    };
    for (const clampCase_t &c : cases) {
        object.outOfBounds = 0;
        object.vOrigin = c.origin;
        object.Tick();
        EXPECT_NEAR(c.expected.x, object.vOrigin.x, 0.5f);
        EXPECT_NEAR(c.expected.y, object.vOrigin.y, 0.5f);
        EXPECT_EQ(c.calls, object.outOfBounds) << c.origin.x << " " << c.origin.y;
    }
}

TEST_F(WorldObjectTest, WaterLevelsAndTheGround) {
    // Before the first SetPosition the object has no sector, so it has neither a water level nor a
    // ground.
    EXPECT_EQ(WLT_INVALID, object.GetWaterLevel());
    EXPECT_FALSE(object.OnGround());
    object.SetPosition(zanVec3(400, 100, 0));
    ASSERT_EQ(0, object.SectorIndex());
    EXPECT_EQ(0, object.AreaID());
    EXPECT_FLOAT_EQ(0.0f, object.floorHeight);
    EXPECT_FLOAT_EQ(512.0f, object.ceilingHeight);
    EXPECT_NE(nullptr, object.areaNode);
    EXPECT_EQ(&object.sectorLink, zanGame::cWorld->sectors[0].objects.Next());
    EXPECT_EQ(WLT_INVALID, object.GetWaterLevel()) << "a dry area";

    zanGame::cWorld->ChangeAreaFlag(0, AAF_WATER, true);
    zanGame::cWorld->ChangeAreaWaterHeight(0, 10.0f);
    struct waterCase_t {
        float z;
        int level;
    };
    // With the surface at 10, an origin exactly at 10 already counts as over the water, and only
    // the under case counts as InWater.
    const waterCase_t water[] = {{0.0f, WLT_BETWEEN}, {-20.0f, WLT_UNDER}, {10.0f, WLT_OVER}};
    for (const waterCase_t &c : water) {
        object.vOrigin.z = c.z;
        EXPECT_EQ(c.level, object.GetWaterLevel()) << c.z;
        EXPECT_EQ(c.level == WLT_UNDER, object.InWater()) << c.z;
    }

    struct groundCase_t {
        float z;
        bool onGround;
    };
    // The ground reaches half a unit above the floor, inclusive: 0.5 stands and 0.51 does not.
    // Below the floor still counts.
    const groundCase_t ground[] = {{0.5f, true}, {0.51f, false}, {-3.0f, true}};
    for (const groundCase_t &c : ground) {
        object.vOrigin.z = c.z;
        EXPECT_EQ(c.onGround, object.OnGround()) << c.z;
    }
    // Height 0 lies within the range just accepted, so only the death pit flag turns the answer to
    // false.
    zanGame::cWorld->ChangeAreaFlag(0, AAF_DEATHPIT, true);
    object.vOrigin.z = 0.0f;
    EXPECT_FALSE(object.OnGround());
}

// The object tree's walks look for actors only: the other objects of a node are linked apart.
TEST_F(WorldObjectTest, TheObjectTreeLinksActorsApartFromTheOthers) {
    zanTest::DamageTarget actor;
    EXPECT_TRUE(actor.IsActor());
    EXPECT_FALSE(object.IsActor());
    object.SetPosition(zanVec3(400, 100, 0));
    actor.SetPosition(zanVec3(400, 100, 0));
    ASSERT_NE(nullptr, object.areaNode);
    ASSERT_EQ(object.areaNode, actor.areaNode);
    const zanSDNodeObj<zanWorldObject> &node = *object.areaNode;
    // Next and Prev giving the same link proves that the list holds exactly one entry.
    EXPECT_EQ(&actor.areaLink, node.items.Next());
    EXPECT_EQ(&actor.areaLink, node.items.Prev());
    EXPECT_EQ(&object.areaLink, node.others.Next());
    EXPECT_EQ(&object.areaLink, node.others.Prev());

    // The map's end lets go of both kinds.
    zanGame::cWorld->UnloadMap();
    // A link that points to itself is in no list.
    EXPECT_EQ(&object.areaLink, object.areaLink.Next());
    EXPECT_EQ(&actor.areaLink, actor.areaLink.Next());
}

TEST_F(WorldObjectTest, FindSectorMovesToTheOtherTriangle) {
    object.SetPosition(zanVec3(400, 100, 0));
    ASSERT_EQ(0, object.SectorIndex());
    EXPECT_FALSE(object.FindSector(zanVec3(400, 100, 0))) << "the current sector is not searched";
    EXPECT_TRUE(object.FindSector(zanVec3(100, 400, 0)));
    EXPECT_EQ(1, object.SectorIndex());
    EXPECT_EQ(&object.sectorLink, zanGame::cWorld->sectors[1].objects.Next());
    EXPECT_EQ(&zanGame::cWorld->sectors[0].objects, zanGame::cWorld->sectors[0].objects.Next());
    // The map has no sector 99, so the call is ignored and the object keeps sector 1.
    object.SetSector(99u);
    EXPECT_EQ(1, object.SectorIndex());
}

// Relinking moves the object to the end of its sector's list; one already at the end stays in it.
TEST_F(WorldObjectTest, SetSectorAgainKeepsTheObjectInItsSectorsList) {
    object.SetPosition(zanVec3(400, 100, 0));
    zanLinklist<zanWorldObject> &list = zanGame::cWorld->sectors[0].objects;
    ASSERT_EQ(&object.sectorLink, list.Prev());
    object.SetSector(&zanGame::cWorld->sectors[0]);
    EXPECT_EQ(&object.sectorLink, list.Prev());
    EXPECT_EQ(&object.sectorLink, list.Next());

    testObject other;
    other.SetPosition(zanVec3(500, 100, 0));
    ASSERT_EQ(&other.sectorLink, list.Prev());
    // The list was object, other; relinking turns it into other, object.
    object.LinkSector();
    EXPECT_EQ(&other.sectorLink, list.Next());
    EXPECT_EQ(&object.sectorLink, list.Prev());
    // other goes out of scope before TearDown unloads the map, so it leaves the lists here.
    other.OnRemove();
}

} // namespace
