// The SDL implementation of the timer service. Only the system layer and its tests include
// this header; everything else goes through zanTimer and zan::cTimer.
#pragma once

#include "system/timer.h"

class zanTimerSDL : public zanTimer {
  public:
    constexpr zanTimerSDL() = default;

    // The one SDL timer, which the platform's wiring puts behind zan::cTimer
    // (zanSystemSDL::InstallServices).
    static zanTimerSDL &Get();

    void Init() override;
    void Shutdown() override;
    void Sleep(unsigned long ms) override;
    uint64_t GetPerformanceCounter() override;
    uint64_t GetPerformanceFrequency() override;
    double MeasurePerformance(uint64_t counterDelta) override;
    uint32_t GetTicks() override;
    int AddTimer(int intervalMs, timerCallback_t callback, void *data) override;
    void RemoveTimer(int id) override;
};
