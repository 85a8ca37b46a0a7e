/*
 * Wraps GL buffer objects and issues the back end's draws. A buffer gets its storage in its
 * constructor, tells the vertex input which buffer its target is left with so that the cached
 * state matches GL, and has GL name 0 once creation failed or Delete ran. The draws go through
 * SetupDrawState, which binds the vertex streams and the index buffer and commits the emulated
 * uniform buffers, before the GL call; the indexed ones also make sure that a program is current.
 * Immediate draws copy the caller's arrays into one shared stream buffer and then follow the same
 * path.
 */
#include "rhi/opengl/bufferGL.h"

#include "framework/assertion.h"
#include "framework/log.h"
#include "rhi/opengl/shaderManagerGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/rhi.h"
#include "rhi/rhiShader.h"

// Must come before the include: glcorearb.h declares the GL functions themselves, not just their
// pointer types, only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

// ---------------------------------------------------------------------------------------------
// The buffer
// ---------------------------------------------------------------------------------------------

zanOpenGLBufferBase::zanOpenGLBufferBase(zanRHIStateGL &state, uint32_t bufferTarget, uint32_t count,
                                         uint32_t bytesPerElement, rBufferUsage_t usage, const void *data)
    : zanRHIBuffer(state.BufferList(bufferTarget)), m_owner(state), m_size(count * bytesPerElement),
      m_elementSize(bytesPerElement), m_usageType(usage), m_target(bufferTarget) {
    if (usage != RBOU_STATIC && usage != RBOU_DYNAMIC) {
        return;
    }
    m_glUsage = usage == RBOU_STATIC ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW;
    m_mapped = false;
    glGenBuffers(1, &m_name);
    Bind();
    glBufferData(m_target, m_size, data, m_glUsage);
    // Running out of memory leaves an object without a GL buffer instead of failing the
    // constructor; Map and MapRangeUnsynchronized then return null.
    if (glGetError() == GL_OUT_OF_MEMORY) {
        Delete();
    } else {
        UnBind();
    }
}

zanOpenGLBufferBase::zanOpenGLBufferBase(zanRHIStateGL &state, uint32_t bufferTarget, uint32_t bytes,
                                         persistent_t)
    : zanRHIBuffer(state.BufferList(bufferTarget)), m_owner(state), m_size(bytes), m_elementSize(1),
      m_usageType(RBOU_DYNAMIC), m_target(bufferTarget) {
    m_glUsage = GL_DYNAMIC_DRAW;
    glGenBuffers(1, &m_name);
    Bind();
    // The storage and its mapping need the same access bits. Persistent lets the pointer stay in
    // use while GL draws from the buffer; coherent makes writes visible without a flush, but
    // nothing here waits for the GPU, so a writer must keep off bytes that pending draws still
    // read.
    const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glBufferStorage(m_target, m_size, nullptr, flags);
    if (glGetError() != GL_NO_ERROR) {
        Delete();
        return;
    }
    m_persistent = static_cast<uint8_t *>(glMapBufferRange(m_target, 0, m_size, flags));
    if (m_persistent == nullptr) {
        Delete();
        return;
    }
    UnBind();
}

zanOpenGLBufferBase::~zanOpenGLBufferBase() {
    Delete();
}

void zanOpenGLBufferBase::Bind() {
    glBindBuffer(m_target, m_name);
    m_owner.VertexInput().BufferBound(m_target, m_name);
}

void zanOpenGLBufferBase::UnBind() {
    glBindBuffer(m_target, 0);
    m_owner.VertexInput().BufferBound(m_target, 0);
}

void zanOpenGLBufferBase::Delete() {
    if (m_name == 0) {
        return;
    }
    // GL may hand the same number to a later buffer, so the vertex input must hear that this one
    // is gone before a record of it could be taken for the new one.
    m_owner.VertexInput().BufferDeleted(m_name);
    glDeleteBuffers(1, &m_name);
    m_name = 0;
    // Deleting a mapped buffer unmaps it, a persistent mapping too.
    m_mapped = false;
    m_persistent = nullptr;
}

void *zanOpenGLBufferBase::Map(rBufferAccessType_t access, bool orphan) {
    zanAssert(this->m_usageType != RBOU_STATIC);
    if (access > RBA_READ_WRITE || access < RBA_READ_ONLY || m_name == 0 || m_persistent != nullptr) {
        return nullptr;
    }
    Bind();
    if (orphan) {
        // Orphaning: GL gives the buffer new storage of the same size, so mapping need not wait
        // for draws still reading the old one. The former contents are lost.
        glBufferData(m_target, m_size, nullptr, m_glUsage);
    }
    // GL's read-only, write-only and read-write constants follow each other, so the access value
    // is added as an offset; the RBA_ values must keep that order.
    void *pointer = glMapBuffer(m_target, GL_READ_ONLY + static_cast<GLenum>(access));
    m_mapped = pointer != nullptr;
    return pointer;
}

void *zanOpenGLBufferBase::MapRangeUnsynchronized(uint32_t offset, uint32_t length, bool orphan) {
    zanAssert(this->m_usageType != RBOU_STATIC);
    // The range test subtracts because offset + length could wrap in 32 bits. For 1000 bytes,
    // offset 900 and length 200, 200 > 100 refuses the range; offset is compared first, so the
    // difference cannot go below 0.
    if (m_name == 0 || m_persistent != nullptr || length == 0 || offset > m_size ||
        length > m_size - offset) {
        return nullptr;
    }
    Bind();
    if (orphan) {
        glBufferData(m_target, m_size, nullptr, m_glUsage);
    }
    // GL neither waits for pending draws nor keeps the old bytes of the range. The caller must
    // write all of the range it wants read, and without orphan it must choose one that no pending
    // draw still reads.
    void *pointer = glMapBufferRange(
        m_target, offset, length, GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    m_mapped = pointer != nullptr;
    return pointer;
}

void zanOpenGLBufferBase::UnMap() {
    if (!m_mapped) {
        return;
    }
    m_mapped = false;
    // Map bound this buffer; the target may have been rebound since, and unmapping applies to
    // what is bound.
    glBindBuffer(m_target, m_name);
    glUnmapBuffer(m_target);
    // The direct bind above is not reported to the vertex input; this reports the state the target
    // ends in.
    UnBind();
}

// The last two values are flags: the first is set for the _NORM types, whose integers reach the
// shader as fractions (a colour byte of 255 as 1.0), the second for integer types without that
// scaling. An unknown type gives a component count of 0.
glVertexElement_t TranslateVertexElement(uint32_t elementType) {
    switch (elementType) {
    case RVET_FLOAT1:
        return {GL_FLOAT, 1, false, false};
    case RVET_FLOAT2:
        return {GL_FLOAT, 2, false, false};
    case RVET_FLOAT3:
        return {GL_FLOAT, 3, false, false};
    case RVET_FLOAT4:
        return {GL_FLOAT, 4, false, false};
    case RVET_UBYTE4:
        return {GL_UNSIGNED_BYTE, 4, false, true};
    case RVET_UBYTE4_NORM:
        return {GL_UNSIGNED_BYTE, 4, true, false};
    case RVET_SHORT2:
        return {GL_SHORT, 2, false, true};
    case RVET_SHORT4:
        return {GL_SHORT, 4, false, true};
    case RVET_USHORT2:
    case RVET_USHORT2_B:
        return {GL_UNSIGNED_SHORT, 2, false, true};
    case RVET_SHORT2_NORM:
        return {GL_SHORT, 2, true, false};
    case RVET_USHORT2_NORM:
        return {GL_UNSIGNED_SHORT, 2, true, false};
    case RVET_UINT1:
        return {GL_UNSIGNED_INT, 1, false, true};
    case RVET_INT1:
        return {GL_INT, 1, false, true};
    default:
        return {0, 0, false, true};
    }
}

// ---------------------------------------------------------------------------------------------
// Allocation and the bound-buffer names
// ---------------------------------------------------------------------------------------------

zanRefResource::list_t &zanRHIStateGL::BufferList(uint32_t target) {
    // The buffer constructors call this while initialising their base class, so it goes by the
    // target alone. Vertex buffers, and any target not named here, fall to the default.
    switch (target) {
    case zanOpenGLBufferBase::TARGET_INDEX:
        return resources.indexBufferList;
    case zanOpenGLBufferBase::TARGET_PIXEL:
        return resources.pixelBufferList;
    case zanOpenGLBufferBase::TARGET_UNIFORM:
        return resources.uniformBufferList;
    default:
        return resources.vertexBufferList;
    }
}

zanRHIBuffer *zanRHIStateGL::AllocateVertexBuffer(void *data, uint32_t count, uint32_t elementSize,
                                                  rBufferUsage_t usage) {
    return new zanOpenGLVertexBuffer(*this, count, elementSize, usage, data);
}

zanRHIBuffer *zanRHIStateGL::AllocateIndexBuffer(void *data, uint32_t count, uint32_t elementSize,
                                                 rBufferUsage_t usage) {
    return new zanOpenGLIndexBuffer(*this, count, elementSize, usage, data);
}

zanRHIBuffer *zanRHIStateGL::AllocatePixelBuffer(void *data, uint32_t rows, uint32_t rowPixels,
                                                 rhiPixelFormat_t format) {
    const uint32_t bytesPerPixel = static_cast<uint32_t>(zanRHI::GetPixelFormatInfo(format).bytesPerPixel);
    // Passed as a count of single bytes, then given one row as its element: 64 rows of 256 pixels
    // at 4 bytes make 65536 bytes with an element size of 1024.
    zanOpenGLPixelBuffer *buffer =
        new zanOpenGLPixelBuffer(*this, rows * rowPixels * bytesPerPixel, 1, RBOU_DYNAMIC, data);
    buffer->SetElementSize(rowPixels * bytesPerPixel);
    return buffer;
}

void zanRHIStateGL::SetupDrawState(rhiVertexLayoutSet_t *sets, uint32_t setCount, zanRHIBuffer *indices) {
    SetupDrawState(sets, setCount,
                   indices != nullptr ? static_cast<zanOpenGLBufferBase *>(indices)->GetName() : 0u);
}

void zanRHIStateGL::SetupDrawState(rhiVertexLayoutSet_t *sets, uint32_t setCount, uint32_t indexBufferName) {
    vertexInput.BindStreams(sets, setCount, indexBufferName);
    CommitEmulatedUniformBuffers();
}

// ---------------------------------------------------------------------------------------------
// Draws
// ---------------------------------------------------------------------------------------------

static GLenum TranslatePrimitive(rGeometryType_t type) {
    return type == RGT_TRIANGLES ? GL_TRIANGLES : GL_LINES;
}

// Whether a program is in use, falling back to the default program; false when there is none.
// The shader manager's record is trusted rather than GL asked on every draw: the manager makes
// every program current (nothing above the back end calls glUseProgram), and an indexed draw
// without a program is a GL error that draws nothing.
static bool EnsureProgram() {
    const zanRHIShaderManagerGL &shaders = zanRHI::ShadersGL();
    if (shaders.GetCurrentProgramName() != 0) {
        return true;
    }
    if (zanRHI::cShaders == nullptr) {
        return false;
    }
    zanRHI::cShaders->SetDefaultShaders();
    return shaders.GetCurrentProgramName() != 0;
}

void zanRHIStateGL::DrawGeometry(rGeometryType_t type, rhiVertexLayoutSet_t *sets, uint32_t setCount,
                                 uint32_t vertexCount, uint32_t firstVertex) {
    SetupDrawState(sets, setCount, nullptr);
    glDrawArrays(TranslatePrimitive(type), static_cast<GLint>(firstVertex),
                 static_cast<GLsizei>(vertexCount));
    NoteDraw();
    counters.drawCalls++;
}

void zanRHIStateGL::DrawIndexedGeometry(rGeometryType_t type, rhiVertexLayoutSet_t *sets, uint32_t setCount,
                                        zanRHIBuffer *indices, uint32_t indexCount, uint32_t firstIndex) {
    if (indices == nullptr || !EnsureProgram()) {
        return;
    }
    SetupDrawState(sets, setCount, indices);
    const zanOpenGLBufferBase *indexBuffer = static_cast<const zanOpenGLBufferBase *>(indices);
    const uint32_t elementSize = indexBuffer->GetElementSize();
    const uint32_t count = indexCount != 0 ? indexCount : indexBuffer->GetElementCount();
    const GLenum indexType = elementSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    // GL wants a byte offset into the bound index buffer, passed as a pointer: firstIndex 6 with
    // 2-byte indices gives 12. Widening before the product keeps a large firstIndex from wrapping
    // on 64-bit platforms.
    const uintptr_t offset = static_cast<uintptr_t>(firstIndex) * elementSize;
    glDrawElements(TranslatePrimitive(type), static_cast<GLsizei>(count), indexType,
                   reinterpret_cast<const void *>(offset));
    NoteDraw();
    counters.drawCalls++;
}

void zanRHIStateGL::DrawIndexedGeometry(rGeometryType_t type, zanRHIBuffer *vertices, zanRHIBuffer *indices,
                                        const rhiVertexLayoutInfo_t *layout, uint32_t layoutCount,
                                        uint32_t indexCount, uint32_t firstIndex) {
    // A vertex layout set points to a counted pointer, so the bare buffer is wrapped in a local
    // one that lasts until the draw is issued.
    const zanRefCountPtr<zanRHIBuffer> stream(vertices);
    rhiVertexLayoutSet_t set = {layout, &stream, layoutCount, 0};
    DrawIndexedGeometry(type, &set, 1, indices, indexCount, firstIndex);
}

void zanRHIStateGL::DrawInstancedGeometry(rGeometryType_t type, rhiVertexLayoutSet_t *sets, uint32_t setCount,
                                          zanRHIBuffer *indices, uint32_t instanceCount, uint32_t indexCount,
                                          uint32_t firstIndex, uint32_t instanceOffset) {
    if (indices == nullptr || !EnsureProgram()) {
        return;
    }
    SetupDrawState(sets, setCount, indices);
    CommitEmulatedUniformBuffers();
    // The draw goes on regardless and starts at instance 0.
    if (instanceOffset != 0) {
        zan::cLog->Warning(
            "zanRHIStateGL::DrawInstancedGeometry - Instance offsets not supported in OpenGL 3.2!\n");
    }
    const zanOpenGLBufferBase *indexBuffer = static_cast<const zanOpenGLBufferBase *>(indices);
    const uint32_t elementSize = indexBuffer->GetElementSize();
    const uint32_t count = indexCount != 0 ? indexCount : indexBuffer->GetElementCount();
    const GLenum indexType = elementSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const uintptr_t offset = static_cast<uintptr_t>(firstIndex) * elementSize;
    glDrawElementsInstanced(TranslatePrimitive(type), static_cast<GLsizei>(count), indexType,
                            reinterpret_cast<const void *>(offset), static_cast<GLsizei>(instanceCount));
    NoteDraw();
    counters.drawCalls++;
}

void zanRHIStateGL::DrawIndexedGeometryImmediate(rGeometryType_t type, const void *vertices,
                                                 const void *indices, uint32_t vertexCount,
                                                 uint32_t indexCount, const rhiVertexLayoutInfo_t *layout,
                                                 uint32_t layoutCount, uint32_t vertexSize,
                                                 uint32_t indexSize) {
    // 16-bit indices address at most 65536 vertices; a batch beyond that has wrapped its
    // indices and would draw garbage.
    if (!zanCheck(indexSize != 2 || vertexCount <= 65536)) {
        return;
    }
    // A vertex size of 0 must not get past here, as the base vertex is found by dividing by it.
    if (vertexCount == 0 || indexCount == 0 || vertexSize == 0 || indexSize == 0) {
        return;
    }
    // The products are 64-bit, so that large counts of 4-byte indices cannot wrap before Write
    // sees the size.
    const uint64_t vertexBytes = static_cast<uint64_t>(vertexCount) * vertexSize;
    const uint64_t indexBytes = static_cast<uint64_t>(indexCount) * indexSize;
    zanGLImmediateStream::written_t place = {0, 0};
    if (!immediateStream.Write(*this, vertices, vertexBytes, vertexSize, indices, indexBytes, indexSize,
                               place)) {
        return;
    }
    if (!EnsureProgram()) {
        return;
    }
    zanOpenGLBufferBase &stream = *immediateStream.GetBuffer();
    // The stride is the stream's element size; the attribute pointers stay where they were and
    // the base vertex moves instead, so the cache keeps them.
    stream.SetElementSize(vertexSize);
    const zanRefCountPtr<zanRHIBuffer> source(&stream);
    rhiVertexLayoutSet_t set = {layout, &source, layoutCount, 0};
    // One GL buffer serves as both vertex source and index source, as Write places both arrays in
    // it.
    SetupDrawState(&set, 1, stream.GetName());
    const uintptr_t firstIndex = static_cast<uintptr_t>(place.indexOffset);
    // GL adds the base vertex to each index after reading it, so the 16-bit indices can stay
    // relative to the batch. With 24-byte vertices written at offset 4800 the base is 200, and
    // index 3 reads vertex 203 at byte 4872. The vertex offset must be a multiple of the vertex
    // size for this division to be exact.
    glDrawElementsBaseVertex(TranslatePrimitive(type), static_cast<GLsizei>(indexCount),
                             indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                             reinterpret_cast<const void *>(firstIndex),
                             static_cast<GLint>(place.vertexOffset / vertexSize));
    NoteDraw();
    counters.drawCalls++;
    counters.immediateDrawCalls++;
}
