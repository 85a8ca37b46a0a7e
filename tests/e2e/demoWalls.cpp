// The package's levels walked as a player walks them, through the game program under the test's
// own X server: a body held walking into a wall for three seconds of game time stops with its
// eye off the wall, which fills the view with its bricks and their joints (not one colour), in
// the demo level at its four outer walls and in the arena at its outer wall and at the wall
// across its middle; and the demo hall's way from the start to the pool warps nobody.
#include "e2e/level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using zanE2E::ConsolePlayer;
using zanE2E::Count;
using zanE2E::picture_s;
using zanE2E::ReportValue;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

const std::string BODY = "classname = zanPuppet";
// The body's radius (defs/actors/player.txt): no part of it may reach into a wall.
constexpr double BODY_RADIUS = 19.2;
// Three seconds of play-loop tics.
constexpr int WALK_TICS = 3 * 60;

// The walls' red-brown bricks and their grey joints, in the sun or in the shade (a wall turned
// from the sun is lit by a third of it).
bool Brick(const uint8_t *p) {
    return p[0] > 25 && 2 * p[0] > 3 * p[1] && 2 * p[0] > 3 * p[2];
}
bool Joint(const uint8_t *p) {
    const int high = std::max(p[0], std::max(p[1], p[2]));
    const int low = std::min(p[0], std::min(p[1], p[2]));
    return high > 25 && 4 * (high - low) < high;
}

// A walk into a wall: where the body starts ("bugitgo" arguments, facing the wall), the axis the
// wall is across (0 x, 1 y) and the wall's plane on it.
struct wall_t {
    const char *name;
    const char *place;
    int axis;
    double plane;
};

struct report_t {
    std::vector<double> at; // the report's "bugitgo" line
    int ticks = INT_MIN;    // the body's own tics: game time, however slowly the machine runs it
};

// The running game as the walks drive it: F9 writes a report ("bugit walk"), F12 a screenshot,
// F8 moves the body to the place bound last (the config binds it anew through the console).
class Walker {
  public:
    Walker(zanGameProcess &program, const zanPrivateDisplay &display, const zanGameBase &folder)
        : game(program), player(program, display), base(folder) {}

    report_t Report() {
        report_t report;
        if (!player.Key("F9") || !player.WaitForLine("Wrote " + (base / "walk.txt"), ++reports)) {
            ADD_FAILURE() << "no report " << reports << "\n" << game.Stdout();
            return report;
        }
        const std::string text = base.Read("walk.txt");
        report.at = zanE2E::BugitGo(text);
        report.ticks = ReportValue(text, BODY, "gameTicks");
        return report;
    }

    // Holds the walking key until the body has walked the tics given (or stop says it is far
    // enough), then takes a picture while it still walks; the last report before the picture.
    report_t Walk(int tics, picture_s &shot, const std::function<bool(const report_t &)> &stop = nullptr) {
        const report_t start = Report();
        report_t now = start;
        EXPECT_TRUE(player.Xdotool("keydown w"));
        while (game.Running() && now.ticks != INT_MIN && now.ticks < start.ticks + tics &&
               !(stop && stop(now))) {
            now = Report();
        }
        shot = zanE2E::SavedShot(game, base, zanE2E::ShotName(shots++), player.Key("F12"));
        EXPECT_TRUE(player.Xdotool("keyup w"));
        return now;
    }

    ConsolePlayer &Player() { return player; }

  private:
    zanGameProcess &game;
    ConsolePlayer player;
    const zanGameBase &base;
    int reports = 0;
    int shots = 0;
};

// The config of a walk: no HUD, weapon, actors or effects before the wall, the body unhurt by
// the arena's enemies, and the keys of the walker with F5 to F8 going to the places given.
std::string WalkConfig(const std::vector<wall_t> &walls) {
    std::string config = "seta g_drawhud \"0\"\nseta g_drawweapon \"0\"\nhidedrawactors\nhidedrawfx\ngod\n"
                         "bind F9 \"bugit walk\"\nbind F12 screenshot\nbind w \"forward\"\n";
    const char *keys[] = {"F5", "F6", "F7", "F8"};
    for (size_t i = 0; i < walls.size() && i < 4; i++) {
        config += std::string("bind ") + keys[i] + " \"bugitgo " + walls[i].place + "\"\n";
    }
    return config;
}

// Each wall of the map walked into from its place for three seconds.
void WalkIntoWalls(const char *map, const std::vector<wall_t> &walls) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    std::unique_ptr<zanGameProcess> running;
    if (std::string(map) == "maps/demo.map") {
        running = zanE2E::StartDemoLevel(display, base, WalkConfig(walls));
    } else {
        {
            std::ofstream config(base / "config.cfg");
            config << WalkConfig(walls);
        }
        std::vector<std::string> arguments = zanE2E::WINDOW_1280;
        arguments.insert(arguments.end(), {"-runmap", map});
        running = std::make_unique<zanGameProcess>(
            arguments, base.Path(), zanGameProcess::environment_t{{"DISPLAY", display.Name()}});
        ASSERT_TRUE(running->WaitForOutput("Running game session")) << running->Stdout() << running->Stderr();
        ConsolePlayer player(*running, display);
        ASSERT_TRUE(player.Xdotool(
            "search --sync --name 'Vantor EX' windowfocus --sync mousemove --window %1 1270 710"));
    }
    zanGameProcess &game = *running;
    Walker walker(game, display, base);
    // The session runs before the map has loaded: a report places the body once it has.
    bool loaded = false;
    for (int tries = 0; tries < 600 && game.Running() && !loaded; tries++) {
        loaded = walker.Report().at.size() == 7;
    }
    ASSERT_TRUE(loaded) << game.Stdout();
    const char *keys[] = {"F5", "F6", "F7", "F8"};
    for (size_t i = 0; i < walls.size(); i++) {
        const wall_t &wall = walls[i];
        SCOPED_TRACE(wall.name);
        ASSERT_TRUE(walker.Player().Key(keys[i]));
        picture_s shot;
        const report_t end = walker.Walk(WALK_TICS, shot);
        ASSERT_EQ(7u, end.at.size()) << game.Stdout();
        // The wall stopped the body, its radius and more short of the wall's plane.
        const double off = std::abs(end.at[size_t(wall.axis)] - wall.plane);
        EXPECT_GE(off, BODY_RADIUS);
        EXPECT_LT(off, 64.0) << "the body never reached the wall";
        ASSERT_EQ("", shot.error);
        // Bricks, and joints between them: from the floor's edge the view holds a wall 64 units
        // wide and 36 high, which always crosses a joint of each kind (the bricks are 64 by 32).
        const int area = 1280 * 720;
        EXPECT_GT(Count(shot, 0, 0, 1280, 720, Brick), area / 2);
        EXPECT_GT(Count(shot, 0, 0, 1280, 720, Joint), area / 50);
    }
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
}

// The demo level's outer walls: the west and south walls of the hall, the east wall on the
// plateau beyond the ladder and the north wall behind the pit. Each wall stands 32 units beyond
// the floor's edge.
TEST(DemoWalls, TheDemoLevelsOuterWallsStopTheBodyAndFillTheViewWithBricks) {
    WalkIntoWalls("maps/demo.map", {
                                       {"west", "200 260 0 68 -1.5708 0 0", 0, -32.0},
                                       {"south", "600 100 0 9 3.1416 0 0", 1, -32.0},
                                       {"east, on the plateau", "1980 900 256 254 1.5708 0 0", 0, 2080.0},
                                       {"north", "1000 1980 0 494 0 0 0", 1, 2080.0},
                                   });
}

// The arena's west wall, the side of the wall across its middle (the floor's edge at x 1152)
// and that wall's end before the start (the floor's edge at y 640), where its walls meet.
TEST(DemoWalls, TheArenasWallsStopTheBodyAndFillTheViewWithBricks) {
    WalkIntoWalls("maps/arena.map", {
                                        {"west", "100 1200 0 352 -1.5708 0 0", 0, -32.0},
                                        {"the middle wall's side", "1000 1200 0 366 1.5708 0 0", 0, 1184.0},
                                        {"the middle wall's end", "1216 400 0 138 0 0 0", 1, 672.0},
                                    });
}

// From the start's square to the pool the hall is plain floor: the walk crosses square (5, 10)
// and goes on, and nothing warps the body or says a warp was cancelled.
TEST(DemoWalls, TheWalkFromTheStartToThePoolWarpsNobody) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running = zanE2E::StartDemoLevel(
        display, base,
        "seta g_drawhud \"0\"\nbind F9 \"bugit walk\"\nbind F12 screenshot\nbind w \"forward\"\n"
        "bind F5 \"bugitgo 704 1100 0 " +
            std::to_string(2 * (16 * 8 + 5) + 1) + " 0 0 0\"\n");
    zanGameProcess &game = *running;
    Walker walker(game, display, base);
    ASSERT_TRUE(walker.Player().Key("F5"));
    picture_s shot;
    const report_t end = walker.Walk(2 * WALK_TICS, shot,
                                     [](const report_t &r) { return r.at.size() == 7 && r.at[1] > 1500.0; });
    ASSERT_EQ(7u, end.at.size()) << game.Stdout();
    EXPECT_GT(end.at[1], 1500.0) << "the body never crossed square (5, 10)";
    EXPECT_NEAR(704.0, end.at[0], 2.0);
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_EQ(std::string::npos, game.Stdout().find("WarpPlayer")) << game.Stdout();
}

} // namespace
