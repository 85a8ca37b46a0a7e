// The session's tic clock: it turns the real time each frame took into the number of fixed
// 1/60 s game tics the next frames run, and keeps the clocks the rest of the game reads (frame
// time, frames per second, real milliseconds, tics run).
//
//     clock.MeasureFrame( waitedSeconds );              // once per frame, before its tics
//     for ( int i = 0; i < tics; i++ ) { ...; clock.CountTic(); }
//     tics = clock.NextFrameTics( maxLateTics );        // after drawing: the next frame's count
//
// The count lags one frame behind real time: a frame's milliseconds are consumed by the call
// after the one that measured them. Whole tics are taken out of the accumulated time by
// repeated subtraction, never by division: 100 ms gives 5 tics this way, where
// floor(100 / (1000 / 60.0)) would give 6 in double precision. Every frame after the first runs
// at least one tic; after a long frame at most maxLateTics catch up, and the whole tics beyond
// that are dropped, not carried over, so game time falls behind real time instead. A forced
// frame (ForceOneTic, set by every game state change) runs exactly one tic and keeps its own
// time out of the count, whatever time the change took.
//
// Real milliseconds are counted in 64 bits: a 32-bit count turns negative after 24.8 days of
// running and sends every timer that reads it backwards.
#pragma once

#include <cstdint>

class zanTicClock {
  public:
    // One tic in milliseconds, in double precision.
    static constexpr double ticMS = 1000.0 / 60.0;
    // Frame times are clamped to this for the tic count and deltaTime, so a stall (a breakpoint,
    // a map load) costs at most one second's worth of catch-up.
    static constexpr double maxFrameSeconds = 1.0;

    constexpr zanTicClock() = default;

    // Accounts one frame of the given real duration: deltaTime becomes it clamped to [0, 1] s,
    // fps the rate of that clamped time, and the unclamped duration, truncated to whole
    // milliseconds, is added to the elapsed milliseconds.
    void MeasureFrame(double seconds);

    // The tics the next frame runs: exactly one when a tic is forced (the flag is cleared and
    // the accumulated time left untouched), otherwise GetNextTickCount.
    int NextFrameTics(int maxLateTics);

    // Adds the previous frame's milliseconds to the time left over, takes whole tics out of it
    // one by one, runs at least one, then records this frame's clamped milliseconds for the next
    // call. The answer is capped at maxLateTics and never below 0; the tics above the cap are
    // lost.
    int GetNextTickCount(int maxLateTics);

    void CountTic() { ticCount++; }
    void ForceOneTic() { forceOneTic = true; }

    int GetFPS() const { return fps; }
    int64_t GetElapsedMS() const { return elapsedMS; }
    double GetDeltaTime() const { return deltaTime; }
    int GetTicCount() const { return ticCount; }
    bool IsOneTicForced() const { return forceOneTic; }
    // The milliseconds the next GetNextTickCount adds, and those not yet consumed by tics.
    double GetFrameTime() const { return frameTime; }
    double GetLeftOverTime() const { return leftOverTime; }

  private:
    int fps = 0;
    int64_t elapsedMS = 0;
    double deltaTime = 0.0;
    int ticCount = 0;
    // The frame after start-up runs exactly one tic too.
    bool forceOneTic = true;
    double frameTime = 0.0;
    double leftOverTime = 0.0;
};
