// GPU queries of the OpenGL back end. An occlusion query counts the samples that pass the
// depth test between its begin and end (GL_SAMPLES_PASSED) and keeps the count until the next
// begin, with the fraction of the window's pixels it covers; a timer query measures GPU time
// (GL_TIME_ELAPSED). The render state allocates them into its lists of each kind.
//
//     zanRefCountPtr<zanRHIOcclusionQuery> query = zanRHI::cState->AllocateOcclusionQuery();
//     query->BeginQuery(); ...draw the proxy... query->EndQuery();
//     bool hidden = query->GetOcclusionResult( 0, true );   // polls at most 0.05 ms
//     bool hidden = query->PollOcclusionResult( 0 );        // asks GL once
//
// A query that has not been ended since it was made or cleared has no result for GL to give:
// it answers "not occluded" and makes no GL call, so a cell read on the first frame of a level,
// before any query was issued, is drawn instead of being culled on a garbage count.
#pragma once

#include "rhi/rhiQuery.h"

#include <cstdint>

class zanRHIOcclusionQueryGL : public zanRHIOcclusionQuery {
  public:
    explicit zanRHIOcclusionQueryGL(list_t &list);
    ~zanRHIOcclusionQueryGL() override;

    void BeginQuery() override;
    void EndQuery() override;
    bool GetOcclusionResult(int sampleThreshold, bool boundedWait) override;
    bool PollOcclusionResult(int sampleThreshold) override;
    bool Available() const override;
    bool Busy() override { return false; }
    void ClearState() override;

    int64_t GetSampleCount() const { return sampleCount; }
    float GetVisibleFraction() const override { return visibleFraction; }
    bool IsOccluded() const override { return occluded; }

    // The longest a bounded wait polls for a late result, in milliseconds.
    static constexpr double BOUNDED_WAIT_MS = 0.05;
    // The sample count of a result that did not come in time: counts as visible.
    static constexpr int64_t LATE_SAMPLE_COUNT = 2147483647;

  private:
    // The answer after waiting at most waitMs for a result not in yet; below 0, as long as GL needs.
    bool ReadResult(int sampleThreshold, double waitMs);

    uint32_t name = 0;
    int64_t sampleCount = LATE_SAMPLE_COUNT;
    float visibleFraction = 0.0f;
    bool created = false;
    bool occluded = false;
    bool resultRead = false;
    bool awaitingResult = false;
    // Ended since creation or ClearState, and not begun again since: GL has a result to give.
    bool issued = false;
};

class zanRHITimerQueryGL : public zanRHITimerQuery {
  public:
    explicit zanRHITimerQueryGL(list_t &list);
    ~zanRHITimerQueryGL() override;

    void BeginQuery() override;
    void EndQuery() override;
    double GetResult() override;
    bool Busy() override;

  private:
    // The context's timer-query capability.
    static bool Supported();

    uint32_t name = 0;
    float unused = 1.0f;
    bool notYetEnded = false;
    bool created = false;
};
