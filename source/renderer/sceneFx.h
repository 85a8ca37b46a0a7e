// What the scene reads of the game's live visual effects: a walk over them in the effect
// manager's order, a plain record of what the particle pass draws of each (its place, size,
// turn, colours, sprite frame and the parts of its definition that decide how it is drawn), the
// effect's trail list for the trail pass, and the removal of the one-frame muzzle effects. The
// game sits above the renderer, so it implements this interface over its effects and the
// start-up wiring installs it behind zanRender::cSceneFx; until it does, the scene draws no
// particles and no effect's lens flares.
//
//     zanRender::cSceneFx = &zanGameFx::SceneFx();                  // the game, at start-up
//     for (zanFx *fx = cSceneFx->NextFx(nullptr); fx != nullptr; fx = cSceneFx->NextFx(fx)) {
//         cSceneFx->GetFx(fx, record);
//     }
//
// The effect is opaque here: the renderer only hands back the pointer it was given, and only
// while the walk that gave it runs (a removed effect may be freed on the game's next update).
// Main thread only.
#pragma once

#include "math/matrix.h"
#include "math/quat.h"
#include "math/vector.h"

#include <cstdint>

class zanFx;
class zanGameObject;
class zanLensFlares;
class zanRHIShader;
class zanSprite;
template <class T> class zanLinklist;

// How an effect's quad is turned, by its definition's drawType; the ids are the effect file's.
// Any other value faces the camera as FXDRAW_CAMERA does.
enum fxDrawType_e : int {
    FXDRAW_CAMERA = 0,     // faces the camera, yaw and pitch
    FXDRAW_FLAT = 1,       // lies flat: a fixed quarter turn about X
    FXDRAW_FLOOR = 2,      // lies along the floor plane under it
    FXDRAW_CAMERA_ALT = 3, // faces the camera as FXDRAW_CAMERA
    FXDRAW_ROTATION = 4,   // turned by the effect's own rotation
    FXDRAW_CAMERA_YAW = 5, // faces the camera by yaw alone
    FXDRAW_HIDDEN = 6,     // never drawn
};

// How an effect's alpha fades with its distance within the draw range, by its definition's
// visibilityType; the ids are the effect file's. Any other value does not fade.
enum fxVisibilityType_e : int {
    FXVIS_FADE_FAR = 0,  // fades out over the last fifth of the range
    FXVIS_FADE_BOTH = 1, // brightest at half the range, fading to either end
    FXVIS_FADE_EDGE = 2, // fades out over the last tenth of the range
    FXVIS_HIDDEN = 3,    // never drawn
};

// One live effect as the particle pass draws it this frame.
struct sceneFx_t {
    bool hasDefinition = false; // without one nothing below the trails is filled
    float startDelay = 0.0f;    // drawn only once it is 0 or less
    bool stale = false;         // removed from the game, not yet freed
    // The trails attached to it, for the trail pass; null while there are none.
    const zanLinklist<zanGameObject> *trails = nullptr;

    zanVec3 origin;
    float floorHeight = 0.0f;
    zanQuat rotation;
    float scale = 0.0f;  // percent
    float angle = 0.0f;  // the sprite's turn in its plane, radians
    float color[3] = {}; // 0 to 1
    float alpha = 0.0f;  // 0 to 1
    float environmentColor[4] = {};
    bool greenBlood = false;
    unsigned frame = 0; // the sprite sheet's entry
    // A muzzle effect's offset from the view, already turned by the player's weapon and body.
    zanVec3 muzzleOffset;
    // Flat, on the floor, facing the camera or the effect's rotation, by its draw type.
    zanMatrix drawMatrix;

    // From its definition.
    bool offsetFromFloor = false;
    bool mirrorWidth = false; // four mirrored quarters instead of one quad
    bool lensFlares = false;
    bool depthTest = false;
    bool weaponView = false; // drawn at once in the first-person view's projection
    bool fullScreen = false; // held in front of the view
    bool decalOffset = false;
    bool muzzleEffect = false; // lives for one drawn frame
    float rotationPivotX = 0.0f;
    float rotationPivotY = 0.0f;
    zanSprite *sprite = nullptr;    // null: the effect is not drawn
    zanRHIShader *shader = nullptr; // null: the default programs
    zanLensFlares *lensFlareSet = nullptr;
    int onCollideWall = 0;
    fxDrawType_e drawType = FXDRAW_CAMERA;
    fxVisibilityType_e visibilityType = FXVIS_FADE_FAR;
};

// The flash that bends the sun: the last effect whose definition has bFlash.
struct sceneGlare_t {
    zanVec3 origin;
    float whiteColor[3] = {}; // its definition's colours, added to the light and the shade
    float blackColor[3] = {};
};

class zanSceneFx {
  public:
    virtual ~zanSceneFx() = default;

    // The effect after previous in the live list (null: the first); null after the last.
    virtual zanFx *NextFx(zanFx *previous) = 0;
    virtual void GetFx(zanFx *fx, sceneFx_t &out) = 0;
    // Takes the effect out of the game; it stays in the live list until the game's update.
    virtual void Remove(zanFx *fx) = 0;
    // The flash of this frame; false while there is none. One removed from the game is let go
    // here and bends nothing more.
    virtual bool GetGlare(sceneGlare_t & /*out*/) { return false; }
};

namespace zanRender {
extern zanSceneFx *cSceneFx;
} // namespace zanRender
