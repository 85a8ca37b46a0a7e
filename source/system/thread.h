// Threads and the engine's only synchronisation primitives. The thread service (zanThread,
// implemented by zanThreadSDL and reached through zan::cThread) creates threads, mutexes and
// condition variables behind untyped handles that belong to whoever created them; zanAtomic is
// a 32-bit atomic integer and zanSignal an event object built from one mutex and one condition.
// The job workers, the music streamer and the movie-audio feeder are built from these.
//
//     zanSignal work;
//     work.Init(false);                    // automatic reset: each Raise lets one Wait pass
//     void *worker = zan::cThread->CreateThread("zthread_job_0", &work, WorkerMain);
//     work.Raise();                        // WorkerMain's work.Wait(-1) answers true
//     ...
//     zan::cThread->WaitThread(worker, nullptr);
//     work.Destroy();
//
// SDL's mutexes are recursive: the thread that holds one may lock it again (the movie audio
// relies on that). The base class answers null, -1 or nothing, so a build without threads
// runs everything on the main thread.
#pragma once

#include <atomic>
#include <cstdint>

class zanThread {
  public:
    // The platform's low, normal and high thread priorities.
    enum threadPriority_t : int {
        PRIORITY_LOW = 0,
        PRIORITY_NORMAL = 1,
        PRIORITY_HIGH = 2,
    };

    using threadEntry_t = int (*)(void *data);

    constexpr zanThread() = default;
    virtual ~zanThread() = default;

    // The new thread's handle, null when it could not start.
    virtual void *CreateThread(const char *name, void *data, threadEntry_t entry) {
        (void)name;
        (void)data;
        (void)entry;
        return nullptr;
    }
    virtual const char *GetThreadName(void *thread) {
        (void)thread;
        return nullptr;
    }
    // Applies to the calling thread, whatever handle is passed; -1 for a priority that is not
    // one of the three, else the platform's answer (0 when set).
    virtual int SetThreadPriority(void *thread, threadPriority_t priority) {
        (void)thread;
        (void)priority;
        return -1;
    }
    // Joins the thread and releases its handle; status (when not null) receives the value its
    // entry returned.
    virtual void WaitThread(void *thread, int *status) {
        (void)thread;
        (void)status;
    }

    virtual void *AllocMutex() { return nullptr; }
    // 0 when the mutex is now held; with tryOnly a mutex held by another thread answers at once
    // with a non-zero value.
    virtual int LockMutex(void *mutex, bool tryOnly) {
        (void)mutex;
        (void)tryOnly;
        return -1;
    }
    virtual void UnlockMutex(void *mutex) { (void)mutex; }
    virtual void DestroyMutex(void *mutex) { (void)mutex; }

    virtual void *AllocCondition() { return nullptr; }
    virtual void ConditionDestroy(void *cond) { (void)cond; }
    // Wakes one waiter.
    virtual void ConditionSignal(void *cond) { (void)cond; }
    // Wakes every waiter.
    virtual void ConditionBroadcast(void *cond) { (void)cond; }
    // Waits with the mutex held, which is released meanwhile: without limit when forever, else
    // up to timeoutMs. 0 when woken, a positive value on a time-out, -1 on an error. A wake-up
    // may come without a signal: callers check their own condition again.
    virtual int ConditionWait(void *cond, void *mutex, unsigned timeoutMs, bool forever) {
        (void)cond;
        (void)mutex;
        (void)timeoutMs;
        (void)forever;
        return -1;
    }
};

namespace zan {
extern zanThread *cThread;
}

// A 32-bit integer whose operations are single atomic instructions, safe from any thread.
class zanAtomic {
  public:
    // Stores value and returns the previous one.
    int Set(int value) { return counter.exchange(value); }
    int Get() const { return counter.load(); }
    // Both return the new value.
    int Increment() { return counter.fetch_add(1) + 1; }
    int Decrement() { return counter.fetch_sub(1) - 1; }
    int Subtract(int amount) { return counter.fetch_sub(amount) - amount; }
    // Stores desired when the value is expected and answers true; otherwise answers false with
    // expected set to the value found.
    bool CompareExchange(int &expected, int desired) {
        return counter.compare_exchange_strong(expected, desired);
    }

  private:
    std::atomic<int32_t> counter{0};
};

// An event object. With automatic reset every Raise lets exactly one Wait pass: a thread that
// waits, or else the next one to wait (raises nobody has taken yet do not add up). With manual
// reset a Raise releases every waiter and stays set, so later waits pass too, until Clear.
// All state is kept under the signal's own mutex; Init before use, Destroy when done (no
// thread may be waiting then). An uninitialised signal never passes a Wait.
class zanSignal {
  public:
    void Init(bool manualReset);
    void Raise();
    void Clear();
    // ms -1 (any negative value) waits without limit. True only when this call took a raise;
    // false on a time-out or an error. A wake-up without a raise keeps waiting until the limit.
    bool Wait(int ms);
    void Destroy();

  private:
    bool PassesFor(uint32_t raisesAtStart);

    void *mutex = nullptr;
    void *condition = nullptr;
    int waiters = 0; // threads blocked in Wait
    bool manualReset = false;
    bool signalled = false;
    // Automatic reset: raises given to threads already waiting and not yet taken. A waiter whose
    // time ran out while a raise was given to it still takes it, so no raise is lost.
    int pendingWakeups = 0;
    // Manual reset: counts raises, so a waiter released by a Raise passes even when Clear came
    // before it could run.
    uint32_t raiseCount = 0;
};
