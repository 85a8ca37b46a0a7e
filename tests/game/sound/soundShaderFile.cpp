// Sound shader files: what the parser reads into a cached block, the cache's keys, and the
// broken files that end the program naming the file and the line.
#include "framework/log.h"
#include "soundFixture.h"
#include "support/printCapture.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zanSoundTest::SoundShaderTest;

// EXPECT_EXIT hands this the child's exit status. ExitedWithCode accepts only a normal exit with
// exactly this code, so a child that crashes on a signal or exits with another code fails the
// test.
bool Exited(int status) {
    return testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR)(status);
}

class SoundShaderFile : public SoundShaderTest {};

// One entry sets keys and the other sets none, so the first shows what is read and the second what
// is filled in. The first entry also holds an unknown key with two loose values ahead of
// pitch_envelope; the envelope checks below prove that reading picks up again after them.
TEST_F(SoundShaderFile, KeysFillTheSoundAndDefaultsStandForTheRest) {
    Start({{"sounds/shaders/test/keys.zsnd", R"(
#define LOUD 2
sounds [2] =
{
    {
        wavefile = "sounds/click.wav"
        delay = 7 priority = 12 random = 0.25 radioVolume = LOUD
        bLoop = 1 bLoop = 0 bFullVolume = 1 bUpdateNoEnvelope = 0 bOneInstancePerSource = 3
        unknownKey 42 "stray"
        pitch_envelope = { start = 0.5 end = 2 duration = 9 envStartTime = 4 max = 1.5 other = 1 }
    }
    { /* no keys at all */ }
}
trailing words are never read {
)"}});
    // The text ends in an unmatched open brace after the list is closed. Getting a loaded block
    // back shows that parsing stops at the end of the list.
    soundShaderBlock_s *block = Manager().Load("sounds/shaders/test/keys.zsnd");
    ASSERT_NE(nullptr, block);
    EXPECT_TRUE(block->loaded);
    EXPECT_EQ(zanStr("sounds/shaders/test/keys.zsnd"), block->name);
    ASSERT_EQ(2u, block->sounds.Length());
    const soundShader_t &s = block->sounds[0];
    EXPECT_EQ(zanStr("sounds/click.wav"), s.wavefile);
    EXPECT_EQ(7, s.delay);
    EXPECT_EQ(12, s.priority);
    EXPECT_FLOAT_EQ(0.25f, s.random);
    // LOUD in the text is a macro, so the 2 here depends on the preprocessor running before the
    // key is read.
    EXPECT_EQ(2, s.radioVolume);
    // Comparing the whole mask also checks what is absent: bUpdateNoEnvelope = 0 adds no bit,
    // while bOneInstancePerSource = 3 shows that a nonzero value other than 1 sets its flag.
    EXPECT_EQ(SSF_LOOP | SSF_FULL_VOLUME | SSF_ONE_INSTANCE_PER_SOURCE, s.flags)
        << "a later 0 leaves a flag set";
    // In the text max comes after the other fields and before an unknown key, so envelope values
    // are matched by name and not by position.
    EXPECT_FLOAT_EQ(1.5f, s.pitchEnvelope.max);
    EXPECT_FLOAT_EQ(0.5f, s.pitchEnvelope.start);
    EXPECT_FLOAT_EQ(2.0f, s.pitchEnvelope.end);
    EXPECT_EQ(9, s.pitchEnvelope.duration);
    EXPECT_EQ(4, s.pitchEnvelope.envStartTime);
    // No volume_envelope: (max 1, start 0, end 0, duration 0, envStartTime 0).
    for (const soundShader_t *sound : {&block->sounds[0], &block->sounds[1]}) {
        EXPECT_FLOAT_EQ(1.0f, sound->volumeEnvelope.max);
        EXPECT_FLOAT_EQ(0.0f, sound->volumeEnvelope.start);
        EXPECT_FLOAT_EQ(0.0f, sound->volumeEnvelope.end);
        EXPECT_EQ(0, sound->volumeEnvelope.duration);
        EXPECT_EQ(0, sound->volumeEnvelope.envStartTime);
    }
    // Braces with only a comment between them still count as one of the two declared sounds, and
    // each field checked here has its default.
    const soundShader_t &plain = block->sounds[1];
    EXPECT_EQ(zanStr(""), plain.wavefile);
    EXPECT_EQ(0, plain.delay);
    EXPECT_EQ(50, plain.priority);
    EXPECT_FLOAT_EQ(1.0f, plain.random);
    EXPECT_EQ(1, plain.radioVolume);
    EXPECT_EQ(0, plain.flags);
    EXPECT_FLOAT_EQ(1.0f, plain.pitchEnvelope.max);
}

TEST_F(SoundShaderFile, EachPathIsOneBlockReadOnceAndEveryDemoShaderLoadsAtStart) {
    Start({{"sounds/shaders/test/Case.zsnd", "sounds [0] = {}"},
           {"sounds/shaders/test/case.zsnd", "sounds [0] = {}"}});
    // Init read the demo package's shaders and these.
    for (const char *name :
         {"tone", "delay", "loop", "priority100", "random", "envelopes", "fullVolume", "empty"}) {
        const std::string path = std::string("sounds/shaders/") + name + ".zsnd";
        soundShaderBlock_s *block = Manager().Load(path.c_str());
        ASSERT_NE(nullptr, block) << path;
        EXPECT_TRUE(block->loaded) << path;
        // The shader named empty is loaded and yet has no sounds, so a length of zero alone does
        // not mean that a file was missing; the loaded flag tells the two apart.
        EXPECT_EQ(std::string(name) == "empty" ? 0u : 1u, block->sounds.Length()) << path;
    }
    soundShaderBlock_s *upper = Manager().Load("sounds/shaders/test/Case.zsnd");
    soundShaderBlock_s *lower = Manager().Load("sounds/shaders/test/case.zsnd");
    EXPECT_NE(upper, lower) << "two letter cases are two keys";
    EXPECT_NE(upper->shaderID, lower->shaderID);
    EXPECT_EQ(upper, Manager().Load("sounds/shaders/test/Case.zsnd"));

    // A missing file is cached empty: the second request finds it without looking again.
    soundShaderBlock_s *missing = Manager().Load("sounds/shaders/test/missing.zsnd");
    ASSERT_NE(nullptr, missing);
    EXPECT_FALSE(missing->loaded);
    EXPECT_EQ(0u, missing->sounds.Length());
    // Capturing starts after the first request, so whatever that one printed is not counted and
    // the empty text speaks for the second request alone.
    PrintCapture printed;
    EXPECT_EQ(missing, Manager().Load("sounds/shaders/test/missing.zsnd"));
    EXPECT_EQ("", printed.Text());
}

// Names a script makes up by the million are not all remembered: past the cached missing ones a
// missing name is looked for again and plays nothing, and the real shaders still load.
TEST_F(SoundShaderFile, MissingNamesAreCachedOnlyUpToTheirBound) {
    Start();
    PrintCapture printed;
    soundShaderBlock_s *first = Manager().Load("sounds/shaders/test/missing_0.zsnd");
    ASSERT_NE(nullptr, first);
    // Counting starts at 1 because missing_0 already took the first place. With a bound of 4,
    // missing_0 to missing_3 would fill it and the next new name would get null.
    for (unsigned i = 1; i < zanSoundShaderManagerLocal::MAX_MISSING_CACHED; i++) {
        const std::string name = "sounds/shaders/test/missing_" + std::to_string(i) + ".zsnd";
        ASSERT_NE(nullptr, Manager().Load(name.c_str())) << i;
    }
    EXPECT_EQ(nullptr, Manager().Load("sounds/shaders/test/one_too_many.zsnd"));
    Play("sounds/shaders/test/one_too_many.zsnd");
    EXPECT_EQ(0, Manager().NumVoicesInUse());
    // Reaching the bound evicts nothing: the oldest missing name still gives the same block.
    EXPECT_EQ(first, Manager().Load("sounds/shaders/test/missing_0.zsnd"));
    soundShaderBlock_s *tone = Manager().Load("sounds/shaders/tone.zsnd");
    ASSERT_NE(nullptr, tone);
    EXPECT_TRUE(tone->loaded);
}

TEST_F(SoundShaderFile, NamesTooLongForTheCacheAreRefusedWithAWarning) {
    Start();
    // The prefix is 15 characters, so 496 letters bring the name to 511, and one more makes the
    // 512 that the warning reports.
    const std::string longest = "sounds/shaders/" + std::string(511 - 15, 'a');
    const std::string tooLong = longest + "a";
    PrintCapture printed;
    soundShaderBlock_s *kept = Manager().Load(longest.c_str());
    ASSERT_NE(nullptr, kept) << "511 characters fit";
    EXPECT_EQ(kept, Manager().Load(longest.c_str()));
    // Drops anything the accepted name printed, so the warning looked for below can only come from
    // the refused one.
    printed.Clear();
    EXPECT_EQ(nullptr, Manager().Load(tooLong.c_str()));
    EXPECT_NE(std::string::npos,
              printed.Text().find("zanSoundShaderManager::Load: a name of 512 characters is too long"))
        << printed.Text();
    // Playing it starts nothing and reads nothing.
    Play(tooLong.c_str());
    EXPECT_EQ(0, Manager().NumVoicesInUse());
}

TEST_F(SoundShaderFile, BrokenFilesEndTheProgramNamingTheFileAndLine) {
    struct broken_s {
        const char *file;
        const char *message;
    };
    // The two counts lie on either side of the accepted range of 0 to 256. Where a message stops
    // before the line number or leaves it out, the number is not checked.
    const broken_s cases[] = {
        {"notSounds.zsnd", "ParseShader: Expected 'sound', found sound\n(line = 1"},
        {"negativeCount.zsnd", "ParseShader: -1 sounds, expected 0 to 256\n(line = 1"},
        {"hugeCount.zsnd", "ParseShader: 1000000000 sounds, expected 0 to 256\n(line = 1"},
        {"openEntry.zsnd", "ParseShader: unexpected end of file inside a sound\n(line = "},
        {"openEnvelope.zsnd", "ParseShader: unexpected end of file inside an envelope\n(line = "},
        {"fewerEntries.zsnd", "Expected {, but found: }"},
        {"notNumber.zsnd", "soon is not a number\n(line = 3"},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const broken_s &c : cases) {
        // The files go under broken/ and not sounds/shaders/, because Init loads the shaders there
        // and a broken one would end the test program itself inside Start.
        files.push_back({std::string("broken/") + c.file, zanSoundTest::FixtureText(c.file)});
        // Stops on a fixture that came back empty, which would otherwise show up later as a
        // puzzling parser mismatch.
        ASSERT_FALSE(files.back().second.empty()) << c.file;
    }
    Start(files);
    for (const broken_s &c : cases) {
        const std::string path = std::string("broken/") + c.file;
        // Each Load runs in a child process, so the fatal exit leaves this one alive for the next
        // case. The expected output is a pattern, and the messages contain unclosed parentheses,
        // hence Literal.
        EXPECT_EXIT(Manager().Load(path.c_str()), Exited, zanTest::Literal(path + " : " + c.message))
            << c.file;
    }
}

} // namespace
