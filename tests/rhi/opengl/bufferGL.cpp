// GL buffers and the draws of the render state, on a real context (Xvfb, Mesa's llvmpipe): pixels
// drawn through buffers, the index types, mapping, usage, pixel buffers, the immediate draws'
// limits and the element types.
#include "rhi/opengl/bufferGL.h"

#include "rhi/opengl/bufferFixture.h"
#include "rhi/rhi.h"
#include "support/printCapture.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class BufferGL : public zanBufferGLTest {};

} // namespace

// Draws one triangle with indices and then without, reading a pixel inside it and pixels near the
// window's corners. At mid-height it spans x from -0.25 to 0.25, so the centre is well inside.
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
    // A buffer without storage has the name 0, so this stops the test before a draw that could
    // show nothing.
    ASSERT_NE(0u, GL(vertexBuffer)->GetName());
    // The first 3 is the number of layout entries, the second the number of indices, and the 0 the
    // first index.
    State().DrawIndexedGeometry(RGT_TRIANGLES, vertexBuffer.Get(), indexBuffer.Get(), VERTEX_LAYOUT, 3, 3, 0);
    EXPECT_EQ(RED, CenterPixel());
    EXPECT_EQ(BLUE, ReadPixel(1, 1));
    EXPECT_EQ(BLUE, ReadPixel(windowWidth - 2, windowHeight - 2));
    EXPECT_EQ(1, State().GetCounters().drawCalls);

    // The same triangle without indices.
    State().ClearBuffer(1);
    // The 3 here counts layout entries, while the 3 in the call below counts vertices. The set
    // holds the address of the smart pointer, so that pointer must outlive the draw.
    rhiVertexLayoutSet_t set = {VERTEX_LAYOUT, &vertexBuffer, 3, 0};
    State().DrawGeometry(RGT_TRIANGLES, &set, 1, 3, 0);
    EXPECT_EQ(RED, CenterPixel());
    EXPECT_EQ(BLUE, ReadPixel(1, 1));
}

// The quad's first three indices make its lower right half and the last three its upper left, so
// one pixel in each corner tells which indices were used.
TEST_F(BufferGL, IndexSizeCountAndFirstIndexChooseWhatIsDrawn) {
    UseColorProgram();
    struct Case {
        uint32_t elementSize;
        uint32_t indexCount;
        uint32_t firstIndex;
        bool lowerRight;
        bool upperLeft;
    };
    // A count of 0 draws the whole index buffer. The first index counts indices, not bytes: 3
    // picks the second triangle with either size, 6 bytes in for 2-byte indices and 12 for 4-byte
    // ones.
    const Case cases[] = {
        {2, 6, 0, true, true},  {4, 6, 0, true, true},  {2, 0, 0, true, true},  {4, 0, 0, true, true},
        {2, 3, 0, true, false}, {2, 3, 3, false, true}, {4, 3, 3, false, true},
    };
    zanRefCountPtr<zanRHIBuffer> vertices = QuadBuffer(-1, -1, 1, 1, GREEN);
    for (const Case &c : cases) {
        // The allocation takes a pointer to non-const data, hence the casts on the constant
        // tables.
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

TEST_F(BufferGL, MappingWritesThroughFreshStorageAndRefusesUnknownAccess) {
    UseColorProgram();
    // Dynamic, because mapping a static buffer raises an assertion, as the next test shows.
    zanRefCountPtr<zanRHIBuffer> vertices = QuadBuffer(-1, -1, 1, 1, GREEN, RBOU_DYNAMIC);
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    DrawQuadBuffer(vertices.Get(), indices.Get());
    EXPECT_EQ(GREEN, CenterPixel());

    // An unknown access value must be turned down before anything changes: no pointer, no mapped
    // flag, and the same vertex buffer still bound as before.
    const uint32_t boundBefore = State().VertexInput().GetBoundVertexBuffer();
    EXPECT_EQ(nullptr, vertices->Map(static_cast<rBufferAccessType_t>(3), true));
    EXPECT_FALSE(vertices->IsMapped());
    EXPECT_EQ(boundBefore, State().VertexInput().GetBoundVertexBuffer());

    vertex_t *write = static_cast<vertex_t *>(vertices->Map(RBA_WRITE_ONLY, true));
    ASSERT_NE(nullptr, write);
    EXPECT_TRUE(vertices->IsMapped());
    // All four vertices are rewritten, so the check does not depend on old contents surviving a
    // map for writing.
    QuadVertices(write, -1, -1, 1, 1, 0.0f, BLUE);
    vertices->UnMap();
    EXPECT_FALSE(vertices->IsMapped());
    vertices->UnMap(); // not mapped: nothing
    // Without this the window would still hold the first draw's green, and the new colour could
    // not be told from a leftover.
    State().ClearBuffer(1);
    DrawQuadBuffer(vertices.Get(), indices.Get());
    EXPECT_EQ(BLUE, CenterPixel());

    const vertex_t *read = static_cast<const vertex_t *>(vertices->Map(RBA_READ_ONLY, false));
    ASSERT_NE(nullptr, read);
    // Byte 2 of the colour is the blue channel, so 255 in the last vertex shows that reading
    // returns what the earlier map wrote.
    EXPECT_EQ(255, read[3].rgba[2]);
    vertices->UnMap();
}

TEST_F(BufferGL, MappingAStaticBufferAssertsAndGoesOnWhenContinued) {
    // This value lets the program go on after a failed assertion, whose text goes to standard
    // error. The variable belongs to the whole process, so it is put back at the end; an ASSERT in
    // between could return early and leave it set.
    setenv("ZAN_HEADLESS", "Continue", 1);
    zanRefCountPtr<zanRHIBuffer> vertices = QuadBuffer(-1, -1, 1, 1, GREEN, RBOU_STATIC);
    testing::internal::CaptureStderr();
    void *pointer = vertices->Map(RBA_READ_ONLY, false);
    const std::string box = testing::internal::GetCapturedStderr();
    // Looks for the condition's source text, so rewording the assertion in the mapping code means
    // changing this string too.
    EXPECT_NE(std::string::npos, box.find("this->m_usageType != RBOU_STATIC")) << box;
    // The assertion only warns: once continued, the static buffer is mapped all the same and has
    // to be unmapped.
    EXPECT_NE(nullptr, pointer);
    vertices->UnMap();
    setenv("ZAN_HEADLESS", "1", 1);
}

TEST_F(BufferGL, UsageOtherThanStaticOrDynamicMakesNoStorage) {
    // The value 2 is neither static nor dynamic. The buffer object still exists and records its
    // size of 4 * 24 = 96 bytes, but has no GL name; binding it therefore binds 0, and mapping it
    // gives null.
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
    // The last case is a bare number rather than a named format and expects 4 bytes per pixel, the
    // same as RPF_RGBA8.
    const Case cases[] = {{RPF_RGB8, 3},  {RPF_RGBA8, 4},    {RPF_R8, 1},
                          {RPF_RG32F, 8}, {RPF_RGBA32F, 16}, {11, 4}};
    for (const Case &c : cases) {
        zanRefCountPtr<zanRHIBuffer> pixels =
            State().AllocatePixelBuffer(nullptr, 3, 5, static_cast<rhiPixelFormat_t>(c.format));
        // The buffer is 3 elements of 5 pixels each. For RPF_RG32F an element takes 5 * 8 = 40
        // bytes and the whole 120.
        EXPECT_EQ(3u * 5u * c.bytes, GL(pixels)->GetSize()) << c.format;
        EXPECT_EQ(5u * c.bytes, GL(pixels)->GetElementSize()) << c.format;
        EXPECT_EQ(RBOU_DYNAMIC, GL(pixels)->GetUsage()) << c.format;
        EXPECT_EQ(zanOpenGLBufferBase::TARGET_PIXEL, GL(pixels)->GetTarget()) << c.format;
    }
}

TEST_F(BufferGL, AnImmediateBatchBeyondSixteenBitIndicesIsRefused) {
    UseColorProgram();
    setenv("ZAN_HEADLESS", "Continue", 1);
    // One vertex too many: the last would be number 65536, and 16 bits end at 65535. The check
    // goes by the vertex count, since the indices used here are only 0, 1 and 2.
    std::vector<vertex_t> vertices(65537);
    const uint16_t indices[3] = {0, 1, 2};
    testing::internal::CaptureStderr();
    State().DrawIndexedGeometryImmediate(RGT_TRIANGLES, vertices.data(), indices, 65537, 3, VERTEX_LAYOUT, 3,
                                         sizeof(vertex_t), 2);
    const std::string box = testing::internal::GetCapturedStderr();
    setenv("ZAN_HEADLESS", "1", 1);
    EXPECT_NE(std::string::npos, box.find("indexSize != 2 || vertexCount <= 65536")) << box;
    // Continuing past the assertion must still skip the draw, not send it with indices that cannot
    // reach every vertex.
    EXPECT_EQ(0, State().GetCounters().drawCalls);

    // 32-bit indices may address them all; 65536 vertices are the most 16-bit ones can.
    std::vector<uint32_t> wide = {0, 1, 2};
    State().DrawIndexedGeometryImmediate(RGT_TRIANGLES, vertices.data(), wide.data(), 65537, 3, VERTEX_LAYOUT,
                                         3, sizeof(vertex_t), 4);
    State().DrawIndexedGeometryImmediate(RGT_TRIANGLES, vertices.data(), indices, 65536, 3, VERTEX_LAYOUT, 3,
                                         sizeof(vertex_t), 2);
    // Only the two accepted draws are counted; the refused one left the counter at 0.
    EXPECT_EQ(2, State().GetCounters().drawCalls);
}

TEST_F(BufferGL, IndexedDrawsWithoutAnyProgramDrawNothing) {
    zanRHI::ShadersGL().UseProgram(nullptr, 0);
    // Both the bound program and the shader manager are taken away, so the draw has nowhere to get
    // a program from. The manager is global and has to be put back before the test ends, which is
    // why no ASSERT stands in between.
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
    // Slot 3 is a shift added to each vertex position, so its value shows in where a quad lands.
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
    // Shifts of -0.5 and 0.5 in clip space put the quads' centres at a quarter and three quarters
    // of the window's width. They cover x from -0.7 to -0.3 and from 0.3 to 0.7, leaving the
    // centre black.
    const float offsets[2][2] = {{-0.5f, 0.0f}, {0.5f, 0.0f}};
    zanRefCountPtr<zanRHIBuffer> perInstance =
        State().AllocateVertexBuffer(const_cast<float *>(&offsets[0][0]), 2, 8, RBOU_STATIC);
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    // Divisor 1 moves to the next shift once per instance; the quad's own layout goes on per
    // vertex.
    const rhiVertexLayoutInfo_t instanceLayout[1] = {{RVA_ATTRIB0 + 3, RVET_FLOAT2, 0, 1}};
    rhiVertexLayoutSet_t sets[2] = {{VERTEX_LAYOUT, &quad, 3, 0}, {instanceLayout, &perInstance, 1, 0}};

    PrintCapture printed;
    // Two instances are asked for, and the final 1 is the instance offset. It is reported and
    // ignored, and the draw still takes place from the first instance.
    State().DrawInstancedGeometry(RGT_TRIANGLES, sets, 2, indices.Get(), 2, 0, 0, 1);
    EXPECT_NE(std::string::npos,
              printed.Text().find(
                  "zanRHIStateGL::DrawInstancedGeometry - Instance offsets not supported in OpenGL 3.2!\n"));
    EXPECT_EQ(GREEN, ReadPixel(windowWidth / 4, windowHeight / 2));
    EXPECT_EQ(GREEN, ReadPixel(3 * windowWidth / 4, windowHeight / 2));
    EXPECT_EQ(BLACK, CenterPixel());
    // Two instances are one draw call.
    EXPECT_EQ(1, State().GetCounters().drawCalls);

    // The same slot back to per-vertex data: GL's divisor goes back to 0 with the record.
    const rhiVertexLayoutInfo_t perVertex[1] = {{RVA_ATTRIB0 + 3, RVET_FLOAT2, 0, 0}};
    sets[1].layout = perVertex;
    State().DrawIndexedGeometry(RGT_TRIANGLES, sets, 2, indices.Get(), 0, 0);
    // GL's own state and the render state's record are checked separately: if they disagreed, a
    // later draw could skip a change that GL still needs.
    EXPECT_EQ(0, AttributeInteger(3, GL_VERTEX_ATTRIB_ARRAY_DIVISOR));
    EXPECT_EQ(0u, State().VertexInput().GetVertexAttribute(3).divisor);
    // Unbound first, because GL only marks a program for deletion while it is in use.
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
    // Integer types reach the shader as whole numbers and normalized ones as fractions, so no row
    // sets both flags. Plain floats set neither.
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
    // No data is needed, since nothing is drawn and only attribute state is read. The widest type,
    // four floats at offset 8, ends at byte 24 of the 32-byte stride.
    zanRefCountPtr<zanRHIBuffer> vertices = State().AllocateVertexBuffer(nullptr, 4, 32, RBOU_STATIC);
    // GL ties an attribute to the buffer bound at the moment it is described, and a core context
    // rejects a nonzero offset with none bound.
    vertices->Bind();
    // Each case reuses slot 0 without a reset, so a flag left over from the one before would show,
    // as when RVET_UBYTE4_NORM follows the integer RVET_UBYTE4.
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
    // Disabling must reach GL and also clear the recorded element type.
    State().VertexInput().EnableVertexAttribute(RVA_ATTRIB0, false);
    EXPECT_EQ(GL_FALSE, AttributeInteger(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED));
    EXPECT_EQ(0u, State().VertexInput().GetVertexAttribute(0).elementType);
}
