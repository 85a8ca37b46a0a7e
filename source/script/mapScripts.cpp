#include "script/mapScripts.h"

#include "framework/log.h"
#include "framework/tMap.h"
#include "game/actors/actor.h"
#include "game/base/gameInterface.h"
#include "script/scriptBudget.h"
#include "script/scriptCollector.h"
#include "script/scriptManager.h"

#include <angelscript.h>

#include <cstdlib>

namespace {

// The user-data slot a map-script context carries its record in; a slot of its own, so no other
// user of a pooled context can be taken for a record.
constexpr asPWORD MAP_SCRIPT_USER_DATA = 0x6d617073; // "maps"

// Map scripts queued at once in one level: far more than a level's events start, few enough
// that a script queuing itself twice a run cannot eat the memory.
constexpr int MAX_MAP_SCRIPTS = 1024;
// Map scripts started at once from inside one another.
constexpr int MAX_IMMEDIATE_DEPTH = 16;

// One play tic, as the single-precision constant the update counts with.
constexpr float TIC_SECONDS = -0.016666668f;

mapScriptInfo_s *RecordOf(asIScriptContext *context) {
    return static_cast<mapScriptInfo_s *>(context->GetUserData(MAP_SCRIPT_USER_DATA));
}

// The functions a level module's map scripts were found at, kept with the module as its user
// data and freed with it: a run is every start of a map script, and the library parses the
// declaration again on every lookup. Only functions found are kept, so the names a script queues
// cannot grow it past the module's own functions.
using functionCache_t = zanTMap<asIScriptFunction *, zanStr, const char *>;
constexpr asPWORD FUNCTION_CACHE_USER_DATA = 0x6d617066; // "mapf"

void FreeFunctionCache(asIScriptModule *module) {
    delete static_cast<functionCache_t *>(module->GetUserData(FUNCTION_CACHE_USER_DATA));
}

asIScriptFunction *FindMapScript(asIScriptModule *levelModule, const zanStr &name) {
    auto *cache = static_cast<functionCache_t *>(levelModule->GetUserData(FUNCTION_CACHE_USER_DATA));
    if (cache == nullptr) {
        levelModule->GetEngine()->SetModuleUserDataCleanupCallback(FreeFunctionCache,
                                                                   FUNCTION_CACHE_USER_DATA);
        cache = new functionCache_t;
        levelModule->SetUserData(cache, FUNCTION_CACHE_USER_DATA);
    }
    if (const auto *known = cache->Find(name.c_str())) {
        return known->value;
    }
    const zanStr declaration = zanStr("void ") + name + "(zActor@)";
    asIScriptFunction *function = levelModule->GetFunctionByDecl(declaration.c_str());
    if (function != nullptr) {
        cache->Add(name.c_str(), function);
    }
    return function;
}

} // namespace

zanMapScripts::~zanMapScripts() {
    // Only at the end of the process or of a test: the engine and the actors may be gone, so the
    // records are dropped without touching their contexts or instigators.
    while (mapScripts.Next() != &mapScripts) {
        delete mapScripts.Next()->Owner();
    }
}

void zanMapScripts::CallDelayedMapScript(asIScriptModule *levelModule, const char *name, zanActor *instigator,
                                         float delay) {
    // A level whose scripts are being destroyed starts nothing new.
    if (levelModule == nullptr || pendingDestroy != nullptr) {
        return;
    }
    // A script that queues itself more than once a run would double the queue every tic.
    if (recordCount >= MAX_MAP_SCRIPTS) {
        if (!warnedFull) {
            warnedFull = true;
            zan::cLog->Warning("zanMapScripts: %d map scripts are queued; %s and any more this level are not "
                               "started\n",
                               MAX_MAP_SCRIPTS, name);
        }
        return;
    }
    recordCount++;
    mapScriptInfo_s *record = new mapScriptInfo_s;
    record->name = name;
    record->instigator = instigator;
    if (instigator != nullptr) {
        instigator->AddRef();
    }
    record->delay = delay;
    record->context = levelModule->GetEngine()->RequestContext();
    if (record->context != nullptr) {
        record->context->SetUserData(record, MAP_SCRIPT_USER_DATA);
        budget.Watch(record->context);
    }
    record->link.Add(mapScripts);
}

void zanMapScripts::CallDelayedMapScript(asIScriptModule *levelModule, int number, zanActor *instigator,
                                         float delay) {
    const zanLinklist<mapScriptInfo_s> *newest = mapScripts.Next();
    CallDelayedMapScript(levelModule, zanStr::Format("mapscript_%i_root", number), instigator, delay);
    if (number == 0 && mapScripts.Next() != newest) {
        RunAtOnce(levelModule, mapScripts.Next()->Owner());
    }
}

void zanMapScripts::CallMapScript(asIScriptModule *levelModule, int number, zanActor *instigator) {
    const zanLinklist<mapScriptInfo_s> *newest = mapScripts.Next();
    CallDelayedMapScript(levelModule, zanStr::Format("mapscript_%i_root", number), instigator, 0.0f);
    if (mapScripts.Next() != newest) {
        RunAtOnce(levelModule, mapScripts.Next()->Owner());
    }
}

void zanMapScripts::RunAtOnce(asIScriptModule *levelModule, mapScriptInfo_s *record) {
    // A map script that starts itself at once would recurse with a context per call: past this
    // depth the record waits for the next update, as one queued by name does.
    if (runDepth >= MAX_IMMEDIATE_DEPTH) {
        return;
    }
    RunMapScript(levelModule, record);
}

void zanMapScripts::RunMapScript(asIScriptModule *levelModule, mapScriptInfo_s *record) {
    if (record == nullptr) {
        zan::cLog->Warning("Tried to invoke null map script\n");
        return;
    }
    asIScriptContext *context = record->context;
    if (context == nullptr) {
        record->finished = true;
        return;
    }
    if (context->GetState() == asEXECUTION_SUSPENDED) {
        ExecuteMapScript(record);
        return;
    }
    const bool pushed = context->GetState() == asEXECUTION_ACTIVE;
    if (pushed) {
        context->PushState();
    }
    asIScriptFunction *function = levelModule != nullptr ? FindMapScript(levelModule, record->name) : nullptr;
    if (function == nullptr || context->Prepare(function) < 0) {
        if (pushed) {
            context->PopState();
        }
        record->finished = true;
        return;
    }
    context->SetArgObject(0, record->instigator);
    record->running = true;
    runDepth++;
    const int result = budget.Execute(context);
    runDepth--;
    record->running = false;
    ReadResult(record, result);
    if (pushed) {
        context->PopState();
    }
    if (runDepth == 0 && pendingDestroy != nullptr) {
        FinishPendingDestroy();
    }
}

void zanMapScripts::ExecuteMapScript(mapScriptInfo_s *record) {
    record->running = true;
    runDepth++;
    const int result = budget.Execute(record->context);
    runDepth--;
    record->running = false;
    ReadResult(record, result);
    if (runDepth == 0 && pendingDestroy != nullptr) {
        FinishPendingDestroy();
    }
}

void zanMapScripts::ReadResult(mapScriptInfo_s *record, int result) {
    if (result == asEXECUTION_SUSPENDED) {
        return;
    }
    if (result == asEXECUTION_EXCEPTION) {
        // Map-script contexts have no exception callback: the level goes on without this script.
        zanScriptManagerLocal::ReportException(record->context);
    }
    record->finished = true;
}

void zanMapScripts::UpdateLevelScripts(asIScriptModule *levelModule) {
    // A nested update (engine code reached from a map script) would free records whose contexts
    // are still on the call stack, under the walk of the outer one.
    if (levelModule == nullptr || runDepth > 0) {
        return;
    }
    const unsigned destroysBefore = destroyCount;
    zanLinklist<mapScriptInfo_s> *next = nullptr;
    for (zanLinklist<mapScriptInfo_s> *node = mapScripts.Next(); node != &mapScripts; node = next) {
        next = node->Next();
        mapScriptInfo_s *record = node->Owner();
        if (record->finished) {
            DestroyMapScriptData(record);
            FreeRecord(record);
            continue;
        }
        record->delay += TIC_SECONDS;
        if (record->delay <= 0.0f) {
            RunMapScript(levelModule, record);
            if (destroyCount != destroysBefore) {
                return; // the script ended the level: its records are gone
            }
        }
    }
}

void zanMapScripts::HaltMapScript(int number) {
    const zanStr pattern = zanStr::Format("mapscript_%i_", number);
    for (zanLinklist<mapScriptInfo_s> *node = mapScripts.Next(); node != &mapScripts; node = node->Next()) {
        if (node->Owner()->name.Contains(pattern)) {
            node->Owner()->finished = true;
        }
    }
}

void zanMapScripts::DestroyMapScriptData(mapScriptInfo_s *record) {
    asIScriptContext *context = record->context;
    if (context != nullptr) {
        if (context->GetState() == asEXECUTION_SUSPENDED) {
            context->Abort();
        }
        // The engine reuses pooled contexts for its own calls; a record pointer left behind would
        // let a delay() there write into a freed record.
        context->SetUserData(nullptr, MAP_SCRIPT_USER_DATA);
        context->GetEngine()->ReturnContext(context);
        record->context = nullptr;
    }
    if (record->link.Next() != &record->link) {
        recordCount--;
    }
    record->link.Remove();
}

void zanMapScripts::FreeRecord(mapScriptInfo_s *record) {
    if (record->instigator != nullptr) {
        record->instigator->RemoveRef();
    }
    delete record;
}

void zanMapScripts::DestroyLevelScripts(asIScriptModule *&levelModule) {
    if (levelModule == nullptr) {
        return;
    }
    if (runDepth > 0) {
        pendingDestroy = &levelModule;
        pendingModule = levelModule;
        return;
    }
    FreeAllRecords();
    zanScriptCollector::Discard(levelModule);
    levelModule = nullptr;
}

void zanMapScripts::FreeAllRecords() {
    while (mapScripts.Next() != &mapScripts) {
        mapScriptInfo_s *record = mapScripts.Next()->Owner();
        DestroyMapScriptData(record);
        FreeRecord(record);
    }
    warnedFull = false;
    destroyCount++;
}

void zanMapScripts::FinishPendingDestroy() {
    asIScriptModule **levelModule = pendingDestroy;
    asIScriptModule *module = pendingModule;
    pendingDestroy = nullptr;
    pendingModule = nullptr;
    // A level module loaded again in the meantime is the new level's, not the one to discard.
    if (*levelModule != module) {
        FreeAllRecords();
        return;
    }
    DestroyLevelScripts(*levelModule);
}

void zanMapScripts::Puke(asIScriptModule *levelModule, int argc, const char *scriptNumber) {
    if (zanGame::cLocal == nullptr || zanGame::cLocal->State() != GS_PLAY) {
        return;
    }
    if (argc != 2) {
        zan::cLog->Printf("puke <script number>\n");
        return;
    }
    CallMapScript(levelModule, atoi(scriptNumber != nullptr ? scriptNumber : "0"), nullptr);
}

void zanMapScripts::DelayScript(float seconds) {
    asIScriptContext *context = asGetActiveContext();
    // The shared context and the engine's own calls carry no record: delay means nothing there.
    if (context == nullptr) {
        return;
    }
    mapScriptInfo_s *record = RecordOf(context);
    if (record == nullptr) {
        return;
    }
    // A call the engine or an add-on makes back into script (a sort's comparison, a constructor, a
    // destructor) runs nested on the map script's context; suspended there, it would hand its
    // caller a context that can neither finish the call nor start the next.
    if (context->IsNested()) {
        context->SetException("delay: cannot wait inside a callback");
        // Whoever made the call may drop the exception (a sort goes on with its next pair): the
        // mod's author hears of it here.
        zanScriptManagerLocal::ReportException(context);
        return;
    }
    context->Suspend();
    record->delay = seconds;
}
