/*
 * Keeps a CPU record of GL's vertex attribute and buffer bindings and issues GL calls only where a
 * draw's request differs from that record. BindStreams drives a draw: it binds each set's vertex
 * buffer, has EnableVertexAttribute and EnableVertexElement bring the slots up to date, then
 * passes the leftover slots to DisableAttributeSlot. Code that changes these GL bindings elsewhere
 * must report it through BufferBound or BufferDeleted, or later comparisons run against stale
 * values.
 */
#include "rhi/opengl/vertexInputGL.h"

#include "rhi/opengl/bufferGL.h"

// Must precede the include: glcorearb.h declares the gl functions called below only when this is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

void zanGLVertexInput::Forget() {
    ForgetBoundBuffers();
    for (bool &on : attributeEnabled) {
        on = false;
    }
    for (bool &released : attributeReleased) {
        released = false;
    }
    for (vertexAttribute_t &attribute : attributes) {
        attribute = vertexAttribute_t{};
    }
}

// Makes no GL call. With both names at 0, the next draw that names a real buffer binds it again.
void zanGLVertexInput::ForgetBoundBuffers() {
    boundVertexBuffer = 0;
    boundIndexBuffer = 0;
}

void zanGLVertexInput::BufferBound(uint32_t target, uint32_t name) {
    if (target == zanOpenGLBufferBase::TARGET_VERTEX) {
        boundVertexBuffer = name;
    } else if (target == zanOpenGLBufferBase::TARGET_INDEX) {
        boundIndexBuffer = name;
    }
    // Unbinding is not counted. A bind to a target other than the two cached ones still is.
    if (name != 0) {
        counters.bufferBinds++;
    }
}

void zanGLVertexInput::BufferDeleted(uint32_t name) {
    // Unspecified slots carry buffer name 0, so letting 0 through would match and wipe their
    // records below.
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
            // The divisor belongs to the slot, not the buffer, so GL still has it. If a slot at
            // divisor 1 were recorded as 0, a later element with divisor 0 would look unchanged
            // and the slot would go on advancing per instance.
            const uint32_t divisor = attribute.divisor;
            attribute = vertexAttribute_t{};
            attribute.divisor = divisor;
        }
    }
}

void zanGLVertexInput::DisableAttributeSlot(int slot) {
    glDisableVertexAttribArray(static_cast<GLuint>(slot));
    // Puts GL's divisor back to 0 so that it agrees with the cleared record below.
    if (attributes[slot].divisor != 0) {
        glVertexAttribDivisor(static_cast<GLuint>(slot), 0);
    }
    attributes[slot] = vertexAttribute_t{};
    attributeEnabled[slot] = false;
    attributeReleased[slot] = false;
}

void zanGLVertexInput::EnableVertexAttribute(rVertexAttributes_t slot, bool on) {
    if (slot < 0 || slot >= MAX_VERTEX_ATTRIBUTES) {
        return;
    }
    if (on) {
        if (!attributeEnabled[slot]) {
            glEnableVertexAttribArray(static_cast<GLuint>(slot));
            attributeEnabled[slot] = true;
        }
        // A released array is still on in GL, so taking it back needs only this flag cleared and
        // no GL call.
        attributeReleased[slot] = false;
    } else if (attributeEnabled[slot]) {
        DisableAttributeSlot(slot);
    }
}

void zanGLVertexInput::ReleaseVertexAttributes() {
    for (int slot = 0; slot < MAX_VERTEX_ATTRIBUTES; slot++) {
        // Leaves attributeEnabled and the records alone, so a slot the next draw uses in the same
        // way costs no GL call.
        attributeReleased[slot] = attributeEnabled[slot];
    }
}

void zanGLVertexInput::ResetVertexAttributeState() {
    for (int slot = 0; slot < MAX_VERTEX_ATTRIBUTES; slot++) {
        if (attributeEnabled[slot]) {
            DisableAttributeSlot(slot);
        }
    }
}

// The buffer called bufferName must already be bound to the vertex target: GL ties the pointer to
// whatever is bound there at the call, and the name is only recorded here.
void zanGLVertexInput::EnableVertexElement(rVertexAttributes_t slot, rhiVertexElementType_t elementType,
                                           uint64_t offset, uint32_t stride, const void *pointerBase,
                                           uint32_t bufferName, uint32_t divisor) {
    if (slot < 0 || slot >= MAX_VERTEX_ATTRIBUTES) {
        return;
    }
    const glVertexElement_t element = TranslateVertexElement(static_cast<uint32_t>(elementType));
    // With a null base, as BindStreams passes, this is simply the byte offset into the bound
    // buffer.
    const uint64_t pointer = offset + reinterpret_cast<uint64_t>(pointerBase);
    vertexAttribute_t &record = attributes[slot];
    // The element type is compared as well as the GL type because the record holds no component
    // count.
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

void zanGLVertexInput::BindStreams(rhiVertexLayoutSet_t *sets, uint32_t setCount, uint32_t indexBufferName) {
    bool used[MAX_VERTEX_ATTRIBUTES] = {};
    for (uint32_t s = 0; s < setCount; s++) {
        const rhiVertexLayoutSet_t &set = sets[s];
        zanOpenGLBufferBase *vertices = set.vertexBuffer != nullptr
                                            ? static_cast<zanOpenGLBufferBase *>(set.vertexBuffer->Get())
                                            : nullptr;
        // A set without a buffer marks no slots as used, so its arrays go off below unless another
        // set names them.
        if (vertices == nullptr) {
            continue;
        }
        // Has to come before the elements, whose pointers attach to the bound buffer.
        if (vertices->GetName() != boundVertexBuffer) {
            vertices->Bind();
        }
        for (uint32_t e = 0; e < set.layoutCount; e++) {
            const rhiVertexLayoutInfo_t &entry = set.layout[e];
            if (entry.attribute >= static_cast<uint32_t>(MAX_VERTEX_ATTRIBUTES)) {
                continue;
            }
            const int slot = static_cast<int>(entry.attribute);
            // If two sets name the same slot, the later one's pointer stays.
            used[slot] = true;
            EnableVertexAttribute(static_cast<rVertexAttributes_t>(slot), true);
            EnableVertexElement(static_cast<rVertexAttributes_t>(slot),
                                static_cast<rhiVertexElementType_t>(entry.elementType), entry.offset,
                                vertices->GetElementSize(), nullptr, vertices->GetName(), entry.divisor);
        }
    }
    // Runs after all sets, so a slot used only by the last one is not switched off early.
    // Afterwards no slot is left released: used ones were taken back above, the others are
    // disabled here.
    for (int slot = 0; slot < MAX_VERTEX_ATTRIBUTES; slot++) {
        if (attributeEnabled[slot] && !used[slot]) {
            DisableAttributeSlot(slot);
        }
    }
    if (indexBufferName != boundIndexBuffer) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBufferName);
        // The bind above goes straight to GL, so the cache and the bind counter are updated by
        // hand.
        BufferBound(zanOpenGLBufferBase::TARGET_INDEX, indexBufferName);
    }
}
