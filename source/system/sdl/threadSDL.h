// The SDL implementation of the thread service. Only the system layer and its tests include
// this header; everything else goes through zanThread and zan::cThread.
#pragma once

#include "system/thread.h"

class zanThreadSDL : public zanThread {
  public:
    constexpr zanThreadSDL() = default;

    // The one SDL thread service, which the platform's wiring puts behind zan::cThread
    // (zanSystemSDL::InstallServices).
    static zanThreadSDL &Get();

    void *CreateThread(const char *name, void *data, threadEntry_t entry) override;
    const char *GetThreadName(void *thread) override;
    int SetThreadPriority(void *thread, threadPriority_t priority) override;
    void WaitThread(void *thread, int *status) override;

    void *AllocMutex() override;
    int LockMutex(void *mutex, bool tryOnly) override;
    void UnlockMutex(void *mutex) override;
    void DestroyMutex(void *mutex) override;

    void *AllocCondition() override;
    void ConditionDestroy(void *cond) override;
    void ConditionSignal(void *cond) override;
    void ConditionBroadcast(void *cond) override;
    int ConditionWait(void *cond, void *mutex, unsigned timeoutMs, bool forever) override;
};
