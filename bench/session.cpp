// The session loop's own cost. On a clock that moves only when read, so no real time is spent
// waiting: WaitPass, one pass of the frame wait, which runs the store's Update (as the game's
// hook does) and reads the clock and cl_maxfps on every pass; the items per second are passes.
// Frame: one whole frame with its one tic, without a game. On the timer's real clock, the one
// the game gives the session: PacedFrames, 60 frames at the default cl_maxfps of 60, without
// drawing, against DeadlineLoop, the reference: a loop that sleeps to an absolute deadline
// every 1/60 s and does nothing else. For both the counters give the share of a core the main
// thread kept busy ("cpu_pct", its CPU time against the real time) and the frame-time spread in
// milliseconds (min, median, 99th percentile, max, standard deviation). The machine's load
// moves both alike, so compare them within one run:
//
//     ./bench/bench_session --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "core/sessionLocal.h"
#include "social/socialManager.h"
#include "support/benchMain.h"
#include "support/brief.h"
#include "system/timer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace {

class steppingClock_c : public zanSessionTimeSource {
  public:
    explicit steppingClock_c(double step) : step(step) {}
    double GetSeconds() override {
        now += step;
        return now;
    }
    void Sleep(unsigned long) override {}
    void SleepUntil(double) override {}

  private:
    double now = 0.0;
    double step;
};

// The store's callbacks on every pass of the wait, as the game registers them.
class storeHook_c : public zanSessionHook {
  public:
    void OnWaitPass() override { zanSocial::cManager->Update(); }
};

double ThreadCPUSeconds() {
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The spread of the frame times and the share of a core, into the benchmark's counters.
void ReportFrames(benchmark::State &state, std::vector<double> frameMS, double cpuSeconds,
                  double realSeconds) {
    std::sort(frameMS.begin(), frameMS.end());
    double mean = 0.0;
    for (const double ms : frameMS) {
        mean += ms / static_cast<double>(frameMS.size());
    }
    double variance = 0.0;
    for (const double ms : frameMS) {
        variance += (ms - mean) * (ms - mean) / static_cast<double>(frameMS.size());
    }
    state.counters["min"] = frameMS.front();
    state.counters["median"] = frameMS[frameMS.size() / 2];
    state.counters["p99"] = frameMS[frameMS.size() * 99 / 100];
    state.counters["max"] = frameMS.back();
    state.counters["sd"] = std::sqrt(variance);
    state.counters["cpu_pct"] = realSeconds > 0.0 ? 100.0 * cpuSeconds / realSeconds : 0.0;
}

constexpr int pacedFrames = 60;

void BM_SessionWaitPass(benchmark::State &state) {
    zanSocial::cManager->Init();
    zanSocial::cManager->Update(); // the sign-in outcome; idle from here on
    const double step = 1.0e-6;
    steppingClock_c clock(step);
    storeHook_c store;
    zanSessionLocal session(clock);
    session.AddHook(store);
    session.BeginLoop();
    const int64_t passesPerFrame = static_cast<int64_t>(std::ceil((1.0 / 60.0) / step));
    for (auto _ : state) {
        session.RunFrames(1);
    }
    state.SetItemsProcessed(state.iterations() * passesPerFrame);
    zanSocial::cManager->Shutdown();
}
BENCHMARK(BM_SessionWaitPass);

void BM_SessionFrame(benchmark::State &state) {
    steppingClock_c clock(1.0 / 59.0);
    zanSessionLocal session(clock);
    session.BeginLoop();
    for (auto _ : state) {
        session.RunFrames(1);
    }
    benchmark::DoNotOptimize(session.GetTicCount());
}
BENCHMARK(BM_SessionFrame);

void BM_SessionPacedFrames(benchmark::State &state) {
    zanSocial::cManager->Init();
    zanSocial::cManager->Update();
    zanTimerTimeSource clock;
    storeHook_c store;
    zanSessionLocal session(clock);
    session.AddHook(store);
    session.BeginLoop();
    session.RunFrames(1); // the first frame measures from BeginLoop
    std::vector<double> frameMS;
    const double cpuStart = ThreadCPUSeconds();
    const double realStart = zan::cTimer->GetSeconds();
    for (auto _ : state) {
        for (int frame = 0; frame < pacedFrames; frame++) {
            session.RunFrames(1);
            frameMS.push_back(session.GetDeltaTime() * 1000.0);
        }
    }
    ReportFrames(state, frameMS, ThreadCPUSeconds() - cpuStart, zan::cTimer->GetSeconds() - realStart);
    state.SetItemsProcessed(state.iterations() * pacedFrames);
    zanSocial::cManager->Shutdown();
}
BENCHMARK(BM_SessionPacedFrames)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(zanBench::Iterations(10))
    ->UseRealTime();

// The reference: absolute deadlines one period apart, each slept to in one call, so the
// frames keep the period on average whatever each wake-up's lateness.
void BM_DeadlineLoop(benchmark::State &state) {
    constexpr long periodNS = 1000000000L / 60;
    timespec deadline = {};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    double previous = zan::cTimer->GetSeconds();
    std::vector<double> frameMS;
    const double cpuStart = ThreadCPUSeconds();
    const double realStart = previous;
    for (auto _ : state) {
        for (int frame = 0; frame < pacedFrames; frame++) {
            deadline.tv_nsec += periodNS;
            if (deadline.tv_nsec >= 1000000000L) {
                deadline.tv_nsec -= 1000000000L;
                deadline.tv_sec++;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
            const double now = zan::cTimer->GetSeconds();
            frameMS.push_back((now - previous) * 1000.0);
            previous = now;
        }
    }
    ReportFrames(state, frameMS, ThreadCPUSeconds() - cpuStart, zan::cTimer->GetSeconds() - realStart);
    state.SetItemsProcessed(state.iterations() * pacedFrames);
}
BENCHMARK(BM_DeadlineLoop)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(zanBench::Iterations(10))
    ->UseRealTime();

} // namespace

ZAN_BENCHMARK_MAIN();
