// The effect object: its start (the delay, the life, the random draws), its tic, expiry by life
// and by scale, its events (child effects and whom they hold, sounds, range damage every eighth
// game time, explosions without the owner), the bullet cut-off, following the owner, the glare
// reference and leaving the live list; then, on the generated room, bounces and impacts on walls
// and actors, crossing a water surface, and damage that moves or removes objects while the
// collision model is still walking.
#include "game/fx/fx.h"

#include "core/qar/pakFile.h"
#include "framework/dict.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/base/playView.h"
#include "game/base/soundShader.h"
#include "game/collision/cmodel.h"
#include "game/fx/fxInfo.h"
#include "game/fx/fxManager.h"
#include "game/fx/fxScene.h"
#include "math/random.h"
#include "renderer/renderView.h"

#include "support/damageTarget.h"
#include "support/generatedMap.h"
#include "support/playView.h"
#include "support/realActors.h"
#include "support/recordingFx.h"
#include "support/recordingSounds.h"
#include "support/recordingWorld.h"
#include "support/serviceSwap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Spawns children as the manager hands them over (place, rotation, sector, owner and parent
// set, the parent held), without reading a file; the children are its own.
class childLog_t : public zanTest::RecordingFx {
  public:
    ~childLog_t() override { Clear(); }
    // The children go before the effects and owners they hold.
    void Clear() {
        for (spawn_t &s : spawns) {
            delete s.child;
        }
        spawns.clear();
    }

  protected:
    zanFx *MakeChild(zanWorldObject *source, const zanVec3 &velocity, const zanVec3 &origin,
                     const zanQuat &rotation, sector_t *sector, zanFx *parent) override {
        zanFx *child = new zanFx;
        child->vOrigin = origin;
        child->qRotation = rotation;
        child->vSpawnVelocity = velocity;
        child->SetSector(sector);
        child->SetOwner(source);
        child->SetParent(parent);
        return child;
    }
};

using target_t = zanTest::DamageTarget;

const char *const damageClasses = "objectHit { damage 5 }\n"
                                  "objectRange { damage 3 range 10 }\n"
                                  "objectBlast { damage 9 bExplode 1 }\n"
                                  "objectSpare { damage 9 bExplode 1 bNoDamageSource 1 }\n";

// An entry that flies along +x at the given speed per tic, for ever unless a test says otherwise.
fxinfo_t Flying(float speed) {
    fxinfo_t info;
    info.translation = zanVec3(1, 0, 0);
    info.forwardSpeed = speed;
    info.lifeTime = 10000;
    info.scale = 1.0f;
    info.scaleDest = 1.0f;
    return info;
}

// Room.map's floor is 0 and its ceiling 512; its walls stand at x and y 0 and 1024.
class FxObject : public zanTest::GeneratedMapTest {
  protected:
    void SetUp() override {
        zanTest::GeneratedMapTest::SetUp();
        zanGame::cLocal->Defs().defDamageInfo.LoadFile(
            base.Write("defs/objectDamage.txt", damageClasses).c_str(), true);
        zanRand::SetSeed(1);
    }
    void TearDown() override {
        zanGameFx::ReleaseGlare();
        zanGame::cLocal->Defs().defDamageInfo.Clear();
        zanTest::GeneratedMapTest::TearDown();
    }

    zanDict *Damage(const char *name) { return zanGame::cLocal->Defs().defDamageInfo.GetEntry(name); }

    // The effect as the manager starts one: place and rotation first, then its Spawn. In the
    // room when placed, else without a sector.
    static void Start(zanFx &fx, fxinfo_t &info, const zanVec3 &at, bool placed) {
        fx.fxInfo = &info;
        fx.vOrigin = at;
        fx.qRotation = zanQuat::identity;
        if (placed) {
            fx.SetPosition(at);
            ASSERT_NE(nullptr, fx.sector);
        }
        fx.Spawn();
    }

    static void PlaceActor(target_t &actor, const zanVec3 &p, float r = 16.0f, float h = 64.0f) {
        actor.radius = r;
        actor.height = h;
        actor.wallRadius = 0.0f;
        actor.bound = zanBound(zanVec3(-r, -r, 0), zanVec3(r, r, h));
        actor.flags = AF_SOLID;
        actor.SetPosition(p);
        ASSERT_NE(nullptr, actor.sector);
    }

    // The point an event places its child at, seen from the effect.
    static zanVec3 EventOffset(zanFx &fx) {
        const zanMatrix m = fx.GetOrientationMatrix();
        return zanVec3(m[4] + m[12], m[5] + m[13], m[6] + m[14]);
    }

    zanTest::RecordingSounds sounds;
    zanTest::ServiceSwap<zanSoundShaderManager> soundSwap{zanGame::cSoundShaders, &sounds};
};

TEST_F(FxObject, TheStartDelayHoldsTheEffectStillAndYoung) {
    fxinfo_t info = Flying(2.0f);
    info.restart = 8.0f;
    std::set<int> delays;
    for (int seed = 0; seed < 300; seed++) {
        zanRand::SetSeed(seed);
        zanFx fx;
        Start(fx, info, zanVec3(100, 100, 100), false);
        const int delay = static_cast<int>(fx.startDelay);
        ASSERT_EQ(static_cast<float>(delay), fx.startDelay);
        ASSERT_GE(delay, 0);
        ASSERT_LE(delay, 8);
        delays.insert(delay);
        // Frames of four tics: the effect first runs on tic 4 x delay (tic 1 without one).
        const int firstRunning = delay == 0 ? 1 : 4 * delay;
        for (int tic = 1; tic <= firstRunning; tic++) {
            fx.Tick();
            if (tic < firstRunning) {
                ASSERT_EQ(100.0f, fx.vOrigin.x) << "delay " << delay << " tic " << tic;
                ASSERT_EQ(10000.0f, fx.lifeTime) << "delay " << delay << " tic " << tic;
            }
        }
        EXPECT_GT(fx.vOrigin.x, 101.0f) << "delay " << delay;
        EXPECT_EQ(10000.0f - 0.25f, fx.lifeTime) << "delay " << delay;
    }
    EXPECT_EQ(9u, delays.size()) << "every delay from 0 to 8 frames";
}

// Only SpawnFX gives an effect its entry: one started without (a script naming the class) goes
// at once, joins no live list and ticks without reading anything.
TEST_F(FxObject, AnEffectStartedWithoutAnEntryGoesAtOnce) {
    zanFx fx;
    fx.vOrigin = zanVec3(100, 100, 100);
    fx.Spawn();
    EXPECT_TRUE(fx.IsStale());
    EXPECT_EQ(&fx.fxLink, fx.fxLink.Next());
    fx.Tick();
    EXPECT_EQ(100.0f, fx.vOrigin.x);
}

// The game generator's draws at the start, in their order, each only when its key asks for it.
TEST_F(FxObject, TheStartDrawsTheGameGeneratorInItsOrder) {
    fxinfo_t info = Flying(0.0f);
    info.restart = 3.0f;
    info.lifeTime = 20;
    info.lifeTimeRandom = -4.0f;
    info.scale = 2.0f;
    info.scaleRandom = 0.5f;
    info.gravity = 0.25f;
    info.gravityRandomScale = 1.0f;
    zanRand::SetSeed(77);
    const int delayDraw = zanRand::Int();
    const int lifeDraw = zanRand::Int();
    const float scaleDraw = zanRand::Float();
    const float gravityDraw = zanRand::Float();
    zanRand::SetSeed(77);
    zanFx fx;
    Start(fx, info, zanVec3(0, 0, 0), false);
    EXPECT_EQ(static_cast<float>(delayDraw % 4), fx.startDelay);
    EXPECT_EQ(static_cast<float>(20 - lifeDraw % 5), fx.lifeTime);
    EXPECT_EQ(2.0f + scaleDraw * 0.5f, fx.scale);
    EXPECT_EQ(0.25f + gravityDraw, fx.gravity);
    EXPECT_EQ(1.0f, fx.tickTime) << "the first running tic fires onTick";
}

TEST_F(FxObject, NoLifeExpiresOnTheFirstRunningTicAfterOneOnTick) {
    fxinfo_t info = Flying(0.0f);
    info.lifeTime = 0;
    info.onTick.sound = "tick";
    info.onExpire.sound = "expire";
    zanFx fx;
    Start(fx, info, zanVec3(0, 0, 0), false);
    fx.Tick();
    ASSERT_EQ(2u, sounds.plays.size());
    EXPECT_EQ("tick", sounds.plays[0].name);
    EXPECT_EQ("expire", sounds.plays[1].name);
    EXPECT_EQ(-0.25f, fx.lifeTime);
    EXPECT_TRUE(fx.IsStale());
    fx.Tick();
    EXPECT_EQ(2u, sounds.plays.size()) << "a removed effect does nothing";
}

TEST_F(FxObject, AShrinkingScaleExpiresTheEffect) {
    struct Case {
        const char *what;
        bool lerp;
        float scaleDest;
        int expiresOnTic; // 0: not within 200 tics
    };
    const Case cases[] = {
        // 100 - 10.24 a tic: 100 - 97.28 on tic 9 is still above 0, tic 10 is not.
        {"lerp towards -4", true, -4.0f, 10},
        // Towards 0 by a quarter a tic: never 0.
        {"shrink towards 0", false, 0.0f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fxinfo_t info = Flying(0.0f);
        info.scale = 100.0f;
        info.scaleDest = c.scaleDest;
        info.bScaleLerp = c.lerp;
        info.onExpire.sound = "expire";
        sounds.plays.clear();
        zanFx fx;
        Start(fx, info, zanVec3(0, 0, 0), false);
        int expired = 0;
        for (int tic = 1; tic <= 200 && expired == 0; tic++) {
            fx.Tick();
            if (fx.IsStale()) {
                expired = tic;
            }
        }
        EXPECT_EQ(c.expiresOnTic, expired);
        EXPECT_EQ(c.expiresOnTic != 0 ? 1 : 0, sounds.Count("expire"));
    }
}

TEST_F(FxObject, ARenewedEffectLivesAgainWhileItsOwnerLives) {
    fxinfo_t info = Flying(0.0f);
    info.lifeTime = 2;
    info.lifeTimeRandom = 0.0f;
    target_t owner;
    zanFx fx;
    fx.SetOwner(&owner);
    Start(fx, info, zanVec3(0, 0, 0), false);
    for (int tic = 0; tic < 8; tic++) {
        fx.Tick();
    }
    ASSERT_FALSE(fx.IsStale());
    fx.bRenew = true;
    fx.Tick(); // life -0.25: renewed to the entry's 2 frames
    EXPECT_FALSE(fx.IsStale());
    EXPECT_EQ(2.0f, fx.lifeTime);
    EXPECT_FALSE(fx.bRenew);
    // A removed owner does not renew it.
    fx.bRenew = true;
    owner.Remove();
    for (int tic = 0; tic < 9; tic++) {
        fx.Tick();
    }
    EXPECT_TRUE(fx.IsStale());
}

// The child of an expiry lets go of its dying parent; other children keep theirs. The sound goes
// with the child, except on the tic event, which the effect itself keeps.
TEST_F(FxObject, ChildrenOfEventsAndWhomTheyHold) {
    Load("room.map");
    childLog_t children;
    zanTest::ServiceSwap<zanFXManager> swap(zanGame::cFxManager, &children);
    fxinfo_t info = Flying(0.0f);
    info.drawType = 1;
    info.lifeTime = 1;
    info.onTick.fx = "fx/tickChild.zfx";
    info.onTick.sound = "tick";
    info.onExpire.fx = "fx/expireChild.zfx";
    info.onExpire.sound = "expire";
    target_t owner;
    zanFx fx;
    fx.SetOwner(&owner);
    Start(fx, info, zanVec3(512, 512, 64), true);
    fx.Tick();
    ASSERT_EQ(1u, children.spawns.size());
    const childLog_t::spawn_t &tick = children.spawns[0];
    EXPECT_EQ("fx/tickChild.zfx", tick.path);
    EXPECT_EQ(&owner, tick.source);
    EXPECT_EQ(&fx, tick.child->Parent());
    EXPECT_EQ(fx.sector, tick.child->sector);
    const zanVec3 expected = fx.vOrigin + EventOffset(fx);
    EXPECT_NEAR(expected.x, tick.origin.x, 1e-4f);
    EXPECT_NEAR(expected.y, tick.origin.y, 1e-4f);
    EXPECT_NEAR(expected.z, tick.origin.z, 1e-4f);
    ASSERT_EQ(1u, sounds.plays.size());
    EXPECT_EQ(&fx, sounds.plays[0].source) << "the tic's sound is the effect's";
    EXPECT_EQ(1, fx.refCount) << "the tic child holds its parent";

    for (int i = 0; i < 4 && !fx.IsStale(); i++) {
        fx.Tick();
    }
    ASSERT_TRUE(fx.IsStale());
    const childLog_t::spawn_t &expire = children.spawns.back();
    EXPECT_EQ("fx/expireChild.zfx", expire.path);
    EXPECT_EQ(nullptr, expire.child->Parent());
    EXPECT_EQ(expire.child, sounds.plays.back().source) << "the expiry's sound is the child's";
    EXPECT_EQ("expire", sounds.plays.back().name);
    // Only the tic children hold it now.
    EXPECT_EQ(static_cast<int>(children.spawns.size()) - 1, fx.refCount);
    children.Clear();
}

TEST_F(FxObject, RangeDamageReachesTheSectorsObjectsEveryEighthGameTime) {
    Load("room.map");
    zanTest::PlayLoopView clock;
    clock.ticks = 1;
    zanTest::ServiceSwap<zanPlayView> swap(zanGame::cPlayView, &clock);
    fxinfo_t info = Flying(0.0f);
    info.onTick.damageClass = Damage("objectRange");
    ASSERT_NE(nullptr, info.onTick.damageClass);
    target_t owner;
    zanFx fx;
    fx.SetOwner(&owner);
    Start(fx, info, zanVec3(300, 200, 0), true);
    // range 10 x 10.24 = 102.4 and a radius of 16 against half the distance to the centre.
    target_t near, far, ghost;
    PlaceActor(near, zanVec3(400, 200, 0));
    PlaceActor(far, zanVec3(560, 200, 0));
    PlaceActor(ghost, zanVec3(320, 200, 0));
    ghost.flags = 0;
    PlaceActor(owner, zanVec3(310, 200, 0));
    ASSERT_EQ(fx.sector, near.sector);
    ASSERT_EQ(fx.sector, far.sector);
    const int ticks[] = {1, 7, 8, 9, 16};
    int expectedHits = 0;
    for (int t : ticks) {
        clock.ticks = t;
        fx.tickTime = 1.0f;
        fx.Tick();
        expectedHits += t % 8 == 0 ? 1 : 0;
        EXPECT_EQ(expectedHits, near.hits) << "game time " << t;
    }
    EXPECT_EQ(3, near.lastAmount);
    EXPECT_EQ(&fx, near.lastInflictor);
    EXPECT_EQ(0, far.hits);
    EXPECT_EQ(0, ghost.hits) << "actors that are not solid";
    EXPECT_EQ(0, owner.hits) << "the owner";
}

// A hit that moves its target to another sector's list or removes the next target must not
// derail the walk over the sector's list: every target in reach takes the damage once, and a
// removed one none.
TEST_F(FxObject, RangeDamageHoldsItsTargetsWhileTheyTakeIt) {
    Load("room.map");
    zanTest::PlayLoopView clock;
    clock.ticks = 8;
    zanTest::ServiceSwap<zanPlayView> swap(zanGame::cPlayView, &clock);
    fxinfo_t info = Flying(0.0f);
    info.onTick.damageClass = Damage("objectRange");
    zanFx fx;
    Start(fx, info, zanVec3(400, 200, 0), true);
    target_t first, second, third;
    PlaceActor(first, zanVec3(410, 200, 0));
    PlaceActor(second, zanVec3(420, 200, 0));
    PlaceActor(third, zanVec3(430, 200, 0));
    sector_t *other = &zanGame::cWorld->sectors[1];
    ASSERT_NE(other, fx.sector);
    first.onHit = [&](target_t &self) {
        self.SetSector(other);
        second.Remove();
    };
    fx.Tick();
    EXPECT_EQ(1, first.hits);
    EXPECT_EQ(0, second.hits) << "removed before its turn";
    EXPECT_EQ(1, third.hits);
    EXPECT_EQ(0, first.refCount);
    EXPECT_EQ(0, second.refCount);
    EXPECT_EQ(0, third.refCount);
}

TEST_F(FxObject, AnExplosionLeavesTheOwnerOutUnlessTheClassSparesIt) {
    zanTest::BlastWorld world;
    zanTest::ServiceSwap<zanWorld> swap(zanGame::cWorld, &world);
    fxinfo_t info = Flying(0.0f);
    target_t owner;
    zanFx fx;
    fx.fxInfo = &info;
    fx.vOrigin = zanVec3(5, 6, 7);
    fx.SetOwner(&owner);
    fxEvent_t blast;
    blast.damageClass = Damage("objectBlast");
    fxEvent_t spare;
    spare.damageClass = Damage("objectSpare");
    fxEvent_t none;
    fx.ExplosionEvent(&blast);
    fx.ExplosionEvent(&spare);
    fx.ExplosionEvent(&none);
    ASSERT_EQ(2u, world.blasts.size());
    EXPECT_EQ(&fx, world.blasts[0].source);
    EXPECT_EQ(nullptr, world.blasts[0].ownerDuring);
    EXPECT_EQ(0.0f, world.blasts[0].radius);
    EXPECT_EQ(7.0f, world.blasts[0].origin.z);
    EXPECT_EQ(&owner, world.blasts[1].ownerDuring);
    EXPECT_EQ(&owner, fx.Owner());
    EXPECT_EQ(1, owner.refCount);
}

// A projectile starts along its owner's aim at the target; a colliding effect's offset slides it
// through the collision model, so that an offset beyond a wall stops at the wall.
TEST_F(FxObject, AProjectileTakesItsOwnersAimAndACollidingOffsetStaysInTheRoom) {
    Load("room.map");
    target_t owner;
    PlaceActor(owner, zanVec3(500, 500, 0));
    target_t aimed;
    PlaceActor(aimed, zanVec3(900, 500, 100));
    owner.SetTarget(&aimed);
    fxinfo_t info = Flying(4.0f);
    info.translation = zanVec3(0, 1, 0);
    info.bProjectile = true;
    zanFx projectile;
    projectile.SetOwner(&owner);
    Start(projectile, info, zanVec3(500, 500, 32), true);
    const zanQuat aim = owner.GetAimRotation(zanVec3(500, 500, 32));
    EXPECT_EQ(aim.x, projectile.qRotation.x);
    EXPECT_EQ(aim.w, projectile.qRotation.w);
    EXPECT_GT(projectile.vVelocity.x, 3.0f) << "towards the target, along +x";
    projectile.SetOwner(nullptr);
    owner.SetTarget(nullptr);

    struct Case {
        int onCollideWall;
        bool inside;
    };
    for (const Case &c : {Case{0, false}, Case{1, true}}) {
        fxinfo_t offset = Flying(0.0f);
        offset.offset = zanVec3(200, 0, 40);
        offset.onCollideWall = c.onCollideWall;
        zanFx fx;
        Start(fx, offset, zanVec3(900, 500, 10), true);
        EXPECT_EQ(c.inside, fx.vOrigin.x <= 1024.0f) << c.onCollideWall << " at " << fx.vOrigin.x;
        EXPECT_EQ(50.0f, fx.vOrigin.z) << c.onCollideWall;
    }
}

TEST_F(FxObject, ABulletThatSlowsTooMuchIsRemoved) {
    struct Case {
        float speedAfter; // of 10 at the start
        bool removed;
    };
    // 0.65 x 100 = 65 against the squared speed.
    const Case cases[] = {{8.0f, true}, {8.1f, false}, {10.0f, false}};
    for (const Case &c : cases) {
        fxinfo_t info = Flying(10.0f);
        info.bBullet = true;
        zanFx parent;
        zanFx fx;
        fx.SetParent(&parent);
        Start(fx, info, zanVec3(0, 0, 0), false);
        fx.initialSpeedSq = 100.0f;
        fx.vVelocity = zanVec3(c.speedAfter, 0, 0);
        fx.Tick();
        EXPECT_EQ(c.removed, fx.IsStale()) << c.speedAfter;
        EXPECT_EQ(c.removed ? nullptr : &parent, fx.Parent()) << c.speedAfter;
        if (c.removed) {
            EXPECT_EQ(0.0f, fx.vOrigin.x) << "it goes without moving";
        }
    }
}

TEST_F(FxObject, AnAttachedEffectFollowsItsOwner) {
    fxinfo_t info = Flying(5.0f);
    info.bAttachSource = true;
    info.offset = zanVec3(0, 0, 32);
    target_t owner;
    owner.vOrigin = zanVec3(100, 100, 0);
    zanFx fx;
    fx.SetOwner(&owner);
    Start(fx, info, zanVec3(0, 0, 0), false);
    const zanVec3 path[] = {{100, 100, 0}, {150, 120, 10}, {-40, 0, 5}};
    for (const zanVec3 &p : path) {
        owner.vOrigin = p;
        fx.Tick();
        EXPECT_EQ(p.x, fx.vOrigin.x);
        EXPECT_EQ(p.y, fx.vOrigin.y);
        EXPECT_EQ(p.z + 32.0f, fx.vOrigin.z);
    }
    EXPECT_GT(fx.vVelocity.x, 4.9f) << "the velocity stays as it was";
}

// A pooled effect starts again from another entry: its tics follow the new entry alone.
TEST_F(FxObject, AnEffectStartedAgainFromAnotherEntryTicksAsThatEntryAsks) {
    fxinfo_t attached = Flying(5.0f);
    attached.bAttachSource = true;
    attached.offset = zanVec3(0, 0, 32);
    fxinfo_t ticking = Flying(5.0f);
    ticking.onTick.sound = "tick";
    target_t owner;
    owner.vOrigin = zanVec3(100, 100, 0);
    zanFx fx;
    fx.SetOwner(&owner);
    Start(fx, attached, zanVec3(0, 0, 0), false);
    fx.Tick();
    EXPECT_EQ(32.0f, fx.vOrigin.z) << "at its owner";
    EXPECT_TRUE(sounds.plays.empty());

    fx.fxInfo = &ticking;
    fx.vOrigin = zanVec3(0, 0, 0);
    fx.InitializeFxData();
    const float step = fx.vVelocity.x;
    fx.Tick();
    EXPECT_EQ(0.0f, fx.vOrigin.z) << "no longer attached";
    EXPECT_EQ(step, fx.vOrigin.x) << "on the free path";
    ASSERT_EQ(1u, sounds.plays.size());
    EXPECT_EQ("tick", sounds.plays[0].name);

    fx.fxInfo = &attached;
    fx.InitializeFxData();
    fx.Tick();
    EXPECT_EQ(100.0f, fx.vOrigin.x) << "attached again";
    EXPECT_EQ(1u, sounds.plays.size()) << "the attached entry fires nothing";
}

TEST_F(FxObject, TheGlareHoldsTheLastFlash) {
    fxinfo_t flash = Flying(0.0f);
    flash.bFlash = true;
    zanFx first;
    zanFx second;
    Start(first, flash, zanVec3(0, 0, 0), false);
    EXPECT_EQ(&first, zanGameFx::Glare());
    EXPECT_EQ(1, first.refCount);
    Start(second, flash, zanVec3(0, 0, 0), false);
    EXPECT_EQ(&second, zanGameFx::Glare());
    EXPECT_EQ(0, first.refCount) << "the replaced one is let go";
    EXPECT_EQ(1, second.refCount);
    // Removed with the level while held: let go, so that the game frees it.
    second.Remove();
    second.OnRemove();
    EXPECT_EQ(nullptr, zanGameFx::Glare());
    EXPECT_EQ(0, second.refCount);
}

// The scene reads the flash through its interface; one removed from the game is let go at the
// first look and bends nothing.
TEST_F(FxObject, TheSceneSeesTheFlashUntilItIsRemoved) {
    fxinfo_t flash = Flying(0.0f);
    flash.bFlash = true;
    flash.whiteColor = zanVec3(0.1f, 0.2f, 0.3f);
    flash.blackColor = zanVec3(0.4f, 0.5f, 0.6f);
    zanSceneFx &scene = zanGameFx::SceneFx();
    sceneGlare_t glare;
    EXPECT_FALSE(scene.GetGlare(glare));
    zanFx fx;
    Start(fx, flash, zanVec3(10, 20, 30), false);
    ASSERT_TRUE(scene.GetGlare(glare));
    EXPECT_EQ(10.0f, glare.origin.x);
    EXPECT_EQ(30.0f, glare.origin.z);
    EXPECT_EQ(0.3f, glare.whiteColor[2]);
    EXPECT_EQ(0.4f, glare.blackColor[0]);
    fx.Remove();
    EXPECT_FALSE(scene.GetGlare(glare));
    EXPECT_EQ(nullptr, zanGameFx::Glare());
    EXPECT_EQ(0, fx.refCount);
    fx.OnRemove();
}

TEST_F(FxObject, OnRemoveLeavesTheLiveListAndLetsGo) {
    fxinfo_t info = Flying(0.0f);
    target_t owner;
    zanFx parent;
    zanFx a;
    zanFx b;
    a.SetOwner(&owner);
    a.SetParent(&parent);
    Start(a, info, zanVec3(0, 0, 0), false);
    Start(b, info, zanVec3(0, 0, 0), false);
    info.liveCount = 2;
    ASSERT_NE(&a.fxLink, a.fxLink.Next());
    a.Remove();
    a.OnRemove();
    EXPECT_EQ(1, info.liveCount);
    EXPECT_EQ(&a.fxLink, a.fxLink.Next()) << "out of the live list";
    EXPECT_EQ(&b, info.runHead);
    EXPECT_EQ(nullptr, a.Owner());
    EXPECT_EQ(nullptr, a.Parent());
    EXPECT_EQ(0, owner.refCount);
    EXPECT_EQ(0, parent.refCount);
    a.OnRemove();
    EXPECT_EQ(1, info.liveCount) << "once only";
    b.OnRemove();
    EXPECT_EQ(0, info.liveCount);
    EXPECT_EQ(nullptr, info.runHead);
}

// The pool hands an object back with whatever its last life left: a floor-aligned matrix cached
// for one entry must not answer for a rotation entry, nor an owned muzzle offset for an unowned one.
TEST_F(FxObject, AReusedObjectStartsWithoutItsLastLifesCaches) {
    const auto same = [](const zanMatrix &a, const zanMatrix &b) {
        for (int i = 0; i < 16; i++) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    };
    Load("room.map");
    fxinfo_t floor = Flying(0.0f);
    floor.drawType = 2;
    floor.bMuzzleEffect = true;
    floor.muzzleOffset = zanVec3(1, 2, 3);
    fxinfo_t turned = Flying(0.0f);
    turned.drawType = 4;
    turned.bMuzzleEffect = true;
    target_t owner;
    zanFx fx;
    fx.SetOwner(&owner);
    Start(fx, floor, zanVec3(512, 512, 64), true);
    const zanMatrix ortho(90.0f * 0.017453292f, 0);
    EXPECT_TRUE(same(ortho * zanMatrix(fx.sector->floorPlane.ToQuat()), fx.GetDrawMatrix()));
    EXPECT_EQ(2.0f, fx.vMuzzleOffset.y);
    fx.Remove();
    fx.OnRemove();

    Start(fx, turned, zanVec3(512, 512, 64), true);
    EXPECT_TRUE(same(zanMatrix(), fx.GetDrawMatrix())) << "the identity turn's matrix, not the floor's";
    EXPECT_EQ(0.0f, fx.vMuzzleOffset.UnitSq()) << "no owner, no offset";
    fx.Remove();
    fx.OnRemove();
}

// A bullet with onCollideWall 2 down the room's width: impact effects on its first three walls,
// removed at the third. The area's wall byte picks the slot; out of the slots it is slot 0.
TEST_F(FxObject, ABulletBouncesOffTwoWallsAndGoesAtTheThird) {
    Load("room.map");
    struct Case {
        uint8_t wallImpactType;
        const char *sound;
    };
    const Case cases[] = {{3, "stone"}, {200, "default"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sound);
        sounds.plays.clear();
        for (unsigned i = 0; i < zanGame::cWorld->numAreas; i++) {
            zanGame::cWorld->areas[i].wallImpactType = c.wallImpactType;
        }
        fxinfo_t info = Flying(40.0f);
        info.bBullet = true;
        info.onCollideWall = 2;
        info.mass = 0.95f; // a mirror bounce: the speed holds
        info.onImpact[IT_DEFAULT].sound = "default";
        info.onImpact[IT_STONE].sound = "stone";
        zanFx fx;
        Start(fx, info, zanVec3(512, 300, 64), true);
        std::vector<int> impactTics;
        for (int tic = 1; tic <= 200 && !fx.IsStale(); tic++) {
            const size_t before = sounds.plays.size();
            fx.Tick();
            if (sounds.plays.size() != before) {
                impactTics.push_back(tic);
            }
        }
        ASSERT_EQ(3u, impactTics.size());
        EXPECT_TRUE(fx.IsStale());
        EXPECT_EQ(3, sounds.Count(c.sound));
        EXPECT_EQ(3, fx.impactCount);
        // 1024 units between the walls at 40 a tic.
        EXPECT_NEAR(26.0f, static_cast<float>(impactTics[1] - impactTics[0]), 1.0f);
        EXPECT_NEAR(26.0f, static_cast<float>(impactTics[2] - impactTics[1]), 1.0f);
    }
}

TEST_F(FxObject, AnImpactOnAWallRemovesTheEffectAndItsChildHoldsIt) {
    Load("room.map");
    childLog_t children;
    zanTest::ServiceSwap<zanFXManager> swap(zanGame::cFxManager, &children);
    fxinfo_t info = Flying(30.0f);
    info.onCollideWall = 1;
    info.drawType = 1;
    info.onImpact[IT_DEFAULT].fx = "fx/spark.zfx";
    zanFx parent;
    zanFx fx;
    fx.SetParent(&parent);
    Start(fx, info, zanVec3(900, 300, 64), true);
    for (int tic = 0; tic < 20 && !fx.IsStale(); tic++) {
        fx.Tick();
    }
    ASSERT_TRUE(fx.IsStale());
    ASSERT_EQ(1u, children.spawns.size());
    zanFx *child = children.spawns[0].child;
    EXPECT_EQ(&fx, child->Parent()) << "an impact child holds its parent";
    EXPECT_EQ(1, fx.refCount);
    EXPECT_EQ(nullptr, fx.Parent()) << "the removed effect let go of its own";
    EXPECT_NEAR(1024.0f, children.spawns[0].origin.x, 1.5f) << "at the wall";
    children.Clear();
}

// Crossing the surface of water 100 deep, up or down: only a bullet rising out stays quiet.
TEST_F(FxObject, CrossingAWaterSurfaceFiresTheWaterImpact) {
    Load("room.map");
    childLog_t children;
    zanTest::ServiceSwap<zanFXManager> swap(zanGame::cFxManager, &children);
    zanGame::cWorld->ChangeAreaFlag(0, AAF_WATER, true);
    zanGame::cWorld->ChangeAreaWaterHeight(0, 100.0f);
    struct Case {
        const char *what;
        bool bullet;
        float startZ;
        float speedZ;
        bool splash;
    };
    const Case cases[] = {
        {"a bullet rising", true, 80.0f, 10.0f, false},
        {"a bullet sinking", true, 120.0f, -10.0f, true},
        {"a spark rising", false, 80.0f, 10.0f, true},
        {"a spark sinking", false, 120.0f, -10.0f, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sounds.plays.clear();
        fxinfo_t info;
        info.translation = zanVec3(0, 0, c.speedZ > 0 ? 1.0f : -1.0f);
        info.forwardSpeed = 10.0f;
        info.lifeTime = 10000;
        info.scale = 1.0f;
        info.bBullet = c.bullet;
        info.bDestroyOnWaterSurface = true;
        info.onWaterImpact.sound = "splash";
        info.onWaterImpact.fx = "fx/ring.zfx";
        info.drawType = 1;
        zanFx fx;
        Start(fx, info, zanVec3(300, 200, c.startZ), true);
        for (int tic = 0; tic < 5; tic++) {
            fx.Tick();
        }
        EXPECT_EQ(c.splash ? 1 : 0, sounds.Count("splash"));
        EXPECT_EQ(c.splash, fx.IsStale()) << "bDestroyOnWaterSurface";
        if (c.splash) {
            ASSERT_EQ(1u, children.spawns.size());
            EXPECT_EQ(100.0f, children.spawns[0].child->vOrigin.z) << "the ring is on the surface";
        }
        children.Clear();
    }
}

// An effect that answers actors with an impact: the hit actor takes the slot's damage, its
// impact type picks the slot (out of the slots, slot 0), and with bStickOnTarget the event plays
// at the actor's origin.
TEST_F(FxObject, AnImpactOnAnActorDamagesItAndMayStickToIt) {
    Load("room.map");
    childLog_t children;
    zanTest::ServiceSwap<zanFXManager> swap(zanGame::cFxManager, &children);
    struct Case {
        const char *what;
        int impactType;
        bool stick;
        const char *childPath;
    };
    const Case cases[] = {
        {"flesh", IT_FLESH_HUMAN, false, "fx/blood.zfx"},
        {"flesh, stuck", IT_FLESH_HUMAN, true, "fx/blood.zfx"},
        {"an impact type beyond the slots", 42, false, "fx/dust.zfx"},
        {"a negative impact type", -3, false, "fx/dust.zfx"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        target_t actor;
        PlaceActor(actor, zanVec3(600, 300, 0));
        actor.impactType = c.impactType;
        fxinfo_t info = Flying(20.0f);
        info.onCollideActor = 1;
        info.bStickOnTarget = c.stick;
        info.drawType = 1;
        info.onImpact[IT_DEFAULT].fx = "fx/dust.zfx";
        info.onImpact[IT_DEFAULT].damageClass = Damage("objectHit");
        info.onImpact[IT_FLESH_HUMAN].fx = "fx/blood.zfx";
        info.onImpact[IT_FLESH_HUMAN].damageClass = Damage("objectHit");
        zanFx fx;
        Start(fx, info, zanVec3(450, 300, 20), true);
        for (int tic = 0; tic < 20 && !fx.IsStale(); tic++) {
            fx.Tick();
        }
        ASSERT_TRUE(fx.IsStale());
        EXPECT_EQ(1, actor.hits);
        EXPECT_EQ(5, actor.lastAmount);
        EXPECT_EQ(&fx, actor.lastInflictor);
        EXPECT_EQ(0, actor.refCount) << "the contact let go of the actor";
        ASSERT_EQ(1u, children.spawns.size());
        EXPECT_EQ(c.childPath, children.spawns[0].path);
        const zanVec3 at = children.spawns[0].origin - EventOffset(fx);
        if (c.stick) {
            EXPECT_NEAR(600.0f, at.x, 1e-3f);
            EXPECT_NEAR(0.0f, at.z, 1e-3f);
        } else {
            EXPECT_LT(at.x, 600.0f - 15.0f) << "at the actor's side";
            EXPECT_NEAR(20.0f, at.z, 1e-3f);
        }
        children.Clear();
    }
}

// The hit's consequences wait until the move is over: a target that is knocked back through the
// collision model, removes itself and spawns an effect with a move of its own, all from its
// damage, finds the model free.
TEST_F(FxObject, AHitMayMoveAndRemoveItsTargetOnceTheMoveIsOver) {
    Load("room.map");
    target_t actor;
    PlaceActor(actor, zanVec3(600, 300, 0));
    bool moved = false;
    actor.onHit = [&](target_t &self) {
        self.vMovement = zanVec3(40, 0, 0);
        moved = zanGame::cCModel->MoveObject(&self, CF_CLIPEDGES);
        self.Remove();
    };
    fxinfo_t info = Flying(20.0f);
    info.onCollideActor = 2;
    info.mass = 0.0f;
    info.onImpact[IT_DEFAULT].damageClass = Damage("objectHit");
    zanFx fx;
    Start(fx, info, zanVec3(450, 300, 20), true);
    for (int tic = 0; tic < 20 && actor.hits == 0; tic++) {
        fx.Tick();
    }
    ASSERT_EQ(1, actor.hits);
    EXPECT_TRUE(moved) << "the knockback's move was not refused";
    EXPECT_NEAR(640.0f, actor.vOrigin.x, 0.5f);
    EXPECT_FALSE(fx.IsStale()) << "a bounce keeps the effect";
    EXPECT_LT(fx.vVelocity.x, 0.0f) << "it bounced back";
    EXPECT_EQ(0, actor.refCount);
    // The removed actor is no target any more.
    for (int tic = 0; tic < 10; tic++) {
        fx.Tick();
    }
    EXPECT_EQ(1, actor.hits);
}

// The manager's files: an effect removed by its expiry spawns its onExpire file, whose effect no
// longer holds the parent; an impact's effect does.
TEST_F(FxObject, FileChildrenOfExpiryAndImpact) {
    Load("room.map");
    zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
    zanFx *expiring =
        zanGame::cFxManager->SpawnFX("fx/test/object_expire.zfx", nullptr, zanVec3(), zanVec3(512, 512, 64),
                                     zanQuat(), &zanGame::cWorld->sectors[0], nullptr, true);
    ASSERT_NE(nullptr, expiring);
    zanFx *impacting =
        zanGame::cFxManager->SpawnFX("fx/test/object_impact.zfx", nullptr, zanVec3(), zanVec3(900, 300, 64),
                                     zanQuat(), &zanGame::cWorld->sectors[0], nullptr, true);
    ASSERT_NE(nullptr, impacting);
    expiring->AddRef();
    impacting->AddRef();
    for (int tic = 0; tic < 30; tic++) {
        zanGame::cLocal->Objects().UpdateGameObjects();
    }
    EXPECT_TRUE(expiring->IsStale());
    EXPECT_TRUE(impacting->IsStale());
    int expiryChildren = 0;
    int impactChildren = 0;
    zanLinklist<zanFx> &live = zanGameFx::Manager().LiveList();
    for (zanLinklist<zanFx> *n = live.Next(); n != &live; n = n->Next()) {
        zanFx *fx = n->Owner();
        if (fx->fxFile == zanGameFx::Manager().Load("fx/test/object_expireChild.zfx")) {
            expiryChildren++;
            EXPECT_EQ(nullptr, fx->Parent());
        } else if (fx->fxFile == zanGameFx::Manager().Load("fx/test/object_impactChild.zfx")) {
            impactChildren++;
            EXPECT_EQ(impacting, fx->Parent());
        }
    }
    EXPECT_EQ(1, expiryChildren);
    EXPECT_EQ(1, impactChildren);
    EXPECT_EQ(2, impacting->refCount) << "the test's and the child's";
    EXPECT_EQ(1, expiring->refCount) << "the test's alone";
    expiring->RemoveRef();
    impacting->RemoveRef();
    zanGame::cLocal->Objects().RemoveAllGameObjects();
    zanGameFx::Manager().FreeAll();
}

// The demo's sparks are thrown up from the floor and fall back under gravity within their life,
// as the content says: each rises well clear of the floor, then comes down again to about where
// it started before it goes.
TEST_F(FxObject, TheDemosSparksAreThrownUpAndFallBack) {
    Load("room.map");
    zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        zanRand::SetSeed(seed);
        zanFx *spark = zanGame::cFxManager->SpawnFX("fx/spark.zfx", nullptr, zanVec3(), zanVec3(512, 300, 1),
                                                    zanQuat(), &zanGame::cWorld->sectors[0], nullptr, true);
        ASSERT_NE(nullptr, spark);
        spark->AddRef();
        float top = spark->vOrigin.z;
        float last = top;
        for (int tic = 0; tic < 200 && !spark->IsStale(); tic++) {
            last = spark->vOrigin.z;
            top = std::max(top, last);
            zanGame::cLocal->Objects().UpdateGameObjects();
        }
        EXPECT_TRUE(spark->IsStale()) << "the spark's life ends";
        EXPECT_GT(top, 12.0f) << "thrown up";
        EXPECT_LT(last, top - 8.0f) << "falling back";
        EXPECT_GT(last, -16.0f) << "not far under the floor";
        spark->RemoveRef();
        zanGame::cLocal->Objects().RemoveAllGameObjects();
    }
    zanGameFx::Manager().FreeAll();
}

} // namespace
