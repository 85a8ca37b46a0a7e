// A thread of the script host's own, looking at what the main thread cannot while it is inside
// one call into the script library: a build, or a native function a script called (a sort of
// millions of elements is one statement to the budget). Every TICK_MS it counts a tick, which
// the budget reads as its clock, so a run is measured however long its statements take. A quit
// asked for (SIGTERM, SIGINT) while the main thread is inside such a call, which has not come
// back QUIT_GRACE_MS later, ends the game from here: the configuration written, status 0. So does
// a call begun after the signal and before the shutdown read it; calls of the shutdown itself
// (its own scripts) are the usual quit's and left alone.
//
//     zanScriptWatchdog &watchdog = zanScriptWatchdog::Get();
//     watchdog.Start();                 // once the configuration has been read
//     watchdog.Enter(); module->Build(); watchdog.Leave();
#pragma once

#include <atomic>
#include <cstdint>

class zanScriptWatchdog {
  public:
    static constexpr int TICK_MS = 10;
    static constexpr int QUIT_GRACE_MS = 400;

    static zanScriptWatchdog &Get();

    // Starts the thread once; without threads the ticks stay 0.
    void Start();
    bool Running() const { return running.load(std::memory_order_relaxed); }
    uint32_t Ticks() const { return ticks.load(std::memory_order_relaxed); }
    // Main thread, around every call into the library that may run long; they nest.
    void Enter();
    void Leave();

  private:
    static int Main(void *data);
    void Watch();
    void EndTheGame();
    // The outermost call under way, when a quit is asked for and that call is not the
    // shutdown's; else 0.
    uint32_t CallToEnd() const;

    std::atomic<bool> running{false};
    std::atomic<uint32_t> ticks{0};
    std::atomic<int> depth{0};
    // Counts the outermost Enters: a quit seen during one call ends the game only if that same
    // call is still under way.
    std::atomic<uint32_t> entries{0};
    // The outermost call under way began once the shutdown had.
    std::atomic<bool> enteredInShutdown{false};
    void *mutex = nullptr;
};
