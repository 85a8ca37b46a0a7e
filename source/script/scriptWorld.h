// The script view of the loaded level, the cinematic camera and the collision model: zWorld
// (World), zCamera (Camera) and zCModel (CModel, the model a collision callback also receives as
// a handle), with the enumerations of clip flags, water levels, camera lerp types, camera flags
// and area flags. Called by zanScriptObjGame::Init (scriptGame.h), which interleaves them with
// the game services.
//
//     World.ChangeAreaFlag(3, AAF_WATER, true);          // the world's own operations
//     Camera.StartCinematic(); Camera.SetFinalView(0);    // flags 12 unless given
//     zVec3 end = CModel.InterceptVector();               // what the last move reached
//
// zWorld and zCamera are engine services without handles: a script names the one object through
// its global and can neither declare, copy nor free one. Each global is bound to the object its
// service pointer holds when it is registered. Bad area, argument, sector and view indices are
// ignored by the services themselves (getters answer 0). Registration runs once, on the main
// thread, before the first build.
#pragma once

class asIScriptEngine;

namespace zanScriptObjWorld {
// The types zWorld, zCamera and zCModel, before any declaration names them.
void RegisterTypes(asIScriptEngine *engine);
// The global Camera, then zCamera's methods and properties.
void RegisterCamera(asIScriptEngine *engine);
// The global World, then zWorld's methods.
void RegisterWorld(asIScriptEngine *engine);
// The global CModel, then zCModel's methods.
void RegisterCModel(asIScriptEngine *engine);
// EnumClipFlags, EnumWaterLevel, EnumCameraLerpType, EnumCameraFlags and EnumAreaFlags.
void RegisterEnums(asIScriptEngine *engine);
} // namespace zanScriptObjWorld
