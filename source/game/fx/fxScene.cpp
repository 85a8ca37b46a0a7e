// The renderer's view of the live effects: the manager's live list walked in its order, and a
// record of each with what its definition says about drawing it.
#include "game/fx/fxScene.h"

#include "game/base/playerInterface.h"
#include "game/fx/fx.h"
#include "game/fx/fxManager.h"
#include "game/world/playerBody.h"

namespace {

// The current player weapon's turn, the identity while there is none.
zanQuat WeaponRotation() {
    return zanGame::cPlayer != nullptr ? zanGame::cPlayer->WeaponRotation() : zanQuat();
}

// Where a muzzle effect sits from the view: its offset turned halfway to the weapon's turn,
// then by the body's.
zanVec3 MuzzleOffsetFromView(const zanVec3 &offset) {
    // Slerp starts from the identity, so a weapon turned 40 degrees turns the offset by 20. With
    // no player, WeaponRotation gives the identity and this step leaves the offset as it was. The
    // body's turn must come second, as the offset is first placed relative to the body.
    const zanVec3 turned = offset * zanQuat().Slerp(WeaponRotation(), 0.5f);
    const zanWorldObject *body = zanGame::PlayerBody();
    return body != nullptr ? turned * body->qRotation : turned;
}

class zanSceneFxLocal : public zanSceneFx {
  public:
    // A null previous starts the walk. Otherwise previous must still be linked in the live list,
    // since the step reads its fxLink; a caller that removes effects on the way has to fetch the
    // next one first.
    zanFx *NextFx(zanFx *previous) override {
        zanLinklist<zanFx> &live = zanGameFx::Manager().LiveList();
        zanLinklist<zanFx> *next = previous == nullptr ? live.Next() : previous->fxLink.Next();
        // The list is a ring whose head stands for no effect, so coming back to the head ends the
        // walk. On an empty list the head's Next is the head itself and the first call already
        // returns null.
        return next != &live ? next->Owner() : nullptr;
    }

    void GetFx(zanFx *fx, sceneFx_t &out) override {
        // Starts from a fresh record, because the early return and the skipped branches below
        // leave fields unwritten and a reused record would keep the last effect's values.
        out = sceneFx_t();
        out.startDelay = fx->startDelay;
        out.stale = fx->IsStale();
        if (fx->attachedTrails.Next() != &fx->attachedTrails) {
            // Points at the effect's own list, not a copy, so it is good only while the effect
            // exists.
            out.trails = &fx->attachedTrails;
        }
        const fxinfo_t *info = fx->fxInfo;
        if (info == nullptr) {
            return;
        }
        out.hasDefinition = true;
        out.origin = fx->vOrigin;
        out.floorHeight = fx->floorHeight;
        out.rotation = fx->qRotation;
        out.scale = fx->scale;
        out.angle = fx->angle;
        out.color[0] = fx->color.x;
        out.color[1] = fx->color.y;
        out.color[2] = fx->color.z;
        out.alpha = fx->color.w;
        out.environmentColor[0] = fx->envColor.x;
        out.environmentColor[1] = fx->envColor.y;
        out.environmentColor[2] = fx->envColor.z;
        out.environmentColor[3] = fx->envColor.w;
        out.greenBlood = fx->bGreenBlood;
        out.frame = fx->frame;
        if (info->bMuzzleEffect) {
            out.muzzleOffset = MuzzleOffsetFromView(fx->vMuzzleOffset);
        }
        out.drawMatrix = fx->GetDrawMatrix();
        out.offsetFromFloor = info->bOffsetFromFloor;
        out.mirrorWidth = info->bTextureWrapMirrorWidth;
        out.lensFlares = info->bLensFlares;
        out.depthTest = info->bDepthBuffer;
        out.weaponView = info->bWeaponView;
        out.fullScreen = info->bFullScreen;
        out.decalOffset = info->bDecalOffset;
        out.muzzleEffect = info->bMuzzleEffect;
        out.rotationPivotX = info->rotationPivotX;
        out.rotationPivotY = info->rotationPivotY;
        out.sprite = info->sprite;
        out.shader = info->shader;
        out.lensFlareSet = info->lensFlares;
        out.onCollideWall = info->onCollideWall;
        out.drawType = static_cast<fxDrawType_e>(info->drawType);
        out.visibilityType = static_cast<fxVisibilityType_e>(info->visibilityType);
    }

    void Remove(zanFx *fx) override { fx->Remove(); }

    bool GetGlare(sceneGlare_t &out) override {
        zanFx *fx = zanGameFx::Glare();
        if (fx == nullptr) {
            return false;
        }
        // The glare is a counted reference, so it can outlive the effect's time in the level.
        // Dropping it here makes later calls stop at the null test; fx must not be touched after
        // the release.
        if (fx->IsStale() || fx->fxInfo == nullptr) {
            zanGameFx::ReleaseGlare();
            return false;
        }
        out.origin = fx->vOrigin;
        const fxinfo_t &info = *fx->fxInfo;
        for (int i = 0; i < 3; i++) {
            out.whiteColor[i] = info.whiteColor[i];
            out.blackColor[i] = info.blackColor[i];
        }
        return true;
    }
};

// Holds no state: each call reads the manager or the effect passed in.
zanSceneFxLocal sceneFx;

} // namespace

zanSceneFx &zanGameFx::SceneFx() {
    return sceneFx;
}
