// The session loop's own cost. On a clock that moves only when read, so no real time is spent
// waiting: WaitPass, one pass of the frame wait, which calls the store's Update and reads the
// clock and cl_maxfps on every pass; the items per second are passes. Frame: one whole frame
// with its one tic, without a game. On the timer's real clock: PacedFrames, 60 frames at the
// default cl_maxfps of 60, without drawing; its CPU time against its real time is the share of
// a core the wait keeps busy, and the counters give the frame-time spread in milliseconds
// (min, median, 99th percentile, max, standard deviation). Run from the build folder:
//
//     ./bench/bench_session
#include "core/session_local.h"
#include "social/socialManager.h"
#include "support/benchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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

  private:
    double now = 0.0;
    double step;
};

void BM_SessionWaitPass(benchmark::State &state) {
    zanSocial::cManager->Init();
    zanSocial::cManager->Update(); // the sign-in outcome; idle from here on
    const double step = 1.0e-6;
    steppingClock_c clock(step);
    zanSessionLocal session(clock);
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
    constexpr int frames = 60;
    zanSessionLocal session;
    session.BeginLoop();
    std::vector<double> frameMS;
    for (auto _ : state) {
        for (int frame = 0; frame < frames; frame++) {
            session.RunFrames(1);
            frameMS.push_back(session.GetDeltaTime() * 1000.0);
        }
    }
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
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_SessionPacedFrames)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

ZAN_BENCHMARK_MAIN();
