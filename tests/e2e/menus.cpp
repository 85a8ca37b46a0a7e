// The front end through the game program, started as the README's run command starts it (no
// arguments, so the intro movie plays first and the window fills the screen) on an X server of
// the test's own, 1024 x 768, and driven with xdotool: the main menu shows with its selection bar
// on the first row, Down moves the bar one row, Return on New Game loads the start map, Escape
// opens the pause menu under its title plate and Escape again resumes, and Quit asks first and
// then ends the program in order (Return on its "no" only closes it), writing the default bindings to
// config.cfg. Each key goes once the game has read the ones before; pictures wait for the tics a
// menu takes to fade in or out.
#include "e2e/level.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zanE2E::ConsolePlayer;
using zanE2E::picture_s;
using zanE2E::StampedTexts;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;

// The menus' rows are laid out on a 320 x 320 virtual screen, which a 4:3 window shows whole.
int PixelX(float x) {
    return static_cast<int>(x * WIDTH / 320.0f);
}
int PixelY(float y) {
    return static_cast<int>(y * HEIGHT / 320.0f);
}

// How much warmer than blue the main menu's frame is over one row's band: the selection bar is
// dark orange, and the selected row's label is drawn brighter; the rest of the frame is black.
long RowWarmth(const picture_s &shot, int row) {
    const float top = 187.5f + 20.0f * static_cast<float>(row);
    long sum = 0;
    for (int y = PixelY(top); y < PixelY(top + 20.0f); y++) {
        for (int x = PixelX(70.0f); x < PixelX(250.0f); x++) {
            const uint8_t *p = shot.At(x, y);
            sum += p[0] > p[2] ? p[0] - p[2] : 0;
        }
    }
    return sum;
}

// Pixels of the pause plate's lettering, (255, 230, 150), in the plate's place above the frame.
int PlateLetterPixels(const picture_s &shot) {
    int count = 0;
    for (int y = PixelY(84.5f); y < PixelY(116.5f); y++) {
        for (int x = PixelX(96.0f); x < PixelX(224.0f); x++) {
            const uint8_t *p = shot.At(x, y);
            count += p[0] > 230 && p[1] > 200 && p[1] < 250 && p[2] > 110 && p[2] < 190 ? 1 : 0;
        }
    }
    return count;
}

// More lettering than a stray mixed pixel or two: the plate is up.
constexpr int PLATE_SHOWN = 200;

// A menu fades in, or out, over 20 tics.
constexpr int MENU_FADE_TICS = 20;

class MenuPlayer {
  public:
    MenuPlayer(zanGameProcess &program, const zanPrivateDisplay &screen, const zanGameBase &folder)
        : game(program), display(screen), base(folder), console(program, screen) {}

    bool Key(const std::string &keys) { return display.Run("xdotool key --delay 150 " + keys) == 0; }
    bool Type(const std::string &text) { return display.Run("xdotool type --delay 30 '" + text + "'") == 0; }
    // Keys, and the tic that read them over, in which the menus act on them.
    bool Keys(const std::string &keys) { return Key(keys) && WaitForTics(1); }
    // F11 is bound to "cl_maxlatetics" through the console, which prints it each tic it is read.
    bool WaitForTics(int tics) { return zanE2E::WaitForTics(game, console, "F11", "cl_maxlatetics", tics); }
    // F12 (bound to "screenshot" through the console) and the picture it wrote, once a menu opened
    // or closed before has faded in or out.
    picture_s Shot() {
        if (!WaitForTics(MENU_FADE_TICS)) {
            ADD_FAILURE() << "the tics did not come\n" << game.Stdout();
        }
        const bool pressed = Key("F12");
        return zanE2E::SavedShot(game, base, zanE2E::ShotName(shots++), pressed);
    }

  private:
    zanGameProcess &game;
    const zanPrivateDisplay &display;
    const zanGameBase &base;
    ConsolePlayer console;
    int shots = 0;
};

} // namespace

TEST(Menus, APlayerStartsANewGamePausesResumesAndQuits) {
    zanPrivateDisplay display("1024x768x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    zanGameProcess game({}, base.Path(), {{"DISPLAY", display.Name()}});
    ASSERT_TRUE(game.WaitForOutput("Core scripts ready")) << game.Stdout() << game.Stderr();
    ASSERT_EQ(0, display.Run("xdotool search --sync --name 'Vantor' windowfocus --sync"));
    MenuPlayer player(game, display, base);
    // A key for screenshots that the console's own picture does not get into, and one that counts
    // the tics.
    ASSERT_TRUE(player.Key("grave"));
    ASSERT_TRUE(player.Type("bind f12 screenshot"));
    ASSERT_TRUE(player.Key("Return"));
    ASSERT_TRUE(player.Type("bind f11 cl_maxlatetics"));
    ASSERT_TRUE(player.Key("Return grave"));

    const picture_s first = player.Shot();
    ASSERT_TRUE(first.error.empty()) << first.error;
    ASSERT_EQ(WIDTH, first.width);
    ASSERT_EQ(HEIGHT, first.height);
    ASSERT_TRUE(player.Keys("Down"));
    const picture_s second = player.Shot();
    ASSERT_TRUE(second.error.empty()) << second.error;
    // The bar left row 0 for row 1 and went no further: the last two rows look the same. (The
    // bar pulses, so the rows it is on are compared with margins.)
    EXPECT_GT(RowWarmth(first, 0), RowWarmth(second, 0) * 5 / 4);
    EXPECT_GT(RowWarmth(second, 1), RowWarmth(first, 1) * 21 / 20);
    EXPECT_EQ(RowWarmth(first, 3), RowWarmth(second, 3));
    EXPECT_EQ(RowWarmth(first, 4), RowWarmth(second, 4));

    // Up to New Game and Return: the start map's level script runs. The level opens the pause
    // menu only once its camera has faded in, and its script speaks a second after the start.
    ASSERT_TRUE(player.Key("Up Return"));
    ASSERT_TRUE(game.WaitForOutput("demo: map script 0")) << game.Stdout();
    ASSERT_TRUE(game.WaitForOutput("demo: one second in")) << game.Stdout();
    EXPECT_EQ(0, PlateLetterPixels(player.Shot()));
    ASSERT_TRUE(player.Keys("Escape"));
    EXPECT_GT(PlateLetterPixels(player.Shot()), PLATE_SHOWN);
    ASSERT_TRUE(player.Keys("Escape"));
    EXPECT_EQ(0, PlateLetterPixels(player.Shot()));

    // Pause, down to Quit: the question opens on "no", so Up comes before Return.
    ASSERT_TRUE(player.Keys("Escape"));
    ASSERT_TRUE(player.Keys("Down Down Down Down Down Return"));
    // Return on "no" closes the question only.
    ASSERT_TRUE(player.Keys("Return"));
    ASSERT_TRUE(game.Running()) << game.Stdout();
    ASSERT_TRUE(player.Keys("Return"));
    ASSERT_TRUE(player.Key("Up Return"));
    EXPECT_EQ(0, game.Wait(60.0)) << game.Stdout() << game.Stderr();
    EXPECT_FALSE(game.WasKilled()) << game.Stdout();
    const std::string config = base.Read("config.cfg");
    EXPECT_NE(std::string::npos, config.find("bind escape \"menu_activate\"")) << config;
    EXPECT_NE(std::string::npos, config.find("bind enter \"*menu_select\"")) << config;
}
