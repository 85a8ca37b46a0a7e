/*
 * Gives AngelScript its view of the game's actors: the reference types for actors, puppets,
 * weapons and enemies, for the animation state, render model and script binding that hang off an
 * actor, and the flag enumerations scripts test them with. A script call on an actor usually lands
 * in a generated static function that first checks that the actor and the actors handed to it
 * still belong to a level, then forwards to a member function or to one of the small adapters
 * here. Adapters turn fields into references, text into zanStr, and keep the reference counts of
 * handles balanced. Calls on a render model take the same route but look the model up through its
 * actor each time. Init must run after the value types named in the declarations, such as zStr,
 * zVec3, zQuat and zAngle, are known to the engine, because AngelScript rejects a declaration that
 * names an unknown type.
 */
#include "script/scriptActor.h"

#include "framework/zstring.h"
#include "game/actors/actor.h"
#include "game/ai/ai.h"
#include "game/anim/animState.h"
#include "game/fx/fxInfo.h"
#include "game/player/pWeapon.h"
#include "game/player/puppet.h"
#include "math/angle.h"
#include "math/quat.h"
#include "math/vector.h"
#include "renderer/renderModel.h"
#include "script/scriptApi.h"
#include "script/scriptFill.h"
#include "script/scriptObjectLocal.h"
#include "script/scriptStackValue.h"

#include <angelscript.h>

#include <cstddef>
#include <type_traits>

using zanScriptAPI::method_t;

namespace {

using zanScriptAPI::Bits;
using zanScriptAPI::enumValue_t;
using zanScriptAPI::RegisterEnum;
using zanScriptAPI::ReleaseArgument;
using zanScriptAPI::ReturnHandle;

// Text arguments may sit on 4-byte boundaries of the script stack (scriptStackValue.h).
using strConst_t = zanStackConst<zanStr>;

// ---------------------------------------------------------------------------------------------
// Checked calls. A script handle counts on its actor, so the actor's memory stays while a script
// holds it; what goes before it are the actor's level (a core script's global can outlive it) and
// the render model a removal frees. Each call checks first and, when its target is gone, raises a
// script exception: the script stops at once, so the answer it is given then is never read.

template <class R> R Refused() {
    // The exception is raised before anything is returned; the branches below exist only because
    // C++ still needs some value of type R to hand back.
    zanScriptAPI::Raise(zanScriptAPI::ACTOR_GONE);
    if constexpr (std::is_reference_v<R>) {
        // A reference result must point at storage that outlives the call, hence the static. There
        // is one such object per R, so a refused Origin() and a refused Velocity() both give the
        // same spare zanVec3. The cv and reference qualifiers are stripped because the object
        // itself has to be a plain one that can be value-initialised.
        static std::remove_cvref_t<R> unused{};
        return unused;
    } else if constexpr (!std::is_void_v<R>) {
        // Results by value come back value-initialised: a handle is null, a number 0, a bool
        // false. A void R matches neither branch and simply returns.
        return R{};
    }
}

// A refused call still gives back the references the script engine added to its handle arguments.
template <class T> void ReleaseIfHandle(T &argument) {
    // The tests are nested rather than joined with && so that the pointed-to type is only worked
    // out for a pointer. Numbers, bools and vector references fall through and cost nothing.
    if constexpr (std::is_pointer_v<T>) {
        using object_t = std::remove_cv_t<std::remove_pointer_t<T>>;
        // Text arrives as const void *, and void is not derived from zanGameObject, so string
        // arguments are left alone here. Only game object pointers carry a reference the callee
        // has to give back.
        if constexpr (std::is_base_of_v<zanGameObject, object_t>) {
            // A const pointer still carries a counted reference, and giving that back changes the
            // object, so the const is cast away.
            ReleaseArgument(const_cast<object_t *>(argument));
        }
    }
}

// An actor handed in is gone the same way: aimed at, seen or hurt by, it would be read through
// the sectors of its level.
template <class T> bool GoneArgument(const T &argument) {
    if constexpr (std::is_pointer_v<T>) {
        using object_t = std::remove_cv_t<std::remove_pointer_t<T>>;
        if constexpr (std::is_base_of_v<zanGameObject, object_t>) {
            // A null handle is not counted as gone. It passes the check and reaches the wrapped
            // function, which has to deal with null itself, as ActorCanSee does.
            return argument != nullptr && argument->IsDetached();
        }
    }
    // Anything that is not a game object pointer can never be the reason for a refusal.
    return false;
}

// R comes first so that a caller names it alone, as in Refuse<R>(arguments...), and the argument
// types are deduced. The fold visits the arguments from left to right and releases each handle
// before the exception is raised. The object the method was called on is not among them, since it
// is not a handle argument.
template <class R, class... A> R Refuse(A &...arguments) {
    (ReleaseIfHandle(arguments), ...);
    return Refused<R>();
}

// An actor method or a function over the actor, refused once the actor's level (or that of an
// actor it is handed) is gone. The object is passed as the script engine holds it, as a THISCALL
// would take it.
template <auto Method> struct zanActorCall;
// Matches a non-const member function. C is the class that declares the method, not the one the
// script names: for &zanGameObject::Remove it is zanGameObject. The engine's object pointer is
// taken as a C * with no adjustment, so a base whose methods are bound this way has to sit at the
// start of the actor. A... repeats the parameter types exactly, so a const zanVec3 & stays a
// reference and the engine's argument passing fits.
template <class C, class R, class... A, R (C::*Method)(A...)> struct zanActorCall<Method> {
    static R Call(C *self, A... arguments) {
        // The object is tested first and the arguments only if it passes. For a method without
        // parameters the fold over || is empty and yields false, which leaves the test of the
        // object alone.
        if (self->IsDetached() || (GoneArgument(arguments) || ...)) {
            return Refuse<R>(arguments...);
        }
        return (self->*Method)(arguments...);
    }
};
// A const member function has a different pointer type, which the specialisation above does not
// match. Without this one, binding a const method such as zanWorldObject::GetTransformedVector's
// relatives on the actor would not compile.
template <class C, class R, class... A, R (C::*Method)(A...) const> struct zanActorCall<Method> {
    static R Call(const C *self, A... arguments) {
        if (self->IsDetached() || (GoneArgument(arguments) || ...)) {
            return Refuse<R>(arguments...);
        }
        return (self->*Method)(arguments...);
    }
};
// Matches the free adapters further down, whose first parameter is the object. S is deduced from
// it and may be const, as in ActorGameTicks, or a more derived class, as in WeaponFireProjectile.
// The adapter releases its own handle arguments when it runs; only a refused call releases them
// here, so each reference is given back once on either path.
template <class S, class R, class... A, R (*Function)(S *, A...)> struct zanActorCall<Function> {
    static R Call(S *self, A... arguments) {
        if (self->IsDetached() || (GoneArgument(arguments) || ...)) {
            return Refuse<R>(arguments...);
        }
        return Function(self, arguments...);
    }
};

// The result is a plain function taking the object first, so it has to be registered with
// asCALL_CDECL_OBJFIRST, even when Method is a member function; asCALL_THISCALL would not fit it.
// Method is a template argument, so an overloaded member must be picked with a static_cast to its
// exact pointer type.
template <auto Method> asSFuncPtr Checked() {
    return asFUNCTION(zanActorCall<Method>::Call);
}

// ---------------------------------------------------------------------------------------------
// zAnimState

// The state lives as long as its actor: a handle to it counts on the actor.
void AnimStateAddRef(zanAnimState *self) {
    // A state without an owner has nothing to count on, and both functions then do nothing. The
    // pair reads owner at the time of each call, so the owner must stay the same while a script
    // holds a handle; otherwise one actor would gain a reference and another would lose it.
    if (self->owner != nullptr) {
        self->owner->AnimObject().AddRef();
    }
}
void AnimStateRelease(zanAnimState *self) {
    if (self->owner != nullptr) {
        self->owner->AnimObject().RemoveRef();
    }
}

// The behaviours can only be registered once the type exists. No factory is registered, so a
// script cannot create a state; it gets one from an actor's AnimState(). The methods are bound
// straight to zanAnimState and receive the state itself, not the actor.
void RegisterAnimState(asIScriptEngine *engine) {
    engine->RegisterObjectType("zAnimState", sizeof(zanAnimState), asOBJ_REF);
    engine->RegisterObjectBehaviour("zAnimState", asBEHAVE_ADDREF, "void f()", asFUNCTION(AnimStateAddRef),
                                    asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectBehaviour("zAnimState", asBEHAVE_RELEASE, "void f()", asFUNCTION(AnimStateRelease),
                                    asCALL_CDECL_OBJFIRST);
    static const method_t methods[] = {
        {"void Blend(const int, float, float, int)",
         asMETHODPR(zanAnimState, Blend, (int, float, float, int), void), asCALL_THISCALL},
        {"void Set(const int, float, int)", asMETHODPR(zanAnimState, Set, (int, float, int), void),
         asCALL_THISCALL},
        {"const int CurrentFrame(void)", asMETHOD(zanAnimState, CurrentFrame), asCALL_THISCALL},
        {"const int NumFrames(void)", asMETHOD(zanAnimState, NumFrames), asCALL_THISCALL},
        {"const float PlayTime(void)", asMETHOD(zanAnimState, PlayTime), asCALL_THISCALL},
        {"const float TrackTime(void)", asMETHOD(zanAnimState, TrackTime), asCALL_THISCALL},
        {"bool IsPlaying(const int)", asMETHOD(zanAnimState, IsPlaying), asCALL_THISCALL},
        {"bool CheckAnimID(const int)", asMETHOD(zanAnimState, CheckAnimID), asCALL_THISCALL},
        {"const int PlayingID(void) const", asMETHOD(zanAnimState, PlayingID), asCALL_THISCALL},
        {"void Stop(void)", asMETHOD(zanAnimState, Stop), asCALL_THISCALL},
        {"void Pause(void)", asMETHOD(zanAnimState, Pause), asCALL_THISCALL},
        {"void Resume(void)", asMETHOD(zanAnimState, Resume), asCALL_THISCALL},
        {"const bool Stopped(void) const", asMETHOD(zanAnimState, Stopped), asCALL_THISCALL},
        {"const bool Blending(void) const", asMETHOD(zanAnimState, Blending), asCALL_THISCALL},
        {"const bool Looping(void) const", asMETHOD(zanAnimState, Looping), asCALL_THISCALL},
        {"const bool CycleCompleted(void) const", asMETHOD(zanAnimState, CycleCompleted), asCALL_THISCALL},
        {"void ChangeSpeed(const float)", asMETHOD(zanAnimState, ChangeSpeed), asCALL_THISCALL},
        {"void SetLastFrame(const bool = false)", asMETHOD(zanAnimState, SetLastFrame), asCALL_THISCALL},
    };
    zanScriptAPI::RegisterMethods(engine, "zAnimState", methods);
    // offsetof is only dependable for standard-layout types. Giving zanAnimState a virtual
    // function, for example, would stop the build here instead of letting the property point at
    // the wrong place.
    static_assert(std::is_standard_layout_v<zanAnimState>, "the flag word is reached by its offset");
    // Exposed as a property, the flag word can be both read and written by scripts without a call,
    // so a script tests it with an expression such as flags & ANF_LOOP.
    engine->RegisterObjectProperty("zAnimState", "int flags",
                                   static_cast<int>(offsetof(zanAnimState, flags)));
}

// ---------------------------------------------------------------------------------------------
// zRenderModel: the script holds the actor (counted), and each use finds the model through it,
// since the actor's removal frees the model.

template <auto Method> struct zanModelCall;
// self is the actor, although the script's type is zRenderModel. The test relies on renderModel
// being null once the model has been freed, and it is repeated on each call because a script may
// keep the handle across the removal. The class is fixed in the pattern, so a method that
// zanRenderModel merely inherits has a pointer of its base's type and does not match unless it is
// cast.
template <class R, class... A, R (zanRenderModel::*Method)(A...)> struct zanModelCall<Method> {
    static R Call(zanActor *self, A... arguments) {
        if (self->renderModel == nullptr) {
            return Refuse<R>(arguments...);
        }
        return (self->renderModel->*Method)(arguments...);
    }
};

// The same for const methods of the model; the actor itself is still passed as non-const, as the
// handle holds it.
template <class R, class... A, R (zanRenderModel::*Method)(A...) const> struct zanModelCall<Method> {
    static R Call(zanActor *self, A... arguments) {
        if (self->renderModel == nullptr) {
            return Refuse<R>(arguments...);
        }
        return (self->renderModel->*Method)(arguments...);
    }
};
// For adapters over the model. They are written against zanRenderModel * and never see the actor:
// the lookup and the null test are done before they run.
template <class R, class... A, R (*Function)(zanRenderModel *, A...)> struct zanModelCall<Function> {
    static R Call(zanActor *self, A... arguments) {
        if (self->renderModel == nullptr) {
            return Refuse<R>(arguments...);
        }
        return Function(self->renderModel, arguments...);
    }
};

// The counterpart of Checked for zRenderModel. Its functions expect a zanActor * as the object, so
// they may only be registered on a type whose handles are really actors.
template <auto Method> asSFuncPtr OnModel() {
    return asFUNCTION(zanModelCall<Method>::Call);
}

// The text parameters are const void * rather than const zanStr &, because a C++ reference to a
// zanStr promises that type's full alignment. The strConst_t temporaries last until the end of the
// call expression, so both strings are usable throughout SetModel.
void ModelSetModel(zanRenderModel *self, const void *model, const void *animation) {
    self->SetModel(*strConst_t(model), *strConst_t(animation));
}

// Only the text needs this detour; the node number is handed on unchanged.
void ModelAddTrailEffect(zanRenderModel *self, const void *definition, int node) {
    self->AddTrailEffect(*strConst_t(definition), node);
}

// A zRenderModel handle is the actor's address, so counting on the handle is counting on the
// actor. This keeps the actor allocated but not the model, which is why zanModelCall looks the
// model up again each time.
void PartAddRef(zanActor *self) {
    self->AddRef();
}
void PartRelease(zanActor *self) {
    self->RemoveRef();
}

// Registers a type whose handles are actor pointers under another name. It is no use for a part
// with an address of its own, such as zAnimState or zScriptObject: those register their own pair,
// which finds the owner first.
void RegisterCountedPart(asIScriptEngine *engine, const char *type, int size) {
    engine->RegisterObjectType(type, size, asOBJ_REF);
    engine->RegisterObjectBehaviour(type, asBEHAVE_ADDREF, "void f()", asFUNCTION(PartAddRef),
                                    asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()", asFUNCTION(PartRelease),
                                    asCALL_CDECL_OBJFIRST);
}

void RegisterRenderModel(asIScriptEngine *engine) {
    // The size is that of the model although the handle points at an actor. No factory is
    // registered, so scripts obtain this type only through an actor's RenderModel().
    RegisterCountedPart(engine, "zRenderModel", sizeof(zanRenderModel));
    using rotation_t = void (zanRenderModel::*)(int, float, float, float, float);
    using quatRotation_t = void (zanRenderModel::*)(int, const zanQuat &);
    // Named once because each entry of the table receives the actor as its first argument.
    constexpr asDWORD onActor = asCALL_CDECL_OBJFIRST;
    static const method_t methods[] = {
        {"void SetModel(const zStr &in, const zStr &in)", OnModel<&ModelSetModel>(), onActor},
        {"void SetRotationOffset(const int, const float, const float, const float, const float)",
         OnModel<static_cast<rotation_t>(&zanRenderModel::SetRotationOffset)>(), onActor},
        {"void SetRotationOffset(const int, const zQuat &in)",
         OnModel<static_cast<quatRotation_t>(&zanRenderModel::SetRotationOffset)>(), onActor},
        {"void SetTexture(const int, const int)", OnModel<&zanRenderModel::SetTexture>(), onActor},
        {"void SetVisibility(const int, const bool)", OnModel<&zanRenderModel::SetVisibility>(), onActor},
        {"void HideSection(const int, const int, const bool)", OnModel<&zanRenderModel::HideSection>(),
         onActor},
        {"void AddTrailEffect(const zStr &in, const int)", OnModel<&ModelAddTrailEffect>(), onActor},
        {"void RemoveTrailEffect(void)", OnModel<&zanRenderModel::RemoveTrailEffect>(), onActor},
        {"const int GetNumAttachedTrails(void)", OnModel<&zanRenderModel::GetNumAttachedTrails>(), onActor},
        {"zVec3 &Offset(void)", OnModel<&zanRenderModel::Offset>(), onActor},
    };
    zanScriptAPI::RegisterMethods(engine, "zRenderModel", methods);
}

// The binding is polymorphic, so offsetof does not apply: the handle's place is measured on an
// instance.
int HandleOffset() {
    // The difference between the two addresses is the offset in bytes: with the probe at address
    // 1000 and its m_handle at 1016, the result is 16. The probe is a local, so it is constructed
    // and destroyed within this call.
    const zanScriptObjectLocal probe;
    return static_cast<int>(reinterpret_cast<const char *>(&probe.m_handle) -
                            reinterpret_cast<const char *>(&probe));
}

// The binding's memory lasts as long as its actor's (a removal only empties its handle): a handle
// to it counts on the actor.
void BindingAddRef(zanScriptObjectLocal *self) {
    // As with the animation state, a binding without an owner counts nothing, and the owner must
    // not change between taking a handle and dropping it.
    if (self->Owner() != nullptr) {
        self->Owner()->AddRef();
    }
}
void BindingRelease(zanScriptObjectLocal *self) {
    if (self->Owner() != nullptr) {
        self->Owner()->RemoveRef();
    }
}

// The type has no methods, only the handle property. The engine reads that directly at the
// measured offset from the binding's address, so the address given to scripts must be that of the
// zanScriptObjectLocal itself. The type ref has to be registered already, or the property's
// declaration cannot be parsed.
void RegisterScriptObject(asIScriptEngine *engine) {
    engine->RegisterObjectType("zScriptObject", sizeof(zanScriptObjectLocal), asOBJ_REF);
    engine->RegisterObjectBehaviour("zScriptObject", asBEHAVE_ADDREF, "void f()", asFUNCTION(BindingAddRef),
                                    asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectBehaviour("zScriptObject", asBEHAVE_RELEASE, "void f()", asFUNCTION(BindingRelease),
                                    asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectProperty("zScriptObject", "ref @obj", HandleOffset());
}

// ---------------------------------------------------------------------------------------------
// The shared actor methods. The object of every one is a zanActor, whichever of the four types
// the script holds it as.

static_assert(sizeof(zanAngle) == sizeof(float) && std::is_standard_layout_v<zanAngle>,
              "an angle field is reached as the one-float record");

// The actor keeps its angles as plain floats while scripts expect a zAngle. Returning the field
// itself under the other type, rather than a converted copy, lets a script's assignment change the
// actor.
zanAngle &AngleOf(float &field) {
    return *reinterpret_cast<zanAngle *>(&field);
}

zanAngle &ActorYaw(zanActor *self) {
    return AngleOf(self->yaw);
}
zanAngle &ActorPitch(zanActor *self) {
    return AngleOf(self->pitch);
}
zanAngle &ActorRoll(zanActor *self) {
    return AngleOf(self->roll);
}
// Assigning through this reference writes vOrigin and nothing else. SetPosition is bound
// separately in the shared table, and none of its work happens on this path.
zanVec3 &ActorOrigin(zanActor *self) {
    return self->vOrigin;
}
zanVec3 &ActorScale(zanActor *self) {
    return self->vScale;
}
zanVec3 &ActorPrevOrigin(zanActor *self) {
    return self->vPrevOrigin;
}

// The handle is released only after SetTarget has run. The script's reference may be the last one,
// and dropping it first could free the actor before it is used.
void ActorSetTarget(zanActor *self, zanActor *target) {
    self->SetTarget(target);
    ReleaseArgument(target);
}

// Engine code may aim an object at a game object that is no actor; scripts see only actors.
zanActor *ActorGetTarget(zanActor *self) {
    // The type is tested before the static_cast, since the cast itself checks nothing. A handle
    // returned to a script must carry a reference that the script later gives up, which is what
    // ReturnHandle is for.
    zanGameObject *target = self->Target();
    if (target == nullptr || !target->InstanceOf(&zanActor::info)) {
        return nullptr;
    }
    return ReturnHandle(static_cast<zanActor *>(target));
}

zanVec3 &ActorVelocity(zanActor *self) {
    return self->vVelocity;
}
zanVec3 &ActorMovement(zanActor *self) {
    return self->vMovement;
}
zanQuat &ActorRotation(zanActor *self) {
    return self->qRotation;
}
// The script declaration is int16 &, the same width as this field. Binding it as int & would make
// a script's write cover four bytes and spill into whatever follows health.
int16_t &ActorHealth(zanActor *self) {
    return self->health;
}
int32_t &ActorType(zanActor *self) {
    return self->defType;
}
int32_t &ActorImpactType(zanActor *self) {
    return self->impactType;
}
int32_t &ActorModelVariation(zanActor *self) {
    return self->modelVariation;
}
uint32_t &ActorFlags(zanActor *self) {
    return self->flags;
}
// The spawn flags are returned by value, unlike Flags() and ClipFlags(), so scripts can read them
// but not change them.
unsigned ActorSpawnFlags1(const zanActor *self) {
    return static_cast<unsigned>(self->spawnFlags1);
}
unsigned ActorSpawnFlags2(const zanActor *self) {
    return static_cast<unsigned>(self->spawnFlags2);
}
unsigned ActorSpawnFlags3(const zanActor *self) {
    return static_cast<unsigned>(self->spawnFlags3);
}
float &ActorRadius(zanActor *self) {
    return self->radius;
}
float &ActorHeight(zanActor *self) {
    return self->height;
}
float &ActorStepHeight(zanActor *self) {
    return self->stepHeight;
}
float &ActorWallRadius(zanActor *self) {
    return self->wallRadius;
}
float &ActorGravity(zanActor *self) {
    return self->gravity;
}
float &ActorFriction(zanActor *self) {
    return self->friction;
}
float &ActorAnimSpeed(zanActor *self) {
    return self->animSpeed;
}
float &ActorBounceDamp(zanActor *self) {
    return self->bounceDamp;
}
// This is the stored field, open to writing. GetFloorHeight and GetCeilingHeight in the shared
// table call the world object's methods instead and return a value.
float &ActorFloorHeight(zanActor *self) {
    return self->floorHeight;
}
float &ActorCeilingHeight(zanActor *self) {
    return self->ceilingHeight;
}

// Takes the class by name, whereas the tests made in this code pass the class's info record.
bool ActorInstanceOf(const zanActor *self, const void *name) {
    return self->InstanceOf(*strConst_t(name));
}

void ActorPlaySound(zanActor *self, const void *name) {
    self->PlaySound(*strConst_t(name));
}

int ActorGameTicks(const zanActor *self) {
    return self->gameTicks;
}
zanAnimState &ActorAnimState(zanActor *self) {
    return *self->animState;
}
// The script's zRenderModel is the actor itself (see zanModelCall).
zanActor *ActorRenderModel(zanActor *self) {
    // An actor without a model gives a null handle, which a script can test for. Later calls
    // through a non-null handle can still be refused if the model has gone in the meantime.
    return self->renderModel != nullptr ? ReturnHandle(self) : nullptr;
}

// A null target is simply not seen. The answer is stored before the release because the target
// must stay allocated until CanSee has finished with it.
bool ActorCanSee(zanActor *self, zanActor *target, unsigned exclusions) {
    const bool seen = target != nullptr && self->CanSee(target, exclusions);
    ReleaseArgument(target);
    return seen;
}

uint32_t &ActorClipFlags(zanActor *self) {
    return self->clipFlags;
}
zanDict *ActorDefinition(zanActor *self) {
    return self->definition;
}

// The four actor types are separate types to the script engine, so a zPuppet, zWeapon or zAI needs
// this call to be used where a zActor is wanted. The pointer stays the same; the new handle has a
// reference of its own.
zanActor *ActorCastToActor(zanActor *self) {
    return ReturnHandle(self);
}

// zAI's own accessor reads a field only an enemy has.
zanActor *ActorCastToAI(zanActor *self) {
    // Null tells the script that the actor is no enemy. The check also guards AIFlags, which
    // downcasts without a test of its own.
    return self->InstanceOf(&zanAI::info) ? ReturnHandle(self) : nullptr;
}

void ActorSpawnProjectile(zanActor *self, const void *name, const zanVec3 &local, const zanVec3 &target,
                          float maxPitch) {
    // The adapters that spawn a projectile or an effect, or run an effect event, ask ObjectRoom
    // first. When it says no, the call silently does nothing: no exception is raised and the
    // script goes on, so a script cannot assume that something was spawned.
    if (zanScriptFill::ObjectRoom()) {
        self->SpawnProjectile(*strConst_t(name), local, target, maxPitch);
    }
}

void ActorMeleeObject(zanActor *self, const void *damage, const zanVec3 &local, float range) {
    self->MeleeObject(*strConst_t(damage), local, range);
}

// Takes the weapon class, not zanActor, and is therefore registered on zWeapon alone rather than
// in the shared table.
void WeaponFireProjectile(zanPlayerWeapon *self, const void *fx, float x, float y, float z, bool fovAdjust) {
    if (zanScriptFill::ObjectRoom()) {
        self->FireProjectile(*strConst_t(fx), x, y, z, fovAdjust);
    }
}

void ActorSpawnFx(zanActor *self, const void *name, const zanVec3 &local) {
    if (zanScriptFill::ObjectRoom()) {
        self->SpawnFx(*strConst_t(name), local);
    }
}

void ActorSpawnFxRotated(zanActor *self, const void *name, const zanVec3 &local, const zanQuat &rotation) {
    if (zanScriptFill::ObjectRoom()) {
        self->SpawnFx(*strConst_t(name), local, rotation);
    }
}

void ActorInflictGenericDamage(zanActor *self, zanActor *source, int amount) {
    // The source is still needed while the damage is dealt, so its reference goes back afterwards.
    self->InflictGenericDamage(source, amount);
    ReleaseArgument(source);
}

// The four numbers are optional in scripts. The defaults of 0 stand in the script declaration and
// the engine fills them in, so this function always receives all of its arguments.
void ActorInteractActorsAtPosition(zanActor *self, const zanVec3 &point, const void *method, float a, float b,
                                   float c, float d) {
    self->InteractActorsAtPosition(point, *strConst_t(method), a, b, c, d);
}

// Scripts read the instance through the binding's handle, which zScriptObject's property reaches
// from the binding's own address.
zanScriptObjectLocal *ActorScriptObject(zanActor *self) {
    // scriptObject is held through a base class, so the cast relies on it being a
    // zanScriptObjectLocal whenever it is set. The returned handle needs its own reference, and it
    // is added with BindingAddRef so that it matches the BindingRelease the engine calls when the
    // script lets go. An actor without a binding yields null.
    zanScriptObjectLocal *binding = static_cast<zanScriptObjectLocal *>(self->scriptObject);
    if (binding != nullptr) {
        BindingAddRef(binding);
    }
    return binding;
}

void ActorRunFxEvent(zanActor *self, const void *name) {
    if (zanScriptFill::ObjectRoom()) {
        self->RunFxEvent(*strConst_t(name));
    }
}

// Same order as ActorSetTarget: use the handle first, then give its reference back.
void ActorSetHeadTrackTarget(zanActor *self, zanActor *target) {
    self->SetHeadTrackTarget(target);
    ReleaseArgument(target);
}

// One table for zActor, zPuppet, zWeapon and zAI alike.
const method_t *SharedMethods(size_t &count) {
    // IsStale is the one entry bound without Checked, so a script can ask it of an actor whose
    // level is gone instead of being stopped by the exception. Nothing compares a declaration with
    // the C++ function beside it, so parameter widths, references and return types must be matched
    // by hand whenever an entry changes. Defaults such as const uint = 0 exist only on the script
    // side.
    static const method_t methods[] = {
        {"const bool IsStale(void) const", asMETHOD(zanGameObject, IsStale), asCALL_THISCALL},
        {"zAngle &Yaw(void)", Checked<&ActorYaw>(), asCALL_CDECL_OBJFIRST},
        {"zAngle &Pitch(void)", Checked<&ActorPitch>(), asCALL_CDECL_OBJFIRST},
        {"zAngle &Roll(void)", Checked<&ActorRoll>(), asCALL_CDECL_OBJFIRST},
        {"zVec3 &Origin(void)", Checked<&ActorOrigin>(), asCALL_CDECL_OBJFIRST},
        {"zVec3 &Scale(void)", Checked<&ActorScale>(), asCALL_CDECL_OBJFIRST},
        {"zVec3 &PrevOrigin(void)", Checked<&ActorPrevOrigin>(), asCALL_CDECL_OBJFIRST},
        {"void SetTarget(zActor@)", Checked<&ActorSetTarget>(), asCALL_CDECL_OBJFIRST},
        {"zActor @GetTarget(void)", Checked<&ActorGetTarget>(), asCALL_CDECL_OBJFIRST},
        {"void SetSector(const uint)",
         Checked<static_cast<void (zanWorldObject::*)(unsigned)>(&zanWorldObject::SetSector)>(),
         asCALL_CDECL_OBJFIRST},
        {"void Remove(void)", Checked<&zanGameObject::Remove>(), asCALL_CDECL_OBJFIRST},
        {"zVec3 &Velocity(void)", Checked<&ActorVelocity>(), asCALL_CDECL_OBJFIRST},
        {"zVec3 &Movement(void)", Checked<&ActorMovement>(), asCALL_CDECL_OBJFIRST},
        {"zQuat &Rotation(void)", Checked<&ActorRotation>(), asCALL_CDECL_OBJFIRST},
        {"int16 &Health(void)", Checked<&ActorHealth>(), asCALL_CDECL_OBJFIRST},
        {"int &Type(void)", Checked<&ActorType>(), asCALL_CDECL_OBJFIRST},
        {"int &ImpactType(void)", Checked<&ActorImpactType>(), asCALL_CDECL_OBJFIRST},
        {"int &ModelVariation(void)", Checked<&ActorModelVariation>(), asCALL_CDECL_OBJFIRST},
        {"uint &Flags(void)", Checked<&ActorFlags>(), asCALL_CDECL_OBJFIRST},
        {"const uint SpawnFlags1(void) const", Checked<&ActorSpawnFlags1>(), asCALL_CDECL_OBJFIRST},
        {"const uint SpawnFlags2(void) const", Checked<&ActorSpawnFlags2>(), asCALL_CDECL_OBJFIRST},
        {"const uint SpawnFlags3(void) const", Checked<&ActorSpawnFlags3>(), asCALL_CDECL_OBJFIRST},
        {"const int TID(void) const", Checked<&zanActor::TID>(), asCALL_CDECL_OBJFIRST},
        {"float &Radius(void)", Checked<&ActorRadius>(), asCALL_CDECL_OBJFIRST},
        {"float &Height(void)", Checked<&ActorHeight>(), asCALL_CDECL_OBJFIRST},
        {"float &StepHeight(void)", Checked<&ActorStepHeight>(), asCALL_CDECL_OBJFIRST},
        {"float &WallRadius(void)", Checked<&ActorWallRadius>(), asCALL_CDECL_OBJFIRST},
        {"float &Gravity(void)", Checked<&ActorGravity>(), asCALL_CDECL_OBJFIRST},
        {"float &Friction(void)", Checked<&ActorFriction>(), asCALL_CDECL_OBJFIRST},
        {"float &AnimSpeed(void)", Checked<&ActorAnimSpeed>(), asCALL_CDECL_OBJFIRST},
        {"float &BounceDamp(void)", Checked<&ActorBounceDamp>(), asCALL_CDECL_OBJFIRST},
        {"float &FloorHeight(void)", Checked<&ActorFloorHeight>(), asCALL_CDECL_OBJFIRST},
        {"float &CeilingHeight(void)", Checked<&ActorCeilingHeight>(), asCALL_CDECL_OBJFIRST},
        {"const int SectorIndex(void)", Checked<&zanWorldObject::SectorIndex>(), asCALL_CDECL_OBJFIRST},
        {"const int AreaID(void) const", Checked<&zanWorldObject::AreaID>(), asCALL_CDECL_OBJFIRST},
        {"bool InstanceOf(const zStr &in) const", Checked<&ActorInstanceOf>(), asCALL_CDECL_OBJFIRST},
        {"void PlaySound(const zStr &in)", Checked<&ActorPlaySound>(), asCALL_CDECL_OBJFIRST},
        {"void PlaySoundWithLookupID(const int)", Checked<&zanGameObject::PlaySoundWithLookupID>(),
         asCALL_CDECL_OBJFIRST},
        {"void StopSound(void)", Checked<&zanGameObject::StopSound>(), asCALL_CDECL_OBJFIRST},
        {"void StopLoopingSounds(void)", Checked<&zanGameObject::StopLoopingSounds>(), asCALL_CDECL_OBJFIRST},
        {"const int GameTicks(void) const", Checked<&ActorGameTicks>(), asCALL_CDECL_OBJFIRST},
        {"zAnimState &AnimState(void)", Checked<&ActorAnimState>(), asCALL_CDECL_OBJFIRST},
        {"zRenderModel @RenderModel(void)", Checked<&ActorRenderModel>(), asCALL_CDECL_OBJFIRST},
        {"const bool InWater(void)", Checked<&zanWorldObject::InWater>(), asCALL_CDECL_OBJFIRST},
        {"bool CheckPosition(const zVec3 &in)",
         Checked<static_cast<bool (zanActor::*)(const zanVec3 &)>(&zanActor::CheckPosition)>(),
         asCALL_CDECL_OBJFIRST},
        {"bool CheckPosition(const float, const float)",
         Checked<static_cast<bool (zanActor::*)(float, float)>(&zanActor::CheckPosition)>(),
         asCALL_CDECL_OBJFIRST},
        {"float GetTurnYaw(const zVec3 &in)", Checked<&zanActor::GetTurnYaw>(), asCALL_CDECL_OBJFIRST},
        {"float GetAvoidanceAngle(const zVec3 &in, const float)", Checked<&zanActor::GetAvoidanceAngle>(),
         asCALL_CDECL_OBJFIRST},
        {"const float GetWaterHeight(void)", Checked<&zanWorldObject::GetWaterHeight>(),
         asCALL_CDECL_OBJFIRST},
        {"const bool CanSee(zActor@, const uint = 0)", Checked<&ActorCanSee>(), asCALL_CDECL_OBJFIRST},
        {"uint &ClipFlags(void)", Checked<&ActorClipFlags>(), asCALL_CDECL_OBJFIRST},
        {"zDictMem @Definition(void)", Checked<&ActorDefinition>(), asCALL_CDECL_OBJFIRST},
        {"bool OnGround(void)", Checked<&zanWorldObject::OnGround>(), asCALL_CDECL_OBJFIRST},
        {"const int GetWaterLevel(void)", Checked<&zanWorldObject::GetWaterLevel>(), asCALL_CDECL_OBJFIRST},
        {"zActor @CastToActor(void)", Checked<&ActorCastToActor>(), asCALL_CDECL_OBJFIRST},
        {"zAI @CastToAI(void)", Checked<&ActorCastToAI>(), asCALL_CDECL_OBJFIRST},
        {"void SpawnProjectile(const zStr &in, const zVec3 &in, const zVec3 &in, const float)",
         Checked<&ActorSpawnProjectile>(), asCALL_CDECL_OBJFIRST},
        {"void MeleeObject(const zStr &in, const zVec3 &in, const float)", Checked<&ActorMeleeObject>(),
         asCALL_CDECL_OBJFIRST},
        {"void SpawnFx(const zStr &in, const zVec3 &in)", Checked<&ActorSpawnFx>(), asCALL_CDECL_OBJFIRST},
        {"void SpawnFx(const zStr &in, const zVec3 &in, const zQuat &in)", Checked<&ActorSpawnFxRotated>(),
         asCALL_CDECL_OBJFIRST},
        {"zVec3 GetTransformedVector(const zVec3 &in)",
         Checked<static_cast<zanVec3 (zanActor::*)(const zanVec3 &) const>(
             &zanActor::GetTransformedVector)>(),
         asCALL_CDECL_OBJFIRST},
        {"float DistanceToPoint(const zVec3 &in)",
         Checked<static_cast<float (zanWorldObject::*)(const zanVec3 &) const>(
             &zanWorldObject::DistanceToPoint)>(),
         asCALL_CDECL_OBJFIRST},
        {"float DistanceToPoint(const float, const float, const float)",
         Checked<static_cast<float (zanWorldObject::*)(float, float, float) const>(
             &zanWorldObject::DistanceToPoint)>(),
         asCALL_CDECL_OBJFIRST},
        {"void InflictGenericDamage(zActor@, const int)", Checked<&ActorInflictGenericDamage>(),
         asCALL_CDECL_OBJFIRST},
        {"void InteractActorsAtPosition(const zVec3 &in, const zStr &in, const float = 0, const float = 0, "
         "const float = 0, const float = 0)",
         Checked<&ActorInteractActorsAtPosition>(), asCALL_CDECL_OBJFIRST},
        {"zScriptObject @ScriptObject(void)", Checked<&ActorScriptObject>(), asCALL_CDECL_OBJFIRST},
        {"void MoveToPosition(const float, const float)", Checked<&zanWorldObject::MoveToPosition>(),
         asCALL_CDECL_OBJFIRST},
        {"bool RandomDecision(const int)", Checked<&zanActor::RandomDecision>(), asCALL_CDECL_OBJFIRST},
        {"void SetPosition(const zVec3 &in)", Checked<&zanWorldObject::SetPosition>(), asCALL_CDECL_OBJFIRST},
        {"const int16 SpawnParams(const int) const", Checked<&zanActor::SpawnParams>(),
         asCALL_CDECL_OBJFIRST},
        {"const float GetCeilingHeight(void)", Checked<&zanWorldObject::GetCeilingHeight>(),
         asCALL_CDECL_OBJFIRST},
        {"const float GetFloorHeight(void)", Checked<&zanWorldObject::GetFloorHeight>(),
         asCALL_CDECL_OBJFIRST},
        {"void RunFxEvent(const zStr &in)", Checked<&ActorRunFxEvent>(), asCALL_CDECL_OBJFIRST},
        {"const int GetSectorIndexAtLocation(const zVec3 &in, uint = 0)",
         Checked<&zanWorldObject::GetSectorIndexAtLocation>(), asCALL_CDECL_OBJFIRST},
        {"void MarkPersistentBit(const bool)", Checked<&zanActor::MarkPersistentBit>(),
         asCALL_CDECL_OBJFIRST},
        {"const bool IsPersistentMarked(void)", Checked<&zanActor::IsPersistentMarked>(),
         asCALL_CDECL_OBJFIRST},
        {"void SetHeadTrackTarget(zActor@)", Checked<&ActorSetHeadTrackTarget>(), asCALL_CDECL_OBJFIRST},
    };
    // The table decays to a pointer when it is returned, so its length is handed out separately.
    count = sizeof(methods) / sizeof(methods[0]);
    return methods;
}

uint32_t &AIFlags(zanActor *self) {
    // Valid only for a real enemy. The method is registered on zAI alone, and CastToAI gives out
    // such a handle only after checking the class.
    return static_cast<zanAI *>(self)->aiFlags;
}

// zPuppet's own: references into the body, so that a script's write lands in the body at once.
float &PuppetViewHeight(zanPuppet *self) {
    return self->ViewHeight();
}

float &PuppetRecoilPitch(zanPuppet *self) {
    return self->RecoilPitch();
}

float PuppetLandingViewOffset(const zanPuppet *self) {
    // Returned by value, so this one is read-only for scripts, unlike the view height, recoil
    // pitch and player flags around it.
    return self->LandingViewOffset();
}

uint32_t &PuppetPlayerFlags(zanPuppet *self) {
    return self->PlayerFlags();
}

// ---------------------------------------------------------------------------------------------
// The enumerations: the engine's own bits and codes under the names scripts use.

void RegisterEnums(asIScriptEngine *engine) {
    // The names are what scripts are written against, so they must stay as spelled,
    // AF_TRIGGERNAIMDELAY in the next table included: renaming one breaks each script that uses
    // it. The numbers come from the engine's own constants and follow them when those change.
    static const enumValue_t animStateFlags[] = {
        {"ANF_BLEND", ANF_BLEND},
        {"ANF_LOOP", ANF_LOOP},
        {"ANF_STOPPED", ANF_STOPPED},
        {"ANF_NOINTERRUPT", ANF_NOINTERRUPT},
        {"ANF_ROOTMOTION", ANF_ROOTMOTION},
        {"ANF_PAUSED", ANF_PAUSED},
        {"ANF_CYCLECOMPLETED", ANF_CYCLECOMPLETED},
    };
    RegisterEnum(engine, "EnumAnimStateFlags", animStateFlags);

    static const enumValue_t actorFlags[] = {
        {"AF_SOLID", Bits(AF_SOLID)},
        {"AF_DORMANT", Bits(AF_DORMANT)},
        {"AF_SNAPTOFLOOR", Bits(AF_SNAPTOFLOOR)},
        {"AF_WOUNDEDMORTALLY", Bits(AF_WOUNDEDMORTALLY)},
        {"AF_CASTSHADOW", Bits(AF_CASTSHADOW)},
        {"AF_TRIGGERSTUFF", Bits(AF_TRIGGERSTUFF)},
        {"AF_HIDDEN", Bits(AF_HIDDEN)},
        {"AF_ACTIVATED", Bits(AF_ACTIVATED)},
        {"AF_DISABLED", Bits(AF_DISABLED)},
        {"AF_ENTEREDAREAEVENT", Bits(AF_ENTEREDAREAEVENT)},
        {"AF_REMOVEONCOMPLETION", Bits(AF_REMOVEONCOMPLETION)},
        {"AF_NOBLOOD", Bits(AF_NOBLOOD)},
        {"AF_AVOIDWATER", Bits(AF_AVOIDWATER)},
        {"AF_FLOATINWATERONDEATH", Bits(AF_FLOATINWATERONDEATH)},
        {"AF_DEAD", Bits(AF_DEAD)},
        {"AF_STATIONARY", Bits(AF_STATIONARY)},
        {"AF_ALIGNTOFLOOR", Bits(AF_ALIGNTOFLOOR)},
        {"AF_NODRAW", Bits(AF_NODRAW)},
        {"AF_NONSHOOTABLE", Bits(AF_NONSHOOTABLE)},
        {"AF_FULLVOLUME", Bits(AF_FULLVOLUME)},
        {"AF_CANBETOUCHED", Bits(AF_CANBETOUCHED)},
        {"AF_IGNORESOUNDEVENTS", Bits(AF_IGNORESOUNDEVENTS)},
        {"AF_TRIGGERANIMATION", Bits(AF_TRIGGERANIMATION)},
        {"AF_HOLDTRIGGERANIM", Bits(AF_HOLDTRIGGERANIM)},
        {"AF_TRIGGERNAIMDELAY", Bits(AF_TRIGGERNAIMDELAY)},
        {"AF_STAYINWATER", Bits(AF_STAYINWATER)},
        {"AF_ALWAYSACTIVE", Bits(AF_ALWAYSACTIVE)},
        {"AF_COLLIDEDWITHWALL", Bits(AF_COLLIDEDWITHWALL)},
        {"AF_INVINCIBLE", Bits(AF_INVINCIBLE)},
        {"AF_ALLOWTINYENEMYCHEAT", Bits(AF_ALLOWTINYENEMYCHEAT)},
        {"AF_NOMOVEMENT", Bits(AF_NOMOVEMENT)},
    };
    RegisterEnum(engine, "EnumActorFlags", actorFlags);

    static const enumValue_t playerFlags[] = {
        {"PF_NOCLIP", Bits(PF_NOCLIP)},
        {"PF_FLY", Bits(PF_FLY)},
        {"PF_DEAD", Bits(PF_DEAD)},
        {"PF_GOD", Bits(PF_GOD)},
        {"PF_JUMPING", Bits(PF_JUMPING)},
        {"PF_HASJUMPED", Bits(PF_HASJUMPED)},
        {"PF_INWARPAREA", Bits(PF_INWARPAREA)},
        {"PF_CLIMBTHRUST", Bits(PF_CLIMBTHRUST)},
        {"PF_NOAIRFRICTION", Bits(PF_NOAIRFRICTION)},
        {"PF_CRAWLING", Bits(PF_CRAWLING)},
        {"PF_PREVENTDEATHCAM", Bits(PF_PREVENTDEATHCAM)},
        {"PF_FIREDPROJECTILE", Bits(PF_FIREDPROJECTILE)},
    };
    RegisterEnum(engine, "EnumPlayerFlags", playerFlags);

    static const enumValue_t aiFlags[] = {
        {"AIF_ATTACKING", Bits(AIF_ATTACKING)},     {"AIF_WASSOLID", Bits(AIF_WASSOLID)},
        {"AIF_BLOWNAWAY", Bits(AIF_BLOWNAWAY)},     {"AIF_NOCHASE", Bits(AIF_NOCHASE)},
        {"AIF_NOTHINK", Bits(AIF_NOTHINK)},         {"AIF_RUNNING", Bits(AIF_RUNNING)},
        {"AIF_TELEPORTING", Bits(AIF_TELEPORTING)},
    };
    RegisterEnum(engine, "EnumAIFlags", aiFlags);

    static const enumValue_t impactTypes[] = {
        {"IT_DEFAULT", IT_DEFAULT},
        {"IT_WATER", IT_WATER},
        {"IT_METAL", IT_METAL},
        {"IT_STONE", IT_STONE},
        {"IT_FLESH_HUMAN", IT_FLESH_HUMAN},
        {"IT_FLESH_CREATURE", IT_FLESH_CREATURE},
        {"IT_FLESH_UNDEAD", IT_FLESH_UNDEAD},
        {"IT_LAVA", IT_LAVA},
        {"IT_SLIME", IT_SLIME},
        {"IT_FORCEFIELD", IT_FORCEFIELD},
    };
    RegisterEnum(engine, "EnumImpactType", impactTypes);
}

} // namespace

void zanScriptObjActor::Init(asIScriptEngine *engine) {
    // The three part types come first because the shared table returns zAnimState &, zRenderModel
    // @ and zScriptObject @, and those names must be known when it is registered.
    RegisterAnimState(engine);
    RegisterRenderModel(engine);
    RegisterScriptObject(engine);

    // Every declaration of the shared set may name any of the four, so all exist before it. The
    // handles count on the game object's own count: a removed actor stays allocated while a script
    // holds it.
    struct actorType_t {
        const char *name;
        int size;
    };
    static const actorType_t actorTypes[] = {
        {"zActor", sizeof(zanActor)},
        {"zPuppet", sizeof(zanPuppet)},
        {"zWeapon", sizeof(zanPlayerWeapon)},
        {"zAI", sizeof(zanAI)},
    };
    for (const actorType_t &type : actorTypes) {
        engine->RegisterObjectType(type.name, type.size, asOBJ_REF);
        // The counting functions are bound directly, without the check: a script has to be able to
        // copy and drop a handle to a detached actor, and a refused release would leave the actor
        // allocated for good.
        engine->RegisterObjectBehaviour(type.name, asBEHAVE_ADDREF, "void f()",
                                        asMETHOD(zanGameObject, AddRef), asCALL_THISCALL);
        engine->RegisterObjectBehaviour(type.name, asBEHAVE_RELEASE, "void f()",
                                        asMETHOD(zanGameObject, RemoveRef), asCALL_THISCALL);
    }
    size_t count = 0;
    const method_t *shared = SharedMethods(count);
    // A second loop, not part of the first: registering zActor's methods before zAI exists would
    // fail on CastToAI, whose declaration returns a zAI handle.
    for (const actorType_t &type : actorTypes) {
        zanScriptAPI::RegisterMethods(engine, type.name, shared, count);
    }

    engine->RegisterObjectMethod("zWeapon", "zVec3 TransformToOwnerPosition(void)",
                                 Checked<static_cast<zanVec3 (zanPlayerWeapon::*)() const>(
                                     &zanPlayerWeapon::TransformToOwnerPosition)>(),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("zWeapon", "zVec3 TransformToOwnerPosition(const zVec3 &in)",
                                 Checked<static_cast<zanVec3 (zanPlayerWeapon::*)(const zanVec3 &) const>(
                                     &zanPlayerWeapon::TransformToOwnerPosition)>(),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("zWeapon",
                                 "void FireProjectile(const zStr &in, const float, const float, const float, "
                                 "const bool = false)",
                                 Checked<&WeaponFireProjectile>(), asCALL_CDECL_OBJFIRST);
    // A zPuppet handle is not accepted as a zActor one, so zActor gets an overload of its own for
    // it. Both declarations lead to the same ActorCanSee, since either handle is a zanActor
    // pointer.
    engine->RegisterObjectMethod("zActor", "const bool CanSee(zPuppet@, const uint = 0)",
                                 Checked<&ActorCanSee>(), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("zPuppet", "float &ViewHeight(void)", Checked<&PuppetViewHeight>(),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("zPuppet", "float &RecoilPitch(void)", Checked<&PuppetRecoilPitch>(),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("zPuppet", "const float LandingViewOffset(void) const",
                                 Checked<&PuppetLandingViewOffset>(), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("zPuppet", "uint &PlayerFlags(void)", Checked<&PuppetPlayerFlags>(),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("zPuppet", "void QuietNoiseAlert(void)",
                                 Checked<&zanPuppet::QuietNoiseAlert>(), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("zPuppet", "void LoudNoiseAlert(void)",
                                 Checked<&zanPuppet::LoudNoiseAlert>(), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("zAI", "uint &AIFlags(void)", Checked<&AIFlags>(), asCALL_CDECL_OBJFIRST);

    // The methods above declare flags and types as plain int and uint and name no enumeration, so
    // this step does not have to come before them.
    RegisterEnums(engine);
}
