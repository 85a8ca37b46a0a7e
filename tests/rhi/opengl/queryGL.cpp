// GPU queries on a real context (Xvfb, Mesa's llvmpipe): occlusion of a hidden and a visible
// quad, reads before any query was issued, bounded waits and polls, timer results, the random
// table, and the inert queries of a context without the capability.
#include "rhi/opengl/queryGL.h"

#include "rhi/opengl/stateGL.h"
#include "rhi/rhi.h"
#include "support/glTestWindow.h"
#include "support/serviceSwap.h"

#include <cmath>

namespace {

using pixel_t = zanGLTestWindow::pixel_t;

const pixel_t RED = {255, 0, 0, 255};
const pixel_t GREEN = {0, 255, 0, 255};

class QueryGL : public zanGLTestWindow {
  protected:
    static zanRHIOcclusionQueryGL *GL(const zanRefCountPtr<zanRHIOcclusionQuery> &query) {
        return static_cast<zanRHIOcclusionQueryGL *>(query.Get());
    }
    // A near quad over the middle of the window, depth written.
    void DrawOccluder() {
        State().SetDepth(true);
        State().SetDepthFunc(RCF_LEQUAL);
        DrawQuad(-0.5f, -0.5f, 0.5f, 0.5f, -0.5f, GREEN);
    }
    // A proxy drawn inside a query, colour and depth writes off as the scene renderer draws them.
    static void DrawProxy(zanRHIOcclusionQuery &query, float x0, float y0, float x1, float y1, float z) {
        State().SetColorMask(0);
        State().SetDepthMask(0);
        query.BeginQuery();
        DrawQuad(x0, y0, x1, y1, z, RED);
        query.EndQuery();
        State().SetColorMask(1);
        State().SetDepthMask(1);
    }
};

// A context without occlusion or timer queries.
class ContextWithoutQueries : public zanRHIContext {
  public:
    void Init() override {}
    void Shutdown() override {}
};

} // namespace

TEST_F(QueryGL, AQuadBehindANearerOneIsOccludedAndAVisibleOneIsNot) {
    ASSERT_TRUE(zanRHI::cCtx->HasOcclusionQueries());
    UseColorProgram();
    State().ClearBuffer(3);
    DrawOccluder();
    zanRefCountPtr<zanRHIOcclusionQuery> hidden = State().AllocateOcclusionQuery();
    zanRefCountPtr<zanRHIOcclusionQuery> visible = State().AllocateOcclusionQuery();
    zanRefCountPtr<zanRHIOcclusionQuery> partly = State().AllocateOcclusionQuery();
    DrawProxy(*hidden, -0.25f, -0.25f, 0.25f, 0.25f, 0.5f);
    DrawProxy(*visible, -0.25f, -0.25f, 0.25f, 0.25f, -0.9f);
    // Straddles the occluder's right edge: the half outside it is seen.
    DrawProxy(*partly, 0.0f, -0.25f, 1.0f, 0.25f, 0.5f);
    EXPECT_EQ(GREEN, CenterPixel()) << "proxies write no colour";

    EXPECT_TRUE(hidden->GetOcclusionResult(0, false));
    EXPECT_EQ(0, GL(hidden)->GetSampleCount());
    EXPECT_FLOAT_EQ(0.0f, GL(hidden)->GetVisibleFraction());

    EXPECT_FALSE(visible->GetOcclusionResult(0, false));
    // The proxy covers a quarter of each axis: 16 x 16 pixels of the 64 x 64 window.
    EXPECT_EQ(16 * 16, GL(visible)->GetSampleCount());
    EXPECT_FLOAT_EQ(256.0f / (64.0f * 64.0f), GL(visible)->GetVisibleFraction());

    EXPECT_FALSE(partly->GetOcclusionResult(0, false));
    EXPECT_EQ(16 * 16, GL(partly)->GetSampleCount());
    // A threshold at or above the count counts as occluded.
    EXPECT_TRUE(partly->GetOcclusionResult(256, false));
    EXPECT_FALSE(partly->GetOcclusionResult(255, false));
}

TEST_F(QueryGL, AResultIsReadOnceAndKeptUntilTheNextBegin) {
    UseColorProgram();
    State().ClearBuffer(3);
    zanRefCountPtr<zanRHIOcclusionQuery> query = State().AllocateOcclusionQuery();
    DrawProxy(*query, -1, -1, 1, 1, 0.0f);
    // Read with a full wait: a bounded one may time out on a loaded machine, and what is under
    // test here is that the answer read is kept.
    EXPECT_FALSE(query->GetOcclusionResult(0, false));
    const int64_t count = GL(query)->GetSampleCount();
    EXPECT_EQ(64 * 64, count);
    // Drawn over by an occluder now; the stored answer stands until the query is issued again.
    DrawOccluder();
    EXPECT_FALSE(query->GetOcclusionResult(0, true));
    EXPECT_EQ(count, GL(query)->GetSampleCount());

    DrawProxy(*query, -0.25f, -0.25f, 0.25f, 0.25f, 0.5f);
    EXPECT_TRUE(query->GetOcclusionResult(0, false));
}

TEST_F(QueryGL, AQueryNeverIssuedOrClearedAnswersVisibleWithoutAskingGL) {
    zanRefCountPtr<zanRHIOcclusionQuery> query = State().AllocateOcclusionQuery();
    EXPECT_FALSE(query->GetOcclusionResult(0, true));
    EXPECT_FALSE(query->GetOcclusionResult(0, false));
    EXPECT_FALSE(query->GetOcclusionResult(1000000, true));
    EXPECT_EQ(GL_NO_ERROR, glGetError());

    UseColorProgram();
    State().ClearBuffer(3);
    DrawOccluder();
    DrawProxy(*query, -0.25f, -0.25f, 0.25f, 0.25f, 0.5f);
    EXPECT_TRUE(query->GetOcclusionResult(0, false));
    query->ClearState();
    EXPECT_EQ(0, GL(query)->GetSampleCount());
    EXPECT_FALSE(GL(query)->IsOccluded());
    // Cleared as its cell left the view: not occluded until it is issued again.
    EXPECT_FALSE(query->GetOcclusionResult(0, true));
    EXPECT_FALSE(query->Busy());
}

TEST_F(QueryGL, ABoundedWaitEitherReadsTheResultOrCountsItAsVisible) {
    UseColorProgram();
    State().ClearBuffer(3);
    DrawOccluder();
    zanRefCountPtr<zanRHIOcclusionQuery> query = State().AllocateOcclusionQuery();
    // Many proxies behind the occluder inside one query, so the result may well be late.
    State().SetColorMask(0);
    State().SetDepthMask(0);
    query->BeginQuery();
    for (int i = 0; i < 200; i++) {
        DrawQuad(-0.4f, -0.4f, 0.4f, 0.4f, 0.5f, RED);
    }
    query->EndQuery();
    State().SetColorMask(1);
    State().SetDepthMask(1);
    const bool occluded = query->GetOcclusionResult(0, true);
    if (occluded) {
        EXPECT_EQ(0, GL(query)->GetSampleCount());
    } else {
        // Late: the largest count, and the next call polls again.
        EXPECT_EQ(zanRHIOcclusionQueryGL::LATE_SAMPLE_COUNT, GL(query)->GetSampleCount());
    }
    // Waiting as long as GL needs always gives the real count.
    EXPECT_TRUE(query->GetOcclusionResult(0, false));
    EXPECT_EQ(0, GL(query)->GetSampleCount());
}

// A poll asks GL once: a result not in yet is late at once (the largest count, visible) and the
// next poll asks again; once GL has it, the poll reads it and keeps it until the next begin.
TEST_F(QueryGL, APollReadsAResultGLHasAndCountsAPendingOneAsLate) {
    UseColorProgram();
    State().ClearBuffer(3);
    DrawOccluder();
    zanRefCountPtr<zanRHIOcclusionQuery> query = State().AllocateOcclusionQuery();
    EXPECT_FALSE(query->PollOcclusionResult(0)) << "never issued";
    EXPECT_EQ(GL_NO_ERROR, glGetError());
    State().SetColorMask(0);
    State().SetDepthMask(0);
    query->BeginQuery();
    for (int i = 0; i < 200; i++) {
        DrawQuad(-0.4f, -0.4f, 0.4f, 0.4f, 0.5f, RED);
    }
    query->EndQuery();
    State().SetColorMask(1);
    State().SetDepthMask(1);
    if (query->PollOcclusionResult(0)) {
        EXPECT_EQ(0, GL(query)->GetSampleCount());
    } else {
        EXPECT_EQ(zanRHIOcclusionQueryGL::LATE_SAMPLE_COUNT, GL(query)->GetSampleCount());
    }
    glFinish();
    EXPECT_TRUE(query->PollOcclusionResult(0));
    EXPECT_EQ(0, GL(query)->GetSampleCount());
    EXPECT_FLOAT_EQ(0.0f, GL(query)->GetVisibleFraction());

    DrawProxy(*query, -0.25f, -0.25f, 0.25f, 0.25f, -0.9f);
    glFinish();
    EXPECT_FALSE(query->PollOcclusionResult(0));
    EXPECT_EQ(16 * 16, GL(query)->GetSampleCount());
    // The count read stands without asking GL again; a threshold at or above it is occluded.
    EXPECT_TRUE(query->PollOcclusionResult(256));
    query->ClearState();
    EXPECT_FALSE(query->PollOcclusionResult(1000000)) << "cleared";
}

TEST_F(QueryGL, ATimerQueryMeasuresTheTimeBetweenItsEnds) {
    zanRefCountPtr<zanRHITimerQuery> timer = State().AllocateTimerQuery();
    ASSERT_NE(nullptr, timer.Get());
    EXPECT_EQ(0.0, timer->GetResult());
    EXPECT_FALSE(timer->Busy());

    UseColorProgram();
    timer->BeginQuery();
    for (int i = 0; i < 20; i++) {
        DrawFullQuad(RED);
    }
    timer->EndQuery();
    const double milliseconds = timer->GetResult();
    EXPECT_GT(milliseconds, 0.0);
    EXPECT_LT(milliseconds, 60000.0);
    EXPECT_FALSE(timer->Busy());
    EXPECT_EQ(1, zanRefResource::CountList(State().resources.timerQueryList));
}

TEST_F(QueryGL, WithoutTheCapabilityQueriesAreInert) {
    ContextWithoutQueries plain;
    {
        zanTest::ServiceSwap<zanRHIContext> swap(zanRHI::cCtx, &plain);
        zanRefCountPtr<zanRHIOcclusionQuery> query = State().AllocateOcclusionQuery();
        EXPECT_FALSE(query->Available());
        query->BeginQuery();
        query->EndQuery();
        EXPECT_FALSE(query->GetOcclusionResult(0, false));
        EXPECT_FALSE(query->PollOcclusionResult(0));
        EXPECT_EQ(zanRHIOcclusionQueryGL::LATE_SAMPLE_COUNT, GL(query)->GetSampleCount());

        zanRefCountPtr<zanRHITimerQuery> timer = State().AllocateTimerQuery();
        timer->BeginQuery();
        timer->EndQuery();
        EXPECT_EQ(0.0, timer->GetResult());
        EXPECT_FALSE(timer->Busy());
    }
}

TEST(OcclusionRandomTable, FifteenBitStepsWithThreeZerosAndACursorThatWraps) {
    for (int i = 0; i < zanRHIOcclusionQuery::RANDOM_TABLE_SIZE; i++) {
        const float value = zanRHIOcclusionQuery::m_rndTable[i];
        ASSERT_GE(value, 0.0f) << i;
        ASSERT_LT(value, 1.0f) << i;
        ASSERT_EQ(value * 32768.0f, std::floor(value * 32768.0f)) << i;
    }
    EXPECT_EQ(0.0f, zanRHIOcclusionQuery::m_rndTable[0]);
    EXPECT_EQ(0.0f, zanRHIOcclusionQuery::m_rndTable[1024]);
    EXPECT_EQ(0.0f, zanRHIOcclusionQuery::m_rndTable[2048]);

    zanRHIOcclusionQuery::m_rndCursor = 0;
    for (int i = 0; i < zanRHIOcclusionQuery::RANDOM_TABLE_SIZE; i++) {
        ASSERT_EQ(zanRHIOcclusionQuery::m_rndTable[i], zanRHIOcclusionQuery::NextRandom()) << i;
    }
    // The 3073rd draw takes entry 0 again.
    EXPECT_EQ(zanRHIOcclusionQuery::m_rndTable[0], zanRHIOcclusionQuery::NextRandom());
    EXPECT_EQ(1, zanRHIOcclusionQuery::m_rndCursor);
    EXPECT_EQ(zanRHIOcclusionQuery::m_rndTable[1], zanRHIOcclusionQuery::NextRandom());
}
