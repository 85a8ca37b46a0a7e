// The sound-shader manager: start-up and shutdown, the voice pool, the play and stop requests.
#include "audio/audio.h"
#include "core/cmd.h"
#include "core/qar/pakFile.h"
#include "framework/log.h"
#include "game/base/gameObject.h"
#include "game/sound/soundShaderLocal.h"
#include "math/random.h"

namespace {

// Runs a fixed pool of voices for the sounds that game objects request. PlaySound gets the parsed
// block from Load, filters its sounds by chance and by what is already playing, and starts the
// rest on voices from ChooseVoice; Update then advances the active voices and trims the stack.
// Voices hold pointers into the cached blocks and references on their emitters, so they must be
// stopped before the blocks go.
zanSoundShaderManagerLocal soundShaderManagerLocal;

// With no emitter the distance check is skipped, and with no position asked for the sound plays
// relative to the listener.
void FCmd_testsoundshader() {
    if (zan::cCommands->GetArgc() != 2) {
        zan::cLog->Printf("testsoundshader <file>\n");
        return;
    }
    soundShaderManagerLocal.PlaySound(zan::cCommands->GetArgv(1), 127.0f, nullptr, zanVec3(), false, false);
}

zanCommandItem cmd_testsoundshader("testsoundshader", FCmd_testsoundshader);

} // namespace

zanSoundShaderManagerLocal &zanSoundShaderManagerLocal::Get() {
    return soundShaderManagerLocal;
}

// Until a tic source is set PlayTicks gives 0, an even tic, so sounds with a play chance other
// than 1 are all skipped.
zanSoundShaderManagerLocal *zanSoundShaderManagerLocal::Wired(tickSource_t ticks) {
    soundShaderManagerLocal.tickSource = ticks;
    return &soundShaderManagerLocal;
}

void zanSoundShaderManagerLocal::Init() {
    zanArray<zanStr> files;
    zan::cPakFiles->GetMatchingFiles(files, "sounds/shaders/", FILEMATCH_CONTAINS, false);
    for (unsigned i = 0; i < files.Length(); i++) {
        Load(files[i]);
    }
    // Reset releases no emitter reference, so no voice may still hold one when Init runs.
    for (zanSoundShaderObject &voice : voices) {
        voice.Reset();
    }
    numVoices = 0;
    obstructionFade = 1.0f;
}

void zanSoundShaderManagerLocal::Shutdown() {
    // Voices point into the sounds freed here.
    ClearSounds();
    numVoices = 0;
    // The nodes go too, with their sounds: the audio back end purges their zone at its own
    // shutdown, and a table still pointing there would be read by the next request.
    blocks.DeleteAll();
    missingCached = 0;
}

// Covers the whole storage; for an idle voice Stop comes down to a reset. The stack keeps its
// height, and its emptied slots are reused or popped later.
void zanSoundShaderManagerLocal::ClearSounds() {
    for (zanSoundShaderObject &voice : voices) {
        voice.Stop();
    }
}

void zanSoundShaderManagerLocal::Update() {
    for (unsigned i = 0; i < numVoices; i++) {
        if (voices[i].active) {
            voices[i].Update();
        }
    }
    // One voice at most leaves the stack per tic.
    if (numVoices > 0 && !voices[numVoices - 1].active) {
        // Only the top is looked at: with active, idle, active nothing leaves, and the idle voice
        // in the middle waits for ChooseVoice.
        voices[numVoices - 1].Reset();
        numVoices--;
    }
}

// Compares the address of the cached entry, not a name. Voices still waiting out their delay are
// active and count too.
bool zanSoundShaderManagerLocal::AlreadyPlaying(const soundShader_t *s, const zanGameObject *source) const {
    for (unsigned i = 0; i < numVoices; i++) {
        if (voices[i].active && voices[i].sound == s && voices[i].source == source) {
            return true;
        }
    }
    return false;
}

// Tries an idle voice in the stack, then a new slot on top, then a steal. The voice returned holds
// no emitter, which Play relies on: it overwrites the source without releasing it.
zanSoundShaderObject *zanSoundShaderManagerLocal::ChooseVoice(const soundShader_t &s) {
    for (unsigned i = 0; i < numVoices; i++) {
        zanSoundShaderObject &voice = voices[i];
        if (!voice.active && voice.handle < 0 && voice.startTime <= 0 && voice.source == nullptr) {
            return &voice;
        }
    }
    if (numVoices < MAX_VOICES) {
        zanSoundShaderObject &voice = voices[numVoices++];
        voice.Reset();
        return &voice;
    }
    zanSoundShaderObject *victim = nullptr;
    for (unsigned i = 0; i < numVoices; i++) {
        zanSoundShaderObject &voice = voices[i];
        if (voice.sound == nullptr || (voice.sound->flags & SSF_LOOP) != 0) {
            continue;
        }
        const int priority = voice.sound->priority;
        // Only strictly lower priorities qualify: against voices at 50, 20 and 20, a request of 50
        // takes the second 20 and a request of 20 takes none.
        if (priority >= s.priority || priority == 100) {
            continue;
        }
        // The last of equal priority in stack order.
        if (victim == nullptr || priority <= victim->sound->priority) {
            victim = &voice;
        }
    }
    if (victim != nullptr) {
        victim->Stop();
    }
    return victim;
}

void zanSoundShaderManagerLocal::PlaySound(const zanStr &name, float volume, zanGameObject *source,
                                           const zanVec3 &origin, bool bPositioned, bool bSteepRollOff) {
    if (zan::cAudio == nullptr) {
        return;
    }
    if (source != nullptr) {
        zanMatrix &listener = zan::cAudio->Listener();
        const zanVec3 heard(listener[12], listener[13], listener[14]);
        // At 2048 units or more the request is dropped before its file is even looked up.
        if (origin.DistanceSq(heard) >= MAX_DISTANCE_SQUARED) {
            source->StopLoopingSounds();
            return;
        }
    }
    if (name.IsEmpty() || name.c_str()[0] == '\0') {
        return;
    }
    soundShaderBlock_s *block = Load(name);
    if (block == nullptr || block->sounds.Length() == 0) {
        return;
    }
    for (unsigned i = 0; i < block->sounds.Length(); i++) {
        soundShader_t &s = block->sounds[i];
        if (s.random != 1.0f) {
            // A chance of 0.25 passes on an odd tic when the draw is below 25.
            if ((PlayTicks() & 1) == 0 || !(static_cast<float>(zanRand::Max(100)) < s.random * 100.0f)) {
                continue;
            }
        }
        const bool oneInstance =
            (s.flags & SSF_LOOP) != 0 || (source != nullptr && (s.flags & SSF_ONE_INSTANCE_PER_SOURCE) != 0);
        if (oneInstance && AlreadyPlaying(&s, source)) {
            continue;
        }
        zanSoundShaderObject *voice = ChooseVoice(s);
        if (voice == nullptr) {
            continue;
        }
        voice->Play(source, volume, origin, &s, bPositioned, bSteepRollOff);
    }
}

void zanSoundShaderManagerLocal::StopSound(zanGameObject *source) {
    for (zanSoundShaderObject &voice : voices) {
        // A null source matches the voices without an emitter, so those stop together.
        if (voice.source == source) {
            voice.Stop();
        }
    }
}

void zanSoundShaderManagerLocal::StopLoopingSounds(zanGameObject *source) {
    for (zanSoundShaderObject &voice : voices) {
        if (voice.source == source && voice.sound != nullptr && (voice.sound->flags & SSF_LOOP) != 0) {
            voice.Stop();
        }
    }
}
