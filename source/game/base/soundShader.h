// The sound-shader manager: plays named sound shaders (a shader picks one of its sounds, with its
// volume, pitch and range) as voices that follow the game object that started them. The game
// starts and stops it, clears its voices at every state change and updates it once a tic after
// placing the listener; game objects play and stop their own sounds through it.
//
//     if ( zanGame::cSoundShaders != nullptr ) {
//         zanGame::cSoundShaders->PlaySound( "sounds/shaders/door.ksnd", 1.0f, this, vOrigin, false, false );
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

    // Loads every file under "sounds/shaders/" and allocates the voices / frees them.
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // Stops and forgets every voice.
    virtual void ClearSounds() = 0;
    // Voices follow their sources and the listener; once a tic.
    virtual void Update() = 0;
    // Voices in use, for the sound statistics row.
    virtual int NumVoicesInUse() const = 0;

    // A source 2048 or more units from the listener only has its looping voices stopped.
    virtual void PlaySound(const zanStr &name, float volume, zanGameObject *source, const zanVec3 &origin,
                           bool flag1, bool flag2) = 0;
    virtual void StopSound(zanGameObject *source) = 0;
    virtual void StopLoopingSounds(zanGameObject *source) = 0;
};

namespace zanGame {
extern zanSoundShaderManager *cSoundShaders;
}
