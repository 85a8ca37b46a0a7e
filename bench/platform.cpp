// The platform layer's hot calls: the store integration's per-frame update, which the session
// makes on every pass of its frame wait, and the signal and atomic operations the job workers
// and streamers use. Run from the build folder:
//
//     ./bench/bench_platform --benchmark_filter=StoreUpdate
#include "social/socialManager.h"
#include "support/benchMain.h"
#include "system/thread.h"
#include "system/timer.h"

#include <benchmark/benchmark.h>

namespace {

// Idle: the store's library has nothing to deliver, as on every frame but a few.
void BM_StoreUpdateIdle(benchmark::State &state) {
    zanSocial::cManager->Init();
    zanSocial::cManager->Update(); // the sign-in outcome
    for (auto _ : state) {
        zanSocial::cManager->Update();
    }
    zanSocial::cManager->Shutdown();
}
BENCHMARK(BM_StoreUpdateIdle);

void BM_SignalRaiseThenWait(benchmark::State &state) {
    zanSignal signal;
    signal.Init(state.range(0) != 0);
    for (auto _ : state) {
        signal.Raise();
        benchmark::DoNotOptimize(signal.Wait(0));
    }
    signal.Destroy();
}
BENCHMARK(BM_SignalRaiseThenWait)->Arg(0)->Arg(1)->ArgNames({"manual"});

void BM_AtomicIncrement(benchmark::State &state) {
    zanAtomic counter;
    for (auto _ : state) {
        benchmark::DoNotOptimize(counter.Increment());
    }
}
BENCHMARK(BM_AtomicIncrement)->ThreadRange(1, 4);

void BM_TimerSeconds(benchmark::State &state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(zan::cTimer->GetSeconds());
    }
}
BENCHMARK(BM_TimerSeconds);

} // namespace

ZAN_BENCHMARK_MAIN();
