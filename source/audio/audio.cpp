/*
 * Keeps the part of sound that needs no device: the global back-end pointer, the settings, the
 * per-frame step and the voice-language path prefix. The settings are statics that exist even
 * while no back end does, so code here tests the pointer before using it.
 */
#include "audio/audio.h"

#include "audio/music.h"
#include "core/cvar.h"

#include <cstring>

namespace {

// A setting can change before the back end is wired or started, so only a running one is told.
void LowPassChanged(zanCvar &) {
    if (zan::cAudio != nullptr && zan::cAudio->IsInitialized()) {
        zan::cAudio->UpdateLowPassFilter();
    }
}

// Indexed by snd_voicelanguage; any other value counts as 0.
const char *const languagePaths[] = {"", "localized/de/"};

} // namespace

zanAudio *zan::cAudio = nullptr;

zanCvar zanAudio::cvarVolume("snd_volume", CVF_FLOAT | CVF_CONFIG, "0.85", 0.0f, 1.0f, "Sound volume");
zanCvar zanAudio::cvarMusicVolume("snd_musicvolume", CVF_FLOAT | CVF_CONFIG, "1.0", 0.0f, 1.0f,
                                  "Music volume");
zanCvar zanAudio::cvarHardwareReverb("snd_hardwarereverb", CVF_BOOL | CVF_CONFIG, "1",
                                     "Enable hardware reverb effects");
zanCvar zanAudio::cvarLowPassFilter("snd_lowpassfilter", CVF_BOOL | CVF_CONFIG, "1", 0.0f, 1.0f,
                                    "Enable low pass filter for digital sound effects");
zanCvar zanAudio::cvarLowPassGain("snd_lowpassgain", CVF_FLOAT | CVF_CONFIG, "0.8", 0.0f, 1.0f,
                                  "Low pass filter gain for high frequencies", LowPassChanged);
zanCvar zanAudio::cvarCutOffFreq("snd_lowpasscutofffreq", CVF_INT | CVF_CONFIG, "6833", 1000.0f, 8000.0f,
                                 "Specifies the cut-off frequency for the low pass filter", LowPassChanged);
zanCvar zanAudio::cvarVoiceLanguage("snd_voicelanguage", CVF_INT | CVF_CONFIG, "0", 0.0f, 2.0f,
                                    "Language of voice effects");

void zanAudio::UpdateFrame() {
    if (zan::cAudio != nullptr) {
        zan::cAudio->Update();
    }
    if (zan::cMusic != nullptr) {
        zan::cMusic->UpdateVolume();
    }
}

bool zanAudio::LocalizeSoundPath(char *path, size_t size) const {
    const int language = cvarVoiceLanguage.GetInt();
    const char *folder = language == 1 ? languagePaths[1] : languagePaths[0];
    const size_t prefix = strlen(folder);
    if (prefix == 0) {
        return true;
    }
    const size_t length = strlen(path);
    // The extra 1 is the terminating null: with 256 bytes and the 13-character folder, a path of
    // 242 characters fits and 243 is refused.
    if (length + prefix + 1 > size) {
        return false;
    }
    // Must come before the folder is copied over the path's first bytes; the ranges can overlap,
    // hence memmove, and length + 1 takes the terminator along.
    memmove(path + prefix, path, length + 1);
    memcpy(path, folder, prefix);
    return true;
}
