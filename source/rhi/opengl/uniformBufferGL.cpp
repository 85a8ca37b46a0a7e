#include "rhi/opengl/uniformBufferGL.h"

#include "framework/log.h"
#include "math/matrix.h"
#include "math/vector.h"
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
    if (listMembers != nullptr) {
        listMembers(members);
    }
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
    if (shadow != nullptr || bindingPoint == -1 || size == 0) {
        return;
    }
    glBindBufferRange(GL_UNIFORM_BUFFER, static_cast<GLuint>(bindingPoint), GetBufferName(), 0, size);
}

void zanRHIUniformBufferGL::Copy(void *data, uint32_t offset, uint32_t bytes) {
    const uint32_t count = bytes == 0 ? size : bytes;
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
    return (position + a - 1) & (~a + 1);
}

void zanRHIUniformBufferGL::CommitEmulated(zanRHIShader &program) const {
    if (shadow == nullptr) {
        return;
    }
    uint32_t position = 0;
    for (unsigned i = 0; i < members.Length(); i++) {
        const zanUniformMemberInfo &member = members[i];
        const uint32_t start = AlignMember(position, member.bytesPerRow);
        const int count = member.arrayCount;
        position = start;

        uint32_t bytes = 0;
        if (member.baseType == 1 || member.baseType == 2 || member.baseType == 4) {
            bytes = 4;
        } else if (member.baseType == 3 && member.rows == 4 && member.columns == 4) {
            bytes = 64;
        } else if (member.baseType == 3 && member.rows == 1) {
            bytes = member.columns == 4 ? 16 : member.columns == 3 ? 12 : member.columns == 2 ? 8 : 4;
        } else {
            continue; // a shape emulation cannot send takes no room either
        }
        const uint64_t extent = static_cast<uint64_t>(bytes) * static_cast<uint64_t>(count > 0 ? count : 0);
        if (count < 1 || start > size || extent > size - start) {
            continue; // a layout reaching past the block would read past the copy
        }
        const uint8_t *at = shadow + start;
        position = start + static_cast<uint32_t>(extent);

        if (bytes == 4 && member.baseType != 3) {
            if (count == 1) {
                int value = 0;
                memcpy(&value, at, sizeof(value));
                program.SetUniform(member.name, value);
            } else {
                program.SetUniform(member.name, reinterpret_cast<const int *>(at), count);
            }
        } else if (bytes == 64) {
            const auto *matrices = reinterpret_cast<const zanMatrix *>(at);
            if (count == 1) {
                program.SetUniform(member.name, *matrices, false);
            } else {
                program.SetUniform(member.name, matrices, false, count);
            }
        } else if (bytes == 16) {
            const auto *vectors = reinterpret_cast<const zanVec4 *>(at);
            if (count == 1) {
                program.SetUniform(member.name, *vectors);
            } else {
                program.SetUniform(member.name, vectors, count);
            }
        } else if (bytes == 12) {
            const auto *vectors = reinterpret_cast<const zanVec3 *>(at);
            if (count == 1) {
                program.SetUniform(member.name, *vectors);
            } else {
                program.SetUniform(member.name, vectors, count);
            }
        } else if (bytes == 8) {
            const auto *vectors = reinterpret_cast<const zanVec2 *>(at);
            if (count == 1) {
                program.SetUniform(member.name, *vectors);
            } else {
                program.SetUniform(member.name, vectors, count);
            }
        } else {
            const auto *values = reinterpret_cast<const float *>(at);
            if (count == 1) {
                program.SetUniform(member.name, *values);
            } else {
                program.SetUniform(member.name, values, count);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The render state's uniform blocks
// ---------------------------------------------------------------------------------------------

zanSharedPtr<zanRHIUniformBuffer> zanRHIStateGL::AllocateUniformBuffer(const char *blockName, uint32_t size,
                                                                       rBufferUsage_t usage,
                                                                       uniformMembers_t members) {
    zanSharedPtr<zanRHIUniformBuffer> block(
        new zanRHIUniformBufferGL(*this, blockName, size, usage, members));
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
    zanRHIShaderGL *program = zanRHI::ShadersGL().GetCurrentProgram();
    if (program == nullptr) {
        return;
    }
    for (unsigned i = 0; i < uniformBuffers.Length(); i++) {
        const auto *block = static_cast<const zanRHIUniformBufferGL *>(uniformBuffers[i].Get());
        if (block != nullptr) {
            block->CommitEmulated(*program);
        }
    }
}
