// Movie sound on openal-soft's null device: the hook takes source 0 and starts
// "zthread_movie_audio", which pulls blocks from the stream as the device plays them; the
// unhook (also from Shutdown) stops it and gives the source back. A source that runs dry plays
// on, as the wave-file device's recording shows. Runs under ThreadSanitizer too.
#include "audio/openAL/audioDeviceOAL.h"

#include "core/cvar.h"
#include "support/audioStart.h"
#include "support/serviceSwap.h"
#include "support/testFolder.h"
#include "support/threadNames.h"
#include "support/waitFor.h"
#include "support/waveRecording.h"
#include "system/sdl/threadSDL.h"
#include "system/thread.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

namespace {

zanAudioOAL &Audio() {
    return *static_cast<zanAudioOAL *>(zan::cAudio);
}

// A stream as the movie player is one: a tone, block by block, for the given number of blocks;
// then it waits (as the player does while no sound is decoded) until finish is set. With a
// stall it holds back one block for that long first, as a decoder that falls behind does.
class ToneStream : public zanMovieAudioStream {
  public:
    explicit ToneStream(int blocksWithSound, int stallAtBlock = -1, int stallMs = 0)
        : soundBlocks(blocksWithSound), stallAt(stallAtBlock), stallFor(stallMs) {}

    const int16_t *GetAudioBufferInQueue(bool &finished) override {
        const int index = blocks.fetch_add(1);
        if (index == stallAt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(stallFor));
        }
        while (index >= soundBlocks && !finish.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        finished = finish.load();
        for (int i = 0; i < BLOCK_BYTES / 2; i++) {
            block[i] = static_cast<int16_t>(8000.0 * sin(0.06 * (index * BLOCK_BYTES / 2 + i)));
        }
        return block;
    }

    std::atomic<int> blocks{0};
    std::atomic<bool> finish{false};

  private:
    const int soundBlocks;
    const int stallAt;
    const int stallFor;
    int16_t block[BLOCK_BYTES / 2] = {};
};

// Source 0's state as the movie thread leaves it: read under the movie mutex it shares.
bool MovieSourceInUse() {
    zanAudioSourceOAL &source = Audio().GetSource(0);
    void *mutex = source.mutex;
    if (mutex != nullptr) {
        zan::cThread->LockMutex(mutex, false);
    }
    const bool inUse = source.InUse();
    if (mutex != nullptr) {
        zan::cThread->UnlockMutex(mutex);
    }
    return inUse;
}

// The SDL thread service, counting the mutex locks asked for on the thread that made it and on
// the others: the movie thread takes the movie mutex once a pass, and the unhook takes it before
// it stops the thread. In place before the hook and until the unhook, so the thread only ever
// sees this one.
class LockCountingThread : public zanThreadSDL {
  public:
    int LockMutex(void *mutex, bool tryOnly) override {
        (std::this_thread::get_id() == maker ? makerLocks : otherLocks).fetch_add(1);
        return zanThreadSDL::LockMutex(mutex, tryOnly);
    }
    const std::thread::id maker = std::this_thread::get_id();
    std::atomic<int> makerLocks{0};
    std::atomic<int> otherLocks{0};
};

class AudioMovieOALTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zanTest::StartAudio();
        ASSERT_TRUE(zan::cAudio->IsInitialized());
    }
    void TearDown() override {
        zan::cAudio->UnHookMovieAudioStream();
        zan::cAudio->Shutdown();
    }
};

TEST_F(AudioMovieOALTest, HookPlaysTheStreamOnSourceZeroUntilUnhooked) {
    zanAudio::cvarMusicVolume.Set("0.5");
    // A sound on source 0 is cut off by the hook.
    const std::string samples(4410 * 2, '\0');
    zanAudioWaveOAL wave;
    wave.AllocateRaw(samples.data(), 22050, 1, 16, samples.size());
    ASSERT_EQ(0, zan::cAudio->Play(&wave, zanVec3(), 1.0f, 2.0f, 4000.0f, 400.0f, SNDF_LOOP));

    ToneStream stream(1000);
    ASSERT_TRUE(zan::cAudio->HookToMovieAudioStream(&stream, 22050, 2));
    // The new thread names itself as it starts.
    EXPECT_TRUE(zanTest::WaitFor([] { return zanTest::ThreadNamed("zthread_movie_audio"); }));
    // The device plays the blocks, and the thread refills the buffers it has finished with.
    EXPECT_TRUE(zanTest::WaitFor([&] { return stream.blocks.load() >= 12; })) << stream.blocks.load();
    zanAudioSourceOAL &source = Audio().GetSource(0);
    EXPECT_TRUE(MovieSourceInUse());
    ALfloat gain = 0.0f;
    alGetSourcef(source.GetSourceName(), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(0.5f, gain);
    ALint relative = AL_FALSE;
    alGetSourcei(source.GetSourceName(), AL_SOURCE_RELATIVE, &relative);
    EXPECT_EQ(AL_TRUE, relative);
    // Sounds go to the other sources meanwhile, and Update leaves the movie source alone.
    EXPECT_EQ(1, zan::cAudio->Play(&wave, zanVec3(), 1.0f, 2.0f, 4000.0f, 400.0f, 0));
    zan::cAudio->Update();
    EXPECT_TRUE(MovieSourceInUse());

    stream.finish = true;
    zan::cAudio->UnHookMovieAudioStream();
    EXPECT_TRUE(zanTest::ThreadGone("zthread_movie_audio"));
    EXPECT_FALSE(Audio().IsMovieAudioHooked());
    EXPECT_FALSE(source.InUse());
    EXPECT_EQ(nullptr, source.mutex);
    EXPECT_EQ(0, zan::cAudio->Play(&wave, zanVec3(), 1.0f, 2.0f, 4000.0f, 400.0f, 0));
    zan::cAudio->Stop(0);
    zan::cAudio->Stop(1);
    wave.Delete();
    zanAudio::cvarMusicVolume.Set("1.0");
}

TEST_F(AudioMovieOALTest, AFinishedStreamStopsAndFreesTheSource) {
    LockCountingThread counting;
    zanTest::ServiceSwap<zanThread> swap(zan::cThread, &counting);
    ToneStream stream(6);
    ASSERT_TRUE(zan::cAudio->HookToMovieAudioStream(&stream, 44100, 1));
    // The thread waits inside the stream for sound that does not come, as with a slow decoder.
    ASSERT_TRUE(zanTest::WaitFor([&] { return stream.blocks.load() >= 7; }));
    // (It holds the movie mutex meanwhile, so the source can be looked at only afterwards.)
    stream.finish = true;
    EXPECT_TRUE(zanTest::WaitFor([&] { return !MovieSourceInUse(); }));
    // Still hooked: the thread runs until the unhook, and primes nothing more in pass after pass.
    EXPECT_TRUE(Audio().IsMovieAudioHooked());
    const int asked = stream.blocks.load();
    const int passes = counting.otherLocks.load();
    EXPECT_TRUE(zanTest::WaitFor([&] { return counting.otherLocks.load() >= passes + 20; }));
    EXPECT_EQ(asked, stream.blocks.load());
    zan::cAudio->UnHookMovieAudioStream();
    EXPECT_TRUE(zanTest::ThreadGone("zthread_movie_audio"));
}

TEST_F(AudioMovieOALTest, UnhookWhileTheThreadWaitsForSoundReturnsOnceTheStreamFinishes) {
    LockCountingThread counting;
    zanTest::ServiceSwap<zanThread> swap(zan::cThread, &counting);
    ToneStream stream(0);
    ASSERT_TRUE(zan::cAudio->HookToMovieAudioStream(&stream, 22050, 2));
    ASSERT_TRUE(zanTest::WaitFor([&] { return stream.blocks.load() >= 1; }));
    // The player sets its finished flag before it unhooks; here it comes only once the unhook
    // waits for the lock the thread holds while it waits inside the stream.
    const int locksBefore = counting.makerLocks.load();
    std::thread finisher([&] {
        zanTest::WaitFor([&] { return counting.makerLocks.load() > locksBefore; });
        stream.finish = true;
    });
    zan::cAudio->UnHookMovieAudioStream();
    finisher.join();
    EXPECT_FALSE(Audio().IsMovieAudioHooked());
}

TEST_F(AudioMovieOALTest, ShutdownUnhooksARunningMovieFirst) {
    ToneStream stream(1000);
    ASSERT_TRUE(zan::cAudio->HookToMovieAudioStream(&stream, 22050, 2));
    ASSERT_TRUE(zanTest::WaitFor([&] { return stream.blocks.load() >= 4; }));
    stream.finish = true;
    zan::cAudio->Shutdown();
    EXPECT_TRUE(zanTest::ThreadGone("zthread_movie_audio"));
    EXPECT_FALSE(Audio().IsMovieAudioHooked());
}

TEST_F(AudioMovieOALTest, NothingIsHookedBeforeInitOrWithoutAStream) {
    ToneStream stream(1000);
    EXPECT_FALSE(zan::cAudio->HookToMovieAudioStream(nullptr, 22050, 2));
    zan::cAudio->Shutdown();
    EXPECT_FALSE(zan::cAudio->HookToMovieAudioStream(&stream, 22050, 2));
    EXPECT_TRUE(zanTest::ThreadGone("zthread_movie_audio"));
    EXPECT_EQ(0, stream.blocks.load());
    zan::cAudio->UnHookMovieAudioStream(); // nothing to undo
}

// The source runs dry while the stream holds a block back far longer than the four queued
// buffers last; once the block comes, the rest of the sound is heard, nothing is dropped and
// nothing is played twice. Measured in the samples openal-soft's wave-file device wrote, so a
// slow machine only adds silence between the two stretches.
TEST(AudioMovieOAL, TheSoundGoesOnAfterTheSourceRanDry) {
    constexpr int RATE = 44100;
    constexpr int BLOCKS = 60;
    zanTestFolder folder;
    const zanTest::WaveDevice device(folder, RATE);
    zanAudio::cvarMusicVolume.Set("1");
    zanTest::StartAudio();
    ASSERT_TRUE(zan::cAudio->IsInitialized());

    ToneStream stream(BLOCKS, 20, 400);
    ASSERT_TRUE(zan::cAudio->HookToMovieAudioStream(&stream, RATE, 2));
    const ALuint name = Audio().GetSource(0).GetSourceName();
    // Every block with sound handed over, the thread waiting for more, and the queue played out.
    EXPECT_TRUE(zanTest::WaitFor([&] {
        ALint state = AL_PLAYING;
        alGetSourcei(name, AL_SOURCE_STATE, &state);
        return stream.blocks.load() > BLOCKS && state == AL_STOPPED;
    })) << stream.blocks.load();
    stream.finish = true;
    zan::cAudio->UnHookMovieAudioStream();
    zan::cAudio->Shutdown();

    const zanTest::recording_s recording = zanTest::ReadRecording(device.Output());
    ASSERT_EQ(RATE, recording.rate);
    const double soundSeconds = static_cast<double>(BLOCKS) * zanMovieAudioStream::BLOCK_BYTES / 4 / RATE;
    // A 10 ms window at each end of the two stretches may be partly silent.
    EXPECT_NEAR(soundSeconds, recording.SoundingSeconds(1000.0), 0.05);
}

} // namespace
