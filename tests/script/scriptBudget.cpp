// The budget of every entry into a script: an endless loop or call tree in the core script's main,
// a core function, a map script (at its start and after a delay) and a class callback is stopped
// with one warning naming where it ran, the caller goes on, a callback stopped once is not called
// again for that owner, a nested run's loop leaves the run around it alone, the time limit stops a
// run the statement limit would not, and a quit signal stops a run at once without a warning.
#include "script/scriptBudget.h"

#include "core/cvar.h"
#include "game/actors/actor.h"
#include "script/scriptObjectLocal.h"
#include "script/scriptWatchdog.h"
#include "system/sdl/systemSDL.h"
#include "system/sdl/threadSDL.h"
#include "system/system.h"

#include "scriptHostFixture.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/time.h>
#include <unistd.h>

namespace {

const char *const coreScript = R"(
int ticks = 0;
void spin(void) { while (true) {} }
int fan(int n) { if (n > 40) { return 0; } return fan(n + 1) + fan(n + 1); }
void recurse(void) { fan(0); }
void fine(void) { for (int i = 0; i < 1000; i++) { ticks++; } }
class Spinner {
    Spinner(zActor @owner) {}
    void OnTick(void) { ticks++; while (true) {} }
}
)";

const char *const levelScript = R"(
void mapscript_1_root(zActor @instigator) { while (true) {} }
void mapscript_2_root(zActor @instigator) { Sys.Print("before"); delay(0); while (true) {} }
void mapscript_3_root(zActor @instigator) { Sys.Print("three"); }
)";

class ScriptBudget : public ScriptHost {
  protected:
    void SetUp() override {
        ScriptHost::SetUp();
        zanScriptObjectLocal::Install();
        // Small enough to be quick, far above what the fine function runs.
        zanScriptBudget::cvarMaxStatements.Set("200000");
        zanScriptBudget::cvarMaxSeconds.Set("30");
    }

    void TearDown() override {
        zanScriptObject::factory = nullptr;
        zanScriptBudget::cvarMaxStatements.Set(zanScriptBudget::cvarMaxStatements.GetDefault());
        zanScriptBudget::cvarMaxSeconds.Set(zanScriptBudget::cvarMaxSeconds.GetDefault());
        ScriptHost::TearDown();
    }

    void Load(const std::string &core = coreScript) {
        StartCoreScript(core, {{"scripts/level.txt", levelScript}}, printed);
        ASSERT_TRUE(Host().LoadLevelScript("scripts/level.txt")) << Host().ErrorText().c_str();
        printed.Clear();
    }

    int Warnings() const {
        int count = 0;
        for (const PrintCapture::printed_s &text : printed.Texts()) {
            count += text.text.find("ran past its budget") != std::string::npos ? 1 : 0;
        }
        return count;
    }

    PrintCapture printed;
};

TEST_F(ScriptBudget, AnEndlessRunIsStoppedWithOneWarningNamingWhereItRan) {
    struct Case {
        const char *name;
        void (*run)();
        const char *where; // section and function, as the warning names them
    };
    static const Case cases[] = {
        {"core function", [] { Host().CallCommand("void spin(void)"); }, "main, line 3: void spin()"},
        {"recursion", [] { Host().CallCommand("void recurse(void)"); }, "void recurse()"},
        {"map script", [] { Host().CallMapScript(1, nullptr); },
         "level, line 2: void mapscript_1_root(zActor@)"},
        {"resumed map script",
         [] {
             Host().CallMapScript(2, nullptr);
             Host().UpdateLevelScripts();
         },
         "level, line 3: "},
    };
    Load();
    for (const Case &c : cases) {
        printed.Clear();
        c.run();
        EXPECT_EQ(1, Warnings()) << c.name << ": " << printed.Text();
        EXPECT_NE(std::string::npos, printed.Text().find(c.where)) << c.name << ": " << printed.Text();
    }
    // The stopped map scripts are finished: the next update frees them, and others still run.
    Host().UpdateLevelScripts();
    printed.Clear();
    Host().CallMapScript(3, nullptr);
    EXPECT_EQ("three\n", printed.Text());
    // A run well inside the budget is not touched.
    Host().CallCommand("void fine(void)");
    EXPECT_EQ("three\n", printed.Text());
}

// A global's initialiser runs at the build: an endless one is stopped there, and the level loads.
TEST_F(ScriptBudget, AnEndlessGlobalInitialiserIsStoppedAtTheBuild) {
    Load();
    Mount({{"scripts/endless.txt", "int Forever() { while (true) {} return 0; }\nint x = Forever();\n"
                                   "void mapscript_1_root(zActor @instigator) { Sys.Print(\"ran\"); }\n"}});
    Host().LoadLevelScript("scripts/endless.txt");
    EXPECT_EQ(1, Warnings()) << printed.Text();
    EXPECT_NE(std::string::npos, printed.Text().find("endless, line 1: int Forever()")) << printed.Text();
}

TEST_F(ScriptBudget, AnEndlessMainStillLetsTheGameStart) {
    PrintCapture started;
    Start({{"scripts/main.txt", "void main(void) { int n = 0; while (true) { n++; } }\n"}});
    EXPECT_NE(std::string::npos, started.Text().find("void main()")) << started.Text();
    EXPECT_NE(std::string::npos, started.Text().find("Script System Initialized")) << started.Text();
}

TEST_F(ScriptBudget, ACallbackStoppedOnceIsNotCalledAgainForThatOwner) {
    Load();
    zanActor spinning;
    spinning.ConstructScriptObject("Spinner");
    zanActor other;
    other.ConstructScriptObject("Spinner");
    ASSERT_TRUE(spinning.scriptObject->HasCallback(zanScriptObject::SCB_ONTICK));
    spinning.scriptObject->CallFunction(zanScriptObject::SCB_ONTICK);
    EXPECT_EQ(1, Warnings()) << printed.Text();
    EXPECT_NE(std::string::npos, printed.Text().find("void Spinner::OnTick()")) << printed.Text();
    EXPECT_FALSE(spinning.scriptObject->HasCallback(zanScriptObject::SCB_ONTICK));
    EXPECT_FALSE(spinning.scriptObject->CallFunction(zanScriptObject::SCB_ONTICK));
    EXPECT_EQ(1, Warnings());
    // Another owner of the same class keeps its callback until it runs away itself.
    EXPECT_TRUE(other.scriptObject->HasCallback(zanScriptObject::SCB_ONTICK));
}

TEST_F(ScriptBudget, TheTimeLimitStopsARunTheStatementLimitWouldNot) {
    Load();
    zanScriptBudget::cvarMaxStatements.Set("2000000000");
    zanScriptBudget::cvarMaxSeconds.Set("0.2");
    Host().CallCommand("void spin(void)");
    EXPECT_EQ(1, Warnings()) << printed.Text();
    EXPECT_NE(std::string::npos, printed.Text().find("(seconds)")) << printed.Text();
}

void OnAlarm(int) {
    zanSystem::SignalQuit();
}

// The quit signal's flag, set a tenth of a second from now.
void QuitSoon() {
    signal(SIGALRM, OnAlarm);
    const itimerval soon = {{0, 0}, {0, 100000}};
    setitimer(ITIMER_REAL, &soon, nullptr);
}

// The orderly shutdown's first step, taken by hand.
class shutdownBegun_t : public zanSystemSDL {
  public:
    static void Begin() { shuttingDown = true; }
};

// A quit signal stops the run it arrives during, without a warning, and so every run begun after
// it until the shutdown reads it (a map script of the same tic); the shutdown's own scripts still
// run to their end.
TEST_F(ScriptBudget, AQuitSignalStopsARunAtOnceWithoutAWarning) {
    Load(std::string(coreScript) + "void shutdown(void) { Sys.Print(\"shut down\"); }\n");
    // The signal's flag stays set for the rest of the process: the child's alone.
    EXPECT_EXIT(
        {
            zanScriptBudget::cvarMaxStatements.Set("2000000000");
            zanScriptBudget::cvarMaxSeconds.Set("1000");
            QuitSoon();
            Host().CallCommand("void spin(void)");
            Host().CallCommand("void spin(void)");
            shutdownBegun_t::Begin();
            Host().CallCommand("void shutdown(void)");
            std::_Exit(Warnings() == 0 && printed.Text() == "shut down\n" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A quit that comes while the main thread is inside one call into the library that does not come
// back (a build, a sort of seconds) ends the process from the watchdog with status 0, as does one
// begun after the signal, before the shutdown; a call of the shutdown itself is left to finish.
TEST_F(ScriptBudget, AQuitStuckInsideOneLibraryCallEndsTheGameFromTheWatchdog) {
    zanScriptWatchdog &watchdog = zanScriptWatchdog::Get();
    for (const bool signalFirst : {false, true}) {
        EXPECT_EXIT(
            {
                zan::cThread = &zanThreadSDL::Get();
                watchdog.Start();
                if (signalFirst) {
                    zanSystem::SignalQuit();
                    watchdog.Enter();
                    watchdog.Leave();
                }
                watchdog.Enter();
                zanSystem::SignalQuit();
                sleep(10);
                std::_Exit(1);
            },
            testing::ExitedWithCode(0), "")
            << (signalFirst ? "a call begun after the signal" : "a call the signal came during");
    }
    EXPECT_EXIT(
        {
            zan::cThread = &zanThreadSDL::Get();
            watchdog.Start();
            zanSystem::SignalQuit();
            shutdownBegun_t::Begin();
            watchdog.Enter();
            sleep(1);
            watchdog.Leave();
            std::_Exit(2);
        },
        testing::ExitedWithCode(2), "");
}

// A sort is one native call to the line callback; its work looks at the budget itself.
const char *const sortScript = R"(
class zKey {
    int v; int id;
    zKey(int v, int id) { this.v = v; this.id = id; }
    // Slow on purpose: a sort of these is seconds on any machine.
    int opCmp(const zKey &in o) const { int w = 0; for (int i = 0; i < 1000; i++) { w += i; } return v - o.v; }
}
array<int> big;
array<int> before;
array<zKey@> keys;
uint seed = 7;
int next(int range) { seed = seed * 1103515245 + 12345; return int((seed >> 8) % uint(range)); }
void fill(void) {
    big.resize(8000000);
    for (int i = 0; i < 30000; i++) { big[next(8000000)] = next(1000000) + 1; }
    before = big;
    for (int i = 0; i < 20000; i++) { keys.insertLast(zKey(next(1000), i)); }
}
void sortInts(void) { big.sortAsc(); }
void sortKeys(void) { keys.sortDesc(); }
void sortKeysBy(void) { keys.sort(function(a, b) { return a.opCmp(b) < 0; }); }
void findKey(void) { zKey missing(5000, 0); keys.find(missing); }
// Whether big and keys still hold what fill gave them, in any order.
void check(void) {
    array<int> a = big;
    array<int> b = before;
    a.sortAsc();
    b.sortAsc();
    array<int> seen(keys.length());
    int complete = 1;
    for (uint i = 0; i < keys.length(); i++) {
        if (keys[i] is null || seen[keys[i].id]++ > 0) { complete = 0; }
    }
    Sys.Print(a == b ? "ints kept" : "ints changed");
    Sys.Print(complete == 1 ? "keys kept" : "keys changed");
}
)";

class ScriptBudgetSorts : public ScriptBudget {
  protected:
    void LoadSorts() {
        Load(std::string(coreScript) + sortScript);
        zanScriptBudget::cvarMaxStatements.Set("2000000000");
        zanScriptBudget::cvarMaxSeconds.Set("1000");
        Host().CallCommand("void fill(void)");
        ASSERT_EQ(0, Warnings()) << printed.Text();
        printed.Clear();
    }

    void ExpectKept() {
        zanScriptBudget::cvarMaxSeconds.Set("1000");
        printed.Clear();
        Host().CallCommand("void check(void)");
        EXPECT_EQ("ints kept\nkeys kept\n", printed.Text());
    }
};

// Sorts and a search that run past the clock are stopped inside the one native call, with the
// budget's warning as for a loop, and the arrays keep every element: a sort of 8,000,000 ints
// of which 30,000 are not 0, and sorts and a search of 20,000 objects through a script's opCmp
// (each some ten times the budget's two ticks on a fast machine).
TEST_F(ScriptBudgetSorts, WorkPastTheClockIsStoppedInsideTheCall) {
    LoadSorts();
    for (const char *call :
         {"void sortInts(void)", "void sortKeys(void)", "void sortKeysBy(void)", "void findKey(void)"}) {
        zanScriptBudget::cvarMaxSeconds.Set("0.01");
        printed.Clear();
        Host().CallCommand(call);
        EXPECT_EQ(1, Warnings()) << call << ": " << printed.Text();
        EXPECT_NE(std::string::npos, printed.Text().find("(seconds)")) << call << ": " << printed.Text();
        ExpectKept();
    }
}

// A quit signal stops sorts of seconds inside the call, without a warning: the calls come back
// (the watchdog, which would end the process with status 0, has no call to end).
TEST_F(ScriptBudgetSorts, AQuitStopsASortInsideTheCall) {
    LoadSorts();
    EXPECT_EXIT(
        {
            QuitSoon();
            Host().CallCommand("void sortInts(void)");
            Host().CallCommand("void sortKeys(void)");
            std::_Exit(Warnings() == 0 ? 3 : 1);
        },
        testing::ExitedWithCode(3), "");
}

} // namespace
