// The paced references of bench/idle-cpu.sh: frames drawn at 60 a second for the given seconds,
// each followed by a swap and a sleep to its absolute deadline, as a game idles at its frame
// cap; prints the frames, the wall time and the cores the whole process used.
//
//     zanBench::RunPacedFrames(seconds, [&] { glClear(GL_COLOR_BUFFER_BIT); DrawScreen(); });
#pragma once

#include "system/window.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace zanBench {

constexpr double PACED_FRAMES_PER_SECOND = 60.0;

template <typename drawFrame_t> void RunPacedFrames(double seconds, drawFrame_t drawFrame) {
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(1.0 / PACED_FRAMES_PER_SECOND));
    const auto start = clock::now();
    const auto end =
        start + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
    const std::clock_t cpuStart = std::clock();
    int frames = 0;
    for (auto deadline = start + period; clock::now() < end; deadline += period, frames++) {
        drawFrame();
        zan::cWindow->SwapBuffers();
        std::this_thread::sleep_until(deadline);
    }
    const double wall = std::chrono::duration<double>(clock::now() - start).count();
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    printf("%d frames in %.2f s, %.3f cores\n", frames, wall, cpu / wall);
}

} // namespace zanBench
