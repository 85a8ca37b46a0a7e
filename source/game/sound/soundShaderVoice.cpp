// A voice: one sound of a shader on one audio source, run once a tic.
#include "audio/audio.h"
#include "core/session.h"
#include "game/base/gameInterface.h"
#include "game/base/playerInterface.h"
#include "game/collision/cmodel.h"
#include "game/sound/soundShaderLocal.h"
#include "game/world/worldObject.h"

#include <cmath>

namespace {

// One game tic in milliseconds, as the delays count it.
constexpr double TIC_MS = 16.666668;
// 1000 cents up.
const float TINY_ENEMY_PITCH = std::exp2(1000.0f / 1200.0f);
// Blockers stop the line of sight, as they stop the enemies'.
constexpr unsigned SIGHT_EXCLUSIONS = CF_IGNOREBLOCKERS;
// Also the floor of the fade: from 1 it takes about 59 steps down to 1/60 and never reaches
// silence.
constexpr float FADE_STEP = 1.0f / 60.0f;

zanGameObject *PlayerBody() {
    return zanGame::cPlayer != nullptr ? zanGame::cPlayer->Body() : nullptr;
}

// Elements 12 to 14 are the translation of the listener's matrix.
zanVec3 ListenerPosition() {
    zanMatrix &listener = zan::cAudio->Listener();
    return zanVec3(listener[12], listener[13], listener[14]);
}

} // namespace

// The offset keeps its old value; it is read only for sounds for which Play has set it anew.
void zanSoundShaderObject::Reset() {
    sound = nullptr;
    startTime = 0;
    handle = -1;
    soundID = 0;
    volume = 1.0f;
    pitch = 1.0f;
    volumeLevel = 1.0f;
    active = false;
    source = nullptr;
    bPositioned = false;
    bSteepRollOff = false;
    pitchEnvDelay = 0;
    volumeEnvDelay = 0;
}

void zanSoundShaderObject::Stop() {
    zanGameObject *emitter = source;
    // Cleared before the release, so whatever the release sets off finds this voice without an
    // emitter and cannot drop the reference twice.
    source = nullptr;
    if (emitter != nullptr) {
        emitter->RemoveRef();
    }
    // Only while the source still plays this voice's sound: another sound may have it now.
    if (handle >= 0 && soundID != 0 && zan::cAudio != nullptr &&
        zan::cAudio->GetIDForHandle(handle) == soundID) {
        zan::cAudio->Stop(handle);
    }
    Reset();
}

// Needs a voice without an emitter, as ChooseVoice returns it, and an s that outlives the playing,
// since only the pointer is kept.
void zanSoundShaderObject::Play(zanGameObject *emitter, float requestedVolume, const zanVec3 &at,
                                soundShader_t *s, bool positioned, bool steepRollOff) {
    sound = s;
    source = emitter;
    active = true;
    startTime = static_cast<int32_t>(zan::cSession->GetElapsedMS());
    volume = requestedVolume;
    pitch = s->pitchEnvelope.max;
    origin = at;
    volumeLevel = s->volumeEnvelope.start;
    bPositioned = positioned;
    bSteepRollOff = steepRollOff;
    pitchEnvDelay = s->pitchEnvelope.envStartTime;
    volumeEnvDelay = s->volumeEnvelope.envStartTime;
    // A requested volume of 0.5 becomes 0.75 in class 2 and 0.4 in class 0.
    if (s->radioVolume == 2) {
        volume *= 1.5f;
    } else if (s->radioVolume == 0) {
        volume *= 0.8f;
    }
    if (emitter != nullptr) {
        // Taken before the Update below, which may already end in Stop and release it again.
        emitter->AddRef();
        if ((s->flags & SSF_FULL_VOLUME) == 0) {
            offset = origin - emitter->vOrigin;
        }
    }
    if ((s->flags & SSF_ENABLE_PITCH_ENVELOPE) != 0) {
        pitch = s->pitchEnvelope.start;
    }
    // A sound without delay starts within this call instead of a tic later. If the start fails,
    // the voice is idle again on return.
    Update();
}

// A pitch of 1 goes out as about 1.78 for an emitter the cheat applies to.
float zanSoundShaderObject::ModifyPitch() const {
    float sent = pitch;
    // Applied to the value sent, never to the stored pitch, so a running envelope still reaches
    // its end.
    if (source != nullptr && zanGame::cLocal != nullptr && source->InstanceOf(&zanWorldObject::info)) {
        const actorBody_t *body = static_cast<const zanWorldObject *>(source)->Body();
        if ((zanGame::cLocal->GameFlags() & GF_TINYENEMIES) != 0 && body != nullptr &&
            (body->flags & AF_ALLOWTINYENEMYCHEAT) != 0) {
            sent *= TINY_ENEMY_PITCH;
        }
    }
    // OpenAL refuses a pitch of 0 or below (an envelope that starts at the default 0).
    if (!(sent >= zanSoundShaderManagerLocal::MIN_PITCH)) {
        // The negated comparison also brings a NaN here.
        return zanSoundShaderManagerLocal::MIN_PITCH;
    }
    return sent > zanSoundShaderManagerLocal::MAX_PITCH ? zanSoundShaderManagerLocal::MAX_PITCH : sent;
}

void zanSoundShaderObject::Start() {
    const soundShader_t &s = *sound;
    const bool levelApplies = (s.flags & SSF_ENABLE_VOLUME_ENVELOPE) != 0;
    // With volume 0.8, max 0.5 and level 0.5 the gain is 0.2, or 0.4 while the volume envelope is
    // off.
    const float gain = volume * s.volumeEnvelope.max * (levelApplies ? volumeLevel : 1.0f);
    zanGameObject *body = PlayerBody();
    // Relative sounds sit at the listener: full-volume ones, and unpositioned ones that have no
    // emitter or come from the player's own body.
    const bool relative =
        (s.flags & SSF_FULL_VOLUME) != 0 || (!bPositioned && (source == nullptr || source == body));
    int flags = relative ? SNDF_RELATIVE : 0;
    if ((s.flags & SSF_LOOP) != 0) {
        flags |= SNDF_LOOP;
    }
    const float rollOff = relative ? 0.0f : (bSteepRollOff ? 3.0f : 0.75f);
    handle = zan::cAudio->Play(s.wavefile.c_str(), relative ? zanVec3() : origin, gain, rollOff, 2048.0f,
                               relative ? 0.0f : 256.0f, flags);
    if (handle < 0) {
        // No free source (or no such wave): the sound is lost.
        Stop();
        // The voice is already reset, so there is no handle left to ask about or to set a pitch
        // on.
        return;
    }
    // Handles are reused, so this ID is what later shows that the source still plays this sound.
    soundID = zan::cAudio->GetIDForHandle(handle);
    zan::cAudio->SetPitch(handle, ModifyPitch());
}

// Stores v alone, without max and level; storing the product would apply both again at the next
// tic.
void zanSoundShaderObject::SendGain(float v) {
    volume = v;
    const soundShader_t &s = *sound;
    const bool levelApplies = (s.flags & SSF_ENABLE_VOLUME_ENVELOPE) != 0;
    zan::cAudio->SetVolume(handle, v * s.volumeEnvelope.max * (levelApplies ? volumeLevel : 1.0f));
}

namespace {

// One step of a ramp towards its end, stopping exactly there; a ramp of no length jumps.
float RampStep(float level, const soundEnvelope_t &envelope) {
    if (level == envelope.end) {
        return level;
    }
    if (envelope.duration <= 0) {
        return envelope.end;
    }
    // The step is positive for a falling ramp: from 1 to 0 in 4 tics it is 0.25, giving 0.75, 0.5,
    // 0.25 and 0. From 0.5 to 1 in 2 tics it is -0.25, giving 0.75 and 1.
    const float step = (envelope.start - envelope.end) / static_cast<float>(envelope.duration);
    const float next = level - step;
    // Rounding could carry the level past the end, so crossing it counts as arriving. A step of 0
    // would never arrive and jumps there.
    if ((step > 0.0f && next <= envelope.end) || (step < 0.0f && next >= envelope.end) || step == 0.0f) {
        return envelope.end;
    }
    return next;
}

} // namespace

// Goes through waiting, starting and playing, with handle -1 marking a sound not yet started. Stop
// clears the voice, so each branch that calls it must return at once.
void zanSoundShaderObject::Update() {
    if (zan::cAudio == nullptr || sound == nullptr) {
        return;
    }
    const soundShader_t &s = *sound;
    const double now = static_cast<double>(zan::cSession->GetElapsedMS());
    // A delay of 3 is just over 50 ms: started at 1000, the voice still waits when the clock reads
    // 1050.
    if (static_cast<double>(startTime) + s.delay * TIC_MS > now) {
        return;
    }
    if (handle == -1) {
        Start();
        return;
    }
    // The ID is compared first, because Playing alone would also be true for another sound that
    // has taken over the source.
    if (zan::cAudio->GetIDForHandle(handle) != soundID || !zan::cAudio->Playing(handle)) {
        Stop();
        return;
    }
    // A loop does not run out by itself, so a removed or distant emitter has to end it here.
    if (source != nullptr && (s.flags & SSF_LOOP) != 0) {
        if (source->IsStale() || source->vOrigin.DistanceSq(ListenerPosition()) >=
                                     zanSoundShaderManagerLocal::MAX_DISTANCE_SQUARED) {
            Stop();
            return;
        }
    }
    bool levelChanged = false;
    if ((s.flags & SSF_ENABLE_VOLUME_ENVELOPE) != 0) {
        // Counted from the tic after the sound starts: with envStartTime 2, two updates only count
        // down and the third takes the first step.
        if (volumeEnvDelay > 0) {
            volumeEnvDelay--;
        } else {
            const float next = RampStep(volumeLevel, s.volumeEnvelope);
            levelChanged = next != volumeLevel;
            volumeLevel = next;
        }
    }
    // The range is enforced here and not at the start, so a stored 1.5 comes down to 1 and is sent
    // again below.
    float v = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    if (volumeLevel <= 0.002f) {
        Stop();
        return;
    }
    zanGameObject *body = PlayerBody();
    // The flag test matches the one in Play, which sets the offset only for sounds that are not
    // full-volume. An origin 10 units above the emitter stays 10 above it.
    if ((s.flags & SSF_FULL_VOLUME) == 0 && source != nullptr && source != body) {
        origin = source->vOrigin + offset;
        zan::cAudio->SetPosition(handle, origin);
    }
    zanSoundShaderManagerLocal &manager = zanSoundShaderManagerLocal::Get();
    if ((s.flags & SSF_FADE_IF_OBSTRUCTED) != 0 && source != nullptr && body != nullptr &&
        (manager.PlayTicks() & 1) == 0) {
        if (source->InstanceOf(&zanWorldObject::info) && body->InstanceOf(&zanWorldObject::info)) {
            // One fade serves all voices: two obstructed emitters lower it by two steps in the
            // same tic, and one in sight raises it for the others.
            float &fade = manager.obstructionFade;
            if (static_cast<zanWorldObject *>(source)->CanSee(static_cast<zanWorldObject *>(body),
                                                              SIGHT_EXCLUSIONS)) {
                fade = fade + FADE_STEP > 1.0f ? 1.0f : fade + FADE_STEP;
            } else {
                fade = fade - FADE_STEP < FADE_STEP ? FADE_STEP : fade - FADE_STEP;
            }
        }
        v *= manager.obstructionFade;
    }
    // The faded value is stored, so fading compounds from tic to tic.
    if (v != volume || levelChanged || manager.obstructionFade < 1.0f) {
        SendGain(v);
    }
    if ((s.flags & SSF_ENABLE_PITCH_ENVELOPE) != 0) {
        if (pitchEnvDelay > 0) {
            pitchEnvDelay--;
            return;
        }
        // The stored pitch ramps without the cheat shift; ModifyPitch adds that to the sent value
        // alone, so the shift does not build up.
        pitch = RampStep(pitch, s.pitchEnvelope);
        zan::cAudio->SetPitch(handle, ModifyPitch());
    }
}
