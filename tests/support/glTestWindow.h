// The fixtures of the tests that need a real window with an OpenGL 3.2 core-profile context,
// opened through the engine's own window code (zanWindowSDL, the attributes the game asks
// for). Tests run on the X display the test command starts (Xvfb with Mesa's llvmpipe);
// without a display they are skipped.
//
// zanGLWindowTest opens the window only. While a test runs, zan::cWindow is this window, so the
// window size, the pixel count, the title and SwapBuffers that the engine asks for are this
// window's. A derived fixture may set
// windowWidth and windowHeight in its constructor.
//
// zanGLTestWindow, the fixture of the OpenGL back end's tests, also starts the GL context
// object on the window (zanRHI::cCtx) and installs the render state (zanRHI::cState) and
// Resets it as zanRHI::Initialize does, so GL starts each test in the state the engine keeps
// it in; after every test it checks that GL reports no error.
//
//     class StateGL : public zanGLTestWindow {};
//     TEST_F(StateGL, ClearShowsTheClearColour) {
//         glClearColor(1, 0, 0, 1);
//         glClear(GL_COLOR_BUFFER_BIT);
//         EXPECT_EQ(zanGLTestWindow::pixel_t({255, 0, 0, 255}), ReadPixel(1, 1));
//     }
//
// zanRHIWindowTest leaves the GPU interface to the test to wire and start, as start-up does: the base
// folder is a scratch folder of the test's own (no config.cfg in it unless the test writes
// one), game.qar is mounted for the programs under progs/, and the command line is the one a
// player gives for a window.
#pragma once

#include "core/commandLine.h"
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "rhi/opengl/contextGL.h"
#include "rhi/opengl/shaderManagerGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/rhi.h"
#include "support/serviceSwap.h"
#include "support/testFolder.h"
#include "system/sdl/systemSDL.h"
#include "system/sdl/windowSDL.h"
#include "system/system.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

class zanGLWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        if (getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "needs an X display (the test command runs Xvfb)";
        }
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
        videoStarted = true;
        windowSwap.emplace(zan::cWindow, &window);
        BeforeWindow();
        zanWindowSDL::cvarVidWidth.Set(windowWidth);
        zanWindowSDL::cvarVidHeight.Set(windowHeight);
        zanWindowSDL::cvarVidWindowed.Set(1);
        zanWindowSDL::cvarVidBorderless.Set(0);
        // Xvfb has no vertical retrace; a swap must never wait for one.
        zanWindowSDL::cvarVidVSync.Set(0);
        window.InitVideo(false, nullptr);
        ASSERT_NE(nullptr, window.GLContext());
    }

    void TearDown() override {
        window.ShutdownVideo();
        windowSwap.reset();
        if (videoStarted) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    // Runs with the test's window in place, before the window opens.
    virtual void BeforeWindow() {}

    int windowWidth = 64;
    int windowHeight = 64;
    zanWindowSDL window;

  private:
    std::optional<zanTest::ServiceSwap<zanWindow>> windowSwap;
    bool videoStarted = false;
};

class zanGLTestWindow : public zanGLWindowTest {
  public:
    struct pixel_t {
        uint8_t r, g, b, a;
        bool operator==(const pixel_t &other) const {
            return r == other.r && g == other.g && b == other.b && a == other.a;
        }
        // Each channel within tolerance of the other's: blending and filtering round.
        bool Near(const pixel_t &other, int tolerance = 2) const {
            return std::abs(r - other.r) <= tolerance && std::abs(g - other.g) <= tolerance &&
                   std::abs(b - other.b) <= tolerance && std::abs(a - other.a) <= tolerance;
        }
        friend std::ostream &operator<<(std::ostream &out, const pixel_t &p) {
            return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
        }
    };

    // The engine's immediate vertex: position, texture coordinate, colour of 4 bytes.
    struct vertex_t {
        float xyz[3];
        float uv[2];
        uint8_t rgba[4];
    };

  protected:
    void SetUp() override {
        zanGLWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        zanRHI::cCtx = &zanRHI::ContextGL();
        zanRHI::cCtx->Init();
        zanRHI::cState = &zanRHI::StateGL();
        zanRHI::cState->Reset();
        // A new context has no program current, whatever the manager recorded in the last test.
        zanRHI::ShadersGL().UseProgram(nullptr, 0);
        contextReady = true;
    }

    void TearDown() override {
        if (contextReady) {
            // Every error GL queued during the test, not only the first.
            for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
                ADD_FAILURE() << "GL error 0x" << std::hex << error << " left by the test";
            }
            // The state's own GL objects go with this context, before the next test's.
            zanRHI::StateGL().ReleaseGPUObjects();
        }
        zanRHI::cState = nullptr;
        zanRHI::cCtx = nullptr;
        zanGLWindowTest::TearDown();
    }

    // The pixel at x, y of the current read buffer (y counts from the bottom, as in GL).
    static pixel_t ReadPixel(int x, int y) {
        pixel_t p = {0, 0, 0, 0};
        GLint alignment = 4;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        return p;
    }
    static zanRHIStateGL &State() { return zanRHI::StateGL(); }
    pixel_t CenterPixel() const { return ReadPixel(windowWidth / 2, windowHeight / 2); }

    // A program from GLSL sources given whole (with their #version line), compiled and linked
    // with raw GL, for tests that must not depend on the shader manager. Vertex input i is
    // "attrib" followed by i, as the engine binds them; the fragment output is "fragColor".
    // 0 (and a test failure naming the log) when a stage does not compile or the link fails.
    static GLuint BuildProgram(const char *vertexSource, const char *fragmentSource) {
        const GLuint program = glCreateProgram();
        const GLenum stages[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
        const char *sources[2] = {vertexSource, fragmentSource};
        for (int i = 0; i < 2; i++) {
            const GLuint shader = glCreateShader(stages[i]);
            glShaderSource(shader, 1, &sources[i], nullptr);
            glCompileShader(shader);
            GLint compiled = 0;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
            if (!compiled) {
                char log[1024] = "";
                glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
                ADD_FAILURE() << "stage " << i << " does not compile: " << log;
            }
            glAttachShader(program, shader);
            // Flagged for deletion; it goes with the program.
            glDeleteShader(shader);
        }
        for (GLuint slot = 0; slot < 16; slot++) {
            const std::string input = "attrib" + std::to_string(slot);
            glBindAttribLocation(program, slot, input.c_str());
        }
        glBindFragDataLocation(program, 0, "fragColor");
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[1024] = "";
            glGetProgramInfoLog(program, sizeof(log), nullptr, log);
            ADD_FAILURE() << "program does not link: " << log;
            glDeleteProgram(program);
            return 0;
        }
        return program;
    }

    static constexpr rhiVertexLayoutInfo_t VERTEX_LAYOUT[3] = {{RVA_ATTRIB0 + 0, RVET_FLOAT3, 0, 0},
                                                               {RVA_ATTRIB0 + 1, RVET_FLOAT2, 12, 0},
                                                               {RVA_ATTRIB0 + 2, RVET_UBYTE4_NORM, 20, 0}};

    // A program that draws the vertex colour at the vertex position, given in clip space; made
    // once per test and made current.
    GLuint UseColorProgram() {
        if (colorProgram == 0) {
            colorProgram = BuildProgram(
                "#version 150\n"
                "in vec3 attrib0; in vec2 attrib1; in vec4 attrib2;\n"
                "out vec4 colour; out vec2 uv;\n"
                "void main() { gl_Position = vec4(attrib0, 1.0); colour = attrib2; uv = attrib1; }\n",
                "#version 150\n"
                "in vec4 colour; in vec2 uv; out vec4 fragColor;\n"
                "void main() { fragColor = colour; }\n");
        }
        zanRHI::ShadersGL().UseProgram(nullptr, colorProgram);
        return colorProgram;
    }

    // The four corners of a quad from (x0, y0) to (x1, y1) in clip space at depth z, counter-
    // clockwise (front-facing), with uv from 0 to 1.
    static void QuadVertices(vertex_t out[4], float x0, float y0, float x1, float y1, float z,
                             pixel_t colour) {
        const float corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
        for (int i = 0; i < 4; i++) {
            out[i] = vertex_t{{corners[i][0], corners[i][1], z},
                              {corners[i][2], corners[i][3]},
                              {colour.r, colour.g, colour.b, colour.a}};
        }
    }

    // A quad drawn through the render state's immediate path with the current program.
    static void DrawQuad(float x0, float y0, float x1, float y1, float z, pixel_t colour) {
        vertex_t vertices[4];
        QuadVertices(vertices, x0, y0, x1, y1, z, colour);
        static const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        State().DrawIndexedGeometryImmediate(RGT_TRIANGLES, vertices, indices, 4, 6, VERTEX_LAYOUT, 3,
                                             sizeof(vertex_t), sizeof(uint16_t));
    }
    static void DrawFullQuad(pixel_t colour, float z = 0.0f) { DrawQuad(-1, -1, 1, 1, z, colour); }

  private:
    GLuint colorProgram = 0;
    bool contextReady = false;
};

class zanRHIWindowTest : public zanGLWindowTest {
  protected:
    void BeforeWindow() override {
        zan::cCommandLine->SetCommandLine(static_cast<int>(sizeof(arguments) / sizeof(arguments[0])),
                                          arguments);
        zan::cvarBasePath.Set(base.Path().c_str());
        // The RHI's start-up compiles the project's programs under progs/.
        zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
        mounted = true;
    }
    void TearDown() override {
        if (mounted) {
            zanRHI::Shutdown();
            zanRHI::Unwire();
            zan::cPakFiles->Shutdown();
            zan::cCommandLine->SetCommandLine(0, nullptr);
        }
        zanGLWindowTest::TearDown();
    }

    static constexpr const char *arguments[] = {"zan", "-window", "-width", "640", "-height", "480"};

    zanTestFolder base;

  private:
    bool mounted = false;
};
