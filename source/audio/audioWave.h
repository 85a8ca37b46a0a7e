// A loaded sound: one RIFF/WAVE file held in memory, parsed once and copied into a buffer of
// the sound platform. The back end caches one wave per path it opened and plays it on any
// number of sources; the wave lives until back-end shutdown.
//
//     zanAudioWaveOAL wave;
//     wave.Allocate("sounds/door.wav", data, size);    // fatal when the file is not a WAVE
//
// FindChunk is the chunk search every wave loader shares. It looks at the file as a row of
// 4-byte words and finds a chunk only where its tag starts at a multiple of 4 from the start;
// the scan stops at the RIFF length written in the file or at the end of the bytes loaded,
// whichever comes first, so a damaged length never leads it out of the buffer.
// zanAudioWaveOAL (audio/openAL/audioWaveOAL.h) is the only implementation.
#pragma once

#include "framework/zstring.h"

#include <cstddef>
#include <cstdint>

class zanAudioWave {
  public:
    // Parses a whole WAVE file of size bytes; data stays the caller's and must outlive the wave.
    virtual void Allocate(const char *path, unsigned char *data, size_t size) {
        (void)path;
        (void)data;
        (void)size;
    }
    // A sound from raw PCM samples, without a file.
    virtual void AllocateRaw(const void *pcm, uint32_t rate, int16_t numChannels, int16_t bits, size_t size) {
        (void)pcm;
        (void)rate;
        (void)numChannels;
        (void)bits;
        (void)size;
    }
    virtual void Delete() {}

    // The payload of the first chunk whose 4-character tag starts at a word of the file, or
    // null. With outSize the chunk's size is stored there (0 when not found), and a chunk whose
    // size is negative or whose payload runs past the end of the data is refused (null).
    static unsigned char *FindChunk(unsigned char *data, size_t size, const char *tag, int64_t *outSize);

    zanStr name;
    int16_t formatCode = 0; // recorded, never examined: a compressed file is read as PCM
    int16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    int16_t blockAlign = 0;
    int16_t bitsPerSample = 0;
    uint64_t dataSize = 0;
    // Inside fileData, kept for reference only; null after AllocateRaw.
    unsigned char *samples = nullptr;
    // The whole file, not owned (it lives in the "sound" heap zone).
    unsigned char *fileData = nullptr;

  protected:
    ~zanAudioWave() = default;
};
