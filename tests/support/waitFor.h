// Polls a condition until it holds or the time runs out, for tests that wait on another thread
// or on a library's own playback: the answer says whether it held.
//
//     EXPECT_TRUE(zanTest::WaitFor([] { return zan::cMusic->Playing(); }));
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace zanTest {

inline bool WaitFor(const std::function<bool()> &condition, double seconds = 10.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace zanTest
