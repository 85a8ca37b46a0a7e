// Text drawing: the characters per millisecond zanFont::DrawString puts through the shared
// vertex batch and the RHI's one immediate draw, for the console's bitmap font and the demo
// package's TrueType font, at the lengths of a HUD number, a console line and a page; and
// StringWidth, which the menus call for every item. The reference is a raw GL loop that puts the
// same glyph quads of the bitmap font into one vertex and one index buffer and draws them in one
// call with the same program, texture and blending. The text is drawn above the window, where
// the GPU clips it whole, so the figure is the CPU's work (the quads into the batch, the upload
// and the draw call) rather than the rasteriser's. Needs an X display (Xvfb with llvmpipe will
// do) and the game's package. The items are characters: 1M items a second is 1000 characters
// a millisecond. Run from the build folder:
//
//     ./bench/bench_fonts            # reads ./game.qar
#include "core/cvar.h"
#include "math/matrix.h"
#include "renderer/font.h"
#include "renderer/matrixStack.h"
#include "renderer/render.h"
#include "renderer/vertexBatch.h"
#include "rhi/opengl/shaderManagerGL.h"
#include "support/benchRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

zanBench::zanBenchRenderer renderer;

// The renderer once for every benchmark, drawing in window pixels; the message says what is
// missing.
const char *StartRenderer() {
    static const char *failure = []() -> const char * {
        if (const char *missing = renderer.Start(640, 480)) {
            return missing;
        }
        zanRender::cMatrixStack->Init();
        zanMatrix ortho;
        ortho.SetOrtho(0.0f, 640.0f, 480.0f, 0.0f, -1.0f, 1.0f);
        zanRender::cMatrixStack->LoadProjectionMatrix(zanMatrix());
        zanRender::cMatrixStack->LoadModelViewMatrix(ortho);
        return nullptr;
    }();
    return failure;
}

std::string Text(int64_t length) {
    static const char pangram[] = "The quick brown fox jumps over the lazy dog 0123456789. ";
    std::string text;
    while (static_cast<int64_t>(text.size()) < length) {
        text += pangram;
    }
    text.resize(static_cast<size_t>(length));
    return text;
}

void DrawText(benchmark::State &state, zanFont *(*font)()) {
    if (const char *failure = StartRenderer()) {
        state.SkipWithError(failure);
        return;
    }
    zanFont *drawn = font();
    if (!drawn->IsLoaded()) {
        state.SkipWithError("the package has no such font");
        return;
    }
    const std::string text = Text(state.range(0));
    for (auto _ : state) {
        drawn->DrawString(text.c_str(), 0.0f, -200.0f, 1.0f, false);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

zanFont *ConsoleFont() {
    return zanFont::Alloc("confont");
}
zanFont *TrueTypeFont() {
    return zanFont::AllocTrueType("fonts/zeroes_three.otf", 32, true, RTF_LINEAR);
}

void BM_DrawStringBitmap(benchmark::State &state) {
    DrawText(state, ConsoleFont);
}
BENCHMARK(BM_DrawStringBitmap)->Arg(4)->Arg(80)->Arg(1000);

// The bitmap font's quads as DrawString lays them out, written straight into two arrays,
// uploaded into one buffer each and drawn once; the program stays the default one the font
// draws with, its uniforms already current.
void BM_RawGLText(benchmark::State &state) {
    if (const char *failure = StartRenderer()) {
        state.SkipWithError(failure);
        return;
    }
    zanFont *font = ConsoleFont();
    if (!font->IsLoaded()) {
        state.SkipWithError("the package has no console font");
        return;
    }
    const std::string text = Text(state.range(0));
    // A draw through the engine first, so the default program has its uniforms.
    font->DrawString(text.c_str(), 0.0f, -200.0f, 1.0f, false);
    const zanTexture *texture = font->GetTexture();
    const float textureWidth = static_cast<float>(texture->GetBufferWidth());
    const float textureHeight = static_cast<float>(texture->GetBufferHeight());
    const float unit = 1.0f / font->GetScale();
    const float pad = font->GetPadWidth();
    const GLuint textureName = texture->GetRHITexture()->GetName();
    std::vector<vtx_t> vertices(text.size() * 4);
    std::vector<uint16_t> indices(text.size() * 6);
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glUseProgram(zanRHI::ShadersGL().GetDefaultProgram()->GetProgramName());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureName);
    glEnable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    for (GLuint a = 0; a < 16; a++) {
        glDisableVertexAttribArray(a);
    }
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(vtx_t), reinterpret_cast<const void *>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(vtx_t), reinterpret_cast<const void *>(12));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(vtx_t), reinterpret_cast<const void *>(20));
    for (auto _ : state) {
        float x = 0.0f;
        const float y = -200.0f;
        vtx_t *v = vertices.data();
        uint16_t *index = indices.data();
        uint16_t n = 0;
        for (const char c : text) {
            const zanFont::glyph_t &g = font->GetGlyph(static_cast<unsigned char>(c));
            const float top = y + g.yoffset * unit;
            const float bottom = top + g.h * unit;
            const float right = x + g.w * unit;
            const float s0 = g.x / textureWidth + 0.001f;
            const float s1 = s0 + g.w / textureWidth;
            const float t0 = g.y / textureHeight;
            const float t1 = t0 + g.h / textureHeight - 0.001f;
            v[0] = {x, top, 0.0f, s0, t0, 255, 255, 255, 255};
            v[1] = {right, top, 0.0f, s1, t0, 255, 255, 255, 255};
            v[2] = {x, bottom, 0.0f, s0, t1, 255, 255, 255, 255};
            v[3] = {right, bottom, 0.0f, s1, t1, 255, 255, 255, 255};
            v += 4;
            const uint16_t quad[6] = {n,
                                      static_cast<uint16_t>(n + 2),
                                      static_cast<uint16_t>(n + 1),
                                      static_cast<uint16_t>(n + 1),
                                      static_cast<uint16_t>(n + 2),
                                      static_cast<uint16_t>(n + 3)};
            for (const uint16_t i : quad) {
                *index++ = i;
            }
            n = static_cast<uint16_t>(n + 4);
            x += (g.w + pad) * unit;
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(vtx_t)),
                     vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
    }
    glDeleteBuffers(2, buffers);
    // The render state's caches no longer say what GL has bound.
    zanRHI::cState->Reset();
    zanRHI::ShadersGL().UseProgram(nullptr, 0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawGLText)->Arg(4)->Arg(80)->Arg(1000);

void BM_DrawStringTrueType(benchmark::State &state) {
    DrawText(state, TrueTypeFont);
}
BENCHMARK(BM_DrawStringTrueType)->Arg(4)->Arg(80)->Arg(1000);

void BM_StringWidth(benchmark::State &state) {
    if (const char *failure = StartRenderer()) {
        state.SkipWithError(failure);
        return;
    }
    zanFont *font = ConsoleFont();
    const std::string text = Text(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(font->StringWidth(text.c_str(), 1.0f, 0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StringWidth)->Arg(80);

} // namespace

int main(int argc, char **argv) {
    return zanBench::RunBenchmarks(argc, argv, renderer);
}
