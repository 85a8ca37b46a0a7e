// Where the GL render state draws: the size of the current target (the window's, or the bound
// render target's), the viewport and the scissor test and rectangle. The scissor setters skip
// what is already in effect, as the fixed-function ones do; a clear of the whole target goes
// through here, since glClear obeys the scissor.
#pragma once

#include "rhi/opengl/frameCountersGL.h"

#include <cstdint>

class zanGLDrawArea {
  public:
    explicit zanGLDrawArea(glFrameCounters_t &frameCounters) : counters(frameCounters) {}

    // The scissor test to off in the cache (the render state's Reset turns it off in GL).
    void Forget() { scissorTestOn = false; }

    void SetTargetSize(int width, int height) {
        targetSize[0] = width;
        targetSize[1] = height;
    }
    int GetTargetWidth() const { return targetSize[0]; }
    int GetTargetHeight() const { return targetSize[1]; }

    // Sent every time.
    void SetViewport(int x, int y, int width, int height);
    const int *GetViewport() const { return viewport; }

    void SetScissorRectState(bool enable);
    // Only while the scissor test is on; while it is off the rectangle is not even stored.
    void SetScissorRect(int x, int y, int width, int height);
    // The rectangle becomes the whole current target.
    void ClearScissorRect() { SetScissorRect(0, 0, targetSize[0], targetSize[1]); }
    bool GetScissorTestEnabled() const { return scissorTestOn; }
    const int *GetScissorRect() const { return scissorRect; }

    // glClear of the GL buffer bits over the whole current target, whatever the scissor
    // rectangle; the scissor is left as it was.
    void ClearWholeTarget(uint32_t glBits);

  private:
    glFrameCounters_t &counters;
    int targetSize[2] = {0, 0};
    int viewport[4] = {0, 0, 0, 0};
    bool scissorTestOn = false;
    int scissorRect[4] = {0, 0, 0, 0};
};
