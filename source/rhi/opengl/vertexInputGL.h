// The vertex input of the GL render state's draws: which attribute arrays are on, what each slot
// was last specified as, and the names bound to the vertex and index targets. A draw's set-up
// sends only what differs from the last draw's. The buffers tell it when they bind, unbind or
// delete: GL reuses freed names, and a stale name would skip a bind that is needed.
//
// Binding a program switches every array off, but only in the cache at first: the arrays stay
// on in GL, released, until the next draw's set-up switches off those it does not use. Every
// draw goes through that set-up, so each one still sees exactly its own arrays on, while a
// program bound for each surface no longer switches the same arrays off and on again and
// re-specifies their pointers around every draw.
#pragma once

#include "rhi/opengl/frameCountersGL.h"
#include "rhi/rhiTypes.h"

#include <cstdint>

class zanGLVertexInput {
  public:
    static constexpr int MAX_VERTEX_ATTRIBUTES = RVA_COUNT;

    // One vertex attribute slot as last specified.
    struct vertexAttribute_t {
        uint64_t pointer;
        uint32_t elementType;
        uint32_t glType;
        uint32_t stride;
        uint32_t bufferName;
        bool normalized;
        uint32_t divisor;
    };

    explicit zanGLVertexInput(glFrameCounters_t &frameCounters) : counters(frameCounters) {}

    // Every slot off and unspecified and no buffer bound, in the cache only (a new context, or
    // the render state's Reset).
    void Forget();
    void ForgetBoundBuffers();

    void EnableVertexAttribute(rVertexAttributes_t slot, bool on);
    // Every array off in GL at once (before a caller outside the draw set-up draws by hand).
    void ResetVertexAttributeState();
    // Every array off as far as the next draw is concerned; GL's are switched off by that draw's
    // set-up where it does not use them.
    void ReleaseVertexAttributes();
    void EnableVertexElement(rVertexAttributes_t slot, rhiVertexElementType_t elementType, uint64_t offset,
                             uint32_t stride, const void *pointerBase, uint32_t bufferName, uint32_t divisor);
    // The attribute arrays of the sets on, every other one off, and the index source bound (its GL
    // buffer name, 0 for none).
    void BindStreams(rhiVertexLayoutSet_t *sets, uint32_t setCount, uint32_t indexBufferName);

    // A buffer bound (or, with name 0, unbound) its target outside the draw set-up; the vertex
    // and index targets are cached.
    void BufferBound(uint32_t target, uint32_t name);
    // A buffer's name is about to be freed: GL unbinds it everywhere, and attribute pointers that
    // read from it must be specified again before the next draw.
    void BufferDeleted(uint32_t name);

    uint32_t GetBoundVertexBuffer() const { return boundVertexBuffer; }
    uint32_t GetBoundIndexBuffer() const { return boundIndexBuffer; }
    const vertexAttribute_t &GetVertexAttribute(int slot) const { return attributes[slot]; }
    // Whether the slot is on for the draws: a released array that GL still has on is not.
    bool IsVertexAttributeEnabled(int slot) const {
        return attributeEnabled[slot] && !attributeReleased[slot];
    }

  private:
    // Switches a slot's array off and forgets what it was specified as.
    void DisableAttributeSlot(int slot);

    glFrameCounters_t &counters;
    // On in GL.
    bool attributeEnabled[MAX_VERTEX_ATTRIBUTES] = {};
    // On in GL but switched off since by a program bind; its record still says what GL has.
    bool attributeReleased[MAX_VERTEX_ATTRIBUTES] = {};
    vertexAttribute_t attributes[MAX_VERTEX_ATTRIBUTES] = {};
    uint32_t boundVertexBuffer = 0;
    uint32_t boundIndexBuffer = 0;
};
