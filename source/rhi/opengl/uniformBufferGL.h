// Named uniform blocks of the OpenGL back end, in the one mode the context chose at start-up
// (zanRHIContext::HasUniformBuffers):
// - real: the block's bytes live in a GL uniform buffer. A program that uses the block gives it
//   a binding point when it becomes current (zanRHIShaderGL::BindUniformBuffers): the blocks
//   a program uses are numbered from 0 in the order they were allocated.
// - emulated (the default): the block keeps a CPU copy of its bytes, and before every draw the
//   render state sends every member of every block to the current program as an ordinary
//   uniform of the member's name (CommitEmulatedUniformBuffers). A program that lacks a member
//   ignores it.
// The owner describes the layout once, as a list of members with their alignment, shape and
// array count, so emulation needs nothing from the shader.
//
//     zanSharedPtr<zanRHIUniformBuffer> view =
//         zanRHI::cState->AllocateUniformBuffer( "RenderView", 944, RBOU_DYNAMIC, GetMembers );
//     view->Copy( &projection, 0, 64 );    // 0 bytes: the whole block
//
// The render state keeps every block allocated until its Reset; the owner's shared pointer and
// the state's keep a block alive. A write that does not fit the block is refused with a
// warning. Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/zstring.h"
#include "rhi/rhiResource.h"
#include "rhi/rhiTypes.h"
#include "rhi/rhiUniformBuffer.h"

#include <cstdint>

class zanRHIBuffer;
class zanRHIShader;
class zanRHIStateGL;

class zanRHIUniformBufferGL : public zanRHIUniformBuffer {
  public:
    using members_t = void (*)(zanArray<zanUniformMemberInfo> &members);

    // Lists the members and creates the GPU buffer of size bytes (in both modes, in the state's
    // uniform-buffer list); in emulated mode also the CPU copy, zero-filled.
    zanRHIUniformBufferGL(zanRHIStateGL &state, const char *blockName, uint32_t bytes, rBufferUsage_t usage,
                          members_t members);
    ~zanRHIUniformBufferGL() override;
    zanRHIUniformBufferGL(const zanRHIUniformBufferGL &) = delete;
    zanRHIUniformBufferGL &operator=(const zanRHIUniformBufferGL &) = delete;

    // Real: the GPU buffer mapped for writing (no orphaning), until Unlock. Emulated: the copy.
    void *Lock() override;
    void Unlock() override;
    // Real, once a program gave the block a binding point: its buffer goes to that point.
    void Bind() override;
    // bytes 0 means the whole block. Real: written into the block's own GPU buffer.
    void Copy(void *data, uint32_t offset, uint32_t bytes) override;

    // Sends every member from the CPU copy to the program, which must be current.
    void CommitEmulated(zanRHIShader &program) const;

    const zanStr &GetName() const { return name; }
    uint32_t GetSize() const { return size; }
    const zanArray<zanUniformMemberInfo> &GetMembers() const { return members; }
    bool IsEmulated() const { return shadow != nullptr; }
    const uint8_t *GetShadowCopy() const { return shadow; }
    zanRHIBuffer *GetBuffer() const { return buffer.Get(); }
    uint32_t GetBufferName() const;
    int GetBindingPoint() const { return bindingPoint; }
    void SetBindingPoint(int point) { bindingPoint = point; }

    // Where a member's bytes start: position rounded up to the member's alignment.
    static uint32_t AlignMember(uint32_t position, int alignment);

  private:
    zanRefCountPtr<zanRHIBuffer> buffer;
    zanStr name;
    uint32_t size = 0;
    zanArray<zanUniformMemberInfo> members;
    void *mapped = nullptr;
    uint8_t *shadow = nullptr;
    int bindingPoint = -1;
};
