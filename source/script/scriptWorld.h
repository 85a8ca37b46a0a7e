// The script view of the loaded level, the camera and the collision model: zWorld (World),
// zCamera (Camera) and zCModel (CModel, the model a collision callback receives). Called by
// zanScriptObjGame::Init (scriptGame.h), which interleaves them with the game services.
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
