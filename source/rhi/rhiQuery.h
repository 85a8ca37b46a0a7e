// GPU queries. An occlusion query counts the samples that pass the depth test between its
// begin and end and answers whether the drawn proxy was hidden; a timer query measures the GPU
// time between its begin and end. Both are made by the render state and held through counted
// references.
//
//     query->BeginQuery();  ...draw the cell's bounding box...  query->EndQuery();
//     // a frame later:
//     if ( query->PollOcclusionResult( 0 ) ) { ...skip the cell... }
//
// A result that is late counts as visible when the caller asks for a bounded wait or a poll, so
// a frame never stalls on the GPU. Without the capability every operation is inert and answers
// "visible" (occlusion) or 0 ms (timer).
#pragma once

#include "rhi/rhiResource.h"

class zanRHIOcclusionQuery : public zanRefResource {
  public:
    explicit zanRHIOcclusionQuery(list_t &list) : zanRefResource(list) {}

    virtual void BeginQuery() = 0;
    virtual void EndQuery() = 0;
    // True (occluded) when no more than sampleThreshold samples passed. boundedWait: give up
    // after a short poll and answer false (visible); otherwise wait for the GPU.
    virtual bool GetOcclusionResult(int sampleThreshold, bool boundedWait) = 0;
    // GetOcclusionResult with a bounded wait that does not wait: a result the GPU has is read, one
    // it has not yet counts as late at once (visible, asked for again on the next call).
    virtual bool PollOcclusionResult(int sampleThreshold) = 0;
    virtual bool Available() const = 0;
    virtual bool Busy() = 0;
    // Forgets the last result, as for a cell that has left the view.
    virtual void ClearState() = 0;
    // The last result's passed samples as a fraction of the window's pixels; 0 without one.
    virtual float GetVisibleFraction() const { return 0.0f; }
    // The last result read said occluded; false after ClearState or without a result.
    virtual bool IsOccluded() const { return false; }

    // Set by the scene renderer when it decides not to re-issue the query this frame; the
    // query itself never reads it.
    bool m_reissueSkipped = false;

    // 3072 numbers in [0, 1) in steps of 1/32768, entries 0, 1024 and 2048 being 0, with which
    // the scene renderer spreads re-issued queries over frames; NextRandom takes them in turn.
    static constexpr int RANDOM_TABLE_SIZE = 3072;
    static float m_rndTable[RANDOM_TABLE_SIZE];
    static int m_rndCursor;
    static float NextRandom() {
        int index = m_rndCursor;
        if (index >= RANDOM_TABLE_SIZE || index < 0) {
            index = 0;
        }
        m_rndCursor = index + 1;
        return m_rndTable[index];
    }
};

class zanRHITimerQuery : public zanRefResource {
  public:
    explicit zanRHITimerQuery(list_t &list) : zanRefResource(list) {}

    virtual void BeginQuery() = 0;
    virtual void EndQuery() = 0;
    // GPU milliseconds between begin and end (waits for the GPU); 0 before the first end.
    virtual double GetResult() = 0;
    // True while the result is not ready yet.
    virtual bool Busy() = 0;
};
