// The OpenAL form of a sound source (audio/audioSource.h): one OpenAL source name, created at
// back-end start and deleted at shutdown. A wave's buffer is queued on the source to play it
// and unqueued when it stops. This back end has no effects, so ClearEffect does nothing.
#pragma once

#include "audio/audioSource.h"

#include <cstdint>

class zanAudioSourceOAL : public zanAudioSource {
  public:
    bool Generate() override;
    void Play() override;
    void Stop() override;
    void Reset() override;
    void Free() override;
    void Delete() override;
    void Update() override;
    void ChangeVolume(float value) override;
    void ChangeVolumeFactor(float factor) override;
    void ChangeRollOff(float value) override;
    void ChangeMaxDistance(float distance) override;
    void ChangeRefDistance(float distance) override;

    void ClearEffect() {}

    uint32_t GetSourceName() const { return sourceName; }

  private:
    // Unqueues every buffer still queued, under the movie mutex when the source has one.
    void UnqueueAll();

    uint32_t sourceName = 0;
};
