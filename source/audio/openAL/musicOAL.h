// The OpenAL music player (audio/music.h). Ten buffers rotate on one listener-relative source:
// the streaming thread decodes up to 128 KiB of 16-bit samples into each buffer OpenAL has
// finished with and queues it again, restarting the source should the queue run dry, and
// sleeps 10 ms when no buffer is free. At the end of a piece it seeks back to the start when
// looping, or else queues what is left and ends by itself while the queue plays out.
//
// Sharing with "vorbis_thread": the main thread sets stopStream and joins the thread before it
// touches the stream or the buffers again; the decoder sets it too at the end of a piece. The
// thread owns the Vorbis stream and its decode block while it runs, talks only to OpenAL
// (whose calls are serialised) and never prints. Only the player and its tests include this.
#pragma once

#include "audio/music.h"

// vorbisfile's header otherwise defines callback sets in every file that includes it.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdint>

class zanMusicOAL : public zanMusic {
  public:
    // The one player, which zanAudioOAL::Wire puts behind zan::cMusic.
    static zanMusicOAL &Get();

    static constexpr int NUM_BUFFERS = 10;
    // Bytes decoded into a buffer at each refill.
    static constexpr size_t BUFFER_BYTES = 0x20000;
    static constexpr unsigned IDLE_SLEEP_MS = 10;

    void Init() override;
    void Shutdown() override;
    bool Play(const char *name, bool loop) override;
    bool Play(unsigned char *data, size_t size, bool loop) override;
    void FadeOut(int milliseconds) override { (void)milliseconds; }
    bool FadingOut() override { return false; }
    void Stop() override;
    void Pause() override;
    void Resume() override;
    bool Playing() override;
    void SetVolume(float gain) override;
    bool Paused() override;
    float GetCurrentVolume() override { return currentVolume; }

    // For tests and diagnostics.
    bool IsActive() const { return active; }
    uint32_t GetSourceName() const { return sourceName; }

    // Vorbisfile's read callbacks over a block held in memory; the stream owns the record.
    struct memoryStream_s {
        unsigned char *data;
        uint64_t size;
        uint64_t position;
    };
    static size_t MemoryVorbisRead(void *destination, size_t size, size_t count, void *stream);
    static int MemoryVorbisSeek(void *stream, ogg_int64_t offset, int whence);
    static int MemoryVorbisClose(void *stream);
    static long MemoryVorbisTell(void *stream);
    static const ov_callbacks MemoryVorbisCallbacks;

  private:
    // The common start of both Play forms, with the stream open; memory is the record of the
    // in-memory form, else null.
    bool PrepPlayback(bool loop, memoryStream_s *memory);
    static int ThreadEntry(void *player);
    void VorbisThread();
    // Decodes into block and queues it on buffer; at the end of a piece seeks back when looping,
    // else sets stopStream.
    void QueueBuffer(uint32_t buffer, char *block, size_t size);

    bool active = false;
    bool initialized = false;
    std::atomic<bool> loop{false};
    std::atomic<bool> stopStream{false};
    uint32_t sourceName = 0;
    uint32_t buffers[NUM_BUFFERS] = {};
    OggVorbis_File vorbisFile = {};
    long sampleRate = 0;
    int channels = 0;
    void *thread = nullptr;
};
