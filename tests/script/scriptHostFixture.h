// The setting of the script host's tests: the parser tests' own base folder and package, a core
// script of the test's choosing, the host brought up on it and shut down after the test, so every
// test starts on a fresh engine.
//
//     Start({{"scripts/main.txt", "void main(void) { Sys.Print(\"hi\"); }"}});
//     EXPECT_TRUE(Host().LoadLevelScript("scripts/level.txt"));
#pragma once

#include "core/parser/parserFixture.h"
#include "framework/log.h"
#include "script/scriptManager.h"
#include "support/printCapture.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using scriptFiles_t = std::vector<std::pair<std::string, std::string>>;

class ScriptHost : public zanParserTest {
  protected:
    void TearDown() override {
        Host().Shutdown();
        zanParserTest::TearDown();
    }

    static zanScriptManagerLocal &Host() { return zanScript::Manager(); }

    // Mounts the files as a package (a core script that does nothing unless one is given) and
    // brings the host up.
    void Start(const scriptFiles_t &files) {
        Mount(files);
        Host().Init();
    }

    void Mount(const scriptFiles_t &files) {
        zanTest::zipWriter zip;
        bool hasCore = false;
        for (const auto &file : files) {
            zip.Add(file.first, file.second);
            hasCore = hasCore || file.first == "scripts/main.txt";
        }
        if (!hasCore) {
            zip.Add("scripts/main.txt", "void nothing(void) {}\n");
        }
        // A package of its own each time: one mounted earlier stays open.
        zanParserTest::Mount(zip, "scripts" + std::to_string(++mounted) + ".qar");
    }

    // Brings the host up on this core script and the other files; the core must build into a
    // module with functions. What the build printed is cleared, so a test reads only its own lines.
    void StartCoreScript(const std::string &core, scriptFiles_t files, PrintCapture &printed) {
        files.push_back({"scripts/main.txt", core});
        Start(files);
        ASSERT_NE(nullptr, Host().Module()) << printed.Text();
        ASSERT_GT(Host().Module()->GetFunctionCount(), 0u) << printed.Text();
        printed.Clear();
    }

    int mounted = 0;

    static bool Exited(int status) { return testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR)(status); }
};

// An enumeration of the registered API as "NAME=value" pairs separated by spaces, in the order
// registered; "(none)" when the enumeration is missing.
inline std::string EnumText(asIScriptEngine *engine, const char *name) {
    asITypeInfo *type = engine->GetTypeInfoByName(name);
    if (type == nullptr) {
        return "(none)";
    }
    std::string text;
    for (asUINT i = 0; i < type->GetEnumValueCount(); i++) {
        int value = 0;
        const char *valueName = type->GetEnumValueByIndex(i, &value);
        text += (text.empty() ? "" : " ") + std::string(valueName) + "=" + std::to_string(value);
    }
    return text;
}
