// The player in the demo level through the game program, driven with xdotool as a player would:
// the body walks onto the ammunition pickup behind the start and takes it, the attack button
// fires the weapon, whose script class says how much ammunition it fires from, and the weapon
// stands at the lower right of the view; the level's enemy strikes the body and falls to its
// shots. The program runs on an X server of the test's own.
#include "e2e/level.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using zanE2E::ConsolePlayer;
using zanE2E::Count;
using zanE2E::picture_s;
using zanE2E::ReadPNG;
using zanE2E::ReportValue;
using zanE2E::StampedTexts;
using zanE2E::StartDemoLevel;
using zanE2E::WaitForPlayTics;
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

// Where a report finds the body ("bugitgo": x, y, z, sector, yaw, pitch, roll), and the body's
// own tics at that report.
struct body_s {
    std::vector<double> at;
    int tics = INT_MIN;
};

// Reports of the body through a key bound to "bugit <name>", counted, so that each waits for its
// own file.
class BodyReports {
  public:
    // The two keys take turns, as for the tics.
    BodyReports(ConsolePlayer &player, zanGameProcess &game, const zanGameBase &base, std::string key,
                std::string otherKey, std::string name)
        : player(player), game(game), base(base), keys{std::move(key), std::move(otherKey)},
          name(std::move(name)) {}

    // The next report; its tics are INT_MIN without one, or once the body's tics have stood still
    // for a minute of reports (the clock only tells a game that no longer runs them).
    body_s Next() {
        body_s body;
        body.at = zanE2E::BodyReport(player, game, base, keys[reports % 2], name, reports + 1);
        reports++;
        body.tics = ReportValue(base.Read(name + ".txt"), "classname = zanPuppet", "gameTicks");
        const auto now = std::chrono::steady_clock::now();
        if (body.tics > lastTics || reports == 1) {
            lastTics = body.tics;
            advanced = now;
        } else if (now - advanced > std::chrono::minutes(1)) {
            ADD_FAILURE() << "the body's tics stand still at " << body.tics << "\n" << game.Stdout();
            body.tics = INT_MIN;
        }
        return body;
    }
    // The first report at least tics of the body's after since.
    body_s After(const body_s &since, int tics) {
        body_s body = Next();
        while (body.tics != INT_MIN && body.tics < since.tics + tics && game.Running()) {
            body = Next();
        }
        return body;
    }

  private:
    ConsolePlayer &player;
    zanGameProcess &game;
    const zanGameBase &base;
    const std::string keys[2];
    const std::string name;
    int reports = 0;
    int lastTics = INT_MIN;
    std::chrono::steady_clock::time_point advanced;
};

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
        "seta g_drawhud \"0\"\nseta developer \"1\"\n" +
            std::string(zanE2E::TIC_KEYS));
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Key("F5"));
    ASSERT_TRUE(player.WaitForLine("Wrote " + (base / "before.txt"))) << game.Stdout();
    ASSERT_TRUE(player.Key("F4"));
    // Put there first, then backwards until the box is taken (its message, "Bullets", is logged
    // in developer mode), and half a second of play to stand still.
    ASSERT_TRUE(WaitForPlayTics(game, player, 1)) << game.Stdout();
    ASSERT_TRUE(player.Xdotool("keydown s"));
    const bool taken =
        zanE2E::LineCounter(game, "Bullets (", zanE2E::LineCounter::LINE_START).WaitForMoreThan(0, 20.0);
    ASSERT_TRUE(player.Xdotool("keyup s"));
    ASSERT_TRUE(taken) << game.Stdout();
    ASSERT_TRUE(WaitForPlayTics(game, player, 30)) << game.Stdout();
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
    ASSERT_TRUE(WaitForPlayTics(game, player, 60)) << game.Stdout();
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
                       "bind F7 \"bugit at\"\n"
                       "bind w \"forward\"\nseta g_drawhud \"0\"\nseta g_drawweapon \"0\"\n");
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    BodyReports reports(player, game, base, "F5", "F7", "at");
    ASSERT_TRUE(player.Key("F4"));
    // A busy machine runs the tics late and in bursts: the body is walked until it stands still
    // against the wall over a quarter of a second of its own tics, however long that takes.
    body_s body;
    for (int i = 0; i < 20 && !(body.at.size() == 7 && std::abs(body.at[1] - 1980.0) < 1.0); i++) {
        body = reports.Next();
    }
    ASSERT_EQ(7u, body.at.size());
    ASSERT_NEAR(1980.0, body.at[1], 1.0) << "the body was not put in the low room";
    ASSERT_TRUE(player.Xdotool("keydown w"));
    for (int still = 0, i = 0; still < 2 && i < 40; i++) {
        const body_s later = reports.After(body, 15);
        ASSERT_EQ(7u, later.at.size());
        ASSERT_NE(INT_MIN, later.tics);
        still = later.at[1] > body.at[1] + 0.01 ? 0 : still + 1;
        body = later;
    }
    ASSERT_TRUE(player.Xdotool("keyup w"));
    // Let go, the body comes to rest with its centre on the floor's edge itself (y 2048), where
    // the floor's grid cell lies wholly behind the eye and only the wall beyond it is in view.
    body = reports.After(reports.Next(), 30);
    ASSERT_EQ(7u, body.at.size());
    const double last = body.at[1];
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
        "bind F8 \"bugitgo 1536 1856 0 473 0 0 0\"\nbind F9 \"bugit dived\"\nbind F10 quit\n" +
            std::string(zanE2E::TIC_KEYS));
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Key("F3"));
    EXPECT_TRUE(game.WaitForOutput("Checkpoint reached", 20.0)) << game.Stdout();
    ASSERT_TRUE(WaitForPlayTics(game, player, 30)) << game.Stdout();
    ASSERT_TRUE(player.Key("F5"));
    ASSERT_TRUE(player.WaitForLine("Wrote " + (base / "saved.txt"))) << game.Stdout();
    ASSERT_TRUE(player.Key("F4"));
    for (int i = 0; i < 100 && !base.Exists("saves/save_01.sav"); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(base.Exists("saves/save_01.sav")) << game.Stdout();
    // Half a second of play forwards, away from the saved place, before the load.
    ASSERT_TRUE(player.Xdotool("keydown w"));
    const bool walked = WaitForPlayTics(game, player, 30);
    ASSERT_TRUE(player.Xdotool("keyup w"));
    ASSERT_TRUE(walked) << game.Stdout();
    ASSERT_TRUE(WaitForPlayTics(game, player, 18)) << game.Stdout();
    ASSERT_TRUE(player.Key("F6"));
    // The level loads again: its map script 0 speaks a second time.
    EXPECT_TRUE(player.WaitForLine("demo: one second in", 2)) << game.Stdout();
    ASSERT_TRUE(player.Key("F7"));
    ASSERT_TRUE(player.WaitForLine("Wrote " + (base / "loaded.txt"))) << game.Stdout();
    ASSERT_TRUE(player.Key("F8"));
    // A second and a half of play to sink.
    ASSERT_TRUE(WaitForPlayTics(game, player, 90)) << game.Stdout();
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
                       "bind F5 \"bugit fight\"\nbind F7 \"bugit fight\"\nbind mouse_left \"attack\"\n");
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Key("F3"));
    ASSERT_TRUE(player.WaitForLine("demo: event area 21 ran map script 8", 1, 20.0)) << game.Stdout();

    const std::string wrote = "Wrote " + (base / "fight.txt");
    int reports = 0;
    // Reports one after another, the body's tics in each; false when the program stopped answering
    // or its tics have stood still for a minute (the clock only tells a game that no longer runs
    // them).
    int tics = INT_MIN;
    auto advanced = std::chrono::steady_clock::now();
    const auto report = [&](std::string &text) {
        // Two keys take turns, as for the tics.
        if (!player.Key(reports % 2 == 0 ? "F5" : "F7") || !player.WaitForLine(wrote, ++reports)) {
            return false;
        }
        text = base.Read("fight.txt");
        const int now = ReportValue(text, "classname = zanPuppet", "gameTicks");
        if (now > tics) {
            advanced = std::chrono::steady_clock::now();
        }
        tics = now;
        return tics != INT_MIN && std::chrono::steady_clock::now() - advanced < std::chrono::minutes(1);
    };
    // The enemy has forty seconds of play to strike, and the shots thirty to fell it.
    constexpr int STRIKE_TICS = 40 * 60;
    constexpr int FELL_TICS = 30 * 60;
    std::string text;
    int health = 100;
    int armour = 0;
    ASSERT_TRUE(report(text)) << game.Stdout();
    for (const int from = tics; tics < from + STRIKE_TICS && health >= 100;) {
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
    for (const int from = tics; tics < from + FELL_TICS && enemy > 0;) {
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
    const std::unique_ptr<zanGameProcess> running =
        StartDemoLevel(display, base,
                       "bind s \"backward\"\nbind w \"forward\"\nbind F5 \"bugit at\"\nbind F7 \"bugit at\"\n"
                       "bind F6 \"puke 87\"\n" +
                           std::string(zanE2E::TIC_KEYS));
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Xdotool("keydown s"));
    const bool floated = player.WaitForLine("demo: event area 19 ran map script 5", 1, 20.0);
    ASSERT_TRUE(player.Xdotool("keyup s"));
    ASSERT_TRUE(floated) << game.Stdout();
    // The camera's circle holds the body for about three seconds; forward is held until the
    // body stands on the hall's floor beyond the volume (y 128), for up to fifteen seconds of
    // the body's tics.
    constexpr int WALK_OUT_TICS = 15 * 60;
    BodyReports reports(player, game, base, "F5", "F7", "at");
    ASSERT_TRUE(player.Xdotool("keydown w"));
    body_s body = reports.Next();
    const int from = body.tics;
    std::vector<double> &at = body.at;
    while (body.tics != INT_MIN && body.tics < from + WALK_OUT_TICS &&
           !(at.size() == 7 && at[1] > 200.0 && std::abs(at[2]) < 1.0)) {
        body = reports.Next();
    }
    ASSERT_TRUE(player.Xdotool("keyup w"));
    ASSERT_EQ(7u, at.size());
    EXPECT_GT(at[1], 200.0) << "the body did not walk out of the volume";
    EXPECT_NEAR(0.0, at[2], 1.0) << "the body is not on the floor";
    // Past a weapon switch's lowering, ten tics and raising, had one been asked for.
    ASSERT_TRUE(WaitForPlayTics(game, player, 90)) << game.Stdout();
    ASSERT_TRUE(player.Key("F6"));
    EXPECT_TRUE(
        player.WaitForLine("demoreport: weapon 0 held, ammunition 24 and 0 (none), armour 0", 1, 20.0))
        << game.Stdout();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_EQ(std::string::npos, game.Stdout().find("DemoKnife")) << game.Stdout();
}
