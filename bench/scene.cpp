// The scene renderer's frame: the demo level drawn from its player start at 1280 x 720, with the
// occlusion queries on and off, against a raw-GL loop that draws the same surfaces' vertex
// buffers with one program and no state changes (the engine's cost over the draw calls
// themselves); then the same on a generated level of ten times the demo's cells. Each
// iteration ends with glFinish, so llvmpipe's rasterising is inside every figure. Counters:
// fps and ms per frame, visible cells and meshes. Needs an X display (Xvfb with llvmpipe) and
// the game's package; run from the build folder, with a release build:
//
//     DISPLAY=:81 LP_NUM_THREADS=4 ./bench/bench_scene
#include "core/cvar.h"
#include "game/play/game.h"
#include "game/view/sceneView.h"
#include "game/world/world.h"
#include "renderer/model.h"
#include "renderer/render.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderScene_local.h"
#include "renderer/scene/sceneWorld.h"
#include "rhi/opengl/bufferGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/rhi.h"
#include "support/benchRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

zanBench::zanBenchRenderer renderer;

const char *StartRenderer() {
    static const char *failure = renderer.Start(WIDTH, HEIGHT);
    return failure;
}

// The demo level's layout repeated: columns x rows cells of 512 units, a crate in every cell and
// a pillar in every other, as a scene world of its own.
class generatedWorld_c : public zanSceneWorld {
  public:
    struct mesh_t {
        zanVec3 origin;
        zanBound bounds;
        zanMatrix transform;
        zanVantorModel *model;
    };
    generatedWorld_c(int c, int r) : columns(c), rows(r) {
        zanVantorModel *crate = zanRender::cModels->Load("models/crate.bin", false);
        zanVantorModel *pillar = zanRender::cModels->Load("models/pillar.bin", false);
        cells.resize(static_cast<size_t>(c * r));
        for (int j = 0; j < r; j++) {
            for (int i = 0; i < c; i++) {
                std::vector<mesh_t> &meshes = cells[static_cast<size_t>(j * c + i)];
                meshes.push_back(Place(crate, zanVec3(i * 512.0f + 96.0f, j * 512.0f + 96.0f, 0.0f)));
                if ((i + j) % 2 == 0) {
                    meshes.push_back(Place(pillar, zanVec3(i * 512.0f + 352.0f, j * 512.0f + 352.0f, 0.0f)));
                }
            }
        }
    }
    static mesh_t Place(zanVantorModel *model, const zanVec3 &origin) {
        mesh_t mesh{origin, zanBound(), zanMatrix(), model};
        mesh.transform[12] = origin.x;
        mesh.transform[13] = origin.y;
        mesh.transform[14] = origin.z;
        mesh.bounds = model != nullptr && model->IsValid() ? model->BoundsFromTransform(mesh.transform)
                                                           : zanBound(origin, origin + zanVec3(1, 1, 1));
        return mesh;
    }
    bool IsLoaded() override { return true; }
    int GridColumns() override { return columns; }
    int GridRows() override { return rows; }
    void GetCellPosFromOrigin(const zanVec3 &p, int &column, int &row) override {
        column = std::max(0, std::min(columns - 1, static_cast<int>(p.x / 512.0f)));
        row = std::max(0, std::min(rows - 1, static_cast<int>(p.y / 512.0f)));
    }
    zanBound CellBounds(int cell) override {
        const float x = static_cast<float>(cell % columns) * 512.0f;
        const float y = static_cast<float>(cell / columns) * 512.0f;
        return zanBound(zanVec3(x, y, 0.0f), zanVec3(x + 512.0f, y + 512.0f, 256.0f));
    }
    int CellMeshCount(int cell) override { return static_cast<int>(cells[static_cast<size_t>(cell)].size()); }
    bool GetCellMesh(int cell, int index, sceneMesh_t &out) override {
        mesh_t &m = cells[static_cast<size_t>(cell)][static_cast<size_t>(index)];
        out.origin = m.origin;
        out.bounds = &m.bounds;
        out.transform = &m.transform;
        out.model = m.model;
        out.drawMask = 0xffffffffu;
        return true;
    }
    bool CheckMeshVisibility(int, int, int) override { return true; }
    void GetSun(zanVec3 &direction, zanVec4 &light, zanVec4 &ambient) override {
        direction = zanVec3(0.3f, 0.4f, 0.87f);
        light = zanVec4(1, 1, 1, 1);
        ambient = zanVec4(0.3f, 0.3f, 0.3f, 1);
    }
    int NumSectors() override { return 0; }
    bool GetSector(int, sceneSector_t &) override { return false; }
    bool GetArea(int, sceneArea_t &) override { return false; }
    int NumBridges(int) override { return 0; }
    int GetBridge(int, int) override { return -1; }
    sceneViewer_t GetViewer() override { return sceneViewer_t(); }

  private:
    int columns;
    int rows;
    std::vector<std::vector<mesh_t>> cells;
};

// The level under test behind the scene's world pointer and the view it is seen from.
struct level_s {
    zanSceneWorld *world = nullptr;
    zanRenderView view;
};

bool DemoLevel(level_s &level) {
    static bool loaded = zanGame::cWorld->LoadMap("maps/demo.map");
    if (!loaded) {
        return false;
    }
    zanGameSceneView::SetupStartView(level.view);
    level.world = zanRender::cSceneWorld;
    return true;
}

bool GeneratedLevel(level_s &level) {
    // The demo has 4 x 4 cells: 16 x 10 is ten times as many.
    static generatedWorld_c generated(16, 10);
    level.world = &generated;
    level.view.FitToScreen();
    level.view.SetFOV(74.0f);
    level.view.origin = zanVec3(100.0f, 100.0f, 64.0f);
    level.view.orientation = zanQuat(3.14159265f * 1.25f, zanVec3::vecUp); // along the diagonal
    level.view.SetupMatrices();
    level.view.MakeClipPlanes();
    return true;
}

void Frames(benchmark::State &state, bool (*setup)(level_s &)) {
    if (const char *failure = StartRenderer()) {
        state.SkipWithError(failure);
        return;
    }
    static level_s level;
    zanSceneWorld *previous = zanRender::cSceneWorld;
    if (!setup(level)) {
        state.SkipWithError("the level did not load");
        return;
    }
    zanRender::cSceneWorld = level.world;
    zanRenderSceneLocal::cvarUseOcclusionQuery.Set(state.range(0) != 0 ? "1" : "0");
    zanRenderSceneLocal &scene = static_cast<zanRenderSceneLocal &>(*zanRender::cScene);
    scene.InitScene(level.view);
    level.view.zFar = 8000.0f;
    level.view.SetupMatrices();
    level.view.MakeClipPlanes();
    // The first frames compile the programs and fill the queries.
    for (int warm = 0; warm < 5; warm++) {
        scene.DrawView(level.view);
    }
    glFinish();
    for (auto _ : state) {
        scene.DrawView(level.view);
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cells"] = scene.VisibleCells();
    state.counters["meshes"] = scene.VisibleMeshes();
    scene.CleanUpData();
    zanRender::cSceneWorld = previous;
}

const char *const VERTEX_SOURCE =
    "#version 150\n"
    "uniform mat4 uClip; in vec3 attrib0; in vec3 attrib3; out vec3 normal;\n"
    "void main() { gl_Position = uClip * vec4(attrib0, 1.0); normal = attrib3; }\n";
const char *const FRAGMENT_SOURCE = "#version 150\n"
                                    "in vec3 normal; out vec4 fragColor;\n"
                                    "void main() { fragColor = vec4(normal * 0.5 + 0.5, 1.0); }\n";

GLuint BuildProgram() {
    const GLuint program = glCreateProgram();
    const GLenum stages[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    const char *sources[2] = {VERTEX_SOURCE, FRAGMENT_SOURCE};
    for (int i = 0; i < 2; i++) {
        const GLuint shader = glCreateShader(stages[i]);
        glShaderSource(shader, 1, &sources[i], nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glBindAttribLocation(program, 0, "attrib0");
    glBindAttribLocation(program, 3, "attrib3");
    glBindFragDataLocation(program, 0, "fragColor");
    glLinkProgram(program);
    return program;
}

// The surfaces one engine frame queued, drawn by hand: one program, a matrix uniform per draw.
void RawFrames(benchmark::State &state, bool (*setup)(level_s &)) {
    if (const char *failure = StartRenderer()) {
        state.SkipWithError(failure);
        return;
    }
    static level_s level;
    zanSceneWorld *previous = zanRender::cSceneWorld;
    if (!setup(level)) {
        state.SkipWithError("the level did not load");
        return;
    }
    zanRender::cSceneWorld = level.world;
    zanRenderSceneLocal::cvarUseOcclusionQuery.Set("0");
    zanRenderSceneLocal &scene = static_cast<zanRenderSceneLocal &>(*zanRender::cScene);
    scene.InitScene(level.view);
    level.view.zFar = 8000.0f;
    level.view.SetupMatrices();
    level.view.MakeClipPlanes();
    scene.DrawView(level.view);
    std::vector<drawSurface_t> surfaces;
    for (int sort = 0; sort < zanRenderSceneLocal::NUM_SURFACE_LISTS; sort++) {
        const std::vector<drawSurface_t> &list = scene.SurfaceList(sort);
        surfaces.insert(surfaces.end(), list.begin(), list.end());
    }
    const GLuint program = BuildProgram();
    zanRHI::ShadersGL().UseProgram(nullptr, program);
    zanRHI::StateGL().ResetVertexAttributeState();
    const GLint clipLocation = glGetUniformLocation(program, "uClip");
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(3);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const drawSurface_t &s : surfaces) {
            zanMatrix mvp = s.matrix;
            mvp *= level.view.clip;
            glUniformMatrix4fv(clipLocation, 1, GL_FALSE, mvp.ToFloatPtr());
            glBindBuffer(GL_ARRAY_BUFFER,
                         static_cast<zanOpenGLBufferBase *>(s.surface->vertexBuffer.Get())->GetName());
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<zanOpenGLBufferBase *>(s.surface->indexBuffer.Get())->GetName());
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(modelVertex_t),
                                  reinterpret_cast<const void *>(0));
            glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(modelVertex_t),
                                  reinterpret_cast<const void *>(24));
            glDrawElements(GL_TRIANGLES, s.surface->indexCount, GL_UNSIGNED_INT, nullptr);
        }
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = static_cast<double>(surfaces.size());
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(3);
    zanRHI::ShadersGL().UseProgram(nullptr, 0);
    glDeleteProgram(program);
    // The back end's caches no longer say what GL has; put both back in step.
    zanRHI::cState->Reset();
    scene.CleanUpData();
    zanRender::cSceneWorld = previous;
}

void BM_DemoLevelFrame(benchmark::State &state) {
    Frames(state, DemoLevel);
}
BENCHMARK(BM_DemoLevelFrame)
    ->ArgName("occlusion")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
void BM_DemoLevelRawGL(benchmark::State &state) {
    RawFrames(state, DemoLevel);
}
BENCHMARK(BM_DemoLevelRawGL)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_TenfoldLevelFrame(benchmark::State &state) {
    Frames(state, GeneratedLevel);
}
BENCHMARK(BM_TenfoldLevelFrame)
    ->ArgName("occlusion")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
void BM_TenfoldLevelRawGL(benchmark::State &state) {
    RawFrames(state, GeneratedLevel);
}
BENCHMARK(BM_TenfoldLevelRawGL)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    zanGame::WireRooms();
    return zanBench::RunBenchmarks(argc, argv, renderer);
}
