// The settings screens behind Options through the game program, driven with xdotool on an X
// server of the test's own as a player drives them: a key bound from the main menu reaches
// config.cfg when Options is left and works in the level, and the same row unbinds it from the
// pause menu; a capture left alone changes nothing.
#include "e2e/level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using zanE2E::BugitGo;
using zanE2E::ConsolePlayer;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

// The menu lines of default.cfg (a config.cfg of the test's own replaces it), and reports of the
// body's place.
constexpr const char *MENU_KEYS =
    "bind enter \"*menu_select\"\nbind escape \"menu_activate\"\n"
    "bind backspace \"menu_back\"\nbind up \"menu_up\"\nbind down \"menu_down\"\n"
    "bind left \"menu_left\"\nbind right \"menu_right\"\n";

// Menus fade in for 20 tics before their rows react; a sanitized build on a software renderer
// runs the tics late.
void Settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
}

class MenuDriver {
  public:
    MenuDriver(zanGameProcess &program, const zanPrivateDisplay &display, const zanGameBase &folder)
        : game(program), player(program, display), base(folder) {}

    // Each key, then the screen it leads to faded in.
    void Keys(const std::vector<std::string> &steps) {
        for (const std::string &keys : steps) {
            ASSERT_TRUE(player.Xdotool("key --delay 150 " + keys));
            Settle();
        }
    }
    // The highest the body got while the key was held, against where it stood before.
    double Rise(const std::string &key) {
        const std::vector<double> start = Report("F5", "start");
        double highest = -1e9;
        EXPECT_TRUE(player.Xdotool("keydown " + key));
        for (int i = 0; i < 6; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::vector<double> now = Report("F7", "jumped");
            if (now.size() == 7) {
                highest = std::max(highest, now[2]);
            }
        }
        EXPECT_TRUE(player.Xdotool("keyup " + key));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return start.size() == 7 ? highest - start[2] : -1e9;
    }
    std::vector<double> Report(const std::string &key, const std::string &name) {
        EXPECT_TRUE(player.Key(key));
        EXPECT_TRUE(player.WaitForLine("Wrote " + (base / (name + ".txt")), ++reports[name]))
            << game.Stdout();
        return BugitGo(base.Read(name + ".txt"));
    }

    zanGameProcess &game;
    ConsolePlayer player;

  private:
    const zanGameBase &base;
    std::map<std::string, int> reports;
};

bool Holds(const std::string &text, const std::string &line) {
    return text.find(line) != std::string::npos;
}

} // namespace

// Options, Input, Key bindings, Action bindings, then Jump's row: Return opens the capture and J
// binds it. Every screen remembers its row, so the way back from the pause menu ends on Jump.
TEST(SettingsMenus, JumpIsBoundFromTheMainMenuAndUnboundFromALevel) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    base.Write("config.cfg", std::string(MENU_KEYS) + "bind F5 \"bugit start\"\nbind F7 \"bugit jumped\"\n");
    zanGameProcess game(zanE2E::WINDOW_1280, base.Path(), {{"DISPLAY", display.Name()}});
    ASSERT_TRUE(game.WaitForOutput("Core scripts ready")) << game.Stdout() << game.Stderr();
    MenuDriver menus(game, display, base);
    ASSERT_TRUE(menus.player.Xdotool("search --sync --name 'Vantor EX' windowfocus --sync"));
    Settle();

    // Main menu row 3 is Options; Input, Key bindings and Action bindings are the first rows.
    menus.Keys({"Down Down Down Return", "Return", "Return", "Return", "Down Return", "j"});
    // Back out: each Escape closes a screen; leaving Options writes the file.
    menus.Keys({"Escape", "Escape", "Escape"});
    EXPECT_FALSE(Holds(base.Read("config.cfg"), "bind j \"jump\"")) << "written only when Options is left";
    menus.Keys({"Escape"});
    const std::string bound = base.Read("config.cfg");
    EXPECT_TRUE(Holds(bound, "bind j \"jump\"\n")) << bound;

    // New Game from the main menu, whose selection is still on Options.
    menus.Keys({"Up Up Up Return"});
    ASSERT_TRUE(game.WaitForOutput("demo: one second in")) << game.Stdout();
    Settle();
    EXPECT_GT(menus.Rise("j"), 20.0) << "J jumps";

    // Pause, Options (row 2), Input, Key bindings, Action bindings with Jump still selected.
    menus.Keys({"Escape", "Down Down Return", "Return", "Return", "Return", "Return", "j"});
    // A capture left for more than its five seconds: K then finds the rows, not a capture.
    menus.Keys({"Return"});
    std::this_thread::sleep_for(std::chrono::seconds(6));
    menus.Keys({"k", "Escape", "Escape", "Escape", "Escape"});
    const std::string unbound = base.Read("config.cfg");
    EXPECT_FALSE(Holds(unbound, "\"jump\"")) << unbound;
    EXPECT_TRUE(Holds(unbound, "bind escape \"menu_activate\"\n")) << unbound;
    // Back in the level J does nothing now.
    menus.Keys({"Escape"});
    EXPECT_LT(menus.Rise("j"), 5.0);

    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
}
