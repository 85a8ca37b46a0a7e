// The test command's brief run of every benchmark (ZAN_BENCH_BRIEF set in the environment): it
// only sees each run to its end, so what a benchmark fixes for itself — its iterations, its
// repetitions, its minimum time — is cut to the least that still runs it; the command line's
// --benchmark_min_time and --benchmark_repetitions cut the rest.
//
//     BENCHMARK(BM_Tic)->Iterations(zanBench::Iterations(TICS))->Repetitions(zanBench::Repetitions(5));
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace zanBench {

inline bool Brief() {
    static const bool brief = getenv("ZAN_BENCH_BRIEF") != nullptr;
    return brief;
}

inline benchmark::IterationCount Iterations(benchmark::IterationCount iterations) {
    return Brief() ? 1 : iterations;
}

inline int Repetitions(int repetitions) {
    return Brief() ? 1 : repetitions;
}

inline double MinTime(double seconds) {
    return Brief() ? 0.01 : seconds;
}

} // namespace zanBench
