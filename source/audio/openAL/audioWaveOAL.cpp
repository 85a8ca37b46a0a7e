/*
 * Turns a WAV file image or raw samples into one OpenAL buffer that sources can queue. Allocate
 * finds the chunks, reads the format fields and uploads the samples, while AllocateRaw takes the
 * format from its caller. Both need a current context and set bufferName, which Delete releases.
 */
#include "audio/openAL/audioWaveOAL.h"

#include "framework/binFile/binFile.h"
#include "framework/log.h"

#include <AL/al.h>

// Covers one or two channels of 8 or 16 bits; two channels of 16 bits give AL_FORMAT_STEREO16.
// Other combinations are reported as errors.
int zanAudioWaveOAL::GetFormat(int numChannels, int bits) {
    if (bits != 8 && bits != 16) {
        zan::cLog->Error("Snd_GetWaveFormat: Unknown bits format - %i", bits);
    }
    if (numChannels == 1) {
        return bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    }
    if (numChannels == 2) {
        return bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    }
    zan::cLog->Error("Snd_GetWaveFormat: Unsupported number of channels - %i", numChannels);
    return -1;
}

// Keeps the data pointer without copying, and samples points inside that block, so the block must
// outlive any use of either. The OpenAL buffer holds its own copy.
void zanAudioWaveOAL::Allocate(const char *path, unsigned char *data, size_t size) {
    name = path;
    fileData = data;
    // This search and the next only check that the marks are present, so no size is asked for.
    if (FindChunk(data, size, "RIFF", nullptr) == nullptr) {
        zan::cLog->Error("zanAudioWaveOAL::Allocate: RIFF header not found in %s", path);
    }
    if (FindChunk(data, size, "WAVE", nullptr) == nullptr) {
        zan::cLog->Error("zanAudioWaveOAL::Allocate: WAVE header not found in %s", path);
    }
    int64_t formatSize = 0;
    unsigned char *format = FindChunk(data, size, "fmt ", &formatSize);
    if (format == nullptr) {
        zan::cLog->Error("zanAudioWaveOAL::Allocate: fmt header not found in %s", path);
    }
    int64_t sampleBytes = 0;
    samples = FindChunk(data, size, "data", &sampleBytes);
    if (samples == nullptr) {
        zan::cLog->Error("zanAudioWaveOAL::Allocate: data header not found in %s", path);
    }

    // A fmt chunk shorter than its fields reads as zeros past its end.
    zanBinFile header;
    header.OpenBuffer(format, static_cast<size_t>(formatSize), false);
    // The reads follow the order of the fields in the chunk, 16 bytes in all. For 44100 Hz stereo
    // at 16 bits they give a byteRate of 176400 and a blockAlign of 4.
    formatCode = header.Read16();
    channels = header.Read16();
    sampleRate = static_cast<uint32_t>(header.Read32());
    byteRate = static_cast<uint32_t>(header.Read32());
    blockAlign = header.Read16();
    bitsPerSample = header.Read16();
    header.Close();

    // Drops any older error, so that the check below concerns alGenBuffers alone.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        zan::cLog->Error("zanAudioWaveOAL::Allocate: failed to create buffer for %s", path);
    }
    bufferName = buffer;
    const int alFormat = GetFormat(channels, bitsPerSample);
    // OpenAL takes whole sample frames only; a trailing partial frame is dropped.
    const uint64_t frameBytes = static_cast<uint64_t>(channels) * static_cast<uint64_t>(bitsPerSample) / 8;
    // Two channels of 16 bits make a frame of 4 bytes, so 1003 sample bytes become 1000. The
    // formats GetFormat accepts have frames of 1 to 4 bytes, which keeps the divisor above zero.
    dataSize = static_cast<uint64_t>(sampleBytes) - static_cast<uint64_t>(sampleBytes) % frameBytes;
    alBufferData(bufferName, alFormat, samples, static_cast<ALsizei>(dataSize),
                 static_cast<ALsizei>(sampleRate));
}

// The samples are copied into the OpenAL buffer and no pointer to them is kept, so the caller may
// release them afterwards. The size is passed on unrounded and must be a whole number of frames.
void zanAudioWaveOAL::AllocateRaw(const void *pcm, uint32_t rate, int16_t numChannels, int16_t bits,
                                  size_t size) {
    // Format code 1 is plain PCM in a WAV header.
    formatCode = 1;
    sampleRate = rate;
    channels = numChannels;
    bitsPerSample = bits;
    // Derived as a WAV header would state them: 22050 Hz mono at 16 bits gives 44100 bytes a
    // second and a blockAlign of 2.
    byteRate = rate * static_cast<uint32_t>(numChannels) * static_cast<uint32_t>(bits) / 8;
    blockAlign = static_cast<int16_t>(numChannels * bits / 8);
    dataSize = size;
    samples = nullptr;
    fileData = nullptr;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        zan::cLog->Error("zanAudioWaveOAL::AllocateRaw: failed to create buffer");
    }
    bufferName = buffer;
    const int alFormat = GetFormat(channels, bitsPerSample);
    alBufferData(bufferName, alFormat, pcm, static_cast<ALsizei>(size), static_cast<ALsizei>(rate));
}

// The buffer must no longer be on any source, which is why the back end deletes its sources first.
// The name is zeroed so that a second call does nothing; the file data is not released here.
void zanAudioWaveOAL::Delete() {
    if (bufferName != 0) {
        alDeleteBuffers(1, &bufferName);
    }
    bufferName = 0;
}
