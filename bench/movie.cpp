// The movie decoder's costs:
// - Convert against PlainConvert: the 4:2:0 to packed RGB conversion of a 1280 x 720 picture
//   through the decoder's converter (the BT.601 terms of each sample taken from tables) against a
//   plain per-pixel loop doing the same float maths; items per second are pixels.
// - Decode: a whole 1280 x 720 clip of two seconds (fixtures/movies/intro_1280x720.ogv of the
//   build, 60 pictures with sound) decoded to RGB pictures as fast as they are taken; items per
//   second are pictures.
//
//     ./bench/bench_movie
#include "movie/movieDecoder.h"
#include "support/benchMain.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int W = 1280;
constexpr int H = 720;

struct planes_s {
    std::vector<uint8_t> y, cb, cr;
    planes_s() : y(static_cast<size_t>(W) * H), cb(static_cast<size_t>(W / 2) * (H / 2)), cr(cb.size()) {
        std::mt19937 random(1);
        for (auto *plane : {&y, &cb, &cr}) {
            for (uint8_t &v : *plane) {
                v = static_cast<uint8_t>(random());
            }
        }
    }
};

uint8_t Byte(float v) {
    const float s = v * 255.0f;
    return s <= 0.0f ? 0 : s >= 255.0f ? 255 : static_cast<uint8_t>(s);
}

void PlainConvert(const planes_s &p, uint8_t *out) {
    for (int row = 0; row < H; row++) {
        for (int x = 0; x < W; x++) {
            const float luma = (static_cast<float>(p.y[static_cast<size_t>(row) * W + x]) - 16.0f) / 219.0f;
            const size_t c = static_cast<size_t>(row / 2) * (W / 2) + x / 2;
            const float pb = (static_cast<float>(p.cb[c]) - 128.0f) / 224.0f;
            const float pr = (static_cast<float>(p.cr[c]) - 128.0f) / 224.0f;
            *out++ = Byte(luma + 1.402f * pr);
            *out++ = Byte(luma - 0.34413627f * pb - 0.71413624f * pr);
            *out++ = Byte(luma + 1.772f * pb);
        }
    }
}

void Convert(benchmark::State &state) {
    const planes_s p;
    const uint8_t *const data[3] = {p.y.data(), p.cb.data(), p.cr.data()};
    const int strides[3] = {W, W / 2, W / 2};
    std::vector<uint8_t> out(static_cast<size_t>(W) * H * 3);
    for (auto _ : state) {
        MovieConvert420ToRGB(data, strides, 0, 0, W, H, 3, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(Convert)->Unit(benchmark::kMillisecond);

void PlainConvertLoop(benchmark::State &state) {
    const planes_s p;
    std::vector<uint8_t> out(static_cast<size_t>(W) * H * 3);
    for (auto _ : state) {
        PlainConvert(p, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(PlainConvertLoop)->Name("PlainConvert")->Unit(benchmark::kMillisecond);

void Decode(benchmark::State &state) {
    int64_t pictures = 0;
    for (auto _ : state) {
        movieDecoder_t *decoder = THEORAPLAY_startDecodeFile(
            ZAN_BUILD_DIR "/fixtures/movies/intro_1280x720.ogv", 3, MOVIE_FORMAT_RGB);
        if (decoder == nullptr) {
            state.SkipWithError("fixtures/movies/intro_1280x720.ogv is missing (build with ZAN_BUILD_BENCH)");
            return;
        }
        while (THEORAPLAY_isDecoding(decoder)) {
            if (const movieFrame_t *frame = THEORAPLAY_getVideo(decoder)) {
                pictures++;
                THEORAPLAY_freeVideo(frame);
            }
            THEORAPLAY_freeAudio(THEORAPLAY_getAudio(decoder));
        }
        THEORAPLAY_stopDecode(decoder);
    }
    state.SetItemsProcessed(pictures);
}
BENCHMARK(Decode)->Unit(benchmark::kMillisecond);

} // namespace

ZAN_BENCHMARK_MAIN();
