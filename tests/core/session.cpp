#include "core/sessionLocal.h"

#include "core/cvar.h"
#include "core/gameLoop.h"
#include "core/input.h"
#include "framework/heap.h"
#include "support/serviceSwap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// A steady clock that moves only when read: every reading advances it by perRead, so a frame
// whose perRead is at least the frame-rate cap's period takes exactly one pass of the wait and
// lasts exactly perRead. Dyadic durations keep the readings exact. A sleep moves it by
// secondsPerSleptMS for each millisecond asked, a sleep to a deadline to that deadline plus
// lateness when wakesFromSleep is set (nothing moves unless a test sets them).
class testClock_c : public zanSessionTimeSource {
  public:
    double GetSeconds() override {
        reads++;
        now += perRead;
        return now;
    }
    void Sleep(unsigned long ms) override {
        sleeps++;
        sleptMS += ms;
        now += static_cast<double>(ms) * secondsPerSleptMS;
        if (onSleep) {
            onSleep();
        }
    }
    void SleepUntil(double seconds) override {
        deadlines.push_back(seconds);
        if (wakesFromSleep && seconds + lateness > now) {
            now = seconds + lateness;
        }
    }

    double now = 0.0;
    double perRead = 0.0;
    double secondsPerSleptMS = 0.0;
    int reads = 0;
    int sleeps = 0;
    unsigned long sleptMS = 0;
    std::function<void()> onSleep;
    bool wakesFromSleep = false;
    double lateness = 0.0;
    std::vector<double> deadlines; // asked of SleepUntil
};

// A game that records what the session asks of it.
class recordingGame_c : public zanGameLoop {
  public:
    void Start() override { calls.push_back("Start"); }
    void Stop() override { calls.push_back("Stop"); }
    void Draw() override {
        calls.push_back("Draw");
        if (onDraw) {
            onDraw();
        }
    }
    bool ProcessInput(const inputEvent_t *event) override {
        calls.push_back("Input " + std::to_string(event->data1));
        return true;
    }
    void Tick() override {
        ticks++;
        calls.push_back("Tick");
        if (onTick) {
            onTick(ticks);
        }
    }

    std::vector<std::string> calls;
    int ticks = 0;
    std::function<void(int tick)> onTick;
    std::function<void()> onDraw;
};

// A session on the test clock, past BeginLoop.
struct harness_s {
    explicit harness_s(bool withGame = true) {
        if (withGame) {
            session.SetGame(&game);
        }
        session.BeginLoop();
    }

    // Runs one frame of the given length; the tics it ran.
    int Frame(double seconds) {
        clock.perRead = seconds;
        const int before = session.GetTicCount();
        session.RunFrames(1);
        return session.GetTicCount() - before;
    }

    testClock_c clock;
    recordingGame_c game;
    zanSessionLocal session{clock};
};

// The loop's cvars are shared by every session: each test starts from the defaults and leaves
// them as it found them.
class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedFPS = zanSessionLocal::cvarClientFPS.GetValue();
        savedMaxTics = zanSessionLocal::cvarClientMaxTics.GetValue();
        zanSessionLocal::cvarClientFPS.Set("60");
        zanSessionLocal::cvarClientMaxTics.Set("16");
    }
    void TearDown() override {
        zanSessionLocal::cvarClientFPS.Set(savedFPS.c_str());
        zanSessionLocal::cvarClientMaxTics.Set(savedMaxTics.c_str());
    }

  private:
    std::string savedFPS;
    std::string savedMaxTics;
};

using calls_t = std::vector<std::string>;

TEST_F(SessionTest, FirstFrameRunsNoTicAndTheSecondExactlyOne) {
    harness_s h;
    EXPECT_TRUE(h.session.IsCursorShown());
    EXPECT_EQ(calls_t{"Start"}, h.game.calls);

    EXPECT_EQ(0, h.Frame(0.0625));
    EXPECT_EQ(1, h.Frame(0.0625));
    EXPECT_EQ((calls_t{"Start", "Draw", "Tick", "Draw"}), h.game.calls);
    EXPECT_EQ(2, h.session.GetFramesDrawn());
    EXPECT_EQ(0, h.clock.sleeps) << "a frame already past its period never sleeps";

    harness_s noGame(false);
    EXPECT_EQ(0, noGame.Frame(0.0625));
    EXPECT_EQ(1, noGame.Frame(0.0625));
    EXPECT_EQ(2, noGame.session.GetFramesDrawn()) << "frames run without a game";
    EXPECT_TRUE(noGame.game.calls.empty());
}

TEST_F(SessionTest, HundredMillisecondFrameRunsFiveTicsTwoFramesLater) {
    harness_s h;
    EXPECT_EQ(0, h.Frame(0.0625));
    EXPECT_EQ(1, h.Frame(0.1));
    ASSERT_EQ(100.0, h.session.GetTicClock().GetFrameTime()) << "the clock measured exactly 100 ms";
    EXPECT_EQ(1, h.Frame(0.0625)) << "the count lags: this frame runs the frame before's count";
    // Dividing 100 by a tic would give 6; tic by tic, just under one tic is left after five.
    EXPECT_EQ(5, h.session.GetPendingTics());
    EXPECT_NEAR(16.666666666666647, h.session.GetTicClock().GetLeftOverTime(), 1e-9);
    EXPECT_EQ(5, h.Frame(0.0625));
}

TEST_F(SessionTest, LateTicsAreCappedByClMaxLateTics) {
    struct Case {
        const char *maxLateTics;
        int expected;
    };
    static const Case cases[] = {{"16", 6}, {"4", 4}, {"1", 1}};
    for (const Case &c : cases) {
        zanSessionLocal::cvarClientMaxTics.Set(c.maxLateTics);
        harness_s h;
        h.Frame(0.0625);
        h.Frame(0.105);
        h.Frame(0.0625);
        EXPECT_NEAR(5.0, h.session.GetTicClock().GetLeftOverTime(), 1e-9)
            << "tics beyond the cap are dropped, only the fraction of a tic stays";
        EXPECT_EQ(c.expected, h.Frame(0.0625)) << "cl_maxlatetics " << c.maxLateTics;
    }
}

TEST_F(SessionTest, ClMaxFPSIsForcedIntoRangeAndThePeriodFollows) {
    struct Case {
        const char *set;
        const char *reads;
        int fps;
    };
    static const Case cases[] = {
        {"100", "60", 60}, {"-5", "60", 60}, {"61", "60", 60}, {"5", "10", 10},  {"0", "10", 10},
        {"9", "10", 10},   {"10", "10", 10}, {"30", "30", 30}, {"60", "60", 60},
    };
    for (const Case &c : cases) {
        harness_s h;
        zanSessionLocal::cvarClientFPS.Set(c.set);
        h.clock.reads = 0;
        // A clock step of 1/1024 s: the wait takes as many passes as the period needs.
        h.Frame(1.0 / 1024.0);
        EXPECT_STREQ(c.reads, zanSessionLocal::cvarClientFPS.GetValue()) << c.set;
        const int passes = static_cast<int>(std::ceil(1024.0 / c.fps));
        EXPECT_EQ(passes, h.clock.reads) << c.set;
        EXPECT_EQ(passes / 1024.0, h.session.GetDeltaTime()) << c.set;
    }
}

// What the upper layers register: the store's callbacks and the video-restart check.
struct countingHook_s : zanSessionHook {
    int passes = 0;
    int suspends = 0;
    int resumes = 0;
    std::vector<char> *order = nullptr;
    char name = '?';
    void OnWaitPass() override {
        passes++;
        if (order != nullptr) {
            order->push_back(name);
        }
    }
    void OnSuspend() override { suspends++; }
    void OnResume() override { resumes++; }
};

TEST_F(SessionTest, WaitSleepsOnceToJustBeforeTheDeadlineAndSpinsTheRest) {
    // Wake-ups on time, late by less than the spin and late past the frame's deadline.
    static const double latenesses[] = {0.0, zanSessionLocal::spinSeconds / 2, 0.004};
    static const int rates[] = {60, 30, 10};
    for (const double lateness : latenesses) {
        for (const int fps : rates) {
            zanSessionLocal::cvarClientFPS.Set(fps);
            harness_s h;
            h.Frame(0.0625);
            h.clock.wakesFromSleep = true;
            h.clock.lateness = lateness;
            h.clock.deadlines.clear();
            const double period = 1.0 / fps;
            const double frameStart = h.clock.now;
            countingHook_s store;
            h.session.AddHook(store);
            const double readStep = 1.0 / 65536.0;
            h.Frame(readStep);

            ASSERT_EQ(1u, h.clock.deadlines.size()) << fps << " fps, late by " << lateness;
            EXPECT_NEAR(frameStart + period - zanSessionLocal::spinSeconds, h.clock.deadlines[0],
                        2 * readStep)
                << "one sleep, to the start of the spin; " << fps << " fps";
            const double endOfSleep = h.clock.deadlines[0] + lateness;
            const double expected = std::max(period, endOfSleep - frameStart);
            EXPECT_GE(h.session.GetDeltaTime(), expected) << fps << " fps, late by " << lateness;
            EXPECT_LT(h.session.GetDeltaTime(), expected + 2 * readStep)
                << "and ends at the first reading past the period or the late wake-up";
            const int spun =
                static_cast<int>(std::ceil(std::max(0.0, frameStart + period - endOfSleep) / readStep));
            EXPECT_NEAR(spun + 2, store.passes, 2) << "the hooks run on every pass, the spin's included";
        }
    }
}

TEST_F(SessionTest, SleepLeadFollowsTheLatenessOfTheWakeUps) {
    struct Case {
        double lateness;
        double lead; // once settled
    };
    static const Case cases[] = {
        {0.0, zanSessionLocal::spinMarginSeconds},
        {0.00005, 0.00005 + zanSessionLocal::spinMarginSeconds},
        {0.004, zanSessionLocal::spinSeconds}, // a wake-up past the deadline: the spin covers what it can
    };
    const double readStep = 1.0 / 1048576.0;
    for (const Case &c : cases) {
        harness_s h;
        h.Frame(0.0625);
        h.clock.wakesFromSleep = true;
        h.clock.lateness = c.lateness;
        EXPECT_EQ(zanSessionLocal::spinSeconds, h.session.GetSleepLead()) << "it starts at the most";
        for (int frame = 0; frame < 60; frame++) {
            h.Frame(readStep);
        }
        // Each wake-up is measured one reading after it.
        EXPECT_NEAR(c.lead, h.session.GetSleepLead(), readStep + 1e-6) << c.lateness;
        h.clock.deadlines.clear();
        const double frameStart = h.clock.now;
        h.Frame(readStep);
        ASSERT_EQ(1u, h.clock.deadlines.size()) << c.lateness;
        EXPECT_NEAR(frameStart + 1.0 / 60.0 - h.session.GetSleepLead(), h.clock.deadlines[0], 3 * readStep);
        if (c.lead < zanSessionLocal::spinSeconds) {
            EXPECT_LT(h.session.GetDeltaTime(), 1.0 / 60.0 + 2 * readStep)
                << "a wake-up inside the lead still starts the frame on its period; late by " << c.lateness;
        }
    }
}

TEST_F(SessionTest, LongFrameIsClampedButCountsAllItsMilliseconds) {
    harness_s h;
    h.Frame(0.0625);
    EXPECT_EQ(1, h.Frame(2.5));
    EXPECT_EQ(1.0, h.session.GetDeltaTime());
    EXPECT_EQ(1, h.session.GetFPS());
    EXPECT_EQ(62 + 2500, h.session.GetElapsedMS());
    h.Frame(0.0625);
    EXPECT_EQ(16, h.Frame(0.0625)) << "one clamped second is 60 tics, cut to cl_maxlatetics";
    EXPECT_EQ(16, h.session.GetFPS());

    // Real milliseconds outgrow 32 bits after 24.8 days and must not turn negative.
    h.Frame(30.0 * 24.0 * 3600.0);
    EXPECT_EQ(62 + 2500 + 62 + 62 + int64_t{2592000000}, h.session.GetElapsedMS());
    EXPECT_GT(h.session.GetElapsedMS(), int64_t{INT_MAX});
}

TEST_F(SessionTest, FramesAfterAStateChangeRunOneTicWhateverTheLoadTook) {
    harness_s h;
    const int loadTic = 4;
    int loadFrame = -1;
    int frame = 0;
    h.game.onTick = [&](int tick) {
        if (tick == loadTic) {
            // The map change: the game forces one tic, then loads for five seconds.
            h.session.ForceOneTic();
            h.clock.now += 5.0;
            loadFrame = frame;
        } else if (tick == loadTic + 1) {
            // The tic that switches to the play loop forces one more.
            h.session.ForceOneTic();
        }
    };
    // Frames of 17 ms, just above the cap's period: one tic each.
    for (; loadFrame < 0; frame++) {
        ASSERT_LE(h.Frame(0.017), 1);
    }
    EXPECT_EQ(1, h.Frame(0.017)) << "the frame after the load runs the switch tic only";
    EXPECT_EQ(1.0, h.session.GetDeltaTime()) << "that frame did measure the load";
    EXPECT_EQ(loadTic + 1, h.game.ticks);
    EXPECT_EQ(1, h.Frame(0.017)) << "the frame after the switch runs one tic";
    for (int later = 0; later < 20; later++) {
        EXPECT_LE(h.Frame(0.017), 2) << "the load's five seconds never turn into catch-up tics";
    }
}

TEST_F(SessionTest, EachTicHandsTheQueuedInputEventsToTheGameBeforeItsTick) {
    harness_s h;
    h.Frame(0.0625);
    h.game.calls.clear();
    ASSERT_TRUE(zan::cInput->PostEvent({IE_KEYDOWN, 'w', 0, 0, 0, -1}));
    ASSERT_TRUE(zan::cInput->PostEvent({IE_KEYUP, 'w', 0, 0, 0, -1}));
    h.game.onTick = [](int tick) {
        if (tick == 1) {
            // Queued during a tic: the next tic takes it.
            zan::cInput->PostEvent({IE_KEYDOWN, 'q', 0, 0, 0, -1});
        }
    };
    EXPECT_EQ(1, h.Frame(0.0625));
    EXPECT_EQ(1, h.Frame(0.0625));
    EXPECT_EQ((calls_t{"Input 119", "Input 119", "Tick", "Draw", "Input 113", "Tick", "Draw"}), h.game.calls);

    harness_s noGame(false);
    noGame.Frame(0.0625);
    ASSERT_TRUE(zan::cInput->PostEvent({IE_KEYDOWN, 'w', 0, 0, 0, -1}));
    noGame.Frame(0.0625);
    EXPECT_FALSE(zan::cInput->HasEvents()) << "without a game the ring is drained all the same";
}

TEST_F(SessionTest, HooksRunOnEveryPassOfTheWaitInTheOrderAdded) {
    harness_s h;
    std::vector<char> order;
    countingHook_s store;
    countingHook_s video;
    store.order = video.order = &order;
    store.name = 's';
    video.name = 'v';
    h.session.AddHook(store);
    h.session.AddHook(video);
    h.session.AddHook(store); // once only
    h.Frame(0.0625);
    ASSERT_GE(store.passes, 1);
    EXPECT_EQ(store.passes, video.passes);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ('s', order[0]);
    EXPECT_EQ('v', order[1]);

    h.session.Suspend();
    h.session.Resume();
    EXPECT_EQ(1, store.suspends);
    EXPECT_EQ(1, video.resumes);

    h.session.RemoveHook(store);
    const int before = store.passes;
    h.Frame(0.0625);
    EXPECT_EQ(before, store.passes);
    EXPECT_GT(video.passes, before);
}

TEST_F(SessionTest, PerFrameZoneLivesThroughTheFrameAndIsFreedAfterDrawing) {
    harness_s h;
    h.Frame(0.0625);
    size_t usageWhileDrawing = 0;
    h.game.onTick = [](int) { zanAlloca(256); };
    h.game.onDraw = [&] { usageWhileDrawing = zanHeap::Usage(zan::hb_auto); };
    EXPECT_EQ(1, h.Frame(0.0625));
    EXPECT_EQ(256u, usageWhileDrawing);
    EXPECT_EQ(0u, zanHeap::Usage(zan::hb_auto));
}

// Input whose platform asks to quit once told to.
class quittingInput_c : public zanInput {
  public:
    bool QuitPending() override { return pending; }
    bool pending = false;
};

// A quit asked for during the tics (a signal while a script ran) is left to the next tic's poll:
// that frame is not drawn first.
TEST_F(SessionTest, AFrameWhoseTicsEndWithAQuitPendingIsNotDrawn) {
    quittingInput_c input;
    zanTest::ServiceSwap<zanInput> swap(zan::cInput, &input);
    harness_s h;
    h.Frame(0.0625);
    h.game.calls.clear();
    EXPECT_EQ(1, h.Frame(0.0625));
    EXPECT_EQ((calls_t{"Tick", "Draw"}), h.game.calls);
    h.game.calls.clear();
    h.game.onTick = [&input](int) { input.pending = true; };
    EXPECT_EQ(1, h.Frame(0.0625));
    EXPECT_EQ((calls_t{"Tick"}), h.game.calls);
}

// What a frame-end hook saw: how often it ran and what the per-frame zone held then.
struct frameEndHook_s : zanSessionHook {
    int calls = 0;
    size_t autoUsage = 1;
    void OnFrameEnd() override {
        calls++;
        autoUsage = zanHeap::Usage(zan::hb_auto);
    }
};

TEST_F(SessionTest, FrameEndHookRunsOnceAFrameAfterThePerFrameZoneIsFreed) {
    harness_s h;
    h.Frame(0.0625);
    frameEndHook_s frameEnd;
    h.session.AddHook(frameEnd);
    h.game.onTick = [](int) { zanAlloca(64); };
    const std::vector<double> frames = {0.0625, 0.1, 0.0625};
    for (double seconds : frames) {
        h.Frame(seconds);
    }
    EXPECT_EQ(3, frameEnd.calls) << "once a frame, whatever the tics it ran";
    EXPECT_EQ(0u, frameEnd.autoUsage);

    h.session.RemoveHook(frameEnd);
    h.Frame(0.0625);
    EXPECT_EQ(3, frameEnd.calls);
}

TEST_F(SessionTest, SuspendedSessionOnlySleepsAndResumesWithOneTic) {
    harness_s h;
    h.Frame(0.0625);
    h.Frame(0.0625);
    h.Frame(0.0625);
    const int drawn = h.session.GetFramesDrawn();

    h.session.Suspend();
    EXPECT_TRUE(h.session.IsSuspended());
    h.clock.onSleep = [&] {
        if (h.clock.sleeps == 40) {
            h.session.Resume();
        }
    };
    h.clock.reads = 0;
    // Forty passes of a quarter second each: far past the frame-rate cap, yet no frame while
    // suspended.
    h.Frame(0.25);
    EXPECT_FALSE(h.session.IsSuspended());
    EXPECT_EQ(40, h.clock.sleeps);
    EXPECT_EQ(40ul, h.clock.sleptMS) << "one millisecond per pass";
    EXPECT_EQ(41, h.clock.reads);
    EXPECT_EQ(drawn + 1, h.session.GetFramesDrawn());
    EXPECT_EQ(1.0, h.session.GetDeltaTime());

    EXPECT_EQ(1, h.Frame(0.0625)) << "Resume forces one tic";
    for (int frame = 0; frame < 5; frame++) {
        EXPECT_LE(h.Frame(0.0625), 4) << "the time spent suspended never turns into tics";
    }
}

TEST_F(SessionTest, ShutdownStopsTheGame) {
    harness_s h;
    h.session.Shutdown();
    EXPECT_EQ((calls_t{"Start", "Stop"}), h.game.calls);

    harness_s noGame(false);
    noGame.session.Shutdown();
}

} // namespace
