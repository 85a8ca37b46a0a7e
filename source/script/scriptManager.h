// The script host: one AngelScript engine for the whole game, its memory in the "script" heap zone,
// one shared context on which every call from engine code into scripts runs, the core module built
// from "scripts/main.txt" at the game's start, one level module per map, modules built on demand by
// the console's callfile, and the queue of map scripts (mapScripts.h). The start-up wiring installs
// it behind zanGame::cScriptManager; the script API and the bindings reach it here:
//
//     zanScriptManagerLocal &scripts = zanScript::Manager();
//     if ( scripts.PrepareFunction( "void newgame(void)" ) ) {
//         scripts.Execute();     // pops the state PrepareFunction pushed
//     }
//
// Every file of a build goes through an expansion pass first (scriptFiles.cpp): "$script N" heads a
// map script, "$restart;" queues the same map script again, '#include "path"' inlines a file once
// per build. Every file is scanned against the parser's bounds first (scriptBounds.h); a build
// with a file that is not game.qar's is tried in a child process, under g_scriptmaxbuildseconds,
// before the game builds it itself. Compiler warnings are errors. In developer mode a broken core build puts
// the expanded text on the clipboard and asks whether to build again. A script exception that the script does
// not catch is a warning naming where it was raised, and ends that call alone (scriptBudget.h
// tells what stops a script that runs away). Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/tMap.h"
#include "framework/zstring.h"
#include "game/base/scriptSystem.h"
#include "script/mapScripts.h"
#include "script/scriptBounds.h"
#include "script/scriptBudget.h"

class asIScriptContext;
class asIScriptEngine;
class asIScriptFunction;
class asIScriptModule;
struct asSFuncPtr;
struct asSMessageInfo;

class zanCvar;

class zanScriptManagerLocal : public zanScriptManager {
  public:
    // Brings the engine up, registers the script API, builds the core module and runs its
    // "void main(void)". Once per process.
    void Init() override;
    // Releases the shared context and the engine and purges the "script" zone. The game never
    // calls it; the process ends without it.
    void Shutdown();

    // Builds one loose file of the base folder into its own module "callfile_<base name>" and runs
    // the function of that declaration; the module goes once a run finishes.
    void CallExternalScript(const char *file, const char *declaration);
    // Runs the function of that declaration in the core module, nested on the shared context when
    // a script is running there.
    void CallCommand(const char *declaration) override;
    // Queues the collector's statistics rows while statscripts has them on.
    void DrawGCStats() override;

    // The call sequence on the shared context: PrepareFunction pushes the context's state when a
    // script is running on it, Execute runs and pops it again.
    void PushState();
    void PopState();
    bool PrepareFunction(const char *declaration);
    bool PrepareFunction(asIScriptFunction *function);
    // True only when the function ran to its end.
    bool Execute();
    // The warning of a script exception the script did not catch: the exception, the function,
    // the line and column and the section (the file's base name) it was raised in.
    static void ReportException(asIScriptContext *context);
    // An object method with the thiscall convention; the engine's result.
    int RegisterMethod(const char *objectType, const char *declaration, const asSFuncPtr &function);

    // Builds the level module from the file; false for an empty or missing path or a failed build.
    bool LoadLevelScript(const char *path) override;
    void CallMapScript(int number, zanActor *instigator) override;
    void CallDelayedMapScript(const char *name, zanActor *instigator, float delay);
    void CallDelayedMapScript(int number, zanActor *instigator, float delay) override;
    void HaltMapScript(int number);
    void UpdateLevelScripts() override;
    void DestroyLevelScripts() override;
    void CollectGarbage() override;

    asIScriptEngine *Engine() const { return m_pEngine; }
    asIScriptContext *Context() const { return m_pContext; }
    asIScriptModule *Module() const { return m_pModule; }
    asIScriptModule *LevelModule() const { return m_pLevelModule; }
    zanMapScripts &MapScripts() { return m_mapScripts; }
    zanScriptBudget &Budget() { return m_budget; }
    // The expanded text of the last level build (empty after the core build).
    const zanStr &ScriptText() const { return m_scriptText; }
    const zanStr &ErrorText() const { return m_errorText; }
    void ToggleGCStats() { m_bShowGCStats = !m_bShowGCStats; }

    // "g_dumpmapscripts": above 0, every build writes its expanded text to scriptout.txt.
    static zanCvar cvarDumpMapScripts;
    // "g_scriptmaxmemory": megabytes of the script zone a script's allocation may not pass (0 or
    // below: the default, 1024).
    static zanCvar cvarMaxMemory;
    // "g_scriptmaxbuildseconds": the processor seconds the trial build's child may spend (0 or
    // below: the default, 5).
    static zanCvar cvarMaxBuildSeconds;

  private:
    // The expansion pass: one file into m_scriptText and into a section of the module.
    void ProcessScript(const char *path, asIScriptModule *module);
    // True when a file of the path's base name was included in the build under way.
    bool HasScriptFile(const char *path) const;
    // Builds the module, then runs its global initialisers under the budget; the engine's result.
    // A build with a file that is not the game's own is tried in a child process first.
    int BuildModule(asIScriptModule *module, const char *path);
    // True when a child process built the module within g_scriptmaxbuildseconds of processor
    // time, its errors aside; otherwise warned, naming the file.
    bool TrialBuild(asIScriptModule *module, const char *path);
    enum trial_e { TRIAL_RUNNING, TRIAL_ENDED, TRIAL_CRASHED, TRIAL_TOO_LONG, TRIAL_QUIT, TRIAL_UNTRIED };
    // One child's build under the bound of processor seconds: how it ended.
    trial_e TrialFork(asIScriptModule *module, double limit);
    // Builds the core module, asking to rebuild in developer mode while it fails.
    void Compile();
    // The core module's function of that declaration, parsed by the engine once and then found
    // by name; null when the module has none.
    asIScriptFunction *CoreFunction(const char *declaration);
    // Writes m_scriptText to "<base folder>/scriptout.txt" when g_dumpmapscripts asks.
    void DumpScriptText() const;

    static void *MemAlloc(size_t size);
    static void MemFree(void *pointer);
    static void MessageCallback(const asSMessageInfo *message, void *param);
    static void ExceptionCallback(asIScriptContext *context, void *param);

    bool m_bShowGCStats = false;
    asIScriptEngine *m_pEngine = nullptr;
    asIScriptContext *m_pContext = nullptr;
    asIScriptModule *m_pModule = nullptr;
    // Emptied whenever the core module is built again or goes.
    zanTMap<asIScriptFunction *, zanStr, const char *> m_coreFunctions;
    zanScriptBudget m_budget;
    zanMapScripts m_mapScripts{m_budget};
    zanArray<zanStr> m_includedFiles;
    // What the files of the build under way declare, against the bounds of one build.
    zanScriptBounds::counts_s m_boundCounts;
    zanStr m_scriptText;
    asIScriptModule *m_pLevelModule = nullptr;
    int m_mapScriptNum = 0;
    int m_savedState = 0;
    bool m_bBuildError = false;
    bool m_bCompilingCore = false;
    // Every file of the build under way is the game's own.
    bool m_bTrustedBuild = true;
    // In a trial build's child: nothing is printed.
    bool m_bTrialChild = false;
    zanStr m_errorText;
};

namespace zanScript {
// The one script host.
zanScriptManagerLocal &Manager();
} // namespace zanScript
