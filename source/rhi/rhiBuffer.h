// A GPU buffer: vertices, indices, pixels read back from a render target, or the storage of a
// real uniform block. Made by the render state's Allocate operations (or a uniform block) and
// held through counted references; the GPU storage goes with the last reference, or earlier
// with Delete, after which the buffer binds nothing.
//
//     zanRefCountPtr<zanRHIBuffer> vertices =
//         zanRHI::cState->AllocateVertexBuffer( data, count, sizeof( vtx_t ), RBOU_DYNAMIC );
//     void *write = vertices->Map( RBA_WRITE_ONLY, true );   // fresh storage, no stall
//     ... vertices->UnMap();
//
// Only dynamic buffers may be mapped: mapping a static one is an assertion failure.
#pragma once

#include "rhi/rhiResource.h"
#include "rhi/rhiTypes.h"

class zanRHIBuffer : public zanRefResource {
  public:
    explicit zanRHIBuffer(list_t &list) : zanRefResource(list) {}

    virtual void Bind() = 0;
    virtual void UnBind() = 0;
    // Frees the GPU storage now; the object stays and binds nothing.
    virtual void Delete() = 0;
    // A pointer to the contents until UnMap; null for an access above RBA_READ_WRITE. orphan
    // gives the buffer fresh storage first, so the GPU may still read the old contents.
    virtual void *Map(rBufferAccessType_t access, bool orphan) = 0;
    virtual void UnMap() = 0;
    virtual bool IsMapped() const = 0;
};
