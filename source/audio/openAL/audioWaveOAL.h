// The OpenAL form of a loaded sound (audio/audioWave.h): the samples of a WAVE file copied into
// one OpenAL buffer. A file that is not a WAVE the engine can play is a fatal error naming it.
#pragma once

#include "audio/audioWave.h"

#include <cstdint>

class zanAudioWaveOAL : public zanAudioWave {
  public:
    void Allocate(const char *path, unsigned char *data, size_t size) override;
    void AllocateRaw(const void *pcm, uint32_t rate, int16_t numChannels, int16_t bits, size_t size) override;
    void Delete() override;

    // The OpenAL format of 8- or 16-bit mono or stereo samples; any other layout is fatal.
    static int GetFormat(int numChannels, int bits);

    uint32_t GetBufferName() const { return bufferName; }

  private:
    uint32_t bufferName = 0;
};
