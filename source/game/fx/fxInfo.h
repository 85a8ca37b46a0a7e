// The records an effect file (".zfx") parses into: one fxinfo_t per entry, filled by the keys of
// its block, with its event slots (fxEvent_t), and the cached file (fxFile_s). A field a block
// does not give stays zero (false, 0, an empty string, a null resource): there are no other
// defaults. The key of each field is the field's name.
//
//     fx[2] = { { bBlood = 1 sprite = "sprites/blood" ... } { ... } }
//
// Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/zstring.h"
#include "math/vector.h"

class zanDict;
class zanSprite;
class zanLensFlares;
class zanRHIShader;

// What a hit surface or object is made of: the slot of onImpact that answers it.
enum EnumImpactType {
    IT_DEFAULT = 0,
    IT_WATER,
    IT_METAL,
    IT_STONE,
    IT_FLESH_HUMAN,
    IT_FLESH_CREATURE,
    IT_FLESH_UNDEAD,
    IT_LAVA,
    IT_SLIME,
    IT_FORCEFIELD,
    NUM_IMPACT_TYPES
};

// One event slot: the effect it spawns, the sound shader it plays, the damage it deals.
struct fxEvent_t {
    zanStr fx;
    zanStr sound;
    zanDict *damageClass = nullptr;
    bool bExplode = false;

    // Whether firing it does anything at all: a child, a sound or damage.
    bool Fires() const { return fx.Length() != 0 || sound.Length() != 0 || damageClass != nullptr; }
};

struct fxinfo_t {
    bool bFadeout = false;
    bool bStopAnimOnImpact = false;
    bool bOffsetFromFloor = false;
    bool bTextureWrapMirrorWidth = false;
    bool bTextureWrapMirrorHeight = false;
    bool bLensFlares = false;
    bool bBlood = false;
    bool bAddOffset = false;
    bool bDepthBuffer = false;
    bool bScaleLerp = false;
    bool bActorInstance = false;
    bool bNoDirection = false;
    bool bFlash = false;
    bool bProjectile = false;
    bool bDestroyOnWaterSurface = false;
    bool bStickOnTarget = false;
    bool bBullet = false;
    bool bWeaponView = false;
    bool bFullScreen = false;
    bool bDecalOffset = false;
    bool bNoSpawnNear = false;
    bool bNoSpawnFar = false;
    bool bAttachSource = false;
    bool bDrawOnBottom = false;
    bool bSparkle = false;
    bool bCrossFade = false;
    bool bImpactEffect = false;
    bool bRestrictAim = false;
    bool bNoWallSpawn = false;
    bool bNoGroundSpawn = false;
    bool bRetainVelocity = false;
    bool bNoHitSource = false;
    bool bPerPolyCollision = false;
    bool bMuzzleEffect = false;
    float mass = 0.0f;
    float translationRandomGlobal = 0.0f;
    zanVec3 translation;
    zanVec3 translationRandom;
    float gravity = 0.0f;            // per tic, the file's value / 3072
    float gravityRandomScale = 0.0f; // the file's value / 3072
    float friction = 0.0f;
    float airFriction = 0.0f;
    float waterFriction = 0.0f;
    float animFriction = 0.0f;
    zanVec3 muzzleOffset;
    float scale = 0.0f;
    float scaleRandom = 0.0f;
    float scaleDest = 0.0f;
    float scaleDestRandom = 0.0f;
    float forwardSpeed = 0.0f;       // per tic, the file's value / 60
    float forwardSpeedRandom = 0.0f; // the file's value / 60
    zanVec3 offset;
    zanVec3 offsetRandom;
    float rotationOffset = 0.0f;
    float rotationOffsetRandom = 0.0f;
    float rotationSpeed = 0.0f;
    float rotationSpeedRandom = 0.0f;
    float rotationPivotX = 0.0f;
    float rotationPivotY = 0.0f;
    zanSprite *sprite = nullptr;
    zanRHIShader *shader = nullptr;
    zanLensFlares *lensFlares = nullptr;
    zanStr trailFile;
    zanStr trailDefinition_1;
    zanStr trailDefinition_2;
    zanStr trailDefinition_3;
    zanStr trailDefinition_4;
    int instances = 0; // at most MAX_INSTANCES
    float instancesRandom = 0.0f;
    int lifeTime = 0;
    float lifeTimeRandom = 0.0f;
    float restart = 0.0f;
    int animSpeed = 0;
    int priority = 0;
    int onCollideActor = 0;
    int onCollideWall = 0;
    int onCollideFloor = 0;
    int drawType = 0; // an fxDrawType_e
    int animType = 0;
    int visibilityType = 0; // an fxVisibilityType_e
    zanVec3 whiteColor;
    zanVec3 blackColor;
    float hueRandom = 0.0f;
    float saturationRandom = 0.0f;
    float brightnessRandom = 0.0f;
    int fadeInTime = 0;
    int fadeOutTime = 0;
    fxEvent_t onImpact[NUM_IMPACT_TYPES];
    fxEvent_t onTick;
    fxEvent_t onExpire;
    fxEvent_t onWaterImpact;
    fxEvent_t onWaterTick;
    fxEvent_t onWaterExpire;
    // Not from the file: the live effects spawned from this entry, and the front-most of them in
    // the live list. They stand together there, so placing a new one and the actor-instance
    // search walk only this run.
    int liveCount = 0;
    class zanFx *runHead = nullptr;

    // One request builds at most this many effects of an entry, bullets and projectiles included.
    static constexpr int MAX_INSTANCES = 200;
};

// A parsed file, cached under its path for the rest of the run.
struct fxFile_s {
    zanArray<fxinfo_t> entries;
    bool bLoaded = false;
    zanStr path;
};
