// Each full-screen pass at 1280 x 720 against the physical floor of such a pass: raw GL copying
// the window into a texture and drawing it back with one full-screen textured quad and one
// program. Bloom works at a fixed 512 x 512 with its blur at 256 and 128; saturation and FXAA
// are one copy and one window quad; the light-scatter composite adds the half-size occluder
// image over the window without a copy (its occluder pass, the scene's, runs outside the timing).
// Each pass also runs with its own programs straight through raw GL on targets of the same sizes
// (the ...RawGL benchmarks; bloom's, FXAA's and saturation's leave the pass's window bytes, the
// composite's raw run reads the same occluder target with the same program, uniforms and quad
// but leaves brighter rays, a difference not yet found): the engine's cost over its shaders. The first
// benchmark of a process runs faster than the later ones, so compare a pass and its raw run each alone
// (--benchmark_filter). Each iteration ends with glFinish, so llvmpipe's rasterising is inside every figure.
// Needs an X display (Xvfb with llvmpipe) and the game's package; run from the build folder, with a release
// build:
//
//     DISPLAY=:81 LP_NUM_THREADS=4 ./bench/bench_postProcess
#include "renderer/postProcess.h"
#include "core/cvar.h"
#include "math/color.h"
#include "math/quat.h"
#include "renderer/renderUtils.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderSceneLocal.h"
#include "renderer/sceneLevel.h"
#include "renderer/vertexBatch.h"
#include "rhi/opengl/bufferGL.h"
#include "rhi/opengl/shaderGL.h"
#include "rhi/opengl/shaderManagerGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/rhi.h"
#include "rhi/rhiContext.h"
#include "rhi/rhiRenderTarget.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiTexture.h"
#include "support/benchRenderer.h"

#include "support/rawProgram.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

zanBench::zanBenchRenderer renderer;

// A picture with edges and highlights in every part of the window, so that every pass has work.
void DrawPicture() {
    static zanRefCountPtr<zanRHITexture> picture;
    if (picture.Get() == nullptr) {
        std::vector<uint8_t> pixels(static_cast<size_t>(WIDTH * HEIGHT * 4));
        for (int y = 0; y < HEIGHT; y++) {
            for (int x = 0; x < WIDTH; x++) {
                uint8_t *p = &pixels[static_cast<size_t>((y * WIDTH + x) * 4)];
                const bool light = ((x / 40) + (y / 40)) % 2 == 0;
                p[0] = static_cast<uint8_t>(light ? 250 : x % 256);
                p[1] = static_cast<uint8_t>(light ? 240 : y % 256);
                p[2] = static_cast<uint8_t>(light ? 230 : 60);
                p[3] = 255;
            }
        }
        picture = zanRHI::cState->Allocate2DTexture(pixels.data(), RTC_CLAMP_TO_EDGE, RTF_NEAREST, RPF_RGBA8,
                                                    0, WIDTH, HEIGHT, 1, 1);
    }
    zanRHIState *state = zanRHI::cState;
    state->UnBindRenderTarget();
    state->ResetViewPort();
    state->SetBlend(false);
    zanRHI::cShaders->SetDefaultShaders();
    state->SetActiveTexture(0);
    state->BindTexture(picture.Get());
    zanRenderUtils::DrawScreenQuad(zanColor::white);
    state->ClearTextureState();
    glFinish();
}

void Counters(benchmark::State &state) {
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// One pass behind its variable, over the picture; the window keeps what the last run left,
// which costs the pass the same.
void Pass(benchmark::State &state, zanCvar &cvar, void (zanRenderPostProcess::*pass)()) {
    if (const char *failure = renderer.Start(WIDTH, HEIGHT)) {
        state.SkipWithError(failure);
        return;
    }
    DrawPicture();
    cvar.Set("1");
    // The first run links nothing (the programs came with the renderer) but fills the cache.
    (zanRender::cPostProcess->*pass)();
    glFinish();
    for (auto _ : state) {
        (zanRender::cPostProcess->*pass)();
        glFinish();
    }
    cvar.Set("0");
    Counters(state);
}

void BM_Bloom(benchmark::State &state) {
    Pass(state, zanRenderPostProcess::cvarRenderBloom, &zanRenderPostProcess::RenderBloom);
}
BENCHMARK(BM_Bloom)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Saturation(benchmark::State &state) {
    Pass(state, zanRenderPostProcess::cvarRenderSaturation, &zanRenderPostProcess::RenderSaturation);
}
BENCHMARK(BM_Saturation)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FXAA(benchmark::State &state) {
    Pass(state, zanRenderPostProcess::cvarRenderFXAA, &zanRenderPostProcess::RenderFXAA);
}
BENCHMARK(BM_FXAA)->Unit(benchmark::kMillisecond)->UseRealTime();

// One floor sector in an area that shows the sun, with the sun ahead of the view, and the viewer
// standing in it.
sceneLevel_t SunLevel() {
    sceneLevel_t level;
    level.columns = 1;
    level.rows = 1;
    level.gridSize = zanVec2(1024.0f, 1024.0f);
    level.cells.resize(1);
    level.cells[0].bounds = zanBound(zanVec3(0, 0, -1000), zanVec3(1024, 1024, 1000));
    level.sunDirection = zanVec3(0.0f, 1.0f, 0.5f);
    level.sunLightColor = zanVec4(1, 1, 1, 1);
    level.sunAmbientColor = zanVec4(1, 1, 1, 1);
    sceneSector_t sector;
    sector.area = 0;
    sector.corners[0] = zanVec3(-1024, -1024, 0);
    sector.corners[1] = zanVec3(3072, -1024, 0);
    sector.corners[2] = zanVec3(-1024, 3072, 0);
    sector.floorNormal = zanVec3(0, 0, 1);
    sector.bounds = zanBound(zanVec3(-1024, -1024, 0), zanVec3(3072, 3072, 0));
    level.sectors.push_back(sector);
    sceneArea_t area;
    area.flags = sceneArea_t::AREA_DRAWSUN;
    area.fogColor[0] = 40;
    area.fogColor[1] = 60;
    area.fogColor[2] = 80;
    area.drawDistance = 16000.0f;
    area.fogNear = 12000.0f;
    area.skyHeight = -400.0f;
    level.areas.push_back(area);
    return level;
}

// The sun level's scene behind the renderer's pointer, its first frame drawn (it finds the
// view's sector and eases the rays in) and the picture over it; the destructor puts the
// renderer's scene back.
class sunScene_c {
  public:
    sunScene_c() : previousScene(zanRender::cScene) {
        viewer.sector = 0;
        zanRender::cScene = &scene;
        scene.LightScatter().SetFrameTime([] { return 1.0; });
        view.FitToScreen();
        view.SetFOV(74.0f);
        view.zNear = 1.0f;
        view.zFar = 16000.0f;
        view.origin = zanVec3(512, 100, 64);
        view.orientation = zanQuat(3.14159265f, zanVec3::vecUp); // facing +Y, towards the sun
        view.SetupMatrices();
        view.MakeClipPlanes();
        scene.InitScene(view, level, viewer);
        zanRenderPostProcess::cvarRenderLightScatter.Set("1");
        scene.DrawView(view, viewer);
        DrawPicture();
        glFinish();
    }
    ~sunScene_c() {
        zanRenderPostProcess::cvarRenderLightScatter.Set("0");
        scene.CleanUpData();
        zanRender::cScene = previousScene;
    }
    sunScene_c(const sunScene_c &) = delete;
    sunScene_c &operator=(const sunScene_c &) = delete;

    const zanRenderSceneLocal &Scene() const { return scene; }
    // The occluder pass, outside the timing: it fills the half-size target the composite reads.
    void Occluders() {
        scene.BeginLightScatterPass(view);
        glFinish();
    }
    void Occluders(benchmark::State &state) {
        state.PauseTiming();
        Occluders();
        state.ResumeTiming();
    }

  private:
    sceneLevel_t level = SunLevel();
    sceneViewer_t viewer;
    zanRenderSceneLocal scene;
    zanRenderView view;
    zanRenderScene *previousScene;
};

void BM_LightScatter(benchmark::State &state) {
    if (const char *failure = renderer.Start(WIDTH, HEIGHT)) {
        state.SkipWithError(failure);
        return;
    }
    sunScene_c sun;
    for (auto _ : state) {
        sun.Occluders(state);
        zanRender::cPostProcess->RenderLightScatter();
        glFinish();
    }
    if (zanSceneLightScatterPass::LightScatterTarget() != nullptr) {
        state.SkipWithError("the composite did not run");
    }
    Counters(state);
}
BENCHMARK(BM_LightScatter)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pass's shader run straight through raw GL: the engine's own program (as the pass's first
// run left it, the view block's matrices included), the pass's uniforms sent by location, the
// batch's window quad (in the given vertex colour) from a static buffer of the same vertices,
// one draw. The buffers are bound through the back end's objects and the state set through the
// render state, so its caches still say what GL has afterwards.
struct rawUniform_s {
    const char *name;
    float value;
    bool integer;
};

class rawQuadPass_c {
  public:
    rawQuadPass_c(const char *programName, std::initializer_list<rawUniform_s> uniforms, uint8_t shade)
        : rawQuadPass_c(static_cast<zanRHIShaderGL *>(zanRHI::cShaders->LoadShaderProgram(programName))
                            ->GetProgramName(),
                        uniforms, shade) {}
    rawQuadPass_c(GLuint linked, std::initializer_list<rawUniform_s> uniforms, uint8_t shade)
        : program(linked) {
        if (program == 0) {
            return;
        }
        const bool flip = zanRHI::cCtx->ReversedDC();
        const float w = static_cast<float>(WIDTH);
        const float h = static_cast<float>(HEIGHT);
        const float t0 = flip ? 1.0f : 0.0f;
        const float t1 = flip ? 0.0f : 1.0f;
        vtx_t corners[4] = {{0, 0, 0, 0, t0, shade, shade, shade, shade},
                            {w, 0, 0, 1, t0, shade, shade, shade, shade},
                            {0, h, 0, 0, t1, shade, shade, shade, shade},
                            {w, h, 0, 1, t1, shade, shade, shade, shade}};
        uint16_t order[6] = {0, 2, 1, 1, 2, 3};
        quad = zanRHI::cState->AllocateVertexBuffer(corners, 4, sizeof(vtx_t), RBOU_STATIC);
        indices = zanRHI::cState->AllocateIndexBuffer(order, 6, 2, RBOU_STATIC);
        for (const rawUniform_s &uniform : uniforms) {
            locations.emplace_back(glGetUniformLocation(program, uniform.name), uniform);
        }
        Bind();
    }
    ~rawQuadPass_c() {
        zanRHI::StateGL().VertexInput().ResetVertexAttributeState();
        zanRHI::ShadersGL().UseProgram(nullptr, 0);
        zanRHI::cState->ClearTextureState();
        zanRHI::cState->SetScissorRectState(true);
    }
    rawQuadPass_c(const rawQuadPass_c &) = delete;
    rawQuadPass_c &operator=(const rawQuadPass_c &) = delete;

    bool Ready() const { return program != 0; }
    // The program, the quad's buffers and attributes and the fixed state, as the pass sets them;
    // again after anything else has drawn.
    void Bind() const {
        zanRHI::ShadersGL().UseProgram(nullptr, program);
        glUniform1i(glGetUniformLocation(program, "uTex0"), 0);
        zanRHI::StateGL().VertexInput().ResetVertexAttributeState();
        static_cast<zanOpenGLBufferBase *>(quad.Get())->Bind();
        static_cast<zanOpenGLBufferBase *>(indices.Get())->Bind();
        for (GLuint slot = 0; slot < 3; slot++) {
            glEnableVertexAttribArray(slot);
        }
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(vtx_t), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(vtx_t), reinterpret_cast<const void *>(12));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(vtx_t),
                              reinterpret_cast<const void *>(20));
        zanRHI::cState->SetActiveTexture(0);
        zanRHI::cState->SetDepth(false);
        zanRHI::cState->SetCull(false);
        zanRHI::cState->SetScissorRectState(false);
    }
    GLuint Program() const { return program; }
    // The uniforms and the draw, reading the texture bound on unit 0.
    void Draw() const {
        for (const auto &[location, uniform] : locations) {
            if (uniform.integer) {
                glUniform1i(location, static_cast<GLint>(uniform.value));
            } else {
                glUniform1f(location, uniform.value);
            }
        }
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }

  private:
    GLuint program = 0;
    zanRefCountPtr<zanRHIBuffer> quad;
    zanRefCountPtr<zanRHIBuffer> indices;
    std::vector<std::pair<GLint, rawUniform_s>> locations;
};

// A colour texture of that size for a raw pass to read, filtered and clamped as the engine's
// cached targets are, with a frame buffer drawing into it when one is asked for.
struct rawTarget_s {
    rawTarget_s(int w, int h, bool withFrameBuffer) : width(w), height(h) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        zanRHI::StateGL().TextureUnits().ForgetCurrentUnitTexture();
        if (withFrameBuffer) {
            glGenFramebuffers(1, &frameBuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }
    ~rawTarget_s() {
        glDeleteFramebuffers(1, &frameBuffer);
        zanRHI::StateGL().TextureUnits().TextureDeleted(texture);
        glDeleteTextures(1, &texture);
    }
    rawTarget_s(const rawTarget_s &) = delete;
    rawTarget_s &operator=(const rawTarget_s &) = delete;

    // Draws into this target from the other's texture.
    void DrawFrom(const rawTarget_s &from, const rawQuadPass_c &pass) const {
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glViewport(0, 0, width, height);
        glBindTexture(GL_TEXTURE_2D, from.texture);
        pass.Draw();
    }

    int width;
    int height;
    GLuint texture = 0;
    GLuint frameBuffer = 0;
};

const char *const VERTEX_SOURCE =
    "#version 150\n"
    "in vec2 attrib0; out vec2 uv;\n"
    "void main() { uv = attrib0 * 0.5 + 0.5; gl_Position = vec4(attrib0, 0.0, 1.0); }\n";
const char *const FRAGMENT_SOURCE = "#version 150\n"
                                    "uniform sampler2D uTex0; in vec2 uv; out vec4 fragColor;\n"
                                    "void main() { fragColor = texture(uTex0, uv); }\n";

// The floor: the window copied into a texture and drawn back over the window with one program
// and one quad. The quad's buffer is the back end's, bound through it, and the state it sets
// goes through the render state, so the caches still say what GL has afterwards.
void BM_RawCopyAndQuad(benchmark::State &state) {
    if (const char *failure = renderer.Start(WIDTH, HEIGHT)) {
        state.SkipWithError(failure);
        return;
    }
    DrawPicture();
    const GLuint program = zanBench::BuildRawProgram(VERTEX_SOURCE, FRAGMENT_SOURCE, {{0, "attrib0"}});
    if (program == 0) {
        state.SkipWithError("the raw-GL program did not link");
        return;
    }
    float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    zanRefCountPtr<zanRHIBuffer> quad = zanRHI::cState->AllocateVertexBuffer(corners, 4, 8, RBOU_STATIC);
    const rawTarget_s frame(WIDTH, HEIGHT, false);
    glBindTexture(GL_TEXTURE_2D, frame.texture);
    zanRHI::ShadersGL().UseProgram(nullptr, program);
    glUniform1i(glGetUniformLocation(program, "uTex0"), 0);
    zanRHI::StateGL().VertexInput().ResetVertexAttributeState();
    static_cast<zanOpenGLBufferBase *>(quad.Get())->Bind();
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    zanRHI::cState->SetBlend(false);
    zanRHI::cState->SetDepth(false);
    zanRHI::cState->SetCull(false);
    for (auto _ : state) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, WIDTH, HEIGHT);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
    }
    Counters(state);
    glDisableVertexAttribArray(0);
    zanRHI::ShadersGL().UseProgram(nullptr, 0);
    glDeleteProgram(program);
    zanRHI::cState->ClearTextureState();
}
BENCHMARK(BM_RawCopyAndQuad)->Unit(benchmark::kMillisecond)->UseRealTime();

// A window pass through raw GL: the window copied into a window-sized texture, then the quad.
void RawWindowPass(benchmark::State &state, zanCvar &cvar, void (zanRenderPostProcess::*pass)(),
                   const char *programName, std::initializer_list<rawUniform_s> uniforms) {
    if (const char *failure = renderer.Start(WIDTH, HEIGHT)) {
        state.SkipWithError(failure);
        return;
    }
    DrawPicture();
    cvar.Set("1");
    (zanRender::cPostProcess->*pass)();
    cvar.Set("0");
    glFinish();
    rawQuadPass_c raw(programName, uniforms, 255);
    if (!raw.Ready()) {
        state.SkipWithError("the pass's program is not linked");
        return;
    }
    const rawTarget_s frame(WIDTH, HEIGHT, false);
    zanRHI::cState->SetBlend(false);
    for (auto _ : state) {
        glBindTexture(GL_TEXTURE_2D, frame.texture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, WIDTH, HEIGHT);
        raw.Draw();
        glFinish();
    }
    Counters(state);
}

void BM_FXAARawGL(benchmark::State &state) {
    RawWindowPass(state, zanRenderPostProcess::cvarRenderFXAA, &zanRenderPostProcess::RenderFXAA,
                  "progs/fxaa",
                  {{"uViewWidth", static_cast<float>(WIDTH), true},
                   {"uViewHeight", static_cast<float>(HEIGHT), true},
                   {"uMaxSpan", 8.0f, false},
                   {"uReduceMax", 8.0f, false},
                   {"uReduceMin", 128.0f, false}});
}
BENCHMARK(BM_FXAARawGL)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaturationRawGL(benchmark::State &state) {
    RawWindowPass(state, zanRenderPostProcess::cvarRenderSaturation, &zanRenderPostProcess::RenderSaturation,
                  "progs/saturation",
                  {{"uSaturationPower", zanRenderPostProcess::cvarRenderSaturationPower.GetFloat(), false}});
}
BENCHMARK(BM_SaturationRawGL)->Unit(benchmark::kMillisecond)->UseRealTime();

// The composite's program straight through raw GL: added over the window, reading the occluder
// target the engine's pass would read, then the target released as the pass releases it.
void BM_LightScatterRawGL(benchmark::State &state) {
    if (const char *failure = renderer.Start(WIDTH, HEIGHT)) {
        state.SkipWithError(failure);
        return;
    }
    sunScene_c sun;
    sun.Occluders();
    zanRender::cPostProcess->RenderLightScatter();
    glFinish();
    // The fade of the view's sun towards the window's edges is the quad's vertex colour.
    const zanRenderSceneLocal &scene = sun.Scene();
    const int fade = LightScatterFade(scene.LightScatter().SunScreenX(), scene.LightScatter().SunScreenY(),
                                      scene.LightScatter().LightScatterStrength())
                         .alpha;
    rawQuadPass_c raw(
        "progs/lightScatter",
        {{"uExposure", zanRenderPostProcess::cvarRenderLightScatterExposure.GetFloat() / 100.0f, false}},
        static_cast<uint8_t>(std::clamp(fade, 0, 255)));
    if (!raw.Ready()) {
        state.SkipWithError("the pass's program is not linked");
        return;
    }
    const GLint sunLocation = glGetUniformLocation(raw.Program(), "uLightCoordinate");
    for (auto _ : state) {
        // The occluder pass leaves the scene's matrices in the view block; the pass's own first
        // step puts the window's back.
        state.PauseTiming();
        sun.Occluders();
        zanRenderUtils::SetOrtho();
        state.ResumeTiming();
        raw.Bind();
        glUniform3f(sunLocation, scene.LightScatter().SunScreenX(), scene.LightScatter().SunScreenY(),
                    scene.LightScatter().SunScreenZ());
        zanRHI::cState->SetBlend(true);
        zanRHI::cState->SetBlendFormula(RSB_ONE, RDB_ONE, RSB_ZERO, RDB_ZERO);
        zanRHIRenderTarget *target = zanSceneLightScatterPass::LightScatterTarget();
        if (target == nullptr || target->GetColorTexture(0) == nullptr) {
            state.SkipWithError("the occluder pass made no target");
            break;
        }
        glBindTexture(GL_TEXTURE_2D, target->GetColorTexture(0)->GetName());
        raw.Draw();
        glFinish();
        zanSceneLightScatterPass::ReleaseLightScatterTarget();
    }
    zanRHI::StateGL().TextureUnits().ForgetCurrentUnitTexture();
    zanRHI::cState->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    Counters(state);
}
BENCHMARK(BM_LightScatterRawGL)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bloom's eleven steps with its own programs through raw GL on targets of the same sizes: the
// window copied, the bright pass into 512 x 512, the blur's four draws at 256 and at 128, and
// the highlights screen-blended over the window with the default program.
void BM_BloomRawGL(benchmark::State &state) {
    if (const char *failure = renderer.Start(WIDTH, HEIGHT)) {
        state.SkipWithError(failure);
        return;
    }
    DrawPicture();
    zanRenderPostProcess::cvarRenderBloom.Set("1");
    zanRender::cPostProcess->RenderBloom();
    zanRenderPostProcess::cvarRenderBloom.Set("0");
    glFinish();
    // The engine's quads are drawn in window pixels through the window's 2-D projection.
    zanRenderUtils::SetOrtho();
    const uint8_t grey = static_cast<uint8_t>(BloomGrey(zanRenderPostProcess::cvarBloomAlpha.GetFloat()));
    const rawQuadPass_c composite(zanRHI::ShadersGL().GetDefaultProgram()->GetProgramName(), {}, grey);
    const rawQuadPass_c bright(
        "progs/bloom", {{"uBloomThreshold", zanRenderPostProcess::cvarBloomThreshold.GetFloat(), false}},
        255);
    const rawQuadPass_c blur("progs/blur", {}, 255);
    if (!composite.Ready() || !bright.Ready() || !blur.Ready()) {
        state.SkipWithError("a pass's program is not linked");
        return;
    }
    const GLuint program = blur.Program();
    const GLint size = glGetUniformLocation(program, "uSize");
    const GLint direction = glGetUniformLocation(program, "uDirection");
    const rawTarget_s frame(WIDTH, HEIGHT, false);
    const rawTarget_s target(512, 512, true);
    const rawTarget_s steps[2] = {{256, 256, true}, {128, 128, true}};
    zanRHI::cState->SetBlend(false);
    for (auto _ : state) {
        glBindTexture(GL_TEXTURE_2D, frame.texture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, WIDTH, HEIGHT);
        glBindFramebuffer(GL_FRAMEBUFFER, target.frameBuffer);
        glClear(GL_COLOR_BUFFER_BIT);
        bright.Bind();
        target.DrawFrom(frame, bright);
        blur.Bind();
        glUniform1i(glGetUniformLocation(program, "uBlurType"), 0);
        glUniform1f(glGetUniformLocation(program, "uBlurRadius"), 1.0f);
        glUniform1f(size, 128.0f);
        glUniform1i(direction, 0);
        for (const rawTarget_s &small : steps) {
            small.DrawFrom(target, blur);
            glUniform1f(size, static_cast<float>(small.width));
            glUniform1i(direction, 1);
            target.DrawFrom(small, blur);
            small.DrawFrom(target, blur);
            glUniform1f(size, static_cast<float>(small.height));
            glUniform1i(direction, 0);
            target.DrawFrom(small, blur);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, WIDTH, HEIGHT);
        zanRHI::cState->SetBlend(true);
        zanRHI::cState->SetBlendFormula(RSB_ONE_MINUS_DST_COLOR, RDB_ONE, RSB_ZERO, RDB_ZERO);
        composite.Bind();
        glBindTexture(GL_TEXTURE_2D, target.texture);
        composite.Draw();
        zanRHI::cState->SetBlend(false);
        glFinish();
    }
    zanRHI::cState->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    zanRHI::StateGL().TextureUnits().ForgetCurrentUnitTexture();
    zanRHI::cState->ResetViewPort();
    Counters(state);
}
BENCHMARK(BM_BloomRawGL)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    return zanBench::RunBenchmarks(argc, argv, renderer);
}
