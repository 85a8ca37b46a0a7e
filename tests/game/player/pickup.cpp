// Pickups with the player's body on a generated map: the classes the factory builds by name, the
// keys and their defaults, the give rules taken or refused (full ammunition until the backpack,
// a second backpack, health under a mortal wound, life forces at nine lives), the key and its
// hub's bits, the take sequence (message, persistent mark, removal), the effect near the view and
// the pinning of placed pickups.
#include "game/player/pickup.h"

#include "core/cvar.h"
#include "framework/dict.h"
#include "game/actors/actorFactoryLocal.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/objectList.h"
#include "game/base/playerHost.h"
#include "game/player/pWeapon.h"
#include "game/player/playerLocal.h"
#include "game/player/puppet.h"
#include "game/world/world.h"
#include "math/zmath.h"

#include "support/generatedMap.h"
#include "support/playView.h"
#include "support/recordingFx.h"
#include "support/recordingPlayerHost.h"
#include "support/serviceSwap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// The size of both the placement table and the persistent mask, so that each record has its bit;
// the valid indexes are 0 to 3.
constexpr int NUM_RECORDS = 4;

using RecordingHost = zanTest::RecordingPlayerHost;

// Runs pickups against one body, with a four-entry placement table and a persistent mask in place
// of the map's own. A test builds a pickup with Make, touches it with the body, and reads IsStale
// to learn whether it was taken; host records the messages and sequences that follow.
class Pickups : public zanTest::GeneratedMapTest {
  protected:
    void SetUp() override {
        GeneratedMapTest::SetUp();
        zanPlayerLocal &player = zanGamePlayer::Local();
        // The starting values the give rules are measured from: extraHealth of 100 bounds the
        // mortal wound cases, and the missing backpack keeps ammunition at its lower cap.
        player.health = 100;
        player.extraHealth = 100;
        player.armor = 0;
        player.lives = 2;
        player.coins = 0;
        player.bBackpack = false;
        player.bLocked = false;
        Load("collisionareas.map");
        // This precedes the body's spawn, so that the level's own objects are gone and the body is
        // not cleared with them.
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        body = static_cast<zanPuppet *>(zanGame::cActorFactory->Spawn(0, 64.0f, 64.0f, 0.0f, 0.0f, -1));
        ASSERT_NE(nullptr, body);
        body->OnBeginLevel();

        // The level's placements and its persistent mask are the test's.
        world = zanGame::cWorld;
        // The map's table and count are kept for TearDown and the fixture's records take their
        // place. A pickup holding &records[1] then resolves to index 1, which is also its bit in
        // the mask.
        savedRecords = world->mapActors;
        savedCount = world->numMapActors;
        world->mapActors = records;
        world->numMapActors = NUM_RECORDS;
        // The mask gets its size, one bit for each record, before it becomes the current
        // persistent data.
        persist.actors.Init(NUM_RECORDS);
        zanHubProgress &progress = zanGame::cLocal->Progress();
        savedPersist = progress.currentPersistData;
        progress.currentPersistData = &persist;
    }

    void TearDown() override {
        // Objects go while the test's table and mask are still installed, so their removal never
        // meets the map's restored data.
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanHubProgress &progress = zanGame::cLocal->Progress();
        progress.currentPersistData = savedPersist;
        // currentHub may point into hubs, as the key test makes it do, so it is cleared before the
        // list is emptied.
        progress.currentHub = nullptr;
        progress.hubs.Empty();
        zanGame::cLocal->Defs().defMapInfo.Clear();
        // Together with spiritualTime below, this keeps a spirit pickup taken in one test from
        // slowing the next.
        zanGame::cLocal->SetGameSpeed(1.0f, 1.0f);
        world->mapActors = savedRecords;
        world->numMapActors = savedCount;
        zanPlayerLocal &player = zanGamePlayer::Local();
        player.bBackpack = false;
        player.spiritualTime = 0.0f;
        player.bLocked = false;
        GeneratedMapTest::TearDown();
    }

    // A pickup of the class as the factory makes it: its definition, then Spawn beside the body;
    // record is the placement (null for one spawned at run time).
    template <typename T> T *Make(const char *className, zanDict *definition, mapActor_t *record = nullptr) {
        zanObject *object = zanObject::Create(className);
        // The ASSERT_ macros need a function that returns void, so this one, which returns a
        // pickup, uses EXPECT_ and records the failure with the class name.
        EXPECT_NE(nullptr, object) << className;
        EXPECT_TRUE(object != nullptr && object->InstanceOf(&T::info)) << className;
        T *pickup = static_cast<T *>(object);
        // Set before Spawn, which reads the pickup keys from it. The pickup keeps the caller's
        // pointer, so the dictionary must stay alive for as long as the pickup may read it.
        pickup->definition = definition;
        pickup->vOrigin = body->vOrigin;
        pickup->SetSector(body->sector);
        pickup->Spawn();
        // The record is attached after Spawn, so Spawn cannot act on it here; whatever depends on
        // the placement happens in OnBeginLevel, OnTouch or later.
        pickup->mapActor = record;
        return pickup;
    }

    zanPuppet *body = nullptr;
    RecordingHost host;
    // Declared after host, so it is built once the recorder exists and destroyed before the
    // recorder goes.
    zanTest::ServiceSwap<zanPlayerHost> hostSwap{zanGame::cPlayerHost, &host};
    zanWorld *world = nullptr;
    // The braces zero each record, so a key placed on one whose TID is not set has tag 0, which is
    // bit 0.
    mapActor_t records[NUM_RECORDS] = {};
    mapActor_t *savedRecords = nullptr;
    uint32_t savedCount = 0;
    mapPersistData_t persist;
    mapPersistData_t *savedPersist = nullptr;
};

} // namespace

TEST_F(Pickups, TheFactoryBuildsEveryClassByNameAsATouchableNonSolidActor) {
    const char *const classes[] = {"zanPickup",         "zanLifeForcePickup", "zanWeaponPickup",
                                   "zanAmmoPickup",     "zanHealthPickup",    "zanKeyPickup",
                                   "zanBackpackPickup", "zanSpiritualPickup", "zanArmorPickup"};
    for (const char *name : classes) {
        zanGameObject *object = zanGame::cLocal->Objects().ConstructObject(name);
        ASSERT_NE(nullptr, object) << name;
        EXPECT_STREQ(name, object->ClassName());
        EXPECT_TRUE(object->InstanceOf(&zanPickup::info)) << name;
        zanDict definition;
        // The definition asks for a solid actor, so the clear AF_SOLID below shows that a pickup
        // overrides the key and not merely that nothing set the flag.
        definition.Add("flags.solid", "1");
        zanActor *actor = static_cast<zanActor *>(object);
        actor->definition = &definition;
        actor->Spawn();
        EXPECT_EQ(0u, actor->flags & AF_SOLID) << name;
        EXPECT_NE(0u, actor->flags & AF_CANBETOUCHED) << name;
        // definition ends with this pass of the loop while the object lives on, so the pointer is
        // dropped first.
        actor->definition = nullptr;
    }
}

TEST_F(Pickups, SpawnReadsThePickupKeysAndTheirDefaults) {
    zanDict empty;
    zanDict full;
    // One dictionary carries the keys of all the classes, and each pickup takes only its own from
    // it; the empty one beside it shows the default for each key.
    full.Add("pickup.pickupSound", "sounds/pickups/ammo");
    full.Add("pickup.pickupMessage", "Bullets");
    full.Add("pickup.fx", "fx/pickup_glow.zfx");
    full.Add("pickup.fxOffset", "16");
    full.Add("pickup.lifeforce.amount", "3");
    full.Add("pickup.weapon.definition", "scattergun");
    full.Add("pickup.weapon.giveAmmo", "4");
    full.Add("pickup.health.amount", "25");
    full.Add("pickup.health.mortalwound", "1");
    full.Add("pickup.key.mapDef", "demo");
    full.Add("pickup.spiritual.speed", "0.5");
    full.Add("pickup.spiritual.time", "10");
    full.Add("pickup.spiritual.blendIn", "30");
    full.Add("pickup.spiritual.blendOut", "20");
    full.Add("pickup.armor.amount", "50");
    full.Add("pickup.ammo.definition", "no such ammunition");
    full.Add("pickup.ammo.amount", "12");

    zanPickup *base = Make<zanPickup>("zanPickup", &full);
    EXPECT_STREQ("sounds/pickups/ammo", base->pickupSound.c_str());
    EXPECT_STREQ("Bullets", base->pickupMessage.c_str());
    EXPECT_STREQ("fx/pickup_glow.zfx", base->fx.c_str());
    EXPECT_FLOAT_EQ(16.0f, base->fxOffset);

    auto *life = Make<zanLifeForcePickup>("zanLifeForcePickup", &full);
    auto *lifeDefault = Make<zanLifeForcePickup>("zanLifeForcePickup", &empty);
    auto *weapon = Make<zanWeaponPickup>("zanWeaponPickup", &full);
    auto *weaponDefault = Make<zanWeaponPickup>("zanWeaponPickup", &empty);
    auto *health = Make<zanHealthPickup>("zanHealthPickup", &full);
    auto *healthDefault = Make<zanHealthPickup>("zanHealthPickup", &empty);
    auto *spirit = Make<zanSpiritualPickup>("zanSpiritualPickup", &full);
    auto *spiritDefault = Make<zanSpiritualPickup>("zanSpiritualPickup", &empty);
    auto *armor = Make<zanArmorPickup>("zanArmorPickup", &full);
    auto *armorDefault = Make<zanArmorPickup>("zanArmorPickup", &empty);
    auto *ammo = Make<zanAmmoPickup>("zanAmmoPickup", &full);
    auto *ammoDefault = Make<zanAmmoPickup>("zanAmmoPickup", &empty);
    // Integer, flag and float fields share one table by being cast to float, which is exact for
    // values this small.
    struct Case {
        const char *key;
        float withKey;
        float expected;
        float withoutKey;
        float byDefault;
    };
    const Case cases[] = {
        {"lifeforce.amount", static_cast<float>(life->amount), 3, static_cast<float>(lifeDefault->amount), 1},
        {"weapon.giveAmmo", static_cast<float>(weapon->giveAmmo), 4,
         static_cast<float>(weaponDefault->giveAmmo), 0},
        {"health.amount", static_cast<float>(health->amount), 25, static_cast<float>(healthDefault->amount),
         1},
        {"health.mortalwound", static_cast<float>(health->mortalWound), 1,
         static_cast<float>(healthDefault->mortalWound), 0},
        {"spiritual.speed", spirit->speed, 0.5f, spiritDefault->speed, 0},
        {"spiritual.time", spirit->time, 10, spiritDefault->time, 0},
        {"spiritual.blendIn", spirit->blendIn, 30, spiritDefault->blendIn, 0},
        {"spiritual.blendOut", spirit->blendOut, 20, spiritDefault->blendOut, 0},
        {"armor.amount", static_cast<float>(armor->amount), 50, static_cast<float>(armorDefault->amount), 0},
        {"ammo.amount", static_cast<float>(ammo->amount), 12, static_cast<float>(ammoDefault->amount), 1},
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(c.expected, c.withKey) << c.key;
        EXPECT_FLOAT_EQ(c.byDefault, c.withoutKey) << c.key;
    }
    EXPECT_STREQ("scattergun", weapon->weaponDefinition.c_str());
    // An ammunition name without a definition leaves no record: the box can never be taken.
    EXPECT_EQ(nullptr, ammo->ammoInfo);
    ammo->OnTouch(body);
    EXPECT_FALSE(ammo->IsStale());

    // Without a definition the construction values hold.
    auto *bare = Make<zanArmorPickup>("zanArmorPickup", nullptr);
    // No definition and an empty one are different cases: the empty dictionary gave an amount of 0
    // in the table above, while a null definition leaves the constructed amount of 1.
    EXPECT_EQ(1, bare->amount);
}

TEST_F(Pickups, FullAmmunitionStaysUntilTheBackpackRaisesTheCapAndASecondBackpackIsRefused) {
    ammoInfo_t bullets;
    // The amount starts exactly at max, so the box is refused now, while maxBackpack leaves room
    // for 100 more once the backpack is taken.
    bullets.max = 100;
    bullets.maxBackpack = 200;
    bullets.amount = 100;
    zanDict boxDef;
    boxDef.Add("pickup.ammo.amount", "12");
    boxDef.Add("pickup.pickupMessage", "Bullets");
    zanAmmoPickup *box = Make<zanAmmoPickup>("zanAmmoPickup", &boxDef);
    // boxDef names no ammunition, so the record is linked by hand after Spawn; without one the box
    // could not be taken.
    box->ammoInfo = &bullets;

    // A refused touch changes nothing: the amount stays, no message is printed, and the same box
    // can be touched again later.
    box->OnTouch(body);
    EXPECT_FALSE(box->IsStale());
    EXPECT_EQ(100, bullets.amount);
    EXPECT_TRUE(host.prints.empty());

    zanBackpackPickup *pack = Make<zanBackpackPickup>("zanBackpackPickup", nullptr);
    pack->OnTouch(body);
    EXPECT_TRUE(pack->IsStale());
    EXPECT_TRUE(zanGamePlayer::Local().bBackpack);
    EXPECT_EQ(100, bullets.amount) << "the backpack gives no ammunition";

    // The box that was refused is touched again: 100 + 12 is 112, under the raised cap of 200. The
    // single print counted below belongs to this touch, as the refusal and the backpack printed
    // none.
    box->OnTouch(body);
    EXPECT_TRUE(box->IsStale());
    EXPECT_EQ(112, bullets.amount);
    ASSERT_EQ(1u, host.prints.size());
    EXPECT_EQ("Bullets", host.prints[0].first);
    EXPECT_EQ(120, host.prints[0].second);

    // bBackpack is already set, so there is nothing left to give and the pickup stays in the
    // level.
    zanBackpackPickup *second = Make<zanBackpackPickup>("zanBackpackPickup", nullptr);
    second->OnTouch(body);
    EXPECT_FALSE(second->IsStale());
}

TEST_F(Pickups, GiveRulesDecideWhetherThePickupIsTakenOrStays) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    // Each row sets up one rule. Plain health is taken at 100 and refused at 250, whereas a mortal
    // wound is taken at 50 and refused at 100, the player's extraHealth. At nine lives the life
    // force still goes in at 98 coins, making 99, and is refused at 99.
    struct Case {
        const char *what;
        const char *className;
        const char *key;
        const char *value;
        int health; // the body's
        int lives;
        int coins;
        bool taken;
    };
    const Case cases[] = {
        {"health below the maximum", "zanHealthPickup", "pickup.health.amount", "25", 100, 2, 0, true},
        {"health at the maximum", "zanHealthPickup", "pickup.health.amount", "25", 250, 2, 0, false},
        {"mortal wound below extraHealth", "zanHealthPickup", "pickup.health.mortalwound", "1", 50, 2, 0,
         true},
        {"mortal wound at extraHealth", "zanHealthPickup", "pickup.health.mortalwound", "1", 100, 2, 0,
         false},
        {"life force with room", "zanLifeForcePickup", "pickup.lifeforce.amount", "1", 100, 2, 5, true},
        {"life force at nine lives, 98 + 1", "zanLifeForcePickup", "pickup.lifeforce.amount", "1", 100, 9, 98,
         true},
        {"life force at nine lives and 99", "zanLifeForcePickup", "pickup.lifeforce.amount", "1", 100, 9, 99,
         false},
        {"armour always", "zanArmorPickup", "pickup.armor.amount", "50", 100, 2, 0, true},
        {"a weapon no definition names", "zanWeaponPickup", "pickup.weapon.definition", "nothing", 100, 2, 0,
         false},
        {"spirit always", "zanSpiritualPickup", "pickup.spiritual.time", "10", 100, 2, 0, true},
    };
    for (const Case &c : cases) {
        // The health rules look at the body, so the case goes there and not into the player's own
        // field. The values reach 250, which fits 16 bits.
        body->health = static_cast<int16_t>(c.health);
        player.lives = c.lives;
        player.coins = c.coins;
        zanDict definition;
        definition.Add(c.key, c.value);
        // Made by the class named in the row but handled through the base type, so OnTouch reaches
        // each class's own rule by virtual dispatch.
        zanPickup *pickup = Make<zanPickup>(c.className, &definition);
        pickup->OnTouch(body);
        EXPECT_EQ(c.taken, pickup->IsStale()) << c.what;
        // The pickup may outlive this pass, refused ones above all, while its dictionary does not.
        pickup->definition = nullptr;
    }
    // Only the body takes anything: another actor's touch does nothing.
    zanDict armourDef;
    zanArmorPickup *armour = Make<zanArmorPickup>("zanArmorPickup", &armourDef);
    zanPickup *other = Make<zanPickup>("zanPickup", nullptr);
    // Armour is taken by the body even with an amount of 0, so a refusal here can come only from
    // who touches it: another actor first, then nobody.
    armour->OnTouch(other);
    armour->OnTouch(nullptr);
    EXPECT_FALSE(armour->IsStale());
}

TEST_F(Pickups, TheSpiritPickupStartsSpiritTime) {
    zanDict definition;
    definition.Add("pickup.spiritual.speed", "0.5");
    definition.Add("pickup.spiritual.time", "10");
    definition.Add("pickup.spiritual.blendIn", "1");
    // The blend out is longer than the whole time of 10. Both numbers must reach the player
    // unchanged, neither limited by the other.
    definition.Add("pickup.spiritual.blendOut", "30");
    Make<zanSpiritualPickup>("zanSpiritualPickup", &definition)->OnTouch(body);
    EXPECT_FLOAT_EQ(10.0f, zanGamePlayer::Local().spiritualTime);
    EXPECT_FLOAT_EQ(30.0f, zanGamePlayer::Local().spiritualTimeBlendOut);
}

TEST_F(Pickups, AKeySetsItsHubBitOnceAndAlwaysRunsTheKeySequence) {
    // The number after each name is the hub's index, so demo is hubs[1] with two keys to find, and
    // other brings the list up to index 2.
    base.Write("defs/mapInfo.txt", "demo 1 { title \"The Demo\" keys 2 }\nother 2 { title \"Other\" }\n");
    zanGameDefs &defs = zanGame::cLocal->Defs();
    defs.defMapInfo.LoadFile("defs/mapInfo.txt");
    zanHubProgress &progress = zanGame::cLocal->Progress();
    progress.InitMapDefs(defs.defMapInfo);
    progress.ClearPersistentData();
    // Fatal on failure, because the next line takes the address of element 1.
    ASSERT_GT(progress.hubs.Length(), 2u);
    progress.currentHub = &progress.hubs[1];
    ASSERT_EQ(2, progress.currentHub->keysLeft);

    zanDict keyDef;
    keyDef.Add("pickup.key.mapDef", "demo");
    // 37 modulo 32 is 5, so this key sets bit 5 and keysLeft drops from 2 to 1.
    records[0].TID = 37;
    zanKeyPickup *first = Make<zanKeyPickup>("zanKeyPickup", &keyDef, &records[0]);
    first->OnTouch(body);
    EXPECT_TRUE(first->IsStale());
    EXPECT_EQ(1 << 5, progress.hubs[1].keyBits);
    EXPECT_EQ(1, progress.currentHub->keysLeft);
    EXPECT_EQ(first, body->target);
    ASSERT_EQ(1u, host.runs.size());
    EXPECT_EQ(PCS_ACQUIREKEY, host.runs[0].first);
    EXPECT_EQ(PCS_LOCK_PLAYER | PCS_UNLOCK_ON_FINISH, host.runs[0].second);

    // The same bit again: taken, the sequence runs, the count stays.
    records[1].TID = 5;
    zanKeyPickup *again = Make<zanKeyPickup>("zanKeyPickup", &keyDef, &records[1]);
    again->OnTouch(body);
    EXPECT_TRUE(again->IsStale());
    EXPECT_EQ(1, progress.currentHub->keysLeft);
    EXPECT_EQ(2u, host.runs.size());

    // A negative tag still names one of the 32 bits.
    records[2].TID = -3;
    Make<zanKeyPickup>("zanKeyPickup", &keyDef, &records[2])->OnTouch(body);
    EXPECT_EQ((1 << 5) | (1 << 29), progress.hubs[1].keyBits);
    EXPECT_EQ(0, progress.currentHub->keysLeft);

    // Left untaken: a key spawned at run time, a hub name without a block, no current hub.
    zanKeyPickup *unplaced = Make<zanKeyPickup>("zanKeyPickup", &keyDef);
    unplaced->OnTouch(body);
    EXPECT_FALSE(unplaced->IsStale());
    zanDict strayDef;
    strayDef.Add("pickup.key.mapDef", "nowhere");
    zanKeyPickup *stray = Make<zanKeyPickup>("zanKeyPickup", &strayDef, &records[3]);
    stray->OnTouch(body);
    EXPECT_FALSE(stray->IsStale());
    // This key has a placement and a known hub name, so the missing current hub alone is what
    // leaves it untaken.
    progress.currentHub = nullptr;
    zanKeyPickup *noHub = Make<zanKeyPickup>("zanKeyPickup", &keyDef, &records[3]);
    noHub->OnTouch(body);
    EXPECT_FALSE(noHub->IsStale());
    // Three keys were taken and three were not, so a count of 3 shows that a refused key starts no
    // sequence.
    EXPECT_EQ(3u, host.runs.size());
}

TEST_F(Pickups, KeyBitsAreTheTagModulo32NeverNegative) {
    // The remainder operator keeps the sign of the tag: -33 % 32 is -1, which has to become 31.
    // INT32_MIN is a multiple of 32 and gives 0; it also rules out negating the tag first, since
    // its positive value does not fit an int.
    const int cases[][2] = {{0, 0}, {5, 5}, {37, 5}, {31, 31}, {-1, 31}, {-32, 0}, {-33, 31}, {INT32_MIN, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(c[1], zanKeyPickup::KeyBit(c[0])) << c[0];
    }
}

TEST_F(Pickups, ATakenPlacementIsMarkedAndGoesAgainWhenTheLevelIsRestored) {
    zanDict definition;
    zanArmorPickup *taken = Make<zanArmorPickup>("zanArmorPickup", &definition, &records[1]);
    taken->OnTouch(body);
    EXPECT_TRUE(taken->IsStale());
    // The bit is the record's position in the table, so taking the pickup on records[1] marks bit
    // 1 and leaves its neighbour alone.
    EXPECT_TRUE(persist.actors.Test(1));
    EXPECT_FALSE(persist.actors.Test(0));

    // The level starts again from the save: the play loop restores the marked placements only.
    zanArmorPickup *again = Make<zanArmorPickup>("zanArmorPickup", &definition, &records[1]);
    zanArmorPickup *untouched = Make<zanArmorPickup>("zanArmorPickup", &definition, &records[0]);
    for (zanArmorPickup *pickup : {again, untouched}) {
        pickup->OnBeginLevel();
        // OnRestore is called just for a marked placement and is what makes it stale; no touch
        // happens here, and the unmarked pickup remains.
        if (pickup->IsPersistentMarked()) {
            pickup->OnRestore();
        }
    }
    EXPECT_TRUE(again->IsStale());
    EXPECT_FALSE(untouched->IsStale());
}

TEST_F(Pickups, PlacedPickupsArePinnedAndRunTimeOnesAreNot) {
    zanDict definition;
    zanPickup *placed = Make<zanPickup>("zanHealthPickup", &definition, &records[0]);
    zanPickup *spawned = Make<zanPickup>("zanHealthPickup", &definition);
    // Make attaches the record after Spawn, so the pin has to come from this call, the first that
    // can see whether there is a placement.
    placed->OnBeginLevel();
    spawned->OnBeginLevel();
    EXPECT_NE(0u, placed->flags & AF_NOMOVEMENT);
    EXPECT_EQ(0u, spawned->flags & AF_NOMOVEMENT);
}

TEST_F(Pickups, ThePickupSpinsAndShowsItsEffectNearTheViewOnEveryFourthCount) {
    zanTest::RecordingFx fx;
    zanTest::ServiceSwap<zanFXManager> fxSwap(zanGame::cFxManager, &fx);
    zanTest::PlayLoopView view;
    zanTest::ServiceSwap<zanPlayView> viewSwap(zanGame::cPlayView, &view);
    zanDict definition;
    definition.Add("pickup.fx", "fx/pickup_glow.zfx");
    definition.Add("pickup.fxOffset", "16");
    zanPickup *pickup = Make<zanPickup>("zanPickup", &definition, &records[0]);
    // Needed before the ticks: it pins the placed pickup, which the velocity check near the end
    // relies on.
    pickup->OnBeginLevel();

    // Distance, count and visibility must all allow the effect. 4096 units still counts as near
    // and 4097 does not; counts 8, 4 and 0 divide by four, while 6 leaves 2. The hidden row has a
    // good distance and count, so only the flag stops it.
    struct Case {
        const char *what;
        float distance;
        int ticks;
        bool hidden;
        bool spawns;
    };
    const Case cases[] = {
        {"near, count 8", 100.0f, 8, false, true},
        {"at 4096 units", 4096.0f, 4, false, true},
        {"beyond 4096 units", 4097.0f, 4, false, false},
        {"count 6", 100.0f, 6, false, false},
        {"count 0", 100.0f, 0, false, true},
        {"hidden", 100.0f, 4, true, false},
    };
    for (const Case &c : cases) {
        fx.spawns.clear();
        // The view moves and the pickup stays, so the distance is exactly the row's value along x.
        view.view.origin = pickup->vOrigin + zanVec3(c.distance, 0.0f, 0.0f);
        view.ticks = c.ticks;
        pickup->flags = c.hidden ? (pickup->flags | AF_HIDDEN) : (pickup->flags & ~AF_HIDDEN);
        const float yaw = pickup->yaw;
        pickup->Tick();
        // The turn is one degree a tick, about 0.01745 radians, in every row, so it does not wait
        // for the effect or for the pickup to be visible. The tolerance absorbs rounding in the
        // subtraction.
        EXPECT_NEAR(zanMath::Deg2Rad(1.0f), pickup->yaw - yaw, 1e-5f) << c.what;
        // Fatal on failure, so that spawns[0] below is not read from an empty list; it also rules
        // out two effects in one tick.
        ASSERT_EQ(c.spawns ? 1u : 0u, fx.spawns.size()) << c.what;
        if (c.spawns) {
            const zanTest::RecordingFx::spawn_t &s = fx.spawns[0];
            EXPECT_EQ("fx/pickup_glow.zfx", s.path);
            EXPECT_EQ(pickup, s.source);
            EXPECT_FLOAT_EQ(pickup->vOrigin.z + 16.0f, s.origin.z);
            EXPECT_EQ(pickup->sector, s.sector);
            EXPECT_EQ(nullptr, s.parent);
            EXPECT_TRUE(s.blood);
        }
    }
    // Placed, it does not move whatever its velocity; taken, it does nothing more.
    pickup->vVelocity = zanVec3(5.0f, 0.0f, 0.0f);
    const zanVec3 origin = pickup->vOrigin;
    // The last row left the pickup hidden, so the view, the count and the flag are set back to
    // values that do show the effect. The empty list after the touch is then due to the pickup
    // being taken and nothing else.
    view.ticks = 4;
    view.view.origin = origin;
    pickup->flags &= ~AF_HIDDEN;
    pickup->Tick();
    EXPECT_FLOAT_EQ(origin.x, pickup->vOrigin.x);
    // The tick above may have added an effect, so the list is emptied before the tick that follows
    // the take.
    fx.spawns.clear();
    pickup->OnTouch(body);
    pickup->Tick();
    EXPECT_TRUE(fx.spawns.empty());
}
