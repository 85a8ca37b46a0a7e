// A burst of 2,000 smoke particles (the demo package's sheet, one texture and one environment
// colour) drawn by the scene's particle pass, against a raw-GL loop that draws the same quads:
// the vertices the pass built, uploaded into one buffer and drawn with one program and one call
// a frame (the engine's cost over the upload and the draw themselves: culling, the far-to-near
// sort, the quads and the state). Each iteration ends with glFinish, so llvmpipe's rasterising is
// inside every figure. BM_ParticleBurstOwnProgram draws the burst with the effects' own program
// and a colour of each particle's own, so every particle is a run that binds the program and sets
// its uniforms: its "lookups" counter is the uniform names looked up a frame, which must stay 0.
// Counters: fps, the particles drawn and the draws a frame. Needs an X
// display (Xvfb with llvmpipe) and the game's package; run from the build folder, with a
// release build:
//
//     DISPLAY=:81 LP_NUM_THREADS=4 ./bench/bench_particles
#include "renderer/renderView.h"
#include "renderer/scene/renderSceneLocal.h"
#include "renderer/sceneFx.h"
#include "renderer/sceneLevel.h"
#include "renderer/sprite.h"
#include "renderer/texture.h"
#include "renderer/vertexBatch.h"
#include "rhi/opengl/bufferGL.h"
#include "rhi/opengl/shaderGL.h"
#include "rhi/opengl/shaderManagerGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/rhi.h"
#include "support/benchRenderer.h"

#include "support/rawProgram.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr int PARTICLES = 2000;

zanBench::zanBenchRenderer renderer;

// One open cell the viewer stands in: nothing but the particles to draw.
sceneLevel_t EmptyLevel() {
    sceneLevel_t level;
    level.columns = 1;
    level.rows = 1;
    level.gridMin = zanVec2(-4096.0f, -4096.0f);
    level.gridSize = zanVec2(8192.0f, 8192.0f);
    level.cells.resize(1);
    level.cells[0].bounds = zanBound(zanVec3(-4096, -4096, -4096), zanVec3(4096, 4096, 4096));
    level.sunDirection = zanVec3(0, 0, 1);
    level.sunLightColor = zanVec4(1, 1, 1, 1);
    level.sunAmbientColor = zanVec4(1, 1, 1, 1);
    return level;
}

// The burst: particles spread through a ball 300 units across, 600 units ahead of the view,
// facing it, of every frame of the smoke sheet and half transparent.
class burst_c : public zanSceneFx {
  public:
    burst_c(zanSprite *sheet, const zanRenderView &view, zanRHIShader *program = nullptr) {
        effects.resize(PARTICLES);
        for (int i = 0; i < PARTICLES; i++) {
            sceneFx_t &fx = effects[static_cast<size_t>(i)];
            // A golden-angle spiral fills the ball evenly and the same way every run.
            const float t = (static_cast<float>(i) + 0.5f) / PARTICLES;
            const float r = 150.0f * std::cbrt(t);
            const float a = 2.3999632f * static_cast<float>(i);
            const float z = 1.0f - 2.0f * t;
            const float s = std::sqrt(1.0f - z * z);
            fx.hasDefinition = true;
            fx.sprite = sheet;
            fx.origin = view.origin + zanVec3(r * s * std::cos(a), 600.0f + r * s * std::sin(a), r * z);
            fx.scale = 50.0f;
            fx.angle = a;
            fx.color[0] = fx.color[1] = fx.color[2] = 0.8f;
            fx.alpha = 0.5f;
            fx.environmentColor[3] = 1.0f;
            if (program != nullptr) {
                fx.shader = program;
                fx.environmentColor[0] = static_cast<float>(i) / (PARTICLES * 8.0f);
            }
            fx.frame = static_cast<unsigned>(i % 4);
            fx.drawMatrix = view.pitchYawRotation;
            fx.visibilityType = static_cast<fxVisibilityType_e>(4); // no fade
        }
    }
    zanFx *NextFx(zanFx *previous) override {
        auto *next = previous == nullptr ? effects.data() : reinterpret_cast<sceneFx_t *>(previous) + 1;
        return next < effects.data() + effects.size() ? reinterpret_cast<zanFx *>(next) : nullptr;
    }
    void GetFx(zanFx *fx, sceneFx_t &out) override { out = *reinterpret_cast<sceneFx_t *>(fx); }
    void Remove(zanFx *) override {}

  private:
    std::vector<sceneFx_t> effects;
};

// The level, the burst and a scene renderer on them, with the view the burst is seen from; the
// destructor puts the effects' service back.
struct burstScope_s {
    explicit burstScope_s(zanRHIShader *program = nullptr)
        : previousFx(zanRender::cSceneFx),
          burst(zanRender::cSpriteManager->Get("sprites/smoke"), View(), program) {
        zanRender::cSceneFx = &burst;
        scene.InitScene(view, level, viewer);
        view = View();
    }
    ~burstScope_s() {
        scene.CleanUpData();
        zanRender::cSceneFx = previousFx;
    }
    burstScope_s(const burstScope_s &) = delete;
    burstScope_s &operator=(const burstScope_s &) = delete;

    static zanRenderView View() {
        zanRenderView v;
        v.FitToScreen();
        v.SetFOV(74.0f);
        v.zNear = 1.0f;
        v.zFar = 8000.0f;
        v.orientation = zanQuat(3.14159265f, zanVec3::vecUp); // facing +Y
        v.SetupMatrices();
        v.MakeClipPlanes();
        return v;
    }

    zanSceneFx *previousFx;
    sceneLevel_t level = EmptyLevel();
    sceneViewer_t viewer;
    burst_c burst;
    zanRenderSceneLocal scene;
    zanRenderView view;
};

int ImmediateDraws() {
    int draws = 0;
    zanRHI::cState->GetDebugInfo().GetInt("Immediate Draw Calls", draws, 0);
    return draws;
}

void BM_ParticleBurst(benchmark::State &state) {
    if (const char *failure = renderer.Start(WIDTH, HEIGHT)) {
        state.SkipWithError(failure);
        return;
    }
    burstScope_s scope;
    // The first frame compiles the programs and sets the fog up.
    scope.scene.DrawView(scope.view, scope.viewer);
    glFinish();
    int draws = 0;
    for (auto _ : state) {
        zanRHI::cState->ClearBuffer(3);
        const int before = ImmediateDraws();
        scope.scene.Particles().DrawFxParticles(scope.view);
        draws = ImmediateDraws() - before;
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["particles"] = static_cast<double>(scope.scene.Particles().ParticleInstances().size());
    state.counters["draws"] = draws;
}
BENCHMARK(BM_ParticleBurst)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParticleBurstOwnProgram(benchmark::State &state) {
    if (const char *failure = renderer.Start(WIDTH, HEIGHT)) {
        state.SkipWithError(failure);
        return;
    }
    auto *program = static_cast<zanRHIShaderGL *>(zanRHI::cShaders->LoadShaderProgram("progs/fx"));
    if (program == nullptr || !program->IsLoaded()) {
        state.SkipWithError("the effects' program did not load");
        return;
    }
    burstScope_s scope(program);
    scope.scene.DrawView(scope.view, scope.viewer);
    glFinish();
    int draws = 0;
    int lookups = 0;
    for (auto _ : state) {
        zanRHI::cState->ClearBuffer(3);
        const int before = ImmediateDraws();
        const int lookupsBefore = program->GetLocationLookupCount();
        scope.scene.Particles().DrawFxParticles(scope.view);
        draws = ImmediateDraws() - before;
        lookups = program->GetLocationLookupCount() - lookupsBefore;
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["particles"] = static_cast<double>(scope.scene.Particles().ParticleInstances().size());
    state.counters["draws"] = draws;
    state.counters["lookups"] = lookups;
}
BENCHMARK(BM_ParticleBurstOwnProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

const char *const VERTEX_SOURCE =
    "#version 150\n"
    "uniform mat4 uClip; in vec3 attrib0; in vec2 attrib1; in vec4 attrib2; out vec2 uv; out vec4 colour;\n"
    "void main() { gl_Position = uClip * vec4(attrib0, 1.0); uv = attrib1; colour = attrib2; }\n";
const char *const FRAGMENT_SOURCE =
    "#version 150\n"
    "uniform sampler2D uTex0; in vec2 uv; in vec4 colour; out vec4 fragColor;\n"
    "void main() { fragColor = texture(uTex0, uv) * colour; }\n";

GLuint BuildProgram() {
    return zanBench::BuildRawProgram(VERTEX_SOURCE, FRAGMENT_SOURCE,
                                     {{0, "attrib0"}, {1, "attrib1"}, {2, "attrib2"}});
}

// The quads one pass built, sorted as it sorted them, uploaded and drawn by hand every frame.
// The buffers are the back end's objects and the fixed-function state goes through the render
// state, so its caches still say what GL has when the next benchmark runs.
void BM_ParticleBurstRawGL(benchmark::State &state) {
    if (const char *failure = renderer.Start(WIDTH, HEIGHT)) {
        state.SkipWithError(failure);
        return;
    }
    burstScope_s scope;
    scope.scene.DrawView(scope.view, scope.viewer);
    glFinish();
    zanBatchedVertices *batch = zanRender::cVertexBatch;
    batch->Reset();
    for (const particleInstance_t &p : scope.scene.Particles().ParticleInstances()) {
        zanSceneParticlePass::AddParticleQuad(p.matrix, p);
    }
    std::vector<vtx_t> vertices(batch->VertexCount());
    std::vector<uint16_t> indices(batch->IndexCount());
    for (unsigned i = 0; i < batch->VertexCount(); i++) {
        vertices[i] = batch->Vertex(i);
    }
    for (unsigned i = 0; i < batch->IndexCount(); i++) {
        indices[i] = batch->Index(i);
    }
    batch->Reset();
    const auto vertexBytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(vtx_t));
    const auto indexBytes = static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t));
    zanRefCountPtr<zanRHIBuffer> vertexBuffer = zanRHI::cState->AllocateVertexBuffer(
        vertices.data(), static_cast<uint32_t>(vertices.size()), sizeof(vtx_t), RBOU_DYNAMIC);
    zanRefCountPtr<zanRHIBuffer> indexBuffer = zanRHI::cState->AllocateIndexBuffer(
        indices.data(), static_cast<uint32_t>(indices.size()), sizeof(uint16_t), RBOU_DYNAMIC);
    const GLuint program = BuildProgram();
    if (program == 0) {
        state.SkipWithError("the raw-GL program did not link");
        return;
    }
    zanRHI::ShadersGL().UseProgram(nullptr, program);
    zanRHI::StateGL().VertexInput().ResetVertexAttributeState();
    glUniformMatrix4fv(glGetUniformLocation(program, "uClip"), 1, GL_FALSE, scope.view.clip.ToFloatPtr());
    glUniform1i(glGetUniformLocation(program, "uTex0"), 0);
    const zanSprite *sheet = zanRender::cSpriteManager->Get("sprites/smoke");
    zanRHI::cState->BindTexture(sheet->texture.Get() != nullptr ? sheet->texture->GetRHITexture() : nullptr);
    zanRHI::cState->SetBlend(true);
    zanRHI::cState->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    zanRHI::cState->SetDepthMask(0);
    zanRHI::cState->SetDepth(true);
    zanRHI::cState->SetCull(false);
    static_cast<zanOpenGLBufferBase *>(vertexBuffer.Get())->Bind();
    static_cast<zanOpenGLBufferBase *>(indexBuffer.Get())->Bind();
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(vtx_t), reinterpret_cast<const void *>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(vtx_t), reinterpret_cast<const void *>(12));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(vtx_t), reinterpret_cast<const void *>(20));
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Fresh storage each frame, as the engine's batch orphans its buffers.
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, indices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["particles"] = static_cast<double>(vertices.size() / 4);
    state.counters["draws"] = 1;
    // The attribute records were emptied above and the arrays go off again: the cache's view.
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    zanRHI::cState->SetDepthMask(1);
    zanRHI::ShadersGL().UseProgram(nullptr, 0);
    glDeleteProgram(program);
}
BENCHMARK(BM_ParticleBurstRawGL)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    return zanBench::RunBenchmarks(argc, argv, renderer);
}
