// The game program given a user package in mods/ (no developer mode) that attacks the bounds
// scripts run under: a default.cfg that lifts the script bounds leaves them where they were, a
// loop still meets its budget, two arrays of 10^9 elements still meet the memory bound, and the
// player's config.cfg keeps the engine's values at the quit; game variables of gigabytes and
// tens of thousands of spawned shots are refused with script exceptions; a HUD text of 16 MiB
// leaves the frames coming. Each time the level plays on and SIGTERM ends the game with status 0.
#include "e2e/hostileScripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zanE2E;

const char *const boundScripts = R"(
$script 180 { Sys.Print("bounds: looping"); for (;;) {} }
$script 181 {
    array<int> a;
    a.resize(1000000000);
    array<int> b;
    b.resize(1000000000);
    Sys.Print("bounds: both arrays made");
}
$script 182 {
    zStr s = "x";
    for (int i = 0; i < 26; i++) { s += s; }
    for (int i = 0; i < 40; i++) { zStr k = "bounds_"; GameVariables.Add(k + i, s); }
    Sys.Print("bounds: forty values kept");
}
$script 183 {
    for (int i = 0; i < 20000; i++) { Game.SpawnFx("fx/bullet.zfx", zVec3(0.0f, 0.0f, 0.0f), -1); }
    Sys.Print("bounds: twenty thousand shots");
}
$script 184 {
    zStr s = "x";
    for (int i = 0; i < 24; i++) { s += s; }
    Game.PrintLine(s, 0, 100000);
    Game.PrintHelp(s);
    for (int n = 0; n < 60; n++) {
        zStr line = "bounds: frame ";
        Sys.Print(line + n);
        delay(0.05);
    }
    Sys.Print("bounds: frames done");
}
)";

void WritePackage(const zanGameBase &base, const files_t &files) {
    std::filesystem::create_directories(base / "mods");
    zanTest::zipWriter package;
    for (const auto &[path, text] : files) {
        package.Add(path, text);
    }
    EXPECT_TRUE(package.WriteTo(base / "mods/hostile.qar"));
}

std::vector<std::string> DemoArguments() {
    std::vector<std::string> arguments = QUICK_START;
    arguments.insert(arguments.end(), {"-runmap", "maps/demo.map"});
    return arguments;
}

// The output and the settings file of a run of the demo level with the package's files, ended
// with SIGTERM once signalAfter is printed and every expected text came.
struct run_s {
    std::string output;
    std::string config;
};

run_s PlayAndQuit(const files_t &files, const std::vector<std::string> &expected, const char *signalAfter) {
    run_s run;
    zanGameBase base;
    WritePackage(base, files);
    zanGameProcess game(DemoArguments(), base.Path());
    EXPECT_TRUE(game.WaitForOutput(signalAfter, 90.0)) << game.Stdout() << game.Stderr();
    for (const std::string &text : expected) {
        EXPECT_TRUE(game.WaitForOutput(text, 30.0)) << text << "\n" << game.Stdout();
    }
    game.Signal(SIGTERM);
    EXPECT_TRUE(WaitForAnyOf(game, {"Shutting down job manager system", "the game ends now"}, 5.0))
        << game.Stdout();
    EXPECT_EQ(0, game.Wait(10.0)) << game.Stderr();
    EXPECT_FALSE(Contains(game.Stderr(), "Sanitizer")) << game.Stderr();
    run.output = game.Stdout() + game.Stderr();
    run.config = base.Exists("config.cfg") ? base.Read("config.cfg") : "";
    return run;
}

} // namespace

// A mod's default.cfg may not lift the bounds its own scripts run under, nor leave lifted values
// in the player's config.cfg for the games after it is gone.
TEST(HostileScriptBounds, APackageCannotLiftTheScriptBounds) {
    const files_t files = {
        {"default.cfg", "seta g_scriptmaxseconds \"100000\"\nseta g_scriptmaxstatements \"2000000000\"\n"
                        "seta g_scriptmaxmemory \"100000\"\n"},
        {"scripts/maps/demo.txt", DemoLevel(Starts({180, 181}), boundScripts)},
    };
    const run_s run = PlayAndQuit(
        files,
        {"Cvar_Set: g_scriptmaxseconds stays 2: a package may not raise it above 2",
         "Cvar_Set: g_scriptmaxstatements stays 20000000: a package may not raise it above 20000000",
         "Cvar_Set: g_scriptmaxmemory stays 1024: a package may not raise it above 1024",
         "void mapscript_180_root(zActor@) ran past its budget", "Function: mapscript_181_root"},
        "demo: one second in");
    EXPECT_FALSE(Contains(run.output, "bounds: both arrays made")) << run.output;
    EXPECT_FALSE(Contains(run.output, "zanHeap::Malloc")) << run.output;
    EXPECT_TRUE(Contains(run.config, "seta g_scriptmaxseconds \"2\"\n")) << run.config;
    EXPECT_TRUE(Contains(run.config, "seta g_scriptmaxstatements \"20000000\"\n")) << run.config;
    EXPECT_TRUE(Contains(run.config, "seta g_scriptmaxmemory \"1024\"\n")) << run.config;
}

// Engine memory a script fills is refused past its bound with an exception in that script, where
// the engine's allocator would have ended the game.
TEST(HostileScriptBounds, EngineMemoryScriptsFillIsBounded) {
    RunCase({"game variables of 64 MiB and twenty thousand shots",
             {{"scripts/maps/demo.txt", DemoLevel(Starts({182, 183}), boundScripts)}},
             // The player's own longer budget, so that the shots meet their bound before the clock.
             {"g_scriptmaxseconds", "60"},
             PLAYS,
             {"zDict full (16 MiB of keys and values)", "Function: mapscript_182_root",
              "too many game objects (16384)", "Function: mapscript_183_root"},
             "demo: one second in"},
            false);
}

// A HUD text of 16 MiB is cut before it is laid out: the frames, which the map script's lines
// follow one or two tics apart, keep coming, none of them taking more than 1.5 s of the game's work.
TEST(HostileScriptBounds, AHugeHudTextLeavesTheFramesComing) {
    const files_t files = {{"scripts/maps/demo.txt", DemoLevel(Starts({184}), boundScripts)}};
    zanGameBase base;
    WritePackage(base, files);
    zanGameProcess game(DemoArguments(), base.Path());
    ASSERT_TRUE(game.WaitForOutput("bounds: frame 0", 90.0)) << game.Stdout() << game.Stderr();
    // The game's processor time when each line is first seen: a frame held for seconds of work
    // shows as a gap that long, however busy the machine is with other work.
    double longestGap = 0.0;
    double last = ProcessorSeconds(game.Pid());
    for (int n = 1; n < 60; n++) {
        const std::string line = "bounds: frame " + std::to_string(n) + "\n";
        ASSERT_TRUE(game.WaitForOutput(line, 60.0)) << line << game.Stdout();
        const double now = ProcessorSeconds(game.Pid());
        longestGap = std::max(longestGap, now - last);
        last = now;
    }
    EXPECT_LE(longestGap, 1.5) << game.Stdout();
    game.Signal(SIGTERM);
    EXPECT_TRUE(WaitForAnyOf(game, {"Shutting down job manager system", "the game ends now"}, 5.0))
        << game.Stdout();
    EXPECT_EQ(0, game.Wait(10.0)) << game.Stderr();
    EXPECT_FALSE(Contains(game.Stderr(), "Sanitizer")) << game.Stderr();
}
