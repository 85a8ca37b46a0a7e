// The enemy's turning and chasing: the desired-yaw step by animation and difficulty, the turn
// sets at the boundaries of the walking and running turns, the chase speed near the target, the
// stationary enemy's reconsidering of range attacks, melee in the chase, the range-attack set,
// a locked player left alone, leaders that die, and attention calls heard along the caller's
// path down the object tree.
#include "game/ai/aiAnims.h"
#include "game/world/spawnFlags.h"
#include "game/world/world.h"
#include "math/random.h"
#include "math/zmath.h"

#include "support/generatedMap.h"
#include "support/serviceSwap.h"
#include "support/testPlayer.h"

#include "aiFixture.h"

#include <cmath>
#include <set>

namespace {

using zanTestAI::aiPtr_t;
using zanTestAI::Model;
using zanTestAI::NewAI;
using zanTestAI::Settle;

float Deg(float d) {
    return d * zanMath::rad;
}

// Every animation the turn, walk and run sets name, and the rest.
Model TurningModel() {
    return Model({0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12});
}

TEST(AITurn, TheDesiredYawStepIsLimitedByTheAnimationAndDoubledOnHardcore) {
    Model model({0, 1, 2, 3, 6, 7, 9, 10, 12, 5, 130, 131, 134, 137, 140});
    aiPtr_t ai = NewAI(model);
    struct Case {
        const char *what;
        int anim;
        int difficulty;
        float desired;
        float turn;
    };
    const Case cases[] = {
        {"walking", 1, 1, 3.0f, Deg(7.5f) / 15.0f},
        {"walking left", 1, 1, -3.0f, -Deg(7.5f) / 15.0f},
        {"running", 2, 1, 3.0f, Deg(15.0f) / 15.0f},
        {"walking, hardcore", 1, 3, 3.0f, Deg(15.0f) / 15.0f},
        {"running, hardcore", 2, 3, 3.0f, Deg(30.0f) / 15.0f},
        {"small turn", 3, 1, 3.0f, Deg(2.0f) / 15.0f},
        {"medium turn", 7, 1, 3.0f, Deg(4.0f) / 15.0f},
        {"large turn", 10, 0, 3.0f, Deg(10.0f) / 15.0f},
        {"the last small turn", 6, 1, 3.0f, Deg(2.0f) / 15.0f},
        {"the last medium turn", 9, 1, 3.0f, Deg(4.0f) / 15.0f},
        {"the last large turn", 12, 1, 3.0f, Deg(10.0f) / 15.0f},
        // The alternate stance's twins turn alike.
        {"walking, alternate stance", 130, 1, 3.0f, Deg(7.5f) / 15.0f},
        {"running, alternate stance", 131, 1, 3.0f, Deg(15.0f) / 15.0f},
        {"small turn, alternate stance", 134, 1, 3.0f, Deg(2.0f) / 15.0f},
        {"medium turn, alternate stance", 137, 1, 3.0f, Deg(4.0f) / 15.0f},
        {"large turn, alternate stance", 140, 1, 3.0f, Deg(10.0f) / 15.0f},
        // Any other animation: the limit is desiredYawSpeed itself, a radian.
        {"resting", 0, 1, 3.0f, 1.0f / 15.0f},
        {"resting, hardcore", 0, 3, 3.0f, 2.0f / 15.0f},
        {"another animation", 5, 2, -3.0f, -1.0f / 15.0f},
    };
    for (const Case &c : cases) {
        ai->yaw = 0.0f;
        ai->difficultyMode = c.difficulty;
        ai->steer.desiredYaw = c.desired;
        ai->animState->Set(c.anim, 4.0f, ANF_LOOP);
        zanAITurn::TurnDesiredYaw(*ai);
        EXPECT_NEAR(c.turn, ai->yaw, 1e-6f) << c.what;
        EXPECT_EQ(0.0f, ai->steer.desiredYaw) << c.what;
    }
    // A slower chase turns further on each tic.
    ai->yaw = 0.0f;
    ai->steer.chaseSpeed = 0.5f;
    ai->difficultyMode = 1;
    ai->steer.desiredYaw = 3.0f;
    ai->animState->Set(1, 4.0f, ANF_LOOP);
    zanAITurn::TurnDesiredYaw(*ai);
    EXPECT_NEAR(Deg(7.5f) / 15.0f / 0.5f / 0.5f, ai->yaw, 1e-6f);
    // Nothing while blending, or for a turn too small to matter; the wish is kept.
    ai->steer.chaseSpeed = 1.0f;
    ai->yaw = 0.0f;
    ai->steer.desiredYaw = 1.0f;
    ai->animState->flags |= ANF_BLEND;
    zanAITurn::TurnDesiredYaw(*ai);
    ai->animState->flags &= ~ANF_BLEND;
    EXPECT_EQ(0.0f, ai->yaw);
    EXPECT_EQ(1.0f, ai->steer.desiredYaw);
    ai->steer.desiredYaw = 0.000009f;
    zanAITurn::TurnDesiredYaw(*ai);
    EXPECT_EQ(0.0f, ai->yaw);
}

TEST(AITurn, TheRunningTurnTakesTheAheadBranchFromMinus80AndTheTurnRightSetAt80) {
    Model model = TurningModel();
    aiPtr_t ai = NewAI(model);
    struct Case {
        const char *what;
        float turn;
        int anim;
        bool running;
    };
    const Case cases[] = {
        {"exactly -80", -Deg(80.0f), AI_ANIM_RUN, true},
        {"just below -80", std::nextafter(-Deg(80.0f), -10.0f), 10, false},
        {"just below 80", std::nextafter(Deg(80.0f), 0.0f), AI_ANIM_RUN, true},
        {"exactly 80", Deg(80.0f), 11, false},
    };
    for (const Case &c : cases) {
        Settle(*ai, AI_ANIM_REST);
        ai->aiFlags = 0;
        ai->yaw = 0.0f;
        EXPECT_FALSE(zanAITurn::ChaseTurn(*ai, c.turn)) << c.what;
        EXPECT_EQ(c.anim, ai->animState->PlayingID()) << c.what;
        EXPECT_EQ(c.running, (ai->aiFlags & AIF_RUNNING) != 0) << c.what;
    }
    // Straight on, the run reports that it faces its heading.
    Settle(*ai, AI_ANIM_REST);
    EXPECT_TRUE(zanAITurn::ChaseTurn(*ai, 0.1f));
    // Without a run animation the enemy walks its turns and never runs.
    Model walker({0, 1, 3, 10, 11});
    aiPtr_t slow = NewAI(walker);
    Settle(*slow, AI_ANIM_REST);
    slow->aiFlags = AIF_RUNNING;
    EXPECT_TRUE(zanAITurn::ChaseTurn(*slow, 0.1f));
    EXPECT_EQ(0u, slow->aiFlags & AIF_RUNNING);
    EXPECT_EQ(AI_ANIM_WALK, slow->animState->PlayingID());
}

TEST(AITurn, BelowMinus170TheWalkTurnsRightAndTheRunTurnsLeftBack) {
    Model model = TurningModel();
    const std::set<int> turnRight(std::begin(g_RandomTurnRightAnims), std::end(g_RandomTurnRightAnims));
    for (int seed = 1; seed <= 30; seed++) {
        zanRand::SetSeed(seed);
        aiPtr_t walker = NewAI(model);
        Settle(*walker, AI_ANIM_REST);
        zanAITurn::WalkTurn(*walker, -Deg(175.0f));
        EXPECT_EQ(1u, turnRight.count(walker->animState->PlayingID())) << seed;
        aiPtr_t runner = NewAI(model);
        Settle(*runner, AI_ANIM_REST);
        zanAITurn::ChaseTurn(*runner, -Deg(175.0f));
        EXPECT_EQ(g_RandomTurnLeftBackAnims[0], runner->animState->PlayingID()) << seed;
    }
    // An unfinished animation only turns the yaw, a quarter of a sixth.
    aiPtr_t busy = NewAI(model);
    busy->animState->Set(AI_ANIM_WALK, 4.0f, ANF_LOOP);
    zanAITurn::WalkTurn(*busy, -Deg(175.0f));
    EXPECT_EQ(AI_ANIM_WALK, busy->animState->PlayingID());
    EXPECT_NEAR(-Deg(175.0f) * 0.25f / 6.0f, busy->yaw, 1e-6f);
}

TEST(AITurn, TheChaseSpeedRisesFrom03AtTheTargetTo1At400Units) {
    Model model = TurningModel();
    zanActor target;
    struct Case {
        float distance;
        float speed;
    };
    const Case cases[] = {{0.0f, 0.3f}, {100.0f, 0.475f}, {200.0f, 0.65f}, {400.0f, 1.0f}, {900.0f, 1.0f}};
    for (const Case &c : cases) {
        aiPtr_t ai = NewAI(model);
        ai->pace.animScalar = 0.5f;
        ai->SetTarget(&target);
        target.vOrigin = zanVec3(0.0f, c.distance, 0.0f);
        Settle(*ai, AI_ANIM_REST);
        // Ahead but not straight on: the speed is worked out.
        EXPECT_FALSE(zanAITurn::ChaseTurn(*ai, 0.5f)) << c.distance;
        ASSERT_EQ(AI_ANIM_RUN, ai->animState->PlayingID());
        // The approximate root is within a few thousandths.
        EXPECT_NEAR(c.speed, ai->steer.chaseSpeed, 0.003f) << c.distance;
        EXPECT_FLOAT_EQ(ai->animSpeed * 0.5f * ai->steer.chaseSpeed, ai->animState->frameTime) << c.distance;
    }
    aiPtr_t steady = NewAI(model);
    steady->steer.bNoSharpTurning = true;
    steady->SetTarget(&target);
    target.vOrigin = zanVec3(0.0f, 0.0f, 0.0f);
    Settle(*steady, AI_ANIM_REST);
    zanAITurn::ChaseTurn(*steady, 0.5f);
    EXPECT_EQ(1.0f, steady->steer.chaseSpeed);
}

TEST(AITurn, AStationaryEnemyReconsidersEveryTicOnHardcoreAndWithin30TicsOtherwise) {
    Model model({0});
    zanActor target;
    for (int difficulty = 0; difficulty <= 3; difficulty++) {
        int longest = 0;
        for (int seed = 1; seed <= 40; seed++) {
            zanRand::SetSeed(seed);
            aiPtr_t ai = NewAI(model);
            ai->flags |= AF_STATIONARY;
            ai->difficultyMode = difficulty;
            ai->SetTarget(&target);
            Settle(*ai, AI_ANIM_REST);
            zanAITurn::CheckRangeAttack(*ai);
            EXPECT_TRUE(ai->pace.bReturnToRest);
            int waited = 0;
            while (ai->combat.rangeAttackTime > 0.0f && waited < 100) {
                ai->pace.bReturnToRest = false;
                zanAITurn::CheckRangeAttack(*ai);
                EXPECT_FALSE(ai->pace.bReturnToRest);
                waited++;
            }
            longest = std::max(longest, waited);
        }
        if (difficulty == 3) {
            EXPECT_EQ(0, longest);
        } else {
            EXPECT_GT(longest, 0) << difficulty;
            EXPECT_LE(longest, 30) << difficulty;
        }
    }
}

// The target stands 50 units ahead, within the melee range; no collision model stands between
// objects without sectors.
TEST(AITurn, WithinMeleeRangeTheChaseStrikesOrWithoutMeleeBitsFacesAndRuns) {
    Model model({0, 1, 2, 18, 19, 20, 2700, 2701});
    zanActor target;
    target.vOrigin = zanVec3(0.0f, 50.0f, 0.0f);
    const std::set<int> melee(std::begin(g_RandomMeleeAnims), std::end(g_RandomMeleeAnims));
    const std::set<int> altMelee(std::begin(g_RandomAltMeleeAnims), std::end(g_RandomAltMeleeAnims));
    struct Case {
        const char *what;
        int bits;
        const std::set<int> *anims; // null: the run
        bool attacking;
    };
    const std::set<int> walk = {AI_ANIM_WALK};
    const Case cases[] = {
        {"melee set", 0x1, &melee, true},
        {"alternate set", 0x2, &altMelee, true},
        {"no melee bits", 0, nullptr, true},
        {"only unknown bits", 0x4, &walk, true},
    };
    for (const Case &c : cases) {
        aiPtr_t ai = NewAI(model);
        ai->combat.meleeRange = 100.0f * 100.0f;
        ai->combat.meleeAttackBits = c.bits;
        ai->difficultyMode = 3;
        ai->SetTarget(&target);
        Settle(*ai, AI_ANIM_WALK);
        zanAITurn::Chase(*ai);
        const int playing = ai->animState->PlayingID();
        if (c.anims != nullptr) {
            EXPECT_EQ(1u, c.anims->count(playing)) << c.what << " " << playing;
            EXPECT_EQ(0u, ai->aiFlags & AIF_RUNNING) << c.what;
        } else {
            EXPECT_EQ(AI_ANIM_RUN, playing) << c.what;
            EXPECT_NE(0u, ai->aiFlags & AIF_RUNNING) << c.what;
        }
        EXPECT_EQ(c.attacking, (ai->aiFlags & AIF_ATTACKING) != 0) << c.what;
        EXPECT_EQ(299, ai->mood.agitation) << c.what;
    }
    // Out of melee range with no range attacks it runs at the target instead.
    aiPtr_t far = NewAI(model);
    far->combat.meleeRange = 10.0f * 10.0f;
    far->combat.meleeAttackBits = 0x1;
    far->difficultyMode = 3;
    far->SetTarget(&target);
    target.vOrigin = zanVec3(0.0f, 1000.0f, 0.0f);
    Settle(*far, AI_ANIM_WALK);
    zanAITurn::Chase(*far);
    EXPECT_EQ(AI_ANIM_RUN, far->animState->PlayingID());
    EXPECT_EQ(0u, far->aiFlags & AIF_ATTACKING);
    // A dead target is left: the enemy heads back to its leash and does not grow agitated.
    target.health = 0;
    far->mood.agitation = 100;
    zanAITurn::Chase(*far);
    EXPECT_EQ(100, far->mood.agitation);
}

// While a camera sequence (or the body's death) holds the player, an enemy in reach neither
// strikes nor fires, and strikes again once the player is free.
TEST(AITurn, ALockedPlayerIsNeitherStruckNorShotAt) {
    Model model({0, 1, 2, 18, 19, 20, 24, 150});
    zanActor target;
    target.vOrigin = zanVec3(0.0f, 50.0f, 0.0f);
    zanTest::RecordPlayer player;
    zanTest::ServiceSwap<zanPlayer> swap(zanGame::cPlayer, &player);
    for (const bool locked : {true, false}) {
        zanRand::SetSeed(7);
        player.SetLocked(locked);
        aiPtr_t ai = NewAI(model);
        ai->combat.meleeRange = 100.0f * 100.0f;
        ai->combat.meleeAttackBits = 0x1;
        ai->difficultyMode = 3;
        ai->SetTarget(&target);
        Settle(*ai, AI_ANIM_WALK);
        zanAITurn::Chase(*ai);
        EXPECT_EQ(!locked, (ai->aiFlags & AIF_ATTACKING) != 0) << "melee, locked " << locked;

        aiPtr_t shooter = NewAI(model);
        shooter->flags |= AF_STATIONARY;
        shooter->combat.attackBits = 0x1 | 0x100;
        shooter->combat.attackRange = 100000.0f * 100000.0f; // near: the range attack's distance roll passes
        shooter->combat.attackChance = 100;
        shooter->difficultyMode = 3;
        shooter->SetTarget(&target);
        zanAITurn::CheckRangeAttack(*shooter);
        EXPECT_EQ(!locked, (shooter->aiFlags & AIF_ATTACKING) != 0) << "range, locked " << locked;
    }
}

TEST(AITurn, ARangeAttackPlaysOneOfTheAnimationsItsBitsChoose) {
    Model model({0, 24, 150});
    zanActor target;
    target.vOrigin = zanVec3(0.0f, 300.0f, 0.0f);
    for (int seed = 1; seed <= 10; seed++) {
        zanRand::SetSeed(seed);
        aiPtr_t ai = NewAI(model);
        ai->flags |= AF_STATIONARY;
        ai->combat.attackBits = 0x1 | 0x100 | 0x2; // 59 is not in the model
        ai->aiFlags = AIF_RUNNING;
        ai->SetTarget(&target);
        zanAITurn::RangeAttack(*ai, 0.0f, false);
        const int playing = ai->animState->PlayingID();
        EXPECT_TRUE(playing == 24 || playing == 150) << playing;
        EXPECT_EQ(AIF_ATTACKING, ai->aiFlags);
    }
    aiPtr_t none = NewAI(model);
    none->flags |= AF_STATIONARY;
    none->SetTarget(&target);
    zanAITurn::RangeAttack(*none, 0.0f, false);
    EXPECT_EQ(0u, none->aiFlags & AIF_ATTACKING);
}

TEST(AITurn, AFollowerOfADeadLeaderLetsGoAndGrowsAgitated) {
    Model model({0});
    zanActor leader;
    aiPtr_t ai = NewAI(model);
    ai->spawnFlags1 = SF1_FOLLOWLEADER | SF1_CALLSATTENTION;
    ai->SetTarget(&leader);
    leader.health = 0;
    zanAITurn::FollowLeader(*ai);
    EXPECT_EQ(nullptr, ai->Target());
    EXPECT_EQ(0x4, ai->spawnFlags1);
    EXPECT_EQ(299, ai->mood.agitation);
    EXPECT_EQ(0, leader.refCount);
}

// collisionareas.map is a strip of 17 squares of 128 along x: its object tree splits at x 1088,
// then at 544 and 1632, and those four quarters are unsplit.
class AITurnMap : public zanTest::GeneratedMapTest {};

TEST_F(AITurnMap, AnAttentionCallReachesTheEnemiesAlongTheCallersPathAndNeverTheCaller) {
    Load("collisionareas.map");
    Model model({0, 5, 38});
    struct Placed {
        const char *what;
        float x;
        float radius;
        float loudRange;
        bool heardBefore;
        bool hears;
    };
    const Placed placed[] = {
        {"on the root's split", 1088.0f, 16.0f, 1.0e8f, false, true},
        // Visited but too far: an earlier call is forgotten.
        {"on the root's split, out of hearing", 1080.0f, 16.0f, 100.0f, true, false},
        {"on the split the path takes", 530.0f, 20.0f, 1.0e8f, false, true},
        {"on the other side's split", 1632.0f, 16.0f, 1.0e8f, false, false},
        {"in an unsplit quarter on the path", 700.0f, 16.0f, 1.0e8f, false, false},
    };
    aiPtr_t caller = NewAI(model);
    caller->radius = 20.0f;
    caller->senses.loudRange = 1.0e8f;
    caller->spawnFlags1 = SF1_CALLSATTENTION;
    zanTestAI::Place(*caller, zanVec3(560.0f, 64.0f, 0.0f));
    ASSERT_NE(nullptr, caller->areaNode);
    ASSERT_FALSE(caller->areaNode->IsLeaf());
    std::vector<aiPtr_t> others;
    for (const Placed &p : placed) {
        others.push_back(NewAI(model));
        zanAI &ai = *others.back();
        ai.radius = p.radius;
        ai.senses.loudRange = p.loudRange;
        ai.aiFlags = p.heardBefore ? static_cast<uint32_t>(AIF_GETATTENTION) : 0u;
        zanTestAI::Place(ai, zanVec3(p.x, 64.0f, 0.0f));
        ASSERT_NE(nullptr, ai.areaNode) << p.what;
    }
    ASSERT_EQ(zanGame::cWorld->areaTree.Root(), others[0]->areaNode);
    ASSERT_TRUE(others[4]->areaNode->IsLeaf());
    Settle(*caller, AI_ANIM_REST);
    zanAITurn::CauseAttention(*caller);
    EXPECT_TRUE(caller->animState->PlayingID() == 5 || caller->animState->PlayingID() == 38);
    for (size_t i = 0; i < others.size(); i++) {
        const zanAI &ai = *others[i];
        const char *what = placed[i].what;
        EXPECT_EQ(placed[i].hears, (ai.aiFlags & AIF_GETATTENTION) != 0) << what;
        EXPECT_EQ(placed[i].hears ? 299 : 0, ai.mood.agitation) << what;
        EXPECT_EQ(placed[i].hears ? caller.get() : nullptr, ai.Target()) << what;
    }
    EXPECT_EQ(0u, caller->aiFlags & AIF_GETATTENTION);
    EXPECT_EQ(0, caller->mood.agitation);
    EXPECT_EQ(nullptr, caller->Target());
    for (aiPtr_t &ai : others) {
        ai->SetTarget(nullptr);
    }
}

} // namespace
