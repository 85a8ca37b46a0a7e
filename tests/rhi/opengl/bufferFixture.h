// The setting of the GL buffer and draw tests: the render state's test setting with helpers that
// make a quad's vertex and index buffers, draw them through the render state and read GL's
// attribute state and the window's corners back.
//
//     class VertexInputGL : public zanBufferGLTest {};
//     TEST_F(VertexInputGL, X) {
//         UseColorProgram();
//         zanRefCountPtr<zanRHIBuffer> vertices = QuadBuffer(-1, -1, 1, 1, GREEN);
//         zanRefCountPtr<zanRHIBuffer> indices = QuadIndices();
//         DrawQuadBuffer(vertices.Get(), indices.Get());
//     }
#pragma once

#include "rhi/opengl/bufferGL.h"
#include "rhi/opengl/stateFixture.h"

class zanBufferGLTest : public zanStateGLTest {
  protected:
    static constexpr uint16_t QUAD_INDICES16[6] = {0, 1, 2, 0, 2, 3};
    static constexpr uint32_t QUAD_INDICES32[6] = {0, 1, 2, 0, 2, 3};

    static zanOpenGLBufferBase *GL(const zanRefCountPtr<zanRHIBuffer> &buffer) {
        return static_cast<zanOpenGLBufferBase *>(buffer.Get());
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
