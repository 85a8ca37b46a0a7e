// The script files: what the expansion pass makes of map-script headers, restarts and includes,
// the broken texts that end the program, the level and called modules' builds and the dump, and
// the rebuild question of a broken core build in developer mode.
#include "core/cmd.h"
#include "script/scriptHostFixture.h"
#include "support/serviceSwap.h"
#include "system/sdl/systemSDL.h"
#include "system/system.h"

#include <angelscript.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <pthread.h>
#include <sstream>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's own interface: its runtime calls these after every allocation and before
// every release, in every thread.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*allocated)(const volatile void *, size_t),
                                                         void (*released)(const volatile void *));
#endif

namespace {

std::string ReadWhole(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int Occurrences(const std::string &text, const std::string &pattern) {
    int count = 0;
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1)) {
        count++;
    }
    return count;
}

using ScriptFiles = ScriptHost;

TEST_F(ScriptFiles, TheExpansionPassRewritesHeadersRestartsAndDollarSigns) {
    struct Case {
        const char *level;
        const char *expanded;
    };
    const Case cases[] = {
        {"$script 3 { $restart; }", "void mapscript_3_root(zActor @instigator) { "
                                    "Game.CallDelayedMapScript(\"mapscript_3_root\", instigator, 0); }"},
        // A restart before any header in a level restarts map script 0.
        {"void f(zActor @instigator) { $restart; }",
         "void f(zActor @instigator) { Game.CallDelayedMapScript(\"mapscript_0_root\", instigator, 0); }"},
        {"$script 12\n{\n}\n$script 4 {}", "void mapscript_12_root(zActor @instigator)\n{\n}\n"
                                           "void mapscript_4_root(zActor @instigator) {}"},
        // The pass knows nothing of strings: the blank between the sign and the number goes.
        {"void f() { zStr s = \"$ 3\"; }", "void f() { zStr s = \"$3\"; }"},
    };
    Start({});
    for (const Case &c : cases) {
        Mount({{"scripts/level.txt", c.level}});
        EXPECT_TRUE(Host().LoadLevelScript("scripts/level.txt")) << c.level;
        EXPECT_EQ(c.expanded, std::string(Host().ScriptText().c_str())) << c.level;
    }
}

// Long runs of ordinary text around the rewritten words come out whole, in order.
TEST_F(ScriptFiles, ALongLineExpandsWhole) {
    const std::string filler(10000, 'x');
    const std::string level = "/*" + filler + "*/ $script 2 { /*" + filler + "*/ $restart; } //" + filler;
    const std::string expanded =
        "/*" + filler + "*/ void mapscript_2_root(zActor @instigator) { /*" + filler +
        "*/ Game.CallDelayedMapScript(\"mapscript_2_root\", instigator, 0); } //" + filler;
    Start({{"scripts/level.txt", level}});
    EXPECT_TRUE(Host().LoadLevelScript("scripts/level.txt"));
    EXPECT_EQ(expanded, std::string(Host().ScriptText().c_str()));
}

// Brackets nested past what the library's parser survives are refused, naming the file and the
// line; brackets in comments and strings do not count, and code nested as people write it builds.
TEST_F(ScriptFiles, DeepNestingIsRefusedBeforeTheCompiler) {
    struct Case {
        const char *name;
        std::string level;
        int line; // 0: builds
    };
    const std::string deepBraces = std::string(40000, '{') + std::string(40000, '}');
    const std::string deepParens =
        "int x = " + std::string(200000, '(') + "1" + std::string(200000, ')') + ";";
    const std::string fine =
        "void mapscript_1_root(zActor @instigator) { if (true) { while (false) { int a = ((1)); } } "
        "Sys.Print(\"ran\"); }";
    const Case cases[] = {
        {"braces", "// a map\n\nvoid mapscript_1_root(zActor @instigator) " + deepBraces, 3},
        {"parentheses", "void mapscript_1_root(zActor @instigator) {\n" + deepParens + "\n}", 2},
        {"in a comment and strings",
         "/* " + deepBraces + " */\n// " + deepParens + "\nzStr s = \"" + std::string(1000, '(') + "\";\n" +
             fine,
         0},
    };
    Start({});
    for (const Case &c : cases) {
        PrintCapture printed;
        Mount({{"scripts/level.txt", c.level}});
        Host().LoadLevelScript("scripts/level.txt");
        const std::string where =
            "scripts/level.txt, line " + std::to_string(c.line) + ": brackets nested deeper";
        EXPECT_EQ(c.line > 0, printed.Text().find(where) != std::string::npos)
            << c.name << ": " << printed.Text();
        Host().CallMapScript(1, nullptr);
        EXPECT_EQ(c.line == 0, printed.Text().find("ran\n") != std::string::npos) << c.name;
    }
}

namespace {

// The files as a package mounted ahead of the others: the game's own, or user content, a mod's.
void MountPackage(const zanTestFolder &base, const scriptFiles_t &files, const std::string &name,
                  bool userContent = true) {
    zanTest::zipWriter zip;
    for (const auto &file : files) {
        zip.Add(file.first, file.second);
    }
    const std::string path = base / name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(zip.WriteTo(path)) << path;
    zan::cPakFiles->LoadZipFile(path.c_str(), false, userContent);
}

std::string Repeated(const std::string &part, int count) {
    std::string text;
    for (int i = 0; i < count; i++) {
        text += part;
    }
    return text;
}

} // namespace

// What the library's parser and compiler recurse or loop on, beyond brackets, is bounded before
// they see it: each text past a bound is refused naming the file, the line and the bound, and the
// same constructs just inside the bounds build and run (the sanitized stack holds them).
TEST_F(ScriptFiles, TextsPastTheParsersBoundsAreRefusedNamingTheBound) {
    struct Case {
        const char *name;
        std::string level;
        const char *bound; // null: builds and runs
    };
    const std::string run = "void mapscript_1_root(zActor @instigator) {\nint x = 1; int a = 0;\n";
    const std::string ran = "Sys.Print(\"ran\");\n}\n";
    auto ternaries = [](int count) { return "x = " + Repeated("x > 0 ? 1 : ", count) + "0;\n"; };
    auto assignments = [](int count) { return Repeated("a = ", count) + "1;\n"; };
    auto terms = [](int count) { return "a = x" + Repeated(" + x", count) + ";\n"; };
    auto elseIfs = [](int count) {
        return "if (x == 0) {}" + Repeated(" else if (x == 0) {}", count) + "\n";
    };
    auto classes = [](int count) {
        std::string text;
        for (int i = 0; i < count; i++) {
            text += "class C" + std::to_string(i) + " {}\n";
        }
        return text;
    };
    auto functions = [](int count) {
        std::string text;
        for (int i = 0; i < count; i++) {
            text += "void f" + std::to_string(i) + "() {}\n";
        }
        return text;
    };
    const std::string name80(80, 'N');
    const Case cases[] = {
        {"else if chain", run + elseIfs(20000) + ran, "nested deeper than 512"},
        {"unbraced ifs", run + Repeated("if (x > 0)\n", 20000) + "a = 1;\n" + ran, "nested deeper than 512"},
        {"unbraced whiles", run + Repeated("while (x > 0) ", 20000) + "x = 0;\n" + ran,
         "nested deeper than 512"},
        {"chained assignments", run + assignments(20000) + ran, "nested deeper than 512"},
        {"nested conditionals", run + ternaries(10000) + ran, "nested deeper than 512"},
        {"operators in one expression", run + terms(200000) + ran,
         "more than 2048 operators in one expression"},
        {"a long class name", "class " + std::string(100, 'C') + " {}\n" + run + ran,
         "a name longer than 80"},
        {"a long global name", "int " + std::string(2000, 'g') + " = 1;\n" + run + ran,
         "a name longer than 80"},
        {"many functions", functions(200000) + run + ran, "more than 10000 functions"},
        {"many classes", classes(1001) + run + ran, "more than 1000 classes"},
        {"many globals",
         Repeated("int g" + std::string(1, 'a') + ";\n", 1) + "int " +
             [] {
                 std::string list = "g0";
                 for (int i = 1; i <= 10000; i++) {
                     list += ", g" + std::to_string(i);
                 }
                 return list;
             }() +
             ";\n" + run + ran,
         "more than 10000 declarations"},
        {"operators across nested brackets",
         run + "a = " + Repeated("(x + " + Repeated("x + ", 100), 30) + "x" + Repeated(")", 30) + ";\n" + ran,
         "more than 2048 operators in one expression"},
        // Just inside: brackets and chains together near the depth bound, the longest expression,
        // and a table of 10,000 negative numbers, each an expression of its own.
        {"deep inside the bounds",
         run + Repeated("{", 200) + elseIfs(150) + Repeated("if (x > 0)\n", 100) + "a = 1;\n" +
             Repeated("}", 200) + ternaries(250) + assignments(250) + terms(2000) + "array<int> table = {" +
             Repeated("-1, ", 10000) + "-1};\n" + ran,
         nullptr},
        {"names and counts inside the bounds",
         "class " + name80 + " {}\n" + name80 + " @" + name80.substr(1) + "g;\n" + classes(900) +
             functions(5000) + run + ran,
         nullptr},
    };
    Start({});
    int mods = 0;
    for (const Case &c : cases) {
        PrintCapture printed;
        // A mod's, so that what builds is built on trial first, as a mod's level script would be.
        MountPackage(base, {{"scripts/level.txt", c.level}}, "mods/level" + std::to_string(++mods) + ".qar");
        Host().LoadLevelScript("scripts/level.txt");
        const std::string text = printed.Text();
        if (c.bound != nullptr) {
            EXPECT_NE(std::string::npos, text.find("scripts/level.txt, line ")) << c.name << ": " << text;
            EXPECT_NE(std::string::npos, text.find(c.bound)) << c.name << ": " << text;
            EXPECT_NE(std::string::npos, text.find("the file is not built")) << c.name << ": " << text;
        }
        Host().CallMapScript(1, nullptr);
        EXPECT_EQ(c.bound == nullptr, printed.Text().find("ran\n") != std::string::npos)
            << c.name << ": " << printed.Text().substr(0, 2000);
    }
}

// A variable named in its own initialiser has no value yet: the library would run a value type's
// methods on memory no constructor has touched. Such a text is refused naming the file, the line
// and the variable, and the level goes on without it; the look-alikes that name something else
// still build and run.
TEST_F(ScriptFiles, AVariableUsedInItsOwnInitialiserIsRefused) {
    struct Case {
        const char *name;
        std::string level;
        const char *refusal; // null: builds and runs
    };
    const std::string run = "void mapscript_1_root(zActor @instigator) {\n";
    const std::string ran = "Sys.Print(\"ran\");\n}\n";
    const Case cases[] = {
        // The fuzz run's level script: `+=` on a text never constructed.
        {"the fuzz reproducer", "$script 1 { zStr s =  s += s; int i=  s.IndexOf(\"b\"); " + ran,
         "line 1: the variable 's' is used in its own initialiser"},
        {"a copy from itself", run + "zStr s = s;\n" + ran, "line 2: the variable 's'"},
        {"a method of itself", run + "zStr s = s + 1;\n" + ran, "line 2: the variable 's'"},
        {"a const text", run + "const zStr s = s;\n" + ran, "line 2: the variable 's'"},
        {"a handle", run + "ref @r = r;\n" + ran, "line 2: the variable 'r'"},
        {"a selection list", run + "zSelectionListInt l = l;\n" + ran, "line 2: the variable 'l'"},
        {"a template", run + "array<zStr> a = a;\n" + ran, "line 2: the variable 'a'"},
        {"nested templates", run + "array<array<zStr>> a = a;\n" + ran, "line 2: the variable 'a'"},
        {"an array", run + "zStr[] a = {\"x\",\n a[0]};\n" + ran, "line 3: the variable 'a'"},
        {"the second declarator", run + "zStr a = \"x\", b = a + b;\n" + ran, "line 2: the variable 'b'"},
        {"a for head", run + "for (zStr s = s; s.Length() < 3; s += \"x\") {}\n" + ran,
         "line 2: the variable 's'"},
        {"the constructor form", run + "zStr s(s);\n" + ran, "line 2: the variable 's'"},
        {"a shadowed name", run + "zStr x = \"a\";\n{ zStr x = x; }\n" + ran, "line 3: the variable 'x'"},
        {"a class member", "class C { zStr s = s + 1; }\n" + run + ran, "line 1: the variable 's'"},
        {"a global", "zStr g = g;\n" + run + ran, "line 1: the variable 'g'"},
        {"inside an anonymous function",
         "funcdef void F();\n" + run + "F @f = function() { zStr s = s; };\n" + ran,
         "line 3: the variable 's'"},
        // Look-alikes: a plain assignment, another object's member, a scope's name, the name
        // in a string or a comment, an earlier variable, and an anonymous function's own names.
        {"an assignment", run + "zStr s = \"a\";\ns = s + s;\ns += s;\n" + ran, nullptr},
        {"a member of another", "class C { zStr s = \"m\"; }\n" + run + "C c;\nzStr s = c.s;\n" + ran,
         nullptr},
        {"a name in a scope", "namespace N { zStr s = \"n\"; }\n" + run + "zStr s = N::s;\n" + ran, nullptr},
        {"a string and a comment", run + "zStr s = \"s\" /* s */; // s\n" + ran, nullptr},
        {"an earlier name", run + "zStr s = \"a\";\nzStr t = s + s, u = t;\nzStr v(t);\n" + ran, nullptr},
        {"comparisons and calls",
         run + "int a = 1, b = 2;\nbool c = a < b, d = a > b;\nif (c && !d) { a = b; }\n" + ran, nullptr},
        {"a function's parameter", "zStr f(zStr s) { return s; }\n" + run + "zStr s2 = f(\"a\");\n" + ran,
         nullptr},
    };
    Start({});
    for (const Case &c : cases) {
        PrintCapture printed;
        // The game's own package: built at once, with no trial in a child.
        Mount({{"scripts/level.txt", c.level}});
        Host().LoadLevelScript("scripts/level.txt");
        const std::string text = printed.Text();
        if (c.refusal != nullptr) {
            EXPECT_NE(std::string::npos, text.find("scripts/level.txt, " + std::string(c.refusal)))
                << c.name << ": " << text;
            EXPECT_NE(std::string::npos, text.find("the file is not built")) << c.name << ": " << text;
        } else {
            EXPECT_EQ(std::string::npos, text.find("own initialiser")) << c.name << ": " << text;
        }
        Host().CallMapScript(1, nullptr);
        EXPECT_EQ(c.refusal == nullptr, printed.Text().find("ran\n") != std::string::npos)
            << c.name << ": " << printed.Text().substr(0, 2000);
    }
}

namespace {

// While set, the next child this process forks stops itself at once, before it does anything:
// the trial build's child is caught every time, however quickly it would have finished.
std::atomic<bool> stopNextChild = false;

void StopTheChild() {
    if (stopNextChild.exchange(false)) {
        raise(SIGSTOP);
    }
}

// The child's state letter from /proc (R, S, T ...); 0 once it has gone.
char ProcessState(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The state follows the name in brackets, which may itself hold brackets.
    const size_t end = text.rfind(") ");
    return end != std::string::npos && end + 2 < text.size() ? text[end + 2] : 0;
}

// The first child of this process's main thread; 0 while there is none.
pid_t FirstChild() {
    std::ifstream file("/proc/self/task/" + std::to_string(getpid()) + "/children");
    pid_t child = 0;
    file >> child;
    return child;
}

// A level whose build keeps the library's label search busy for a while: long enough to be
// caught in the act, far inside a bound of seconds.
std::string LevelBuiltInAWhile(int statements, int conditionals) {
    return "void mapscript_1_root(zActor @instigator) {\nint x = 1;\n" +
           Repeated("x = " + Repeated("x > 0 ? 1 : ", conditionals) + "0;\n", statements) +
           "Sys.Print(\"ran\");\n}\n";
}

// The setting for one test, back to its default after it.
struct maxBuildSeconds_t {
    explicit maxBuildSeconds_t(const char *seconds) {
        zanScriptManagerLocal::cvarMaxBuildSeconds.Set(seconds);
    }
    ~maxBuildSeconds_t() { zanScriptManagerLocal::cvarMaxBuildSeconds.Set("5"); }
};

} // namespace

// A text is built on trial unless it is read from the game's own package: a loose file read in
// its place or a mod's package is tried first, whatever its name, and the game's own is built
// at once. The bound is so short that any trial is given up.
TEST_F(ScriptFiles, WhereTheTextIsReadFromDecidesTheTrial) {
    struct Case {
        const char *name;
        std::function<void()> place;
        bool trial;
    };
    const scriptFiles_t level = {{"scripts/level.txt", LevelBuiltInAWhile(1, 150)}};
    const Case cases[] = {
        {"the game's own package", [&] { MountPackage(base, level, "game.qar", false); }, false},
        {"a loose file over the game's own, in developer mode",
         [&] {
             MountPackage(base, level, "game.qar", false);
             SetDeveloper(true);
             WriteLoose("scripts/level.txt", level[0].second);
         },
         true},
        {"a mod's package", [&] { MountPackage(base, level, "mods/mod.qar"); }, true},
        {"a mod's package named like the game's", [&] { MountPackage(base, level, "mods/game.qar"); }, true},
    };
    const std::string tooLong =
        "scripts/level.txt: its build takes longer than 0.001 seconds (g_scriptmaxbuildseconds); not built";
    for (const Case &c : cases) {
        Start({});
        const maxBuildSeconds_t bound("0.001");
        PrintCapture printed;
        c.place();
        EXPECT_EQ(!c.trial, Host().LoadLevelScript("scripts/level.txt")) << c.name << ": " << printed.Text();
        EXPECT_EQ(c.trial, printed.Text().find(tooLong) != std::string::npos)
            << c.name << ": " << printed.Text();
        Host().Shutdown();
        zan::cPakFiles->Shutdown();
        SetDeveloper(false);
        std::filesystem::remove(base / "scripts/level.txt");
    }
}

// The trial build's bound is the processor time the child spends: a child held off the processor
// for longer than the bound is not given up, and one that works past it is, naming the setting.
TEST_F(ScriptFiles, TheTrialBuildIsBoundByTheChildsProcessorTime) {
    const std::string tooLong = "its build takes longer than 1 seconds (g_scriptmaxbuildseconds); not built";
    Start({});
    const maxBuildSeconds_t bound("1");
    {
        PrintCapture printed;
        MountPackage(base, {{"scripts/level.txt", LevelBuiltInAWhile(1, 150)}}, "mods/quick.qar");
        // The child stops itself as it starts and is kept stopped for three times the bound, as a
        // machine busy with other work might keep it off the processor.
        static const bool hooked = pthread_atfork(nullptr, nullptr, StopTheChild) == 0;
        ASSERT_TRUE(hooked);
        stopNextChild = true;
        std::atomic<bool> stopped = false;
        std::atomic<bool> done = false;
        std::thread holder([&] {
            while (!done) {
                const pid_t child = FirstChild();
                if (child > 0 && ProcessState(child) == 'T') {
                    stopped = true;
                    std::this_thread::sleep_for(std::chrono::seconds(3));
                    kill(child, SIGCONT);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const bool built = Host().LoadLevelScript("scripts/level.txt");
        done = true;
        holder.join();
        stopNextChild = false;
        ASSERT_TRUE(stopped) << "the trial's child was never seen stopped";
        EXPECT_TRUE(built) << printed.Text();
        EXPECT_EQ(std::string::npos, printed.Text().find(tooLong)) << printed.Text();
        Host().CallMapScript(1, nullptr);
        EXPECT_NE(std::string::npos, printed.Text().find("ran\n")) << printed.Text();
    }
    {
        PrintCapture printed;
        MountPackage(base, {{"scripts/level.txt", LevelBuiltInAWhile(40, 400)}}, "mods/slow.qar");
        EXPECT_FALSE(Host().LoadLevelScript("scripts/level.txt"));
        EXPECT_NE(std::string::npos, printed.Text().find("scripts/level.txt: " + tooLong)) << printed.Text();
        Host().CallMapScript(1, nullptr);
        EXPECT_EQ(std::string::npos, printed.Text().find("ran\n")) << printed.Text();
    }
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Stands for the allocator's own lock as a child forked at the wrong moment finds it: held by a
// thread of the parent's that the child does not have. The parent's allocations go on as usual;
// every allocation or release of a child forked meanwhile waits for the lock for ever.
std::mutex allocatorLock;
std::atomic<pid_t> lockedSince{0};

void PassAllocatorLock() {
    const pid_t parent = lockedSince.load(std::memory_order_acquire);
    if (parent != 0 && getpid() != parent) {
        const std::lock_guard<std::mutex> passing(allocatorLock);
    }
}

void Allocated(const volatile void *, size_t) {
    PassAllocatorLock();
}

void Released(const volatile void *) {
    PassAllocatorLock();
}

// Another thread holds the allocator's lock while this lives.
struct allocatorLockHeld_t {
    allocatorLockHeld_t() {
        static const bool hooked = __sanitizer_install_malloc_and_free_hooks(Allocated, Released) != 0;
        EXPECT_TRUE(hooked);
        std::promise<void> locked;
        holder = std::thread([this, &locked] {
            const std::lock_guard<std::mutex> holding(allocatorLock);
            locked.set_value();
            release.get_future().wait();
        });
        locked.get_future().wait();
        lockedSince.store(getpid(), std::memory_order_release);
    }
    ~allocatorLockHeld_t() {
        lockedSince.store(0, std::memory_order_release);
        release.set_value();
        holder.join();
    }
    std::promise<void> release;
    std::thread holder;
};
#endif

} // namespace

// A thread inside the allocator at the moment of the fork leaves the allocator's lock held in the
// child for good. The child's build takes nothing from the process's allocator, so it ends in its
// time whatever the game's other threads were doing.
TEST_F(ScriptFiles, TheTrialBuildWaitsOnNoLockAnotherThreadHeldAtTheFork) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "stands for the allocator's lock with AddressSanitizer's allocation hooks";
#else
    Start({});
    const maxBuildSeconds_t bound("1");
    // The second level's build follows the first's, whose module and constants it lets go.
    for (const char *level : {"first", "second"}) {
        PrintCapture printed;
        MountPackage(base, {{"scripts/level.txt", LevelBuiltInAWhile(1, 150)}},
                     std::string("mods/") + level + ".qar");
        bool built = false;
        {
            const allocatorLockHeld_t held;
            built = Host().LoadLevelScript("scripts/level.txt");
        }
        EXPECT_TRUE(built) << level << ": " << printed.Text();
        Host().CallMapScript(1, nullptr);
        EXPECT_NE(std::string::npos, printed.Text().find("ran\n")) << level << ": " << printed.Text();
    }
#endif
}

TEST_F(ScriptFiles, BrokenTextsEndTheProgramNamingTheFile) {
    struct Case {
        const char *level;
        const char *message;
    };
    const Case cases[] = {
        {"// a # sign in a comment\nvoid f() {}",
         "scripts/level.txt : zanScriptManagerLocal::ProcessScript: unknown "
         "token: sign"},
        {"#include \"scripts/level.txt\"", "Reached max number of nested lexers \\(128\\)"},
        {"$script x {}", "x is not a number"},
        {"$script 1 { $restart }", "Expected a semicolon"},
        {"#include scripts/other.txt", "scripts/level.txt : "},
    };
    Start({});
    for (const Case &c : cases) {
        Mount({{"scripts/level.txt", c.level}});
        EXPECT_EXIT(Host().LoadLevelScript("scripts/level.txt"), Exited, c.message) << c.level;
    }
}

TEST_F(ScriptFiles, EachFileIsIncludedOncePerBuildByItsBaseName) {
    Start({});
    // A diamond (top includes a and b, both include c) and two folders' common.txt: each text once,
    // or the build would fail on the repeated declarations.
    Mount({{"scripts/top.txt",
            "#include \"scripts/a.txt\"\n#include \"scripts/b.txt\"\n"
            "#include \"x/common.txt\"\n#include \"y/common.txt\"\nvoid top() { a(); b(); c(); }\n"},
           {"scripts/a.txt", "#include \"scripts/c.txt\"\nvoid a() {}\n"},
           {"scripts/b.txt", "#include \"scripts/c.txt\"\nvoid b() {}\n"},
           {"scripts/c.txt", "void c() {}\n"},
           {"x/common.txt", "void fromX() {}\n"},
           {"y/common.txt", "void fromY() {}\n"}});
    EXPECT_TRUE(Host().LoadLevelScript("scripts/top.txt"));
    const std::string text = Host().ScriptText().c_str();
    EXPECT_EQ(1, Occurrences(text, "void c()")) << text;
    EXPECT_EQ(1, Occurrences(text, "fromX")) << text;
    EXPECT_EQ(0, Occurrences(text, "fromY")) << text;
    // The included text stands where its directive stood.
    EXPECT_EQ(0u, text.find("void c() {}\n\nvoid a() {}\n")) << text;
    // Every file is a section named by its base name: messages name the file a fault is in.
    Mount({{"scripts/top.txt", "#include \"scripts/a.txt\"\nvoid top() {}\n"},
           {"scripts/a.txt", "void a() {\n  undefinedThing();\n}\n"}});
    PrintCapture printed;
    EXPECT_FALSE(Host().LoadLevelScript("scripts/top.txt"));
    EXPECT_NE(std::string::npos, printed.Text().find("a (2, 3) : No matching symbol 'undefinedThing'"))
        << printed.Text();
}

TEST_F(ScriptFiles, AnIncludeMayNotLeaveTheBaseFolder) {
    Start({});
    const char *const paths[] = {"../outside.txt", "/etc/passwd", "scripts/../../outside.txt"};
    for (const char *path : paths) {
        Mount({{"scripts/level.txt", std::string("#include \"") + path + "\"\nvoid f() {}\n"}});
        PrintCapture printed;
        EXPECT_TRUE(Host().LoadLevelScript("scripts/level.txt")) << path;
        EXPECT_NE(std::string::npos, printed.Text().find("outside the base folder")) << path;
        EXPECT_EQ("\nvoid f() {}\n", std::string(Host().ScriptText().c_str())) << path;
    }
}

// A level script that does not build says why, warnings included, and its load fails; the
// collected messages start again with every build.
TEST_F(ScriptFiles, ALevelBuildFailsOnAnErrorOrAWarningAlone) {
    Start({});
    struct Case {
        const char *level;
        const char *printed;
    };
    const Case cases[] = {
        {"void f() { int x = 1.5f; }", "level (1, 20) : Implicit conversion of value is not exact"},
        {"void f() { undefinedThing(); }", "level (1, 12) : No matching symbol 'undefinedThing'"},
    };
    for (const Case &c : cases) {
        Mount({{"scripts/level.txt", c.level}});
        PrintCapture printed;
        EXPECT_FALSE(Host().LoadLevelScript("scripts/level.txt")) << c.level;
        EXPECT_EQ(1, Occurrences(printed.Text(), c.printed)) << printed.Text();
        const std::string once = Host().ErrorText().c_str();
        EXPECT_FALSE(Host().LoadLevelScript("scripts/level.txt")) << c.level;
        EXPECT_EQ(once, Host().ErrorText().c_str()) << c.level;
    }
    EXPECT_FALSE(Host().LoadLevelScript(""));
    EXPECT_FALSE(Host().LoadLevelScript("scripts/missing.txt"));
}

TEST_F(ScriptFiles, TheDumpHoldsTheLastBuildsText) {
    zanScriptManagerLocal::cvarDumpMapScripts.Set("1");
    Start({{"scripts/main.txt", "$script 5 {}\n"}, {"scripts/level.txt", "$script 6 {}\n"}});
    const std::string dump = base / "scriptout.txt";
    EXPECT_EQ("void mapscript_5_root(zActor @instigator) {}\n", ReadWhole(dump));
    EXPECT_TRUE(Host().LoadLevelScript("scripts/level.txt"));
    EXPECT_EQ("void mapscript_6_root(zActor @instigator) {}\n", ReadWhole(dump));
    zanScriptManagerLocal::cvarDumpMapScripts.Set("0");
}

TEST_F(ScriptFiles, CallfileRunsALooseFileInAModuleOfItsOwn) {
    Start({{"scripts/main.txt", "void main(void) {}\nvoid coreOnly(void) {}\n"}});
    WriteLoose("core.txt", "void main(void) { Sys.Print(\"called\"); }\n");
    WriteLoose("pending.txt", "void other(void) {}\n");
    struct Case {
        const char *command;
        const char *printed;
    };
    const Case cases[] = {
        {"callfile core.txt main", "called\n"},
        {"callfile core.txt", "Usage: callfile <\"file name\"> <\"function name\">\n"},
        {"callfile missing.txt main", "No file named missing.txt\n"},
        {"callfile pending.txt main", "No function declared as void main(void)\n"},
        // The kept module builds again from the file alone.
        {"callfile pending.txt main", "No function declared as void main(void)\n"},
        {"callfile ../core.txt main",
         "zanScriptManagerLocal::CallExternalScript: ../core.txt is outside the base folder\n"},
    };
    asIScriptModule *core = Host().Module();
    for (const Case &c : cases) {
        PrintCapture printed;
        zan::cCommands->Execute(c.command);
        EXPECT_EQ(c.printed, printed.Text()) << c.command;
        // A file named core.txt never becomes the core module.
        EXPECT_EQ(core, Host().Engine()->GetModule("core", asGM_ONLY_IF_EXISTS)) << c.command;
        EXPECT_NE(nullptr, core->GetFunctionByDecl("void coreOnly(void)")) << c.command;
    }
    // A run that finished takes its module with it; the others stay.
    EXPECT_EQ(nullptr, Host().Engine()->GetModule("callfile_core", asGM_ONLY_IF_EXISTS));
    EXPECT_NE(nullptr, Host().Engine()->GetModule("callfile_pending", asGM_ONLY_IF_EXISTS));
}

// Outside developer mode nobody is asked to mend the core: a game without it would open no menu
// and fail later, at the first actor whose class it lacks, without naming the file.
TEST_F(ScriptFiles, OutsideDeveloperModeABrokenCoreEndsTheGameNamingItsFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(Start({{"scripts/main.txt", "void main(void) { undefinedThing(); }\n"}}),
                testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
                "zanScriptManagerLocal::Compile: scripts/main.txt fails to build:\nmain \\(1, 19\\) : No "
                "matching symbol 'undefinedThing'");
}

// The system object of the running game, whose question also mends the core script, as a
// developer would while the box is open.
class mendingSystem_t : public zanSystemSDL {
  public:
    int MessageYesNo(const char *format, ...) override {
        char text[4096];
        va_list args;
        va_start(args, format);
        zanStr::VSNPrintf(text, sizeof(text), format, args);
        va_end(args);
        questions.push_back(text);
        if (mend != nullptr) {
            mend();
        }
        return zanSystemSDL::MessageYesNo("%s", text);
    }
    std::vector<std::string> questions;
    std::function<void()> mend;
};

TEST_F(ScriptFiles, InDeveloperModeABrokenCoreAsksToRebuild) {
    SetDeveloper(true);
    WriteLoose("scripts/main.txt", "void main(void) { int x = 1.5f; }\n");
    mendingSystem_t system;
    system.mend = [this] { WriteLoose("scripts/main.txt", "void main(void) { Sys.Print(\"mended\"); }\n"); };
    zanTest::ServiceSwap<zanSystem> swap(zan::cSystem, &system);
    setenv("ZAN_HEADLESS", "Yes", 1);
    PrintCapture printed;
    Start({});
    setenv("ZAN_HEADLESS", "1", 1);
    ASSERT_EQ(1u, system.questions.size());
    const std::string &question = system.questions[0];
    EXPECT_EQ(0u, question.find("main (1, 27) : Implicit conversion of value is not exact")) << question;
    EXPECT_NE(std::string::npos, question.find("Warnings are treated as errors")) << question;
    EXPECT_EQ(question.size() - 12, question.find("\n\nRecompile?")) << question;
    // Nothing of the first build reached the console; the mended one ran.
    EXPECT_EQ(std::string::npos, printed.Text().find("Implicit")) << printed.Text();
    EXPECT_NE(std::string::npos, printed.Text().find("mended\n")) << printed.Text();
}

TEST_F(ScriptFiles, AnsweringNoShutsTheGameDown) {
    SetDeveloper(true);
    WriteLoose("scripts/main.txt", "void main(void) { undefinedThing(); }\n");
    setenv("ZAN_HEADLESS", "No", 1);
    EXPECT_EXIT(Start({}), testing::ExitedWithCode(0),
                "Info - main \\(1, 19\\) : No matching symbol 'undefinedThing'");
    setenv("ZAN_HEADLESS", "1", 1);
}

// A box that answers yes by itself, headless or on a signal, never rebuilds for ever.
TEST_F(ScriptFiles, TheRebuildQuestionEndsWhenItIsAnsweredForThePlayer) {
    SetDeveloper(true);
    WriteLoose("scripts/main.txt", "void main(void) { undefinedThing(); }\n");
    EXPECT_EXIT(
        Start({}), testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
        "still fails to build after 3 rebuilds:\nmain \\(1, 19\\) : No matching symbol 'undefinedThing'");
    mendingSystem_t system;
    system.mend = [] { zanSystem::SignalQuit(); };
    zanTest::ServiceSwap<zanSystem> swap(zan::cSystem, &system);
    EXPECT_EXIT(
        {
            Start({});
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
