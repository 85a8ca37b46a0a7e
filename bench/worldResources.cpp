// The renderer's world resources: loading a 50,000-triangle model in its two halves, the
// checked read of the file (against only reading it into memory) and the upload of its vertex
// and index buffers (against the raw GL calls that make the same buffers); and binding
// materials (render state, textures, program and its uniforms through the render state's
// caches) against the raw GL calls one bind makes. Two materials take turns, so every bind
// changes program, texture and state. Needs an X display (Xvfb with llvmpipe will do) and the
// game's package. Run from the build folder:
//
//     ./bench/bench_worldResources            # reads ./game.qar
#include "../content/generators/modelFile.h"
#include "core/cvar.h"
#include "framework/binFile/binFile.h"
#include "renderer/material.h"
#include "renderer/model.h"
#include "renderer/render.h"
#include "rhi/opengl/shaderGL.h"
#include "rhi/rhi.h"
#include "support/benchRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

zanBench::zanBenchRenderer renderer;
std::string modelPath;

// Five surfaces of a 100 x 50 quad grid: 50,000 triangles, 25,755 vertices.
genModel_t BigModel() {
    genModel_t model;
    model.nodes.resize(1);
    model.nodes[0].meshObjects.resize(1);
    for (int s = 0; s < 5; s++) {
        genSurface_t surface;
        surface.material = "materials/demo/floor";
        for (int y = 0; y <= 50; y++) {
            for (int x = 0; x <= 100; x++) {
                surface.vertices.push_back(
                    {{float(x), float(y), float(s)}, {x / 100.0f, y / 50.0f}, {0, 0, 1}});
            }
        }
        for (int y = 0; y < 50; y++) {
            for (int x = 0; x < 100; x++) {
                const auto i = static_cast<int16_t>(y * 101 + x);
                for (int16_t d : {0, 1, 102, 0, 102, 101}) {
                    surface.indices.push_back(static_cast<int16_t>(i + d));
                }
            }
        }
        model.nodes[0].meshObjects[0].surfaces.push_back(surface);
    }
    return model;
}

const char *StartRenderer() {
    static const char *failure = []() -> const char * {
        modelPath = std::string(P_tmpdir) + "/zan_bench_model_" + std::to_string(getpid()) + ".bin";
        if (!WriteModelFile("bench_worldResources", modelPath, BigModel())) {
            return "cannot write the model file";
        }
        return renderer.Start(256, 256);
    }();
    return failure;
}

void BM_ReadModelFile(benchmark::State &state) {
    if (const char *failure = StartRenderer()) {
        state.SkipWithError(failure);
        return;
    }
    for (auto _ : state) {
        zanBinFile file;
        file.OpenGeneric(modelPath.c_str());
        benchmark::DoNotOptimize(file.Length());
    }
}
BENCHMARK(BM_ReadModelFile)->Unit(benchmark::kMillisecond);

// What LoadBinaryModel does with the bytes, materials aside, in its two halves: the checked
// read of the file into surfaces, and the upload of their vertex and index buffers, whose
// reference is the raw GL upload of the same bytes.
void BM_ParseModel(benchmark::State &state) {
    if (const char *failure = StartRenderer()) {
        state.SkipWithError(failure);
        return;
    }
    for (auto _ : state) {
        zanBinFile file;
        file.OpenGeneric(modelPath.c_str());
        const uint64_t size = file.Length();
        unsigned char *data = file.ReleaseBuffer();
        zanVantorModel model;
        zanStr reason;
        if (!model.ParseFile(data, static_cast<size_t>(size), reason)) {
            state.SkipWithError(reason.c_str());
        }
        zanFree(data);
    }
    state.counters["triangles"] = 50000;
}
BENCHMARK(BM_ParseModel)->Unit(benchmark::kMillisecond);

// The big model parsed once, for the uploads.
zanVantorModel *ParsedModel(benchmark::State &state) {
    static zanVantorModel *model = nullptr;
    if (model == nullptr) {
        zanBinFile file;
        file.OpenGeneric(modelPath.c_str());
        const uint64_t size = file.Length();
        unsigned char *data = file.ReleaseBuffer();
        model = new zanVantorModel;
        zanStr reason;
        if (!model->ParseFile(data, static_cast<size_t>(size), reason)) {
            state.SkipWithError(reason.c_str());
        }
        zanFree(data);
    }
    return model;
}

void BM_UploadModel(benchmark::State &state) {
    if (const char *failure = StartRenderer()) {
        state.SkipWithError(failure);
        return;
    }
    zanArray<meshSurface_t> &surfaces = ParsedModel(state)->nodes[0].meshObjects[0].surfaces;
    for (auto _ : state) {
        for (unsigned s = 0; s < surfaces.Length(); s++) {
            surfaces[s].vertexBuffer = zanRHI::cState->AllocateVertexBuffer(
                surfaces[s].vertices, static_cast<uint32_t>(surfaces[s].vertexCount), sizeof(modelVertex_t),
                RBOU_STATIC);
            surfaces[s].indexBuffer = zanRHI::cState->AllocateIndexBuffer(
                surfaces[s].indices, static_cast<uint32_t>(surfaces[s].indexCount), 4, RBOU_STATIC);
        }
        glFinish();
        for (unsigned s = 0; s < surfaces.Length(); s++) {
            surfaces[s].vertexBuffer.Release();
            surfaces[s].indexBuffer.Release();
        }
    }
    state.counters["triangles"] = 50000;
}
BENCHMARK(BM_UploadModel)->Unit(benchmark::kMillisecond);

// The same buffers made, filled and freed with raw GL calls.
void BM_RawGLUpload(benchmark::State &state) {
    if (const char *failure = StartRenderer()) {
        state.SkipWithError(failure);
        return;
    }
    zanArray<meshSurface_t> &surfaces = ParsedModel(state)->nodes[0].meshObjects[0].surfaces;
    GLuint names[2 * 16];
    const unsigned count = surfaces.Length() < 16 ? surfaces.Length() : 16;
    for (auto _ : state) {
        glGenBuffers(static_cast<GLsizei>(2 * count), names);
        for (unsigned s = 0; s < count; s++) {
            glBindBuffer(GL_ARRAY_BUFFER, names[2 * s]);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(surfaces[s].vertexCount) *
                             static_cast<GLsizeiptr>(sizeof(modelVertex_t)),
                         surfaces[s].vertices, GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, names[2 * s + 1]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(surfaces[s].indexCount) * 4,
                         surfaces[s].indices, GL_STATIC_DRAW);
        }
        glFinish();
        glDeleteBuffers(static_cast<GLsizei>(2 * count), names);
    }
    // The render state's caches no longer say what GL has bound.
    zanRHI::cState->Reset();
    state.counters["triangles"] = 50000;
}
BENCHMARK(BM_RawGLUpload)->Unit(benchmark::kMillisecond);

void BM_MaterialBind(benchmark::State &state) {
    if (const char *failure = StartRenderer()) {
        state.SkipWithError(failure);
        return;
    }
    zanRefCountPtr<zanMaterial> materials[2];
    zanRender::cMaterials->LoadMaterial(materials[0], "materials/demo/floor");
    zanRender::cMaterials->LoadMaterial(materials[1], "materials/demo/glass");
    int i = 0;
    for (auto _ : state) {
        materials[i & 1]->Bind(-1);
        i++;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MaterialBind);

// The GL calls a bind of the same two materials makes when nothing is cached.
void BM_RawGLBind(benchmark::State &state) {
    if (const char *failure = StartRenderer()) {
        state.SkipWithError(failure);
        return;
    }
    zanRefCountPtr<zanMaterial> materials[2];
    zanRender::cMaterials->LoadMaterial(materials[0], "materials/demo/floor");
    zanRender::cMaterials->LoadMaterial(materials[1], "materials/demo/glass");
    GLuint textures[2];
    GLint locations[2][10];
    static const char *const uniforms[10] = {"uDiffuseColor", "uEnvironmentColor", "uFullBright",
                                             "uFogColor",     "uFogNear",          "uSkyMaxHeight",
                                             "uFogFar",       "uLightDirection",   "uLightDirectionColor",
                                             "uLightAmbience"};
    const GLuint program = static_cast<zanRHIShaderGL *>(materials[0]->GetProgram())->GetProgramName();
    for (int m = 0; m < 2; m++) {
        textures[m] = materials[m]->Sampler(0).texture->GetRHITexture()->GetName();
        for (int u = 0; u < 10; u++) {
            locations[m][u] = glGetUniformLocation(program, uniforms[u]);
        }
    }
    const float v[4] = {1, 1, 1, 1};
    int i = 0;
    for (auto _ : state) {
        const int m = i & 1;
        (m ? glDisable : glEnable)(GL_CULL_FACE);
        (m ? glEnable : glDisable)(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glCullFace(GL_FRONT);
        glDepthMask(m ? GL_FALSE : GL_TRUE);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures[m]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, m ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, m ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        glUseProgram(program);
        glUniform4fv(locations[m][0], 1, v);
        glUniform4fv(locations[m][1], 1, v);
        glUniform1i(locations[m][2], 0);
        glUniform3fv(locations[m][3], 1, v);
        glUniform1f(locations[m][4], 0.1f);
        glUniform1f(locations[m][5], 0.0f);
        glUniform1f(locations[m][6], 1.0f);
        glUniform3fv(locations[m][7], 1, v);
        glUniform4fv(locations[m][8], 1, v);
        glUniform4fv(locations[m][9], 1, v);
        i++;
    }
    zanRHI::cState->Reset();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawGLBind);

} // namespace

int main(int argc, char **argv) {
    const int status = zanBench::RunBenchmarks(argc, argv, renderer);
    if (!modelPath.empty()) {
        unlink(modelPath.c_str());
    }
    return status;
}
