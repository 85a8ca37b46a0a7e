// What the script fuzzers share: the script host brought up once on a small core script, with
// the package set replaced by files held in memory, so that an input reaches the host as the
// level script "scripts/level.txt" through the same expansion pass and build as a level's, and
// its map scripts can be run as a level runs them.
//
//     zanScriptFuzz::Start();
//     zanScriptFuzz::SetLevel(data, size);
//     zanScript::Manager().LoadLevelScript("scripts/level.txt");
#pragma once

#include "core/cvar.h"
#include "core/qar/pakFileLocal.h"
#include "framework/heap.h"
#include "framework/zstring.h"
#include "script/scriptBudget.h"
#include "script/scriptManager.h"

#include "fuzzSystem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <angelscript.h>

namespace zanScriptFuzz {

// Serves the files it holds; every other name is missing.
class memoryFiles_t : public zanPakFileLocal {
  public:
    uint64_t OpenFile(const char *name, unsigned char **data, zanHeapBlock &zone,
                      uint64_t limit) const override {
        *data = nullptr;
        const auto file = files.find(name != nullptr ? name : "");
        if (file == files.end() || file->second.size() > limit) {
            return nosize;
        }
        const size_t size = file->second.size();
        *data = static_cast<unsigned char *>(zanMalloc(size + 1, zone));
        memcpy(*data, file->second.data(), size);
        (*data)[size] = 0;
        return size;
    }
    bool FileExists(const char *name) const override { return files.count(name != nullptr ? name : "") > 0; }
    // The core script is the game's own; every other text is an input, built on trial as a mod's
    // would be: the library asserts on some texts, which the game keeps in the trial's child.
    const char *PackageOf(const char *name) const override {
        return !FileExists(name) ? nullptr : IsCore(name) ? "game.qar" : "mods/fuzz.qar";
    }
    fileSource_e SourceOf(const char *name) const override {
        return !FileExists(name) ? FILESOURCE_NONE : IsCore(name) ? FILESOURCE_GAME : FILESOURCE_USER;
    }
    static bool IsCore(const char *name) { return strcmp(name, "scripts/main.txt") == 0; }

    std::map<std::string, std::string> files;
};

inline memoryFiles_t &Files() {
    static memoryFiles_t files;
    return files;
}

// Once per process: the fuzz system, the files, a small budget and the host on its core script.
inline void Start(const char *core = "void main(void) {}\n") {
    static const bool started = [core] {
        zanFuzzSystem::Install();
        Files().files["scripts/main.txt"] = core;
        zan::cPakFiles = &Files();
        // Small enough that a runaway input costs a few milliseconds.
        zanScriptBudget::cvarMaxStatements.Set("256");
        zanScriptBudget::cvarMaxSeconds.Set("0.05");
        zanScriptManagerLocal::cvarMaxBuildSeconds.Set("1");
        // Below the fuzzer's bound on one allocation: a larger one is refused to the script.
        zanScriptManagerLocal::cvarMaxMemory.Set("64");
        zanScript::Manager().Init();
        // A level an input left (or a target keeps) goes before the static objects do: the
        // string factory's record of the level's constants is one of them, and the leak check at
        // exit runs after them.
        std::atexit([] {
            zanScript::Manager().DestroyLevelScripts();
            zanScript::Manager().CollectGarbage();
        });
        return true;
    }();
    (void)started;
}

inline void SetLevel(const uint8_t *data, size_t size) {
    Files().files["scripts/level.txt"].assign(reinterpret_cast<const char *>(data), size);
}

// After a refusal the parser may still hold the lexers of the expansion under way.
inline void CloseLexers() {
    while (zan::cParser->GetNumLexers() > 0) {
        zan::cParser->Close();
    }
}

// Ends every map script of the queue as the level's end does (contexts back to the engine,
// instigators released, the full queue's warning armed again) but keeps the level module: the
// queue's teardown is handed an empty module to discard in its place.
inline void EndMapScripts() {
    zanScriptManagerLocal &host = zanScript::Manager();
    asIScriptModule *standIn = host.Engine()->GetModule("fuzzStandIn", asGM_ALWAYS_CREATE);
    host.MapScripts().DestroyLevelScripts(standIn);
}

// Starts every map script the level module declares, in the order declared, and plays a few
// tics so that their delays run out and their restarts come round.
inline void RunMapScripts(int tics = 4) {
    zanScriptManagerLocal &host = zanScript::Manager();
    asIScriptModule *module = host.LevelModule();
    if (module == nullptr) {
        return;
    }
    std::vector<int> numbers;
    for (asUINT i = 0; i < module->GetFunctionCount(); i++) {
        int number = 0;
        char tail = 0;
        if (sscanf(module->GetFunctionByIndex(i)->GetName(), "mapscript_%d_roo%c", &number, &tail) == 2 &&
            tail == 't') {
            numbers.push_back(number);
        }
    }
    for (const int number : numbers) {
        host.CallDelayedMapScript(number, nullptr, 0.0f);
    }
    for (int tic = 0; tic < tics; tic++) {
        host.UpdateLevelScripts();
    }
}

} // namespace zanScriptFuzz
