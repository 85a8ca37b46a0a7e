/*
 * Holds the uniform blocks, either in a GL uniform buffer or, where the context has none, in a CPU
 * copy called shadow whose members are sent one by one. A non-null shadow marks the emulated case,
 * and Lock, Unlock, Bind and Copy branch on it. For that case the constructor works out where each
 * member lies, and CommitEmulatedUniformBuffers walks the state's blocks and sends the current
 * program what changed. That commit has to run after the blocks are written and while the program
 * is in use.
 */
#include "rhi/opengl/uniformBufferGL.h"

#include "framework/log.h"
#include "rhi/opengl/bufferGL.h"
#include "rhi/opengl/shaderGL.h"
#include "rhi/opengl/shaderManagerGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/rhi.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstring>

zanRHIUniformBufferGL::zanRHIUniformBufferGL(zanRHIStateGL &state, const char *blockName, uint32_t bytes,
                                             rBufferUsage_t usage, members_t listMembers)
    : name(blockName), size(bytes) {
    static uint32_t nextSerial = 0;
    // Counts up before it is assigned, so the first block gets 1 and 0 belongs to none.
    serial = ++nextSerial;
    if (listMembers != nullptr) {
        listMembers(members);
    }
    // Needs both size and the filled member list, so it comes after listMembers.
    LayOutMembers();
    buffer = new zanOpenGLUniformBuffer(state, size, 1, usage, nullptr);
    const bool realBuffers = zanRHI::cCtx != nullptr && zanRHI::cCtx->HasUniformBuffers();
    if (!realBuffers) {
        // Every member is sent on every draw, written or not; zeros instead of whatever the
        // allocator left there.
        shadow = new uint8_t[size > 0 ? size : 1]();
    }
}

zanRHIUniformBufferGL::~zanRHIUniformBufferGL() {
    delete[] shadow;
    shadow = nullptr;
    buffer.Release();
}

uint32_t zanRHIUniformBufferGL::GetBufferName() const {
    const auto *glBuffer = static_cast<const zanOpenGLBufferBase *>(buffer.Get());
    return glBuffer != nullptr ? glBuffer->GetName() : 0;
}

void *zanRHIUniformBufferGL::Lock() {
    // In the emulated case callers write straight into the CPU copy, and the next commit finds the
    // changes by comparing bytes. Otherwise the buffer is mapped, and Unlock must follow before GL
    // uses it.
    if (shadow != nullptr) {
        return shadow;
    }
    mapped = buffer->Map(RBA_WRITE_ONLY, false);
    return mapped;
}

void zanRHIUniformBufferGL::Unlock() {
    if (shadow != nullptr) {
        return;
    }
    buffer->UnMap();
    mapped = nullptr;
}

void zanRHIUniformBufferGL::Bind() {
    // GL refuses a range of size 0, and -1 means that no binding point has been given yet.
    if (shadow != nullptr || bindingPoint == -1 || size == 0) {
        return;
    }
    glBindBufferRange(GL_UNIFORM_BUFFER, static_cast<GLuint>(bindingPoint), GetBufferName(), 0, size);
}

void zanRHIUniformBufferGL::Copy(void *data, uint32_t offset, uint32_t bytes) {
    // Zero bytes stands for the whole block, which only fits at offset 0.
    const uint32_t count = bytes == 0 ? size : bytes;
    // Written as a subtraction because offset + count could wrap: 16 + 4294967288 gives 8 in 32
    // bits and would pass for a 64 byte block. Testing offset > size first keeps the subtraction
    // from wrapping too.
    if (data == nullptr || offset > size || count > size - offset) {
        zan::cLog->Warning("zanRHIUniformBufferGL::Copy: %u bytes at %u do not fit the %u bytes of %s\n",
                           count, offset, size, name.c_str());
        return;
    }
    if (shadow != nullptr) {
        memcpy(shadow + offset, data, count);
        return;
    }
    Bind();
    const uint32_t bufferName = GetBufferName();
    if (bufferName == 0) {
        return; // no GPU storage: the write reaches nothing
    }
    // Before any program has given the block a binding point, Bind binds nothing: the write
    // must still land in this block's own buffer, not in whatever buffer is bound.
    glBindBuffer(GL_UNIFORM_BUFFER, bufferName);
    glBufferSubData(GL_UNIFORM_BUFFER, offset, count, data);
}

uint32_t zanRHIUniformBufferGL::AlignMember(uint32_t position, int alignment) {
    const uint32_t a = alignment > 0 ? static_cast<uint32_t>(alignment) : 1u;
    // Rounds up to a multiple of a, which must be a power of two for the mask to work. Position 20
    // with alignment 16 gives 35, masked to 32; position 32 stays 32.
    return (position + a - 1) & (~a + 1);
}

void zanRHIUniformBufferGL::LayOutMembers() {
    layout.clear();
    layout.reserve(members.Length());
    // position is the first free byte after the last member that was placed. An int aligned to 4
    // takes bytes 0 to 3, and a four-float vector aligned to 16 then starts at 16 and ends at 32.
    uint32_t position = 0;
    for (unsigned i = 0; i < members.Length(); i++) {
        const zanUniformMemberInfo &member = members[i];
        memberLayout_t entry = {AlignMember(position, member.bytesPerRow), 0, member.arrayCount, SHAPE_NONE};
        position = entry.start;

        uint32_t bytes = 0;
        if (member.baseType == 1 || member.baseType == 2 || member.baseType == 4) {
            bytes = 4;
            entry.shape = SHAPE_INT;
        } else if (member.baseType == 3 && member.rows == 4 && member.columns == 4) {
            bytes = 64;
            entry.shape = SHAPE_MAT4;
        } else if (member.baseType == 3 && member.rows == 1) {
            static const memberShape_t vectors[5] = {SHAPE_FLOAT, SHAPE_FLOAT, SHAPE_VEC2, SHAPE_VEC3,
                                                     SHAPE_VEC4};
            // Column counts outside 1 to 4 are treated as 1, which also keeps the index inside the
            // vectors table.
            const int columns = member.columns >= 1 && member.columns <= 4 ? member.columns : 1;
            bytes = static_cast<uint32_t>(columns) * 4;
            entry.shape = vectors[columns];
        } else {
            layout.push_back(entry); // a shape emulation cannot send takes no room either
            continue;
        }
        const int count = entry.count;
        // Computed in 64 bits so that a huge array count cannot wrap to a small extent and pass
        // the check below.
        const uint64_t extent = static_cast<uint64_t>(bytes) * static_cast<uint64_t>(count > 0 ? count : 0);
        if (count < 1 || entry.start > size || extent > size - entry.start) {
            entry.shape = SHAPE_NONE; // a layout reaching past the block would read past the copy
            layout.push_back(entry);
            continue;
        }
        entry.extent = static_cast<uint32_t>(extent);
        position = entry.start + entry.extent;
        layout.push_back(entry);
    }
}

void zanRHIUniformBufferGL::CommitEmulated(zanRHIShaderGL &program) const {
    if (shadow == nullptr) {
        return;
    }
    zanRHIShaderGL::emulatedBlock_t &sent = program.EmulatedBlock(*this);
    // Locations share their index with layout, which is why LayOutMembers pushes an entry even for
    // members that cannot be sent.
    for (size_t i = 0; i < layout.size(); i++) {
        const memberLayout_t &member = layout[i];
        const int location = sent.locations[i];
        if (member.shape == SHAPE_NONE || location == -1) {
            continue;
        }
        const uint8_t *at = shadow + member.start;
        uint8_t *last = sent.sent.data() + member.start;
        // Until a first commit the record holds nothing the program was really sent, so bytes that
        // happen to match must not skip the upload.
        if (sent.anySent && memcmp(at, last, member.extent) == 0) {
            continue;
        }
        // Updates the record kept for this program, not for the block alone, since GL stores
        // uniform values in each program.
        memcpy(last, at, member.extent);
        const GLsizei count = member.count;
        const auto *floats = reinterpret_cast<const GLfloat *>(at);
        switch (member.shape) {
        case SHAPE_INT:
            glUniform1iv(location, count, reinterpret_cast<const GLint *>(at));
            break;
        case SHAPE_FLOAT:
            glUniform1fv(location, count, floats);
            break;
        case SHAPE_VEC2:
            glUniform2fv(location, count, floats);
            break;
        case SHAPE_VEC3:
            glUniform3fv(location, count, floats);
            break;
        case SHAPE_VEC4:
            glUniform4fv(location, count, floats);
            break;
        case SHAPE_MAT4:
            glUniformMatrix4fv(location, count, GL_FALSE, floats);
            break;
        case SHAPE_NONE:
            break;
        }
    }
    sent.anySent = true;
}

// ---------------------------------------------------------------------------------------------
// The render state's uniform blocks
// ---------------------------------------------------------------------------------------------

zanSharedPtr<zanRHIUniformBuffer> zanRHIStateGL::AllocateUniformBuffer(const char *blockName, uint32_t size,
                                                                       rBufferUsage_t usage,
                                                                       uniformMembers_t members) {
    zanSharedPtr<zanRHIUniformBuffer> block(
        new zanRHIUniformBufferGL(*this, blockName, size, usage, members));
    // Puts the block in the list that the emulated commit walks; a block outside it would not be
    // sent.
    AddUniformBuffer(block);
    return block;
}

void zanRHIStateGL::AddUniformBuffer(const zanSharedPtr<zanRHIUniformBuffer> &block) {
    uniformBuffers.Push(block);
}

void zanRHIStateGL::CommitEmulatedUniformBuffers() {
    if (zanRHI::cCtx != nullptr && zanRHI::cCtx->HasUniformBuffers()) {
        return;
    }
    zanRHIShaderManagerGL &shaders = zanRHI::ShadersGL();
    zanRHIShaderGL *program = shaders.GetCurrentProgram();
    if (program == nullptr) {
        return;
    }
    // An alias draws with the default's GL program, whose uniform values are one set: the
    // default's record of what that program was sent is the one to keep up to date.
    if (program->IsAlias()) {
        zanRHIShaderGL *owner = shaders.GetDefaultProgram();
        // The names must match, because glUniform calls write to the program in use. Otherwise the
        // alias keeps its own record.
        if (owner != nullptr && owner->GetProgramName() == program->GetProgramName()) {
            program = owner;
        }
    }
    for (unsigned i = 0; i < uniformBuffers.Length(); i++) {
        // The cast is unchecked, so AddUniformBuffer must only be given blocks of the GL kind.
        const auto *block = static_cast<const zanRHIUniformBufferGL *>(uniformBuffers[i].Get());
        if (block != nullptr) {
            block->CommitEmulated(*program);
        }
    }
}
