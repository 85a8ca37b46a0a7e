// The enemy hurt and dead: damage scaled by difficulty and saturated, damage panic and the
// attacker it targets, what a dead or regenerating enemy ignores, deaths by blasts that do or do
// not reach, the corpse timer and its melt, decay and regeneration back into a live enemy (in a
// pit: back to its placement), and the sleep and restore hooks.
#include "framework/dict.h"
#include "game/actors/actorFxLocal.h"
#include "game/ai/aiAnims.h"
#include "game/world/spawnFlags.h"
#include "game/world/world.h"
#include "math/random.h"

#include "support/generatedMap.h"
#include "support/recordingFx.h"
#include "support/serviceSwap.h"
#include "support/text.h"

#include "aiFixture.h"

#include <climits>
#include <set>
#include <string>
#include <vector>

namespace {

using zanTestAI::aiPtr_t;
using zanTestAI::Model;
using zanTestAI::NewAI;
using zanTestAI::Settle;

// Builds a damage class in memory from key and value strings, so a case names just the keys it
// depends on and leaves the others absent. It returns by value, and callers keep the result in a
// named local because OnDamage takes its address.
zanDict Damage(std::initializer_list<std::pair<const char *, const char *>> keys) {
    zanDict dict;
    for (const auto &[key, value] : keys) {
        dict.Add(key, value);
    }
    return dict;
}

// Each row hits a fresh enemy, which starts at health 100, because a second hit on the same one
// would start from the first one's result. Of a hit of 10, difficulties 2 and 3 let 7 through, 1
// lets all 10 through and 0 makes it 14. A hit of 1 still costs 1 on 0, 2 and 3, and zero or
// negative amounts neither hurt nor heal.
TEST(AIDamage, DamageScalesWithTheDifficultyAndSaturates) {
    Model model({0});
    struct Case {
        int difficulty;
        int amount;
        int health; // after, from 100
    };
    // Health stops at -32768, the lowest 16-bit value. Cut to 16 bits instead, 100 - 99999 =
    // -99899 would become -99899 + 131072 = 31173, a living enemy.
    const Case cases[] = {
        {3, 10, 93},
        {2, 10, 93},
        {1, 10, 90},
        {0, 10, 86},
        {3, 1, 99},
        {2, 1, 99},
        {0, 1, 99},
        {1, 0, 100},
        {3, -5, 100},
        {0, -5, 100},
        // A kill is no wrap: 100 - 99999 does not come back as +31173, nor a huge hit as a heal.
        {1, 99999, -32768},
        {0, INT_MAX, -32768},
        {3, INT_MAX, -32768},
    };
    for (const Case &c : cases) {
        aiPtr_t ai = NewAI(model);
        ai->difficultyMode = c.difficulty;
        ai->OnDamage(nullptr, nullptr, c.amount);
        EXPECT_EQ(c.health, ai->health) << c.difficulty << " " << c.amount;
        // The dead flag has to agree with the health in both directions: set at 0 or below, clear
        // above.
        EXPECT_EQ(c.health <= 0, (ai->flags & AF_DEAD) != 0) << c.difficulty << " " << c.amount;
    }
}

TEST(AIDamage, DamageBeforeSightPanicsAndAnAttackerOfAnotherTypeBecomesTheTarget) {
    Model model({0});
    struct Case {
        bool seen;
        int agitation;
        bool panic;
    };
    // An enemy that has not seen its target panics even at agitation 250. One that has seen it
    // panics at 50 and at -99, but no longer at 100.
    const Case cases[] = {
        {false, 250, true}, {true, 250, false}, {true, 50, true}, {true, -99, true}, {true, 100, false},
    };
    for (const Case &c : cases) {
        aiPtr_t ai = NewAI(model);
        // Assigning the whole word also clears any panic flag, so the check after the hit sees
        // just what OnDamage set.
        ai->aiFlags = c.seen ? static_cast<uint32_t>(AIF_SEETARGET) : 0u;
        ai->mood.agitation = c.agitation;
        ai->mood.agitationTime = 0.5f;
        ai->OnDamage(nullptr, nullptr, 1);
        EXPECT_EQ(c.panic, (ai->aiFlags & AIF_DAMAGEPANIC) != 0) << c.seen << " " << c.agitation;
        // Whatever the agitation was before, from -99 to 250, one hit brings it to 299 and
        // restarts its timer from 0.
        EXPECT_EQ(299, ai->mood.agitation);
        EXPECT_EQ(0.0f, ai->mood.agitationTime);
    }
    aiPtr_t ai = NewAI(model);
    ai->defType = 110;
    aiPtr_t kin = NewAI(model);
    kin->defType = 110;
    aiPtr_t other = NewAI(model);
    other->defType = 111;
    zanActor plain;
    // Neither an enemy with the same defType nor an actor that is no enemy at all becomes the
    // target. Both hits come before the one from defType 111, so the target is still null when it
    // is checked.
    ai->OnDamage(kin.get(), nullptr, 1);
    ai->OnDamage(&plain, nullptr, 1);
    EXPECT_EQ(nullptr, ai->Target());
    ai->OnDamage(other.get(), nullptr, 1);
    EXPECT_EQ(other.get(), ai->Target());
    // Locals are destroyed in reverse order, so other goes before ai. The target is cleared while
    // the actor it points to still exists.
    ai->SetTarget(nullptr);
}

TEST(AIDamage, ARegeneratingOrDeadEnemyIgnoresDamage) {
    Model model({0});
    // Each flag is tried alone, to show that any one of the three is enough. The 500 points would
    // otherwise kill an enemy of health 100, and the unchanged flags and agitation show that the
    // hit does not cause panic either.
    for (uint32_t shield : {AIF_REGENERATING, AIF_NOTHINK, AIF_REGENDELAY}) {
        aiPtr_t ai = NewAI(model);
        ai->aiFlags = shield;
        ai->OnDamage(nullptr, nullptr, 500);
        EXPECT_EQ(100, ai->health) << shield;
        EXPECT_EQ(shield, ai->aiFlags);
        EXPECT_EQ(0, ai->mood.agitation);
    }
    // KillOff ends a regeneration under way but not the shield of a corpse.
    aiPtr_t corpse = NewAI(model);
    corpse->health = 0;
    corpse->regen.regenerate = 2;
    corpse->aiFlags = AIF_NOTHINK | AIF_RESURRECT | AIF_HOLDCORPSE | AIF_REGENERATING;
    zanAIDamage::KillOff(*corpse);
    EXPECT_EQ(AIF_NOTHINK, corpse->aiFlags);
    EXPECT_EQ(0, corpse->regen.regenerate);
    EXPECT_EQ(0, corpse->health);
}

// The killer stands ahead of the enemy; the blast's radius 10 reaches 102.4 units.
TEST(AIDamage, ADeathByABlastThatDoesNotReachPlaysNoDeathAnimation) {
    // The expected animations are sets because the pick is random: a case passes if the playing ID
    // is any member of its set.
    const std::set<int> deaths(std::begin(g_RandomDeathAnims), std::end(g_RandomDeathAnims));
    const std::set<int> knockbacks(std::begin(g_RandomKnockbackAnims), std::end(g_RandomKnockbackAnims));
    const std::set<int> rest = {AI_ANIM_REST};
    const std::set<int> blast = {60};
    zanDict explosive = Damage({{"bExplode", "1"}, {"radius", "10"}, {"blastFalloff", "1"}});
    zanDict noAIBlast = Damage({{"bExplode", "1"}, {"radius", "10"}, {"bNoAIBlast", "1"}});
    zanDict plain = Damage({{"damage", "10"}});
    // The three models show the order of choice. With knockbacks and animation 60 both present a
    // knockback plays, with 60 but no usable knockback 60 plays, and with neither the blast ends
    // in an ordinary death animation.
    Model full({0, 30, 31, 32, 33, 34, 35, 37, 60});
    Model noKnockback({0, 34, 35, 37});
    Model blastOnly({0, 34, 35, 37, 60});
    struct Case {
        const char *what;
        Model *model;
        zanDict *damage;
        float distance; // negative: no killer
        const std::set<int> *anims;
        bool blownAway;
    };
    // In the first row the enemy dies of the hit but keeps its rest animation, since 200 units is
    // beyond the blast's 102.4. A missing killer or bNoAIBlast gives an ordinary death instead,
    // because no blast is then applied to the enemy.
    const Case cases[] = {
        {"out of the blast", &full, &explosive, 200.0f, &rest, false},
        {"in the blast", &full, &explosive, 50.0f, &knockbacks, true},
        {"the class spares enemies", &full, &noAIBlast, 50.0f, &deaths, false},
        {"a blast without a source", &full, &explosive, -1.0f, &deaths, false},
        {"no explosion", &full, &plain, 50.0f, &deaths, false},
        {"no knockback animations", &noKnockback, &explosive, 50.0f, &deaths, false},
        {"only the blast animation", &blastOnly, &explosive, 50.0f, &blast, true},
    };
    for (const Case &c : cases) {
        zanActor killer;
        killer.vOrigin = zanVec3(0.0f, c.distance, 0.0f);
        aiPtr_t ai = NewAI(*c.model);
        ai->difficultyMode = 3;
        // Gives a known starting animation whose cycle is complete. The out of reach case relies
        // on it, as it expects the rest animation to be still playing after the death.
        Settle(*ai, AI_ANIM_REST);
        // 1000 points kill on difficulty 3 too, where a hit is reduced to about seven tenths. A
        // negative distance passes no killer at all, although the actor exists.
        ai->OnDamage(c.distance < 0.0f ? nullptr : &killer, c.damage, 1000);
        EXPECT_NE(0u, ai->flags & AF_DEAD) << c.what;
        EXPECT_NE(0u, ai->aiFlags & AIF_NOTHINK) << c.what;
        EXPECT_EQ(1u, c.anims->count(ai->animState->PlayingID()))
            << c.what << " " << ai->animState->PlayingID();
        EXPECT_EQ(c.blownAway, (ai->aiFlags & AIF_BLOWNAWAY) != 0) << c.what;
        // Compares the set's address, not its contents, to find the rows that expect a knockback.
        if (c.anims == &knockbacks) {
            // Thrown up, and aside by the lift.
            EXPECT_GT(ai->vVelocity.x, 5.0f) << c.what;
            EXPECT_GE(ai->vVelocity.z, 12.8f) << c.what;
        }
        // A death animation must not loop, or the corpse would keep falling over.
        if (c.anims == &deaths) {
            EXPECT_EQ(0, ai->animState->flags & ANF_LOOP) << c.what;
        }
    }
    // A corpse is thrown by a later blast, once.
    zanActor killer;
    killer.vOrigin = zanVec3(0.0f, 50.0f, 0.0f);
    aiPtr_t corpse = NewAI(full);
    // The first kill uses a class without an explosion, so the corpse has not been thrown when the
    // blast arrives.
    corpse->OnDamage(nullptr, &plain, 1000);
    ASSERT_NE(0u, corpse->flags & AF_DEAD);
    // Although a corpse loses no health to further hits, OnDamage still has to hand the explosion
    // on to it.
    corpse->OnDamage(&killer, &explosive, 10);
    EXPECT_EQ(1u, knockbacks.count(corpse->animState->PlayingID()));
    // A blast in reach is still reported as true for a corpse that was already thrown. Without a
    // source there is nothing to measure the reach from, and the answer is false.
    EXPECT_TRUE(zanAIDamage::ReactToExplosion(*corpse, &killer, &explosive));
    EXPECT_FALSE(zanAIDamage::ReactToExplosion(*corpse, nullptr, &explosive));
}

// On collisionareas.map's dry first square the corpse lies on the ground.
class AICorpse : public zanTest::GeneratedMapTest {
  protected:
    void SetUp() override {
        zanTest::GeneratedMapTest::SetUp();
        Load("collisionareas.map");
    }

    // Makes a corpse by hand instead of through OnDamage, so no death animation is picked and the
    // test sets the regeneration fields itself. Settle marks the cycle as completed, which
    // UpdateDeadThreshold waits for. The map must be loaded, since Place needs a sector at x.
    aiPtr_t Corpse(Model &model, float x) {
        aiPtr_t ai = NewAI(model);
        zanTestAI::Place(*ai, zanVec3(x, 64.0f, 0.0f));
        ai->flags |= AF_DEAD;
        ai->aiFlags = AIF_NOTHINK;
        ai->health = 0;
        Settle(*ai, AI_ANIM_REST);
        return ai;
    }

    // Each swap is declared after its recorder. Members are destroyed in reverse order, so the
    // swap goes while the recorder it points to still exists.
    zanTestAI::RecordingActorFx actorFx;
    zanTest::ServiceSwap<zanActorFxManager> actorFxSwap{zanGame::cActorFxManager, &actorFx};
    zanTest::RecordingFx fx;
    zanTest::ServiceSwap<zanFXManager> fxSwap{zanGame::cFxManager, &fx};
    zanTest::RecordingSounds sounds;
    zanTest::ServiceSwap<zanSoundShaderManager> soundSwap{zanGame::cSoundShaders, &sounds};
};

TEST_F(AICorpse, ACorpseSettlesWithin16To24SecondsAndMeltsOnlyWithRegenerationsLeft) {
    Model model({0});
    for (int seed = 1; seed <= 12; seed++) {
        for (int regenerate : {0, 1}) {
            // Seeding before each corpse gives the runs with and without a regeneration left the
            // same random stream, so they differ just in that count.
            zanRand::SetSeed(seed);
            aiPtr_t ai = Corpse(model, 64.0f);
            ai->regen.regenerate = regenerate;
            zanAIDamage::SetDeadThreshold(*ai);
            actorFx.events.clear();
            fx.spawns.clear();
            std::vector<int> melts;
            int dissolves = 0;
            int tics = 0;
            // The limit lies above the longest allowed time of 1440 tics, so a timer that stops
            // running down fails the test instead of hanging it.
            while (ai->regen.deadThreshold > 0.0f && tics < 2000) {
                const float before = ai->regen.deadThreshold;
                const size_t events = actorFx.events.size();
                zanAIDamage::UpdateDeadThreshold(*ai);
                tics++;
                if (actorFx.events.size() > events) {
                    EXPECT_EQ("Enemy_Melt", actorFx.events.back());
                    // The melt starts on a tic whose starting value is above 2.5 but no more than
                    // 1/60 above it. Two successive tics can both fit because the timer drops by
                    // less than 1/60 a tic: with a step of 1/120, for example, 2.515 and then
                    // about 2.507 both lie in the window, and about 2.498 does not.
                    EXPECT_GT(before, 2.5f);
                    EXPECT_LE(before - 1.0f / 60.0f, 2.5f);
                    melts.push_back(tics);
                }
                // Counts the tics that start at or below the melt point; each of them should spawn
                // one dissolve effect.
                dissolves += before <= 2.5f ? 1 : 0;
            }
            // At 60 tics a second, 16 seconds are 960 tics and 24 seconds are 1440.
            EXPECT_GE(tics, 960) << seed;
            EXPECT_LE(tics, 1440) << seed;
            // Without regenerations left the timer runs down just the same, but the corpse neither
            // melts nor dissolves.
            if (regenerate == 0) {
                EXPECT_TRUE(actorFx.events.empty()) << seed;
                EXPECT_TRUE(fx.spawns.empty()) << seed;
            } else {
                // Two successive tics cross the melt point.
                ASSERT_EQ(2u, melts.size()) << seed;
                EXPECT_EQ(melts[0] + 1, melts[1]) << seed;
                EXPECT_EQ(static_cast<size_t>(dissolves), fx.spawns.size()) << seed;
                for (const zanTest::RecordingFx::spawn_t &spawn : fx.spawns) {
                    EXPECT_EQ("fx/object_dissolve.zfx", spawn.path);
                }
            }
        }
    }
    // The timer waits for the death animation and the ground, and a held corpse keeps it.
    aiPtr_t falling = Corpse(model, 64.0f);
    falling->animState->flags &= ~ANF_CYCLECOMPLETED;
    aiPtr_t held = Corpse(model, 64.0f);
    held->aiFlags |= AIF_HOLDCORPSE;
    // Squares are 128 units wide, so this is the middle of square 13: 128 * 13 + 64 = 1728.
    aiPtr_t inPit = Corpse(model, 128.0f * 13.0f + 64.0f);
    for (zanAI *ai : {falling.get(), held.get(), inPit.get()}) {
        ai->regen.deadThreshold = 5.0f;
        zanAIDamage::UpdateDeadThreshold(*ai);
        EXPECT_EQ(5.0f, ai->regen.deadThreshold);
    }
}

// A corpse whose leash lies in the death pit jumps there to regenerate, and is put back on its
// placement; without a usable one it goes.
TEST_F(AICorpse, ACorpseRegeneratingInThePitReturnsToItsPlacement) {
    Model model({0});
    const float pit = 128.0f * 13.0f + 64.0f;
    // Valid sectors run from 0 to the count less one, so the count itself is the first index that
    // must be refused.
    const int numSectors = static_cast<int>(zanGame::cWorld->numSectors);
    struct Case {
        const char *what;
        bool placed;
        int sector;
        bool back;
    };
    const Case cases[] = {
        {"placed", true, 0, true},
        {"not placed", false, 0, false},
        {"placed past the last sector", true, numSectors, false},
        {"placed on a negative sector", true, -3, false},
    };
    for (const Case &c : cases) {
        // Declared before the enemy that points to it, so the enemy is destroyed first and is not
        // left with a dangling placement.
        mapActor_t record{};
        record.origin[0] = 40.0f;
        record.origin[1] = 20.0f;
        record.sector = c.sector;
        record.health = 77;
        // The corpse lies one square beyond the pit, so it is the jump to the leash that takes it
        // in.
        aiPtr_t ai = Corpse(model, pit + 128.0f);
        ai->mapActor = c.placed ? &record : nullptr;
        ai->senses.vLeashOrigin = zanVec3(pit, 64.0f, 0.0f);
        // One regeneration left, decay at its full 60 and the corpse timer run out: with these set
        // by hand, a single TryRegenerate acts at once.
        ai->regen.regenerate = 1;
        ai->regen.decayTime = 60.0f;
        ai->regen.deadThreshold = 0.0f;
        zanAIDamage::TryRegenerate(*ai);
        // A removed enemy is just marked stale here, so it can still be read; aiPtr_t frees it at
        // the end of the pass.
        EXPECT_EQ(!c.back, ai->IsStale()) << c.what;
        if (!c.back) {
            continue;
        }
        EXPECT_EQ(0, ai->SectorIndex()) << c.what;
        EXPECT_EQ(40.0f, ai->vOrigin.x) << c.what;
        EXPECT_EQ(20.0f, ai->vOrigin.y) << c.what;
        // Health comes from the placement, 77, and not from the 100 a new enemy has.
        EXPECT_EQ(77, ai->health) << c.what;
        EXPECT_EQ(0, ai->regen.regenerate) << c.what;
        EXPECT_EQ(0u, ai->flags & AF_DEAD) << c.what;
        EXPECT_NE(0u, ai->aiFlags & AIF_REGENERATING) << c.what;
        // The corpse timer has been drawn anew, ready for the next death; it was 0 before the
        // call.
        EXPECT_GE(ai->regen.deadThreshold, 8.0f) << c.what;
    }
}

// A water-avoiding corpse whose jump lands in water is killed off there: it is put back on its
// placement as a corpse, not revived into an enemy that would never think again.
TEST_F(AICorpse, ACorpseKilledOffByItsRegenerationJumpStaysDead) {
    Model model({0});
    mapActor_t record{};
    record.origin[0] = 40.0f;
    record.origin[1] = 20.0f;
    record.health = 77;
    aiPtr_t ai = Corpse(model, 64.0f);
    ai->mapActor = &record;
    ai->flags |= AF_AVOIDWATER;
    // The leash is in the middle of the second square, x = 192, while the corpse lies in the
    // first.
    ai->senses.vLeashOrigin = zanVec3(128.0f + 64.0f, 64.0f, 0.0f);
    // With two left, merely using one up would leave 1. The 0 expected below shows that the rest
    // were taken away as well.
    ai->regen.regenerate = 2;
    ai->regen.decayTime = 60.0f;
    ai->regen.deadThreshold = 0.0f;
    zanAIDamage::TryRegenerate(*ai);
    EXPECT_FALSE(ai->IsStale());
    EXPECT_EQ(0, ai->SectorIndex());
    EXPECT_EQ(40.0f, ai->vOrigin.x);
    // The placement gives back the position but not its health of 77, since that would make a
    // living enemy of the corpse.
    EXPECT_LE(ai->health, 0);
    EXPECT_NE(0u, ai->flags & AF_DEAD);
    EXPECT_EQ(0, ai->regen.regenerate);
    EXPECT_EQ(0u, ai->aiFlags & AIF_REGENERATING);
    // And nothing brings it back later.
    for (int tic = 0; tic < 2000; tic++) {
        zanAIDamage::UpdateRegeneration(*ai);
        zanAIDamage::TryRegenerate(*ai);
    }
    EXPECT_NE(0u, ai->flags & AF_DEAD);
}

// Decay, the regeneration's effects, then the revival; without a placement it takes health 100.
TEST_F(AICorpse, ACorpseDecaysRegeneratesAndComesBackWithTheHealthOfANewEnemy) {
    Model model({0});
    aiPtr_t ai = Corpse(model, 64.0f);
    ai->spawnFlags1 = SF1_REGENERATES;
    // The start origin is where the corpse already lies, so returning to the start cannot take it
    // into water or the pit.
    ai->spawnFlags3 = SF3_REGENERATEATSTART;
    ai->senses.vStartOrigin = zanVec3(64.0f, 64.0f, 0.0f);
    ai->regen.regenerate = 1;
    ai->regen.deadThreshold = 0.0f;
    int tic = 0;
    int regeneratingFrom = -1;
    int effectsFrom = -1;
    // The slowest expected course is 240 + 601 + 211 = 1052 tics, so the limit is reached only if
    // the revival does not finish.
    while (tic < 3000) {
        // A true result means the regeneration has taken this tic, and TryRegenerate must then be
        // left out.
        const bool stopped = zanAIDamage::UpdateRegeneration(*ai);
        if (!stopped) {
            zanAIDamage::TryRegenerate(*ai);
        }
        tic++;
        // The corpse starts with AIF_NOTHINK set, so the flags reach 0 only once the revival is
        // complete.
        if (ai->aiFlags == 0) {
            break;
        }
        if (regeneratingFrom < 0 && (ai->aiFlags & AIF_REGENERATING)) {
            regeneratingFrom = tic;
            EXPECT_EQ(100, ai->health);
            EXPECT_EQ(0u, ai->flags & AF_DEAD);
        }
        if (effectsFrom < 0 && (ai->aiFlags & AIF_REGENDELAY)) {
            effectsFrom = tic;
        }
        // Hurting it now does nothing.
        ai->OnDamage(nullptr, nullptr, 5);
        if (regeneratingFrom >= 0) {
            EXPECT_EQ(100, ai->health) << tic;
        }
    }
    // 240 tics of decay (0.25 a tic to 60); the effects start 2 to 10 s later, the revival 1.5 to
    // 3.5 s after them.
    EXPECT_EQ(240, regeneratingFrom);
    // Two seconds are 120 tics and ten are 600, with one more allowed for the tic on which the
    // timer is seen to run out. The bounds of 90 and 211 below follow in the same way from 1.5 and
    // 3.5 seconds.
    EXPECT_GE(effectsFrom - regeneratingFrom, 120);
    EXPECT_LE(effectsFrom - regeneratingFrom, 601);
    EXPECT_GE(tic - effectsFrom, 90);
    EXPECT_LE(tic - effectsFrom, 211);
    EXPECT_EQ(0u, ai->aiFlags);
    EXPECT_EQ(0.0f, ai->regen.decayTime);
    EXPECT_EQ(100, ai->health);
    EXPECT_EQ((std::vector<std::string>{"sounds/shaders/generic_66_empty.zsnd",
                                        "sounds/shaders/high_priest_teleport.zsnd"}),
              sounds.Names());
    EXPECT_EQ(std::vector<std::string>{"Enemy_Regenerate"}, actorFx.events);
    std::vector<std::string> spawned;
    for (const zanTest::RecordingFx::spawn_t &spawn : fx.spawns) {
        spawned.push_back(spawn.path);
    }
    EXPECT_EQ((std::vector<std::string>{"fx/regeneration_start.zfx", "fx/regeneration_appearance.zfx"}),
              spawned);
    // Without regenerations left a corpse never decays.
    aiPtr_t lasting = Corpse(model, 64.0f);
    lasting->spawnFlags1 = SF1_REGENERATES;
    lasting->regen.deadThreshold = 0.0f;
    // 300 tics are more than the 240 a decay needs, so one that had started would show in
    // decayTime.
    for (int i = 0; i < 300; i++) {
        zanAIDamage::UpdateRegeneration(*lasting);
        zanAIDamage::TryRegenerate(*lasting);
    }
    EXPECT_EQ(0.0f, lasting->regen.decayTime);
    EXPECT_NE(0u, lasting->flags & AF_DEAD);
}

// The package's own programs: the melt fades a corpse out, the revival fades the body back in.
class AIEffects : public zanTest::GeneratedMapTest {
  protected:
    // The manager is shared and outlives the test, so it is shut down here, before the base class
    // takes down what the programs were loaded from.
    void TearDown() override {
        zanGameActors::ActorFx().Shutdown();
        zanTest::GeneratedMapTest::TearDown();
    }
};

TEST_F(AIEffects, TheMeltFadesTheCorpseAndTheRegenerationBringsItBack) {
    // Copies the real effect file into the test's own base, so the checks below hold for the
    // programs as delivered and change with them.
    base.Write("actorfx/enemy.zafx", zanTest::ReadFile(ZAN_SOURCE_DIR "/content/actorfx/enemy.zafx"));
    zanActorFxManagerLocal &manager = zanGameActors::ActorFx();
    manager.Load("actorfx/enemy.zafx");
    ASSERT_NE(nullptr, manager.Find("Enemy_Melt"));
    ASSERT_NE(nullptr, manager.Find("Enemy_Regenerate"));
    zanActor corpse;
    manager.RunFxEvent("Enemy_Melt", &corpse);
    // Sixty tics are one second of the melt, enough to take the corpse to less than half of the
    // full 255.
    for (int tic = 0; tic < 60; tic++) {
        manager.UpdateFx(&corpse);
    }
    EXPECT_LT(corpse.fx.fxTrans, 128.0f);
    EXPECT_GT(corpse.fx.fxColorStrength, 0.0f);
    manager.RunFxEvent("Enemy_Regenerate", &corpse);
    // After a single tic the body must still be faint: the revival starts from a faded body and
    // does not switch it to opaque at once.
    manager.UpdateFx(&corpse);
    EXPECT_LT(corpse.fx.fxTrans, 128.0f);
    for (int tic = 0; tic < 60; tic++) {
        manager.UpdateFx(&corpse);
    }
    EXPECT_EQ(255.0f, corpse.fx.fxTrans);
    EXPECT_EQ(0.0f, corpse.fx.fxColorStrength);
}

// OnSleep does one of three things: removes a corpse, calms a living enemy, or leaves one that is
// teleporting or placed with SF3_NOTHINK wholly untouched, agitation and target included.
TEST(AISleep, ASleepingCorpseIsRemovedAndASleepingEnemyCalmsDown) {
    Model model({0, 1});
    zanActor target;
    struct Case {
        const char *what;
        bool dead;
        uint32_t aiFlags;
        int16_t spawnFlags3;
        bool removed;
        bool calmed;
    };
    const Case cases[] = {
        {"corpse", true, AIF_NOTHINK, 0, true, true},
        {"alive", false, AIF_DAMAGEPANIC, 0, false, true},
        {"teleporting corpse", true, AIF_NOTHINK | AIF_TELEPORTING, 0, false, false},
        {"not thinking by placement", true, AIF_NOTHINK, SF3_NOTHINK, false, false},
    };
    for (const Case &c : cases) {
        aiPtr_t ai = NewAI(model);
        // Dead means just health 0 with AIF_NOTHINK here; AF_DEAD is not set.
        ai->health = c.dead ? 0 : 50;
        ai->aiFlags = c.aiFlags;
        ai->spawnFlags3 = c.spawnFlags3;
        ai->mood.agitation = 250;
        ai->mood.agitationLevel = 2;
        ai->SetTarget(&target);
        // Starts from walking, so that a return to the rest animation can be seen.
        ai->animState->Set(AI_ANIM_WALK, 4.0f, ANF_LOOP);
        ai->OnSleep();
        EXPECT_EQ(c.removed, ai->IsStale()) << c.what;
        EXPECT_EQ(c.calmed ? 0 : 250, ai->mood.agitation) << c.what;
        EXPECT_EQ(c.calmed, ai->Target() == nullptr) << c.what;
        if (c.calmed) {
            EXPECT_EQ(0u, ai->aiFlags & AIF_DAMAGEPANIC) << c.what;
            EXPECT_EQ(AI_ANIM_REST, ai->animState->PlayingID()) << c.what;
        }
        // The rows that are not calmed still hold the target, so it is cleared before the enemy is
        // freed.
        ai->SetTarget(nullptr);
    }
    // A placed enemy restored as used up is removed at once.
    aiPtr_t restored = NewAI(model);
    restored->OnRestore();
    EXPECT_TRUE(restored->IsStale());
}

} // namespace
