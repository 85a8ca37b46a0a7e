// Reading a whole package through the package file system, against inflating the same entries
// straight through zlib from memory: the price of the zip reader's source records, its 64 KiB
// chunks and the heap blocks each OpenFile hands out. The package is generated: a few hundred
// text-like files of 2 to 30 KB (a few MB in all), deflated as the build's packer does.
#include "core/qar/pakFileLocal.h"
#include "framework/heap.h"
#include "framework/zstring.h"

#include "../tests/support/zipWriter.h"
#include "support/benchMain.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Measures three ways of getting the same generated entries inflated: from the package on disk,
// from the package loaded to RAM, and from deflated strings with zlib alone. Package() builds the
// data once and hands the same object to every benchmark, so the three work on identical entries.
// Each entry exists both in the archive, read by name, and here as its deflated bytes. Every path
// checks the length it gets back and reports inflated bytes, so the rates can be compared
// directly.
struct entry_s {
    std::string name;
    std::string deflated;
    // Inflated length: the output space given to zlib and the length OpenFile must return.
    size_t size;
};

class generatedPackage {
  public:
    static constexpr int FILE_COUNT = 300;

    generatedPackage() {
        path = (std::filesystem::temp_directory_path() / "zan_bench_packages.qar").string();
        static const char *const words[] = {"actor",
                                            "health",
                                            "speed",
                                            "{",
                                            "}",
                                            "model",
                                            "\"models/imp.zmdl\"",
                                            "radius",
                                            "32.0",
                                            "// a comment line",
                                            "sound",
                                            "height",
                                            "\n"};
        // The fixed seed and the wrapping 32-bit arithmetic give the same package on every run.
        // The shift drops the low bits, which repeat with short periods in such a generator.
        uint32_t state = 2024;
        auto next = [&state]() {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        zanTest::zipWriter zip;
        for (int i = 0; i < FILE_COUNT; i++) {
            // From 2048 to 30719 bytes.
            const size_t size = 2048 + next() % (28 * 1024);
            std::string text;
            while (text.size() < size) {
                text += words[next() % (sizeof(words) / sizeof(words[0]))];
                // About one word in seven is followed by a number instead of a space, so it runs
                // into the next word, as in "speed417radius".
                text += next() % 7 == 0 ? std::to_string(next() % 1000) : " ";
            }
            // The last word may overshoot, so the text is cut to the exact length recorded in the
            // entry.
            text.resize(size);
            entry_s entry;
            entry.name = "defs/generated/file" + std::to_string(i) + ".def";
            entry.deflated = zanTest::zipWriter::Deflate(text);
            entry.size = size;
            totalBytes += size;
            zip.Add(entry.name, text);
            entries.push_back(entry);
        }
        zip.WriteTo(path);
    }
    ~generatedPackage() { std::filesystem::remove(path); }

    std::string path;
    std::vector<entry_s> entries;
    size_t totalBytes = 0;
};

// Built on the first call, which the benchmarks make before their timed loops; the archive is
// removed when the static is destroyed at exit.
generatedPackage &Package() {
    static generatedPackage package;
    return package;
}

void ReadThroughPackageFiles(benchmark::State &state, bool inMemory) {
    generatedPackage &package = Package();
    zanPakFileLocal pak;
    pak.LoadZipFile(package.path.c_str(), false, false);
    if (inMemory) {
        // The setting is shared by all package objects, so it goes back to 0 before the timing
        // starts and does not carry over to a later benchmark.
        zanPakFileLocal::cvarRamDisk.Set("1");
        pak.LoadToRAM();
        zanPakFileLocal::cvarRamDisk.Set("0");
    }
    for (auto _ : state) {
        for (const entry_s &entry : package.entries) {
            unsigned char *data = nullptr;
            const uint64_t size = pak.OpenFile(entry.name.c_str(), &data, zan::hb_static);
            if (size != entry.size) {
                state.SkipWithError("an entry did not read back whole");
                break;
            }
            benchmark::DoNotOptimize(data);
            // The caller owns the block. Freeing it inside the loop keeps the heap cost in the
            // figure, as malloc and free do in BM_InflateDirect.
            zanFree(data);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(package.totalBytes));
    state.counters["files"] = static_cast<double>(package.entries.size());
    pak.Shutdown();
}

void BM_PackageFromDisk(benchmark::State &state) {
    ReadThroughPackageFiles(state, false);
}

void BM_PackageFromRam(benchmark::State &state) {
    ReadThroughPackageFiles(state, true);
}

void BM_InflateDirect(benchmark::State &state) {
    generatedPackage &package = Package();
    for (auto _ : state) {
        for (const entry_s &entry : package.entries) {
            // The extra byte holds the terminating zero written below; zlib is not told about it.
            unsigned char *out = static_cast<unsigned char *>(malloc(entry.size + 1));
            z_stream stream = {};
            // Negative window bits select raw deflate data, with no zlib header or checksum, which
            // is how zip entries are stored.
            inflateInit2(&stream, -MAX_WBITS);
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(entry.deflated.data()));
            stream.avail_in = static_cast<uInt>(entry.deflated.size());
            stream.next_out = out;
            stream.avail_out = static_cast<uInt>(entry.size);
            const int result = inflate(&stream, Z_SYNC_FLUSH);
            inflateEnd(&stream);
            // With all input and output space supplied at once, a single call must reach the end
            // of the stream. total_out stays readable after inflateEnd, which frees only the
            // internal state.
            if (result != Z_STREAM_END || stream.total_out != entry.size) {
                free(out);
                state.SkipWithError("zlib did not inflate an entry whole");
                break;
            }
            out[entry.size] = 0;
            benchmark::DoNotOptimize(out);
            free(out);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(package.totalBytes));
    state.counters["files"] = static_cast<double>(package.entries.size());
}

} // namespace

BENCHMARK(BM_PackageFromDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageFromRam)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateDirect)->Unit(benchmark::kMillisecond);

ZAN_BENCHMARK_MAIN();
