#include "script/scriptBudget.h"

#include "core/cvar.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "script/scriptCollector.h"
#include "script/scriptWatchdog.h"
#include "system/system.h"
#include "system/timer.h"

#include <angelscript.h>

namespace {

constexpr int64_t DEFAULT_MAX_STATEMENTS = 20000000;
constexpr double DEFAULT_MAX_SECONDS = 2.0;
// The limits and a quit are looked at once in this many statements, the clock in four times as
// many: a statement is a few nanoseconds.
constexpr int CHECK_STATEMENTS = 64;
constexpr int64_t CLOCK_CHECK_STATEMENTS = 4 * CHECK_STATEMENTS;
// The collector's steps a check past the live blocks' bound may take.
constexpr double CHECK_COLLECT_SECONDS = 0.001;
// Where a watched context keeps its budget, for the native work a script calls on it.
constexpr asPWORD BUDGET_USER_DATA = 0x62756467; // "budg"

} // namespace

zanCvar zanScriptBudget::cvarMaxStatements(
    "g_scriptmaxstatements", CVF_INT | CVF_CONFIG | CVF_LIMIT, "20000000",
    "Loop passes and calls one call into a script may make before it is stopped");
zanCvar zanScriptBudget::cvarMaxSeconds("g_scriptmaxseconds", CVF_FLOAT | CVF_CONFIG | CVF_LIMIT, "2",
                                        "Seconds one call into a script may run before it is stopped");

void zanScriptBudget::Watch(asIScriptContext *context) {
    if (context != nullptr) {
        context->SetLineCallback(asFUNCTION(LineCallback), this, asCALL_CDECL);
        context->SetUserData(this, BUDGET_USER_DATA);
    }
}

template <class Body>
int zanScriptBudget::Run(asIScriptContext *context, asIScriptFunction *entry, Body body) {
    run_s run;
    run.outer = current;
    run.entry = entry;
    run.context = context;
    run.inShutdown = zanSystem::ShuttingDown();
    run.untilCheck = CHECK_STATEMENTS;
    zanScriptWatchdog &watchdog = zanScriptWatchdog::Get();
    run.startTick = watchdog.Ticks();
    run.seenTick = run.startTick;
    // A setting of 0 or below would be no budget at all: the default holds then.
    const int statements = cvarMaxStatements.GetInt();
    run.maxStatements = statements > 0 ? statements : DEFAULT_MAX_STATEMENTS;
    const float seconds = cvarMaxSeconds.GetFloat();
    run.maxSeconds = seconds > 0.0f ? seconds : DEFAULT_MAX_SECONDS;
    current = &run;
    watchdog.Enter();
    const int result = body();
    watchdog.Leave();
    current = run.outer;
    // A run stopped for its own loop does not take the one around it down with it.
    if (current != nullptr && !run.exceeded) {
        current->statements += run.statements + (CHECK_STATEMENTS - run.untilCheck);
    }
    lastExceeded = run.exceeded;
    lastEntry = run.entry;
    return result;
}

int zanScriptBudget::Execute(asIScriptContext *context) {
    const int result = Run(context, context->GetFunction(), [context] { return context->Execute(); });
    lastExceeded = lastExceeded && result == asEXECUTION_ABORTED;
    return result;
}

int zanScriptBudget::InitGlobals(asIScriptModule *module, asIScriptContext *context) {
    // The initialisers are script code like any other: an endless one would hang the build.
    return Run(context, nullptr, [module, context] { return module->ResetGlobalVars(context); });
}

void zanScriptBudget::LineCallback(asIScriptContext *context, void *param) {
    zanScriptBudget &budget = *static_cast<zanScriptBudget *>(param);
    run_s *run = budget.current;
    if (run == nullptr || run->context != context) {
        return;
    }
    // Most calls end within a handful of statements: they pay one count and nothing else, unless
    // the watchdog's clock moved on (a native call of a second is one statement).
    const uint32_t tick = zanScriptWatchdog::Get().Ticks();
    if (--run->untilCheck > 0 && tick == run->seenTick) {
        return;
    }
    budget.Check(context, *run, tick);
}

bool zanScriptBudget::NativeWorkGoesOn(asIScriptContext *context) {
    zanScriptBudget *budget =
        context != nullptr ? static_cast<zanScriptBudget *>(context->GetUserData(BUDGET_USER_DATA)) : nullptr;
    if (budget == nullptr || budget->current == nullptr || budget->current->context != context) {
        return !zanSystem::QuitSignalled() || zanSystem::ShuttingDown();
    }
    run_s &run = *budget->current;
    if (!budget->Stopped(run)) {
        // Native steps are no statements: only the clock and a quit stop them.
        budget->CheckClock(context, run, zanScriptWatchdog::Get().Ticks(), true);
    }
    if (budget->Stopped(run)) {
        context->Abort();
        return false;
    }
    return true;
}

bool zanScriptBudget::Stopped(const run_s &run) const {
    return run.exceeded || (!run.inShutdown && zanSystem::QuitSignalled());
}

void zanScriptBudget::Check(asIScriptContext *context, run_s &run, uint32_t tick) {
    if (Stopped(run)) {
        context->Abort();
        return;
    }
    run.statements += CHECK_STATEMENTS - run.untilCheck;
    run.untilCheck = CHECK_STATEMENTS;
    if (liveBlocks > MAX_LIVE_BLOCKS) {
        // Garbage the collector has not reached yet counts too: it gets a few steps, once a tick
        // of the clock, before the script is told. A full cycle over a million objects linked
        // in a chain is minutes.
        if (tick != collectedTick || !zanScriptWatchdog::Get().Running()) {
            collectedTick = tick;
            zanScriptCollector::Collect(context->GetEngine(), CHECK_COLLECT_SECONDS);
        }
        if (liveBlocks > MAX_LIVE_BLOCKS) {
            // The library takes an exception only inside a call it made, not in this callback:
            // the run is stopped as one past its budget is, before a class's count asserts.
            Stop(context, run, "out of script memory");
            return;
        }
    }
    if (run.statements > run.maxStatements) {
        Stop(context, run, "statements");
        return;
    }
    CheckClock(context, run, tick, run.statements % CLOCK_CHECK_STATEMENTS == 0);
}

void zanScriptBudget::CheckClock(asIScriptContext *context, run_s &run, uint32_t tick, bool readTimer) {
    if (zanScriptWatchdog::Get().Running()) {
        if (tick != run.seenTick) {
            run.seenTick = tick;
            const double elapsed =
                static_cast<double>(tick - run.startTick) * zanScriptWatchdog::TICK_MS / 1000.0;
            if (elapsed > run.maxSeconds) {
                Stop(context, run, "seconds");
            }
        }
        return;
    }
    if (!readTimer) {
        return;
    }
    const double now = zan::cTimer->GetSeconds();
    if (run.start < 0.0) {
        run.start = now;
    } else if (now - run.start > run.maxSeconds) {
        Stop(context, run, "seconds");
    }
}

void zanScriptBudget::Stop(asIScriptContext *context, run_s &run, const char *limit) {
    run.exceeded = true;
    const char *section = nullptr;
    const int line = context->GetLineNumber(0, nullptr, &section);
    const asIScriptFunction *entry = run.entry != nullptr ? run.entry : context->GetFunction();
    // The library hands declarations out of one buffer of its own: copied before the next.
    const zanStr declaration = entry != nullptr ? entry->GetDeclaration(true, true) : "(function)";
    zan::cLog->Warning("%s, line %d: %s ran past its budget of %lld statements or %g seconds (%s); stopped\n",
                       section != nullptr ? section : "(script)", line, declaration.c_str(),
                       static_cast<long long>(run.maxStatements), run.maxSeconds, limit);
    context->Abort();
}
