// The manager: the pool of 64 voices and what a sound steals when it is full, the stop requests
// every game object makes, the console command, the game's wiring, and proof through
// openal-soft's wave-file device that a played shader is heard when it should be.
#include "core/cmd.h"
#include "soundFixture.h"
#include "support/printCapture.h"
#include "support/testFolder.h"
#include "support/waveRecording.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using zanSoundTest::emitter_t;
using zanSoundTest::SoundShaderTest;

class SoundShaderManager : public SoundShaderTest {
  protected:
    static std::pair<std::string, std::string> Priority(int priority) {
        return {"sounds/shaders/test/p" + std::to_string(priority) + ".zsnd",
                "sounds [1] = { { wavefile = \"sounds/tone.wav\" priority = " + std::to_string(priority) +
                    " volume_envelope = { start = 1 } } }"};
    }
    int VoicesPlaying(const char *shader) {
        soundShaderBlock_s *block = Manager().Load(shader);
        int count = 0;
        for (unsigned i = 0; i < zanSoundShaderManagerLocal::VOICE_STORAGE; i++) {
            const zanSoundShaderObject &voice = Manager().Voice(i);
            count += voice.active && voice.sound == &block->sounds[0] ? 1 : 0;
        }
        return count;
    }
};

TEST_F(SoundShaderManager, TheGameIsWiredToTheManagerAndGameObjectsPlayThroughIt) {
    EXPECT_EQ(&Manager(), zanGame::cSoundShaders);
    Start();
    emitter_t object;
    object.PlaySound("sounds/shaders/loop.zsnd");
    object.PlaySound("sounds/shaders/tone.zsnd");
    EXPECT_EQ(2, PlayingSources());
    EXPECT_EQ(2, object.refCount);
    object.StopLoopingSounds();
    EXPECT_EQ(1, PlayingSources());
    EXPECT_EQ(1, VoicesPlaying("sounds/shaders/tone.zsnd"));
    object.StopSound();
    EXPECT_EQ(0, PlayingSources());
    EXPECT_EQ(0, object.refCount);
    // Nothing to play: the empty shader, an empty name.
    Play("sounds/shaders/empty.zsnd");
    Play("");
    EXPECT_EQ(2, Manager().NumVoicesInUse()) << "the two released voices are all the stack holds";
    // Released voices leave the stack from the top, one a tic.
    Tic();
    EXPECT_EQ(1, Manager().NumVoicesInUse());
    Tic();
    EXPECT_EQ(0, Manager().NumVoicesInUse());
}

TEST_F(SoundShaderManager, AFullPoolStealsTheLowestNonLoopingVoiceBelowTheNewPriority) {
    Start({Priority(10), Priority(20), Priority(60)});
    emitter_t emitters[10];
    for (emitter_t &e : emitters) {
        Play("sounds/shaders/priority100.zsnd");
        Play("sounds/shaders/loop.zsnd", &e);
    }
    for (int i = 0; i < 10; i++) {
        Play("sounds/shaders/test/p10.zsnd");
        Play("sounds/shaders/test/p20.zsnd");
    }
    for (int i = 0; i < 24; i++) {
        Play("sounds/shaders/test/p60.zsnd");
    }
    ASSERT_EQ(64, Manager().NumVoicesInUse());
    // The last priority-10 voice in stack order goes first.
    int lastLow = -1;
    for (int i = 0; i < 64; i++) {
        if (Manager().Voice(i).sound == &Manager().Load("sounds/shaders/test/p10.zsnd")->sounds[0]) {
            lastLow = i;
        }
    }
    Play("sounds/shaders/tone.zsnd");
    EXPECT_EQ(&Manager().Load("sounds/shaders/tone.zsnd")->sounds[0], Manager().Voice(lastLow).sound);
    EXPECT_EQ(9, VoicesPlaying("sounds/shaders/test/p10.zsnd"));
    for (int i = 0; i < 25; i++) {
        Play("sounds/shaders/tone.zsnd");
    }
    // Every voice below 50 went; priority 100, loops and the voices above 50 stay.
    EXPECT_EQ(20, VoicesPlaying("sounds/shaders/tone.zsnd"));
    EXPECT_EQ(0, VoicesPlaying("sounds/shaders/test/p10.zsnd"));
    EXPECT_EQ(0, VoicesPlaying("sounds/shaders/test/p20.zsnd"));
    EXPECT_EQ(10, VoicesPlaying("sounds/shaders/priority100.zsnd"));
    EXPECT_EQ(10, VoicesPlaying("sounds/shaders/loop.zsnd"));
    EXPECT_EQ(24, VoicesPlaying("sounds/shaders/test/p60.zsnd"));
    EXPECT_EQ(64, Manager().NumVoicesInUse());
    Manager().ClearSounds();
    EXPECT_EQ(0, PlayingSources());
    for (emitter_t &e : emitters) {
        EXPECT_EQ(0, e.refCount);
    }
}

TEST_F(SoundShaderManager, TestSoundShaderPlaysAtGain127ClampedToOneOnTheNextTic) {
    Start();
    {
        PrintCapture printed;
        zan::cCommands->Execute("testsoundshader");
        EXPECT_EQ("testsoundshader <file>\n", printed.Text());
    }
    zan::cCommands->Execute("testsoundshader sounds/shaders/tone.zsnd");
    zanSoundShaderObject &voice = Manager().Voice(0);
    ASSERT_GE(voice.handle, 0);
    EXPECT_TRUE(Relative(voice.handle));
    EXPECT_FLOAT_EQ(127.0f, Gain(voice.handle));
    Tic();
    EXPECT_FLOAT_EQ(1.0f, Gain(voice.handle));
}

// Through the wave-file device: a played tone is heard from the start, a delayed one only after
// its 500 ms. Times are positions in the recording, and so is the game's clock here: it follows
// the device's own clock, the time the device has mixed into the file, which on a loaded machine
// runs behind the wall clock. openal-soft reads its configuration once a process, so each
// recording is a test of its own.
class SoundShaderRecording : public SoundShaderManager {
  protected:
    void Record(const char *shader, double quietUntil) {
        zanTestFolder folder;
        {
            zanTest::WaveDevice device(folder, 22050);
            Start();
            const zanTest::DeviceClock mixed;
            ASSERT_TRUE(mixed.Valid());
            auto milliseconds = [&mixed] { return static_cast<int64_t>(mixed.Seconds() * 1000.0); };
            const int64_t base = clock.now;
            const int64_t opened = milliseconds();
            clock.now = base + opened;
            Play(shader);
            playedAt = static_cast<double>(opened) / 1000.0;
            for (int64_t ms = opened; ms <= opened + 1800;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
                ms = milliseconds();
                clock.now = base + ms;
                Manager().Update();
                zan::cAudio->Update();
            }
            Manager().Shutdown();
            zan::cAudio->Shutdown();
        }
        const zanTest::recording_s mix = zanTest::ReadRecording(folder / "mix.wav");
        const double heard = playedAt + quietUntil;
        ASSERT_GT(mix.Seconds(), playedAt + 1.5);
        if (quietUntil > 0.0) {
            EXPECT_LT(mix.Level(0.0, heard - 0.1), 50.0);
        }
        EXPECT_GT(mix.Level(heard + 0.2, heard + 0.8), 1000.0);
        EXPECT_LT(mix.Level(heard + 1.2, mix.Seconds()), 50.0) << "the tone lasts a second";
    }

    // Where in the recording the shader was played.
    double playedAt = 0.0;
};

TEST_F(SoundShaderRecording, APlayedShaderIsHeardAtOnce) {
    Record("sounds/shaders/tone.zsnd", 0.0);
}

TEST_F(SoundShaderRecording, ADelayedShaderIsHeardHalfASecondLater) {
    Record("sounds/shaders/delay.zsnd", 0.5);
}

} // namespace
