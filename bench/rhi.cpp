// The GL back end's overhead on the 2-D path: N small textured, blended quads drawn one draw
// each, as the virtual screen draws them, once through the render state (setters before every
// draw, the immediate draw with its stream buffers) and once through raw GL calls that set the
// state once and upload each quad with glBufferData, or by orphaning the storage and mapping it
// for every quad, in the same process and window. Each
// iteration ends with glFinish, so llvmpipe's rasterising is inside both figures; the quads are
// 4 x 4 pixels so that submission dominates. The last line printed is the ratio of the two real
// times, the back end's cost over plain GL. Needs an X display (Xvfb with Mesa's llvmpipe);
// measure with a release build:
//
//     DISPLAY=:81 ./bench/bench_rhi
#include "rhi/rhi.h"
#include "core/coreWiring.h"
#include "core/cvar.h"
#include "renderer/renderWiring.h"
#include "rhi/opengl/contextGL.h"
#include "rhi/opengl/shaderManagerGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/rhiTexture.h"
#include "system/sdl/systemSDL.h"
#include "system/sdl/windowSDL.h"

#include "support/rawProgram.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int WINDOW_SIZE = 256;
constexpr int QUADS = 1000;

struct vertex_s {
    float xyz[3];
    float uv[2];
    uint8_t rgba[4];
};

const rhiVertexLayoutInfo_t VERTEX_LAYOUT[3] = {{RVA_ATTRIB0 + 0, RVET_FLOAT3, 0, 0},
                                                {RVA_ATTRIB0 + 1, RVET_FLOAT2, 12, 0},
                                                {RVA_ATTRIB0 + 2, RVET_UBYTE4_NORM, 20, 0}};
const uint16_t QUAD_INDICES[6] = {0, 1, 2, 0, 2, 3};

// An 8 x 8 texture made with raw GL; the render state only reads its kind and name.
class benchTexture_c : public zanRHI2DTexture {
  public:
    benchTexture_c() : zanRHI2DTexture(zanRHI::StateGL().resources.textureList) {
        samplesOrDepth = 1;
        std::vector<uint8_t> pixels(8 * 8 * 4);
        for (size_t i = 0; i < pixels.size(); i++) {
            pixels[i] = static_cast<uint8_t>(i * 37);
        }
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        zanRHI::StateGL().TextureUnits().ForgetCurrentUnitTexture();
    }
    ~benchTexture_c() override {
        zanRHI::StateGL().TextureUnits().TextureDeleted(name);
        glDeleteTextures(1, &name);
    }
    void UpdateRect(const uint8_t *, int, int, int, int) override {}
    void CopyRenderTarget(zanRHIRenderTarget *, int, int, int) override {}
};

const char *const VERTEX_SOURCE =
    "#version 150\n"
    "in vec3 attrib0; in vec2 attrib1; in vec4 attrib2; out vec2 uv; out vec4 colour;\n"
    "void main() { gl_Position = vec4(attrib0, 1.0); uv = attrib1; colour = attrib2; }\n";
const char *const FRAGMENT_SOURCE =
    "#version 150\n"
    "uniform sampler2D uTex0; in vec2 uv; in vec4 colour; out vec4 fragColor;\n"
    "void main() { fragColor = texture(uTex0, uv) * colour; }\n";

GLuint BuildProgram() {
    return zanBench::BuildRawProgram(VERTEX_SOURCE, FRAGMENT_SOURCE,
                                     {{0, "attrib0"}, {1, "attrib1"}, {2, "attrib2"}});
}

// The window, the GL context and the back end, up for the whole run.
struct glBench_s {
    zanWindowSDL window;
    zanWindow *gameWindow = nullptr;
    GLuint program = 0;
    benchTexture_c *texture = nullptr;
    std::vector<vertex_s> quads; // 4 vertices per quad

    bool Start() {
        if (getenv("DISPLAY") == nullptr || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return false;
        }
        gameWindow = zan::cWindow;
        zan::cWindow = &window;
        zanWindowSDL::cvarVidWidth.Set(WINDOW_SIZE);
        zanWindowSDL::cvarVidHeight.Set(WINDOW_SIZE);
        zanWindowSDL::cvarVidWindowed.Set(1);
        zanWindowSDL::cvarVidVSync.Set(0);
        window.InitVideo(false, nullptr);
        zanRHI::cCtx = &zanRHI::ContextGL();
        zanRHI::cCtx->Init();
        zanRHI::cState = &zanRHI::StateGL();
        zanRHI::cState->Reset();
        program = BuildProgram();
        texture = new benchTexture_c;
        texture->AddReference();

        // A grid of 4 x 4 pixel quads, each of its own colour.
        const float pixel = 2.0f / WINDOW_SIZE;
        for (int q = 0; q < QUADS; q++) {
            const float x0 = -1.0f + static_cast<float>((q * 6) % (WINDOW_SIZE - 4)) * pixel;
            const float y0 =
                -1.0f + static_cast<float>(((q * 6) / (WINDOW_SIZE - 4)) * 6 % (WINDOW_SIZE - 4)) * pixel;
            const float x1 = x0 + 4 * pixel;
            const float y1 = y0 + 4 * pixel;
            const uint8_t c = static_cast<uint8_t>(q);
            quads.push_back({{x0, y0, 0}, {0, 0}, {c, 255, 128, 200}});
            quads.push_back({{x1, y0, 0}, {1, 0}, {c, 255, 128, 200}});
            quads.push_back({{x1, y1, 0}, {1, 1}, {c, 255, 128, 200}});
            quads.push_back({{x0, y1, 0}, {0, 1}, {c, 255, 128, 200}});
        }
        return program != 0;
    }

    // Everything back as the game's start found it.
    void Stop() {
        if (texture != nullptr) {
            texture->ReleaseReference();
            texture = nullptr;
        }
        if (program != 0) {
            zanRHI::ShadersGL().UseProgram(nullptr, 0);
            glDeleteProgram(program);
            program = 0;
        }
        zanRHI::StateGL().ReleaseGPUObjects();
        zanRHI::cState = nullptr;
        zanRHI::cCtx = nullptr;
        window.ShutdownVideo();
        if (gameWindow != nullptr) {
            zan::cWindow = gameWindow;
        }
    }
};

glBench_s &Bench() {
    static glBench_s bench;
    return bench;
}

void BM_QuadsThroughTheBackEnd(benchmark::State &state) {
    glBench_s &bench = Bench();
    zanRHIStateGL &gl = zanRHI::StateGL();
    zanRHI::ShadersGL().UseProgram(nullptr, bench.program);
    gl.VertexInput().ResetVertexAttributeState();
    for (auto _ : state) {
        gl.SetClearColor(0, 0, 0, 1);
        gl.ClearBuffer(1);
        for (int q = 0; q < QUADS; q++) {
            // What the virtual screen sets before each quad: the cache makes the repeats free.
            gl.SetBlend(true);
            gl.SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
            gl.SetDepth(false);
            gl.SetCull(false);
            gl.SetActiveTexture(0);
            gl.BindTexture(bench.texture);
            gl.DrawIndexedGeometryImmediate(RGT_TRIANGLES, &bench.quads[static_cast<size_t>(q) * 4],
                                            QUAD_INDICES, 4, 6, VERTEX_LAYOUT, 3, sizeof(vertex_s),
                                            sizeof(uint16_t));
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * QUADS);
    gl.SwapBuffers();
}

// Hand-written GL that knows its own state: set once, then upload and draw each quad. The
// upload is either glBufferData with the data, the usual way in plain GL, or orphaning the
// storage and writing it through a map, which the back end did before it streamed its
// immediate data: the second shows what orphaning on every draw costs on this driver.
void QuadsThroughRawGL(benchmark::State &state, bool mapped) {
    glBench_s &bench = Bench();
    zanRHI::StateGL().VertexInput().ResetVertexAttributeState();
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ARRAY_BUFFER, 4 * sizeof(vertex_s), nullptr, GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(QUAD_INDICES), nullptr, GL_DYNAMIC_DRAW);
    for (GLuint slot = 0; slot < 3; slot++) {
        glEnableVertexAttribArray(slot);
    }
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(vertex_s), reinterpret_cast<const void *>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(vertex_s), reinterpret_cast<const void *>(12));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(vertex_s),
                          reinterpret_cast<const void *>(20));
    zanRHI::ShadersGL().UseProgram(nullptr, bench.program);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ZERO);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, bench.texture->GetName());
    const auto upload = [mapped](GLenum target, const void *data, size_t bytes) {
        if (!mapped) {
            glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_DRAW);
            return;
        }
        glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
        void *write = glMapBuffer(target, GL_WRITE_ONLY);
        memcpy(write, data, bytes);
        glUnmapBuffer(target);
    };
    for (auto _ : state) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (int q = 0; q < QUADS; q++) {
            upload(GL_ARRAY_BUFFER, &bench.quads[static_cast<size_t>(q) * 4], 4 * sizeof(vertex_s));
            upload(GL_ELEMENT_ARRAY_BUFFER, QUAD_INDICES, sizeof(QUAD_INDICES));
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * QUADS);
    for (GLuint slot = 0; slot < 3; slot++) {
        glDisableVertexAttribArray(slot);
    }
    glDeleteBuffers(2, buffers);
    // The back end's caches no longer say what GL has; put both back in step.
    zanRHI::cState->Reset();
}

void BM_QuadsThroughRawGL(benchmark::State &state) {
    QuadsThroughRawGL(state, false);
}

void BM_QuadsThroughRawGLMapped(benchmark::State &state) {
    QuadsThroughRawGL(state, true);
}

// Prints the runs as usual and keeps each one's real time per iteration for the ratio.
class ratioReporter_c : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the mean stands for the benchmark.
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") {
                continue;
            }
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

} // namespace

BENCHMARK(BM_QuadsThroughRawGL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadsThroughRawGLMapped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadsThroughTheBackEnd)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    // The core's and the platform's services, as the entry's wiring installs them for the game.
    zanCore::Wire();
    zanSystemSDL::InstallServices();
    zanRender::Wire();
    benchmark::Initialize(&argc, argv);
    if (!Bench().Start()) {
        Bench().Stop();
        fprintf(stderr, "bench_rhi: needs an X display with OpenGL 3.2 (DISPLAY=:n, Xvfb with llvmpipe)\n");
        return 1;
    }
    ratioReporter_c reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&reporter](const char *over, const char *under) {
        const auto a = reporter.times.find(over);
        const auto b = reporter.times.find(under);
        return a != reporter.times.end() && b != reporter.times.end() && b->second > 0.0
                   ? a->second / b->second
                   : 0.0;
    };
    printf("%d quads: back end / raw GL with glBufferData: %.2f; back end / raw GL orphaning and mapping "
           "every upload: %.2f\n",
           QUADS, ratio("BM_QuadsThroughTheBackEnd", "BM_QuadsThroughRawGL"),
           ratio("BM_QuadsThroughTheBackEnd", "BM_QuadsThroughRawGLMapped"));
    Bench().Stop();
    return 0;
}
