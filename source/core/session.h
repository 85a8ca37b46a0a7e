// The session: the frame loop of the whole process and the clocks the game reads. Once start-up
// is done the system object calls RunGame, which never returns. Every frame it waits until the
// frame-rate cap (cl_maxfps) allows the next frame, letting the store integration deliver its
// callbacks on every pass of the wait; then it runs the game tics that are due (each: poll
// input, hand the queued events to the console and then the game, tick the console and the
// game), draws the frame, frees the per-frame "auto" heap zone and updates sound and music.
// Game time advances in fixed tics of 1/60 s, decoupled from the frame rate (see zanTicClock).
// The process ends inside zanSystem::Shutdown or zanSystem::Error, which may be called from a
// tic or a draw.
//
//     zan::cSession->SetGame( game );   // start-up, once the game object exists
//     zan::cSession->RunGame();         // last step of start-up
//
// What others read and write while the loop runs:
//
//     const int64_t now = zan::cSession->GetElapsedMS();   // timers, HUD, effects, shaders
//     zan::cSession->ForceOneTic();                        // a state change: next frame, one tic
//     zan::cSession->SetCursorShown( true );                // the menu stack
//
// The session drives what lies above it only through what those layers register: the clock
// (SetTimeSource, the timer's), hooks run on every pass of the frame wait, at the end of every
// frame and on suspend and resume (the store integration's callbacks, the video-restart check,
// the sound back end's update and the music volume), and the frame renderer
// that draws each frame around the game's own drawing. The program's entry registers them:
//
//     zan::cSession->SetTimeSource( timerSource );
//     zan::cSession->AddHook( storeHook );      // then the video-restart check, in this order
//     zan::cSession->AddHook( soundHook );      // once audio and music run
//     zan::cSession->SetFrameRenderer( zanRender::cSessionFrame );
//
// Real milliseconds are 64-bit: hold them in int64_t, since an int turns negative after
// 24.8 days of running. zanSessionLocal (core/sessionLocal.h) is the implementation, reached
// through zan::cSession. Main thread only; nothing is locked.
#pragma once

#include <cstdint>

class zanGameLoop;

// Where the loop's time comes from: seconds on a steady clock, and sleeping.
class zanSessionTimeSource {
  public:
    virtual ~zanSessionTimeSource() = default;
    virtual double GetSeconds() = 0;
    virtual void Sleep(unsigned long ms) = 0;
    // Sleeps until GetSeconds reaches seconds, in one call. A source without a finer sleep
    // sleeps the whole milliseconds up to the deadline, so it never wakes past it.
    virtual void SleepUntil(double seconds) {
        const double left = seconds - GetSeconds();
        if (left >= 0.001) {
            Sleep(static_cast<unsigned long>(left * 1000.0));
        }
    }
};

// What draws the session's frame around the game's own drawing (the renderer's, which the
// program's entry registers). Each drawn frame is Begin, the game's Draw, DrawOverlays, Present;
// without one the loop still calls the game's Draw and nothing else is drawn.
class zanSessionFrame {
  public:
    virtual ~zanSessionFrame() = default;
    virtual void Begin() = 0;
    virtual void DrawOverlays(bool showCursor) = 0;
    virtual void Present() = 0;
};

// What an upper layer runs from the loop. Hooks run in the order they were added.
class zanSessionHook {
  public:
    virtual ~zanSessionHook() = default;
    // Once, as the loop starts, just before the game's Start.
    virtual void OnLoopStart() {}
    // Every pass of the frame wait: it must cost next to nothing when idle.
    virtual void OnWaitPass() {}
    // Once at the end of every drawn or skipped frame, after the per-frame zone is freed.
    virtual void OnFrameEnd() {}
    virtual void OnSuspend() {}
    virtual void OnResume() {}
};

class zanSession {
  public:
    virtual ~zanSession() = default;

    // Starts the game (its Start) and runs frames for ever.
    [[noreturn]] virtual void RunGame() = 0;
    // Stops the game, which writes the configuration; zanSystem::Shutdown calls it.
    virtual void Shutdown() = 0;
    // While suspended no frame is drawn and the loop only sleeps; Resume forces one tic so the
    // time spent suspended never turns into tics. Nothing suspends on this platform.
    virtual void Suspend() = 0;
    virtual void Resume() = 0;

    // The game the loop drives; null (the default) runs frames without one.
    virtual void SetGame(zanGameLoop *game) = 0;
    // The clock the loop reads; set before RunGame.
    virtual void SetTimeSource(zanSessionTimeSource &source) = 0;
    // Adds a hook (kept, not owned); a hook added twice runs once.
    virtual void AddHook(zanSessionHook &hook) = 0;
    virtual void RemoveHook(zanSessionHook &hook) = 0;
    // The frame renderer (kept, not owned); null draws nothing.
    virtual void SetFrameRenderer(zanSessionFrame *frame) = 0;

    // Frames per second of the last frame.
    virtual int GetFPS() const = 0;
    // Real milliseconds summed over all frames, unclamped.
    virtual int64_t GetElapsedMS() const = 0;
    // Duration of the last frame in seconds, clamped to [0, 1].
    virtual double GetDeltaTime() const = 0;
    // Game tics run since start.
    virtual int GetTicCount() const = 0;
    // The next frame runs exactly one tic, whatever time has passed.
    virtual void ForceOneTic() = 0;
    virtual bool IsCursorShown() const = 0;
    virtual void SetCursorShown(bool shown) = 0;
};

namespace zan {
extern zanSession *cSession;
}
