/*
 * Counts the samples that draws pass and times GPU work, through GL query objects. A query is
 * begun, ended and later read, and its flags record how far it has come, because GL has no result
 * for a query that was never ended. Both occlusion readers share ReadResult and differ in how long
 * they wait; a timer query can be polled with Busy before GetResult. Without support in the
 * context, queries make no GL object and reads return false or 0.
 */
#include "rhi/opengl/queryGL.h"

#include "rhi/opengl/contextGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/rhi.h"
#include "system/timer.h"
#include "system/window.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

static bool ContextHasOcclusionQueries() {
    return zanRHI::cCtx != nullptr && zanRHI::cCtx->HasOcclusionQueries();
}

// ---------------------------------------------------------------------------------------------
// Occlusion query
// ---------------------------------------------------------------------------------------------

zanRHIOcclusionQueryGL::zanRHIOcclusionQueryGL(list_t &list) : zanRHIOcclusionQuery(list) {
    if (ContextHasOcclusionQueries()) {
        glGenQueries(1, &name);
        created = true;
    }
}

zanRHIOcclusionQueryGL::~zanRHIOcclusionQueryGL() {
    // With no current context the name is left alone, since there is nothing to send the deletion
    // to.
    if (ContextHasOcclusionQueries() && created) {
        glDeleteQueries(1, &name);
        name = 0;
        created = false;
    }
}

bool zanRHIOcclusionQueryGL::Available() const {
    return ContextHasOcclusionQueries();
}

void zanRHIOcclusionQueryGL::BeginQuery() {
    if (!Available()) {
        return;
    }
    resultRead = false;
    // Until EndQuery sets this again, ReadResult returns false without asking GL, which rejects
    // reads of an active query.
    issued = false;
    // GL allows one active query per target, so the begin and end pairs of two occlusion queries
    // must not overlap.
    glBeginQuery(GL_SAMPLES_PASSED, name);
}

void zanRHIOcclusionQueryGL::EndQuery() {
    if (!Available()) {
        return;
    }
    resultRead = false;
    awaitingResult = true;
    issued = true;
    glEndQuery(GL_SAMPLES_PASSED);
}

// The GL name is kept for reuse; reads give false until another begin and end.
void zanRHIOcclusionQueryGL::ClearState() {
    resultRead = false;
    occluded = false;
    sampleCount = 0;
    issued = false;
}

static bool QueryResultAvailable(GLuint name) {
    GLuint available = 0;
    glGetQueryObjectuiv(name, GL_QUERY_RESULT_AVAILABLE, &available);
    return available != 0;
}

// GL blocks here until the GPU has finished the query, so a caller that must not stall checks
// QueryResultAvailable first.
static int64_t QueryResult(GLuint name) {
    GLuint64 samples = 0;
    glGetQueryObjectui64v(name, GL_QUERY_RESULT, &samples);
    return static_cast<int64_t>(samples);
}

bool zanRHIOcclusionQueryGL::GetOcclusionResult(int sampleThreshold, bool boundedWait) {
    return ReadResult(sampleThreshold, boundedWait ? BOUNDED_WAIT_MS : -1.0);
}

bool zanRHIOcclusionQueryGL::PollOcclusionResult(int sampleThreshold) {
    return ReadResult(sampleThreshold, 0.0);
}

// A negative waitMs blocks until the result is there, 0 looks once, and a positive value polls for
// about that many milliseconds. Once read, the count is kept, so later calls can apply another
// threshold without going back to GL.
bool zanRHIOcclusionQueryGL::ReadResult(int sampleThreshold, double waitMs) {
    if (!Available()) {
        return false;
    }
    if (!resultRead) {
        if (!issued) {
            // Nothing was asked of GL since the query was made or cleared: its name has no
            // result behind it, and reading one is an error that leaves the count undefined.
            return false;
        }
        if (waitMs < 0.0 || QueryResultAvailable(name)) {
            sampleCount = QueryResult(name);
            resultRead = true;
        } else if (waitMs == 0.0) {
            // The fallback count serves this call only: resultRead stays false, so the next call
            // asks GL again.
            sampleCount = LATE_SAMPLE_COUNT;
        } else {
            uint64_t previous = zan::cTimer->GetPerformanceCounter();
            double waited = 0.0;
            for (;;) {
                zan::cTimer->Sleep(0);
                const bool available = QueryResultAvailable(name);
                const uint64_t now = zan::cTimer->GetPerformanceCounter();
                waited += zan::cTimer->MeasurePerformance(now - previous);
                previous = now;
                // The limit is tested before availability, so a result that turns up in the pass
                // that overruns is left for the next call.
                if (waited > waitMs) {
                    sampleCount = LATE_SAMPLE_COUNT;
                    resultRead = false;
                    break;
                }
                if (available) {
                    sampleCount = QueryResult(name);
                    resultRead = true;
                    break;
                }
            }
        }
    }
    // The threshold is inclusive: with 10, a count of 10 is occluded and 11 is not. The fallback
    // count goes through the same test.
    occluded = sampleCount <= sampleThreshold;
    visibleFraction =
        sampleCount == 0 ? 0.0f : static_cast<float>(sampleCount) * zan::cWindow->GetInvPixelCount();
    awaitingResult = false;
    return occluded;
}

// ---------------------------------------------------------------------------------------------
// Timer query
// ---------------------------------------------------------------------------------------------

bool zanRHITimerQueryGL::Supported() {
    // The flag lives in the GL context only; any other context has no GL timer queries.
    return zanRHI::cCtx != nullptr && zanRHI::cCtx == &zanRHI::ContextGL() &&
           zanRHI::ContextGL().HasTimerQueries();
}

zanRHITimerQueryGL::zanRHITimerQueryGL(list_t &list) : zanRHITimerQuery(list) {
    (void)unused;
    if (Supported()) {
        glGenQueries(1, &name);
        // Until the first EndQuery, GetResult gives 0 and Busy gives false without asking GL.
        notYetEnded = true;
        created = true;
    }
}

zanRHITimerQueryGL::~zanRHITimerQueryGL() {
    if (created) {
        glDeleteQueries(1, &name);
        name = 0;
        created = false;
    }
}

void zanRHITimerQueryGL::BeginQuery() {
    if (Supported()) {
        glBeginQuery(GL_TIME_ELAPSED, name);
    }
}

void zanRHITimerQueryGL::EndQuery() {
    if (Supported()) {
        glEndQuery(GL_TIME_ELAPSED);
        notYetEnded = false;
    }
}

double zanRHITimerQueryGL::GetResult() {
    if (!Supported() || notYetEnded) {
        return 0.0;
    }
    GLuint64 nanoseconds = 0;
    // Waits for the GPU if the result is not ready; polling Busy first avoids the stall.
    glGetQueryObjectui64v(name, GL_QUERY_RESULT, &nanoseconds);
    // GL reports nanoseconds and callers get milliseconds: 2500000 becomes 2.5.
    return static_cast<double>(nanoseconds) / 1000000.0;
}

// False means only that nothing is pending, which also covers an unsupported or never ended query.
bool zanRHITimerQueryGL::Busy() {
    if (!Supported() || notYetEnded) {
        return false;
    }
    GLuint available = 0;
    glGetQueryObjectuiv(name, GL_QUERY_RESULT_AVAILABLE, &available);
    return available != 1;
}

// ---------------------------------------------------------------------------------------------
// Allocation
// ---------------------------------------------------------------------------------------------

zanRHIOcclusionQuery *zanRHIStateGL::AllocateOcclusionQuery() {
    // An object is returned even when the context has no occlusion queries; its Available then
    // tells the caller so.
    return new zanRHIOcclusionQueryGL(resources.occlusionQueryList);
}

zanRHITimerQuery *zanRHIStateGL::AllocateTimerQuery() {
    return new zanRHITimerQueryGL(resources.timerQueryList);
}
