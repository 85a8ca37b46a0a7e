// A regenerating enemy is not back yet: the frames of its attack animations strike nothing.
#include "game/ai/ai.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "support/damageTarget.h"
#include "support/generatedMap.h"

#include "aiFixture.h"

#include <gtest/gtest.h>

namespace {

// Runs the same melee strike twice against one target, first with the regenerating flag set and
// then with it cleared, so that only the flag decides between a miss and a hit. The fixture writes
// and loads its own one-entry damage definition, and clears it again before the base class tears
// down.
class AIRegenerating : public zanTest::GeneratedMapTest {
  protected:
    void SetUp() override {
        zanTest::GeneratedMapTest::SetUp();
        zanGame::cLocal->Defs().defDamageInfo.LoadFile(
            base.Write("defs/testDamage.txt", "testClaw { damage 7 }\n").c_str(), true);
    }
    void TearDown() override {
        zanGame::cLocal->Defs().defDamageInfo.Clear();
        zanTest::GeneratedMapTest::TearDown();
    }
};

TEST_F(AIRegenerating, ItsMeleeFramesStrikeNothingUntilItIsBack) {
    Load("room.map");
    zanTestAI::Model model({0});
    zanTestAI::aiPtr_t ai = zanTestAI::NewAI(model);
    zanTestAI::Place(*ai, zanVec3(512.0f, 300.0f, 0.0f));
    ai->defType = 1;
    ai->bound = zanBound(zanVec3(-128.0f, -128.0f, -128.0f), zanVec3(128.0f, 128.0f, 128.0f));
    zanTest::DamageTarget target;
    target.radius = 10.0f;
    target.height = 64.0f;
    target.clipFlags = CF_CLIPEDGES;
    target.bound = zanBound(zanVec3(-10.0f, -10.0f, 0.0f), zanVec3(10.0f, 10.0f, 64.0f));
    // The target stands 40 units along x from the enemy (552 - 512), well inside the enemy's bound
    // of 128 each way.
    target.SetPosition(zanVec3(552.0f, 300.0f, 0.0f));
    target.defType = 2;
    target.flags = AF_SOLID;

    ai->aiFlags |= AIF_REGENERATING;
    ai->MeleeObject("testClaw", zanVec3(0.0f, 0.0f, 32.0f), 1.0f);
    EXPECT_EQ(0, target.hits);

    ai->aiFlags &= ~AIF_REGENERATING;
    ai->MeleeObject("testClaw", zanVec3(0.0f, 0.0f, 32.0f), 1.0f);
    // The count is not reset between the strikes, so 1 is the total of both.
    EXPECT_EQ(1, target.hits);
    EXPECT_EQ(7, target.lastAmount);
}

} // namespace
