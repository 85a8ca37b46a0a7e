// The setting of the sound-shader tests: the demo package (its shaders and generated waves) and
// any test package mounted in a base folder of their own, openal-soft started on the device the
// environment names (the null device by default), a session clock and a play-loop tic count the
// test sets, and OpenAL's own view of a voice's source read back.
//
//     Mount({{"sounds/shaders/x.zsnd", "sounds [1] = { { wavefile = \"sounds/tone.wav\" } }"}});
//     Manager().PlaySound("sounds/shaders/x.zsnd", 1.0f, nullptr, zanVec3(), false, false);
//     EXPECT_FLOAT_EQ(1.0f, Gain(Manager().Voice(0).handle));
#pragma once

#include "audio/audio.h"
#include "audio/openAL/audioDeviceOAL.h"
#include "core/parser/parserFixture.h"
#include "core/session.h"
#include "game/base/gameObject.h"
#include "game/sound/soundShaderLocal.h"
#include "support/audioStart.h"
#include "support/clockSession.h"
#include "support/serviceSwap.h"
#include "support/text.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zanSoundTest {

// The play loop's tic count the voices read.
inline int playTicks = 1;
inline int PlayTicks() {
    return playTicks;
}

// An emitter that only stands where it is put.
class emitter_t : public zanGameObject {
  public:
    void Tick() override {}
};

inline std::string FixtureText(const std::string &name) {
    return zanTest::ReadFile(ZAN_SOURCE_DIR "/tests/game/sound/fixtures/" + name);
}

class SoundShaderTest : public zanParserTest {
  protected:
    void SetUp() override {
        zanParserTest::SetUp();
        zanAudio::cvarVolume.Set("1");
        zanAudio::cvarVoiceLanguage.Set("0");
        zanSoundShaderManagerLocal::Wired(PlayTicks);
        playTicks = 1;
    }
    void TearDown() override {
        // Before the audio back end, which purges the zone of the cache.
        Manager().Shutdown();
        if (zan::cAudio != nullptr && zan::cAudio->IsInitialized()) {
            zan::cAudio->Shutdown();
        }
        zanAudio::cvarVolume.Set("0.85");
        zanParserTest::TearDown();
    }

    static zanSoundShaderManagerLocal &Manager() { return zanSoundShaderManagerLocal::Get(); }

    // The demo package, then a test package of the given files ahead of it; the sound back end
    // and the manager started on them.
    void Start(const std::vector<std::pair<std::string, std::string>> &files = {}) {
        zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
        if (!files.empty()) {
            zanTest::zipWriter zip;
            for (const auto &file : files) {
                // The preprocessor takes a text without its last line feed as an error.
                const bool ended = !file.second.empty() && file.second.back() == '\n';
                zip.Add(file.first, ended ? file.second : file.second + "\n");
            }
            Mount(zip, "test.qar");
        }
        zanTest::StartAudio();
        ASSERT_TRUE(zan::cAudio->IsInitialized());
        Manager().Init();
    }

    // One game tic: the sound update after the listener, then the back end's frame update.
    void Tic(int64_t ms = 17) {
        clock.now += ms;
        playTicks++;
        Manager().Update();
        zan::cAudio->Update();
    }

    void Play(const char *shader, zanGameObject *source = nullptr, const zanVec3 &origin = zanVec3(),
              float volume = 1.0f) {
        Manager().PlaySound(shader, volume, source, origin, false, false);
    }

    static ALuint SourceName(int handle) {
        return static_cast<zanAudioOAL *>(zan::cAudio)->GetSource(handle).GetSourceName();
    }
    static float Gain(int handle) {
        ALfloat gain = -1.0f;
        alGetSourcef(SourceName(handle), AL_GAIN, &gain);
        return gain;
    }
    static float Pitch(int handle) {
        ALfloat pitch = -1.0f;
        alGetSourcef(SourceName(handle), AL_PITCH, &pitch);
        return pitch;
    }
    static zanVec3 Position(int handle) {
        ALfloat p[3] = {};
        alGetSourcefv(SourceName(handle), AL_POSITION, p);
        return zanVec3(p[0], p[1], p[2]);
    }
    // A position as text, for comparisons that show both sides.
    static std::string At(const zanVec3 &v) {
        std::ostringstream text;
        text << v.x << " " << v.y << " " << v.z;
        return text.str();
    }
    static bool Relative(int handle) {
        ALint relative = -1;
        alGetSourcei(SourceName(handle), AL_SOURCE_RELATIVE, &relative);
        return relative == AL_TRUE;
    }
    // Sources OpenAL is playing.
    static int PlayingSources() {
        int playing = 0;
        for (int i = 0; i < zan::cAudio->NumSources(); i++) {
            ALint state = AL_STOPPED;
            alGetSourcei(SourceName(i), AL_SOURCE_STATE, &state);
            playing += state == AL_PLAYING ? 1 : 0;
        }
        return playing;
    }

    zanTest::ClockSession clock{1000};
    zanTest::ServiceSwap<zanSession> sessionSwap{zan::cSession, &clock};
};

} // namespace zanSoundTest
