// The job system on real worker threads: every job runs once whatever the parallelism, no job
// of a later segment starts before the earlier segment has ended, a high list takes a busy
// worker between the jobs of a low one when prioritized, lists run inline without processing
// units, and lists can be freed right after a run on every worker. Runs under ThreadSanitizer
// too.
#include "system/parallelJobListLocal.h"

#include "core/cvar.h"
#include "support/printCapture.h"
#include "support/serviceSwap.h"
#include "support/threadNames.h"
#include "support/waitFor.h"
#include "system/system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives the job manager behind zan::cJobManager through whole runs: start it with a chosen thread
// count, allocate a list, add jobs, submit, wait, then compare what the jobs recorded. Jobs report
// through atomics in data the test owns, so that data has to stay in place until Wait returns. The
// cast here reaches what the local class offers beyond the interface, such as starting with a
// made-up number of hardware threads. Two globals, submitter and releaseBlockedJob, are shared
// with job functions and are set by a test before it submits.
zanParallelJobManagerLocal &Manager() {
    return *static_cast<zanParallelJobManagerLocal *>(zan::cJobManager);
}

// The counter is atomic because a job that wrongly ran twice could do so on two workers at once.
// An atomic cannot be copied or moved, so vectors of these are made at their full size and never
// grown.
struct counted_s {
    std::atomic<int> runs{0};
};

// The test's own thread, for the jobs that note where they ran.
std::thread::id submitter;

void CountRun(void *data) {
    static_cast<counted_s *>(data)->runs.fetch_add(1);
}

// Tests call Start themselves, as they need different thread counts. Some also shut the manager
// down themselves, so TearDown may ask an already stopped manager for its lists and shut it down a
// second time.
class JobSystem : public ::testing::Test {
  protected:
    void Start(uint32_t hardwareThreads, const char *concurrentThreads = "-1") {
        // Set before the manager starts, because the worker count that start-up prints already
        // depends on it.
        zanParallelJobManager::cvarConcurrentThreads.Set(concurrentThreads);
        PrintCapture quiet;
        Manager().InitWithThreads(hardwareThreads);
        printed = quiet.Text();
    }
    void TearDown() override {
        // Several tests leave their lists to this loop, the random one its last two. Freeing takes
        // the list out of the count, so index 0 names the next one until none remain.
        while (zan::cJobManager->GetNumJobLists() > 0) {
            zan::cJobManager->FreeJobList(zan::cJobManager->GetJobList(0));
        }
        PrintCapture quiet;
        zan::cJobManager->Shutdown();
        // The settings are static and outlive the fixture; without this a test would inherit the
        // values of the one before it.
        zanParallelJobManager::cvarConcurrentThreads.Set("-1");
        zanParallelJobManager::cvarJobsPrioritize.Set("1");
    }
    std::string printed;
};

TEST_F(JobSystem, ProcessingUnitsFollowTheThreadCountAndTheSetting) {
    struct Case {
        uint32_t hardware;
        const char *setting;
        int units;
        uint32_t threads;
    };
    // With "-1" the rows expect half the threads, rounded down: 15 give 7 and 1 gives none. A
    // request for 9 units on 4 threads is held to 4, and 40 hardware threads end as 32 threads
    // with 16 units.
    static const Case cases[] = {
        {15, "-1", 7, 15}, {1, "-1", 0, 1}, {4, "0", 0, 4},
        {4, "9", 4, 4},    {4, "2", 2, 4},  {40, "-1", 16, 32},
    };
    for (const Case &c : cases) {
        Start(c.hardware, c.setting);
        EXPECT_EQ(c.units, zan::cJobManager->GetNumProcessingUnits()) << c.hardware << " " << c.setting;
        EXPECT_EQ(c.threads, Manager().GetNumThreads()) << c.hardware << " " << c.setting;
        // The core count comes from the system service, not from the number given to Start, so the
        // made-up thread count does not show in that line.
        const std::string expected =
            "Max Worker Threads: " + std::to_string(c.units) +
            "\nMax Logical CPU Cores: " + std::to_string(zan::cSystem->GetLogicalCPUCores()) +
            "\nParallel Job Manager Initialized\n";
        EXPECT_EQ(expected, printed);
        // Shutting down inside the loop gives the next row a stopped manager to start, and checks
        // that stopping prints just this one line.
        PrintCapture stopped;
        zan::cJobManager->Shutdown();
        EXPECT_EQ("Shutting down job manager system\n", stopped.Text());
    }
}

// Three threads are numbered 0 to 2, so a worker 3 would be one too many. The names have 13
// characters and fit the kernel's limit uncut.
TEST_F(JobSystem, WorkersAreNamedAndGoAtShutdown) {
    Start(3);
    for (const char *name : {"zthread_job_0", "zthread_job_1", "zthread_job_2"}) {
        EXPECT_TRUE(zanTest::ThreadNamed(name)) << name;
    }
    EXPECT_FALSE(zanTest::ThreadNamed("zthread_job_3"));
    PrintCapture quiet;
    zan::cJobManager->Shutdown();
    EXPECT_TRUE(zanTest::ThreadGone("zthread_job_0"));
}

// Runs 28 lists, from 2 settings, 7 parallelisms and 2 priorities. The parallelisms include 100,
// far above the six workers, and -7, below the special values the other tests use; neither may
// lose or repeat a job.
TEST_F(JobSystem, EveryJobRunsOnceWhateverTheParallelism) {
    Start(6);
    for (const char *prioritize : {"1", "0"}) {
        zanParallelJobManager::cvarJobsPrioritize.Set(prioritize);
        for (const int parallelism : {-2, -1, 0, 1, 4, 100, -7}) {
            for (const jobListPriority_t priority : {JOBLIST_PRIORITY_LOW, JOBLIST_PRIORITY_HIGH}) {
                std::vector<counted_s> counters(700);
                zanParallelJobList *list = zan::cJobManager->AllocateJobList(0, priority, 700, 0);
                for (counted_s &counter : counters) {
                    list->AddJob(CountRun, &counter);
                }
                list->Submit(nullptr, parallelism);
                list->Wait();
                // Bad counters are added up and checked once, so a broken run reports one line
                // instead of up to 700.
                int wrong = 0;
                for (size_t i = 0; i < counters.size(); i++) {
                    wrong += counters[i].runs.load() != 1 ? 1 : 0;
                }
                EXPECT_EQ(0, wrong) << "parallelism " << parallelism << ", prioritize " << prioritize;
                EXPECT_EQ(700u, list->GetNumExecutedJobs());
                EXPECT_FALSE(list->IsSubmitted());
                zan::cJobManager->FreeJobList(list);
            }
        }
    }
}

// A job of a segment: it notes whether the segment before had ended when it started.
struct segmentJob_s {
    // Null in the first segment, which has nothing to wait for and skips the check.
    std::atomic<int> *finishedBefore; // jobs of the previous segment that have finished, or null
    int previousSize;
    std::atomic<int> *finished; // this segment's
    std::atomic<int> *violations;
};

// The check comes first and the job's own count last, so a full count proves that every job of
// that segment had got to its end. A job of segment 1 that reads 149 of 150 in segment 0 is a
// violation. The yield gives other workers a chance to run in between, which makes a missing
// barrier easier to catch.
void SegmentJob(void *data) {
    segmentJob_s *job = static_cast<segmentJob_s *>(data);
    if (job->finishedBefore != nullptr && job->finishedBefore->load() != job->previousSize) {
        job->violations->fetch_add(1);
    }
    std::this_thread::yield();
    job->finished->fetch_add(1);
}

TEST_F(JobSystem, NoJobOfALaterSegmentStartsBeforeTheEarlierSegmentEnds) {
    Start(8);
    constexpr int SEGMENTS = 4;
    constexpr int SIZE = 150;
    for (int run = 0; run < 5; run++) {
        std::atomic<int> finished[SEGMENTS] = {};
        std::atomic<int> violations{0};
        std::vector<segmentJob_s> jobs;
        // The list is given the address of jobs.back(), so the vector must not move its elements
        // while it grows: room for all 600 is taken first.
        jobs.reserve(SEGMENTS * SIZE);
        zanParallelJobList *list = zan::cJobManager->AllocateJobList(0, JOBLIST_PRIORITY_MEDIUM, 600, 8);
        for (int s = 0; s < SEGMENTS; s++) {
            if (s > 0) {
                // The signal closes the segment before it and the synchronize holds back the jobs
                // added after it, so the pair belongs between two segments in this order.
                list->InsertSyncPoint(SYNC_SIGNAL);
                list->InsertSyncPoint(SYNC_SYNCHRONIZE);
            }
            for (int j = 0; j < SIZE; j++) {
                jobs.push_back({s > 0 ? &finished[s - 1] : nullptr, SIZE, &finished[s], &violations});
                list->AddJob(SegmentJob, &jobs.back());
            }
        }
        list->Submit(nullptr, -2);
        list->Wait();
        EXPECT_EQ(0, violations.load()) << "run " << run;
        for (int s = 0; s < SEGMENTS; s++) {
            EXPECT_EQ(SIZE, finished[s].load()) << "segment " << s;
        }
        EXPECT_EQ(600u, list->GetNumExecutedJobs());
        // Four segments have three boundaries. The six calls count as three, one for each signal
        // and synchronize pair.
        EXPECT_EQ(3u, list->GetNumSyncPoints());
        zan::cJobManager->FreeJobList(list);
    }
}

// A job of a list built at random: it counts its own runs and notes whether the segment before
// its own had ended when it started.
struct orderedJob_s {
    // These records are used again from run to run, so Build sets all the fields anew before it
    // adds the job.
    std::atomic<int> runs{0};
    const std::atomic<int> *finishedBefore = nullptr; // the previous segment's, or null
    int previousSize = 0;
    std::atomic<int> *finished = nullptr;
    std::atomic<int> *violations = nullptr;
};

void OrderedJob(void *data) {
    orderedJob_s *job = static_cast<orderedJob_s *>(data);
    if (job->finishedBefore != nullptr && job->finishedBefore->load() != job->previousSize) {
        job->violations->fetch_add(1);
    }
    // Counted before finished, so that a segment that reads as complete has all of its runs
    // counted too.
    job->runs.fetch_add(1);
    job->finished->fetch_add(1);
}

// One list of random segments, rebuilt for every run.
struct randomList_s {
    static constexpr int MAX_SEGMENTS = 4;
    zanParallelJobList *list = nullptr;
    // An int does not convert to a job record, so the braces mean a size: 128 elements, enough for
    // four full segments. The vector never grows, which keeps the addresses given to the list
    // valid.
    std::vector<orderedJob_s> jobs{MAX_SEGMENTS * 32};
    std::atomic<int> finished[MAX_SEGMENTS] = {};
    std::atomic<int> violations{0};
    int used = 0;

    // Fills a newly allocated list. The previous run must have been waited for, because the
    // counters its jobs write to are reset here.
    void Build(std::mt19937 &random) {
        const int segments = std::uniform_int_distribution<int>(1, MAX_SEGMENTS)(random);
        used = 0;
        violations = 0;
        int lastWithJobs = -1;
        int lastSize = 0;
        for (int s = 0; s < segments; s++) {
            finished[s] = 0;
            if (s > 0) {
                list->InsertSyncPoint(SYNC_SIGNAL);
                list->InsertSyncPoint(SYNC_SYNCHRONIZE);
            }
            // Empty segments too: the sync points around one still hold the next segment back
            // until the last segment with jobs has ended.
            const int size = std::uniform_int_distribution<int>(0, 32)(random);
            for (int j = 0; j < size; j++) {
                orderedJob_s &job = jobs[static_cast<size_t>(used++)];
                job.runs = 0;
                job.finishedBefore = lastWithJobs >= 0 ? &finished[lastWithJobs] : nullptr;
                job.previousSize = lastSize;
                job.finished = &finished[s];
                job.violations = &violations;
                list->AddJob(OrderedJob, &job);
            }
            // An empty segment leaves the last one with jobs as the one to check. With sizes 5, 0
            // and 7, the seven jobs of segment 2 expect finished[0] to be 5; segment 1 would only
            // ever show 0.
            if (size > 0) {
                lastWithJobs = s;
                lastSize = size;
            }
        }
    }

    // The jobs that did not run exactly once.
    int Wrong() const {
        int wrong = 0;
        // Stops at used, since records past it still hold the counts of an earlier, longer run.
        for (int i = 0; i < used; i++) {
            wrong += jobs[static_cast<size_t>(i)].runs.load() != 1 ? 1 : 0;
        }
        return wrong;
    }
};

// Two lists at a time through the rings, of random priorities, sizes, segments, parallelism and
// jobs_prioritize, the second sometimes waiting for the first.
TEST_F(JobSystem, TenThousandRandomListsRunEveryJobOnceInItsSegmentsOrder) {
    Start(8);
    // The fixed seed gives the same stream of random numbers in every run of the test; how the
    // workers interleave still varies.
    std::mt19937 random(20261219);
    static const jobListPriority_t priorities[] = {JOBLIST_PRIORITY_LOW, JOBLIST_PRIORITY_MEDIUM,
                                                   JOBLIST_PRIORITY_HIGH};
    static const int parallelisms[] = {-2, -1, 1, 3, 8};
    randomList_s lists[2];
    // The loop below frees before it allocates, so its first pass needs two lists to free.
    for (randomList_s &l : lists) {
        l.list = zan::cJobManager->AllocateJobList(0, JOBLIST_PRIORITY_MEDIUM, 128, 8);
    }
    int failedLists = 0;
    for (int run = 0; run < 5000; run++) {
        zanParallelJobManager::cvarJobsPrioritize.Set(random() % 2 == 0 ? "1" : "0");
        for (randomList_s &l : lists) {
            zan::cJobManager->FreeJobList(l.list);
            // The priority is given at allocation, so a new one needs a new list. The sizes hold
            // the largest build: 4 times 32 jobs, and 6 sync calls out of 8.
            l.list = zan::cJobManager->AllocateJobList(0, priorities[random() % 3], 128, 8);
            l.Build(random);
        }
        lists[0].list->Submit(nullptr, parallelisms[random() % 5]);
        // The first list is submitted before the second may name it as the one to wait for. The
        // job checks cover the order inside each list, not the order between the two.
        lists[1].list->Submit(random() % 2 == 0 ? lists[0].list : nullptr, parallelisms[random() % 5]);
        for (randomList_s &l : lists) {
            l.list->Wait();
            const bool wrong = l.Wrong() != 0 || l.violations.load() != 0 ||
                               l.list->GetNumExecutedJobs() != static_cast<unsigned>(l.used);
            // The counter moves only for a bad list: the first five are described and the rest are
            // just counted for the final check.
            if (wrong && failedLists++ < 5) {
                ADD_FAILURE() << "run " << run << ": " << l.Wrong() << " jobs not run once, "
                              << l.violations.load() << " started before their segment's turn";
            }
        }
    }
    EXPECT_EQ(0, failedLists);
}

TEST_F(JobSystem, CountsExecutedJobsAndIgnoresSyncPointsOutOfPlace) {
    struct Case {
        const char *points; // s: signal, y: synchronize, j: a job
        unsigned executed;
        unsigned syncs;
    };
    // A pair counts as one sync point. A signal before any job, or a synchronize with no open
    // signal, is dropped, so "jsyyj" has one. A signal that is never synchronized on is no sync
    // point but does count as executed: "jjsjj" runs four jobs and reports five.
    static const Case cases[] = {
        {"jjj", 3, 0},    {"sjjj", 3, 0},  {"yjjj", 3, 0}, // nothing to signal, nothing to wait for
        {"jjsyjj", 4, 1}, {"jjsjj", 5, 0}, {"jjyjj", 4, 0}, {"jsysyj", 2, 2}, {"jsyyj", 2, 1},
    };
    Start(4);
    for (const Case &c : cases) {
        counted_s counter;
        zanParallelJobList *list = zan::cJobManager->AllocateJobList(0, JOBLIST_PRIORITY_LOW, 8, 8);
        int jobs = 0;
        for (const char *p = c.points; *p != '\0'; p++) {
            if (*p == 'j') {
                list->AddJob(CountRun, &counter);
                jobs++;
            } else {
                list->InsertSyncPoint(*p == 's' ? SYNC_SIGNAL : SYNC_SYNCHRONIZE);
            }
        }
        list->Submit(nullptr, -1);
        list->Wait();
        EXPECT_EQ(jobs, counter.runs.load()) << c.points;
        EXPECT_EQ(c.executed, list->GetNumExecutedJobs()) << c.points;
        EXPECT_EQ(c.syncs, list->GetNumSyncPoints()) << c.points;
        zan::cJobManager->FreeJobList(list);
    }
}

void NoteThread(void *data) {
    *static_cast<std::thread::id *>(data) = std::this_thread::get_id();
}

TEST_F(JobSystem, ListsRunOnTheSubmittingThreadWithoutProcessingUnits) {
    // Both rows end with no processing units, the first by the setting with four threads present,
    // the second because half of one thread rounds down to none.
    for (const auto &[hardware, setting] : {std::pair{4u, "0"}, std::pair{1u, "-1"}}) {
        Start(hardware, setting);
        // A default id stands for no thread, so a job that never ran fails the comparison. No
        // atomic is needed, as the job is expected to run inside Submit on this same thread.
        std::thread::id ranOn;
        zanParallelJobList *list = zan::cJobManager->AllocateJobList(0, JOBLIST_PRIORITY_LOW, 1, 0);
        const job_t *job = list->AddJob(NoteThread, &ranOn);
        EXPECT_EQ(0, job->executed);
        list->Submit(nullptr, -1);
        // Already done when Submit returns.
        EXPECT_EQ(std::this_thread::get_id(), ranOn) << hardware << " " << setting;
        EXPECT_EQ(1, job->executed);
        EXPECT_TRUE(list->TryWait());
        EXPECT_EQ(1u, list->GetNumExecutedJobs());
        zan::cJobManager->FreeJobList(list);
        PrintCapture quiet;
        zan::cJobManager->Shutdown();
    }
}

// The thread service in place, except that it refuses the first requests for a thread.
class RefusingThreadService : public zanThread {
  public:
    RefusingThreadService(zanThread &service, int refusals) : real(service), refused(refusals) {}
    void *CreateThread(const char *name, void *data, threadEntry_t entry) override {
        asked++;
        // With one refusal the first request gets null and the second to fourth reach the real
        // service. asked counts the refused ones too.
        if (asked <= refused) {
            return nullptr;
        }
        return real.CreateThread(name, data, entry);
    }
    const char *GetThreadName(void *thread) override { return real.GetThreadName(thread); }
    int SetThreadPriority(void *thread, threadPriority_t priority) override {
        return real.SetThreadPriority(thread, priority);
    }
    void WaitThread(void *thread, int *status) override { real.WaitThread(thread, status); }
    void *AllocMutex() override { return real.AllocMutex(); }
    int LockMutex(void *mutex, bool tryOnly) override { return real.LockMutex(mutex, tryOnly); }
    void UnlockMutex(void *mutex) override { real.UnlockMutex(mutex); }
    void DestroyMutex(void *mutex) override { real.DestroyMutex(mutex); }
    void *AllocCondition() override { return real.AllocCondition(); }
    void ConditionDestroy(void *cond) override { real.ConditionDestroy(cond); }
    void ConditionSignal(void *cond) override { real.ConditionSignal(cond); }
    void ConditionBroadcast(void *cond) override { real.ConditionBroadcast(cond); }
    int ConditionWait(void *cond, void *mutex, unsigned timeoutMs, bool forever) override {
        return real.ConditionWait(cond, mutex, timeoutMs, forever);
    }

    int asked = 0;

  private:
    zanThread &real;
    const int refused;
};

struct onThread_s {
    std::atomic<int> runs{0};
    std::atomic<bool> onSubmitter{false};
};

void NoteRun(void *data) {
    onThread_s *job = static_cast<onThread_s *>(data);
    // Reads the global that the test sets before it submits anything. The flag is stored before
    // the run is counted.
    if (std::this_thread::get_id() == submitter) {
        job->onSubmitter = true;
    }
    job->runs.fetch_add(1);
}

// Only the workers whose thread started count, numbered from 0; with none, every list runs on
// the thread that submits it, whatever parallelism it asks for.
TEST_F(JobSystem, OnlyWorkersWhoseThreadStartedTakeLists) {
    struct Case {
        int refused;
        int threadsMade;
        int units; // of jobs_concurrentThreads 2
    };
    // Four refusals leave no worker; one leaves three, the first of them worker 0.
    static const Case cases[] = {{4, 0, 0}, {1, 3, 2}};
    submitter = std::this_thread::get_id();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refused);
        // Built from the service in place before the swap, so forwarded calls reach the real one
        // and not this object itself. The manager is shut down at the end of the loop body, while
        // this service is still there for its workers.
        RefusingThreadService service(*zan::cThread, c.refused);
        zanTest::ServiceSwap<zanThread> swap(zan::cThread, &service);
        Start(4, "2");
        EXPECT_EQ(4, service.asked) << "a start is tried for every worker";
        EXPECT_EQ(static_cast<uint32_t>(c.threadsMade), Manager().GetNumThreads());
        EXPECT_EQ(c.units, zan::cJobManager->GetNumProcessingUnits());
        EXPECT_TRUE(printed.starts_with("Max Worker Threads: " + std::to_string(c.units) + "\n")) << printed;
        // After one refusal the three started workers are still named 0 to 2: the refused start
        // uses up no number.
        for (int i = 0; i < 4; i++) {
            const std::string name = "zthread_job_" + std::to_string(i);
            EXPECT_EQ(i < c.threadsMade, zanTest::ThreadNamed(name.c_str())) << name;
        }
        for (const int parallelism : {-2, -1, 0, 1, 4}) {
            std::vector<onThread_s> jobs(40);
            zanParallelJobList *list = zan::cJobManager->AllocateJobList(0, JOBLIST_PRIORITY_MEDIUM, 40, 2);
            for (size_t i = 0; i < jobs.size(); i++) {
                // Splits the 40 jobs into two segments, so a run on the submitting thread has to
                // get past a sync point as well.
                if (i == 20) {
                    list->InsertSyncPoint(SYNC_SIGNAL);
                    list->InsertSyncPoint(SYNC_SYNCHRONIZE);
                }
                list->AddJob(NoteRun, &jobs[i]);
            }
            list->Submit(nullptr, parallelism);
            // Bounded, so that a list handed to a worker that never started fails here instead
            // of waiting for ever.
            const bool finished = zanTest::WaitFor([list] { return list->TryWait(); }, 10.0);
            EXPECT_TRUE(finished) << "parallelism " << parallelism;
            if (!finished) {
                // Runs what is left here, so that freeing the list does not wait for ever either.
                Manager().Submit(list->Threads(), 0);
                list->Wait();
            }
            int wrong = 0;
            int onSubmitter = 0;
            for (const onThread_s &job : jobs) {
                wrong += job.runs.load() != 1 ? 1 : 0;
                onSubmitter += job.onSubmitter.load() ? 1 : 0;
            }
            EXPECT_EQ(0, wrong) << "parallelism " << parallelism;
            // The submitting thread must run everything when there is no worker, and also at
            // parallelism 0 with three workers idle. The other combinations leave open where the
            // jobs ran.
            if (c.threadsMade == 0 || parallelism == 0) {
                EXPECT_EQ(40, onSubmitter) << "parallelism " << parallelism;
            }
            zan::cJobManager->FreeJobList(list);
        }
        PrintCapture quiet;
        zan::cJobManager->Shutdown();
    }
}

// A list without jobs still counts as submitted until it is waited for, and reports no executed
// jobs and no waiting time. The three free lists are what is left beside this one.
TEST_F(JobSystem, AnEmptyListIsFinishedAtOnce) {
    Start(4);
    zanParallelJobList *list = zan::cJobManager->AllocateJobList(7, JOBLIST_PRIORITY_LOW, 0, 0);
    list->Submit(nullptr, -2);
    EXPECT_TRUE(list->IsSubmitted());
    list->Wait();
    EXPECT_FALSE(list->IsSubmitted());
    EXPECT_EQ(0u, list->GetNumExecutedJobs());
    EXPECT_EQ(0u, list->GetWaitTimeMicroSec());
    EXPECT_EQ(7, list->GetType());
    EXPECT_EQ(3, zan::cJobManager->GetNumFreeJobLists());
}

// Holds BlockedJob for as long as it is false. A test clears it before submitting such a job and
// sets it before waiting for the list, or Wait would never return.
std::atomic<bool> releaseBlockedJob{false};
void BlockedJob(void *) {
    while (!releaseBlockedJob.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST_F(JobSystem, TryWaitAnswersFalseWhileJobsRun) {
    Start(4);
    releaseBlockedJob = false;
    zanParallelJobList *list = zan::cJobManager->AllocateJobList(0, JOBLIST_PRIORITY_LOW, 1, 0);
    list->AddJob(BlockedJob, nullptr);
    list->Submit(nullptr, -1);
    // Needs no timing: whether or not a worker has picked the job up yet, it cannot end before the
    // flag is set.
    EXPECT_FALSE(list->TryWait());
    EXPECT_TRUE(list->IsSubmitted());
    releaseBlockedJob = true;
    list->Wait();
    EXPECT_FALSE(list->IsSubmitted());
    // Equal times are allowed, since short steps can fall within the same microsecond.
    EXPECT_GE(list->GetFinishTimeMicroSec(), list->GetStartTimeMicroSec());
    EXPECT_GE(list->GetStartTimeMicroSec(), list->GetSubmitTimeMicroSec());
}

// The sleep lasts at least 2 ms, which gives the test below a firm lower bound: 12 jobs make at
// least 24,000 microseconds for the run.
void SleepJob(void *) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Jobs run in batches, timed as a whole: the units' job time still holds all of each job's time,
// and only what lies outside the jobs counts as wasted.
TEST_F(JobSystem, TheUnitTimesHoldTheJobsTimeAndLeaveTheRestAsWasted) {
    Start(4);
    zanParallelJobList *list = zan::cJobManager->AllocateJobList(0, JOBLIST_PRIORITY_MEDIUM, 12, 0);
    // The second run fills the same list again after Wait. Its figures have to start afresh: 12
    // executed jobs, not 24.
    for (int run = 0; run < 2; run++) {
        for (int i = 0; i < 12; i++) {
            list->AddJob(SleepJob, nullptr);
        }
        list->Submit(nullptr, -1);
        list->Wait();
        uint64_t units = 0;
        for (int unit = 0; unit < zanParallelJobList::MAX_STAT_THREADS; unit++) {
            units += list->GetUnitProcessingTimeMicroSec(unit);
        }
        EXPECT_EQ(units, list->GetTotalProcessingTimeMicroSec()) << "run " << run;
        EXPECT_GE(list->GetTotalProcessingTimeMicroSec(), 12u * 2000u) << "run " << run;
        // Wasted time is the run step's less the jobs': a job's time counted outside its run
        // step would wrap it round to a huge figure.
        EXPECT_LT(list->GetTotalWastedTimeMicroSec(), list->GetTotalProcessingTimeMicroSec())
            << "run " << run;
        EXPECT_EQ(12u, list->GetNumExecutedJobs());
    }
}

struct ordered_s {
    std::atomic<int> *sequence = nullptr;
    // Stays -1 if the job never runs, which matches no expected place.
    int position = -1;
};

void NoteOrder(void *data) {
    ordered_s *job = static_cast<ordered_s *>(data);
    // fetch_add returns the value before the addition, so the first job to run gets 0. Both lists
    // draw from one sequence, which makes their places comparable.
    job->position = job->sequence->fetch_add(1);
}

// One worker, busy in a low list when a high one arrives: one job at a time hands it the high
// list after the current job; otherwise it ends the low list first.
TEST_F(JobSystem, AHighListArrivingTakesTheWorkerBetweenJobsOnlyWhenPrioritized) {
    struct Case {
        const char *prioritize;
        bool highFirst;
    };
    static const Case cases[] = {{"1", true}, {"0", false}};
    Start(4);
    for (const Case &c : cases) {
        zanParallelJobManager::cvarJobsPrioritize.Set(c.prioritize);
        std::atomic<int> sequence{0};
        std::vector<ordered_s> low(8);
        std::vector<ordered_s> high(8);
        // Nine jobs: the blocking one, which takes no place in the sequence, and eight that note
        // theirs.
        zanParallelJobList *lowList = zan::cJobManager->AllocateJobList(0, JOBLIST_PRIORITY_LOW, 9, 0);
        zanParallelJobList *highList = zan::cJobManager->AllocateJobList(0, JOBLIST_PRIORITY_HIGH, 8, 0);
        releaseBlockedJob = false;
        lowList->AddJob(BlockedJob, nullptr);
        for (ordered_s &job : low) {
            job.sequence = &sequence;
            lowList->AddJob(NoteOrder, &job);
        }
        for (ordered_s &job : high) {
            job.sequence = &sequence;
            highList->AddJob(NoteOrder, &job);
        }
        lowList->Submit(nullptr, 1);
        highList->Submit(nullptr, 1);
        // Released only after both lists are submitted, so the high list has arrived before the
        // low list can go on to its noting jobs.
        releaseBlockedJob = true;
        highList->Wait();
        lowList->Wait();
        // The 16 noting jobs share places 0 to 15. When prioritized, the high list takes 0 to 7
        // and the low one 8 to 15; otherwise it is the other way round.
        const int highStart = c.highFirst ? 0 : 8;
        const int lowStart = c.highFirst ? 8 : 0;
        for (int i = 0; i < 8; i++) {
            EXPECT_EQ(highStart + i, high[static_cast<size_t>(i)].position) << c.prioritize;
            EXPECT_EQ(lowStart + i, low[static_cast<size_t>(i)].position) << c.prioritize;
        }
        zan::cJobManager->FreeJobList(highList);
        zan::cJobManager->FreeJobList(lowList);
    }
}

TEST_F(JobSystem, AListRunOnEveryWorkerCanBeFreedAtOnceAndListsAreReused) {
    Start(8, "2");
    // Forty rounds are far more than the lists the manager can give out at once, so freed ones
    // have to become available again.
    for (int run = 0; run < 40; run++) {
        std::vector<counted_s> counters(64);
        zanParallelJobList *list = zan::cJobManager->AllocateJobList(0, JOBLIST_PRIORITY_MEDIUM, 64, 0);
        // The list is filled and run twice before the check, which is why a correct counter stands
        // at 2.
        for (int again = 0; again < 2; again++) {
            for (counted_s &counter : counters) {
                list->AddJob(CountRun, &counter);
            }
            list->Submit(nullptr, -2);
            list->Wait();
        }
        int wrong = 0;
        for (counted_s &counter : counters) {
            wrong += counter.runs.load() != 2 ? 1 : 0;
        }
        EXPECT_EQ(0, wrong) << "run " << run;
        // Workers beyond the two processing units may still hold the list.
        zan::cJobManager->FreeJobList(list);
    }
    EXPECT_EQ(0, zan::cJobManager->GetNumJobLists());
}

} // namespace
