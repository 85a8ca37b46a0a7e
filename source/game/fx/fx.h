// zanFx: one live visual effect, a small world object made from one entry of an effect file. It
// flies, falls, bounces or sticks through the collision model, fires the entry's events (child
// effects, sounds, damage) and carries what the particle renderer draws: the sprite frame, the
// scale, the in-plane angle, two colours and a draw matrix.
//
//     zanFx *fx = zanGame::cFxManager->SpawnFX("fx/smoke.zfx", actor, zanVec3(), at, rotation,
//                                               actor->sector, nullptr, true);
//
// The collision model knows it by its kind (zanWorldObject::kind_t::effect) and passes it
// through its owner. Times are frames of 1/15 s, counted down 0.25 a tic at game speed 1. Main
// thread only.
#pragma once

#include "framework/linklist.h"
#include "game/world/worldObject.h"
#include "math/matrix.h"
#include "math/plane.h"
#include "math/quat.h"
#include "math/vector.h"

#include <cstdint>

struct fxinfo_t;
struct fxEvent_t;
template <class T> class zanArray;

class zanFx : public zanWorldObject {
    ZAN_DECLARE_CLASS(zanFx);

  public:
    zanFx();
    // Unlinks the live-list node and lets go of the parent and the owner.
    ~zanFx() override;

    void Tick() override;
    void OnRemove() override;
    void Remove() override;
    void Spawn() override;
    void OnTouch(zanWorldObject *other) override;
    void OnActivate(zanWorldObject *other) override;
    void OnDeactivate(zanWorldObject *other) override;
    bool OnCollide(zanCModel *model) override;
    void OnOutOfBounds() override;
    // The world object's own answer, final so that the tic's calls (every move asks) are inline.
    int GetWaterLevel() final { return PlainWaterLevel(); }

    void InitializeFxData();
    // The steps of a tic take the game speed it read once.
    void UpdateMovement(float speed);
    void CheckExpire();
    void ImpactObject(zanWorldObject *hit, const zanVec3 &normal);
    void ImpactWall(const zanVec3 &normal);
    void ImpactSurface(const zanVec3 &normal);
    zanFx *SpawnImpactFx(int impactType, const zanVec3 &normal, bool damage, bool blood);
    // Fires an event slot: its child effect (from the point ahead of the effect), its sound, and
    // for the tic events every eighth game time its range damage. The unused object argument
    // keeps the callers' form.
    zanFx *Event(fxEvent_t *ev, zanWorldObject *unused, const zanQuat &rotation, bool blood);
    // The same along the velocity.
    zanFx *Event(fxEvent_t *ev, zanWorldObject *unused, bool blood);
    void ExplosionEvent(fxEvent_t *ev);
    void RangeDamageEvent(fxEvent_t *ev);
    zanFx *SpawnChild(const zanStr &path, const zanQuat &rotation, bool blood);
    // Counted references: the new object is held before the old one is let go.
    void SetOwner(zanWorldObject *object);
    void SetParent(zanFx *fx);
    zanWorldObject *Owner() const { return owner; }
    // An effect flies out of its owner without meeting it.
    const zanWorldObject *PassesThrough() const override { return owner; }
    zanFx *Parent() const { return parent; }
    // Submerged: in water at level 3, outside an antigravity area.
    bool InWater();

    // Appearance, once per running tic (in this order), and the colours at spawn.
    void UpdateAnimation(float speed);
    void UpdateScaling(float speed);
    void UpdateFade();
    void RandomizeColors();
    // The particle renderer's matrix: flat, on the floor, facing the camera or the rotation.
    const zanMatrix &GetDrawMatrix();
    // The in-plane angle and pivot, then the draw matrix; events and trails place by it.
    zanMatrix GetOrientationMatrix();
    // Colour jitter on byte channels; amounts are signed 8-bit values.
    static void SetHue(zanVec3 &out, int hue, const zanVec3 &in);
    static void SetSaturation(zanVec3 &out, int saturation, const zanVec3 &in);
    static void SetBrightness(zanVec3 &out, int brightness, const zanVec3 &in);

    enum ticStep_e : uint8_t {
        TIC_EVENTS = 0x1,   // onTick or onWaterTick fires something
        TIC_COLLIDES = 0x2, // a collision response: the effect moves through the collision model
        TIC_BULLET = 0x4,
        TIC_ATTACHED = 0x8, // bAttachSource
        TIC_PERPOLY = 0x10, // bPerPolyCollision
    };

  private:
    // The bodies of UpdateMovement and UpdateFade, which the tic makes inline.
    void StepMovement(float speed);
    void StepFade();
    // UpdateMovement's collision path, which returns false when a contact removed the effect.
    bool MoveThroughModel(float speed, int waterLevel);
    // Whether a move from that water level crossed the surface, outside antigravity before and
    // after; then the splash event and the removal it may ask for.
    bool CrossesWaterSurface(int waterLevel, bool wasAntiGravity) const {
        return sector != nullptr && sector->area != nullptr && !wasAntiGravity &&
               !(sector->area->flags & AAF_ANTIGRAVITY) &&
               ((waterLevel == WLT_UNDER) != (PlainWaterLevel() == WLT_UNDER));
    }
    void CrossWaterSurface();
    // The slow halves of UpdateFade and CheckExpire, apart so that their quick tests inline into
    // the tic: the alpha's step, and the end of a life (renewed, or its expiry events and removal).
    void StepAlpha(bool fadingIn, bool fadingOut);
    void Expire();

  public:
    // What every tic reads and writes, packed at the record's start, right after the world
    // object's fields, whose last ones are the free mover's: an effect is a plain mover plus
    // these, and a tic that spreads them over the record touches a cache line or two more of
    // every effect (with records only 16-byte aligned, no line can be given to them). Of the
    // colours the tic reads the alphas alone.
    zanVec4 color;
    zanVec4 envColor;
    fxinfo_t *fxInfo = nullptr; // its entry; the entry's live count changes with it
    float startDelay = 0.0f;
    float tickTime = 0.0f;
    float lifeTime = 0.0f;
    float scale = 1.0f;
    float scaleDest = 1.0f;
    float angle = 0.0f;
    float rotationSpeed = 0.0f;
    bool bAnimating = false;
    bool bRenew = false;
    // What the entry asks of every tic (TIC_ bits), read from it once at the start: an entry is
    // filled once when its file loads, and the manager drops its files only after removing every
    // effect, so the answers hold for the effect's whole life.
    uint8_t ticSteps = 0;
    // Read by the tic only while it animates or moves as a bullet.
    int animTicker = 0;
    unsigned int frame = 0;
    float forwardSpeed = 0.0f;
    float initialSpeedSq = 0.0f;
    // The move's clip flags from the entry, before the rules of each move (the per-polygon
    // setting, a slow horizontal speed).
    uint32_t clipFlags = 0;
    zanLinklist<zanFx> fxLink;
    zanArray<fxinfo_t> *fxFile = nullptr; // the entries of its file

  private:
    zanWorldObject *owner = nullptr; // counted
    zanFx *parent = nullptr;         // counted

  public:
    zanVec3 vOffset;
    zanVec3 vSpawnVelocity;
    zanVec3 vMuzzleOffset;
    zanMatrix drawMatrix;
    zanPlane cachedPlane;
    zanQuat cachedRotation;
    float viewDistSq = 0.0f;
    int impactCount = 0;
    bool bGreenBlood = false;
};
