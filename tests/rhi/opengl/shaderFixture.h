// The setting of the shader-program and uniform-block tests: the GL test window, a base folder
// of the test's own with the built game.qar mounted (the project's programs under progs/), an
// optional package of fixture sources built at test time and mounted ahead of it, and helpers
// that draw one triangle through the render state and read the window back.
//
//     class ShaderManagerGL : public zanShaderTest {};
//     TEST_F(ShaderManagerGL, X) {
//         MountSources({{"progs/red.shader", redSource}});
//         StartShaders();                                  // the manager's Init
//         zanRHIShader *red = zanRHI::cShaders->LoadShaderProgram("progs/red");
//         DrawTriangle(red);
//         EXPECT_EQ(pixel_t({255, 0, 0, 255}), CenterPixel());
//     }
//
// A derived fixture sets realUniformBuffers in its constructor for a context that keeps uniform
// blocks in real GL buffers (a config.cfg in the base folder and r_gl_useUniformBuffers 1, as
// a player who turned them on has), or gamePackage to false to start without game.qar.
#pragma once

#include "core/commandLine.h"
#include "core/cvar.h"
#include "core/parser/parser.h"
#include "core/qar/pakFile.h"
#include "math/matrix.h"
#include "rhi/opengl/contextGL.h"
#include "rhi/opengl/shaderGL.h"
#include "rhi/opengl/shaderManagerGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/opengl/uniformBufferGL.h"
#include "rhi/rhi.h"
#include "support/demoPackage.h"
#include "support/glTestWindow.h"
#include "support/looseBase.h"
#include "support/testFolder.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

class zanShaderTest : public zanGLTestWindow {
  public:
    // The immediate vertex the 2-D drawing uses: position, texture coordinate, colour bytes.
    struct vertex_t {
        float x, y, z;
        float u, v;
        uint8_t r, g, b, a;
    };

    // The renderer's "RenderView" block, member by member: 944 bytes, std140 offsets.
    static void RenderViewMembers(zanArray<zanUniformMemberInfo> &members) {
        static const char *const matrices[] = {
            "uProjectionMatrix", "uModelViewMatrix",        "uInverseProjectionMatrix",
            "uPrevProjection",   "uInverseModelViewMatrix", "uPrevModelView",
            "uRotationMatrix",   "uInverseRotationMatrix",  "uTransposedRotationMatrix",
            "uClipMatrix",       "uInverseClipMatrix",      "uPrevClipMatrix",
            "uNormalMatrix",
        };
        for (const char *name : matrices) {
            members.Push({name, 3, 16, 4, 4, 1});
        }
        members.Push({"uViewOrigin", 3, 16, 3, 1, 1});
        members.Push({"uViewWidth", 3, 4, 1, 1, 1});
        members.Push({"uViewHeight", 3, 4, 1, 1, 1});
        members.Push({"uZNear", 3, 4, 1, 1, 1});
        members.Push({"uZFar", 3, 4, 1, 1, 1});
        members.Push({"uInvFocalCoords", 3, 8, 2, 1, 1});
        members.Push({"uFrustumCorners", 3, 16, 4, 1, 4});
    }
    static constexpr uint32_t RENDER_VIEW_SIZE = 944;

  protected:
    void SetUp() override {
        // Fatal errors are tested in a fresh run of the test: a fork would share the parent's
        // connection to the X server and its GL context.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        char folder[PATH_MAX];
        ASSERT_NE(nullptr, getcwd(folder, sizeof(folder)));
        previousFolder = folder;
        ASSERT_EQ(0, chdir(emptyFolder.Path().c_str()));
        zanTest::UseBaseFolder(base, false);
        if (realUniformBuffers) {
            // A player's own config.cfg keeps the context from forcing emulation on a first run.
            base.Write("config.cfg", "");
            zanRHIContextGL::cvarUseUniformBuffers.Set(1);
        } else {
            zanRHIContextGL::cvarUseUniformBuffers.Set(0);
        }

        zanGLTestWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(realUniformBuffers, zanRHI::cCtx->HasUniformBuffers());
        if (gamePackage) {
            zanTest::MountDemoPackage();
        }
    }

    void TearDown() override {
        view = zanSharedPtr<zanRHIUniformBuffer>();
        if (shadersStarted) {
            zanRHI::ShadersGL().Shutdown();
        }
        zanRHI::cShaders = nullptr;
        if (whiteTexture != 0) {
            glDeleteTextures(1, &whiteTexture);
            whiteTexture = 0;
        }
        while (zan::cParser->GetNumLexers() > 0) {
            zan::cParser->Close();
        }
        zanGLTestWindow::TearDown();
        zan::cPakFiles->Shutdown();
        zanRHIContextGL::cvarUseUniformBuffers.Set(0);
        EXPECT_EQ(0, chdir(previousFolder.c_str()));
    }

    // A package of the sources, mounted ahead of those mounted before.
    void MountSources(const std::vector<std::pair<std::string, std::string>> &files,
                      const char *name = "fixture.qar") {
        zanTest::zipWriter zip;
        for (const auto &file : files) {
            zip.Add(file.first, file.second);
        }
        const std::string path = base / name;
        ASSERT_TRUE(zip.WriteTo(path)) << path;
        zan::cPakFiles->LoadZipFile(path.c_str(), false, false);
    }

    // The manager's Init, as zanRHI::Initialize runs it.
    void StartShaders() {
        zanRHI::cShaders = &zanRHI::ShadersGL();
        shadersStarted = true;
        zanRHI::cShaders->Init();
    }
    zanRHIShaderManagerGL &Shaders() { return zanRHI::ShadersGL(); }
    zanRHIShaderGL *Load(const char *name) {
        return static_cast<zanRHIShaderGL *>(zanRHI::cShaders->LoadShaderProgram(name));
    }

    // The RenderView block with identity matrices, or the given ones.
    void AllocateRenderView(const zanMatrix &projection = zanMatrix(),
                            const zanMatrix &modelView = zanMatrix()) {
        view = zanRHI::StateGL().AllocateUniformBuffer("RenderView", RENDER_VIEW_SIZE, RBOU_DYNAMIC,
                                                       RenderViewMembers);
        std::vector<uint8_t> bytes(RENDER_VIEW_SIZE, 0);
        memcpy(&bytes[0], projection.ToFloatPtr(), 64);
        memcpy(&bytes[64], modelView.ToFloatPtr(), 64);
        view->Copy(bytes.data(), 0, 0);
    }

    // A 1 x 1 white texture on unit 0, so the default program shows the vertex colour.
    void BindWhiteTexture() {
        if (whiteTexture == 0) {
            const uint8_t white[4] = {255, 255, 255, 255};
            glGenTextures(1, &whiteTexture);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, whiteTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
    }

    // Clears to the colour, binds the program (null: the default) and draws a triangle that
    // covers the window's centre but none of its corners, in one vertex colour.
    void DrawTriangle(zanRHIShader *program, pixel_t colour = {255, 255, 255, 255},
                      pixel_t clear = {0, 0, 255, 255}) {
        zanRHIStateGL &state = zanRHI::StateGL();
        state.SetClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
        state.ClearBuffer(1);
        if (program != nullptr) {
            program->Bind();
        } else {
            zanRHI::cShaders->SetDefaultShaders();
        }
        const vertex_t vertices[3] = {
            {-0.5f, -0.5f, 0.0f, 0.0f, 0.0f, colour.r, colour.g, colour.b, colour.a},
            {0.5f, -0.5f, 0.0f, 1.0f, 0.0f, colour.r, colour.g, colour.b, colour.a},
            {0.0f, 0.5f, 0.0f, 0.5f, 1.0f, colour.r, colour.g, colour.b, colour.a},
        };
        const uint16_t indices[3] = {0, 1, 2};
        static const rhiVertexLayoutInfo_t layout[3] = {
            {RVA_ATTRIB0 + 0, RVET_FLOAT3, 0, 0},
            {RVA_ATTRIB0 + 1, RVET_FLOAT2, 12, 0},
            {RVA_ATTRIB0 + 2, RVET_UBYTE4_NORM, 20, 0},
        };
        state.DrawIndexedGeometryImmediate(RGT_TRIANGLES, vertices, indices, 3, 3, layout, 3,
                                           sizeof(vertex_t), sizeof(uint16_t));
    }

    // Every pixel of the window, bottom row first.
    std::vector<uint8_t> ReadWindow() const {
        std::vector<uint8_t> pixels(static_cast<size_t>(windowWidth) * windowHeight * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return pixels;
    }

    static GLint CurrentGLProgram() {
        GLint current = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        return current;
    }

    bool realUniformBuffers = false;
    bool gamePackage = true;
    zanSharedPtr<zanRHIUniformBuffer> view;
    zanTestFolder base;

  private:
    zanTestFolder emptyFolder;
    std::string previousFolder;
    bool shadersStarted = false;
    GLuint whiteTexture = 0;
};

// Source text of a program that fills everything it draws with one colour.
inline std::string SolidColourSource(const char *rgba) {
    return std::string(
               "#include \"renderView.inc\"\n"
               "#ifdef SHADER_VERTEX\n"
               "var_in vec3 attrib0;\n"
               "void main() { gl_Position = uProjectionMatrix * uModelViewMatrix * vec4(attrib0, 1.0); }\n"
               "#endif\n"
               "#ifdef SHADER_PIXEL\n"
               "out vec4 fragColor;\n"
               "void main() { fragColor = vec4(") +
           rgba +
           "); }\n"
           "#endif\n";
}
