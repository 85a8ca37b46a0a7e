// The enemy's think: the weighted pick of animation sets, the settled test, the target search
// (sight range, field of view, the 64-tic rule), the target check, the attacker as target,
// idling back to the leash, disco mode and the draw-range freeze.
#include "game/ai/aiAnims.h"
#include "game/world/spawnFlags.h"
#include "game/world/world.h"
#include "math/zmath.h"
#include "support/serviceSwap.h"
#include "support/testPlayer.h"

#include "aiFixture.h"

#include <set>

namespace {

using AIThink = zanTestAI::SpawnedAITest;

// Cases set an enemy's flags, senses and timers by hand, call one step of the think directly, and
// read back the animation, flags, target and agitation. Whole tics run just for disco mode and the
// draw-range freeze, where the order of the steps matters. The animation flags steer much of this:
// a pick that is not forced waits until the current animation has stopped or completed a cycle.
// Targets are reference counted, so a target that lives on the test's stack has to be let go
// before the test returns.
constexpr int SETTLED = ANF_STOPPED;

TEST_F(AIThink, TheTurnRightBackWeightsNeverChooseFourAndChooseSixUnlessTheDrawIsBelow112) {
    zanAI *ai = Spawn(nullptr, NewModel({4, 6, 8, 9, 11, 12}));
    // The running sums before the entries 12, 11, 9, 8, 6, 4 are 0, 100, 101, 111, 112, 1000112.
    int below = 0;
    int above = 0;
    for (int seed = 0; seed < 6000; seed++) {
        zanRand::SetSeed(seed);
        // The range ends 10000 past the last running sum, 1000112, which leaves the entry 4 that
        // share of the weights.
        const int r = zanRand::Max(1010112);
        // A draw of 105, for example, is past the sum 101 but below 111, so it lands on 9.
        const int expected = r < 100 ? 12 : (r < 101 ? 11 : (r < 111 ? 9 : (r < 112 ? 8 : 6)));
        // Seeding again rewinds the generator, so the pick draws the same number as r. This holds
        // only while the pick makes no other draw before its own.
        zanRand::SetSeed(seed);
        ASSERT_TRUE(
            zanAIThink::PickAnimSet(*ai, g_RandomTurnRightBackAnims, g_RandomTurnRightBackAnimWeights, true));
        ASSERT_EQ(expected, ai->animState->PlayingID()) << seed;
        (r < 112 ? below : above)++;
    }
    // Both sides of 112 must have come up, or the loop would have proved only one of the two
    // outcomes.
    EXPECT_GT(below, 0);
    EXPECT_GT(above, 0);
}

TEST_F(AIThink, APickSkipsMissingIDsWithTheirWeightsAndFailsWhenTheModelHasNone) {
    // Only 8 of the turn-right set: always 8.
    zanAI *ai = Spawn(nullptr, NewModel({0, 8}));
    for (int seed = 0; seed < 50; seed++) {
        zanRand::SetSeed(seed);
        ASSERT_TRUE(zanAIThink::PickAnimSet(*ai, g_RandomTurnRightAnims, g_RandomTurnRightAnimWeights, true));
        EXPECT_EQ(8, ai->animState->PlayingID());
    }
    // A known loop and an odd chase speed are set first, so that the failed pick can be shown to
    // leave both alone, even though it is forced.
    ai->animState->Set(0, 4.0f, ANF_LOOP);
    ai->steer.chaseSpeed = 0.5f;
    EXPECT_FALSE(zanAIThink::PickAnimSet(*ai, g_RandomMeleeAnims, g_RandomMeleeAnimWeights, true));
    EXPECT_EQ(0, ai->animState->PlayingID());
    EXPECT_FALSE(ai->animState->Blending());
    EXPECT_FLOAT_EQ(0.5f, ai->steer.chaseSpeed);
    EXPECT_FALSE(zanAIThink::BlendAnimation(*ai, 2, true));
    // A pick blends with the enemy's scalars and resets the chase speed.
    ai->pace.animScalar = 0.5f;
    ai->pace.blendScalar = 6.0f;
    ai->pace.bReturnToRest = true;
    ASSERT_TRUE(zanAIThink::PickAnimSet(*ai, g_RandomTurnRightAnims, g_RandomTurnRightAnimWeights, true));
    // 2.0 is 4 times the animScalar of 0.5; the chase speed of 0.5 left from above must not slow
    // it further.
    EXPECT_FLOAT_EQ(2.0f, ai->animState->frameTime);
    EXPECT_EQ(ANF_LOOP | ANF_ROOTMOTION, ai->animState->flags & (ANF_LOOP | ANF_ROOTMOTION));
    EXPECT_FLOAT_EQ(1.0f, ai->steer.chaseSpeed);
    EXPECT_FALSE(ai->pace.bReturnToRest);
}

TEST_F(AIThink, AnUnforcedPickWaitsForAnUnfinishedLoopButStillReportsTheSet) {
    zanAI *ai = Spawn(nullptr, NewModel({0, 3, 4, 6}));
    ai->animState->Set(0, 4.0f, ANF_LOOP);
    // With both flags cleared the loop counts as still in the middle of its cycle.
    ai->animState->flags &= ~(ANF_STOPPED | ANF_CYCLECOMPLETED);
    // True means that the model has an animation of the set, not that one was started; callers
    // can't take it as a sign of a change.
    EXPECT_TRUE(
        zanAIThink::PickAnimSet(*ai, g_RandomTurnRightBackAnims, g_RandomTurnRightBackAnimWeights, false));
    EXPECT_EQ(0, ai->animState->PlayingID());
    EXPECT_FALSE(ai->animState->Blending());
    EXPECT_TRUE(zanAIThink::BlendAnimation(*ai, 3, false));
    EXPECT_EQ(0, ai->animState->PlayingID());
    // Once the cycle completed it blends.
    ai->animState->flags |= ANF_CYCLECOMPLETED;
    EXPECT_TRUE(
        zanAIThink::PickAnimSet(*ai, g_RandomTurnRightBackAnims, g_RandomTurnRightBackAnimWeights, false));
    // The missing 12, 11, 9 and 8 take their weights with them, so 6 comes first with a weight of
    // 1000000 (1000112 - 112), ahead of 4.
    EXPECT_EQ(6, ai->animState->PlayingID());
}

TEST_F(AIThink, TheSettledTestReportsAndClearsWhatItWaitedFor) {
    zanAI *ai = Spawn();
    struct Case {
        int animFlags;
        uint32_t aiFlags;
        int expected;
        int animFlagsAfter;
        uint32_t aiFlagsAfter;
    };
    // The results are 1 for settled, 0 for still busy, -1 when a no-interrupt animation of a
    // blown-away enemy ended, and 2 when an awaited cycle completed. The last two clear the flag
    // they waited on, so the same event is not reported twice. A blend in progress counts as busy
    // even with the stopped flag set.
    const Case cases[] = {
        {ANF_STOPPED, 0, 1, ANF_STOPPED, 0},
        {ANF_CYCLECOMPLETED | ANF_LOOP, 0, 1, ANF_CYCLECOMPLETED | ANF_LOOP, 0},
        {ANF_BLEND | ANF_STOPPED, 0, 0, ANF_BLEND | ANF_STOPPED, 0},
        {ANF_STOPPED | ANF_NOINTERRUPT, AIF_BLOWNAWAY, -1, ANF_STOPPED, AIF_BLOWNAWAY},
        {ANF_CYCLECOMPLETED, AIF_WAITFORCYCLE, 2, ANF_CYCLECOMPLETED, 0},
        {ANF_LOOP, AIF_WAITFORCYCLE, 0, ANF_LOOP, AIF_WAITFORCYCLE},
    };
    for (const Case &c : cases) {
        ai->animState->flags = c.animFlags;
        ai->aiFlags = c.aiFlags;
        EXPECT_EQ(c.expected, zanAIThink::FinishedAnimating(*ai)) << c.animFlags << " " << c.aiFlags;
        EXPECT_EQ(c.animFlagsAfter, ai->animState->flags) << c.animFlags;
        EXPECT_EQ(c.aiFlagsAfter, ai->aiFlags) << c.animFlags;
    }
}

// A target standing in front of the enemy (yaw 0 faces +y); no collision model stands between
// objects without sectors.
class AIFindTarget : public zanTestAI::SpawnedAITest {
  protected:
    void SetUp() override {
        zanTestAI::SpawnedAITest::SetUp();
        ai = Spawn();
        // The sight range is kept squared, so this is 1000 units, which the cases below straddle
        // with 999.9 and 1000.1.
        ai->senses.sightRange = 1000.0f * 1000.0f;
        ai->senses.sightFOV = 0.5f;
        target = static_cast<zanActor *>(zanObject::Create("zanActor"));
        target->Spawn();
        target->health = 10;
    }
    void Put(float x, float y) { target->vOrigin = zanVec3(x, y, 0.0f); }

    zanAI *ai = nullptr;
    zanActor *target = nullptr;
};

TEST_F(AIFindTarget, ACandidateIsSeenWithinTheSightRangeAndTheFieldOfView) {
    struct Case {
        const char *what;
        float x, y;
        bool panic;
        bool found;
        bool targeted;
    };
    // Found and targeted differ for a candidate in range but out of view: it becomes the target,
    // yet is not seen and raises no agitation. Panic waives both the range and the view.
    const Case cases[] = {
        {"ahead", 0.0f, 500.0f, false, true, true},
        {"just inside the range", 0.0f, 999.9f, false, true, true},
        {"just outside the range", 0.0f, 1000.1f, false, false, false},
        {"outside the range, in panic", 0.0f, 5000.0f, true, true, true},
        {"beside, outside the view", 500.0f, 10.0f, false, false, true},
        {"beside, in panic", 500.0f, 10.0f, true, true, true},
    };
    for (const Case &c : cases) {
        // Each case starts without a target, since one left from the case before would change the
        // search and hold a reference.
        ai->SetTarget(nullptr);
        ai->aiFlags = c.panic ? static_cast<uint32_t>(AIF_DAMAGEPANIC) : 0u;
        ai->mood.agitation = 0;
        ai->animState->flags = 0;
        Put(c.x, c.y);
        EXPECT_EQ(c.found, zanAIThink::FindTarget(*ai, target)) << c.what;
        EXPECT_EQ(c.targeted ? target : nullptr, ai->Target()) << c.what;
        EXPECT_EQ(c.found, (ai->aiFlags & AIF_SEETARGET) != 0) << c.what;
        EXPECT_EQ(c.found ? 299 : 0, ai->mood.agitation) << c.what;
        // The first sight ends the current animation's cycle.
        EXPECT_EQ(c.found, (ai->animState->flags & ANF_CYCLECOMPLETED) != 0) << c.what;
    }
    // Six cases set and dropped the target, and just the last one's reference remains.
    EXPECT_EQ(1, target->refCount);
    EXPECT_FALSE(zanAIThink::FindTarget(*ai, nullptr));
    target->health = 0;
    // The flag is set beforehand to show that a dead candidate also takes away an earlier
    // sighting.
    ai->aiFlags = AIF_SEETARGET;
    EXPECT_FALSE(zanAIThink::FindTarget(*ai, target));
    EXPECT_EQ(0u, ai->aiFlags & AIF_SEETARGET);
}

TEST_F(AIFindTarget, AChasingEnemyLooksAgainOnlyOnTicsThatAreAMultipleOf64) {
    Put(500.0f, 10.0f); // out of view: a look fails
    struct Case {
        int gameTicks;
        int agitation;
        bool found;
    };
    // Off the multiples of 64 an agitated enemy keeps its earlier sighting without looking, so the
    // hidden target still counts as found. At 64 and 128 it looks and fails. With an agitation of
    // 199 it looks even on tic 65, so the shortcut needs more than that.
    const Case cases[] = {
        {65, 250, true}, {127, 299, true}, {64, 250, false}, {128, 250, false}, {65, 199, false}};
    for (const Case &c : cases) {
        ai->SetTarget(target);
        ai->aiFlags = AIF_SEETARGET;
        ai->mood.agitation = c.agitation;
        ai->gameTicks = c.gameTicks;
        EXPECT_EQ(c.found, zanAIThink::FindTarget(*ai, target)) << c.gameTicks << " " << c.agitation;
        EXPECT_EQ(target, ai->Target());
    }
}

TEST_F(AIFindTarget, TheCheckDropsADeadTargetAndTheSpawnFlagTargetsTheBody) {
    ai->SetTarget(target);
    // A health of 1 is the lowest that still counts as alive.
    target->health = 1;
    zanAIThink::CheckTarget(*ai);
    EXPECT_EQ(target, ai->Target());
    EXPECT_TRUE(zanAIThink::TargetIsAlive(*ai));
    target->health = 0;
    EXPECT_FALSE(zanAIThink::TargetIsAlive(*ai));
    zanAIThink::CheckTarget(*ai);
    EXPECT_EQ(nullptr, ai->Target());
    EXPECT_EQ(0, target->refCount);

    zanTest::RecordPlayer player;
    ai->spawnFlags1 = SF1_TARGETPLAYER;
    {
        // Without a player the flag has nobody to target, and the agitation must stay at 0 too.
        zanTest::ServiceSwap<zanPlayer> none(zanGame::cPlayer, nullptr);
        zanAIThink::CheckTarget(*ai);
        EXPECT_EQ(nullptr, ai->Target());
        EXPECT_EQ(0, ai->mood.agitation);
    }
    zanTest::ServiceSwap<zanPlayer> swap(zanGame::cPlayer, &player);
    zanAIThink::CheckTarget(*ai);
    EXPECT_EQ(&player.body, ai->Target());
    EXPECT_EQ(299, ai->mood.agitation);
    // The player's body goes away with this function, while the enemy lives on until the fixture's
    // end, so the reference is released here.
    ai->SetTarget(nullptr);
}

TEST_F(AIFindTarget, AnAttackerOfAnotherTypeBecomesTheTarget) {
    ai->defType = 110;
    zanActor *kin = static_cast<zanActor *>(zanObject::Create("zanActor"));
    kin->Spawn();
    kin->defType = 110;
    zanActor *shielded = static_cast<zanActor *>(zanObject::Create("zanActor"));
    shielded->Spawn();
    shielded->spawnFlags1 = SF1_NORETALIATION;
    target->defType = 111;
    // None of these four may become the target: no attacker, one of the same type, one flagged
    // against retaliation, and the enemy itself.
    zanAIThink::TargetAttacker(*ai, nullptr);
    zanAIThink::TargetAttacker(*ai, kin);
    zanAIThink::TargetAttacker(*ai, shielded);
    zanAIThink::TargetAttacker(*ai, ai);
    EXPECT_EQ(nullptr, ai->Target());
    zanAIThink::TargetAttacker(*ai, target);
    EXPECT_EQ(target, ai->Target());
    EXPECT_EQ(1, target->refCount);
    // A second attack by the current target must not take a second reference.
    zanAIThink::TargetAttacker(*ai, target);
    EXPECT_EQ(1, target->refCount);
    ai->SetTarget(nullptr);
}

TEST_F(AIThink, WithALeashRadiusOf0IdlingAlwaysHeadsBackToTheLeashOrigin) {
    zanAI *ai = Spawn(nullptr, NewModel({0, 1, 3, 4, 6, 13, 14}));
    ai->senses.vLeashOrigin = zanVec3(0.0f, 300.0f, 0.0f);
    ai->senses.leashRadius = 0.0f;
    ai->animState->flags = SETTLED;
    // The first position is the leash origin itself and the second 300 units from it; with a
    // radius of 0 even standing on the origin is not near enough.
    for (float y : {300.0f, 0.0f}) {
        ai->vOrigin = zanVec3(0.0f, y, 0.0f);
        ai->aiFlags = AIF_RUNNING;
        // 123 is a marker that the new heading must overwrite.
        ai->steer.desiredYaw = 123.0f;
        zanAIThink::Idling(*ai);
        EXPECT_NE(0u, ai->aiFlags & AIF_GOBACKTOLEASH) << y;
        EXPECT_EQ(0u, ai->aiFlags & AIF_RUNNING) << y;
        EXPECT_FLOAT_EQ(zanAITurn::GetBestDirection(*ai, ai->senses.vLeashOrigin, ai->senses.spanWidth),
                        ai->steer.desiredYaw)
            << y;
    }
    // Within a third of the leash it idles: the set is picked and the way back forgotten.
    ai->senses.leashRadius = 1000.0f * 1000.0f;
    // The enemy is now 10 units from the origin with a leash of 1000, kept squared. The flag to go
    // back is still set from the loop, so this call has to clear it.
    ai->vOrigin = zanVec3(0.0f, 290.0f, 0.0f);
    const std::set<int> idling(std::begin(g_RandomIdlingAnims), std::end(g_RandomIdlingAnims));
    zanAIThink::Idling(*ai);
    EXPECT_EQ(0u, ai->aiFlags & AIF_GOBACKTOLEASH);
    EXPECT_EQ(1u, idling.count(ai->animState->PlayingID()));
}

TEST_F(AIThink, InDiscoModeADancingEnemyOnlyDances) {
    zanAI *ai = Spawn(nullptr, NewModel({0, 1, 2, 3, 4, 6}));
    ai->pace.bDiscoDances = true;
    ai->mood.agitation = 299;
    const int flags = zanGame::cLocal->GameFlags();
    // The mode is added to the saved flags, which are put back at the end because the fixture does
    // not restore them.
    zanGame::cLocal->SetGameFlags(flags | GF_DISCOMODE);
    for (int tic = 0; tic < 10; tic++) {
        // Stopping the animation on each tic lets a new one be picked every time. The model also
        // has 0, 1 and 2, so a step outside the dance could show.
        ai->animState->flags |= ANF_STOPPED;
        ai->Tick();
        const int playing = ai->animState->PlayingID();
        EXPECT_TRUE(playing == 3 || playing == 4 || playing == 6) << playing;
    }
    // Nothing else of the think ran: no decay, no level.
    EXPECT_EQ(299, ai->mood.agitation);
    EXPECT_EQ(0, ai->mood.agitationLevel);
    zanGame::cLocal->SetGameFlags(flags);
}

// The candidate's area gives the draw distance beyond which a calm enemy stands still.
TEST_F(AIFindTarget, FarBeyondTheDrawDistanceACalmEnemyFreezesUnlessTheCandidateHasNoSector) {
    mapArea_t area{};
    area.fogFar = 1000.0f;
    sector_t sector;
    sector.area = &area;
    ai->height = 0.0f;
    ai->SetTarget(target);
    // d = 1409.6: at and beyond it the enemy freezes and keeps its target untouched.
    Put(0.0f, 1409.7f);
    target->sector = &sector;
    ai->animState->flags = 0;
    ai->Tick();
    EXPECT_NE(0, ai->animState->flags & ANF_CYCLECOMPLETED);
    // The target is beyond the sight range of 1000, so a search would have dropped it; that it is
    // kept shows the freeze came first.
    EXPECT_EQ(target, ai->Target());
    // Nearer, or with no sector to measure from, the search runs: the target is out of sight
    // range and is dropped.
    for (sector_t *s : {&sector, static_cast<sector_t *>(nullptr)}) {
        // 1409.5 lies just inside the draw distance. The case without a sector is far beyond it
        // and must still search.
        Put(0.0f, s != nullptr ? 1409.5f : 1.0e6f);
        ai->senses.sightRange = 100.0f;
        target->sector = s;
        ai->SetTarget(target);
        ai->Tick();
        EXPECT_EQ(nullptr, ai->Target()) << (s != nullptr);
    }
    // The sector is a local and the target outlives it until the fixture removes the objects, so
    // the pointer is cleared first.
    target->sector = nullptr;
}

} // namespace
