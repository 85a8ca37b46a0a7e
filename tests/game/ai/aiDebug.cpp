// The debug display: the rows of a picked enemy in order, the pick held as a counted reference
// (a removed pick blanks the display and is freed), and the commands, which pick along the
// body's view only while a level is played and do nothing from the menu or without a body.
#include "core/cmd.h"
#include "renderer/renderUtils.h"
#include "renderer/statsText.h"
#include "support/serviceSwap.h"
#include "support/slowGame.h"
#include "support/testPlayer.h"

#include "aiFixture.h"

#include <string>
#include <vector>

namespace {

using AIDebug = zanTestAI::SpawnedAITest;

// The rows one frame queued: "label=value", "-" for a spacing row.
std::vector<std::string> DrawnRows() {
    zanRenderUtils::ClearStatTexts();
    zanAI::DrawDebug();
    std::vector<std::string> rows;
    for (unsigned i = 0; i < zanRender::g_cQueuedStatsText.Count(); i++) {
        const queuedStatsText_t &row = zanRender::g_cQueuedStatsText[i];
        rows.push_back(row.bLineSpacing ? "-" : std::string(row.label.c_str()) + "=" + row.value.c_str());
    }
    return rows;
}

std::string Label(const std::string &row) {
    return row.substr(0, row.find('='));
}

// The game in its play state, whatever the wired one is in.
class playingGame_t : public zanTest::SlowGame {
  public:
    playingGame_t(zanGameInterface *wired, int state) : SlowGame(wired, wired->GameSpeed()), state(state) {}
    int State() const override { return state; }
    int state;
};

TEST_F(AIDebug, APickedEnemysRowsComeInOrderWithItsFlagsAndPlainRanges) {
    zanAI *ai = Spawn(nullptr, NewModel({0, 5}));
    ai->animState->Set(5, 4.0f, 0);
    ai->health = 42;
    ai->mood.agitation = 150;
    ai->aiFlags = AIF_RESURRECT | AIF_DAMAGEPANIC;
    ai->combat.meleeRange = 10000.0f;
    ai->teleport.bCanTeleport = true;
    EXPECT_TRUE(DrawnRows().empty());
    zanAI::SetDebugAI(ai);
    const std::vector<std::string> rows = DrawnRows();
    const std::vector<std::string> labels = {
        "Origin",
        "Velocity",
        "Health",
        "Yaw",
        "Sector",
        "Anim",
        "Collided With Wall",
        "On Ground",
        "Inside Sector",
        "-",
        "Desired Yaw",
        "Desired Anim",
        "Anim Blending",
        "Agitation",
        "Teleport Time",
        "Regenerate",
        "Regenerate Time",
        "Regenerate Delay Time",
        "Decay Time",
        "Dead Threshold",
        "Leash Origin",
        "-",
        "Flag: Attacking",
        "Flag: First Attack",
        "Flag: Blown Away",
        "Flag: Go Back To Leash",
        "Flag: Ressurect",
        "Flag: See Target",
        "Flag: Regenerate Anim",
        "Flag: No Think",
        "Flag: Running",
        "Flag: Get Attention",
        "Flag: Regen Delay",
        "Flag: Teleporting",
        "Flag: Teleport Move Slow",
        "Flag: Teleport Away",
        "Flag: Heard Quiet Noise",
        "Flag: Heard Loud Noise",
        "Flag: Away From Leash",
        "Flag: Wait For Cycle",
        "Flag: Damage Panic",
        "-",
        "Melee Range",
        "Attack Range",
        "Sight Range",
        "Loud Range",
        "Quiet Range",
        "Leash Range",
        "-",
        "Alt Stance",
        "No Knockback",
        "Can Teleport",
        "Teleport Move",
        "No Sharp Turning",
        "Chase In Water",
        "-",
    };
    ASSERT_EQ(labels.size(), rows.size());
    for (size_t i = 0; i < labels.size(); i++) {
        EXPECT_EQ(labels[i], Label(rows[i])) << i;
    }
    auto value = [&](const char *label) {
        for (const std::string &row : rows) {
            if (Label(row) == label) {
                return row.substr(row.find('=') + 1);
            }
        }
        return std::string("missing");
    };
    EXPECT_EQ("42", value("Health"));
    EXPECT_EQ("5", value("Anim"));
    EXPECT_EQ("5", value("Desired Anim"));
    EXPECT_EQ("-1", value("Sector"));
    EXPECT_EQ("150", value("Agitation"));
    EXPECT_EQ("1", value("Flag: Ressurect"));
    EXPECT_EQ("1", value("Flag: Damage Panic"));
    EXPECT_EQ("0", value("Flag: No Think"));
    EXPECT_EQ("1", value("Can Teleport"));
    EXPECT_EQ("0", value("Alt Stance"));
    // The approximate root of the squared range.
    EXPECT_NEAR(100.0, std::stod(value("Melee Range")), 0.3);
    EXPECT_EQ(0.0, std::stod(value("Attack Range")));
}

TEST_F(AIDebug, ARemovedPickBlanksTheDisplayOnTheNextFrameAndIsThenFreed) {
    zanAI *ai = Spawn();
    zanAI::SetDebugAI(ai);
    EXPECT_EQ(1, ai->refCount);
    // A second pick lets go of the first.
    zanAI *other = Spawn();
    zanAI::SetDebugAI(other);
    EXPECT_EQ(0, ai->refCount);
    EXPECT_EQ(1, other->refCount);
    other->Remove();
    // Held, the removed enemy is not freed by the update.
    zanGame::cLocal->Objects().UpdateGameObjects();
    EXPECT_EQ(other, zanAI::DebugAI());
    EXPECT_TRUE(DrawnRows().empty());
    EXPECT_EQ(nullptr, zanAI::DebugAI());
    EXPECT_EQ(0, other->refCount);
    // Now it goes; the display reads nothing of it (ASan watches).
    zanGame::cLocal->Objects().UpdateGameObjects();
    EXPECT_TRUE(DrawnRows().empty());
    // The level going frees a pick that was never removed by hand.
    zanAI::SetDebugAI(ai);
    zanGame::cLocal->Objects().RemoveAllGameObjects();
    EXPECT_EQ(nullptr, zanAI::DebugAI());
    EXPECT_TRUE(DrawnRows().empty());
}

TEST_F(AIDebug, DebugAIPicksTheNearestEnemyOnTheViewRayOnlyWhileALevelIsPlayed) {
    zanTest::RecordPlayer player;
    zanTest::ServiceSwap<zanPlayer> swap(zanGame::cPlayer, &player);
    player.body.vOrigin = zanVec3(0.0f, 0.0f, 0.0f);
    // Ahead at 300 and 600 along +y, one beside the ray, one behind the body.
    zanAI *near = Spawn();
    zanAI *far = Spawn();
    zanAI *beside = Spawn();
    zanAI *behind = Spawn();
    const zanBound box(zanVec3(-16.0f, -16.0f, 0.0f), zanVec3(16.0f, 16.0f, 64.0f));
    for (zanAI *ai : {near, far, beside, behind}) {
        ai->bound = box;
    }
    near->vOrigin = zanVec3(0.0f, 300.0f, 0.0f);
    far->vOrigin = zanVec3(0.0f, 600.0f, 0.0f);
    beside->vOrigin = zanVec3(200.0f, 100.0f, 0.0f);
    behind->vOrigin = zanVec3(0.0f, -100.0f, 0.0f);

    playingGame_t menu(zanGame::cLocal, GS_IDLE);
    playingGame_t playing(zanGame::cLocal, GS_PLAY);
    {
        // From the menu nothing changes, not even a pick made before.
        zanTest::ServiceSwap<zanGameInterface> local(zanGame::cLocal, &menu);
        zanAI::SetDebugAI(far);
        zan::cCommands->Execute("debugai");
        EXPECT_EQ(far, zanAI::DebugAI());
    }
    zanTest::ServiceSwap<zanGameInterface> local(zanGame::cLocal, &playing);
    zan::cCommands->Execute("debugai");
    EXPECT_EQ(near, zanAI::DebugAI());
    EXPECT_EQ(1, near->refCount);
    EXPECT_EQ(0, far->refCount);
    // Turned half a circle the body looks at the one behind it.
    player.body.qRotation = zanQuat(zanMath::pi, zanVec3(0.0f, 0.0f, 1.0f));
    zan::cCommands->Execute("debugai");
    EXPECT_EQ(behind, zanAI::DebugAI());
    // Looking at nothing clears the pick.
    player.body.qRotation = zanQuat(zanMath::pi * 0.5f, zanVec3(1.0f, 0.0f, 0.0f));
    zan::cCommands->Execute("debugai");
    EXPECT_EQ(nullptr, zanAI::DebugAI());
    EXPECT_EQ(0, behind->refCount);
    // Without a body there is no ray: nothing happens.
    zanAI::SetDebugAI(far);
    player.hasBody = false;
    zan::cCommands->Execute("debugai");
    EXPECT_EQ(far, zanAI::DebugAI());
    zan::cCommands->Execute("cleardebugai");
    EXPECT_EQ(nullptr, zanAI::DebugAI());
    EXPECT_EQ(0, far->refCount);
}

} // namespace
