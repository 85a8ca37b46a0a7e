// Emitters and ambience sources: actors that level designers place to give a scene life near the
// viewer. An emitter keeps spawning one effect file at its position (smoke, sparks, drips); an
// ambience source keeps playing one sound shader at random points just around and above itself
// (birds, wind, dripping water). Both run the whole actor tic first, asleep or not, and then
// their own rule, gated by the distance to the play loop's view and by a random roll per tic.
//
//     emitter 300 { classname "zanEmitter" fxModel "fx/smoke.zfx" drawDistance 512 randomness 200 }
//     wind 301 { classname "zanAmbience" soundShader "sounds/shaders/ambience/wind.zsnd"
//                soundDistance 1024 volume 0.5 randomness 250 }
//
// randomness is on a scale of 0 to 255: a tic acts when its roll in [0, 255) reaches it, so 0
// acts every tic in range and 255 never. The float keys write their defaults (0) when they are
// missing, so the construction values below hold only for objects made without a definition.
// Main thread only.
#pragma once

#include "framework/zstring.h"
#include "game/actors/actor.h"

class zanEmitter : public zanActor {
    ZAN_DECLARE_CLASS(zanEmitter);

  public:
    void Tick() override;
    void Spawn() override;

    // Spawns within drawDistance + 1024 units of the view (plus the extended draw distance).
    float drawDistance = 1024.0f;
    float randomness = 0.0f;
    zanStr fxModel; // the effect file's path
};

class zanAmbience : public zanActor {
    ZAN_DECLARE_CLASS(zanAmbience);

  public:
    void Tick() override;
    void Spawn() override;

    // Plays only closer than soundDistance to the view.
    float soundDistance = 1024.0f;
    float volume = 0.0f;
    float randomness = 0.0f;
    zanStr soundShader; // the shader's path
};
