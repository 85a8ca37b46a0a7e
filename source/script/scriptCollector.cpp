#include "script/scriptCollector.h"

#include "system/system.h"

#include <angelscript.h>

#include <chrono>

namespace {

// Steps between looks at the clock and the quit: one step is one object looked at or destroyed.
constexpr asUINT STEPS_PER_LOOK = 64;
// The steps a round over the collector's objects takes, at most: finding a cycle visits each
// object in a few passes (count, mark, verify).
constexpr asUINT PASSES_PER_ROUND = 4;

struct counts_s {
    asUINT held = 0;
    asUINT destroyed = 0;
    asUINT detected = 0;
    asUINT newDestroyed = 0;

    static counts_s Of(asIScriptEngine *engine) {
        counts_s counts;
        asUINT newObjects = 0;
        engine->GetGCStatistics(&counts.held, &counts.destroyed, &counts.detected, &newObjects,
                                &counts.newDestroyed);
        return counts;
    }
    bool Freed(const counts_s &since) const {
        return destroyed != since.destroyed || detected != since.detected ||
               newDestroyed != since.newDestroyed;
    }
};

// A discarded module is deleted by the library once nothing refers to it, looked at only when a
// cycle of its own ends; its steps never say so.
bool discardPending = false;

// One pass that destroys what only the collector holds and ends as a cycle: the discarded modules
// nothing refers to any more go with it. Called once a round found no garbage, so it is one walk.
void Finish(asIScriptEngine *engine) {
    if (discardPending) {
        discardPending = false;
        engine->GarbageCollect(asGC_FULL_CYCLE);
    }
}

} // namespace

bool zanScriptCollector::Collect(asIScriptEngine *engine, double seconds) {
    if (engine == nullptr) {
        return true;
    }
    using clock = std::chrono::steady_clock;
    const clock::time_point deadline =
        clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
    // The library's steps say nothing of where a round ends: a round of steps that freed nothing
    // is the end.
    counts_s roundStart = counts_s::Of(engine);
    asUINT stepsInRound = 0;
    for (;;) {
        if (roundStart.held == 0) {
            Finish(engine);
            return true;
        }
        // A quit, signalled or typed, is never kept waiting for garbage: the process ends instead.
        if (zanSystem::QuitSignalled() || zanSystem::ShuttingDown()) {
            return false;
        }
        for (asUINT i = 0; i < STEPS_PER_LOOK; i++) {
            engine->GarbageCollect(asGC_ONE_STEP | asGC_DESTROY_GARBAGE | asGC_DETECT_GARBAGE);
        }
        stepsInRound += STEPS_PER_LOOK;
        const counts_s now = counts_s::Of(engine);
        if (now.Freed(roundStart)) {
            roundStart = now;
            stepsInRound = 0;
        } else if (stepsInRound >= PASSES_PER_ROUND * now.held + STEPS_PER_LOOK) {
            Finish(engine);
            return true;
        }
        if (clock::now() >= deadline) {
            return false;
        }
    }
}

void zanScriptCollector::Discard(asIScriptModule *module) {
    if (module == nullptr) {
        return;
    }
    asIScriptEngine *engine = module->GetEngine();
    // The library runs a full cycle in a discard while it collects by itself.
    const asPWORD automatic = engine->GetEngineProperty(asEP_AUTO_GARBAGE_COLLECT);
    engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, 0);
    module->Discard();
    discardPending = true;
    engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, automatic);
}
