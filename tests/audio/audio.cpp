/*
 * Checks that LocalizeSoundPath rewrites a path inside the caller's buffer, for several settings
 * of the voice language and at the limit of the buffer's size.
 */
#include "audio/audio.h"

#include "audio/openAL/audioDeviceOAL.h"
#include "core/cvar.h"

#include <gtest/gtest.h>

namespace {

TEST(Audio, VoiceLanguageOnePutsTheGermanFolderInFrontAndOthersLeaveThePath) {
    zan::cAudio = &AudioOAL();
    struct Case {
        const char *language;
        const char *expected;
    };
    const Case cases[] = {
        {"0", "sounds/voice.wav"},
        {"1", "localized/de/sounds/voice.wav"},
        {"2", "sounds/voice.wav"},
        {"-1", "sounds/voice.wav"},
    };
    for (const Case &c : cases) {
        zanAudio::cvarVoiceLanguage.Set(c.language);
        char path[zanAudio::MAX_SOUND_PATH] = "sounds/voice.wav";
        EXPECT_TRUE(zan::cAudio->LocalizeSoundPath(path, sizeof(path))) << c.language;
        EXPECT_STREQ(c.expected, path) << c.language;
    }

    zanAudio::cvarVoiceLanguage.Set("1");
    // The folder's 13 characters, the path's 3 and the terminator make exactly 17.
    char tight[17] = "abc";
    EXPECT_TRUE(zan::cAudio->LocalizeSoundPath(tight, sizeof(tight))) << "exactly fills the buffer";
    EXPECT_STREQ("localized/de/abc", tight);
    // With the folder in front this would need 13 + 15 + 1 = 29 bytes.
    char full[17] = "0123456789abcde";
    EXPECT_FALSE(zan::cAudio->LocalizeSoundPath(full, sizeof(full)));
    EXPECT_STREQ("0123456789abcde", full) << "a path that does not fit is left as it is";
    // The setting outlives the test, so it goes back to 0 here.
    zanAudio::cvarVoiceLanguage.Set("0");
}

} // namespace
