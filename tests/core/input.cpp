/*
 * Exercises the event ring of zanInput and its stick cvars. The ring tests post events made by
 * Key(), read them back through Drain(), and compare order, count and the text PrintCapture
 * caught. One slot of the ring stays unused, so 64 slots hold 63 unread events; a post to a full
 * ring returns false and leaves the unread events alone. The overflow warning depends on the
 * developer cvar, which the fixture switches on around each test.
 */
#include "core/input.h"

#include "core/cvar.h"
#include "math/color.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

inputEvent_t Key(int code) {
    return {IE_KEYDOWN, code, 0, 0, 0, -1};
}

// Reads until NextEvent() returns null, so the ring is empty afterwards. Just data1 is kept, which
// is where Key() puts its code.
std::vector<int> Drain(zanInput &input) {
    std::vector<int> codes;
    for (const inputEvent_t *event = input.NextEvent(); event != nullptr; event = input.NextEvent()) {
        codes.push_back(event->data1);
    }
    return codes;
}

// The base ring: 64 inline slots.
class InputRing : public ::testing::Test {
  protected:
    // The cvar is global, so TearDown() sets it to 0 for the tests that follow in the same
    // process.
    void SetUp() override { zan::cvarDeveloper.Set("1"); }
    void TearDown() override { zan::cvarDeveloper.Set("0"); }
    zanInput input;
};

} // namespace

TEST_F(InputRing, StartsEmptyAndReadsInOrder) {
    EXPECT_EQ(zanInput::inlineRingSize, input.GetRingSize());
    EXPECT_FALSE(input.HasEvents());
    EXPECT_EQ(nullptr, input.NextEvent());

    // Around the end of the storage and back to the start.
    for (int round = 0; round < 3; round++) {
        std::vector<int> posted;
        // Forty events fit under the limit of 63, but the second round starts 40 posts in and
        // passes the end of the 64 slots after 24 of them.
        for (int i = 0; i < 40; i++) {
            ASSERT_TRUE(input.PostEvent(Key(round * 100 + i)));
            posted.push_back(round * 100 + i);
        }
        EXPECT_TRUE(input.HasEvents());
        EXPECT_EQ(posted, Drain(input)) << round;
        EXPECT_EQ(input.GetReadIndex(), input.GetWriteIndex());
    }

    const inputEvent_t pad = {IE_PADAXES, 1, -2, 3, -4, 2};
    input.PostEvent(pad);
    const inputEvent_t *read = input.NextEvent();
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(IE_PADAXES, read->type);
    EXPECT_EQ(-4, read->data4);
    EXPECT_EQ(2, read->controller);
}

TEST_F(InputRing, FullRingKeepsUnreadEventsAndDropsTheNewest) {
    PrintCapture printed;
    const unsigned usable = zanInput::inlineRingSize - 1;
    std::vector<int> kept;
    for (unsigned i = 0; i < usable; i++) {
        ASSERT_TRUE(input.PostEvent(Key(static_cast<int>(i))));
        kept.push_back(static_cast<int>(i));
    }
    EXPECT_EQ("", printed.Text());
    for (int i = 0; i < 10; i++) {
        EXPECT_FALSE(input.PostEvent(Key(1000 + i)));
    }
    // One warning for the whole flood.
    ASSERT_EQ(1u, printed.Texts().size()) << printed.Text();
    EXPECT_TRUE(printed.Has(zanColor::yellow,
                            "zanInput::PostEvent: event ring full (63 events), dropping new events\n"))
        << printed.Text();

    EXPECT_EQ(kept, Drain(input));

    // Room again: events are taken, and the next overflow warns again.
    printed.Clear();
    ASSERT_TRUE(input.PostEvent(Key(7)));
    EXPECT_EQ(std::vector<int>{7}, Drain(input));
    // The bound is inclusive: 63 posts fill the ring and the 64th overflows once.
    for (unsigned i = 0; i <= usable; i++) {
        input.PostEvent(Key(1));
    }
    EXPECT_EQ(1u, printed.Texts().size());
}

TEST_F(InputRing, OverflowIsQuietWithoutDeveloper) {
    zan::cvarDeveloper.Set("0");
    PrintCapture printed;
    // 64 + 5 = 69 posts, of which 63 are kept and 6 dropped in silence.
    for (unsigned i = 0; i < zanInput::inlineRingSize + 5; i++) {
        input.PostEvent(Key(1));
    }
    EXPECT_EQ("", printed.Text());
    EXPECT_EQ(zanInput::inlineRingSize - 1, Drain(input).size());
}

TEST_F(InputRing, ClearEventsDropsUnreadEvents) {
    input.PostEvent(Key(1));
    input.PostEvent(Key(2));
    input.ClearEvents();
    EXPECT_FALSE(input.HasEvents());
    EXPECT_EQ(nullptr, input.NextEvent());
}

TEST(Input, StickSettingsAreSavedWithTheirDefaults) {
    struct Case {
        const zanCvar &cvar;
        const char *name;
        const char *value;
    };
    const Case cases[] = {
        {zanInput::cvarJoystick_XAxis, "in_joystick_xaxis", "2"},
        {zanInput::cvarJoystick_XInvert, "in_joystick_xinvert", "0"},
        {zanInput::cvarJoystick_YAxis, "in_joystick_yaxis", "1"},
        {zanInput::cvarJoystick_YInvert, "in_joystick_yinvert", "1"},
        {zanInput::cvarJoystick_StrafeAxis, "in_joystick_strafeaxis", "0"},
        {zanInput::cvarJoystick_StrafeInvert, "in_joystick_strafeinvert", "0"},
        {zanInput::cvarJoystick_LookAxis, "in_joystick_lookaxis", "3"},
        {zanInput::cvarJoystick_LookInvert, "in_joystick_lookinvert", "0"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(c.name, c.cvar.GetName());
        EXPECT_STREQ(c.value, c.cvar.GetDefault()) << c.name;
        // Compared for equality, so an additional flag on one of these cvars fails just as a
        // missing one does.
        EXPECT_EQ(static_cast<uint32_t>(CVF_INT | CVF_CONFIG), c.cvar.GetFlags()) << c.name;
        EXPECT_EQ(&c.cvar, zan::cCvars->Get(c.name));
    }
}
