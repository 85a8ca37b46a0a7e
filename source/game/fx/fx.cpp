// The effect object: its start from an entry, its tic (with the steps of its appearance: the
// sprite frame, the scale and the alpha, kept beside the tic so that their quick answers are
// inlined into it), its movement through the collision model, its answers to contacts and its
// events (child effects, sounds, explosions, range damage).
#include "game/fx/fx.h"

#include "framework/dict.h"
#include "game/base/gameInterface.h"
#include "game/base/playView.h"
#include "game/collision/cmodel.h"
#include "game/fx/fxInfo.h"
#include "game/fx/fxManager.h"
#include "game/fx/trail.h"
#include "game/world/world.h"
#include "math/random.h"
#include "math/zmath.h"
#include "renderer/sprite.h"

#include <cstdint>
#include <new>
#include <type_traits>

namespace {

// The clip flags of an effect's move. A bullet, or an effect that answers actors, traces against
// everything; the others pass through statics and actors.
constexpr uint32_t clipHitAll = CF_CLIPEDGES | CF_DROPOFF | CF_COLLIDEFLOORS | CF_HITSCAN | CF_NOSTEPDOWN |
                                CF_COLLIDECORPSES | CF_NOCEILINGADJUST | CF_ALLOWRESTRICTEDAREAS |
                                CF_ACTORMOVE | CF_USEBRIDGES;
constexpr uint32_t clipHitWorld = (clipHitAll & ~CF_USEBRIDGES) | CF_NOCLIPSTATICS | CF_NOCLIPACTORS;
static_assert(clipHitAll == 0x1C089305u && clipHitWorld == 0x0C089365u);

// The clip-result bits an effect answers.
constexpr uint32_t hitObject = CR_ACTOR | CR_STATIC;
constexpr uint32_t hitSurface = CR_FLOOR | CR_CEILING;

// What a collision response value asks for; any other value is no response.
enum { RESPONSE_IMPACT = 1, RESPONSE_BOUNCE = 2, RESPONSE_BOUNCE_TOO = 3 };

bool Bounces(int response) {
    return response == RESPONSE_BOUNCE || response == RESPONSE_BOUNCE_TOO;
}

// The approximate unit vector: a zero vector stays zero.
zanVec3 Normalized(const zanVec3 &v) {
    return v * zanMath::InvSqrt(v.UnitSq());
}

// One signed component of the random direction: (Int() % 20000 - 10000) x 0.0001.
float RandomComponent() {
    return static_cast<float>(zanRand::Int() % 20000 - 10000) * 0.0001f;
}

// The slot of onImpact that answers an impact type; types from data outside the slots use the
// default slot.
fxEvent_t &ImpactSlot(fxinfo_t *info, int type) {
    if (type < IT_DEFAULT || type >= NUM_IMPACT_TYPES) {
        type = IT_DEFAULT;
    }
    return info->onImpact[type];
}

// The glare effect (a counted reference), which the render scene's glare pass will take over.
zanFx *glare = nullptr;

void SetGlare(zanFx *fx) {
    zanGameObject::SwapReference(glare, fx);
}

// A contact the collision model reported during a move. What it sets off (damage, deaths, child
// effects, explosions, removal) waits until the move is over: it could spawn, move or remove
// objects in the lists and the tree the model is walking, and a child's own move would nest.
struct fxContact_t {
    uint32_t clipResult;
    zanWorldObject *hit; // counted while the contact waits
    zanVec3 normal;
    zanVec3 floorNormal;
    zanVec3 ceilingNormal;
    zanVec3 at;
    sector_t *sector;
};

// The contacts of the move in progress. A move reports a handful at most (its passes stop at the
// first surface answered); any beyond the list's room are dropped.
struct fxContacts_t {
    static constexpr int MAX_CONTACTS = 4;
    // Unmade until a contact is made in place: every move has a list, and few report anything.
    fxContacts_t() {}
    union {
        fxContact_t list[MAX_CONTACTS];
    };
    int count = 0;
};
static_assert(std::is_trivially_destructible_v<fxContact_t>);
fxContacts_t *activeContacts = nullptr;

// The objects a range damage reaches, held while the damage is dealt: a death may remove them or
// relink others in the sector's list. Nested calls stack above the outer call's targets.
zanStack<zanWorldObject *> rangeTargets{128};

// The contacts of a finished move, answered in the order the model reported them, each where it
// happened; the effect then stands where the move left it.
void ApplyContacts(zanFx &fx, fxContacts_t &contacts) {
    for (int i = 0; i < contacts.count; i++) {
        fxContact_t &c = contacts.list[i];
        // An earlier contact of the same move may have removed the effect or the object hit.
        if (!fx.IsStale() && (c.hit == nullptr || !c.hit->IsStale())) {
            const zanVec3 origin = fx.vOrigin;
            sector_t *const current = fx.sector;
            const bool relink = c.sector != nullptr && c.sector != current;
            fx.vOrigin = c.at;
            if (relink) {
                fx.SetSector(c.sector);
            }
            if (c.clipResult & hitObject) {
                fx.ImpactObject(c.hit, c.normal);
            } else if (c.clipResult & CR_WALL) {
                fx.ImpactWall(c.normal);
            } else {
                if (c.clipResult & CR_FLOOR) {
                    fx.ImpactSurface(c.floorNormal);
                }
                if (c.clipResult & CR_CEILING) {
                    fx.ImpactSurface(c.ceilingNormal);
                }
            }
            fx.vOrigin = origin;
            if (relink && current != nullptr) {
                fx.SetSector(current);
            } else {
                if (relink) {
                    fx.sectorLink.Remove();
                }
                // Sticking to a target changes only the pointer, never the sector's list.
                fx.sector = current;
            }
        }
        if (c.hit != nullptr) {
            c.hit->RemoveRef();
        }
    }
    contacts.count = 0;
}

// Off the surface: the velocity loses its part along the normal, and the mass gives it back.
void Bounce(zanFx &fx, const zanVec3 &normal) {
    fx.vVelocity -= normal * (fx.vVelocity.Dot(normal) * (fx.bounceDamp + 1.05f));
}

// A bullet's impact effects: on its first three contacts, the third one removing it.
void CountBulletImpact(zanFx &fx) {
    if (fx.impactCount++ >= 2) {
        fx.Remove();
    }
}

// Submerged at a water level already read: under water, outside an antigravity area.
bool Submerged(const sector_t &sector, int waterLevel) {
    return sector.area != nullptr && !(sector.area->flags & AAF_ANTIGRAVITY) && waterLevel == WLT_UNDER;
}

// What an entry asks of every tic of its effects.
uint8_t TicSteps(const fxinfo_t &info) {
    uint8_t steps = 0;
    if (info.onTick.Fires() || info.onWaterTick.Fires()) {
        steps |= zanFx::TIC_EVENTS;
    }
    if (info.onCollideFloor != 0 || info.onCollideWall != 0 || info.onCollideActor != 0) {
        steps |= zanFx::TIC_COLLIDES;
    }
    if (info.bBullet) {
        steps |= zanFx::TIC_BULLET;
    }
    if (info.bAttachSource) {
        steps |= zanFx::TIC_ATTACHED;
    }
    if (info.bPerPolyCollision) {
        steps |= zanFx::TIC_PERPOLY;
    }
    return steps;
}

// The clip flags an entry gives every move of its effects.
uint32_t EntryClipFlags(const fxinfo_t &info) {
    uint32_t flags = info.bBullet || info.onCollideActor != 0 ? clipHitAll : clipHitWorld;
    if (info.onCollideWall == 0) {
        flags &= ~CF_CLIPEDGES;
    }
    if (info.onCollideFloor == 0) {
        flags &= ~CF_COLLIDEFLOORS;
    }
    return flags;
}

// The next step of a ping-pong sheet, which the frame does not advance.
unsigned int PingPongFrame(unsigned int frame, int count) {
    const int span = 2 * count - 2;
    return frame % static_cast<unsigned int>(span > 1 ? span : 1);
}

// Whether the alpha steps this tic, and which fades run. A time of -1 from the file would divide
// by zero: that fade is left out. Fully shown and neither fading, the round trip through the byte
// would give the same alphas. The quick half of UpdateFade, apart from StepAlpha so that the
// tic inlines it.
bool AlphaSteps(const zanFx &fx, bool &fadingIn, bool &fadingOut) {
    const fxinfo_t &info = *fx.fxInfo;
    fadingIn = info.fadeInTime != -1 && info.lifeTime - static_cast<int>(fx.lifeTime) < info.fadeInTime;
    fadingOut = info.fadeOutTime != -1 && static_cast<float>(info.fadeOutTime) > fx.lifeTime;
    return fadingIn || fadingOut || !(fx.color.w == 1.0f && fx.envColor.w == 1.0f);
}

} // namespace

zanFx *zanGameFx::Glare() {
    return glare;
}

void zanGameFx::ReleaseGlare() {
    SetGlare(nullptr);
}

ZAN_DEFINE_CLASS(zanFx, zanWorldObject);

zanFx::zanFx() : zanWorldObject(kind_t::effect, nullptr), fxLink(this) {
    radius = 8.0f;
    height = 8.0f;
    vVelocity = zanVec3();
    vMovement = zanVec3();
    vPrevOrigin = zanVec3();
    drawMatrix = zanMatrix();
    cachedPlane = zanPlane();
    cachedRotation = zanQuat::identity;
    forwardSpeed = 0.0f;
    tickTime = 0.0f;
}

zanFx::~zanFx() {
    if (fxLink.Next() != &fxLink) {
        zanGameFx::Manager().UnlinkLive(this);
        fxLink.Remove();
    }
    if (glare == this) {
        glare = nullptr;
    }
    SetParent(nullptr);
    SetOwner(nullptr);
}

void zanFx::SetOwner(zanWorldObject *object) {
    SwapReference(owner, object);
}

void zanFx::SetParent(zanFx *fx) {
    SwapReference(parent, fx);
}

bool zanFx::InWater() {
    if (sector == nullptr || sector->area == nullptr) {
        return false;
    }
    return Submerged(*sector, GetWaterLevel());
}

void zanFx::Remove() {
    zanWorldObject::Remove();
}

void zanFx::OnRemove() {
    zanGameFx::Manager().UnlinkLive(this);
    SetParent(nullptr);
    SetOwner(nullptr);
    // Only the level's end removes an effect the glare still holds: let go, so that it is freed.
    if (glare == this) {
        SetGlare(nullptr);
    }
    zanWorldObject::OnRemove();
}

void zanFx::OnTouch(zanWorldObject *) {
}

void zanFx::OnActivate(zanWorldObject *) {
}

void zanFx::OnDeactivate(zanWorldObject *) {
}

void zanFx::OnOutOfBounds() {
    Remove();
}

void zanFx::Spawn() {
    zanWorldObject::Spawn();
    // Only SpawnFX gives an effect its entry; one made any other way (a script naming the class)
    // has nothing to start from and goes at once.
    if (fxInfo == nullptr) {
        Remove();
        return;
    }
    InitializeFxData();
    zanGameFx::Manager().LinkLive(this);
}

void zanFx::InitializeFxData() {
    fxinfo_t *info = fxInfo;

    vVelocity = zanVec3();
    startDelay = 0.0f;
    scale = 1.0f;
    scaleDest = 1.0f;
    impactCount = 0;
    bGreenBlood = false;
    angle = 0.0f;
    rotationSpeed = 0.0f;
    forwardSpeed = 0.0f;
    initialSpeedSq = 0.0f;
    frame = 0;
    animTicker = 0;
    lifeTime = 0.0f;
    // A pooled object still holds its last life's matrix caches and muzzle offset, which would
    // answer for this entry (a floor matrix for an unturned rotation entry, say).
    vMuzzleOffset = zanVec3();
    drawMatrix = zanMatrix();
    cachedPlane = zanPlane();
    cachedRotation = zanQuat::identity;

    // The spawn frame.
    zanMatrix frameMatrix;
    if (!info->bNoDirection) {
        if (info->bProjectile && owner != nullptr) {
            qRotation = owner->GetAimRotation(vOrigin);
        }
        frameMatrix = zanMatrix(qRotation);
    }

    bAnimating = info->sprite != nullptr && info->sprite->sprites.Length() > 1;
    bRenew = false;
    animTicker = info->animSpeed;

    // The game generator's draws, in this order.
    startDelay = static_cast<float>(zanGameFx::RandomBound(info->restart));
    lifeTime =
        static_cast<float>(info->lifeTime) + static_cast<float>(zanGameFx::RandomBound(info->lifeTimeRandom));

    scale = info->scale;
    if (info->scaleRandom != 0.0f) {
        scale += zanRand::Float() * info->scaleRandom;
    }
    scaleDest = info->scaleDest;
    if (info->scaleDestRandom != 0.0f) {
        scaleDest += zanRand::Float() * info->scaleDestRandom;
    }
    forwardSpeed = info->forwardSpeed;
    if (info->forwardSpeedRandom != 0.0f) {
        forwardSpeed += zanRand::Float() * info->forwardSpeedRandom;
    }
    angle = info->rotationOffset;
    if (info->rotationOffsetRandom != 0.0f) {
        angle += zanRand::Float() * info->rotationOffsetRandom;
    }
    rotationSpeed = info->rotationSpeed;
    if (info->rotationSpeedRandom != 0.0f) {
        rotationSpeed += zanRand::Float() * info->rotationSpeedRandom;
    }
    gravity = info->gravity;
    if (info->gravityRandomScale != 0.0f) {
        gravity += zanRand::Float() * info->gravityRandomScale;
    }

    // The direction: the translation jittered axis by axis, turned into the spawn frame, then
    // blended towards a random direction.
    const zanVec3 &t = info->translation;
    const zanVec3 &jitter = info->translationRandom;
    const zanVec3 a1 = Normalized(zanVec3(RandomComponent(), t.y, t.z));
    const zanVec3 b1 = Normalized(t);
    const zanVec3 d1 = b1 + (a1 - b1) * jitter.x;
    const zanVec3 a2 = Normalized(zanVec3(d1.x, RandomComponent(), d1.z));
    const zanVec3 b2 = Normalized(d1);
    const zanVec3 d2 = b2 + (a2 - b2) * jitter.y;
    const zanVec3 a3 = Normalized(zanVec3(d2.x, d2.y, RandomComponent()));
    const zanVec3 b3 = Normalized(d2);
    const zanVec3 d3 = b3 + (a3 - b3) * jitter.z;
    zanVec3 dir;
    if (d3.x != 0.0f || d3.y != 0.0f || d3.z != 0.0f) {
        const zanVec3 w = Normalized(frameMatrix.TransformDirection(d3));
        zanVec3 g;
        g.x = RandomComponent();
        g.y = RandomComponent();
        g.z = RandomComponent();
        dir = w + (Normalized(g) - w) * info->translationRandomGlobal;
    }
    vVelocity = dir * forwardSpeed;
    if (info->bAddOffset) {
        vVelocity += vSpawnVelocity;
    }

    // The offset.
    vOffset = info->offset;
    for (int i = 0; i < 3; i++) {
        if (info->offsetRandom[i] != 0.0f) {
            vOffset[i] += zanRand::Float() * info->offsetRandom[i];
        }
    }
    const bool collides = info->onCollideActor != 0 || info->onCollideWall != 0 || info->onCollideFloor != 0;
    if (vOffset.x != 0.0f || vOffset.y != 0.0f || vOffset.z != 0.0f) {
        const zanVec3 p = vOrigin + frameMatrix.TransformDirection(vOffset);
        if (!info->bWeaponView && sector != nullptr && collides) {
            MoveToPosition(p.x, p.y);
            vOrigin.z = p.z;
        } else {
            vOrigin = p;
        }
    }

    // Kept between the floor and the ceiling along its first step.
    if (info->onCollideFloor != 0 && sector != nullptr && vVelocity.UnitSq() > 0.1f) {
        const zanVec3 e = vOrigin + vVelocity;
        if (vOrigin.z < sector->FloorHeightAt(vOrigin.x, vOrigin.y)) {
            float f = 1.0f;
            sector->floorPlane.Intersect(vOrigin, e, f, 0.0f, false);
            if (f != 1.0f) {
                vOrigin = vOrigin + (e - vOrigin) * f;
            }
        }
        if ((sector->flags & AAF_CEILING) &&
            sector->CeilingHeightAt(vOrigin.x, vOrigin.y) < vOrigin.z + vVelocity.z) {
            float f = 1.0f;
            sector->ceilingPlane.Intersect(vOrigin, e, f, 0.0f, false);
            if (f != 1.0f) {
                vOrigin = vOrigin + (e - vOrigin) * f;
            }
        }
    }

    RandomizeColors();
    const float alpha = info->fadeInTime == 0 ? 1.0f : 0.0f;
    color.w = alpha;
    envColor.w = alpha;

    friction = 1.0f - info->friction;
    airFriction = info->airFriction;
    waterFriction = 1.0f - info->waterFriction;
    bounceDamp = info->mass;
    initialSpeedSq = vVelocity.UnitSq();
    ticSteps = TicSteps(*info);
    clipFlags = EntryClipFlags(*info);

    const zanStr *trails[] = {&info->trailDefinition_1, &info->trailDefinition_2, &info->trailDefinition_3,
                              &info->trailDefinition_4};
    for (const zanStr *name : trails) {
        if (name->Length() != 0) {
            zanGameFx::Trails().SpawnOnFx(*name, this);
        }
    }

    // The first tic that runs fires onTick.
    tickTime = 1.0f;
    if (owner != nullptr && info->bMuzzleEffect) {
        vMuzzleOffset = info->muzzleOffset;
    }
    if (info->bFlash) {
        SetGlare(this);
    }
}

// Out of the tic's line: the free path, which is most of the tics, then keeps the few registers it
// needs rather than saving all of those the collision model's call takes.
[[gnu::noinline]] bool zanFx::MoveThroughModel(float speed, int waterLevel) {
    const bool wasAntiGravity = sector->area != nullptr && (sector->area->flags & AAF_ANTIGRAVITY);
    // InWater() before the move, from the level already read: nothing has moved it since.
    if (Submerged(*sector, waterLevel)) {
        vVelocity.x *= waterFriction;
        vVelocity.y *= waterFriction;
        if (vVelocity.z < 0.0f) {
            vVelocity.z *= 0.905f;
        }
    } else if (friction != 1.0f && OnGround()) {
        vVelocity.x *= friction;
        vVelocity.y *= friction;
    }
    if (vVelocity.UnitSq() > 0.1f && zanGame::cCModel != nullptr) {
        uint32_t flags = clipFlags;
        if ((ticSteps & TIC_PERPOLY) && zanGameFx::Manager().AllowPerPolyCollision()) {
            flags |= CF_PERPOLYGON;
        }
        if (vVelocity.x * vVelocity.x + vVelocity.y * vVelocity.y <= 0.1f) {
            flags &= ~(CF_CLIPEDGES | CF_DROPOFF);
        }
        vMovement = vVelocity * speed;

        fxContacts_t contacts;
        fxContacts_t *outer = activeContacts;
        activeContacts = &contacts;
        zanGame::cCModel->MoveObject(this, flags);
        activeContacts = outer;
        if (!(flags & CF_NOCLIPACTORS)) {
            LinkArea();
        }
        // Most moves report nothing.
        if (contacts.count != 0) {
            ApplyContacts(*this, contacts);
        }
        if (bStale) {
            return false;
        }
    }
    if (CrossesWaterSurface(waterLevel, wasAntiGravity)) {
        CrossWaterSurface();
    }
    return true;
}

[[gnu::always_inline]] inline void zanFx::StepMovement(float speed) {
    vVelocity.z += gravity * speed;
    if ((ticSteps & TIC_BULLET) && 0.65f * initialSpeedSq > vVelocity.UnitSq()) {
        Remove();
        SetParent(nullptr);
        return;
    }
    if (airFriction != 0.0f) {
        vVelocity += zanVec3(0.0f, -airFriction, 0.0f) * qRotation;
    }
    // The level before the move, read only now: it follows the origin and the sector, which
    // neither the cut-off nor the push changes, and so is held across no call.
    const int waterLevel = GetWaterLevel();

    if (sector != nullptr && (ticSteps & TIC_COLLIDES)) {
        if (!MoveThroughModel(speed, waterLevel)) {
            return;
        }
    } else {
        vOrigin += vVelocity;
        // The free path keeps the sector: without water there before the move, none after.
        if (waterLevel != WLT_INVALID && CrossesWaterSurface(waterLevel, false)) {
            CrossWaterSurface();
        }
    }
    if ((ticSteps & TIC_ATTACHED) && owner != nullptr) {
        vOrigin = owner->vOrigin + fxInfo->offset;
    }
}

void zanFx::UpdateMovement(float speed) {
    StepMovement(speed);
}

[[gnu::always_inline]] inline void zanFx::StepFade() {
    bool fadingIn = false;
    bool fadingOut = false;
    if (AlphaSteps(*this, fadingIn, fadingOut)) {
        StepAlpha(fadingIn, fadingOut);
    }
}

void zanFx::UpdateFade() {
    StepFade();
}

void zanFx::Tick() {
    if (bStale) {
        return;
    }
    zanWorldObject::Tick();
    if (bStale) {
        return;
    }
    // Read once: the steps below all run at the speed the tic started with.
    const float speed = zanGame::GameSpeed();
    startDelay -= 0.25f * speed;
    if (startDelay > 0.0f) {
        return;
    }
    // Most entries fire nothing each tic: their effects keep no clock for it, which nothing else
    // reads, and skip the water test and the event.
    if ((ticSteps & TIC_EVENTS) && tickTime >= 1.0f) {
        tickTime -= 1.0f;
        Event(InWater() ? &fxInfo->onWaterTick : &fxInfo->onTick, nullptr, true);
        // A step that removed the effect ends its tic: a removed effect neither moves nor
        // expires again.
        if (bStale) {
            return;
        }
    }
    // Most effects show one sprite frame: the call is made only for a sheet that plays.
    if (bAnimating) {
        UpdateAnimation(speed);
        if (bStale) {
            return;
        }
    }
    angle += rotationSpeed * 0.25f * speed;
    UpdateScaling(speed);
    StepFade();
    StepMovement(speed);
    if (bStale) {
        return;
    }
    lifeTime -= 0.25f * speed;
    CheckExpire();
    if (ticSteps & TIC_EVENTS) {
        tickTime += speed;
    }
}

void zanFx::UpdateAnimation(float gameSpeed) {
    if (!bAnimating || fxInfo->animType == 6) {
        return;
    }
    float rate = 15.0f;
    if (fxInfo->animFriction != 0.0f) {
        const float speed = zanMath::Sqrt(vVelocity.UnitSq());
        rate = zanMath::Min(speed / fxInfo->animFriction * 30.0f, 1.0f) * 15.0f;
    }
    animTicker -= static_cast<int>(rate * gameSpeed);
    if (animTicker > 0 || fxInfo->sprite == nullptr) {
        return;
    }

    const int count = static_cast<int>(fxInfo->sprite->sprites.Length());
    if (static_cast<int>(frame) + 1 == count) {
        switch (fxInfo->animType) {
        case 1:
            bAnimating = false;
            return;
        case 2:
            frame = 0;
            break;
        case 3:
            frame = PingPongFrame(frame, count);
            break;
        case 4:
            frame = static_cast<unsigned int>(zanRand::Max(count));
            break;
        case 5:
            frame = static_cast<unsigned int>(zanRand::Max(count));
            bAnimating = false;
            return;
        default:
            // A renewed one-shot plays again; the ticker stays run out, so the next tic steps.
            if (bRenew) {
                frame = 0;
                bRenew = false;
                return;
            }
            fxEvent_t *ev = InWater() ? &fxInfo->onWaterExpire : &fxInfo->onExpire;
            ExplosionEvent(ev);
            Event(ev, nullptr, true);
            Remove();
            return;
        }
    } else if (fxInfo->animType == 3) {
        frame = PingPongFrame(frame, count);
    } else if (fxInfo->animType == 4) {
        frame = static_cast<unsigned int>(zanRand::Max(count));
    } else {
        frame++;
    }
    // Reset, not increased: an overshoot is not carried into the next frame.
    animTicker = fxInfo->animSpeed;
}

void zanFx::UpdateScaling(float speed) {
    const float c = 0.25f * speed;
    if (fxInfo->bScaleLerp) {
        scale = zanMath::Min(scale + scaleDest * c * 10.24f, 4096.0f);
    } else if (scaleDest == 1.0f && scale > 0.0f && scale <= 4096.0f) {
        // Already at its end: the step below would add exactly zero.
    } else {
        scale = scale + (zanMath::Min(scaleDest * scale, 4096.0f) - scale) * c;
    }
}

void zanFx::StepAlpha(bool fadingIn, bool fadingOut) {
    int alpha = static_cast<int>(color.w * 255.0f);
    if (fadingIn) {
        // In 64 bits: a file's fade time may be the largest int, whose + 1 would overflow.
        alpha += static_cast<int>((255 / (int64_t(fxInfo->fadeInTime) + 1)) >> 1);
        if (alpha > 255) {
            alpha = 255;
        }
    }
    if (fadingOut) {
        alpha = static_cast<int>(lifeTime * 255.0f / static_cast<float>(int64_t(fxInfo->fadeOutTime) + 1));
        if (alpha < 0) {
            alpha = 0;
        }
    }
    color.w = static_cast<float>(alpha) / 255.0f;
    envColor.w = color.w;
}

void zanFx::CrossWaterSurface() {
    // A bullet rising out of the water makes no splash.
    if (!((ticSteps & TIC_BULLET) && vVelocity.z >= 0.0f)) {
        Event(&fxInfo->onWaterImpact, nullptr, true);
        if (fxInfo->bDestroyOnWaterSurface) {
            Remove();
        }
    }
}

bool zanFx::OnCollide(zanCModel *model) {
    const bool bullet = fxInfo->bBullet;
    const uint32_t result = model->ClipResult();
    if (bullet && (result & CR_CLAMPED)) {
        return true;
    }
    if (!(result & (hitObject | CR_WALL | hitSurface))) {
        return true;
    }
    sector_t *at = model->destSector != nullptr ? model->destSector : sector;
    // A bullet stays where it hit; the others go on from where they were once the contact is answered.
    if (bullet) {
        vOrigin = model->InterceptVector();
        if (model->destSector != nullptr) {
            SetSector(model->destSector);
        }
    }
    if (activeContacts != nullptr && activeContacts->count < fxContacts_t::MAX_CONTACTS) {
        zanWorldObject *hit = (result & hitObject) ? model->contactObject : nullptr;
        if (hit != nullptr) {
            hit->AddRef();
        }
        new (&activeContacts->list[activeContacts->count++])
            fxContact_t{result,
                        hit,
                        model->ContactNormal(),
                        at != nullptr ? at->floorPlane.Normal() : zanVec3(),
                        at != nullptr ? at->ceilingPlane.Normal() : zanVec3(),
                        model->InterceptVector(),
                        at};
    }
    return false;
}

void zanFx::ImpactObject(zanWorldObject *hit, const zanVec3 &normal) {
    int type = IT_DEFAULT;
    if (hit != nullptr) {
        type = hit->impactType;
        if (fxInfo->bStickOnTarget) {
            // It takes the object's sector without leaving its own sector's list.
            vOrigin = hit->vOrigin;
            sector = hit->sector;
        }
    }
    fxEvent_t &ev = ImpactSlot(fxInfo, type);
    if (ev.damageClass != nullptr) {
        if (hit == nullptr || ev.bExplode) {
            ExplosionEvent(&ev);
        } else {
            hit->InflictDamage(this, ev.damageClass);
        }
    }
    const int response = fxInfo->onCollideActor;
    if (Bounces(response)) {
        Bounce(*this, normal);
    } else if (response == RESPONSE_IMPACT) {
        const bool noBlood = hit != nullptr && hit->Body() != nullptr && (hit->Body()->flags & AF_NOBLOOD);
        Event(&ev, nullptr, normal.ToQuat(zanVec3::vecForward), !noBlood);
        Remove();
        SetParent(nullptr);
    }
}

void zanFx::ImpactWall(const zanVec3 &normal) {
    const int response = fxInfo->onCollideWall;
    const bool spawns = sector != nullptr && sector->area != nullptr && !fxInfo->bNoWallSpawn;
    if (Bounces(response)) {
        if (fxInfo->bBullet && spawns) {
            SpawnImpactFx(sector->area->wallImpactType, normal, true, true);
            CountBulletImpact(*this);
        }
        Bounce(*this, normal);
    } else if (response == RESPONSE_IMPACT) {
        if (spawns) {
            SpawnImpactFx(sector->area->wallImpactType, normal, true, true);
        }
        Remove();
        SetParent(nullptr);
    }
}

void zanFx::ImpactSurface(const zanVec3 &normal) {
    int type = IT_DEFAULT;
    if (sector != nullptr && sector->area != nullptr) {
        const bool steep =
            (sector->flags & AAF_SLOPETEST) ? sector->floorPlane.c <= 0.5f : (sector->flags & AAF_CLIFF) != 0;
        type = steep ? sector->area->wallImpactType : sector->area->footstepType;
    }
    const int response = fxInfo->onCollideFloor;
    if (Bounces(response)) {
        if (fxInfo->bStopAnimOnImpact) {
            bAnimating = false;
        }
        if (fxInfo->bBullet && !fxInfo->bNoGroundSpawn) {
            SpawnImpactFx(type, normal, true, true);
            CountBulletImpact(*this);
        }
        Bounce(*this, normal);
    } else if (response == RESPONSE_IMPACT) {
        if (!fxInfo->bNoGroundSpawn) {
            SpawnImpactFx(type, normal, true, true);
        }
        Remove();
        SetParent(nullptr);
    }
}

zanFx *zanFx::SpawnImpactFx(int impactType, const zanVec3 &normal, bool damage, bool blood) {
    fxEvent_t &ev = ImpactSlot(fxInfo, impactType);
    if (damage && ev.damageClass != nullptr) {
        if (ev.damageClass->GetBool("bTargetPlayer")) {
            if (owner != nullptr && owner->Kind() == kind_t::player) {
                owner->InflictDamage(owner, ev.damageClass);
            }
        } else {
            ExplosionEvent(&ev);
        }
    }
    return Event(&ev, nullptr, normal.ToQuat(zanVec3::vecForward), blood);
}

zanFx *zanFx::Event(fxEvent_t *ev, zanWorldObject *, bool blood) {
    // Only a child takes the rotation: most tic events spawn none, and skip the turn's square root.
    const zanQuat rotation = ev->fx.Length() != 0 ? vVelocity.ToQuat(zanVec3::vecForward) : zanQuat::identity;
    return Event(ev, nullptr, rotation, blood);
}

zanFx *zanFx::Event(fxEvent_t *ev, zanWorldObject *, const zanQuat &rotation, bool blood) {
    zanFx *result = this;
    const bool tick = ev == &fxInfo->onTick;
    if (ev->fx.Length() != 0) {
        zanFx *child = SpawnChild(ev->fx, rotation, blood);
        if (child != nullptr) {
            if (sector != nullptr) {
                child->SetSector(sector);
            }
            if (ev == &fxInfo->onWaterImpact && sector != nullptr && sector->area != nullptr) {
                child->vOrigin.z = sector->area->waterHeight;
            }
            // The parent is on its way out: its expiry child must not keep it.
            if (ev == &fxInfo->onExpire || ev == &fxInfo->onWaterExpire) {
                child->SetParent(nullptr);
            }
            if (!tick) {
                result = child;
            }
        }
    }
    if (ev->sound.Length() != 0) {
        result->PlaySound(ev->sound);
    }
    if ((tick || ev == &fxInfo->onWaterTick) && zanGame::cPlayView != nullptr &&
        zanGame::cPlayView->GameTicks() % 8 == 0) {
        RangeDamageEvent(ev);
    }
    return result;
}

zanFx *zanFx::SpawnChild(const zanStr &path, const zanQuat &rotation, bool blood) {
    if (zanGame::cFxManager == nullptr) {
        return nullptr;
    }
    const zanVec3 position = vOrigin + GetOrientationMatrix().TransformPoint(zanVec3::vecForward);
    return zanGame::cFxManager->SpawnFX(path, owner, vVelocity, position, rotation, sector, this, blood);
}

void zanFx::ExplosionEvent(fxEvent_t *ev) {
    if (ev->damageClass == nullptr || zanGame::cWorld == nullptr) {
        return;
    }
    // Unless the class spares the source, the blast does not know the owner (and so reaches it).
    // The reference stays held across the call, so the owner cannot be freed meanwhile.
    const bool spareSource = ev->damageClass->GetBool("bNoDamageSource");
    zanWorldObject *const held = owner;
    if (!spareSource) {
        owner = nullptr;
    }
    zanVec3 at = vOrigin;
    zanGame::cWorld->EmitExplosion(this, at, 0.0f, ev->damageClass);
    owner = held;
}

void zanFx::RangeDamageEvent(fxEvent_t *ev) {
    if (ev->damageClass == nullptr || sector == nullptr) {
        return;
    }
    float range = 1.0f;
    ev->damageClass->GetFloat("range", range, 1.0f);
    range *= 10.24f;
    const unsigned first = rangeTargets.Count();
    for (zanLinklist<zanWorldObject> *l = sector->objects.Next(); l != &sector->objects; l = l->Next()) {
        zanWorldObject *object = l->Owner();
        if (object == nullptr || object == this || object == owner || object->InstanceOf(&zanFx::info)) {
            continue;
        }
        if (object->Body() != nullptr && !(object->Body()->flags & AF_SOLID)) {
            continue;
        }
        const float d = zanMath::Sqrt(object->DistanceToPoint(vOrigin));
        if (object->radius + range > 0.5f * d) {
            object->AddRef();
            rangeTargets.Set(object);
        }
    }
    for (unsigned i = first; i < rangeTargets.Count(); i++) {
        if (!rangeTargets[i]->IsStale()) {
            rangeTargets[i]->InflictDamage(this, ev->damageClass);
        }
    }
    zanWorldObject *object = nullptr;
    while (rangeTargets.Count() > first && rangeTargets.Pop(object)) {
        object->RemoveRef();
    }
}

void zanFx::CheckExpire() {
    if (scale > 0.0f && lifeTime >= 0.0f) {
        return;
    }
    Expire();
}

void zanFx::Expire() {
    if (bRenew && owner != nullptr && !owner->IsStale()) {
        bRenew = false;
        lifeTime = static_cast<float>(fxInfo->lifeTime);
        return;
    }
    fxEvent_t *ev = InWater() ? &fxInfo->onWaterExpire : &fxInfo->onExpire;
    ExplosionEvent(ev);
    Event(ev, nullptr, true);
    Remove();
    SetParent(nullptr);
}
