// The stream of the render state's immediate draws, on a real context (Xvfb, Mesa's llvmpipe):
// one stream for every batch, replaced only for a larger one, and every draw's own data across
// wraps.
#include "rhi/opengl/immediateStreamGL.h"

#include "rhi/opengl/bufferFixture.h"

#include <vector>

namespace {

class ImmediateStreamGL : public zanBufferGLTest {};

} // namespace

TEST_F(ImmediateStreamGL, ImmediateDrawsShareOneStreamThatIsReplacedOnlyForABatchLargerThanItself) {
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
    const zanRefResource *first = liveVertexBuffer();
    EXPECT_EQ(after(4, 6, 2), State().GetImmediateStream().GetOffset());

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
    EXPECT_EQ(120 + after(8, 12, 2), State().GetImmediateStream().GetOffset());

    // A batch larger than the whole stream: a stream of its size takes the old one's place.
    const uint32_t bigCount = zanGLImmediateStream::IMMEDIATE_STREAM_BYTES / sizeof(vertex_t) + 4;
    std::vector<vertex_t> big(bigCount);
    QuadVertices(&big[bigCount - 4], -1, -1, 1, 1, 0.0f, GREEN);
    const uint32_t last[6] = {bigCount - 4, bigCount - 3, bigCount - 2,
                              bigCount - 4, bigCount - 2, bigCount - 1};
    State().DrawIndexedGeometryImmediate(RGT_TRIANGLES, big.data(), last, bigCount, 6, VERTEX_LAYOUT, 3,
                                         sizeof(vertex_t), 4);
    EXPECT_EQ(GREEN, CenterPixel());
    const zanRefResource *grown = liveVertexBuffer();
    EXPECT_NE(first, grown);
    EXPECT_EQ(after(bigCount, 6, 4), GL(State().GetImmediateStream().GetBuffer())->GetSize());

    // Four again: the grown stream is kept, and wraps to its start on fresh storage.
    DrawQuad(-1, -1, 1, 1, 0.0f, BLUE);
    EXPECT_EQ(grown, liveVertexBuffer());
    EXPECT_EQ(BLUE, ReadPixel(2, 2));
    EXPECT_EQ(BLUE, ReadPixel(windowWidth - 3, 2));
    EXPECT_EQ(after(4, 6, 2), State().GetImmediateStream().GetOffset());
    EXPECT_EQ(4, State().GetCounters().immediateDrawCalls);
    EXPECT_EQ(4, State().GetCounters().drawCalls);
    EXPECT_EQ(0, zanRefResource::CountList(State().resources.indexBufferList))
        << "the indices share the stream";
}

TEST_F(ImmediateStreamGL, ManyImmediateDrawsInOneFrameKeepTheirOwnDataAcrossWrapsOfTheStreams) {
    UseColorProgram();
    State().SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    State().ClearBuffer(1);
    // One draw per pixel, each of its own colour. Each batch carries unused vertices and
    // degenerate triangles, so that both streams wrap several times within the frame, and the
    // index size alternates, so that batches start at offsets that need rounding up.
    constexpr int padVertices = 60;
    constexpr int padIndices = 63;
    const int pixels = windowWidth * windowHeight;
    const uint32_t vertexBytes = static_cast<uint32_t>(pixels) * (4 + padVertices) * sizeof(vertex_t);
    const uint32_t indexBytes = static_cast<uint32_t>(pixels) * (6 + padIndices) * 3;
    ASSERT_GT(vertexBytes + indexBytes, 3 * zanGLImmediateStream::IMMEDIATE_STREAM_BYTES);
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
