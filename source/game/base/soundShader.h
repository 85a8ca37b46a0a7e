// The sound-shader manager: game code never plays a wave file itself, it plays a sound shader, a
// small text file under "sounds/shaders/" (".zsnd") that lists sounds with their playback rules
// (delay, priority, play chance, looping, envelopes, a full-volume switch). Each sound of the
// shader starts on a voice of a fixed pool that binds it to a source of the audio back end and
// runs its rules once a tic, following the game object that emits it. The game starts and stops
// the manager, clears its voices at every state change and updates it once a tic after placing
// the listener; game objects play and stop their own sounds through it.
//
//     if ( zanGame::cSoundShaders != nullptr ) {
//         zanGame::cSoundShaders->PlaySound( "sounds/shaders/door.zsnd", 1.0f, this, vOrigin, false, false );
//     }
//
// The start-up wiring installs the manager's implementation behind the pointer; until then it is null
// and every caller skips the step. Main thread only.
#pragma once

class zanStr;
class zanVec3;
class zanGameObject;

class zanSoundShaderManager {
  public:
    virtual ~zanSoundShaderManager() = default;

    // Loads every file under "sounds/shaders/" and sets up the voices / frees what the files
    // hold. Shutdown runs before the audio back end's, which purges the zone of the cache.
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // Stops and forgets every voice.
    virtual void ClearSounds() = 0;
    // Voices follow their sources and the listener; once a tic.
    virtual void Update() = 0;
    // Voices in the pool's stack, for the sound statistics row.
    virtual int NumVoicesInUse() const = 0;

    // Starts every sound of the shader the rules let through. bPositioned plays at origin even
    // without a source; bSteepRollOff falls off three times faster with distance (environment
    // sounds set both). A source 2048 or more units from the listener only has its looping
    // voices stopped.
    virtual void PlaySound(const zanStr &name, float volume, zanGameObject *source, const zanVec3 &origin,
                           bool bPositioned, bool bSteepRollOff) = 0;
    // Every voice of the source / only its looping ones.
    virtual void StopSound(zanGameObject *source) = 0;
    virtual void StopLoopingSounds(zanGameObject *source) = 0;
};

namespace zanGame {
extern zanSoundShaderManager *cSoundShaders;
}
