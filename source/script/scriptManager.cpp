// The script host's engine, its shared context and the calls on it, and its console commands. The
// files and modules it builds are scriptFiles.cpp's; the map-script queue is mapScripts.cpp's.
#include "script/scriptManager.h"

#include "core/cmd.h"
#include "core/cvar.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "math/color.h"
#include "renderer/renderUtils.h"
#include "script/scriptApi.h"
#include "script/scriptCollector.h"
#include "script/scriptTrialHeap.h"
#include "script/scriptWatchdog.h"
#include "system/system.h"

#include <angelscript.h>

namespace {

constexpr asPWORD MAX_CALL_DEPTH = 100000;
constexpr asPWORD MAX_STACK_BYTES = 64 << 20;
constexpr int DEFAULT_MAX_MEMORY_MB = 1024;
// Smaller blocks always go through: the library's collector fails on a refused node of its own,
// and the count of live blocks bounds what small ones add up to.
constexpr size_t MIN_REFUSED_BYTES = 64 << 10;

size_t liveBytes = 0;

zanScriptManagerLocal scriptManagerLocal;

void FCmd_call() {
    if (zan::cCommands->GetArgc() < 2) {
        zan::cLog->Printf("Usage: call <\"function name\">\n");
        return;
    }
    scriptManagerLocal.CallCommand(zanStr::Format("void %s(void)", zan::cCommands->GetArgv(1)));
}

void FCmd_scriptmem() {
    zan::cLog->CPrintf(zanColor::cyan, "Script Memory Usage:\n");
    zan::cLog->CPrintf(zanColor::yellow, "%ikb\n", static_cast<int>(zanHeap::Usage(zan::hb_script) / 1024));
}

void FCmd_statscripts() {
    scriptManagerLocal.ToggleGCStats();
}

void FCmd_puke() {
    scriptManagerLocal.MapScripts().Puke(scriptManagerLocal.LevelModule(), zan::cCommands->GetArgc(),
                                         zan::cCommands->GetArgv(1));
}

zanCommandItem cmd_call("call", FCmd_call);
zanCommandItem cmd_scriptmem("scriptmem", FCmd_scriptmem);
zanCommandItem cmd_statscripts("statscripts", FCmd_statscripts);
zanCommandItem cmd_puke("puke", FCmd_puke);

} // namespace

zanScriptManagerLocal &zanScript::Manager() {
    return scriptManagerLocal;
}

zanCvar zanScriptManagerLocal::cvarMaxMemory(
    "g_scriptmaxmemory", CVF_INT | CVF_CONFIG | CVF_LIMIT, "1024",
    "Megabytes the scripts may hold before an allocation raises a script "
    "exception");

void *zanScriptManagerLocal::MemAlloc(size_t size) {
    // The heap takes no empty blocks; the engine may ask for one.
    const size_t bytes = size > 0 ? size : 1;
    if (zanScriptTrialHeap::Active()) {
        return zanScriptTrialHeap::Alloc(bytes);
    }
    // A script's large allocation past the bound raises a script exception in the call that asked
    // for it, where the heap would end the game; the library's own (a build) always go through.
    // The library's first look-up of the active context allocates the thread's record with it.
    static bool lookingUp = false;
    asIScriptContext *context = nullptr;
    if (!lookingUp) {
        lookingUp = true;
        context = asGetActiveContext();
        lookingUp = false;
    }
    if (context != nullptr) {
        const int megabytes = cvarMaxMemory.GetInt();
        const size_t maxBytes = static_cast<size_t>(megabytes > 0 ? megabytes : DEFAULT_MAX_MEMORY_MB) << 20;
        if (bytes >= MIN_REFUSED_BYTES && (bytes > maxBytes || liveBytes > maxBytes - bytes)) {
            context->SetException("out of script memory");
            return nullptr;
        }
    }
    void *block = zanMalloc(bytes, zan::hb_script);
    liveBytes += bytes;
    zanScriptBudget::liveBlocks++;
    return block;
}

void zanScriptManagerLocal::MemFree(void *pointer) {
    if (pointer == nullptr) {
        return;
    }
    if (zanScriptTrialHeap::Active()) {
        zanScriptTrialHeap::Free(pointer);
        return;
    }
    liveBytes -= zanHeap::GetBlock(pointer, __FILE__, __LINE__)->size;
    zanScriptBudget::liveBlocks--;
    zanFree(pointer);
}

void zanScriptManagerLocal::Init() {
    zan::cLog->Printf("Initilizing script system\n");
    if (asSetGlobalMemoryFunctions(MemAlloc, MemFree) < 0) {
        zan::cLog->Error("zanScriptManager::Init: Unable to register memory functions\n");
    }
    // The library refuses any version but its own: the number it was built as.
    m_pEngine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (m_pEngine == nullptr) {
        zan::cLog->Error("zanScriptManager::Init: Unable to register script engine\n");
    }
    // Recursion past these depths is a script exception, not all of the memory: far deeper than
    // any script written by hand calls.
    m_pEngine->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, MAX_CALL_DEPTH);
    m_pEngine->SetEngineProperty(asEP_MAX_STACK_SIZE, MAX_STACK_BYTES);
    // The globals' initialisers run after each build on the shared context, under the budget.
    m_pEngine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, 0);
    m_pEngine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, 1);
    // Warnings are errors: a build with one fails.
    m_pEngine->SetEngineProperty(asEP_COMPILER_WARNINGS, 2);
    m_pEngine->SetMessageCallback(asFUNCTION(MessageCallback), this, asCALL_CDECL);
    m_pContext = m_pEngine->CreateContext();
    m_pContext->SetExceptionCallback(asFUNCTION(ExceptionCallback), this, asCALL_CDECL);
    m_budget.Watch(m_pContext);
    zanScriptWatchdog::Get().Start();
    zanScriptAPI::Register(m_pEngine);
    zan::cLog->Printf("Compiling core module...\n");
    Compile();
    if (PrepareFunction("void main(void)")) {
        Execute();
    }
    zan::cLog->Printf("Script System Initialized\n");
}

void zanScriptManagerLocal::Shutdown() {
    zan::cLog->Printf("Shutting down scripting system\n");
    if (m_pEngine == nullptr) {
        return;
    }
    // The map scripts' contexts go back to the engine before it goes.
    DestroyLevelScripts();
    m_pContext->Release();
    m_pContext = nullptr;
    m_pEngine->ShutDownAndRelease();
    m_pEngine = nullptr;
    m_pModule = nullptr;
    m_coreFunctions.Empty();
    m_pLevelModule = nullptr;
    zanPurge(zan::hb_script);
    liveBytes = 0;
    zanScriptBudget::liveBlocks = 0;
}

void zanScriptManagerLocal::MessageCallback(const asSMessageInfo *message, void *param) {
    zanScriptManagerLocal &manager = *static_cast<zanScriptManagerLocal *>(param);
    if (manager.m_bTrialChild) {
        return;
    }
    const zanStr text =
        zanStr::Format("%s (%d, %d) : %s\n", message->section, message->row, message->col, message->message);
    const bool collecting = manager.m_bCompilingCore && zan::cvarDeveloper.GetBool();
    switch (message->type) {
    case asMSGTYPE_WARNING:
        // Collected for the rebuild question; printed wherever there is none, or a level script
        // failing on a warning would show only the line that warnings are errors.
        manager.m_errorText += text;
        if (!collecting) {
            zan::cLog->Printf("%s", text.c_str());
        }
        break;
    case asMSGTYPE_ERROR:
        manager.m_errorText += text;
        if (collecting) {
            manager.m_bBuildError = true;
        } else {
            zan::cLog->Printf("%s", text.c_str());
        }
        break;
    default:
        zan::cLog->Printf("%s", text.c_str());
        break;
    }
}

void zanScriptManagerLocal::ExceptionCallback(asIScriptContext *context, void *) {
    // A try block around the call takes it; the script goes on.
    if (context->WillExceptionBeCaught()) {
        return;
    }
    ReportException(context);
}

void zanScriptManagerLocal::ReportException(asIScriptContext *context) {
    int column = 0;
    const char *section = nullptr;
    const int line = context->GetExceptionLineNumber(&column, &section);
    const asIScriptFunction *function = context->GetExceptionFunction();
    zanStr report("Script exception has occured:");
    report += "\nException: ";
    report += context->GetExceptionString();
    report += "\nFunction: ";
    report += function != nullptr ? function->GetName() : "";
    report += "\nLine: ";
    report += zanStr::ToString(line, 10);
    report += "\nColumn: ";
    report += zanStr::ToString(column, 10);
    report += "\nSection: ";
    report += section != nullptr ? section : "";
    report += "\n";
    // A script is content, a mod's perhaps: its failure ends that call, not the game.
    zan::cLog->Warning("%s", report.c_str());
}

void zanScriptManagerLocal::PushState() {
    m_savedState = m_pContext->GetState();
    if (m_savedState == asEXECUTION_ACTIVE) {
        m_pContext->PushState();
    }
}

void zanScriptManagerLocal::PopState() {
    // The engine refuses a pop when the context holds no pushed state.
    if (m_savedState == asEXECUTION_ACTIVE) {
        m_pContext->PopState();
    }
}

bool zanScriptManagerLocal::PrepareFunction(asIScriptFunction *function) {
    if (function == nullptr || m_pContext == nullptr || m_pContext->GetState() == asEXECUTION_SUSPENDED) {
        return false;
    }
    PushState();
    if (m_pContext->Prepare(function) < 0) {
        PopState();
        return false;
    }
    return true;
}

// The engine parses a declaration on every look-up, which costs many times the call itself.
// Only functions found are kept: a miss stays a miss for the module's life anyway.
asIScriptFunction *zanScriptManagerLocal::CoreFunction(const char *declaration) {
    if (m_pModule == nullptr || declaration == nullptr) {
        return nullptr;
    }
    if (auto *known = m_coreFunctions.Find(declaration)) {
        return known->value;
    }
    asIScriptFunction *function = m_pModule->GetFunctionByDecl(declaration);
    if (function != nullptr) {
        m_coreFunctions.Add(declaration, function);
    }
    return function;
}

bool zanScriptManagerLocal::PrepareFunction(const char *declaration) {
    if (m_pModule == nullptr) {
        return false;
    }
    return PrepareFunction(CoreFunction(declaration));
}

bool zanScriptManagerLocal::Execute() {
    // An exception was reported as it was raised.
    const int result = m_budget.Execute(m_pContext);
    PopState();
    return result == asEXECUTION_FINISHED;
}

void zanScriptManagerLocal::CallCommand(const char *declaration) {
    asIScriptFunction *function = CoreFunction(declaration);
    if (function == nullptr) {
        return;
    }
    const int state = m_pContext->GetState();
    const bool nested = state == asEXECUTION_ACTIVE;
    if (nested) {
        m_pContext->PushState();
    }
    if (m_pContext->Prepare(function) >= 0) {
        m_budget.Execute(m_pContext);
    }
    if (nested) {
        m_pContext->PopState();
    }
}

int zanScriptManagerLocal::RegisterMethod(const char *objectType, const char *declaration,
                                          const asSFuncPtr &function) {
    return m_pEngine->RegisterObjectMethod(objectType, declaration, function, asCALL_THISCALL);
}

void zanScriptManagerLocal::CollectGarbage() {
    if (m_pEngine == nullptr) {
        return;
    }
    // The shared context keeps the object of its last call until it is prepared again.
    if (m_pContext != nullptr && m_pContext->GetState() != asEXECUTION_ACTIVE) {
        m_pContext->Unprepare();
    }
    // Before the level's actors go, the script objects holding them must: every step there is,
    // but a quit asked for meanwhile is not kept waiting for it (the process ends instead).
    while (!zanScriptCollector::Collect(m_pEngine, zanScriptCollector::TEARDOWN_SECONDS)) {
        if (zanSystem::QuitSignalled() || zanSystem::ShuttingDown()) {
            return;
        }
    }
}

void zanScriptManagerLocal::DrawGCStats() {
    if (!m_bShowGCStats || m_pEngine == nullptr) {
        return;
    }
    asUINT currentSize = 0;
    asUINT totalDestroyed = 0;
    asUINT totalDetected = 0;
    asUINT newObjects = 0;
    asUINT totalNewDestroyed = 0;
    m_pEngine->GetGCStatistics(&currentSize, &totalDestroyed, &totalDetected, &newObjects,
                               &totalNewDestroyed);
    zanRenderUtils::PrintStatsText("CurrentSize:", ": %i", static_cast<int>(currentSize));
    zanRenderUtils::PrintStatsText("Total Destroyed:", ": %i", static_cast<int>(totalDestroyed));
    zanRenderUtils::PrintStatsText("Total Detected:", ": %i", static_cast<int>(totalDetected));
    zanRenderUtils::PrintStatsText("New Objects:", ": %i", static_cast<int>(newObjects));
    zanRenderUtils::PrintStatsText("Total New Destroyed:", ": %i", static_cast<int>(totalNewDestroyed));
    zanRenderUtils::AddDebugLineSpacing();
}

void zanScriptManagerLocal::CallMapScript(int number, zanActor *instigator) {
    m_mapScripts.CallMapScript(m_pLevelModule, number, instigator);
}

void zanScriptManagerLocal::CallDelayedMapScript(const char *name, zanActor *instigator, float delay) {
    m_mapScripts.CallDelayedMapScript(m_pLevelModule, name, instigator, delay);
}

void zanScriptManagerLocal::CallDelayedMapScript(int number, zanActor *instigator, float delay) {
    m_mapScripts.CallDelayedMapScript(m_pLevelModule, number, instigator, delay);
}

void zanScriptManagerLocal::HaltMapScript(int number) {
    m_mapScripts.HaltMapScript(number);
}

void zanScriptManagerLocal::UpdateLevelScripts() {
    m_mapScripts.UpdateLevelScripts(m_pLevelModule);
    zanScriptCollector::Collect(m_pEngine, zanScriptCollector::TIC_SECONDS);
}

void zanScriptManagerLocal::DestroyLevelScripts() {
    m_mapScripts.DestroyLevelScripts(m_pLevelModule);
}
