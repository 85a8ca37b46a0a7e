/*
 * Checks how key, mouse and stick input becomes a player command, one game tic at a time. Tests
 * feed input through bound keys, mouse motion and axis events, build a tic, and compare the
 * buttons, held times, turns and moves with values worked out by hand. Key bindings, cvars and the
 * mouse history are shared by the whole program, so the fixture puts them back to a known state
 * around its tests, while held times and stick rates belong to a builder. A tic spends the motion
 * and axes it was given, so input has to be sent again before each tic that should see it. The
 * last test drives the same path through the game's own input and tick calls, in and out of a
 * menu.
 */
#include "core/input.h"
#include "core/inputAction.h"
#include "game/base/gameInterface.h"
#include "game/base/menu.h"
#include "game/player/playerLocal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The actions the game registers at its initialisation, by id.
const char *const gameActions[] = {"attack",      "jump",      "forward",   "backward",  "strafeleft",
                                   "straferight", "+weapnext", "+weapprev", "mapzoomin", "mapzoomout"};
// This is an index into gameActions and heldTime as well as an action id, and its key is 'a' + 2,
// that is "c".
constexpr int actionForward = 2;
// Keys "a" to "j" are bound to actions 0 to 9.
constexpr int firstKey = 'a';

// Mouse counts are turned into radians with this scale and the sensitivity.
constexpr float turnScale = 1.0f / 2048.0f;

// These are static objects that outlive a test, so SetUp and TearDown both walk this list to
// restore the defaults. A cvar that a test sets but that is absent here would leak its value into
// later tests.
zanCvar *const commandCvars[] = {
    &zanPlayerCmdBuilderLocal::cvarMSensitivityX,
    &zanPlayerCmdBuilderLocal::cvarMSensitivityY,
    &zanPlayerCmdBuilderLocal::cvarInvertLook,
    &zanPlayerCmdBuilderLocal::cvarJoyInvertLook,
    &zanPlayerCmdBuilderLocal::cvarMSmooth,
    &zanPlayerCmdBuilderLocal::cvarJoyStickLookSensitivityX,
    &zanPlayerCmdBuilderLocal::cvarJoyStickLookSensitivityY,
    &zanPlayerCmdBuilderLocal::cvarJoyStickMoveSensitivity,
    &zanPlayerCmdBuilderLocal::cvarJoyStickThreshold,
};

// Owns a builder of its own and talks to the global action table directly, so most input cases run
// without the game object.
class PlayerCmd : public ::testing::Test {
  protected:
    // The action table is global and may already be filled by the game, so actions are added only
    // when it is empty. The id passed is the array index, which ties name, button index and bound
    // key together. gameActions must hold a name for each index below NUM_BUTTONS, because the
    // loops here and in SetUp read it up to that count.
    static void SetUpTestSuite() {
        if (zan::cActions->GetNumActions() == 0) {
            for (int i = 0; i < zanPlayerCmd::NUM_BUTTONS; i++) {
                zan::cActions->AddAction(static_cast<uint8_t>(i), gameActions[i]);
            }
        }
    }
    // Clears what an earlier test or the program left behind: bindings first, then pressed states,
    // then cvars. The still tics come last, so they are built with the default smoothing and with
    // no key down.
    void SetUp() override {
        zan::cActions->ClearAllBinds();
        zan::cActions->ZeroActions();
        for (int i = 0; i < zanPlayerCmd::NUM_BUTTONS; i++) {
            zan::cActions->BindCommand(firstKey + i, gameActions[i]);
        }
        for (zanCvar *cvar : commandCvars) {
            cvar->Set(cvar->GetDefault());
        }
        // The mouse history is the program's: four still tics empty it.
        for (int i = 0; i < 4; i++) {
            Tic();
        }
    }
    // Leaves no test bindings, pressed keys or cvar values to the suites that run afterwards. The
    // mouse history is not emptied here; the next SetUp does that.
    void TearDown() override {
        zan::cActions->ClearAllBinds();
        zan::cActions->ZeroActions();
        for (zanCvar *cvar : commandCvars) {
            cvar->Set(cvar->GetDefault());
        }
    }

    // Goes straight to the bindings instead of through the game's ProcessInput. The second
    // argument is true for a release, hence the negation, and it has to agree with the event type
    // beside it.
    static void Key(int action, bool down) {
        zan::cActions->ExecuteCommand(firstKey + action, !down, down ? IE_KEYDOWN : IE_KEYUP, 0);
    }
    // One game tic as the game builds it outside menus.
    zanPlayerCmd Tic() { return cmd.BuildCommands(); }
    // The order follows the event's fields, with look Y before look X. The values wait in the
    // builder until the next build, and a second call before that build replaces them.
    void Axes(int lookY, int lookX, int move, int strafe) {
        const inputEvent_t event = {IE_PADAXES, lookY, lookX, move, strafe, 0};
        cmd.SetJoy(&event);
    }

    // GoogleTest constructs a new fixture for each test, so held times and stick rates cannot
    // carry over between tests through this builder.
    zanPlayerCmdBuilderLocal cmd;
};

} // namespace

// Compares the whole button mask, so an action that also set a second bit would fail. Each key is
// let go and a tic built before the next press, which keeps the rows independent.
TEST_F(PlayerCmd, EachActionSetsItsOwnButtonBit) {
    struct Case {
        int action;
        uint16_t bit;
    };
    const Case cases[] = {
        {0, BC_ATTACK},      {1, BC_JUMP},        {2, BC_FORWARD},    {3, BC_BACKWARD},  {4, BC_STRAFELEFT},
        {5, BC_STRAFERIGHT}, {6, BC_WEAPONRIGHT}, {7, BC_WEAPONLEFT}, {8, BC_MAPZOOMIN}, {9, BC_MAPZOOMOUT},
    };
    for (const Case &c : cases) {
        Key(c.action, true);
        EXPECT_EQ(c.bit, Tic().buttons) << gameActions[c.action];
        Key(c.action, false);
        EXPECT_EQ(0, Tic().buttons) << gameActions[c.action];
    }
}

TEST_F(PlayerCmd, HeldTimeCountsTheTicsOfAHeldKey) {
    struct Case {
        bool forwardDown;
        bool jumpDown;
        uint16_t buttons;
        int forwardHeld;
        int jumpHeld;
    };
    // "jump" joins on the second tic and is let go one tic before "forward".
    const Case cases[] = {
        {true, false, BC_FORWARD, 1, 0},
        {true, true, BC_FORWARD | BC_JUMP, 2, 1},
        {true, true, BC_FORWARD | BC_JUMP, 3, 2},
        {true, false, BC_FORWARD, 4, 0},
        {false, false, 0, 0, 0},
        {false, false, 0, 0, 0},
        {true, false, BC_FORWARD, 1, 0},
    };
    int row = 0;
    for (const Case &c : cases) {
        // Key is called on every row, even when the state has not changed. A repeated key down
        // must not restart the counter: "forward" reads 1, 2, 3, 4 over four such tics, then 0 on
        // the tic that sees it up, and 1 again on a new press.
        Key(actionForward, c.forwardDown);
        Key(1, c.jumpDown);
        const zanPlayerCmd tic = Tic();
        EXPECT_EQ(c.buttons, tic.buttons) << "tic " << row;
        EXPECT_EQ(c.forwardHeld, tic.heldTime[actionForward]) << "tic " << row;
        EXPECT_EQ(c.forwardHeld, tic.ButtonHeldTime(actionForward)) << "tic " << row;
        EXPECT_EQ(c.jumpHeld, tic.ButtonHeldTime(1)) << "tic " << row;
        row++;
    }
}

// An ordinary held key would give 1 and then 2 here. The pulse gives 1 and then 0 although no
// release is sent, so holding the key switches weapon once and not on every tic.
TEST_F(PlayerCmd, APulseActionCountsOneTicPerPress) {
    const int weapNext = 6;
    Key(weapNext, true);
    const zanPlayerCmd pressed = Tic();
    EXPECT_EQ(BC_WEAPONRIGHT, pressed.buttons);
    EXPECT_EQ(1, pressed.ButtonHeldTime(weapNext));
    // Still down, but the pulse was read.
    const zanPlayerCmd after = Tic();
    EXPECT_EQ(0, after.buttons);
    EXPECT_EQ(0, after.ButtonHeldTime(weapNext));
}

TEST_F(PlayerCmd, EachTicsCommandIsFreshButHeldTimesAndStickRatesCarryOver) {
    Key(actionForward, true);
    Axes(1000, 2000, 3000, -4000);
    cmd.MouseMotion(7, -7);
    const zanPlayerCmd built = cmd.BuildCommands();
    const float rateX = cmd.joyTurnRateX;
    const float rateY = cmd.joyTurnRateY;
    // These three guards make sure the first build really turned and moved something; without them
    // the zero checks that follow could pass on a builder that ignored its input.
    ASSERT_GT(rateX, 0.0f);
    ASSERT_NE(0.0f, built.turnYaw);
    ASSERT_NE(0.0f, built.joyForward);
    // The build spent the tic's motion and axes.
    EXPECT_EQ(0, cmd.mouseX);
    EXPECT_EQ(0, cmd.mouseY);
    EXPECT_EQ(0, cmd.joyLookX);
    EXPECT_EQ(0, cmd.joyLookY);
    EXPECT_EQ(0, cmd.joyMoveForward);
    EXPECT_EQ(0, cmd.joyMoveStrafe);

    // Both kinds of tic start from nothing pressed, turned or pushed (the mouse history still
    // eases the last sample out of a built one); the held counter and the rates stay.
    Key(actionForward, false);
    // Copies are taken because the builder hands out its own command object, which a later build
    // overwrites. The key is already up, yet the idle tic reports a held time of 1 since it leaves
    // the counter alone; the normal build after it reads the key and drops the count to 0.
    const zanPlayerCmd idle = cmd.BuildIdleCommands();
    const zanPlayerCmd next = cmd.BuildCommands();
    for (const zanPlayerCmd &tic : {idle, next}) {
        EXPECT_EQ(0, tic.buttons);
        EXPECT_EQ(0.0f, tic.joyForward);
        EXPECT_EQ(0.0f, tic.joyStrafe);
    }
    EXPECT_EQ(0.0f, idle.turnYaw);
    EXPECT_EQ(0.0f, idle.turnPitch);
    EXPECT_EQ(1, idle.ButtonHeldTime(actionForward));
    EXPECT_EQ(0, next.ButtonHeldTime(actionForward));
    EXPECT_EQ(rateX, cmd.joyTurnRateX);
    EXPECT_EQ(rateY, cmd.joyTurnRateY);
    // Callers that keep using Command() therefore see the idle tic without being handed a new
    // object.
    EXPECT_EQ(&cmd.Command(), &cmd.BuildIdleCommands());
}

TEST_F(PlayerCmd, OneMouseSampleEasesOutOverTheSmoothingTics) {
    struct Case {
        const char *smooth;
        std::vector<float> shares; // of the sample's own turn, tic by tic
    };
    // With smoothing n the first tic sees the sample at 2/n of its turn, and the n - 1 tics after
    // it at 1/n each. For n = 4 that is 2/4 and then 1/4 three times; for n = 1 it is 2/1 and then
    // nothing. Each row runs on until its share is zero, so its sample does not reach into the
    // next row.
    const Case cases[] = {
        {"4", {0.5f, 0.25f, 0.25f, 0.25f, 0.0f, 0.0f}},
        {"3", {2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f, 0.0f}},
        {"2", {1.0f, 0.5f, 0.0f}},
        {"1", {2.0f, 0.0f}},
    };
    const int mouseX = 300;
    const int mouseY = -120;
    // The two sensitivities are made different (X keeps its default of 5) so that a mix-up of the
    // axes shows. A count of 300 gives a yaw of 300 * 5 / 2048, about 0.73 rad, before the share
    // is applied.
    zanPlayerCmdBuilderLocal::cvarMSensitivityY.Set("2");
    for (const Case &c : cases) {
        zanPlayerCmdBuilderLocal::cvarMSmooth.Set(c.smooth);
        cmd.MouseMotion(mouseX, mouseY);
        const float yaw = static_cast<float>(mouseX) * 5.0f * turnScale;
        const float pitch = static_cast<float>(mouseY) * 2.0f * turnScale;
        for (unsigned i = 0; i < c.shares.size(); i++) {
            const zanPlayerCmd seen = Tic();
            EXPECT_FLOAT_EQ(yaw * c.shares[i], seen.turnYaw) << "smoothing " << c.smooth << ", tic " << i;
            EXPECT_FLOAT_EQ(pitch * c.shares[i], seen.turnPitch) << "smoothing " << c.smooth << ", tic " << i;
        }
    }
}

// Uses the program's builder in place of the fixture's, since the reset concerns the player that
// owns it. The sample is worth 400 * 5 / 2048, about 0.98 rad: half is seen before the reset and a
// quarter after it. Had the reset emptied the history, the second turn would be 0. SetUp's still
// tics on the fixture's builder are enough to start clean because both share one history.
TEST_F(PlayerCmd, TheMouseHistoryOutlivesThePlayersReset) {
    zanPlayerCmdBuilderLocal &builder = zanGamePlayer::CmdBuilder();
    builder.MouseMotion(400, 0);
    EXPECT_FLOAT_EQ(400.0f * 5.0f * turnScale * 0.5f, builder.BuildCommands().turnYaw);
    zanGamePlayer::Local().Reset();
    EXPECT_FLOAT_EQ(400.0f * 5.0f * turnScale * 0.25f, builder.BuildCommands().turnYaw);
}

// Only pitch changes sign; yaw keeps its direction. Smoothing 1 puts the whole effect on one tic
// at twice the sample's turn, here 2 * 100 * 5 / 2048, about 0.49 rad.
TEST_F(PlayerCmd, InvertedMouseLookTurnsPitchTheOtherWay) {
    zanPlayerCmdBuilderLocal::cvarInvertLook.Set("1");
    zanPlayerCmdBuilderLocal::cvarMSmooth.Set("1");
    cmd.MouseMotion(100, 100);
    const zanPlayerCmd seen = Tic();
    EXPECT_FLOAT_EQ(2.0f * 100.0f * 5.0f * turnScale, seen.turnYaw);
    EXPECT_FLOAT_EQ(-2.0f * 100.0f * 5.0f * turnScale, seen.turnPitch);
}

TEST_F(PlayerCmd, MouseSmoothingIsForcedIntoRangeAndWrittenOnlyWhenOutside) {
    struct Case {
        const char *set;
        int reads;
        const char *text; // the value afterwards: an untouched text keeps its spelling
        float share;      // of a sample's own turn on its tic
    };
    // "9" is pulled down to 4, and "0" and "-3" up to 1, with the text rewritten to match. "3.0"
    // and " 4" already read as numbers in range, so their spelling must survive; writing the value
    // back each time would turn them into "3" and "4". The share is 2/n for the number finally
    // used, which shows that the forced value also governs the turn of that same tic.
    const Case cases[] = {
        {"9", 4, "4", 0.5f},   {"0", 1, "1", 2.0f}, {"-3", 1, "1", 2.0f}, {"3.0", 3, "3.0", 2.0f / 3.0f},
        {" 4", 4, " 4", 0.5f},
    };
    for (const Case &c : cases) {
        zanPlayerCmdBuilderLocal::cvarMSmooth.Set(c.set);
        cmd.MouseMotion(64, 0);
        const zanPlayerCmd seen = Tic();
        EXPECT_EQ(c.reads, zanPlayerCmdBuilderLocal::cvarMSmooth.GetInt()) << c.set;
        EXPECT_EQ(std::string(c.text), zanPlayerCmdBuilderLocal::cvarMSmooth.GetValue()) << c.set;
        EXPECT_FLOAT_EQ(64.0f * 5.0f * turnScale * c.share, seen.turnYaw) << c.set;
        // Four still tics, so the next row starts from an empty history.
        for (int i = 0; i < 4; i++) {
            Tic();
        }
    }
}

// The yaw is axis * rate * turnScale, and the rate grows by one step of 1 / threshold per axis
// event. The first full push gives 32767 / 4000 / 2048, about 0.004 rad. Changing direction does
// not restart the ramp: -16000 on the third event turns by -12 / 2048. Three steps are 0.00075,
// well below the cap of 0.5 / 128, so the cap plays no part here.
TEST_F(PlayerCmd, AStickTurnsOnlyOnTicsWithAxisEventsAndKeepsItsRateBetween) {
    const float step = 1.0f / 4000.0f;
    struct Case {
        bool event;
        int lookX;
        float rate; // after the tic
        float yaw;
    };
    const Case cases[] = {
        {true, 32767, step, 32767.0f * step * turnScale},
        {false, 0, step, 0.0f},
        {true, 32767, 2 * step, 32767.0f * 2 * step * turnScale},
        {true, -16000, 3 * step, -16000.0f * 3 * step * turnScale},
        {false, 0, 3 * step, 0.0f},
        {false, 0, 3 * step, 0.0f},
        // A centred look stick (with the move stick still pushed) drops the rate at once.
        {true, 0, 0.0f, 0.0f},
        {true, 32767, step, 32767.0f * step * turnScale},
    };
    int row = 0;
    for (const Case &c : cases) {
        if (c.event) {
            Axes(0, c.lookX, 20000, 0);
        }
        const zanPlayerCmd seen = Tic();
        EXPECT_FLOAT_EQ(c.yaw, seen.turnYaw) << "tic " << row;
        EXPECT_FLOAT_EQ(c.rate, cmd.joyTurnRateX) << "tic " << row;
        // Look Y stays centred throughout, so this shows that each axis ramps by itself.
        EXPECT_EQ(0.0f, cmd.joyTurnRateY) << "tic " << row;
        row++;
    }
}

TEST_F(PlayerCmd, TheStickTurnRatesRampToTheirCaps) {
    struct Case {
        const char *threshold;
        const char *sensitivityX;
        const char *sensitivityY;
        int eventsToCap; // events before both rates sit at their caps
    };
    // The number of events is the cap divided by the step, rounded up. In the first row 0.0039 /
    // 0.00025 is 15.6, so 16 for yaw, while pitch with half the cap is there after 8. The second
    // row needs 3.9 and the third 7.8. The last two rows take the ends of the threshold and
    // sensitivity ranges.
    const Case cases[] = {
        {"4000", "0.5", "0.25", 16}, // the defaults: the yaw rate caps at 0.5/128 after 16 events
        {"500", "1", "1", 4},
        {"10000", "0.1", "0.1", 8},
    };
    for (const Case &c : cases) {
        zanPlayerCmdBuilderLocal::cvarJoyStickThreshold.Set(c.threshold);
        zanPlayerCmdBuilderLocal::cvarJoyStickLookSensitivityX.Set(c.sensitivityX);
        zanPlayerCmdBuilderLocal::cvarJoyStickLookSensitivityY.Set(c.sensitivityY);
        // Read back from the cvars instead of written as literals, because the exact comparisons
        // below need the limits to come from the same floats the cvars hold.
        const float limitX = zanPlayerCmdBuilderLocal::cvarJoyStickLookSensitivityX.GetFloat() / 128.0f;
        const float limitY = zanPlayerCmdBuilderLocal::cvarJoyStickLookSensitivityY.GetFloat() / 128.0f;
        const float step = 1.0f / zanPlayerCmdBuilderLocal::cvarJoyStickThreshold.GetFloat();
        // The previous row left its rates behind, and a rate survives until the stick is centred,
        // so the ramp has to be started from zero by hand.
        cmd.joyTurnRateX = 0.0f;
        cmd.joyTurnRateY = 0.0f;
        // The three extra events show that a rate stays at its cap once there. Look Y is pushed
        // the negative way to check that the rate itself remains positive.
        for (int i = 1; i <= c.eventsToCap + 3; i++) {
            cmd.SetJoyTurnThreshold(32767, -32767);
            EXPECT_LE(cmd.joyTurnRateX, limitX) << c.threshold << ", event " << i;
            EXPECT_LE(cmd.joyTurnRateY, limitY) << c.threshold << ", event " << i;
            if (i == 1) {
                EXPECT_FLOAT_EQ(std::min(step, limitX), cmd.joyTurnRateX) << c.threshold;
            }
        }
        // Exact equality holds because the last step is cut to the limit: with the defaults 15
        // steps make 0.00375, and a full sixteenth would overshoot to 0.004.
        EXPECT_EQ(limitX, cmd.joyTurnRateX) << c.threshold;
        EXPECT_EQ(limitY, cmd.joyTurnRateY) << c.threshold;
        // With the stick at full deflection and the default cap, about 1/16 rad a tic.
        Axes(0, 32767, 0, 0);
        EXPECT_FLOAT_EQ(32767.0f * limitX * turnScale, Tic().turnYaw) << c.threshold;
    }
}

TEST_F(PlayerCmd, InvertedStickLookTurnsPitchTheOtherWay) {
    struct Case {
        const char *invert;
        float sign;
    };
    const Case cases[] = {{"0", 1.0f}, {"1", -1.0f}};
    for (const Case &c : cases) {
        zanPlayerCmdBuilderLocal::cvarJoyInvertLook.Set(c.invert);
        // The first row leaves the rate one step up, and both rows expect exactly one step, so it
        // is cleared first. The turn is 10000 / 4000 / 2048, about 0.0012 rad; inversion flips the
        // turn and leaves the rate positive.
        cmd.joyTurnRateY = 0.0f;
        Axes(10000, 0, 0, 0);
        const float rate = 1.0f / 4000.0f;
        EXPECT_FLOAT_EQ(c.sign * 10000.0f * rate * turnScale, Tic().turnPitch) << c.invert;
        EXPECT_FLOAT_EQ(rate, cmd.joyTurnRateY) << c.invert;
    }
}

TEST_F(PlayerCmd, TheMoveStickSaturatesAtItsSensitivity) {
    struct Case {
        const char *sensitivity;
        int axis;
        float amount;
    };
    // The amount is axis * sensitivity / 32767, held within -1 to 1. The lowest axis value,
    // -32768, would land just beyond -1 without that limit. At sensitivity 5, 6554 gives 32770 /
    // 32767 and saturates, while 6553 gives 32765 / 32767 and stays just under. At 0.5 a full push
    // reaches only 0.5.
    const Case cases[] = {
        {"1", 32767, 1.0f},
        {"1", -32767, -1.0f},
        {"1", -32768, -1.0f},
        {"1", 32766, 32766.0f / 32767.0f},
        {"1", 16384, 16384.0f / 32767.0f},
        {"5", 6554, 1.0f}, // a fifth of the travel
        {"5", -6554, -1.0f},
        {"5", 6553, 6553.0f * 5.0f / 32767.0f},
        {"5", 32767, 1.0f},
        {"0.5", 32767, 0.5f},
    };
    for (const Case &c : cases) {
        zanPlayerCmdBuilderLocal::cvarJoyStickMoveSensitivity.Set(c.sensitivity);
        Axes(0, 0, c.axis, 0);
        EXPECT_FLOAT_EQ(c.amount, Tic().joyForward) << c.sensitivity << " " << c.axis;
        Axes(0, 0, 0, c.axis);
        const zanPlayerCmd strafe = Tic();
        EXPECT_FLOAT_EQ(c.amount, strafe.joyStrafe) << c.sensitivity << " " << c.axis;
        // The forward push of the tic before must not linger once an event reports that axis as
        // centred.
        EXPECT_EQ(0.0f, strafe.joyForward) << c.sensitivity << " " << c.axis;
    }
}

// Four different values with mixed signs expose a swapped field. No tic is built between the two
// events, since a build would clear the values; the second event replaces the first and does not
// add to it, so look Y is 1 and not -99.
TEST_F(PlayerCmd, AnAxisEventSetsTheFourStickValuesInItsOrder) {
    Axes(-100, 200, -300, 400);
    EXPECT_EQ(-100, cmd.joyLookY);
    EXPECT_EQ(200, cmd.joyLookX);
    EXPECT_EQ(-300, cmd.joyMoveForward);
    EXPECT_EQ(400, cmd.joyMoveStrafe);
    // A later event of the same tic wins.
    Axes(1, 2, 3, 4);
    EXPECT_EQ(1, cmd.joyLookY);
    EXPECT_EQ(2, cmd.joyLookX);
    EXPECT_EQ(3, cmd.joyMoveForward);
    EXPECT_EQ(4, cmd.joyMoveStrafe);
}

// Needs no fixture, because it reads a cvar's default and not its current value, which another
// test may have changed.
TEST(PlayerCmdCvars, NamesDefaultsRangesAndSaving) {
    struct Case {
        zanCvar *cvar;
        const char *name;
        uint32_t type;
        const char *value;
        float min;
        float max;
        const char *description;
    };
    const Case cases[] = {
        {&zanPlayerCmdBuilderLocal::cvarMSensitivityX, "cl_msensitivityx", CVF_FLOAT, "5", 1.0f, 10.0f,
         "Mouse-X sensitivity"},
        {&zanPlayerCmdBuilderLocal::cvarMSensitivityY, "cl_msensitivityy", CVF_FLOAT, "5", 1.0f, 10.0f,
         "Mouse-Y sensitivity"},
        {&zanPlayerCmdBuilderLocal::cvarInvertLook, "cl_mlookinvert", CVF_BOOL, "0", 0.0f, 1.0f,
         "Invert mouse-look"},
        {&zanPlayerCmdBuilderLocal::cvarJoyInvertLook, "cvarJoyInvertLook", CVF_BOOL, "0", 0.0f, 1.0f,
         "Invert joystick look"},
        {&zanPlayerCmdBuilderLocal::cvarMSmooth, "cl_mousesmooth", CVF_INT, "4", 1.0f, 4.0f,
         "Set smooth mouse threshold"},
        {&zanPlayerCmdBuilderLocal::cvarJoyStickLookSensitivityX, "cl_joylooksensitivity_x", CVF_FLOAT, "0.5",
         0.1f, 1.0f, "Joystick Look sensitivity (x-axis)"},
        {&zanPlayerCmdBuilderLocal::cvarJoyStickLookSensitivityY, "cl_joylooksensitivity_y", CVF_FLOAT,
         "0.25", 0.1f, 1.0f, "Joystick Look sensitivity (y-axis)"},
        {&zanPlayerCmdBuilderLocal::cvarJoyStickMoveSensitivity, "cl_joymovesensitivity", CVF_FLOAT, "1",
         0.1f, 5.0f, "Joystick Move sensitivity"},
        {&zanPlayerCmdBuilderLocal::cvarJoyStickThreshold, "cl_joystickthreshold", CVF_FLOAT, "4000", 500.0f,
         10000.0f, " "},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(c.name, c.cvar->GetName());
        // The flags are compared as a whole: the type plus CVF_CONFIG and nothing else.
        EXPECT_EQ(c.type | CVF_CONFIG, c.cvar->GetFlags()) << c.name;
        EXPECT_STREQ(c.value, c.cvar->GetDefault()) << c.name;
        EXPECT_EQ(c.min, c.cvar->GetMin()) << c.name;
        EXPECT_EQ(c.max, c.cvar->GetMax()) << c.name;
        EXPECT_STREQ(c.description, c.cvar->GetDescription()) << c.name;
        // The console and config.cfg reach this object, and no second one of the name.
        EXPECT_EQ(c.cvar, zan::cCvars->Get(c.name)) << c.name;
    }
}

TEST_F(PlayerCmd, TheGameBuildsThePlayersCommandEachTicOutsideMenus) {
    // The program's game and its one builder, wired as the program wires them.
    zanGameInterface *game = zanGame::cLocal;
    ASSERT_NE(nullptr, game);
    zanPlayerCmdBuilderLocal &builder = zanGamePlayer::CmdBuilder();
    // Events enter through the game but are checked on this builder, so both routes must lead to
    // the same object or the checks below would watch the wrong one.
    ASSERT_EQ(&builder, zanGame::cPlayerCmdBuilder);
    const inputEvent_t down = {IE_KEYDOWN, firstKey + actionForward, 0, 0, 0, -1};
    const inputEvent_t motion = {IE_MOUSEMOTION, 5, -6, 0, 0, -1};
    const inputEvent_t axes = {IE_PADAXES, 100, 200, 300, 400, 0};
    // The key goes down once, before the loop, and is not sent again; the counts 1 and 2 of the
    // first two tics come from the state the bindings keep.
    game->ProcessInput(&down);
    struct Case {
        bool menu;
        int heldAfter;
        uint16_t buttons;
    };
    // In a menu the held counter keeps its value and nothing is pressed; the motion and the axes
    // still reach the builder, and the tic spends them either way, so none of a menu's mouse
    // motion turns the first tic back in play.
    const Case cases[] = {{false, 1, BC_FORWARD}, {false, 2, BC_FORWARD}, {true, 2, 0}, {true, 2, 0}};
    int row = 0;
    for (const Case &c : cases) {
        if (c.menu) {
            game->SetMenu(MENU_OPTIONS);
        }
        // Sent anew on each row, after the menu has opened, because the tic before has already
        // spent the last motion and axes.
        game->ProcessInput(&motion);
        game->ProcessInput(&axes);
        EXPECT_EQ(5, builder.mouseX) << "tic " << row;
        EXPECT_EQ(-6, builder.mouseY) << "tic " << row;
        EXPECT_EQ(200, builder.joyLookX) << "tic " << row;
        EXPECT_EQ(400, builder.joyMoveStrafe) << "tic " << row;
        game->Tick();
        EXPECT_EQ(c.heldAfter, builder.Command().ButtonHeldTime(actionForward)) << "tic " << row;
        EXPECT_EQ(c.buttons, builder.Command().buttons) << "tic " << row;
        // Mouse X and look X are both positive, so in play their turns cannot cancel out and the
        // yaw is non-zero; in a menu it has to be exactly zero.
        EXPECT_EQ(c.menu, builder.Command().turnYaw == 0.0f) << "tic " << row;
        EXPECT_EQ(0, builder.mouseX) << "tic " << row;
        EXPECT_EQ(0, builder.joyLookX) << "tic " << row;
        row++;
    }
    game->ClearMenu(true);
    // The menu took the key's state; the first tic back in play sees it up.
    game->Tick();
    // The count drops from 2 to 0 and does not go on to 3, although no key up was ever sent.
    EXPECT_EQ(0, builder.Command().ButtonHeldTime(actionForward));
    EXPECT_EQ(0, builder.Command().buttons);
}
