// The sound-shader manager's implementation: the parsed shader files in a cache keyed by their
// path, and the pool of voices that play them on the audio back end's sources.
//
//     soundShaderBlock_s *block = zanSoundShaderManagerLocal::Get().Load("sounds/shaders/door.zsnd");
//     for (unsigned i = 0; i < block->sounds.Length(); i++) { ... block->sounds[i].wavefile ... }
//
// A file is parsed once, on its first request (Init requests every file at game start); a missing
// file stays cached as an empty block. A voice keeps a counted reference on the game object that
// emits it and acts on its audio source only while the back end still reports the sound it
// started there, so a source reused by another sound is never cut. Playing allocates nothing: the
// voices are made once, at Init. The play loop's tic count (the play chance only rolls on odd
// tics, the obstruction fade runs on even ones) comes from the tic source the wiring hands in.
// Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/hashList.h"
#include "framework/zstring.h"
#include "game/base/soundShader.h"
#include "math/vector.h"

#include <cstdint>

class zanLexer;

// A linear ramp, in tics.
struct soundEnvelope_t {
    // Volume: a gain factor that always applies. Pitch: the pitch while the envelope is off.
    float max = 1.0f;
    // The level the ramp starts from; a voice's volume level starts here whether or not its
    // volume envelope is on.
    float start = 0.0f;
    float end = 0.0f;
    int32_t duration = 0;
    // Tics to wait before the ramp begins.
    int32_t envStartTime = 0;
};

enum soundShaderFlags_e : uint8_t {
    SSF_LOOP = 0x1, // loops; one per emitter (or per no emitter); far or removed emitters stop it
    SSF_ENABLE_PITCH_ENVELOPE = 0x2,
    SSF_ENABLE_VOLUME_ENVELOPE = 0x4,
    SSF_FADE_IF_OBSTRUCTED = 0x8,  // fades while the emitter cannot see the player's body
    SSF_UPDATE_NO_ENVELOPE = 0x10, // read and kept; no effect
    SSF_FULL_VOLUME = 0x20,        // listener-relative, no fall-off, does not follow its emitter
    SSF_LINK_TO_ENVELOPE = 0x40,   // read and kept; no effect
    SSF_ONE_INSTANCE_PER_SOURCE = 0x80,
};

// One sound of a shader.
struct soundShader_t {
    zanStr wavefile;
    int32_t delay = 0; // tics from the request to the start
    // Lower is stolen first when the voices run out; 100 is never stolen.
    int32_t priority = 50;
    float random = 1.0f; // the play chance
    soundEnvelope_t volumeEnvelope;
    soundEnvelope_t pitchEnvelope;
    // The loudness class: 0 plays at 0.8 of the requested volume, 2 at 1.5, others unchanged.
    int32_t radioVolume = 1;
    uint8_t flags = 0;
};

// One parsed file.
struct soundShaderBlock_s {
    zanArray<soundShader_t> sounds;
    zanStr name;
    bool loaded = false;  // the file was found and parsed
    int32_t shaderID = 0; // 1 for the first block made, then 2, 3, ...
};

class zanSoundShaderObject {
  public:
    void Play(zanGameObject *emitter, float requestedVolume, const zanVec3 &at, soundShader_t *s,
              bool positioned, bool steepRollOff);
    void Update();
    // Drops the emitter's reference, stops the audio source while it still plays this voice's
    // sound, and makes the voice idle.
    void Stop();
    // Idle, without touching the emitter's reference or the audio.
    void Reset();
    // The pitch sent to the audio source: the cheat shift of the emitter, kept positive.
    float ModifyPitch() const;

    soundShader_t *sound = nullptr;
    int32_t startTime = 0;
    int32_t handle = -1;
    uint32_t soundID = 0;
    float volume = 1.0f;
    float pitch = 1.0f;
    float volumeLevel = 1.0f;
    bool active = false;
    zanGameObject *source = nullptr;
    zanVec3 origin;
    zanVec3 offset; // from the emitter's origin, kept while following it
    bool bPositioned = false;
    bool bSteepRollOff = false;
    int32_t pitchEnvDelay = 0;
    int32_t volumeEnvDelay = 0;

  private:
    void Start();
    void SendGain(float v);
};

class zanSoundShaderManagerLocal : public zanSoundShaderManager {
  public:
    // The play loop's whole tic count.
    using tickSource_t = int (*)();

    static constexpr int MAX_VOICES = 64; // the audio back end's sources
    static constexpr unsigned VOICE_STORAGE = 128;
    // A shader lists at most this many sounds; a larger count is a broken file.
    static constexpr int MAX_SOUNDS = 256;
    // A cache key holds fewer characters; longer names are refused, never cut.
    static constexpr int MAX_NAME = zanHashList<soundShaderBlock_s>::MAX_NAME_LENGTH;
    // Missing files the cache remembers as empty blocks; past them a missing name is looked for
    // again at each request, so that names a script makes up cannot fill the memory.
    static constexpr unsigned MAX_MISSING_CACHED = 1024;
    // Squared: 2048 units.
    static constexpr float MAX_DISTANCE_SQUARED = 4194304.0f;
    // The pitch sent to the audio source stays inside this range.
    static constexpr float MIN_PITCH = 1.0f / 64.0f;
    static constexpr float MAX_PITCH = 64.0f;

    static zanSoundShaderManagerLocal &Get();
    // The manager, reading the play loop's tic count through ticks.
    static zanSoundShaderManagerLocal *Wired(tickSource_t ticks);

    void Init() override;
    void Shutdown() override;
    void ClearSounds() override;
    void Update() override;
    int NumVoicesInUse() const override { return static_cast<int>(numVoices); }
    void PlaySound(const zanStr &name, float volume, zanGameObject *source, const zanVec3 &origin,
                   bool bPositioned, bool bSteepRollOff) override;
    void StopSound(zanGameObject *source) override;
    void StopLoopingSounds(zanGameObject *source) override;

    // The cached block of the path, parsed on first use; null only for a refused name.
    soundShaderBlock_s *Load(const zanStr &name);
    void ParseShader(zanLexer *lexer, soundShaderBlock_s *block);
    void ParseEnvelope(zanLexer *lexer, soundEnvelope_t *envelope);

    int PlayTicks() const { return tickSource != nullptr ? tickSource() : 0; }
    // Any of the VOICE_STORAGE voices; the first NumVoicesInUse are the pool's stack.
    zanSoundShaderObject &Voice(unsigned index) { return voices[index]; }

    // The shared obstruction fade, between 1/60 and 1.
    float obstructionFade = 1.0f;

    static int32_t m_genShaderID;

  private:
    // The voice a sound plays on, or null when none is free and nothing may be stolen.
    zanSoundShaderObject *ChooseVoice(const soundShader_t &s);
    bool AlreadyPlaying(const soundShader_t *s, const zanGameObject *source) const;

    // The stack of voices: the first numVoices are in it, at most MAX_VOICES. Released voices stay
    // in it until Update pops them from the top or a play reuses them.
    zanSoundShaderObject voices[VOICE_STORAGE];
    unsigned numVoices = 0;
    zanHashList<soundShaderBlock_s> blocks;
    unsigned missingCached = 0;
    tickSource_t tickSource = nullptr;
};
