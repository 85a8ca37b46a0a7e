// The world object's moves and probes on generated maps: sliding to a point with its fallbacks
// for the sector, the sector a probe reaches, line of sight, the aim at a target and the damage
// classes.
#include "game/collision/cmodel.h"

#include "framework/dict.h"
#include "game/base/gameDefs.h"
#include "game/world/spawnFlags.h"
#include "math/matrix.h"
#include "math/random.h"

#include "support/generatedMap.h"
#include "support/playView.h"
#include "support/recordingWorld.h"
#include "support/serviceSwap.h"
#include "support/testPlayer.h"

#include "testBody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the damage it takes and the sounds it plays.
class probed_t : public zanWorldObject {
  public:
    void OnDamage(zanWorldObject *source, zanDict *, int amount) override {
        hits++;
        lastAmount = amount;
        lastSource = source;
    }
    void PlaySound(const zanStr &name) override { sounds.push_back(name.c_str()); }
    int hits = 0;
    int lastAmount = 0;
    zanWorldObject *lastSource = nullptr;
    std::vector<std::string> sounds;
};

const char *const damageClasses = "probeHit { damage 7 }\n"
                                  "probeHalf { damage 40 randomFactor 0.5 }\n"
                                  "probeNoSpread { damage 40 randomFactor 2 }\n"
                                  "probeAnySpread { damage 40 randomFactor -1 }\n"
                                  "probeQuake { damage 3 bQuake 1 radius 10 }\n"
                                  "probeBlast { damage 9 bExplode 1 }\n"
                                  "probeSound { damage 2 sound \"sounds/hurt\" }\n"
                                  "probeEvery4 { damage 2 sound \"sounds/hurt\" soundInterval 3 }\n";

class WorldObjectProbesTest : public zanTest::GeneratedMapTest {
  protected:
    void SetUp() override {
        zanTest::GeneratedMapTest::SetUp();
        zanGame::cLocal->Defs().defDamageInfo.LoadFile(
            base.Write("defs/probeDamage.txt", damageClasses).c_str(), true);
        zanRand::SetSeed(1);
    }

    void TearDown() override {
        zanGame::cLocal->Defs().defDamageInfo.Clear();
        zanTest::GeneratedMapTest::TearDown();
    }

    static void Place(zanWorldObject &object, const zanVec3 &p, float r = 16.0f, float h = 64.0f) {
        object.radius = r;
        object.height = h;
        object.wallRadius = 0.0f;
        object.SetPosition(p);
    }

    static zanDict *Damage(const char *name) { return zanGame::cLocal->Defs().defDamageInfo.GetEntry(name); }

    static sector_t *SectorAt(float x, float y, float z = 0.0f) {
        return zanGame::cWorld->FindNextClosestSector(nullptr, zanVec3(x, y, z));
    }
};

void ExpectNear(const zanVec3 &expected, const zanVec3 &actual, float tolerance, const char *what) {
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

// room.map: one 1024-unit square room at floor 0, split along its diagonal: sector 0 below it
// (x > y), sector 1 above.
TEST_F(WorldObjectProbesTest, MoveToPositionSlidesOnTheFloorAndTakesTheSectorItEndsIn) {
    Load("room.map");
    sector_t *const below = &zanGame::cWorld->sectors[0];
    sector_t *const above = &zanGame::cWorld->sectors[1];
    struct Case {
        const char *name;
        zanVec3 start;
        float x, y;
        zanVec3 end;
        sector_t *sector;
    };
    const Case cases[] = {
        {"across the diagonal into the neighbour", {700, 300, 8}, 300, 700, {300, 700, 8}, above},
        {"within its own sector", {700, 300, 8}, 900, 100, {900, 100, 8}, below},
    };
    for (const Case &c : cases) {
        probed_t object;
        Place(object, c.start);
        object.vOrigin.z = c.start.z;
        object.vMovement = zanVec3(1, 2, 3);
        object.MoveToPosition(c.x, c.y);
        ExpectNear(c.end, object.vOrigin, 0.01f, c.name);
        EXPECT_EQ(c.sector, object.sector) << c.name;
        EXPECT_EQ(&object.sectorLink, c.sector->objects.Prev()) << c.name;
        ExpectNear(zanVec3(1, 2, 3), object.vMovement, 0.0f, c.name);
    }

    // The wall stops it inside the room.
    probed_t object;
    Place(object, zanVec3(700, 900, 0));
    object.MoveToPosition(700, 1300);
    EXPECT_LE(object.vOrigin.y, 1024.0f);
    EXPECT_EQ(above, object.sector);

    // Without a sector the collision model moves nothing.
    probed_t lost;
    lost.vOrigin = zanVec3(-50, -50, 5);
    lost.MoveToPosition(100, 100);
    ExpectNear(zanVec3(-50, -50, 5), lost.vOrigin, 0.0f, "no sector");
    EXPECT_EQ(nullptr, lost.sector);
}

// cliffs.map: a row of 128-unit squares along x; the floor climbs from 0 at x 256 to 128 at
// x 384 and stays there to x 640.
TEST_F(WorldObjectProbesTest, MoveToPositionKeepsTheHeightAboveTheFloor) {
    Load("cliffs.map");
    probed_t object;
    Place(object, zanVec3(300, 64, 60));
    const float above = object.vOrigin.z - object.sector->FloorHeightAt(300, 64);
    object.MoveToPosition(360, 64);
    ASSERT_NE(nullptr, object.sector);
    // The slope's edges may stop it short; wherever it stops, it stands as high above the floor.
    const float x = object.vOrigin.x;
    EXPECT_GT(x, 310.0f);
    EXPECT_NEAR(above + object.sector->FloorHeightAt(x, 64), object.vOrigin.z, 0.01f);
    EXPECT_NEAR(above + (x - 256.0f), object.vOrigin.z, 0.01f);
}

TEST_F(WorldObjectProbesTest, MoveToPositionFallsBackOnTheClosestSectorThenOnTheCentroid) {
    Load("cliffs.map");
    // Its sector is far from where it stands, and no neighbour of it holds the point: the world's
    // closest sector does.
    probed_t misplaced;
    Place(misplaced, zanVec3(64, 40, 0));
    misplaced.SetSector(SectorAt(1000, 40));
    misplaced.MoveToPosition(64, 40);
    EXPECT_EQ(SectorAt(64, 40), misplaced.sector);
    EXPECT_EQ(&misplaced.sectorLink, misplaced.sector->objects.Prev());
    EXPECT_NE(nullptr, misplaced.areaNode);

    // Outside the level no sector holds it: it is put on the centroid of the sector it had.
    probed_t outside;
    Place(outside, zanVec3(64, 40, 0));
    sector_t *const had = outside.sector;
    outside.vOrigin = zanVec3(-400, -400, 0);
    outside.MoveToPosition(-400, -400);
    zanVec3 centroid(0, 0, 0);
    for (const mapVertex_t *corner : had->vertex) {
        centroid += corner->Floor() * (1.0f / 3.0f);
    }
    ExpectNear(centroid, outside.vOrigin, 0.01f, "centroid");
    EXPECT_EQ(had, outside.sector);
}

// collisionareas.map: square 1 (x 128 to 256) is water; an actor whose spawn flags keep it out
// stops at the shore, another walks in.
TEST_F(WorldObjectProbesTest, MoveToPositionTakesAnActorsWaterFlag) {
    Load("collisionareas.map");
    struct Case {
        int32_t spawnFlags1;
        bool entersWater;
    };
    const Case cases[] = {{0, true}, {SF1_NOENTERWATER, false}};
    for (const Case &c : cases) {
        zanTest::BodyObject actor;
        actor.spawnFlags1 = c.spawnFlags1;
        Place(actor, zanVec3(64, 64, 0));
        actor.MoveToPosition(192, 64);
        EXPECT_EQ(c.entersWater, actor.vOrigin.x > 128.0f) << c.spawnFlags1 << " at " << actor.vOrigin.x;
    }
}

TEST_F(WorldObjectProbesTest, GetSectorAtLocationProbesWithoutMoving) {
    Load("room.map");
    probed_t object;
    Place(object, zanVec3(700, 300, 8));
    object.vMovement = zanVec3(1, 2, 3);
    object.floorHeight = 4.0f;
    EXPECT_EQ(&zanGame::cWorld->sectors[1], object.GetSectorAtLocation(zanVec3(300, 700, 8), 0));
    EXPECT_EQ(1, object.GetSectorIndexAtLocation(zanVec3(300, 700, 8), 0));
    EXPECT_EQ(0, object.GetSectorIndexAtLocation(zanVec3(800, 200, 8), 0));
    ExpectNear(zanVec3(700, 300, 8), object.vOrigin, 0.0f, "origin");
    ExpectNear(zanVec3(1, 2, 3), object.vMovement, 0.0f, "movement");
    EXPECT_EQ(4.0f, object.floorHeight);
    EXPECT_EQ(&zanGame::cWorld->sectors[0], object.sector);
    EXPECT_EQ(&object.sectorLink, zanGame::cWorld->sectors[0].objects.Prev());
    EXPECT_EQ(&zanGame::cWorld->sectors[1].objects, zanGame::cWorld->sectors[1].objects.Next());

    probed_t lost;
    EXPECT_EQ(-1, lost.GetSectorIndexAtLocation(zanVec3(300, 700, 8), 0));
}

// lcorner.map: an L of three 256-unit squares; the square from (256, 256) to (512, 512) is solid.
TEST_F(WorldObjectProbesTest, CanSeeIsStoppedByAWallAndLeavesTheObjectAsItWas) {
    Load("lcorner.map");
    struct Case {
        const char *name;
        zanVec3 from, to;
        bool sees;
    };
    const Case cases[] = {
        {"along the bottom arm", {64, 64, 0}, {448, 128, 0}, true},
        {"across the missing square", {100, 400, 0}, {400, 200, 0}, false},
    };
    for (const Case &c : cases) {
        probed_t looker;
        probed_t other;
        Place(looker, c.from);
        Place(other, c.to);
        sector_t *const sector = looker.sector;
        EXPECT_EQ(c.sees, looker.CanSee(&other, 0)) << c.name;
        ExpectNear(c.from, looker.vOrigin, 0.0f, c.name);
        EXPECT_EQ(sector, looker.sector) << c.name;
        EXPECT_EQ(&looker.sectorLink, sector->objects.Prev()) << c.name;
    }
    probed_t looker;
    Place(looker, zanVec3(64, 64, 0));
    EXPECT_FALSE(looker.CanSee(nullptr, 0));
}

// The sight line from the object's eyes (51.2 up) reaches a point in the open, and stops where
// the missing square's wall or the floor stands between, on the line to the point.
TEST_F(WorldObjectProbesTest, SightReachStopsAtAWallOrTheFloorOnTheWayToThePoint) {
    Load("lcorner.map");
    struct Case {
        const char *name;
        zanVec3 to;
        bool reached;
    };
    const Case cases[] = {
        {"along the bottom arm", {448, 128, 80}, true},
        {"across the missing square", {400, 300, 51.2f}, false},
        {"under the floor", {100, 400, -100}, false},
    };
    for (const Case &c : cases) {
        probed_t looker;
        Place(looker, zanVec3(100, 100, 0));
        sector_t *const sector = looker.sector;
        const zanVec3 eyes(100, 100, 51.2f);
        const zanVec3 reach = looker.SightReach(c.to);
        if (c.reached) {
            ExpectNear(c.to, reach, 0.01f, c.name);
        } else {
            EXPECT_LT(reach.Distance(eyes), c.to.Distance(eyes) - 1.0f) << c.name;
            // On the line from the eyes to the point.
            const zanVec3 along = (c.to - eyes) * (reach.Distance(eyes) / c.to.Distance(eyes)) + eyes;
            ExpectNear(along, reach, 0.5f, c.name);
        }
        ExpectNear(zanVec3(100, 100, 0), looker.vOrigin, 0.0f, c.name);
        EXPECT_EQ(sector, looker.sector) << c.name;
    }
}

TEST_F(WorldObjectProbesTest, GetAimRotationTurnsForwardTowardsTheTarget) {
    struct Case {
        const char *name;
        zanVec3 target;
    };
    // Forward is +y; the aim point is 30.72 above the target's origin.
    const Case cases[] = {
        {"ahead", {0, 100, -30.72f}},
        {"right and up", {100, 100, 100 - 30.72f}},
        {"behind and down", {-50, -100, -130.72f}},
    };
    for (const Case &c : cases) {
        probed_t aimer;
        probed_t target;
        target.vOrigin = c.target;
        aimer.SetTarget(&target);
        const zanMatrix m(aimer.GetAimRotation(zanVec3(0, 0, 0)));
        zanVec3 dir = c.target + zanVec3(0, 0, 30.72f);
        dir.Normalize();
        ExpectNear(dir, zanVec3(m.rows[1].x, m.rows[1].y, m.rows[1].z), 0.01f, c.name);
        // No roll: the side axis stays level.
        EXPECT_NEAR(0.0f, m.rows[0].z, 0.001f) << c.name;
        aimer.SetTarget(nullptr);
    }

    probed_t plain;
    const zanQuat none = plain.GetAimRotation(zanVec3(5, 5, 5));
    EXPECT_EQ(zanQuat::identity.w, none.w);
    EXPECT_EQ(0.0f, none.x);
    EXPECT_EQ(0.0f, none.y);
    EXPECT_EQ(0.0f, none.z);
}

// An emitter without a target aims at the player's body, and nowhere without one.
TEST_F(WorldObjectProbesTest, AnEmitterWithoutATargetAimsAtThePlayersBody) {
    zanObject *created = zanObject::Create("zanEmitter");
    ASSERT_NE(nullptr, created);
    zanWorldObject *emitter = static_cast<zanWorldObject *>(created);
    zanTest::RecordPlayer player;
    player.body.vOrigin = zanVec3(0, -200, -30.72f);
    {
        zanTest::ServiceSwap<zanPlayer> swap(zanGame::cPlayer, &player);
        const zanMatrix m(emitter->GetAimRotation(zanVec3(0, 0, 0)));
        ExpectNear(zanVec3(0, -1, 0), zanVec3(m.rows[1].x, m.rows[1].y, m.rows[1].z), 0.01f, "the body");
        player.hasBody = false;
        const zanQuat none = emitter->GetAimRotation(zanVec3(0, 0, 0));
        EXPECT_EQ(1.0f, none.w);
        EXPECT_EQ(0.0f, none.z);
    }
    zanTest::ServiceSwap<zanPlayer> noPlayer(zanGame::cPlayer, nullptr);
    EXPECT_EQ(1.0f, emitter->GetAimRotation(zanVec3(0, 0, 0)).w);
    delete emitter;
}

TEST_F(WorldObjectProbesTest, InflictDamageAppliesTheClassFromTheSource) {
    probed_t source;
    source.height = 64.0f;
    source.vOrigin = zanVec3(0, 0, 0);
    struct Case {
        const char *damageClass;
        float distance; // of the target's origin from the source's centre, 32 units up
        int hits;
        int amount;
    };
    // A quake reaches sqrt(radius² x 10.24) = 32 units for radius 10.
    const Case cases[] = {
        {"probeHit", 500.0f, 1, 7},  {"missing", 0.0f, 0, 0},        {"probeQuake", 31.0f, 1, 3},
        {"probeQuake", 33.0f, 0, 0}, {"probeNoSpread", 0.0f, 1, 40},
    };
    for (const Case &c : cases) {
        probed_t target;
        target.vOrigin = zanVec3(c.distance, 0, 32);
        target.InflictDamage(&source, Damage(c.damageClass));
        EXPECT_EQ(c.hits, target.hits) << c.damageClass << " " << c.distance;
        EXPECT_EQ(c.amount, target.lastAmount) << c.damageClass << " " << c.distance;
        // The named form looks the same class up.
        probed_t named;
        named.vOrigin = target.vOrigin;
        named.InflictDamage(&source, zanStr(c.damageClass));
        EXPECT_EQ(c.hits, named.hits) << c.damageClass << " by name";
        if (c.hits > 0) {
            EXPECT_EQ(&source, target.lastSource) << c.damageClass;
        }
    }
    // Without a source a quake has no centre to reach from: it strikes.
    probed_t far;
    far.vOrigin = zanVec3(5000, 0, 0);
    far.InflictDamage(nullptr, Damage("probeQuake"));
    EXPECT_EQ(1, far.hits);

    // The amount is damage x Range(randomFactor, 1), the factor clamped to [0, 1].
    struct Spread {
        const char *damageClass;
        int low;
    };
    for (const Spread &s : {Spread{"probeHalf", 20}, Spread{"probeAnySpread", 0}}) {
        probed_t target;
        int lowest = 40;
        for (int i = 0; i < 200; i++) {
            target.InflictDamage(&source, Damage(s.damageClass));
            EXPECT_GE(target.lastAmount, s.low) << s.damageClass;
            EXPECT_LE(target.lastAmount, 40) << s.damageClass;
            lowest = target.lastAmount < lowest ? target.lastAmount : lowest;
        }
        EXPECT_LT(lowest, s.low + 10) << s.damageClass;
    }
}

TEST_F(WorldObjectProbesTest, InflictDamageWithAnExplosionAsksTheWorldForTheBlastAtTheSource) {
    zanTest::BlastWorld world;
    zanTest::ServiceSwap<zanWorld> swap(zanGame::cWorld, &world);
    probed_t source;
    source.vOrigin = zanVec3(10, 20, 30);
    probed_t target;
    target.InflictDamage(&source, Damage("probeBlast"));
    ASSERT_EQ(1u, world.blasts.size());
    EXPECT_EQ(&source, world.blasts[0].source);
    ExpectNear(zanVec3(10, 20, 30), world.blasts[0].origin, 0.0f, "blast origin");
    EXPECT_EQ(0.0f, world.blasts[0].radius);
    EXPECT_EQ(Damage("probeBlast"), world.blasts[0].damage);
    EXPECT_EQ(0, target.hits);

    // Without a source there is nowhere for the blast to start.
    target.InflictDamage(nullptr, Damage("probeBlast"));
    EXPECT_EQ(1u, world.blasts.size());
    EXPECT_EQ(0, target.hits);
}

TEST_F(WorldObjectProbesTest, ADamageSoundPlaysOnTicsItsIntervalAllows) {
    zanTest::PlayLoopView clock;
    zanTest::ServiceSwap<zanPlayView> swap(zanGame::cPlayView, &clock);
    struct Case {
        const char *damageClass;
        int32_t ticks;
        bool plays;
    };
    const Case cases[] = {
        {"probeSound", 5, true},   {"probeEvery4", 4, true},  {"probeEvery4", 8, true},
        {"probeEvery4", 5, false}, {"probeEvery4", 6, false}, {"probeHit", 0, false},
    };
    for (const Case &c : cases) {
        clock.ticks = c.ticks;
        probed_t target;
        target.InflictDamage(nullptr, Damage(c.damageClass));
        EXPECT_EQ(1, target.hits) << c.damageClass << " at " << c.ticks;
        ASSERT_EQ(c.plays ? 1u : 0u, target.sounds.size()) << c.damageClass << " at " << c.ticks;
        if (c.plays) {
            EXPECT_EQ("sounds/hurt", target.sounds[0]) << c.damageClass;
        }
    }
}

} // namespace
