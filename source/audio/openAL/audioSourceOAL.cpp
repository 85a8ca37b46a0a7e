/*
 * Carries one sound at a time on an OpenAL source, keeping a record of its settings beside the
 * OpenAL state. A source goes from Reset, which claims it, through Play to Stop and Free, which
 * empty it for the next sound; Update takes that last step when the sound ends by itself. Generate
 * must come before all of these and Delete after them, both with the context current.
 */
#include "audio/openAL/audioSourceOAL.h"

#include "audio/openAL/audioWaveOAL.h"
#include "system/thread.h"

#include <AL/al.h>

bool zanAudioSourceOAL::Generate() {
    // Clears any earlier error, which would otherwise be taken for a failure of alGenSources
    // below.
    alGetError();
    ALuint name = 0;
    alGenSources(1, &name);
    if (alGetError() != AL_NO_ERROR) {
        return false;
    }
    sourceName = name;
    wave = nullptr;
    inUse = false;
    playing = false;
    looping = false;
    relative = false;
    voice = false;
    volume = 1.0f;
    volumeFactor = 1.0f;
    mutex = nullptr;
    uniqueID = 0;
    rollOff = 2.0f;
    maxDistance = 4000.0f;
    refDistance = 400.0f;
    alSourcei(sourceName, AL_LOOPING, AL_FALSE);
    alSourcef(sourceName, AL_GAIN, 1.0f);
    alSourcef(sourceName, AL_MIN_GAIN, 0.0f);
    alSourcef(sourceName, AL_PITCH, 1.0f);
    alSourcef(sourceName, AL_MAX_DISTANCE, maxDistance);
    alSourcef(sourceName, AL_REFERENCE_DISTANCE, refDistance);
    alSourcef(sourceName, AL_ROLLOFF_FACTOR, rollOff);
    return true;
}

// Touches only the record. The wave, flags, origin and distances keep their old values, so the
// caller sets them before Play.
void zanAudioSourceOAL::Reset() {
    inUse = true;
    playing = false;
    volume = 1.0f;
    volumeFactor = 1.0f;
    uniqueID = NextUniqueID();
}

void zanAudioSourceOAL::Play() {
    const ALuint buffer = static_cast<zanAudioWaveOAL *>(wave)->GetBufferName();
    // The buffer is appended to the queue, so the queue must be empty, as Stop leaves it; a
    // leftover buffer would be heard first. The wave must be set and be an OpenAL one.
    alSourceQueueBuffers(sourceName, 1, &buffer);
    alSourcei(sourceName, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
    alSourcei(sourceName, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    alSource3f(sourceName, AL_POSITION, origin.x, origin.y, origin.z);
    alSourcef(sourceName, AL_GAIN, volume * volumeFactor);
    alSourcef(sourceName, AL_ROLLOFF_FACTOR, rollOff);
    alSourcef(sourceName, AL_MAX_DISTANCE, maxDistance);
    alSourcef(sourceName, AL_REFERENCE_DISTANCE, refDistance);
    alSourcePlay(sourceName);
    playing = true;
}

// Puts back the pitch as well, since Play does not set it and the next sound would inherit it.
void zanAudioSourceOAL::Stop() {
    alSourcef(sourceName, AL_GAIN, 1.0f);
    alSourcei(sourceName, AL_LOOPING, AL_FALSE);
    alSourcef(sourceName, AL_PITCH, 1.0f);
    alSource3f(sourceName, AL_POSITION, 0.0f, 0.0f, 0.0f);
    // The source must be stopped before UnqueueAll, because OpenAL does not unqueue buffers still
    // waiting to be played.
    alSourceStop(sourceName);
    inUse = false;
    playing = false;
    relative = false;
    voice = false;
    uniqueID = 0;
    UnqueueAll();
}

void zanAudioSourceOAL::UnqueueAll() {
    // A stopped source has processed every buffer it held, so each one unqueues.
    if (mutex != nullptr) {
        zan::cThread->LockMutex(mutex, false);
    }
    // The count is read once, before the loop, as each unqueue lowers it.
    ALint queued = 0;
    alGetSourcei(sourceName, AL_BUFFERS_QUEUED, &queued);
    for (ALint i = 0; i < queued; i++) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(sourceName, 1, &buffer);
    }
    if (mutex != nullptr) {
        zan::cThread->UnlockMutex(mutex);
    }
}

// Clears only the record and leaves OpenAL alone, so a playing source needs Stop first. The wave
// is let go, not deleted.
void zanAudioSourceOAL::Free() {
    inUse = false;
    playing = false;
    wave = nullptr;
    volume = 1.0f;
    volumeFactor = 1.0f;
    uniqueID = 0;
}

void zanAudioSourceOAL::Delete() {
    if (playing) {
        Stop();
        Free();
    }
    // Detaches whatever buffer is left, so that the waves' buffers can be deleted afterwards.
    alSourcei(sourceName, AL_BUFFER, 0);
    alDeleteSources(1, &sourceName);
    sourceName = 0;
}

void zanAudioSourceOAL::Update() {
    if (!inUse) {
        return;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(sourceName, AL_SOURCE_STATE, &state);
    // Any state other than playing ends the sound, a paused one included. A looping sound stays
    // until it is stopped.
    if (state != AL_PLAYING) {
        Stop();
        Free();
    }
}

// Volume and factor are kept apart so that the lowering can be undone exactly: volume 0.8 with
// factor 0.5 plays at 0.4, and factor 1 brings back 0.8.
void zanAudioSourceOAL::ChangeVolume(float value) {
    volume = value;
    alSourcef(sourceName, AL_GAIN, volume * volumeFactor);
}

void zanAudioSourceOAL::ChangeVolumeFactor(float factor) {
    volumeFactor = factor;
    alSourcef(sourceName, AL_GAIN, volumeFactor * volume);
}

// The value is stored as well as sent, because Play sends the stored one again.
void zanAudioSourceOAL::ChangeRollOff(float value) {
    rollOff = value;
    alSourcef(sourceName, AL_ROLLOFF_FACTOR, rollOff);
}

void zanAudioSourceOAL::ChangeMaxDistance(float distance) {
    maxDistance = distance;
    alSourcef(sourceName, AL_MAX_DISTANCE, maxDistance);
}

void zanAudioSourceOAL::ChangeRefDistance(float distance) {
    refDistance = distance;
    alSourcef(sourceName, AL_REFERENCE_DISTANCE, refDistance);
}
