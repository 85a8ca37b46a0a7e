// The game program with a real message box up (no ZAN_HEADLESS, on an X server of the test's
// own): a SIGTERM or SIGINT closes the box with its default answer, and the process ends as
// that answer says, at once.
#include "e2e/support.h"
#include "system/sdl/privateDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace {

using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

// True once a top-level window of that title is up on the display; the display is looked at
// at least once, so a wait of 0 seconds says whether the window is there now.
bool WaitForWindow(const zanPrivateDisplay &display, const std::string &title, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const std::string command = "xwininfo -root -children | grep -q '\"" + title + "\"'";
    for (;;) {
        if (display.Run(command) == 0) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace

TEST(MessageBox, SignalClosesTheFatalErrorBoxWithItsAnswer) {
    for (const int signal : {SIGTERM, SIGINT}) {
        zanPrivateDisplay display;
        ASSERT_TRUE(display.Started()) << display.Error();
        zanGameBase base;
        base.Write("config.cfg", "testerror \"stopped by the test\"\n");
        zanGameProcess game(zanE2E::QUICK_START, base.Path(),
                            {{"DISPLAY", display.Name()}, {"ZAN_HEADLESS", ""}});
        // The X server needs its core fonts (xfonts-base) for SDL to draw the box.
        ASSERT_TRUE(WaitForWindow(display, "Error", zanE2E::START_SECONDS)) << "no box was shown\n"
                                                                            << game.Stdout() << game.Stderr();
        EXPECT_NE(std::string::npos, game.Stderr().find("Error - stopped by the test")) << game.Stderr();

        const auto sent = std::chrono::steady_clock::now();
        game.Signal(signal);
        const int status = game.Wait(10.0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        EXPECT_FALSE(game.WasKilled()) << "the box ignored signal " << signal;
        EXPECT_EQ(2, status) << "a fatal error ends with its status, signal " << signal;
        EXPECT_LT(seconds, 1.0) << signal;
        EXPECT_FALSE(WaitForWindow(display, "Error", 0.0))
            << "the box stays after the process, signal " << signal;
    }
}
