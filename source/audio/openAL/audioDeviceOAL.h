// The OpenAL sound back end (audio/audio.h): the default device and its one context, 64
// source records of which Init creates as many OpenAL sources as the device gives (at most
// 64), the sound cache keyed by the path actually opened, and the voice ducking. Only the
// back end and its tests include this header.
#pragma once

#include "audio/audio.h"
#include "audio/openAL/audioSourceOAL.h"
#include "audio/openAL/audioWaveOAL.h"
#include "framework/tMap.h"
#include "framework/zstring.h"

#include <AL/alc.h>

#include <atomic>
#include <cstdint>

class zanAudioOAL : public zanAudio {
  public:
    static constexpr int MAX_SOURCES = 64;

    // The sound layer's wiring: puts the OpenAL back end behind zan::cAudio and its music player
    // behind zan::cMusic. Start-up runs it just before the back end's Init, so that everything
    // started earlier sees no sound yet.
    static void Wire();

    void Init() override;
    void Shutdown() override;
    void Update() override;
    void UpdateSource(int handle, float volume, const zanVec3 &position) override;
    int Play(const char *path, const zanVec3 &origin, float volume, float rollOff, float maxDistance,
             float refDistance, int flags) override;
    int Play(zanAudioWave *wave, const zanVec3 &origin, float volume, float rollOff, float maxDistance,
             float refDistance, int flags) override;
    void Stop(int handle) override;
    bool Playing(int handle) override;
    bool Looping(int handle) override;
    int NumSources() override { return numSources; }
    void SetVolume(int handle, float volume) override;
    float GetVolume(int handle) override;
    void SetPitch(int handle, float pitch) override;
    void SetPosition(int handle, const zanVec3 &position) override;
    uint32_t GetIDForHandle(int handle) override;
    void UpdateLowPassFilter() override {}
    void SetGlobalEffect(const reverbEffectInfo_t *effect) override;
    void SetEffect(const reverbEffectInfo_t *effect, int handle) override;
    bool HookToMovieAudioStream(zanMovieAudioStream *stream, int sampleRate, int channels) override;
    void UnHookMovieAudioStream() override;

    // The first generated source not in use, already Reset for a new sound; null when all are.
    zanAudioSourceOAL *GetAvailableSource();
    // The OpenAL device specifier; "" without a device.
    const char *GetDeviceName() const;

    // For tests and diagnostics.
    zanAudioSourceOAL &GetSource(int handle) { return sources[handle]; }
    const zanAudioWaveOAL *FindCachedWave(const char *path) const;
    int NumCachedWaves() const { return static_cast<int>(waves.Count()); }
    bool IsVoicePlaying() const { return voicePlaying; }
    bool IsMovieAudioHooked() const { return movieAudioThread != nullptr; }

  private:
    bool ValidHandle(int handle) const { return handle >= 0 && handle < numSources; }
    // While a movie plays, its source belongs to the movie thread: the main thread's scans pass
    // over it.
    bool IsMovieSource(const zanAudioSourceOAL &source) const { return &source == movieAudioSource; }
    // The wave cached under path, loaded from the packages on first use; null when the file is
    // missing or empty.
    zanAudioWaveOAL *LoadWave(const char *path);
    // Ducks every other sound while a voice plays, and restores them when the last one ends.
    void UpdateVoicePlaying();

    ALCdevice *device = nullptr;
    ALCcontext *context = nullptr;
    zanAudioSourceOAL sources[MAX_SOURCES];
    zanTMap<zanAudioWaveOAL, zanStr, const char *> waves;
    // Paths of cached sounds that have no copy in the voice language's folder.
    zanTMap<bool, zanStr, const char *> notLocalized;
    int numSources = 0;
    bool voicePlaying = false;

    // Movie sound (audioMovieOAL.cpp). The thread and UnHookMovieAudioStream share the source
    // under movieAudioMutex, which is recursive: the source's Stop takes it again.
    static constexpr int MOVIE_AUDIO_BUFFERS = 4;
    static int MovieAudioThreadEntry(void *backEnd);
    void MovieAudioThread();
    // Fills the buffer with the stream's next block and queues it; false when the stream gave
    // none.
    bool QueueMovieAudioBlock(uint32_t buffer, bool &finished);
    // Takes up to count played buffers off the head of the queue, refills them and queues them
    // again; the number refilled. When the stream is over it stops and frees the source.
    int RefillMovieAudioBuffers(uint32_t source, int count);
    // The blocks of one refill, taken from the stream before any is queued.
    int16_t movieAudioBlocks[MOVIE_AUDIO_BUFFERS][zanMovieAudioStream::BLOCK_BYTES / 2] = {};
    uint32_t movieAudioBuffers[MOVIE_AUDIO_BUFFERS] = {};
    int movieAudioSampleRate = 0;
    int movieAudioFormat = 0; // the OpenAL format: 16-bit mono or stereo
    std::atomic<bool> shutdownMovieThread{false};
    void *movieAudioThread = nullptr;
    void *movieAudioMutex = nullptr;
    zanAudioSourceOAL *movieAudioSource = nullptr;
    zanMovieAudioStream *movieAudioStream = nullptr;
};

// The OpenAL back end, which zanAudioOAL::Wire puts behind zan::cAudio.
zanAudioOAL &AudioOAL();
