// The draw area of the GL render state on a real context (Xvfb, Mesa's llvmpipe): the scissor
// test and rectangle against drawing and clears, the viewport and the read-back it covers.
#include "rhi/opengl/drawAreaGL.h"

#include "rhi/opengl/stateFixture.h"

#include <vector>

namespace {

class DrawAreaGL : public zanStateGLTest {};

} // namespace

TEST_F(DrawAreaGL, ScissorLimitsDrawingButNeverAClear) {
    UseColorProgram();
    // Set while the test is off: no effect, not even stored, and not applied once it is on.
    State().SetScissorRect(1, 2, 3, 4);
    EXPECT_EQ(windowWidth, State().Area().GetScissorRect()[2]);
    State().SetScissorRectState(true);
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(windowWidth, box[2]);
    EXPECT_EQ(windowHeight, box[3]);

    State().SetScissorRect(0, 0, 8, 8);
    DrawFullQuad(RED);
    EXPECT_EQ(RED, ReadPixel(4, 4));
    EXPECT_EQ(BLACK, CenterPixel());

    // A depth-only clear with a small rectangle covers the whole target and leaves the
    // scissor as it was, in GL and in the cache.
    State().SetDepth(true);
    State().SetClearDepth(0.0f);
    State().ClearBuffer(2);
    State().SetClearDepth(1.0f);
    GLfloat depth = 1.0f;
    glReadPixels(windowWidth - 2, windowHeight - 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(0.0f, depth);
    EXPECT_TRUE(Enabled(GL_SCISSOR_TEST));
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(8, box[2]);
    EXPECT_EQ(8, box[3]);
    EXPECT_EQ(8, State().Area().GetScissorRect()[2]);
    EXPECT_TRUE(State().Area().GetScissorTestEnabled());

    State().SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    State().ClearBuffer(1);
    EXPECT_EQ(BLUE, ReadPixel(windowWidth - 2, windowHeight - 2));
}

TEST_F(DrawAreaGL, ViewportAndReadBackCoverTheStoredRectangle) {
    State().SetClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    State().ClearBuffer(1);
    State().SetViewport(4, 8, 3, 2);
    const int *rect = State().GetViewPortRect();
    EXPECT_EQ(4, rect[0]);
    EXPECT_EQ(8, rect[1]);
    EXPECT_EQ(3, rect[2]);
    EXPECT_EQ(2, rect[3]);
    GLint glRect[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, glRect);
    EXPECT_EQ(3, glRect[2]);

    // Width x height x 4 bytes, whatever the pack alignment was.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    std::vector<uint8_t> pixels(3 * 2 * 4 + 4, 0xcd);
    void *target = pixels.data();
    State().ReadPixelsFromFrameBuffer(&target);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(255, pixels[i * 4]) << i;
        EXPECT_EQ(0, pixels[i * 4 + 1]) << i;
    }
    EXPECT_EQ(0xcd, pixels[24]);
    EXPECT_EQ(8, Integer(GL_PACK_ALIGNMENT));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);

    State().ResetViewPort();
    EXPECT_EQ(windowWidth, State().GetViewPortRect()[2]);
    EXPECT_EQ(windowHeight, State().GetViewPortRect()[3]);
}
