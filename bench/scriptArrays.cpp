// The script arrays' sorts in the host's bounded forms against the array add-on's own, on 10,000
// elements, the add-on's methods registered beside them under "addon_" names on an engine of the
// benchmark's own:
// - SortInts/sorted: an array already in order, the add-on's best case (one look at each element);
// - SortInts/random: a copy of ints in no order sorted, where the add-on's insertion is quadratic;
// - SortObjects/sorted: objects in order by a script's opCmp, one call per neighbour for both;
// - SortObjects/random (host only): the add-on's takes seconds here.
// Each is run as sortAsc from a script function, as a script calls it.
//
//     ./bench/bench_scriptArrays --benchmark_filter=SortInts
#define AS_DEBIAN_LIB
#include "script/scriptArrayAddon.h"

#include "support/benchMain.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using AngelScript::asIScriptEngine;

constexpr int ELEMENTS = 10000;

const char *const benchScript = R"(
class K { int v; K() {} K(int v) { this.v = v; } int opCmp(const K &in o) const { return v - o.v; } }
array<int> sortedInts;
array<int> randomInts;
array<int> work;
array<K> sortedKeys;
array<K> randomKeys;
array<K> workKeys;
uint seed = 7;
int next(int range) { seed = seed * 1103515245 + 12345; return int((seed >> 8) % uint(range)); }
void setUp(int n) {
    for (int i = 0; i < n; i++) {
        sortedInts.insertLast(i);
        randomInts.insertLast(next(1000000));
        sortedKeys.insertLast(K(i));
        randomKeys.insertLast(K(next(1000000)));
    }
}
void sortedIntsHost() { sortedInts.sortAsc(); }
void sortedIntsAddon() { sortedInts.addon_sortAsc(); }
void randomIntsHost() { work = randomInts; work.sortAsc(); }
void randomIntsAddon() { work = randomInts; work.addon_sortAsc(); }
void sortedKeysHost() { sortedKeys.sortAsc(); }
void sortedKeysAddon() { sortedKeys.addon_sortAsc(); }
void randomKeysHost() { workKeys = randomKeys; workKeys.sortAsc(); }
)";

// The engine with the host's array forms, the add-on's beside them and the script built.
struct benchEngine_s {
    asIScriptEngine *engine = nullptr;
    asIScriptContext *context = nullptr;
    asIScriptModule *module = nullptr;

    benchEngine_s() {
        engine = asCreateScriptEngine();
        zanScriptArrayAddon::Register(reinterpret_cast<::asIScriptEngine *>(engine));
        engine->RegisterObjectMethod("array<T>", "void addon_sortAsc()",
                                     asMETHODPR(CScriptArray, SortAsc, (), void), asCALL_THISCALL);
        module = engine->GetModule("bench", asGM_ALWAYS_CREATE);
        module->AddScriptSection("bench", benchScript);
        if (module->Build() < 0) {
            abort();
        }
        context = engine->CreateContext();
        context->Prepare(module->GetFunctionByDecl("void setUp(int)"));
        context->SetArgDWord(0, ELEMENTS);
        context->Execute();
    }
    ~benchEngine_s() {
        context->Release();
        engine->ShutDownAndRelease();
    }

    void Call(asIScriptFunction *function) {
        context->Prepare(function);
        if (context->Execute() != asEXECUTION_FINISHED) {
            abort();
        }
    }
};

benchEngine_s &Engine() {
    static benchEngine_s engine;
    return engine;
}

void RunSort(benchmark::State &state, const char *declaration) {
    benchEngine_s &engine = Engine();
    asIScriptFunction *function = engine.module->GetFunctionByDecl(declaration);
    for (auto _ : state) {
        engine.Call(function);
    }
    state.SetItemsProcessed(state.iterations() * ELEMENTS);
}

void SortIntsSortedHost(benchmark::State &state) {
    RunSort(state, "void sortedIntsHost()");
}
void SortIntsSortedAddon(benchmark::State &state) {
    RunSort(state, "void sortedIntsAddon()");
}
void SortIntsRandomHost(benchmark::State &state) {
    RunSort(state, "void randomIntsHost()");
}
void SortIntsRandomAddon(benchmark::State &state) {
    RunSort(state, "void randomIntsAddon()");
}
void SortObjectsSortedHost(benchmark::State &state) {
    RunSort(state, "void sortedKeysHost()");
}
void SortObjectsSortedAddon(benchmark::State &state) {
    RunSort(state, "void sortedKeysAddon()");
}
void SortObjectsRandomHost(benchmark::State &state) {
    RunSort(state, "void randomKeysHost()");
}

BENCHMARK(SortIntsSortedHost)->Name("SortInts/sorted/host");
BENCHMARK(SortIntsSortedAddon)->Name("SortInts/sorted/addon");
BENCHMARK(SortIntsRandomHost)->Name("SortInts/random/host");
BENCHMARK(SortIntsRandomAddon)->Name("SortInts/random/addon");
BENCHMARK(SortObjectsSortedHost)->Name("SortObjects/sorted/host");
BENCHMARK(SortObjectsSortedAddon)->Name("SortObjects/sorted/addon");
BENCHMARK(SortObjectsRandomHost)->Name("SortObjects/random/host");

} // namespace

ZAN_BENCHMARK_MAIN();
