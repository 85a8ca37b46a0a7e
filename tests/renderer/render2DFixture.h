// The setting of the 2-D drawing tests: the GL test window with the game's programs (game.qar
// mounted, the shader manager started), the renderer started and stopped as the game does it
// (zanRender::Init: built-in textures, the "RenderView" block and every other render resource,
// then the matrix stack; zanRender::Shutdown), and helpers that read the window back.
//
//     class RenderScreen : public zan2DTest {};
//     TEST_F(RenderScreen, X) {
//         Clear({0, 0, 255, 255});
//         BindWhite();
//         zanRender::cScreen->DrawQuad(0, 320, 0, 240, 255, 0, 0, 255);
//         EXPECT_EQ(Red, PixelFromTop(10, 10));
//     }
//
// A derived fixture sets windowWidth and windowHeight in its constructor. Pixel checks compare
// colour only: passes such as the brightness pass write alpha 0 on purpose.
#pragma once

#include "renderer/matrixStack.h"
#include "renderer/matrixStackLocal.h"
#include "renderer/render.h"
#include "renderer/renderUtils.h"
#include "renderer/renderView.h"
#include "renderer/texture.h"
#include "renderer/vertexBatch.h"
#include "rhi/opengl/shaderFixture.h"
#include "rhi/opengl/uniformBufferGL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

class zan2DTest : public zanShaderTest {
  public:
    struct rgb_t {
        uint8_t r, g, b;
        bool operator==(const rgb_t &o) const { return r == o.r && g == o.g && b == o.b; }
        friend std::ostream &operator<<(std::ostream &out, const rgb_t &p) {
            return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ")";
        }
    };
    static constexpr rgb_t Red = {255, 0, 0};
    static constexpr rgb_t Green = {0, 255, 0};
    static constexpr rgb_t Blue = {0, 0, 255};
    static constexpr rgb_t Black = {0, 0, 0};

  protected:
    void SetUp() override {
        zanShaderTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        StartShaders();
        zanRender::Init();
        rendererStarted = true;
        zanRender::cVertexBatch->Reset();
    }

    void TearDown() override {
        if (rendererStarted) {
            zanRender::cVertexBatch->Reset();
            zanRenderUtils::ClearStatTexts();
            zanRender::Shutdown();
        }
        zanShaderTest::TearDown();
    }

    static void Clear(rgb_t colour) {
        zanRHI::cState->SetClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
        zanRHI::cState->ClearBuffer(1);
    }
    static void BindWhite() {
        zanRHI::cState->BindTexture(zanRender::g_cWhiteTexture.GetTexture()->GetRHITexture());
    }

    // The pixel in column x of row y counted from the window's top, as the 2-D set-ups count.
    rgb_t PixelFromTop(int x, int y) const {
        const pixel_t p = ReadPixel(x, windowHeight - 1 - y);
        return {p.r, p.g, p.b};
    }
    // The colour of every pixel of a row (from the top), left to right.
    std::vector<rgb_t> Row(int y) const {
        std::vector<rgb_t> row;
        for (int x = 0; x < windowWidth; x++) {
            row.push_back(PixelFromTop(x, y));
        }
        return row;
    }
    // The first and last column of the row whose pixel has the colour; -1, -1 when none has.
    std::pair<int, int> Span(const std::vector<rgb_t> &pixels, rgb_t colour) const {
        int first = -1;
        int last = -1;
        for (int i = 0; i < static_cast<int>(pixels.size()); i++) {
            if (pixels[static_cast<size_t>(i)] == colour) {
                if (first < 0) {
                    first = i;
                }
                last = i;
            }
        }
        return {first, last};
    }
    std::vector<rgb_t> Column(int x) const {
        std::vector<rgb_t> column;
        for (int y = 0; y < windowHeight; y++) {
            column.push_back(PixelFromTop(x, y));
        }
        return column;
    }

    // The bytes of the "RenderView" block as the matrix stack and the render view left them.
    static const uint8_t *RenderViewBytes() {
        const auto *block =
            static_cast<const zanRHIUniformBufferGL *>(zanRenderView::g_cUniformBuffer.GetBuffer());
        return block != nullptr ? block->GetShadowCopy() : nullptr;
    }
    static zanMatrix BlockMatrix(uint32_t offset) {
        zanMatrix m;
        memcpy(m.ToFloatPtr(), RenderViewBytes() + offset, 64);
        return m;
    }

  private:
    bool rendererStarted = false;
};
