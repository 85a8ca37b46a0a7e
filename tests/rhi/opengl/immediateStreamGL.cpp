// The stream of the render state's immediate draws, on a real context (Xvfb, Mesa's llvmpipe),
// in both of its ways: the persistently mapped ring (llvmpipe has GL_ARB_buffer_storage) and the
// stream mapped once a draw that a driver without it gets. One stream for every batch, replaced
// only for a larger one; every draw's own data across wraps; the ring's fences; a failed map;
// which draws join into one and which must not.
#include "rhi/opengl/immediateStreamGL.h"

#include "rhi/opengl/bufferFixture.h"
#include "rhi/opengl/contextGL.h"

#include <functional>
#include <vector>

namespace {

// The stream in the way a test asks for: a ring, or mapped once a draw.
class ImmediateStreamGLTest : public zanBufferGLTest {
  protected:
    void UseWay(bool useRing) {
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        if (useRing && !zanRHI::ContextGL().HasBufferStorage()) {
            GTEST_SKIP() << "the context has no GL_ARB_buffer_storage";
        }
        ring = useRing;
        Stream().AllowRing(useRing);
    }
    static zanGLImmediateStream &Stream() { return State().ImmediateStream(); }
    uint32_t StreamBytes() const {
        return ring ? zanGLImmediateStream::RING_BYTES : zanGLImmediateStream::IMMEDIATE_STREAM_BYTES;
    }
    bool ring = false;
};

// The parameter: whether the stream may be a ring.
class ImmediateStreamGL : public ImmediateStreamGLTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        ImmediateStreamGLTest::SetUp();
        UseWay(GetParam());
    }
};

class ImmediateRingGL : public ImmediateStreamGLTest {
  protected:
    void SetUp() override {
        ImmediateStreamGLTest::SetUp();
        UseWay(true);
    }
};

class ImmediateMappedGL : public ImmediateStreamGLTest {
  protected:
    void SetUp() override {
        ImmediateStreamGLTest::SetUp();
        UseWay(false);
    }
};

INSTANTIATE_TEST_SUITE_P(Ways, ImmediateStreamGL, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Ring" : "Mapped");
                         });

} // namespace

TEST_P(ImmediateStreamGL, ImmediateDrawsShareOneStreamThatIsReplacedOnlyForABatchLargerThanItself) {
    // Each draw's vertices and then its indices, each block at a whole number of its elements.
    const auto after = [](size_t vertices, size_t indices, size_t indexSize) {
        return vertices * sizeof(vertex_t) + indices * indexSize;
    };
    UseColorProgram();
    const auto liveVertexBuffer = [] {
        zanRefResource::list_t &list = State().resources.vertexBufferList;
        EXPECT_EQ(1, zanRefResource::CountList(list));
        return list.Next()->Owner();
    };
    DrawQuad(-1, -1, 1, 1, 0.0f, GREEN);
    EXPECT_EQ(GREEN, CenterPixel());
    EXPECT_EQ(GetParam(), Stream().IsRing());
    const zanRefResource *first = liveVertexBuffer();
    EXPECT_EQ(StreamBytes(), GL(Stream().GetBuffer())->GetSize());
    EXPECT_EQ(after(4, 6, 2), Stream().GetOffset());

    // Eight vertices go on after the four and their indices in the same stream.
    std::vector<vertex_t> eight(8);
    QuadVertices(&eight[0], -1, -1, 0, 1, 0.0f, RED);
    QuadVertices(&eight[4], 0, -1, 1, 1, 0.0f, BLUE);
    const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    State().DrawIndexedGeometryImmediate(RGT_TRIANGLES, eight.data(), indices, 8, 12, VERTEX_LAYOUT, 3,
                                         sizeof(vertex_t), 2);
    EXPECT_EQ(RED, ReadPixel(2, 2));
    EXPECT_EQ(BLUE, ReadPixel(windowWidth - 3, 2));
    EXPECT_EQ(first, liveVertexBuffer());
    // The first quad's 12 index bytes end at 108, the next vertex boundary is 120.
    EXPECT_EQ(120 + after(8, 12, 2), Stream().GetOffset());

    // A batch larger than the whole stream: a stream of its size takes the old one's place.
    const uint32_t bigCount = StreamBytes() / sizeof(vertex_t) + 4;
    std::vector<vertex_t> big(bigCount);
    QuadVertices(&big[bigCount - 4], -1, -1, 1, 1, 0.0f, GREEN);
    const uint32_t last[6] = {bigCount - 4, bigCount - 3, bigCount - 2,
                              bigCount - 4, bigCount - 2, bigCount - 1};
    State().DrawIndexedGeometryImmediate(RGT_TRIANGLES, big.data(), last, bigCount, 6, VERTEX_LAYOUT, 3,
                                         sizeof(vertex_t), 4);
    EXPECT_EQ(GREEN, CenterPixel());
    const zanRefResource *grown = liveVertexBuffer();
    EXPECT_NE(first, grown);
    EXPECT_EQ(after(bigCount, 6, 4), GL(Stream().GetBuffer())->GetSize());
    EXPECT_EQ(GetParam(), Stream().IsRing());

    // Four again: the grown stream is kept, and wraps to its start.
    DrawQuad(-1, -1, 1, 1, 0.0f, BLUE);
    EXPECT_EQ(grown, liveVertexBuffer());
    EXPECT_EQ(BLUE, ReadPixel(2, 2));
    EXPECT_EQ(BLUE, ReadPixel(windowWidth - 3, 2));
    EXPECT_EQ(after(4, 6, 2), Stream().GetOffset());
    EXPECT_EQ(4, State().GetCounters().immediateDrawCalls);
    EXPECT_EQ(4, State().GetCounters().drawCalls);
    EXPECT_EQ(0, zanRefResource::CountList(State().resources.indexBufferList))
        << "the indices share the stream";
}

TEST_P(ImmediateStreamGL, ManyImmediateDrawsInOneFrameKeepTheirOwnDataAcrossWrapsOfTheStream) {
    UseColorProgram();
    State().SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    State().ClearBuffer(1);
    // One draw per pixel, each of its own colour. Each batch carries unused vertices and
    // degenerate triangles, so that the stream wraps several times within the frame, and the
    // index size alternates, so that batches start at offsets that need rounding up.
    constexpr int padVertices = 60;
    constexpr int padIndices = 63;
    const int pixels = windowWidth * windowHeight;
    const uint32_t vertexBytes = static_cast<uint32_t>(pixels) * (4 + padVertices) * sizeof(vertex_t);
    const uint32_t indexBytes = static_cast<uint32_t>(pixels) * (6 + padIndices) * 3;
    ASSERT_GT(vertexBytes + indexBytes, 3 * StreamBytes());
    const auto colourOf = [](int i) {
        return pixel_t{static_cast<uint8_t>(i & 255), static_cast<uint8_t>((i >> 8) * 16 + 5), 77, 255};
    };
    std::vector<vertex_t> vertices(4 + padVertices, vertex_t{{2.0f, 2.0f, 0.0f}, {0, 0}, {0, 0, 0, 255}});
    std::vector<uint16_t> narrow(6 + padIndices, 0);
    std::vector<uint32_t> wide(6 + padIndices, 0);
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; i++) {
        narrow[i] = quad[i];
        wide[i] = quad[i];
    }
    const zanRefResource *stream = nullptr;
    for (int i = 0; i < pixels; i++) {
        const float x0 = -1.0f + 2.0f * static_cast<float>(i % windowWidth) / static_cast<float>(windowWidth);
        const float y0 =
            -1.0f + 2.0f * static_cast<float>(i / windowWidth) / static_cast<float>(windowHeight);
        QuadVertices(vertices.data(), x0, y0, x0 + 2.0f / static_cast<float>(windowWidth),
                     y0 + 2.0f / static_cast<float>(windowHeight), 0.0f, colourOf(i));
        const bool wideIndices = i % 2 == 1;
        State().DrawIndexedGeometryImmediate(RGT_TRIANGLES, vertices.data(),
                                             wideIndices ? static_cast<const void *>(wide.data())
                                                         : narrow.data(),
                                             static_cast<uint32_t>(vertices.size()), 6 + padIndices,
                                             VERTEX_LAYOUT, 3, sizeof(vertex_t), wideIndices ? 4 : 2);
        if (i == 0) {
            stream = State().resources.vertexBufferList.Next()->Owner();
        }
    }
    EXPECT_EQ(pixels, State().GetCounters().immediateDrawCalls);
    EXPECT_EQ(pixels, State().GetCounters().drawCalls);
    EXPECT_EQ(1, zanRefResource::CountList(State().resources.vertexBufferList));
    EXPECT_EQ(stream, State().resources.vertexBufferList.Next()->Owner()) << "wrapping keeps the stream";
    if (GetParam()) {
        // Every lap after the first came back to regions the last one fenced.
        EXPECT_GE(Stream().GetFenceWaits(), 2 * zanGLImmediateStream::RING_REGIONS);
        EXPECT_LE(Stream().GetFenceCount(), zanGLImmediateStream::RING_REGIONS);
    }

    std::vector<pixel_t> frame(static_cast<size_t>(pixels));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    int wrong = 0;
    for (int i = 0; i < pixels; i++) {
        if (!(frame[static_cast<size_t>(i)] == colourOf(i)) && wrong++ < 5) {
            ADD_FAILURE() << "pixel " << i << " is " << frame[static_cast<size_t>(i)] << ", drawn as "
                          << colourOf(i);
        }
    }
    EXPECT_EQ(0, wrong);
}

TEST_F(ImmediateRingGL, TheRingFencesARegionWhenTheWritesLeaveItAndWaitsForItBeforeWritingThereAgain) {
    UseColorProgram();
    const uint32_t regionBytes = zanGLImmediateStream::RING_BYTES / zanGLImmediateStream::RING_REGIONS;
    // Batches of about a quarter of a region.
    const uint32_t count = regionBytes / 4 / sizeof(vertex_t);
    std::vector<vertex_t> vertices(count);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const pixel_t colours[2] = {RED, GREEN};
    const auto draw = [&](int n) {
        QuadVertices(vertices.data(), -1, -1, 1, 1, 0.0f, colours[n % 2]);
        State().DrawIndexedGeometryImmediate(RGT_TRIANGLES, vertices.data(), indices, count, 6, VERTEX_LAYOUT,
                                             3, sizeof(vertex_t), 2);
        return colours[n % 2];
    };
    int n = 0;
    while (Stream().GetOffset() < regionBytes) {
        draw(n++);
    }
    EXPECT_EQ(0, Stream().GetFenceCount()) << "region 0 not yet left";
    // The first write after the writes passed a region's end fences the region behind its draws.
    while (Stream().GetOffset() < 2 * regionBytes + regionBytes / 2) {
        draw(n++);
    }
    EXPECT_EQ(2, Stream().GetFenceCount()) << "regions 0 and 1, each as the writes left it";
    EXPECT_EQ(0, Stream().GetFenceWaits());
    // Round the ring: the first write back in region 0 waits for its fence.
    while (Stream().GetFenceWaits() == 0) {
        ASSERT_LT(n, 100) << "the ring never came back to a fenced region";
        draw(n++);
    }
    EXPECT_LT(Stream().GetOffset(), regionBytes) << "the wait was for region 0";
    EXPECT_GE(Stream().GetFenceCount(), 1) << "the regions left later keep theirs";
    EXPECT_LT(Stream().GetFenceCount(), zanGLImmediateStream::RING_REGIONS);
    const pixel_t drawn = draw(n++);
    EXPECT_EQ(drawn, CenterPixel());
    // The ring goes with its fences, and comes back on the next draw.
    State().ReleaseGPUObjects();
    EXPECT_EQ(0, Stream().GetFenceCount());
    const pixel_t again = draw(n++);
    EXPECT_EQ(again, CenterPixel());
    EXPECT_TRUE(Stream().IsRing());
}

TEST_F(ImmediateMappedGL, ADrawWhoseMapFailsIsDroppedAndTheNextOneDraws) {
    UseColorProgram();
    State().SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    DrawQuad(-1, -1, 1, 1, 0.0f, GREEN);
    State().ClearBuffer(1);
    // Mapped behind the stream's back: GL refuses a second map of a mapped buffer.
    zanOpenGLBufferBase *buffer = GL(Stream().GetBuffer());
    buffer->Bind();
    ASSERT_NE(nullptr, glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY));
    DrawQuad(-1, -1, 1, 1, 0.0f, RED);
    EXPECT_EQ(static_cast<GLenum>(GL_INVALID_OPERATION), glGetError());
    EXPECT_EQ(1, State().GetCounters().drawCalls) << "the refused draw is not sent";
    buffer->Bind();
    glUnmapBuffer(GL_ARRAY_BUFFER);
    EXPECT_EQ(BLACK, CenterPixel());
    DrawQuad(-1, -1, 1, 1, 0.0f, BLUE);
    EXPECT_EQ(BLUE, CenterPixel());
    EXPECT_EQ(2, State().GetCounters().drawCalls);
}
