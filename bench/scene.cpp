// The scene renderer's frame: the demo level drawn from its player start at 1280 x 720, with the
// occlusion queries on and off, against a raw-GL loop that draws the same surfaces' vertex
// buffers with one program and no state changes (the engine's cost over the draw calls
// themselves); then the same on generated levels of ten, a hundred and a thousand times the
// demo's cells, open and with a wall across the view that hides most of them (where the queries
// must pay for themselves). The demo level has a second reference, the one the engine's own
// cost is judged against: one engine frame recorded at its GL calls (support/glRecord.h) and
// replayed raw, the same programs, uniforms, textures, state changes and draws on the same
// buffers with none of the engine's code. Each iteration ends with glFinish, so llvmpipe's rasterising is
// inside every figure. Counters: fps and ms per frame, visible cells and meshes. Every
// benchmark builds its level, its view and its scene renderer afresh, so the figures do not
// depend on which ran before. Needs an X display (Xvfb with llvmpipe) and the game's package;
// run from the build folder, with a release build. "--paced SECONDS" draws the demo level's
// raw loop at 60 frames a second instead, the level's reference in bench/idle-cpu.sh:
//
//     DISPLAY=:81 LP_NUM_THREADS=4 ./bench/bench_scene
#include "core/cvar.h"
#include "game/play/game.h"
#include "game/view/sceneView.h"
#include "game/world/world.h"
#include "renderer/model.h"
#include "renderer/render.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderSceneLocal.h"
#include "renderer/sceneLevel.h"
#include "rhi/opengl/bufferGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/rhi.h"
#include "rhi/rhiQuery.h"
#include "support/allocationCount.h"
#include "support/benchRenderer.h"
#include "support/glRecord.h"
#include "support/mallocCount.h"
#include "support/pacedFrames.h"

#include "support/rawProgram.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

zanBench::zanBenchRenderer renderer;

// The demo level's layout repeated: columns x rows cells of 512 units, a crate in every cell and
// a pillar in every other, as a level record of its own. With a wall, a crate stretched into a
// slab 1500 units high stands across the view's diagonal in cell (1, 1), in front of every cell
// but the few around the viewer.
sceneMesh_t Place(zanVantorModel *model, const zanVec3 &origin) {
    sceneMesh_t mesh;
    mesh.origin = origin;
    mesh.model = model;
    mesh.drawMask = 0xffffffffu;
    mesh.transform[12] = origin.x;
    mesh.transform[13] = origin.y;
    mesh.transform[14] = origin.z;
    mesh.bounds = model != nullptr && model->IsValid() ? model->BoundsFromTransform(mesh.transform)
                                                       : zanBound(origin, origin + zanVec3(1, 1, 1));
    return mesh;
}

// The model's box turned to lie along (1, -1), 12000 long, 32 thick and 1500 high, centred.
sceneMesh_t Wall(zanVantorModel *model, const zanVec3 &centre) {
    const zanBound local = model->BoundsFromTransform(zanMatrix());
    const zanVec3 size = local.max - local.min;
    const zanVec3 middle = (local.min + local.max) * 0.5f;
    const float h = 0.70710678f;
    const zanVec3 along = zanVec3(h, -h, 0.0f) * (12000.0f / size.x);
    const zanVec3 across = zanVec3(h, h, 0.0f) * (32.0f / size.y);
    const zanVec3 up = zanVec3(0.0f, 0.0f, 1500.0f / size.z);
    sceneMesh_t mesh = Place(model, centre);
    const zanVec3 columns[3] = {along, across, up};
    for (int k = 0; k < 3; k++) {
        mesh.transform[k * 4 + 0] = columns[k].x;
        mesh.transform[k * 4 + 1] = columns[k].y;
        mesh.transform[k * 4 + 2] = columns[k].z;
    }
    const zanVec3 moved = centre - (along * middle.x + across * middle.y + up * middle.z);
    mesh.transform[12] = moved.x;
    mesh.transform[13] = moved.y;
    mesh.transform[14] = moved.z;
    mesh.bounds = model->BoundsFromTransform(mesh.transform);
    return mesh;
}

void GenerateLevel(sceneLevel_t &level, int c, int r, bool wall) {
    zanVantorModel *crate = zanRender::cModels->Load("models/crate.bin", false);
    zanVantorModel *pillar = zanRender::cModels->Load("models/pillar.bin", false);
    level.columns = c;
    level.rows = r;
    level.gridMin = zanVec2(0.0f, 0.0f);
    level.gridSize = zanVec2(c * 512.0f, r * 512.0f);
    level.cells.resize(static_cast<size_t>(c * r));
    for (int j = 0; j < r; j++) {
        for (int i = 0; i < c; i++) {
            sceneCell_t &cell = level.cells[static_cast<size_t>(j * c + i)];
            const float x = static_cast<float>(i) * 512.0f;
            const float y = static_cast<float>(j) * 512.0f;
            cell.bounds = zanBound(zanVec3(x, y, 0.0f), zanVec3(x + 512.0f, y + 512.0f, 256.0f));
            cell.meshes.push_back(Place(crate, zanVec3(x + 96.0f, y + 96.0f, 0.0f)));
            if ((i + j) % 2 == 0) {
                cell.meshes.push_back(Place(pillar, zanVec3(x + 352.0f, y + 352.0f, 0.0f)));
            }
        }
    }
    if (wall && c > 1 && r > 1 && crate != nullptr && crate->IsValid()) {
        level.cells[static_cast<size_t>(c + 1)].meshes.push_back(
            Wall(crate, zanVec3(560.0f, 560.0f, 650.0f)));
    }
    level.sunDirection = zanVec3(0.3f, 0.4f, 0.87f);
    level.sunLightColor = zanVec4(1, 1, 1, 1);
    level.sunAmbientColor = zanVec4(0.3f, 0.3f, 0.3f, 1);
}

// The level under test as the scene is handed it, the viewer and the view it is seen from.
struct level_s {
    sceneLevel_t record;
    sceneViewer_t viewer;
    zanRenderView view;
};

bool DemoLevel(level_s &level) {
    static bool loaded = zanGame::cWorld->LoadMap("maps/demo.map");
    if (!loaded) {
        return false;
    }
    zanGameSceneView::SetupStartView(level.view);
    zanGameSceneView::FillLevel(level.record);
    level.viewer = zanGameSceneView::Viewer();
    return true;
}

// The demo has 4 x 4 cells: scale 10 is 16 x 10 of them, 100 is 40 x 40, 1000 is 160 x 100.
bool GeneratedLevel(level_s &level, int scale, bool wall) {
    const int columns = scale >= 1000 ? 160 : (scale >= 100 ? 40 : 16);
    const int rows = scale >= 1000 ? 100 : (scale >= 100 ? 40 : 10);
    GenerateLevel(level.record, columns, rows, wall);
    level.view.FitToScreen();
    level.view.SetFOV(74.0f);
    level.view.origin = zanVec3(100.0f, 100.0f, 64.0f);
    level.view.orientation = zanQuat(3.14159265f * 1.25f, zanVec3::vecUp); // along the diagonal
    level.view.SetupMatrices();
    level.view.MakeClipPlanes();
    return true;
}

enum layout_t { LAYOUT_DEMO, LAYOUT_OPEN, LAYOUT_WALL };

bool SetupLevel(level_s &level, layout_t layout, int scale) {
    return layout == LAYOUT_DEMO ? DemoLevel(level) : GeneratedLevel(level, scale, layout == LAYOUT_WALL);
}

// A scene renderer of its own started on the level, with the queries' random draws from the
// start of their table; the destructor ends it.
struct levelScope_s {
    levelScope_s(level_s &level, bool occlusion) {
        zanSceneGridPass::cvarUseOcclusionQuery.Set(occlusion ? "1" : "0");
        zanRHIOcclusionQuery::m_rndCursor = 0;
        scene.InitScene(level.view, level.record, level.viewer);
        level.view.zFar = 8000.0f;
        level.view.SetupMatrices();
        level.view.MakeClipPlanes();
    }
    ~levelScope_s() { scene.CleanUpData(); }
    levelScope_s(const levelScope_s &) = delete;
    levelScope_s &operator=(const levelScope_s &) = delete;

    zanRenderSceneLocal scene;
};

void Frames(benchmark::State &state, layout_t layout) {
    if (const char *failure = renderer.Start(WIDTH, HEIGHT)) {
        state.SkipWithError(failure);
        return;
    }
    level_s level;
    if (!SetupLevel(level, layout, layout == LAYOUT_DEMO ? 1 : static_cast<int>(state.range(1)))) {
        state.SkipWithError("the level did not load");
        return;
    }
    levelScope_s scope(level, state.range(0) != 0);
    zanRenderSceneLocal &scene = scope.scene;
    // The first frames compile the programs and fill the queries.
    for (int warm = 0; warm < 5; warm++) {
        scene.DrawView(level.view, level.viewer);
    }
    glFinish();
    uint64_t driverAllocations = 0;
    for (auto _ : state) {
        const uint64_t engineBefore = zanBench::EngineAllocations();
        const uint64_t before = zanBench::MallocCalls();
        scene.DrawView(level.view, level.viewer);
        glFinish();
        driverAllocations +=
            zanBench::MallocCalls() - before - (zanBench::EngineAllocations() - engineBefore);
    }
    if (zanBench::MALLOC_COUNTED) {
        state.counters["driver allocations"] = static_cast<double>(driverAllocations) /
                                               static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cells"] = scene.Grid().VisibleCells();
    state.counters["meshes"] = scene.Grid().VisibleMeshes();
}

const char *const VERTEX_SOURCE =
    "#version 150\n"
    "uniform mat4 uClip; in vec3 attrib0; in vec3 attrib3; out vec3 normal;\n"
    "void main() { gl_Position = uClip * vec4(attrib0, 1.0); normal = attrib3; }\n";
const char *const FRAGMENT_SOURCE = "#version 150\n"
                                    "in vec3 normal; out vec4 fragColor;\n"
                                    "void main() { fragColor = vec4(normal * 0.5 + 0.5, 1.0); }\n";

GLuint BuildProgram() {
    return zanBench::BuildRawProgram(VERTEX_SOURCE, FRAGMENT_SOURCE, {{0, "attrib0"}, {3, "attrib3"}});
}

// The surfaces one engine frame queued, drawn by hand: one program, a matrix uniform per draw.
// The buffers are bound through the back end's objects and the fixed-function state set
// through the render state, so its caches still say what GL has when the next benchmark runs.
class rawLevelDraw_c {
  public:
    // Queues one engine frame of the level and takes its surfaces; answers null, or what failed.
    const char *Prepare(zanRenderSceneLocal &scene, zanRenderView &view, const sceneViewer_t &viewer) {
        scene.DrawView(view, viewer);
        for (int sort = 0; sort < zanSceneSurfaceLists::NUM_SURFACE_LISTS; sort++) {
            const std::vector<drawSurface_t> &list = scene.Surfaces().List(sort);
            surfaces.insert(surfaces.end(), list.begin(), list.end());
        }
        program = BuildProgram();
        if (program == 0) {
            return "the raw-GL program did not link";
        }
        zanRHI::ShadersGL().UseProgram(nullptr, program);
        zanRHI::StateGL().VertexInput().ResetVertexAttributeState();
        clipLocation = glGetUniformLocation(program, "uClip");
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(3);
        zanRHI::cState->SetDepth(true);
        zanRHI::cState->SetDepthMask(1);
        zanRHI::cState->SetBlend(false);
        return nullptr;
    }

    void Draw(const zanRenderView &view) const {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const drawSurface_t &s : surfaces) {
            zanMatrix mvp = s.matrix;
            mvp *= view.clip;
            glUniformMatrix4fv(clipLocation, 1, GL_FALSE, mvp.ToFloatPtr());
            static_cast<zanOpenGLBufferBase *>(s.surface->vertexBuffer.Get())->Bind();
            static_cast<zanOpenGLBufferBase *>(s.surface->indexBuffer.Get())->Bind();
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(modelVertex_t),
                                  reinterpret_cast<const void *>(0));
            glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(modelVertex_t),
                                  reinterpret_cast<const void *>(24));
            glDrawElements(GL_TRIANGLES, s.surface->indexCount, GL_UNSIGNED_INT, nullptr);
        }
    }

    size_t DrawCount() const { return surfaces.size(); }

    ~rawLevelDraw_c() {
        if (program == 0) {
            return;
        }
        // The attribute records were emptied in Prepare and the arrays go off again: the
        // cache's view.
        glDisableVertexAttribArray(0);
        glDisableVertexAttribArray(3);
        zanRHI::ShadersGL().UseProgram(nullptr, 0);
        glDeleteProgram(program);
    }

  private:
    std::vector<drawSurface_t> surfaces;
    GLuint program = 0;
    GLint clipLocation = -1;
};

void RawFrames(benchmark::State &state, layout_t layout) {
    if (const char *failure = renderer.Start(WIDTH, HEIGHT)) {
        state.SkipWithError(failure);
        return;
    }
    level_s level;
    if (!SetupLevel(level, layout, layout == LAYOUT_DEMO ? 1 : static_cast<int>(state.range(0)))) {
        state.SkipWithError("the level did not load");
        return;
    }
    levelScope_s scope(level, false);
    rawLevelDraw_c raw;
    if (const char *failure = raw.Prepare(scope.scene, level.view, level.viewer)) {
        state.SkipWithError(failure);
        return;
    }
    const uint64_t rawBefore = zanBench::MallocCalls();
    for (auto _ : state) {
        raw.Draw(level.view);
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = static_cast<double>(raw.DrawCount());
    if (zanBench::MALLOC_COUNTED) {
        state.counters["driver allocations"] = static_cast<double>(zanBench::MallocCalls() - rawBefore) /
                                               static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    }
}

// The demo level's frame as the engine's GL calls: recorded once in a steady frame without
// queries (their answers would be read back), then replayed as they were each iteration.
void ReplayFrames(benchmark::State &state) {
    if (const char *failure = renderer.Start(WIDTH, HEIGHT)) {
        state.SkipWithError(failure);
        return;
    }
    level_s level;
    if (!DemoLevel(level)) {
        state.SkipWithError("the level did not load");
        return;
    }
    levelScope_s scope(level, false);
    for (int warm = 0; warm < 5; warm++) {
        scope.scene.DrawView(level.view, level.viewer);
    }
    glFinish();
    zanBench::StartRecording();
    scope.scene.DrawView(level.view, level.viewer);
    zanBench::StopRecording();
    glFinish();
    const uint64_t before = zanBench::MallocCalls();
    for (auto _ : state) {
        zanBench::Replay();
        glFinish();
    }
    const uint64_t allocations = zanBench::MallocCalls() - before;
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["calls"] = static_cast<double>(zanBench::glRecorded.size());
    if (zanBench::MALLOC_COUNTED) {
        state.counters["driver allocations"] =
            static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    }
    zanBench::glRecorded.clear();
}

// The reference for the game idle in the demo level (bench/idle-cpu.sh): the raw draw of the
// level's surfaces from its player start at 1280 x 720, paced to 60 frames a second for the
// given seconds; prints the cores it used.
int PacedDemoLevel(double seconds) {
    if (const char *failure = renderer.Start(WIDTH, HEIGHT)) {
        fprintf(stderr, "bench_scene: %s\n", failure);
        return 1;
    }
    level_s level;
    if (!DemoLevel(level)) {
        fprintf(stderr, "bench_scene: the level did not load\n");
        return 1;
    }
    {
        levelScope_s scope(level, false);
        rawLevelDraw_c raw;
        if (const char *failure = raw.Prepare(scope.scene, level.view, level.viewer)) {
            fprintf(stderr, "bench_scene: %s\n", failure);
            return 1;
        }
        zanBench::RunPacedFrames(seconds, [&raw, &level] { raw.Draw(level.view); });
    }
    renderer.Stop();
    return 0;
}

void BM_DemoLevelFrame(benchmark::State &state) {
    Frames(state, LAYOUT_DEMO);
}
BENCHMARK(BM_DemoLevelFrame)
    ->ArgName("occlusion")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
void BM_DemoLevelRawGL(benchmark::State &state) {
    RawFrames(state, LAYOUT_DEMO);
}
BENCHMARK(BM_DemoLevelRawGL)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_DemoLevelReplayGL(benchmark::State &state) {
    ReplayFrames(state);
}
BENCHMARK(BM_DemoLevelReplayGL)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_GeneratedLevelFrame(benchmark::State &state) {
    Frames(state, LAYOUT_OPEN);
}
BENCHMARK(BM_GeneratedLevelFrame)
    ->ArgNames({"occlusion", "scale"})
    ->ArgsProduct({{1, 0}, {10, 100, 1000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
void BM_GeneratedLevelRawGL(benchmark::State &state) {
    RawFrames(state, LAYOUT_OPEN);
}
BENCHMARK(BM_GeneratedLevelRawGL)
    ->ArgName("scale")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
void BM_WalledLevelFrame(benchmark::State &state) {
    Frames(state, LAYOUT_WALL);
}
BENCHMARK(BM_WalledLevelFrame)
    ->ArgNames({"occlusion", "scale"})
    ->ArgsProduct({{1, 0}, {10, 100, 1000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

// "bench_scene --paced SECONDS" runs the paced reference instead of the benchmarks.
int main(int argc, char **argv) {
    zanGame::WireRooms();
    if (argc == 3 && std::string(argv[1]) == "--paced") {
        zanBench::WireServices();
        return PacedDemoLevel(atof(argv[2]));
    }
    return zanBench::RunBenchmarks(argc, argv, renderer);
}
