// A sound source: one playback voice of the sound back end, its settings and its life cycle.
// The back end owns a fixed pool of them and hands out their index as a sound handle; each
// sound put on a source gets a fresh unique id, so a caller holding a handle can tell whether
// the source still carries its sound (see audio/audio.h).
//
//     zanAudioSource &source = ...;        // a free source of the pool
//     source.Reset();                       // taken: in use, a new unique id
//     source.wave = wave;
//     source.Looping() = true;
//     source.Play();
//     ...
//     source.Update();                      // once a frame: gives the source back when done
//
// zanAudioSourceOAL (audio/openAL/audioSourceOAL.h) is the only implementation. Main thread
// only, except Stop and Free on the movie source, which take the source's mutex.
#pragma once

#include "math/vector.h"

#include <cstdint>

class zanAudioWave;

class zanAudioSource {
  public:
    // The id of the sound put on a source last; 0 before the first.
    static uint32_t CurUniqueSndID;
    // Advances CurUniqueSndID and answers it: 1, 2, ... 4294967295, 1, ...; never 0, which
    // means "no sound".
    static uint32_t NextUniqueID();

    // Creates the platform's source and sets the defaults; false when it cannot be created.
    virtual bool Generate() = 0;
    // Starts the wave with the source's settings.
    virtual void Play() = 0;
    // Silences the source and gives up its sound; looping and wave are kept.
    virtual void Stop() = 0;
    // Takes the source for a new sound.
    virtual void Reset() = 0;
    // Marks the source free.
    virtual void Free() = 0;
    // Releases the platform's source, at back-end shutdown.
    virtual void Delete() = 0;
    // Retires a sound that has finished playing.
    virtual void Update() = 0;
    virtual void ChangeVolume(float value) = 0;
    virtual void ChangeVolumeFactor(float factor) = 0;
    virtual void ChangeRollOff(float value) = 0;
    virtual void ChangeMaxDistance(float distance) = 0;
    virtual void ChangeRefDistance(float distance) = 0;

    virtual bool InUse() const { return inUse; }
    // Writable, so that the back end sets the flags through them.
    virtual bool &Looping() { return looping; }
    virtual bool &Relative() { return relative; }
    virtual bool &Voice() { return voice; }
    virtual zanVec3 &Origin() { return origin; }
    virtual uint32_t GetUniqueID() const { return uniqueID; }

    // The back end fills these in before Play.
    bool inUse = false;
    bool playing = false;
    bool looping = false;
    bool relative = false;
    // Not scaled by the master volume and never ducked.
    bool voice = false;
    float volume = 1.0f;
    // Ducking on top of volume: 1, or VOICE_DUCKING while a voice plays.
    float volumeFactor = 1.0f;
    float rollOff = 2.0f;
    float maxDistance = 4000.0f;
    float refDistance = 400.0f;
    // Not owned; null when the source is free.
    zanAudioWave *wave = nullptr;
    zanVec3 origin;
    // A thread-service mutex held around unqueueing buffers, set only while the source carries
    // movie sound; it must be recursive, since the movie thread already holds it when it stops
    // the source.
    void *mutex = nullptr;
    uint32_t uniqueID = 0;

  protected:
    // Sources live in the back end's pool and are never deleted through this type.
    ~zanAudioSource() = default;
};
