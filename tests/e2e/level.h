// What the end-to-end tests of a running level share: pixels compared and counted in the
// pictures the game saves, the stamped lines of its output, a player driving it with xdotool on
// the test's own display, the demo level started with -runmap, and the body's place from a
// "bugit" report.
//
//     zanE2E::zanGameBase base;
//     auto game = zanE2E::StartDemoLevel(display, base, "bind F12 screenshot\n");
//     zanE2E::ConsolePlayer player(*game, display);
//     player.Key("F12");
#pragma once

#include "e2e/screenshot.h"
#include "e2e/support.h"
#include "system/sdl/privateDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zanE2E {

inline bool Near(const uint8_t *pixel, int r, int g, int b, int tolerance = 2) {
    return abs(pixel[0] - r) <= tolerance && abs(pixel[1] - g) <= tolerance && abs(pixel[2] - b) <= tolerance;
}

// How many pixels of the rectangle satisfy the test.
template <class Test> int Count(const picture_s &p, int x0, int y0, int x1, int y1, Test test) {
    int count = 0;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            count += test(p.At(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// How many pixels of the rectangle differ between two pictures of the same size.
inline int Changed(const picture_s &a, const picture_s &b, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            const uint8_t *p = b.At(x, y);
            count += Near(a.At(x, y), p[0], p[1], p[2], 8) ? 0 : 1;
        }
    }
    return count;
}

// The stamped texts of standard output equal to text.
inline int Occurrences(const std::string &output, const std::string &text) {
    const std::vector<std::string> lines = StampedTexts(output);
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

// Waits until the game's standard output holds the stamped text at least count times.
inline bool WaitForLine(zanGameProcess &game, const std::string &text, int count = 1, double seconds = 60.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Occurrences(game.Stdout(), text) >= count) {
            return true;
        }
        if (!game.Running()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Occurrences(game.Stdout(), text) >= count;
}

// The name the "screenshot" command gives its picture number n in the base folder.
inline std::string ShotName(int n) {
    const std::string digits = std::to_string(n);
    return "shot" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits + ".png";
}

// The picture the game reports having written as name after a key bound to "screenshot" (pressed:
// whether the key went through); a failure, and a picture whose error names the file, when the
// key failed or the report never came.
inline picture_s SavedShot(zanGameProcess &game, const zanGameBase &base, const std::string &name,
                           bool pressed) {
    if (!pressed || !WaitForLine(game, "Saved Screenshot " + (base / name))) {
        ADD_FAILURE() << "no " << name << " was written" << (pressed ? "" : " (the key failed)") << "\n"
                      << game.Stdout();
        picture_s none;
        none.error = "no " + name + " was written";
        return none;
    }
    return ReadPNG(base / name);
}

class ConsolePlayer {
  public:
    ConsolePlayer(zanGameProcess &program, const zanPrivateDisplay &screen)
        : game(program), display(screen) {}

    // xdotool's arguments; true when it succeeded.
    bool Xdotool(const std::string &arguments) { return display.Run("xdotool " + arguments) == 0; }
    bool Key(const std::string &keys) { return Xdotool("key --delay 30 " + keys); }
    bool Type(const std::string &text) { return Xdotool("type --delay 30 '" + text + "'"); }

    // Waits until standard output holds the stamped text at least count times.
    bool WaitForLine(const std::string &text, int count = 1, double seconds = 60.0) {
        return zanE2E::WaitForLine(game, text, count, seconds);
    }

  private:
    zanGameProcess &game;
    const zanPrivateDisplay &display;
};

// The stamped lines of standard output that begin with prefix.
inline int LinesStartingWith(const std::string &output, const std::string &prefix) {
    int count = 0;
    for (const std::string &line : StampedTexts(output)) {
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
}

// Waits until the game has run at least tics tics from the call, in menus too, where no body
// counts them. key is bound to a console variable's name (config.cfg: "bind F11 cl_maxlatetics"),
// whose value the game prints in the tic that reads the key; each press is sent once the line of
// the one before is out, so it is read in a later tic, and every key sent before the call is read
// before the first line. False when a line did not come.
inline bool WaitForTics(zanGameProcess &game, ConsolePlayer &player, const std::string &key,
                        const std::string &variable, int tics) {
    const std::string prefix = variable + ": ";
    int lines = LinesStartingWith(game.Stdout(), prefix);
    for (int tic = 0; tic <= tics; tic++) {
        if (!player.Key(key)) {
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (LinesStartingWith(game.Stdout(), prefix) <= lines) {
            if (!game.Running() || std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        lines = LinesStartingWith(game.Stdout(), prefix);
    }
    return true;
}

inline const std::vector<std::string> WINDOW_1280 = {"-nosplash", "-skipintromovies", "-window", "-width",
                                                     "1280",      "-height",          "720"};

// The demo level started with -runmap in its own window of width x height on the display,
// config.cfg holding the lines given: once it returns, the window has the focus and the level is
// on the screen.
inline std::unique_ptr<zanGameProcess> StartDemoLevel(const zanPrivateDisplay &display, zanGameBase &base,
                                                      const std::string &config, int width = 1280,
                                                      int height = 720) {
    {
        std::ofstream file(base / "config.cfg");
        file << config;
    }
    std::vector<std::string> arguments = {
        "-nosplash", "-skipintromovies",    "-window", "-width", std::to_string(width),
        "-height",   std::to_string(height)};
    arguments.insert(arguments.end(), {"-runmap", "maps/demo.map"});
    auto game = std::make_unique<zanGameProcess>(arguments, base.Path(),
                                                 zanGameProcess::environment_t{{"DISPLAY", display.Name()}});
    EXPECT_TRUE(game->WaitForOutput("Running game session")) << game->Stdout() << game->Stderr();
    ConsolePlayer player(*game, display);
    EXPECT_TRUE(player.Xdotool("search --sync --name 'Vantor EX' windowfocus --sync mousemove --window %1 " +
                               std::to_string(width - 10) + " " + std::to_string(height - 10)));
    // The level's script speaks one second of game time after the start, so a loaded machine that
    // runs the tics slowly still sees the camera's fade-in over before the first picture.
    EXPECT_TRUE(game->WaitForOutput("demo: one second in")) << game->Stdout();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return game;
}

// Where the "bugitgo" line of a report puts the body: x, y, z, sector, yaw, pitch, roll.
inline std::vector<double> BugitGo(const std::string &report) {
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("bugitgo ", 0) == 0) {
            std::istringstream fields(line.substr(8));
            std::vector<double> values;
            for (double value = 0.0; fields >> value;) {
                values.push_back(value);
            }
            return values;
        }
    }
    return {};
}

// Where a key bound to "bugit <name>" finds the body: the report's "bugitgo" line, read once the
// game has written <name>.txt for the count-th time (a name reported again overwrites its file).
inline std::vector<double> BodyReport(ConsolePlayer &player, zanGameProcess &game, const zanGameBase &base,
                                      const std::string &key, const std::string &name, int count = 1) {
    EXPECT_TRUE(player.Key(key));
    EXPECT_TRUE(player.WaitForLine("Wrote " + (base / (name + ".txt")), count)) << game.Stdout();
    return BugitGo(base.Read(name + ".txt"));
}

// The first "key = value" number after the first line of a "bugit" report that starts with
// marker (the report's "Player Info" block, or an object's "classname = ..." line); INT_MIN when
// either is missing.
inline int ReportValue(const std::string &report, const std::string &marker, const std::string &key) {
    std::istringstream lines(report);
    bool found = false;
    for (std::string line; std::getline(lines, line);) {
        if (!found) {
            found = line.rfind(marker, 0) == 0;
        } else if (line.rfind(key + " = ", 0) == 0) {
            return std::atoi(line.c_str() + key.size() + 3);
        }
    }
    return INT_MIN;
}

} // namespace zanE2E
