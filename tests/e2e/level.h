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
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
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

// Counts the stamped lines of standard output equal to a text (or beginning with it), parsing
// only what the game wrote since the last look: a wait that looks a thousand times would
// otherwise parse the whole output, longer with every look, each time.
class LineCounter {
  public:
    enum match_e { WHOLE_LINE, LINE_START };

    LineCounter(zanGameProcess &program, std::string text, match_e how = WHOLE_LINE)
        : game(program), wanted(std::move(text)), match(how) {}

    int Count() {
        const std::string output = game.Stdout();
        const size_t end = output.rfind('\n');
        if (end != std::string::npos && end >= parsed) {
            for (const std::string &line : StampedTexts(output.substr(parsed, end + 1 - parsed))) {
                count += (match == WHOLE_LINE ? line == wanted : line.rfind(wanted, 0) == 0) ? 1 : 0;
            }
            parsed = end + 1;
        }
        return count;
    }
    // Waits until more than seen lines have come; false when the game ended first or they did
    // not come in seconds.
    bool WaitForMoreThan(int seen, double seconds = 60.0) {
        workDeadline_t deadline(game.Pid(), seconds);
        while (Count() <= seen) {
            if (!game.Running() || deadline.Passed()) {
                return Count() > seen;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

  private:
    zanGameProcess &game;
    const std::string wanted;
    const match_e match;
    size_t parsed = 0;
    int count = 0;
};

// Waits until the game's standard output holds the stamped text at least count times.
inline bool WaitForLine(zanGameProcess &game, const std::string &text, int count = 1, double seconds = 60.0) {
    return LineCounter(game, text).WaitForMoreThan(count - 1, seconds);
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

// One xdotool for many key presses: it reads its commands from a pipe, so a press costs a write
// instead of a process started through a shell, which on a loaded machine takes longer than the
// game's frame. A write returns before xdotool has sent the keys: whoever sends through it waits
// for what the game prints in reply before anything else is sent.
class KeyStream {
  public:
    explicit KeyStream(const zanPrivateDisplay &display) {
        // xdotool gone (its display stopped) must fail the write, not end the test.
        std::signal(SIGPIPE, SIG_IGN);
        const std::string command = "DISPLAY=" + display.Name() + " xdotool - >/dev/null 2>&1";
        // Close-on-exec: a game started later must not hold the pipe open, or xdotool would not
        // see its end when the stream closes.
        pipe = popen(command.c_str(), "we");
    }
    ~KeyStream() {
        if (pipe != nullptr) {
            pclose(pipe);
        }
    }
    KeyStream(const KeyStream &) = delete;
    KeyStream &operator=(const KeyStream &) = delete;

    // One xdotool command ("key F11"); false when xdotool no longer reads them.
    bool Send(const std::string &command) {
        return pipe != nullptr && fputs((command + "\n").c_str(), pipe) >= 0 && fflush(pipe) == 0;
    }

  private:
    FILE *pipe = nullptr;
};

class ConsolePlayer {
  public:
    ConsolePlayer(zanGameProcess &program, const zanPrivateDisplay &screen)
        : game(program), display(screen) {}

    // xdotool's arguments; true when it succeeded.
    bool Xdotool(const std::string &arguments) { return display.Run("xdotool " + arguments) == 0; }
    bool Key(const std::string &keys) { return Xdotool("key --delay 30 " + keys); }
    bool Type(const std::string &text) { return Xdotool("type --delay 30 '" + text + "'"); }
    // The keys through the player's one xdotool, without waiting for them to be sent: for keys
    // whose reply the caller waits for (a printed line, a report).
    bool Press(const std::string &keys) {
        if (stream == nullptr) {
            stream = std::make_unique<KeyStream>(display);
        }
        return stream->Send("key " + keys);
    }

    // Waits until standard output holds the stamped text at least count times.
    bool WaitForLine(const std::string &text, int count = 1, double seconds = 60.0) {
        return zanE2E::WaitForLine(game, text, count, seconds);
    }

  private:
    zanGameProcess &game;
    const zanPrivateDisplay &display;
    std::unique_ptr<KeyStream> stream;
};

// Waits until the game has run at least tics tics from the call, in menus too, where no body
// counts them. key is bound to a console variable's name (config.cfg: "bind F11 cl_maxlatetics"),
// whose value the game prints in the tic that reads the key; each press is sent once the line of
// the one before is out, so it is read in a later tic, and every key sent before the call is read
// before the first line. The presses go through the player's one xdotool, so a tic costs about a
// frame of the game's. key may be keys ("Up Return" repeats the console's last line, for a wait
// while the console is open). False when a line did not come.
inline bool WaitForTics(zanGameProcess &game, ConsolePlayer &player, const std::vector<std::string> &keys,
                        const std::string &variable, int tics) {
    LineCounter lines(game, variable + ": ", LineCounter::LINE_START);
    int seen = lines.Count();
    for (int tic = 0; tic <= tics; tic++) {
        if (!player.Press(keys[size_t(tic) % keys.size()]) || !lines.WaitForMoreThan(seen)) {
            return false;
        }
        seen = lines.Count();
    }
    return true;
}
inline bool WaitForTics(zanGameProcess &game, ConsolePlayer &player, const std::string &key,
                        const std::string &variable, int tics) {
    return WaitForTics(game, player, std::vector<std::string>{key}, variable, tics);
}

// Two keys bound alike for WaitForPlayTics, in a test's configuration. They take turns: a loaded
// X server can stamp one key's release and its next press in the same millisecond, which SDL reads
// as the key's auto-repeat, and the game ignores a repeat.
inline const char *const TIC_KEYS = "bind j cl_maxlatetics\nbind k cl_maxlatetics\n";

// WaitForTics through the two keys of TIC_KEYS.
inline bool WaitForPlayTics(zanGameProcess &game, ConsolePlayer &player, int tics) {
    return WaitForTics(game, player, std::vector<std::string>{"j", "k"}, "cl_maxlatetics", tics);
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

// The value of the first "key = value" line after the first line of a "bugit" report that starts
// with marker (the report's "Player Info" block, or an object's "classname = ..." line); none
// when either is missing.
inline std::optional<std::string> ReportText(const std::string &report, const std::string &marker,
                                             const std::string &key) {
    const std::string field = "\n" + key + " = ";
    const size_t block = report.rfind(marker, 0) == 0 ? 0 : report.find("\n" + marker);
    const size_t at = block == std::string::npos ? std::string::npos : report.find(field, block);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const size_t from = at + field.size();
    return report.substr(from, report.find('\n', from) - from);
}

// ReportText's value as a whole number; INT_MIN when it is missing.
inline int ReportValue(const std::string &report, const std::string &marker, const std::string &key) {
    const std::optional<std::string> text = ReportText(report, marker, key);
    return text ? std::atoi(text->c_str()) : INT_MIN;
}

// ReportText's value as a number with a fraction ("playTime = 1.250000"); NaN when it is missing.
inline double ReportNumber(const std::string &report, const std::string &marker, const std::string &key) {
    const std::optional<std::string> text = ReportText(report, marker, key);
    return text ? std::atof(text->c_str()) : std::nan("");
}

// The session's tic count after the frame that read keys bound to "bugit <name>" (the report's
// "ticCount" line), pressed through the player's one xdotool; -1 when the report did not come.
// The tics of menus count as well as a level's: the session runs them all.
inline int ReportedTicCount(zanGameProcess &game, ConsolePlayer &player, const zanGameBase &base,
                            const std::string &keys, const std::string &name) {
    LineCounter reports(game, "Wrote " + (base / (name + ".txt")));
    const int seen = reports.Count();
    if (!player.Press(keys) || !reports.WaitForMoreThan(seen)) {
        return -1;
    }
    const int count = ReportValue(base.Read(name + ".txt"), "------------Session", "ticCount");
    return count >= 0 ? count : -1;
}

// Waits until the game has run at least tics tics from the call, in menus too, in a few reports
// (ReportedTicCount) whatever the count: one at the call, then one each time the clock has had
// time for the tics still to go, which the session never runs faster than real time. Keys sent
// before the call are read by the tic of the first report at the latest. False when a report did
// not come.
inline bool WaitForReportedTics(zanGameProcess &game, ConsolePlayer &player, const zanGameBase &base,
                                const std::string &keys, const std::string &name, int tics) {
    const int start = ReportedTicCount(game, player, base, keys, name);
    for (int now = start; now >= 0; now = ReportedTicCount(game, player, base, keys, name)) {
        if (now - start >= tics) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds((start + tics - now) * 1000000 / 60));
    }
    return false;
}

// The most tics a frame runs when config.cfg leaves cl_maxlatetics alone.
constexpr int USUAL_LATE_TICS = 16;

// The keys a LevelHold presses, each bound in config.cfg: pause to "pausegame", report to
// "bugit <name>", oneTicAFrame to "cl_maxlatetics 1" and usualTics to "cl_maxlatetics 16".
struct holdKeys_s {
    std::string pause, report, oneTicAFrame, usualTics;
};

// A level's tics stopped at a tic of the body's, for a report of that tic however slowly the
// machine runs them: a report (its text and its picture) is the tic it names, and the pause stops
// everything of the level but the drawing. Towards a tic the level runs with reports between
// sleeps of about half the tics still to go, reckoned in real time, which game time never outruns
// but for a frame's late tics; the last stretch runs one tic a frame, so the first report at the
// tic or after it comes a frame or two after it at most. The reports' tics, never that reckoning,
// decide.
class LevelHold {
  public:
    LevelHold(zanGameProcess &program, ConsolePlayer &driver, const zanGameBase &folder, holdKeys_s bound,
              const std::string &name)
        : player(driver), base(folder), keys(std::move(bound)), file(name + ".txt"),
          reports(program, "Wrote " + (folder / file)) {}

    // The body's tic in a report; -1 without one.
    static int Tic(const std::string &report) {
        const int tic = ReportValue(report, "classname = zanPuppet", "gameTicks");
        return tic >= 0 ? tic : -1;
    }

    // The level held where it is; the report there ("" when it did not come).
    std::string Hold() { return Report(held ? "" : keys.pause); }
    // The first report at the body's tic given or after it, a frame or two after it at most, the
    // level held from there on; "" when a report did not come, or the level did not reach the tic
    // in two minutes.
    std::string HoldAt(int tic) {
        std::string report = Report("");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (Tic(report) >= 0 && Tic(report) < tic && std::chrono::steady_clock::now() < deadline) {
            const int left = tic - Tic(report);
            // The frame that reads a key runs its late tics after it, and the one before may
            // too: nearer than three frames of them, the frames run one tic each from the
            // report that sets it.
            if (!oneTicAFrame && left <= 3 * USUAL_LATE_TICS) {
                oneTicAFrame = true;
                report = Report(keys.oneTicAFrame);
            } else if (held) {
                report = Report(keys.pause);
            } else {
                // Half the tics still to go, in real time: the game never runs more in it, however
                // its pace changes. A sleep reckoned from the pace the last reports showed would
                // carry the level past the tic once a loaded machine's frames came faster again.
                const int run = oneTicAFrame ? left / 2 : (left - 3 * USUAL_LATE_TICS) / 2;
                const std::chrono::duration<double> sleep(std::max(run, 0) / 60.0);
                std::this_thread::sleep_for(sleep);
                report = Report("");
            }
        }
        if (Tic(report) < tic) {
            return "";
        }
        if (!held) {
            held = player.Press(keys.pause);
        }
        return report;
    }
    // The level's tics run again at their usual pace.
    bool Release() {
        std::string pressed = oneTicAFrame ? keys.usualTics : "";
        if (held) {
            pressed += (pressed.empty() ? "" : " ") + keys.pause;
        }
        oneTicAFrame = held = false;
        return pressed.empty() || player.Press(pressed);
    }

  private:
    // The report after the keys (the pause's toggle, or none), sent with it in one press.
    std::string Report(const std::string &before) {
        const int seen = reports.Count();
        if (!player.Press(before.empty() ? keys.report : before + " " + keys.report) ||
            !reports.WaitForMoreThan(seen)) {
            return "";
        }
        held = before == keys.pause ? !held : held;
        return base.Read(file);
    }

    ConsolePlayer &player;
    const zanGameBase &base;
    const holdKeys_s keys;
    const std::string file;
    LineCounter reports;
    bool held = false;
    bool oneTicAFrame = false;
};

} // namespace zanE2E
