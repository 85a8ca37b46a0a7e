// Material loading: 4,000 materials of one file, as a model whose surfaces name 4,000 blocks
// loads them; a level load of 50 models whose surfaces name 500 distinct materials of five
// files; and, for both, lexing and parsing the same text once into materials kept until the
// texts are done, as the models keep theirs; for the level, also that once-parse beside the 50
// models read and parsed without their materials. Needs an X display (Xvfb with
// llvmpipe will do) and the game's package. Run from the build folder:
//
//     ./bench/bench_materials
#include "../content/generators/modelFile.h"
#include "../tests/support/zipWriter.h"
#include "core/cvar.h"
#include "core/parser/parser.h"
#include "core/qar/pakFile.h"
#include "framework/heap.h"
#include "renderer/material.h"
#include "renderer/model.h"
#include "support/benchRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

zanBench::zanBenchRenderer renderer;
std::string packagePath;

constexpr int ONE_FILE_BLOCKS = 4000;
constexpr int LEVEL_FILES = 5;
constexpr int LEVEL_MODELS = 50;
constexpr int LEVEL_MATERIALS = 500;

std::string BlockText(int i) {
    return "material block" + std::to_string(i) +
           " {\n    shader \"progs/world\"\n    sort default\n    cull back\n    depthtest\n"
           "    sampler \"diffuse\" 0 \"_white\" { filter linear wrap repeat }\n}\n";
}

std::string FileText(int first, int count) {
    std::string text;
    for (int i = first; i < first + count; i++) {
        text += BlockText(i);
    }
    return text;
}

// A model of empty surfaces naming the materials.
std::string ModelOf(const std::vector<std::string> &materials) {
    genModel_t model;
    model.nodes.resize(1);
    model.nodes[0].meshObjects.resize(1);
    for (const std::string &name : materials) {
        genSurface_t surface;
        surface.material = name;
        model.nodes[0].meshObjects[0].surfaces.push_back(surface);
    }
    const std::vector<uint8_t> bytes = EncodeModelFile(model);
    return std::string(bytes.begin(), bytes.end());
}

// A material is named by its file's path without the ending, then its block: the engine finds
// the file from the name.
const std::string oneFile = "materials/bench/one";
// The model that names every material of the one file.
const std::string oneModel = "models/bench/one.bin";

std::string LevelStem(int f) {
    return "materials/bench/level" + std::to_string(f);
}

std::string FileOf(const std::string &stem) {
    return stem + ".zmat";
}

std::string MaterialOf(const std::string &stem, int block) {
    return stem + "/block" + std::to_string(block);
}

// The level's material files and its models, by path.
std::string LevelFile(int f) {
    return FileOf(LevelStem(f));
}

std::string LevelModel(int m) {
    return "models/bench/level" + std::to_string(m) + ".bin";
}

std::vector<std::string> LevelPaths(int count, std::string (*path)(int)) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; i++) {
        paths.push_back(path(i));
    }
    return paths;
}

const char *Start() {
    static const char *failure = []() -> const char * {
        if (const char *missing = renderer.Start(256, 256)) {
            return missing;
        }
        zanTest::zipWriter zip;
        zip.Add(FileOf(oneFile), FileText(0, ONE_FILE_BLOCKS));
        std::vector<std::string> names;
        for (int i = ONE_FILE_BLOCKS - 1; i >= 0; i--) {
            names.push_back(MaterialOf(oneFile, i));
        }
        zip.Add(oneModel, ModelOf(names));
        constexpr int perFile = LEVEL_MATERIALS / LEVEL_FILES;
        for (int f = 0; f < LEVEL_FILES; f++) {
            zip.Add(LevelFile(f), FileText(f * perFile, perFile));
        }
        // Each model names ten materials spread over the files.
        constexpr int perModel = LEVEL_MATERIALS / LEVEL_MODELS;
        for (int m = 0; m < LEVEL_MODELS; m++) {
            std::vector<std::string> level;
            for (int s = 0; s < perModel; s++) {
                const int i = s * LEVEL_MODELS + m;
                level.push_back(MaterialOf(LevelStem(i / perFile), i));
            }
            zip.Add(LevelModel(m), ModelOf(level));
        }
        packagePath = std::string(P_tmpdir) + "/zan_bench_materials_" + std::to_string(getpid()) + ".qar";
        if (!zip.WriteTo(packagePath)) {
            return "cannot write the package";
        }
        zan::cPakFiles->LoadZipFile(packagePath.c_str(), false, false);
        return nullptr;
    }();
    return failure;
}

// Loads the models and lets them go again, so every iteration loads every material afresh.
void LoadModels(benchmark::State &state, const std::vector<std::string> &paths) {
    std::vector<zanRefCountPtr<zanVantorModel>> held;
    for (const std::string &path : paths) {
        held.emplace_back(zanRender::cModels->Load(path.c_str(), false));
        if (!held.back() || !held.back()->IsValid()) {
            state.SkipWithError("a model did not load");
        }
    }
    held.clear();
    zanRender::cModels->PurgeUnusedModels();
}

// The texts preprocessed, lexed and every block parsed into a material, each text once. The
// materials live on until the end, as a model's do: freeing each at once would reuse one warm
// allocation where the load must hold them all.
void ParseOnce(const std::vector<std::string> &files) {
    zanResource::bucket_t scratch;
    std::vector<zanRefCountPtr<zanMaterial>> held;
    for (const std::string &file : files) {
        zanLexer *lexer = zan::cParser->Open(file.c_str(), nullptr);
        while (zan::cParser->Process(&lexer) && lexer->Find()) {
            if (!lexer->Matches("material") || !lexer->Find()) {
                continue;
            }
            zanRefCountPtr<zanMaterial> material = new zanMaterial(scratch, lexer->GetToken());
            material->Parse(lexer);
            material->GenerateHash();
            held.push_back(std::move(material));
        }
        zan::cParser->Close();
    }
}

void BM_MaterialsOfOneFile(benchmark::State &state) {
    if (const char *failure = Start()) {
        state.SkipWithError(failure);
        return;
    }
    for (auto _ : state) {
        LoadModels(state, {oneModel});
    }
    state.counters["materials"] = ONE_FILE_BLOCKS;
}
BENCHMARK(BM_MaterialsOfOneFile)->Unit(benchmark::kMillisecond);

void BM_ParseOneFileOnce(benchmark::State &state) {
    if (const char *failure = Start()) {
        state.SkipWithError(failure);
        return;
    }
    for (auto _ : state) {
        ParseOnce({FileOf(oneFile)});
    }
    state.counters["materials"] = ONE_FILE_BLOCKS;
}
BENCHMARK(BM_ParseOneFileOnce)->Unit(benchmark::kMillisecond);

void BM_LevelLoadMaterials(benchmark::State &state) {
    if (const char *failure = Start()) {
        state.SkipWithError(failure);
        return;
    }
    const std::vector<std::string> models = LevelPaths(LEVEL_MODELS, LevelModel);
    const bool batched = state.range(0) != 0;
    for (auto _ : state) {
        // Batched: the whole level one batch, as a level load can open one around its models.
        if (batched) {
            zanRender::cMaterials->BeginBatch();
        }
        LoadModels(state, models);
        if (batched) {
            zanRender::cMaterials->EndBatch();
        }
    }
    state.counters["materials"] = LEVEL_MATERIALS;
}
BENCHMARK(BM_LevelLoadMaterials)->ArgName("levelBatch")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ParseLevelFilesOnce(benchmark::State &state) {
    if (const char *failure = Start()) {
        state.SkipWithError(failure);
        return;
    }
    const std::vector<std::string> files = LevelPaths(LEVEL_FILES, LevelFile);
    for (auto _ : state) {
        ParseOnce(files);
    }
    state.counters["materials"] = LEVEL_MATERIALS;
}
BENCHMARK(BM_ParseLevelFilesOnce)->Unit(benchmark::kMillisecond);

// The reference above, plus the 50 models read from the package, parsed and let go without
// their materials: the part of the level's load that is not the materials' own, so that the two
// differ by the materials alone.
void BM_ParseLevelFilesOnceAndModels(benchmark::State &state) {
    if (const char *failure = Start()) {
        state.SkipWithError(failure);
        return;
    }
    const std::vector<std::string> files = LevelPaths(LEVEL_FILES, LevelFile);
    const std::vector<std::string> models = LevelPaths(LEVEL_MODELS, LevelModel);
    for (auto _ : state) {
        std::vector<zanRefCountPtr<zanVantorModel>> held;
        for (const std::string &path : models) {
            unsigned char *data = nullptr;
            const uint64_t size =
                zan::cPakFiles->OpenFile(path.c_str(), &data, zan::hb_static, zanVantorModel::MAX_FILE_SIZE);
            zanStr reason;
            held.emplace_back(new zanVantorModel());
            if (size == zanPakFile::nosize || size == 0 ||
                !held.back()->ParseFile(data, static_cast<size_t>(size), reason)) {
                state.SkipWithError("a model did not parse");
            }
            if (data != nullptr) {
                zanFree(data);
            }
        }
        ParseOnce(files);
        held.clear();
    }
    state.counters["materials"] = LEVEL_MATERIALS;
}
BENCHMARK(BM_ParseLevelFilesOnceAndModels)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    const int status = zanBench::RunBenchmarks(argc, argv, renderer);
    if (!packagePath.empty()) {
        unlink(packagePath.c_str());
    }
    return status;
}
