// The HUD's moving parts without a window: the clocks' text, the slides' phases, the help box's
// lines and lifetime, and the weapon drum turning (or, with nothing to show, staying put).
#include "game/ui/hudAnimators.h"

#include "menuFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float PI = 3.14159265358979f;

TEST(HudTimer, ShowsMinutesAndSecondsWithTheMinutesCappedAt99) {
    struct Case {
        int ticks;
        const char *shown;
    };
    // Sixty tics make a second and fractions are dropped. 9899 tics are 164 whole seconds, shown
    // as 02:44. 363599 tics are 100 minutes and 59 seconds, shown as 99:59, so past the cap the
    // seconds go round again under a fixed 99.
    static const Case cases[] = {
        {0, "00:00"},
        {59, "00:00"},
        {60, "00:01"},
        {3599, "00:59"},
        {3600, "01:00"},
        {9899, "02:44"},
        // The minutes stop at 99; the seconds still come from the remainder.
        {359999, "99:59"},
        {360000, "99:00"},
        {363599, "99:59"},
    };
    zanHudTimer timer;
    for (const Case &c : cases) {
        timer.ticks = c.ticks;
        EXPECT_STREQ(c.shown, timer.TicksToString()) << c.ticks;
    }
}

TEST(HudTimer, CountsOnlyWhileVisibleAndRunning) {
    zanHudTimer timer;
    timer.Update();
    timer.Start();
    timer.Update();
    EXPECT_EQ(0, timer.ticks) << "a hidden timer does not count";
    // Set also makes the timer visible. It was started above, so it counts from here: 10 and two
    // updates make 12.
    timer.Set(10);
    timer.Update();
    timer.Update();
    EXPECT_EQ(12, timer.ticks);
    timer.Stop();
    timer.Update();
    EXPECT_EQ(12, timer.ticks);
}

TEST(HudSlide, SlidesInEasedHoldsAndSlidesBack) {
    zanHudSlideCoords slide;
    // Moves from x -100 to x 32 in 20 tics and then holds for 120; y is the same at both ends.
    slide.Init(-100.0f, 32.0f, 32.0f, 32.0f, 20.0f, 120.0f);
    slide.Update();
    EXPECT_FALSE(slide.Active()) << "an idle slide does not move";
    slide.Invoke();
    // Ten of the 20 tics bring an ease that is symmetric about its middle to the midpoint, (-100 +
    // 32) / 2 = -34.
    for (int tic = 0; tic < 10; tic++) {
        slide.Update();
    }
    // Halfway through the slide the ease is at its middle.
    EXPECT_NEAR(-34.0f, slide.x, 0.01f);
    for (int tic = 0; tic < 10; tic++) {
        slide.Update();
    }
    EXPECT_EQ(zanHudSlideCoords::HOLDING, slide.State());
    EXPECT_NEAR(32.0f, slide.x, 0.01f);
    int tics = 0;
    // The limit turns a slide that never ends into a failed check instead of a hanging test.
    while (slide.Active() && tics < 1000) {
        slide.Update();
        tics++;
    }
    EXPECT_FALSE(slide.Active());
    EXPECT_FLOAT_EQ(-100.0f, slide.x);
    // 120 tics of hold (the first one ends the slide-in's last step) and 20 out.
    EXPECT_NEAR(140, tics, 1);
}

TEST(HudSlide, InvokeTurnsASlideOutBackAndRestartsAHold) {
    zanHudSlideCoords slide;
    slide.Init(0.0f, 0.0f, 100.0f, 0.0f, 10.0f, 10.0f);
    slide.Invoke();
    while (slide.State() != zanHudSlideCoords::SLIDING_OUT) {
        slide.Update();
    }
    // Two steps out put x strictly between the two ends, so a jump to either of them would be
    // noticed below.
    slide.Update();
    slide.Update();
    const float before = slide.x;
    // Turning back must start from the present position, so x stays the same until the next
    // update.
    slide.Invoke();
    EXPECT_EQ(zanHudSlideCoords::SLIDING_IN, slide.State());
    EXPECT_FLOAT_EQ(before, slide.x) << "no jump";
    slide.Update();
    EXPECT_GT(slide.x, before);

    while (slide.State() != zanHudSlideCoords::HOLDING) {
        slide.Update();
    }
    // Half of the ten tics of hold go by, so that the restart has something to undo.
    for (int tic = 0; tic < 5; tic++) {
        slide.Update();
    }
    slide.Invoke();
    EXPECT_FLOAT_EQ(0.0f, slide.t) << "the hold starts over";
}

class HelpBox : public zanMenuTest {
  protected:
    void SetUp() override {
        zanMenuTest::SetUp();
        // Comes after the base set-up so that this test's own translation is the one in place when
        // the box replaces its words.
        zanGame::cTranslation = &translation;
        // The box is shared, and one that restarts the game refuses new text until it is reset, so
        // a leftover one would block the tests that follow.
        zanHelpMessage::cHelpMessage.Reset();
    }
    void TearDown() override {
        zanHelpMessage::cHelpMessage.Reset();
        zanMenuTest::TearDown();
    }
    zanMenuTestTranslation translation;
};

TEST_F(HelpBox, ReplacesItsWordsKeepsEmptyLinesAndStaysSeventyFiveTicsALine) {
    EXPECT_STREQ("press KEY or <training_escape>",
                 zanHelpMessage::ReplaceVars("press $key$ or $escape$").c_str());
    zanHelpMessage &box = zanHelpMessage::cHelpMessage;
    // The text has an empty line in the middle. It is stored as a single space, so it still counts
    // as a line and adds its 75 tics: 3 x 75 = 225.
    box.Set("one\n\nthree", false);
    ASSERT_EQ(3u, box.Lines().Length());
    EXPECT_STREQ(" ", box.Lines()[1].c_str());
    EXPECT_EQ(225, box.Ticks());
    int tics = 0;
    float peak = 0.0f;
    // The box fades, so its highest alpha is tracked over the whole run rather than read at one
    // chosen tic.
    while (box.Visible() && tics < 1000) {
        box.Update();
        peak = std::max(peak, box.Alpha());
        tics++;
    }
    // The fades are part of the 225 tics and are not added to them.
    EXPECT_EQ(225, tics);
    EXPECT_FLOAT_EQ(1.0f, peak);
    EXPECT_FLOAT_EQ(0.0f, box.Alpha());
}

TEST(HudText, CutsLinesAndTheirLengthToTheScreen) {
    struct Case {
        const char *text;
        int lines;
        int chars;
        const char *cut;
    };
    // The arguments are the text, the most lines and the most characters in a line. Each line is
    // cut on its own, so a long first line does not use up the second. Two empty lines remain as a
    // single newline, because the break after the last kept line is dropped.
    static const Case cases[] = {
        {"one\ntwo\nthree", 2, 10, "one\ntwo"},
        {"abcdef\nxy", 5, 3, "abc\nxy"},
        {"abc", 1, 3, "abc"},
        {"\n\n\n", 2, 1, "\n"},
        {"", 3, 3, ""},
        {"abc", 0, 3, ""},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(c.cut, CutHudText(c.text, c.lines, c.chars).c_str()) << c.text;
    }
    // A null text is treated as an empty one.
    EXPECT_STREQ("", CutHudText(nullptr, 1, 1).c_str());
}

// A script's help text of megabytes becomes a box of what the screen holds.
TEST_F(HelpBox, AHugeTextIsCutToTheLinesAndWidthTheScreenShows) {
    std::string huge;
    // Each line is 300 characters and a newline, about 30 million characters in all, so both the
    // line count and the line length go over their limits.
    for (int i = 0; i < 100000; i++) {
        huge += std::string(300, 'x') + "\n";
    }
    zanHelpMessage &box = zanHelpMessage::cHelpMessage;
    box.Set(huge.c_str(), false);
    ASSERT_EQ(static_cast<unsigned>(MAX_HELP_LINES), box.Lines().Length());
    for (unsigned i = 0; i < box.Lines().Length(); i++) {
        EXPECT_EQ(MAX_HUD_LINE_CHARS, box.Lines()[i].Length()) << i;
    }
    // The lifetime comes from the lines that were kept. Counting all 100000 at 75 tics each would
    // leave the box up for 7.5 million tics, more than a day.
    EXPECT_EQ(zanHelpMessage::TICS_PER_LINE * MAX_HELP_LINES, box.Ticks());
}

TEST_F(HelpBox, ABoxThatRestartsTheGameCannotBeReplacedUntilReset) {
    zanHelpMessage &box = zanHelpMessage::cHelpMessage;
    // The second argument marks a box that restarts the game. The next Set is then ignored as a
    // whole, both its text and its flag.
    box.Set("the end", true);
    box.Set("something else\nand more", false);
    ASSERT_EQ(1u, box.Lines().Length());
    EXPECT_STREQ("the end", box.Lines()[0].c_str());
    box.Reset();
    box.Set("something else\nand more", false);
    EXPECT_EQ(2u, box.Lines().Length());
}

// A drum of four slots holding two weapons, settled on the first.
zanImageWheel TwoWeaponWheel() {
    zanImageWheel wheel;
    // With four slots, neighbouring indexes lie a quarter turn apart. The table entries not filled
    // in below are left out by the count of 2.
    wheel.Init(8.0f, 96.0f, 8.0f, 4, 4);
    wheel.slotTable[0] = 0;
    wheel.slotTable[1] = 2;
    wheel.count = 2;
    return wheel;
}

TEST(ImageWheel, TurnsForwardToTheNextWeaponEasedByTheSpeedDivisor) {
    zanImageWheel wheel = TwoWeaponWheel();
    // One slot is 2 x PI / 4, about 1.571 radians.
    const float step = 2.0f * PI / 4.0f;
    wheel.Cycle(true);
    wheel.targetIndex = 1;
    wheel.Update();
    // Each tic covers an eighth of what is left.
    EXPECT_NEAR(step / 8.0f, wheel.currentAngle, 1e-5f);
    // After the first tic 7/8 of the way is left, and an eighth of that is added: about 0.196 +
    // 0.172 = 0.368.
    wheel.Update();
    EXPECT_NEAR(step / 8.0f + (step * 7.0f / 8.0f) / 8.0f, wheel.currentAngle, 1e-5f);
    int tics = 2;
    // Covering an eighth of the rest never quite arrives by itself, so the wheel has to snap to
    // the slot at the end. The checks below want the exact angle and no spin left over.
    while (wheel.currentIndex != 1 && tics < 200) {
        wheel.Update();
        tics++;
    }
    EXPECT_EQ(1, wheel.currentIndex);
    EXPECT_FLOAT_EQ(step, wheel.currentAngle);
    EXPECT_FLOAT_EQ(0.0f, wheel.spinOffset);
    EXPECT_LT(tics, 100);
}

TEST(ImageWheel, TurningBackwardsGoesTheLongWayRound) {
    zanImageWheel wheel = TwoWeaponWheel();
    // Going backwards from index 0 to index 1 takes three quarter turns instead of one. The turn
    // keeps the direction asked for and does not pick the shorter way.
    wheel.Cycle(false);
    wheel.targetIndex = 1;
    wheel.Update();
    EXPECT_LT(wheel.lastStep, 0.0f);
    // Starts at 1 because the update above has already been made.
    int tics = 1;
    while (wheel.currentIndex != 1 && tics < 200) {
        wheel.Update();
        tics++;
    }
    EXPECT_EQ(1, wheel.currentIndex);
}

TEST(ImageWheel, WithNothingToShowNothingMovesAndNothingHangs) {
    zanImageWheel empty;
    empty.Init(8.0f, 96.0f, 8.0f, 4, 4);
    // The target differs from the current index, so there would be a turn to make; having no
    // weapons must stop it.
    empty.targetIndex = 1;
    empty.Update();
    empty.Display();
    EXPECT_FLOAT_EQ(0.0f, empty.currentAngle);
    EXPECT_EQ(0, empty.currentIndex);

    zanImageWheel noSlots;
    noSlots.Init(8.0f, 96.0f, 8.0f, 0, 0);
    // Here the wheel does have weapons but no slots, so the angle of one slot would be a division
    // by zero. Both the update and the drawing must get through that.
    noSlots.count = 2;
    noSlots.targetIndex = 1;
    noSlots.Update();
    noSlots.Display();
    EXPECT_FLOAT_EQ(0.0f, noSlots.currentAngle);
}

} // namespace
