// Key bindings through the game program: the bind lines of config.cfg are read at start-up and
// written back at shutdown, and a key pressed in the game's window fires its binding. The
// program runs on an X server of the test's own, so no other test's window can take the
// keyboard focus while xdotool types.
#include "e2e/support.h"
#include "system/sdl/privateDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zanE2E::StampedTexts;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

const std::vector<std::string> QUICK_START = {"-nosplash", "-skipintromovies", "-window", "-width",
                                              "320",       "-height",          "240"};

// The lines before the first seta line.
std::string BindSection(const std::string &config) {
    std::istringstream lines(config);
    std::string section;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("seta ", 0) == 0) {
            break;
        }
        section += line + "\n";
    }
    return section;
}

using zanE2E::Mentions;

// Runs the program until it is up, then stops it with SIGTERM; its exit status.
int RunOnce(const zanGameBase &base, const zanPrivateDisplay &display, std::string &output) {
    zanGameProcess game(QUICK_START, base.Path(), {{"DISPLAY", display.Name()}});
    const bool up = game.WaitForOutput("Running game session");
    EXPECT_TRUE(up) << game.Stdout() << game.Stderr();
    game.Signal(SIGTERM);
    const int status = game.Wait();
    output = game.Stdout();
    return status;
}

} // namespace

TEST(Input, BindingsSurviveRestarts) {
    zanPrivateDisplay display;
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    // Written out of key order, with a name holding a blank, a text holding quotes (escaped
    // as seta values are) and several commands in one binding.
    base.Write("config.cfg", "bind f1 \"quit\"\n"
                             "bind joy_16 \"*menu_select\"\n"
                             "bind \"left brack\" \"echo left; echo bracket\"\n"
                             "bind a \"attack\"\n"
                             "bind \"question mark\" \"echo \\x22hi\\x22\"\n"
                             "bind mouse_wheel_up \"+weapnext\"\n"
                             "seta developer \"0\"\n");
    const std::string expected = "bind \"question mark\" \"echo \\x22hi\\x22\"\n"
                                 "bind \"left brack\" \"echo left; echo bracket\"\n"
                                 "bind a \"attack\"\n"
                                 "bind f1 \"quit\"\n"
                                 "bind mouse_wheel_up \"+weapnext\"\n"
                                 "bind joy_16 \"*menu_select\"\n";

    for (int run = 1; run <= 2; run++) {
        std::string output;
        EXPECT_EQ(0, RunOnce(base, display, output)) << "run " << run << "\n" << output;
        const std::vector<std::string> lines = StampedTexts(output);
        EXPECT_FALSE(Mentions(lines, "isn't a valid key")) << "run " << run << "\n" << output;
        EXPECT_FALSE(Mentions(lines, "already binded")) << "run " << run << "\n" << output;
        EXPECT_EQ(expected, BindSection(base.Read("config.cfg"))) << "run " << run;
    }
}

// The game object hands key, mouse-button and controller-button events to the bindings, and
// its Stop writes the binding back.
TEST(Input, KeyPressedInTheWindowRunsItsBinding) {
    zanPrivateDisplay display;
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    base.Write("config.cfg", "bind f1 \"quit\"\n");
    zanGameProcess game(QUICK_START, base.Path(), {{"DISPLAY", display.Name()}});
    ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout() << game.Stderr();

    ASSERT_EQ(0, display.Run("xdotool search --sync --name 'Vantor EX' windowfocus --sync key F1"));
    EXPECT_EQ(0, game.Wait(30.0)) << game.Stdout() << game.Stderr();
    EXPECT_FALSE(game.WasKilled()) << "F1 did not quit:\n" << game.Stdout();
    EXPECT_TRUE(Mentions(StampedTexts(game.Stdout()), "Shutting down SDL")) << game.Stdout();
    EXPECT_EQ("bind f1 \"quit\"\n", BindSection(base.Read("config.cfg")));
}
