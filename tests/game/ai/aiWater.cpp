// The enemy in water and teleporting, on the generated collisionareas.map (a strip of 128-unit
// squares along x: square k from 128 k; water at 1, shallow water at 3, a restricted area at 7, a
// death pit at 13): corpses that sink or float, the teleport-out chance, the jump's landing and
// its fall-back to the placement, the slow move and the teleport states.
#include "core/cvar.h"
#include "game/ai/aiAnims.h"
#include "game/world/world.h"
#include "math/random.h"
#include "math/zmath.h"

#include "support/generatedMap.h"
#include "support/printCapture.h"

#include "aiFixture.h"

#include <cmath>
#include <string>

namespace {

using zanTestAI::aiPtr_t;
using zanTestAI::Model;
using zanTestAI::NewAI;
using zanTestAI::Settle;

// Each test's Model is built from a list of animation ids, and the checks compare PlayingID with
// the same ids.
constexpr int SINKING = 2507;
constexpr int SUNK = 2508;
constexpr int FLOATING_UNDER = 2512;
constexpr int FLOATING_OVER = 2513;

// The middle of square k of the strip.
float Square(int k) {
    // Squares start at multiples of 128, so adding 64 gives the middle: square 1 is at x 192,
    // square 13 at x 1728.
    return 128.0f * static_cast<float>(k) + 64.0f;
}

// SetUp runs again before every TEST_F, so no test sees actors or state another one left on the
// strip.
class AIWater : public zanTest::GeneratedMapTest {
  protected:
    void SetUp() override {
        zanTest::GeneratedMapTest::SetUp();
        Load("collisionareas.map");
    }
};

TEST_F(AIWater, CorpsesSinkOrFloatInDeepWaterAndLieStillInShallowWater) {
    Model model({0, SINKING, SUNK, FLOATING_UNDER, FLOATING_OVER});
    struct Case {
        const char *what;
        int square;
        float z;
        float height;
        bool floats;
        int anim;
    };
    // SinkInWater is told apart by z alone, 50 against 10. For the floating rows z plus height
    // matters: 10 + 20 = 30 stays under the surface, 60 + 64 = 124 reaches through it. Both
    // shallow rows expect the rest animation to keep playing.
    const Case cases[] = {
        {"sinking, high above the floor", 1, 50.0f, 64.0f, false, SINKING},
        {"sunk, near the floor", 1, 10.0f, 64.0f, false, SUNK},
        {"floating, under the surface", 1, 10.0f, 20.0f, true, FLOATING_UNDER},
        {"floating, across the surface", 1, 60.0f, 64.0f, true, FLOATING_OVER},
        {"shallow, would sink", 3, 50.0f, 8.0f, false, AI_ANIM_REST},
        {"shallow, would float", 3, 2.0f, 8.0f, true, AI_ANIM_REST},
    };
    for (const Case &c : cases) {
        aiPtr_t ai = NewAI(model);
        ai->height = c.height;
        ai->SetPosition(zanVec3(Square(c.square), 64.0f, c.z));
        // Without a sector there is no area and so no water to test; the assert ends the test here
        // instead of judging a body that is off the strip.
        ASSERT_NE(nullptr, ai->sector) << c.what;
        Settle(*ai, AI_ANIM_REST);
        if (c.floats) {
            zanAIWater::FloatInWater(*ai);
        } else {
            zanAIWater::SinkInWater(*ai);
        }
        EXPECT_EQ(c.anim, ai->animState->PlayingID()) << c.what;
    }
    // The think picks by the placement's flag: a dead body in water settles into one or the other.
    for (int32_t spawnFlags : {0, 0x8000}) {
        aiPtr_t ai = NewAI(model);
        ai->height = 20.0f;
        ai->SetPosition(zanVec3(Square(1), 64.0f, 10.0f));
        // 0 must lead to sinking and 0x8000 to floating; everything else about the two bodies is
        // the same.
        ai->spawnFlags1 = spawnFlags;
        ai->health = 0;
        ai->flags |= AF_DEAD | AF_ALWAYSACTIVE;
        ai->aiFlags = AIF_NOTHINK;
        Settle(*ai, AI_ANIM_REST);
        ai->Tick();
        const int playing = ai->animState->PlayingID();
        // Either animation of the pair will do: only the choice between floating and sinking is
        // tested here, as the table above covers the depths.
        if (spawnFlags != 0) {
            EXPECT_TRUE(playing == FLOATING_UNDER || playing == FLOATING_OVER) << playing;
        } else {
            EXPECT_TRUE(playing == SINKING || playing == SUNK) << playing;
        }
    }
}

TEST_F(AIWater, AModelWithoutATeleportOutAnimationNeverTeleports) {
    // The fixed seed makes the rolls repeat from run to run, so finding a teleport within 4000
    // tries does not depend on luck.
    zanRand::SetSeed(5);
    Model without({0});
    Model with({0, 2551, 2552});
    aiPtr_t never = NewAI(without);
    aiPtr_t sometimes = NewAI(with);
    // Both enemies are allowed to teleport, which leaves the model's animations as the only
    // difference between them.
    never->teleport.bCanTeleport = true;
    sometimes->teleport.bCanTeleport = true;
    int teleports = 0;
    for (int tic = 0; tic < 4000; tic++) {
        EXPECT_FALSE(zanAIWater::TryTeleportOut(*never));
        // The count is tested first, so after the first success this enemy is not asked again in
        // the loop. That is why teleports ends at exactly 1.
        if (teleports == 0 && zanAIWater::TryTeleportOut(*sometimes)) {
            teleports++;
            EXPECT_EQ(AIF_TELEPORTAWAY | AIF_WAITFORCYCLE, sometimes->aiFlags);
            const int playing = sometimes->animState->PlayingID();
            EXPECT_TRUE(playing == 2551 || playing == 2552) << playing;
        }
    }
    // 4000 refused tries must not leave a flag behind.
    EXPECT_EQ(0u, never->aiFlags);
    EXPECT_EQ(1, teleports);
    // Once out, the chase waits for the teleport; an enemy that cannot teleport never starts.
    EXPECT_TRUE(zanAIWater::TryTeleportOut(*sometimes));
    // The earlier success left AIF_TELEPORTAWAY set, yet clearing bCanTeleport has to turn the
    // answer to false.
    sometimes->teleport.bCanTeleport = false;
    EXPECT_FALSE(zanAIWater::TryTeleportOut(*sometimes));
}

TEST_F(AIWater, AJumpWithZeroRangesLandsOnThePointAndOtherwiseOnARingAroundIt) {
    Model model({0});
    const zanVec3 point(Square(2), 64.0f, 0.0f);
    // The spot on the ring is random, so ten seeds try ten different landings for each range.
    for (int seed = 1; seed <= 10; seed++) {
        zanRand::SetSeed(seed);
        for (float range : {0.0f, 40.0f}) {
            aiPtr_t ai = NewAI(model);
            zanTestAI::Place(*ai, zanVec3(Square(0), 64.0f, 0.0f));
            // Ranges are stored squared: 40 is written as 1600. With the melee and attack ranges
            // equal, the ring has a single radius to check.
            ai->combat.meleeRange = range * range;
            ai->combat.attackRange = range * range;
            Settle(*ai, AI_ANIM_REST);
            ASSERT_TRUE(zanAIWater::TeleportAtLocation(*ai, point)) << seed << " " << range;
            const float dx = ai->vOrigin.x - point.x;
            const float dy = ai->vOrigin.y - point.y;
            // The direction is free, so only the distance is compared: an offset of 24 and 32, for
            // example, gives 40.
            EXPECT_NEAR(range, std::sqrt(dx * dx + dy * dy), 0.2f) << seed;
            // With no ring the landing must be the point itself, to the bit and not just within
            // 0.2.
            if (range == 0.0f) {
                EXPECT_EQ(point.x, ai->vOrigin.x);
                EXPECT_EQ(point.y, ai->vOrigin.y);
            }
        }
    }
    // An animation still under way holds the jump.
    aiPtr_t busy = NewAI(model);
    zanTestAI::Place(*busy, zanVec3(Square(0), 64.0f, 0.0f));
    // Set starts the animation without Settle, so it has not completed a cycle when the jump is
    // asked for.
    busy->animState->Set(AI_ANIM_REST, 4.0f, ANF_LOOP);
    EXPECT_FALSE(zanAIWater::TeleportAtLocation(*busy, point));
    EXPECT_EQ(Square(0), busy->vOrigin.x);
}

TEST_F(AIWater, AJumpIntoAPitOrARestrictedAreaGoesBackToThePlacementOrKillsWithoutOne) {
    zan::cvarDeveloper.Set("1");
    Model model({0});
    // Valid sector indices end at numSectors - 1, so this value is the first one past the end.
    const int numSectors = static_cast<int>(zanGame::cWorld->numSectors);
    struct Case {
        const char *what;
        int from;
        int to;
        bool placed;
        int recordSector; // the record's sector index
        bool back;
    };
    const Case cases[] = {
        {"pit, placed", 14, 13, true, 0, true},
        {"restricted, placed", 8, 7, true, 4, true},
        {"pit, not placed", 14, 13, false, 0, false},
        {"pit, record sector past the end", 14, 13, true, numSectors, false},
        {"pit, negative record sector", 14, 13, true, -1, false},
    };
    for (const Case &c : cases) {
        // Declared before the enemy, the record is destroyed after it, so mapActor stays valid for
        // the enemy's whole life.
        mapActor_t record{};
        // Below the diagonal of the record's square, in its sector.
        record.origin[0] = 128.0f * static_cast<float>(c.recordSector / 2) + 40.0f;
        record.origin[1] = 20.0f;
        record.sector = c.recordSector;
        aiPtr_t ai = NewAI(model);
        ai->objID = 4321;
        // A null mapActor stands for an enemy with no placement to go back to.
        ai->mapActor = c.placed ? &record : nullptr;
        // Allowed into restricted areas: what stops it is the landing check, not the move.
        ai->clipFlags |= CF_ALLOWRESTRICTEDAREAS;
        zanTestAI::Place(*ai, zanVec3(Square(c.from), 64.0f, 0.0f));
        Settle(*ai, AI_ANIM_REST);
        PrintCapture printed;
        EXPECT_EQ(c.back, zanAIWater::TeleportAtLocation(*ai, zanVec3(Square(c.to), 64.0f, 0.0f))) << c.what;
        // The message is expected in every row, with the same wording for the restricted area and
        // also when the enemy is put back.
        EXPECT_NE(std::string::npos,
                  printed.Text().find("zanAI::TeleportAtLocation: actor 4321 teleported to death pit\n"))
            << c.what;
        if (c.back) {
            // Going back means the record's own sector and exact x and y, with health still at
            // 100.
            EXPECT_EQ(c.recordSector, ai->SectorIndex()) << c.what;
            EXPECT_EQ(record.origin[0], ai->vOrigin.x) << c.what;
            EXPECT_EQ(record.origin[1], ai->vOrigin.y) << c.what;
            EXPECT_EQ(100, ai->health) << c.what;
        } else {
            // Killed outright, and its health does not wrap back above 0.
            EXPECT_LE(ai->health, 0) << c.what;
            EXPECT_NE(0u, ai->flags & AF_DEAD) << c.what;
            EXPECT_NE(0u, ai->aiFlags & AIF_NOTHINK) << c.what;
        }
    }
    // A water-avoiding enemy that lands in water dies.
    aiPtr_t dry = NewAI(model);
    dry->flags |= AF_AVOIDWATER;
    zanTestAI::Place(*dry, zanVec3(Square(0), 64.0f, 0.0f));
    Settle(*dry, AI_ANIM_REST);
    // Square 1 is neither a pit nor restricted; it is AF_AVOIDWATER that makes this landing
    // deadly.
    EXPECT_FALSE(zanAIWater::TeleportAtLocation(*dry, zanVec3(Square(1), 64.0f, 0.0f)));
    EXPECT_NE(0u, dry->flags & AF_DEAD);
}

TEST_F(AIWater, TheTeleportStatesRunFromOutThroughTheJumpToTheArrival) {
    Model model({0, 2550, 2551});
    zanActor target;
    target.SetPosition(zanVec3(Square(4), 64.0f, 0.0f));
    aiPtr_t ai = NewAI(model);
    zanTestAI::Place(*ai, zanVec3(Square(0), 64.0f, 0.0f));
    ai->teleport.bCanTeleport = true;
    ai->SetTarget(&target);
    // Out: the teleport-out animation runs until it completes a cycle.
    ai->animState->Set(2551, 4.0f, ANF_LOOP | ANF_ROOTMOTION);
    // AIF_WASSOLID is set by hand to note that the enemy was solid before it left; the arrival
    // must use it up and give AF_SOLID back.
    ai->aiFlags = AIF_TELEPORTAWAY | AIF_WAITFORCYCLE | AIF_WASSOLID;
    EXPECT_TRUE(zanAIWater::BusyTeleporting(*ai));
    EXPECT_EQ(Square(0), ai->vOrigin.x);
    // The flag is set by hand in place of playing the animation to its end; the next call then
    // makes the jump.
    ai->animState->flags |= ANF_CYCLECOMPLETED;
    EXPECT_TRUE(zanAIWater::BusyTeleporting(*ai));
    // The mask narrows the comparisons to the four teleport states, so other bits such as
    // AIF_WASSOLID can be checked on their own.
    const uint32_t states = AIF_TELEPORTAWAY | AIF_TELEPORTMOVESLOW | AIF_TELEPORTING | AIF_TELEPORTIN;
    EXPECT_EQ(AIF_TELEPORTING | AIF_TELEPORTIN, ai->aiFlags & states);
    // Jumped: beside the target (ranges 0: on it).
    EXPECT_EQ(Square(4), ai->vOrigin.x);
    // Arriving: the teleport-in animation, solid again, facing the target.
    EXPECT_TRUE(zanAIWater::BusyTeleporting(*ai));
    EXPECT_EQ(2550, ai->animState->PlayingID());
    EXPECT_EQ(AIF_TELEPORTIN, ai->aiFlags & states);
    EXPECT_NE(0u, ai->aiFlags & AIF_NOCHASE);
    EXPECT_EQ(0u, ai->aiFlags & AIF_WASSOLID);
    EXPECT_NE(0u, ai->flags & AF_SOLID);
    // The teleport-in animation has not finished a cycle yet, so the enemy stays busy for another
    // call.
    EXPECT_TRUE(zanAIWater::BusyTeleporting(*ai));
    ai->animState->flags |= ANF_CYCLECOMPLETED;
    EXPECT_FALSE(zanAIWater::BusyTeleporting(*ai));
    EXPECT_EQ(0u, ai->aiFlags & states);
    EXPECT_FALSE(zanAIWater::BusyTeleporting(*ai));
    // The target is a local that SetPosition linked into the level. The enemy lets go of it and
    // its links are removed while it still exists, so nothing points at it once it goes out of
    // scope.
    ai->SetTarget(nullptr);
    target.UnlinkArea();
    target.sectorLink.Remove();
}

TEST_F(AIWater, ASlowMoveEndsWithinMeleeRangeEvenWithTimeLeftOrWhenTimeRunsOut) {
    Model model({0, AI_ANIM_TELEPORT_MOVE});
    zanActor target;
    struct Case {
        const char *what;
        float distance;
        float time;
        int tics; // tics until the move ends
    };
    // The first row ends at once because 50 is inside the melee range of 100. In the second, six
    // tics must leave time over and the seventh must use it up: with tics of 1/60 second, 0.1 is
    // still short of 0.105 and 0.117 is past it.
    const Case cases[] = {
        {"within melee range", 50.0f, 3.0f, 1},
        {"far, the time runs out", 1000.0f, 0.105f, 7},
    };
    for (const Case &c : cases) {
        aiPtr_t ai = NewAI(model);
        ai->teleport.bCanTeleport = true;
        ai->combat.meleeRange = 100.0f * 100.0f;
        ai->flags |= AF_SOLID;
        ai->aiFlags = AIF_TELEPORTAWAY | AIF_TELEPORTMOVESLOW | AIF_TELEPORTING;
        ai->teleport.teleportTime = c.time;
        // Only the origin is written, without SetPosition, so this target is not linked into the
        // level and needs no unlinking at the end.
        target.vOrigin = zanVec3(0.0f, c.distance, 0.0f);
        ai->SetTarget(&target);
        int tics = 0;
        // The limit of 100 turns a move that never ends into a failed count instead of a hang.
        while ((ai->aiFlags & AIF_TELEPORTMOVESLOW) && tics < 100) {
            zanAIWater::TeleportChase(*ai);
            tics++;
            EXPECT_EQ(AI_ANIM_TELEPORT_MOVE, ai->animState->PlayingID()) << c.what;
            EXPECT_EQ(0u, ai->flags & AF_SOLID) << c.what;
        }
        EXPECT_EQ(c.tics, tics) << c.what;
        // The whole word is compared: the slow move and teleport-away bits are gone, and
        // AIF_WASSOLID records the AF_SOLID set above, which the move took away.
        EXPECT_EQ(AIF_TELEPORTING | AIF_TELEPORTIN | AIF_WASSOLID, ai->aiFlags) << c.what;
        EXPECT_EQ(299, ai->mood.agitation) << c.what;
    }
}

} // namespace
