// What happens to an actor: damage (health in 16 bits, impact, knockback, protected actors),
// death with its achievements and target trigger, triggering through the world (delays, tags,
// actors removed during the walk, area events), the trigger animation's flags, leaving the world
// and the restore of the map's persistent marks.
#include "game/actors/actor.h"

#include "framework/dict.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/objectList.h"
#include "game/base/scriptSystem.h"
#include "game/world/spawnFlags.h"
#include "game/world/world.h"
#include "social/socialAchievements.h"
#include "support/printCapture.h"
#include "support/serviceSwap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// An actor that counts its deaths and activations and, when asked, removes another actor as it
// is activated (as a script might).
class eventActor_t : public zanActor {
  public:
    ~eventActor_t() override { objectLink.Remove(); }
    void OnDeath(zanWorldObject *killer, zanDict *damage) override {
        deaths++;
        healthAtDeath = health;
        zanActor::OnDeath(killer, damage);
    }
    void OnActivate(zanWorldObject *other) override {
        activations++;
        activatedBy = other;
        if (removeOnActivate != nullptr) {
            removeOnActivate->Remove();
        }
        zanActor::OnActivate(other);
    }
    int deaths = 0;
    int healthAtDeath = 0;
    int activations = 0;
    zanWorldObject *activatedBy = nullptr;
    zanActor *removeOnActivate = nullptr;
};
using actorPtr_t = std::unique_ptr<eventActor_t>;

actorPtr_t NewActor(int16_t health = 100) {
    actorPtr_t actor(new eventActor_t);
    actor->health = health;
    return actor;
}

// Placed actors: each has its own record and sits in the game's object list, newest first.
struct placed_s {
    std::vector<mapActor_t> records;
    std::vector<actorPtr_t> actors;

    explicit placed_s(size_t count) : records(count) {}
    eventActor_t &Place(size_t index, int16_t tid, int16_t targetTID = 0, float delay = 0.0f) {
        mapActor_t &r = records[index];
        r.TID = tid;
        r.targetTID = targetTID;
        memcpy(&r.triggerAnim, &delay, sizeof(delay));
        actors.push_back(NewActor());
        eventActor_t &actor = *actors.back();
        actor.mapActor = &r;
        zanGame::cLocal->Objects().Link(&actor);
        return actor;
    }
};

zanDict DamageClass(std::initializer_list<std::pair<const char *, const char *>> keys) {
    zanDict dict;
    for (const auto &key : keys) {
        dict.Add(key.first, key.second);
    }
    return dict;
}

class achievementRecorder_t : public zanSocialAchievements {
  public:
    bool Init() override { return true; }
    void Shutdown() override {}
    bool Unlock(achievementType_t id) override {
        unlocked.push_back(id);
        return true;
    }
    bool SetProgress(achievementType_t, int, int) override { return true; }
    bool Clear(achievementType_t) override { return true; }
    bool IsUnlocked(achievementType_t) override { return false; }
    const char *GetTitle(achievementType_t) override { return nullptr; }
    bool IncrementStat(int, socialStatsType_t, long long) override { return true; }
    bool SetPresence(const zanStr &) override { return true; }
    std::vector<achievementType_t> unlocked;
};

class mapScriptRecorder_t : public zanScriptManager {
  public:
    void Init() override {}
    void CallCommand(const char *) override {}
    void DrawGCStats() override {}
    bool LoadLevelScript(const char *) override { return true; }
    void CallMapScript(int number, zanActor *instigator) override { calls.push_back({number, instigator}); }
    void CallDelayedMapScript(int, zanActor *, float) override {}
    void UpdateLevelScripts() override {}
    void DestroyLevelScripts() override {}
    void CollectGarbage() override {}
    std::vector<std::pair<int, zanActor *>> calls;
};

TEST(ActorEvents, HealthSaturatesInsteadOfWrapping) {
    struct Case {
        int16_t health;
        int amount;
        int expected;
    };
    // 100 - 99999 would wrap to +31173 in 16 bits, and the corpse would count as alive.
    const Case cases[] = {
        {100, 5, 95},       {100, 99999, -32768}, {100, 999999, -32768}, {-32000, 1000, -32768},
        {0, 40000, -32768}, {100, -40000, 32767}, {32767, -1, 32767},    {-32768, 2147483647, -32768},
    };
    for (const Case &c : cases) {
        actorPtr_t actor = NewActor(c.health);
        actor->OnDamage(nullptr, nullptr, c.amount);
        EXPECT_EQ(c.expected, actor->health) << c.health << " - " << c.amount;
    }
}

TEST(ActorEvents, LethalDamageCallsOnDeathOnceBeforeHealthFalls) {
    actorPtr_t actor = NewActor(100);
    actor->InflictGenericDamage(nullptr, 5);
    EXPECT_EQ(95, actor->health);
    EXPECT_EQ(0, actor->deaths);

    actor->InflictGenericDamage(nullptr, 95);
    EXPECT_EQ(1, actor->deaths);
    EXPECT_EQ(95, actor->healthAtDeath);
    EXPECT_EQ(0, actor->health);
    EXPECT_TRUE(actor->flags & AF_DEAD);

    // A corpse takes more damage but does not die again.
    actor->InflictGenericDamage(nullptr, 10);
    EXPECT_EQ(1, actor->deaths);
    EXPECT_EQ(-10, actor->health);
}

TEST(ActorEvents, ProtectedActorsTakeNoDamageNoKnockbackAndNoDeath) {
    actorPtr_t source = NewActor();
    source->vOrigin = zanVec3(50.0f, 0.0f, 0.0f);
    zanDict knockback = DamageClass({{"bKnockback", "1"}, {"knockBackForce", "10"}});
    for (uint32_t protection : {AF_HOLDTRIGGERANIM, AF_TRIGGERNAIMDELAY, AF_INVINCIBLE}) {
        actorPtr_t actor = NewActor(100);
        actor->flags |= protection;
        actor->OnDamage(source.get(), &knockback, 500);
        EXPECT_EQ(100, actor->health) << protection;
        EXPECT_EQ(0, actor->deaths) << protection;
        EXPECT_EQ(0.0f, actor->vVelocity.x) << protection;
    }
}

TEST(ActorEvents, ImpactDamageScalesWithTheInflictorsSpeed) {
    // Thrown at 1 unit per tic: 60 units a second, as the fast square root measures it.
    actorPtr_t thrown = NewActor();
    thrown->vVelocity = zanVec3(1.0f, 0.0f, 0.0f);
    auto drop = [&](zanDict &damage, int amount, int32_t spawnFlags1 = 0) {
        actorPtr_t actor = NewActor(30000);
        actor->spawnFlags1 = spawnFlags1;
        actor->OnDamage(thrown.get(), &damage, amount);
        return 30000 - actor->health;
    };

    zanDict plain = DamageClass({{"bImpact", "1"}});
    const int byOne = drop(plain, 100);
    EXPECT_GE(byOne, 5980);
    EXPECT_LE(byOne, 6000);

    // A damping below 1 counts as 1; above it slows the impact.
    zanDict soft = DamageClass({{"bImpact", "1"}, {"impactDamp", "0.5"}});
    EXPECT_EQ(byOne, drop(soft, 100));
    zanDict damped = DamageClass({{"bImpact", "1"}, {"impactDamp", "2"}});
    EXPECT_NEAR(byOne / 2, drop(damped, 100), 1);
    zanDict falloff = DamageClass({{"bImpact", "1"}, {"impactFalloff", "4"}});
    EXPECT_NEAR(byOne / 4, drop(falloff, 100), 1);

    // A falloff of 0 or less would divide by zero: it counts as 1, with a warning.
    for (const char *bad : {"0", "-3"}) {
        zanDict broken = DamageClass({{"bImpact", "1"}, {"impactFalloff", bad}});
        PrintCapture printed;
        EXPECT_EQ(byOne, drop(broken, 100)) << bad;
        EXPECT_NE(std::string::npos, printed.Text().find("impactFalloff")) << bad;
    }

    // A slow impact still hurts; an impact at a placement's mortal speed kills outright.
    thrown->vVelocity = zanVec3(0.001f, 0.0f, 0.0f);
    EXPECT_EQ(1, drop(plain, 1));
    thrown->vVelocity = zanVec3(1.0f, 0.0f, 0.0f);
    actorPtr_t mortal = NewActor(30000);
    mortal->spawnFlags1 = SF1_IMPACTKILLS;
    mortal->OnDamage(thrown.get(), &plain, 1);
    EXPECT_EQ(-32768, mortal->health);
    EXPECT_TRUE(mortal->flags & AF_WOUNDEDMORTALLY);
    zanDict far = DamageClass({{"bImpact", "1"}, {"impactFalloff", "100"}});
    EXPECT_LT(drop(far, 100, 0x4000000), 100);

    // A huge speed saturates instead of overflowing the conversion.
    thrown->vVelocity = zanVec3(1e15f, 0.0f, 0.0f);
    EXPECT_EQ(30000 + 32768, drop(plain, 100));

    // Without an inflictor there is no speed to scale by.
    actorPtr_t alone = NewActor(100);
    alone->OnDamage(nullptr, &plain, 7);
    EXPECT_EQ(93, alone->health);
}

TEST(ActorEvents, KnockbackPushesAwayHorizontallyWithinReach) {
    struct Case {
        zanVec3 from;
        const char *force;
        float expectedX;
    };
    // From the actor's mid-height (38.4) 100 units out, force 10 reaches 102.4 units:
    // m = sqrt(102.4^2 - 100^2) x 0.3 = 6.612, c = (|(100, 0, 38.4)| / 65)^2 = 2.716, and the
    // push is the direction's x (-0.9335) x m x 3.75 / c = -8.52.
    const Case cases[] = {
        {zanVec3(700.0f, 0.0f, 38.4f), "10", 0.0f},
        {zanVec3(100.0f, 0.0f, 38.4f), "10", -8.52f},
        {zanVec3(100.0f, 0.0f, 38.4f), "4", 0.0f},
        {zanVec3(-100.0f, 0.0f, 38.4f), "10", 8.52f},
    };
    for (const Case &c : cases) {
        actorPtr_t source = NewActor();
        source->vOrigin = c.from;
        actorPtr_t actor = NewActor(100);
        actor->vVelocity = zanVec3(0.0f, 0.0f, 2.0f);
        zanDict damage = DamageClass({{"bKnockback", "1"}, {"knockBackForce", c.force}});
        actor->OnDamage(source.get(), &damage, 1);
        EXPECT_NEAR(c.expectedX, actor->vVelocity.x, 0.05f) << c.from.x << " force " << c.force;
        EXPECT_EQ(0.0f, actor->vVelocity.y);
        EXPECT_EQ(2.0f, actor->vVelocity.z) << "the push is horizontal";
        EXPECT_EQ(99, actor->health);
    }

    // The default force is 10; without bKnockback nothing moves.
    actorPtr_t source = NewActor();
    source->vOrigin = zanVec3(100.0f, 0.0f, 38.4f);
    zanDict byDefault = DamageClass({{"bKnockback", "1"}});
    zanDict none = DamageClass({{"knockBackForce", "10"}});
    actorPtr_t pushed = NewActor();
    pushed->OnDamage(source.get(), &byDefault, 1);
    EXPECT_NEAR(-8.52f, pushed->vVelocity.x, 0.05f);
    actorPtr_t still = NewActor();
    still->OnDamage(source.get(), &none, 1);
    EXPECT_EQ(0.0f, still->vVelocity.x);
}

TEST(ActorEvents, FirstDeathOfABossUnlocksItsAchievementOnce) {
    achievementRecorder_t achievements;
    zanTest::ServiceSwap<zanSocialAchievements> swap(zanSocial::cAchievements, &achievements);
    struct Case {
        int32_t defType;
        std::vector<achievementType_t> expected;
    };
    const Case cases[] = {
        {1000, {ACH_KHARVEK}},
        {1001, {ACH_ORUGAN}},
        {1002, {ACH_VORNAK}},
        {1003, {ACH_SKARROW}},
        {999, {}},
        {-1, {}},
    };
    for (const Case &c : cases) {
        achievements.unlocked.clear();
        actorPtr_t boss = NewActor(100);
        boss->defType = c.defType;
        boss->InflictGenericDamage(nullptr, 100);
        // Killed a second time, by a script: it is dead already.
        boss->OnDeath(nullptr, nullptr);
        EXPECT_EQ(c.expected, achievements.unlocked) << c.defType;
    }
}

TEST(ActorEvents, TagsAreFoundNewestFirstAndTriggeredExceptTheActivator) {
    placed_s level(5);
    eventActor_t &older = level.Place(0, 7);
    older.defType = 3;
    eventActor_t &newer = level.Place(1, 7);
    eventActor_t &activated = level.Place(2, 7);
    activated.flags |= AF_ACTIVATED;
    eventActor_t &other = level.Place(3, 8);
    eventActor_t &activator = level.Place(4, 7);
    actorPtr_t unplaced = NewActor();
    zanGame::cLocal->Objects().Link(unplaced.get());

    EXPECT_EQ(&activator, zanGame::cWorld->GetActorByTID(7, -1));
    EXPECT_EQ(&older, zanGame::cWorld->GetActorByTID(7, 3));
    EXPECT_EQ(nullptr, zanGame::cWorld->GetActorByTID(9, -1));

    EXPECT_TRUE(zanGame::cWorld->TriggerActorsByTID(&activator, 7));
    EXPECT_EQ(1, older.activations);
    EXPECT_EQ(1, newer.activations);
    EXPECT_EQ(&activator, newer.activatedBy);
    EXPECT_EQ(0, activated.activations);
    EXPECT_EQ(0, other.activations);
    EXPECT_EQ(0, activator.activations);
    EXPECT_EQ(0, unplaced->activations);
    EXPECT_TRUE(newer.flags & AF_ACTIVATED);

    // Everyone tagged 7 is activated now: nobody answers.
    EXPECT_FALSE(zanGame::cWorld->TriggerActorsByTID(&activator, 7));
    EXPECT_EQ(1, older.activations);
    EXPECT_FALSE(zanGame::cWorld->TriggerActorsByTID(static_cast<zanWorldObject *>(nullptr), 12));
}

TEST(ActorEvents, AnActorRemovedByAnotherTriggerIsSkipped) {
    placed_s level(3);
    eventActor_t &first = level.Place(0, 7);
    eventActor_t &second = level.Place(1, 7);
    eventActor_t &remover = level.Place(2, 7);
    // The walk meets the newest first: the remover's activation takes the oldest out.
    remover.removeOnActivate = &first;
    EXPECT_TRUE(zanGame::cWorld->TriggerActorsByTID(static_cast<zanWorldObject *>(nullptr), 7));
    EXPECT_EQ(1, remover.activations);
    EXPECT_EQ(1, second.activations);
    EXPECT_EQ(0, first.activations);
    EXPECT_TRUE(first.IsStale());
    for (const actorPtr_t &actor : level.actors) {
        EXPECT_EQ(0, actor->refCount) << "the walk let go of every actor it held";
    }
}

TEST(ActorEvents, TriggerWaitsForThePlacementsDelay) {
    placed_s level(2);
    actorPtr_t activator = NewActor();
    eventActor_t &now = level.Place(0, 1, 0, 0.0f);
    eventActor_t &later = level.Place(1, 2, 0, 0.5f);

    now.flags |= AF_HIDDEN | AF_DISABLED;
    now.Trigger(activator.get());
    EXPECT_EQ(1, now.activations);
    EXPECT_EQ(AF_ACTIVATED, now.flags);
    EXPECT_FALSE(now.bTriggering);

    later.Trigger(activator.get());
    EXPECT_EQ(0, later.activations);
    EXPECT_TRUE(later.bTriggering);
    EXPECT_FLOAT_EQ(0.5f, later.triggerDelay);
    EXPECT_EQ(activator.get(), later.Activator());
    EXPECT_EQ(1, activator->refCount);
    // A second trigger while one is pending is ignored.
    actorPtr_t second = NewActor();
    later.Trigger(second.get());
    EXPECT_EQ(activator.get(), later.Activator());
    EXPECT_EQ(0, second->refCount);
    later.SetActivator(nullptr);

    // Without a record there is no delay.
    actorPtr_t unplaced = NewActor();
    unplaced->triggerDelay = 3.0f;
    unplaced->Trigger(activator.get());
    EXPECT_EQ(1, unplaced->activations);
    EXPECT_EQ(0.0f, unplaced->triggerDelay);
}

TEST(ActorEvents, DeathAndLeavingTheWorldTriggerTheTargetTag) {
    placed_s level(5);
    eventActor_t &target = level.Place(0, 5);
    eventActor_t &victim = level.Place(1, 0, 5);
    victim.InflictGenericDamage(nullptr, 100);
    EXPECT_EQ(1, target.activations);
    EXPECT_EQ(&victim, target.activatedBy);

    eventActor_t &target2 = level.Place(2, 6);
    eventActor_t &runaway = level.Place(3, 0, 6);
    runaway.OnOutOfBounds();
    EXPECT_EQ(1, target2.activations);
    EXPECT_TRUE(runaway.IsStale());

    // A corpse that leaves the world has triggered its target already.
    target2.flags &= ~AF_ACTIVATED;
    eventActor_t &corpse = level.Place(4, 0, 6);
    corpse.flags |= AF_DEAD;
    corpse.OnOutOfBounds();
    EXPECT_EQ(1, target2.activations);
    EXPECT_TRUE(corpse.IsStale());
}

TEST(ActorEvents, AreaEventsTriggerTheAreasTagOrRunItsMapScript) {
    mapScriptRecorder_t scripts;
    zanTest::ServiceSwap<zanScriptManager> swap(zanGame::cScriptManager, &scripts);
    placed_s level(2);
    eventActor_t &door = level.Place(0, 7);
    eventActor_t &body = level.Place(1, 0);
    mapArea_t area{};
    area.flags = AAF_EVENT;
    area.args[3] = 7;
    sector_t sector;
    sector.area = &area;
    body.sector = &sector;

    zanGame::cWorld->TriggerRemoteEvent(&body);
    EXPECT_EQ(1, door.activations);
    EXPECT_TRUE(scripts.calls.empty());
    EXPECT_TRUE(body.flags & AF_ENTEREDAREAEVENT);

    // The door is open: nobody answers to the tag, so the map script of that number runs.
    zanGame::cWorld->TriggerRemoteEvent(&body);
    ASSERT_EQ(1u, scripts.calls.size());
    EXPECT_EQ(7, scripts.calls[0].first);
    EXPECT_EQ(&body, scripts.calls[0].second);

    // Outside an event area the note clears and nothing runs.
    area.flags = 0;
    zanGame::cWorld->TriggerRemoteEvent(&body);
    EXPECT_FALSE(body.flags & AF_ENTEREDAREAEVENT);
    EXPECT_EQ(1u, scripts.calls.size());
    body.sector = nullptr;
}

TEST(ActorEvents, TriggerAnimationPlacementsWaitHiddenForTheirTrigger) {
    struct Case {
        uint8_t anim;
        float delay;
        int32_t spawnFlags2;
        int16_t spawnFlags3;
        uint32_t expected;
    };
    const uint32_t waiting = AF_TRIGGERANIMATION | AF_HIDDEN | AF_DISABLED;
    const Case cases[] = {
        {0, 0.0f, 0, 0, 0},
        {3, 0.0f, 0, 0, waiting},
        {3, 0.5f, 0, 0, waiting | AF_TRIGGERNAIMDELAY},
        {3, 0.0f, 0, SF3_SHOWNBEFORETRIGGER, AF_TRIGGERANIMATION},
        {3, 0.0f, SF2_HOLDTRIGGERANIM, 0, waiting | AF_HOLDTRIGGERANIM},
    };
    for (const Case &c : cases) {
        mapActor_t record{};
        record.spawnParam1 = c.anim;
        memcpy(&record.triggerAnim, &c.delay, sizeof(c.delay));
        actorPtr_t actor = NewActor();
        actor->mapActor = &record;
        actor->spawnFlags2 = c.spawnFlags2;
        actor->spawnFlags3 = c.spawnFlags3;
        actor->flags = AF_HIDDEN | AF_DISABLED | AF_TRIGGERNAIMDELAY | AF_HOLDTRIGGERANIM;
        if (c.anim == 0) {
            actor->flags = AF_HIDDEN | AF_DISABLED;
        }
        actor->OnBeginLevel();
        EXPECT_EQ(c.expected, actor->flags) << int(c.anim) << " " << c.delay << " " << c.spawnFlags3;

        // The trigger shows it and lets go of the hold.
        if (c.anim != 0 && c.delay == 0.0f) {
            actor->Trigger(nullptr);
            EXPECT_EQ(0u, actor->flags & (AF_HIDDEN | AF_DISABLED | AF_HOLDTRIGGERANIM));
            EXPECT_TRUE(actor->flags & AF_ACTIVATED);
        }
    }

    // An actor the map did not place keeps its flags.
    actorPtr_t unplaced = NewActor();
    unplaced->flags = AF_HIDDEN;
    unplaced->OnBeginLevel();
    EXPECT_EQ(AF_HIDDEN, unplaced->flags);
}

// A level of two placements whose persistent actor mask is the test's.
class ActorPersistence : public ::testing::Test {
  protected:
    void SetUp() override {
        world = zanGame::cWorld;
        savedRecords = world->mapActors;
        savedCount = world->numMapActors;
        world->mapActors = records;
        world->numMapActors = 2;
        persist.actors.Init(2);
        savedPersist = zanGame::cLocal->Progress().currentPersistData;
        zanGame::cLocal->Progress().currentPersistData = &persist;
    }
    void TearDown() override {
        zanGame::cLocal->Progress().currentPersistData = savedPersist;
        world->mapActors = savedRecords;
        world->numMapActors = savedCount;
    }
    actorPtr_t Placed(int index) {
        actorPtr_t actor = NewActor();
        actor->mapActor = &records[index];
        return actor;
    }

    zanWorld *world = nullptr;
    mapActor_t records[2] = {};
    mapActor_t *savedRecords = nullptr;
    uint32_t savedCount = 0;
    mapPersistData_t persist;
    mapPersistData_t *savedPersist = nullptr;
};

TEST_F(ActorPersistence, RestoreRemovesAMarkedActorWhoseJobIsDone) {
    struct Case {
        bool marked;
        bool removeOnCompletion;
        bool removed;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case &c : cases) {
        actorPtr_t actor = Placed(0);
        actor->MarkPersistentBit(!c.marked);
        if (c.removeOnCompletion) {
            actor->flags |= AF_REMOVEONCOMPLETION;
        }
        actor->OnRestore();
        EXPECT_EQ(c.removed, actor->IsStale()) << c.marked << c.removeOnCompletion;
    }
}

TEST_F(ActorPersistence, ActivationMarksThePlacementWhenItAsks) {
    actorPtr_t remembered = Placed(0);
    remembered->spawnFlags3 = SF3_MARKONACTIVATE;
    actorPtr_t forgotten = Placed(1);
    remembered->Trigger(nullptr);
    forgotten->Trigger(nullptr);
    EXPECT_TRUE(zanGame::cLocal->Progress().ActorMarked(0));
    EXPECT_FALSE(zanGame::cLocal->Progress().ActorMarked(1));
}

} // namespace
