// The front end through the game program, started as the README's run command starts it (no
// arguments, so the intro movie plays first and the window fills the screen) on an X server of
// the test's own, 1024 x 768, and driven with xdotool: the main menu shows with its selection bar
// on the first row, Down moves the bar one row, Return on New Game loads the start map, Escape
// opens the pause menu under its title plate and Escape again resumes, and Quit asks first and
// then ends the program in order (Return on its "no" only closes it), writing the default bindings to
// config.cfg.
#include "e2e/level.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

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

class MenuPlayer {
  public:
    MenuPlayer(zanGameProcess &program, const zanPrivateDisplay &screen, const zanGameBase &folder)
        : game(program), display(screen), base(folder) {}

    bool Key(const std::string &keys) { return display.Run("xdotool key --delay 150 " + keys) == 0; }
    bool Type(const std::string &text) { return display.Run("xdotool type --delay 30 '" + text + "'") == 0; }
    // Lets the menus fade in (20 tics) and the screen settle.
    static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); }
    // F12 (bound to "screenshot" through the console) and the picture it wrote.
    picture_s Shot() {
        const bool pressed = Key("F12");
        return zanE2E::SavedShot(game, base, zanE2E::ShotName(shots++), pressed);
    }

    // The pause plate's letters once Escape has opened it. A level opens the menu only once it
    // has faded in, and a loaded machine runs the fade's tics slower than the clock: Escape is
    // pressed again only when a few pictures in a row show no plate.
    int OpenPause() {
        int pixels = 0;
        for (int press = 0; press < 4 && pixels <= PLATE_SHOWN; press++) {
            if (!Key("Escape")) {
                return 0;
            }
            for (int shot = 0; shot < 4 && pixels <= PLATE_SHOWN; shot++) {
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                pixels = PlateLetterPixels(Shot());
            }
        }
        return pixels;
    }
    // The plate's letters in the pictures after Escape closed it, until they are gone (or the
    // last of a few pictures still shows them).
    int ClosePause() {
        if (!Key("Escape")) {
            return -1;
        }
        int pixels = 0;
        for (int shot = 0; shot < 8 && (shot == 0 || pixels != 0); shot++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            pixels = PlateLetterPixels(Shot());
        }
        return pixels;
    }

  private:
    zanGameProcess &game;
    const zanPrivateDisplay &display;
    const zanGameBase &base;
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
    // A key for screenshots that the console's own picture does not get into.
    ASSERT_TRUE(player.Key("grave"));
    ASSERT_TRUE(player.Type("bind f12 screenshot"));
    ASSERT_TRUE(player.Key("Return grave"));
    MenuPlayer::Settle();

    const picture_s first = player.Shot();
    ASSERT_TRUE(first.error.empty()) << first.error;
    ASSERT_EQ(WIDTH, first.width);
    ASSERT_EQ(HEIGHT, first.height);
    ASSERT_TRUE(player.Key("Down"));
    MenuPlayer::Settle();
    const picture_s second = player.Shot();
    ASSERT_TRUE(second.error.empty()) << second.error;
    // The bar left row 0 for row 1 and went no further: the last two rows look the same. (The
    // bar pulses, so the rows it is on are compared with margins.)
    EXPECT_GT(RowWarmth(first, 0), RowWarmth(second, 0) * 5 / 4);
    EXPECT_GT(RowWarmth(second, 1), RowWarmth(first, 1) * 21 / 20);
    EXPECT_EQ(RowWarmth(first, 3), RowWarmth(second, 3));
    EXPECT_EQ(RowWarmth(first, 4), RowWarmth(second, 4));

    // Up to New Game and Return: the start map's level script runs.
    ASSERT_TRUE(player.Key("Up Return"));
    ASSERT_TRUE(game.WaitForOutput("demo: map script 0")) << game.Stdout();
    MenuPlayer::Settle();
    EXPECT_EQ(0, PlateLetterPixels(player.Shot()));
    EXPECT_GT(player.OpenPause(), PLATE_SHOWN);
    EXPECT_EQ(0, player.ClosePause());

    // Pause, down to Quit: the question opens on "no", so Up comes before Return.
    ASSERT_TRUE(player.Key("Escape"));
    MenuPlayer::Settle();
    ASSERT_TRUE(player.Key("Down Down Down Down Down Return"));
    MenuPlayer::Settle();
    // Return on "no" closes the question only.
    ASSERT_TRUE(player.Key("Return"));
    MenuPlayer::Settle();
    ASSERT_TRUE(game.Running()) << game.Stdout();
    ASSERT_TRUE(player.Key("Return"));
    MenuPlayer::Settle();
    ASSERT_TRUE(player.Key("Up Return"));
    EXPECT_EQ(0, game.Wait(60.0)) << game.Stdout() << game.Stderr();
    EXPECT_FALSE(game.WasKilled()) << game.Stdout();
    const std::string config = base.Read("config.cfg");
    EXPECT_NE(std::string::npos, config.find("bind escape \"menu_activate\"")) << config;
    EXPECT_NE(std::string::npos, config.find("bind enter \"*menu_select\"")) << config;
}
