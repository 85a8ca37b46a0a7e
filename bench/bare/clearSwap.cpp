// The reference for the game's idle cost: a bare SDL2 + OpenGL 3.2 core program that opens a
// 1280 x 720 window, clears it and swaps at 60 frames per second, sleeping until each frame's
// deadline, and nothing else. bench/idle-cpu.sh runs it beside the game and compares the CPU
// both use; alone it prints its own CPU use and frame-time spread:
//
//     DISPLAY=:81 ./bench/bench_clear_swap 10
#include <SDL.h>

// Has to come before glcorearb.h, which declares glClear and glClearColor as linkable functions
// only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Sums user and system time over all threads of the process, so threads started by the GL driver
// count as well.
double CPUSeconds() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1.0e-6;
}

} // namespace

int main(int argc, char **argv) {
    // Text that is not a number gives 0, so the loop never runs and no result is printed.
    const double seconds = argc > 1 ? atof(argv[1]) : 10.0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "bench_clear_swap: %s\n", SDL_GetError());
        return 1;
    }
    // SDL reads these attributes when it creates the window and context, so they are set before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window *window = SDL_CreateWindow("bench_clear_swap", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 1280, 720, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        fprintf(stderr, "bench_clear_swap: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // Swaps don't wait for the display's refresh; the sleep below sets the pace alone.
    SDL_GL_SetSwapInterval(0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);

    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const auto now = [frequency] { return static_cast<double>(SDL_GetPerformanceCounter()) / frequency; };
    const double period = 1.0 / 60.0;
    const double start = now();
    // Taken after the setup, so creating the window and context is not counted.
    const double cpuStart = CPUSeconds();
    double deadline = start + period;
    double previous = start;
    std::vector<double> frameMS;
    bool quit = false;
    while (!quit && previous - start < seconds) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            quit = quit || event.type == SDL_QUIT;
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        const double left = deadline - now();
        // A late frame skips the sleep; a negative value must not reach the unsigned cast. The
        // cast drops the fraction: 15.9 ms left sleeps 15.
        if (left > 0.0) {
            SDL_Delay(static_cast<Uint32>(left * 1000.0));
        }
        // Steps from the old deadline, not from the current time, so rounding and late wake-ups
        // don't add up over the run.
        deadline += period;
        const double reading = now();
        frameMS.push_back((reading - previous) * 1000.0);
        previous = reading;
    }
    const double cpu = CPUSeconds() - cpuStart;
    const double wall = previous - start;
    std::sort(frameMS.begin(), frameMS.end());
    // With no frames, wall is 0 and front() has no element. For 600 sorted frames the median is
    // index 300 and p99 index 594.
    if (!frameMS.empty()) {
        printf("%zu frames in %.2f s, %.3f cores; frame ms min %.2f median %.2f p99 %.2f max %.2f\n",
               frameMS.size(), wall, cpu / wall, frameMS.front(), frameMS[frameMS.size() / 2],
               frameMS[frameMS.size() * 99 / 100], frameMS.back());
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
