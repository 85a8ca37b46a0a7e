/*
 * Sends the viewport, scissor and clear calls to GL and keeps a copy of the scissor state, against
 * which new rectangles are compared so that a repeated one costs no GL call.
 */
#include "rhi/opengl/drawAreaGL.h"

#include "rhi/opengl/fixedStateGL.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

static void StoreRect(int rect[4], int x, int y, int width, int height) {
    rect[0] = x;
    rect[1] = y;
    rect[2] = width;
    rect[3] = height;
}

void zanGLDrawArea::SetViewport(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
    StoreRect(viewport, x, y, width, height);
}

void zanGLDrawArea::SetScissorRectState(bool enable) {
    zanRHI::SwitchCapability(scissorTestOn, GL_SCISSOR_TEST, enable, counters);
}

void zanGLDrawArea::SetScissorRect(int x, int y, int width, int height) {
    // Order matters to callers: a rectangle given before the test is switched on is dropped, not
    // applied later.
    if (!scissorTestOn) {
        return;
    }
    if (scissorRect[0] == x && scissorRect[1] == y && scissorRect[2] == width && scissorRect[3] == height) {
        return;
    }
    glScissor(x, y, width, height);
    StoreRect(scissorRect, x, y, width, height);
}

void zanGLDrawArea::ClearWholeTarget(uint32_t glBits) {
    const int savedRect[4] = {scissorRect[0], scissorRect[1], scissorRect[2], scissorRect[3]};
    const bool scissorWasOn = scissorTestOn;
    // The test has to be on before the rectangle is widened, because SetScissorRect ignores its
    // arguments otherwise.
    if (!scissorWasOn) {
        SetScissorRectState(true);
    }
    SetScissorRect(0, 0, targetSize[0], targetSize[1]);
    glClear(glBits);
    if (!scissorWasOn) {
        SetScissorRectState(false);
    }
    SetScissorRect(savedRect[0], savedRect[1], savedRect[2], savedRect[3]);
}
