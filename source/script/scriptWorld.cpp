#include "script/scriptWorld.h"

#include <angelscript.h>

void zanScriptObjWorld::RegisterTypes(asIScriptEngine *engine) {
    // The collision model, as a collision callback receives it.
    engine->RegisterObjectType("zCModel", 0, asOBJ_REF | asOBJ_NOCOUNT);
}

void zanScriptObjWorld::RegisterCamera(asIScriptEngine *) {
}

void zanScriptObjWorld::RegisterWorld(asIScriptEngine *) {
}

void zanScriptObjWorld::RegisterCModel(asIScriptEngine *) {
}

void zanScriptObjWorld::RegisterEnums(asIScriptEngine *) {
}
