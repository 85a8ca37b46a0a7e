// A benchmark program's main: the core's, the platform's, the renderer's and the store's services
// go behind their pointers first, through the wiring functions the entry's wiring runs for the game
// (source/startup.cpp), then the benchmarks the command line names run.
//
//     ZAN_BENCHMARK_MAIN();
#pragma once

#include "core/coreWiring.h"
#include "renderer/renderWiring.h"
#include "social/gog/socialWiring.h"
#include "system/sdl/systemSDL.h"

#include <benchmark/benchmark.h>

namespace zanBench {

// The services below the game, as the entry's wiring installs them; for a program's own main
// that runs something else than the benchmarks (a paced reference).
inline void WireServices() {
    zanCore::Wire();
    zanSystemSDL::InstallServices();
    zanRender::Wire();
    zanSocial::Wire();
}

inline int RunBenchmarks(int argc, char **argv) {
    WireServices();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace zanBench

#define ZAN_BENCHMARK_MAIN()                                                                                 \
    int main(int argc, char **argv) {                                                                        \
        return zanBench::RunBenchmarks(argc, argv);                                                          \
    }                                                                                                        \
    static_assert(true)
