// The script host's hot paths, on a core and a level script of the benchmark's own (loose files of
// a scratch base folder):
// - CoreCall/byDeclaration: CallCommand, which looks the declaration up on every call;
// - CoreCall/throughManager: PrepareFunction with the function found once, then Execute, as the
//   script bindings call (state pushed only when a script runs);
// - CoreCall/rawContext: Prepare and Execute on the shared context, the floor under both;
// - Allocation/scriptZone against Allocation/malloc: one 64-byte block, the engine's typical ask;
// - UpdateLevelScripts: one play tic of 100 queued map scripts, each resumed from delay(0), under
//   the budget, against UpdateLevelScriptsWithoutBudget, the same with its line callback off;
// - LevelStart/longLine: a level start whose script holds a 4 MiB line, against
//   LevelStart/readFile, the same file read through the lexer a character at a time;
// - LevelStart/functions200k: a level start whose 3.5 MB script declares 200,000 functions, to be
//   refused (or built) within g_scriptmaxbuildseconds;
// - LevelStart/demo: the demo's level script built from the build's game.qar, as a level start
//   builds it, against LevelStart/demoBoundsOnly, the bounds' scan of the same texts alone: the
//   checks' share of the level start.
//
//     ./bench/bench_script
#include "core/commandLine.h"
#include "core/cvar.h"
#include "core/parser/lexer.h"
#include "core/parser/parser.h"
#include "core/qar/pakFile.h"
#include "framework/heap.h"
#include "game/ui/uiWiring.h"
#include "script/scriptBounds.h"
#include "script/scriptManager.h"

#include "support/benchMain.h"

#include <angelscript.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int QUEUED_SCRIPTS = 100;
constexpr int LONG_LINE_BYTES = 4 << 20;
constexpr int MANY_FUNCTIONS = 200000;
constexpr const char *DEMO_SCRIPT = "scripts/maps/demo.txt";

void WriteFile(const std::filesystem::path &path, const char *text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The host's base folder, of this run alone; empty until the host is up.
std::filesystem::path hostBase;

// The host up once for the program, on the scratch folder's scripts.
zanScriptManagerLocal &Host() {
    static zanScriptManagerLocal &host = []() -> zanScriptManagerLocal & {
        std::string pattern = (std::filesystem::temp_directory_path() / "zan_bench_script_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            abort();
        }
        hostBase = pattern;
        const std::filesystem::path &base = hostBase;
        WriteFile(base / "scripts/main.txt", "int counter = 0;\nvoid tick(void) { counter++; }\n");
        WriteFile(base / "scripts/level.txt", "$script 1 { for (;;) { delay(0); } }\n");
        const std::string longLine =
            "// " + std::string(LONG_LINE_BYTES, 'x') + "\n$script 1 { delay(0); }\n";
        WriteFile(base / "scripts/longLine.txt", longLine.c_str());
        std::string functions;
        for (int i = 0; i < MANY_FUNCTIONS; i++) {
            functions += "void f" + std::to_string(i) + "() { int a = " + std::to_string(i) + "; }\n";
        }
        WriteFile(base / "scripts/functions.txt", functions.c_str());
        static const char *const arguments[] = {"zan"};
        zan::cCommandLine->SetCommandLine(1, arguments);
        zan::cvarBasePath.Set(base.string().c_str());
        zan::cvarDeveloper.Set("1");
        zanScriptManagerLocal &manager = zanScript::Manager();
        // The demo's scripts come from the game's package, as in the game.
        zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
        manager.Init();
        return manager;
    }();
    return host;
}

// The host's engine and its scratch folder go at the program's end, as at the game's.
void StopHost() {
    if (hostBase.empty()) {
        return;
    }
    zanScript::Manager().Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(hostBase, ignored);
}

void CoreCallByDeclaration(benchmark::State &state) {
    zanScriptManagerLocal &host = Host();
    for (auto _ : state) {
        host.CallCommand("void tick(void)");
    }
}
BENCHMARK(CoreCallByDeclaration)->Name("CoreCall/byDeclaration");

void CoreCallThroughManager(benchmark::State &state) {
    zanScriptManagerLocal &host = Host();
    asIScriptFunction *tick = host.Module()->GetFunctionByDecl("void tick(void)");
    for (auto _ : state) {
        if (host.PrepareFunction(tick)) {
            host.Execute();
        }
    }
}
BENCHMARK(CoreCallThroughManager)->Name("CoreCall/throughManager");

void CoreCallRawContext(benchmark::State &state) {
    zanScriptManagerLocal &host = Host();
    asIScriptFunction *tick = host.Module()->GetFunctionByDecl("void tick(void)");
    asIScriptContext *context = host.Context();
    for (auto _ : state) {
        context->Prepare(tick);
        context->Execute();
    }
}
BENCHMARK(CoreCallRawContext)->Name("CoreCall/rawContext");

void AllocationScriptZone(benchmark::State &state) {
    for (auto _ : state) {
        void *block = zanMalloc(64, zan::hb_script);
        benchmark::DoNotOptimize(block);
        zanFree(block);
    }
}
BENCHMARK(AllocationScriptZone)->Name("Allocation/scriptZone");

void AllocationMalloc(benchmark::State &state) {
    for (auto _ : state) {
        void *block = malloc(64);
        benchmark::DoNotOptimize(block);
        free(block);
    }
}
BENCHMARK(AllocationMalloc)->Name("Allocation/malloc");

// One play tic of the queued map scripts, with or without the budget's line callback on their
// contexts.
void UpdateLevelScripts(benchmark::State &state, bool budget) {
    zanScriptManagerLocal &host = Host();
    host.LoadLevelScript("scripts/level.txt");
    for (int i = 0; i < QUEUED_SCRIPTS; i++) {
        host.CallDelayedMapScript("mapscript_1_root", nullptr, 0.0f);
    }
    const zanLinklist<mapScriptInfo_s> &records = host.MapScripts().Records();
    for (const zanLinklist<mapScriptInfo_s> *node = records.Next(); node != &records && !budget;
         node = node->Next()) {
        node->Owner()->context->ClearLineCallback();
    }
    for (auto _ : state) {
        host.UpdateLevelScripts();
    }
    state.counters["scripts"] = QUEUED_SCRIPTS;
    host.DestroyLevelScripts();
}
BENCHMARK_CAPTURE(UpdateLevelScripts, budget, true)->Name("UpdateLevelScripts");
BENCHMARK_CAPTURE(UpdateLevelScripts, noBudget, false)->Name("UpdateLevelScriptsWithoutBudget");

// A level start whose script holds one 4 MiB line (a comment, as a generated table might be),
// against reading the same file through the lexer a character at a time, as the expansion does.
void LevelStartLongLine(benchmark::State &state) {
    zanScriptManagerLocal &host = Host();
    for (auto _ : state) {
        host.LoadLevelScript("scripts/longLine.txt");
    }
    host.DestroyLevelScripts();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * LONG_LINE_BYTES);
}
BENCHMARK(LevelStartLongLine)->Name("LevelStart/longLine")->Unit(benchmark::kMillisecond);

void LevelStartReadOnly(benchmark::State &state) {
    Host();
    for (auto _ : state) {
        zanLexer *lexer = zan::cParser->OpenNoPreprocessor("scripts/longLine.txt");
        int sum = 0;
        while (lexer->CheckState()) {
            sum += lexer->GetChar();
        }
        benchmark::DoNotOptimize(sum);
        zan::cParser->Close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * LONG_LINE_BYTES);
}
BENCHMARK(LevelStartReadOnly)->Name("LevelStart/readFile")->Unit(benchmark::kMillisecond);

void LevelStartManyFunctions(benchmark::State &state) {
    zanScriptManagerLocal &host = Host();
    unsigned functions = 0;
    for (auto _ : state) {
        host.LoadLevelScript("scripts/functions.txt");
        functions = host.LevelModule()->GetFunctionCount();
    }
    host.DestroyLevelScripts();
    // 0: the file was refused before the library saw it.
    state.counters["functions"] = functions;
}
BENCHMARK(LevelStartManyFunctions)->Name("LevelStart/functions200k")->Unit(benchmark::kMillisecond);

void LevelStartDemo(benchmark::State &state) {
    zanScriptManagerLocal &host = Host();
    bool built = false;
    for (auto _ : state) {
        built = host.LoadLevelScript(DEMO_SCRIPT);
        host.DestroyLevelScripts();
    }
    state.counters["built"] = built ? 1 : 0;
}
BENCHMARK(LevelStartDemo)->Name("LevelStart/demo")->Unit(benchmark::kMillisecond);

// The scan every file of the demo's level start goes through, over the expanded text.
void LevelStartDemoBoundsOnly(benchmark::State &state) {
    zanScriptManagerLocal &host = Host();
    host.LoadLevelScript(DEMO_SCRIPT);
    const std::string text(host.ScriptText().c_str(), static_cast<size_t>(host.ScriptText().Length()));
    host.DestroyLevelScripts();
    for (auto _ : state) {
        zanScriptBounds::counts_s counts;
        benchmark::DoNotOptimize(zanScriptBounds::Check(text.data(), text.size(), counts));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(LevelStartDemoBoundsOnly)->Name("LevelStart/demoBoundsOnly")->Unit(benchmark::kMillisecond);

} // namespace

// The game's rooms and front end, which the script API registers, wired as the program wires them.
int main(int argc, char **argv) {
    zanGameUI::WireGame();
    const int status = zanBench::RunBenchmarks(argc, argv);
    StopHost();
    return status;
}
