// The budget every entry into a script runs under. A script is content, and a mod's content at
// that: an endless loop or recursion in it must not freeze the game. Each entry (a map script's
// run or resumption, a class callback, a core function, call and callfile, a build's global
// initialisers) counts its steps (loop passes and calls) through the line callback; past
// "g_scriptmaxstatements" steps or "g_scriptmaxseconds" seconds the run is aborted and named in
// one warning, and the caller goes on as after a run that ended early. Once a SIGTERM or SIGINT
// came, every run is aborted at its first check (one that began after the signal, in the tic
// before the quit is read, too), so the quit it asks for is reached; the shutdown's own scripts
// then run as usual, under their budgets. Nested entries (a script damages an actor whose
// OnDamage runs) have budgets of their own; what a nested run used counts for the one around it.
// The clock is the watchdog's tick (scriptWatchdog.h) while it runs: a native call of seconds is
// one statement, and the run is stopped at the first check after it, unless the call looks at the
// budget itself as it goes (NativeWorkGoesOn: the arrays' sorts and searches, scriptArrayWork.h).
//
//     zanScriptBudget &budget = zanScript::Manager().Budget();
//     budget.Watch(context);                       // once per context
//     if (budget.Execute(context) == asEXECUTION_ABORTED && budget.Exceeded()) { ...LastEntry()... }
#pragma once

#include <cstddef>
#include <cstdint>

class asIScriptContext;
class asIScriptFunction;
class asIScriptModule;
class zanCvar;

class zanScriptBudget {
  public:
    // Installs the line callback on the context; the engine's own calls on it (a script class's
    // destructor) run outside any budget.
    void Watch(asIScriptContext *context);
    // Runs the prepared or suspended context under a budget of its own: the engine's result.
    int Execute(asIScriptContext *context);
    // Runs a module's global initialisers on the context under one budget: the engine's result.
    int InitGlobals(asIScriptModule *module, asIScriptContext *context);
    // Native work a script called asks this every so many steps of its own (a sort of millions of
    // elements is one statement to the line callback): false once the run it belongs to is
    // stopped, by its clock or a quit, the context aborted and the warning given as for a loop.
    // Work on a context no budget watches, or outside its runs, stops for a quit alone.
    static bool NativeWorkGoesOn(asIScriptContext *context);
    // True when the last Execute was aborted for running past its budget (not for a quit).
    bool Exceeded() const { return lastExceeded; }
    // The function the last Execute entered the script at (for a callback to disable it).
    asIScriptFunction *LastEntry() const { return lastEntry; }

    static zanCvar cvarMaxStatements;
    static zanCvar cvarMaxSeconds;
    // The live blocks of the script zone, kept by the host's allocator. The library counts the
    // references to a script class in a counter that asserts at a million, and every live object
    // is a block: past MAX_LIVE_BLOCKS a run is stopped at its next check, its warning saying
    // "out of script memory", after a millisecond of the collector's steps (one such check a
    // tick of the clock).
    static inline size_t liveBlocks = 0;
    static constexpr size_t MAX_LIVE_BLOCKS = 900000;

  private:
    struct run_s {
        run_s *outer = nullptr;
        asIScriptFunction *entry = nullptr;
        int64_t statements = 0; // counted in steps of the check's
        int untilCheck = 0;     // statements left before the next check
        int64_t maxStatements = 0;
        double maxSeconds = 0.0;
        double start = -1.0;    // read at the first clock check, not at entry: entries are many
        uint32_t startTick = 0; // the watchdog's ticks at entry, its clock while it runs
        uint32_t seenTick = 0;
        asIScriptContext *context = nullptr;
        bool inShutdown = false; // runs of the shutdown itself finish as usual
        bool exceeded = false;
    };

    // Body runs the context; the run's budget is in place around it.
    template <class Body> int Run(asIScriptContext *context, asIScriptFunction *entry, Body body);
    static void LineCallback(asIScriptContext *context, void *param);
    void Check(asIScriptContext *context, run_s &run, uint32_t tick);
    // The run's clock: the watchdog's tick, or else the timer when readTimer.
    void CheckClock(asIScriptContext *context, run_s &run, uint32_t tick, bool readTimer);
    bool Stopped(const run_s &run) const;
    void Stop(asIScriptContext *context, run_s &run, const char *limit);

    run_s *current = nullptr;
    bool lastExceeded = false;
    asIScriptFunction *lastEntry = nullptr;
    // The watchdog's tick of the last collector steps a check took.
    uint32_t collectedTick = UINT32_MAX;
};
