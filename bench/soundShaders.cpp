// The sound-shader voices' per-tic cost and the cached play, on openal-soft (run with
// ALSOFT_DRIVERS=null on a machine without a sound card), over the demo package's shaders:
// - VoicesUpdate against PlainUpdate: one tic of 64 looping voices that follow their emitters,
//   against a plain loop making the same OpenAL calls on 64 sources (the play state read, the
//   position set). Items per second are voice updates.
// - CachedPlay: playing a shader already parsed and releasing its voice again, the path every
//   shot and footstep takes. "allocs_per_play" counts the engine's allocations (operator new and
//   heap-zone blocks) per play and must stay 0.
//
//     ALSOFT_DRIVERS=null ./bench/bench_soundShaders
#include "audio/audio.h"
#include "audio/openAL/audioDeviceOAL.h"
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "framework/heap.h"
#include "game/base/gameObject.h"
#include "game/sound/soundShaderLocal.h"

#include "support/allocationCount.h"
#include "support/benchMain.h"

#include <AL/al.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

using zanBench::EngineAllocations;

class emitter_t : public zanGameObject {
  public:
    void Tick() override {}
};

constexpr int VOICES = zanSoundShaderManagerLocal::MAX_VOICES;

zanSoundShaderManagerLocal &Manager() {
    return zanSoundShaderManagerLocal::Get();
}

void StartSound() {
    zan::cvarBasePath.Set(ZAN_BUILD_DIR);
    zan::cPakFiles->Init();
    zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
    zanAudioOAL::Wire();
    zan::cAudio->Init();
    Manager().Init();
}

void StopSound() {
    Manager().Shutdown();
    zan::cAudio->Shutdown();
    zan::cPakFiles->Shutdown();
}

zanVec3 Around(int i) {
    return zanVec3(static_cast<float>(i % 8) * 100.0f - 400.0f, static_cast<float>(i / 8) * 100.0f - 400.0f,
                   0.0f);
}

void BM_SoundShaderVoicesUpdate(benchmark::State &state) {
    StartSound();
    static emitter_t emitters[VOICES];
    for (int i = 0; i < VOICES; i++) {
        emitters[i].vOrigin = Around(i);
        Manager().PlaySound("sounds/shaders/loop.zsnd", 1.0f, &emitters[i], emitters[i].vOrigin, false,
                            false);
    }
    if (Manager().NumVoicesInUse() != VOICES) {
        state.SkipWithError("the voices did not all start");
    }
    int tic = 0;
    for (auto _ : state) {
        // The emitters walk, so every voice moves its source.
        const float step = static_cast<float>(tic++ & 1);
        for (emitter_t &e : emitters) {
            e.vOrigin.z = step;
        }
        Manager().Update();
    }
    state.SetItemsProcessed(state.iterations() * VOICES);
    Manager().ClearSounds();
    StopSound();
}
BENCHMARK(BM_SoundShaderVoicesUpdate);

void BM_SoundShaderPlainUpdate(benchmark::State &state) {
    StartSound();
    int handles[VOICES];
    ALuint names[VOICES];
    for (int i = 0; i < VOICES; i++) {
        handles[i] = zan::cAudio->Play("sounds/tone.wav", Around(i), 1.0f, 0.75f, 2048.0f, 256.0f, SNDF_LOOP);
        names[i] = static_cast<zanAudioOAL *>(zan::cAudio)
                       ->GetSource(handles[i] >= 0 ? handles[i] : 0)
                       .GetSourceName();
    }
    int tic = 0;
    for (auto _ : state) {
        const float step = static_cast<float>(tic++ & 1);
        for (int i = 0; i < VOICES; i++) {
            ALint playing = AL_STOPPED;
            alGetSourcei(names[i], AL_SOURCE_STATE, &playing);
            benchmark::DoNotOptimize(playing);
            const zanVec3 p = Around(i);
            alSource3f(names[i], AL_POSITION, p.x, p.y, step);
        }
    }
    state.SetItemsProcessed(state.iterations() * VOICES);
    for (int handle : handles) {
        zan::cAudio->Stop(handle);
    }
    StopSound();
}
BENCHMARK(BM_SoundShaderPlainUpdate);

void BM_SoundShaderCachedPlay(benchmark::State &state) {
    StartSound();
    static emitter_t emitter;
    const zanStr shader("sounds/shaders/tone.zsnd");
    // The first play reads the wave into the back end's cache.
    Manager().PlaySound(shader, 1.0f, &emitter, emitter.vOrigin, false, false);
    Manager().ClearSounds();
    const uint64_t before = EngineAllocations();
    for (auto _ : state) {
        Manager().PlaySound(shader, 1.0f, &emitter, emitter.vOrigin, false, false);
        Manager().StopSound(&emitter);
    }
    const uint64_t allocations = EngineAllocations() - before;
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_play"] = static_cast<double>(allocations) /
                                        static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
    StopSound();
}
BENCHMARK(BM_SoundShaderCachedPlay);

} // namespace

ZAN_BENCHMARK_MAIN();
