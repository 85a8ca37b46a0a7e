// The widgets bound to console variables: what each menu action bit does to the value, the clamps
// and the wraps, the sounds, the callbacks and the hit tests.
#include "core/cvar.h"
#include "menuFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

zanCvar cvarTestSlide("menutest_slide", CVF_FLOAT, "0.5", 0.0f, 1.0f, "menu test");
zanCvar cvarTestToggle("menutest_toggle", CVF_BOOL, "0", "menu test");
zanCvar cvarTestCycle("menutest_cycle", CVF_STRING, "b", "menu test");

class Widgets : public zanMenuTest {
  protected:
    void SetUp() override {
        zanMenuTest::SetUp();
        menu.alpha = 1.0f;
    }
    // One tic of the item alone, with the bits given.
    void Tick(zanMenuObject *item, int bits) {
        Bits() = bits;
        item->Tick();
        Bits() = 0;
    }

    zanMenuWithItems menu;
};

TEST_F(Widgets, ASlideBarStepsWithinTheRangeOfItsCvar) {
    auto *bar = menu.Add<zanMenuObjectSlidebar>("zanMenuObjectSlidebar");
    EXPECT_EQ(0.0f, bar->x2);
    EXPECT_EQ(0.0f, bar->y2);
    bar->cvar = &cvarTestSlide;
    bar->selected = true;
    struct Case {
        const char *from;
        int bits;
        const char *to;
    };
    const Case cases[] = {
        {"0.5", MA_RIGHT, "0.600000"},
        {"0.5", MA_LEFT, "0.400000"},
        {"0.05", MA_LEFT, "0.000000"},
        {"0", MA_LEFT, "0.000000"},
        {"0.95", MA_RIGHT, "1.000000"},
        {"1", MA_RIGHT, "1.000000"},
        // Left first, then right from the value left gave.
        {"0", MA_LEFT | MA_RIGHT, "0.100000"},
        {"0.5", MA_UP | MA_DOWN | MA_CANCEL, "0.5"},
    };
    for (const Case &c : cases) {
        cvarTestSlide.Set(c.from);
        Tick(bar, c.bits);
        EXPECT_STREQ(c.to, cvarTestSlide.GetValue()) << c.from << " " << c.bits;
    }
    bar->step = 0.25f;
    cvarTestSlide.Set("0.5");
    Tick(bar, MA_RIGHT);
    EXPECT_STREQ("0.750000", cvarTestSlide.GetValue());
    EXPECT_TRUE(game.sounds.empty());

    // Not selected, or without a cvar: nothing changes.
    bar->selected = false;
    Tick(bar, MA_RIGHT);
    EXPECT_STREQ("0.750000", cvarTestSlide.GetValue());
    bar->selected = true;
    bar->cvar = nullptr;
    Tick(bar, MA_RIGHT | MA_LEFT | MA_SELECT);
    EXPECT_STREQ("0.750000", cvarTestSlide.GetValue());
}

TEST_F(Widgets, ATogglesValueMovesOnlyTowardsTheOtherState) {
    auto *toggle = menu.Add<zanMenuObjectToggle>("zanMenuObjectToggle");
    EXPECT_EQ(zanMenuObject::LABEL_LEFT, toggle->labelStyle);
    toggle->cvar = &cvarTestToggle;
    toggle->selected = true;
    struct Case {
        const char *from;
        int bits;
        bool disabled;
        const char *to;
        const char *sound; // null: none
    };
    const Case cases[] = {
        {"0", MA_LEFT, false, "0", nullptr},
        {"1", MA_RIGHT, false, "1", nullptr},
        {"1", MA_LEFT, false, "0", MENU_SOUND_MOVE},
        {"0", MA_RIGHT, false, "1", MENU_SOUND_MOVE},
        {"0", MA_SELECT, false, "1", MENU_SOUND_ACTIVATE},
        {"1", MA_SELECT, false, "0", MENU_SOUND_ACTIVATE},
        {"1", MA_LEFT, true, "1", MENU_SOUND_DISABLED},
        {"0", MA_SELECT, true, "0", MENU_SOUND_DISABLED},
        // A disabled toggle stops at the first bit it refuses.
        {"0", MA_RIGHT | MA_SELECT, true, "0", MENU_SOUND_DISABLED},
    };
    for (const Case &c : cases) {
        cvarTestToggle.Set(c.from);
        toggle->disabled = c.disabled;
        game.sounds.clear();
        Tick(toggle, c.bits);
        EXPECT_STREQ(c.to, cvarTestToggle.GetValue()) << c.from << " " << c.bits;
        EXPECT_EQ(c.sound == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.sound},
                  game.sounds)
            << c.from << " " << c.bits;
    }
    // Without a cvar select still sounds.
    toggle->disabled = false;
    toggle->cvar = nullptr;
    game.sounds.clear();
    Tick(toggle, MA_SELECT | MA_RIGHT);
    EXPECT_EQ(std::vector<std::string>{MENU_SOUND_ACTIVATE}, game.sounds);
}

TEST_F(Widgets, ACycleWrapsWritesItsCvarAndFollowsIt) {
    static int calls = 0;
    calls = 0;
    auto *cycle = menu.Add<zanMenuObjectCycle>("zanMenuObjectCycle");
    cycle->AddItem("a", "Alpha");
    cycle->AddItem("b", "Beta");
    cycle->AddItem("c", "Gamma");
    cycle->cvar = &cvarTestCycle;
    cycle->selectCallback = [](zanMenuObject *) { calls++; };

    // Unselected, it still shows what the cvar holds; a value it does not know, or differs in case
    // only, leaves the shown choice.
    cvarTestCycle.Set("c");
    Tick(cycle, 0);
    EXPECT_EQ(2, cycle->index);
    for (const char *unknown : {"C", "d", ""}) {
        cvarTestCycle.Set(unknown);
        Tick(cycle, MA_RIGHT);
        EXPECT_EQ(2, cycle->index) << unknown;
    }
    EXPECT_EQ(0, calls);

    cycle->selected = true;
    struct Case {
        const char *from;
        int bits;
        const char *to;
        const char *sound;
    };
    const Case cases[] = {
        {"a", MA_LEFT, "c", MENU_SOUND_MOVE},       {"c", MA_RIGHT, "a", MENU_SOUND_MOVE},
        {"a", MA_RIGHT, "b", MENU_SOUND_MOVE},      {"c", MA_SELECT, "a", MENU_SOUND_ACTIVATE},
        {"b", MA_SELECT, "c", MENU_SOUND_ACTIVATE},
    };
    for (const Case &c : cases) {
        cvarTestCycle.Set(c.from);
        game.sounds.clear();
        calls = 0;
        Tick(cycle, c.bits);
        EXPECT_STREQ(c.to, cvarTestCycle.GetValue()) << c.from << " " << c.bits;
        EXPECT_EQ(std::vector<std::string>{c.sound}, game.sounds);
        EXPECT_EQ(1, calls);
    }
    // Left, right and select in one tic: three steps, one call.
    cvarTestCycle.Set("a");
    calls = 0;
    Tick(cycle, MA_LEFT | MA_RIGHT | MA_SELECT);
    EXPECT_STREQ("b", cvarTestCycle.GetValue());
    EXPECT_EQ(1, calls);

    cycle->disabled = true;
    game.sounds.clear();
    calls = 0;
    Tick(cycle, MA_RIGHT);
    EXPECT_STREQ("b", cvarTestCycle.GetValue());
    EXPECT_EQ(std::vector<std::string>{MENU_SOUND_DISABLED}, game.sounds);
    EXPECT_EQ(0, calls);

    // Without a cvar the index still moves and the callback still runs.
    cycle->disabled = false;
    cycle->cvar = nullptr;
    cycle->index = 0;
    Tick(cycle, MA_LEFT);
    EXPECT_EQ(2, cycle->index);
    EXPECT_EQ(1, calls);
    // An index a shorter list left behind wraps into the list.
    cycle->index = 7;
    Tick(cycle, MA_RIGHT);
    EXPECT_GE(cycle->index, 0);
    EXPECT_LT(cycle->index, 3);

    // No values: nothing at all.
    auto *empty = menu.Add<zanMenuObjectCycle>("zanMenuObjectCycle");
    empty->selected = true;
    empty->selectCallback = cycle->selectCallback;
    calls = 0;
    Tick(empty, MA_RIGHT | MA_SELECT);
    EXPECT_EQ(0, calls);
    EXPECT_EQ(0, empty->index);
}

TEST_F(Widgets, AButtonIsPressedFromSelectToReleaseAndRunsItsCallback) {
    static int calls = 0;
    calls = 0;
    auto *button = menu.Add<zanMenuObjectButton>("zanMenuObjectButton");
    button->selected = true;

    Tick(button, MA_SELECT);
    EXPECT_TRUE(button->pressed);
    EXPECT_TRUE(game.sounds.empty()) << "no sound without a callback";
    Tick(button, MA_SELECTARG1);
    EXPECT_FALSE(button->pressed);

    button->selectCallback = [](zanMenuObject *) { calls++; };
    Tick(button, MA_SELECT);
    EXPECT_EQ(1, calls);
    EXPECT_EQ(std::vector<std::string>{MENU_SOUND_ACTIVATE}, game.sounds);

    // Disabled: the disabled sound on the press and again on the release, never the callback.
    button->disabled = true;
    game.sounds.clear();
    Tick(button, MA_SELECT);
    EXPECT_FALSE(button->pressed);
    Tick(button, MA_SELECTARG1);
    EXPECT_EQ((std::vector<std::string>{MENU_SOUND_DISABLED, MENU_SOUND_DISABLED}), game.sounds);
    EXPECT_EQ(1, calls);

    // Not selected: no reaction.
    button->disabled = false;
    button->selected = false;
    Tick(button, MA_SELECT);
    EXPECT_EQ(1, calls);
    EXPECT_FALSE(button->pressed);

    button->selected = true;
    button->pressed = true;
    button->Reset();
    EXPECT_FALSE(button->selected);
    EXPECT_FALSE(button->pressed);
}

TEST_F(Widgets, HitTestsIncludeTheEdgesAndAMissReleasesAButton) {
    auto *button = menu.Add<zanMenuObjectButton>("zanMenuObjectButton");
    auto *toggle = menu.Add<zanMenuObjectToggle>("zanMenuObjectToggle");
    auto *cycle = menu.Add<zanMenuObjectCycle>("zanMenuObjectCycle");
    struct Case {
        float x, y;
        bool hit;
    };
    // The rectangle (10, 20) to (50, 40), or given the other way round.
    const Case cases[] = {{10, 20, true},     {50, 40, true},     {30, 30, true},    {9.9f, 30, false},
                          {50.1f, 30, false}, {30, 19.9f, false}, {30, 40.1f, false}};
    for (zanMenuObject *item : {static_cast<zanMenuObject *>(button), static_cast<zanMenuObject *>(toggle),
                                static_cast<zanMenuObject *>(cycle)}) {
        for (bool reversed : {false, true}) {
            // The rectangle runs from x1 by |x2 - x1|.
            item->x1 = 10.0f;
            item->x2 = reversed ? -30.0f : 50.0f;
            item->y1 = 20.0f;
            item->y2 = 40.0f;
            for (const Case &c : cases) {
                button->pressed = true;
                EXPECT_EQ(c.hit, item->CheckMouseSelect(c.x, c.y))
                    << item->ClassName() << " " << c.x << ", " << c.y;
                EXPECT_EQ(c.hit, item->selected);
                if (item == button) {
                    EXPECT_EQ(c.hit, button->pressed);
                }
            }
        }
    }

    // The slide bar's area is its bar, below the label: x from x1 - 2 over x2 + 3, y from the bar's
    // top + 1 over y2 - 2 (the label measures nothing here).
    auto *bar = menu.Add<zanMenuObjectSlidebar>("zanMenuObjectSlidebar");
    bar->x1 = 100.0f;
    bar->y1 = 50.0f;
    bar->x2 = 80.0f;
    bar->y2 = 10.0f;
    const Case barCases[] = {{98, 59, true},      {181, 67, true},     {140, 63, true},    {97.9f, 63, false},
                             {181.1f, 63, false}, {140, 58.9f, false}, {140, 67.1f, false}};
    for (const Case &c : barCases) {
        EXPECT_EQ(c.hit, bar->CheckMouseSelect(c.x, c.y)) << c.x << ", " << c.y;
    }
}

} // namespace
