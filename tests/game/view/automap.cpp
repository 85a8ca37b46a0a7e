/*
 * Checks how the automap marks sectors as the player moves, keeps the marks in the map's
 * persistent data, zooms and fades, gives way to cinematics and picks an arrow for an object. The
 * fixture lays out a strip of 16 sectors and points the game's progress at a mask of its own, so a
 * mark can be read from the level and from that mask. The marking tests place the player with
 * Stand and then call MarkSectors, which acts when the player's sector has changed. The arrow test
 * creates objects by class name and asks ObjectArrow about each.
 */
#include "game/view/automap.h"

#include "framework/dict.h"
#include "game/actors/enemyState.h"
#include "game/ai/ai.h"
#include "game/player/pickup.h"
#include "game/player/playerLocal.h"

#include "support/cameraFixture.h"
#include "support/levelStrip.h"

#include <gtest/gtest.h>

namespace {

class Automap : public zanCameraTest {
  protected:
    void SetUp() override {
        zanCameraTest::SetUp();
        previousPersist = zanGame::cLocal->Progress().currentPersistData;
        // One bit for each of the strip's 16 sectors; the two sizes have to agree.
        persist.mappedSectors.Init(16);
        zanGame::cLocal->Progress().currentPersistData = &persist;
        Stand(0);
    }
    void TearDown() override {
        // persist is a member and dies with the fixture, so the game must get its old pointer back
        // first. The player's sector points into the strip and is cleared for the same reason.
        zanGame::cLocal->Progress().currentPersistData = previousPersist;
        player.body.sector = nullptr;
        zanCameraTest::TearDown();
    }
    // The body and the play view in the middle of sector i.
    void Stand(int i) {
        player.body.sector = &level[i];
        // Sectors are 128 units wide along x, so sector 0 has its middle at 64 and sector 5 at
        // 704.
        player.body.vOrigin = zanVec3(i * 128.0f + 64.0f, 30.0f, 0.0f);
        host.view.origin = player.body.vOrigin;
    }
    std::string Marks() const {
        std::string marks;
        for (int i = 0; i < 16; i++) {
            marks += level.Mapped(i) ? 'x' : '.';
        }
        return marks;
    }

    zanLevelStrip level{16};
    mapPersistData_t persist;
    mapPersistData_t *previousPersist = nullptr;
    zanAutomap &automap = *zanGame::cAutomap;
};

// Sector 7 is the first whose three corners all lie 819.2 or more from the middle of sector 0.
TEST_F(Automap, EnteringASectorMarksTheNeighboursWithinReach) {
    // Sector 7 starts at x = 896, which is 832 from the middle of sector 0 at 64, while sector 6
    // starts 704 away and is still marked.
    automap.MarkSectors();
    EXPECT_EQ("xxxxxxx.........", Marks());
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(level.Mapped(i), persist.mappedSectors.Test(i)) << i;
    }
    // Standing still marks nothing more, even with the view moved on.
    host.view.origin = zanVec3(15 * 128.0f, 30.0f, 0.0f);
    automap.MarkSectors();
    EXPECT_EQ("xxxxxxx.........", Marks());
    Stand(5);
    // From 704 the reach ends before sector 12, which starts at 1536, again 832 away. The marks
    // made from sector 0 stay.
    automap.MarkSectors();
    EXPECT_EQ("xxxxxxxxxxxx....", Marks());
}

TEST_F(Automap, ABlockingSectorStopsTheSpreadUnlessItToggles) {
    struct Case {
        int16_t flags;
        const char *marks;
    };
    // The blocking sector 3 is not marked itself, so the marks end at sector 2. The toggle flag
    // lifts the block, and alone it changes nothing.
    const Case cases[] = {
        {AAF_BLOCK, "xxx............."},
        {AAF_BLOCK | AAF_TOGGLE, "xxxxxxx........."},
        {AAF_TOGGLE, "xxxxxxx........."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        for (int i = 0; i < 16; i++) {
            level[i].flags = 0;
        }
        level[3].flags = c.flags;
        // The player stays in sector 0 throughout this loop, and without Reset MarkSectors would
        // take that as standing still and mark nothing.
        automap.Reset();
        automap.MarkSectors();
        std::string marks = Marks();
        EXPECT_EQ(c.marks, marks);
    }
}

TEST_F(Automap, MarksSurviveInThePersistentDataAcrossAReload) {
    automap.MarkSectors();
    Stand(10);
    automap.MarkSectors();
    const std::string seen = Marks();
    ASSERT_EQ("xxxxxxxxxxxxxxxx", seen);
    // From sector 10 the reach goes from sector 4 to the end, so together with 0 to 6 the whole
    // strip is marked. Sector 15 is then unmarked in level and mask, so that the restored pattern
    // differs from a strip simply marked throughout.
    level[15].flags = 0;
    const std::string expected = "xxxxxxxxxxxxxxx.";
    persist.mappedSectors.Clear(15);

    // The hub keeps a copy; the level loads again with every sector unmapped.
    mapPersistData_t kept = persist;
    for (int i = 0; i < 16; i++) {
        level[i].flags = 0;
    }
    zanGame::cLocal->Progress().currentPersistData = &kept;
    automap.Reset();
    zanGame::cWorld->ApplyPersistentMasks(zanGame::cLocal->Progress().currentPersistData);
    EXPECT_EQ(expected, Marks());

    // A map seen for the first time gets a mask of its size and no marks.
    mapPersistData_t fresh;
    for (int i = 0; i < 16; i++) {
        level[i].flags = 0;
    }
    zanGame::cLocal->Progress().currentPersistData = &fresh;
    zanGame::cWorld->ApplyPersistentMasks(zanGame::cLocal->Progress().currentPersistData);
    EXPECT_EQ("................", Marks());
    ASSERT_NE(nullptr, fresh.mappedSectors.GetMask());
    Stand(0);
    automap.MarkSectors();
    EXPECT_TRUE(fresh.mappedSectors.Test(6));
    // kept and fresh are locals, so the progress must not point at them once the test returns.
    zanGame::cLocal->Progress().currentPersistData = &persist;
}

TEST_F(Automap, ZoomMovesOnlyWhileShownAndStaysInBounds) {
    automap.ZoomAutomap(128.0f);
    EXPECT_FLOAT_EQ(2048.0f, automap.zoom);
    automap.bShown = true;
    struct Case {
        float delta;
        float zoom;
    };
    // The cases run on from one another: 2048 + 128 = 2176, the big step stops at 32768, 32768 -
    // 128 = 32640, and the last step stops at 2048 again.
    const Case cases[] = {{-128.0f, 2048.0f},
                          {128.0f, 2176.0f},
                          {100000.0f, 32768.0f},
                          {-128.0f, 32640.0f},
                          {-100000.0f, 2048.0f}};
    for (const Case &c : cases) {
        automap.ZoomAutomap(c.delta);
        EXPECT_FLOAT_EQ(c.zoom, automap.zoom) << c.delta;
    }
}

TEST_F(Automap, FadesInOverFortyOneTicsAndIsVisibleFromTheNext) {
    automap.bShown = true;
    automap.Update();
    EXPECT_FALSE(automap.bVisible);
    int tics = 1;
    while (automap.fade < 1.0f) {
        automap.Update();
        tics++;
    }
    EXPECT_EQ(41, tics);
    EXPECT_TRUE(automap.bVisible);
    automap.bShown = false;
    automap.Update();
    // bVisible outlasts bShown: one tic after the map is switched off it still counts as visible.
    EXPECT_TRUE(automap.bVisible);
}

TEST_F(Automap, TheCommandDoesNothingDuringACinematicAndTheCameraRestoresIt) {
    automap.Toggle();
    EXPECT_TRUE(automap.bShown);
    camera.StartCinematic(CMF_LOCK_PLAYER | CMF_UNLOCK_PLAYER_ON_FINISH);
    EXPECT_FALSE(automap.bShown);
    automap.Toggle();
    EXPECT_FALSE(automap.bShown);
    // A sequence that does not hand control back leaves it off.
    camera.Reset();
    camera.StartCinematic(CMF_LOCK_PLAYER);
    camera.StopCinematic();
    // Gives the camera time to come back to state 0, which is checked below before the command is
    // tried again.
    for (int tic = 0; tic < 60; tic++) {
        camera.Tick();
    }
    EXPECT_EQ(0, camera.CinematicState());
    EXPECT_FALSE(automap.bShown);
    automap.Toggle();
    EXPECT_TRUE(automap.bShown);
}

// Which objects the automap marks, and how: with every object mapped, pickups in cyan at angle 0,
// other world objects in pink along their forward axis, actors in red at their yaw; with the
// enemies only, the living enemies and the actors their definition shows as one. Actors waiting
// for a trigger and placements marked to stay off the map never show.
TEST(AutomapObjects, EachKindOfObjectGetsItsArrow) {
    zanGame::cEnemyState = &zanGameAI::EnemyState();
    zanDict enemyLike;
    enemyLike.SetAdd("autoMap.showAsEnemy", "1");
    struct Case {
        const char *what;
        const char *className;
        int health;
        uint32_t flags;
        int32_t spawnFlags2;
        zanDict *definition;
        bool mapAll;
        bool shown;
        uint8_t red, green, blue;
    };
    const Case cases[] = {
        {"pickup", "zanPickup", 100, 0, 0, nullptr, true, true, 0, 255, 255},
        {"pickup, enemies only", "zanPickup", 100, 0, 0, nullptr, false, false, 0, 0, 0},
        {"effect", "zanFx", 0, 0, 0, nullptr, true, true, 255, 128, 255},
        {"effect, enemies only", "zanFx", 0, 0, 0, nullptr, false, false, 0, 0, 0},
        {"actor", "zanActor", 100, 0, 0, nullptr, true, true, 255, 0, 0},
        {"actor, enemies only", "zanActor", 100, 0, 0, nullptr, false, false, 0, 0, 0},
        {"actor shown as an enemy", "zanActor", 100, 0, 0, &enemyLike, false, true, 255, 0, 0},
        {"waiting for its trigger", "zanActor", 100, AF_TRIGGERANIMATION, 0, nullptr, true, false, 0, 0, 0},
        {"waiting for its delay", "zanActor", 100, AF_TRIGGERNAIMDELAY, 0, nullptr, true, false, 0, 0, 0},
        {"kept off the map", "zanActor", 100, 0, 0x100000, nullptr, true, false, 0, 0, 0},
        {"enemy", "zanAI", 10, 0, 0, nullptr, false, true, 255, 0, 0},
        {"dead enemy", "zanAI", 0, 0, 0, nullptr, false, false, 0, 0, 0},
        {"dead enemy, all mapped", "zanAI", 0, 0, 0, nullptr, true, true, 255, 0, 0},
    };
    for (const Case &c : cases) {
        zanObject *created = zanObject::Create(c.className);
        ASSERT_NE(nullptr, created) << c.className;
        zanWorldObject *object = static_cast<zanWorldObject *>(created);
        object->yaw = 0.75f;
        // A pink arrow points along the rotated forward axis: a quarter turn about z.
        object->qRotation = zanQuat(zanMath::pi * 0.5f, zanVec3::vecUp);
        // A row whose class is not an actor leaves its health, flag and definition columns unused.
        if (object->InstanceOf(&zanActor::info)) {
            zanActor *actor = static_cast<zanActor *>(object);
            actor->health = c.health;
            actor->flags |= c.flags;
            actor->spawnFlags2 = c.spawnFlags2;
            actor->definition = c.definition;
        }
        automapArrow_t arrow;
        EXPECT_EQ(c.shown, zanAutomap::ObjectArrow(object, c.mapAll, arrow)) << c.what;
        if (c.shown) {
            EXPECT_EQ(c.red, arrow.red) << c.what;
            EXPECT_EQ(c.green, arrow.green) << c.what;
            EXPECT_EQ(c.blue, arrow.blue) << c.what;
            const zanVec3 forward = object->qRotation * zanVec3(0.0f, 1.0f, 0.0f);
            // The color tells the kind: cyan is a pickup at angle 0, green 128 is the pink of
            // other world objects, and the rest are actors at the yaw set above.
            const float expected = c.blue == 255 && c.red == 0 ? 0.0f
                                   : c.green == 128            ? forward.ToYaw()
                                                               : 0.75f;
            EXPECT_FLOAT_EQ(expected, arrow.angle) << c.what;
        }
        delete object;
    }
    automapArrow_t arrow;
    EXPECT_FALSE(zanAutomap::ObjectArrow(nullptr, true, arrow));
}

} // namespace
