// The job system's cost per job: a list of small jobs submitted to the workers and waited for,
// against calling the same jobs in a plain loop on one thread. Each job sums 64 or 4096 numbers;
// items per second are jobs (wall time for the lists). "workers" is the parallelism of the
// submission (-1 the processing units, -2 every worker). Wait polls in 1 ms sleeps, so a list
// costs about a millisecond of wall time however short its jobs are.
//
//     ./bench/bench_jobs
#include "../tests/support/printCapture.h"
#include "core/cvar.h"
#include "support/benchMain.h"
#include "system/parallelJobList_local.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int JOBS = 256;

struct work_s {
    std::vector<uint32_t> numbers;
    uint64_t sum = 0;
};

void SumJob(void *data) {
    work_s *work = static_cast<work_s *>(data);
    uint64_t sum = 0;
    for (const uint32_t n : work->numbers) {
        sum += n * 2654435761u;
    }
    work->sum = sum;
}

std::vector<work_s> MakeWork(size_t size) {
    std::vector<work_s> work(JOBS);
    for (size_t i = 0; i < work.size(); i++) {
        work[i].numbers.assign(size, static_cast<uint32_t>(i));
    }
    return work;
}

void Inline(benchmark::State &state) {
    std::vector<work_s> work = MakeWork(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (work_s &w : work) {
            SumJob(&w);
        }
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * JOBS);
}
BENCHMARK(Inline)->Arg(64)->Arg(4096);

void JobList(benchmark::State &state) {
    zanParallelJobManagerLocal &manager = *static_cast<zanParallelJobManagerLocal *>(zan::cJobManager);
    {
        PrintCapture quiet;
        manager.Init();
    }
    std::vector<work_s> work = MakeWork(static_cast<size_t>(state.range(0)));
    zanParallelJobList *list = manager.AllocateJobList(0, JOBLIST_PRIORITY_MEDIUM, JOBS, 0);
    const int parallelism = static_cast<int>(state.range(1));
    for (auto _ : state) {
        for (work_s &w : work) {
            list->AddJob(SumJob, &w);
        }
        list->Submit(nullptr, parallelism);
        list->Wait();
    }
    state.SetItemsProcessed(state.iterations() * JOBS);
    manager.FreeJobList(list);
    PrintCapture quiet;
    manager.Shutdown();
}
BENCHMARK(JobList)
    ->UseRealTime()
    ->ArgNames({"numbers", "workers"})
    ->Args({64, -1})
    ->Args({64, -2})
    ->Args({4096, -1})
    ->Args({4096, -2});

} // namespace

ZAN_BENCHMARK_MAIN();
