// The Theora movie player (movie/moviePlayer.h) over the movie decoder: pictures as packed RGB
// in one RGB8 texture, timed against the wall clock from the first picture and dropped when
// late; sound converted from the decoder's float packets into 16-bit blocks for the sound back
// end. Only the player and its tests include this header.
//
// Sharing with the movie sound thread: between the hook and the unhook only that thread takes
// sound packets and touches audioPacket and packetFrames; the main thread sets finished before
// it unhooks, which ends the thread's waiting, and takes the sound back only after the unhook.
#pragma once

#include "core/input.h"
#include "framework/zstring.h"
#include "movie/movieDecoder.h"
#include "movie/moviePlayer.h"
#include "rhi/rhiResource.h"
#include "rhi/rhiTexture.h"

#include <atomic>
#include <cstdint>

class zanMoviePlayerTheora : public zanMoviePlayer {
  public:
    // The one player, which the program's start-up wiring puts behind zan::cMoviePlayer.
    static zanMoviePlayerTheora &Get();

    static constexpr unsigned MAX_BUFFERED_FRAMES = 3;
    static constexpr unsigned NO_SOUND_SLEEP_MS = 50;

    struct rect_s {
        float x, y, width, height;
    };

    ~zanMoviePlayerTheora() override;

    void StartVideoStream(const char *path) override;
    const int16_t *GetAudioBufferInQueue(bool &finished) override;
    bool HasVideoStarted() override { return false; }

    // One screen: the current texture letterboxed on black, then the statistics rows (and the
    // console) with developer on.
    void DrawVideoStream(uint64_t frame, uint64_t skipped, uint64_t clockMs, uint32_t videoMs, int audioMs,
                         unsigned bufferedVideo, unsigned bufferedAudio);
    // Puts the picture into the texture, making the texture from the first one.
    void UploadFrame(const movieFrame_t &frame);
    void ReleaseTexture() { texture.Release(); }
    zanRHITexture *GetTexture() const { return texture.Get(); }

    // The picture of w x h fitted into the window of W x H, keeping its shape, centred.
    static rect_s LetterBox(int windowWidth, int windowHeight, int w, int h);
    // The path with the extension of its file name replaced by ".ogv".
    static zanStr MoviePath(const char *path);
    // Whether the event skips the movie.
    static bool SkipsMovie(const inputEvent_t &event);

  private:
    // Without the movie sound thread, the sound the decoder has ready is taken and dropped here,
    // so that the movie still ends.
    void DropReadySound();

    zanRefCountPtr<zanRHITexture> texture;
    movieDecoder_t *decoder = nullptr;
    const movieSoundPacket_t *audioPacket = nullptr;
    int packetFrames = 0;
    std::atomic<int> audioClock{0};
    std::atomic<bool> finished{false};
    int16_t soundBlock[BLOCK_BYTES / 2] = {};
};
