// One OpenAL source through its life on the real openal-soft (null device): the defaults it is
// created with, what Play hands OpenAL, what Stop keeps, and a finished sound holding its
// source until Update.
#include "audio/openAL/audioSourceOAL.h"

#include "audio/audio.h"
#include "audio/openAL/audioWaveOAL.h"
#include "audio/waveBytes.h"
#include "support/audioStart.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// Each test starts with audio running, a short wave already in an OpenAL buffer and a source that
// has a name but has not been started. TearDown goes the other way round: OpenAL will not delete a
// buffer that is still queued on a source, so the source goes before the wave, and both go while
// audio is still up.
class AudioSourceOALTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zanTest::StartAudio();
        const std::string pcm = WaveBytes::Samples(2 * 2205); // 0.1 s of mono 16-bit
        wave.AllocateRaw(pcm.data(), 22050, 1, 16, pcm.size());
        ASSERT_TRUE(source.Generate());
    }
    void TearDown() override {
        source.Delete();
        wave.Delete();
        zan::cAudio->Shutdown();
    }

    // The -1 survives a query OpenAL rejects, and no test here expects a negative value, so a
    // failed query also fails the comparison.
    float Float(ALenum what) {
        ALfloat value = -1.0f;
        alGetSourcef(source.GetSourceName(), what, &value);
        return value;
    }
    ALint Int(ALenum what) {
        ALint value = -1;
        alGetSourcei(source.GetSourceName(), what, &value);
        return value;
    }

    zanAudioWaveOAL wave;
    zanAudioSourceOAL source;
};

// Generate alone gives the source an OpenAL name but does not claim it: the unique ID stays 0
// until Reset.
TEST_F(AudioSourceOALTest, GenerateGivesOpenALTheDefaults) {
    EXPECT_NE(0u, source.GetSourceName());
    EXPECT_FALSE(source.InUse());
    EXPECT_EQ(0u, source.GetUniqueID());
    EXPECT_EQ(nullptr, source.wave);
    struct Case {
        ALenum what;
        float expected;
    };
    const Case cases[] = {{AL_GAIN, 1.0f},
                          {AL_MIN_GAIN, 0.0f},
                          {AL_PITCH, 1.0f},
                          {AL_MAX_DISTANCE, 4000.0f},
                          {AL_REFERENCE_DISTANCE, 400.0f},
                          {AL_ROLLOFF_FACTOR, 2.0f}};
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(c.expected, Float(c.what)) << std::hex << c.what;
    }
    EXPECT_EQ(AL_FALSE, Int(AL_LOOPING));
}

TEST_F(AudioSourceOALTest, PlayHandsOverTheSettingsAndStopKeepsLoopingAndWave) {
    // Reset claims the source: it is in use and has a nonzero ID before Play is called.
    source.Reset();
    const uint32_t id = source.GetUniqueID();
    EXPECT_NE(0u, id);
    EXPECT_TRUE(source.InUse());
    source.wave = &wave;
    source.Looping() = true;
    source.Relative() = true;
    source.Origin() = zanVec3(1.0f, 2.0f, 3.0f);
    source.volume = 0.5f;
    source.volumeFactor = 0.5f;
    source.rollOff = 1.5f;
    source.maxDistance = 900.0f;
    source.refDistance = 90.0f;
    source.Play();
    EXPECT_TRUE(source.playing);
    EXPECT_EQ(AL_PLAYING, Int(AL_SOURCE_STATE));
    EXPECT_EQ(1, Int(AL_BUFFERS_QUEUED));
    EXPECT_EQ(AL_TRUE, Int(AL_LOOPING));
    EXPECT_EQ(AL_TRUE, Int(AL_SOURCE_RELATIVE));
    // The gain is volume times volumeFactor, 0.5 * 0.5.
    EXPECT_FLOAT_EQ(0.25f, Float(AL_GAIN));
    EXPECT_FLOAT_EQ(1.5f, Float(AL_ROLLOFF_FACTOR));
    EXPECT_FLOAT_EQ(900.0f, Float(AL_MAX_DISTANCE));
    EXPECT_FLOAT_EQ(90.0f, Float(AL_REFERENCE_DISTANCE));
    ALfloat position[3] = {};
    alGetSourcefv(source.GetSourceName(), AL_POSITION, position);
    EXPECT_FLOAT_EQ(3.0f, position[2]);

    // Either factor can change while the sound plays, and the product reaches OpenAL without
    // another Play: 0.8 * 0.5 = 0.4, then 0.8 * 1.0 = 0.8.
    source.ChangeVolume(0.8f);
    EXPECT_FLOAT_EQ(0.4f, Float(AL_GAIN));
    source.ChangeVolumeFactor(1.0f);
    EXPECT_FLOAT_EQ(0.8f, Float(AL_GAIN));

    source.Stop();
    EXPECT_EQ(AL_STOPPED, Int(AL_SOURCE_STATE));
    EXPECT_EQ(0, Int(AL_BUFFERS_QUEUED));
    EXPECT_FALSE(source.InUse());
    EXPECT_FALSE(source.Relative());
    EXPECT_EQ(0u, source.GetUniqueID());
    EXPECT_TRUE(source.Looping()) << "the next start overwrites it";
    // Stop takes the buffer off the queue but keeps the pointer to the wave; only Free below
    // clears it.
    EXPECT_EQ(&wave, source.wave);
    EXPECT_FLOAT_EQ(1.0f, Float(AL_GAIN));
    source.Free();
    EXPECT_EQ(nullptr, source.wave);
}

TEST_F(AudioSourceOALTest, AFinishedSoundHoldsItsSourceUntilUpdate) {
    source.Reset();
    source.wave = &wave;
    source.Play();
    source.Update();
    EXPECT_TRUE(source.InUse()) << "still playing";
    // The sound lasts 0.1 s, so the ten seconds only bound the wait if the device stalls.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Int(AL_SOURCE_STATE) == AL_PLAYING && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An assertion, because after a timeout the checks below would say nothing about a finished
    // sound.
    ASSERT_EQ(AL_STOPPED, Int(AL_SOURCE_STATE));
    // OpenAL has stopped by itself, but the object's own state does not follow until Update looks
    // at it.
    EXPECT_TRUE(source.InUse());
    EXPECT_TRUE(source.playing);
    source.Update();
    EXPECT_FALSE(source.InUse());
    EXPECT_FALSE(source.playing);
    // Unlike Stop, Update on a finished sound also lets go of the wave.
    EXPECT_EQ(nullptr, source.wave);
}

} // namespace
