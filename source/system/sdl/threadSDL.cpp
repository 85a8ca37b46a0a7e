/*
 * Passes threads, mutexes and condition variables straight to SDL, handing each object out as a
 * void pointer that the other methods cast back to its SDL type. The methods keep nothing in the
 * service object; all state sits behind the handles, which the caller owns and must give back
 * through the matching wait or destroy call. The casts are unchecked, so a mutex passed as a
 * condition compiles and then corrupts memory.
 */
#include "system/sdl/threadSDL.h"

#include <SDL.h>

constinit static zanThreadSDL threadLocal;

zanThreadSDL &zanThreadSDL::Get() {
    return threadLocal;
}

void *zanThreadSDL::CreateThread(const char *name, void *data, threadEntry_t entry) {
    if (entry == nullptr) {
        return nullptr;
    }
    return SDL_CreateThread(entry, name, data);
}

const char *zanThreadSDL::GetThreadName(void *thread) {
    return SDL_GetThreadName(static_cast<SDL_Thread *>(thread));
}

int zanThreadSDL::SetThreadPriority(void *, threadPriority_t priority) {
    // The platform call sets the calling thread's priority; the handle only names intent.
    switch (priority) {
    case PRIORITY_LOW:
        return SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
    case PRIORITY_NORMAL:
        return SDL_SetThreadPriority(SDL_THREAD_PRIORITY_NORMAL);
    case PRIORITY_HIGH:
        return SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
    }
    // A value outside the three cases changes nothing and gets the same -1 as a refusal by SDL.
    return -1;
}

void zanThreadSDL::WaitThread(void *thread, int *status) {
    // SDL frees the thread once it is joined, so the handle must not be used again.
    SDL_WaitThread(static_cast<SDL_Thread *>(thread), status);
}

void *zanThreadSDL::AllocMutex() {
    return SDL_CreateMutex();
}

int zanThreadSDL::LockMutex(void *mutex, bool tryOnly) {
    SDL_mutex *m = static_cast<SDL_mutex *>(mutex);
    // With tryOnly, a mutex another thread holds gives SDL_MUTEX_TIMEDOUT at once; only 0 means
    // the lock was taken.
    return tryOnly ? SDL_TryLockMutex(m) : SDL_LockMutex(m);
}

void zanThreadSDL::UnlockMutex(void *mutex) {
    SDL_UnlockMutex(static_cast<SDL_mutex *>(mutex));
}

void zanThreadSDL::DestroyMutex(void *mutex) {
    SDL_DestroyMutex(static_cast<SDL_mutex *>(mutex));
}

void *zanThreadSDL::AllocCondition() {
    return SDL_CreateCond();
}

void zanThreadSDL::ConditionDestroy(void *cond) {
    SDL_DestroyCond(static_cast<SDL_cond *>(cond));
}

void zanThreadSDL::ConditionSignal(void *cond) {
    SDL_CondSignal(static_cast<SDL_cond *>(cond));
}

void zanThreadSDL::ConditionBroadcast(void *cond) {
    SDL_CondBroadcast(static_cast<SDL_cond *>(cond));
}

int zanThreadSDL::ConditionWait(void *cond, void *mutex, unsigned timeoutMs, bool forever) {
    SDL_cond *c = static_cast<SDL_cond *>(cond);
    SDL_mutex *m = static_cast<SDL_mutex *>(mutex);
    // The caller must hold the mutex: SDL lets go of it while waiting and takes it back before
    // returning.
    if (forever) {
        return SDL_CondWait(c, m);
    }
    // SDL's "wait without limit" value must not slip in as an ordinary time-out.
    const Uint32 limit = timeoutMs >= SDL_MUTEX_MAXWAIT ? SDL_MUTEX_MAXWAIT - 1 : timeoutMs;
    return SDL_CondWaitTimeout(c, m, limit);
}
