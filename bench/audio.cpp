// The sound back end's hot path and its loader, on openal-soft (run with ALSOFT_DRIVERS=null on
// a machine without a sound card):
// - CachedPlay: playing a sound already in the cache and stopping it again, the path the game
//   takes for every shot and footstep. Items per second are plays; "allocs_per_play" counts the
//   engine's allocations (operator new, which strings and containers use, and heap-zone blocks)
//   per play and must stay 0, also with snd_voicelanguage 1 for a sound without a German copy.
// - WaveLoad against PlainRead: parsing a WAVE file from memory and copying its samples into
//   an OpenAL buffer, against a plain loop reading the same bytes; bytes per second of the file.
//
//     ALSOFT_DRIVERS=null ./bench/bench_audio
#include "audio/audio.h"
#include "audio/openAL/audioDeviceOAL.h"
#include "audio/openAL/audioWaveOAL.h"
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "framework/heap.h"

#include "../tests/audio/waveBytes.h"
#include "support/allocationCount.h"
#include "support/benchMain.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

namespace {

using zanBench::EngineAllocations;

void BM_AudioCachedPlay(benchmark::State &state) {
    // A loose sound under a scratch base folder, read once by the first play.
    const std::filesystem::path base = std::filesystem::temp_directory_path() / "zan_bench_audio";
    std::filesystem::create_directories(base / "sounds");
    std::ofstream(base / "sounds/shot.wav", std::ios::binary) << WaveBytes::Pcm(1, 16, 22050, 2205);
    zan::cvarBasePath.Set(base.string().c_str());
    zan::cvarDeveloper.Set("1");
    // With the German voices a sound without a German copy still plays from the cache alone.
    zanAudio::cvarVoiceLanguage.Set(static_cast<int>(state.range(0)));
    zan::cPakFiles->Init();
    zanAudioOAL::Wire();
    zan::cAudio->Init();
    const zanVec3 origin(100.0f, 200.0f, 0.0f);
    zan::cAudio->Stop(zan::cAudio->Play("sounds/shot.wav", origin, 1.0f, 2.0f, 4000.0f, 400.0f, 0));

    const uint64_t before = EngineAllocations();
    for (auto _ : state) {
        const int handle = zan::cAudio->Play("sounds/shot.wav", origin, 1.0f, 2.0f, 4000.0f, 400.0f, 0);
        benchmark::DoNotOptimize(handle);
        zan::cAudio->Stop(handle);
    }
    const uint64_t allocations = EngineAllocations() - before;
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_play"] = static_cast<double>(allocations) /
                                        static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
    zan::cAudio->Shutdown();
    zan::cPakFiles->Shutdown();
    zan::cvarDeveloper.Set("0");
    zanAudio::cvarVoiceLanguage.Set("0");
    std::filesystem::remove_all(base);
}
BENCHMARK(BM_AudioCachedPlay)->ArgName("voicelanguage")->Arg(0)->Arg(1);

// A stereo 16-bit file of about the given size, with a few chunks before the samples.
std::string TestFile(size_t bytes) {
    return WaveBytes::Riff(WaveBytes::Chunk("fmt ", WaveBytes::Format(1, 2, 44100, 16)) +
                           WaveBytes::Chunk("LIST", std::string(64, 'i')) +
                           WaveBytes::Chunk("data", WaveBytes::Samples(bytes / 4 * 4)));
}

void BM_AudioWaveLoad(benchmark::State &state) {
    zanAudioOAL::Wire();
    zan::cAudio->Init();
    const std::string file = TestFile(static_cast<size_t>(state.range(0)));
    const auto data = WaveBytes::HeapCopy(file);
    for (auto _ : state) {
        zanAudioWaveOAL wave;
        wave.Allocate("sounds/bench.wav", data.get(), file.size());
        benchmark::DoNotOptimize(wave.dataSize);
        wave.Delete();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
    zan::cAudio->Shutdown();
}
BENCHMARK(BM_AudioWaveLoad)->Arg(16 << 10)->Arg(256 << 10)->Arg(4 << 20);

void BM_AudioPlainRead(benchmark::State &state) {
    const std::string file = TestFile(static_cast<size_t>(state.range(0)));
    const auto data = WaveBytes::HeapCopy(file);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (size_t i = 0; i < file.size(); i++) {
            sum += data[i];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_AudioPlainRead)->Arg(16 << 10)->Arg(256 << 10)->Arg(4 << 20);

} // namespace

ZAN_BENCHMARK_MAIN();
