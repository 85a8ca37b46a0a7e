// The job system's cost per job: a list of small jobs submitted to the workers and waited for,
// against calling the same jobs in a plain loop on one thread (Inline) and against the
// reference, a plain pool of std::threads (Pool): as many threads as the processing units,
// woken by one condition variable, taking jobs through one atomic index, the submitter
// waiting on a second condition variable for the last job. Each job sums 64 or 4096 numbers;
// items per second are jobs (wall time for the lists and the pool). "workers" is the
// parallelism of the submission (-1 the processing units, -2 every worker). The machine's load
// moves them all alike, so compare them within one run:
//
//     ./bench/bench_jobs --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "../tests/support/printCapture.h"
#include "core/cvar.h"
#include "support/benchMain.h"
#include "system/parallelJobListLocal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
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

// The reference pool. Run hands the jobs to every thread and returns once all have run.
class referencePool_c {
  public:
    explicit referencePool_c(unsigned threads) {
        for (unsigned i = 0; i < threads; i++) {
            workers.emplace_back([this] { Work(); });
        }
    }
    ~referencePool_c() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread &worker : workers) {
            worker.join();
        }
    }
    referencePool_c(const referencePool_c &) = delete;
    referencePool_c &operator=(const referencePool_c &) = delete;

    void Run(std::vector<work_s> &jobs) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The count before the index: a thread still taking jobs of the last run that
            // sees the new index must see the new count too.
            work = &jobs;
            remaining = static_cast<int>(jobs.size());
            next = 0;
            generation++;
        }
        wake.notify_all();
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [this] { return remaining.load() == 0; });
    }

  private:
    void Work() {
        uint64_t seen = 0;
        for (;;) {
            std::vector<work_s> *jobs = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return stopping || generation != seen; });
                if (stopping) {
                    return;
                }
                seen = generation;
                jobs = work;
            }
            const int count = static_cast<int>(jobs->size());
            for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
                SumJob(&(*jobs)[static_cast<size_t>(i)]);
                if (remaining.fetch_sub(1) == 1) {
                    std::lock_guard<std::mutex> lock(mutex);
                    finished.notify_one();
                }
            }
        }
    }

    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::vector<work_s> *work = nullptr;
    uint64_t generation = 0;
    bool stopping = false;
    std::atomic<int> next{0};
    std::atomic<int> remaining{0};
};

// As many threads as the job manager makes processing units on this machine.
void Pool(benchmark::State &state) {
    const unsigned units = std::max(1u, std::thread::hardware_concurrency() / 2);
    referencePool_c pool(units);
    std::vector<work_s> work = MakeWork(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        pool.Run(work);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * JOBS);
}
BENCHMARK(Pool)->UseRealTime()->Arg(64)->Arg(4096);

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
