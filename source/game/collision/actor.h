// Actors as the collision model and the world see them: the flags and extents every actor,
// the player's body and the effects carry. The actor subsystem derives its classes from these
// and fills the fields; the engine below it reads them, and calls OnTouch and OnCollide through
// the world object's virtual table.
//
//     if (other->InstanceOf(&zanActor::info) && (static_cast<zanActor *>(other)->flags & AF_SOLID)) { ... }
//
// The records are abstract: their runtime classes have factories that give no object. Main
// thread only.
#pragma once

#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/managers.h"
#include "game/collision/cmodel.h"
#include "game/world/worldObject.h"
#include "math/bounds.h"
#include "math/vector.h"

#include <cstdint>

struct animBlock_s;

enum EnumActorFlags : uint32_t {
    AF_SOLID = 0x1,
    AF_HIDDEN = 0x80,
    AF_REMOVEONCOMPLETION = 0x800,
    AF_DEAD = 0x8000,
    AF_STATIONARY = 0x10000,
    AF_NODRAW = 0x40000,
    AF_CANBETOUCHED = 0x200000,
    AF_TRIGGERANIMATION = 0x800000,
    AF_COLLIDEDWITHWALL = 0x10000000,
    AF_NOMOVEMENT = 0x80000000,
};

enum EnumPlayerFlags : uint32_t {
    PF_NOCLIP = 0x1,
    PF_FLY = 0x2,
    PF_DEAD = 0x4,
    PF_GOD = 0x8,
};

class zanActor : public zanWorldObject {
    ZAN_DECLARE_CLASS(zanActor);

  public:
    // The bottom of the collision extent above the origin; the animation state supplies it.
    virtual float BaseOffset() const { return 0.0f; }

    // What the actor's render model gives its animation state: the model's animation block
    // (null without a model), the model's name for messages, and the removal of the trails
    // attached to the model's nodes. The render model overrides them.
    virtual animBlock_s *AnimBlock() const { return nullptr; }
    virtual const char *ModelName() const { return nullptr; }
    virtual void RemoveModelTrails() {}

    // Moves by vMovement through the collision model; a dead actor slides through actors along
    // the floors. Notes in AF_COLLIDEDWITHWALL whether the move ran into a wall.
    void MoveAndSetCollidedStatus() {
        if ((flags & AF_NOMOVEMENT) || zanGame::cCModel == nullptr) {
            return;
        }
        uint32_t clip = clipFlags;
        if (flags & AF_DEAD) {
            clip |= CF_NOCLIPACTORS | CF_COLLIDEFLOORS | CF_ACTORMOVE;
        }
        zanGame::cCModel->MoveObject(this, clip);
        if (zanGame::cCModel->ClipResult() & (CR_WALL | CR_WALLRADIUS)) {
            flags |= AF_COLLIDEDWITHWALL;
        }
    }

    // Sets (clear false) or clears the placement's bit in the map's persistent actor mask, so
    // that a placed actor whose job is done stays gone; nothing for an actor the map did not place.
    void MarkPersistentBit(bool clear) {
        if (mapActor == nullptr || zanGame::cWorld == nullptr || zanGame::cLocal == nullptr ||
            zanGame::cWorld->mapActors == nullptr || mapActor < zanGame::cWorld->mapActors ||
            mapActor >= zanGame::cWorld->mapActors + zanGame::cWorld->numMapActors) {
            return;
        }
        zanGame::cLocal->Progress().MarkMapActor(static_cast<int>(mapActor - zanGame::cWorld->mapActors),
                                                 clear);
    }

    // Starts the named effect program on this actor (an unknown name does nothing).
    void RunFxEvent(const zanStr &name) {
        if (zanGame::cActorFxManager != nullptr) {
            zanGame::cActorFxManager->RunFxEvent(name, this);
        }
    }

    uint32_t flags = 0;
    uint32_t clipFlags = 0;
    float baseHeight = 0.0f;
    float stepHeight = 10.24f;
    zanBound bbox; // relative to the origin
    // The map placement this actor was spawned from (the world's record, not owned); null for
    // actors the map did not place.
    mapActor_t *mapActor = nullptr;

    // The running effect program and what it drives. The renderer draws the model with alpha
    // fxTrans / 255 and tints it by fxColor / 255 x fxColorStrength / 255; while fxActive it
    // draws at fxScale instead of vScale. Values stay on the actor after the program ends.
    int32_t fxState = 0;              // the opcode being run or waited on
    float fxTimer = 0.0f;             // the wait's countdown or the fade's clock, in frames of 4 tics
    const float *fxProgram = nullptr; // where repeat goes back to
    const float *fxPC = nullptr;
    float fxTrans = 255.0f; // 0 to 255; 255 is opaque
    float fxTransFrom = 0.0f;
    float fxTransTo = 0.0f;
    float fxTransTime = 0.0f;
    float fxColorStrength = 0.0f; // 0 to 255
    float fxColorStrengthFrom = 0.0f;
    float fxColorStrengthTo = 0.0f;
    float fxColorTime = 0.0f;
    float fxScaleW = 0.0f; // the fourth value of a scale command, faded with it
    float fxScaleWFrom = 0.0f;
    float fxScaleWTo = 0.0f;
    float fxScaleTime = 0.0f;
    zanVec3 fxColor; // r, g, b, 0 to 255
    zanVec3 fxColorFrom;
    zanVec3 fxColorTo;
    zanVec3 fxScale;
    zanVec3 fxScaleFrom;
    zanVec3 fxScaleTo;
    bool fxActive = false;
};

// The player's body.
class zanPuppet : public zanActor {
    ZAN_DECLARE_CLASS(zanPuppet);

  public:
    uint32_t playerFlags = 0;
};

class zanFx : public zanWorldObject {
    ZAN_DECLARE_CLASS(zanFx);

  public:
    // The object that fired the effect; the effect never collides with it.
    zanWorldObject *owner = nullptr;
};
