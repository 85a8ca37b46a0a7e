// The console through the game program, driven with xdotool as a player would: the console key
// opens and closes it, typed lines run, Tab completes and cycles, the arrows walk the history,
// the Page keys scroll, "screenshot" writes shot000.png, shot001.png, ..., "statrhi" shows its
// statistics rows, "bugit" writes its two files and -runmap shows the demo level (its floor,
// walls, sky, actors and effects) with the scene's rows. The pictures are read back to check
// where the console draws itself at 1280 x 720. The program runs on an X server of the test's own, so no
// other window can take the keyboard focus.
#include "e2e/level.h"
#include "e2e/screenshot.h"
#include "e2e/support.h"
#include "system/sdl/privateDisplay.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using zanE2E::BugitGo;
using zanE2E::Changed;
using zanE2E::ConsolePlayer;
using zanE2E::Count;
using zanE2E::Near;
using zanE2E::Occurrences;
using zanE2E::picture_s;
using zanE2E::ReadPNG;
using zanE2E::ReportValue;
using zanE2E::StampedTexts;
using zanE2E::StartDemoLevel;
using zanE2E::WINDOW_1280;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
// Where the console puts its parts on a 720-pixel window: 11/16 of the height.
constexpr int CONSOLE_BOTTOM = 495;
constexpr int INPUT_EDGE = CONSOLE_BOTTOM - 17;
constexpr int NEWEST_LINE_TOP = CONSOLE_BOTTOM - 34;
constexpr int ENGINE_BANNER_TOP = CONSOLE_BOTTOM - 49;

// The body as a "bugit" report finds it: the report's "bugitgo" line (x, y, z, sector, yaw, pitch,
// roll), the body's own count of tics (game time, however slowly a loaded machine runs it) and
// when the test read it.
struct body_s {
    std::vector<double> at;
    int tics = INT_MIN;
    std::chrono::steady_clock::time_point read;
};

// The running level's reports through a key bound to "bugit <name>". Waits are counted in the
// body's tics; a report holds the game up for a frame of its own and a round trip through
// xdotool, so the test takes as few as it can and lets the game run between them.
class BodyReports {
  public:
    // fastest: the most tics a second the game runs (its cl_maxfps, at one tic a frame), the
    // pace a wait assumes until the reports show how fast the game really goes.
    BodyReports(zanGameProcess &program, ConsolePlayer &driver, const zanGameBase &folder,
                std::string reportKey, std::string reportName, int fastest = 60)
        : game(program), player(driver), base(folder), key(std::move(reportKey)), name(std::move(reportName)),
          fastestTicsPerSecond(fastest) {}

    // The body as the next report finds it.
    body_s Next() { return Take(""); }

    // The body in the tic that reads the input given too (xdotool's arguments: keys going down
    // or up, a move of the mouse): the game is stopped while both are sent, so one tic reads
    // them all.
    body_s With(const std::string &input) { return Take(input); }

    // The first report at least tics after since. The test idles for as long as the tics still
    // to come take at the pace seen since then (at first the game's fastest), so a wait takes a
    // report or two; what ends it is the count the reports give. A frozen game runs only for the
    // reports, which follow at once.
    body_s After(const body_s &since, int tics) {
        body_s now = since;
        while (now.tics != INT_MIN && now.tics < since.tics + tics && game.Running()) {
            double secondsPerTic = 1.0 / fastestTicsPerSecond;
            if (now.tics > since.tics) {
                const std::chrono::duration<double> spent = now.read - since.read;
                secondsPerTic = std::max(secondsPerTic, spent.count() / (now.tics - since.tics));
            }
            if (!frozen) {
                const double idle = std::min(5.0, (since.tics + tics - now.tics) * secondsPerTic);
                std::this_thread::sleep_for(std::chrono::duration<double>(idle));
            }
            now = Next();
        }
        return now;
    }

    // The picture of the last report, drawn in its tic.
    picture_s Picture() const { return ReadPNG(base / (name + ".png")); }

    // From Freeze to Thaw the game runs only from a report's key to its line, so the reports step
    // through a stretch of game time a tic or two apart, however long xdotool takes to start on a
    // loaded machine: for a window of tics that one round trip of the test's could outlast.
    void Freeze() {
        game.Signal(SIGSTOP);
        frozen = true;
    }
    void Thaw() {
        frozen = false;
        game.Signal(SIGCONT);
    }

  private:
    body_s Take(const std::string &input) {
        const bool stop = !frozen && !input.empty();
        if (stop) {
            game.Signal(SIGSTOP);
        }
        const bool sent = player.Xdotool(input + (input.empty() ? "" : " ") + "key --delay 30 " + key);
        if (stop || frozen) {
            game.Signal(SIGCONT);
        }
        const bool written = sent && player.WaitForLine("Wrote " + (base / (name + ".txt")), ++reports);
        if (frozen) {
            game.Signal(SIGSTOP);
        }
        EXPECT_TRUE(written) << "no report " << reports << (sent ? "" : " (xdotool failed)") << "\n"
                             << game.Stdout();
        body_s body;
        if (written) {
            const std::string report = base.Read(name + ".txt");
            body.at = BugitGo(report);
            body.tics = ReportValue(report, "classname = zanPuppet", "gameTicks");
            body.read = std::chrono::steady_clock::now();
        }
        return body;
    }

    zanGameProcess &game;
    ConsolePlayer &player;
    const zanGameBase &base;
    const std::string key;
    const std::string name;
    const int fastestTicsPerSecond;
    int reports = 0;
    bool frozen = false;
};

} // namespace

TEST(Console, PlayerOpensTypesCompletesWalksHistoryScrollsAndCloses) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    zanGameProcess game(WINDOW_1280, base.Path(), {{"DISPLAY", display.Name()}});
    ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout() << game.Stderr();
    ConsolePlayer player(game, display);
    ASSERT_TRUE(
        player.Xdotool("search --sync --name 'Vantor EX' windowfocus --sync mousemove --window %1 1270 710"));

    // Open; a completed cvar name with a value typed after it.
    ASSERT_TRUE(player.Key("grave"));
    ASSERT_TRUE(player.Type("con_sh"));
    ASSERT_TRUE(player.Key("Tab"));
    ASSERT_TRUE(player.Type(" 1"));
    ASSERT_TRUE(player.Key("Return"));
    ASSERT_TRUE(player.WaitForLine("con_showfps 1")) << game.Stdout();

    // Tab again cycles through the matches in order, back to the first.
    ASSERT_TRUE(player.Type("con_"));
    ASSERT_TRUE(player.Key("Tab Tab Tab Tab"));
    ASSERT_TRUE(player.Type(" 0"));
    ASSERT_TRUE(player.Key("Return"));
    ASSERT_TRUE(player.WaitForLine("con_alwaysShowConsole 0")) << game.Stdout();

    // Up twice from the newest goes back one more; down steps forward again.
    ASSERT_TRUE(player.Key("Up Up Return"));
    ASSERT_TRUE(player.WaitForLine("con_showfps 1", 2)) << game.Stdout();
    ASSERT_TRUE(player.Key("Down Return"));
    ASSERT_TRUE(player.WaitForLine("con_alwaysShowConsole 0", 2)) << game.Stdout();

    // A screenshot of the open console.
    ASSERT_TRUE(player.Type("screenshot"));
    ASSERT_TRUE(player.Key("Return"));
    ASSERT_TRUE(player.WaitForLine("Saved Screenshot " + (base / "shot000.png"))) << game.Stdout();

    // Scrolled back two lines (three up, one down) when the next one is taken. The program is
    // held while the keys are sent, so all of them arrive in one tic, after the Return that
    // asks for the picture (and scrolls to the newest line) and before the frame is drawn.
    game.Signal(SIGSTOP);
    const bool typed = player.Type("screenshot") && player.Key("Return Prior Prior Prior Next");
    game.Signal(SIGCONT);
    ASSERT_TRUE(typed);
    ASSERT_TRUE(player.WaitForLine("Saved Screenshot " + (base / "shot001.png"))) << game.Stdout();

    // The render-state statistics rows over an emptied scroll-back, then without them.
    for (const char *line : {"clear", "statrhi", "screenshot"}) {
        ASSERT_TRUE(player.Type(line));
        ASSERT_TRUE(player.Key("Return"));
    }
    ASSERT_TRUE(player.WaitForLine("Saved Screenshot " + (base / "shot002.png"))) << game.Stdout();
    for (const char *line : {"statrhi", "clear", "screenshot"}) {
        ASSERT_TRUE(player.Type(line));
        ASSERT_TRUE(player.Key("Return"));
    }
    ASSERT_TRUE(player.WaitForLine("Saved Screenshot " + (base / "shot003.png"))) << game.Stdout();

    // Closed, the console lets typing through to the game; opened again, it starts clean.
    ASSERT_TRUE(player.Key("grave"));
    ASSERT_TRUE(player.Type("zzz"));
    ASSERT_TRUE(player.Key("Return grave"));
    ASSERT_TRUE(player.Type("con_showfps 0"));
    ASSERT_TRUE(player.Key("Return"));
    ASSERT_TRUE(player.WaitForLine("con_showfps 0")) << game.Stdout();

    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    const std::string output = game.Stdout();
    EXPECT_EQ(0, Occurrences(output, "zzz"));
    EXPECT_EQ(0, Occurrences(output, "Unknown command: zzz"));
    std::vector<std::string> unstamped;
    StampedTexts(output, &unstamped);
    EXPECT_TRUE(unstamped.empty()) << "every line is stamped; first without: " << unstamped.front();

    const picture_s first = ReadPNG(base / "shot000.png");
    const picture_s second = ReadPNG(base / "shot001.png");
    ASSERT_EQ("", first.error);
    ASSERT_EQ("", second.error);
    for (const picture_s *shot : {&first, &second}) {
        ASSERT_EQ(WIDTH, shot->width);
        ASSERT_EQ(HEIGHT, shot->height);
        EXPECT_EQ(0, Count(*shot, 0, 0, WIDTH, HEIGHT, [](const uint8_t *p) { return p[3] != 255; }))
            << "every alpha byte is 255";
    }

    // The two edge lines across the width, the translucent backdrop over the top 11/16, the
    // cleared frame below it.
    const auto edge = [](const uint8_t *p) { return Near(p, 0x00, 0x80, 0xff, 0); };
    EXPECT_EQ(WIDTH, Count(first, 0, INPUT_EDGE, WIDTH, INPUT_EDGE + 1, edge));
    EXPECT_EQ(WIDTH - 200, Count(first, 200, CONSOLE_BOTTOM, WIDTH, CONSOLE_BOTTOM + 1, edge));
    EXPECT_EQ(0, Count(first, 0, CONSOLE_BOTTOM + 1, WIDTH, HEIGHT, edge));
    const uint8_t *below = first.At(640, 600);
    const int belowR = below[0], belowG = below[1], belowB = below[2];
    const auto backdrop = [&](const uint8_t *p) {
        // RGBA 04 08 10 c0 over the cleared frame.
        return Near(p, (4 * 192 + belowR * 63) / 255, (8 * 192 + belowG * 63) / 255,
                    (16 * 192 + belowB * 63) / 255);
    };
    const int consolePixels = WIDTH * INPUT_EDGE;
    EXPECT_GT(Count(first, 0, 0, WIDTH, INPUT_EDGE, backdrop), consolePixels * 6 / 10);
    EXPECT_EQ(0, Count(first, 0, CONSOLE_BOTTOM + 1, WIDTH, 690, backdrop));

    // Text where it belongs: white scroll-back lines at the left, the red and yellow banners at
    // the right above the input line, and the frame-rate counter at the top right.
    const auto white = [](const uint8_t *p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    const auto red = [](const uint8_t *p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; };
    const auto yellow = [](const uint8_t *p) { return p[0] > 200 && p[1] > 200 && p[2] < 60; };
    EXPECT_GT(Count(first, 0, 0, 400, INPUT_EDGE, white), 100);
    EXPECT_GT(Count(first, 900, ENGINE_BANNER_TOP, WIDTH, NEWEST_LINE_TOP, red), 20);
    EXPECT_EQ(0, Count(first, 0, ENGINE_BANNER_TOP, 700, NEWEST_LINE_TOP, red));
    EXPECT_GT(Count(first, 900, NEWEST_LINE_TOP, WIDTH, INPUT_EDGE, yellow), 20);
    // The counter is drawn first, so the open console's backdrop dims it.
    const auto lit = [](const uint8_t *p) { return p[0] > 40 && p[1] > 40 && p[2] > 40; };
    EXPECT_GT(Count(first, WIDTH - 64, 32, WIDTH, 50, lit), 10) << "con_showfps draws fps: N";

    // Statistics rows: green labels from (32, 32), yellow values from x 192, 16 pixels a row.
    const picture_s withStats = ReadPNG(base / "shot002.png");
    const picture_s withoutStats = ReadPNG(base / "shot003.png");
    ASSERT_EQ("", withStats.error);
    ASSERT_EQ("", withoutStats.error);
    const auto green = [](const uint8_t *p) { return p[1] > 150 && p[0] < 100 && p[2] < 100; };
    EXPECT_GT(Count(withStats, 32, 32, 190, 112, green), 20);
    EXPECT_GT(Count(withStats, 192, 32, 400, 112, yellow), 20);
    EXPECT_EQ(0, Count(withoutStats, 0, 0, 400, 400, green));
    EXPECT_EQ(0, Count(withoutStats, 0, 0, 400, 400, yellow));
    EXPECT_GT(Count(withoutStats, 0, 0, WIDTH, INPUT_EDGE, backdrop), consolePixels * 9 / 10)
        << "after clear the backdrop is empty but for the last lines";

    // Two lines back, the second picture shows the lines exactly where the first showed them:
    // the two lines printed since ("Saved Screenshot ..." and the echo) are scrolled out below.
    // The texts are compared, not the backdrop: the main menu's pulsing selection bar shows
    // through it.
    int differing = 0;
    for (int y = 0; y < INPUT_EDGE; y++) {
        for (int x = 0; x < 400; x++) {
            differing += white(first.At(x, y)) != white(second.At(x, y)) ? 1 : 0;
        }
    }
    EXPECT_EQ(0, differing) << "the scrolled view differs from the first picture";
}

TEST(Console, BugitWritesTheReportAndItsPicture) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    zanGameProcess game(WINDOW_1280, base.Path(), {{"DISPLAY", display.Name()}});
    ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout() << game.Stderr();
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Xdotool("search --sync --name 'Vantor EX' windowfocus --sync"));

    ASSERT_TRUE(player.Key("grave"));
    ASSERT_TRUE(player.Type("bugit ../escape"));
    ASSERT_TRUE(player.Key("Return"));
    ASSERT_TRUE(player.WaitForLine("bugit <title for the bug to report>")) << game.Stdout();
    ASSERT_TRUE(player.Type("bugit level1_stuck"));
    ASSERT_TRUE(player.Key("Return"));
    ASSERT_TRUE(player.WaitForLine("Wrote " + (base / "level1_stuck.txt"))) << game.Stdout();
    ASSERT_TRUE(player.Type("bugit \"stuck on the stairs\""));
    ASSERT_TRUE(player.Key("Return"));
    ASSERT_TRUE(player.WaitForLine("Wrote " + (base / "stuck on the stairs.txt"))) << game.Stdout();

    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_TRUE(base.Exists("level1_stuck.txt"));
    const picture_s picture = ReadPNG(base / "level1_stuck.png");
    ASSERT_EQ("", picture.error);
    EXPECT_EQ(WIDTH, picture.width);
    EXPECT_EQ(HEIGHT, picture.height);
    // The report's frame holds the game alone: no console backdrop, no edge line.
    const auto edge = [](const uint8_t *p) { return Near(p, 0x00, 0x80, 0xff, 0); };
    EXPECT_EQ(0, Count(picture, 0, 0, WIDTH, HEIGHT, edge));
    EXPECT_FALSE(std::filesystem::exists(base.Path() + "/../escape.txt"));
    EXPECT_FALSE(base.Exists("level1_stuck.txt.tmp"));
    EXPECT_FALSE(base.Exists("level1_stuck.png.tmp"));
}

TEST(Console, StatheapDrawsOneRowPerZone) {
    zanGameBase base;
    {
        std::ofstream config(base / "config.cfg");
        config << "statheap\nscreenshot\n";
    }
    zanGameProcess game(WINDOW_1280, base.Path());
    ASSERT_TRUE(game.WaitForOutput("Saved Screenshot")) << game.Stdout() << game.Stderr();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();

    const picture_s picture = ReadPNG(base / "shot000.png");
    ASSERT_EQ("", picture.error);
    const auto green = [](const uint8_t *p) { return Near(p, 0x00, 0xff, 0x00, 8); };
    const auto yellow = [](const uint8_t *p) { return Near(p, 0xff, 0xff, 0x00, 8); };
    // Nine zones, a row of 16 pixels each from y 32: green names from x 32, yellow figures from
    // x 128, and nothing of either below the last row.
    for (int row = 0; row < 9; row++) {
        const int y = 32 + row * 16;
        EXPECT_GT(Count(picture, 32, y, 128, y + 16, green), 0) << "row " << row;
        EXPECT_GT(Count(picture, 128, y, 420, y + 16, yellow), 0) << "row " << row;
    }
    EXPECT_EQ(0, Count(picture, 0, 32 + 9 * 16, WIDTH, HEIGHT, green));
    EXPECT_EQ(0, Count(picture, 0, 32 + 9 * 16, WIDTH, HEIGHT, yellow));
}

// What the demo level's start sees, in the colours of its fog and generated textures: the hall's
// sky carries the clouds (blue their largest channel, brighter than the fog) in its top rows, the
// floor's green-grey flags, the wall's red-brown bricks and mortar. The ranges leave room for
// the software rasteriser's filtering.
bool Fog(const uint8_t *p) {
    return Near(p, 128, 128, 144, 3);
}
bool Cloud(const uint8_t *p) {
    return !Fog(p) && p[2] >= 150 && p[2] >= p[0] && p[2] >= p[1];
}
bool Floor(const uint8_t *p) {
    return p[0] >= 50 && p[0] <= 200 && p[1] >= p[0] + 8 && p[1] >= p[2] + 8;
}
bool Wall(const uint8_t *p) {
    return p[0] >= 50 && p[0] <= 200 && p[0] >= p[1] && p[0] >= p[2] + 8;
}
// The clouds drift with the clock, so pictures taken apart differ above this row (the sky planes
// reach about row 60 from the start); below it only the level, its actors and effects are drawn.
constexpr int BELOW_THE_CLOUDS = 120;

// -runmap draws the demo level from its player start: the sky's top rows show the clouds, the
// level below the horizon covers the fog entirely, and "statscene" (run from the configuration)
// queues its rows over the picture.
TEST(Console, RunMapShowsTheLevelWithItsSceneStatistics) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running =
        StartDemoLevel(display, base, "bind F12 screenshot\nstatscene\n");
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Key("F12"));
    ASSERT_TRUE(player.WaitForLine("Saved Screenshot " + (base / "shot000.png"))) << game.Stdout();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();

    const picture_s picture = ReadPNG(base / "shot000.png");
    ASSERT_EQ("", picture.error);
    const auto green = [](const uint8_t *p) { return Near(p, 0x00, 0xff, 0x00, 8); };
    // The sky above the hall, right of the statistics and left of the planes' faded corner, is
    // the clouds; from the horizon down the level's floor and walls leave no fog showing.
    EXPECT_GT(Count(picture, 400, 0, 1000, 24, Cloud), 600 * 24 * 9 / 10);
    EXPECT_EQ(0, Count(picture, 0, 400, WIDTH, HEIGHT, Fog));
    // Five rows of labels from y 32: "Visible Cells", "Visible Meshes", a gap, "Allocated Models",
    // a gap, "Draw Mesh Time", "Draw Fx Time".
    for (const int row : {0, 1, 3, 5, 6}) {
        const int y = 32 + row * 16;
        EXPECT_GT(Count(picture, 32, y, 190, y + 16, green), 0) << "row " << row;
    }
    EXPECT_EQ(0, Count(picture, 32, 32 + 2 * 16, 190, 32 + 3 * 16, green));
}

// The player walks the demo level: held forward, the body walks along its facing (+y) at least at
// half its ground speed and at most at its ground speed (5.12 units a tic: 10.24 times the friction
// 0.5) over the tics its reports count (36 at least), and not sideways; a held jump raises it more
// than 20 units within the 20 tics it rises; a mouse move of 100 pixels turns it by 100 x 5 / 2048
// radians, counted 1.25 times by the smoothing (twice the newest sample, then the three before it,
// over four).
TEST(Console, RunMapWalksJumpsAndTurnsTheBody) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    // One tic a frame, and from the first report on ten frames a second at most: a game held up
    // by a report or a loaded machine runs slower rather than catching up in a burst of late
    // tics, and a round trip of the test's (a key sent, a report read) costs the game a tic or
    // two rather than a dozen, however fast the machine draws. The window is small, since no
    // picture is looked at: a report's frame is drawn and written the sooner.
    const std::unique_ptr<zanGameProcess> running =
        StartDemoLevel(display, base,
                       "seta cl_maxlatetics \"1\"\nbind F6 \"cl_maxfps 10\"\nbind w \"forward\"\nbind space "
                       "\"jump\"\nbind F9 \"bugit body\"\n",
                       640, 360);
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    BodyReports reports(game, player, base, "F9", "body", 10);

    // Forward goes down in the first report's tic, so the body walks in every tic after it up to
    // the second report's.
    const body_s start = reports.With("key F6 keydown w");
    const body_s held = reports.After(start, 36);
    // Jump goes down and forward up in one report's tic; the body rises for the 17 tics or so
    // after it, which the reports step through until one is 5 into them.
    reports.Freeze();
    const body_s pressed = reports.With("keyup w keydown space");
    const body_s rising = reports.After(pressed, 5);
    reports.Thaw();
    // The mouse moves in one report's tic; the smoothing has turned the body all the way 3 tics
    // later, and turns it no further.
    const body_s moved = reports.With("keyup space mousemove_relative -- 100 0");
    const body_s turned = reports.After(moved, 4);
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();

    for (const body_s *body : {&start, &held, &pressed, &rising, &moved, &turned}) {
        ASSERT_EQ(7u, body->at.size());
        ASSERT_NE(INT_MIN, body->tics);
    }
    EXPECT_DOUBLE_EQ(0.0, start.at[4]) << "the start faces +y";
    const int walked = held.tics - start.tics;
    EXPECT_GE(walked, 36);
    const double along = held.at[1] - start.at[1];
    const double speed = 10.24 * 0.5;
    EXPECT_GT(along, 0.5 * speed * walked) << walked << " tics";
    EXPECT_LT(along, speed * walked) << walked << " tics";
    EXPECT_NEAR(start.at[0], held.at[0], 1.0) << "sideways";
    const int risen = rising.tics - pressed.tics;
    EXPECT_LT(risen, 20) << "the report is " << risen << " tics into the jump, past its rise";
    EXPECT_GT(rising.at[2], held.at[2] + 20.0) << "the jump, " << risen << " tics into it";
    const double turn = 100.0 * 5.0 / 2048.0;
    EXPECT_NEAR(turn * 0.5, moved.at[4], 0.001) << "the move's own tic: twice its sample over four";
    EXPECT_NEAR(turn * 1.25, turned.at[4], 0.001) << "the turn";
}

// The torch's class restarts its flame's flicker every 27 tics (0.45 s): the flare dies down
// over 24 of them and glows steadily for the last 3.
constexpr int FLICKER_TICS = 27;

// Whether two reports of a level fall on moments of the flicker at least 7 tics apart either
// way round its cycle, so at least one of them is in the flare's fade, 7 or more of its 24 tics
// from the other, wherever the cycle stood.
bool ApartInTheFlicker(const body_s &a, const body_s &b) {
    const int phase = ((b.tics - a.tics) % FLICKER_TICS + FLICKER_TICS) % FLICKER_TICS;
    return phase >= 7 && phase <= FLICKER_TICS - 7;
}

// The demo level's scripted actors: the crate's class says so when the level places it, and the
// torch's class keeps restarting its flame's flicker, so pictures of two moments of the flicker
// show the torch (between the creature and the crate) in more than one colour.
TEST(Console, RunMapRunsTheScriptedActorsClasses) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    // One tic a frame, ten a second at most from the first report on, as in the walk: the round
    // trip to a report costs the game a tic or two, so a report aimed at a tic of the flicker
    // lands near it.
    const std::unique_ptr<zanGameProcess> running = StartDemoLevel(
        display, base, "seta cl_maxlatetics \"1\"\nbind F6 \"cl_maxfps 10\"\nbind F9 \"bugit torch\"\n");
    zanGameProcess &game = *running;
    EXPECT_NE(std::string::npos, game.Stdout().find("crate: spawned with health 50")) << game.Stdout();
    ConsolePlayer player(game, display);
    BodyReports reports(game, player, base, "F9", "torch", 10);
    // The torch ticks with the body, so the reports' tics tell how far apart in the flicker their
    // pictures are; half a cycle is the aim, and a report past the mark aims for the next one.
    const body_s first = reports.With("key F6");
    const picture_s before = reports.Picture();
    body_s later = reports.After(first, FLICKER_TICS / 2);
    for (int aims = 0; aims < 4 && later.tics != INT_MIN && !ApartInTheFlicker(first, later); aims++) {
        const int behind = (later.tics - first.tics) % FLICKER_TICS;
        later = reports.After(later, (FLICKER_TICS + FLICKER_TICS / 2 - behind) % FLICKER_TICS);
    }
    const picture_s after = reports.Picture();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();

    ASSERT_NE(INT_MIN, first.tics);
    ASSERT_NE(INT_MIN, later.tics);
    ASSERT_TRUE(ApartInTheFlicker(first, later))
        << "the reports' tics " << first.tics << " and " << later.tics;
    ASSERT_EQ("", before.error);
    ASSERT_EQ("", after.error);
    // The torch stands at about x 670-690, y 355-445.
    EXPECT_GT(Changed(before, after, 660, 340, 700, 450), 200)
        << "the torch's colour at tics " << first.tics << " and " << later.tics;
}

// The demo level's placed actors are drawn with their models: the creature facing the start stands
// left of the middle. With the actors switched off (hidedrawactors) those pixels are the level's
// again, and nothing else of the picture below the clouds changes. The effects are off
// (hidedrawfx): the sparks beside the creature come and go on their own; the weapon in the view
// (an actor as well) and the HUD are not drawn.
TEST(Console, RunMapDrawsThePlacedActors) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running =
        StartDemoLevel(display, base,
                       "bind F12 screenshot\nbind F11 hidedrawactors\nhidedrawfx\nseta g_drawweapon "
                       "\"0\"\nseta g_drawhud \"0\"\n");
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Key("F12"));
    ASSERT_TRUE(player.WaitForLine("Saved Screenshot " + (base / "shot000.png"))) << game.Stdout();
    // The switch goes before the second picture's key, so the game reads it first, in that tic
    // or one before.
    ASSERT_TRUE(player.Key("F11 F12"));
    ASSERT_TRUE(player.WaitForLine("Saved Screenshot " + (base / "shot001.png"))) << game.Stdout();
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();

    const picture_s with = ReadPNG(base / "shot000.png");
    const picture_s without = ReadPNG(base / "shot001.png");
    ASSERT_EQ("", with.error);
    ASSERT_EQ("", without.error);
    // The creature (left), the torch and the solid crate (right) of the placements; the hidden
    // crate and the marker that is never drawn add nothing. Elsewhere only a few pixels on the far
    // level's edges differ, as they do between any two frames.
    const int changed = Changed(with, without, 0, BELOW_THE_CLOUDS, WIDTH, HEIGHT);
    const int inside = Changed(with, without, 550, 300, 815, 460);
    EXPECT_GT(inside, 5000);
    EXPECT_LT(changed - inside, 400) << "changed outside the actors";
    EXPECT_GT(Changed(with, without, 555, 330, 615, 460), 1500) << "the creature";
    EXPECT_GT(Changed(with, without, 700, 330, 815, 460), 3000) << "the crate";
}

// From the player start (facing +y along the hall's left wall) the floor fills the bottom of the
// picture, the wall its left side and the clouds the sky's top rows; that picture is taken with
// the effects off (hidedrawfx), no weapon in the view (g_drawweapon) and no HUD (g_drawhud).
// Switched on, the effects draw the sparks around the spark emitter's point, right of the creature
// (about x 860, y 470), and change nothing of the floor or the wall. The emitter throws a burst in
// about one tic of eight, and each spark lives 32 to 36 tics: pictures 8 tics apart show them
// within 120 tics of the switch, or the effects are not drawn.
TEST(Console, RunMapShowsTheFloorTheWallAndTheSkyFromThePlayerStart) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running = StartDemoLevel(
        display, base,
        "bind F9 \"bugit view\"\nbind F11 hidedrawfx\nhidedrawfx\nseta g_drawweapon \"0\"\nseta "
        "g_drawhud \"0\"\n");
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    BodyReports reports(game, player, base, "F9", "view");
    const body_s still = reports.Next();
    const picture_s level = reports.Picture();
    ASSERT_EQ("", level.error);
    EXPECT_EQ(700 * 160, Count(level, 300, 560, 1000, HEIGHT, Floor));
    EXPECT_EQ(60 * 200, Count(level, 0, 150, 60, 350, Wall));
    EXPECT_GT(Count(level, 400, 0, 1000, 24, Cloud), 600 * 24 * 9 / 10);
    // The floor is no wall and the wall no floor: the two ranges tell the materials apart.
    EXPECT_EQ(0, Count(level, 0, 150, 60, 350, Floor));
    EXPECT_EQ(0, Count(level, 300, 560, 1000, HEIGHT, Wall));

    // The switch is read in the first picture's tic.
    body_s now = reports.With("key F11");
    int sparks = 0;
    for (int pictures = 0; now.tics != INT_MIN; pictures++) {
        const picture_s effects = reports.Picture();
        ASSERT_EQ("", effects.error);
        EXPECT_EQ(0, Changed(level, effects, 0, 520, WIDTH, HEIGHT))
            << "picture " << pictures << ": the floor";
        EXPECT_EQ(0, Changed(level, effects, 0, BELOW_THE_CLOUDS, 500, HEIGHT))
            << "picture " << pictures << ": the wall";
        sparks = Changed(level, effects, 820, 420, 900, 500);
        if (sparks > 0 || now.tics >= still.tics + 120) {
            break;
        }
        now = reports.After(now, 8);
    }
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_GT(sparks, 0) << "no sparks from tic " << still.tics << " to " << now.tics;
}
