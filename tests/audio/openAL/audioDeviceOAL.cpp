// The OpenAL back end on the real openal-soft: the null device for the pool, the gains, the
// ducking, the listener and the sound cache; the wave-file device for proof that sounds and
// music are really mixed; a device that cannot open for the fatal error.
#include "audio/openAL/audioDeviceOAL.h"

#include "audio/music.h"
#include "audio/openAL/musicOAL.h"
#include "audio/waveBytes.h"
#include "core/cmd.h"
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "framework/heap.h"
#include "math/color.h"
#include "support/audioStart.h"
#include "support/printCapture.h"
#include "support/testFolder.h"
#include "support/waitFor.h"
#include "support/waveRecording.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// Allocations through operator new on this thread (strings and containers use it); OpenAL's own
// threads allocate as they please and are not the engine's.
thread_local uint64_t newCalls = 0;

// Adds this thread's operator new calls to the serials of all heap zones. Only the difference
// between two readings taken on the same thread means anything, as the total also holds whatever
// came before.
uint64_t EngineAllocations() {
    uint64_t total = newCalls;
    for (zanHeapBlock *zone = zanHeap::blockList; zone != nullptr; zone = zone->next) {
        total += static_cast<uint64_t>(zone->serial);
    }
    return total;
}

// The cast is not checked: zan::cAudio must point to a zanAudioOAL when this is called.
zanAudioOAL &Audio() {
    return *static_cast<zanAudioOAL *>(zan::cAudio);
}

// Asks OpenAL for the gain the source really has, not the engine for the volume it remembers. The
// -1 it starts from is no legal gain, so a query that fails cannot pass for a silent source.
float Gain(int handle) {
    ALfloat gain = -1.0f;
    alGetSourcef(Audio().GetSource(handle).GetSourceName(), AL_GAIN, &gain);
    return gain;
}

// Gives each test a started device and two waves of its own: one to loop for as long as a test
// needs it, and one short enough to wait for its end. The settings are put back on both sides,
// since they outlive the fixture.
class AudioDeviceOALTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zanAudio::cvarVolume.Set("0.85");
        zanAudio::cvarVoiceLanguage.Set("0");
        zanTest::StartAudio();
        // A failed assertion here skips the test's body, but TearDown still runs.
        ASSERT_TRUE(zan::cAudio->IsInitialized());
        const std::string loop = WaveBytes::Samples(2 * 22050); // a second of mono 16-bit
        looped.AllocateRaw(loop.data(), 22050, 1, 16, loop.size());
        // 1102 frames at 22050 a second last 0.05 s and take 2204 bytes.
        const std::string blip = WaveBytes::Samples(2 * 1102); // 50 ms
        shortVoice.AllocateRaw(blip.data(), 22050, 1, 16, blip.size());
    }
    void TearDown() override {
        // The device is shut down before the waves are deleted, so nothing is still playing them.
        zan::cAudio->Shutdown();
        looped.Delete();
        shortVoice.Delete();
        zanAudio::cvarVolume.Set("0.85");
        zanAudio::cvarVoiceLanguage.Set("0");
    }

    // A looped sound does not end by itself, so its handle stays taken until the test stops it,
    // however slow the machine is.
    int PlayLooped(float volume, int flags = 0) {
        return zan::cAudio->Play(&looped, zanVec3(), volume, 2.0f, 4000.0f, 400.0f, SNDF_LOOP | flags);
    }

    zanAudioWaveOAL looped;
    zanAudioWaveOAL shortVoice;
};

TEST_F(AudioDeviceOALTest, StartsOnTheDefaultDeviceAndPrintsItsInfo) {
    EXPECT_EQ(zanAudioOAL::MAX_SOURCES, zan::cAudio->NumSources()) << "openal-soft offers more than 64";
    ASSERT_STRNE("", Audio().GetDeviceName());
    // Made after SetUp has started the device, so that the start's own message is not among the
    // three texts counted below.
    PrintCapture printed;
    zan::cCommands->Execute("printsoundinfo");
    ASSERT_EQ(3u, printed.Texts().size()) << printed.Text();
    EXPECT_TRUE(printed.Has(zanColor::cyan, "------------- Sound Info -------------\n"));
    EXPECT_TRUE(printed.Has(zanColor::green, std::string("Device: ") + Audio().GetDeviceName() + "\n"));
    EXPECT_TRUE(printed.Has(zanColor::green, "Available Sources: 64\n"));

    zan::cAudio->Shutdown();
    // Drops what the command and the shutdown printed: the whole text is compared with the start's
    // one line.
    printed.Clear();
    zanTest::StartAudio();
    EXPECT_EQ("Sound System Initialized (" + std::string(Audio().GetDeviceName()) + ")\n", printed.Text());
}

// Fills the pool with looped sounds, so that no source can come free by itself while the handles
// are counted.
TEST_F(AudioDeviceOALTest, SixtyFourSoundsTakeEveryHandleAndTheNextIsRefused) {
    for (int i = 0; i < zanAudioOAL::MAX_SOURCES; i++) {
        EXPECT_EQ(i, PlayLooped(1.0f));
    }
    EXPECT_EQ(-1, PlayLooped(1.0f)) << "nothing is stolen";
    // The refused sound must not have disturbed any of the 64 that play.
    for (int i = 0; i < zanAudioOAL::MAX_SOURCES; i++) {
        EXPECT_TRUE(zan::cAudio->Playing(i)) << i;
        EXPECT_TRUE(zan::cAudio->Looping(i)) << i;
    }
    // Read before Stop, because a free handle reports 0.
    const uint32_t before = zan::cAudio->GetIDForHandle(10);
    zan::cAudio->Stop(10);
    EXPECT_EQ(0u, zan::cAudio->GetIDForHandle(10));
    EXPECT_EQ(10, PlayLooped(1.0f)) << "the freed handle is reused";
    EXPECT_NE(before, zan::cAudio->GetIDForHandle(10)) << "with an id of its own";

    // Handles outside the pool do nothing.
    for (int handle : {-1, 64, 1000}) {
        EXPECT_FALSE(zan::cAudio->Playing(handle));
        EXPECT_FALSE(zan::cAudio->Looping(handle));
        EXPECT_EQ(0.0f, zan::cAudio->GetVolume(handle));
        EXPECT_EQ(0u, zan::cAudio->GetIDForHandle(handle));
        // The calls without a result only have to return without harm.
        zan::cAudio->Stop(handle);
        zan::cAudio->SetVolume(handle, 1.0f);
        zan::cAudio->SetPitch(handle, 1.0f);
        zan::cAudio->SetPosition(handle, zanVec3());
    }
}

// 0 is what a free handle reports as its id, so a sound that got it would look like none: the
// counter goes from 0xFFFFFFFF to 1.
TEST_F(AudioDeviceOALTest, SoundIdsWrapPastTheTopToOne) {
    zanAudioSource::CurUniqueSndID = 0xFFFFFFFEu;
    const int first = PlayLooped(1.0f);
    const int second = PlayLooped(1.0f);
    EXPECT_EQ(0xFFFFFFFFu, zan::cAudio->GetIDForHandle(first));
    EXPECT_EQ(1u, zan::cAudio->GetIDForHandle(second));
}

// An ordinary sound's gain is its volume times snd_volume, times VOICE_DUCKING while a voice
// plays. The test follows three sounds through a voice that ends by itself and then through one
// that is stopped.
TEST_F(AudioDeviceOALTest, GainsFollowVolumeMasterVolumeAndVoiceDucking) {
    zanAudio::cvarVolume.Set("0.5");
    const int a = PlayLooped(0.8f);
    const int b = PlayLooped(1.0f);
    // 0.8 * 0.5 = 0.4 and 1.0 * 0.5 = 0.5.
    EXPECT_FLOAT_EQ(0.4f, Gain(a));
    EXPECT_FLOAT_EQ(0.5f, Gain(b));

    const int voice = zan::cAudio->Play(&shortVoice, zanVec3(), 0.6f, 2.0f, 4000.0f, 400.0f, SNDF_VOICE);
    EXPECT_FLOAT_EQ(0.6f, Gain(voice)) << "a voice is not scaled by snd_volume";
    // The voice lasts only 50 ms, but these checks do not race with its end: the ducking stays
    // until an Update retires the voice, and none is called before the wait below.
    EXPECT_FLOAT_EQ(0.4f * zanAudio::VOICE_DUCKING, Gain(a));
    EXPECT_FLOAT_EQ(0.5f * zanAudio::VOICE_DUCKING, Gain(b));
    const int c = PlayLooped(1.0f);
    EXPECT_FLOAT_EQ(0.5f * zanAudio::VOICE_DUCKING, Gain(c)) << "started ducked";

    // The voice ends by itself; its source is given back at the next Update, and the ducking
    // with it.
    ASSERT_TRUE(zanTest::WaitFor([&] {
        // Polls OpenAL and not the engine, which learns of the end only in Update; the wait itself
        // must not change the engine's state.
        ALint state = AL_PLAYING;
        alGetSourcei(Audio().GetSource(voice).GetSourceName(), AL_SOURCE_STATE, &state);
        return state == AL_STOPPED;
    }));
    EXPECT_TRUE(zan::cAudio->Playing(voice)) << "until Update retires it";
    EXPECT_TRUE(Audio().IsVoicePlaying());
    zan::cAudio->Update();
    EXPECT_FALSE(zan::cAudio->Playing(voice));
    EXPECT_FALSE(Audio().IsVoicePlaying());
    // Sound c, which started ducked, must rise to its full gain along with the two that were
    // ducked later.
    EXPECT_FLOAT_EQ(0.4f, Gain(a));
    EXPECT_FLOAT_EQ(0.5f, Gain(b));
    EXPECT_FLOAT_EQ(0.5f, Gain(c));

    // Stopping a voice lifts the ducking at once; SetVolume scales a voice by snd_volume.
    const int second =
        zan::cAudio->Play(&looped, zanVec3(), 1.0f, 2.0f, 4000.0f, 400.0f, SNDF_VOICE | SNDF_LOOP);
    EXPECT_FLOAT_EQ(0.4f * zanAudio::VOICE_DUCKING, Gain(a));
    zan::cAudio->SetVolume(second, 0.5f);
    // 0.5 * 0.5 = 0.25, where Play had left the first voice's 0.6 unscaled.
    EXPECT_FLOAT_EQ(0.25f, Gain(second));
    zan::cAudio->Stop(second);
    EXPECT_FLOAT_EQ(0.4f, Gain(a));
}

TEST_F(AudioDeviceOALTest, SetVolumeKeepsAFadedSoundSilentUntilRaised) {
    // With snd_volume at 1 the gain of a sound equals its volume.
    zanAudio::cvarVolume.Set("1");
    const int handle = PlayLooped(1.0f);
    // The step down to 0.0005 is still taken; from there a lower volume is ignored and a higher
    // one is not.
    zan::cAudio->SetVolume(handle, 0.0005f);
    EXPECT_FLOAT_EQ(0.0005f, zan::cAudio->GetVolume(handle));
    zan::cAudio->SetVolume(handle, 0.0001f);
    EXPECT_FLOAT_EQ(0.0005f, zan::cAudio->GetVolume(handle)) << "lower than nothing: ignored";
    zan::cAudio->SetVolume(handle, 0.7f);
    EXPECT_FLOAT_EQ(0.7f, zan::cAudio->GetVolume(handle));
    EXPECT_FLOAT_EQ(0.7f, Gain(handle));

    zan::cAudio->Stop(handle);
    zan::cAudio->SetVolume(handle, 0.3f);
    // Neither the 0.7 it had nor the 0.3 just asked for: a stopped source reports 1.
    EXPECT_FLOAT_EQ(1.0f, zan::cAudio->GetVolume(handle)) << "a free source has no sound to change";

    const int moved = PlayLooped(1.0f);
    // Sets volume and position in one call. The three coordinates differ, so a mixed-up axis would
    // show in the one that is checked.
    zan::cAudio->UpdateSource(moved, 0.5f, zanVec3(10.0f, 20.0f, 30.0f));
    ALfloat position[3] = {};
    alGetSourcefv(Audio().GetSource(moved).GetSourceName(), AL_POSITION, position);
    EXPECT_FLOAT_EQ(20.0f, position[1]);
    EXPECT_FLOAT_EQ(0.5f, Gain(moved));
    zan::cAudio->SetPitch(moved, 1.5f);
    ALfloat pitch = 0.0f;
    alGetSourcef(Audio().GetSource(moved).GetSourceName(), AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(1.5f, pitch);
}

// Fills the matrix with 1 to 16, so that each number OpenAL returns tells which element it came
// from.
TEST_F(AudioDeviceOALTest, UpdateGivesOpenALTheListenerFromTheMatrixColumns) {
    zanMatrix &listener = zan::cAudio->Listener();
    for (int i = 0; i < 16; i++) {
        listener[i] = static_cast<float>(i + 1);
    }
    zan::cAudio->Update();
    ALfloat orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    // The forward vector comes first: elements 2, 6 and 10 (3, 7, 11) negated. Then the up vector:
    // elements 1, 5 and 9 (2, 6, 10).
    const float expected[6] = {-3.0f, -7.0f, -11.0f, 2.0f, 6.0f, 10.0f};
    for (int i = 0; i < 6; i++) {
        EXPECT_FLOAT_EQ(expected[i], orientation[i]) << i;
    }
    ALfloat position[3] = {};
    alGetListenerfv(AL_POSITION, position);
    // Elements 12, 13 and 14 hold the position.
    EXPECT_FLOAT_EQ(13.0f, position[0]);
    EXPECT_FLOAT_EQ(14.0f, position[1]);
    EXPECT_FLOAT_EQ(15.0f, position[2]);
    // The listener belongs to the audio service, not to this fixture, so later tests would
    // otherwise inherit the odd matrix.
    listener = zanMatrix();
}

TEST_F(AudioDeviceOALTest, SoundsComeFromThePackagesOnceWithTheVoiceLanguageFallingBack) {
    zan::cPakFiles->Init();
    zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
    auto play = [](const char *path, int flags = 0) {
        return zan::cAudio->Play(path, zanVec3(), 1.0f, 2.0f, 4000.0f, 400.0f, flags);
    };

    const int click = play("sounds/click.wav");
    EXPECT_EQ(0, click);
    EXPECT_EQ(1, Audio().NumCachedWaves());
    const zanAudioWaveOAL *cached = Audio().FindCachedWave("sounds/click.wav");
    ASSERT_NE(nullptr, cached);
    EXPECT_EQ(8, cached->bitsPerSample);
    // Handle 1, since no Update has come to give back handle 0; the wave is shared between the
    // two.
    EXPECT_EQ(1, play("sounds/click.wav"));
    EXPECT_EQ(1, Audio().NumCachedWaves()) << "read once";
    // Neither a missing file nor a path of 400 characters may leave an entry in the cache; the
    // count at the end would show it.
    EXPECT_EQ(-1, play("sounds/missing.wav"));
    EXPECT_EQ(-1, play(std::string(400, 'x').c_str()));

    zanAudio::cvarVoiceLanguage.Set("1");
    EXPECT_GE(play("sounds/voice.wav", SNDF_VOICE), 0);
    EXPECT_NE(nullptr, Audio().FindCachedWave("localized/de/sounds/voice.wav")) << "the German recording";
    EXPECT_EQ(nullptr, Audio().FindCachedWave("sounds/voice.wav"));
    EXPECT_GE(play("sounds/tone.wav"), 0);
    EXPECT_NE(nullptr, Audio().FindCachedWave("sounds/tone.wav")) << "no German copy: the sound itself";
    EXPECT_EQ(nullptr, Audio().FindCachedWave("localized/de/sounds/tone.wav"));

    zanAudio::cvarVoiceLanguage.Set("2");
    EXPECT_GE(play("sounds/voice.wav", SNDF_VOICE), 0);
    EXPECT_NE(nullptr, Audio().FindCachedWave("sounds/voice.wav")) << "language 2 leaves the path";
    // The click, the German voice, the tone and the plain voice; the failed lookups add nothing.
    EXPECT_EQ(4, Audio().NumCachedWaves());
    zan::cPakFiles->Shutdown();
}

// The path of every shot and footstep: a cached sound played and stopped allocates nothing,
// also when the German voices are asked for and the sound has no German copy.
TEST_F(AudioDeviceOALTest, CachedPlayAndStopAllocateNothing) {
    zan::cPakFiles->Init();
    zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
    const struct {
        const char *voiceLanguage;
        const char *path;
    } cases[] = {{"0", "sounds/click.wav"}, {"1", "sounds/tone.wav"}};
    // The first case takes the plain path; the second asks for a German copy that does not exist,
    // so the fallback is measured too.
    for (const auto &c : cases) {
        zanAudio::cvarVoiceLanguage.Set(c.voiceLanguage);
        auto playAndStop = [&c] {
            const int handle =
                zan::cAudio->Play(c.path, zanVec3(100.0f, 200.0f, 0.0f), 1.0f, 2.0f, 4000.0f, 400.0f, 0);
            EXPECT_GE(handle, 0) << c.path;
            zan::cAudio->Stop(handle);
        };
        // The first play may allocate, so it has to come before the count is taken.
        playAndStop(); // reads the sound into the cache
        const uint64_t before = EngineAllocations();
        // 200 rounds are more than the 64 sources, so they only succeed because Stop gives the
        // handle back each time.
        for (int i = 0; i < 200; i++) {
            playAndStop();
        }
        EXPECT_EQ(0u, EngineAllocations() - before)
            << c.path << " with snd_voicelanguage " << c.voiceLanguage;
    }
    EXPECT_EQ(nullptr, Audio().FindCachedWave("localized/de/sounds/tone.wav"));
    zan::cPakFiles->Shutdown();
}

// Uses an object of its own that is never initialized: Play must refuse and Shutdown must cope
// with having nothing to shut down.
TEST(AudioDeviceOAL, NothingPlaysBeforeInit) {
    zanAudioOAL silent;
    EXPECT_FALSE(silent.IsInitialized());
    EXPECT_EQ(-1, silent.Play("sounds/click.wav", zanVec3(), 1.0f, 2.0f, 4000.0f, 400.0f, 0));
    silent.Shutdown();
}

TEST(AudioDeviceOAL, NoDeviceIsAFatalError) {
    // The threadsafe style runs the test program anew for the child, so it does not inherit the
    // threads earlier tests may have left running. The child goes through this test from its start
    // and sets the environment again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The wave-file device refuses to open without a file to write.
    zanTestFolder folder;
    const std::string config = folder.Write("alsoft.conf", "[general]\n");
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", config.c_str(), 1);
    EXPECT_EXIT(zanTest::StartAudio(), testing::ExitedWithCode(2),
                "Error - zanAudioOAL::Init: Failed to create OpenAL device");
}

// Plays silence, a sound, silence, music and silence in turn, notes on the device's clock when
// each begins, and then measures the level of each stretch in the recorded file.
TEST(AudioDeviceOAL, TheWaveFileDeviceRecordsASoundAndTheMusicWhileTheyPlayAndSilenceAfterStop) {
    zanTestFolder folder;
    const zanTest::WaveDevice device(folder, 22050);
    zan::cvarBasePath.Set(ZAN_BUILD_DIR "/fixtures");
    zan::cPakFiles->Init();
    zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
    zanAudio::cvarVolume.Set("1");
    zanAudio::cvarMusicVolume.Set("1");

    zanTest::StartAudio();
    ASSERT_TRUE(zan::cAudio->IsInitialized());
    zan::cMusic->Init();
    // Times are the device's: positions in the recording.
    const zanTest::DeviceClock clock;
    ASSERT_TRUE(clock.Valid());
    auto now = [&clock] { return clock.Seconds(); };
    auto wait = [&clock](double seconds) { clock.Wait(seconds); };

    wait(0.5);
    const double soundOn = now();
    // Looped, so that the tone fills its whole stretch, and relative, so that its place at the
    // origin is at the listener.
    const int tone = zan::cAudio->Play("sounds/tone.wav", zanVec3(), 1.0f, 2.0f, 4000.0f, 400.0f,
                                       SNDF_LOOP | SNDF_RELATIVE);
    ASSERT_GE(tone, 0);
    wait(0.8);
    const double soundOff = now();
    zan::cAudio->Stop(tone);
    wait(0.8);
    const double musicOn = now();
    ASSERT_TRUE(zan::cMusic->Play("music/tone_1s_mono.ogg", true));
    wait(1.0);
    const double musicOff = now();
    zan::cMusic->Stop();
    wait(0.8);
    const double end = now();
    zan::cMusic->Shutdown();
    zan::cAudio->Shutdown();
    zan::cPakFiles->Shutdown();

    // Read only after Shutdown, when the device has stopped writing to the file.
    const zanTest::recording_s recording = zanTest::ReadRecording(device.Output());
    ASSERT_EQ(22050, recording.rate);
    // The waits add up to 0.5 + 0.8 + 0.8 + 1.0 + 0.8 = 3.9 s, so a much shorter file would mean
    // that the recording lags behind the clock.
    ASSERT_GT(recording.Seconds(), end - 0.3) << "the device writes as it mixes";
    // Margins for the mixer's period and a loaded machine.
    const double margin = 0.2;
    const double loud = 1000.0;
    const double quiet = 20.0;
    EXPECT_LT(recording.Level(0.05, soundOn - margin), quiet) << "nothing plays before the sound";
    EXPECT_GT(recording.Level(soundOn + margin, soundOff - margin), loud) << "the tone";
    EXPECT_LT(recording.Level(soundOff + margin, musicOn - margin), quiet) << "silence after Stop";
    EXPECT_GT(recording.Level(musicOn + margin, musicOff - margin), loud) << "the music";
    EXPECT_LT(recording.Level(musicOff + margin, end - margin), quiet) << "silence after the music's Stop";
}

} // namespace

// The replacements hand out malloc blocks and take them back with free, which g++ -O2 reads as
// a new released by free once it sees both.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void *operator new(size_t size) {
    // Every thread's allocations come through here, but the counter is thread-local, so each
    // thread adds only to its own.
    newCalls++;
    // malloc(0) may return null, which would look like a failure; new must give a real block even
    // for no bytes.
    void *block = malloc(size > 0 ? size : 1);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}
void *operator new[](size_t size) {
    // Passed on and not counted here, or an array would count twice.
    return operator new(size);
}
void *operator new(size_t size, const std::nothrow_t &) noexcept {
    // Returns null on failure where the plain form throws.
    newCalls++;
    return malloc(size > 0 ? size : 1);
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept {
    return operator new(size, std::nothrow);
}
void operator delete(void *block) noexcept {
    // Takes back what the replaced new got from malloc, so the two must be replaced together; free
    // accepts null, as delete has to.
    free(block);
}
void operator delete[](void *block) noexcept {
    free(block);
}
void operator delete(void *block, size_t) noexcept {
    // The size is not needed: malloc's blocks know their own.
    free(block);
}
void operator delete[](void *block, size_t) noexcept {
    free(block);
}
void operator delete(void *block, const std::nothrow_t &) noexcept {
    // Called when a constructor throws after a nothrow new.
    free(block);
}
void operator delete[](void *block, const std::nothrow_t &) noexcept {
    free(block);
}
#pragma GCC diagnostic pop
