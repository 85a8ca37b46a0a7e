// A named uniform block ("RenderView" and the like): a block of shader constants that lives in
// a real GPU uniform buffer or, where the context says those are not used, is emulated by
// setting each member on the programs that declare the block. Made by the render state's
// AllocateUniformBuffer and held through a zanSharedPtr, not reference-counted itself.
//
//     uint8_t *block = static_cast<uint8_t *>( view->Lock() );   // write the members
//     view->Unlock();
//     view->Bind();
#pragma once

#include <cstdint>

class zanRHIUniformBuffer {
  public:
    virtual ~zanRHIUniformBuffer() = default;

    // A pointer to write the whole block through; null in the base.
    virtual void *Lock() { return nullptr; }
    virtual void Unlock() {}
    virtual void Bind() {}
    // Writes size bytes of data at offset into the block.
    virtual void Copy(void *data, uint32_t offset, uint32_t size) { (void)data, (void)offset, (void)size; }
};
