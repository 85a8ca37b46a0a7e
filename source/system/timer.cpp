#include "system/timer.h"

#include <chrono>

// The clocks alone until the program's wiring installs the platform's implementation, and in a
// program without one.
constinit static zanTimer timerNone;
constinit zanTimer *zan::cTimer = &timerNone;

// Each clock's start point is fixed by its first call. A function-local static makes that first
// call safe even when it races with another thread; the loser of that race may have read the
// clock before the start point and answers 0.
uint64_t zanTimer::GetMS() {
    using clock = std::chrono::steady_clock;
    const clock::time_point now = clock::now();
    static const clock::time_point start = now;
    if (now < start) {
        return 0;
    }
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
}

double zanTimer::GetSeconds() {
    using clock = std::chrono::steady_clock;
    const clock::time_point now = clock::now();
    static const clock::time_point start = now;
    if (now < start) {
        return 0.0;
    }
    const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
    return static_cast<double>(microseconds) / 1000000.0;
}
