// The vertex input of the render state's draws, on a real context (Xvfb, Mesa's llvmpipe): slots
// switched on and off, released by a program bind and settled by the next draw, repeated draws
// specified once, several streams, and the cached bindings kept honest across creation, mapping
// and deletion of buffers.
#include "rhi/opengl/vertexInputGL.h"

#include "rhi/opengl/bufferFixture.h"

namespace {

// Adds nothing to the base fixture. It only gives these tests a suite name of their own.
class VertexInputGL : public zanBufferGLTest {};

} // namespace

// Draws once with four slots and once with three, then compares the cached slot state with what GL
// itself reports. Both have to agree, since a later draw decides from the cache which GL calls it
// can leave out.
TEST_F(VertexInputGL, SlotsTheNextDrawDoesNotUseAreSwitchedOff) {
    UseColorProgram();
    zanRefCountPtr<zanRHIBuffer> vertices = QuadBuffer(-1, -1, 1, 1, GREEN);
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    // The fourth entry reads two floats at byte 12 of the vertex. Its last value is the divisor,
    // 2, which is read back from GL below, so slot 3 has two things to undo: the enable and the
    // divisor.
    const rhiVertexLayoutInfo_t fourSlots[4] = {
        VERTEX_LAYOUT[0], VERTEX_LAYOUT[1], VERTEX_LAYOUT[2], {RVA_ATTRIB0 + 3, RVET_FLOAT2, 12, 2}};
    State().DrawIndexedGeometry(RGT_TRIANGLES, vertices.Get(), indices.Get(), fourSlots, 4, 0, 0);
    EXPECT_TRUE(State().VertexInput().IsVertexAttributeEnabled(3));
    EXPECT_EQ(GL_TRUE, AttributeInteger(3, GL_VERTEX_ATTRIB_ARRAY_ENABLED));
    EXPECT_EQ(2, AttributeInteger(3, GL_VERTEX_ATTRIB_ARRAY_DIVISOR));

    // This draw has no use for slot 3, so the draw itself has to switch the slot off; nothing was
    // released or reset in between.
    DrawQuadBuffer(vertices.Get(), indices.Get());
    EXPECT_FALSE(State().VertexInput().IsVertexAttributeEnabled(3));
    EXPECT_EQ(GL_FALSE, AttributeInteger(3, GL_VERTEX_ATTRIB_ARRAY_ENABLED));
    // The divisor is separate from the enable in GL and survives a disable. Left at 2, it would
    // make the next user of slot 3 advance once per two instances instead of once per vertex.
    EXPECT_EQ(0, AttributeInteger(3, GL_VERTEX_ATTRIB_ARRAY_DIVISOR));
    EXPECT_EQ(0u, State().VertexInput().GetVertexAttribute(3).bufferName);
    EXPECT_EQ(GREEN, CenterPixel());

    // Slots 0 to 2 are still on from the last draw. The reset has to turn them off in the cache
    // and in GL at once, with no draw to help.
    State().VertexInput().ResetVertexAttributeState();
    for (int slot = 0; slot < 4; slot++) {
        EXPECT_FALSE(State().VertexInput().IsVertexAttributeEnabled(slot)) << slot;
        EXPECT_EQ(GL_FALSE, AttributeInteger(static_cast<GLuint>(slot), GL_VERTEX_ATTRIB_ARRAY_ENABLED))
            << slot;
    }
}

// Follows one set of arrays through release, draw and reset. A release changes only the cache, the
// next draw brings GL into line with it, and a reset changes both immediately.
TEST_F(VertexInputGL, ReleasedArraysStayOnInGLOnlyUntilADrawThatDoesNotUseThem) {
    UseColorProgram();
    zanRefCountPtr<zanRHIBuffer> green = QuadBuffer(-1, -1, 1, 1, GREEN);
    zanRefCountPtr<zanRHIBuffer> red = QuadBuffer(-1, -1, 1, 1, RED);
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    const rhiVertexLayoutInfo_t fourSlots[4] = {
        VERTEX_LAYOUT[0], VERTEX_LAYOUT[1], VERTEX_LAYOUT[2], {RVA_ATTRIB0 + 3, RVET_FLOAT2, 12, 2}};
    State().DrawIndexedGeometry(RGT_TRIANGLES, green.Get(), indices.Get(), fourSlots, 4, 0, 0);

    // What a program bind does: off for the draws, still on in GL.
    State().VertexInput().ReleaseVertexAttributes();
    // The one state in which cache and GL differ on purpose: the cache says off while GL still
    // says on. Slot 3 is included, so the first draw below starts with an array on that it must
    // turn off.
    for (int slot = 0; slot < 4; slot++) {
        EXPECT_FALSE(State().VertexInput().IsVertexAttributeEnabled(slot)) << slot;
        EXPECT_EQ(GL_TRUE, AttributeInteger(static_cast<GLuint>(slot), GL_VERTEX_ATTRIB_ARRAY_ENABLED))
            << slot;
    }

    // Each following draw sees exactly its own arrays on, from its own buffer.
    struct Case {
        const char *what;
        zanRHIBuffer *vertices;
        pixel_t colour;
    };
    // The order matters. The first case keeps the buffer and drops slot 3, the second changes the
    // buffer under slots that are still on in GL, and the third changes nothing, so a draw that
    // wrongly skipped its arrays after a release would show there.
    const Case cases[] = {{"a draw without the fourth slot", green.Get(), GREEN},
                          {"another buffer", red.Get(), RED},
                          {"the same buffer again", red.Get(), RED}};
    for (const Case &c : cases) {
        // Without the clear, the third case would find the red pixel of the second and pass even
        // if it drew nothing.
        State().ClearBuffer(1);
        DrawQuadBuffer(c.vertices, indices.Get());
        EXPECT_EQ(c.colour, CenterPixel()) << c.what;
        for (int slot = 0; slot < 3; slot++) {
            EXPECT_TRUE(State().VertexInput().IsVertexAttributeEnabled(slot)) << c.what << slot;
            EXPECT_EQ(GL_TRUE, AttributeInteger(static_cast<GLuint>(slot), GL_VERTEX_ATTRIB_ARRAY_ENABLED))
                << c.what << slot;
            // GL records a buffer for each attribute when its pointer is specified, apart from the
            // current array buffer binding. Reading it per slot catches a slot still pointing into
            // the previous case's buffer.
            EXPECT_EQ(static_cast<GLint>(GL(c.vertices)->GetName()),
                      AttributeInteger(static_cast<GLuint>(slot), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING))
                << c.what << slot;
        }
        EXPECT_EQ(GL_FALSE, AttributeInteger(3, GL_VERTEX_ATTRIB_ARRAY_ENABLED)) << c.what;
        EXPECT_EQ(0, AttributeInteger(3, GL_VERTEX_ATTRIB_ARRAY_DIVISOR)) << c.what;
        // Puts the next case back into the released state, so each of the three draws has to take
        // its arrays up again.
        State().VertexInput().ReleaseVertexAttributes();
    }

    // A reset does not wait for a draw: whoever draws by hand next finds every array off.
    State().VertexInput().ResetVertexAttributeState();
    // The last pass of the loop ended with a release, so slots 0 to 2 were still on in GL until
    // the reset.
    for (int slot = 0; slot < 3; slot++) {
        EXPECT_EQ(GL_FALSE, AttributeInteger(static_cast<GLuint>(slot), GL_VERTEX_ATTRIB_ARRAY_ENABLED))
            << slot;
    }
}

// Draws the same quad twice and expects the second draw to bind no buffer at all, while the
// attribute record stays as the first draw left it.
TEST_F(VertexInputGL, RepeatedDrawsFromTheSameBuffersBindAndSpecifyOnce) {
    UseColorProgram();
    zanRefCountPtr<zanRHIBuffer> vertices = QuadBuffer(-1, -1, 1, 1, GREEN);
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    DrawQuadBuffer(vertices.Get(), indices.Get());
    const int binds = State().GetCounters().bufferBinds;
    // A copy, not a reference: the second draw could change the record, and comparing it with
    // itself would prove nothing.
    const zanGLVertexInput::vertexAttribute_t first = State().VertexInput().GetVertexAttribute(2);
    DrawQuadBuffer(vertices.Get(), indices.Get());
    EXPECT_EQ(binds, State().GetCounters().bufferBinds);
    // Shows that the second draw was really issued, so the unchanged bind count does not come from
    // a skipped draw.
    EXPECT_EQ(2, State().GetCounters().drawCalls);
    const zanGLVertexInput::vertexAttribute_t &second = State().VertexInput().GetVertexAttribute(2);
    EXPECT_EQ(first.pointer, second.pointer);
    // With a buffer bound, GL takes the pointer as a byte offset. Slot 2 is the colour, four
    // normalized bytes that start at byte 20 of each vertex.
    EXPECT_EQ(20u, second.pointer);
    EXPECT_EQ(static_cast<uint32_t>(GL_UNSIGNED_BYTE), second.glType);
    EXPECT_TRUE(second.normalized);
    EXPECT_EQ(static_cast<uint32_t>(sizeof(vertex_t)), second.stride);
    EXPECT_EQ(GL(vertices)->GetName(), second.bufferName);
}

// Goes from an indexed draw to a plain one and checks that the element binding drops to 0 both in
// GL and in the cache.
TEST_F(VertexInputGL, ANonIndexedDrawUnbindsTheIndexBuffer) {
    UseColorProgram();
    zanRefCountPtr<zanRHIBuffer> vertices = QuadBuffer(-1, -1, 1, 1, GREEN);
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    DrawQuadBuffer(vertices.Get(), indices.Get());
    EXPECT_EQ(static_cast<GLint>(GL(indices)->GetName()), Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING));
    rhiVertexLayoutSet_t set = {VERTEX_LAYOUT, &vertices, 3, 0};
    // One layout set and three vertices: a single triangle from the quad's vertices, read in order
    // without indices.
    State().DrawGeometry(RGT_TRIANGLES, &set, 1, 3, 0);
    EXPECT_EQ(0, Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING));
    EXPECT_EQ(0u, State().VertexInput().GetBoundIndexBuffer());
}

// Feeds one draw from two buffers. The position buffer also carries a colour, red, so the pixel
// tells which buffer slot 2 was read from.
TEST_F(VertexInputGL, StreamsOfSeveralBuffersAreSpecifiedEachAgainstItsOwnBuffer) {
    UseColorProgram();
    // Positions from one buffer, colours from another with a stride of its own.
    vertex_t positions[4];
    QuadVertices(positions, -1, -1, 1, 1, 0.0f, RED);
    // Opaque blue for all four vertices, tightly packed at 4 bytes each.
    const uint8_t colours[4][4] = {{0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}};
    zanRefCountPtr<zanRHIBuffer> positionBuffer =
        State().AllocateVertexBuffer(positions, 4, sizeof(vertex_t), RBOU_STATIC);
    zanRefCountPtr<zanRHIBuffer> colourBuffer =
        State().AllocateVertexBuffer(const_cast<uint8_t *>(&colours[0][0]), 4, 4, RBOU_STATIC);
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    // Slot 2 again, but at offset 0, because the colour buffer holds nothing except colours.
    const rhiVertexLayoutInfo_t colourLayout[1] = {{RVA_ATTRIB0 + 2, RVET_UBYTE4_NORM, 0, 0}};
    // The second set overrides slot 2 of the first.
    rhiVertexLayoutSet_t sets[2] = {{VERTEX_LAYOUT, &positionBuffer, 3, 0},
                                    {colourLayout, &colourBuffer, 1, 0}};
    State().DrawIndexedGeometry(RGT_TRIANGLES, sets, 2, indices.Get(), 0, 0);
    EXPECT_EQ(BLUE, CenterPixel());
    EXPECT_EQ(GL(colourBuffer)->GetName(), State().VertexInput().GetVertexAttribute(2).bufferName);
    // The stride follows the element size given when the buffer was allocated: 4 here, against
    // sizeof(vertex_t) for the slots that stay with the position buffer.
    EXPECT_EQ(4u, State().VertexInput().GetVertexAttribute(2).stride);
    EXPECT_EQ(GL(positionBuffer)->GetName(), State().VertexInput().GetVertexAttribute(0).bufferName);
}

TEST_F(VertexInputGL, MakingAnotherIndexBufferBetweenDrawsKeepsTheFirstBound) {
    UseColorProgram();
    zanRefCountPtr<zanRHIBuffer> vertices = QuadBuffer(-1, -1, 1, 1, GREEN);
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    DrawQuadBuffer(vertices.Get(), indices.Get());
    // Creation binds and unbinds the element target, which belongs to the vertex array.
    zanRefCountPtr<zanRHIBuffer> other = QuadIndices();
    // The cache has to record that creation left no index buffer bound. If it still named the
    // first one, the next draw would skip the bind and run without indices.
    EXPECT_EQ(0u, State().VertexInput().GetBoundIndexBuffer());
    State().ClearBuffer(1);
    DrawQuadBuffer(vertices.Get(), indices.Get());
    EXPECT_EQ(GREEN, CenterPixel());
}

// Takes the cached bindings through a map, an unmap, the release of both buffers and an early
// delete. After each step the cache must not name a buffer that GL no longer has bound, and the
// draws in between show that rendering recovers.
TEST_F(VertexInputGL, MappingAndDeletingBuffersKeepsTheCachedBindingsTrue) {
    UseColorProgram();
    zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
    zanRefCountPtr<zanRHIBuffer> green = QuadBuffer(-1, -1, 1, 1, GREEN, RBOU_DYNAMIC);
    DrawQuadBuffer(green.Get(), indices.Get());

    // Map and unmap another index buffer: the map binds it, the unmap leaves nothing bound.
    zanRefCountPtr<zanRHIBuffer> dynamicIndices =
        State().AllocateIndexBuffer(const_cast<uint16_t *>(QUAD_INDICES16), 6, 2, RBOU_DYNAMIC);
    ASSERT_NE(nullptr, dynamicIndices->Map(RBA_WRITE_ONLY, false));
    dynamicIndices->UnMap();
    // The earlier draw had bound the other index buffer. A cache that still held its name would
    // let the next draw skip a bind it needs.
    EXPECT_EQ(0u, State().VertexInput().GetBoundIndexBuffer());
    State().ClearBuffer(1);
    DrawQuadBuffer(green.Get(), indices.Get());
    EXPECT_EQ(GREEN, CenterPixel());

    // Delete both buffers of the draw; buffers made next may get their names again.
    const uint32_t oldVertexName = GL(green)->GetName();
    // Drops the test's references to both buffers of the last draw. The name had to be read before
    // this, while the buffer could still be asked for it.
    green = nullptr;
    indices = nullptr;
    EXPECT_EQ(0u, State().VertexInput().GetBoundVertexBuffer());
    EXPECT_EQ(0u, State().VertexInput().GetBoundIndexBuffer());
    for (int slot = 0; slot < 3; slot++) {
        // GL may give a deleted name to a new buffer. A slot that remembered the old name would
        // take the new buffer for the one already specified and leave its pointer unset.
        EXPECT_NE(oldVertexName, State().VertexInput().GetVertexAttribute(slot).bufferName) << slot;
    }
    zanRefCountPtr<zanRHIBuffer> red = QuadBuffer(-1, -1, 1, 1, RED);
    zanRefCountPtr<zanRHIBuffer> newIndices = QuadIndices();
    State().ClearBuffer(1);
    // Same layout and same quad as before, only red, so a stale match on a reused name would show
    // in the pixel.
    DrawQuadBuffer(red.Get(), newIndices.Get());
    EXPECT_EQ(RED, CenterPixel());

    // Delete frees the storage early: the buffer stays, with name 0, and binds nothing.
    red->Delete();
    EXPECT_EQ(0u, GL(red)->GetName());
    // Binding a buffer without a name has to come down to binding 0, not leave whatever was bound
    // before in place.
    red->Bind();
    EXPECT_EQ(0, Integer(GL_ARRAY_BUFFER_BINDING));
}
