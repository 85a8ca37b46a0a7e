// convertobj on a 50,000-triangle OBJ (a 250 x 100 grid in five material bands, 25,351 positions
// with their texture coordinates and normals): the whole command as typed (the file read through
// the package file system, tokenised, the surfaces built, the model file written and renamed),
// against a plain loop reading every number of the same text with strtof, the floor of any
// reader of it.
#include "core/commandLine.h"
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "framework/log.h"
#include "math/color.h"
#include "tools/objConverter.h"

#include "support/benchMain.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int COLUMNS = 250;
constexpr int ROWS = 100;
constexpr int BANDS = 5;

std::string GridObj() {
    std::string text = "# a 250 x 100 grid\nmtllib grid.mtl\n";
    char line[128];
    for (int r = 0; r <= ROWS; r++) {
        for (int c = 0; c <= COLUMNS; c++) {
            snprintf(line, sizeof(line), "v %.6f %.6f %.6f\n", c * 0.5f, 0.25f * ((r * 7 + c * 3) % 5),
                     r * 0.5f);
            text += line;
            snprintf(line, sizeof(line), "vt %.6f %.6f\n", c / float(COLUMNS), r / float(ROWS));
            text += line;
            snprintf(line, sizeof(line), "vn %.6f %.6f %.6f\n", 0.0f, 1.0f, 0.0f);
            text += line;
        }
    }
    for (int r = 0; r < ROWS; r++) {
        if (r % (ROWS / BANDS) == 0) {
            text += "usemtl band" + std::to_string(r / (ROWS / BANDS)) + "\n";
        }
        for (int c = 0; c < COLUMNS; c++) {
            const int a = r * (COLUMNS + 1) + c + 1;
            const int b = a + 1;
            const int d = a + COLUMNS + 1;
            const int e = d + 1;
            snprintf(line, sizeof(line), "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, d, d, d, b, b, b);
            text += line;
            snprintf(line, sizeof(line), "f %d/%d/%d %d/%d/%d %d/%d/%d\n", b, b, b, d, d, d, e, e, e);
            text += line;
        }
    }
    return text;
}

void Quiet(const zanColor &, const char *) {
}

// The OBJ and its library as loose files of a base folder of their own, for the whole run.
class benchFolder {
  public:
    benchFolder() : text(GridObj()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zan_bench_obj_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            abort();
        }
        folder = pattern;
        static const char *const arguments[] = {"bench_convertObj"};
        zan::cCommandLine->SetCommandLine(1, arguments);
        zan::cvarBasePath.Set(folder.c_str());
        zan::cvarDeveloper.Set("1");
        std::filesystem::create_directories(folder + "/bench");
        std::ofstream(folder + "/bench/grid.obj", std::ios::binary) << text;
        std::ofstream library(folder + "/bench/grid.mtl", std::ios::binary);
        for (int band = 0; band < BANDS; band++) {
            library << "newmtl band" << band << "\n";
        }
        // "wrote ..." once an iteration would be timed too.
        zan::cLog->SetPrintTarget(Quiet);
    }
    ~benchFolder() {
        zan::cLog->SetPrintTarget(nullptr);
        zan::cPakFiles->Shutdown();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string folder;
    std::string text;
};

benchFolder &Folder() {
    static benchFolder folder;
    return folder;
}

void BM_ConvertObjCommand(benchmark::State &state) {
    benchFolder &folder = Folder();
    for (auto _ : state) {
        if (!zanObjConverter::Convert("bench/grid.obj")) {
            state.SkipWithError("the conversion failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * folder.text.size()));
}
BENCHMARK(BM_ConvertObjCommand)->Unit(benchmark::kMillisecond);

// Every number of the text, face indices included, through strtof; nothing kept but their sum.
void BM_StrtofLoop(benchmark::State &state) {
    const std::string &text = Folder().text;
    for (auto _ : state) {
        const char *p = text.c_str();
        float sum = 0.0f;
        while (*p != 0) {
            if (isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '.') {
                char *end = nullptr;
                sum += strtof(p, &end);
                p = end > p ? end : p + 1;
            } else {
                p++;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_StrtofLoop)->Unit(benchmark::kMillisecond);

} // namespace

ZAN_BENCHMARK_MAIN();
