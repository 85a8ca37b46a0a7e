// The cost of opening a definition file through the preprocessor: mcpp reads the file and the
// header it includes through the package file system, and its output is copied into the
// lexer's buffer. Against the same file opened without preprocessing, and against loading it
// whole into a definition manager (open, tokenise, one dictionary per block). The files are
// generated numbered blocks of 1 KB to 256 KB, packed into a package mounted for the run.
#include "core/parser/parser.h"
#include "core/commandLine.h"
#include "core/cvar.h"
#include "core/defManager.h"
#include "core/qar/pakFile.h"

#include "../tests/support/zipWriter.h"
#include "support/benchMain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const int sizesKB[] = {1, 16, 256};

std::string FileName(int kilobytes) {
    return "defs/bench" + std::to_string(kilobytes) + ".txt";
}

std::string DefinitionText(size_t size) {
    std::string text = "#include \"benchCommon.h\"\n";
    char block[512];
    for (int i = 0; text.size() < size; i++) {
        snprintf(block, sizeof(block),
                 "// actor %d\n"
                 "actor_%d %d\n"
                 "{\n"
                 "    name \"Generated Actor %d\"\n"
                 "    health BENCH_HEALTH\n"
                 "    speed %d.25\n"
                 "    offset \"%d -%d.5 0.125\"\n"
                 "}\n",
                 i, i, i, i, i % 16, i % 7, i % 3);
        text += block;
    }
    return text;
}

// Mounts the generated package once, under a base folder of its own, for the whole run.
class benchPackage {
  public:
    benchPackage() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zan_bench_parser_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            abort();
        }
        folder = pattern;
        static const char *const arguments[] = {"bench_parser"};
        zan::cCommandLine->SetCommandLine(1, arguments);
        zan::cvarBasePath.Set(folder.c_str());
        zan::cvarDeveloper.Set("0");
        zanTest::zipWriter zip;
        zip.Add("defs/benchCommon.h", "#define BENCH_HEALTH 100\n");
        for (int kilobytes : sizesKB) {
            zip.Add(FileName(kilobytes), DefinitionText(static_cast<size_t>(kilobytes) * 1024));
        }
        const std::string path = folder + "/game.qar";
        zip.WriteTo(path);
        zan::cPakFiles->LoadZipFile(path.c_str(), false, false);
    }
    ~benchPackage() {
        zan::cPakFiles->Shutdown();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

  private:
    std::string folder;
};

void EnsurePackage() {
    static benchPackage package;
}

void BM_OpenPreprocessed(benchmark::State &state) {
    EnsurePackage();
    const std::string name = FileName(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        zanLexer *lexer = zan::cParser->Open(name.c_str(), nullptr);
        benchmark::DoNotOptimize(lexer);
        zan::cParser->Close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * 1024);
}
BENCHMARK(BM_OpenPreprocessed)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_OpenNoPreprocessor(benchmark::State &state) {
    EnsurePackage();
    const std::string name = FileName(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        zanLexer *lexer = zan::cParser->OpenNoPreprocessor(name.c_str());
        benchmark::DoNotOptimize(lexer);
        zan::cParser->Close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * 1024);
}
BENCHMARK(BM_OpenNoPreprocessor)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_LoadDefinitionFile(benchmark::State &state) {
    EnsurePackage();
    const std::string name = FileName(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        zanIndexDefManager manager;
        manager.LoadFile(name.c_str());
        benchmark::DoNotOptimize(manager.GetNames().Length());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * 1024);
}
BENCHMARK(BM_LoadDefinitionFile)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace

ZAN_BENCHMARK_MAIN();
