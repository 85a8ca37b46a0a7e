// What the hostile-script tests of the game program share. A case is a set of files given to the
// demo level as a user package in mods/ (or as loose files in developer mode), the outcome
// expected (the level plays on, or the game ends with an error) and the texts the game must
// print. RunCase starts the game on it and checks the texts; for a level that plays on it then
// signals the game and checks that the quit came, the status is 0 and the settings were kept.
//
//     zanE2E::RunCase({"a script that loops", {{"scripts/maps/demo.txt", text}}, {}, zanE2E::PLAYS,
//                      {"ran past its budget"}, "demo: one second in"}, false);
#pragma once

#include "e2e/support.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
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
    std::vector<std::string> quitTexts = {"Shutting down job manager system", "the game ends now"};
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

// Runs the demo level with the case's files delivered as a package or as loose files; checks the
// outcome and the texts expected.
inline void RunCase(const case_s &c, bool loose) {
    const std::string what = std::string(c.name) + (loose ? " (loose files)" : " (user package)");
    zanGameBase base;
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
        ASSERT_TRUE(package.WriteTo(base / "mods/hostile.qar")) << what;
    }
    LinkMapOutsideBase(base);
    std::vector<std::string> arguments = QUICK_START;
    if (loose) {
        arguments.insert(arguments.end(), {"-setvar", "developer", "1"});
    }
    for (size_t i = 0; i + 1 < c.settings.size(); i += 2) {
        arguments.insert(arguments.end(), {"-setvar", c.settings[i], c.settings[i + 1]});
    }
    arguments.insert(arguments.end(), {"-runmap", "maps/demo.map"});
    zanGameProcess game(arguments, base.Path());
    if (c.outcome == ENDS_WITH_ERROR) {
        EXPECT_EQ(EXIT_FATAL_ERROR, game.Wait(60.0)) << what << "\n" << game.Stdout() << game.Stderr();
    } else {
        ASSERT_TRUE(game.WaitForOutput(c.signalAfter, 90.0)) << what << "\n"
                                                             << game.Stdout() << game.Stderr();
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
        // The shutdown starts at the next tic after the signal, within a second on a quiet
        // machine; a game held by a script would never start it. The sanitized build on a loaded
        // machine may take a few seconds, and its exit checks longer.
        game.Signal(SIGTERM);
        const auto signalled = std::chrono::steady_clock::now();
        const bool quitInTime = WaitForAnyOf(game, c.quitTexts, 5.0);
        const int status = game.Wait(10.0);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
        // What the game printed to its end says which quit came, and when.
        EXPECT_TRUE(quitInTime) << what << ": the game ended " << seconds << " s after the signal\n"
                                << game.Stdout() << game.Stderr();
        EXPECT_EQ(0, status) << what << "\n" << game.Stderr();
        // The quit, however it came, kept the player's settings.
        EXPECT_TRUE(base.Exists("config.cfg")) << what;
    }
    const std::string output = game.Stdout() + game.Stderr();
    for (const std::string &text : c.expected) {
        EXPECT_TRUE(Contains(output, text)) << what << ": " << text;
    }
    EXPECT_FALSE(Contains(game.Stderr(), "Sanitizer")) << what << "\n" << game.Stderr();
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
