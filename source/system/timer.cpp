#include "system/timer.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>

// The clocks alone until the program's wiring installs the platform's implementation, and in a
// program without one.
constinit static zanTimer timerNone;
constinit zanTimer *zan::cTimer = &timerNone;

namespace {

using steadyClock = std::chrono::steady_clock;

// The start point of GetSeconds, fixed by the first call that asks for it. A function-local
// static makes that first call safe even when it races with another thread.
steadyClock::time_point SecondsStart(steadyClock::time_point now) {
    static const steadyClock::time_point start = now;
    return start;
}

} // namespace

// Each clock's start point is fixed by its first call; the loser of a race for that first call
// may have read the clock before the start point and answers 0.
uint64_t zanTimer::GetMS() {
    const steadyClock::time_point now = steadyClock::now();
    static const steadyClock::time_point start = now;
    if (now < start) {
        return 0;
    }
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
}

double zanTimer::GetSeconds() {
    const steadyClock::time_point now = steadyClock::now();
    const steadyClock::time_point start = SecondsStart(now);
    if (now < start) {
        return 0.0;
    }
    const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
    return static_cast<double>(microseconds) / 1000000.0;
}

void zanTimer::SleepUntil(double seconds) {
    // GetSeconds never reads less than 0, and beyond what a time point holds (and NaN) there is
    // nothing sensible to wait for; either way the conversion below could not hold the value.
    if (!(seconds > 0.0 && seconds < 1.0e9)) {
        return;
    }
    const steadyClock::time_point start = SecondsStart(steadyClock::now());
    // The steady clock is CLOCK_MONOTONIC here, so its time points are that clock's readings.
    // Rounded up to the microsecond GetSeconds counts in, so that it reads the deadline on waking.
    const auto deadline = std::chrono::duration_cast<std::chrono::nanoseconds>(
        start.time_since_epoch() +
        std::chrono::microseconds(static_cast<int64_t>(std::ceil(seconds * 1.0e6))));
    timespec when = {};
    when.tv_sec = static_cast<time_t>(deadline.count() / 1000000000);
    when.tv_nsec = static_cast<long>(deadline.count() % 1000000000);
    // A signal handler interrupts the sleep; the deadline stays the same, so sleep again.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {
    }
}
