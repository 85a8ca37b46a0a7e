// The job system's workers, lists and manager (system/parallelJobList.h). Only the job system,
// the platform's wiring and the job system's tests include this header.
//
// Sharing: a list's coordination lives in atomics (claimedJobs, the segment counters, the done
// guards, version, threadsRunning); its jobs and counters are written only while it is built,
// before any worker sees it. A worker's ring is written under ringMutex and
// read by the worker without it: the entry is stored before ringWrite advances (release) and
// read after ringWrite is seen (acquire). The handshake of zanWorkThread is two counters, the
// runs asked for and the runs answered, and its stopping flag. Timing slots are atomic and one
// cache line per worker, since each worker writes its own.
//
// Nobody polls. A list's owner sleeps in Wait on the list's finished count, raised by the
// worker that ends the last segment or leaves the list last while the owner sleeps; a worker
// that finds its list stalled at a sync point sleeps on its own wake signal, raised when any
// segment ends, a list enters its ring or it is stopped. Each side announces its sleep in an
// atomic flag before looking once more, and the other side raises only after its own change,
// so neither can miss the other (sequentially consistent atomics on both sides).
#pragma once

#include "framework/array.h"
#include "framework/stack.h"
#include "system/parallelJobList.h"
#include "system/thread.h"

#include <atomic>
#include <cstdint>

// A worker thread with a start, work and stop handshake; Run is the work.
class zanWorkThread {
  public:
    zanWorkThread() = default;
    virtual ~zanWorkThread();
    zanWorkThread(const zanWorkThread &) = delete;
    zanWorkThread &operator=(const zanWorkThread &) = delete;

    // False when already started or the thread cannot be made; otherwise waits until the new
    // worker reports idle.
    bool Start(const char *name);
    // One more Run, after the current one if it is running.
    void SignalWork();
    // Waits until the worker has run for every SignalWork before (or has stopped).
    void Wait();
    void Stop(bool wait);
    bool IsStarted() const { return started.load(); }

  protected:
    virtual int Run() { return 0; }
    // Stop calls it once stopping is set, for a Run that sleeps on a signal of its own.
    virtual void Interrupt() {}
    bool IsStopping() const { return stopping.load(); }

  private:
    static int ThreadProc(void *worker);

    // Before the new thread has taken its first look at the requests.
    static constexpr uint32_t NOT_UP = ~0u;

    void *thread = nullptr;
    // Each SignalWork and Stop asks for one more Run; the worker sleeps on requests while it has
    // answered them all, and Wait sleeps on answered. Waits on the atomics themselves: a raise
    // makes a system call only when the other side sleeps, and nobody takes a lock to raise.
    std::atomic<uint32_t> requests{0};
    std::atomic<uint32_t> answered{0};
    std::atomic<bool> started{false};
    std::atomic<bool> stopping{false};
};

class zanJobThread;

// A worker's progress through one list.
struct threadJobListState_t {
    zanParallelJobListThreads *jobList;
    int version;
    int signalIndex;
    int nextMarker; // the first of the list's markers the worker has not gone past
    int lastJobIndex;
};

// Timing of one run of a list.
class zanJobListStats {
  public:
    struct alignas(64) unit_s {
        std::atomic<uint64_t> jobTime{0};   // in jobs
        std::atomic<uint64_t> totalTime{0}; // in the run step
    };

    void Clear();
    void CopyFrom(const zanJobListStats &other);

    int numExecutedJobs = 0;
    int numSyncs = 0;
    uint64_t submitTime = 0;
    std::atomic<bool> started{false}; // a worker has taken the start time
    std::atomic<uint64_t> startTime{0};
    std::atomic<uint64_t> endTime{0};
    uint64_t waitTime = 0;
    unit_s units[zanParallelJobList::MAX_STAT_THREADS];
};

class zanParallelJobListThreads {
  public:
    // Bits of the run step's answer.
    enum runResult_e : int {
        RUN_OK = 0,
        RUN_PROGRESS = 1, // ran a job
        RUN_DONE = 2,     // nothing left for this worker
        RUN_STALLED = 4,  // must wait for other jobs
    };

    zanParallelJobListThreads(jobListType_t type, jobListPriority_t priority);
    ~zanParallelJobListThreads();
    zanParallelJobListThreads(const zanParallelJobListThreads &) = delete;
    zanParallelJobListThreads &operator=(const zanParallelJobListThreads &) = delete;

    job_t *AddJob(jobRun_t function, void *data);
    void InsertSyncPoint(jobSyncType_t type);
    void Submit(zanParallelJobListThreads *waitForList, int parallelism);
    void Wait();
    bool TryWait();
    bool IsSubmitted() const { return !done; }

    // The run step with its time added to the worker's run-step time. It runs jobs until none
    // is left for the worker or it must wait; with a chooser (one job at a time, jobs_prioritize)
    // it also returns after any job when the chooser must choose among lists again.
    int RunJobs(uint32_t threadIndex, threadJobListState_t &state, const zanJobThread *chooser);
    // The list waits for another one that has not finished.
    bool WaitForOtherJobList();
    // A worker left the list: the last one out wakes an owner asleep in Wait.
    void LeaveRun();

    jobListType_t GetType() const { return type; }
    jobListPriority_t GetPriority() const { return priority; }
    int GetVersion() const { return version.Get(); }
    const zanJobListStats &LastStats() const { return lastStats; }

    // Its own cache line, as claimedJobs: every worker writes them, and the list's other fields
    // are read for every job.
    alignas(64) zanAtomic threadsRunning;

    // The most jobs a worker claims at once (jobs with no marker between them).
    static constexpr int MAX_BATCH = 4;

    static void Nop(void *data);
    static int JOB_SIGNAL;
    static int JOB_SYNCHRONIZE;
    static int JOB_LIST_DONE;

  private:
    // A segment counter; copyable so that the stack can grow (only while the list is built).
    struct counter_s {
        zanAtomic value;
        counter_s &operator=(const counter_s &other) {
            value.Set(other.value.Get());
            return *this;
        }
    };

    // Adds the time spent inside the jobs to jobNanoseconds.
    int RunJobsInternal(threadJobListState_t &state, const zanJobThread *chooser, uint64_t &jobNanoseconds);
    bool CanPass(int index, int signalIndex) const;
    // Adds a signal, synchronize or end marker and notes where it is.
    void AddMarker(int *marker);
    void WakeOwner();
    void RaiseFinished();
    int FinalCounter() const { return signalCounts[signalCounts.Count() - 1].value.Get(); }
    void PushCounter(int value);

    alignas(64) bool done = true;
    bool signalPending = false;
    jobListType_t type;
    jobListPriority_t priority;
    int numSyncs = 0;
    int lastSignalJob = 0;
    // Read by workers that may still hold the list from its last run while it is submitted again.
    std::atomic<zanAtomic *> waitFor{nullptr};
    zanAtomic doneGuards[4];
    int doneGuardIndex = 0;
    zanAtomic version;
    zanStack<job_t> jobs{128};
    zanStack<counter_s> signalCounts{128};
    // Where the markers stand among the jobs, in order. The workers go past the jobs others
    // claimed by this list alone: the jobs' own lines are the ones the workers write as they
    // mark them executed.
    zanStack<int> markers{16};
    alignas(64) zanAtomic claimedJobs;
    alignas(64) zanJobListStats stats;
    zanJobListStats lastStats;
    enum ownerWait_e : int { OWNER_AWAKE, OWNER_WAITS_FOR_JOBS, OWNER_WAITS_FOR_WORKERS };
    // Counts the raises for an owner asleep in Wait, which sleeps on it.
    std::atomic<uint32_t> finished{0};
    std::atomic<int> ownerWaits{OWNER_AWAKE};
};

// A job worker: lists reach it through a ring of four.
class zanJobThread : public zanWorkThread {
  public:
    static constexpr uint32_t RING_SIZE = 4;
    static constexpr uint32_t MAX_STATES = 4;

    ~zanJobThread() override;
    // Names the thread "zthread_job_<index>" and starts it.
    bool Start(uint32_t index);
    // Hands one list in, waiting in 1 ms steps while four are pending.
    void AddJobList(zanParallelJobListThreads *list);
    // Wakes the worker when it sleeps on a stalled list.
    void WakeIfStalled();
    // A list is in the ring that the worker has not taken.
    bool HasListWaiting() const { return ringRead.load() != ringWrite.load(); }
    // Between two jobs of a list run one job at a time: the worker goes back to choose when it
    // holds another list, one waits in its ring or it is stopped. Otherwise the choice would
    // fall on the same list again, so it stays in it rather than leave and enter per job.
    bool MustChoose() const { return MustChooseAnotherList() || IsStopping(); }
    // The same but for the stop, inside a batch of claimed jobs.
    bool MustChooseAnotherList() const { return heldLists > 1 || HasListWaiting(); }

  protected:
    int Run() override;
    void Interrupt() override;

  private:
    struct ringEntry_s {
        zanParallelJobListThreads *jobList;
        int version;
    };
    ringEntry_s ring[RING_SIZE] = {};
    std::atomic<uint32_t> ringRead{0};
    std::atomic<uint32_t> ringWrite{0};
    void *ringMutex = nullptr;
    uint32_t threadIndex = 0;
    zanSignal wake; // automatic reset
    bool wakeMade = false;
    std::atomic<bool> stalledAsleep{false};
    int heldLists = 0; // the lists in Run's table, for MustChoose
};

class zanParallelJobManagerLocal : public zanParallelJobManager {
  public:
    // The one manager, which the platform's wiring puts behind zan::cJobManager.
    static zanParallelJobManagerLocal &Get();

    void Init() override;
    void Shutdown() override;
    zanParallelJobList *AllocateJobList(jobListType_t type, jobListPriority_t priority, uint32_t maxJobs,
                                        uint32_t maxSyncs) override;
    void FreeJobList(zanParallelJobList *list) override;
    int GetNumJobLists() const override { return static_cast<int>(jobLists.Length()); }
    int GetNumFreeJobLists() const override { return 4 - GetNumJobLists(); }
    zanParallelJobList *GetJobList(int index) override { return jobLists[static_cast<unsigned>(index)]; }
    int GetNumProcessingUnits() override { return static_cast<int>(numProcessingUnits); }
    void WaitForAllJobLists() override;

    // Init for a machine of that many hardware threads (at least 1, at most 32: the timing
    // slots number 32).
    void InitWithThreads(uint32_t hardwareThreads);
    void Submit(zanParallelJobListThreads *list, int parallelism);
    // The workers whose thread started; 0 when the thread service made none.
    uint32_t GetNumThreads() const { return numThreads; }
    // A segment of some list ended: every worker asleep on a stall looks again.
    void SegmentEnded();

    // Counts ended segments: a worker that read it before a stalled run sleeps only while it
    // has not moved since.
    uint32_t GetSegmentsEnded() const { return segmentsEnded.load(); }

  private:
    zanJobThread *threads = nullptr;
    std::atomic<uint32_t> segmentsEnded{0};
    uint32_t numProcessingUnits = 0;
    uint32_t numThreads = 0;
    uint32_t numLogicalCores = 0;
    zanArray<zanParallelJobList *> jobLists;
};

// The manager's Submit, for the lists.
void SubmitJobList(zanParallelJobListThreads *list, int parallelism);
