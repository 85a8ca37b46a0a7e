// The session loop's own cost, on a clock that moves only when read, so no real time is spent
// waiting. WaitPass: the frame wait's busy loop, which calls the store's Update and reads the
// clock and cl_maxfps on every pass, hundreds of thousands of times a second in the game; the
// items per second are passes. Frame: one whole frame with its one tic, without a game. Run
// from the build folder:
//
//     ./bench/bench_session
#include "core/session_local.h"
#include "social/socialManager.h"

#include <benchmark/benchmark.h>

#include <cmath>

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

} // namespace

BENCHMARK_MAIN();
