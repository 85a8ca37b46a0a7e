// Map scripts: the level's numbered event scripts, functions "mapscript_<n>_root(zActor@)" of the
// level module, run as coroutines. Each started one is a queued record with an execution context
// of its own from the engine's pool, so a script can pause itself with delay() and be resumed by
// the per-tic update. The script manager owns the one queue and forwards its map-script operations
// to it with its level module (null while no level script is loaded: queueing, updating and
// destroying then do nothing).
//
//     mapScripts.CallDelayedMapScript( levelModule, 0, body, 0.0f );   // map script 0 runs at once
//     mapScripts.UpdateLevelScripts( levelModule );                    // once per play tic
//     mapScripts.DestroyLevelScripts( levelModule );                   // discards it, clears the pointer
//
// A record holds a counted reference on its instigator, so an actor removed while a script waits
// stays allocated until the record goes. Destroying the level scripts from inside a running map
// script waits until that script yields. Main thread only.
#pragma once

#include "framework/linklist.h"
#include "framework/zstring.h"

class asIScriptContext;
class asIScriptEngine;
class asIScriptModule;
class zanActor;
class zanScriptBudget;

// One started map script.
struct mapScriptInfo_s {
    zanStr name;
    zanActor *instigator = nullptr; // counted: AddRef when queued, RemoveRef when freed
    float delay = 0.0f;             // seconds left before the next run or resumption
    bool finished = false;          // removed by the next update
    bool running = false;           // its context is on the call stack
    asIScriptContext *context = nullptr;
    zanLinklist<mapScriptInfo_s> link{this};
};

class zanMapScripts {
  public:
    // Every run and resumption goes through the budget.
    explicit zanMapScripts(zanScriptBudget &runBudget) : budget(runBudget) {}
    zanMapScripts(const zanMapScripts &) = delete;
    zanMapScripts &operator=(const zanMapScripts &) = delete;
    // Frees the records left; their contexts go back to the pool of the engine that gave them.
    ~zanMapScripts();

    // Queues the function of that name; it first runs when its delay has run out.
    void CallDelayedMapScript(asIScriptModule *levelModule, const char *name, zanActor *instigator,
                              float delay);
    // Queues "mapscript_<number>_root"; number 0 runs at once.
    void CallDelayedMapScript(asIScriptModule *levelModule, int number, zanActor *instigator, float delay);
    // Queues "mapscript_<number>_root" with no delay and runs it at once.
    void CallMapScript(asIScriptModule *levelModule, int number, zanActor *instigator);
    // One play tic: frees the finished records, counts the others' delays down and runs those due.
    void UpdateLevelScripts(asIScriptModule *levelModule);
    // Flags every record whose name contains "mapscript_<number>_" finished; works without a module.
    void HaltMapScript(int number);
    // Removes every record, discards the level module and sets levelModule to null (later, when a
    // map script is running: as soon as the outermost one yields).
    void DestroyLevelScripts(asIScriptModule *&levelModule);
    // The console command puke's step, given the processor's argument count and first argument:
    // outside the play state nothing; another count than 2 prints the usage; else runs that map
    // script at once with no instigator.
    void Puke(asIScriptModule *levelModule, int argc, const char *scriptNumber);

    // Starts or resumes one record; null warns.
    void RunMapScript(asIScriptModule *levelModule, mapScriptInfo_s *record);

    // Bound to the script function "void delay(const float)": suspends the running map script for
    // that many seconds; does nothing on any other context. Inside a call made back into script
    // (a comparison, a constructor, a destructor) it raises a script exception instead.
    static void DelayScript(float seconds);

    // The record list, newest first (walk Next() from the head back to it).
    const zanLinklist<mapScriptInfo_s> &Records() const { return mapScripts; }

  private:
    // Runs a record just queued, unless map scripts started at once are nested too deep already.
    void RunAtOnce(asIScriptModule *levelModule, mapScriptInfo_s *record);
    // Resumes a suspended record and reads the result.
    void ExecuteMapScript(mapScriptInfo_s *record);
    // Aborts a suspended context, unlinks the record and hands its context back to the pool.
    void DestroyMapScriptData(mapScriptInfo_s *record);
    void FreeRecord(mapScriptInfo_s *record);
    void FreeAllRecords();
    // Sets the record finished or leaves it suspended, from the context's result.
    void ReadResult(mapScriptInfo_s *record, int result);
    void FinishPendingDestroy();

    zanScriptBudget &budget;
    zanLinklist<mapScriptInfo_s> mapScripts;
    int runDepth = 0;                           // map scripts on the call stack
    asIScriptModule **pendingDestroy = nullptr; // where to clear the module once none runs
    asIScriptModule *pendingModule = nullptr;
    unsigned destroyCount = 0; // lets an update's walk notice its records went
    int recordCount = 0;       // records in the list
    bool warnedFull = false;   // the full queue was named once this level
};
