// The video and display screens over a window of the test's own that lists three modes and two
// displays: the mode cycle shows the current mode when it is listed, only a move of the cycle
// records a mode for the next start (a look at the screen records nothing, whatever the window's
// size), the switches change their settings, and a display row chooses that display.
#include "menuSettingsFixture.h"
#include "support/serviceSwap.h"
#include "system/window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class zanListedModesWindow : public zanWindow {
  public:
    void InitVideo(bool, const char *) override {}
    void ShutdownVideo() override {}
    void SaveUpdatedVideoDisplay() override {}
    void SwapBuffers() override {}
    void SetVSync(int) override {}
    uint32_t GetWindowFlags() const override { return 0; }
    const char *GetWindowTitle() const override { return ""; }
    void SetWindowTitle(const char *) override {}
    void SetWindowGrab(bool) override {}
    void WarpMouseToCenter() override {}
    void *GetGraphicsProcAddress(const char *) const override { return nullptr; }
    void GetAvailableDisplayModes(zanArray<videoDisplayInfo_t> &out) const override {
        out.Push({640, 480, 60, 640.0f / 480.0f});
        out.Push({1280, 720, 60, 1280.0f / 720.0f});
        out.Push({1920, 1080, 60, 1920.0f / 1080.0f});
    }
    const char *GetDisplayName(int index) const override {
        return index == 0 ? "Left monitor" : (index == 1 ? "Right monitor" : nullptr);
    }
    void *Window() const override { return nullptr; }
    int GetVideoWidth() const override { return 640; }
    int GetVideoHeight() const override { return 480; }
    float GetAspect() const override { return 640.0f / 480.0f; }
    float GetInvPixelCount() const override { return 1.0f / (640.0f * 480.0f); }
    bool IsWindowed() const override { return true; }
    int GetNumDisplays() const override { return 2; }
    int GetDisplayIndex() const override { return 0; }
    int GetStencilBits() const override { return 8; }
};

// The fixture's start makes the screens, and the test's window is behind zan::cWindow by then: a
// member is built before SetUp runs.
class Video : public zanSettingsTest {
  protected:
    void StartAt(const char *width, const char *height, const char *refresh) {
        Cvar("v_width").Set(width);
        Cvar("v_height").Set(height);
        Cvar("v_refresh").Set(refresh);
    }
    const zanMenuObjectCycle &Modes() {
        return static_cast<const zanMenuObjectCycle &>(*Screen(MENU_VIDEO).items[0]);
    }
    std::string ShownMode() {
        const zanMenuObjectCycle &cycle = Modes();
        return cycle.labels[static_cast<unsigned>(cycle.index)].c_str();
    }

    zanListedModesWindow window;
    zanTest::ServiceSwap<zanWindow> swap{zan::cWindow, &window};
};

TEST_F(Video, TheCycleListsTheModesAndShowsTheCurrentOne) {
    const zanMenuObjectCycle &cycle = Modes();
    ASSERT_EQ(3u, cycle.labels.Length());
    EXPECT_STREQ("640x480 60hz", cycle.labels[0].c_str());
    EXPECT_STREQ("1920x1080 60hz", cycle.labels[2].c_str());
    StartAt("1280", "720", "60");
    Show(MENU_VIDEO);
    EXPECT_EQ("1280x720 60hz", ShownMode());
    game.ClearMenu(true);
    EXPECT_STREQ("-1", Cvar("v_displayrestart").GetValue());
}

// A window size no mode matches, or a listed one: looking changes nothing for the next start;
// a move records the mode the cycle then shows.
TEST_F(Video, OnlyAMoveOfTheCycleRecordsAModeForTheNextStart) {
    struct Case {
        const char *name;
        const char *width, *height;
        int bits;             // 0: the screen is only looked at
        const char *recorded; // v_displayrestart afterwards
        const char *shown;
    };
    const Case cases[] = {
        {"a window size no mode matches", "1000", "700", 0, "-1", "640x480 60hz"},
        {"a listed mode", "1280", "720", 0, "-1", "1280x720 60hz"},
        {"right from the listed mode", "1280", "720", MA_RIGHT, "2", "1920x1080 60hz"},
        {"left from an unlisted size", "1000", "700", MA_LEFT, "2", "1920x1080 60hz"},
        {"select from an unlisted size", "1000", "700", MA_SELECT, "1", "1280x720 60hz"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh start: the screen keeps the mode it matched for the rest of the game.
        Screen(MENU_VIDEO).Shutdown();
        Screen(MENU_VIDEO).Init();
        StartAt(c.width, c.height, "60");
        Cvar("v_displayrestart").Set("-1");
        Show(MENU_OPTIONS);
        Show(MENU_VIDEO);
        for (int tic = 0; tic < 10; tic++) {
            Tic(Screen(MENU_VIDEO), 0);
        }
        if (c.bits != 0) {
            Press(c.bits);
        }
        EXPECT_EQ(c.shown, ShownMode());
        Press(MA_BACK);
        EXPECT_EQ(savedMenus[MENU_OPTIONS], Current());
        EXPECT_STREQ(c.recorded, Cvar("v_displayrestart").GetValue());
        EXPECT_STREQ(c.width, Cvar("v_width").GetValue()) << "the mode is applied at shutdown only";
        game.ClearMenu(true);
    }
}

TEST_F(Video, TheSwitchesChangeTheirSettings) {
    struct Case {
        int row;
        const char *cvar;
        const char *from;
        const char *to;
    };
    const Case cases[] = {
        {1, "v_windowed", "0", "1"}, {2, "v_borderless", "0", "1"}, {3, "v_vsync", "1", "0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cvar);
        ExpectSteps(MENU_VIDEO, c.row, c.cvar, c.from, MA_SELECT, {c.to});
    }
}

TEST_F(Video, TheDisplayScreenListsTheDisplaysAndChoosesOne) {
    const zanMenuBase &displays = Screen(MENU_VIDEODISPLAY);
    ASSERT_EQ(2u, displays.items.Length());
    EXPECT_STREQ("Left monitor", displays.items[0]->label.c_str());
    EXPECT_STREQ("Right monitor", displays.items[1]->label.c_str());

    Show(MENU_VIDEO);
    Select(4);
    Activate();
    ASSERT_EQ(savedMenus[MENU_VIDEODISPLAY], Current());
    Select(1);
    Activate();
    EXPECT_EQ(savedMenus[MENU_VIDEO], Current());
    EXPECT_STREQ("1", Cvar("v_displaymonitor").GetValue());
    // Back on the video screen, its last row goes back.
    Select(5);
    Activate();
    EXPECT_EQ(nullptr, Current());
}

} // namespace
