// Loading WAVE files into OpenAL buffers on the real openal-soft (null device): the fields and
// the buffer a good file gives, and the fatal error, naming the file, of every file the engine
// cannot play, damaged and hostile ones included (each from a block of exactly its size, so
// AddressSanitizer would catch any read outside it).
#include "audio/openAL/audioWaveOAL.h"

#include "audio/audio.h"
#include "audio/waveBytes.h"
#include "support/audioStart.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace WaveBytes;

// Starts and shuts down audio around each test. A threadsafe death test runs its test again from
// the start in the child process, SetUp included, so Load finds audio already running there.
class AudioWaveOALTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each death test runs in a fresh process with its own device.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        zanTest::StartAudio();
    }
    void TearDown() override { zan::cAudio->Shutdown(); }
};

// Asks OpenAL itself, so the tests compare the wave's fields with what the buffer really holds. A
// rejected query leaves -1, which no test expects.
ALint BufferInt(ALuint buffer, ALenum what) {
    ALint value = -1;
    alGetBufferi(buffer, what, &value);
    return value;
}

// Each layout gets 100 frames, so the sizes follow from the layout alone.
TEST_F(AudioWaveOALTest, GoodFilesFillTheBufferInEveryLayout) {
    struct Case {
        int channels;
        int bits;
        uint32_t rate;
    };
    const Case cases[] = {{1, 8, 11025}, {1, 16, 22050}, {2, 8, 32000}, {2, 16, 44100}};
    for (const Case &c : cases) {
        const std::string file = Pcm(c.channels, c.bits, c.rate, 100);
        const auto data = HeapCopy(file);
        zanAudioWaveOAL wave;
        wave.Allocate("sounds/test.wav", data.get(), file.size());
        const std::string shown = std::to_string(c.channels) + "x" + std::to_string(c.bits);
        EXPECT_STREQ("sounds/test.wav", wave.name.c_str());
        EXPECT_EQ(1, wave.formatCode) << shown;
        EXPECT_EQ(c.channels, wave.channels) << shown;
        EXPECT_EQ(c.bits, wave.bitsPerSample) << shown;
        EXPECT_EQ(c.rate, wave.sampleRate) << shown;
        // For stereo 16-bit at 44100 Hz this is 44100 * 2 * 16 / 8 = 176400 bytes a second, with 4
        // bytes a frame and 400 bytes of samples.
        EXPECT_EQ(c.rate * c.channels * c.bits / 8, wave.byteRate) << shown;
        EXPECT_EQ(c.channels * c.bits / 8, wave.blockAlign) << shown;
        EXPECT_EQ(100u * c.channels * c.bits / 8, wave.dataSize) << shown;
        // The samples start after 12 bytes of RIFF header, 24 of fmt chunk and 8 of data header.
        // Both pointers lead into the caller's block, not a copy, so the block must outlive their
        // use; here it stays owned by data.
        EXPECT_EQ(data.get() + 44, wave.samples);
        EXPECT_EQ(data.get(), wave.fileData);
        ASSERT_NE(0u, wave.GetBufferName());
        EXPECT_EQ(static_cast<ALint>(c.rate), BufferInt(wave.GetBufferName(), AL_FREQUENCY)) << shown;
        EXPECT_EQ(c.channels, BufferInt(wave.GetBufferName(), AL_CHANNELS)) << shown;
        EXPECT_EQ(c.bits, BufferInt(wave.GetBufferName(), AL_BITS)) << shown;
        EXPECT_EQ(static_cast<ALint>(wave.dataSize), BufferInt(wave.GetBufferName(), AL_SIZE)) << shown;
        wave.Delete();
        EXPECT_EQ(0u, wave.GetBufferName());
    }
}

// The fmt payload is 20 bytes instead of 16, and a LIST chunk stands between fmt and data, so the
// loader has to step by the chunk sizes rather than expect fixed offsets.
TEST_F(AudioWaveOALTest, PartialFramesAreCutAndExtraFmtBytesAndCompressionIgnored) {
    // A compressed format tag, an extended fmt chunk and a data chunk ending in half a frame.
    const std::string file = Riff(Chunk("fmt ", Format(2, 2, 22050, 16) + Le(2, 2) + "ex") +
                                  Chunk("LIST", "info") + Chunk("data", Samples(4 * 10 + 3)));
    const auto data = HeapCopy(file);
    zanAudioWaveOAL wave;
    wave.Allocate("sounds/odd.wav", data.get(), file.size());
    EXPECT_EQ(2, wave.formatCode) << "recorded, read as PCM all the same";
    // 43 bytes at 4 bytes a frame make 10 whole frames; the last 3 bytes are dropped.
    EXPECT_EQ(40u, wave.dataSize) << "whole stereo 16-bit frames only";
    EXPECT_EQ(40, BufferInt(wave.GetBufferName(), AL_SIZE));
    wave.Delete();
}

// With no file to parse, the fields come from the arguments: 8000 frames of 2 bytes give 16000
// bytes a second. The samples pointer stays null because there is no file block to point into.
TEST_F(AudioWaveOALTest, RawSamplesMakeABufferWithoutAFile) {
    const std::string pcm = Samples(200);
    zanAudioWaveOAL wave;
    wave.AllocateRaw(pcm.data(), 8000, 1, 16, pcm.size());
    EXPECT_EQ(1, wave.formatCode);
    EXPECT_EQ(16000u, wave.byteRate);
    EXPECT_EQ(2, wave.blockAlign);
    EXPECT_EQ(nullptr, wave.samples);
    EXPECT_EQ(200, BufferInt(wave.GetBufferName(), AL_SIZE));
    wave.Delete();
}

// Allocates the bytes as the file "sounds/bad.wav"; ends the process on a fatal error.
void Load(const std::string &file) {
    const auto data = HeapCopy(file);
    zanAudioWaveOAL wave;
    wave.Allocate("sounds/bad.wav", data.get(), file.size());
    // Reached only if Allocate accepted the file; EXPECT_EXIT then fails because the statement
    // returned.
    wave.Delete();
}

TEST_F(AudioWaveOALTest, FilesTheEngineCannotPlayAreFatalAndNameTheFile) {
    const std::string fmt = Chunk("fmt ", Format(1, 1, 22050, 16));
    const std::string data = Chunk("data", Samples(16));
    // A sound file of 60 bytes: 12 of RIFF header, 24 of fmt chunk, 8 of data header and 16 of
    // samples. Several cases below are this file with one thing spoiled.
    const std::string good = Riff(fmt + data);
    struct Case {
        const char *what;
        std::string file;
        const char *message;
    };
    // Sizes are judged against the bytes really present. A data size of 17 is one more than the 16
    // that follow, and cutting 5 bytes off the good file leaves 11 of the 16 promised. 0x80000000
    // would be negative as a signed 32-bit number. The two stray bytes move fmt from offset 12 to
    // 14. The last three cases have findable chunks and fail on the format instead; a 4-byte fmt
    // payload has no bit depth, which is reported as 0.
    const Case cases[] = {
        {"no RIFF", "RIFX" + good.substr(4), "RIFF header not found in sounds/bad.wav"},
        {"empty", "", "RIFF header not found in sounds/bad.wav"},
        {"no WAVE", good.substr(0, 8) + "AVI " + good.substr(12), "WAVE header not found in sounds/bad.wav"},
        {"fmt off the word grid", Riff("ab" + fmt + "cd" + data), "fmt header not found in sounds/bad.wav"},
        {"fmt past the end", Riff(Chunk("fmt ", Format(1, 1, 22050, 16), 4000)),
         "fmt header not found in sounds/bad.wav"},
        {"no data", Riff(fmt), "data header not found in sounds/bad.wav"},
        {"negative data size", Riff(fmt + Chunk("data", Samples(16), 0x80000000u)),
         "data header not found in sounds/bad.wav"},
        {"data past the end", Riff(fmt + Chunk("data", Samples(16), 17)),
         "data header not found in sounds/bad.wav"},
        {"truncated in the samples", good.substr(0, good.size() - 5),
         "data header not found in sounds/bad.wav"},
        {"huge RIFF length, cut before data", Riff(fmt, 0x7FFFFFFF),
         "data header not found in sounds/bad.wav"},
        {"four channels", Pcm(4, 16, 22050, 4), "Snd_GetWaveFormat: Unsupported number of channels - 4"},
        {"24-bit", Pcm(1, 24, 22050, 4), "Snd_GetWaveFormat: Unknown bits format - 24"},
        {"fmt chunk too short", Riff(Chunk("fmt ", Le(1, 4)) + data),
         "Snd_GetWaveFormat: Unknown bits format - 0"},
    };
    for (const Case &c : cases) {
        // Exit code 2 sets the engine's fatal error apart from a crash by signal. The message is
        // matched as a regular expression against the child's stderr.
        EXPECT_EXIT(Load(c.file), testing::ExitedWithCode(2), std::string("Error - .*") + c.message)
            << c.what;
    }
}

} // namespace
