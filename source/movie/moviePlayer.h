// The movie player: shows an Ogg Theora movie over the whole window, letterboxed, with its
// Vorbis sound, before the game starts. StartVideoStream plays the whole movie inside one call
// on the main thread: it polls input itself, uploads each due picture into one texture, draws
// and presents, while the movie decoder works on its own thread and the sound back end's movie
// thread pulls the sound from the player (zanMovieAudioStream). Enter, Escape, Space or any
// game-controller button skips the movie; a quit request (window close, SIGTERM) skips it too
// and shuts the program down once the movie has been cleaned up.
//
//     zan::cMoviePlayer->StartVideoStream( zanStr::FormatPath( "movies/Duskward.avi" ).c_str() );
//
// The path's extension is replaced by ".ogv". zanMoviePlayerTheora is the only implementation.
#pragma once

#include "audio/audio.h"

#include <cstdint>

class zanMoviePlayer : public zanMovieAudioStream {
  public:
    virtual ~zanMoviePlayer() = default;

    // Plays the movie to its end or until it is skipped. Errors are warnings.
    virtual void StartVideoStream(const char *path) = 0;
    // Always false in this player.
    virtual bool HasVideoStarted() = 0;
};

namespace zan {
extern zanMoviePlayer *cMoviePlayer;
}
