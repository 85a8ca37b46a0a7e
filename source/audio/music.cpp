/*
 * Passes a changed music volume setting on to the player's gain.
 */
#include "audio/music.h"

#include "audio/audio.h"
#include "core/cvar.h"

void zanMusic::UpdateVolume() {
    const float wanted = zanAudio::cvarMusicVolume.GetFloat();
    if (currentVolume != wanted) {
        SetVolume(wanted);
    }
}
