// The settings screens behind Options through the game program, driven with xdotool on an X
// server of the test's own as a player drives them: a key bound from the main menu reaches
// config.cfg when Options is left and works in the level, and the same row unbinds it from the
// pause menu; a capture left alone changes nothing; the graphics rows change the level's picture
// and their settings read back in the console; the video screen records a display mode for the
// next start only once its cycle has moved, and its display chooser lists the screen's displays;
// each of the four binding screens shows its rows.
#include "e2e/level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using zanE2E::ConsolePlayer;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

// The menu lines of default.cfg (a config.cfg of the test's own replaces it), and a key whose
// report gives the session's tic count.
constexpr const char *MENU_KEYS =
    "bind enter \"*menu_select\"\nbind escape \"menu_activate\"\n"
    "bind backspace \"menu_back\"\nbind up \"menu_up\"\nbind down \"menu_down\"\n"
    "bind left \"menu_left\"\nbind right \"menu_right\"\nbind F11 \"bugit tics\"\n";

// Menus fade in for 20 tics before their rows react, once the one they leave has faded out.
constexpr int MENU_FADE_TICS = 45;
// A jump is up and down again well within this.
constexpr int JUMP_TICS = 90;
// A binding's capture gives up after five seconds of game time.
constexpr int CAPTURE_TICS = 5 * 60;
// A jump has risen well clear of the floor this far into it.
constexpr int RISE_TICS = 12;
// The keys the jump's test holds the level with.
const zanE2E::holdKeys_s HOLD_KEYS = {"F9", "F6", "F10", "F12"};

class MenuDriver {
  public:
    MenuDriver(zanGameProcess &program, const zanPrivateDisplay &display, const zanGameBase &folder)
        : game(program), player(program, display), base(folder) {}

    // Game time for a screen to fade in: a sanitized build on a software renderer on a loaded
    // machine runs the tics later than the clock.
    void Settle(int tics = MENU_FADE_TICS) {
        EXPECT_TRUE(zanE2E::WaitForReportedTics(game, player, base, "F11", "tics", tics)) << game.Stdout();
    }
    // The program has opened its main menu and its window has the keyboard.
    void ReachMainMenu() {
        ASSERT_TRUE(game.WaitForOutput("Core scripts ready")) << game.Stdout() << game.Stderr();
        ASSERT_TRUE(player.Xdotool("search --sync --name 'Vantor EX' windowfocus --sync"));
        Settle();
    }
    // Each key, then the screen it leads to faded in. The pointer waits in the window's corner,
    // beside the menus: over a row it would choose that row.
    void Keys(const std::vector<std::string> &steps) {
        for (const std::string &keys : steps) {
            ASSERT_TRUE(player.Xdotool("search --name 'Vantor EX' mousemove --window %1 1270 710"));
            ASSERT_TRUE(player.Xdotool("key --delay 150 " + keys));
            Settle();
        }
    }
    // A report from the console, which takes every key before the menus do (a capture under it
    // takes none): the keys sent before it are read by its tic at the latest. The console is left
    // open, its line ready to run again (Up brings it back, Return runs it).
    void ReportFromTheConsole() {
        zanE2E::LineCounter typed(game, "Wrote " + (base / "tics.txt"));
        const int seen = typed.Count();
        // One write to the player's xdotool: the capture's five seconds run meanwhile.
        EXPECT_TRUE(player.Press("grave b u g i t space t i c s Return"));
        EXPECT_TRUE(typed.WaitForMoreThan(seen)) << game.Stdout();
    }
    // Game time counted with the console open: a capture waits under it.
    void SettleUnderTheConsole(int tics) {
        ReportFromTheConsole();
        EXPECT_TRUE(zanE2E::WaitForReportedTics(game, player, base, "Up Return", "tics", tics))
            << game.Stdout();
        // Sent and done before the keys that follow, from xdotools of their own.
        EXPECT_TRUE(player.Key("grave"));
    }
    // The keys that open a binding's capture, then the key it takes: the capture takes the first
    // key read after the tic of the keys, so the key waits for a report from the console, and no
    // key of the menus' is pressed between.
    void Capture(const std::string &keys, const std::string &key) {
        ASSERT_TRUE(player.Xdotool("search --name 'Vantor EX' mousemove --window %1 1270 710"));
        ASSERT_TRUE(player.Xdotool("key --delay 150 " + keys));
        ReportFromTheConsole();
        ASSERT_TRUE(player.Press("grave " + key));
        Settle();
    }
    // A setting's value as the console reads it back: "r_fov" for "r_fov: 90.0 (74.0) - ...".
    std::string Setting(const std::string &name) {
        const std::string prefix = name + ": ";
        const auto readings = [&] {
            std::vector<std::string> found;
            for (const std::string &line : zanE2E::StampedTexts(game.Stdout())) {
                if (line.rfind(prefix, 0) == 0) {
                    found.push_back(
                        line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size()));
                }
            }
            return found;
        };
        const size_t before = readings().size();
        EXPECT_TRUE(player.Key("grave"));
        EXPECT_TRUE(player.Type(name));
        EXPECT_TRUE(player.Key("Return grave"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (readings().size() <= before && std::chrono::steady_clock::now() < deadline && game.Running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const std::vector<std::string> now = readings();
        return now.size() > before ? now.back() : std::string();
    }
    // The key pressed, and the screen let settle, until the setting reads the value (at most
    // presses times): a screen a loaded machine is still fading in takes no key.
    bool PressUntil(const std::string &key, const std::string &name, const std::string &value, int presses) {
        for (int press = 0; press < presses; press++) {
            Keys({key});
            if (Setting(name) == value) {
                return true;
            }
        }
        return false;
    }
    // Escape in the level, and the pointer on the pause menu's Options row: the game puts the
    // pointer in the window's middle while it plays, where the menu that opens takes the row
    // under it for the selected one.
    void PauseOnOptions() {
        ASSERT_TRUE(player.Xdotool("key Escape"));
        Settle();
        ASSERT_TRUE(player.Xdotool("search --name 'Vantor EX' mousemove --window %1 640 388"));
        Settle();
    }
    // How high the body stands a few tics into holding the key, against where it stood before:
    // the level is held while the key goes down, then runs to the tic of the report.
    double Rise(const std::string &key) {
        zanE2E::LevelHold hold(game, player, base, HOLD_KEYS, "held");
        const std::string start = hold.Hold();
        EXPECT_TRUE(player.Xdotool("keydown " + key));
        const std::string risen = hold.HoldAt(zanE2E::LevelHold::Tic(start) + RISE_TICS);
        EXPECT_TRUE(player.Xdotool("keyup " + key));
        EXPECT_TRUE(hold.Release());
        Settle(JUMP_TICS);
        const std::vector<double> from = zanE2E::BugitGo(start);
        const std::vector<double> to = zanE2E::BugitGo(risen);
        lastRise = "from the body's tic " + std::to_string(zanE2E::LevelHold::Tic(start)) + " to its tic " +
                   std::to_string(zanE2E::LevelHold::Tic(risen));
        return from.size() == 7 && to.size() == 7 ? to[2] - from[2] : -1e9;
    }
    std::string lastRise; // the tics the last Rise measured between

    zanGameProcess &game;
    ConsolePlayer player;

  private:
    const zanGameBase &base;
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
    base.Write("config.cfg", std::string(MENU_KEYS) +
                                 "bind F6 \"bugit held\"\nbind F9 pausegame\nbind F10 \"cl_maxlatetics 1\"\n"
                                 "bind F12 \"cl_maxlatetics 16\"\n");
    zanGameProcess game(zanE2E::WINDOW_1280, base.Path(), {{"DISPLAY", display.Name()}});
    MenuDriver menus(game, display, base);
    menus.ReachMainMenu();
    ASSERT_FALSE(HasFatalFailure());

    // Main menu row 3 is Options; Input, Key bindings and Action bindings are the first rows.
    menus.Keys({"Down Down Down Return", "Return", "Return", "Return"});
    menus.Capture("Down Return", "j");
    // Back out: each Escape closes a screen; leaving Options writes the file.
    menus.Keys({"Escape", "Escape", "Escape"});
    EXPECT_FALSE(Holds(base.Read("config.cfg"), "bind j \"jump\"")) << "written only when Options is left";
    menus.Keys({"Escape"});
    const std::string bound = base.Read("config.cfg");
    EXPECT_TRUE(Holds(bound, "bind j \"jump\"\n")) << bound;

    // New Game from the main menu, whose selection is still on Options.
    menus.Keys({"Up Up Up Return"});
    ASSERT_TRUE(game.WaitForOutput("demo: one second in")) << game.Stdout();
    menus.Settle();
    EXPECT_GT(menus.Rise("j"), 20.0) << "J jumps, " << menus.lastRise;

    // Pause, Options, Input, Key bindings, Action bindings with Jump still selected.
    menus.PauseOnOptions();
    menus.Keys({"Return", "Return", "Return", "Return"});
    menus.Capture("Return", "j");
    // A capture left for more than its five seconds: K then finds the rows, not a capture.
    ASSERT_TRUE(menus.player.Xdotool("key Return"));
    menus.SettleUnderTheConsole(CAPTURE_TICS);
    menus.Keys({"k", "Escape", "Escape", "Escape", "Escape"});
    const std::string unbound = base.Read("config.cfg");
    EXPECT_FALSE(Holds(unbound, "\"jump\"")) << unbound;
    EXPECT_TRUE(Holds(unbound, "bind escape \"menu_activate\"\n")) << unbound;
    // Back in the level J does nothing now.
    menus.Keys({"Escape"});
    EXPECT_LT(menus.Rise("j"), 5.0) << menus.lastRise;

    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
}

namespace {

using zanE2E::Changed;
using zanE2E::picture_s;

// The level seen beside the menu: on the 16:9 window the menus' 4:3 screen leaves a band at
// each side that only the scene and the HUD draw into.
struct band_s {
    int x0, x1;
};
const band_s SIDES[] = {{0, 240}, {1040, 1280}};
constexpr int BAND_TOP = 40;
constexpr int BAND_BOTTOM = 600;

int SidesChanged(const picture_s &a, const picture_s &b) {
    int count = 0;
    for (const band_s &band : SIDES) {
        count += Changed(a, b, band.x0, BAND_TOP, band.x1, BAND_BOTTOM);
    }
    return count;
}

double SidesBrightness(const picture_s &p) {
    double sum = 0.0;
    long pixels = 0;
    for (const band_s &band : SIDES) {
        for (int y = BAND_TOP; y < BAND_BOTTOM; y++) {
            for (int x = band.x0; x < band.x1; x++) {
                const uint8_t *c = p.At(x, y);
                sum += c[0] + c[1] + c[2];
                pixels++;
            }
        }
    }
    return sum / static_cast<double>(pixels);
}

class ShotTaker {
  public:
    ShotTaker(zanGameProcess &program, const zanGameBase &folder, ConsolePlayer &driver)
        : game(program), base(folder), player(driver) {}
    picture_s Shot() {
        const bool pressed = player.Key("F12");
        return zanE2E::SavedShot(game, base, zanE2E::ShotName(shots++), pressed);
    }

  private:
    zanGameProcess &game;
    const zanGameBase &base;
    ConsolePlayer &player;
    int shots = 0;
};

} // namespace

// Over the paused level: FXAA on smooths the scene's edges, a wider field of view moves the whole
// scene, the brightness bar lightens the picture, and the console reads every row's setting back.
TEST(SettingsMenus, TheGraphicsRowsChangeTheLevelsPicture) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running =
        zanE2E::StartDemoLevel(display, base, std::string(MENU_KEYS) + "bind F12 screenshot\n");
    zanGameProcess &game = *running;
    MenuDriver menus(game, display, base);
    ShotTaker shots(game, base, menus.player);

    // Pause, Options, Graphics (row 2): FXAA is its first row.
    menus.PauseOnOptions();
    menus.Keys({"Return", "Down Down Return"});
    const picture_s plain = shots.Shot();
    const picture_s still = shots.Shot();
    ASSERT_TRUE(plain.error.empty() && still.error.empty()) << plain.error << still.error;
    ASSERT_EQ(1280, plain.width);
    // The paused scene stands still but for the sky's drift.
    const int drift = SidesChanged(plain, still);
    EXPECT_LT(drift, 1000);
    EXPECT_TRUE(menus.PressUntil("Return", "r_fxaa", "1", 3));
    const picture_s smoothed = shots.Shot();
    ASSERT_TRUE(smoothed.error.empty()) << smoothed.error;
    EXPECT_GT(SidesChanged(plain, smoothed), 3 * drift + 500) << "FXAA";

    // Down to the field of view (row 8), one step wider.
    menus.Keys({"Down Down Down Down Down Down Down Down"});
    EXPECT_TRUE(menus.player.Key("grave"));
    EXPECT_TRUE(menus.player.Type("r_fov"));
    EXPECT_TRUE(menus.player.Key("Return grave"));
    EXPECT_TRUE(menus.player.WaitForLine("r_fov: 74.0 (74.0) - Field of view")) << game.Stdout();
    menus.Settle();
    EXPECT_TRUE(menus.PressUntil("Right", "r_fov", "90.0", 3));
    const picture_s wider = shots.Shot();
    ASSERT_TRUE(wider.error.empty()) << wider.error;
    EXPECT_GT(SidesChanged(smoothed, wider), 20000) << "the field of view";

    // The brightness screen (row 9): its bar is the first row.
    menus.Keys({"Down Return"});
    const picture_s dark = shots.Shot();
    // Three steps of 0.1 up from 0.
    EXPECT_TRUE(menus.PressUntil("Right", "r_brightness", "0.300000", 6));
    const picture_s bright = shots.Shot();
    ASSERT_TRUE(dark.error.empty() && bright.error.empty()) << dark.error << bright.error;
    EXPECT_GT(SidesBrightness(bright), SidesBrightness(dark) + 30.0);

    // Every row's setting, read back through the console; the brightness's line, last, once more
    // than its own readings above printed it.
    const std::string brightnessLine = "r_brightness: 0.300000 (0.0) - Applies overall display brightness";
    const int brightnessLines = zanE2E::Occurrences(game.Stdout(), brightnessLine);
    EXPECT_TRUE(menus.player.Key("grave"));
    EXPECT_TRUE(menus.player.Type("r_fxaa;r_bloom;r_lightscatter;r_useocclusionquery;r_water_refraction;"
                                  "r_water_reflection;r_simpleactorshadows;r_rhimaxanisotropic;r_fov;"
                                  "r_saturation;r_saturationpower;r_saturation_r;r_saturation_g;"
                                  "r_saturation_b;r_brightness"));
    EXPECT_TRUE(menus.player.Key("Return grave"));
    EXPECT_TRUE(menus.player.WaitForLine(brightnessLine, brightnessLines + 1)) << game.Stdout();
    const std::vector<std::string> lines = zanE2E::StampedTexts(game.Stdout());
    for (const char *line :
         {"r_fxaa: 1 (0)", "r_bloom: 0 (0)", "r_lightscatter: 0 (0)", "r_useocclusionquery: 1 (1)",
          "r_water_refraction: 0 (0)", "r_water_reflection: 0 (0)", "r_simpleactorshadows: 1 (1)",
          "r_rhimaxanisotropic: 0 (0)", "r_fov: 90.0 (74.0)", "r_saturation: 0 (0)",
          "r_saturationpower: 1.5 (1.5)", "r_saturation_r: 0 (0)", "r_saturation_g: 0 (0)",
          "r_saturation_b: 0 (0)"}) {
        EXPECT_TRUE(zanE2E::Mentions(lines, line)) << line;
    }

    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
}

namespace {

// The modes listresolutions printed, in the order the video screen's cycle lists them.
struct mode_s {
    int width, height, refresh;
};
std::vector<mode_s> ListedModes(const std::string &output) {
    std::vector<mode_s> modes;
    bool listing = false;
    for (const std::string &line : zanE2E::StampedTexts(output)) {
        mode_s mode{};
        if (line.rfind("Available Resolutions:", 0) == 0) {
            listing = true;
            modes.clear();
        } else if (listing &&
                   sscanf(line.c_str(), "%dx%d (%d)", &mode.width, &mode.height, &mode.refresh) == 3) {
            modes.push_back(mode);
        } else if (listing && !line.empty()) {
            listing = false;
        }
    }
    return modes;
}

// Light grey label pixels in a band of display rows of the display screen (rows from y 147.2,
// 20 apart, on its 512 x 512 screen, which fills the 4:3 middle of the 1280 x 720 window).
int LabelPixels(const picture_s &shot, int firstRow, int rows) {
    const int top = static_cast<int>((147.2f + 20.0f * static_cast<float>(firstRow)) * 720.0f / 512.0f);
    const int bottom =
        static_cast<int>((147.2f + 20.0f * static_cast<float>(firstRow + rows)) * 720.0f / 512.0f);
    return zanE2E::Count(shot, 280, top, 1000, bottom, [](const uint8_t *p) {
        return p[0] > 150 && p[1] > 150 && p[2] > 150 && std::abs(p[0] - p[2]) < 30;
    });
}

std::string ConfigAfter(zanGameProcess &game, const zanGameBase &base) {
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    return base.Read("config.cfg");
}

} // namespace

// A window of 1280 x 720 from config.cfg on a 1920 x 1080 screen: looking at the video screen
// (and at its display chooser) leaves the size alone for the next start; one move of the mode
// cycle records the mode it then shows.
TEST(SettingsMenus, TheVideoScreenRecordsAModeOnlyWhenTheCycleMoves) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    base.Write("config.cfg", std::string(MENU_KEYS) +
                                 "bind F12 screenshot\nseta v_width \"1280\"\nseta v_height \"720\"\n"
                                 "seta v_windowed \"1\"\n");
    const std::vector<std::string> start = {"-nosplash", "-skipintromovies"};
    {
        zanGameProcess game(start, base.Path(), {{"DISPLAY", display.Name()}});
        MenuDriver menus(game, display, base);
        ShotTaker shots(game, base, menus.player);
        menus.ReachMainMenu();
        ASSERT_FALSE(HasFatalFailure());
        // Options (main menu row 3), Video (row 4), the display chooser (row 4).
        menus.Keys({"Down Down Down Return", "Down Down Down Down Return", "Down Down Down Down Return"});
        const picture_s chooser = shots.Shot();
        ASSERT_TRUE(chooser.error.empty()) << chooser.error;
        ASSERT_EQ(1280, chooser.width);
        int displays = 0;
        const std::vector<std::string> lines = zanE2E::StampedTexts(game.Stdout());
        for (const std::string &line : lines) {
            sscanf(line.c_str(), "Available video displays: %d", &displays);
        }
        ASSERT_GT(displays, 0) << game.Stdout();
        EXPECT_GT(LabelPixels(chooser, displays - 1, 1), 50) << "the last display's row";
        EXPECT_EQ(0, LabelPixels(chooser, displays, 2)) << "no row past the displays";
        menus.Keys({"Escape", "Escape", "Escape"});
        const std::string config = ConfigAfter(game, base);
        EXPECT_TRUE(Holds(config, "seta v_width \"1280\"\n")) << config;
        EXPECT_TRUE(Holds(config, "seta v_height \"720\"\n")) << config;
    }
    {
        zanGameProcess game(start, base.Path(), {{"DISPLAY", display.Name()}});
        MenuDriver menus(game, display, base);
        menus.ReachMainMenu();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(menus.player.Key("grave"));
        EXPECT_TRUE(menus.player.Type("listresolutions"));
        EXPECT_TRUE(menus.player.Key("Return grave"));
        ASSERT_TRUE(game.WaitForOutput("Available Resolutions:")) << game.Stdout();
        menus.Settle();
        const std::vector<mode_s> modes = ListedModes(game.Stdout());
        ASSERT_FALSE(modes.empty()) << game.Stdout();
        // The cycle starts on the current mode when it is listed, else on the first.
        size_t from = 0;
        for (size_t i = 0; i < modes.size(); i++) {
            if (modes[i].width == 1280 && modes[i].height == 720 && modes[i].refresh == 60) {
                from = i;
            }
        }
        const mode_s next = modes[(from + 1) % modes.size()];
        menus.Keys({"Down Down Down Return", "Down Down Down Down Return", "Right", "Escape", "Escape"});
        const std::string config = ConfigAfter(game, base);
        EXPECT_TRUE(Holds(config, "seta v_width \"" + std::to_string(next.width) + "\"\n")) << config;
        EXPECT_TRUE(Holds(config, "seta v_height \"" + std::to_string(next.height) + "\"\n")) << config;
    }
}

namespace {

// Pixels of a binding screen's row label (grey to purple) on row r of n, at the rows' left, where
// the labels stand: the screen lays its rows out on 512 x 448 in the 4:3 middle of the window.
int RowLabelPixels(const picture_s &shot, int n, int r) {
    const float first = ((272.0f - 11.0f * static_cast<float>(n + 2)) * 0.5f + 8.0f) * 448.0f / 240.0f;
    const float y = first + 20.0f * static_cast<float>(r);
    const auto x = [](float units) { return static_cast<int>(160.0f + units * 960.0f / 512.0f); };
    const auto row = [](float units) { return static_cast<int>(units * 720.0f / 448.0f); };
    return zanE2E::Count(shot, x(32.0f), row(y), x(250.0f), row(y + 18.0f), [](const uint8_t *p) {
        return p[0] > 100 && p[2] > 100 && std::abs(p[0] - p[2]) < 40;
    });
}

} // namespace

// From the main menu: Options, Input, Key bindings, then each of the four screens in turn.
TEST(SettingsMenus, EachBindingScreenListsItsRows) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    base.Write("config.cfg", std::string(MENU_KEYS) + "bind F12 screenshot\n");
    zanGameProcess game(zanE2E::WINDOW_1280, base.Path(), {{"DISPLAY", display.Name()}});
    MenuDriver menus(game, display, base);
    ShotTaker shots(game, base, menus.player);
    menus.ReachMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    menus.Keys({"Down Down Down Return", "Return", "Return"});
    const struct {
        const char *name;
        int rows;
    } screens[] = {{"actions", 9}, {"weapons", 14}, {"automap", 3}, {"menu", 7}};
    bool first = true;
    for (const auto &screen : screens) {
        SCOPED_TRACE(screen.name);
        menus.Keys({first ? "Return" : "Down Return"});
        first = false;
        const picture_s shot = shots.Shot();
        ASSERT_TRUE(shot.error.empty()) << shot.error;
        ASSERT_EQ(1280, shot.width);
        for (int r = 0; r < screen.rows; r++) {
            EXPECT_GT(RowLabelPixels(shot, screen.rows, r), 30) << "row " << r;
        }
        // Below the short automap list and its back button the frame has ended: no row there.
        if (screen.rows == 3) {
            EXPECT_EQ(0, RowLabelPixels(shot, screen.rows, 5));
        }
        menus.Keys({"Escape"});
    }
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
}
