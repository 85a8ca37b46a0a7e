#include "core/sessionTics.h"

#include <algorithm>
#include <cmath>

void zanTicClock::MeasureFrame(double seconds) {
    deltaTime = std::clamp(seconds, 0.0, maxFrameSeconds);
    // The session's wait never ends a frame shorter than 1/60 s, but the clock takes any
    // measured time: a frame of no time has no rate, and no rate may overflow the int.
    const double rate = deltaTime > 0.0 ? 1000.0 / (deltaTime * 1000.0) : 0.0;
    fps = rate < 1.0e9 ? static_cast<int>(ceilf(static_cast<float>(rate))) : 1000000000;
    elapsedMS += static_cast<int64_t>(seconds * 1000.0);
}

int zanTicClock::NextFrameTics(int maxLateTics) {
    if (forceOneTic) {
        forceOneTic = false;
        return 1;
    }
    return GetNextTickCount(maxLateTics);
}

int zanTicClock::GetNextTickCount(int maxLateTics) {
    leftOverTime += frameTime;
    int tics = 0;
    while (leftOverTime >= ticMS) {
        leftOverTime -= ticMS;
        tics++;
    }
    if (tics == 0) {
        tics = 1;
    }
    frameTime = deltaTime * 1000.0;
    return std::max(0, std::min(tics, maxLateTics));
}
