// Named uniform blocks of the OpenGL back end, in the one mode the context chose at start-up
// (zanRHIContext::HasUniformBuffers):
// - real: the block's bytes live in a GL uniform buffer. A program that uses the block gives it
//   a binding point when it becomes current (zanRHIShaderGL::BindUniformBuffers): the blocks
//   a program uses are numbered from 0 in the order they were allocated.
// - emulated (the default): the block keeps a CPU copy of its bytes, and before every draw the
//   render state sends the members of every block to the current program as ordinary uniforms
//   of the members' names (CommitEmulatedUniformBuffers). Each program looks the members'
//   locations up once and is sent only the members whose bytes changed since it last received
//   them. A program that lacks a member ignores it.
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
#include <vector>

class zanRHIBuffer;
class zanRHIShaderGL;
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

    // Sends the members that changed since the program last received them from the CPU copy;
    // the program must be current.
    void CommitEmulated(zanRHIShaderGL &program) const;

    const zanStr &GetName() const { return name; }
    uint32_t GetSize() const { return size; }
    const zanArray<zanUniformMemberInfo> &GetMembers() const { return members; }
    bool IsEmulated() const { return shadow != nullptr; }
    const uint8_t *GetShadowCopy() const { return shadow; }
    zanRHIBuffer *GetBuffer() const { return buffer.Get(); }
    uint32_t GetBufferName() const;
    int GetBindingPoint() const { return bindingPoint; }
    // Unique to this block for the whole run, unlike its address, which a later block may reuse.
    uint32_t GetSerial() const { return serial; }
    void SetBindingPoint(int point) { bindingPoint = point; }

    // Where a member's bytes start: position rounded up to the member's alignment.
    static uint32_t AlignMember(uint32_t position, int alignment);

  private:
    // A member as emulation sends it: where its bytes start, how many bytes and values, and
    // which glUniform call sends them (SHAPE_NONE for shapes it cannot send).
    enum memberShape_t : uint8_t {
        SHAPE_NONE,
        SHAPE_INT,
        SHAPE_FLOAT,
        SHAPE_VEC2,
        SHAPE_VEC3,
        SHAPE_VEC4,
        SHAPE_MAT4
    };
    struct memberLayout_t {
        uint32_t start;
        uint32_t extent;
        int count;
        memberShape_t shape;
    };
    // Where each member's bytes are, worked out once from the member list.
    void LayOutMembers();

    zanRefCountPtr<zanRHIBuffer> buffer;
    zanStr name;
    uint32_t size = 0;
    zanArray<zanUniformMemberInfo> members;
    void *mapped = nullptr;
    uint8_t *shadow = nullptr;
    int bindingPoint = -1;
    uint32_t serial = 0;
    std::vector<memberLayout_t> layout;
};
