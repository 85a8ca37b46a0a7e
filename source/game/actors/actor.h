// Actors: the game's objects with a body, a definition, health, flags, an animation player and
// a render model. Every enemy, the player's body, the first-person weapon, pickups and emitters
// derive from zanActor. The rooms below read it through its body record (actorBody_t,
// game/world/body.h) and call OnTouch and OnCollide through the world object's virtual table;
// the animation player knows it as its zanAnimOwner.
//
//     zanActor *crate = static_cast<zanActor *>(zanObject::Create("zanActor"));
//     crate->SetModel("models/crate.bin", "anims/creature_anim.bin");
//     if (other->InstanceOf(&zanActor::info) && (static_cast<zanActor *>(other)->flags & AF_SOLID)) { ... }
//
// The render model is the actor's own; Remove destroys it. The player's body derives from it
// (zanPuppet, game/player/puppet.h). Main thread only.
#pragma once

#include "framework/zstring.h"
#include "game/actors/actorFxProgram.h"
#include "game/actors/headTrack.h"
#include "game/anim/animOwner.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/managers.h"
#include "game/collision/cmodel.h"
#include "game/world/worldObject.h"
#include "math/bounds.h"
#include "math/quat.h"
#include "math/vector.h"

#include <cstdint>

class zanAnimState;
class zanDict;
class zanRenderModel;
class zanScriptObject;
struct animBlock_s;

class zanActor : public zanWorldObject, public actorBody_t, public zanAnimOwner {
    ZAN_DECLARE_CLASS(zanActor);

  public:
    zanActor();
    // Frees the animation player, the render model still held and the counted references.
    ~zanActor() override;

    // The game object's and the world object's slots.
    void Tick() override;
    void OnRemove() override;
    void Remove() override;
    void PrintInfo(FILE *file) override;
    void PlaySound(const zanStr &name) override;
    void Spawn() override;
    void OnTouch(zanWorldObject *other) override;
    void OnDamage(zanWorldObject *inflictor, zanDict *damage, int amount) override;
    void OnActivate(zanWorldObject *other) override;
    void OnDeactivate(zanWorldObject *other) override;
    bool OnCollide(zanCModel *model) override;
    void OnOutOfBounds() override;
    int GetWaterLevel() override;
    // The slots actors add.
    virtual void OnDeath(zanWorldObject *killer, zanDict *damage);
    virtual void OnBeginLevel();
    virtual void OnPostBeginLevel();
    virtual void OnEndLevel();
    virtual void UpdateMovement();
    virtual void OnSleep();
    virtual void OnWake();
    virtual void OnRestore();
    virtual void ConstructScriptObject(const zanStr &className);
    // The definition's file and entry, for a message about what it names; null without one.
    const char *DefinitionOrigin() const;

    // The bottom of the collision extent above the origin; the animation state supplies it.
    float BaseOffset() const override;

    // Gives the actor its render model, once: the first model wins. An animation name of
    // "_morph" chooses a vertex-morph model; any other name is the animation file whose first
    // animation starts.
    void SetModel(const zanStr &model, const zanStr &animation);
    // A render model whose loaded model has at least one node.
    bool ModelValid() const;

    // What the render model gives the animation player: its animation block (null without a
    // render model), its model's path for messages (null without a model) and the removal of
    // the trails attached to its nodes.
    animBlock_s *AnimBlock() const override;
    const char *ModelName() const override;
    void RemoveModelTrails() override;
    // The player's body; the weapon says so too.
    bool KeepsFullSpeed() const override { return Kind() == kind_t::player; }

    // The counted references: a setter takes a reference on the new object and lets go of the
    // old one. The head-track target is kept only by an actor with head tracking.
    zanWorldObject *HeadTrackTarget() const { return headTrackTarget; }
    void SetHeadTrackTarget(zanWorldObject *object);
    zanWorldObject *Activator() const { return activator; }
    void SetActivator(zanWorldObject *object);

    // Moves by vMovement through the collision model; a dead actor slides through actors along
    // the floors. Notes in AF_COLLIDEDWITHWALL whether the move ran into a wall.
    void MoveAndSetCollidedStatus() final {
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

    // The per-tic life (game/actors/actorTick.cpp). DoHeadTrack turns head.headTurnAngle and
    // head.headTiltAngle towards the head-track target, or blends them back without one;
    // AlignToFloor eases qLerpRotation towards the floor's rotation and applies it to qRotation.
    void DoHeadTrack();
    void AlignToFloor();
    // The sector's horizontal run over rise from a to b when b's floor lies higher, else 1;
    // 0 when the rise is too small to square.
    static float GetUpHillCosine(const sector_t &sector, const zanVec3 &a, const zanVec3 &b);
    // Tick refreshes bound from the render model's box only when the rotation, the scale or the
    // box changed since the last refresh; otherwise it puts back the box it computed then.
    struct boundCache_t {
        zanQuat rotation;
        zanVec3 scale;
        zanBound model;
        zanBound result;
        bool valid = false;
    };
    boundCache_t boundCache;

    // Sets (clear false) or clears the placement's bit in the map's persistent actor mask, so
    // that a placed actor whose job is done stays gone; nothing for an actor the map did not place.
    void MarkPersistentBit(bool clear) final {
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

    // Probes, area actions and effects (game/actors/actorProbes.cpp): what the AI, cinematics,
    // frame actions and scripts ask of the actor's surroundings. The position probes are trial
    // moves that put the actor back exactly as it was. Angles run from +y towards +x, as yaw does.
    bool CheckPosition(const zanVec3 &point);
    // The point radii x radius away in the direction angle.
    bool CheckPosition(float angle, float radii);
    // Whether one of 11 probes at distance, from 0 to 110 degrees around the centre (or the
    // origin), is blocked; the probes never look behind.
    bool IsObstructed(const zanVec3 &centre, float distance);
    bool IsObstructed(float distance);
    // The first spot on rings out to distance (in to 0 for a negative one) whose 11 probes pass;
    // the origin when none does.
    void GetCollisionFreePosition(zanVec3 &out, float distance);
    // The yaw to walk towards the point; an obstacle is sidestepped to the right or the left by
    // the object id's parity. A stationary actor keeps its yaw.
    float GetAvoidanceAngle(const zanVec3 &point, float radii);
    float GetTurnYaw(const zanVec3 &point) const;
    // True with odds of about 1 in 2^(n - 1), n clamped to 1..31; one step of the game's generator.
    bool RandomDecision(int n);
    // The actor's frame for attached points: its ground rotation and its yaw turned half a circle.
    zanQuat GetWorldOrientation() const;
    // A point of the actor's frame, scaled by the actor's scale, in the world.
    zanVec3 GetTransformedVector(const zanVec3 &local) const;
    zanVec3 GetTransformedVector(const zanVec3 &local, const zanQuat &orientation) const;
    // Effects at a point of the actor's frame, with its rotation or the one given; the effect
    // manager spawns them.
    class zanFx *SpawnFx(const zanStr &name, const zanVec3 &local);
    class zanFx *SpawnFx(const zanStr &name, float x, float y, float z);
    class zanFx *SpawnFx(const zanStr &name, const zanVec3 &local, const zanQuat &rotation);
    class zanFx *SpawnFx(const zanStr &name, float x, float y, float z, const zanQuat &rotation);
    class zanFx *SpawnProjectile(const zanStr &name, const zanVec3 &local, const zanVec3 &target,
                                 float maxPitch);
    // Applies the damage class to the solid actors of another type within range x 10.24 of the
    // point of the actor's frame. The actor's own bound is left as it is.
    void MeleeObject(const zanStr &damage, const zanVec3 &local, float range);
    // Runs the script method on every other solid actor within the actor's bound around the point.
    void InteractActorsAtPosition(const zanVec3 &point, const zanStr &method, float a, float b, float c,
                                  float d);

    // Definitions and spawning (game/actors/actor.cpp). Spawn reads the definition's keys through
    // the three steps below; the level loader then copies the placement in with SetSpawnParams
    // (before it stores the record in mapActor) and gives the map's model.
    void SetSpawnParams(mapActor_t *record);
    // A number of the definition, its default when the key is missing or its value is not a
    // finite number (refused with a warning by the definition's block).
    void ReadDefinitionFloat(const char *key, float &out, float defaultValue) const;
    void SetFlagsFromDefinition();
    void InitFootSteps();
    void SetupHeadTrack();
    // The footstep of the floor's surface kind, or of kind 0 when that kind has none.
    void PlayFootStepSound();
    // The placement's tag, -1 for an actor the map did not place.
    int TID() const;
    // Element i of spawnParams; -1 outside 0..7.
    int16_t SpawnParams(int i) const;
    // Whether the placement's bit is set in the map's persistent actor mask (picked up, killed,
    // triggered); false for an actor the map did not place.
    bool IsPersistentMarked() const;

    static constexpr int NUM_FOOTSTEP_SOUNDS = 10;
    static constexpr int NUM_SPAWN_PARAMS = 8;

    // The flags, bound, step and base heights, clip flags, first spawn flags, map placement and
    // render model are the body record's (actorBody_t), which the rooms below read.
    // The definition block from "defs/actors/" (the definition manager's); null without one.
    zanDict *definition = nullptr;
    int16_t health = 100;
    int32_t gameTicks = 0;             // tics since Spawn
    int32_t defType = -1;              // the number of the definition block
    zanAnimState *animState = nullptr; // owned; its owner is this actor
    float triggerDelay = 0.0f;
    float animSpeed = 4.0f;     // the frame time callers start animations with
    int32_t modelVariation = 0; // index into each model node's variation list
    int32_t spawnFlags2 = 0;
    int32_t spawnFlags3 = 0;
    int16_t spawnParams[NUM_SPAWN_PARAMS] = {};

    // The running effect program and the fades it drives (the renderer draws by them).
    actorFxProgram_t fx;

    zanScriptObject *scriptObject = nullptr; // the bound script class instance; null without one
    actorHeadTrack_t head;                   // the head's turn towards the head-track target

  protected:
    // The player's body is of the player's kind.
    explicit zanActor(kind_t kind);

  private:
    // The binding Remove destroyed, kept until the actor is freed (see Remove).
    zanScriptObject *removedScriptObject = nullptr;
    zanWorldObject *headTrackTarget = nullptr;
    // CheckPosition's trial move. The fans of probes below want only each probe's answer (and
    // the avoidance the wall bits of its first), so theirs is the collision model's test move: a
    // crowd blocks most of their probes, and such a probe stops at the first actor in its way.
    enum class trial_t { whole, answerAndWallBits, answer };
    bool TrialMove(const zanVec3 &point, trial_t kind);

  public:
    zanQuat qLerpRotation;    // the floor alignment applied
    zanQuat qGroundRotation;  // the floor alignment turned towards
    bool bTriggering = false; // a delayed trigger counts down

  private:
    zanWorldObject *activator = nullptr;

  public:
    zanStr footStepSounds[NUM_FOOTSTEP_SOUNDS]; // per floor surface kind
    float sleepRange = 16777216.0f;             // squared: 4096 units
    // The trails on the model's nodes are the world object's attachedTrails, where the trail
    // manager links every trail it spawns on an object.

    void ReleaseReferences();

    // Events: damage without a damage class, knockback and triggering (the slots are above).
    // Damage as OnDamage takes it, without impact or knockback.
    void InflictGenericDamage(zanActor *attacker, int amount);
    // Pushes the actor horizontally away from the point; no push beyond force x 10.24 units.
    void ApplyForce(const zanVec3 &point, float force);
    // Activates the actor now, or after its placement's trigger delay (Tick counts it down); a
    // trigger while one is pending is ignored.
    void Trigger(zanWorldObject *activator);
    // A placed actor with a trigger animation waits for its trigger again, hidden unless the
    // placement shows it, optionally held on the animation's first frame.
    void ResetTriggerAnimation();
    // The placement's trigger delay, which Tick counts down by 0.05 a tic: a float, stored in the
    // record's triggerAnim word.
    static float RecordTriggerDelay(const mapActor_t &record);
    // The placement's trigger animation, the byte at +135 (spawnParam1); 0 for none.
    static int RecordTriggerAnimation(const mapActor_t &record) { return record.spawnParam1; }
};

namespace zanGameActors {
// The object's health when it is an actor; false, with health untouched, for any other object.
// The rooms above that are handed plain game objects (the HUD's boss bar) read it here.
bool Health(const zanGameObject *object, int &health);
} // namespace zanGameActors
