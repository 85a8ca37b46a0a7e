// The command processor and console variables on the paths the game takes often: a key
// binding's one-word command, a config.cfg of a few hundred seta lines, typed cvar reads
// (one type, and the alternating reads that re-parse the text) and lookups by name. Run from
// the build folder:
//
//     ./bench/bench_commands --benchmark_filter=Execute
#include "core/cmd.h"
#include "core/cvar.h"
#include "framework/zstring.h"
#include "support/benchMain.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

int g_noopRuns = 0;
zanCommandItem cmd_bench_noop("bench_noop", [] { g_noopRuns++; });
zanCvar cvar_bench_value("bench_value", CVF_FLOAT, "0.75", "Read by the benchmarks");

// Run-time cvars shaped like the saved settings of config.cfg.
struct benchCvars_s {
    std::vector<std::string> names;
    std::vector<zanCvar *> cvars;
    std::string config;

    explicit benchCvars_s(int count) {
        names.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; i++) {
            names.push_back("bench_setting_" + std::to_string(i));
        }
        for (int i = 0; i < count; i++) {
            cvars.push_back(new zanCvar(names[i].c_str(), CVF_INT | CVF_ALLOCATED, "0", ""));
            config += "seta " + names[i] + " \"" + std::to_string(i) + "\"\n";
        }
    }
    ~benchCvars_s() {
        for (zanCvar *cvar : cvars) {
            delete cvar;
        }
    }
};

void BM_Execute_Binding(benchmark::State &state) {
    for (auto _ : state) {
        zan::cCommands->Execute("bench_noop 0", 1);
    }
    benchmark::DoNotOptimize(g_noopRuns);
}
BENCHMARK(BM_Execute_Binding);

void BM_Execute_Config(benchmark::State &state) {
    benchCvars_s cvars(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        zan::cCommands->Execute(cvars.config.c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Execute_Config)->Arg(300);

void BM_Cvar_GetFloatCached(benchmark::State &state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(cvar_bench_value.GetFloat());
    }
}
BENCHMARK(BM_Cvar_GetFloatCached);

void BM_Cvar_GetAlternating(benchmark::State &state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(cvar_bench_value.GetFloat());
        benchmark::DoNotOptimize(cvar_bench_value.GetInt());
    }
}
BENCHMARK(BM_Cvar_GetAlternating);

void BM_Cvar_LookupByName(benchmark::State &state) {
    benchCvars_s cvars(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zan::cCvars->Get(cvars.names[i].c_str()));
        i = (i + 1) % cvars.names.size();
    }
}
BENCHMARK(BM_Cvar_LookupByName)->Arg(300);

} // namespace

ZAN_BENCHMARK_MAIN();
