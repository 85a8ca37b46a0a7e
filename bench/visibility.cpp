// The visibility baker's cost per sample point: baking the fixture map (a wall, a cube and a
// glass cube behind it, eight sectors) and the demo level, against raw GL doing the work a point
// needs at its least: for each of its 56 views (14 in a crawl space), clear, draw the same
// meshes in flat colours with one program and read the frame back. The baker's figure adds its
// frustum tests, the matrix stack and the view's uniform block, the search of the read-back for
// the meshes' colours and the frame it presents after each point. At 256 x 256, the window the
// baker is best run in. Needs an X display (Xvfb with llvmpipe) and the build's fixtures and
// package; run from the build folder, with a release build:
//
//     DISPLAY=:81 ./bench/bench_visibility
#include "core/archive.h"
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "framework/heap.h"
#include "math/quat.h"
#include "math/zmath.h"
#include "renderer/model.h"
#include "renderer/renderView.h"
#include "rhi/opengl/bufferGL.h"
#include "rhi/opengl/shaderManagerGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/rhi.h"
#include "support/benchRenderer.h"
#include "support/brief.h"
#include "support/rawProgram.h"
#include "tools/visBaker.h"
#include "tools/visMap.h"
#include "tools/visSamples.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int SIZE = 256;
constexpr float SPACING = 12 * 10.24f;

zanBench::zanBenchRenderer renderer;

// A map's bytes with the baker's view of them.
struct benchMap_s {
    std::string bytes;
    zanArchive image;
    zanVisMap map;
};

bool LoadMap(benchMap_s &level, const char *path, bool packaged) {
    if (packaged) {
        unsigned char *data = nullptr;
        const uint64_t size = zan::cPakFiles->OpenFile(path, &data, zan::hb_file);
        if (size == zanPakFile::nosize || data == nullptr) {
            return false;
        }
        level.bytes.assign(reinterpret_cast<const char *>(data), size_t(size));
        zanFree(data);
    } else {
        std::ifstream file(path, std::ios::binary);
        level.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (level.bytes.empty()) {
        return false;
    }
    level.image = zanArchive(reinterpret_cast<unsigned char *>(level.bytes.data()), level.bytes.size());
    return level.map.Read(path, level.image);
}

// The window and renderer up and the map read; false (the benchmark skipped) when either fails.
bool Start(benchmark::State &state, benchMap_s &level, const char *path, bool packaged) {
    if (const char *failure = renderer.Start(SIZE, SIZE)) {
        state.SkipWithError(failure);
        return false;
    }
    if (!LoadMap(level, path, packaged)) {
        state.SkipWithError("the map did not load");
        return false;
    }
    return true;
}

void Bake(benchmark::State &state, const char *path, bool packaged) {
    benchMap_s level;
    if (!Start(state, level, path, packaged)) {
        return;
    }
    zanVisBaker baker;
    zanArchiveDataSet warmUp;
    // The first bake builds the program and loads the models: once, as a session would.
    if (!baker.Bake(level.map, SPACING, warmUp)) {
        state.SkipWithError("nothing was baked");
        return;
    }
    int64_t points = 0;
    for (auto _ : state) {
        zanArchiveDataSet records;
        if (!baker.Bake(level.map, SPACING, records)) {
            state.SkipWithError("nothing was baked");
            return;
        }
        points += baker.SamplePoints();
    }
    state.counters["points"] = double(baker.SamplePoints());
    state.counters["per_point"] =
        benchmark::Counter(double(points), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const char *const VERTEX_SOURCE = "#version 150\n"
                                  "uniform mat4 uClip; in vec3 attrib0;\n"
                                  "void main() { gl_Position = uClip * vec4(attrib0, 1.0); }\n";
const char *const FRAGMENT_SOURCE = "#version 150\n"
                                    "uniform vec3 uColour; out vec4 fragColor;\n"
                                    "void main() { fragColor = vec4(uColour, 1.0); }\n";

// The same map's points and meshes drawn by hand: the views' clip matrices and the meshes in
// each made beforehand, one read-back a view.
void RawGL(benchmark::State &state, const char *path, bool packaged) {
    benchMap_s level;
    if (!Start(state, level, path, packaged)) {
        return;
    }
    struct mesh_s {
        zanRefCountPtr<zanVantorModel> model;
        zanMatrix transform;
        zanBound bound;
    };
    std::vector<mesh_s> meshes;
    for (const std::vector<visMesh_t> &cell : level.map.cells) {
        for (const visMesh_t &m : cell) {
            meshes.push_back({zanRender::cModels->Load(m.model.c_str(), false), m.transform, m.bound});
        }
    }
    // The views of every point of every sector the baker renders from, each with the meshes in
    // it: the baker draws no more.
    struct view_s {
        zanMatrix clip;
        std::vector<size_t> meshes;
    };
    std::vector<view_s> views;
    int64_t pointsPerPass = 0;
    zanVisSampler sampler;
    zanRenderView view;
    view.FitToScreen();
    view.zNear = zanVisBaker::Z_NEAR;
    view.SetFOV(zanVisBaker::FIELD_OF_VIEW);
    for (const visSector_t &sector : level.map.sectors) {
        if ((sector.flags & zanVisBaker::SECTOR_SEES_ALL) != 0) {
            continue;
        }
        view.zFar = level.map.DrawDistance(sector) + zanVisBaker::REACH_BEYOND_DRAW_DISTANCE;
        // A crawl space is seen from one eye height.
        const int heights = (sector.flags & zanVisBaker::SECTOR_CRAWL) != 0 ? 1 : 4;
        sampler.Sample(sector.corners, SPACING);
        pointsPerPass += int64_t(sampler.Points().size());
        for (const zanVec3 &p : sampler.Points()) {
            for (int ring = 0; ring < 3; ring++) {
                for (int i = 0; i < zanVisBaker::RING_VIEWS[ring]; i++) {
                    const float yaw = 2.0f * zanMath::pi * float(i) / float(zanVisBaker::RING_VIEWS[ring]);
                    view.orientation = zanQuat(yaw + zanMath::pi, zanVec3::vecUp) *
                                       zanQuat(-zanVisBaker::RING_PITCH[ring], zanVec3::vecRight);
                    for (int h = 0; h < heights; h++) {
                        view.origin = zanVec3(p.x, p.y, p.z + zanVisBaker::EYE_HEIGHTS[h]);
                        view.SetupMatrices();
                        view.MakeClipPlanes();
                        view_s seen{view.clip, {}};
                        for (size_t m = 0; m < meshes.size(); m++) {
                            if (view.TestBoundingBox(meshes[m].bound)) {
                                seen.meshes.push_back(m);
                            }
                        }
                        views.push_back(seen);
                    }
                }
            }
        }
    }
    const GLuint program = zanBench::BuildRawProgram(VERTEX_SOURCE, FRAGMENT_SOURCE, {{0, "attrib0"}});
    if (program == 0) {
        state.SkipWithError("the raw-GL program did not link");
        return;
    }
    zanRHI::ShadersGL().UseProgram(nullptr, program);
    zanRHI::StateGL().VertexInput().ResetVertexAttributeState();
    const GLint clipLocation = glGetUniformLocation(program, "uClip");
    const GLint colourLocation = glGetUniformLocation(program, "uColour");
    glEnableVertexAttribArray(0);
    zanRHI::cState->SetScissorRectState(false);
    zanRHI::cState->SetDepth(true);
    zanRHI::cState->SetDepthMask(1);
    zanRHI::cState->SetBlend(false);
    zanRHI::cState->SetCull(true);
    zanRHI::cState->SetCullType(RCT_BACK);
    std::vector<uint32_t> pixels(size_t(SIZE) * SIZE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    int64_t points = 0;
    for (auto _ : state) {
        for (const view_s &seen : views) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            for (size_t m : seen.meshes) {
                zanVantorModel *model = meshes[m].model.Get();
                if (model == nullptr || !model->IsValid() || model->nodes[0].meshObjects.Length() == 0) {
                    continue;
                }
                zanMatrix mvp = meshes[m].transform;
                mvp *= seen.clip;
                glUniformMatrix4fv(clipLocation, 1, GL_FALSE, mvp.ToFloatPtr());
                glUniform3f(colourLocation, float(m + 1) / 255.0f, 0.0f, 0.0f);
                zanArray<meshSurface_t> &surfaces = model->nodes[0].meshObjects[0].surfaces;
                for (unsigned s = 0; s < surfaces.Length(); s++) {
                    static_cast<zanOpenGLBufferBase *>(surfaces[s].vertexBuffer.Get())->Bind();
                    static_cast<zanOpenGLBufferBase *>(surfaces[s].indexBuffer.Get())->Bind();
                    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(modelVertex_t),
                                          reinterpret_cast<const void *>(0));
                    glDrawElements(GL_TRIANGLES, surfaces[s].indexCount, GL_UNSIGNED_INT, nullptr);
                }
            }
            glReadPixels(0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
        points += pointsPerPass;
    }
    state.counters["points"] = double(pointsPerPass);
    state.counters["per_point"] =
        benchmark::Counter(double(points), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    glDisableVertexAttribArray(0);
    zanRHI::ShadersGL().UseProgram(nullptr, 0);
    glDeleteProgram(program);
}

const char *const FIXTURE = ZAN_BUILD_DIR "/fixtures/maps/vis.map";
const char *const DEMO = "maps/demo.map";

void BM_BakeFixture(benchmark::State &state) {
    Bake(state, FIXTURE, false);
}
BENCHMARK(BM_BakeFixture)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(zanBench::MinTime(3.0));

void BM_FixtureRawGL(benchmark::State &state) {
    RawGL(state, FIXTURE, false);
}
BENCHMARK(BM_FixtureRawGL)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(zanBench::MinTime(3.0));

void BM_BakeDemoLevel(benchmark::State &state) {
    Bake(state, DEMO, true);
}
BENCHMARK(BM_BakeDemoLevel)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(zanBench::Iterations(1));

void BM_DemoLevelRawGL(benchmark::State &state) {
    RawGL(state, DEMO, true);
}
BENCHMARK(BM_DemoLevelRawGL)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(zanBench::Iterations(1));

} // namespace

int main(int argc, char **argv) {
    return zanBench::RunBenchmarks(argc, argv, renderer);
}
