#include "system/parallelJobListLocal.h"

#include "core/cvar.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "system/system.h"
#include "system/timer.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

zanParallelJobManagerLocal jobManagerLocal;

// jobs_prioritize as the last submission read it: console variables belong to the main thread,
// and the workers only look at this copy.
std::atomic<bool> prioritizeJobs{true};

// How often Wait yields the processor for the workers still inside a finished list before it
// sleeps.
constexpr int ownerSpins = 64;

// Microseconds: the list statistics are read in them, and small jobs take less than a millisecond.
uint64_t Now() {
    return static_cast<uint64_t>(zan::cTimer->GetSeconds() * 1e6);
}

// The run step's own clock, for durations only.
uint64_t NowNanoseconds() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

} // namespace

zanParallelJobManager *zan::cJobManager = nullptr;

zanParallelJobManagerLocal &zanParallelJobManagerLocal::Get() {
    return jobManagerLocal;
}

zanCvar zanParallelJobManager::cvarJobsPrioritize("jobs_prioritize", CVF_BOOL | CVF_CONFIG, "1",
                                                  "Prioritizes job lists");
zanCvar zanParallelJobManager::cvarConcurrentThreads(
    "jobs_concurrentThreads", CVF_INT | CVF_CONFIG, "-1",
    "Specifies number of concurrent threads to process jobs. if none specified then all jobs are executed "
    "immediately. (Requires restart)");

//
// zanWorkThread
//

zanWorkThread::~zanWorkThread() {
    if (started) {
        Stop(true);
    }
    if (thread != nullptr) {
        zan::cThread->WaitThread(thread, nullptr);
        thread = nullptr;
    }
}

bool zanWorkThread::Start(const char *name) {
    if (started) {
        return false;
    }
    if (thread != nullptr) {
        zan::cThread->WaitThread(thread, nullptr);
        thread = nullptr;
    }
    stopping = false;
    requests = 0;
    answered = NOT_UP;
    // Set before the thread exists: it clears the flag as its last step.
    started = true;
    thread = zan::cThread->CreateThread(name, this, ThreadProc);
    if (thread == nullptr) {
        started = false;
        answered = 0;
        return false;
    }
    for (uint32_t seen = answered.load(); seen == NOT_UP; seen = answered.load()) {
        answered.wait(seen);
    }
    return true;
}

int zanWorkThread::ThreadProc(void *data) {
    zanWorkThread *worker = static_cast<zanWorkThread *>(data);
    int result = 0;
    uint32_t done = 0;
    worker->answered = done;
    worker->answered.notify_all();
    for (;;) {
        const uint32_t asked = worker->requests.load();
        if (asked == done) {
            worker->requests.wait(asked);
            continue;
        }
        if (worker->stopping) {
            break;
        }
        // Every request made before asked was read is answered by this Run: the lists they
        // handed in were in the ring by then.
        result = worker->Run();
        done = asked;
        worker->answered = done;
        worker->answered.notify_all();
    }
    // Answered and cleared before the wake-ups: whoever waited may then find the worker stopped
    // at once.
    worker->answered = worker->requests.load();
    worker->answered.notify_all();
    worker->started = false;
    worker->started.notify_all();
    return result;
}

void zanWorkThread::SignalWork() {
    requests.fetch_add(1);
    requests.notify_one();
}

void zanWorkThread::Wait() {
    for (uint32_t seen = answered.load(); seen != requests.load() && started; seen = answered.load()) {
        answered.wait(seen);
    }
}

void zanWorkThread::Stop(bool wait) {
    if (!started) {
        return;
    }
    stopping = true;
    SignalWork();
    Interrupt();
    if (wait) {
        while (started.load()) {
            started.wait(true);
        }
    }
}

//
// Statistics
//

void zanJobListStats::Clear() {
    numExecutedJobs = 0;
    numSyncs = 0;
    submitTime = 0;
    started = false;
    startTime = 0;
    endTime = 0;
    waitTime = 0;
    for (unit_s &unit : units) {
        unit.jobTime = 0;
        unit.totalTime = 0;
    }
}

void zanJobListStats::CopyFrom(const zanJobListStats &other) {
    numExecutedJobs = other.numExecutedJobs;
    numSyncs = other.numSyncs;
    submitTime = other.submitTime;
    started = other.started.load();
    startTime = other.startTime.load();
    endTime = other.endTime.load();
    waitTime = other.waitTime;
    for (int i = 0; i < zanParallelJobList::MAX_STAT_THREADS; i++) {
        units[i].jobTime = other.units[i].jobTime.load(std::memory_order_relaxed);
        units[i].totalTime = other.units[i].totalTime.load(std::memory_order_relaxed);
    }
}

//
// zanParallelJobListThreads
//

int zanParallelJobListThreads::JOB_SIGNAL;
int zanParallelJobListThreads::JOB_SYNCHRONIZE;
int zanParallelJobListThreads::JOB_LIST_DONE;

void zanParallelJobListThreads::Nop(void *) {
}

zanParallelJobListThreads::zanParallelJobListThreads(jobListType_t listType, jobListPriority_t listPriority)
    : type(listType), priority(listPriority) {
}

zanParallelJobListThreads::~zanParallelJobListThreads() = default;

job_t *zanParallelJobListThreads::AddJob(jobRun_t function, void *data) {
    job_t *job = jobs.Get();
    job->function = function;
    job->data = data;
    job->executed = 0;
    return job;
}

void zanParallelJobListThreads::AddMarker(int *marker) {
    markers.Set(static_cast<int>(jobs.Count()));
    AddJob(Nop, marker);
}

void zanParallelJobListThreads::PushCounter(int value) {
    signalCounts.Get()->value.Set(value);
}

void zanParallelJobListThreads::InsertSyncPoint(jobSyncType_t syncType) {
    const int count = static_cast<int>(jobs.Count());
    if (syncType == SYNC_SIGNAL) {
        if (count == 0) {
            return;
        }
        PushCounter(count - lastSignalJob);
        lastSignalJob = count;
        AddMarker(&JOB_SIGNAL);
        signalPending = true;
    } else if (syncType == SYNC_SYNCHRONIZE) {
        if (!signalPending) {
            return;
        }
        AddMarker(&JOB_SYNCHRONIZE);
        signalPending = false;
        numSyncs++;
    }
}

void zanParallelJobListThreads::Submit(zanParallelJobListThreads *waitForList, int parallelism) {
    done = false;
    claimedJobs.Set(0);
    stats.Clear();
    stats.numExecutedJobs = static_cast<int>(jobs.Count()) - numSyncs * 2;
    stats.numSyncs = numSyncs;
    stats.submitTime = Now();
    if (jobs.Count() == 0) {
        return;
    }
    waitFor = waitForList != nullptr ? &waitForList->doneGuards[waitForList->doneGuardIndex] : nullptr;
    doneGuardIndex = (doneGuardIndex + 1) & 3;
    doneGuards[doneGuardIndex].Set(1);
    PushCounter(static_cast<int>(jobs.Count()) - lastSignalJob);
    AddMarker(&JOB_LIST_DONE);
    SubmitJobList(this, parallelism);
}

void zanParallelJobListThreads::Wait() {
    if (jobs.Count() == 0) {
        lastStats.CopyFrom(stats);
        done = true;
        return;
    }
    if (done || signalCounts.Count() == 0) {
        return;
    }
    const uint64_t waitStart = Now();
    bool slept = false;
    // The raises are read before the counters: a raise after that read ends the sleep.
    ownerWaits = OWNER_WAITS_FOR_JOBS;
    for (uint32_t seen = finished.load(); FinalCounter() > 0; seen = finished.load()) {
        finished.wait(seen);
        slept = true;
    }
    // A worker still holding this run sees the new version and leaves the list.
    version.Increment();
    // A worker inside the list now only has to see the new version, which takes it a few
    // instructions: a short spin spares the round trip of a sleep for that.
    for (int spin = 0; spin < ownerSpins && threadsRunning.Get() > 0; spin++) {
        std::this_thread::yield();
    }
    ownerWaits = OWNER_WAITS_FOR_WORKERS;
    for (uint32_t seen = finished.load(); threadsRunning.Get() > 0; seen = finished.load()) {
        finished.wait(seen);
        slept = true;
    }
    ownerWaits = OWNER_AWAKE;
    jobs.Reset();
    signalCounts.Reset();
    markers.Reset();
    numSyncs = 0;
    lastSignalJob = 0;
    signalPending = false;
    stats.waitTime = slept ? Now() - waitStart : 0;
    lastStats.CopyFrom(stats);
    done = true;
}

bool zanParallelJobListThreads::TryWait() {
    if (jobs.Count() > 0 && signalCounts.Count() > 0 && FinalCounter() > 0) {
        return false;
    }
    Wait();
    return true;
}

void zanParallelJobListThreads::WakeOwner() {
    if (ownerWaits.load() != OWNER_AWAKE) {
        RaiseFinished();
    }
}

void zanParallelJobListThreads::LeaveRun() {
    // While the jobs run, the workers come and go between jobs; only the owner's last step
    // waits for them.
    if (threadsRunning.Decrement() == 0 && ownerWaits.load() == OWNER_WAITS_FOR_WORKERS) {
        RaiseFinished();
    }
}

void zanParallelJobListThreads::RaiseFinished() {
    finished.fetch_add(1);
    finished.notify_one();
}

bool zanParallelJobListThreads::WaitForOtherJobList() {
    const zanAtomic *guard = waitFor.load();
    return guard != nullptr && guard->Get() > 0;
}

// The run step and its jobs are timed in nanoseconds on one clock and added to the worker's
// slots once a run, in microseconds: a job of a few nanoseconds must not pay for clock
// conversions and a locked add of its own, and the jobs' time never exceeds the run's.
int zanParallelJobListThreads::RunJobs(uint32_t threadIndex, threadJobListState_t &state,
                                       const zanJobThread *chooser) {
    const uint64_t start = NowNanoseconds();
    uint64_t jobNanoseconds = 0;
    const int result = RunJobsInternal(state, chooser, jobNanoseconds);
    zanJobListStats::unit_s &unit = stats.units[threadIndex];
    unit.jobTime.fetch_add(jobNanoseconds / 1000, std::memory_order_relaxed);
    unit.totalTime.fetch_add((NowNanoseconds() - start) / 1000, std::memory_order_relaxed);
    return result;
}

// Whether a worker whose segment is signalIndex may go past the marker (or job) at index.
bool zanParallelJobListThreads::CanPass(int index, int signalIndex) const {
    const void *marker = jobs[static_cast<unsigned>(index)].data;
    if (marker == &JOB_SYNCHRONIZE) {
        return signalCounts[static_cast<unsigned>(signalIndex - 1)].value.Get() <= 0;
    }
    if (marker == &JOB_LIST_DONE) {
        return FinalCounter() <= 0;
    }
    return true;
}

int zanParallelJobListThreads::RunJobsInternal(threadJobListState_t &state, const zanJobThread *chooser,
                                               uint64_t &jobNanoseconds) {
    if (state.version != version.Get()) {
        return RUN_DONE;
    }
    // A flag of its own: a start at millisecond 0 of the clock must not read as "not started".
    // Looked at first, so that the workers do not all write the flag's line for every job.
    if (!stats.started.load() && !stats.started.exchange(true)) {
        stats.startTime = Now();
    }

    const int numJobs = static_cast<int>(jobs.Count());
    const int lastCounter = static_cast<int>(signalCounts.Count()) - 1;
    const int numMarkers = static_cast<int>(markers.Count());
    int result = RUN_OK;
    do {
        // Claim the next jobs in one compare-exchange. What decides a claim (the markers, and
        // segment counters that only ever fall) cannot change back once read, so a claim that
        // succeeds stands, and one that would pass an unfinished segment is never made.
        int claim = claimedJobs.Get();
        int claimEnd = claim + 1;
        bool atMarker = false;
        for (;;) {
            // Catch up with the jobs other workers have claimed: of those only the markers count.
            for (; state.nextMarker < numMarkers; state.nextMarker++) {
                const int index = markers[static_cast<unsigned>(state.nextMarker)];
                if (index >= claim) {
                    break;
                }
                if (!CanPass(index, state.signalIndex)) {
                    return result | RUN_STALLED;
                }
                if (jobs[static_cast<unsigned>(index)].data == &JOB_SIGNAL) {
                    state.signalIndex++;
                }
            }
            // Every job is claimed and the last ones run elsewhere: nothing is left here, so
            // the worker leaves rather than wait at the end marker.
            if (claim >= numJobs || (claim == numJobs - 1 && FinalCounter() > 0)) {
                return result | RUN_DONE;
            }
            // The end marker is the last job, so a marker always follows the claim.
            const int marker = markers[static_cast<unsigned>(state.nextMarker)];
            atMarker = marker == claim;
            if (atMarker && !CanPass(claim, state.signalIndex)) {
                return result | RUN_STALLED;
            }
            // Every claim writes the line that all the workers share, and for small jobs those
            // writes, not the jobs, took most of a list's time: a worker takes a few jobs at once
            // while no marker comes between them. A marker is always claimed alone, so a batch
            // lies inside one segment.
            claimEnd = atMarker ? claim + 1 : (marker < claim + MAX_BATCH ? marker : claim + MAX_BATCH);
            if (claimedJobs.CompareExchange(claim, claimEnd)) {
                break;
            }
        }
        if (atMarker) {
            if (jobs[static_cast<unsigned>(claim)].data == &JOB_SIGNAL) {
                state.signalIndex++;
            }
            state.nextMarker++;
        }

        // The batch runs back to back and is timed as a whole. One job at a time leaves between
        // two of its jobs for another list as it would between two claims: it hands the rest
        // back while nobody has claimed past them (then nobody has seen them either, and they
        // hold no marker), and otherwise runs them first.
        int next = claim;
        bool mayHandBack = chooser != nullptr;
        const uint64_t batchStart = NowNanoseconds();
        while (next < claimEnd) {
            job_t &job = jobs[static_cast<unsigned>(next)];
            job.function(job.data);
            job.executed = 1;
            next++;
            if (mayHandBack && next < claimEnd && chooser->MustChooseAnotherList()) {
                int expected = claimEnd;
                if (claimedJobs.CompareExchange(expected, next)) {
                    break;
                }
                mayHandBack = false;
            }
        }
        jobNanoseconds += NowNanoseconds() - batchStart;
        state.lastJobIndex = next - 1;

        if (signalCounts[static_cast<unsigned>(state.signalIndex)].value.Subtract(next - claim) == 0) {
            const bool last = state.signalIndex == lastCounter;
            if (last) {
                stats.endTime = Now();
                // The list is done for those that wait for it: its guard falls here only, once,
                // whether or not a worker goes on to claim the end marker.
                doneGuards[doneGuardIndex].Decrement();
            }
            // The workers stalled at this segment's end, or at the list's, go on.
            jobManagerLocal.SegmentEnded();
            if (last) {
                WakeOwner();
                return result | RUN_DONE | RUN_PROGRESS;
            }
        }
        result |= RUN_PROGRESS;
    } while (chooser == nullptr || !chooser->MustChoose());
    return result;
}

//
// zanParallelJobList
//

// The job and sync counts are only hints: the lists grow as jobs are added.
zanParallelJobList::zanParallelJobList(jobListType_t type, jobListPriority_t priority, uint32_t /*maxJobs*/,
                                       uint32_t /*maxSyncs*/)
    : jobListThreads(new zanParallelJobListThreads(type, priority)) {
}

zanParallelJobList::~zanParallelJobList() {
    delete jobListThreads;
}

job_t *zanParallelJobList::AddJob(jobRun_t function, void *data) {
    return jobListThreads->AddJob(function, data);
}

void zanParallelJobList::InsertSyncPoint(jobSyncType_t type) {
    jobListThreads->InsertSyncPoint(type);
}

void zanParallelJobList::Submit(zanParallelJobList *waitFor, int parallelism) {
    jobListThreads->Submit(waitFor != nullptr ? waitFor->jobListThreads : nullptr, parallelism);
}

void zanParallelJobList::Wait() {
    jobListThreads->Wait();
}

bool zanParallelJobList::TryWait() {
    return jobListThreads->TryWait();
}

bool zanParallelJobList::IsSubmitted() const {
    return jobListThreads->IsSubmitted();
}

unsigned zanParallelJobList::GetNumExecutedJobs() const {
    return static_cast<unsigned>(jobListThreads->LastStats().numExecutedJobs);
}

unsigned zanParallelJobList::GetNumSyncPoints() const {
    return static_cast<unsigned>(jobListThreads->LastStats().numSyncs);
}

uint64_t zanParallelJobList::GetSubmitTimeMicroSec() const {
    return jobListThreads->LastStats().submitTime;
}

uint64_t zanParallelJobList::GetStartTimeMicroSec() const {
    return jobListThreads->LastStats().startTime.load();
}

uint64_t zanParallelJobList::GetFinishTimeMicroSec() const {
    return jobListThreads->LastStats().endTime.load();
}

uint64_t zanParallelJobList::GetWaitTimeMicroSec() const {
    return jobListThreads->LastStats().waitTime;
}

uint64_t zanParallelJobList::GetTotalProcessingTimeMicroSec() const {
    uint64_t total = 0;
    for (int i = 0; i < MAX_STAT_THREADS; i++) {
        total += GetUnitProcessingTimeMicroSec(i);
    }
    return total;
}

uint64_t zanParallelJobList::GetTotalWastedTimeMicroSec() const {
    uint64_t total = 0;
    for (int i = 0; i < MAX_STAT_THREADS; i++) {
        total += GetUnitWastedTimeMicroSec(i);
    }
    return total;
}

uint64_t zanParallelJobList::GetUnitProcessingTimeMicroSec(int unit) const {
    if (unit < 0 || unit >= MAX_STAT_THREADS) {
        return 0;
    }
    return jobListThreads->LastStats().units[unit].jobTime.load(std::memory_order_relaxed);
}

uint64_t zanParallelJobList::GetUnitWastedTimeMicroSec(int unit) const {
    if (unit < 0 || unit >= MAX_STAT_THREADS) {
        return 0;
    }
    const zanJobListStats::unit_s &slot = jobListThreads->LastStats().units[unit];
    return slot.totalTime.load(std::memory_order_relaxed) - slot.jobTime.load(std::memory_order_relaxed);
}

jobListType_t zanParallelJobList::GetType() const {
    return jobListThreads->GetType();
}

//
// zanJobThread
//

zanJobThread::~zanJobThread() {
    // The worker must have ended before its ring mutex and its signal go.
    if (IsStarted()) {
        Stop(true);
    }
    if (ringMutex != nullptr) {
        zan::cThread->DestroyMutex(ringMutex);
        ringMutex = nullptr;
    }
    if (wakeMade) {
        wake.Destroy();
    }
}

bool zanJobThread::Start(uint32_t index) {
    threadIndex = index;
    if (ringMutex == nullptr) {
        ringMutex = zan::cThread->AllocMutex();
    }
    if (!wakeMade) {
        wake.Init(false);
        wakeMade = true;
    }
    // At most 32 workers, so the name keeps to the 15 characters a thread name may have.
    char name[32];
    snprintf(name, sizeof(name), "zthread_job_%u", index);
    return zanWorkThread::Start(name);
}

void zanJobThread::AddJobList(zanParallelJobListThreads *list) {
    zan::cThread->LockMutex(ringMutex, false);
    while (ringWrite.load(std::memory_order_acquire) - ringRead.load(std::memory_order_acquire) >=
           RING_SIZE) {
        zan::cTimer->Sleep(1);
    }
    const uint32_t slot = ringWrite.load(std::memory_order_relaxed);
    ring[slot % RING_SIZE] = {list, list->GetVersion()};
    ringWrite.store(slot + 1);
    zan::cThread->UnlockMutex(ringMutex);
    WakeIfStalled();
}

void zanJobThread::WakeIfStalled() {
    if (stalledAsleep.load()) {
        wake.Raise();
    }
}

void zanJobThread::Interrupt() {
    wake.Raise();
}

int zanJobThread::Run() {
    if (IsStopping()) {
        return 0;
    }
    threadJobListState_t states[MAX_STATES];
    int numStates = 0;
    int lastStalled = -1;
    while (!IsStopping()) {
        const uint32_t read = ringRead.load(std::memory_order_relaxed);
        if (numStates < static_cast<int>(MAX_STATES) && read != ringWrite.load(std::memory_order_acquire)) {
            const ringEntry_s &entry = ring[read % RING_SIZE];
            states[numStates++] = {entry.jobList, entry.version, 0, 0, 0};
            ringRead.store(read + 1, std::memory_order_release);
        }
        if (numStates == 0) {
            break;
        }

        int current = 0;
        if (lastStalled < 0) {
            int best = 0;
            for (int i = 0; i < numStates; i++) {
                zanParallelJobListThreads *list = states[i].jobList;
                if (!list->WaitForOtherJobList() && list->GetPriority() > best) {
                    best = list->GetPriority();
                    current = i;
                }
            }
        } else {
            current = lastStalled;
            int best = states[lastStalled].jobList->GetPriority();
            for (int i = 0; i < numStates; i++) {
                zanParallelJobListThreads *list = states[i].jobList;
                if (i != lastStalled && list->GetPriority() >= best && !list->WaitForOtherJobList()) {
                    best = list->GetPriority();
                    current = i;
                }
            }
        }

        zanParallelJobListThreads *list = states[current].jobList;
        const bool singleJob = list->GetPriority() == JOBLIST_PRIORITY_HIGH
                                   ? false
                                   : prioritizeJobs.load(std::memory_order_relaxed);
        const uint32_t segmentsBefore = jobManagerLocal.GetSegmentsEnded();
        int result = zanParallelJobListThreads::RUN_DONE;
        // A list whose run has ended is left without entering it: the owner waits for every
        // worker inside, and a worker that wakes late must not make it wait.
        if (states[current].version == list->GetVersion()) {
            list->threadsRunning.Increment();
            heldLists = numStates;
            result = list->RunJobs(threadIndex, states[current], singleJob ? this : nullptr);
            list->LeaveRun();
        }

        if ((result & zanParallelJobListThreads::RUN_DONE) != 0) {
            for (int i = current; i < numStates - 1; i++) {
                states[i] = states[i + 1];
            }
            numStates--;
            lastStalled = -1;
        } else if ((result & zanParallelJobListThreads::RUN_STALLED) != 0) {
            // Stalled again where nothing moved: sleep until a segment ends somewhere, a list
            // arrives or the worker is stopped, unless one of those came after the run began.
            if (current == lastStalled && (result & zanParallelJobListThreads::RUN_PROGRESS) == 0) {
                stalledAsleep = true;
                const bool listWaits = numStates < static_cast<int>(MAX_STATES) &&
                                       ringRead.load(std::memory_order_relaxed) != ringWrite.load();
                if (jobManagerLocal.GetSegmentsEnded() == segmentsBefore && !listWaits && !IsStopping()) {
                    wake.Wait(-1);
                }
                stalledAsleep = false;
            }
            lastStalled = current;
        } else {
            lastStalled = -1;
        }
    }
    return 0;
}

//
// zanParallelJobManagerLocal
//

void SubmitJobList(zanParallelJobListThreads *list, int parallelism) {
    jobManagerLocal.Submit(list, parallelism);
}

void zanParallelJobManagerLocal::SegmentEnded() {
    segmentsEnded.fetch_add(1);
    for (uint32_t i = 0; i < numThreads && threads != nullptr; i++) {
        threads[i].WakeIfStalled();
    }
}

void zanParallelJobManagerLocal::Init() {
    InitWithThreads(std::thread::hardware_concurrency());
}

void zanParallelJobManagerLocal::InitWithThreads(uint32_t hardwareThreads) {
    uint32_t wanted = hardwareThreads < 1 ? 1 : hardwareThreads;
    if (wanted > static_cast<uint32_t>(zanParallelJobList::MAX_STAT_THREADS)) {
        wanted = zanParallelJobList::MAX_STAT_THREADS;
    }
    threads = new zanJobThread[wanted];
    // Only workers whose thread runs count: a list handed to one that never started would never
    // finish. A failed start leaves its slot for the next try, so the workers stay numbered 0 on.
    // With none at all, every list runs on the thread that submits it.
    numThreads = 0;
    for (uint32_t i = 0; i < wanted; i++) {
        if (threads[numThreads].Start(numThreads)) {
            numThreads++;
        }
    }
    const int configured = cvarConcurrentThreads.GetInt();
    numProcessingUnits = configured >= 0 ? static_cast<uint32_t>(configured) : numThreads / 2;
    if (numProcessingUnits > numThreads) {
        numProcessingUnits = numThreads;
    }
    numLogicalCores = static_cast<uint32_t>(zan::cSystem->GetLogicalCPUCores());
    zan::cLog->Printf("Max Worker Threads: %i\n", static_cast<int>(numProcessingUnits));
    zan::cLog->Printf("Max Logical CPU Cores: %i\n", static_cast<int>(numLogicalCores));
    zan::cLog->Printf("Parallel Job Manager Initialized\n");
}

void zanParallelJobManagerLocal::Shutdown() {
    zan::cLog->Printf("Shutting down job manager system\n");
    if (threads == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < numThreads; i++) {
        threads[i].Stop(true);
    }
    delete[] threads;
    threads = nullptr;
    numThreads = 0;
    numProcessingUnits = 0;
}

void zanParallelJobManagerLocal::Submit(zanParallelJobListThreads *list, int parallelism) {
    prioritizeJobs.store(cvarJobsPrioritize.GetBool(), std::memory_order_relaxed);
    uint32_t workers = 0;
    if (parallelism == -2) {
        workers = numThreads;
    } else if (parallelism == -1) {
        workers = numProcessingUnits;
    } else if (parallelism > 0) {
        workers =
            static_cast<uint32_t>(parallelism) < numThreads ? static_cast<uint32_t>(parallelism) : numThreads;
    }
    if (workers == 0 || threads == nullptr) {
        threadJobListState_t state = {nullptr, list->GetVersion(), 0, 0, -1};
        list->RunJobs(0, state, nullptr);
        return;
    }
    // The submitter wakes every worker itself: a wake passed on from worker to worker adds a
    // thread's wake-up time to the list's for every step, which on a loaded machine is most of a
    // short list's time. The lists go into the rings last worker first, so that the first to
    // wake finds the others' already in place. Each is marked busy before its raise, so that
    // FreeJobList waits for it before it has even woken.
    for (uint32_t i = workers; i-- > 0;) {
        threads[i].AddJobList(list);
        threads[i].SignalWork();
    }
}

zanParallelJobList *zanParallelJobManagerLocal::AllocateJobList(jobListType_t type,
                                                                jobListPriority_t priority, uint32_t maxJobs,
                                                                uint32_t maxSyncs) {
    zanParallelJobList *list = new zanParallelJobList(type, priority, maxJobs, maxSyncs);
    jobLists.Push(list);
    return list;
}

void zanParallelJobManagerLocal::FreeJobList(zanParallelJobList *list) {
    if (list == nullptr) {
        return;
    }
    // Every worker, not only the processing units: a list submitted to all of them may still
    // sit in the ring or the state table of any, and would be read after the delete.
    for (uint32_t i = 0; i < numThreads && threads != nullptr; i++) {
        if (threads[i].IsStarted()) {
            threads[i].Wait();
        }
    }
    list->Wait();
    for (unsigned i = 0; i < jobLists.Length(); i++) {
        if (jobLists[i] == list) {
            jobLists.RemoveAt(i, 1);
            break;
        }
    }
    delete list;
}

void zanParallelJobManagerLocal::WaitForAllJobLists() {
    for (unsigned i = 0; i < jobLists.Length(); i++) {
        jobLists[i]->Wait();
    }
}
