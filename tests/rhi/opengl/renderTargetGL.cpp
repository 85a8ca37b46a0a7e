#include "rhi/opengl/renderTargetGL.h"

#include "rhi/opengl/contextGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/opengl/textureGL.h"
#include "rhi/rhi.h"
#include "rhi/rhiBuffer.h"
#include "rhi/rhiTexture.h"
#include "support/glTestWindow.h"
#include "support/printCapture.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class RenderTargetGL : public zanGLTestWindow {
  protected:
    zanRHIStateGL &State() { return zanRHI::StateGL(); }

    zanRHITexture *ColourTexture(int width, int height, rhiPixelFormat_t format = RPF_RGBA8) {
        return State().Allocate2DTexture(nullptr, RTC_CLAMP_TO_EDGE, RTF_NEAREST, format, 3, width, height, 1,
                                         1);
    }

    // A complete target with a texture on each listed attachment; the target holds the textures.
    zanRHIRenderTarget *Target(int width, int height, uint8_t flags, std::initializer_list<int> attachments) {
        zanRHIRenderTarget *target = State().AllocateRenderTarget(width, height, flags, 1);
        for (int index : attachments) {
            target->AddColorAttachment(index, ColourTexture(width, height), RPF_RGBA8, 0);
        }
        EXPECT_TRUE(target->IsComplete());
        return target;
    }

    void ClearTo(zanRHIRenderTarget *target, uint32_t bits, float r, float g, float b, float a) {
        State().BindRenderTarget(target, bits);
        State().SetClearColor(r, g, b, a);
        State().ClearBuffer(1);
    }

    // Every pixel of a colour attachment, read through the target.
    static std::vector<pixel_t> Pixels(zanRHIRenderTarget &target, int attachment) {
        zanRHITexture *texture = target.GetColorTexture(attachment);
        std::vector<pixel_t> pixels(static_cast<size_t>(texture->GetWidth() * texture->GetHeight()),
                                    pixel_t{1, 2, 3, 4});
        void *data = pixels.data();
        target.ReadPixels(attachment, &data);
        return pixels;
    }

    static void ExpectAll(const std::vector<pixel_t> &pixels, const pixel_t &expected) {
        for (size_t i = 0; i < pixels.size(); i++) {
            if (!(pixels[i] == expected)) {
                ADD_FAILURE() << "pixel " << i << " is " << pixels[i] << ", expected " << expected;
                return;
            }
        }
    }

    static GLint Integer(GLenum query) {
        GLint value = -1;
        glGetIntegerv(query, &value);
        return value;
    }
};

} // namespace

TEST_F(RenderTargetGL, ATargetClearedToAColourReadsBackThatColour) {
    zanRefCountPtr<zanRHIRenderTarget> target = Target(32, 16, 6, {0});
    ClearTo(target.Get(), 1, 1.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(32, State().Area().GetTargetWidth()) << "the clear covers the bound target";
    EXPECT_EQ(16, State().Area().GetTargetHeight());
    State().UnBindRenderTarget();
    EXPECT_EQ(windowWidth, State().Area().GetTargetWidth());
    EXPECT_EQ(windowHeight, State().Area().GetTargetHeight());

    ExpectAll(Pixels(*target, 0), pixel_t{255, 128, 0, 255});
    // The texture holds the picture, too: it can be sampled.
    zanRHITexture *texture = target->GetColorTexture(0);
    State().BindTexture(texture);
    std::vector<pixel_t> sampled(32 * 16);
    void *data = sampled.data();
    texture->GetImageData(data);
    ExpectAll(sampled, pixel_t{255, 128, 0, 255});

    // The window kept its own contents.
    State().SetClearColor(0, 0, 1, 1);
    State().ClearBuffer(1);
    ExpectAll(Pixels(*target, 0), pixel_t{255, 128, 0, 255});
    EXPECT_EQ((pixel_t{0, 0, 255, 255}), CenterPixel());
}

TEST_F(RenderTargetGL, BindingDrawsToTheSelectedTextureAttachmentsInOrder) {
    zanRefCountPtr<zanRHIRenderTarget> target = Target(8, 8, 0, {0, 1});
    ClearTo(target.Get(), 3, 0, 1, 0, 1);
    GLint drawBuffers[2] = {0, 0};
    glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffers[0]);
    glGetIntegerv(GL_DRAW_BUFFER1, &drawBuffers[1]);
    EXPECT_EQ(GL_COLOR_ATTACHMENT0, drawBuffers[0]);
    EXPECT_EQ(GL_COLOR_ATTACHMENT1, drawBuffers[1]);
    ClearTo(target.Get(), 2, 1, 0, 0, 1);
    State().UnBindRenderTarget();
    ExpectAll(Pixels(*target, 0), pixel_t{0, 255, 0, 255});
    ExpectAll(Pixels(*target, 1), pixel_t{255, 0, 0, 255});

    // Binding the bound target with the same bits changes nothing.
    State().BindRenderTarget(target.Get(), 1);
    const int before = State().GetCounters().stateChanges;
    State().BindRenderTarget(target.Get(), 1);
    EXPECT_EQ(before, State().GetCounters().stateChanges);
    State().UnBindRenderTarget();
    const int unbound = State().GetCounters().stateChanges;
    State().UnBindRenderTarget();
    EXPECT_EQ(unbound, State().GetCounters().stateChanges) << "nothing is bound";
    EXPECT_EQ(State().frameBuffers.windowFrameBuffer, static_cast<uint32_t>(Integer(GL_FRAMEBUFFER_BINDING)));
}

TEST_F(RenderTargetGL, RenderBufferAttachmentsAreNeitherBoundNorRead) {
    zanRefCountPtr<zanRHIRenderTarget> target = State().AllocateRenderTarget(8, 8, 0, 1);
    target->AddColorAttachment(0, nullptr, RPF_RGBA8, 0);
    EXPECT_TRUE(target->IsComplete());
    zanRHIRenderTargetGL *glTarget = static_cast<zanRHIRenderTargetGL *>(target.Get());
    const GLuint renderBuffer = glTarget->GetColorRenderBuffer(0);
    EXPECT_TRUE(glIsRenderbuffer(renderBuffer));
    EXPECT_EQ(nullptr, target->GetColorTexture(0));

    State().BindRenderTarget(target.Get(), 1);
    EXPECT_EQ(0u, State().frameBuffers.boundFrameBuffer) << "no texture attachment is selected";
    std::vector<pixel_t> untouched(64, pixel_t{7, 7, 7, 7});
    void *data = untouched.data();
    target->ReadPixels(0, &data);
    ExpectAll(untouched, pixel_t{7, 7, 7, 7});

    target->RemoveColorAttachment(0);
    EXPECT_EQ(0u, glTarget->GetColorRenderBuffer(0));
    EXPECT_FALSE(glIsRenderbuffer(renderBuffer));
}

TEST_F(RenderTargetGL, RemovingATextureAttachmentLetsGoOfTheTexture) {
    zanRefCountPtr<zanRHITexture> texture = ColourTexture(8, 8);
    zanRefCountPtr<zanRHIRenderTarget> target = State().AllocateRenderTarget(8, 8, 0, 1);
    target->AddColorAttachment(2, texture.Get(), RPF_RGBA8, 0);
    EXPECT_EQ(2, texture->GetReferenceCount());
    target->AddColorAttachment(2, texture.Get(), RPF_RGBA8, 0);
    EXPECT_EQ(2, texture->GetReferenceCount()) << "attaching the same texture again holds it once";
    EXPECT_EQ(texture.Get(), target->GetColorTexture(2));

    target->RemoveColorAttachment(2);
    EXPECT_EQ(1, texture->GetReferenceCount());
    EXPECT_EQ(nullptr, target->GetColorTexture(2));
    GLint attached = -1;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<zanRHIRenderTargetGL *>(target.Get())->GetFrameBuffer());
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &attached);
    glBindFramebuffer(GL_FRAMEBUFFER, State().frameBuffers.windowFrameBuffer);
    EXPECT_EQ(GL_NONE, attached);
}

TEST_F(RenderTargetGL, AFailingTargetIsRefusedAndLeaksNothing) {
    const int texturesBefore = zanRefResource::CountList(State().resources.textureList);
    GLuint frameBuffer = 0;
    GLuint depthBuffer = 0;
    GLuint colourBuffer = 0;
    {
        PrintCapture printed;
        // A DEPTH texture has no storage before its first copy: as a colour attachment it is
        // a bad one.
        zanRefCountPtr<zanRHIRenderTarget> target = State().AllocateRenderTarget(16, 16, 6, 1);
        target->AddColorAttachment(1, nullptr, RPF_RGBA8, 0);
        target->AddColorAttachment(
            0, State().Allocate2DTexture(nullptr, RTC_CLAMP_TO_EDGE, RTF_NEAREST, RPF_DEPTH, 0, 16, 16, 1, 1),
            RPF_RGBA8, 0);
        EXPECT_FALSE(target->IsComplete());
        EXPECT_TRUE(printed.Has(zanColor::yellow, "zanRHIRenderTargetGL::CheckStatus: bad attachment\n"))
            << printed.Text();

        zanRHIRenderTargetGL *glTarget = static_cast<zanRHIRenderTargetGL *>(target.Get());
        frameBuffer = glTarget->GetFrameBuffer();
        depthBuffer = glTarget->GetDepthRenderBuffer();
        colourBuffer = glTarget->GetColorRenderBuffer(1);
        EXPECT_TRUE(glIsFramebuffer(frameBuffer));
        EXPECT_TRUE(glIsRenderbuffer(depthBuffer));
        EXPECT_TRUE(glIsRenderbuffer(colourBuffer));
        EXPECT_EQ(1, zanRefResource::CountList(State().resources.renderTargetList));
    }
    // Released with its last reference: every GL object, the texture it held, its list entry.
    EXPECT_FALSE(glIsFramebuffer(frameBuffer));
    EXPECT_FALSE(glIsRenderbuffer(depthBuffer));
    EXPECT_FALSE(glIsRenderbuffer(colourBuffer));
    EXPECT_EQ(0, zanRefResource::CountList(State().resources.renderTargetList));
    EXPECT_EQ(texturesBefore, zanRefResource::CountList(State().resources.textureList));
}

TEST_F(RenderTargetGL, DepthAndStencilBuffersFollowTheFlags) {
    struct Case {
        uint8_t flags;
        GLenum attachment; // GL_NONE: no depth buffer
    };
    const Case cases[] = {
        {0, GL_NONE},
        {1, GL_NONE},
        {2, GL_DEPTH_ATTACHMENT},
        {4, GL_STENCIL_ATTACHMENT},
        {6, GL_DEPTH_STENCIL_ATTACHMENT},
        {7, GL_DEPTH_STENCIL_ATTACHMENT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << int(c.flags));
        zanRefCountPtr<zanRHIRenderTarget> target = State().AllocateRenderTarget(8, 4, c.flags, 1);
        zanRHIRenderTargetGL *glTarget = static_cast<zanRHIRenderTargetGL *>(target.Get());
        EXPECT_EQ(c.flags, target->GetFlags());
        const GLuint depth = glTarget->GetDepthRenderBuffer();
        if (c.attachment == GL_NONE) {
            EXPECT_EQ(0u, depth);
            continue;
        }
        ASSERT_NE(0u, depth);
        glBindFramebuffer(GL_FRAMEBUFFER, glTarget->GetFrameBuffer());
        GLint object = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, c.attachment,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &object);
        glBindFramebuffer(GL_FRAMEBUFFER, State().frameBuffers.windowFrameBuffer);
        EXPECT_EQ(static_cast<GLint>(depth), object);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        GLint format = 0, width = 0, height = 0;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        EXPECT_EQ(GL_DEPTH24_STENCIL8, format);
        EXPECT_EQ(8, width);
        EXPECT_EQ(4, height);
    }
}

TEST_F(RenderTargetGL, SamplesAreAtLeastOneAndAtMostTheGPUMaximum) {
    const int maxSamples = Integer(GL_MAX_SAMPLES);
    ASSERT_GE(maxSamples, 2);
    struct Case {
        int requested;
        int expected;
    };
    const Case cases[] = {
        {0, 1}, {-3, 1}, {1, 1}, {2, 2}, {maxSamples, maxSamples}, {maxSamples * 4, maxSamples}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "requested " << c.requested);
        zanRefCountPtr<zanRHIRenderTarget> target = State().AllocateRenderTarget(8, 8, 2, c.requested);
        EXPECT_EQ(c.expected, target->GetSamples());
        target->AddColorAttachment(0, nullptr, RPF_RGBA8, 0);
        EXPECT_TRUE(target->IsComplete());
        zanRHIRenderTargetGL *glTarget = static_cast<zanRHIRenderTargetGL *>(target.Get());
        for (GLuint buffer : {glTarget->GetDepthRenderBuffer(), glTarget->GetColorRenderBuffer(0)}) {
            glBindRenderbuffer(GL_RENDERBUFFER, buffer);
            GLint samples = -1;
            glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            // GL reports 0 for a render buffer that is not multisampled, and may give a
            // multisampled one more samples than asked for.
            if (c.expected > 1) {
                EXPECT_GE(samples, c.expected);
                EXPECT_LE(samples, maxSamples);
            } else {
                EXPECT_EQ(0, samples);
            }
        }
    }

    // A multisampled target draws with multisampling on; back at the window it is off.
    zanRefCountPtr<zanRHIRenderTarget> target = State().AllocateRenderTarget(8, 8, 0, 2);
    target->AddColorAttachment(
        0, State().Allocate2DTexture(nullptr, RTC_CLAMP_TO_EDGE, RTF_NEAREST, RPF_RGBA8, 0, 8, 8, 2, 1),
        RPF_RGBA8, 0);
    EXPECT_TRUE(target->IsComplete());
    State().BindRenderTarget(target.Get(), 1);
    EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE));
    State().UnBindRenderTarget();
    EXPECT_FALSE(glIsEnabled(GL_MULTISAMPLE));
}

TEST_F(RenderTargetGL, ATargetDestroyedWhileBoundSendsDrawingBackToTheWindow) {
    zanRefCountPtr<zanRHIRenderTarget> first = Target(8, 8, 0, {0});
    ClearTo(first.Get(), 1, 1, 0, 0, 1);
    const uint32_t firstName = static_cast<zanRHIRenderTargetGL *>(first.Get())->GetFrameBuffer();
    first = nullptr;
    EXPECT_EQ(0u, State().frameBuffers.boundFrameBuffer);
    EXPECT_EQ(windowWidth, State().Area().GetTargetWidth());

    // GL hands the frame-buffer name out again: binding the new target must not be skipped.
    zanRefCountPtr<zanRHIRenderTarget> second = Target(8, 8, 0, {0});
    if (static_cast<zanRHIRenderTargetGL *>(second.Get())->GetFrameBuffer() != firstName) {
        GTEST_LOG_(INFO) << "the driver did not reuse the name";
    }
    ClearTo(second.Get(), 1, 0, 1, 0, 1);
    State().UnBindRenderTarget();
    ExpectAll(Pixels(*second, 0), pixel_t{0, 255, 0, 255});
}

TEST_F(RenderTargetGL, CopyBetweenTargetsAndFromTheWindow) {
    zanRefCountPtr<zanRHIRenderTarget> source = Target(16, 16, 6, {0, 1});
    zanRefCountPtr<zanRHIRenderTarget> destination = Target(16, 16, 6, {0, 2});
    ClearTo(source.Get(), 2, 0, 0, 1, 1);
    State().SetClearDepth(0.25f);
    State().ClearBuffer(2);
    State().SetClearDepth(1.0f);
    ClearTo(destination.Get(), 5, 0, 0, 0, 1);
    State().ClearBuffer(2);
    State().UnBindRenderTarget();

    // Colour: attachment 1 of the source into attachment 2 of the destination.
    destination->Copy(source.Get(), 1, 2, 1);
    ExpectAll(Pixels(*destination, 2), pixel_t{0, 0, 255, 255});
    ExpectAll(Pixels(*destination, 0), pixel_t{0, 0, 0, 255});

    // Depth only: GL takes no depth attachment as read or draw buffer (the fixture checks that
    // GL reported no error), and the colour stays.
    destination->Copy(source.Get(), 0, 0, 2);
    EXPECT_EQ(RBM_BACK, State().frameBuffers.readBuffer);
    EXPECT_EQ(RBM_BACK, State().frameBuffers.drawBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER,
                      static_cast<zanRHIRenderTargetGL *>(destination.Get())->GetFrameBuffer());
    float depth = -1.0f;
    glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    glBindFramebuffer(GL_FRAMEBUFFER, State().frameBuffers.windowFrameBuffer);
    EXPECT_NEAR(0.25f, depth, 1e-3f);
    ExpectAll(Pixels(*destination, 0), pixel_t{0, 0, 0, 255});

    // From the window: the window-sized rectangle scaled onto the attachment.
    State().SetClearColor(1, 0, 1, 1);
    State().ClearBuffer(1);
    destination->Copy(nullptr, 0, 0, 1);
    ExpectAll(Pixels(*destination, 0), pixel_t{255, 0, 255, 255});

    // Nothing to copy into: an attachment without a texture.
    destination->Copy(source.Get(), 0, 3, 1);
    EXPECT_EQ(State().frameBuffers.windowFrameBuffer, static_cast<uint32_t>(Integer(GL_FRAMEBUFFER_BINDING)));
}

TEST_F(RenderTargetGL, CopyRenderTargetsBlitsToTheWindow) {
    zanRefCountPtr<zanRHIRenderTarget> target = Target(windowWidth, windowHeight, 0, {0, 1});
    ClearTo(target.Get(), 1, 0, 1, 1, 1);
    ClearTo(target.Get(), 2, 1, 1, 0, 1);
    State().UnBindRenderTarget();
    State().SetClearColor(0, 0, 0, 1);
    State().ClearBuffer(1);

    // All edges 0: the window-sized rectangle of the source onto one of the source's size.
    State().CopyRenderTargets(target.Get(), 0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ((pixel_t{0, 255, 255, 255}), ReadPixel(1, 1));
    EXPECT_EQ((pixel_t{0, 255, 255, 255}), ReadPixel(windowWidth - 1, windowHeight - 1));

    // Explicit edges, from attachment 1 into the lower left quarter.
    State().ClearBuffer(1);
    State().CopyRenderTargets(target.Get(), 1, 1, 0, 0, 0, 0, 8, 8, windowWidth / 2, windowHeight / 2);
    EXPECT_EQ((pixel_t{255, 255, 0, 255}), ReadPixel(2, 2));
    EXPECT_EQ((pixel_t{0, 0, 0, 255}), ReadPixel(windowWidth - 2, windowHeight - 2));
    EXPECT_EQ(State().frameBuffers.windowFrameBuffer, static_cast<uint32_t>(Integer(GL_FRAMEBUFFER_BINDING)));
    EXPECT_EQ(0u, State().frameBuffers.boundFrameBuffer);

    // Depth only selects no read buffer.
    zanRefCountPtr<zanRHIRenderTarget> depthTarget = Target(windowWidth, windowHeight, 6, {0});
    State().CopyRenderTargets(depthTarget.Get(), 0, 2, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(RBM_BACK, State().frameBuffers.readBuffer);
}

TEST_F(RenderTargetGL, ReadPixelsIntoAPixelBuffer) {
    zanRefCountPtr<zanRHIRenderTarget> target = Target(4, 4, 0, {0});
    ClearTo(target.Get(), 1, 0.0f, 0.0f, 1.0f, 0.0f);
    State().UnBindRenderTarget();
    zanRefCountPtr<zanRHIBuffer> buffer = State().AllocatePixelBuffer(nullptr, 4, 4, RPF_RGBA8);
    target->ReadPixels(0, buffer.Get());
    EXPECT_EQ(0, Integer(GL_PIXEL_PACK_BUFFER_BINDING)) << "the pixel buffer is unbound again";
    const pixel_t *mapped = static_cast<const pixel_t *>(buffer->Map(RBA_READ_ONLY, false));
    ASSERT_NE(nullptr, mapped);
    std::vector<pixel_t> pixels(mapped, mapped + 16);
    buffer->UnMap();
    ExpectAll(pixels, pixel_t{0, 0, 255, 0});
}

TEST_F(RenderTargetGL, MissingPixelDestinationsAreAssertionsThatReadNothing) {
    zanRefCountPtr<zanRHIRenderTarget> target = Target(4, 4, 0, {0});
    setenv("ZAN_HEADLESS", "Continue", 1);
    testing::internal::CaptureStderr();
    target->ReadPixels(0, static_cast<void **>(nullptr));
    void *noBuffer = nullptr;
    target->ReadPixels(0, &noBuffer);
    target->ReadPixels(0, static_cast<zanRHIBuffer *>(nullptr));
    const std::string boxes = testing::internal::GetCapturedStderr();
    setenv("ZAN_HEADLESS", "1", 1);
    EXPECT_NE(std::string::npos, boxes.find("Condition: pData\n")) << boxes;
    EXPECT_NE(std::string::npos, boxes.find("Condition: *pData\n")) << boxes;
    EXPECT_NE(std::string::npos, boxes.find("Condition: pPixelBuffer\n")) << boxes;
    EXPECT_EQ(State().frameBuffers.windowFrameBuffer, static_cast<uint32_t>(Integer(GL_FRAMEBUFFER_BINDING)));
}

TEST_F(RenderTargetGL, DrawAndReadBufferModesAreCached) {
    struct Case {
        int mode;
        GLint glMode;
    };
    // Modes the window's frame buffer takes.
    const Case cases[] = {{RBM_NONE, GL_NONE}, {RBM_FRONT, GL_FRONT}, {RBM_BACK, GL_BACK}, {42, GL_NONE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        State().SetDrawBuffer(static_cast<rhiBufferMode_t>(c.mode));
        State().SetReadBuffer(static_cast<rhiBufferMode_t>(c.mode));
        EXPECT_EQ(c.glMode, Integer(GL_DRAW_BUFFER));
        EXPECT_EQ(c.glMode, Integer(GL_READ_BUFFER));
        const int before = State().GetCounters().stateChanges;
        State().SetDrawBuffer(static_cast<rhiBufferMode_t>(c.mode));
        State().SetReadBuffer(static_cast<rhiBufferMode_t>(c.mode));
        EXPECT_EQ(before, State().GetCounters().stateChanges);
    }
    State().RestoreFrameBuffer();
    EXPECT_EQ(GL_BACK, Integer(GL_DRAW_BUFFER));
    EXPECT_EQ(GL_BACK, Integer(GL_READ_BUFFER));

    // SetDrawBuffer of a target lists its texture attachments, only while it is bound.
    zanRefCountPtr<zanRHIRenderTarget> target = Target(4, 4, 0, {1, 3});
    State().SetDrawBuffer(target.Get());
    EXPECT_EQ(GL_BACK, Integer(GL_DRAW_BUFFER)) << "not bound: nothing";
    State().BindRenderTarget(target.Get(), 2);
    State().SetDrawBuffer(target.Get());
    EXPECT_EQ(GL_COLOR_ATTACHMENT1, Integer(GL_DRAW_BUFFER0));
    EXPECT_EQ(GL_COLOR_ATTACHMENT3, Integer(GL_DRAW_BUFFER1));
    State().UnBindRenderTarget();
}
