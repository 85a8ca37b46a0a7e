// The script host's engine and shared context: the start-up lines, the call sequence (nesting,
// results that are not a finished run), the exception warning, and the console commands
// call, scriptmem and statscripts.
#include "core/cmd.h"
#include "framework/heap.h"
#include "math/color.h"
#include "renderer/renderUtils.h"
#include "renderer/statsText.h"
#include "script/scriptHostFixture.h"

#include <angelscript.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const PrintCapture &printed) {
    std::vector<std::string> lines;
    for (const PrintCapture::printed_s &p : printed.Texts()) {
        lines.push_back(p.text);
    }
    return lines;
}

// Engine functions the tests' scripts call: they end the script's run without finishing it, or
// call back into a script while one runs, as actor callbacks do.
asIScriptFunction *nestedFunction = nullptr;

void AbortRun() {
    asGetActiveContext()->Abort();
}

void SuspendRun() {
    asGetActiveContext()->Suspend();
}

void CallNested() {
    if (zanScript::Manager().PrepareFunction(nestedFunction)) {
        zanScript::Manager().Execute();
    }
}

class ScriptManager : public ScriptHost {
  protected:
    // A module of the test's own, built against the host's engine and the test's engine functions.
    asIScriptModule *BuildTestModule(const char *text) {
        asIScriptEngine *engine = Host().Engine();
        engine->RegisterGlobalFunction("void AbortRun()", asFUNCTION(AbortRun), asCALL_CDECL);
        engine->RegisterGlobalFunction("void SuspendRun()", asFUNCTION(SuspendRun), asCALL_CDECL);
        engine->RegisterGlobalFunction("void CallNested()", asFUNCTION(CallNested), asCALL_CDECL);
        asIScriptModule *module = engine->GetModule("test", asGM_ALWAYS_CREATE);
        module->AddScriptSection("test", text);
        EXPECT_GE(module->Build(), 0) << text;
        return module;
    }

    bool Run(asIScriptModule *module, const char *declaration) {
        return Host().PrepareFunction(module->GetFunctionByDecl(declaration)) && Host().Execute();
    }
};

TEST_F(ScriptManager, StartUpBuildsTheCoreAndRunsItsMain) {
    struct Case {
        const char *core;
        const char *function;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"void main(void) { Sys.Print(\"main ran\"); }",
         "void main(void)",
         {"Initilizing script system\n", "Compiling core module...\n", "main ran\n",
          "Script System Initialized\n"}},
        // Without main nothing runs and nothing says so.
        {"void other(void) { Sys.Print(\"other ran\"); }",
         "void other(void)",
         {"Initilizing script system\n", "Compiling core module...\n", "Script System Initialized\n"}},
    };
    for (const Case &c : cases) {
        Mount({{"scripts/main.txt", c.core}});
        PrintCapture printed;
        Host().Init();
        EXPECT_EQ(c.lines, Lines(printed)) << c.core;
        EXPECT_NE(nullptr, Host().Module()->GetFunctionByDecl(c.function)) << c.core;
        Host().Shutdown();
    }
}

// The functions found by declaration are kept for the core module they came from: a core built
// again answers with its own functions, and one without the function calls nothing.
TEST_F(ScriptManager, CallsByDeclarationFollowTheCoreModuleAcrossBuilds) {
    struct Case {
        const char *core;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"void probe(void) { Sys.Print(\"first\"); }", {"first\n", "first\n"}},
        {"void probe(void) { Sys.Print(\"second\"); }", {"second\n", "second\n"}},
        {"void other(void) {}", {}},
    };
    for (const Case &c : cases) {
        Mount({{"scripts/main.txt", c.core}});
        Host().Init();
        PrintCapture printed;
        Host().CallCommand("void probe(void)");
        if (Host().PrepareFunction("void probe(void)")) {
            Host().Execute();
        }
        EXPECT_EQ(c.lines, Lines(printed)) << c.core;
        Host().Shutdown();
    }
}

TEST_F(ScriptManager, TheEngineLivesInTheScriptZone) {
    Start({});
    EXPECT_GT(zanHeap::Usage(zan::hb_script), 0u);
    Host().Shutdown();
    EXPECT_EQ(0u, zanHeap::Usage(zan::hb_script));
}

TEST_F(ScriptManager, ExecuteSucceedsOnlyForAFinishedRun) {
    Start({});
    asIScriptModule *module = BuildTestModule("void finishes() {}\n"
                                              "void aborts() { AbortRun(); }\n"
                                              "void suspends() { SuspendRun(); }\n");
    EXPECT_TRUE(Run(module, "void finishes()"));
    EXPECT_FALSE(Run(module, "void aborts()"));
    EXPECT_FALSE(Run(module, "void suspends()"));
    // A suspended shared context takes no new call until it is done with.
    EXPECT_FALSE(Host().PrepareFunction(module->GetFunctionByDecl("void finishes()")));
    Host().Context()->Abort();
    EXPECT_TRUE(Run(module, "void finishes()"));
    EXPECT_FALSE(Host().PrepareFunction(static_cast<asIScriptFunction *>(nullptr)));
    EXPECT_FALSE(Host().PrepareFunction("void notThere(void)"));
}

// Engine code calling a script while one runs nests on the shared context; the outer script goes on
// where it was, with its locals.
TEST_F(ScriptManager, ANestedCallResumesTheOuterScript) {
    Start({});
    asIScriptModule *module =
        BuildTestModule("void inner() { Sys.Print(\"inner\"); }\n"
                        "void outer() { int kept = 7; Sys.Print(\"before\"); CallNested();\n"
                        "    if (kept == 7) { Sys.Print(\"after\"); } }\n");
    nestedFunction = module->GetFunctionByDecl("void inner()");
    PrintCapture printed;
    EXPECT_TRUE(Run(module, "void outer()"));
    EXPECT_EQ((std::vector<std::string>{"before\n", "inner\n", "after\n"}), Lines(printed));
}

// An exception ends the call it was raised in, with a warning naming the function that raised it
// (not the one the engine called first); the script the call was nested in goes on.
TEST_F(ScriptManager, AnExceptionOnTheSharedContextIsAWarningUnlessCaught) {
    Start({});
    asIScriptModule *module =
        BuildTestModule("void inner() { int zero = 0; int x = 1 / zero; Sys.Print(\"not here\"); }\n"
                        "void outer() { CallNested(); Sys.Print(\"outer went on\"); }\n"
                        "void caught() { try { inner(); } catch { Sys.Print(\"caught\"); } }\n");
    nestedFunction = module->GetFunctionByDecl("void inner()");
    {
        PrintCapture printed;
        EXPECT_TRUE(Run(module, "void outer()"));
        EXPECT_TRUE(printed.Has(zanColor::yellow, "Script exception has occured:\nException: Divide by zero\n"
                                                  "Function: inner\nLine: 1\nColumn: 30\nSection: test\n"))
            << printed.Text();
        EXPECT_EQ(std::string::npos, printed.Text().find("not here"));
        EXPECT_NE(std::string::npos, printed.Text().find("outer went on\n"));
    }
    PrintCapture printed;
    EXPECT_TRUE(Run(module, "void caught()"));
    EXPECT_EQ("caught\n", printed.Text());
}

TEST_F(ScriptManager, CallRunsACoreFunctionByName) {
    Start({{"scripts/main.txt", "void hello(void) { Sys.Print(\"hello\"); }"}});
    struct Case {
        const char *command;
        const char *printed;
    };
    const Case cases[] = {
        {"call hello", "hello\n"},
        {"call", "Usage: call <\"function name\">\n"},
        {"call nothere", ""},
        {"call \"hello(int\"", ""},
    };
    for (const Case &c : cases) {
        PrintCapture printed;
        zan::cCommands->Execute(c.command);
        EXPECT_EQ(c.printed, printed.Text()) << c.command;
    }
}

TEST_F(ScriptManager, ScriptmemReportsTheZoneInWholeKilobytes) {
    struct Case {
        size_t bytes;
        const char *shown;
    };
    const Case cases[] = {{0, "0kb\n"}, {1023, "0kb\n"}, {1024, "1kb\n"}, {5000, "4kb\n"}};
    for (const Case &c : cases) {
        void *block = c.bytes > 0 ? zanMalloc(c.bytes, zan::hb_script) : nullptr;
        PrintCapture printed;
        zan::cCommands->Execute("scriptmem");
        EXPECT_TRUE(printed.Has(zanColor::cyan, "Script Memory Usage:\n")) << c.bytes;
        EXPECT_TRUE(printed.Has(zanColor::yellow, c.shown)) << c.bytes << " " << printed.Text();
        zanFree(block);
    }
}

TEST_F(ScriptManager, StatscriptsTogglesTheCollectorRows) {
    Start({});
    const unsigned expected[] = {6, 0, 6};
    for (unsigned rows : expected) {
        zan::cCommands->Execute("statscripts");
        zanRenderUtils::ClearStatTexts();
        Host().DrawGCStats();
        EXPECT_EQ(rows, zanRender::g_cQueuedStatsText.Count());
    }
    EXPECT_EQ(zanStr("CurrentSize:"), zanRender::g_cQueuedStatsText[0].label);
    EXPECT_TRUE(zanRender::g_cQueuedStatsText[5].bLineSpacing);
    zan::cCommands->Execute("statscripts");
    zanRenderUtils::ClearStatTexts();
}

} // namespace
