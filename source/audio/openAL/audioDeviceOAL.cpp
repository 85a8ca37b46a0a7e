/*
 * Plays sounds through a fixed table of OpenAL sources, where a handle is an index into the table.
 * Init opens the device and fills the table; Play then finds or loads the wave, claims an idle
 * source, fills in its record and starts it, and Update retires sources that have finished. While
 * a voice plays the other sounds are lowered, so Play, Stop and Update call UpdateVoicePlaying.
 * While a movie runs, the scans here pass over its source.
 */
#include "audio/openAL/audioDeviceOAL.h"

#include "audio/openAL/musicOAL.h"
#include "core/cmd.h"
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "math/color.h"
#include "system/thread.h"

#include <AL/al.h>

#include <cstring>

namespace {

zanAudioOAL soundSystem;

void FCmd_printsoundinfo() {
    zan::cLog->CPrintf(zanColor::cyan, "------------- Sound Info -------------\n");
    zan::cLog->CPrintf(zanColor::green, "Device: %s\n", soundSystem.GetDeviceName());
    zan::cLog->CPrintf(zanColor::green, "Available Sources: %i\n", soundSystem.NumSources());
}
zanCommandItem cmd_printsoundinfo("printsoundinfo", FCmd_printsoundinfo);

} // namespace

zanAudioOAL &AudioOAL() {
    return soundSystem;
}

// Only sets the two pointers; no device is opened until Init runs.
void zanAudioOAL::Wire() {
    zan::cAudio = &soundSystem;
    zan::cMusic = &zanMusicOAL::Get();
}

void zanAudioOAL::Init() {
    device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        zan::cLog->Error("zanAudioOAL::Init: Failed to create OpenAL device");
    }
    context = alcCreateContext(device, nullptr);
    if (context == nullptr) {
        zan::cLog->Error("zanAudioOAL::Init: Failed to create OpenAL context");
    }
    if (alcMakeContextCurrent(context) != ALC_TRUE) {
        zan::cLog->Error("zanAudioOAL::Init: Failed to set current context");
    }
    // Creation stops at the first source the device refuses, so the usable ones are always the
    // front of the table. If 32 succeed and the next fails, numSources is 32 and the valid handles
    // are 0 to 31.
    numSources = 0;
    while (numSources < MAX_SOURCES && sources[numSources].Generate()) {
        numSources++;
    }
    if (numSources == 0) {
        zan::cLog->Warning("No sources available for sound system\n");
        // initialized stays false here, so both forms of Play answer -1.
        return;
    }
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    voicePlaying = false;
    initialized = true;
    zan::cLog->Printf("Sound System Initialized (%s)\n", GetDeviceName());
}

void zanAudioOAL::Shutdown() {
    if (!initialized) {
        return;
    }
    zan::cLog->Printf("Shutting down audio\n");
    // Nothing may call OpenAL from the movie thread once the device is gone.
    UnHookMovieAudioStream();
    // Sources go before waves: OpenAL refuses to delete a buffer that is still attached to a
    // source.
    for (int i = 0; i < numSources; i++) {
        sources[i].Delete();
    }
    for (size_t b = 0; b < waves.BucketCount(); b++) {
        for (auto *node = waves.Bucket(b); node != nullptr; node = node->Next()) {
            node->value.Delete();
        }
    }
    waves.Empty();
    notLocalized.Empty();
    // The context is released before it is destroyed, and the device is closed only after its
    // context is gone.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    context = nullptr;
    alcCloseDevice(device);
    device = nullptr;
    // The heap is purged after the cache is emptied, because the cached waves point into file data
    // that LoadWave requested from this heap.
    zanPurge(zan::hb_sound);
    // The mutex is made at the first movie hook and kept for later ones, so it is destroyed here
    // and not when a movie ends.
    if (movieAudioMutex != nullptr) {
        zan::cThread->DestroyMutex(movieAudioMutex);
        movieAudioMutex = nullptr;
    }
    numSources = 0;
    initialized = false;
}

const char *zanAudioOAL::GetDeviceName() const {
    if (device == nullptr) {
        return "";
    }
    const ALCchar *name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    return name != nullptr ? name : "";
}

void zanAudioOAL::Update() {
    // OpenAL wants the forward vector and then the up vector. They are the negated third row and
    // the second row of the matrix stored by columns: an identity matrix gives forward (0, 0, -1)
    // and up (0, 1, 0). The position is in elements 12 to 14.
    const float *m = listener.ToFloatPtr();
    const ALfloat orientation[6] = {-m[2], -m[6], -m[10], m[1], m[5], m[9]};
    alListenerfv(AL_ORIENTATION, orientation);
    alListener3f(AL_POSITION, m[12], m[13], m[14]);
    for (int i = 0; i < numSources; i++) {
        // The movie thread alone retires the movie source.
        if (!IsMovieSource(sources[i])) {
            sources[i].Update();
        }
    }
    // Runs after the scan, so that a voice retired just now lets the other sounds return to full
    // volume in the same call.
    UpdateVoicePlaying();
}

const zanAudioWaveOAL *zanAudioOAL::FindCachedWave(const char *path) const {
    const auto *node = waves.Find(path);
    return node != nullptr ? &node->value : nullptr;
}

// Only successes are cached; a missing or empty file is looked for again at the next call.
zanAudioWaveOAL *zanAudioOAL::LoadWave(const char *path) {
    if (auto *node = waves.Find(path)) {
        return &node->value;
    }
    unsigned char *data = nullptr;
    const uint64_t size = zan::cPakFiles->OpenFile(path, &data, zan::hb_sound);
    if (data == nullptr || size == 0 || size == zanPakFile::nosize) {
        return nullptr;
    }
    // The wave is added first and filled in place, so the pointer returned is to the cached entry
    // itself. The entry keeps the file data.
    auto *node = waves.Add(path, zanAudioWaveOAL());
    node->value.Allocate(path, data, static_cast<size_t>(size));
    return &node->value;
}

int zanAudioOAL::Play(const char *path, const zanVec3 &origin, float volume, float rollOff, float maxDistance,
                      float refDistance, int flags) {
    if (!initialized || path == nullptr) {
        return -1;
    }
    // A fixed buffer: a cached sound plays without allocating.
    char localized[MAX_SOUND_PATH];
    const size_t length = strlen(path);
    if (length >= sizeof(localized)) {
        return -1;
    }
    memcpy(localized, path, length + 1);
    // A path too long for its language folder is looked for as it is.
    LocalizeSoundPath(localized, sizeof(localized));
    zanAudioWaveOAL *wave = nullptr;
    const bool changed = strcmp(localized, path) != 0;
    // A sound known to have no localized copy is not looked for in the packages again.
    if (!changed || notLocalized.Find(path) == nullptr) {
        wave = LoadWave(localized);
    }
    if (wave == nullptr && changed) {
        // No localized copy: the sound in its own language.
        wave = LoadWave(path);
        // Noted only when the unlocalized file did load. The first play then tries both paths, and
        // later plays go straight to the cached wave; if neither file exists, both are tried again
        // next time.
        if (wave != nullptr && notLocalized.Find(path) == nullptr) {
            notLocalized.Add(path, true);
        }
    }
    if (wave == nullptr) {
        return -1;
    }
    return Play(wave, origin, volume, rollOff, maxDistance, refDistance, flags);
}

// Takes the lowest idle index. Reset marks the source in use, so the caller must go on to play it;
// otherwise the next Update finds it not playing and frees it.
zanAudioSourceOAL *zanAudioOAL::GetAvailableSource() {
    for (int i = 0; i < numSources; i++) {
        if (!IsMovieSource(sources[i]) && !sources[i].InUse()) {
            sources[i].Reset();
            return &sources[i];
        }
    }
    return nullptr;
}

int zanAudioOAL::Play(zanAudioWave *wave, const zanVec3 &origin, float volume, float rollOff,
                      float maxDistance, float refDistance, int flags) {
    if (wave == nullptr || !initialized) {
        return -1;
    }
    zanAudioSourceOAL *source = GetAvailableSource();
    if (source == nullptr) {
        // With every source busy the new sound is dropped; no playing sound is cut off for it.
        return -1;
    }
    const bool voice = (flags & SNDF_VOICE) != 0;
    source->wave = wave;
    // The sound volume setting does not scale voices. With the setting at 0.8, a volume of 0.5
    // becomes 0.4 for an ordinary sound and stays 0.5 for a voice.
    source->volume = voice ? volume : volume * cvarVolume.GetFloat();
    // A sound started during a voice must begin lowered, because UpdateVoicePlaying changes
    // factors only when voices start or end.
    source->volumeFactor = !voice && voicePlaying ? VOICE_DUCKING : 1.0f;
    source->Looping() = (flags & SNDF_LOOP) != 0;
    source->Relative() = (flags & SNDF_RELATIVE) != 0;
    source->Voice() = voice;
    source->Origin() = origin;
    source->rollOff = rollOff;
    source->maxDistance = maxDistance;
    source->refDistance = refDistance;
    // No effect objects exist in this back end, so no sound is ever given one.
    source->ClearEffect();
    source->Play();
    UpdateVoicePlaying();
    // The handle is the table index, and a later sound may reuse it. GetIDForHandle tells whether
    // it still stands for the same sound.
    return static_cast<int>(source - sources);
}

// Compares the presence of any voice with the state from the last call and acts only on a change.
// When one of two overlapping voices ends, voiceNow is still true and the other sounds stay
// lowered.
void zanAudioOAL::UpdateVoicePlaying() {
    bool voiceNow = false;
    for (int i = 0; i < numSources; i++) {
        if (!IsMovieSource(sources[i]) && sources[i].InUse() && sources[i].voice) {
            voiceNow = true;
            break;
        }
    }
    if (voiceNow == voicePlaying) {
        return;
    }
    const float factor = voiceNow ? VOICE_DUCKING : 1.0f;
    for (int i = 0; i < numSources; i++) {
        zanAudioSourceOAL &source = sources[i];
        if (!IsMovieSource(source) && source.InUse() && !source.voice && source.volumeFactor != factor) {
            source.ChangeVolumeFactor(factor);
        }
    }
    // Stored last, once the sources match it; the next call compares against it.
    voicePlaying = voiceNow;
}

void zanAudioOAL::Stop(int handle) {
    if (!ValidHandle(handle)) {
        return;
    }
    sources[handle].Stop();
    sources[handle].Free();
    // If this was the last voice, the other sounds are raised at once and not at the next Update.
    UpdateVoicePlaying();
}

bool zanAudioOAL::Playing(int handle) {
    if (!ValidHandle(handle)) {
        return false;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(sources[handle].GetSourceName(), AL_SOURCE_STATE, &state);
    // The playing flag stays set until Update or Stop retires the source, so a sound that has just
    // ended still counts as playing until then.
    return state == AL_PLAYING || sources[handle].playing;
}

bool zanAudioOAL::Looping(int handle) {
    return ValidHandle(handle) && sources[handle].Looping();
}

void zanAudioOAL::SetVolume(int handle, float volume) {
    if (!ValidHandle(handle)) {
        return;
    }
    zanAudioSourceOAL &source = sources[handle];
    // Compared and stored with the volume setting already multiplied in, but without the voice
    // factor, which ChangeVolume applies.
    const float gain = volume * cvarVolume.GetFloat();
    // An ID of 0 marks a source with no sound. The movie source has 0 too, so volume, pitch and
    // position calls leave it alone.
    if (source.GetUniqueID() == 0 || gain == source.volume) {
        return;
    }
    // A sound faded out to nothing stays silent until it is raised again.
    if (source.volume <= 0.001f && gain < source.volume) {
        // For example, a sound at 0.001 ignores a request for 0.0005 but accepts one for 0.2.
        return;
    }
    source.ChangeVolume(gain);
}

float zanAudioOAL::GetVolume(int handle) {
    return ValidHandle(handle) ? sources[handle].volume : 0.0f;
}

void zanAudioOAL::SetPitch(int handle, float pitch) {
    if (!ValidHandle(handle) || sources[handle].GetUniqueID() == 0) {
        return;
    }
    // The pitch is kept only in OpenAL, not in the record, and lasts until the source's Stop puts
    // it back to 1.
    alSourcef(sources[handle].GetSourceName(), AL_PITCH, pitch);
}

void zanAudioOAL::SetPosition(int handle, const zanVec3 &position) {
    if (!ValidHandle(handle) || sources[handle].GetUniqueID() == 0) {
        return;
    }
    sources[handle].Origin() = position;
    alSource3f(sources[handle].GetSourceName(), AL_POSITION, position.x, position.y, position.z);
}

void zanAudioOAL::UpdateSource(int handle, float volume, const zanVec3 &position) {
    SetVolume(handle, volume);
    SetPosition(handle, position);
}

uint32_t zanAudioOAL::GetIDForHandle(int handle) {
    return ValidHandle(handle) ? sources[handle].GetUniqueID() : 0;
}

void zanAudioOAL::SetGlobalEffect(const reverbEffectInfo_t *effect) {
    // No effect objects exist in this back end, so no reverb is ever selected.
    (void)effect;
}

void zanAudioOAL::SetEffect(const reverbEffectInfo_t *effect, int handle) {
    (void)effect;
    (void)handle;
}
