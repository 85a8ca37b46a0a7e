// A newcomer's play-through of the demo level through the game program, each test one of the
// things a first run meets: the key-count messages in every language, the game-over picture's
// words, the enemy waiting in its corner while the body stands at the start, a lost life coming
// back at the checkpoint last reached, every map's walls, floor and sky, the enemy's close-up
// without the weapon and the HUD, the pickups in view, the pistol's flash and the knife after its
// last round, the console's answers. The program runs on an X server of the test's own.
#include "e2e/level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

using zanE2E::ConsolePlayer;
using zanE2E::Count;
using zanE2E::picture_s;
using zanE2E::ReadPNG;
using zanE2E::StartDemoLevel;
using zanE2E::WaitForPlayTics;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

// A death that takes one of the body's lives, as a fall or the enemy's claws would.
const char *const DIE_SCRIPT = "void Die(void) {\n"
                               "    PlayLoop.HandlePlayerDeath(true);\n"
                               "}\n";

// The play tic, the body's health and where the level's enemy stands, on one line.
const char *const REPORT_SCRIPT =
    "void Report(void) {\n"
    "    zActor @enemy = World.GetActorByTID(30);\n"
    "    zStr line = \"report: \";\n"
    "    Sys.Print(line + PlayLoop.Ticks() + \" \" + Player.Actor().Health() + \" \" +\n"
    "              (enemy is null ? zVec3() : enemy.Origin()).ToString());\n"
    "}\n";

// The wall's red-brown bricks and the floor's green-grey flags.
bool Brick(const uint8_t *p) {
    return p[0] > p[1] + 40 && p[0] > p[2] + 40;
}
bool Flag(const uint8_t *p) {
    return p[1] > p[0] + 10 && p[1] > p[2] + 5;
}
// The sky's clouds: blue over the red and the green.
bool Cloud(const uint8_t *p) {
    return p[2] > p[0] + 20 && p[2] > p[1] + 5;
}

// The demo weapon's checkered blue-grey, and the light grey of the HUD's numbers.
bool WeaponBlue(const uint8_t *p) {
    return p[2] > p[1] + 10 && p[2] > p[0] + 10;
}
bool NumberGrey(const uint8_t *p) {
    return p[0] >= 170 && p[1] >= 170 && p[2] >= 170 && abs(p[0] - p[2]) < 24;
}

// The muzzle flash's warm white.
bool Flash(const uint8_t *p) {
    return p[0] > 235 && p[1] > 200 && p[2] > 120 && p[2] < 235;
}

// Spends every round of the weapon in hand.
const char *const EMPTY_SCRIPT = "void Empty(void) {\n"
                                 "    Player.ConsumeAmmo(Player.GetAmmo(Player.CurrentWeapon()));\n"
                                 "    Sys.Print(\"empty: spent\");\n"
                                 "}\n";

// The game-over picture's letters, light gold over its dark red plate.
bool GameOverInk(const uint8_t *p) {
    return p[0] > 200 && p[1] > 170 && p[2] > 100 && p[2] < 190;
}

// The body's own tics so far in the report that a key bound to "bugit <name>" asks for, the
// count-th of that name; INT_MIN without a body (a failure too without a report).
int BodyTics(ConsolePlayer &player, zanGameProcess &game, const zanGameBase &base, const std::string &key,
             const std::string &name, int count) {
    if (!player.Key(key) || !player.WaitForLine("Wrote " + (base / (name + ".txt")), count)) {
        ADD_FAILURE() << "no report " << name << "\n" << game.Stdout();
        return INT_MIN;
    }
    return zanE2E::ReportValue(base.Read(name + ".txt"), "classname = zanPuppet", "gameTicks");
}

} // namespace

// The demo's one key is still to find: the event area behind the start (map script 3, "puke 3")
// counts the keys left in each language. Then the body takes the key from the row of pickups
// (at (864, 176), sector 76 of the hall's grid lies behind it) and is told that all are found. A
// HUD message with developer 1 is logged as "<text> (<tics> tics)"; no key of a table shows.
TEST(PlayThrough, KeyMessagesAreTextsInEveryLanguage) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running =
        StartDemoLevel(display, base,
                       "seta developer \"1\"\nseta g_drawhud \"0\"\nbind s \"backward\"\n"
                       "bind F1 \"g_language 0; puke 3\"\nbind F2 \"g_language 1; puke 3\"\nbind F3 "
                       "\"g_language 2; puke 3\"\n"
                       "bind F4 \"g_language 3; puke 3\"\nbind F5 \"g_language 4; puke 3\"\n"
                       "bind F6 \"g_language 0; bugitgo 864 260 0 76 0 0 0\"\n" +
                           std::string(zanE2E::TIC_KEYS));
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    struct language_s {
        const char *key;
        const char *oneLeft;
    };
    static const language_s languages[] = {
        {"F1", "One key left (480 tics)"},          {"F2", "Plus qu'une cl\xE9 (480 tics)"},
        {"F3", "Noch ein Schl\xFCssel (480 tics)"}, {"F4", "Ancora una chiave (480 tics)"},
        {"F5", "Queda una llave (480 tics)"},
    };
    int runs = 0;
    for (const language_s &language : languages) {
        ASSERT_TRUE(player.Key(language.key));
        runs++;
        EXPECT_TRUE(player.WaitForLine(language.oneLeft, 1, 20.0)) << language.key << "\n" << game.Stdout();
        EXPECT_TRUE(player.WaitForLine("demo: map script 3 halts map script 1", runs, 20.0)) << game.Stdout();
    }
    ASSERT_TRUE(player.Key("F6"));
    // Put in front of the key before it walks, then backwards over it until the key is taken.
    ASSERT_TRUE(WaitForPlayTics(game, player, 1)) << game.Stdout();
    ASSERT_TRUE(player.Xdotool("keydown s"));
    const bool found = player.WaitForLine("All keys found (480 tics)", 1, 30.0);
    ASSERT_TRUE(player.Xdotool("keyup s"));
    EXPECT_TRUE(found) << game.Stdout();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_EQ(std::string::npos, game.Stdout().find("$str_")) << game.Stdout();
}

// The body starts with two lives to lose: the third death ends the game. The game-over picture
// fades in over a second and stays until a new game starts four seconds after the death; it
// carries its words itself ("GAME OVER", in the middle of the 320 x 240 screen, which the
// 1280 x 720 window stretches four times across and three times down).
TEST(PlayThrough, TheGameOverPictureSaysSo) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    base.Write("die.txt", DIE_SCRIPT);
    const std::unique_ptr<zanGameProcess> running = StartDemoLevel(
        display, base, "bind F8 \"callfile die.txt Die\"\nbind F12 screenshot\nseta cl_maxlatetics \"1\"\n");
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    // A body coming back after a death is first shown from around it; Escape cuts that short.
    for (int death = 1; death <= 2; death++) {
        ASSERT_TRUE(player.Key("F8"));
        ASSERT_TRUE(player.WaitForLine("demo: one second in", death + 1)) << game.Stdout();
        ASSERT_TRUE(player.Key("Escape"));
    }
    ASSERT_TRUE(player.Key("F12"));
    ASSERT_TRUE(player.WaitForLine("Saved Screenshot " + (base / "shot000.png"))) << game.Stdout();
    const picture_s alive = ReadPNG(base / "shot000.png");
    ASSERT_EQ("", alive.error);
    // The plate spans 256 x 64 of the 320 x 240 screen around its middle.
    const int x0 = 640 - 512;
    const int y0 = 360 - 96;
    EXPECT_EQ(0, Count(alive, x0, y0, x0 + 1024, y0 + 192, GameOverInk));
    ASSERT_TRUE(player.Key("F8"));
    // Any key pressed once the plate has been up a second starts the new game, so its pictures
    // are bug reports asked for through the console, which takes those keys itself (a report's
    // picture holds the game alone). The plate is up from about a second of play until the new
    // game three seconds later, so reports are asked for one after another until one shows the
    // plate or the new game's body counts its tics afresh (or twenty have not). One tic a frame
    // at most: a report's slow frame is not followed by a burst of tics that skips the plate.
    int ink = 0;
    int bodyTics = INT_MIN;
    bool newGame = false;
    for (int report = 1; report <= 20 && ink <= 8000 && !newGame; report++) {
        const std::string title = "over" + std::to_string(report);
        ASSERT_TRUE(player.Key("grave"));
        ASSERT_TRUE(player.Type("bugit " + title));
        ASSERT_TRUE(player.Key("Return grave"));
        ASSERT_TRUE(player.WaitForLine("Wrote " + (base / (title + ".txt")))) << game.Stdout();
        const int tics = zanE2E::ReportValue(base.Read(title + ".txt"), "classname = zanPuppet", "gameTicks");
        newGame = tics < bodyTics;
        bodyTics = tics;
        const picture_s over = ReadPNG(base / (title + ".png"));
        ASSERT_EQ("", over.error);
        ink = Count(over, x0, y0, x0 + 1024, y0 + 192, GameOverInk);
    }
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_GT(ink, 8000) << game.Stdout();
}

// Left standing at the start for two minutes of play (7,200 tics), the body is neither found nor
// hurt: the enemy sleeps in its corner, at (1856, 448) facing the way in, until the body comes
// near. Only the play tics count, so a loaded machine that runs them slowly waits longer.
TEST(PlayThrough, TheEnemyWaitsInItsCornerWhileTheBodyStandsAtTheStart) {
    constexpr int TWO_MINUTES = 7200;
    // Reports in a row whose play tic has not moved on: the game no longer runs its tics.
    constexpr int STANDING_STILL = 6;
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    base.Write("report.txt", REPORT_SCRIPT);
    const std::unique_ptr<zanGameProcess> running =
        StartDemoLevel(display, base, "bind F9 \"callfile report.txt Report\"\n", 640, 360);
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    int tics = 0;
    int health = 0;
    float x = 0.0f;
    float y = 0.0f;
    // The reports' lines so far, the last one read into the figures.
    const auto reports = [&] {
        int count = 0;
        for (const std::string &line : zanE2E::StampedTexts(game.Stdout())) {
            if (line.rfind("report: ", 0) == 0) {
                count++;
                EXPECT_EQ(4, sscanf(line.c_str(), "report: %d %d %f %f", &tics, &health, &x, &y)) << line;
            }
        }
        return count;
    };
    // Reported every few seconds until the play tics pass two minutes: the clock only paces the
    // reports (each builds its file anew) and tells a game whose tics stand still.
    int still = 0;
    for (int report = 1, last = -1; tics < TWO_MINUTES && still < STANDING_STILL && game.Running();
         report++) {
        if (report > 1) {
            std::this_thread::sleep_for(std::chrono::seconds(5));
        }
        ASSERT_TRUE(player.Key("F9"));
        for (int wait = 0; wait < 300 && reports() < report; wait++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_EQ(report, reports()) << game.Stdout();
        EXPECT_EQ(100, health) << "at tic " << tics;
        EXPECT_LT(std::hypot(x - 1856.0f, y - 448.0f), 64.0f) << "at tic " << tics << ": " << x << " " << y;
        still = tics > last ? 0 : still + 1;
        last = tics;
    }
    EXPECT_LT(still, STANDING_STILL) << "the play tics stand still at " << tics;
    EXPECT_GE(tics, TWO_MINUTES);
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
}

// The checkpoint's marker stands in its area at (1088, 64) and the save area's at (1216, 64), both
// facing the south wall (a body brought to one faces away from it); the squares behind the start are hall
// sectors 16 and 18. A lost life comes back at the marker of the checkpoint the body last stepped into,
// facing its way, whichever way the body faced there. The save area asks whether to save first ("No",
// highlighted, is Return).
TEST(PlayThrough, ALostLifeComesBackAtTheLastCheckpoint) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    base.Write("die.txt", DIE_SCRIPT);
    const std::unique_ptr<zanGameProcess> running =
        StartDemoLevel(display, base,
                       "seta developer \"1\"\nbind F8 \"callfile die.txt Die\"\nbind enter \"*menu_select\"\n"
                       "bind F3 \"bugitgo 1088 40 0 16 2.5 0 0\"\nbind F4 \"bugitgo 1216 40 0 18 -2.5 0 0\"\n"
                       "bind F5 \"bugit checkpoint\"\nbind F6 \"bugit saveArea\"\nbind F7 \"bugit tics\"\n"
                       "bind F9 \"bugit tics\"\n" +
                           std::string(zanE2E::TIC_KEYS));
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    int ticReports = 0;
    const auto bodyTics = [&] {
        // Two keys take turns, as for the tics.
        EXPECT_TRUE(player.Key(ticReports % 2 == 0 ? "F7" : "F9"));
        EXPECT_TRUE(player.WaitForLine("Wrote " + (base / "tics.txt"), ++ticReports)) << game.Stdout();
        return zanE2E::ReportValue(base.Read("tics.txt"), "classname = zanPuppet", "gameTicks");
    };
    // Game time for the view to come back to the body: the body's own tics, counted by reports.
    const auto waitForBodyTics = [&](int tics) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        const int from = bodyTics();
        int now = from;
        while (now != INT_MIN && now < from + tics && game.Running() &&
               std::chrono::steady_clock::now() < deadline) {
            now = bodyTics();
        }
        EXPECT_GE(now, from + tics) << "the body's tics stand still";
    };
    // The rebirth's sequence shows the body playing its animation; its fade in takes 24 tics.
    const auto waitForRebirth = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        int animation = -1;
        while (animation != 2550 && game.Running() && std::chrono::steady_clock::now() < deadline) {
            bodyTics();
            animation = zanE2E::ReportValue(base.Read("tics.txt"), "classname = zanPuppet", "animID");
        }
        EXPECT_EQ(2550, animation) << "the rebirth's sequence";
        waitForBodyTics(36);
    };
    const auto reportAfterDeath = [&](const std::string &name, const char *key, int levelStarts) {
        EXPECT_TRUE(player.Key("F8"));
        EXPECT_TRUE(player.WaitForLine("demo: one second in", levelStarts)) << game.Stdout();
        // The view from around the body that came back, cut short once it has faded in (before, the
        // key would open the pause menu).
        waitForRebirth();
        EXPECT_TRUE(player.Key("Escape"));
        EXPECT_TRUE(player.Key(key));
        EXPECT_TRUE(player.WaitForLine("Wrote " + (base / (name + ".txt")))) << game.Stdout();
        // The camera's fade back to the player.
        EXPECT_TRUE(WaitForPlayTics(game, player, 60)) << game.Stdout();
        return zanE2E::BugitGo(base.Read(name + ".txt"));
    };

    ASSERT_TRUE(player.Key("F3"));
    ASSERT_TRUE(player.WaitForLine("Checkpoint reached (120 tics)", 1, 30.0)) << game.Stdout();
    const std::vector<double> checkpoint = reportAfterDeath("checkpoint", "F5", 2);
    // The save area's question fades in over 20 tics before it takes Return, and out again after.
    ASSERT_TRUE(player.Key("F4"));
    ASSERT_TRUE(WaitForPlayTics(game, player, 45)) << game.Stdout();
    ASSERT_TRUE(player.Key("Return"));
    ASSERT_TRUE(WaitForPlayTics(game, player, 45)) << game.Stdout();
    const std::vector<double> saveArea = reportAfterDeath("saveArea", "F6", 3);
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();

    struct place_s {
        const char *name;
        const std::vector<double> &at;
        double x;
    };
    for (const place_s &place :
         {place_s{"checkpoint", checkpoint, 1088.0}, place_s{"save area", saveArea, 1216.0}}) {
        ASSERT_EQ(7u, place.at.size()) << place.name;
        EXPECT_NEAR(place.x, place.at[0], 1.0) << place.name;
        EXPECT_NEAR(64.0, place.at[1], 1.0) << place.name;
        EXPECT_NEAR(0.0, place.at[4], 0.01) << place.name << " faces into the hall";
    }
}

// Every map of the package is drawn as a place from its player start: walls' bricks across the
// middle of the view above the floor's flags, and the sky's clouds where the view reaches over
// the walls, not an empty frame of the clear colour. The training room's start faces its far
// wall 724 units off, the demo level's the hall and the pillars beyond the first crate, the
// arena's the end of its wall across the middle (64 units wide), 272 units off, with the walls
// around it.
TEST(PlayThrough, EveryMapOfThePackageDrawsItsWallsFloorAndSky) {
    // The level's fade-in takes 24 tics; the margin covers its start.
    constexpr int FADE_IN_TICS = 36;
    struct Case {
        const char *map;
        int bricks; // at least, in the middle band
        int flags;  // at least, in the lower part
        int sky;    // at least, in the upper part (the clear colour's grey is no cloud)
    };
    const Case cases[] = {
        {"maps/room.map", 40000, 100000, 20000},
        {"maps/demo.map", 10000, 100000, 20000},
        {"maps/arena.map", 10000, 100000, 5000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.map);
        zanPrivateDisplay display("1920x1080x24");
        ASSERT_TRUE(display.Started()) << display.Error();
        zanGameBase base;
        {
            std::ofstream config(base / "config.cfg");
            config << "seta developer \"1\"\nbind F12 screenshot\nbind F5 \"bugit start\"\n"
                      "bind F6 \"bugit start\"\nseta g_drawhud \"0\"\nseta g_drawweapon \"0\"\n";
        }
        std::vector<std::string> arguments = zanE2E::WINDOW_1280;
        arguments.insert(arguments.end(), {"-runmap", c.map});
        zanGameProcess game(arguments, base.Path(),
                            zanGameProcess::environment_t{{"DISPLAY", display.Name()}});
        ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout() << game.Stderr();
        ConsolePlayer player(game, display);
        ASSERT_TRUE(player.Xdotool(
            "search --sync --name 'Vantor EX' windowfocus --sync mousemove --window %1 1270 710"));
        // A map without a script says nothing when its fade-in is over: the body's tics, which
        // count from the level's start, tell it in reports. A report asked for in the tic that
        // loads the level is not written, so the first is asked for once that tic has linked the
        // map's sectors (said in developer mode), to be read in a tic after it.
        ASSERT_TRUE(game.WaitForOutput("zanWorld::LinkSectorBridges:")) << game.Stdout();
        int reports = 0;
        int tics = INT_MIN;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (tics < FADE_IN_TICS && !HasFailure() && game.Running() &&
               std::chrono::steady_clock::now() < deadline) {
            // Two keys take turns, as for the tics.
            tics = BodyTics(player, game, base, reports % 2 == 0 ? "F5" : "F6", "start", reports + 1);
            reports++;
        }
        ASSERT_GE(tics, FADE_IN_TICS) << "the level's tics did not come\n" << game.Stdout();
        const picture_s picture = zanE2E::SavedShot(game, base, zanE2E::ShotName(0), player.Key("F12"));
        ASSERT_EQ("", picture.error);
        const int bricks = Count(picture, 400, 220, 880, 360, Brick);
        const int flags = Count(picture, 0, 500, 1280, 720, Flag);
        const int sky = Count(picture, 0, 0, 1280, 200, Cloud);
        game.Signal(SIGTERM);
        EXPECT_EQ(0, game.Wait()) << game.Stderr();
        EXPECT_GT(bricks, c.bricks);
        EXPECT_GT(flags, c.flags);
        EXPECT_GE(sky, c.sky);
    }
}

// On the way to the enemy's corner (hall sector 119, the event area that wakes it) the camera
// shows the enemy close up: the camera's view holds neither the weapon at the lower right nor the
// HUD's health number at the lower left, which the body's own view showed a moment before.
TEST(PlayThrough, TheEnemysCloseUpShowsNoWeaponAndNoHud) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running =
        StartDemoLevel(display, base,
                       "bind F12 screenshot\nbind F3 \"bugitgo 1472 448 0 119 1.5708 0 0\"\n"
                       "seta cl_maxlatetics \"1\"\n" +
                           std::string(zanE2E::TIC_KEYS));
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    // The body's own view is taken at the start: taken with the move, a loaded machine could
    // play the tic that wakes the camera before it draws the picture.
    ASSERT_TRUE(player.Key("F12"));
    ASSERT_TRUE(player.WaitForLine("Saved Screenshot " + (base / "shot000.png"))) << game.Stdout();
    ASSERT_TRUE(player.Key("F3"));
    ASSERT_TRUE(player.WaitForLine("demo: event area 21 ran map script 8", 1, 20.0)) << game.Stdout();
    // Past the camera's fade into its view (24 tics out, 24 in), well before the script lets it go
    // at 120; one tic a frame, so the picture is asked for within a few tics of the count.
    ASSERT_TRUE(WaitForPlayTics(game, player, 60)) << game.Stdout();
    ASSERT_TRUE(player.Key("F12"));
    ASSERT_TRUE(player.WaitForLine("Saved Screenshot " + (base / "shot001.png"))) << game.Stdout();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();

    const picture_s body = ReadPNG(base / "shot000.png");
    const picture_s closeUp = ReadPNG(base / "shot001.png");
    ASSERT_EQ("", body.error);
    ASSERT_EQ("", closeUp.error);
    // The weapon at the lower right; the health number on its plaque (86, 412, 78 x 36 of the
    // HUD's 640 x 480).
    EXPECT_GT(Count(body, 720, 500, 840, 640, WeaponBlue), 2000);
    EXPECT_GT(Count(body, 172, 618, 328, 672, NumberGrey), 100);
    EXPECT_EQ(0, Count(closeUp, 720, 500, 840, 640, WeaponBlue));
    EXPECT_EQ(0, Count(closeUp, 172, 618, 328, 672, NumberGrey));
}

// From (960, 400) facing the south wall (hall sector 110) the body sees the row of pickups along
// it, 224 away: with the actors drawn the row is there, with "hidedrawactors" it is gone.
TEST(PlayThrough, ThePickupsAreSeenBeforeTheyAreTaken) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running =
        StartDemoLevel(display, base,
                       "seta g_drawhud \"0\"\nseta g_drawweapon \"0\"\nhidedrawfx\n"
                       "bind F3 \"bugitgo 960 400 0 110 3.1416 0 0\"\nbind F5 screenshot\n"
                       "bind F6 \"hidedrawactors; screenshot\"\n" +
                           std::string(zanE2E::TIC_KEYS));
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Key("F3"));
    ASSERT_TRUE(WaitForPlayTics(game, player, 30)) << game.Stdout();
    ASSERT_TRUE(player.Key("F5"));
    ASSERT_TRUE(player.WaitForLine("Saved Screenshot " + (base / "shot000.png"))) << game.Stdout();
    ASSERT_TRUE(player.Key("F6"));
    ASSERT_TRUE(player.WaitForLine("Saved Screenshot " + (base / "shot001.png"))) << game.Stdout();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();

    const picture_s drawn = ReadPNG(base / "shot000.png");
    const picture_s hidden = ReadPNG(base / "shot001.png");
    ASSERT_EQ("", drawn.error);
    ASSERT_EQ("", hidden.error);
    // The row stands on the floor's far edge, across the view's middle.
    EXPECT_GT(zanE2E::Changed(drawn, hidden, 0, 380, 1280, 480), 3000);
}

// A shot flashes at the muzzle, the barrel's far end (from (700, 1000), hall sector 234, facing
// the west wall). F7 fires once and takes a picture of the frame that follows the shot's tic (one
// tic a frame at most while it does, so the flash of 8 tics is caught at its brightest, however
// slow the frames are). Once the rounds are spent the pistol is lowered for the knife, which needs none:
// held, the button swings the knife, with no shot and no flash.
TEST(PlayThrough, AShotFlashesAtTheMuzzleAndAnEmptyPistolGivesWayToTheKnife) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    base.Write("empty.txt", EMPTY_SCRIPT);
    const std::unique_ptr<zanGameProcess> running = StartDemoLevel(
        display, base,
        "seta g_drawhud \"0\"\nseta cl_maxlatetics \"1\"\nbind mouse_left attack\nbind F5 screenshot\n"
        "bind F7 attack\nbind F7 screenshot\nbind F9 \"cl_maxlatetics 16\"\n"
        "bind F3 \"bugitgo 700 1000 0 234 -1.5708 0 0\"\nbind F8 \"callfile empty.txt Empty\"\n" +
            std::string(zanE2E::TIC_KEYS));
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Key("F3"));
    ASSERT_TRUE(WaitForPlayTics(game, player, 30)) << game.Stdout();
    constexpr int FLASH_PIXELS = 300;
    int shots = 0;
    // The next picture's flash pixels in the view's middle, and where their middle lies.
    double flashX = 0.0;
    double flashY = 0.0;
    const auto nextPicture = [&](const char *key) {
        const std::string name =
            "shot" + std::string(shots < 10 ? "00" : "0") + std::to_string(shots) + ".png";
        EXPECT_TRUE(player.Key(key));
        EXPECT_TRUE(player.WaitForLine("Saved Screenshot " + (base / name))) << game.Stdout();
        shots++;
        const picture_s shot = ReadPNG(base / name);
        EXPECT_EQ("", shot.error) << name;
        const int count = Count(shot, 400, 300, 880, 620, Flash);
        double sumX = 0.0;
        double sumY = 0.0;
        for (int y = 300; y < 620; y++) {
            for (int x = 400; x < 880; x++) {
                if (Flash(shot.At(x, y))) {
                    sumX += x;
                    sumY += y;
                }
            }
        }
        flashX = count > 0 ? sumX / count : 0.0;
        flashY = count > 0 ? sumY / count : 0.0;
        return count;
    };
    // Held, pictures while the button is held, which is let go once the knife has swung: the
    // most flash pixels of any.
    const auto flashes = [&](int pictures) {
        int most = 0;
        EXPECT_TRUE(player.Xdotool("mousedown 1"));
        for (int i = 0; i < pictures; i++) {
            most = std::max(most, nextPicture("F5"));
        }
        EXPECT_TRUE(player.WaitForLine("DemoKnife: swings", 1, 20.0)) << game.Stdout();
        EXPECT_TRUE(player.Xdotool("mouseup 1"));
        return most;
    };
    EXPECT_GT(nextPicture("F7"), FLASH_PIXELS);
    // At the muzzle: the far end of the barrel, which stands out of the weapon's body at about
    // (717 to 743, 482 to 490) of the picture, not beside it.
    EXPECT_NEAR(730.0, flashX, 20.0);
    EXPECT_NEAR(486.0, flashY, 15.0);
    ASSERT_TRUE(player.WaitForLine("DemoWeapon: fires from 24", 1, 20.0)) << game.Stdout();
    // The game's time at the clock's pace again, a loaded machine's slow frames catching up, so
    // that the weapons change while the button is held below.
    ASSERT_TRUE(player.Key("F9"));
    // The last shot's kick over, the rounds are spent.
    ASSERT_TRUE(WaitForPlayTics(game, player, 60)) << game.Stdout();
    ASSERT_TRUE(player.Key("F8"));
    ASSERT_TRUE(player.WaitForLine("empty: spent", 1, 20.0)) << game.Stdout();
    ASSERT_TRUE(WaitForPlayTics(game, player, 60)) << game.Stdout();
    const auto firedShots = [&] {
        int count = 0;
        for (const std::string &line : zanE2E::StampedTexts(game.Stdout())) {
            count += line.rfind("DemoWeapon: fires from", 0) == 0 ? 1 : 0;
        }
        return count;
    };
    const int fired = firedShots();
    EXPECT_EQ(0, flashes(6));
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    const int firedAfter = firedShots();
    EXPECT_EQ(fired, firedAfter) << "no shot without ammunition";
}

// The console answers: a slot outside 0 to 15 and an empty slot are refused with a warning. A body
// put 64 above the start's floor (hall sector 68) by "bugitgo" falls back to it, and "fly" then
// says what it does: on, then off.
TEST(PlayThrough, TheConsoleSaysWhatItRefusesAndFlySaysWhatItDoes) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running =
        StartDemoLevel(display, base,
                       "seta developer \"1\"\nbind F1 \"savegame 16\"\nbind F2 \"loadgame 7\"\n"
                       "bind F3 \"bugitgo 300 260 64 68 0 0 0\"\nbind F4 fly\nbind F6 \"bugit landed\"\n" +
                           std::string(zanE2E::TIC_KEYS));
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Key("F1 F2 F3"));
    // A second and a half of play for the fall.
    ASSERT_TRUE(WaitForPlayTics(game, player, 90)) << game.Stdout();
    ASSERT_TRUE(player.Key("F6"));
    ASSERT_TRUE(player.WaitForLine("Wrote " + (base / "landed.txt"))) << game.Stdout();
    ASSERT_TRUE(player.Key("F4"));
    ASSERT_TRUE(game.WaitForOutput("FLY MODE ON", 20.0)) << game.Stdout();
    ASSERT_TRUE(player.Key("F4"));
    ASSERT_TRUE(game.WaitForOutput("FLY MODE OFF", 20.0)) << game.Stdout();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();

    const std::string out = game.Stdout();
    EXPECT_NE(std::string::npos, out.find("savegame: \"16\" is not a slot from 0 to 15")) << out;
    EXPECT_NE(std::string::npos, out.find("saves/save_07.sav holds no save game")) << out;
    EXPECT_LT(out.find("FLY MODE ON"), out.find("FLY MODE OFF")) << out;
    const std::vector<double> landed = zanE2E::BugitGo(base.Read("landed.txt"));
    ASSERT_EQ(7u, landed.size());
    EXPECT_NEAR(0.0, landed[2], 1.0) << "back on the floor";
}
