#include "system/thread.h"
#include "support/serviceSwap.h"
#include "system/sdl/threadSDL.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using clock_t_ = std::chrono::steady_clock;

double SecondsSince(clock_t_::time_point start) {
    return std::chrono::duration<double>(clock_t_::now() - start).count();
}

// The SDL service, except that the next condition wait does what the test says instead of
// waiting.
class ScriptedConditionThread : public zanThreadSDL {
  public:
    std::function<int(void *cond, void *mutex)> nextWait;
    int waits = 0;

    int ConditionWait(void *cond, void *mutex, unsigned timeoutMs, bool forever) override {
        waits++;
        if (nextWait) {
            auto scripted = std::move(nextWait);
            nextWait = nullptr;
            return scripted(cond, mutex);
        }
        return zanThreadSDL::ConditionWait(cond, mutex, timeoutMs, forever);
    }
};

// The SDL service, counting the condition waits begun. A waiter begins one with the signal's
// mutex held and releases it only inside the wait, so once the count is reached a Raise (which
// takes that mutex) finds every one of them blocked.
class CountingConditionThread : public zanThreadSDL {
  public:
    int ConditionWait(void *cond, void *mutex, unsigned timeoutMs, bool forever) override {
        waitsBegun++;
        return zanThreadSDL::ConditionWait(cond, mutex, timeoutMs, forever);
    }
    // True once count waits have begun; false after 10 s.
    bool AwaitWaits(int count) const {
        const auto start = clock_t_::now();
        while (waitsBegun.load() < count) {
            if (SecondsSince(start) > 10.0) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

  private:
    std::atomic<int> waitsBegun{0};
};

} // namespace

TEST(Atomic, OperationsReturnWhatTheyPromise) {
    zanAtomic value;
    EXPECT_EQ(0, value.Get());
    EXPECT_EQ(1, value.Increment());
    EXPECT_EQ(1, value.Set(5));
    EXPECT_EQ(5, value.Get());
    EXPECT_EQ(4, value.Decrement());
    EXPECT_EQ(4, value.Set(-1));
    EXPECT_EQ(0, value.Increment());
}

TEST(Atomic, ConcurrentIncrementsAllCount) {
    zanAtomic counter;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&counter] {
            for (int i = 0; i < 20000; i++) {
                counter.Increment();
                counter.Increment();
                counter.Decrement();
            }
        });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    EXPECT_EQ(4 * 20000, counter.Get());
}

TEST(Signal, AutomaticResetRaisesWithNobodyWaitingLetOneWaitPass) {
    zanSignal signal;
    signal.Init(false);
    signal.Raise();
    signal.Raise();
    EXPECT_TRUE(signal.Wait(0));
    const auto start = clock_t_::now();
    EXPECT_FALSE(signal.Wait(50));
    EXPECT_GE(SecondsSince(start), 0.045);
    signal.Destroy();
}

TEST(Signal, ZeroWaitOnAClearSignalFailsAtOnce) {
    zanSignal automatic;
    zanSignal manual;
    automatic.Init(false);
    manual.Init(true);
    const auto start = clock_t_::now();
    EXPECT_FALSE(automatic.Wait(0));
    EXPECT_FALSE(manual.Wait(0));
    EXPECT_LT(SecondsSince(start), 2.0);
    automatic.Destroy();
    manual.Destroy();
}

TEST(Signal, ManualResetStaysSetUntilClear) {
    CountingConditionThread counting;
    zanTest::ServiceSwap<zanThread> swap(zan::cThread, &counting);
    zanSignal signal;
    signal.Init(true);
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int t = 0; t < 3; t++) {
        waiters.emplace_back([&] {
            if (signal.Wait(10000)) {
                passed++;
            }
        });
    }
    // One raise wakes all three blocked waiters.
    EXPECT_TRUE(counting.AwaitWaits(3));
    signal.Raise();
    for (std::thread &t : waiters) {
        t.join();
    }
    EXPECT_EQ(3, passed.load());
    EXPECT_TRUE(signal.Wait(0));
    EXPECT_TRUE(signal.Wait(0));
    signal.Clear();
    EXPECT_FALSE(signal.Wait(0));
    signal.Destroy();
}

TEST(Signal, AutomaticResetWakesOneWaiterPerRaiseAndStaysClear) {
    CountingConditionThread counting;
    zanTest::ServiceSwap<zanThread> swap(zan::cThread, &counting);
    zanSignal signal;
    signal.Init(false);
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int t = 0; t < 2; t++) {
        waiters.emplace_back([&] {
            if (signal.Wait(10000)) {
                passed++;
            }
        });
    }
    // Both waiters are blocked before the first raise, so the raise goes to a waiter.
    EXPECT_TRUE(counting.AwaitWaits(2));
    signal.Raise();
    const auto start = clock_t_::now();
    while (passed.load() < 1 && SecondsSince(start) < 10.0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A second waiter let through by the same raise would show within 50 ms.
    const auto firstPassed = clock_t_::now();
    while (passed.load() < 2 && SecondsSince(firstPassed) < 0.05) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(1, passed.load());
    signal.Raise();
    for (std::thread &t : waiters) {
        t.join();
    }
    EXPECT_EQ(2, passed.load());
    EXPECT_FALSE(signal.Wait(0)); // neither raise was left behind as set
    signal.Destroy();
}

// Two threads hand a token back and forth: a lost or doubled raise stalls or races the exchange.
TEST(Signal, PingPongLosesNoRaise) {
    zanSignal ping;
    zanSignal pong;
    ping.Init(false);
    pong.Init(false);
    constexpr int rounds = 2000;
    std::atomic<int> missed{0};
    std::thread partner([&] {
        for (int i = 0; i < rounds; i++) {
            if (!ping.Wait(10000)) {
                missed++;
            }
            pong.Raise();
        }
    });
    for (int i = 0; i < rounds; i++) {
        ping.Raise();
        if (!pong.Wait(10000)) {
            missed++;
        }
    }
    partner.join();
    EXPECT_EQ(0, missed.load());
    EXPECT_FALSE(ping.Wait(0));
    EXPECT_FALSE(pong.Wait(0));
    ping.Destroy();
    pong.Destroy();
}

TEST(Signal, AWakeUpWithoutARaiseDoesNotPass) {
    ScriptedConditionThread scripted;
    zanTest::ServiceSwap<zanThread> swap(zan::cThread, &scripted);
    zanSignal signal;
    signal.Init(false);
    scripted.nextWait = [](void *, void *) { return 0; }; // woken, but nobody raised
    const auto start = clock_t_::now();
    EXPECT_FALSE(signal.Wait(60));
    EXPECT_GE(SecondsSince(start), 0.055);
    EXPECT_GE(scripted.waits, 2);
    signal.Destroy();
}

// The raise comes after the waiter's time ran out but before it could take the mutex back.
TEST(Signal, ARaiseMeetingAnExpiringWaitIsNotLost) {
    ScriptedConditionThread scripted;
    zanTest::ServiceSwap<zanThread> swap(zan::cThread, &scripted);
    zanSignal signal;
    signal.Init(false);
    scripted.nextWait = [&](void *, void *mutex) {
        scripted.UnlockMutex(mutex);
        signal.Raise();
        scripted.LockMutex(mutex, false);
        return 1; // timed out
    };
    EXPECT_TRUE(signal.Wait(10));
    EXPECT_FALSE(signal.Wait(0)); // taken once, not twice
    signal.Destroy();
}

TEST(Signal, UninitialisedOrDestroyedSignalNeverPasses) {
    zanSignal never;
    never.Raise();
    never.Clear();
    EXPECT_FALSE(never.Wait(0));
    zanSignal destroyed;
    destroyed.Init(true);
    destroyed.Raise();
    destroyed.Destroy();
    EXPECT_FALSE(destroyed.Wait(0));
    destroyed.Destroy();
}
