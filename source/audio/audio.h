// The sound back end: positioned sound effects. It owns the sound device, a fixed pool of at
// most 64 sources, a cache of every sound file loaded so far, the listener and the ducking of
// other sounds while a voice plays. A playing sound is addressed by its handle, the index of
// its source (-1 for none). Handles are reused as soon as a source is free, so a caller that
// keeps a handle keeps the sound's unique id too and checks it before acting on the handle:
//
//     const int handle = zan::cAudio->Play("sounds/door.wav", origin, 1.0f, 2.0f, 4000.0f, 400.0f, 0);
//     const uint32_t id = zan::cAudio->GetIDForHandle(handle);
//     ...
//     if (zan::cAudio->GetIDForHandle(handle) == id) { zan::cAudio->Stop(handle); }
//
// The game writes the listener's transform each tic (Listener()); Update applies it once per
// frame, gives back the sources whose sound has ended and re-checks the ducking. Start-up
// wires the OpenAL back end with Wire and then starts it; zan::cAudio is null until then. Sound files come
// from the packages and are read once; a cached sound plays without allocating.
// Main thread only.
#pragma once

#include "math/matrix.h"
#include "math/vector.h"

#include <cstddef>
#include <cstdint>

class zanCvar;
class zanAudioWave;
// The game's description of an environment reverb; opaque here.
struct reverbEffectInfo_t;

// The last argument of Play.
enum soundFlags_e : int {
    SNDF_RELATIVE = 0x1, // position relative to the listener
    SNDF_LOOP = 0x2,
    // Not scaled by snd_volume, never ducked, no reverb; ducks every other sound while it plays.
    SNDF_VOICE = 0x4,
};

// Movie sound as the back end pulls it: the movie player hands itself to
// HookToMovieAudioStream, and the back end's movie sound thread asks it for one block at a time
// and plays the blocks on source 0 through four queued buffers.
class zanMovieAudioStream {
  public:
    static constexpr int BLOCK_BYTES = 4096;
    // The next BLOCK_BYTES of signed 16-bit samples, interleaved, at the rate and channel count
    // given to the hook; finished is set once the movie's sound is over. Called on the movie
    // sound thread only; it may wait there for decoded sound.
    virtual const int16_t *GetAudioBufferInQueue(bool &finished) = 0;

  protected:
    ~zanMovieAudioStream() = default;
};

class zanAudio {
  public:
    // The longest sound path Play takes, with its voice-language folder.
    static constexpr size_t MAX_SOUND_PATH = 256;
    // The gain factor of other sounds while a voice plays.
    static constexpr float VOICE_DUCKING = 0.333f;

    static zanCvar cvarVolume;
    static zanCvar cvarMusicVolume;
    static zanCvar cvarHardwareReverb;
    static zanCvar cvarLowPassFilter;
    static zanCvar cvarLowPassGain;
    static zanCvar cvarCutOffFreq;
    static zanCvar cvarVoiceLanguage;

    // The session's end-of-frame work once sound runs: the back end's Update, then the music
    // volume. Start-up registers it with the session.
    static void UpdateFrame();

    // Opens the device and the sources; a device that cannot be opened is a fatal error.
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // Once per frame: listener, finished sources, ducking.
    virtual void Update() = 0;
    // SetVolume, then SetPosition.
    virtual void UpdateSource(int handle, float volume, const zanVec3 &position) = 0;
    // A sound from the packages, loaded and cached on first use; its handle, or -1.
    virtual int Play(const char *path, const zanVec3 &origin, float volume, float rollOff, float maxDistance,
                     float refDistance, int flags) = 0;
    // A loaded wave on the first free source; -1 for a null wave, before Init or with no
    // source free (nothing is stolen).
    virtual int Play(zanAudioWave *wave, const zanVec3 &origin, float volume, float rollOff,
                     float maxDistance, float refDistance, int flags) = 0;
    virtual void Stop(int handle) = 0;
    // True while the sound plays, and after it has ended until the next Update.
    virtual bool Playing(int handle) = 0;
    virtual bool Looping(int handle) = 0;
    // Callers acting on every sound loop over handles 0 to NumSources() - 1.
    virtual int NumSources() = 0;
    // The gain becomes volume x snd_volume, for a voice too.
    virtual void SetVolume(int handle, float volume) = 0;
    virtual float GetVolume(int handle) = 0;
    virtual void SetPitch(int handle, float pitch) = 0;
    virtual void SetPosition(int handle, const zanVec3 &position) = 0;
    // The unique id of the sound on the handle's source; 0 when none.
    virtual uint32_t GetIDForHandle(int handle) = 0;
    // Reverb and low-pass filtering; this back end has no effects, so these change nothing.
    virtual void UpdateLowPassFilter() = 0;
    virtual void SetGlobalEffect(const reverbEffectInfo_t *effect) = 0;
    virtual void SetEffect(const reverbEffectInfo_t *effect, int handle) = 0;
    // Movie sound on source 0, cutting off whatever it played, fed by the thread
    // "zthread_movie_audio" from stream until the stream reports it finished. False (and the
    // movie plays silent) before Init or when the thread cannot start: the caller then takes
    // the movie's sound itself. Unhook stops the thread and gives source 0 back.
    virtual bool HookToMovieAudioStream(zanMovieAudioStream *stream, int sampleRate, int channels) = 0;
    virtual void UnHookMovieAudioStream() = 0;

    // Puts the voice-language folder of snd_voicelanguage in front of the path held in a buffer
    // of size bytes; false (path unchanged) when the result would not fit.
    bool LocalizeSoundPath(char *path, size_t size) const;

    bool IsInitialized() const { return initialized; }
    // The listener's transform (translation in elements 12 to 14), written by the game each tic.
    zanMatrix &Listener() { return listener; }

  protected:
    ~zanAudio() = default;

    bool initialized = false;
    zanMatrix listener;
};

namespace zan {
extern zanAudio *cAudio;
}
