#include "script/scriptGame.h"

#include "framework/zstring.h"
#include "game/collision/actor.h"
#include "script/scriptManager.h"
#include "script/scriptStackValue.h"
#include "script/scriptWorld.h"

#include <angelscript.h>

namespace {

// zGame's engine object.
class zanScriptGame {
  public:
    // The name may sit on a 4-byte boundary of the script stack (scriptStackValue.h). The queued
    // record takes a reference of its own on the instigator; the one the script passed goes back.
    void CallDelayedMapScriptByName(const void *name, zanActor *instigator, float delay) {
        zanScript::Manager().CallDelayedMapScript(zanStackConst<zanStr>(name)->c_str(), instigator, delay);
        ReleaseInstigator(instigator);
    }
    void CallDelayedMapScriptByNumber(int number, zanActor *instigator, float delay) {
        zanScript::Manager().CallDelayedMapScript(number, instigator, delay);
        ReleaseInstigator(instigator);
    }
    void HaltMapScript(int number) { zanScript::Manager().HaltMapScript(number); }

  private:
    static void ReleaseInstigator(zanActor *instigator) {
        if (instigator != nullptr) {
            instigator->RemoveRef();
        }
    }
};

zanScriptGame scriptObjGameLocal;

} // namespace

void zanScriptObjGame::Init(asIScriptEngine *engine) {
    // One engine object reached through its global: scripts can neither make nor copy another.
    engine->RegisterObjectType("zGame", 0, asOBJ_REF | asOBJ_NOHANDLE);
    zanScriptObjWorld::RegisterTypes(engine);
    engine->RegisterObjectMethod("zGame", "void CallDelayedMapScript(const zStr &in, zActor@, const float)",
                                 asMETHOD(zanScriptGame, CallDelayedMapScriptByName), asCALL_THISCALL);
    engine->RegisterObjectMethod("zGame", "void CallDelayedMapScript(const int, zActor@, const float)",
                                 asMETHOD(zanScriptGame, CallDelayedMapScriptByNumber), asCALL_THISCALL);
    engine->RegisterObjectMethod("zGame", "void HaltMapScript(const int)",
                                 asMETHOD(zanScriptGame, HaltMapScript), asCALL_THISCALL);
    engine->RegisterGlobalProperty("zGame Game", &scriptObjGameLocal);
    zanScriptObjWorld::RegisterCamera(engine);
    zanScriptObjWorld::RegisterWorld(engine);
    zanScriptObjWorld::RegisterCModel(engine);
    zanScriptObjWorld::RegisterEnums(engine);
}
