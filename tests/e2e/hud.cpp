// The HUD over the demo level through the game program: the health plaque covers its place of the
// 640 x 480 layout stretched over the window, at 1280 x 720 and at 1024 x 768; "hud_opacity 0"
// leaves the level's pixels under it untouched; "g_showcrosshair 1" draws the crosshair at its own
// pixel size in the window's middle; a blow to the body flashes the view red and lowers the number
// on the plaque; a French game's pickup message is in French. The actors, the effects and the
// weapon in the view are not drawn, so two pictures of the still level differ only where the HUD
// draws. The program runs on an X server of the test's own.
#include "e2e/level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <string>

namespace {

using zanE2E::Changed;
using zanE2E::ConsolePlayer;
using zanE2E::Count;
using zanE2E::picture_s;
using zanE2E::ReadPNG;
using zanE2E::StartDemoLevel;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

// Each key changes the settings and takes the picture in the same frame.
const char *const CONFIG = "bind F12 screenshot\n"
                           "bind F5 \"g_drawhud 0; screenshot\"\n"
                           "bind F6 \"g_drawhud 1; hud_opacity 0; screenshot\"\n"
                           "bind F7 \"hud_opacity 255; g_showcrosshair 1; screenshot\"\n"
                           "bind F8 \"callfile hurt.txt Hurt; screenshot\"\n"
                           "hidedrawactors\nhidedrawfx\nseta g_drawweapon \"0\"\n";

// A blow from nowhere that leaves the body 1 of its 100.
const char *const HURT_SCRIPT = "void Hurt(void) {\n"
                                "    zPuppet @body = Player.Actor();\n"
                                "    body.InflictGenericDamage(null, 99);\n"
                                "    zStr line = \"hurt: health \";\n"
                                "    Sys.Print(line + body.Health());\n"
                                "}\n";

// Window pixels from (x0, y0) up to, not including, (x1, y1).
struct rect_s {
    int x0;
    int y0;
    int x1;
    int y1;
    int Area() const { return (x1 - x0) * (y1 - y0); }
};

// A rectangle of the HUD's 640 x 480 layout in the pixels of the picture's window, grown by margin
// pixels on every side (shrunk when it is negative).
rect_s InWindow(const picture_s &p, float x, float y, float w, float h, int margin = 0) {
    const float sx = static_cast<float>(p.width) / 640.0f;
    const float sy = static_cast<float>(p.height) / 480.0f;
    return {static_cast<int>(std::floor(x * sx)) - margin, static_cast<int>(std::floor(y * sy)) - margin,
            static_cast<int>(std::ceil((x + w) * sx)) + margin,
            static_cast<int>(std::ceil((y + h) * sy)) + margin};
}

int ChangedIn(const picture_s &a, const picture_s &b, const rect_s &r) {
    return Changed(a, b, r.x0, r.y0, r.x1, r.y1);
}

bool White(const uint8_t *p) {
    return p[0] >= 240 && p[1] >= 240 && p[2] >= 240;
}

// The flash's red over the level's green-grey floor.
bool Reddened(const uint8_t *p) {
    return p[0] > p[1] + 30 && p[0] > p[2] + 30;
}

// The health plaque and its picture at the lower left; the number sits on the plaque.
constexpr float PLAQUE[4] = {80.0f, 410.0f, 86.0f, 40.0f};
constexpr float HEALTH_ICON[4] = {38.0f, 410.0f, 42.0f, 44.0f};
constexpr float NUMBER[4] = {86.0f, 412.0f, 78.0f, 36.0f};
// The crosshair picture's size in window pixels.
constexpr int CROSSHAIR_SIZE = 16;

// A key whose printed setting counts the tics.
const char *const TIC_KEY = "bind F11 cl_maxlatetics\n";

bool WaitForTics(zanGameProcess &game, ConsolePlayer &player, int tics) {
    return zanE2E::WaitForTics(game, player, "F11", "cl_maxlatetics", tics);
}

// A blow's red flash starts at 192 and falls by 8 a tic.
constexpr int FLASH_TICS = 192 / 8;

// Its four white ticks: rows 7 and 8 of columns 2-5 and 10-13, and the same columns of those rows.
bool CrosshairTick(int x, int y) {
    const bool arm = (x >= 2 && x < 6) || (x >= 10 && x < 14);
    return ((y == 7 || y == 8) && arm) || ((x == 7 || x == 8) && ((y >= 2 && y < 6) || (y >= 10 && y < 14)));
}

struct shots_s {
    picture_s hud;
    picture_s noHud;
    picture_s transparent;
    picture_s crosshair;
};

// The demo level in a window of that size: the HUD, no HUD, the HUD at opacity 0, the HUD with the
// crosshair.
shots_s TakeShots(int width, int height) {
    shots_s shots;
    zanPrivateDisplay display("1920x1080x24");
    if (!display.Started()) {
        ADD_FAILURE() << display.Error();
        return shots;
    }
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running = StartDemoLevel(display, base, CONFIG, width, height);
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    const char *keys[] = {"F12", "F5", "F6", "F7"};
    picture_s *pictures[] = {&shots.hud, &shots.noHud, &shots.transparent, &shots.crosshair};
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(player.Key(keys[i]));
        const std::string name = "shot00" + std::to_string(i) + ".png";
        EXPECT_TRUE(player.WaitForLine("Saved Screenshot " + (base / name))) << game.Stdout();
        *pictures[i] = ReadPNG(base / name);
        EXPECT_EQ("", pictures[i]->error) << name;
        EXPECT_EQ(width, pictures[i]->width) << name;
        EXPECT_EQ(height, pictures[i]->height) << name;
    }
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    return shots;
}

void CheckLayout(int width, int height) {
    const shots_s shots = TakeShots(width, height);
    if (shots.crosshair.width != width || shots.crosshair.height != height) {
        return;
    }
    // The plaque's inside (its stretched edges blend with the level) against the level without
    // the HUD, and a band of pixels just outside each of its free sides.
    const rect_s plaque = InWindow(shots.hud, PLAQUE[0], PLAQUE[1], PLAQUE[2], PLAQUE[3]);
    const rect_s inside = InWindow(shots.hud, PLAQUE[0], PLAQUE[1], PLAQUE[2], PLAQUE[3], -3);
    EXPECT_GT(ChangedIn(shots.noHud, shots.hud, inside), inside.Area() * 95 / 100) << "the plaque";
    const rect_s right = {plaque.x1 + 3, plaque.y0, plaque.x1 + 10, plaque.y1};
    const rect_s above = {plaque.x0, plaque.y0 - 12, plaque.x1, plaque.y0 - 3};
    const rect_s below = {plaque.x0, plaque.y1 + 3, plaque.x1, std::min(height, plaque.y1 + 15)};
    EXPECT_EQ(0, ChangedIn(shots.noHud, shots.hud, right)) << "right of the plaque";
    EXPECT_EQ(0, ChangedIn(shots.noHud, shots.hud, above)) << "above the plaque";
    EXPECT_EQ(0, ChangedIn(shots.noHud, shots.hud, below)) << "below the plaque";

    // At opacity 0 the plaque, its picture and the number leave the level as it is.
    const rect_s icon = InWindow(shots.hud, HEALTH_ICON[0], HEALTH_ICON[1], HEALTH_ICON[2], HEALTH_ICON[3]);
    const rect_s health = {icon.x0 - 4, plaque.y0 - 8, plaque.x1 + 8, std::min(height, icon.y1 + 4)};
    EXPECT_GT(ChangedIn(shots.noHud, shots.hud, health), 0);
    EXPECT_EQ(0, ChangedIn(shots.noHud, shots.transparent, health)) << "hud_opacity 0";

    // The crosshair's ticks in the middle of the window at the picture's own size, its open
    // centre and everything around it as before.
    const int x0 = width / 2 - CROSSHAIR_SIZE / 2;
    const int y0 = height / 2 - CROSSHAIR_SIZE / 2;
    int ticks = 0;
    int others = 0;
    for (int y = 0; y < CROSSHAIR_SIZE; y++) {
        for (int x = 0; x < CROSSHAIR_SIZE; x++) {
            const bool white = White(shots.crosshair.At(x0 + x, y0 + y));
            ticks += CrosshairTick(x, y) && white ? 1 : 0;
            others += !CrosshairTick(x, y) && white && !White(shots.hud.At(x0 + x, y0 + y)) ? 1 : 0;
        }
    }
    EXPECT_EQ(32, ticks) << "the crosshair's ticks";
    EXPECT_EQ(0, others) << "white beside the ticks";
    const int inBox = Changed(shots.hud, shots.crosshair, x0, y0, x0 + CROSSHAIR_SIZE, y0 + CROSSHAIR_SIZE);
    const int around = Changed(shots.hud, shots.crosshair, x0 - 24, y0 - 24, x0 + CROSSHAIR_SIZE + 24,
                               y0 + CROSSHAIR_SIZE + 24);
    EXPECT_EQ(inBox, around) << "changed around the crosshair";
}

} // namespace

TEST(Hud, DrawsThePlaqueOverItsPlaceAndTheCrosshairAt1280x720) {
    CheckLayout(1280, 720);
}

TEST(Hud, DrawsThePlaqueOverItsPlaceAndTheCrosshairAt1024x768) {
    CheckLayout(1024, 768);
}

// A script called from the console strikes the body for 99 of its 100: the picture of the same
// frame is red all over the floor, and once the flash has faded the plaque shows "1", far less
// white than the "100" before it, while the health picture beside it stays as it was. One tic a
// frame at most, so that a loaded machine's late frames do not run the flash's 24 tics out between
// the blow and its picture; the picture after it waits for those tics.
TEST(Hud, ABlowFlashesTheViewAndLowersTheHealthNumber) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    base.Write("hurt.txt", HURT_SCRIPT);
    const std::unique_ptr<zanGameProcess> running =
        StartDemoLevel(display, base, std::string(CONFIG) + TIC_KEY + "seta cl_maxlatetics \"1\"\n");
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Key("F12"));
    ASSERT_TRUE(player.WaitForLine("Saved Screenshot " + (base / "shot000.png"))) << game.Stdout();
    ASSERT_TRUE(player.Key("F8"));
    ASSERT_TRUE(player.WaitForLine("hurt: health 1")) << game.Stdout();
    ASSERT_TRUE(player.WaitForLine("Saved Screenshot " + (base / "shot001.png"))) << game.Stdout();
    const picture_s before = ReadPNG(base / "shot000.png");
    const picture_s flash = ReadPNG(base / "shot001.png");
    ASSERT_EQ("", before.error);
    ASSERT_EQ("", flash.error);

    // The floor right of the ammunition plaque and above the HUD's plaques.
    const rect_s floor = {700, 560, 1000, 610};
    EXPECT_EQ(0, Count(before, floor.x0, floor.y0, floor.x1, floor.y1, Reddened));
    EXPECT_GT(Count(flash, floor.x0, floor.y0, floor.x1, floor.y1, Reddened), floor.Area() * 95 / 100);

    // A picture once the flash is over.
    ASSERT_TRUE(WaitForTics(game, player, FLASH_TICS)) << game.Stdout();
    ASSERT_TRUE(player.Key("F12"));
    ASSERT_TRUE(player.WaitForLine("Saved Screenshot " + (base / "shot002.png"))) << game.Stdout();
    const picture_s after = ReadPNG(base / "shot002.png");
    ASSERT_EQ("", after.error);
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_EQ(0, ChangedIn(before, after, floor)) << "the flash is over";

    const rect_s number = InWindow(before, NUMBER[0], NUMBER[1], NUMBER[2], NUMBER[3]);
    const int hundred = Count(before, number.x0, number.y0, number.x1, number.y1, White);
    const int one = Count(after, number.x0, number.y0, number.x1, number.y1, White);
    EXPECT_GT(one, 0);
    EXPECT_LT(one * 2, hundred) << "\"1\" against \"100\"";
    EXPECT_EQ(0,
              ChangedIn(before, after,
                        InWindow(before, HEALTH_ICON[0], HEALTH_ICON[1], HEALTH_ICON[2], HEALTH_ICON[3], 2)))
        << "the health picture";
}

// As long as the step of a player who taps the key.
constexpr int STEP_TICS = 18;

// A French game: a pickup put on the body's place and taken with a step forward says what it
// gave in French. A HUD message with developer 1 is logged as "<text> (<tics> tics)".
TEST(Hud, AFrenchGamesPickupMessageIsInFrench) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    base.Write("give.txt", "void Give(void) {\n"
                           "    zPuppet @body = Player.Actor();\n"
                           "    zVec3 at = body.Origin();\n"
                           "    ActorFactory.Spawn(\"bulletBox\", at.x, at.y, at.z, 0.0f,\n"
                           "                       body.GetSectorIndexAtLocation(at));\n"
                           "    Sys.Print(\"give: placed\");\n"
                           "}\n");
    const std::unique_ptr<zanGameProcess> running =
        StartDemoLevel(display, base,
                       std::string("seta developer \"1\"\nseta g_language \"1\"\nbind w \"forward\"\n"
                                   "bind F8 \"callfile give.txt Give\"\n") +
                           TIC_KEY);
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Key("F8"));
    ASSERT_TRUE(player.WaitForLine("give: placed")) << game.Stdout();
    // A step of a few tics.
    ASSERT_TRUE(player.Xdotool("keydown w"));
    ASSERT_TRUE(WaitForTics(game, player, STEP_TICS)) << game.Stdout();
    ASSERT_TRUE(player.Xdotool("keyup w"));
    EXPECT_TRUE(player.WaitForLine("Balles (120 tics)", 1, 30.0)) << game.Stdout();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_EQ(std::string::npos, game.Stdout().find("Bullets")) << game.Stdout();
    EXPECT_EQ(std::string::npos, game.Stdout().find("$pickup_")) << game.Stdout();
}
