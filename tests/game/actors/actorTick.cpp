// The actor's tic: the delayed trigger, sleeping and waking by the player's body (and keeping its
// dormancy without one), which steps a tic skips, movement under friction, gravity and bounce on
// the generated maps, corpses sliding down steep floors, head tracking, floor alignment and the
// bound refreshed from the model.
#include "game/actors/actor.h"

#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "game/actors/headTrack.h"
#include "game/anim/animState.h"
#include "game/base/objectList.h"
#include "game/collision/cmodel.h"
#include "game/world/spawnFlags.h"
#include "math/zmath.h"
#include "renderer/renderModel.h"

#include "support/looseBase.h"
#include "support/serviceSwap.h"
#include "support/testFolder.h"
#include "support/testPlayer.h"
#include "support/text.h"

#include "support/generatedMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Counts the callbacks a tic makes, and leaves the level's lists when it goes.
class tickActor_t : public zanActor {
  public:
    ~tickActor_t() override {
        UnlinkArea();
        sectorLink.Remove();
    }
    void OnActivate(zanWorldObject *other) override {
        activations++;
        activatedBy = other;
        activatedOnTic = gameTicks;
        heldDuringActivate = other != nullptr ? other->refCount : -1;
    }
    void OnSleep() override { sleeps++; }
    void OnWake() override { wakes++; }
    int activations = 0;
    int activatedOnTic = -1;
    int heldDuringActivate = -1;
    zanWorldObject *activatedBy = nullptr;
    int sleeps = 0;
    int wakes = 0;
};

class still_t : public zanWorldObject {
  public:
    ~still_t() override {
        UnlinkArea();
        sectorLink.Remove();
    }
    void Tick() override {}
};

bool Finite(const zanVec3 &v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool SameVec(const zanVec3 &a, const zanVec3 &b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The tics until the pending trigger fires, counted from the first.
TEST(ActorTick, ADelayedTriggerFiresWhenTheDelayRunsOut) {
    struct Case {
        float delay;
        int firesOnTic; // 1 = the first tic
    };
    // 0.1 - 0.05 = 0.05, then 0.0.
    const Case cases[] = {{0.0f, 1}, {0.05f, 1}, {0.1f, 2}, {1.0f, 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.delay);
        still_t activator;
        tickActor_t actor;
        actor.flags = AF_TRIGGERNAIMDELAY | AF_HIDDEN;
        actor.triggerDelay = c.delay;
        actor.bTriggering = true;
        actor.SetActivator(&activator);
        for (int tic = 1; tic <= c.firesOnTic + 2; tic++) {
            actor.Tick();
            EXPECT_EQ(tic >= c.firesOnTic ? 1 : 0, actor.activations) << "tic " << tic;
            EXPECT_EQ(tic < c.firesOnTic, (actor.flags & AF_TRIGGERNAIMDELAY) != 0) << "tic " << tic;
        }
        // Fired with its activator, still held while it ran, then let go of.
        EXPECT_EQ(c.firesOnTic - 1, actor.activatedOnTic);
        EXPECT_EQ(&activator, actor.activatedBy);
        EXPECT_EQ(1, actor.heldDuringActivate);
        EXPECT_FALSE(actor.bTriggering);
        EXPECT_EQ(nullptr, actor.Activator());
        EXPECT_EQ(0, activator.refCount);
        // The activation's own flag changes are its business; the tic leaves AF_HIDDEN alone.
        EXPECT_NE(0u, actor.flags & AF_HIDDEN);
        EXPECT_EQ(c.firesOnTic + 2, actor.gameTicks);
    }
}

// A placed actor triggered with the placement's delay of 0.5 (the float at +108 of its record)
// waits ten tics, in floats, and a second trigger while it waits changes nothing.
TEST(ActorTick, APlacementsTriggerDelayRunsTenTicsForHalfASecond) {
    mapActor_t record{};
    const float delay = 0.5f;
    memcpy(reinterpret_cast<unsigned char *>(&record) + 108, &delay, sizeof(delay));
    still_t activator;
    still_t other;
    tickActor_t actor;
    actor.mapActor = &record;
    actor.Trigger(&activator);
    ASSERT_TRUE(actor.bTriggering);
    for (int tic = 1; tic <= 12; tic++) {
        actor.Tick();
        if (tic == 3) {
            actor.Trigger(&other);
        }
        EXPECT_EQ(tic >= 10 ? 1 : 0, actor.activations) << "tic " << tic;
    }
    EXPECT_EQ(9, actor.activatedOnTic);
    EXPECT_EQ(&activator, actor.activatedBy);
    EXPECT_EQ(0, activator.refCount);
    EXPECT_EQ(0, other.refCount);
}

// The body walks away and comes back; each change of dormancy calls its callback once.
TEST(ActorTick, ActorsSleepFarFromTheBodyAndWakeNearIt) {
    zanTest::RecordPlayer player;
    zanTest::ServiceSwap<zanPlayer> swap(zanGame::cPlayer, &player);
    tickActor_t actor;
    tickActor_t always;
    always.flags = AF_ALWAYSACTIVE;
    struct Step {
        float bodyX; // the actors stand at the origin
        bool dormant;
        int sleeps;
        int wakes;
    };
    // The default sleep range is 4096 (squared 16777216): at exactly 4096 the actor sleeps.
    const Step steps[] = {
        {100.0f, false, 0, 0}, {4095.0f, false, 0, 0}, {4096.0f, true, 1, 0}, {9000.0f, true, 1, 0},
        {4096.0f, true, 1, 0}, {4095.5f, false, 1, 1}, {10.0f, false, 1, 1},  {5000.0f, true, 2, 1},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.bodyX);
        player.body.vOrigin = zanVec3(s.bodyX, 0.0f, 0.0f);
        actor.Tick();
        always.Tick();
        EXPECT_EQ(s.dormant, (actor.flags & AF_DORMANT) != 0);
        EXPECT_EQ(s.sleeps, actor.sleeps);
        EXPECT_EQ(s.wakes, actor.wakes);
        EXPECT_EQ(0u, always.flags & AF_DORMANT);
        EXPECT_EQ(0, always.sleeps + always.wakes);
    }
    // A dormant actor still counts its tics.
    EXPECT_EQ(8, actor.gameTicks);
}

// A level without a player start has no body: nothing to measure, so nobody falls asleep or
// wakes up, whether the player service is missing or has no body.
TEST(ActorTick, WithoutABodyDormancyStaysAsItIs) {
    zanTest::RecordPlayer player;
    player.hasBody = false;
    for (zanPlayer *service : {static_cast<zanPlayer *>(nullptr), static_cast<zanPlayer *>(&player)}) {
        zanTest::ServiceSwap<zanPlayer> swap(zanGame::cPlayer, service);
        for (uint32_t start : {0u, static_cast<uint32_t>(AF_DORMANT)}) {
            tickActor_t actor;
            actor.flags = start;
            for (int i = 0; i < 3; i++) {
                actor.Tick();
            }
            EXPECT_EQ(start, actor.flags & AF_DORMANT) << (service != nullptr) << " " << start;
            EXPECT_EQ(0, actor.sleeps + actor.wakes);
            EXPECT_EQ(3, actor.gameTicks);
        }
    }
}

// The rooms of the generated maps, loaded as loose files.
class ActorTickMap : public zanTest::GeneratedMapTest {
  protected:
    // An actor standing at p (z on the floor when p.z is below it), with the sizes of a creature.
    static void Place(tickActor_t &actor, const zanVec3 &p) {
        actor.radius = 16.0f;
        actor.height = 64.0f;
        actor.wallRadius = 0.0f;
        actor.SetPosition(p);
        ASSERT_NE(nullptr, actor.sector);
        const float floor = actor.GetFloorHeight();
        if (actor.vOrigin.z < floor) {
            actor.vOrigin.z = floor;
        }
        actor.floorHeight = floor;
    }
};

// Velocities after one tic on the flat floor of room.map (friction 0.5, gravity 0.75), and in
// the air above it.
TEST_F(ActorTickMap, FrictionGravityAndBounceShapeTheVelocity) {
    Load("room.map");
    struct Case {
        const char *what;
        float z;
        zanVec3 velocity;
        float gravity;
        float bounceDamp;
        zanVec3 expected;
    };
    const Case cases[] = {
        // Gravity 0: no friction, no fall, on the floor or above it.
        {"weightless on the floor", 0.0f, {3, 4, -2}, 0.0f, 0.5f, {3, 4, -2}},
        {"weightless in the air", 100.0f, {3, 4, -2}, 0.000009f, 0.0f, {3, 4, -2}},
        {"falling in the air", 100.0f, {3, 4, 0}, 0.75f, 0.0f, {3, 4, -0.75f}},
        {"walking on the floor", 0.0f, {3, 4, 0}, 0.75f, 0.0f, {1.5f, 2, 0}},
        // Landing: v - n (v . n)(damping + 1.05) along the floor's normal (0, 0, 1).
        {"landing without bounce", 0.0f, {2, 0, -10}, 0.75f, 0.0f, {1, 0, 0}},
        {"landing with bounce", 0.0f, {2, 0, -10}, 0.75f, 0.5f, {1, 0, 5.5f}},
        {"a rebound below 0.5 stops", 0.0f, {0, 0, -0.3f}, 0.75f, 0.5f, {0, 0, 0}},
        {"too slow to bounce", 0.0f, {0, 0, -0.005f}, 0.75f, 0.5f, {0, 0, -0.005f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tickActor_t actor;
        Place(actor, zanVec3(512, 512, c.z));
        actor.gravity = c.gravity;
        actor.bounceDamp = c.bounceDamp;
        actor.vVelocity = c.velocity;
        actor.Tick();
        EXPECT_NEAR(c.expected.x, actor.vVelocity.x, 1e-5f);
        EXPECT_NEAR(c.expected.y, actor.vVelocity.y, 1e-5f);
        EXPECT_NEAR(c.expected.z, actor.vVelocity.z, 1e-5f);
    }
}

TEST_F(ActorTickMap, WithoutGravityTheVelocityIsKeptExactlyAndSlowActorsStayPut) {
    Load("room.map");
    struct Case {
        zanVec3 velocity;
        bool moves;
    };
    // 0.3^2 + 0.1^2 is exactly 0.1 in floats: only a squared speed above it moves.
    const Case cases[] = {
        {{0.3f, 0.1f, 0.0f}, false},
        {{0.3f, 0.1001f, 0.0f}, true},
        {{0.0f, 0.0f, 0.0f}, false},
        {{5.0f, -3.0f, 0.0f}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.velocity.y);
        tickActor_t actor;
        Place(actor, zanVec3(300, 500, 0));
        actor.gravity = 0.0f;
        actor.vVelocity = c.velocity;
        const zanVec3 start = actor.vOrigin;
        for (int i = 0; i < 10; i++) {
            actor.Tick();
            EXPECT_TRUE(SameVec(c.velocity, actor.vVelocity)) << i;
        }
        EXPECT_EQ(c.moves, !SameVec(start, actor.vOrigin));
        if (c.moves) {
            EXPECT_NEAR(start.x + 10.0f * c.velocity.x, actor.vOrigin.x, 1e-3f);
            EXPECT_NEAR(start.y + 10.0f * c.velocity.y, actor.vOrigin.y, 1e-3f);
        }
    }
}

// What keeps a tic from moving an actor: each row would walk 5 units along x otherwise.
TEST_F(ActorTickMap, HeldDormantOrUnmovableActorsDoNotMove) {
    Load("room.map");
    // Without the room's body nothing wakes the dormant actor.
    zanGame::cLocal->Objects().RemoveAllGameObjects();
    struct Case {
        const char *what;
        uint32_t flags;
        int32_t spawnFlags3;
        bool moves;
    };
    const Case cases[] = {
        {"free", 0, 0, true},
        {"no movement", AF_NOMOVEMENT, 0, false},
        {"dormant", AF_DORMANT, 0, false},
        {"held for its trigger animation", AF_HOLDTRIGGERANIM, 0, false},
        {"waiting for its trigger", AF_TRIGGERNAIMDELAY, 0, false},
        {"placed not to move", 0, SF3_NOTHINK, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tickActor_t actor;
        Place(actor, zanVec3(300, 500, 0));
        actor.gravity = 0.0f;
        actor.flags = c.flags;
        actor.spawnFlags3 = c.spawnFlags3;
        actor.vVelocity = zanVec3(5, 0, 0);
        const zanVec3 start = actor.vOrigin;
        actor.Tick();
        EXPECT_NEAR(c.moves ? 305.0f : 300.0f, actor.vOrigin.x, 1e-3f);
        EXPECT_TRUE(SameVec(zanVec3(5, 0, 0), actor.vVelocity));
        EXPECT_EQ(start.y, actor.vOrigin.y);
    }
    // Without a sector nothing moves either.
    tickActor_t lost;
    lost.gravity = 0.75f;
    lost.vVelocity = zanVec3(5, 0, 0);
    lost.Tick();
    EXPECT_TRUE(SameVec(zanVec3(0, 0, 0), lost.vOrigin));
    EXPECT_TRUE(SameVec(zanVec3(5, 0, 0), lost.vVelocity));
}

TEST_F(ActorTickMap, AnActorThatAvoidsWaterIsRemovedInIt) {
    Load("collisionareas.map");
    struct Case {
        const char *what;
        float x; // square 1 is water, square 0 dry
        uint32_t flags;
        bool removed;
    };
    const Case cases[] = {
        {"avoiding water, in water", 192.0f, AF_AVOIDWATER, true},
        {"avoiding water, on dry land", 64.0f, AF_AVOIDWATER, false},
        {"not avoiding it, in water", 192.0f, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tickActor_t actor;
        Place(actor, zanVec3(c.x, 64, 0));
        actor.flags = c.flags;
        actor.Tick();
        EXPECT_EQ(c.removed, actor.IsStale());
        // The tic of a removed actor ends there, uncounted.
        EXPECT_EQ(c.removed ? 0 : 1, actor.gameTicks);
    }
}

// cliffs.map: a strip of 128-unit squares along x; square 5 (x 640 to 768) is a cliff falling
// 128 units eastwards, a steep floor at 45 degrees (at x 700 it lies at z 68).
TEST_F(ActorTickMap, CorpsesSlideDownSteepFloorsAndWallWalkersStayOnThem) {
    Load("cliffs.map");
    const zanVec3 onSlope(700.0f, 64.0f, 68.0f);

    // A corpse slides downhill through actors, along the floors, for as long as it is on it.
    {
        tickActor_t corpse;
        Place(corpse, onSlope);
        corpse.flags = AF_DEAD;
        corpse.gravity = 0.75f;
        corpse.clipFlags = CF_CLIPEDGES;
        const zanVec3 start = corpse.vOrigin;
        corpse.Tick();
        EXPECT_EQ(CF_CLIPEDGES | CF_NOCLIPACTORS | CF_COLLIDEFLOORS | CF_ACTORMOVE,
                  zanGame::cCModel->clipFlags);
        EXPECT_GT(corpse.vVelocity.x, 1.0f);
        EXPECT_NEAR(0.0f, corpse.vVelocity.y, 1e-5f);
        EXPECT_GT(corpse.vOrigin.x, start.x);
        EXPECT_LT(corpse.vOrigin.z, start.z);
        for (int i = 0; i < 20; i++) {
            corpse.Tick();
            ASSERT_TRUE(Finite(corpse.vOrigin)) << i;
            ASSERT_TRUE(Finite(corpse.vVelocity)) << i;
        }
        // It ends below the cliff, on the level ground to the east.
        EXPECT_GT(corpse.vOrigin.x, 768.0f);
        EXPECT_NEAR(0.0f, corpse.vOrigin.z, 0.6f);
    }

    struct Case {
        const char *what;
        uint32_t flags;
        uint32_t clipFlags;
        bool slides;     // a corpse's push downhill, with the fall
        float velocityZ; // otherwise
    };
    const Case cases[] = {
        {"walking walls", 0, CF_CLIPEDGES | CF_WALKWALLS, false, 0.0f},
        {"without walking walls it falls", 0, CF_CLIPEDGES, false, -0.75f},
        // A corpse slides and falls whatever its clip flags.
        {"dead, walking walls", AF_DEAD, CF_CLIPEDGES | CF_WALKWALLS, true, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tickActor_t actor;
        Place(actor, onSlope);
        actor.flags = c.flags;
        actor.clipFlags = c.clipFlags;
        actor.gravity = 0.75f;
        actor.vVelocity = zanVec3(0, 0, 0);
        actor.Tick();
        if (c.slides) {
            EXPECT_GT(actor.vVelocity.x, 1.0f);
            EXPECT_LT(actor.vVelocity.z, -0.5f);
            continue;
        }
        EXPECT_FLOAT_EQ(c.velocityZ, actor.vVelocity.z);
        EXPECT_FLOAT_EQ(0.0f, actor.vVelocity.x);
        if (c.clipFlags & CF_WALKWALLS) {
            // Kept on the slope where it stood, on the ground.
            EXPECT_TRUE(actor.OnGround());
            EXPECT_FLOAT_EQ(onSlope.x, actor.vOrigin.x);
            EXPECT_NEAR(onSlope.z, actor.vOrigin.z, 1e-3f);
        }
    }
}

TEST(ActorTickUpHill, TheFactorIsRunOverRiseUphillAndOneOtherwise) {
    // A floor rising 1 unit per 2 along x, through the origin.
    mapVertex_t corners[3] = {{0, 0, 0, 512}, {100, 0, 50, 512}, {100, 100, 50, 512}};
    sector_t s;
    s.vertex[0] = &corners[0];
    s.vertex[1] = &corners[1];
    s.vertex[2] = &corners[2];
    s.floorPlane = zanPlane(corners[0].Floor(), corners[1].Floor(), corners[2].Floor());
    ASSERT_GT(s.floorPlane.c, 0.0f);
    struct Case {
        const char *what;
        zanVec3 a;
        zanVec3 b;
        float expected;
    };
    const Case cases[] = {
        {"uphill", {10, 10, 0}, {30, 10, 0}, 2.0f},
        {"uphill at an angle", {10, 10, 0}, {30, 30, 0}, std::sqrt(8.0f)},
        {"downhill", {30, 10, 0}, {10, 10, 0}, 1.0f},
        {"across", {10, 10, 0}, {10, 40, 0}, 1.0f},
        // A rise whose square underflows.
        {"a rise too small to square", {0, 0, 0}, {1e-30f, 0, 0}, 0.0f},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(c.expected, zanActor::GetUpHillCosine(s, c.a, c.b), c.expected * 0.005f) << c.what;
    }
}

// A target ahead and to the right of an actor facing +Y: the head turns and tilts towards it,
// within the info's speeds, and blends back once there is nothing to look at.
TEST(ActorTickHead, TheHeadTurnsTowardsItsTargetAndBlendsBack) {
    headTrackInfo_s info;
    info.eyeHeight = 50.0f;
    info.maxTurn = 1.0f;
    info.maxTurnSpeed = 0.2f;
    info.minLookDown = 0.5f;
    info.minLookSpeed = 0.2f;
    tickActor_t target;
    target.vOrigin = zanVec3(100, 100, 0);
    target.height = 0.0f;
    tickActor_t actor;
    actor.head.headTrackInfo = &info;
    actor.SetHeadTrackTarget(&target);

    actor.Tick();
    EXPECT_FLOAT_EQ(0.53333336f, actor.head.headTrackBlend);
    // The yaw to the target is pi/4 off the actor's; the step is limited to the turn speed.
    EXPECT_FLOAT_EQ(-0.2f * 0.26666668f, actor.head.headTurnAngle);
    // It looks down by atan(50 / 141.42): half of that, times the rate.
    const float down = std::atan2(50.0f, std::sqrt(2.0f) * 100.0f);
    EXPECT_NEAR(down * 0.5f * 0.26666668f, actor.head.headTiltAngle, 1e-3f);
    for (int i = 0; i < 200; i++) {
        actor.Tick();
    }
    EXPECT_FLOAT_EQ(1.0f, actor.head.headTrackBlend);
    EXPECT_NEAR(-zanMath::pi / 4.0f, actor.head.headTurnAngle, 1e-3f);
    EXPECT_NEAR(down, actor.head.headTiltAngle, 2e-3f);

    // Dead: the blend goes, the negative turn snaps to 0, the positive tilt eases off.
    actor.health = 0;
    const float tilt = actor.head.headTiltAngle;
    actor.Tick();
    EXPECT_FLOAT_EQ(1.0f - 0.13333334f, actor.head.headTrackBlend);
    EXPECT_EQ(0.0f, actor.head.headTurnAngle);
    EXPECT_FLOAT_EQ(tilt - 0.2f * 0.06666667f, actor.head.headTiltAngle);

    // Without head-track parameters the angles are left alone.
    tickActor_t plain;
    plain.head.headTurnAngle = 0.3f;
    plain.Tick();
    EXPECT_EQ(0.3f, plain.head.headTurnAngle);
    actor.SetHeadTrackTarget(nullptr);
}

TEST_F(ActorTickMap, FloorAlignmentEasesTheActorOntoTheSlope) {
    Load("cliffs.map");
    tickActor_t actor;
    Place(actor, zanVec3(700.0f, 64.0f, 68.0f));
    actor.flags = AF_ALIGNTOFLOOR | AF_NOMOVEMENT;
    const zanQuat ground = actor.GetGroundRotation();
    auto angle = [&](const zanQuat &q) {
        return zanMath::FastACos(ground.x * q.x + ground.y * q.y + ground.z * q.z + ground.w * q.w);
    };
    const float start = angle(actor.qLerpRotation);
    ASSERT_GT(start, 0.3f);
    actor.Tick();
    // A ninth of the way, and a little more.
    EXPECT_NEAR(start * 8.0f / 9.0f, angle(actor.qLerpRotation), 0.01f);
    for (int i = 0; i < 200; i++) {
        actor.Tick();
    }
    EXPECT_LT(angle(actor.qLerpRotation), 0.01f);
    // The tic's rotation is the floor's applied to the actor's own (yaw 0 here).
    EXPECT_NEAR(actor.qLerpRotation.x, actor.qRotation.x, 1e-6f);
    EXPECT_NEAR(actor.qLerpRotation.w, actor.qRotation.w, 1e-6f);

    // Without the flag the rotation is the actor's angles alone.
    tickActor_t upright;
    Place(upright, zanVec3(700.0f, 64.0f, 68.0f));
    upright.flags = AF_NOMOVEMENT;
    upright.yaw = 0.5f;
    upright.Tick();
    const zanQuat expected(0.5f, zanVec3::vecUp);
    EXPECT_FLOAT_EQ(expected.z, upright.qRotation.z);
    EXPECT_FLOAT_EQ(expected.w, upright.qRotation.w);
}

// The model's box (-1, -2, 0) to (3, 4, 5), turned half a turn about Z and then by the actor's
// rotation, whose rows carry the scale.
TEST(ActorTickBound, TheBoundFollowsTheModelsBoxRotationAndScale) {
    tickActor_t actor;
    actor.SetModel("", "");
    ASSERT_NE(nullptr, actor.renderModel);
    actor.renderModel->bounds = zanBound(zanVec3(-1, -2, 0), zanVec3(3, 4, 5));
    actor.vScale = zanVec3(2, 1, 1);
    auto expectBound = [&](const zanVec3 &min, const zanVec3 &max, const char *what) {
        EXPECT_NEAR(min.x, actor.bound.min.x, 1e-4f) << what;
        EXPECT_NEAR(min.y, actor.bound.min.y, 1e-4f) << what;
        EXPECT_NEAR(min.z, actor.bound.min.z, 1e-4f) << what;
        EXPECT_NEAR(max.x, actor.bound.max.x, 1e-4f) << what;
        EXPECT_NEAR(max.y, actor.bound.max.y, 1e-4f) << what;
        EXPECT_NEAR(max.z, actor.bound.max.z, 1e-4f) << what;
    };
    actor.Tick();
    // Yaw 0: (x, y, z) -> (-2x, -y, z).
    expectBound({-6, -4, 0}, {2, 2, 5}, "yaw 0");

    // Turned a quarter: the rows' scale now stretches the box along y.
    actor.yaw = zanMath::pi * 0.5f;
    actor.Tick();
    expectBound({-4, -2, 0}, {2, 6, 5}, "a quarter turn");

    // Whatever wrote the bound between tics, the refresh puts the model's back.
    actor.bound = zanBound(zanVec3(0, 0, 0), zanVec3(1, 1, 1));
    actor.Tick();
    expectBound({-4, -2, 0}, {2, 6, 5}, "after a write");

    actor.vScale = zanVec3(1, 1, 3);
    actor.Tick();
    expectBound({-4, -1, 0}, {2, 3, 15}, "a new scale");

    actor.yaw = 0.0f;
    actor.Tick();
    expectBound({-3, -4, 0}, {1, 2, 15}, "turned back");

    // A new box in the model is taken up too.
    actor.renderModel->bounds = zanBound(zanVec3(0, 0, 0), zanVec3(1, 1, 1));
    actor.Tick();
    expectBound({-1, -1, 0}, {0, 0, 3}, "a new box");

    // An empty box, and a dormant actor, leave the bound as it is.
    const zanBound kept(zanVec3(-7, -7, -7), zanVec3(7, 7, 7));
    for (bool dormant : {false, true}) {
        actor.renderModel->bounds = dormant ? zanBound(zanVec3(-1, -1, -1), zanVec3(1, 1, 1))
                                            : zanBound(zanVec3(2, 2, 2), zanVec3(2, 2, 2.001f));
        actor.flags = dormant ? AF_DORMANT : 0u;
        actor.bound = kept;
        actor.Tick();
        expectBound(kept.min, kept.max, dormant ? "dormant" : "empty box");
    }
}

} // namespace
