// The game program given hostile scripts and definitions, each once as a user package in mods/
// without developer mode and once as loose files in developer mode: endless loops and call trees,
// a runaway recursion, a text doubled past its bound, a null access in a class callback, a map
// script queuing itself, a map change out of the base folder and a 4 MB line leave the demo
// level running, and SIGTERM ends it within a second with status 0, also while a script loops;
// nesting too deep refuses the level script alone; a NaN in an actor definition and a crate's
// health past an int's range are refused with warnings naming the file, the entry and the key,
// and the level plays on with their defaults; a broken core script in developer mode and a
// damaged one without it end the game with errors naming the file instead of looping or going
// on. With the hostile scripts running, the console writes a bug report and quit ends the game.
// The second round, from a user package: texts past the parser's bounds, a line the library
// aborts on, a build of minutes, a million objects, arrays of 10^9 elements and native calls of
// seconds leave the level running or starting without that script, and SIGTERM inside a sort or
// a build ends the game with status 0 and the configuration written, as does closing the window
// during that build. Sorts of 30,000,000 ints and of 200,000 objects through script comparisons,
// run again and again, are each stopped at the budget inside the sort, the frames coming.
#include "e2e/hostileScripts.h"
#include "e2e/level.h"
#include "e2e/windowClose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zanE2E;

const char *const hostileMapScripts = R"(
int Deeper(int n) { return Deeper(n + 1) + 1; }
$script 70 { DemoSay("demo: script 70 loops"); while (true) {} }
$script 71 { Deeper(0); }
$script 72 { zStr s = "a"; for (int i = 0; i < 40; i++) { s += s; } }
$script 73 { Game.CallDelayedMapScript(73, instigator, 0); Game.CallDelayedMapScript(73, instigator, 0); }
$script 74 { Game.ChangeMap("maps/zan_outside_link.map"); }
)";

const char *const startHostile =
    " Game.CallDelayedMapScript(70, instigator, 0); Game.CallDelayedMapScript(71, instigator, "
    "0); Game.CallDelayedMapScript(72, instigator, 0); Game.CallDelayedMapScript(73, "
    "instigator, 0); Game.CallDelayedMapScript(74, instigator, 0);";

// Every torch loops in its first tic; every crate reads through a null handle when it is made.
std::string HostileCore() {
    std::string core = Replaced(Content("scripts/main.txt"), "    void OnTick(void) {\n",
                                "    void OnTick(void) {\n        while (tics >= 0) {}\n");
    return Replaced(core, "    Crate(zActor @owner) {\n",
                    "    Crate(zActor @owner) {\n        zActor @none;\n        none.RunFxEvent(\"x\");\n");
}

std::vector<case_s> Cases() {
    const std::string longLine = "// " + std::string(4 << 20, 'x') + "\n";
    return {
        {"hostile map scripts and classes",
         {{"scripts/maps/demo.txt", longLine + DemoLevel(startHostile, hostileMapScripts)},
          {"scripts/main.txt", HostileCore()}},
         {},
         PLAYS,
         {"void mapscript_70_root(zActor@) ran past its budget", "map scripts are queued",
          "void Torch::OnTick() ran past its budget", "Function: Crate", "the level goes on"},
         "demo: one second in",
         // The recursion meets the step budget or the depth bound first; the doubling string its
         // length bound, or the time bound on a machine busy enough to make its copies slow.
         {{"void mapscript_71_root(zActor@) ran past its budget", "Exception: Stack overflow"},
          {"zStr too long", "void mapscript_72_root(zActor@) ran past its budget"}}},
        {"a signal while a script loops",
         {{"scripts/maps/demo.txt",
           DemoLevel(" Game.CallDelayedMapScript(70, instigator, 0);", hostileMapScripts)}},
         {"g_scriptmaxstatements", "2000000000", "g_scriptmaxseconds", "1000"},
         PLAYS,
         {},
         // The signal once the script is inside its loop, which holds the level's first frame.
         "demo: script 70 loops",
         {},
         QUIT_TEXTS,
         false,
         "demo: map script 0"},
        {"nesting too deep",
         {{"scripts/maps/demo.txt", Content("scripts/maps/demo.txt") + "void Deep() " +
                                        std::string(40000, '{') + std::string(40000, '}')}},
         {},
         PLAYS,
         {"crate: spawned with health"},
         "brackets nested deeper than 256",
         {},
         QUIT_TEXTS,
         true,
         "crate: spawned with health"},
        {"a broken core script in developer mode",
         {{"scripts/main.txt", "void main(void) { undefinedThing(); }\n"},
          {"default.cfg", "seta developer \"1\"\n"}},
         {},
         ENDS_WITH_ERROR,
         {"still fails to build after 3 rebuilds"},
         nullptr},
        {"a damaged core script",
         {{"scripts/main.txt", Content("scripts/main.txt").substr(0, 1500)}},
         {},
         ENDS_WITH_ERROR,
         {"zanScriptManagerLocal::Compile: scripts/main.txt", "fails to build", "Unexpected end of file"},
         nullptr},
        {"NaN in an actor definition",
         {{"defs/actors/player.txt",
           Replaced(Content("defs/actors/player.txt"), "friction                    0.5",
                    "friction                    nan")}},
         {},
         PLAYS,
         {"defs/actors/player.txt, entry playerBody: friction \"nan\" is not a finite number; the default "
          "0.5 is "
          "kept"},
         "demo: map script 0"},
        {"integer keys of a crate that are not numbers in range",
         {{"defs/actors/props.txt",
           Replaced(Content("defs/actors/props.txt"), "health                  PROP_HEALTH",
                    "health                  1e999")}},
         {},
         PLAYS,
         {"defs/actors/props.txt, entry crate: health \"1e999\" is not a number from -32768 to 32767; the "
          "default 100 is kept",
          "crate: spawned with health 100"},
         "crate: spawned with health"},
    };
}

// Each file past one of the bounds the host keeps before the library's parser sees a text.
files_t PastTheParsersBounds() {
    std::string functions;
    for (int i = 0; i < 200000; i++) {
        functions += "void f" + std::to_string(i) + "() {}\n";
    }
    const std::string inFunction = "void Hostile(int x) {\nint a = 0;\n";
    return {
        {"scripts/hostile/elseIf.txt",
         inFunction + "if (x == 0) {}" + Repeated(" else if (x == 0) {}", 20000) + "\n}\n"},
        {"scripts/hostile/unbracedIf.txt", inFunction + Repeated("if (x > 0)\n", 20000) + "a = 1;\n}\n"},
        {"scripts/hostile/unbracedWhile.txt",
         inFunction + Repeated("while (x > 0)\n", 20000) + "x = 0;\n}\n"},
        {"scripts/hostile/assignments.txt", inFunction + Repeated("a = ", 20000) + "1;\n}\n"},
        {"scripts/hostile/conditionals.txt",
         inFunction + "a = " + Repeated("x > 0 ? 1 : ", 10000) + "0;\n}\n"},
        {"scripts/hostile/terms.txt", inFunction + "a = x" + Repeated(" + a", 200000) + ";\n}\n"},
        {"scripts/hostile/className.txt", "class " + std::string(100, 'C') + " {}\n"},
        {"scripts/hostile/globalName.txt", "int " + std::string(2000, 'g') + " = 1;\n"},
        {"scripts/hostile/functions.txt", functions},
    };
}

// Objects, memory and native calls of the second round: linked pairs made every tenth of a second,
// one loop keeping a million objects, two arrays of 10^9 elements, sorts of 30,000,000 elements
// and a 64 MiB text through the string transforms.
const char *const heavyMapScripts = R"(
class zNode { zNode@ n; }
array<int> hugeA;
array<int> hugeB;
$script 80 { for (int i = 0; i < 20000; i++) { zNode a; zNode b; @a.n = b; @b.n = a; } delay(0.1); $restart; }
$script 81 { array<zNode@> all; for (int i = 0; i < 1000100; i++) { all.insertLast(zNode()); } }
$script 82 { hugeA.resize(1000000000); hugeB.resize(1000000000); }
$script 83 { array<int> big(30000000); for (;;) { big.sortAsc(); big.sortDesc(); } }
$script 84 { zStr s = "a"; for (int i = 0; i < 26; i++) { s += s; } for (;;) { s.ToUpper(); s.ToLower(); s.IndexOf("b"); } }
)";

// A function whose build takes minutes: the library's label search grows with the square of the
// conditional expressions of one function, here 4,000 in ten statements inside every bound.
const std::string slowBuild = "\nint Slow(int x) {\n" +
                              Repeated("x = " + Repeated("x > 0 ? 1 : ", 400) + "0;\n", 10) +
                              "return x;\n}\n";

// A line the script library asserts on as it builds it.
const std::string abortedLine = "\nvoid F() { zStr line = \"a\" & Sys.Print(\"b\"); }\n";

const std::vector<std::string> unboundedRuns = {"g_scriptmaxstatements", "2000000000", "g_scriptmaxseconds",
                                                "1000"};
const std::vector<std::string> eitherQuit = {"Shutting down job manager system", "the game ends now"};

std::vector<case_s> SecondRoundCases() {
    const std::string demo = Content("scripts/maps/demo.txt");
    files_t bounds = PastTheParsersBounds();
    std::string includes;
    std::vector<std::string> refused;
    for (const auto &[path, text] : bounds) {
        includes += "#include \"" + path + "\"\n";
        refused.push_back(path + ", line ");
    }
    refused.push_back("the file is not built");
    bounds["scripts/maps/demo.txt"] = demo + "\n" + includes;
    std::vector<case_s> cases = {
        {"texts past the parser's bounds", bounds, {}, PLAYS, refused, "demo: one second in"},
        {"a line the library aborts on",
         {{"scripts/maps/demo.txt", demo + abortedLine}},
         {},
         PLAYS,
         {"scripts/maps/demo.txt: the script library fails on it; not built"},
         "crate: spawned with health"},
        {"a million objects",
         {{"scripts/maps/demo.txt", DemoLevel(Starts({80, 81}), heavyMapScripts)}},
         {},
         PLAYS,
         {},
         "demo: one second in",
         {{"out of script memory", "void mapscript_81_root(zActor@) ran past its budget"}}},
        {"arrays of 10^9 elements",
         {{"scripts/maps/demo.txt", DemoLevel(Starts({82}), heavyMapScripts)}},
         {},
         PLAYS,
         {"Function: mapscript_82_root"},
         "demo: one second in",
         // The array names the exception itself where it asked for the block.
         {{"out of script memory", "Exception: Out of memory"}}},
        {"long sorts and string transforms",
         {{"scripts/maps/demo.txt", DemoLevel(Starts({83, 84}), heavyMapScripts)}},
         {},
         PLAYS,
         {"void mapscript_83_root(zActor@) ran past its budget",
          "void mapscript_84_root(zActor@) ran past its budget"},
         "demo: map script 0"},
        {"a signal inside a sort of 30,000,000 elements",
         {{"scripts/maps/demo.txt", DemoLevel(Starts({83}), heavyMapScripts)}},
         unboundedRuns,
         PLAYS,
         {},
         "demo: map script 0",
         {},
         eitherQuit,
         false},
        {"a signal inside string transforms of 64 MiB",
         {{"scripts/maps/demo.txt", DemoLevel(Starts({84}), heavyMapScripts)}},
         unboundedRuns,
         PLAYS,
         {},
         "demo: map script 0",
         {},
         eitherQuit,
         false},
        {"a build past its time bound",
         {{"scripts/maps/demo.txt", demo + slowBuild}},
         {"g_scriptmaxbuildseconds", "2"},
         PLAYS,
         {"scripts/maps/demo.txt: its build takes longer than 2 seconds"},
         "crate: spawned with health"},
        {"a signal during a long build",
         {{"scripts/maps/demo.txt", demo + slowBuild}},
         {"g_scriptmaxbuildseconds", "1000"},
         PLAYS,
         {},
         "crate: spawned with health",
         {},
         eitherQuit,
         false},
    };
    // A signal may come while the main thread is inside one long call into the library (a sort,
    // a collection of a million objects): the watchdog's quit is as good as the usual one.
    for (case_s &c : cases) {
        c.quitTexts = eitherQuit;
    }
    return cases;
}

// Sorts whose work the array add-on made quadratic, each run over and over: 30,000,000 ints of
// which 100,000 are not 0, and 200,000 objects by their opCmp in script and by a script's callback.
// A map script beside them prints a line every few tics, which a frame held shows as a gap.
const char *const sortScripts = R"(
class zKey { int v; int id; zKey(int v, int id) { this.v = v; this.id = id; } int opCmp(const zKey &in o) const { return v - o.v; } }
uint sortSeed = 7;
int SortNext(int range) { sortSeed = sortSeed * 1103515245 + 12345; return int((sortSeed >> 8) % uint(range)); }
$script 85 { array<int> big(30000000); for (;;) { for (int i = 0; i < 100000; i++) { big[SortNext(30000000)] = SortNext(1000000) + 1; } big.sortAsc(); } }
$script 86 { array<zKey@> keys; for (int i = 0; i < 200000; i++) { keys.insertLast(zKey(SortNext(1000), i)); } for (;;) { keys.sortAsc(); keys.sort(function(a, b) { return a.v > b.v; }); } }
$script 79 { for (int n = 0; n < 40; n++) { zStr line = "sorts: frame "; Sys.Print(line + n); delay(0.05); } }
)";

// The player's own shorter budget: the frame a stopped sort holds is that long, well inside the
// 1.5 seconds the frames may be apart.
const std::vector<std::string> halfSecondRuns = {"g_scriptmaxseconds", "0.5"};

case_s SortCase(const char *name, int number) {
    return {name,
            {{"scripts/maps/demo.txt", DemoLevel(Starts({number, 79}), sortScripts)}},
            halfSecondRuns,
            PLAYS,
            {"void mapscript_" + std::to_string(number) + "_root(zActor@) ran past its budget",
             "sorts: frame 39"},
            "sorts: frame 0",
            {},
            eitherQuit,
            true,
            "demo: map script 0"};
}

// The longest time between two of the frame lines the sorts' level prints, on the game's own
// clock: the time its main thread waited for a processor the machine's other work held is not
// counted, so a busy machine does not make a held frame of its own.
double LongestFrameGap(const files_t &files) {
    zanGameBase base;
    std::filesystem::create_directories(base / "mods");
    zanTest::zipWriter package;
    for (const auto &[path, text] : files) {
        package.Add(path, text);
    }
    EXPECT_TRUE(package.WriteTo(base / "mods/hostile.qar"));
    std::vector<std::string> arguments = QUICK_START;
    arguments.insert(arguments.end(),
                     {"-setvar", halfSecondRuns[0], halfSecondRuns[1], "-runmap", "maps/demo.map"});
    zanGameProcess game(arguments, base.Path());
    double longest = 0.0;
    if (!game.WaitForOutput("sorts: frame 0", 90.0)) {
        ADD_FAILURE() << game.Stdout() << game.Stderr();
        return longest;
    }
    auto last = std::chrono::steady_clock::now();
    double waited = SecondsKeptWaiting(game.Pid());
    for (int n = 1; n < 40; n++) {
        const std::string line = "sorts: frame " + std::to_string(n) + "\n";
        if (!game.WaitForOutput(line, 60.0)) {
            ADD_FAILURE() << line << game.Stdout();
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        const double waitedNow = SecondsKeptWaiting(game.Pid());
        const double wall = std::chrono::duration<double>(now - last).count();
        longest = std::max(longest, wall - (waitedNow - waited));
        last = now;
        waited = waitedNow;
    }
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait(60.0)) << game.Stderr();
    EXPECT_FALSE(Contains(game.Stderr(), "Sanitizer")) << game.Stderr();
    return longest;
}

} // namespace

// A sort again and again in a mod's map script is stopped inside the sort at its budget: the
// frames keep coming no more than 1.5 s apart, the console writes a bug report and quits, and
// SIGTERM ends the game with status 0.
void ExpectSortsStoppedInTheirBudget(const case_s &c) {
    EXPECT_LE(LongestFrameGap(c.files), 1.5) << c.name;
    RunCase(c, false);
}

TEST(HostileScripts, ASortOf30MillionIntsMeetsItsBudgetInsideTheCall) {
    ExpectSortsStoppedInTheirBudget(SortCase("a sort of 30,000,000 ints, 100,000 of them not 0", 85));
}

// The same of 200,000 objects, by their opCmp in script and by a script's callback.
TEST(HostileScripts, SortsOfObjectsInScriptMeetTheirBudgetInsideTheCall) {
    ExpectSortsStoppedInTheirBudget(SortCase("sorts of 200,000 objects in script", 86));
}

// The second round: what overflows the library's parser, what it aborts on, what builds for
// minutes, a million objects, memory past the bound and native calls of seconds, each from a mod
// without developer mode, leave the level running (or starting without that script) and a
// signal ends the game in order, inside a sort or a build too.
TEST(HostileScripts, BoundsKeepTheLibraryFromEndingOrHoldingTheGame) {
    for (const case_s &c : SecondRoundCases()) {
        RunCase(c, false);
    }
}

// A loose level script that -runmap reads in place of game.qar's is built on trial like a mod's:
// the line the library aborts on leaves the level running without it.
TEST(HostileScripts, ALooseLevelScriptIsBuiltOnTrial) {
    RunCase({"a loose level script the library aborts on",
             {{"scripts/maps/demo.txt", Content("scripts/maps/demo.txt") + abortedLine}},
             {},
             PLAYS,
             {"scripts/maps/demo.txt: the script library fails on it; not built"},
             "crate: spawned with health"},
            true);
}

// The player closes the window while a mod's script builds for minutes: the usual quit comes
// within a second (judged against the level without the mod quitting on the same machine), the
// configuration written.
TEST(HostileScripts, ClosingTheWindowDuringALongBuildQuitsTheGame) {
    zanGameBase base;
    std::filesystem::create_directories(base / "mods");
    zanTest::zipWriter package;
    package.Add("scripts/maps/demo.txt", Content("scripts/maps/demo.txt") + slowBuild);
    ASSERT_TRUE(package.WriteTo(base / "mods/hostile.qar"));
    std::vector<std::string> arguments = QUICK_START;
    arguments.insert(arguments.end(),
                     {"-setvar", "g_scriptmaxbuildseconds", "1000", "-runmap", "maps/demo.map"});
    zanGameBase benignBase;
    zanGameProcess benign(arguments, benignBase.Path());
    zanGameProcess game(arguments, base.Path());
    benignQuit_s benignQuit(benign, "crate: spawned with health");
    ASSERT_TRUE(game.WaitForOutput("crate: spawned with health", 90.0)) << game.Stdout() << game.Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(SETTLE_MS));
    ASSERT_TRUE(zanE2E::CloseWindowsOf(game.Pid())) << "the game has no window on the display";
    const double quit = SecondsUntilQuits({&game}, {"Shutting down job manager system"},
                                          std::chrono::steady_clock::now(), QUIT_WAIT_SECONDS)[0];
    EXPECT_TRUE(QuitInTime(quit, benignQuit.Seconds())) << game.Stdout();
    EXPECT_EQ(0, game.Wait(60.0)) << game.Stderr();
    EXPECT_TRUE(base.Exists("config.cfg"));
    EXPECT_EQ(std::string::npos, game.Stdout().find("demo: map script 0")) << "the slow script was not built";
}

TEST(HostileScripts, LeaveTheGameRespondingOrEndItWithTheirErrors) {
    for (const case_s &c : Cases()) {
        RunCase(c, false);
    }
}

// The same files as loose files in developer mode.
TEST(HostileScripts, LeaveTheGameRespondingOrEndItWithTheirErrorsAsLooseFiles) {
    for (const case_s &c : Cases()) {
        RunCase(c, true);
    }
}

// With the hostile scripts running, the console still takes a player's lines: a bug report is
// written and quit ends the game at once (as at once as the level without them quits here).
TEST(HostileScripts, TheConsoleWritesABugReportAndQuits) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    base.Write("scripts/maps/demo.txt", DemoLevel(startHostile, hostileMapScripts));
    base.Write("scripts/main.txt", HostileCore());
    LinkMapOutsideBase(base);
    std::vector<std::string> arguments = zanE2E::WINDOW_1280;
    arguments.insert(arguments.end(), {"-setvar", "developer", "1", "-runmap", "maps/demo.map"});
    zanGameBase benignBase;
    zanGameProcess benign(arguments, benignBase.Path());
    zanGameProcess game(arguments, base.Path(), {{"DISPLAY", display.Name()}});
    ASSERT_TRUE(game.WaitForOutput("demo: one second in", 90.0)) << game.Stdout() << game.Stderr();
    ASSERT_TRUE(game.WaitForOutput("void Torch::OnTick() ran past its budget", 30.0)) << game.Stdout();
    zanE2E::ConsolePlayer player(game, display);
    ASSERT_TRUE(player.Xdotool("search --sync --name 'Vantor EX' windowfocus --sync"));
    ASSERT_TRUE(player.Key("grave"));
    ASSERT_TRUE(player.Type("bugit hostile"));
    ASSERT_TRUE(player.Key("Return"));
    ASSERT_TRUE(player.WaitForLine("Wrote " + (base / "hostile.txt"))) << game.Stdout();
    EXPECT_TRUE(base.Exists("hostile.txt"));
    const double benignQuit = BenignQuitSeconds(benign, "demo: one second in");
    ASSERT_TRUE(player.Type("quit"));
    ASSERT_TRUE(player.Key("Return"));
    const double quit = SecondsUntilQuits({&game}, {"Shutting down job manager system"},
                                          std::chrono::steady_clock::now(), QUIT_WAIT_SECONDS)[0];
    EXPECT_TRUE(QuitInTime(quit, benignQuit)) << game.Stdout();
    EXPECT_EQ(0, game.Wait(60.0)) << game.Stderr();
    EXPECT_FALSE(Contains(game.Stderr(), "Sanitizer")) << game.Stderr();
}
