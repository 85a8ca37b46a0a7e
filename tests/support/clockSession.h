// A session that is only a clock the test sets: for code that reads the session's elapsed
// milliseconds (material animations, delayed sounds) without a running loop.
//
//     zanTest::ClockSession clock;
//     zanTest::ServiceSwap<zanSession> swap(zan::cSession, &clock);
//     clock.now += 500;
#pragma once

#include "core/session.h"

#include <cstdint>
#include <cstdlib>

namespace zanTest {

class ClockSession : public zanSession {
  public:
    explicit ClockSession(int64_t start = 1000) : now(start) {}

    [[noreturn]] void RunGame() override { abort(); }
    void Shutdown() override {}
    void Suspend() override {}
    void Resume() override {}
    void SetGame(zanGameLoop *) override {}
    void SetTimeSource(zanSessionTimeSource &) override {}
    void AddHook(zanSessionHook &) override {}
    void RemoveHook(zanSessionHook &) override {}
    void SetFrameRenderer(zanSessionFrame *) override {}
    int GetFPS() const override { return 60; }
    int64_t GetElapsedMS() const override { return now; }
    double GetDeltaTime() const override { return 0.0; }
    int GetTicCount() const override { return 0; }
    void ForceOneTic() override {}
    bool IsCursorShown() const override { return false; }
    void SetCursorShown(bool) override {}

    int64_t now;
};

} // namespace zanTest
