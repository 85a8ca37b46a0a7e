// GL buffers, the vertex attribute cache and the draws of the render state, on a real context
// (Xvfb, Mesa's llvmpipe): pixels drawn through buffers, the index types, the cached bindings
// kept honest across creation, mapping and deletion, and the immediate draws' stream buffers.
#include "rhi/opengl/bufferGL.h"

#include "rhi/opengl/stateGL.h"
#include "rhi/rhi.h"
#include "support/glTestWindow.h"
#include "support/printCapture.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using pixel_t = zanGLTestWindow::pixel_t;
using vertex_t = zanGLTestWindow::vertex_t;

const pixel_t RED = {255, 0, 0, 255};
const pixel_t GREEN = {0, 255, 0, 255};
const pixel_t BLUE = {0, 0, 255, 255};
const pixel_t BLACK = {0, 0, 0, 255};

const uint16_t QUAD_INDICES16[6] = {0, 1, 2, 0, 2, 3};
const uint32_t QUAD_INDICES32[6] = {0, 1, 2, 0, 2, 3};

class BufferGL : public zanGLTestWindow {
  protected:
    static zanOpenGLBufferBase *GL(const zanRefCountPtr<zanRHIBuffer> &buffer) {
        return static_cast<zanOpenGLBufferBase *>(buffer.Get());
    }
    static GLint Integer(GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }
    static GLint AttributeInteger(GLuint slot, GLenum name) {
        GLint value = 0;
        glGetVertexAttribiv(slot, name, &value);
        return value;
    }
    // A static vertex buffer holding a quad of one colour.
    static zanRHIBuffer *QuadBuffer(float x0, float y0, float x1, float y1, pixel_t colour,
                                    rBufferUsage_t usage = RBOU_STATIC) {
        vertex_t vertices[4];
        QuadVertices(vertices, x0, y0, x1, y1, 0.0f, colour);
        return State().AllocateVertexBuffer(vertices, 4, sizeof(vertex_t), usage);
    }
    static zanRHIBuffer *QuadIndices() {
        return State().AllocateIndexBuffer(const_cast<uint16_t *>(QUAD_INDICES16), 6, 2, RBOU_STATIC);
    }
    void DrawQuadBuffer(zanRHIBuffer *vertices, zanRHIBuffer *indices) {
        State().DrawIndexedGeometry(RGT_TRIANGLES, vertices, indices, VERTEX_LAYOUT, 3, 0, 0);
    }
    pixel_t LowerRight() const { return ReadPixel(windowWidth - 3, 2); }
    pixel_t UpperLeft() const { return ReadPixel(2, windowHeight - 3); }
};

} // namespace

TEST_F(BufferGL, ATriangleDrawnFromBuffersShowsItsColourInsideAndTheClearColourOutside) {
    UseColorProgram();
    State().SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    State().ClearBuffer(1);
    vertex_t vertices[3] = {
        {{-0.5f, -0.5f, 0.0f}, {0, 0}, {255, 0, 0, 255}},
        {{0.5f, -0.5f, 0.0f}, {0, 0}, {255, 0, 0, 255}},
        {{0.0f, 0.5f, 0.0f}, {0, 0}, {255, 0, 0, 255}},
    };
    uint16_t indices[3] = {0, 1, 2};
    zanRefCountPtr<zanRHIBuffer> vertexBuffer =
        State().AllocateVertexBuffer(vertices, 3, sizeof(vertex_t), RBOU_STATIC);
    zanRefCountPtr<zanRHIBuffer> indexBuffer = State().AllocateIndexBuffer(indices, 3, 2, RBOU_STATIC);
    ASSERT_NE(0u, GL(vertexBuffer)->GetName());
    State().DrawIndexedGeometry(RGT_TRIANGLES, vertexBuffer.Get(), indexBuffer.Get(), VERTEX_LAYOUT, 3, 3, 0);
    EXPECT_EQ(RED, CenterPixel());
    EXPECT_EQ(BLUE, ReadPixel(1, 1));
    EXPECT_EQ(BLUE, ReadPixel(windowWidth - 2, windowHeight - 2));
    EXPECT_EQ(1, State().GetCounters().drawCalls);

    // The same triangle without indices.
    State().ClearBuffer(1);
    rhiVertexLayoutSet_t set = {VERTEX_LAYOUT, &vertexBuffer, 3, 0};
    State().DrawGeometry(RGT_TRIANGLES, &set, 1, 3, 0);
    EXPECT_EQ(RED, CenterPixel());
    EXPECT_EQ(BLUE, ReadPixel(1, 1));
}

TEST_F(BufferGL, IndexSizeCountAndFirstIndexChooseWhatIsDrawn) {
    UseColorProgram();
    struct Case {
        uint32_t elementSize;
        uint32_t indexCount;
        uint32_t firstIndex;
        bool lowerRight;
        bool upperLeft;
    };
    const Case cases[] = {
        {2, 6, 0, true, true},  {4, 6, 0, true, true},  {2, 0, 0, true, true},  {4, 0, 0, true, true},
        {2, 3, 0, true, false}, {2, 3, 3, false, true}, {4, 3, 3, false, true},
    };
    zanRefCountPtr<zanRHIBuffer> vertices = QuadBuffer(-1, -1, 1, 1, GREEN);
    for (const Case &c : cases) {
        void *data = c.elementSize == 2 ? static_cast<void *>(const_cast<uint16_t *>(QUAD_INDICES16))
                                        : static_cast<void *>(const_cast<uint32_t *>(QUAD_INDICES32));
        zanRefCountPtr<zanRHIBuffer> indices =
            State().AllocateIndexBuffer(data, 6, c.elementSize, RBOU_STATIC);
        State().ClearBuffer(1);
        State().DrawIndexedGeometry(RGT_TRIANGLES, vertices.Get(), indices.Get(), VERTEX_LAYOUT, 3,
                                    c.indexCount, c.firstIndex);
        const std::string label = "size " + std::to_string(c.elementSize) + " count " +
                                  std::to_string(c.indexCount) + " first " + std::to_string(c.firstIndex);
        EXPECT_EQ(c.lowerRight ? GREEN : BLACK, LowerRight()) << label;
        EXPECT_EQ(c.upperLeft ? GREEN : BLACK, UpperLeft()) << label;
    }
}

TEST_F(BufferGL, SlotsTheNextDrawDoesNotUseAreSwitchedOff) {
    UseColorProgram();
    zanRefCountPtr<zanRHIBuffer> vertices = QuadBuffer(-1, -1, 1, 1, GREEN);
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    const rhiVertexLayoutInfo_t fourSlots[4] = {
        VERTEX_LAYOUT[0], VERTEX_LAYOUT[1], VERTEX_LAYOUT[2], {RVA_ATTRIB0 + 3, RVET_FLOAT2, 12, 2}};
    State().DrawIndexedGeometry(RGT_TRIANGLES, vertices.Get(), indices.Get(), fourSlots, 4, 0, 0);
    EXPECT_TRUE(State().VertexInput().IsVertexAttributeEnabled(3));
    EXPECT_EQ(GL_TRUE, AttributeInteger(3, GL_VERTEX_ATTRIB_ARRAY_ENABLED));
    EXPECT_EQ(2, AttributeInteger(3, GL_VERTEX_ATTRIB_ARRAY_DIVISOR));

    DrawQuadBuffer(vertices.Get(), indices.Get());
    EXPECT_FALSE(State().VertexInput().IsVertexAttributeEnabled(3));
    EXPECT_EQ(GL_FALSE, AttributeInteger(3, GL_VERTEX_ATTRIB_ARRAY_ENABLED));
    EXPECT_EQ(0, AttributeInteger(3, GL_VERTEX_ATTRIB_ARRAY_DIVISOR));
    EXPECT_EQ(0u, State().VertexInput().GetVertexAttribute(3).bufferName);
    EXPECT_EQ(GREEN, CenterPixel());

    State().VertexInput().ResetVertexAttributeState();
    for (int slot = 0; slot < 4; slot++) {
        EXPECT_FALSE(State().VertexInput().IsVertexAttributeEnabled(slot)) << slot;
        EXPECT_EQ(GL_FALSE, AttributeInteger(static_cast<GLuint>(slot), GL_VERTEX_ATTRIB_ARRAY_ENABLED))
            << slot;
    }
}

TEST_F(BufferGL, RepeatedDrawsFromTheSameBuffersBindAndSpecifyOnce) {
    UseColorProgram();
    zanRefCountPtr<zanRHIBuffer> vertices = QuadBuffer(-1, -1, 1, 1, GREEN);
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    DrawQuadBuffer(vertices.Get(), indices.Get());
    const int binds = State().GetCounters().bufferBinds;
    const zanGLVertexInput::vertexAttribute_t first = State().VertexInput().GetVertexAttribute(2);
    DrawQuadBuffer(vertices.Get(), indices.Get());
    EXPECT_EQ(binds, State().GetCounters().bufferBinds);
    EXPECT_EQ(2, State().GetCounters().drawCalls);
    const zanGLVertexInput::vertexAttribute_t &second = State().VertexInput().GetVertexAttribute(2);
    EXPECT_EQ(first.pointer, second.pointer);
    EXPECT_EQ(20u, second.pointer);
    EXPECT_EQ(static_cast<uint32_t>(GL_UNSIGNED_BYTE), second.glType);
    EXPECT_TRUE(second.normalized);
    EXPECT_EQ(static_cast<uint32_t>(sizeof(vertex_t)), second.stride);
    EXPECT_EQ(GL(vertices)->GetName(), second.bufferName);
}

TEST_F(BufferGL, ANonIndexedDrawUnbindsTheIndexBuffer) {
    UseColorProgram();
    zanRefCountPtr<zanRHIBuffer> vertices = QuadBuffer(-1, -1, 1, 1, GREEN);
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    DrawQuadBuffer(vertices.Get(), indices.Get());
    EXPECT_EQ(static_cast<GLint>(GL(indices)->GetName()), Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING));
    rhiVertexLayoutSet_t set = {VERTEX_LAYOUT, &vertices, 3, 0};
    State().DrawGeometry(RGT_TRIANGLES, &set, 1, 3, 0);
    EXPECT_EQ(0, Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING));
    EXPECT_EQ(0u, State().VertexInput().GetBoundIndexBuffer());
}

TEST_F(BufferGL, StreamsOfSeveralBuffersAreSpecifiedEachAgainstItsOwnBuffer) {
    UseColorProgram();
    // Positions from one buffer, colours from another with a stride of its own.
    vertex_t positions[4];
    QuadVertices(positions, -1, -1, 1, 1, 0.0f, RED);
    const uint8_t colours[4][4] = {{0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}};
    zanRefCountPtr<zanRHIBuffer> positionBuffer =
        State().AllocateVertexBuffer(positions, 4, sizeof(vertex_t), RBOU_STATIC);
    zanRefCountPtr<zanRHIBuffer> colourBuffer =
        State().AllocateVertexBuffer(const_cast<uint8_t *>(&colours[0][0]), 4, 4, RBOU_STATIC);
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    const rhiVertexLayoutInfo_t colourLayout[1] = {{RVA_ATTRIB0 + 2, RVET_UBYTE4_NORM, 0, 0}};
    // The second set overrides slot 2 of the first.
    rhiVertexLayoutSet_t sets[2] = {{VERTEX_LAYOUT, &positionBuffer, 3, 0},
                                    {colourLayout, &colourBuffer, 1, 0}};
    State().DrawIndexedGeometry(RGT_TRIANGLES, sets, 2, indices.Get(), 0, 0);
    EXPECT_EQ(BLUE, CenterPixel());
    EXPECT_EQ(GL(colourBuffer)->GetName(), State().VertexInput().GetVertexAttribute(2).bufferName);
    EXPECT_EQ(4u, State().VertexInput().GetVertexAttribute(2).stride);
    EXPECT_EQ(GL(positionBuffer)->GetName(), State().VertexInput().GetVertexAttribute(0).bufferName);
}

TEST_F(BufferGL, MakingAnotherIndexBufferBetweenDrawsKeepsTheFirstBound) {
    UseColorProgram();
    zanRefCountPtr<zanRHIBuffer> vertices = QuadBuffer(-1, -1, 1, 1, GREEN);
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    DrawQuadBuffer(vertices.Get(), indices.Get());
    // Creation binds and unbinds the element target, which belongs to the vertex array.
    zanRefCountPtr<zanRHIBuffer> other = QuadIndices();
    EXPECT_EQ(0u, State().VertexInput().GetBoundIndexBuffer());
    State().ClearBuffer(1);
    DrawQuadBuffer(vertices.Get(), indices.Get());
    EXPECT_EQ(GREEN, CenterPixel());
}

TEST_F(BufferGL, MappingAndDeletingBuffersKeepsTheCachedBindingsTrue) {
    UseColorProgram();
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    zanRefCountPtr<zanRHIBuffer> green = QuadBuffer(-1, -1, 1, 1, GREEN, RBOU_DYNAMIC);
    DrawQuadBuffer(green.Get(), indices.Get());

    // Map and unmap another index buffer: the map binds it, the unmap leaves nothing bound.
    zanRefCountPtr<zanRHIBuffer> dynamicIndices =
        State().AllocateIndexBuffer(const_cast<uint16_t *>(QUAD_INDICES16), 6, 2, RBOU_DYNAMIC);
    ASSERT_NE(nullptr, dynamicIndices->Map(RBA_WRITE_ONLY, false));
    dynamicIndices->UnMap();
    EXPECT_EQ(0u, State().VertexInput().GetBoundIndexBuffer());
    State().ClearBuffer(1);
    DrawQuadBuffer(green.Get(), indices.Get());
    EXPECT_EQ(GREEN, CenterPixel());

    // Delete both buffers of the draw; buffers made next may get their names again.
    const uint32_t oldVertexName = GL(green)->GetName();
    green = nullptr;
    indices = nullptr;
    EXPECT_EQ(0u, State().VertexInput().GetBoundVertexBuffer());
    EXPECT_EQ(0u, State().VertexInput().GetBoundIndexBuffer());
    for (int slot = 0; slot < 3; slot++) {
        EXPECT_NE(oldVertexName, State().VertexInput().GetVertexAttribute(slot).bufferName) << slot;
    }
    zanRefCountPtr<zanRHIBuffer> red = QuadBuffer(-1, -1, 1, 1, RED);
    zanRefCountPtr<zanRHIBuffer> newIndices = QuadIndices();
    State().ClearBuffer(1);
    DrawQuadBuffer(red.Get(), newIndices.Get());
    EXPECT_EQ(RED, CenterPixel());

    // Delete frees the storage early: the buffer stays, with name 0, and binds nothing.
    red->Delete();
    EXPECT_EQ(0u, GL(red)->GetName());
    red->Bind();
    EXPECT_EQ(0, Integer(GL_ARRAY_BUFFER_BINDING));
}

TEST_F(BufferGL, MappingWritesThroughFreshStorageAndRefusesUnknownAccess) {
    UseColorProgram();
    zanRefCountPtr<zanRHIBuffer> vertices = QuadBuffer(-1, -1, 1, 1, GREEN, RBOU_DYNAMIC);
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    DrawQuadBuffer(vertices.Get(), indices.Get());
    EXPECT_EQ(GREEN, CenterPixel());

    const uint32_t boundBefore = State().VertexInput().GetBoundVertexBuffer();
    EXPECT_EQ(nullptr, vertices->Map(static_cast<rBufferAccessType_t>(3), true));
    EXPECT_FALSE(vertices->IsMapped());
    EXPECT_EQ(boundBefore, State().VertexInput().GetBoundVertexBuffer());

    vertex_t *write = static_cast<vertex_t *>(vertices->Map(RBA_WRITE_ONLY, true));
    ASSERT_NE(nullptr, write);
    EXPECT_TRUE(vertices->IsMapped());
    QuadVertices(write, -1, -1, 1, 1, 0.0f, BLUE);
    vertices->UnMap();
    EXPECT_FALSE(vertices->IsMapped());
    vertices->UnMap(); // not mapped: nothing
    State().ClearBuffer(1);
    DrawQuadBuffer(vertices.Get(), indices.Get());
    EXPECT_EQ(BLUE, CenterPixel());

    const vertex_t *read = static_cast<const vertex_t *>(vertices->Map(RBA_READ_ONLY, false));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(255, read[3].rgba[2]);
    vertices->UnMap();
}

TEST_F(BufferGL, MappingAStaticBufferAssertsAndGoesOnWhenContinued) {
    setenv("ZAN_HEADLESS", "Continue", 1);
    zanRefCountPtr<zanRHIBuffer> vertices = QuadBuffer(-1, -1, 1, 1, GREEN, RBOU_STATIC);
    testing::internal::CaptureStderr();
    void *pointer = vertices->Map(RBA_READ_ONLY, false);
    const std::string box = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, box.find("this->m_usageType != RBOU_STATIC")) << box;
    EXPECT_NE(nullptr, pointer);
    vertices->UnMap();
    setenv("ZAN_HEADLESS", "1", 1);
}

TEST_F(BufferGL, UsageOtherThanStaticOrDynamicMakesNoStorage) {
    zanRefCountPtr<zanRHIBuffer> none =
        State().AllocateVertexBuffer(nullptr, 4, 24, static_cast<rBufferUsage_t>(2));
    EXPECT_EQ(0u, GL(none)->GetName());
    EXPECT_EQ(96u, GL(none)->GetSize());
    none->Bind();
    EXPECT_EQ(0, Integer(GL_ARRAY_BUFFER_BINDING));
    EXPECT_EQ(nullptr, none->Map(RBA_WRITE_ONLY, false));
}

TEST_F(BufferGL, PixelBuffersAreSizedByTheFormatsBytesPerPixel) {
    struct Case {
        int format;
        uint32_t bytes;
    };
    const Case cases[] = {{RPF_RGB8, 3},  {RPF_RGBA8, 4},    {RPF_R8, 1},
                          {RPF_RG32F, 8}, {RPF_RGBA32F, 16}, {11, 4}};
    for (const Case &c : cases) {
        zanRefCountPtr<zanRHIBuffer> pixels =
            State().AllocatePixelBuffer(nullptr, 3, 5, static_cast<rhiPixelFormat_t>(c.format));
        EXPECT_EQ(3u * 5u * c.bytes, GL(pixels)->GetSize()) << c.format;
        EXPECT_EQ(5u * c.bytes, GL(pixels)->GetElementSize()) << c.format;
        EXPECT_EQ(RBOU_DYNAMIC, GL(pixels)->GetUsage()) << c.format;
        EXPECT_EQ(zanOpenGLBufferBase::TARGET_PIXEL, GL(pixels)->GetTarget()) << c.format;
    }
}

TEST_F(BufferGL, ImmediateDrawsShareOneStreamThatIsReplacedOnlyForABatchLargerThanItself) {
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

TEST_F(BufferGL, ManyImmediateDrawsInOneFrameKeepTheirOwnDataAcrossWrapsOfTheStreams) {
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

TEST_F(BufferGL, AnImmediateBatchBeyondSixteenBitIndicesIsRefused) {
    UseColorProgram();
    setenv("ZAN_HEADLESS", "Continue", 1);
    std::vector<vertex_t> vertices(65537);
    const uint16_t indices[3] = {0, 1, 2};
    testing::internal::CaptureStderr();
    State().DrawIndexedGeometryImmediate(RGT_TRIANGLES, vertices.data(), indices, 65537, 3, VERTEX_LAYOUT, 3,
                                         sizeof(vertex_t), 2);
    const std::string box = testing::internal::GetCapturedStderr();
    setenv("ZAN_HEADLESS", "1", 1);
    EXPECT_NE(std::string::npos, box.find("indexSize != 2 || vertexCount <= 65536")) << box;
    EXPECT_EQ(0, State().GetCounters().drawCalls);

    // 32-bit indices may address them all; 65536 vertices are the most 16-bit ones can.
    std::vector<uint32_t> wide = {0, 1, 2};
    State().DrawIndexedGeometryImmediate(RGT_TRIANGLES, vertices.data(), wide.data(), 65537, 3, VERTEX_LAYOUT,
                                         3, sizeof(vertex_t), 4);
    State().DrawIndexedGeometryImmediate(RGT_TRIANGLES, vertices.data(), indices, 65536, 3, VERTEX_LAYOUT, 3,
                                         sizeof(vertex_t), 2);
    EXPECT_EQ(2, State().GetCounters().drawCalls);
}

TEST_F(BufferGL, IndexedDrawsWithoutAnyProgramDrawNothing) {
    zanRHI::ShadersGL().UseProgram(nullptr, 0);
    zanRHIShaderManager *manager = zanRHI::cShaders;
    zanRHI::cShaders = nullptr;
    zanRefCountPtr<zanRHIBuffer> vertices = QuadBuffer(-1, -1, 1, 1, GREEN);
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    DrawQuadBuffer(vertices.Get(), indices.Get());
    EXPECT_EQ(0, State().GetCounters().drawCalls);
    EXPECT_EQ(BLACK, CenterPixel());
    zanRHI::cShaders = manager;
}

TEST_F(BufferGL, InstancedDrawsAdvancePerInstanceAttributesAndIgnoreTheOffset) {
    const GLuint program = BuildProgram(
        "#version 150\n"
        "in vec3 attrib0; in vec4 attrib2; in vec2 attrib3; out vec4 colour;\n"
        "void main() { gl_Position = vec4(attrib0.xy + attrib3, 0.0, 1.0); colour = attrib2; }\n",
        "#version 150\n"
        "in vec4 colour; out vec4 fragColor;\n"
        "void main() { fragColor = colour; }\n");
    ASSERT_NE(0u, program);
    zanRHI::ShadersGL().UseProgram(nullptr, program);
    zanRefCountPtr<zanRHIBuffer> quad = QuadBuffer(-0.2f, -0.2f, 0.2f, 0.2f, GREEN);
    const float offsets[2][2] = {{-0.5f, 0.0f}, {0.5f, 0.0f}};
    zanRefCountPtr<zanRHIBuffer> perInstance =
        State().AllocateVertexBuffer(const_cast<float *>(&offsets[0][0]), 2, 8, RBOU_STATIC);
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    const rhiVertexLayoutInfo_t instanceLayout[1] = {{RVA_ATTRIB0 + 3, RVET_FLOAT2, 0, 1}};
    rhiVertexLayoutSet_t sets[2] = {{VERTEX_LAYOUT, &quad, 3, 0}, {instanceLayout, &perInstance, 1, 0}};

    PrintCapture printed;
    State().DrawInstancedGeometry(RGT_TRIANGLES, sets, 2, indices.Get(), 2, 0, 0, 1);
    EXPECT_NE(std::string::npos,
              printed.Text().find(
                  "zanRHIStateGL::DrawInstancedGeometry - Instance offsets not supported in OpenGL 3.2!\n"));
    EXPECT_EQ(GREEN, ReadPixel(windowWidth / 4, windowHeight / 2));
    EXPECT_EQ(GREEN, ReadPixel(3 * windowWidth / 4, windowHeight / 2));
    EXPECT_EQ(BLACK, CenterPixel());
    EXPECT_EQ(1, State().GetCounters().drawCalls);

    // The same slot back to per-vertex data: GL's divisor goes back to 0 with the record.
    const rhiVertexLayoutInfo_t perVertex[1] = {{RVA_ATTRIB0 + 3, RVET_FLOAT2, 0, 0}};
    sets[1].layout = perVertex;
    State().DrawIndexedGeometry(RGT_TRIANGLES, sets, 2, indices.Get(), 0, 0);
    EXPECT_EQ(0, AttributeInteger(3, GL_VERTEX_ATTRIB_ARRAY_DIVISOR));
    EXPECT_EQ(0u, State().VertexInput().GetVertexAttribute(3).divisor);
    zanRHI::ShadersGL().UseProgram(nullptr, 0);
    glDeleteProgram(program);
}

TEST_F(BufferGL, ElementTypesReachGLAsTheirTableSays) {
    struct Case {
        int type;
        GLenum glType;
        int components;
        bool normalized;
        bool integer;
    };
    const Case cases[] = {
        {RVET_FLOAT1, GL_FLOAT, 1, false, false},
        {RVET_FLOAT4, GL_FLOAT, 4, false, false},
        {RVET_UBYTE4, GL_UNSIGNED_BYTE, 4, false, true},
        {RVET_UBYTE4_NORM, GL_UNSIGNED_BYTE, 4, true, false},
        {RVET_SHORT2, GL_SHORT, 2, false, true},
        {RVET_SHORT4, GL_SHORT, 4, false, true},
        {RVET_USHORT2, GL_UNSIGNED_SHORT, 2, false, true},
        {RVET_USHORT2_B, GL_UNSIGNED_SHORT, 2, false, true},
        {RVET_SHORT2_NORM, GL_SHORT, 2, true, false},
        {RVET_USHORT2_NORM, GL_UNSIGNED_SHORT, 2, true, false},
        {RVET_UINT1, GL_UNSIGNED_INT, 1, false, true},
        {RVET_INT1, GL_INT, 1, false, true},
    };
    zanRefCountPtr<zanRHIBuffer> vertices = State().AllocateVertexBuffer(nullptr, 4, 32, RBOU_STATIC);
    vertices->Bind();
    for (const Case &c : cases) {
        State().VertexInput().EnableVertexAttribute(RVA_ATTRIB0, true);
        State().VertexInput().EnableVertexElement(RVA_ATTRIB0, static_cast<rhiVertexElementType_t>(c.type), 8,
                                                  32, nullptr, GL(vertices)->GetName(), 0);
        EXPECT_EQ(static_cast<GLint>(c.glType), AttributeInteger(0, GL_VERTEX_ATTRIB_ARRAY_TYPE)) << c.type;
        EXPECT_EQ(c.components, AttributeInteger(0, GL_VERTEX_ATTRIB_ARRAY_SIZE)) << c.type;
        EXPECT_EQ(c.normalized, AttributeInteger(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED) != 0) << c.type;
        EXPECT_EQ(c.integer, AttributeInteger(0, GL_VERTEX_ATTRIB_ARRAY_INTEGER) != 0) << c.type;
        EXPECT_EQ(32, AttributeInteger(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE)) << c.type;
        EXPECT_EQ(c.normalized, State().VertexInput().GetVertexAttribute(0).normalized) << c.type;
    }
    State().VertexInput().EnableVertexAttribute(RVA_ATTRIB0, false);
    EXPECT_EQ(GL_FALSE, AttributeInteger(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED));
    EXPECT_EQ(0u, State().VertexInput().GetVertexAttribute(0).elementType);
}
