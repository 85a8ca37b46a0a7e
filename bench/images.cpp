// PNG decoding: the engine's zanImage decoder (libpng's progressive reader behind a bounded
// memory callback, with the checks of every header against the file) against libpng's own
// simplified read loop (png_image_begin_read_from_memory, png_image_finish_read) into RGBA,
// for a small and a large picture. Bytes processed are the decoded RGBA bytes, so the two rows
// of a size compare directly. The pictures are written once by the engine's own encoder.
#include "framework/binFile/binFile.h"
#include "framework/heap.h"
#include "framework/zstring.h"
#include "renderer/image.h"
#include "support/benchMain.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A picture with smooth gradients and some noise, so that it compresses as real textures do
// (neither all-zero nor incompressible).
const std::string &PNGFile(int size) {
    static std::string files[2];
    std::string &file = files[size > 256 ? 1 : 0];
    if (!file.empty()) {
        return file;
    }
    zanImage image(size, size, TCM_RGBA);
    uint32_t noise = 12345;
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            noise = noise * 1664525u + 1013904223u;
            uint8_t *p = image.GetPixels() + (size_t(y) * size_t(size) + size_t(x)) * 4;
            p[0] = uint8_t(x * 255 / size);
            p[1] = uint8_t(y * 255 / size);
            p[2] = uint8_t(((x ^ y) & 0x3F) + (noise >> 29));
            p[3] = 255;
        }
    }
    zanBinFile out;
    out.CreateBuffer(1 << 16);
    image.WritePNG(out);
    const size_t length = size_t(out.Length());
    unsigned char *data = out.ReleaseBuffer();
    file.assign(reinterpret_cast<const char *>(data), length);
    zanFree(data);
    return file;
}

void BM_DecodePNG_Engine(benchmark::State &state) {
    const int size = int(state.range(0));
    const std::string &file = PNGFile(size);
    zanStr message;
    for (auto _ : state) {
        zanImage image;
        if (image.Decode(IFT_PNG, reinterpret_cast<const uint8_t *>(file.data()), file.size(), message) !=
            IDR_DECODED) {
            state.SkipWithError(message.c_str());
            break;
        }
        benchmark::DoNotOptimize(image.GetPixels());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size * size * 4);
    state.counters["file_bytes"] = double(file.size());
}

void BM_DecodePNG_LibpngSimplified(benchmark::State &state) {
    const int size = int(state.range(0));
    const std::string &file = PNGFile(size);
    for (auto _ : state) {
        png_image image;
        memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
            state.SkipWithError(image.message);
            break;
        }
        image.format = PNG_FORMAT_RGBA;
        // A fresh zero-filled buffer each time, as the engine allocates one per picture.
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
            state.SkipWithError(image.message);
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size * size * 4);
}

} // namespace

BENCHMARK(BM_DecodePNG_Engine)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodePNG_LibpngSimplified)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

ZAN_BENCHMARK_MAIN();
