/*
 * Exposes the engine's camera, world and collision model to AngelScript as the globals Camera,
 * World and CModel, along with enumerations for scripts. RegisterTypes has to run before
 * RegisterCamera, RegisterWorld and RegisterCModel, because their declarations name the types it
 * creates; zVec3, zAngle and zActor must be known by then too. Script calls go straight to the
 * engine method where they can, and small wrappers stand in where an actor handle crosses the
 * boundary or a result changes type. The globals are bound by address, so the engine objects must
 * exist before registration and stay in place while scripts can run.
 */
#include "script/scriptWorld.h"

#include "game/actors/actor.h"
#include "game/collision/cmodel.h"
#include "game/view/camera.h"
#include "game/world/world.h"
#include "game/world/worldObject.h"
#include "math/angle.h"
#include "math/vector.h"
#include "script/scriptApi.h"

#include <angelscript.h>

#include <cstdint>

using zanScriptAPI::method_t;

namespace {

using zanScriptAPI::Bits;
using zanScriptAPI::enumValue_t;
using zanScriptAPI::RefusedAsGone;
using zanScriptAPI::RegisterEnum;
using zanScriptAPI::ReleaseArgument;
using zanScriptAPI::ReturnHandle;

// ---------------------------------------------------------------------------------------------
// zCamera

void CameraSetLookAtActor(zanCamera *self, zanActor *actor) {
    // A script can keep a handle to an actor the game has already removed. Such an actor never
    // reaches the camera, which then keeps whatever target it had.
    if (!RefusedAsGone(actor)) {
        self->SetLookAtActor(actor);
    }
    // The library passes a plain "zActor@" argument with a reference that the called function must
    // give back. This runs on the refused path too, or each refused call would leak one reference,
    // and it comes last because the actor may not outlive it.
    ReleaseArgument(actor);
}

// The camera keeps private state beside its view fields, so offsetof does not apply: each field's
// place is measured on the engine's one camera.
int FieldOffset(const zanCamera &camera, const void *field) {
    // The distance in bytes from the start of the camera to the field: a field 24 bytes into the
    // object gives 24. The field must belong to this same camera object, or the result is
    // meaningless. The library takes the offset as an int.
    return static_cast<int>(static_cast<const char *>(field) - reinterpret_cast<const char *>(&camera));
}

// ---------------------------------------------------------------------------------------------
// zWorld

zanActor *WorldGetActorByTID(const zanWorld *self, int tid, int type) {
    // A function declared as returning "zActor @" must hand the library a reference of its own,
    // which the script releases later. ReturnHandle supplies it; returning the bare pointer would
    // let the script release a reference nobody had added.
    return ReturnHandle(self->GetActorByTID(tid, type));
}

// Bound as a plain function with the world as first argument, so that the activator's reference
// can be handled around the world's own call.
bool WorldTriggerActorsByTID(zanWorld *self, zanActor *activator, int tid) {
    // The order of the test matters: a refused activator stops the expression before the world is
    // asked, so nothing is triggered and the script reads false. The answer is kept in a local
    // because the activator still has to be released after the call.
    const bool triggered = !RefusedAsGone(activator) && self->TriggerActorsByTID(activator, tid);
    ReleaseArgument(activator);
    return triggered;
}

// The engine answers in an int; the script reads a 16-bit value.
int16_t WorldGetAreaArg(const zanWorld *self, int area, int arg) {
    // The declaration promises int16, so the wrapper's return type has to be 16 bits wide as well.
    // Values from -32768 to 32767 pass unchanged; a larger one keeps its low 16 bits, so 40000
    // would reach the script as -25536.
    return static_cast<int16_t>(self->GetAreaArg(area, arg));
}

// ---------------------------------------------------------------------------------------------
// zCModel

// The collision model answers a world object with a body record, which only an actor has.
zanActor *CModelContactActor(const zanCModel *self) {
    // The cast is unchecked and relies on that rule: if the model ever answered with a world
    // object that is not an actor, scripts would use it as one. A null pointer stays null through
    // the cast. The returned handle needs its own reference, as in WorldGetActorByTID.
    return ReturnHandle(static_cast<zanActor *>(self->ContactActor()));
}

// ---------------------------------------------------------------------------------------------
// The enumerations: the engine's own bits and codes under the names scripts use.

} // namespace

// Creates the bare type names, without methods or properties, so that declarations registered
// later can mention them in any order. asOBJ_NOHANDLE forbids script handles to a type, while
// asOBJ_NOCOUNT allows them without add-reference and release behaviours, so a zCModel handle does
// not keep the model alive.
void zanScriptObjWorld::RegisterTypes(asIScriptEngine *engine) {
    // One engine object each, reached through its global: scripts can neither make nor copy another.
    engine->RegisterObjectType("zWorld", 0, asOBJ_REF | asOBJ_NOHANDLE);
    // The size may be 0 because scripts never allocate a reference type's memory themselves.
    engine->RegisterObjectType("zCamera", 0, asOBJ_REF | asOBJ_NOHANDLE);
    // The collision model, which a collision callback also receives as a handle.
    engine->RegisterObjectType("zCModel", sizeof(zanCModel), asOBJ_REF | asOBJ_NOCOUNT);
}

// Binds the camera's methods and its view fields. Default arguments live in the declaration
// strings: a script calling StartCinematic() passes 12 whatever default the C++ method has, so a
// change to one has to be made in the other.
void zanScriptObjWorld::RegisterCamera(asIScriptEngine *engine) {
    // The camera is dereferenced at once, both for the global and to measure field offsets, so it
    // must have been created before this runs.
    zanCamera &camera = *zanGame::cCamera;
    // For a reference type the library wants the address of the object itself, not the address of
    // a pointer to it.
    engine->RegisterGlobalProperty("zCamera Camera", &camera);
    // View indices outside 0..2 are refused by the camera itself, with a warning.
    static const method_t methods[] = {
        {"void StartCinematic(const uint = 12)", asMETHOD(zanCamera, StartCinematic), asCALL_THISCALL},
        {"void StopCinematic(void)", asMETHOD(zanCamera, StopCinematic), asCALL_THISCALL},
        {"const int CinematicState(void) const", asMETHOD(zanCamera, CinematicState), asCALL_THISCALL},
        {"void SetLookAtActor(zActor@)", asFUNCTION(CameraSetLookAtActor), asCALL_CDECL_OBJFIRST},
        {"void ClearLookAtActor(void)", asMETHOD(zanCamera, ClearLookAtActor), asCALL_THISCALL},
        {"void SetRotateEyeVector(const zVec3 &in)", asMETHOD(zanCamera, SetRotateEyeVector),
         asCALL_THISCALL},
        {"void SetFinalView(const int)", asMETHOD(zanCamera, SetFinalView), asCALL_THISCALL},
        {"void SetRotationTrack(const int, const float, const float, const float, const float, "
         "const float = 0, const float = 0, const float = 0, const float = 0)",
         asMETHOD(zanCamera, SetRotationTrack), asCALL_THISCALL},
        {"void SetPositionTrack(const int, const zVec3 &in, const zVec3 &in, const zVec3 &in, const zVec3 "
         "&in)",
         asMETHOD(zanCamera, SetPositionTrack), asCALL_THISCALL},
        {"void TweenPositionTrack(const int, const float)", asMETHOD(zanCamera, TweenPositionTrack),
         asCALL_THISCALL},
        {"void TweenRotationTrack(const int, const zVec3 &in, const float)",
         asMETHOD(zanCamera, TweenRotationTrack), asCALL_THISCALL},
        {"void AutoPlayPositionTrack(const int, const float, const int)",
         asMETHOD(zanCamera, AutoPlayPositionTrack), asCALL_THISCALL},
        {"void AutoPlayRotationTrack(const int, const float, const int)",
         asMETHOD(zanCamera, AutoPlayRotationTrack), asCALL_THISCALL},
        {"void AutoPlayBlendTrack(const int, const int, const int, const float, const int)",
         asMETHOD(zanCamera, AutoPlayBlendTrack), asCALL_THISCALL},
        {"void SetEyeView(const zVec3 &in)", asMETHOD(zanCamera, SetEyeView), asCALL_THISCALL},
        {"void SetFocusView(const zVec3 &in)", asMETHOD(zanCamera, SetFocusView), asCALL_THISCALL},
        {"void ZoomEyeViewToPosition(const zVec3 &in, const float)",
         asMETHOD(zanCamera, ZoomEyeViewToPosition), asCALL_THISCALL},
        {"void ZoomFocusViewToPosition(const zVec3 &in, const float)",
         asMETHOD(zanCamera, ZoomFocusViewToPosition), asCALL_THISCALL},
        {"zVec3 GetEyeView(void)", asMETHOD(zanCamera, GetEyeView), asCALL_THISCALL},
        {"zVec3 GetFocusView(void)", asMETHOD(zanCamera, GetFocusView), asCALL_THISCALL},
        {"void ClearFinalView(void)", asMETHOD(zanCamera, ClearFinalView), asCALL_THISCALL},
        {"void ClearViewTracks(void)", asMETHOD(zanCamera, ClearViewTracks), asCALL_THISCALL},
        {"const bool UserInterrupted(void) const", asMETHOD(zanCamera, UserInterrupted), asCALL_THISCALL},
        {"const bool Active(void) const", asMETHOD(zanCamera, Active), asCALL_THISCALL},
        {"const bool ViewingFromCamera(void) const", asMETHOD(zanCamera, ViewingFromCamera), asCALL_THISCALL},
        {"zVec3 &Tremor(void)", asMETHOD(zanCamera, Tremor), asCALL_THISCALL},
    };
    // The library cannot compare a declaration string with the C++ signature behind it. When a
    // camera method changes its parameters or return type, its string must change too, or
    // arguments are passed wrongly at run time.
    zanScriptAPI::RegisterMethods(engine, "zCamera", methods);
    // Properties give scripts direct access to the camera's memory: a write to Camera.origin runs
    // no camera code, unlike a call such as SetEyeView. The script type named in each declaration
    // must match the field's C++ type in size and layout.
    engine->RegisterObjectProperty("zCamera", "zVec3 origin", FieldOffset(camera, &camera.origin));
    engine->RegisterObjectProperty("zCamera", "zAngle yaw", FieldOffset(camera, &camera.yaw));
    engine->RegisterObjectProperty("zCamera", "zAngle pitch", FieldOffset(camera, &camera.pitch));
    engine->RegisterObjectProperty("zCamera", "zAngle roll", FieldOffset(camera, &camera.roll));
    // Declared as float, so the field has to remain a 4-byte float; widening it to double would
    // compile here and make scripts read half of the value.
    engine->RegisterObjectProperty("zCamera", "float fov", FieldOffset(camera, &camera.fov));
    engine->RegisterObjectProperty("zCamera", "float lookZOffset", FieldOffset(camera, &camera.lookZOffset));
}

// Binds the world's operations. Methods that exchange an actor handle or narrow a result go
// through the wrappers above with asCALL_CDECL_OBJFIRST, which passes the world as their first
// argument; the others are called on the world directly.
void zanScriptObjWorld::RegisterWorld(asIScriptEngine *engine) {
    // The pointer's present value is what gets bound. If zanGame::cWorld were later pointed at
    // another object, scripts would go on using the first one.
    engine->RegisterGlobalProperty("zWorld World", zanGame::cWorld);
    // Every method runs the world's own operation, which refuses a bad area, argument or sector
    // index as the getters answer 0 for one.
    static const method_t methods[] = {
        {"zActor @GetActorByTID(const int, const int = -1) const", asFUNCTION(WorldGetActorByTID),
         asCALL_CDECL_OBJFIRST},
        {"bool TriggerActorsByTID(zActor@, const int)", asFUNCTION(WorldTriggerActorsByTID),
         asCALL_CDECL_OBJFIRST},
        {"void ChangeAreaFlag(const int, const uint, const bool)", asMETHOD(zanWorld, ChangeAreaFlag),
         asCALL_THISCALL},
        {"void FloodFillAreaFlags(const int, const uint, const bool)",
         asMETHODPR(zanWorld, FloodFillAreaFlags, (int, unsigned, bool), void), asCALL_THISCALL},
        {"void FloodFillAreaFlags(const zVec3 &in, const uint, const bool)",
         asMETHODPR(zanWorld, FloodFillAreaFlags, (const zanVec3 &, unsigned, bool), void), asCALL_THISCALL},
        {"void FloodMatchingAreaFlags(const int, const uint, const bool)",
         asMETHODPR(zanWorld, FloodMatchingAreaFlags, (int, unsigned, bool), void), asCALL_THISCALL},
        {"const uint GetAreaFlags(const int) const", asMETHOD(zanWorld, GetAreaFlags), asCALL_THISCALL},
        {"void ChangeAreaWaterHeight(const int, const float)", asMETHOD(zanWorld, ChangeAreaWaterHeight),
         asCALL_THISCALL},
        {"const int16 GetAreaArg(const int, const int) const", asFUNCTION(WorldGetAreaArg),
         asCALL_CDECL_OBJFIRST},
        {"void ChangeAreaArg(const int, const int, const int16)", asMETHOD(zanWorld, ChangeAreaArg),
         asCALL_THISCALL},
        {"void ChangeSectorHeight(const int, const float)",
         asMETHODPR(zanWorld, ChangeSectorHeight, (int, float), void), asCALL_THISCALL},
    };
    // The two FloodFillAreaFlags entries share a name and are told apart by their first parameter,
    // an area number or a position. asMETHODPR spells out the C++ signature to choose the
    // overload, which asMETHOD cannot do.
    zanScriptAPI::RegisterMethods(engine, "zWorld", methods);
}

// Binds the collision model's results for scripts to read. InterceptVector and ContactNormal
// return references, so a script that needs a value beyond the next collision test should copy it
// into a variable of its own.
void zanScriptObjWorld::RegisterCModel(asIScriptEngine *engine) {
    engine->RegisterGlobalProperty("zCModel CModel", zanGame::cCModel);
    static const method_t methods[] = {
        {"zVec3 &InterceptVector(void)", asMETHOD(zanCModel, InterceptVector), asCALL_THISCALL},
        {"zVec3 &ContactNormal(void)", asMETHOD(zanCModel, ContactNormal), asCALL_THISCALL},
        {"const float &Fraction(void)", asMETHOD(zanCModel, Fraction), asCALL_THISCALL},
        {"const uint ClipResult(void)", asMETHOD(zanCModel, ClipResult), asCALL_THISCALL},
        {"zActor @ContactActor(void)", asFUNCTION(CModelContactActor), asCALL_CDECL_OBJFIRST},
    };
    zanScriptAPI::RegisterMethods(engine, "zCModel", methods);
}

// None of the declarations registered here names an enumeration: they take int and uint, so this
// may run before or after the other register functions. Values come from the engine's constants
// and follow them when renumbered, but the quoted names are what script sources use, so renaming
// one breaks the scripts that mention it.
void zanScriptObjWorld::RegisterEnums(asIScriptEngine *engine) {
    // The clip flags a script may pass to moves and probes; the engine's higher bits stay its own.
    static const enumValue_t clipFlags[] = {
        {"CF_CLIPEDGES", Bits(CF_CLIPEDGES)},
        {"CF_IGNOREBLOCKERS", Bits(CF_IGNOREBLOCKERS)},
        {"CF_DROPOFF", Bits(CF_DROPOFF)},
        {"CF_NOENTERWATER", Bits(CF_NOENTERWATER)},
        {"CF_NOEXITWATER", Bits(CF_NOEXITWATER)},
        {"CF_NOCLIPSTATICS", Bits(CF_NOCLIPSTATICS)},
        {"CF_NOCLIPACTORS", Bits(CF_NOCLIPACTORS)},
        {"CF_WALKWALLS", Bits(CF_WALKWALLS)},
        {"CF_COLLIDEFLOORS", Bits(CF_COLLIDEFLOORS)},
        {"CF_HITSCAN", Bits(CF_HITSCAN)},
        {"CF_ALLOWCLIMB", Bits(CF_ALLOWCLIMB)},
        {"CF_ALLOWCRAWL", Bits(CF_ALLOWCRAWL)},
        {"CF_NOSTEPDOWN", Bits(CF_NOSTEPDOWN)},
        {"CF_NOSLOPESTEP", Bits(CF_NOSLOPESTEP)},
        {"CF_COLLIDEHEIGHT", Bits(CF_COLLIDEHEIGHT)},
        {"CF_COLLIDECORPSES", Bits(CF_COLLIDECORPSES)},
        {"CF_NOEXITWALLS", Bits(CF_NOEXITWALLS)},
        {"CF_NOCOLLIDEFUNC", Bits(CF_NOCOLLIDEFUNC)},
        {"CF_NOFLOORADJUST", Bits(CF_NOFLOORADJUST)},
        {"CF_NOCEILINGADJUST", Bits(CF_NOCEILINGADJUST)},
        {"CF_COLLIDEWATER", Bits(CF_COLLIDEWATER)},
    };
    RegisterEnum(engine, "EnumClipFlags", clipFlags);

    // These are alternatives rather than bits to combine, so they are listed as they are, without
    // Bits, and a script should compare them for equality.
    static const enumValue_t waterLevels[] = {
        {"WLT_INVALID", WLT_INVALID},
        {"WLT_OVER", WLT_OVER},
        {"WLT_BETWEEN", WLT_BETWEEN},
        {"WLT_UNDER", WLT_UNDER},
    };
    RegisterEnum(engine, "EnumWaterLevel", waterLevels);

    // Also plain codes, of which one applies at a time.
    static const enumValue_t lerpTypes[] = {
        {"CMLT_NONE", CMLT_NONE},
        {"CMLT_LINEAR", CMLT_LINEAR},
        {"CMLT_LINEARLOOP", CMLT_LINEARLOOP},
        {"CMLT_COSINE", CMLT_COSINE},
        {"CMLT_COSINE_POW", CMLT_COSINE_POW},
    };
    RegisterEnum(engine, "EnumCameraLerpType", lerpTypes);

    // Masks again, which a script joins with the | operator.
    static const enumValue_t cameraFlags[] = {
        {"CMF_NO_INITIAL_FADEOUT", Bits(CMF_NO_INITIAL_FADEOUT)},
        {"CMF_NO_LETTERBOX", Bits(CMF_NO_LETTERBOX)},
        {"CMF_LOCK_PLAYER", Bits(CMF_LOCK_PLAYER)},
        {"CMF_UNLOCK_PLAYER_ON_FINISH", Bits(CMF_UNLOCK_PLAYER_ON_FINISH)},
        {"CMF_INITIAL_FADEIN", Bits(CMF_INITIAL_FADEIN)},
        {"CMF_SHOW_CREDITS", Bits(CMF_SHOW_CREDITS)},
        {"CMF_CHANGE_MAP_AFTER_FADE", Bits(CMF_CHANGE_MAP_AFTER_FADE)},
        {"CMF_SHOW_HIDDEN_OBJECTS", Bits(CMF_SHOW_HIDDEN_OBJECTS)},
    };
    RegisterEnum(engine, "EnumCameraFlags", cameraFlags);

    // Bit 11 numbers the areas for the loader and has no script name.
    static const enumValue_t areaFlags[] = {
        {"AAF_WATER", Bits(AAF_WATER)},
        {"AAF_BLOCK", Bits(AAF_BLOCK)},
        {"AAF_TOGGLE", Bits(AAF_TOGGLE)},
        {"AAF_CLIFF", Bits(AAF_CLIFF)},
        {"AAF_CLIMB", Bits(AAF_CLIMB)},
        {"AAF_ONESIDED", Bits(AAF_ONESIDED)},
        {"AAF_CEILING", Bits(AAF_CEILING)},
        {"AAF_CRAWL", Bits(AAF_CRAWL)},
        {"AAF_ENTERCRAWL", Bits(AAF_ENTERCRAWL)},
        {"AAF_HIDDEN", Bits(AAF_HIDDEN)},
        {"AAF_ENTERED", Bits(AAF_ENTERED)},
        {"AAF_RESTRICTED", Bits(AAF_RESTRICTED)},
        {"AAF_SLOPETEST", Bits(AAF_SLOPETEST)},
        {"AAF_DEATHPIT", Bits(AAF_DEATHPIT)},
        {"AAF_MAPPED", Bits(AAF_MAPPED)},
        {"AAF_EVENT", Bits(AAF_EVENT)},
        {"AAF_REPEATABLE", Bits(AAF_REPEATABLE)},
        {"AAF_TELEPORT", Bits(AAF_TELEPORT)},
        {"AAF_DAMAGE", Bits(AAF_DAMAGE)},
        {"AAF_DRAWSKY", Bits(AAF_DRAWSKY)},
        {"AAF_TELEPORTAIR", Bits(AAF_TELEPORTAIR)},
        {"AAF_LAVA", Bits(AAF_LAVA)},
        {"AAF_EVENTSOUND", Bits(AAF_EVENTSOUND)},
        {"AAF_ANTIGRAVITY", Bits(AAF_ANTIGRAVITY)},
        {"AAF_LADDER", Bits(AAF_LADDER)},
        {"AAF_CHECKPOINT", Bits(AAF_CHECKPOINT)},
        {"AAF_SAVEGAME", Bits(AAF_SAVEGAME)},
        {"AAF_WARPRETURN", Bits(AAF_WARPRETURN)},
        {"AAF_SHALLOWWATER", Bits(AAF_SHALLOWWATER)},
        {"AAF_DRAWSUN", Bits(AAF_DRAWSUN)},
    };
    // GetAreaFlags is bound without a wrapper, so nothing here strips the unnamed bit 11 from its
    // answer. Scripts should test a flag with & instead of ==: a word holding AAF_WATER and bit 11
    // equals AAF_WATER + 2048, which fails the comparison but passes the mask.
    RegisterEnum(engine, "EnumAreaFlags", areaFlags);
}
