// The music player: one Ogg Vorbis piece at a time, streamed through a source of its own by a
// thread of its own ("vorbis_thread"). Pieces are loose files under the base folder, named
// relative to it; a name that would leave the base folder is refused.
//
//     zan::cMusic->Play("music/level1.ogg", true);   // loops until stopped
//     zan::cMusic->Pause();  zan::cMusic->Resume();
//     zan::cMusic->Stop();                            // joins the thread
//
// Start-up calls Init right after the sound back end has made its context current, and
// shutdown calls Shutdown before the back end's; UpdateVolume follows snd_musicvolume once a
// frame. zanMusicOAL (audio/openAL/musicOAL.h) is the only implementation, reached through
// zan::cMusic. The operations are for the main thread; the streaming thread prints nothing.
#pragma once

#include <cstddef>

class zanMusic {
  public:
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // Stops what plays and streams the loose file under the base folder; false (with a warning)
    // when it cannot be opened as Ogg Vorbis or the stream cannot start.
    virtual bool Play(const char *name, bool loop) = 0;
    // Streams an Ogg Vorbis block allocated with new[]; on success the stream owns it, on a
    // failure (false) it stays the caller's.
    virtual bool Play(unsigned char *data, size_t size, bool loop) = 0;
    // There is no fade in this player: FadeOut does nothing and FadingOut answers false.
    virtual void FadeOut(int milliseconds) = 0;
    virtual bool FadingOut() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    // Plays on only a paused source.
    virtual void Resume() = 0;
    virtual bool Playing() = 0;
    virtual void SetVolume(float gain) = 0;
    virtual bool Paused() = 0;
    virtual float GetCurrentVolume() = 0;

    // Once a frame: applies snd_musicvolume when it differs from the gain last set.
    void UpdateVolume();

  protected:
    ~zanMusic() = default;

    float currentVolume = 0.0f;
};

namespace zan {
extern zanMusic *cMusic;
}
