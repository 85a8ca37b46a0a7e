// Scripted actors and script maths, on a core script of the benchmark's own (a loose file of a
// scratch base folder):
// - OnTick/bindings: one tic's OnTick of 200 actors, each bound to an instance of a script class
//   through its script object, fired as the actor's tic fires it (CallFunction), under the budget;
// - OnTick/bindingsWithoutBudget: the same with the budget's line callback taken off;
// - OnTick/flicker and OnTick/flickerWithoutBudget: the same pair for the demo torch's tic;
// - OnTick/rawContext: the same 200 calls made straight on the shared context with the methods
//   and instances in hand (Prepare, SetObject, Execute), the floor under the bindings;
// - VectorLoop/script: a script function that sums 1000 vectors built, scaled, added and
//   normalised with zVec3, against VectorLoop/native, the same loop on zanVec3 in C++.
// "allocs_per_tic" counts the engine's allocations per tic and must stay 0.
//
//     ./bench/bench_scriptActors
#include "core/commandLine.h"
#include "core/cvar.h"
#include "game/actors/actor.h"
#include "game/actors/scriptObject.h"
#include "game/ui/uiWiring.h"
#include "math/vector.h"
#include "script/scriptManager.h"
#include "script/scriptObjectLocal.h"

#include "support/allocationCount.h"
#include "support/benchMain.h"

#include <angelscript.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using zanBench::EngineAllocations;

constexpr int NUM_ACTORS = 200;
constexpr int VECTORS = 1000;

const char *const coreScript = R"(
class Ticker {
    zActor @self;
    int tics = 0;
    Ticker(zActor @owner) { @self = owner; }
    void OnTick(void) { tics++; }
}

// The demo torch's tic, its effect event left out: a test and a count, a change every 27 tics.
class Flicker {
    zActor @self;
    int tics = 0;
    int flickers = 0;
    Flicker(zActor @owner) { @self = owner; }
    void OnTick(void) {
        if (tics % 27 == 0) {
            flickers++;
        }
        tics++;
    }
}

float VectorLoop(const int n) {
    zVec3 sum(0, 0, 0);
    for (int i = 0; i < n; i++) {
        zVec3 v(float(i), 1.0f, 2.0f);
        v *= 0.5f;
        sum += v;
        sum.Normalize();
    }
    return sum.x + sum.y + sum.z;
}
)";

// The host's base folder, of this run alone; empty until the host is up.
std::filesystem::path hostBase;

// The host up once for the program, on the scratch folder's core script.
zanScriptManagerLocal &Host() {
    static zanScriptManagerLocal &host = []() -> zanScriptManagerLocal & {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zan_bench_scriptActors_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            abort();
        }
        hostBase = pattern;
        const std::filesystem::path &base = hostBase;
        std::filesystem::create_directories(base / "scripts");
        std::ofstream(base / "scripts/main.txt") << coreScript;
        static const char *const arguments[] = {"zan"};
        zan::cCommandLine->SetCommandLine(1, arguments);
        zan::cvarBasePath.Set(base.string().c_str());
        // Loose files of the base folder are read in developer mode.
        zan::cvarDeveloper.Set("1");
        zanScriptManagerLocal &manager = zanScript::Manager();
        manager.Init();
        zanScriptObjectLocal::Install();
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

// 200 actors, each bound to its own instance of the class.
struct tickers_t {
    explicit tickers_t(const char *className = "Ticker") {
        Host();
        for (int i = 0; i < NUM_ACTORS; i++) {
            actors.push_back(std::make_unique<zanActor>());
            actors.back()->ConstructScriptObject(className);
        }
    }
    ~tickers_t() {
        // As a level's teardown does: the shared context keeps the object of its last call, whose
        // handle on its actor must go before the actors are deleted.
        Host().CollectGarbage();
        for (auto &actor : actors) {
            actor->Remove();
            actor->objectLink.Remove();
        }
    }
    std::vector<std::unique_ptr<zanActor>> actors;
};

void OnTickBindings(benchmark::State &state) {
    tickers_t tickers;
    const uint64_t before = EngineAllocations();
    int64_t tics = 0;
    for (auto _ : state) {
        for (auto &actor : tickers.actors) {
            actor->scriptObject->CallFunction(zanScriptObject::SCB_ONTICK);
        }
        tics++;
    }
    state.counters["actors"] = NUM_ACTORS;
    state.counters["allocs_per_tic"] =
        static_cast<double>(EngineAllocations() - before) / static_cast<double>(tics);
}
BENCHMARK(OnTickBindings)->Name("OnTick/bindings");

// One tic's OnTick of the 200 actors bound to instances of the class, with or without the budget's
// line callback on the shared context: what the budget costs a tic.
void OnTickBudget(benchmark::State &state, const char *className, bool budget) {
    tickers_t tickers(className);
    asIScriptContext *context = Host().Context();
    if (!budget) {
        context->ClearLineCallback();
    }
    for (auto _ : state) {
        for (auto &actor : tickers.actors) {
            actor->scriptObject->CallFunction(zanScriptObject::SCB_ONTICK);
        }
    }
    Host().Budget().Watch(context);
    state.counters["actors"] = NUM_ACTORS;
}
BENCHMARK_CAPTURE(OnTickBudget, tickerWithoutBudget, "Ticker", false)->Name("OnTick/bindingsWithoutBudget");
BENCHMARK_CAPTURE(OnTickBudget, flicker, "Flicker", true)->Name("OnTick/flicker");
BENCHMARK_CAPTURE(OnTickBudget, flickerWithoutBudget, "Flicker", false)->Name("OnTick/flickerWithoutBudget");

void OnTickRawContext(benchmark::State &state) {
    tickers_t tickers;
    asIScriptContext *context = Host().Context();
    struct call_t {
        asIScriptFunction *function;
        asIScriptObject *object;
    };
    std::vector<call_t> calls;
    for (auto &actor : tickers.actors) {
        auto *binding = static_cast<zanScriptObjectLocal *>(actor->scriptObject);
        calls.push_back({binding->m_callbacks[zanScriptObject::SCB_ONTICK], binding->m_pScriptObject});
    }
    for (auto _ : state) {
        for (const call_t &call : calls) {
            context->Prepare(call.function);
            context->SetObject(call.object);
            context->Execute();
        }
    }
    context->Unprepare();
    state.counters["actors"] = NUM_ACTORS;
}
BENCHMARK(OnTickRawContext)->Name("OnTick/rawContext");

void VectorLoopScript(benchmark::State &state) {
    zanScriptManagerLocal &host = Host();
    asIScriptFunction *loop = host.Module()->GetFunctionByDecl("float VectorLoop(const int)");
    asIScriptContext *context = host.Context();
    float result = 0.0f;
    for (auto _ : state) {
        context->Prepare(loop);
        context->SetArgDWord(0, VECTORS);
        context->Execute();
        result = context->GetReturnFloat();
    }
    context->Unprepare();
    benchmark::DoNotOptimize(result);
    state.counters["vectors"] = VECTORS;
}
BENCHMARK(VectorLoopScript)->Name("VectorLoop/script");

void VectorLoopNative(benchmark::State &state) {
    int n = VECTORS;
    for (auto _ : state) {
        benchmark::DoNotOptimize(n);
        zanVec3 sum(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < n; i++) {
            zanVec3 v(static_cast<float>(i), 1.0f, 2.0f);
            v *= 0.5f;
            sum += v;
            sum.Normalize();
        }
        float result = sum.x + sum.y + sum.z;
        benchmark::DoNotOptimize(result);
    }
    state.counters["vectors"] = VECTORS;
}
BENCHMARK(VectorLoopNative)->Name("VectorLoop/native");

} // namespace

// The game's rooms and front end, which the script API registers, wired as the program wires them.
int main(int argc, char **argv) {
    zanGameUI::WireGame();
    const int status = zanBench::RunBenchmarks(argc, argv);
    StopHost();
    return status;
}
