#include "system/thread.h"

#include <chrono>

// Until the program's wiring installs the platform's implementation, and in a program without
// one, everything runs on the calling thread.
constinit static zanThread threadNone;
constinit zanThread *zan::cThread = &threadNone;

void zanSignal::Init(bool manualResetIn) {
    condition = zan::cThread->AllocCondition();
    mutex = zan::cThread->AllocMutex();
    waiters = 0;
    signalled = false;
    pendingWakeups = 0;
    raiseCount = 0;
    manualReset = manualResetIn;
}

void zanSignal::Raise() {
    if (mutex == nullptr || zan::cThread->LockMutex(mutex, false) != 0) {
        return;
    }
    if (manualReset) {
        signalled = true;
        raiseCount++;
        zan::cThread->ConditionBroadcast(condition);
    } else if (pendingWakeups >= waiters) {
        // Nobody waits who has not been given a raise already: the next Wait takes this one.
        signalled = true;
    } else {
        pendingWakeups++;
        zan::cThread->ConditionSignal(condition);
    }
    zan::cThread->UnlockMutex(mutex);
}

void zanSignal::Clear() {
    if (mutex == nullptr || zan::cThread->LockMutex(mutex, false) != 0) {
        return;
    }
    signalled = false;
    zan::cThread->UnlockMutex(mutex);
}

// Called with the mutex held. Takes the raise that lets this waiter pass, when there is one.
bool zanSignal::PassesFor(uint32_t raisesAtStart) {
    if (manualReset) {
        return signalled || raiseCount != raisesAtStart;
    }
    if (pendingWakeups > 0) {
        pendingWakeups--;
        return true;
    }
    return false;
}

bool zanSignal::Wait(int ms) {
    if (mutex == nullptr || condition == nullptr || zan::cThread->LockMutex(mutex, false) != 0) {
        return false;
    }
    if (signalled) {
        if (!manualReset) {
            signalled = false;
        }
        zan::cThread->UnlockMutex(mutex);
        return true;
    }

    using clock = std::chrono::steady_clock;
    const bool forever = ms < 0;
    const clock::time_point deadline = clock::now() + std::chrono::milliseconds(forever ? 0 : ms);
    const uint32_t raisesAtStart = raiseCount;
    bool passed = false;
    bool waitedOnce = false;
    waiters++;
    // Condition waits may wake without a raise, so only the signal's own state decides.
    for (;;) {
        if (PassesFor(raisesAtStart)) {
            passed = true;
            break;
        }
        unsigned remainingMs = 0;
        if (!forever) {
            // Rounded up, so the wait never ends before its limit.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
            if (left <= 0 && waitedOnce) {
                break;
            }
            remainingMs = left > 0 ? static_cast<unsigned>(left) : 0;
        }
        const int result = zan::cThread->ConditionWait(condition, mutex, remainingMs, forever);
        waitedOnce = true;
        if (result < 0) {
            // One more look: a raise given to this waiter must not be left behind.
            passed = PassesFor(raisesAtStart);
            break;
        }
    }
    waiters--;
    zan::cThread->UnlockMutex(mutex);
    return passed;
}

void zanSignal::Destroy() {
    signalled = false;
    waiters = 0;
    pendingWakeups = 0;
    if (condition != nullptr) {
        zan::cThread->ConditionDestroy(condition);
        condition = nullptr;
    }
    if (mutex != nullptr) {
        zan::cThread->DestroyMutex(mutex);
        mutex = nullptr;
    }
}
