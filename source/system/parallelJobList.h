// The job system: lists of small jobs (a function and its argument) run on worker threads, with
// signal and synchronization points inside a list, priorities between lists and per-worker
// timing. The manager starts one idle worker per hardware thread ("zthread_job_0", ...) at
// start-up; a list is built, submitted to some of them and waited for by its owner:
//
//     zanParallelJobList *list = zan::cJobManager->AllocateJobList( 0, JOBLIST_PRIORITY_MEDIUM, 64, 4 );
//     for ( int i = 0; i < 64; i++ ) { list->AddJob( SkinMesh, &meshes[i] ); }
//     list->InsertSyncPoint( SYNC_SIGNAL );       // the jobs above ...
//     list->InsertSyncPoint( SYNC_SYNCHRONIZE );  // ... all end before any job below starts
//     list->AddJob( MergeMeshes, &merged );
//     list->Submit( nullptr, -1 );                // -1: the configured processing units
//     list->Wait();
//     zan::cJobManager->FreeJobList( list );
//
// With no processing units (jobs_concurrentThreads 0, or a machine with one hardware thread) a
// list runs at once on the submitting thread. Jobs run on workers, so they must not print, use
// heap zones, console variables or anything else of the main thread. Lists are built, submitted
// and waited for by one owner thread; the manager is used from the main thread.
#pragma once

#include <cstdint>

class zanCvar;
class zanParallelJobListThreads;

enum jobSyncType_t : int {
    SYNC_NONE = 0,
    SYNC_SIGNAL = 1,      // the jobs added since the last signal point form one segment
    SYNC_SYNCHRONIZE = 2, // jobs after this start only once the segment before has ended
};

enum jobListPriority_t : int {
    JOBLIST_PRIORITY_NONE = 0,
    JOBLIST_PRIORITY_LOW = 1,
    JOBLIST_PRIORITY_MEDIUM = 2,
    JOBLIST_PRIORITY_HIGH = 3, // never run one job at a time (jobs_prioritize)
};

// Stored with a list and answered by GetType; the job system gives it no meaning.
using jobListType_t = int;
using jobRun_t = void (*)(void *data);

// One job of a list; executed is set to 1 once its function has run.
struct job_t {
    jobRun_t function;
    void *data;
    int executed;
};

class zanParallelJobList {
  public:
    static constexpr int MAX_STAT_THREADS = 32;

    zanParallelJobList(jobListType_t type, jobListPriority_t priority, uint32_t maxJobs, uint32_t maxSyncs);
    ~zanParallelJobList();
    zanParallelJobList(const zanParallelJobList &) = delete;
    zanParallelJobList &operator=(const zanParallelJobList &) = delete;

    // The new job's record; it stays valid until a later AddJob grows the list (every 128 jobs).
    job_t *AddJob(jobRun_t function, void *data);
    void InsertSyncPoint(jobSyncType_t type);
    // parallelism: -2 every worker, -1 the processing units, n (0 or more) at most n workers;
    // other negative values count as 0. waitFor: a list whose current run this one waits for.
    void Submit(zanParallelJobList *waitFor = nullptr, int parallelism = -1);
    void Wait();
    // False while the submitted jobs are not all done; otherwise waits as Wait and answers true.
    bool TryWait();
    bool IsSubmitted() const;

    // Statistics of the run last waited for; all times are microseconds of the timer's clock.
    unsigned GetNumExecutedJobs() const;
    unsigned GetNumSyncPoints() const;
    uint64_t GetSubmitTimeMicroSec() const;
    uint64_t GetStartTimeMicroSec() const;
    uint64_t GetFinishTimeMicroSec() const;
    uint64_t GetWaitTimeMicroSec() const;
    uint64_t GetTotalProcessingTimeMicroSec() const;
    uint64_t GetTotalWastedTimeMicroSec() const;
    // 0 for a unit outside 0 to 31.
    uint64_t GetUnitProcessingTimeMicroSec(int unit) const;
    uint64_t GetUnitWastedTimeMicroSec(int unit) const;
    jobListType_t GetType() const;

    zanParallelJobListThreads *Threads() const { return jobListThreads; }

  private:
    zanParallelJobListThreads *jobListThreads;
};

class zanParallelJobManager {
  public:
    // Starts the workers idle and prints the worker and core counts.
    virtual void Init() = 0;
    // Stops and joins every worker.
    virtual void Shutdown() = 0;
    virtual zanParallelJobList *AllocateJobList(jobListType_t type, jobListPriority_t priority,
                                                uint32_t maxJobs, uint32_t maxSyncs) = 0;
    // Waits until no worker can still hold the list, waits for it and deletes it. Null does
    // nothing.
    virtual void FreeJobList(zanParallelJobList *list) = 0;
    virtual int GetNumJobLists() const = 0;
    // 4 minus the lists allocated; nothing enforces the 4, so it can go below 0.
    virtual int GetNumFreeJobLists() const = 0;
    virtual zanParallelJobList *GetJobList(int index) = 0;
    virtual int GetNumProcessingUnits() = 0;
    virtual void WaitForAllJobLists() = 0;
    virtual ~zanParallelJobManager() = default;

    static zanCvar cvarJobsPrioritize;
    static zanCvar cvarConcurrentThreads;
};

namespace zan {
extern zanParallelJobManager *cJobManager;
}
