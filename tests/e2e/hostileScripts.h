// What the hostile-script tests of the game program share. A case is a set of files given to the
// demo level as a user package in mods/ (or as loose files in developer mode), the outcome
// expected (the level plays on, or the game ends with an error) and the texts the game must
// print. RunCase starts the game on it and checks the texts; for a level that plays on it then
// signals the game and checks that the quit came in time, the status is 0 and the settings were
// kept, and from a user package that the console writes a bug report and quits another game.
//
//     zanE2E::RunCase({"a script that loops", {{"scripts/maps/demo.txt", text}}, {}, zanE2E::PLAYS,
//                      {"ran past its budget"}, "demo: one second in"}, false);
#pragma once

#include "e2e/level.h"
#include "e2e/support.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zanE2E {

using files_t = std::map<std::string, std::string>;

inline constexpr int SETTLE_MS = 500;
// The status of a fatal error (the e2e tests link no engine code).
inline constexpr int EXIT_FATAL_ERROR = 2;

inline std::string Content(const std::string &relative) {
    return zanE2E::ReadWholeFile(ZAN_SOURCE_DIR "/content/" + relative);
}

// The text with its first occurrence of what replaced by with.
inline std::string Replaced(std::string text, const std::string &what, const std::string &with) {
    const size_t at = text.find(what);
    EXPECT_NE(std::string::npos, at) << what;
    if (at != std::string::npos) {
        text.replace(at, what.size(), with);
    }
    return text;
}

// The demo's level script with map script 0 starting the hostile ones first.
inline std::string DemoLevel(const std::string &starts, const std::string &scripts) {
    return Replaced(Content("scripts/maps/demo.txt"), "DemoSay(\"demo: map script 0\");",
                    "DemoSay(\"demo: map script 0\");" + starts) +
           "\n" + scripts;
}

// The map script 74 changes to: a link out of the base folder.
inline void LinkMapOutsideBase(const zanGameBase &base) {
    std::filesystem::create_directories(base / "maps");
    std::filesystem::create_symlink("/etc/hostname", base / "maps/zan_outside_link.map");
}

enum outcome_e { PLAYS, ENDS_WITH_ERROR };

// The usual quit's line, and the watchdog's.
inline const std::vector<std::string> QUIT_TEXTS = {"Shutting down job manager system", "the game ends now"};

struct case_s {
    const char *name;
    files_t files;
    std::vector<std::string> settings; // console variables set on the command line
    outcome_e outcome;
    std::vector<std::string> expected; // each on standard output, in any order
    const char *signalAfter;           // PLAYS: SIGTERM once this is printed
    // At least one text of each group on standard output: where two bounds both stop a script,
    // which one is reached first depends on the build and the machine.
    std::vector<std::vector<std::string>> oneOf = {};
    // PLAYS: one of these once the signal came: the usual quit, or the watchdog's when the signal
    // came inside one call into the script library (a script that loops is inside one such call
    // until its budget's next look, which a loaded machine can put off past the watchdog's).
    std::vector<std::string> quitTexts = QUIT_TEXTS;
    // PLAYS: the level's frames go on while the scripts run, so a player's console lines are
    // taken (from a user package, a second game checks that); false where the case holds the
    // game inside one call, a build or a loop without bounds, until the signal.
    bool takesConsoleLines = true;
    // PLAYS: where the same level without the files is signalled, for a signalAfter text only the
    // hostile files print (null: signalAfter). The two quits compare only from the same point: a
    // quit asked for while the level loads waits for the load, which a loaded machine stretches.
    const char *benignSignalAfter = nullptr;
};

inline bool Contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// True once one of the texts appears on standard output.
inline bool WaitForAnyOf(zanGameProcess &game, const std::vector<std::string> &texts, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const std::string output = game.Stdout();
        for (const std::string &text : texts) {
            if (Contains(output, text)) {
                return true;
            }
        }
        if (!game.Running() || std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The seconds the game's main thread has waited for a processor while it could run; 0 when the
// system does not say.
inline double SecondsKeptWaiting(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat";
    std::istringstream fields(ReadWholeFile(path));
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    return fields >> running >> waiting ? static_cast<double>(waiting) * 1e-9 : 0.0;
}

// The seconds after start at which each game printed one of its texts, on the game's own clock:
// the time its main thread waited for a processor that the machine's other work held is not
// counted, so a busy machine does not make a prompt quit look slow. A negative value for a game
// that ended, or ran out of the time, without the text. The games are watched together.
inline std::vector<double> SecondsUntilQuits(const std::vector<zanGameProcess *> &games,
                                             const std::vector<std::string> &texts,
                                             std::chrono::steady_clock::time_point start, double limit) {
    std::vector<double> seconds(games.size(), -1.0);
    std::vector<bool> watching(games.size(), true);
    std::vector<double> waitedFrom(games.size(), 0.0);
    std::vector<double> waited(games.size(), 0.0);
    for (size_t i = 0; i < games.size(); i++) {
        waitedFrom[i] = waited[i] = SecondsKeptWaiting(games[i]->Pid());
    }
    const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(limit));
    for (;;) {
        bool any = false;
        for (size_t i = 0; i < games.size(); i++) {
            if (!watching[i]) {
                continue;
            }
            const bool running = games[i]->Running();
            // Read before the output: the waits up to the line are all in it.
            waited[i] = std::max(waited[i], SecondsKeptWaiting(games[i]->Pid()));
            const std::string output = games[i]->Stdout();
            for (const std::string &text : texts) {
                if (Contains(output, text)) {
                    const double wall =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    seconds[i] = std::max(0.0, wall - (waited[i] - waitedFrom[i]));
                    break;
                }
            }
            watching[i] = seconds[i] < 0.0 && running;
            any = any || watching[i];
        }
        if (!any || std::chrono::steady_clock::now() > deadline) {
            return seconds;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The promise is a quit within a second of the request. What a second is depends on the machine:
// the same level without the hostile files, asked to quit beside it, says how long a quit takes
// there and then, and the hostile game may take twice that and the second.
inline constexpr double QUIT_RATIO = 2.0;
inline constexpr double QUIT_SECONDS = 1.0;
// Only a bound against a game that never quits; the judgment is the comparison.
inline constexpr double QUIT_WAIT_SECONDS = 120.0;

inline testing::AssertionResult QuitInTime(double hostile, double benign) {
    if (benign < 0.0) {
        return testing::AssertionFailure() << "the game without the hostile files did not quit";
    }
    if (hostile < 0.0 || hostile > QUIT_RATIO * benign + QUIT_SECONDS) {
        return testing::AssertionFailure()
               << "the quit came " << (hostile < 0.0 ? "never" : std::to_string(hostile))
               << " s after it was asked for, beside one of " << benign << " s without the hostile files";
    }
    return testing::AssertionSuccess();
}

// How long the game takes to print its quit's line after a SIGTERM sent once it has printed the
// text (and SETTLE_MS more): the measure a hostile game's quit from the same point is judged
// against. Negative when it never printed the text or never quit.
inline double BenignQuitSeconds(zanGameProcess &benign, const std::string &signalAfter) {
    if (!benign.WaitForOutput(signalAfter, 90.0)) {
        ADD_FAILURE() << "the game without the hostile files never printed \"" << signalAfter << "\"\n"
                      << benign.Stdout();
        return -1.0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(SETTLE_MS));
    benign.Signal(SIGTERM);
    const double seconds =
        SecondsUntilQuits({&benign}, QUIT_TEXTS, std::chrono::steady_clock::now(), QUIT_WAIT_SECONDS)[0];
    EXPECT_EQ(0, benign.Wait(60.0)) << "the game without the hostile files\n" << benign.Stderr();
    return seconds;
}

// BenignQuitSeconds on a thread of its own, so that the hostile game's waits meanwhile do not put
// the signal off to a later, idler moment of the benign game.
struct benignQuit_s {
    benignQuit_s(zanGameProcess &game, const std::string &signalAfter)
        : thread([this, &game, signalAfter] { seconds = BenignQuitSeconds(game, signalAfter); }) {}
    ~benignQuit_s() { Join(); }
    benignQuit_s(const benignQuit_s &) = delete;
    benignQuit_s &operator=(const benignQuit_s &) = delete;
    double Seconds() {
        Join();
        return seconds;
    }
    void Join() {
        if (thread.joinable()) {
            thread.join();
        }
    }
    double seconds = -1.0;
    std::thread thread;
};

// Runs the demo level with the case's files delivered as a package or as loose files; checks the
// outcome and the texts expected. A level that plays on is signalled beside the same level
// without the files, and its quit judged against that one's. From a user package, a second game
// on a display of its own takes a player's console lines meanwhile: a bug report, then quit.
inline void RunCase(const case_s &c, bool loose) {
    const std::string what = std::string(c.name) + (loose ? " (loose files)" : " (user package)");
    auto prepare = [&](zanGameBase &base) {
        if (loose) {
            for (const auto &[path, text] : c.files) {
                base.Write(path, text);
            }
        } else {
            std::filesystem::create_directories(base / "mods");
            zanTest::zipWriter package;
            for (const auto &[path, text] : c.files) {
                package.Add(path, text);
            }
            EXPECT_TRUE(package.WriteTo(base / "mods/hostile.qar")) << what;
        }
        LinkMapOutsideBase(base);
    };
    std::vector<std::string> arguments = QUICK_START;
    if (loose) {
        arguments.insert(arguments.end(), {"-setvar", "developer", "1"});
    }
    for (size_t i = 0; i + 1 < c.settings.size(); i += 2) {
        arguments.insert(arguments.end(), {"-setvar", c.settings[i], c.settings[i + 1]});
    }
    arguments.insert(arguments.end(), {"-runmap", "maps/demo.map"});
    zanGameBase base;
    prepare(base);
    if (c.outcome == ENDS_WITH_ERROR) {
        zanGameProcess game(arguments, base.Path());
        EXPECT_EQ(EXIT_FATAL_ERROR, game.Wait(60.0)) << what << "\n" << game.Stdout() << game.Stderr();
        const std::string output = game.Stdout() + game.Stderr();
        for (const std::string &text : c.expected) {
            EXPECT_TRUE(Contains(output, text)) << what << ": " << text;
        }
        EXPECT_FALSE(Contains(game.Stderr(), "Sanitizer")) << what << "\n" << game.Stderr();
        return;
    }
    // The three games start together, so they share the machine's load as it comes.
    zanGameBase benignBase;
    zanGameProcess benign(arguments, benignBase.Path());
    zanGameProcess game(arguments, base.Path());
    std::unique_ptr<zanPrivateDisplay> display;
    std::unique_ptr<zanGameBase> playerBase;
    std::unique_ptr<zanGameProcess> played;
    if (!loose && c.takesConsoleLines) {
        display = std::make_unique<zanPrivateDisplay>("1920x1080x24");
        ASSERT_TRUE(display->Started()) << display->Error();
        playerBase = std::make_unique<zanGameBase>();
        prepare(*playerBase);
        std::vector<std::string> windowed = WINDOW_1280;
        windowed.insert(windowed.end(), arguments.begin() + static_cast<long>(QUICK_START.size()),
                        arguments.end());
        played = std::make_unique<zanGameProcess>(
            windowed, playerBase->Path(), zanGameProcess::environment_t{{"DISPLAY", display->Name()}});
    }
    // The same level without the files quits from the same point meanwhile.
    benignQuit_s benignQuit(benign, c.benignSignalAfter != nullptr ? c.benignSignalAfter : c.signalAfter);
    ASSERT_TRUE(game.WaitForOutput(c.signalAfter, 90.0)) << what << "\n" << game.Stdout() << game.Stderr();
    // Time for the scripts of the level's first tics to have run into their limits.
    for (const std::string &text : c.expected) {
        EXPECT_TRUE(game.WaitForOutput(text, 30.0)) << what << ": " << text;
    }
    for (const std::vector<std::string> &group : c.oneOf) {
        EXPECT_TRUE(WaitForAnyOf(game, group, 30.0)) << what << ": " << group.front() << "\n"
                                                     << game.Stdout();
    }
    // Long enough for a script started on the tic after the text to be running.
    std::this_thread::sleep_for(std::chrono::milliseconds(SETTLE_MS));
    // The shutdown starts at the next tic after the signal; a game held by a script would never
    // start it. The exit checks of the sanitized build take longer, so only the line is timed.
    game.Signal(SIGTERM);
    const double quit =
        SecondsUntilQuits({&game}, c.quitTexts, std::chrono::steady_clock::now(), QUIT_WAIT_SECONDS)[0];
    const int status = game.Wait(60.0);
    // What the game printed to its end says which quit came, and when.
    EXPECT_TRUE(QuitInTime(quit, benignQuit.Seconds())) << what << "\n" << game.Stdout() << game.Stderr();
    EXPECT_EQ(0, status) << what << "\n" << game.Stderr();
    // The quit, however it came, kept the player's settings.
    EXPECT_TRUE(base.Exists("config.cfg")) << what;
    const std::string output = game.Stdout() + game.Stderr();
    for (const std::string &text : c.expected) {
        EXPECT_TRUE(Contains(output, text)) << what << ": " << text;
    }
    EXPECT_FALSE(Contains(game.Stderr(), "Sanitizer")) << what << "\n" << game.Stderr();
    if (played == nullptr || !c.takesConsoleLines) {
        return;
    }
    // The player's game: the console still takes lines while the hostile scripts run.
    ASSERT_TRUE(played->WaitForOutput(c.signalAfter, 90.0)) << what << ": the player's game\n"
                                                            << played->Stdout() << played->Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(SETTLE_MS));
    ConsolePlayer player(*played, *display);
    ASSERT_TRUE(player.Xdotool("search --sync --name 'Vantor EX' windowfocus --sync")) << what;
    ASSERT_TRUE(player.Key("grave")) << what;
    ASSERT_TRUE(player.Type("bugit hostile")) << what;
    ASSERT_TRUE(player.Key("Return")) << what;
    EXPECT_TRUE(player.WaitForLine("Wrote " + (*playerBase / "hostile.txt"))) << what << "\n"
                                                                              << played->Stdout();
    EXPECT_TRUE(playerBase->Exists("hostile.txt")) << what;
    ASSERT_TRUE(player.Type("quit")) << what;
    ASSERT_TRUE(player.Key("Return")) << what;
    const double typedQuit = SecondsUntilQuits({played.get()}, c.quitTexts, std::chrono::steady_clock::now(),
                                               QUIT_WAIT_SECONDS)[0];
    EXPECT_TRUE(QuitInTime(typedQuit, benignQuit.Seconds())) << what << ": quit typed\n" << played->Stdout();
    EXPECT_EQ(0, played->Wait(60.0)) << what << ": the player's game\n" << played->Stderr();
    EXPECT_TRUE(playerBase->Exists("config.cfg")) << what;
    EXPECT_FALSE(Contains(played->Stderr(), "Sanitizer")) << what << "\n" << played->Stderr();
}

inline std::string Repeated(const std::string &part, int count) {
    std::string text;
    for (int i = 0; i < count; i++) {
        text += part;
    }
    return text;
}

inline std::string Starts(const std::vector<int> &numbers) {
    std::string starts;
    for (const int number : numbers) {
        starts += " Game.CallDelayedMapScript(" + std::to_string(number) + ", instigator, 0);";
    }
    return starts;
}

} // namespace zanE2E
