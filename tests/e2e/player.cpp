// The player in the demo level through the game program, driven with xdotool as a player would:
// the body walks onto the ammunition pickup behind the start and takes it, the attack button
// fires the weapon, whose script class says how much ammunition it fires from, and the weapon
// stands at the lower right of the view; the level's enemy strikes the body and falls to its
// shots. The program runs on an X server of the test's own.
#include "e2e/level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using zanE2E::ConsolePlayer;
using zanE2E::Count;
using zanE2E::picture_s;
using zanE2E::ReadPNG;
using zanE2E::ReportValue;
using zanE2E::StampedTexts;
using zanE2E::StartDemoLevel;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

// Whether the object list of a "bugit" report holds an object of the class standing at (x, y).
bool HasObjectAt(const std::string &report, const std::string &classname, double x, double y) {
    std::istringstream lines(report);
    bool inClass = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("classname = ", 0) == 0) {
            inClass = line == "classname = " + classname;
        } else if (inClass && line.rfind("vOrigin = ", 0) == 0) {
            double ox = 0.0;
            double oy = 0.0;
            if (sscanf(line.c_str(), "vOrigin = %lf %lf", &ox, &oy) == 2 && std::abs(ox - x) < 1.0 &&
                std::abs(oy - y) < 1.0) {
                return true;
            }
            inClass = false;
        }
    }
    return false;
}

// The demo weapon's checkered blue-grey, against the level's green-grey floor and red walls.
bool WeaponBlue(const uint8_t *p) {
    return p[2] > p[1] + 10 && p[2] > p[0] + 10;
}

// The hall's bricks, against the grey the window is cleared to.
bool WallRed(const uint8_t *p) {
    return p[0] > p[1] + 20 && p[0] > p[2] + 20;
}

} // namespace

// The bullet box stands behind the start at (576, 176). The body is put beside it facing away
// (sector 72 of the hall's grid) and walks backwards over it; then the attack button is held.
// The pistol starts a new game with 24 bullets and the box holds 12: the weapon's class logs the
// 36 it fires its first shot from.
TEST(Player, TakesTheAmmunitionPickupAndFiresTheWeapon) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running = StartDemoLevel(
        display, base,
        "bind F12 screenshot\nbind F5 \"bugit before\"\nbind F6 \"bugit after\"\n"
        "bind F4 \"bugitgo 576 260 0 72 0 0 0\"\nbind s \"backward\"\nbind mouse_left \"attack\"\n"
        "seta g_drawhud \"0\"\n");
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Key("F5"));
    ASSERT_TRUE(player.WaitForLine("Wrote " + (base / "before.txt"))) << game.Stdout();
    ASSERT_TRUE(player.Key("F4"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(player.Xdotool("keydown s"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(player.Xdotool("keyup s"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(player.Xdotool("mousedown 1"));
    // Held, the weapon fires again once its kick has stopped.
    EXPECT_TRUE(player.WaitForLine("DemoWeapon: fires from 35", 1, 20.0)) << game.Stdout();
    ASSERT_TRUE(player.Key("F12"));
    ASSERT_TRUE(player.WaitForLine("Saved Screenshot " + (base / "shot000.png"))) << game.Stdout();
    ASSERT_TRUE(player.Xdotool("mouseup 1"));
    ASSERT_TRUE(player.Key("F6"));
    ASSERT_TRUE(player.WaitForLine("Wrote " + (base / "after.txt"))) << game.Stdout();
    // Released, the weapon fires no more.
    const auto fired = [&game] {
        int count = 0;
        for (const std::string &line : StampedTexts(game.Stdout())) {
            count += line.rfind("DemoWeapon: fires from ", 0) == 0 ? 1 : 0;
        }
        return count;
    };
    const int shots = fired();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(shots, fired()) << game.Stdout();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();

    EXPECT_TRUE(HasObjectAt(base.Read("before.txt"), "zanAmmoPickup", 576.0, 176.0));
    EXPECT_FALSE(HasObjectAt(base.Read("after.txt"), "zanAmmoPickup", 576.0, 176.0)) << "taken";
    EXPECT_TRUE(HasObjectAt(base.Read("after.txt"), "zanAmmoPickup", 672.0, 176.0)) << "the shells stay";
    const std::vector<std::string> lines = StampedTexts(game.Stdout());
    EXPECT_TRUE(zanE2E::InOrder(lines, {"DemoWeapon: fires from 36", "DemoWeapon: fires from 35"}));
    // One line a shot: the weapon's other callbacks say nothing.
    for (const std::string &line : lines) {
        EXPECT_TRUE(line.rfind("DemoWeapon: ", 0) != 0 || line.rfind("DemoWeapon: fires from ", 0) == 0)
            << line;
    }

    const picture_s shot = ReadPNG(base / "shot000.png");
    ASSERT_EQ("", shot.error);
    // The weapon at the lower right of the view (the HUD is off); the floor on the left holds none
    // of its colour.
    EXPECT_GT(Count(shot, 720, 500, 840, 640, WeaponBlue), 6000);
    EXPECT_EQ(0, Count(shot, 300, 500, 420, 640, WeaponBlue));
}

// A body walks up to the very edge of the floor (walking keeps no wall radius), and its eye with
// it: the wall there, standing a little beyond the floor, must still fill the view, not the grey
// outside the level. The body is put in the low room's far corner square (sector 485), facing
// the level's far wall (+y), and walks into it.
TEST(Player, AWallWalkedIntoFillsTheView) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running =
        StartDemoLevel(display, base,
                       "bind F12 screenshot\nbind F4 \"bugitgo 300 1980 0 485 0 0 0\"\nbind F5 \"bugit at\"\n"
                       "bind w \"forward\"\nseta g_drawhud \"0\"\nseta g_drawweapon \"0\"\n");
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    int reports = 0;
    const auto where = [&]() { return zanE2E::BodyReport(player, game, base, "F5", "at", ++reports); };
    ASSERT_TRUE(player.Key("F4"));
    // A busy machine runs the tics late and in bursts: the body is walked until it stands still
    // against the wall, however long that takes, rather than for a fixed time.
    std::vector<double> at;
    for (int i = 0; i < 20 && !(at.size() == 7 && std::abs(at[1] - 1980.0) < 1.0); i++) {
        at = where();
    }
    ASSERT_EQ(7u, at.size());
    ASSERT_NEAR(1980.0, at[1], 1.0) << "the body was not put in the low room";
    ASSERT_TRUE(player.Xdotool("keydown w"));
    double last = at[1];
    for (int still = 0, i = 0; still < 2 && i < 40; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        at = where();
        ASSERT_EQ(7u, at.size());
        still = at[1] > last + 0.01 ? 0 : still + 1;
        last = at[1];
    }
    ASSERT_TRUE(player.Xdotool("keyup w"));
    // Let go, the body comes to rest with its centre on the floor's edge itself (y 2048), where
    // the floor's grid cell lies wholly behind the eye and only the wall beyond it is in view.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    at = where();
    ASSERT_EQ(7u, at.size());
    last = at[1];
    EXPECT_GT(last, 2040.0) << "the body did not walk up to the wall";
    const picture_s shot = zanE2E::SavedShot(game, base, zanE2E::ShotName(0), player.Key("F12"));
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();

    ASSERT_EQ("", shot.error);
    // The middle of the view, 400 x 300 pixels: the wall, close up.
    EXPECT_GT(Count(shot, 440, 210, 840, 510, WallRed), 400 * 300 * 9 / 10) << "the body stood at y " << last;
}

// The demo level played further: the checkpoint behind the start says so (string 109 of the
// English table, "Checkpoint reached"), a save game keeps the body's place through a walk and a
// load, the body in the pool's deep end is under its surface (height 48), and "quit" ends the
// program cleanly. Hall square (i, j) holds sectors 2 (16 j + i) and the one
// after it (above the square's diagonal).
TEST(Player, ReachesTheCheckpointSavesLoadsAndDives) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running = StartDemoLevel(
        display, base,
        "seta developer \"1\"\nbind w \"forward\"\nbind F3 \"bugitgo 1088 64 0 16 0 0 0\"\n"
        "bind F4 \"savegame 1\"\nbind F5 \"bugit saved\"\nbind F6 \"loadgame 1\"\nbind F7 \"bugit loaded\"\n"
        "bind F8 \"bugitgo 1536 1856 0 473 0 0 0\"\nbind F9 \"bugit dived\"\nbind F10 quit\n");
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Key("F3"));
    bool checkpoint = false;
    for (int i = 0; i < 200 && !checkpoint; i++) {
        checkpoint = game.Stdout().find("Checkpoint reached") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(checkpoint) << game.Stdout();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(player.Key("F5"));
    ASSERT_TRUE(player.WaitForLine("Wrote " + (base / "saved.txt"))) << game.Stdout();
    ASSERT_TRUE(player.Key("F4"));
    for (int i = 0; i < 100 && !base.Exists("saves/save_01.sav"); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(base.Exists("saves/save_01.sav")) << game.Stdout();
    ASSERT_TRUE(player.Xdotool("keydown w"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(player.Xdotool("keyup w"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(player.Key("F6"));
    // The level loads again: its map script 0 speaks a second time.
    EXPECT_TRUE(player.WaitForLine("demo: one second in", 2)) << game.Stdout();
    ASSERT_TRUE(player.Key("F7"));
    ASSERT_TRUE(player.WaitForLine("Wrote " + (base / "loaded.txt"))) << game.Stdout();
    ASSERT_TRUE(player.Key("F8"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(player.Key("F9"));
    ASSERT_TRUE(player.WaitForLine("Wrote " + (base / "dived.txt"))) << game.Stdout();
    ASSERT_TRUE(player.Key("F10"));
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_EQ(std::string::npos, game.Stderr().find("ERROR: AddressSanitizer")) << game.Stderr();

    const std::vector<double> saved = zanE2E::BugitGo(base.Read("saved.txt"));
    const std::vector<double> loaded = zanE2E::BugitGo(base.Read("loaded.txt"));
    const std::vector<double> dived = zanE2E::BugitGo(base.Read("dived.txt"));
    ASSERT_EQ(7u, saved.size());
    ASSERT_EQ(7u, loaded.size());
    ASSERT_EQ(7u, dived.size());
    EXPECT_NEAR(1088.0, saved[0], 1.0);
    EXPECT_NEAR(64.0, saved[1], 1.0);
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(saved[k], loaded[k], 1.0) << "the saved place, coordinate " << k;
    }
    EXPECT_LT(dived[2], 48.0) << "under the pool's surface";
}

// The fight in the enemy's corner: the body is put on the way there (the event area that wakes the
// enemy, hall sector 119), facing it. The level's script shows the enemy close up and hands the
// body 25 armour; then the enemy comes, sees the body and strikes until the body's health falls
// (armour takes the first blows). Held, the attack button fires until the enemy is dead: the
// weapon's class logs the ammunition falling shot by shot.
TEST(Player, FightsTheEnemyThatSeesAndAttacks) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running =
        StartDemoLevel(display, base,
                       "seta developer \"1\"\nbind F3 \"bugitgo 1472 448 0 119 1.5708 0 0\"\n"
                       "bind F5 \"bugit fight\"\nbind mouse_left \"attack\"\n");
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Key("F3"));
    ASSERT_TRUE(player.WaitForLine("demo: event area 21 ran map script 8", 1, 20.0)) << game.Stdout();

    const std::string wrote = "Wrote " + (base / "fight.txt");
    int reports = 0;
    // One report a second; false when the program stopped answering.
    const auto report = [&](std::string &text) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        if (!player.Key("F5") || !player.WaitForLine(wrote, ++reports)) {
            return false;
        }
        text = base.Read("fight.txt");
        return true;
    };
    std::string text;
    int health = 100;
    int armour = 0;
    for (int i = 0; i < 40 && health >= 100; i++) {
        ASSERT_TRUE(report(text)) << game.Stdout();
        health = ReportValue(text, "------------Player Info", "health");
        armour = ReportValue(text, "------------Player Info", "armor");
    }
    EXPECT_LT(health, 100) << "the enemy's blows reach the body's health";
    EXPECT_LT(armour, 25) << "after the armour's";
    EXPECT_GT(health, 0) << text;

    ASSERT_TRUE(player.Xdotool("mousedown 1"));
    int enemy = ReportValue(text, "classname = zanAI", "health");
    EXPECT_EQ(50, enemy) << "unhurt before the first shot";
    for (int i = 0; i < 30 && enemy > 0; i++) {
        ASSERT_TRUE(report(text)) << game.Stdout();
        enemy = ReportValue(text, "classname = zanAI", "health");
    }
    ASSERT_TRUE(player.Xdotool("mouseup 1"));
    EXPECT_LE(enemy, 0) << "the enemy falls to the shots";
    // The counter the class logs falls by one each shot, from the 24 a new game starts with.
    const std::vector<std::string> lines = StampedTexts(game.Stdout());
    EXPECT_TRUE(zanE2E::InOrder(
        lines, {"DemoWeapon: fires from 24", "DemoWeapon: fires from 23", "DemoWeapon: fires from 22"}))
        << game.Stdout();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
}

// Backed into the anti-gravity volume behind the start (hall row 0) as a newcomer does, the body
// floats while the camera circles it, then walks out onto the hall's floor: the pistol it held
// is still in hand with the 24 rounds a new game gives it, and the knife, the one weapon that
// works under water, never came up.
TEST(Player, FloatsInTheAntiGravityVolumeAndWalksOutWithThePistol) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running = StartDemoLevel(
        display, base,
        "bind s \"backward\"\nbind w \"forward\"\nbind F5 \"bugit at\"\nbind F6 \"puke 87\"\n");
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Xdotool("keydown s"));
    const bool floated = player.WaitForLine("demo: event area 19 ran map script 5", 1, 20.0);
    ASSERT_TRUE(player.Xdotool("keyup s"));
    ASSERT_TRUE(floated) << game.Stdout();
    // The camera's circle holds the body for about three seconds; forward is held until the
    // body stands on the hall's floor beyond the volume (y 128), however long that takes.
    int reports = 0;
    const auto where = [&]() { return zanE2E::BodyReport(player, game, base, "F5", "at", ++reports); };
    ASSERT_TRUE(player.Xdotool("keydown w"));
    std::vector<double> at;
    for (int i = 0; i < 60 && !(at.size() == 7 && at[1] > 200.0 && std::abs(at[2]) < 1.0); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        at = where();
    }
    ASSERT_TRUE(player.Xdotool("keyup w"));
    ASSERT_EQ(7u, at.size());
    EXPECT_GT(at[1], 200.0) << "the body did not walk out of the volume";
    EXPECT_NEAR(0.0, at[2], 1.0) << "the body is not on the floor";
    // Past a weapon switch's lowering, ten tics and raising, had one been asked for.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(player.Key("F6"));
    EXPECT_TRUE(
        player.WaitForLine("demoreport: weapon 0 held, ammunition 24 and 0 (none), armour 0", 1, 20.0))
        << game.Stdout();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_EQ(std::string::npos, game.Stdout().find("DemoKnife")) << game.Stdout();
}
