// The script API's core types: what scripts compile against before any game content. The script
// manager's Init registers, in this order, the game-time constants and delay(), the array add-on
// (its own), then the core types: the handle "ref", zStr (also every string literal's type), zSys
// with its global Sys, the math (scriptMath.h), zDict and zDictMem, the weighted selection lists
// zSelectionListInt and zSelectionListFloat, the actor types (scriptActor.h), and the game
// services (scriptGame.h). The whole order is zanScriptAPI::Register's (scriptApi.h):
//
//     zanScriptAPI::RegisterGlobals( engine );     // GAME_FRAME_TIME ... GAME_SCALE, delay()
//     zanScriptArrayAddon::Register( engine );
//     zanScriptAPI::RegisterCoreTypes( engine );
//
// zDict is a reference type without handles: scripts reach the engine's one object through its
// global and can neither declare nor copy one. zActor handles are plain pointers.
// Registration runs once, on the main thread, before the first build.
#pragma once

class asIScriptEngine;

namespace zanScriptAPI {
// The game-time constants and "void delay(const float)".
void RegisterGlobals(asIScriptEngine *engine);
// Every type above, each before the declarations that name it.
void RegisterCoreTypes(asIScriptEngine *engine);
} // namespace zanScriptAPI
