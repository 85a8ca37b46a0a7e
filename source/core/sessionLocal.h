// The session's implementation. Only the session and its tests include this header; everything
// else goes through zanSession and zan::cSession.
//
// The loop reads time through a zanSessionTimeSource, the timer's steady clock in the process
// (the entry registers it). A test gives the session its own source and drives the loop frame by frame
// instead of spinning real time:
//
//     zanSessionLocal session( testClock );
//     session.BeginLoop();      // what RunGame does before its first frame
//     session.RunFrames( 3 );   // three passes of RunGame's loop
#pragma once

#include "core/session.h"
#include "core/sessionTics.h"
#include "framework/array.h"

class zanCvar;

class zanSessionLocal : public zanSession {
  public:
    // The frame-rate cap; the wait forces it into 10 to 60 on every pass and saves the
    // corrected value.
    static zanCvar cvarClientFPS;
    // How many tics a late frame may run to catch up.
    static zanCvar cvarClientMaxTics;

    // The frame wait sleeps in one call to a little before the frame's deadline and spins for
    // the rest: a sleep to a deadline wakes late by what the scheduler adds (a few tens of
    // microseconds on an idle desktop, more on a loaded one), and the spin absorbs that so the
    // frame still starts on its period. The lead is the lateness the recent sleeps showed
    // (smoothed over about eight) plus spinMarginSeconds, never more than spinSeconds, so the
    // spin costs a core little more than the margin per frame.
    static constexpr double spinSeconds = 0.0002;
    static constexpr double spinMarginSeconds = 0.00001;

    // A session without a clock until SetTimeSource.
    zanSessionLocal();
    explicit zanSessionLocal(zanSessionTimeSource &time);

    [[noreturn]] void RunGame() override;
    void Shutdown() override;
    void Suspend() override;
    void Resume() override;
    void SetGame(zanGameLoop *newGame) override { game = newGame; }
    void SetTimeSource(zanSessionTimeSource &source) override { time = &source; }
    void AddHook(zanSessionHook &hook) override;
    void RemoveHook(zanSessionHook &hook) override;
    void SetFrameRenderer(zanSessionFrame *newFrame) override { frame = newFrame; }

    int GetFPS() const override { return clock.GetFPS(); }
    int64_t GetElapsedMS() const override { return clock.GetElapsedMS(); }
    double GetDeltaTime() const override { return clock.GetDeltaTime(); }
    int GetTicCount() const override { return clock.GetTicCount(); }
    void ForceOneTic() override { clock.ForceOneTic(); }
    bool IsCursorShown() const override { return showCursor; }
    void SetCursorShown(bool shown) override { showCursor = shown; }

    // RunGame's start: shows the cursor, starts the game and takes the first time reading.
    // The first frame then runs no tic.
    void BeginLoop();
    // Runs that many frames of RunGame's loop.
    void RunFrames(int count);

    const zanTicClock &GetTicClock() const { return clock; }
    // How long before the deadline the next frame wait's sleep ends.
    double GetSleepLead() const;
    bool IsSuspended() const { return suspended; }
    int GetFramesDrawn() const { return framesDrawn; }
    // The tics the next frame runs.
    int GetPendingTics() const { return tics; }

  private:
    void RunOneFrame();
    // Waits until the frame-rate cap allows the next frame; the real seconds waited, counted
    // from the end of the previous frame's reading.
    double WaitForFrame();
    // cl_maxfps, corrected into range through the cvar.
    int ClampedMaxFPS();
    void InitCursor();
    // One tic: input, its events, the console's and the game's tick.
    void RunTic();
    void ProcessEvents();
    void RunFrame();
    void DrawFrame();
    // Tells every registered hook of one event, in the order they were added.
    void RunHooks(void (zanSessionHook::*event)());

    zanSessionTimeSource *time = nullptr;
    zanArray<zanSessionHook *> hooks;
    zanSessionFrame *frame = nullptr;
    zanGameLoop *game = nullptr;
    zanTicClock clock;
    bool showCursor = false;
    bool suspended = false;
    int framesDrawn = 0;
    // The last time reading: a frame's duration runs from the previous frame's reading, so the
    // time tics and drawing take counts towards the next frame.
    double prev = 0.0;
    double now = 0.0;
    int tics = 0;
    // The smoothed lateness of the wait's sleeps; it starts at the most the spin covers.
    double wakeLateness = spinSeconds;
};
