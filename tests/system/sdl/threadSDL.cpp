/*
 * Runs the threads, mutexes and conditions of zan::cThread for real. The functions handed to
 * CreateThread get one pointer and report through what it points to, through their return value,
 * or both. The tests read these plain, non-atomic results after WaitThread has joined the thread
 * or while holding the mutex shared with it, and that order must stay when a test changes.
 */
#include "system/sdl/threadSDL.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Linux keeps the nice value per thread, so the kernel thread id is asked for; the process id
// would give the main thread's value.
int CallingThreadNice() {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

struct handshake_s {
    void *mutex = nullptr;
    void *cond = nullptr;
    bool ready = false;
    int answer = 0;
};

int ReturnsSeven(void *data) {
    *static_cast<int *>(data) = 1;
    return 7;
}

struct priorityProbe_s {
    zanThread::threadPriority_t priority;
    int result = 0;
    int niceBefore = 0;
    int niceAfter = 0;
};

int SetOwnPriority(void *data) {
    priorityProbe_s *probe = static_cast<priorityProbe_s *>(data);
    probe->niceBefore = CallingThreadNice();
    // Done on a short-lived thread, so a lowered priority ends with it and the next case starts
    // from the main thread's own value.
    probe->result = zan::cThread->SetThreadPriority(nullptr, probe->priority);
    probe->niceAfter = CallingThreadNice();
    return 0;
}

// 1 when the mutex could be taken from this thread.
int TryLockFromOtherThread(void *data) {
    if (zan::cThread->LockMutex(data, true) != 0) {
        return 0;
    }
    zan::cThread->UnlockMutex(data);
    return 1;
}

int SignalReady(void *data) {
    handshake_s *h = static_cast<handshake_s *>(data);
    // Setting the flag under the mutex keeps the signal from falling between the waiter's check of
    // ready and its wait.
    zan::cThread->LockMutex(h->mutex, false);
    h->ready = true;
    h->answer = 42;
    zan::cThread->ConditionSignal(h->cond);
    zan::cThread->UnlockMutex(h->mutex);
    return 0;
}

} // namespace

TEST(ThreadSDL, ThreadRunsItsEntryAndJoinsWithItsStatus) {
    int ran = 0;
    void *thread = zan::cThread->CreateThread("zthread_test", &ran, ReturnsSeven);
    ASSERT_NE(nullptr, thread);
    ASSERT_NE(nullptr, zan::cThread->GetThreadName(thread));
    EXPECT_STREQ("zthread_test", zan::cThread->GetThreadName(thread));
    int status = 0;
    zan::cThread->WaitThread(thread, &status);
    EXPECT_EQ(7, status);
    EXPECT_EQ(1, ran);
    EXPECT_EQ(nullptr, zan::cThread->CreateThread("none", nullptr, nullptr));
}

TEST(ThreadSDL, PriorityOutsideTheThreeIsRefusedAndChangesNothing) {
    struct Case {
        int priority;
        bool refused;
    };
    const Case cases[] = {{3, true}, {-1, true}, {zanThread::PRIORITY_LOW, false}};
    for (const Case &c : cases) {
        priorityProbe_s probe;
        probe.priority = static_cast<zanThread::threadPriority_t>(c.priority);
        void *thread = zan::cThread->CreateThread("zthread_priority", &probe, SetOwnPriority);
        ASSERT_NE(nullptr, thread);
        zan::cThread->WaitThread(thread, nullptr);
        if (c.refused) {
            EXPECT_EQ(-1, probe.result) << c.priority;
            EXPECT_EQ(probe.niceBefore, probe.niceAfter) << c.priority;
        } else {
            EXPECT_EQ(0, probe.result) << c.priority;
            if (probe.niceBefore < 19) { // low priority is a higher nice value, up to 19
                EXPECT_GT(probe.niceAfter, probe.niceBefore) << c.priority;
            }
        }
    }
}

TEST(ThreadSDL, MutexIsRecursiveForItsHolderAndExclusiveForOthers) {
    void *mutex = zan::cThread->AllocMutex();
    ASSERT_NE(nullptr, mutex);
    ASSERT_EQ(0, zan::cThread->LockMutex(mutex, false));
    // The holder's second lock must succeed, which is why the exclusive check needs another
    // thread. Two locks then take two unlocks before that thread can get in.
    EXPECT_EQ(0, zan::cThread->LockMutex(mutex, true));
    void *other = zan::cThread->CreateThread("zthread_trylock", mutex, TryLockFromOtherThread);
    int gotIt = -1;
    zan::cThread->WaitThread(other, &gotIt);
    EXPECT_EQ(0, gotIt);
    zan::cThread->UnlockMutex(mutex);
    zan::cThread->UnlockMutex(mutex);
    other = zan::cThread->CreateThread("zthread_trylock", mutex, TryLockFromOtherThread);
    zan::cThread->WaitThread(other, &gotIt);
    EXPECT_EQ(1, gotIt);
    zan::cThread->DestroyMutex(mutex);
}

TEST(ThreadSDL, ConditionWaitTimesOutOrWakesOnSignal) {
    handshake_s h;
    h.mutex = zan::cThread->AllocMutex();
    h.cond = zan::cThread->AllocCondition();
    ASSERT_NE(nullptr, h.cond);
    zan::cThread->LockMutex(h.mutex, false);
    EXPECT_GT(zan::cThread->ConditionWait(h.cond, h.mutex, 10, false), 0);

    void *thread = zan::cThread->CreateThread("zthread_signal", &h, SignalReady);
    int result = 0;
    // The mutex has been held since before the thread started, so it cannot signal until the wait
    // lets go. A wait may wake without a signal, hence the repeated check of ready; an error ends
    // the loop.
    while (!h.ready && result == 0) {
        result = zan::cThread->ConditionWait(h.cond, h.mutex, 0, true);
    }
    EXPECT_EQ(0, result);
    EXPECT_EQ(42, h.answer);
    // Unlocked before the join: after a failed wait the thread could still be blocked on this
    // mutex, and the join would never end.
    zan::cThread->UnlockMutex(h.mutex);
    zan::cThread->WaitThread(thread, nullptr);
    zan::cThread->ConditionBroadcast(h.cond); // nobody waits: nothing happens
    zan::cThread->ConditionDestroy(h.cond);
    zan::cThread->DestroyMutex(h.mutex);
}
