// The timer service: the engine's clocks, sleeping and the platform's callback timers.
// The session's frame loop paces itself with GetSeconds and SleepUntil (through
// zanTimerTimeSource), the game seeds its random generators from GetMS, and profiling reads the
// performance counter.
//
//     const double start = zan::cTimer->GetSeconds();
//     zan::cTimer->SleepUntil(start + 0.004);   // one call, however far the deadline
//     const double waited = zan::cTimer->GetSeconds() - start;
//
// GetMS and GetSeconds run on the steady clock and count from their own first call, each
// independently: the first GetSeconds answers 0 whenever GetMS was first asked. The other
// operations belong to the platform (zanTimerSDL); this base answers 0, -1 or nothing for them.
// The one instance lives for the whole process and is reached through zan::cTimer.
#pragma once

#include "core/session.h"

#include <cstdint>

class zanTimer {
  public:
    // Called by an SDL timer on SDL's timer thread with the interval; the answer is the next
    // interval, 0 to stop.
    using timerCallback_t = uint32_t (*)(uint32_t intervalMs, void *data);

    constexpr zanTimer() = default;
    virtual ~zanTimer() = default;

    virtual void Init() {}
    // Stops the platform's timers; the orderly exit calls it once the services are down.
    virtual void Shutdown() {}
    virtual void Sleep(unsigned long ms) { (void)ms; }
    // Sleeps until GetSeconds reaches seconds, in one absolute-deadline call on the same steady
    // clock, so the wake-up is late only by what the scheduler adds, never early; a deadline
    // already past returns at once.
    virtual void SleepUntil(double seconds);
    // Milliseconds since the first call of GetMS.
    virtual uint64_t GetMS();
    // Seconds, at microsecond resolution, since the first call of GetSeconds.
    virtual double GetSeconds();
    virtual uint64_t GetPerformanceCounter() { return 0; }
    virtual uint64_t GetPerformanceFrequency() { return 0; }
    // A difference of two performance counter readings, in milliseconds.
    virtual double MeasurePerformance(uint64_t counterDelta) {
        (void)counterDelta;
        return 0.0;
    }
    // Milliseconds since the platform layer started, wrapping at 32 bits.
    virtual uint32_t GetTicks() { return 0; }
    // Starts a repeating timer; its id, or -1 when none can be made. The callback runs on
    // another thread, so it may touch only what is safe there (no printing, no heap zones).
    virtual int AddTimer(int intervalMs, timerCallback_t callback, void *data) {
        (void)intervalMs;
        (void)callback;
        (void)data;
        return -1;
    }
    virtual void RemoveTimer(int id) { (void)id; }
};

namespace zan {
extern zanTimer *cTimer;
}

// The session's clock on the timer service: what the program's entry gives the session, and
// what a benchmark of the real loop gives it too.
class zanTimerTimeSource : public zanSessionTimeSource {
  public:
    double GetSeconds() override { return zan::cTimer->GetSeconds(); }
    void Sleep(unsigned long ms) override { zan::cTimer->Sleep(ms); }
    void SleepUntil(double seconds) override { zan::cTimer->SleepUntil(seconds); }
};
