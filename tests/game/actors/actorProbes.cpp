// The actor's probes on generated maps: trial moves that leave the actor as it was, the fan that
// never looks behind, free spots, sidesteps by object id, random decisions, damage classes and
// melee strikes over the object tree.
#include "game/actors/actor.h"

#include "game/fx/fx.h"

#include "core/qar/pakFile.h"
#include "game/base/gameDefs.h"
#include "math/random.h"
#include "math/zmath.h"

#include "support/damageTarget.h"
#include "support/looseBase.h"
#include "support/printCapture.h"
#include "support/recordingFx.h"
#include "support/recordingScriptObject.h"
#include "support/serviceSwap.h"
#include "support/testFolder.h"
#include "support/text.h"

#include "support/generatedMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using target_t = zanTest::DamageTarget;

const char *const damageClasses = "testMelee { damage 7 }\n"
                                  "testHalf { damage 40 randomFactor 0.5 }\n"
                                  "testQuake { damage 3 bQuake 1 radius 10 }\n"
                                  "testBlast { damage 100 bExplode 1 radius 20 }\n"
                                  "testNoBlast { damage 100 radius 20 }\n";

// The player's body (an actor of the player's kind) and an effect as a blast meets them; both
// leave the level's lists when they go.
class blastBody_t : public zanActor {
  public:
    blastBody_t() : zanActor(kind_t::player) {}
    ~blastBody_t() override {
        UnlinkArea();
        sectorLink.Remove();
    }
    void OnDamage(zanWorldObject *, zanDict *, int amount) override {
        hits++;
        lastAmount = amount;
    }
    int hits = 0;
    int lastAmount = 0;
};
class blastFx_t : public zanFx {
  public:
    ~blastFx_t() override {
        UnlinkArea();
        sectorLink.Remove();
    }
};

class ActorProbesTest : public zanTest::GeneratedMapTest {
  protected:
    void SetUp() override {
        zanTest::GeneratedMapTest::SetUp();
        zanGame::cLocal->Defs().defDamageInfo.LoadFile(
            base.Write("defs/testDamage.txt", damageClasses).c_str(), true);
    }

    void TearDown() override {
        zanGame::cLocal->Defs().defDamageInfo.Clear();
        zanTest::GeneratedMapTest::TearDown();
    }

    // A walking actor that the sector edges stop, with a box of its own size.
    static void Place(zanActor &actor, const zanVec3 &p, float r = 16.0f, float h = 64.0f) {
        actor.radius = r;
        actor.height = h;
        actor.wallRadius = 0.0f;
        actor.clipFlags = CF_CLIPEDGES;
        actor.bound = zanBound(zanVec3(-r, -r, 0.0f), zanVec3(r, r, h));
        actor.SetPosition(p);
        actor.floorHeight = actor.GetFloorHeight();
    }
};

// room.map: one 1024-unit square room at floor 0, split along its diagonal: sector 0 below it
// (x > y), sector 1 above.
TEST_F(ActorProbesTest, CheckPositionPutsTheActorBackWhetherItPassesOrNot) {
    Load("room.map");
    struct Case {
        const char *name;
        zanVec3 point;
        bool passes;
    };
    const Case cases[] = {
        {"across the diagonal", {300.0f, 700.0f, 0.0f}, true},
        {"through the wall", {700.0f, 1200.0f, 0.0f}, false},
    };
    for (const Case &c : cases) {
        target_t actor;
        Place(actor, zanVec3(700.0f, 300.0f, 8.0f));
        actor.vMovement = zanVec3(1.0f, 2.0f, 3.0f);
        actor.floorHeight = 4.0f;
        actor.ceilingHeight = 500.0f;
        sector_t *sector = actor.sector;
        ASSERT_EQ(&zanGame::cWorld->sectors[0], sector);

        EXPECT_EQ(c.passes, actor.CheckPosition(c.point)) << c.name;
        EXPECT_EQ(sector, actor.sector) << c.name;
        EXPECT_EQ(700.0f, actor.vOrigin.x) << c.name;
        EXPECT_EQ(300.0f, actor.vOrigin.y) << c.name;
        EXPECT_EQ(8.0f, actor.vOrigin.z) << c.name;
        EXPECT_EQ(1.0f, actor.vMovement.x) << c.name;
        EXPECT_EQ(2.0f, actor.vMovement.y) << c.name;
        EXPECT_EQ(3.0f, actor.vMovement.z) << c.name;
        EXPECT_EQ(4.0f, actor.floorHeight) << c.name;
        EXPECT_EQ(500.0f, actor.ceilingHeight) << c.name;
        // Still in its own sector's list, and only there.
        EXPECT_EQ(&actor.sectorLink, sector->objects.Prev()) << c.name;
        EXPECT_EQ(&zanGame::cWorld->sectors[1].objects, zanGame::cWorld->sectors[1].objects.Next()) << c.name;
    }
}

TEST_F(ActorProbesTest, CheckPositionIsStoppedByASolidActorAndRefusedWithoutASector) {
    Load("room.map");
    target_t actor;
    Place(actor, zanVec3(512.0f, 300.0f, 0.0f));
    target_t obstacle;
    Place(obstacle, zanVec3(512.0f, 500.0f, 0.0f), 32.0f);
    EXPECT_TRUE(actor.CheckPosition(zanVec3(512.0f, 700.0f, 0.0f)));
    obstacle.flags |= AF_SOLID;
    EXPECT_FALSE(actor.CheckPosition(zanVec3(512.0f, 700.0f, 0.0f)));

    target_t offMap;
    EXPECT_FALSE(offMap.CheckPosition(zanVec3(10.0f, 0.0f, 0.0f)));
}

// The fan runs from straight ahead (+y) to 110 degrees towards +x: walls behind and to the left
// are never probed.
TEST_F(ActorProbesTest, IsObstructedProbesOnlyAheadAndToTheRight) {
    Load("room.map");
    struct Case {
        const char *wall;
        zanVec3 centre;
        bool obstructed;
    };
    const Case cases[] = {
        {"behind (180 degrees)", {512.0f, 60.0f, 0.0f}, false},
        {"to the left (270 degrees)", {60.0f, 512.0f, 0.0f}, false},
        {"ahead", {512.0f, 964.0f, 0.0f}, true},
        {"to the right", {964.0f, 512.0f, 0.0f}, true},
    };
    for (const Case &c : cases) {
        target_t actor;
        Place(actor, c.centre);
        EXPECT_EQ(c.obstructed, actor.IsObstructed(100.0f)) << c.wall;
        EXPECT_EQ(c.obstructed, actor.IsObstructed(c.centre, 100.0f)) << c.wall;
    }
}

TEST_F(ActorProbesTest, GetCollisionFreePositionSearchesRingsAndFallsBackToTheOrigin) {
    Load("room.map");
    struct Case {
        const char *name;
        zanVec3 origin;
        float distance;
        bool moves;
    };
    const Case cases[] = {
        {"distance 0, a free spot", {512.0f, 512.0f, 0.0f}, 0.0f, false},
        {"distance 0, by the wall", {512.0f, 1000.0f, 0.0f}, 0.0f, false},
        {"no ring reaches a free spot", {512.0f, 1000.0f, 0.0f}, 51.2f, false},
        {"the second ring does", {512.0f, 1000.0f, 0.0f}, 102.4f, true},
        {"inwards from 102.4", {512.0f, 1000.0f, 0.0f}, -102.4f, true},
    };
    for (const Case &c : cases) {
        target_t actor;
        Place(actor, c.origin);
        zanVec3 out(-1.0f, -1.0f, -1.0f);
        actor.GetCollisionFreePosition(out, c.distance);
        if (!c.moves) {
            EXPECT_EQ(c.origin.x, out.x) << c.name;
            EXPECT_EQ(c.origin.y, out.y) << c.name;
            EXPECT_EQ(c.origin.z, out.z) << c.name;
            continue;
        }
        // The spot passes every probe of the fan from the actor's own place, at the actor's height.
        EXPECT_GT(zanMath::Sqrt((out - c.origin).UnitSq()), 100.0f) << c.name;
        EXPECT_LE(out.y, 921.6f) << c.name;
        EXPECT_EQ(c.origin.z, out.z) << c.name;
        EXPECT_EQ(c.origin.x, actor.vOrigin.x) << c.name;
        EXPECT_EQ(c.origin.y, actor.vOrigin.y) << c.name;
    }
}

TEST_F(ActorProbesTest, GetAvoidanceAngleSidestepsByTheObjectIdsParity) {
    Load("room.map");
    target_t obstacle;
    Place(obstacle, zanVec3(512.0f, 500.0f, 0.0f), 32.0f);
    obstacle.flags |= AF_SOLID;
    const zanVec3 goal(512.0f, 700.0f, 0.0f);
    struct Case {
        int objID;
        uint32_t flags;
        float expected;
    };
    const float side = (22.5f + 11.25f) * zanMath::rad;
    const Case cases[] = {
        {5, 0u, side},
        {4, 0u, -side},
        {5, AF_STATIONARY, 0.25f},
    };
    for (const Case &c : cases) {
        target_t actor;
        Place(actor, zanVec3(512.0f, 300.0f, 0.0f));
        actor.objID = c.objID;
        actor.flags = c.flags;
        actor.yaw = 0.25f;
        EXPECT_NEAR(c.expected, actor.GetAvoidanceAngle(goal, 4.0f), 1e-5f) << c.objID << " " << c.flags;
        // An actor in the way is no wall.
        EXPECT_EQ(0u, actor.flags & AF_COLLIDEDWITHWALL) << c.objID;
    }
    // Nothing in the way: straight at the point.
    obstacle.flags &= ~AF_SOLID;
    target_t actor;
    Place(actor, zanVec3(512.0f, 300.0f, 0.0f));
    EXPECT_NEAR(0.0f, actor.GetAvoidanceAngle(goal, 4.0f), 1e-6f);
    EXPECT_EQ(0u, actor.flags & AF_COLLIDEDWITHWALL);

    // A wall in the way is: the first probe tells, and the sidestep still finds open floor.
    target_t byWall;
    Place(byWall, zanVec3(512.0f, 950.0f, 0.0f));
    byWall.objID = 5;
    const float turn = byWall.GetAvoidanceAngle(zanVec3(512.0f, 1100.0f, 0.0f), 4.0f);
    EXPECT_NE(0u, byWall.flags & AF_COLLIDEDWITHWALL);
    EXPECT_GT(zanMath::Fabs(turn), 0.5f);
}

TEST_F(ActorProbesTest, RandomDecisionClampsItsBitCountAndDrawsOnce) {
    target_t actor;
    struct Case {
        int n;
        int same; // the count it acts as
    };
    const Case cases[] = {{1, 1}, {0, 1}, {-5, 1}, {31, 31}, {32, 31}, {1000, 31}, {5, 5}};
    for (const Case &c : cases) {
        for (int seed = 0; seed < 40; seed++) {
            actor.gameTicks = seed * 37;
            zanRand::SetSeed(seed);
            const bool expected = actor.RandomDecision(c.same);
            const int next = zanRand::Int();
            zanRand::SetSeed(seed);
            EXPECT_EQ(expected, actor.RandomDecision(c.n)) << c.n << " seed " << seed;
            EXPECT_EQ(next, zanRand::Int()) << c.n << ": one step of the generator";
            if (c.same == 1) {
                EXPECT_TRUE(expected) << c.n;
            }
        }
    }
    int yes = 0;
    zanRand::SetSeed(3);
    for (int i = 0; i < 1000; i++) {
        actor.gameTicks = i;
        yes += actor.RandomDecision(2) ? 1 : 0;
    }
    EXPECT_GT(yes, 400);
    EXPECT_LT(yes, 600);
}

TEST_F(ActorProbesTest, InflictDamageAppliesTheDamageClass) {
    Load("room.map");
    zanGameDefs &defs = zanGame::cLocal->Defs();
    target_t source;
    Place(source, zanVec3(512.0f, 300.0f, 0.0f));
    struct Case {
        const char *damageClass;
        float distance; // of the target from the source
        int hits;
        int amount;
    };
    const Case cases[] = {
        {"testMelee", 100.0f, 1, 7},
        {"missing", 100.0f, 0, 0},
        // A quake reaches radius x 3.2 units from the source's centre (32 units above its origin).
        {"testQuake", 20.0f, 1, 3},
        {"testQuake", 40.0f, 0, 0},
    };
    for (const Case &c : cases) {
        target_t target;
        Place(target, zanVec3(512.0f + c.distance, 300.0f, 32.0f));
        target.InflictDamage(&source, defs.defDamageInfo.GetEntry(c.damageClass));
        EXPECT_EQ(c.hits, target.hits) << c.damageClass << " " << c.distance;
        EXPECT_EQ(c.amount, target.lastAmount) << c.damageClass << " " << c.distance;
        if (c.hits > 0) {
            EXPECT_EQ(&source, target.lastInflictor) << c.damageClass;
        }
    }
    target_t target;
    Place(target, zanVec3(600.0f, 300.0f, 0.0f));
    for (int i = 0; i < 50; i++) {
        target.InflictDamage(&source, defs.defDamageInfo.GetEntry("testHalf"));
        EXPECT_GE(target.lastAmount, 20);
        EXPECT_LE(target.lastAmount, 40);
    }
}

// The attack point is 32 units up in the attacker's frame; the target stands 40 units from it,
// measured from its centre (origin plus half its height).
TEST_F(ActorProbesTest, MeleeObjectHitsOtherTypesInReachAndLeavesTheBound) {
    Load("room.map");
    struct Case {
        const char *name;
        float range;
        int targetType;
        uint32_t targetFlags;
        float forward; // the attack point's distance behind the attacker's frame (world +y)
        int hits;
    };
    const Case cases[] = {
        {"range 1.0: 20 < 10 + 10.24", 1.0f, 2, AF_SOLID, 0.0f, 1},
        {"range 0.9: 20 > 10 + 9.216", 0.9f, 2, AF_SOLID, 0.0f, 0},
        {"the attacker's own type", 1.0f, 1, AF_SOLID, 0.0f, 0},
        {"not solid", 1.0f, 2, 0u, 0.0f, 0},
        // Beyond the bound grown by radius and reach: found because the box holds the point.
        {"a far attack point", 1.0f, 2, AF_SOLID, 300.0f, 1},
    };
    for (const Case &c : cases) {
        target_t attacker;
        Place(attacker, zanVec3(512.0f, 300.0f, 0.0f));
        attacker.defType = 1;
        attacker.bound = zanBound(zanVec3(-128.0f, -128.0f, -128.0f), zanVec3(128.0f, 128.0f, 128.0f));
        target_t target;
        Place(target, zanVec3(552.0f, 300.0f + c.forward, 0.0f), 10.0f, 64.0f);
        target.defType = c.targetType;
        target.flags = c.targetFlags;

        // The attacker faces +y; its frame is turned half a circle, so -y there is +y in the world.
        attacker.MeleeObject("testMelee", zanVec3(0.0f, -c.forward, 32.0f), c.range);
        EXPECT_EQ(c.hits, target.hits) << c.name;
        EXPECT_EQ(c.hits > 0 ? 7 : 0, target.lastAmount) << c.name;
        EXPECT_EQ(0, attacker.hits) << c.name;
        EXPECT_EQ(-128.0f, attacker.bound.min.x) << c.name;
        EXPECT_EQ(-128.0f, attacker.bound.min.y) << c.name;
        EXPECT_EQ(-128.0f, attacker.bound.min.z) << c.name;
        EXPECT_EQ(128.0f, attacker.bound.max.x) << c.name;
        EXPECT_EQ(128.0f, attacker.bound.max.y) << c.name;
        EXPECT_EQ(128.0f, attacker.bound.max.z) << c.name;
        EXPECT_EQ(0, target.refCount) << c.name;
    }
}

// The blast of "testBlast" reaches 20 x 10.24 = 204.8 units from the source's origin (at the floor),
// measured to a target's centre, 32 units up: one 100 units away takes 100 x sqrt(1 - (100^2 +
// 32^2) / 204.8^2) = 85.9, cut to 85.
TEST_F(ActorProbesTest, AnExplosionHurtsTheSolidAndTheDeadThatTheSourceSeesByTheirDistance) {
    Load("room.map");
    zanGameDefs &defs = zanGame::cLocal->Defs();
    struct Case {
        const char *name;
        zanVec3 at;
        uint32_t flags;
        int hits;
        int amount;
    };
    const Case cases[] = {
        {"solid, 100 units away", {500.0f, 300.0f, 0.0f}, AF_SOLID, 1, 85},
        {"dead", {400.0f, 200.0f, 0.0f}, AF_DEAD, 1, 85},
        {"neither solid nor dead", {300.0f, 300.0f + 1.0f, 0.0f}, 0u, 0, 0},
        {"beyond the radius", {620.0f, 300.0f, 0.0f}, AF_SOLID, 0, 0},
    };
    target_t source;
    Place(source, zanVec3(400.0f, 300.0f, 0.0f));
    for (const Case &c : cases) {
        target_t target;
        Place(target, c.at);
        target.flags = c.flags;
        zanVec3 origin = source.vOrigin;
        zanGame::cWorld->EmitExplosion(&source, origin, 0.0f, defs.defDamageInfo.GetEntry("testBlast"));
        EXPECT_EQ(c.hits, target.hits) << c.name;
        EXPECT_EQ(c.amount, target.lastAmount) << c.name;
        if (c.hits > 0) {
            EXPECT_EQ(&source, target.lastInflictor) << c.name;
        }
        EXPECT_EQ(0, target.refCount) << c.name;
    }
    EXPECT_EQ(0, source.hits) << "the source itself";

    target_t target;
    Place(target, zanVec3(500.0f, 300.0f, 0.0f));
    target.flags = AF_SOLID;
    zanVec3 origin = source.vOrigin;
    // A radius of its own replaces the definition's; the name form finds the definition.
    zanGame::cWorld->EmitExplosion(&source, origin, 100.0f, zanStr("testBlast"));
    EXPECT_EQ(0, target.hits) << "104.9 units are beyond a radius of 100";
    zanGame::cWorld->EmitExplosion(&source, origin, 150.0f, zanStr("testBlast"));
    EXPECT_EQ(1, target.hits);
    // No blast without "bExplode", without a definition, or from a source without a sector.
    zanGame::cWorld->EmitExplosion(&source, origin, 0.0f, defs.defDamageInfo.GetEntry("testNoBlast"));
    zanGame::cWorld->EmitExplosion(&source, origin, 0.0f, zanStr("noSuchDamage"));
    target_t offMap;
    zanGame::cWorld->EmitExplosion(&offMap, origin, 0.0f, zanStr("testBlast"));
    EXPECT_EQ(1, target.hits);

    // The player's body takes a quarter; an effect's blast spares the actor that fired it.
    blastBody_t body;
    Place(body, zanVec3(500.0f, 300.0f, 0.0f));
    body.flags = AF_SOLID;
    blastFx_t fx;
    fx.SetPosition(zanVec3(400.0f, 300.0f, 0.0f));
    fx.SetOwner(&target);
    zanGame::cWorld->EmitExplosion(&fx, origin, 0.0f, zanStr("testBlast"));
    EXPECT_EQ(1, target.hits) << "the effect's owner";
    EXPECT_EQ(1, body.hits);
    EXPECT_EQ(21, body.lastAmount) << "a quarter of 85";
    fx.SetOwner(nullptr);
}

// lcorner.map: an L of three 256-unit squares; the square from (256, 256) to (512, 512) is solid.
TEST_F(ActorProbesTest, AnExplosionSparesWhatAWallHidesFromTheSource) {
    Load("lcorner.map");
    target_t source;
    Place(source, zanVec3(100.0f, 400.0f, 0.0f));
    target_t hidden;
    Place(hidden, zanVec3(400.0f, 200.0f, 0.0f));
    hidden.flags = AF_SOLID;
    target_t seen;
    Place(seen, zanVec3(200.0f, 200.0f, 0.0f));
    seen.flags = AF_SOLID;
    zanVec3 origin = source.vOrigin;
    zanGame::cWorld->EmitExplosion(&source, origin, 500.0f, zanStr("testBlast"));
    EXPECT_EQ(0, hidden.hits);
    EXPECT_EQ(1, seen.hits);
}

// A script method over the solid actors around a point: found once by its full declaration, called
// with each other solid actor and the four values; a method the class lacks is a warning and no
// call.
TEST_F(ActorProbesTest, InteractActorsAtPositionCallsTheScriptMethodOnSolidActorsAround) {
    Load("room.map");
    target_t actor;
    Place(actor, zanVec3(512.0f, 300.0f, 0.0f));
    auto *script = new zanTest::RecordingScriptObject;
    script->method = "void Push(zActor@, const float, const float, const float, const float)";
    actor.scriptObject = script;
    target_t near;
    Place(near, zanVec3(540.0f, 300.0f, 0.0f), 10.0f);
    near.flags = AF_SOLID;
    target_t loose;
    Place(loose, zanVec3(500.0f, 310.0f, 0.0f), 10.0f);

    actor.InteractActorsAtPosition(zanVec3(512.0f, 300.0f, 0.0f), "Push", 1.0f, 2.0f, 3.0f, 4.0f);
    ASSERT_EQ(1u, script->calls.size());
    EXPECT_EQ(std::vector<void *>{&near}, script->calls[0].handles);
    EXPECT_EQ((std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}), script->calls[0].floats);
    EXPECT_EQ(1, script->finished);
    EXPECT_EQ(0, near.refCount);

    zan::cvarDeveloper.Set("1");
    PrintCapture printed;
    actor.InteractActorsAtPosition(zanVec3(512.0f, 300.0f, 0.0f), "Pull", 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(1u, script->calls.size());
    EXPECT_NE(std::string::npos, printed.Text().find("Declaration (void Pull(zActor@, const float, const "
                                                     "float, const float, const float)) not found\n"))
        << printed.Text();
}

// A blow whose death takes the victim out of the tree and removes a neighbour: every target was
// chosen before the first blow, the removed one is spared, and no reference stays behind.
TEST_F(ActorProbesTest, MeleeObjectSurvivesTargetsLeavingTheTreeDuringTheWalk) {
    Load("room.map");
    target_t attacker;
    Place(attacker, zanVec3(512.0f, 300.0f, 0.0f));
    attacker.defType = 1;
    target_t first;
    target_t second;
    target_t third;
    Place(first, zanVec3(530.0f, 300.0f, 0.0f), 10.0f);
    Place(second, zanVec3(494.0f, 300.0f, 0.0f), 10.0f);
    Place(third, zanVec3(512.0f, 318.0f, 0.0f), 10.0f);
    target_t *targets[] = {&first, &second, &third};
    int blows = 0;
    for (target_t *t : targets) {
        t->defType = 2;
        t->flags = AF_SOLID;
        // Whichever is struck first unlinks itself and removes the others.
        t->onHit = [&targets, &blows](target_t &self) {
            if (blows++ > 0) {
                return;
            }
            self.UnlinkArea();
            self.Remove();
            for (target_t *other : targets) {
                if (other != &self) {
                    other->Remove();
                }
            }
        };
    }
    attacker.MeleeObject("testMelee", zanVec3(0.0f, 0.0f, 32.0f), 1.0f);
    EXPECT_EQ(1, first.hits + second.hits + third.hits);
    for (target_t *t : targets) {
        EXPECT_EQ(0, t->refCount);
        EXPECT_TRUE(t->IsStale());
    }
}

TEST_F(ActorProbesTest, TransformedPointsTurnWithTheYawAndScale) {
    target_t actor;
    actor.vOrigin = zanVec3(100.0f, 200.0f, 10.0f);
    actor.vScale = zanVec3(2.0f, 3.0f, 4.0f);
    struct Case {
        float yaw;
        zanVec3 local;
        zanVec3 expected;
    };
    const float pi = zanMath::pi;
    const Case cases[] = {
        // The actor's frame is its yaw turned half a circle: at yaw 0, local -y is world +y.
        {0.0f, {0.0f, -10.0f, 0.0f}, {100.0f, 230.0f, 10.0f}},
        {0.0f, {5.0f, 0.0f, 1.0f}, {90.0f, 200.0f, 14.0f}},
        {pi, {5.0f, -10.0f, 0.0f}, {110.0f, 170.0f, 10.0f}},
    };
    for (const Case &c : cases) {
        actor.yaw = c.yaw;
        const zanVec3 p = actor.GetTransformedVector(c.local);
        EXPECT_NEAR(c.expected.x, p.x, 1e-3f) << c.yaw;
        EXPECT_NEAR(c.expected.y, p.y, 1e-3f) << c.yaw;
        EXPECT_NEAR(c.expected.z, p.z, 1e-3f) << c.yaw;
    }
    // Turning towards a point: the signed angle from the yaw.
    actor.yaw = 0.0f;
    EXPECT_NEAR(pi / 2.0f, actor.GetTurnYaw(zanVec3(200.0f, 200.0f, 0.0f)), 1e-5f);
    actor.yaw = pi / 2.0f;
    EXPECT_NEAR(-pi / 2.0f, actor.GetTurnYaw(zanVec3(100.0f, 300.0f, 0.0f)), 1e-5f);
}

// --- Effects and projectiles spawned from the actor's frame -----------------------------------

// The effect starts at the point of the actor's frame, in the sector a probe from the actor finds
// there, moving as the actor moves, with the actor's rotation or the one given.
TEST_F(ActorProbesTest, SpawnFxStartsAtThePointOfTheActorsFrameInTheSectorThere) {
    Load("room.map");
    zanTest::RecordingFx fx;
    zanTest::ServiceSwap<zanFXManager> swap(zanGame::cFxManager, &fx);
    target_t actor;
    Place(actor, zanVec3(300.0f, 200.0f, 0.0f));
    ASSERT_EQ(&zanGame::cWorld->sectors[0], actor.sector);
    actor.vMovement = zanVec3(1.0f, 2.0f, 3.0f);
    actor.qRotation = zanQuat(0.7f, zanVec3::vecUp);
    const zanQuat given(0.3f, zanVec3::vecRight);
    // At yaw 0 the frame's -y is the world's +y: 400 units on, across the diagonal, is sector 1.
    actor.SpawnFx("fx/a.zfx", zanVec3(0.0f, -400.0f, 8.0f));
    actor.SpawnFx("fx/b.zfx", 0.0f, -400.0f, 8.0f);
    actor.SpawnFx("fx/c.zfx", zanVec3(0.0f, -400.0f, 8.0f), given);
    actor.SpawnFx("fx/d.zfx", 0.0f, -400.0f, 8.0f, given);
    ASSERT_EQ(4u, fx.spawns.size());
    const char *const paths[] = {"fx/a.zfx", "fx/b.zfx", "fx/c.zfx", "fx/d.zfx"};
    for (size_t i = 0; i < fx.spawns.size(); i++) {
        const zanTest::RecordingFx::spawn_t &s = fx.spawns[i];
        EXPECT_EQ(paths[i], s.path);
        EXPECT_EQ(&actor, s.source) << i;
        EXPECT_NEAR(300.0f, s.origin.x, 1e-3f) << i;
        EXPECT_NEAR(600.0f, s.origin.y, 1e-3f) << i;
        EXPECT_NEAR(8.0f, s.origin.z, 1e-3f) << i;
        EXPECT_EQ(&zanGame::cWorld->sectors[1], s.sector) << i;
        EXPECT_EQ(2.0f, s.velocity.y) << i;
        EXPECT_EQ(nullptr, s.parent) << i;
        EXPECT_TRUE(s.blood) << i;
        const zanQuat &q = i < 2 ? actor.qRotation : given;
        EXPECT_EQ(q.z, s.rotation.z) << i;
        EXPECT_EQ(q.w, s.rotation.w) << i;
    }
    // The probe left the actor as it was.
    EXPECT_EQ(&zanGame::cWorld->sectors[0], actor.sector);
    EXPECT_EQ(300.0f, actor.vOrigin.x);
    EXPECT_EQ(2.0f, actor.vMovement.y);

    zanTest::ServiceSwap<zanFXManager> none(zanGame::cFxManager, nullptr);
    EXPECT_EQ(nullptr, actor.SpawnFx("fx/a.zfx", zanVec3()));
}

// A projectile starts where the probe to its point stops (at a wall or an actor), never beyond,
// points 30.72 units above the target and never pitches up more than the limit.
TEST_F(ActorProbesTest, SpawnProjectileStartsShortOfWallsAndActorsAndAimsAboveTheTarget) {
    Load("room.map");
    zanTest::RecordingFx fx;
    zanTest::ServiceSwap<zanFXManager> swap(zanGame::cFxManager, &fx);
    struct Case {
        const char *name;
        bool blocker;   // a solid actor stands at x 960 on the way
        zanVec3 target; // the start's height is 32
        float maxPitch;
        float startMin; // the start's x lies within
        float startMax;
        float expectedPitch; // up from the horizontal, radians; NAN: the aim's own
    };
    const float aimed = NAN;
    const Case cases[] = {
        {"the room's east wall", false, {300.0f, 500.0f, 1.28f}, 1.0f, 950.0f, 1024.0f, aimed},
        {"a solid actor", true, {300.0f, 500.0f, 1.28f}, 1.0f, 900.0f, 950.0f, aimed},
        {"a target high above", false, {300.0f, 500.0f, 3000.0f}, 0.2f, 950.0f, 1024.0f, 0.2f},
        {"a target below", false, {300.0f, 500.0f, -600.0f}, 0.2f, 950.0f, 1024.0f, aimed},
    };
    for (const Case &c : cases) {
        target_t actor;
        Place(actor, zanVec3(900.0f, 500.0f, 0.0f));
        target_t blocker;
        if (c.blocker) {
            Place(blocker, zanVec3(960.0f, 500.0f, 0.0f));
            blocker.flags = AF_SOLID;
        }
        fx.spawns.clear();
        // At yaw 0 the frame's -x is the world's +x: the point lies beyond the wall at x 1024.
        actor.SpawnProjectile("fx/shot.zfx", zanVec3(-200.0f, 0.0f, 32.0f), c.target, c.maxPitch);
        ASSERT_EQ(1u, fx.spawns.size()) << c.name;
        const zanTest::RecordingFx::spawn_t &s = fx.spawns[0];
        EXPECT_EQ(&actor, s.source) << c.name;
        EXPECT_EQ(0.0f, s.velocity.UnitSq()) << c.name;
        EXPECT_EQ(&zanGame::cWorld->sectors[0], s.sector) << c.name;
        // On the way from the actor to the point (900, 500, 0) .. (1100, 500, 32), where it stopped.
        EXPECT_GT(s.origin.x, c.startMin) << c.name;
        EXPECT_LE(s.origin.x, c.startMax) << c.name;
        EXPECT_NEAR(500.0f, s.origin.y, 1e-3f) << c.name;
        EXPECT_NEAR(32.0f * (s.origin.x - 900.0f) / 200.0f, s.origin.z, 1e-2f) << c.name;

        // The rotation's forward axis: towards the target in plan, and up by the pitch.
        const zanVec3 forward = zanVec3::vecForward * s.rotation;
        zanVec3 aim = c.target + zanVec3(0.0f, 0.0f, 30.72f) - s.origin;
        aim.Normalize();
        const float planAim = std::atan2(aim.x, aim.y);
        EXPECT_NEAR(planAim, std::atan2(forward.x, forward.y), 1e-3f) << c.name;
        const float pitch = std::asin(forward.z);
        EXPECT_NEAR(std::isnan(c.expectedPitch) ? std::asin(aim.z) : c.expectedPitch, pitch, 2e-3f) << c.name;
        EXPECT_EQ(900.0f, actor.vOrigin.x) << c.name;
    }
}

} // namespace
