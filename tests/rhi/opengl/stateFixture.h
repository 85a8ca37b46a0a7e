// The setting of the GL render state's tests: the GL test window, what GL reports of its own
// state, the state's count of state changes, and the colours the tests draw and expect.
//
//     class FixedStateGL : public zanStateGLTest {};
//     TEST_F(FixedStateGL, X) {
//         State().SetBlend(true);
//         EXPECT_TRUE(Enabled(GL_BLEND));
//     }
#pragma once

#include "rhi/opengl/stateGL.h"
#include "support/glTestWindow.h"

class zanStateGLTest : public zanGLTestWindow {
  protected:
    static constexpr pixel_t RED = {255, 0, 0, 255};
    static constexpr pixel_t GREEN = {0, 255, 0, 255};
    static constexpr pixel_t BLUE = {0, 0, 255, 255};
    static constexpr pixel_t BLACK = {0, 0, 0, 255};

    static int StateChanges() { return State().GetCounters().stateChanges; }
    static GLint Integer(GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }
    static bool Enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }
};
