#include "game/actors/emitter.h"

#include "framework/dict.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/managers.h"
#include "game/base/playView.h"
#include "game/base/soundShader.h"
#include "math/quat.h"
#include "math/random.h"
#include "math/zmath.h"
#include "renderer/renderView.h"

ZAN_DEFINE_CLASS(zanEmitter, zanActor);
ZAN_DEFINE_CLASS(zanAmbience, zanActor);

namespace {

// The scale of the randomness keys: a tic's roll lies in [0, 255).
constexpr float ROLL_SCALE = 255.0f;
// How far around and above itself an ambience source places its sounds.
constexpr float AMBIENCE_SPREAD = 102.4f;
// An emitter's reach beyond its draw distance.
constexpr float EMITTER_REACH = 1024.0f;

// The squared distance from the view the level is drawn through; false without a play loop,
// when nothing says where the viewer is.
bool ViewDistanceSq(const zanVec3 &point, float &out) {
    if (zanGame::cPlayView == nullptr) {
        return false;
    }
    out = point.DistanceSq(zanGame::cPlayView->PlayView().origin);
    return true;
}

// One step of the game generator: whether this tic acts.
bool RollReaches(float randomness) {
    return zanRand::Float() * ROLL_SCALE >= randomness;
}

} // namespace

void zanEmitter::Spawn() {
    zanActor::Spawn();
    if (definition == nullptr) {
        return;
    }
    ReadDefinitionFloat("drawDistance", drawDistance, 0.0f);
    ReadDefinitionFloat("randomness", randomness, 0.0f);
    definition->GetString("fxModel", fxModel);
}

void zanEmitter::Tick() {
    zanActor::Tick();
    // A removed emitter still held by its effects would go on spawning effects that hold it.
    if (IsStale()) {
        return;
    }
    float d = 0.0f;
    if (!ViewDistanceSq(vOrigin, d)) {
        return;
    }
    const float extra =
        zanGame::cLocal != nullptr ? zanGame::cLocal->Progress().GetMaxZDrawDistanceSquared() : 0.0f;
    const float reach = drawDistance + EMITTER_REACH;
    if (d >= reach * reach + extra || !RollReaches(randomness)) {
        return;
    }
    if (zanGame::cFxManager != nullptr) {
        // Only the pitch turns the effect: an emitter's yaw and roll do not.
        zanGame::cFxManager->SpawnFX(fxModel, this, zanVec3::vecZero, vOrigin,
                                     zanQuat(pitch, zanVec3::vecRight), sector, nullptr, true);
    }
}

void zanAmbience::Spawn() {
    zanActor::Spawn();
    if (definition == nullptr) {
        return;
    }
    ReadDefinitionFloat("soundDistance", soundDistance, 0.0f);
    ReadDefinitionFloat("volume", volume, 0.0f);
    ReadDefinitionFloat("randomness", randomness, 0.0f);
    definition->GetString("soundShader", soundShader);
}

void zanAmbience::Tick() {
    zanActor::Tick();
    if (IsStale()) {
        return;
    }
    float d = 0.0f;
    if (!ViewDistanceSq(vOrigin, d) || !(soundDistance * soundDistance > d) || !RollReaches(randomness)) {
        return;
    }
    // The draws come in a fixed order, one statement each: roll, r, then a, b, c.
    const float r = zanRand::Range(0.0f, 1.0f);
    const float a = zanRand::CFloat();
    const float b = zanRand::CFloat();
    const float c = zanRand::CFloat();
    zanVec3 dir(a, b, c);
    dir.Normalize();
    // Within the spread horizontally, and between the origin's height and the spread above it.
    const float rise = zanMath::Max(0.0f, 1.0f + r * (dir.z - 1.0f));
    const zanVec3 at(vOrigin.x + dir.x * r * AMBIENCE_SPREAD, vOrigin.y + dir.y * r * AMBIENCE_SPREAD,
                     vOrigin.z + rise * AMBIENCE_SPREAD);
    if (zanGame::cSoundShaders != nullptr) {
        zanGame::cSoundShaders->PlaySound(soundShader, volume, this, at, false, false);
    }
}
