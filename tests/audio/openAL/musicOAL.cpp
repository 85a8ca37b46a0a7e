// The music player on the real openal-soft (null device) with a one-second mono piece the build
// encodes: the console command, the path it opens, the streaming thread, the ten buffers, the
// volume on the next frame, stopping, looping, the end of a piece that does not loop, and who
// owns a piece held in memory.
#include "audio/openAL/musicOAL.h"

#include "audio/audio.h"
#include "core/cmd.h"
#include "core/cvar.h"
#include "math/color.h"
#include "support/audioStart.h"
#include "support/printCapture.h"
#include "support/serviceSwap.h"
#include "support/testFolder.h"
#include "support/text.h"
#include "support/threadNames.h"
#include "support/waitFor.h"
#include "system/sdl/threadSDL.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// The base folder for most tests; the names given to Play are relative to it.
const char *const FIXTURES = ZAN_BUILD_DIR "/fixtures";
const char *const PIECE = "music/tone_1s_mono.ogg";

// The cast is unchecked, so zan::cMusic has to be the OpenAL player whenever a test calls this.
zanMusicOAL &Music() {
    return *static_cast<zanMusicOAL *>(zan::cMusic);
}

// A rejected query gives -1, which matches none of the buffer counts the tests expect.
ALint SourceInt(ALenum what) {
    ALint value = -1;
    alGetSourcei(Music().GetSourceName(), what, &value);
    return value;
}

using zanTest::ReadFile;

// The console variables outlive a test, so SetUp sets the base path that some tests redirect, and
// the volume is put back on both sides. The music player is shut down before the audio system,
// whose OpenAL source and buffers it uses.
class MusicOALTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zan::cvarBasePath.Set(FIXTURES);
        zanAudio::cvarMusicVolume.Set("1.0");
        zanTest::StartAudio();
        zan::cMusic->Init();
    }
    void TearDown() override {
        zan::cMusic->Shutdown();
        zan::cAudio->Shutdown();
        zanAudio::cvarMusicVolume.Set("1.0");
    }
};

TEST_F(MusicOALTest, TestmusicWantsOneFileAndNamesTheFullPathOfOneItCannotOpen) {
    PrintCapture printed;
    // No argument and one too many both print the usage line and start nothing.
    for (const char *line : {"testmusic", "testmusic a.ogg b.ogg"}) {
        printed.Clear();
        zan::cCommands->Execute(line);
        EXPECT_EQ("testmusic <file>\n", printed.Text()) << line;
    }
    EXPECT_FALSE(Music().IsActive());

    // A separator is added after a base folder without one, and not doubled after one with.
    for (const std::string &base : {std::string(FIXTURES), std::string(FIXTURES) + "/"}) {
        zan::cvarBasePath.Set(base.c_str());
        printed.Clear();
        // The backslash typed here comes out as a slash in the printed path, and the path is the
        // same for both spellings of the base folder.
        zan::cCommands->Execute("testmusic music\\none.ogg");
        EXPECT_TRUE(printed.Has(zanColor::yellow, std::string("File '") + FIXTURES +
                                                      "/music/none.ogg' isn't ogg vorbis or is corrupt\n"))
            << printed.Text();
        EXPECT_FALSE(Music().IsActive());
    }
}

TEST_F(MusicOALTest, NamesThatLeaveTheBaseFolderAreRefused) {
    // A real Ogg Vorbis file one level above the base folder.
    zanTestFolder folder;
    // The piece is playable, so a refusal can only come from where it lies, not from what it
    // holds.
    folder.Write("outside.ogg", ReadFile(std::string(FIXTURES) + "/" + PIECE));
    const std::string base = folder.MakeFolder("base");
    zan::cvarBasePath.Set(base.c_str());
    PrintCapture printed;
    // One name climbs with a relative path, one is absolute, and one climbs with backslashes: out
    // of music first, then out of the base folder.
    for (const std::string &name :
         {std::string("../outside.ogg"), folder / "outside.ogg", std::string("music/..\\..\\outside.ogg")}) {
        printed.Clear();
        EXPECT_FALSE(zan::cMusic->Play(name.c_str(), false)) << name;
        // The message repeats the name as the caller wrote it, backslashes included.
        EXPECT_EQ("zanMusicOAL::Play: '" + name + "' is outside the base folder\n", printed.Text());
    }
    EXPECT_TRUE(zanTest::ThreadGone("vorbis_thread"));
}

// The name check cannot see where a link leads: the real path decides.
TEST_F(MusicOALTest, ALinkLeadingOutOfTheBaseFolderIsRefusedNamingIt) {
    zanTestFolder folder;
    const std::string piece = ReadFile(std::string(FIXTURES) + "/" + PIECE);
    folder.Write("outside.ogg", piece);
    // The same playable bytes lie inside and outside the base folder, so the two links differ only
    // in where they lead.
    folder.Write("base/music/inside.ogg", piece);
    std::filesystem::create_symlink(folder / "outside.ogg", folder / "base/music/link.ogg");
    // A relative target is resolved from the link's own folder, so this one ends at
    // base/music/inside.ogg.
    std::filesystem::create_symlink("inside.ogg", folder / "base/music/alias.ogg");
    zan::cvarBasePath.Set((folder / "base").c_str());
    PrintCapture printed;
    zan::cCommands->Execute("testmusic music/link.ogg");
    EXPECT_EQ("zanMusicOAL::Play: 'music/link.ogg' is outside the base folder\n", printed.Text());
    EXPECT_FALSE(Music().IsActive());
    EXPECT_TRUE(zanTest::ThreadGone("vorbis_thread"));

    EXPECT_TRUE(zan::cMusic->Play("music/alias.ogg", false)) << "a link that stays inside plays";
    zan::cMusic->Stop();
}

// A FIFO would hold the open until a writer comes; the play runs in a child whose alarm ends
// it, so an open that waits fails the test instead of hanging it.
TEST_F(MusicOALTest, AFifoNamedLikeAPieceIsRefusedWithoutWaiting) {
    zanTestFolder folder;
    folder.MakeFolder("music");
    // Mode 0600 lets this user open the FIFO, so missing permission cannot be the cause of the
    // refusal.
    ASSERT_EQ(0, mkfifo((folder / "music/fifo.ogg").c_str(), 0600));
    zan::cvarBasePath.Set(folder.Path().c_str());
    // The fast style forks the running test, so the child already has the folder, the FIFO, the
    // base path and the initialized player.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The captured text is written to stderr because that is where EXPECT_EXIT looks for its
    // pattern. If the open blocks, SIGALRM kills the child after 5 seconds, which is not an exit
    // with code 0. _exit leaves the child without running the exit handlers it inherited.
    EXPECT_EXIT(
        {
            alarm(5);
            PrintCapture printed;
            const bool refused = !zan::cMusic->Play("music/fifo.ogg", false);
            fprintf(stderr, "%s", printed.Text().c_str());
            _exit(refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "File '.*/music/fifo.ogg' isn't ogg vorbis or is corrupt");
}

TEST_F(MusicOALTest, TestmusicStreamsOnItsThreadWithTenBuffersAndStopJoinsIt) {
    // No streaming thread may be left from an earlier test, or the counts below would be wrong.
    EXPECT_TRUE(zanTest::ThreadGone("vorbis_thread"));
    zan::cCommands->Execute((std::string("testmusic ") + PIECE).c_str());
    EXPECT_TRUE(Music().IsActive());
    // Polled, because the new thread may not be running under its name yet when the command
    // returns.
    EXPECT_TRUE(zanTest::WaitFor([] { return zanTest::ThreadsNamed("vorbis_thread") == 1; }, 2.0))
        << "the streaming thread";
    ASSERT_TRUE(zanTest::WaitFor([] { return SourceInt(AL_BUFFERS_QUEUED) == zanMusicOAL::NUM_BUFFERS; }))
        << "a looping piece fills all ten by wrapping around";
    ASSERT_TRUE(zanTest::WaitFor([] { return zan::cMusic->Playing(); }));

    // Past the piece's one second: a buffer holds more than the piece, so the offset into the
    // queue goes beyond it before the first buffer is recycled. Looping plays on meanwhile.
    EXPECT_TRUE(zanTest::WaitFor([] {
        ALfloat offset = 0.0f;
        alGetSourcef(Music().GetSourceName(), AL_SEC_OFFSET, &offset);
        return offset > 1.1f;
    }));
    EXPECT_TRUE(zan::cMusic->Playing());
    EXPECT_EQ(1, zanTest::ThreadsNamed("vorbis_thread"));

    // The piece loops for ever: Stop ends its stream rather than waiting for its end.
    zan::cMusic->Stop();
    EXPECT_TRUE(zanTest::ThreadGone("vorbis_thread"));
    EXPECT_FALSE(zan::cMusic->Playing());
    EXPECT_FALSE(Music().IsActive());
    // Stop also empties the queue, so nothing of this piece is left to be heard when the next one
    // starts.
    EXPECT_EQ(0, SourceInt(AL_BUFFERS_QUEUED));
}

// Three ends come one after another: the thread leaves once everything is queued, the source falls
// silent when the queue has played out, and the player stays active until Stop.
TEST_F(MusicOALTest, APieceWithoutLoopPlaysOnceAndItsThreadEndsByItself) {
    ASSERT_TRUE(zan::cMusic->Play(PIECE, false));
    ASSERT_TRUE(zanTest::WaitFor([] { return zan::cMusic->Playing(); })) << "started after priming";
    // The thread is not needed for playback once the whole piece is queued.
    EXPECT_TRUE(zanTest::WaitFor([] { return zanTest::ThreadsNamed("vorbis_thread") == 0; }, 5.0))
        << "and ended by itself";
    EXPECT_EQ(1, SourceInt(AL_BUFFERS_QUEUED)) << "a second of mono fits one buffer";
    EXPECT_TRUE(Music().IsActive()) << "until the next Stop or Play";
    EXPECT_TRUE(zanTest::WaitFor([] { return !zan::cMusic->Playing(); })) << "the queue plays out";
    zan::cMusic->Stop();
    EXPECT_FALSE(Music().IsActive());
}

TEST_F(MusicOALTest, MusicVolumeIsAppliedOnTheNextFrame) {
    ASSERT_TRUE(zan::cMusic->Play(PIECE, true));
    EXPECT_FLOAT_EQ(1.0f, zan::cMusic->GetCurrentVolume());
    zan::cCommands->Execute("snd_musicvolume 0.25");
    // Starts at 0, which neither check expects, so a failed query cannot pass for the old gain.
    ALfloat gain = 0.0f;
    alGetSourcef(Music().GetSourceName(), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(1.0f, gain) << "not before the frame ends";
    // The new volume reaches the source here, not in the console command; GetCurrentVolume follows
    // at the same time.
    zanAudio::UpdateFrame();
    alGetSourcef(Music().GetSourceName(), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(0.25f, gain);
    EXPECT_FLOAT_EQ(0.25f, zan::cMusic->GetCurrentVolume());
}

// Pausing leaves the stream and its thread in place, so Resume continues the same piece without
// opening it again.
TEST_F(MusicOALTest, PauseAndResumeActOnTheSourceOnly) {
    ASSERT_TRUE(zan::cMusic->Play(PIECE, true));
    ASSERT_TRUE(zanTest::WaitFor([] { return zan::cMusic->Playing(); }));
    zan::cMusic->Resume();
    EXPECT_TRUE(zan::cMusic->Playing()) << "Resume on a playing source does nothing";
    zan::cMusic->Pause();
    EXPECT_TRUE(zan::cMusic->Paused());
    EXPECT_FALSE(zan::cMusic->Playing());
    EXPECT_EQ(1, zanTest::ThreadsNamed("vorbis_thread")) << "the thread idles meanwhile";
    zan::cMusic->Resume();
    EXPECT_TRUE(zan::cMusic->Playing());
    EXPECT_FALSE(zan::cMusic->FadingOut());
}

TEST_F(MusicOALTest, PlayWhilePlayingStopsTheOldStreamFirst) {
    ASSERT_TRUE(zan::cMusic->Play(PIECE, true));
    ASSERT_TRUE(zanTest::WaitFor([] { return zan::cMusic->Playing(); }));
    PrintCapture printed;
    // Play stops the running stream even though the new piece then cannot be opened, so a failed
    // call leaves silence and not the old music.
    EXPECT_FALSE(zan::cMusic->Play("music/none.ogg", true));
    EXPECT_TRUE(zanTest::ThreadGone("vorbis_thread")) << "the old stream's thread was joined";
    EXPECT_FALSE(zan::cMusic->Playing()) << "silence follows";
    // The failed call leaves the player usable: the next Play starts normally.
    ASSERT_TRUE(zan::cMusic->Play(PIECE, true));
    EXPECT_TRUE(zanTest::WaitFor([] { return zan::cMusic->Playing(); }));
}

// The result of Play decides who owns the block. After true it belongs to the stream, which frees
// it on Stop, so the caller must not delete it; after false it is still the caller's to free.
TEST_F(MusicOALTest, MusicHeldInMemoryStreamsAndIsOwnedByTheStream) {
    const std::string file = ReadFile(std::string(FIXTURES) + "/" + PIECE);
    ASSERT_FALSE(file.empty());
    unsigned char *block = new unsigned char[file.size()];
    std::copy(file.begin(), file.end(), block);
    ASSERT_TRUE(zan::cMusic->Play(block, file.size(), false));
    EXPECT_TRUE(zanTest::WaitFor([] { return zan::cMusic->Playing(); }));
    zan::cMusic->Stop(); // frees the block; the leak checker would see it otherwise

    PrintCapture printed;
    // The parentheses zero the 64 bytes, so the block has no Ogg page header and is refused every
    // time.
    unsigned char *junk = new unsigned char[64]();
    EXPECT_FALSE(zan::cMusic->Play(junk, 64, false));
    EXPECT_EQ("Data isn't ogg vorbis or is corrupt\n", printed.Text());
    delete[] junk; // still the caller's
    // No data at all is refused as well.
    EXPECT_FALSE(zan::cMusic->Play(nullptr, 0, false));
}

// The SDL thread service, except that no thread can be made.
class NoThreadService : public zanThreadSDL {
  public:
    // The entry function is not run; null tells the caller that there is no thread. The rest of
    // the service stays the real one.
    void *CreateThread(const char *name, void *data, threadEntry_t entry) override {
        (void)name;
        (void)data;
        (void)entry;
        return nullptr;
    }
};

TEST_F(MusicOALTest, AStreamThatCannotStartLeavesTheBlockToTheCaller) {
    const std::string file = ReadFile(std::string(FIXTURES) + "/" + PIECE);
    ASSERT_FALSE(file.empty());
    unsigned char *block = new unsigned char[file.size()];
    std::copy(file.begin(), file.end(), block);
    {
        NoThreadService noThreads;
        // In force only inside this block, so the second Play below gets real threads again. It is
        // declared after noThreads and therefore destroyed before it.
        zanTest::ServiceSwap<zanThread> swap(zan::cThread, &noThreads);
        PrintCapture printed;
        EXPECT_FALSE(zan::cMusic->Play(block, file.size(), false));
        EXPECT_TRUE(printed.Has(zanColor::yellow, "zanMusicOAL::Play - Unable to create thread\n"))
            << printed.Text();
        EXPECT_FALSE(Music().IsActive());
    }
    // Still whole and still the caller's: it plays, and then the stream owns it.
    EXPECT_EQ(file, std::string(block, block + file.size()));
    ASSERT_TRUE(zan::cMusic->Play(block, file.size(), false));
    EXPECT_TRUE(zanTest::WaitFor([] { return zan::cMusic->Playing(); }));
    zan::cMusic->Stop();
}

// The callbacks need neither a device nor a running player, only the stream structure, so no
// fixture is used.
TEST(MusicOAL, MemoryStreamSeeksInsideTheBlockOnly) {
    unsigned char bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    zanMusicOAL::memoryStream_s stream{bytes, sizeof(bytes), 0};
    struct Case {
        ogg_int64_t offset;
        int whence;
        int answer;
        long position;
    };
    // The cases share one stream, so their order matters. The position goes to 4, then 4 + 2 = 6,
    // then the end at 10, then 10 - 3 = 7. The last three ask for 11, for -1 and for an unknown
    // whence; each returns -1 and leaves the position at 7. The end itself, 10, is a valid
    // position.
    const Case cases[] = {
        {4, SEEK_SET, 4, 4},  {2, SEEK_CUR, 6, 6},   {0, SEEK_END, 10, 10}, {-3, SEEK_END, 7, 7},
        {1, SEEK_END, -1, 7}, {-8, SEEK_CUR, -1, 7}, {0, 42, -1, 7},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.answer, zanMusicOAL::MemoryVorbisSeek(&stream, c.offset, c.whence)) << c.offset;
        EXPECT_EQ(c.position, zanMusicOAL::MemoryVorbisTell(&stream)) << c.offset;
    }
    unsigned char out[8] = {};
    // From position 7 only bytes 7, 8 and 9 are left, so a request for 8 gives 3 and the last one
    // read is 9. The next read finds nothing and returns 0.
    EXPECT_EQ(3u, zanMusicOAL::MemoryVorbisRead(out, 1, 8, &stream)) << "what is left";
    EXPECT_EQ(9, out[2]);
    EXPECT_EQ(0u, zanMusicOAL::MemoryVorbisRead(out, 1, 8, &stream));
}

// A player of its own that never gets Init: Play refuses, and Stop and Shutdown have to cope with
// having nothing to release.
TEST(MusicOAL, NothingPlaysBeforeInit) {
    zanMusicOAL music;
    EXPECT_FALSE(music.Play(PIECE, false));
    EXPECT_FALSE(music.Playing());
    music.Stop();
    music.Shutdown();
}

} // namespace
