/*
 * Offers sleeping, clocks and timed callbacks through SDL, with a failed timer reported as -1 and
 * counter differences turned into milliseconds.
 */
#include "system/sdl/timerSDL.h"

#include <SDL.h>

#include <cstdint>

constinit static zanTimerSDL timerLocal;

zanTimerSDL &zanTimerSDL::Get() {
    return timerLocal;
}

void zanTimerSDL::Init() {
    SDL_Init(SDL_INIT_TIMER);
}

void zanTimerSDL::Shutdown() {
    SDL_QuitSubSystem(SDL_INIT_TIMER);
}

void zanTimerSDL::Sleep(unsigned long ms) {
    // Where unsigned long has 64 bits, the cast alone would turn 4294967296 into 0 and skip the
    // sleep.
    SDL_Delay(ms > UINT32_MAX ? UINT32_MAX : static_cast<Uint32>(ms));
}

uint64_t zanTimerSDL::GetPerformanceCounter() {
    return SDL_GetPerformanceCounter();
}

uint64_t zanTimerSDL::GetPerformanceFrequency() {
    return SDL_GetPerformanceFrequency();
}

double zanTimerSDL::MeasurePerformance(uint64_t counterDelta) {
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    if (frequency == 0) {
        return 0.0;
    }
    // A delta of 5000 at a frequency of 10000000 gives 0.5 ms.
    return static_cast<double>(counterDelta) * 1000.0 / static_cast<double>(frequency);
}

uint32_t zanTimerSDL::GetTicks() {
    return SDL_GetTicks();
}

int zanTimerSDL::AddTimer(int intervalMs, timerCallback_t callback, void *data) {
    if (callback == nullptr || intervalMs < 0) {
        return -1;
    }
    // SDL runs the callback on its own timer thread, so data it shares needs protection.
    const SDL_TimerID id = SDL_AddTimer(static_cast<Uint32>(intervalMs), callback, data);
    // SDL never gives out id 0; it means the timer could not be made.
    return id != 0 ? id : -1;
}

void zanTimerSDL::RemoveTimer(int id) {
    // Lets a caller pass on the -1 of a failed AddTimer.
    if (id > 0) {
        SDL_RemoveTimer(id);
    }
}
