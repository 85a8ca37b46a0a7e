#include "rhi/opengl/bufferGL.h"

#include "framework/assertion.h"
#include "framework/log.h"
#include "rhi/opengl/shaderManagerGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/rhi.h"
#include "rhi/rhiShader.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstring>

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
    if (glGetError() == GL_OUT_OF_MEMORY) {
        Delete();
    } else {
        UnBind();
    }
}

zanOpenGLBufferBase::~zanOpenGLBufferBase() {
    Delete();
}

void zanOpenGLBufferBase::Bind() {
    glBindBuffer(m_target, m_name);
    m_owner.BufferBound(m_target, m_name);
}

void zanOpenGLBufferBase::UnBind() {
    glBindBuffer(m_target, 0);
    m_owner.BufferBound(m_target, 0);
}

void zanOpenGLBufferBase::Delete() {
    if (m_name == 0) {
        return;
    }
    m_owner.BufferDeleted(m_name);
    glDeleteBuffers(1, &m_name);
    m_name = 0;
    // Deleting a mapped buffer unmaps it.
    m_mapped = false;
}

void *zanOpenGLBufferBase::Map(rBufferAccessType_t access, bool orphan) {
    zanAssert(this->m_usageType != RBOU_STATIC);
    if (access > RBA_READ_WRITE || access < RBA_READ_ONLY || m_name == 0) {
        return nullptr;
    }
    Bind();
    if (orphan) {
        glBufferData(m_target, m_size, nullptr, m_glUsage);
    }
    void *pointer = glMapBuffer(m_target, GL_READ_ONLY + static_cast<GLenum>(access));
    m_mapped = pointer != nullptr;
    return pointer;
}

void *zanOpenGLBufferBase::MapRangeUnsynchronized(uint32_t offset, uint32_t length, bool orphan) {
    zanAssert(this->m_usageType != RBOU_STATIC);
    if (m_name == 0 || length == 0 || offset > m_size || length > m_size - offset) {
        return nullptr;
    }
    Bind();
    if (orphan) {
        glBufferData(m_target, m_size, nullptr, m_glUsage);
    }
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
    UnBind();
}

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
    switch (target) {
    case zanOpenGLBufferBase::TARGET_INDEX:
        return indexBufferList;
    case zanOpenGLBufferBase::TARGET_PIXEL:
        return pixelBufferList;
    case zanOpenGLBufferBase::TARGET_UNIFORM:
        return uniformBufferList;
    default:
        return vertexBufferList;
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
    zanOpenGLPixelBuffer *buffer =
        new zanOpenGLPixelBuffer(*this, rows * rowPixels * bytesPerPixel, 1, RBOU_DYNAMIC, data);
    buffer->SetElementSize(rowPixels * bytesPerPixel);
    return buffer;
}

void zanRHIStateGL::BufferBound(uint32_t target, uint32_t name) {
    if (target == zanOpenGLBufferBase::TARGET_VERTEX) {
        boundVertexBuffer = name;
    } else if (target == zanOpenGLBufferBase::TARGET_INDEX) {
        boundIndexBuffer = name;
    }
    if (name != 0) {
        counters.bufferBinds++;
    }
}

void zanRHIStateGL::BufferDeleted(uint32_t name) {
    if (name == 0) {
        return;
    }
    if (boundVertexBuffer == name) {
        boundVertexBuffer = 0;
    }
    if (boundIndexBuffer == name) {
        boundIndexBuffer = 0;
    }
    // GL detaches the buffer from the bound vertex array object; a record still naming it
    // would skip re-specifying the pointer when a new buffer gets the same name.
    for (vertexAttribute_t &attribute : attributes) {
        if (attribute.bufferName == name) {
            const uint32_t divisor = attribute.divisor;
            attribute = vertexAttribute_t{};
            attribute.divisor = divisor;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Vertex attributes
// ---------------------------------------------------------------------------------------------

void zanRHIStateGL::DisableAttributeSlot(int slot) {
    glDisableVertexAttribArray(static_cast<GLuint>(slot));
    if (attributes[slot].divisor != 0) {
        glVertexAttribDivisor(static_cast<GLuint>(slot), 0);
    }
    attributes[slot] = vertexAttribute_t{};
    attributeEnabled[slot] = false;
}

void zanRHIStateGL::EnableVertexAttribute(rVertexAttributes_t slot, bool on) {
    if (slot < 0 || slot >= MAX_VERTEX_ATTRIBUTES || attributeEnabled[slot] == on) {
        return;
    }
    if (on) {
        glEnableVertexAttribArray(static_cast<GLuint>(slot));
        attributeEnabled[slot] = true;
    } else {
        DisableAttributeSlot(slot);
    }
}

void zanRHIStateGL::ResetVertexAttributeState() {
    for (int slot = 0; slot < MAX_VERTEX_ATTRIBUTES; slot++) {
        if (attributeEnabled[slot]) {
            DisableAttributeSlot(slot);
        }
    }
}

void zanRHIStateGL::EnableVertexElement(rVertexAttributes_t slot, rhiVertexElementType_t elementType,
                                        uint64_t offset, uint32_t stride, const void *pointerBase,
                                        uint32_t bufferName, uint32_t divisor) {
    if (slot < 0 || slot >= MAX_VERTEX_ATTRIBUTES) {
        return;
    }
    const glVertexElement_t element = TranslateVertexElement(static_cast<uint32_t>(elementType));
    const uint64_t pointer = offset + reinterpret_cast<uint64_t>(pointerBase);
    vertexAttribute_t &record = attributes[slot];
    if (record.pointer == pointer && record.elementType == static_cast<uint32_t>(elementType) &&
        record.glType == element.glType && record.stride == stride && record.bufferName == bufferName &&
        record.normalized == element.normalized && record.divisor == divisor) {
        return;
    }
    const void *glPointer = reinterpret_cast<const void *>(static_cast<uintptr_t>(pointer));
    // A type without components has no valid form; GL would only reject it.
    if (element.components > 0) {
        if (element.integer) {
            glVertexAttribIPointer(static_cast<GLuint>(slot), element.components, element.glType,
                                   static_cast<GLsizei>(stride), glPointer);
        } else {
            glVertexAttribPointer(static_cast<GLuint>(slot), element.components, element.glType,
                                  element.normalized ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(stride),
                                  glPointer);
        }
    }
    // Also when it goes back to 0: a divisor left on the slot would keep advancing it per
    // instance.
    if (divisor != record.divisor) {
        glVertexAttribDivisor(static_cast<GLuint>(slot), divisor);
    }
    record.pointer = pointer;
    record.elementType = static_cast<uint32_t>(elementType);
    record.glType = element.glType;
    record.stride = stride;
    record.bufferName = bufferName;
    record.normalized = element.normalized;
    record.divisor = divisor;
}

void zanRHIStateGL::SetupDrawState(rhiVertexLayoutSet_t *sets, uint32_t setCount, zanRHIBuffer *indices) {
    SetupDrawState(sets, setCount,
                   indices != nullptr ? static_cast<zanOpenGLBufferBase *>(indices)->GetName() : 0u);
}

void zanRHIStateGL::SetupDrawState(rhiVertexLayoutSet_t *sets, uint32_t setCount, uint32_t indexBufferName) {
    bool used[MAX_VERTEX_ATTRIBUTES] = {};
    for (uint32_t s = 0; s < setCount; s++) {
        const rhiVertexLayoutSet_t &set = sets[s];
        zanOpenGLBufferBase *vertices = set.vertexBuffer != nullptr
                                            ? static_cast<zanOpenGLBufferBase *>(set.vertexBuffer->Get())
                                            : nullptr;
        if (vertices == nullptr) {
            continue;
        }
        if (vertices->GetName() != boundVertexBuffer) {
            vertices->Bind();
        }
        for (uint32_t e = 0; e < set.layoutCount; e++) {
            const rhiVertexLayoutInfo_t &entry = set.layout[e];
            if (entry.attribute >= static_cast<uint32_t>(MAX_VERTEX_ATTRIBUTES)) {
                continue;
            }
            const int slot = static_cast<int>(entry.attribute);
            used[slot] = true;
            if (!attributeEnabled[slot]) {
                glEnableVertexAttribArray(static_cast<GLuint>(slot));
                attributeEnabled[slot] = true;
            }
            EnableVertexElement(static_cast<rVertexAttributes_t>(slot),
                                static_cast<rhiVertexElementType_t>(entry.elementType), entry.offset,
                                vertices->GetElementSize(), nullptr, vertices->GetName(), entry.divisor);
        }
    }
    for (int slot = 0; slot < MAX_VERTEX_ATTRIBUTES; slot++) {
        if (attributeEnabled[slot] && !used[slot]) {
            DisableAttributeSlot(slot);
        }
    }
    if (indexBufferName != boundIndexBuffer) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBufferName);
        BufferBound(zanOpenGLBufferBase::TARGET_INDEX, indexBufferName);
    }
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
    const uintptr_t offset = static_cast<uintptr_t>(firstIndex) * elementSize;
    glDrawElements(TranslatePrimitive(type), static_cast<GLsizei>(count), indexType,
                   reinterpret_cast<const void *>(offset));
    counters.drawCalls++;
}

void zanRHIStateGL::DrawIndexedGeometry(rGeometryType_t type, zanRHIBuffer *vertices, zanRHIBuffer *indices,
                                        const rhiVertexLayoutInfo_t *layout, uint32_t layoutCount,
                                        uint32_t indexCount, uint32_t firstIndex) {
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
    counters.drawCalls++;
}

// Where one immediate draw's vertices and indices lie in the stream: each block starts at a
// whole number of its elements, so that the base vertex and the first index count in elements.
struct immediatePlacement_t {
    uint64_t vertexOffset;
    uint64_t indexOffset;
    uint64_t end;
};

static immediatePlacement_t PlaceImmediate(uint64_t from, uint32_t vertexBytes, uint32_t vertexSize,
                                           uint32_t indexBytes, uint32_t indexSize) {
    immediatePlacement_t place;
    place.vertexOffset = (from + vertexSize - 1) / vertexSize * vertexSize;
    place.indexOffset = (place.vertexOffset + vertexBytes + indexSize - 1) / indexSize * indexSize;
    place.end = place.indexOffset + indexBytes;
    return place;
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
    if (vertexCount == 0 || indexCount == 0 || vertexSize == 0 || indexSize == 0) {
        return;
    }
    const uint64_t vertexBytes = static_cast<uint64_t>(vertexCount) * vertexSize;
    const uint64_t indexBytes = static_cast<uint64_t>(indexCount) * indexSize;
    // From the stream's start the batch needs at most this much; GL buffer sizes here are 32-bit.
    const immediatePlacement_t fresh = PlaceImmediate(0, static_cast<uint32_t>(vertexBytes), vertexSize,
                                                      static_cast<uint32_t>(indexBytes), indexSize);
    if (vertexBytes > UINT32_MAX || indexBytes > UINT32_MAX || fresh.end > UINT32_MAX) {
        return;
    }
    immediatePlacement_t place = PlaceImmediate(immediateStream.offset, static_cast<uint32_t>(vertexBytes),
                                                vertexSize, static_cast<uint32_t>(indexBytes), indexSize);
    bool orphan = false;
    // A stream left without storage by a failed allocation is made again. A batch that would run
    // past the end goes to the start of fresh storage: orphaning leaves the old storage to the
    // draws queued from it, and between wraps nothing written is read by a queued draw, so the
    // maps need not wait.
    if (!immediateStream.buffer || immediateStream.buffer->GetName() == 0 ||
        immediateStream.buffer->GetSize() < fresh.end) {
        const uint32_t size =
            fresh.end > IMMEDIATE_STREAM_BYTES ? static_cast<uint32_t>(fresh.end) : IMMEDIATE_STREAM_BYTES;
        immediateStream.buffer =
            static_cast<zanOpenGLBufferBase *>(AllocateVertexBuffer(nullptr, size, 1, RBOU_DYNAMIC));
        place = fresh;
    } else if (place.end > immediateStream.buffer->GetSize()) {
        place = fresh;
        orphan = true;
    }
    zanOpenGLBufferBase &stream = *immediateStream.buffer;
    uint8_t *write = static_cast<uint8_t *>(
        stream.MapRangeUnsynchronized(static_cast<uint32_t>(place.vertexOffset),
                                      static_cast<uint32_t>(place.end - place.vertexOffset), orphan));
    if (write == nullptr) {
        return;
    }
    memcpy(write, vertices, vertexBytes);
    memcpy(write + (place.indexOffset - place.vertexOffset), indices, indexBytes);
    stream.UnMap();
    immediateStream.offset = static_cast<uint32_t>(place.end);
    if (!EnsureProgram()) {
        return;
    }
    // The stride is the stream's element size; the attribute pointers stay where they were and
    // the base vertex moves instead, so the cache keeps them.
    stream.SetElementSize(vertexSize);
    const zanRefCountPtr<zanRHIBuffer> source(&stream);
    rhiVertexLayoutSet_t set = {layout, &source, layoutCount, 0};
    SetupDrawState(&set, 1, stream.GetName());
    const uintptr_t firstIndex = static_cast<uintptr_t>(place.indexOffset);
    glDrawElementsBaseVertex(TranslatePrimitive(type), static_cast<GLsizei>(indexCount),
                             indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                             reinterpret_cast<const void *>(firstIndex),
                             static_cast<GLint>(place.vertexOffset / vertexSize));
    counters.drawCalls++;
    counters.immediateDrawCalls++;
}
