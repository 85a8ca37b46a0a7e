// Voices on openal-soft's null device: what a played shader's rules make of the OpenAL source,
// read back from OpenAL itself (gain, pitch, position, roll-off, relative or not), tic by tic.
#include "game/base/gameInterface.h"
#include "game/world/worldObject.h"
#include "soundFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using zanSoundTest::emitter_t;
using zanSoundTest::SoundShaderTest;

// An actor the tiny-enemies cheat may shift, as the sound room knows one: a body record.
class tinyActor_t : public zanWorldObject, public actorBody_t {
  public:
    // The world-object base is constructed before the body base, so the pointer passed here refers
    // to a body whose fields are not set up yet; it can be kept at this point but not read.
    tinyActor_t() : zanWorldObject(kind_t::plain, this) {}
};

// Tests look voices up by stack index, so the order of the Play calls decides which voice a check
// reads. Adding a Play in the middle of a test shifts the indexes after it.
class SoundShaderVoice : public SoundShaderTest {
  protected:
    void SetUp() override {
        SoundShaderTest::SetUp();
        // Each text isolates one rule. pitchJump has a zero duration, pitchFromZero leaves out the
        // start so that the pitch begins at 0, fadeOut begins just above the level that ends a
        // voice, and once allows one instance per emitter.
        Start({{"sounds/shaders/test/pitchJump.zsnd",
                "sounds [1] = { { wavefile = \"sounds/tone.wav\" bEnablePitchEnvelope = 1\n"
                "volume_envelope = { start = 1 } pitch_envelope = { start = 2 end = 0.5 duration = 0 } } }"},
               {"sounds/shaders/test/pitchFromZero.zsnd",
                "sounds [1] = { { wavefile = \"sounds/tone.wav\" bEnablePitchEnvelope = 1\n"
                "volume_envelope = { start = 1 } pitch_envelope = { end = 1 duration = 4 } } }"},
               {"sounds/shaders/test/fadeOut.zsnd",
                "sounds [1] = { { wavefile = \"sounds/tone.wav\" bEnableVolumeEnvelope = 1 radioVolume = 0\n"
                "volume_envelope = { start = 0.01 end = 0 duration = 0 envStartTime = 2 } } }"},
               {"sounds/shaders/test/once.zsnd",
                "sounds [1] = { { wavefile = \"sounds/tone.wav\" bOneInstancePerSource = 1\n"
                "volume_envelope = { start = 1 } } }"}});
    }

    // The reference names a pool slot, not a sound. After ClearSounds the next Play fills slot 0
    // again, so a test can keep using the same reference for a new sound.
    zanSoundShaderObject &First() { return Manager().Voice(0); }
};

TEST_F(SoundShaderVoice, APositionedVoiceFollowsItsEmitterAndAFullVolumeOneStaysAtTheListener) {
    emitter_t emitter;
    emitter.vOrigin = zanVec3(100.0f, 0.0f, 0.0f);
    // The request lies 10 units along x and 5 along z from the emitter. That difference is what
    // the voice must carry along when the emitter moves.
    Play("sounds/shaders/tone.zsnd", &emitter, zanVec3(110.0f, 0.0f, 5.0f));
    zanSoundShaderObject &voice = First();
    ASSERT_GE(voice.handle, 0);
    EXPECT_EQ(1, emitter.refCount) << "the voice holds its emitter";
    EXPECT_FALSE(Relative(voice.handle));
    EXPECT_EQ(At(zanVec3(110.0f, 0.0f, 5.0f)), At(Position(voice.handle)));
    ALfloat rollOff = 0, reference = 0, farthest = 0;
    alGetSourcef(SourceName(voice.handle), AL_ROLLOFF_FACTOR, &rollOff);
    alGetSourcef(SourceName(voice.handle), AL_REFERENCE_DISTANCE, &reference);
    alGetSourcef(SourceName(voice.handle), AL_MAX_DISTANCE, &farthest);
    EXPECT_FLOAT_EQ(0.75f, rollOff);
    EXPECT_FLOAT_EQ(256.0f, reference);
    EXPECT_FLOAT_EQ(2048.0f, farthest);
    EXPECT_FLOAT_EQ(1.0f, Gain(voice.handle));
    EXPECT_FLOAT_EQ(1.0f, Pitch(voice.handle));

    // With the offset (10, 0, 5) kept, an emitter at (300, 50, 0) puts the source at (310, 50, 5).
    emitter.vOrigin = zanVec3(300.0f, 50.0f, 0.0f);
    Tic();
    EXPECT_EQ(At(zanVec3(310.0f, 50.0f, 5.0f)), At(Position(voice.handle))) << "the offset is kept";

    // The first voice is still playing, so this one lands in slot 1. Being relative to the
    // listener at offset zero, with no roll-off, it is equally loud wherever the emitter goes.
    Play("sounds/shaders/fullVolume.zsnd", &emitter, emitter.vOrigin);
    zanSoundShaderObject &full = Manager().Voice(1);
    ASSERT_GE(full.handle, 0);
    EXPECT_TRUE(Relative(full.handle));
    EXPECT_EQ(At(zanVec3()), At(Position(full.handle)));
    alGetSourcef(SourceName(full.handle), AL_ROLLOFF_FACTOR, &rollOff);
    EXPECT_FLOAT_EQ(0.0f, rollOff);
    emitter.vOrigin = zanVec3(-500.0f, 0.0f, 0.0f);
    Tic();
    EXPECT_EQ(At(zanVec3()), At(Position(full.handle)));

    // One stop request ends both voices of the emitter, and the reference count shows that each
    // gave back its hold.
    Manager().StopSound(&emitter);
    EXPECT_EQ(0, emitter.refCount);
    EXPECT_FALSE(voice.active);
    EXPECT_FALSE(full.active);
}

TEST_F(SoundShaderVoice, EnvelopesRampGainAndPitchAndTheLoudnessClassScalesTheStart) {
    Play("sounds/shaders/envelopes.zsnd");
    zanSoundShaderObject &voice = First();
    ASSERT_GE(voice.handle, 0);
    // volume 1 x max 0.8 x level 0.1; the pitch starts at the envelope's start.
    EXPECT_NEAR(0.08f, Gain(voice.handle), 1e-6f);
    EXPECT_FLOAT_EQ(2.0f, Pitch(voice.handle));
    struct step_s {
        int tic;
        float gain;
        float pitch;
    };
    // The volume waits 10 tics, then climbs 0.045 a tic; the pitch falls 1/30 a tic.
    const step_s steps[] = {{10, 0.08f, 2.0f - 10.0f / 30.0f},
                            {20, 0.8f * (0.1f + 10 * 0.045f), 2.0f - 20.0f / 30.0f},
                            {30, 0.8f, 1.0f},
                            {40, 0.8f, 1.0f}};
    // The count runs on from row to row, so the rows must be in ascending order. At tic 20 the
    // level is 0.1 + 10 x 0.045 = 0.55 and the gain 0.8 x 0.55 = 0.44; at tic 30 the level reaches
    // 1, and the last row shows that both ramps stay at their ends.
    int tic = 0;
    for (const step_s &step : steps) {
        while (tic < step.tic) {
            Tic();
            tic++;
        }
        EXPECT_NEAR(step.gain, Gain(voice.handle), 1e-4f) << "tic " << step.tic;
        EXPECT_NEAR(step.pitch, Pitch(voice.handle), 1e-4f) << "tic " << step.tic;
    }
    // This is the envelope's own level, before the maximum of 0.8 is applied, which is why it
    // reads 1 while the source's gain is 0.8.
    EXPECT_FLOAT_EQ(1.0f, voice.volumeLevel) << "stopped exactly at the end";

    // Loudness class 0 plays at 0.8 of the request; a level at 0.002 or below ends the voice once
    // its envelope has run.
    Manager().ClearSounds();
    Play("sounds/shaders/test/fadeOut.zsnd");
    ASSERT_GE(voice.handle, 0);
    EXPECT_FLOAT_EQ(0.8f * 0.01f, Gain(voice.handle));
    // envStartTime is 2, so two tics pass without change and the third one applies the envelope.
    Tic();
    Tic();
    EXPECT_TRUE(voice.active) << "waiting out envStartTime";
    // Copied while the voice is active, so that the source can still be queried once the voice has
    // ended.
    const int handle = voice.handle;
    Tic();
    EXPECT_FALSE(voice.active) << "duration 0 jumped to the end, 0";
    // Preset to the failing value: if the query wrote nothing, the check below would fail instead
    // of passing by accident.
    ALint state = AL_PLAYING;
    alGetSourcei(SourceName(handle), AL_SOURCE_STATE, &state);
    EXPECT_NE(AL_PLAYING, state);
}

TEST_F(SoundShaderVoice, PitchStaysPositiveJumpsOnAZeroDurationAndTheCheatShiftsOnlyWhatIsSent) {
    Play("sounds/shaders/test/pitchJump.zsnd");
    zanSoundShaderObject &voice = First();
    ASSERT_GE(voice.handle, 0);
    EXPECT_FLOAT_EQ(2.0f, Pitch(voice.handle));
    Tic();
    EXPECT_FLOAT_EQ(0.5f, Pitch(voice.handle)) << "duration 0 jumps to the end";
    // A step worked out as distance over duration would divide by zero here and leave an infinite
    // pitch.
    EXPECT_TRUE(std::isfinite(voice.pitch));

    Manager().ClearSounds();
    Play("sounds/shaders/test/pitchFromZero.zsnd");
    ASSERT_GE(voice.handle, 0);
    EXPECT_FLOAT_EQ(0.0f, voice.pitch);
    // The floor applies to what is sent to OpenAL. The voice keeps its true 0, so the envelope
    // still climbs from there.
    EXPECT_FLOAT_EQ(zanSoundShaderManagerLocal::MIN_PITCH, Pitch(voice.handle))
        << "OpenAL takes no pitch of 0";
    EXPECT_EQ(AL_NO_ERROR, alGetError());
    // From 0 to 1 in a duration of 4 is 0.25 a tic, which ends exactly at 1 after four tics.
    for (int i = 0; i < 4; i++) {
        Tic();
    }
    EXPECT_FLOAT_EQ(1.0f, Pitch(voice.handle));

    // Tiny enemies: 1000 cents up on what is sent, while the envelope still ends at its end.
    Manager().ClearSounds();
    // The flags belong to the shared game object, so they are saved here and put back at the end
    // for the tests that follow.
    const int flags = zanGame::cLocal->GameFlags();
    zanGame::cLocal->SetGameFlags(flags | GF_TINYENEMIES);
    // An octave is 1200 cents, so the factor is 2 to the power 1000/1200, about 1.78, and a pitch
    // of 2 is sent as about 3.56.
    const float up = std::exp2(1000.0f / 1200.0f);
    tinyActor_t shifted;
    shifted.flags = AF_ALLOWTINYENEMYCHEAT;
    tinyActor_t plain;
    Play("sounds/shaders/envelopes.zsnd", &shifted);
    Play("sounds/shaders/envelopes.zsnd", &plain);
    zanSoundShaderObject &other = Manager().Voice(1);
    ASSERT_GE(voice.handle, 0);
    ASSERT_GE(other.handle, 0);
    EXPECT_NEAR(2.0f * up, Pitch(voice.handle), 1e-4f);
    EXPECT_FLOAT_EQ(2.0f, Pitch(other.handle)) << "an actor without the flag";
    for (int i = 0; i < 40; i++) {
        Tic();
    }
    // If the shift were written back into the voice, it would build up tic by tic and the envelope
    // would miss its end of 1.
    EXPECT_FLOAT_EQ(1.0f, voice.pitch);
    EXPECT_NEAR(up, Pitch(voice.handle), 1e-4f);
    EXPECT_FLOAT_EQ(1.0f, Pitch(other.handle));
    zanGame::cLocal->SetGameFlags(flags);
    // The voices hold references to the two actors, which are locals, so they must let go before
    // this function returns.
    Manager().ClearSounds();
}

TEST_F(SoundShaderVoice, ADelayedSoundStartsOnceTheClockIsMoreThan500MsOn) {
    Play("sounds/shaders/delay.zsnd");
    zanSoundShaderObject &voice = First();
    // A waiting voice takes its slot at once but has no source yet: active together with handle -1
    // is a valid state.
    EXPECT_TRUE(voice.active);
    EXPECT_EQ(-1, voice.handle);
    EXPECT_EQ(0, PlayingSources());
    // The clock is moved by hand to land one millisecond either side of the limit: at 500 the
    // delay is not over yet, at 501 it is.
    clock.now += 500;
    Manager().Update();
    EXPECT_EQ(-1, voice.handle) << "30 tics are 500.00004 ms";
    clock.now += 1;
    Manager().Update();
    ASSERT_GE(voice.handle, 0);
    EXPECT_EQ(1, PlayingSources());
}

TEST_F(SoundShaderVoice, PlayChanceRollsOnlyOnOddTics) {
    struct case_s {
        const char *shader;
        bool odd;
        int least;
        int most;
    };
    // random 0.5: never on an even tic, about half the odd ones; random 1: every tic.
    const case_s cases[] = {{"sounds/shaders/random.zsnd", false, 0, 0},
                            {"sounds/shaders/random.zsnd", true, 60, 140},
                            {"sounds/shaders/tone.zsnd", false, 200, 200}};
    for (const case_s &c : cases) {
        int started = 0;
        for (int i = 0; i < 200; i++) {
            // Gives 0, 2, 4 and so on for the even cases and 1, 3, 5 for the odd ones, so the
            // parity stays fixed through all 200 tries.
            zanSoundTest::playTicks = 2 * i + (c.odd ? 1 : 0);
            Play(c.shader);
            started += First().active ? 1 : 0;
            // Empties slot 0 again; otherwise the next try would land elsewhere and First would
            // report the old voice.
            Manager().ClearSounds();
        }
        // With an even chance, 200 tries average 100 starts with a standard deviation of about 7,
        // so the bounds of 60 and 140 lie more than five deviations out and a chance failure is
        // very unlikely.
        EXPECT_GE(started, c.least) << c.shader << " odd " << c.odd;
        EXPECT_LE(started, c.most) << c.shader << " odd " << c.odd;
    }
}

TEST_F(SoundShaderVoice, LoopsPlayOncePerEmitterAndStopWhenItGoesOrIsFar) {
    emitter_t a;
    emitter_t b;
    Play("sounds/shaders/loop.zsnd", &a);
    Play("sounds/shaders/loop.zsnd", &a);
    EXPECT_EQ(1, Manager().NumVoicesInUse()) << "a second loop for one emitter does nothing";
    Play("sounds/shaders/loop.zsnd", &b);
    Play("sounds/shaders/loop.zsnd");
    Play("sounds/shaders/loop.zsnd");
    EXPECT_EQ(3, Manager().NumVoicesInUse()) << "no emitter counts as one emitter";
    // One instance per source holds only for an emitter.
    Play("sounds/shaders/test/once.zsnd", &a);
    Play("sounds/shaders/test/once.zsnd", &a);
    Play("sounds/shaders/test/once.zsnd");
    Play("sounds/shaders/test/once.zsnd");
    // Three loops, one instance for the emitter whose second request was refused, and two without
    // an emitter make six.
    EXPECT_EQ(6, Manager().NumVoicesInUse());
    Manager().StopSound(&a);
    Manager().StopSound(nullptr);
    EXPECT_EQ(1, PlayingSources());

    // A removed emitter's loop stops on the next tic.
    zanSoundShaderObject &loopOfB = Manager().Voice(1);
    // The loops were started for a, b and no emitter in that order, so slot 1 is the loop of b.
    ASSERT_TRUE(loopOfB.active);
    const int handle = loopOfB.handle;
    b.Remove();
    Tic();
    EXPECT_FALSE(loopOfB.active);
    EXPECT_FALSE(zan::cAudio->Playing(handle));
    EXPECT_EQ(0, b.refCount);

    // Far emitters: a request from 2048 units starts nothing and stops the emitter's loops; a
    // loop whose emitter walks that far stops on its next tic.
    emitter_t c;
    Play("sounds/shaders/loop.zsnd", &c);
    Play("sounds/shaders/tone.zsnd", &c, zanVec3(2047.9f, 0.0f, 0.0f));
    EXPECT_EQ(2, PlayingSources());
    // The distance is taken from the requested position, as the emitter itself has not moved.
    // Exactly 2048 already counts as too far, while 2047.9 above did not.
    Play("sounds/shaders/tone.zsnd", &c, zanVec3(0.0f, 2048.0f, 0.0f));
    EXPECT_EQ(1, PlayingSources()) << "only the tone is left";
    Manager().StopSound(&c);
    Play("sounds/shaders/loop.zsnd", &c);
    EXPECT_EQ(1, PlayingSources());
    // The distance along z counts as well, so height alone can put an emitter out of range.
    c.vOrigin = zanVec3(0.0f, 0.0f, -2048.0f);
    Tic();
    EXPECT_EQ(0, PlayingSources());
    EXPECT_EQ(0, c.refCount);
}

TEST_F(SoundShaderVoice, AVoiceWhoseSourceWentToAnotherSoundLetsItPlay) {
    Play("sounds/shaders/tone.zsnd");
    zanSoundShaderObject &voice = First();
    ASSERT_GE(voice.handle, 0);
    const int handle = voice.handle;
    // Stops the source without telling the voice, which goes on holding the handle. The next line
    // then gets the same handle for a different sound.
    zan::cAudio->Stop(handle);
    ASSERT_EQ(handle, zan::cAudio->Play("sounds/click.wav", zanVec3(), 1.0f, 0.0f, 2048.0f, 0.0f, SNDF_LOOP));
    // The handle is the same for both sounds, so the ID is what tells them apart. The voice must
    // end itself without stopping a source that is no longer its own.
    const uint32_t other = zan::cAudio->GetIDForHandle(handle);
    Tic();
    EXPECT_FALSE(voice.active);
    EXPECT_EQ(other, zan::cAudio->GetIDForHandle(handle));
    EXPECT_TRUE(zan::cAudio->Playing(handle));
    // No voice owns this looping click, so the test has to stop it itself.
    zan::cAudio->Stop(handle);
}

} // namespace
