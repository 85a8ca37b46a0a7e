// The game services scripts reach through their globals: zGame (Game), zActorFactory
// (ActorFactory), zPlayLoop (PlayLoop), zPlayer (Player) and the game variables, with zWeapon's
// Owner and the world, camera and collision types of scriptWorld.h. Every one is a reference type
// without handles: a script names the engine's one object through its global and can neither
// declare, copy nor free one. Map names from scripts that would leave the base folder are refused
// where they enter; a map change a map script asks for ends its level at the game's next tic (or
// after the fade), never under the running script.
//
//     zanScriptObjGame::Init( engine );   // after zanScriptObjActor::Init, before the interfaces
//
// Registration runs once, on the main thread, before the first build.
#pragma once

class asIScriptEngine;

namespace zanScriptObjGame {
// The seven service types, the global GameVariables, then each service's global and methods
// (Game, ActorFactory, PlayLoop, Player, zWeapon's Owner, Camera, World, CModel), last the
// enumerations: each type before the declarations that name it.
void Init(asIScriptEngine *engine);
} // namespace zanScriptObjGame
