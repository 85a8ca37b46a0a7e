#include "script/scriptWatchdog.h"

#include "system/system.h"
#include "system/thread.h"

#include <cstdio>
#include <pthread.h>
#include <unistd.h>

zanScriptWatchdog &zanScriptWatchdog::Get() {
    static zanScriptWatchdog watchdog;
    return watchdog;
}

void zanScriptWatchdog::Start() {
    if (Running() || zan::cThread == nullptr) {
        return;
    }
    mutex = zan::cThread->AllocMutex();
    if (mutex == nullptr) {
        return;
    }
    running.store(true);
    // A forked child (a trial build, a death test) has no thread of its own: its budget reads the
    // clock again, and it may start one.
    static const bool registered = pthread_atfork(nullptr, nullptr, [] { Get().running.store(false); }) == 0;
    (void)registered;
    if (zan::cThread->CreateThread("zthread_scriptwatch", this, Main) == nullptr) {
        running.store(false);
        zan::cThread->DestroyMutex(mutex);
        mutex = nullptr;
    }
}

int zanScriptWatchdog::Main(void *data) {
    static_cast<zanScriptWatchdog *>(data)->Watch();
    return 0;
}

void zanScriptWatchdog::Enter() {
    if (depth.load(std::memory_order_acquire) == 0) {
        enteredInShutdown.store(zanSystem::ShuttingDown(), std::memory_order_release);
        entries.fetch_add(1, std::memory_order_acq_rel);
    }
    depth.fetch_add(1, std::memory_order_acq_rel);
}

void zanScriptWatchdog::Leave() {
    depth.fetch_sub(1, std::memory_order_acq_rel);
    // A watchdog ending the game holds the mutex for good: the main thread may not go on into a
    // shutdown of its own meanwhile.
    if (mutex != nullptr && zanSystem::QuitSignalled()) {
        zan::cThread->LockMutex(mutex, false);
        zan::cThread->UnlockMutex(mutex);
    }
}

uint32_t zanScriptWatchdog::CallToEnd() const {
    if (!zanSystem::QuitSignalled() || depth.load() == 0 || enteredInShutdown.load()) {
        return 0;
    }
    return entries.load();
}

void zanScriptWatchdog::Watch() {
    zanSignal sleep;
    sleep.Init(false);
    // The call the quit found the main thread in, and how long it has stayed in it since.
    uint32_t watched = 0;
    int watchedTicks = 0;
    for (;;) {
        sleep.Wait(TICK_MS);
        ticks.fetch_add(1, std::memory_order_relaxed);
        const uint32_t call = CallToEnd();
        if (call != watched) {
            // A call that came back is the usual quit's; the next one may not come back.
            watched = call;
            watchedTicks = 0;
            continue;
        }
        if (watched == 0 || ++watchedTicks * TICK_MS < QUIT_GRACE_MS) {
            continue;
        }
        zan::cThread->LockMutex(mutex, false);
        if (CallToEnd() == watched) {
            EndTheGame();
        }
        zan::cThread->UnlockMutex(mutex);
    }
}

void zanScriptWatchdog::EndTheGame() {
    // Only the thread's own output and the configuration: the main thread is inside the library,
    // touching neither the settings nor the bindings.
    fputs("A quit was asked for during a script build or a long script call: the game ends now\n", stdout);
    if (zan::cSystem != nullptr) {
        zan::cSystem->WriteConfigFile("config.cfg");
    }
    fflush(stdout);
    fflush(stderr);
    _exit(0);
}
