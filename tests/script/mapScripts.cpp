// Map scripts on the script host: their timing in play tics, starting one another by name and
// number, halting, exceptions, the instigator's counted reference, the end of the level from inside
// a running map script, pooled contexts reused by the engine, and the puke command.
#include "script/mapScripts.h"
#include "core/cmd.h"
#include "game/actors/actor.h"
#include "game/play/game.h"
#include "math/color.h"
#include "support/serviceSwap.h"

#include "scriptHostFixture.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>

namespace {

int TestID(zanActor *actor) {
    return actor->objID;
}

void TestEndLevel() {
    zanScript::Manager().DestroyLevelScripts();
}

class MapScripts : public ScriptHost {
  protected:
    // Brings the host up with that level script loaded, and the test's own helpers registered.
    void Load(const std::string &level, const std::string &core = "void nothing(void) {}\n") {
        Mount({{"scripts/main.txt", core}, {"scripts/level.txt", level}});
        Host().Init();
        asIScriptEngine *engine = Host().Engine();
        engine->RegisterObjectMethod("zActor", "int TestID()", asFUNCTION(TestID), asCALL_CDECL_OBJFIRST);
        engine->RegisterGlobalFunction("void TestEndLevel()", asFUNCTION(TestEndLevel), asCALL_CDECL);
        ASSERT_TRUE(Host().LoadLevelScript("scripts/level.txt")) << Host().ErrorText().c_str();
        printed.Clear();
    }

    // Updates until the text is printed; the number of updates, 0 when it never was within the limit.
    int UpdatesUntil(const std::string &text, int limit = 200) {
        for (int update = 1; update <= limit; update++) {
            Host().UpdateLevelScripts();
            if (printed.Text().find(text) != std::string::npos) {
                return update;
            }
        }
        return 0;
    }

    int Records() const {
        int count = 0;
        const zanLinklist<mapScriptInfo_s> &head = zanScript::Manager().MapScripts().Records();
        for (const zanLinklist<mapScriptInfo_s> *node = head.Next(); node != &head; node = node->Next()) {
            count++;
        }
        return count;
    }

    PrintCapture printed;
};

TEST_F(MapScripts, DelayResumesOnTheUpdateThatCountsItDown) {
    struct Case {
        const char *seconds;
        int updates; // single-precision counting: 1.0 is not down to 0 after 60 tics
    };
    static const Case cases[] = {{"1.0", 61}, {"0.5", 30}, {"0", 1}};
    for (const Case &c : cases) {
        Load(std::string("void mapscript_1_root(zActor @instigator) { Sys.Print(\"start\"); delay(") +
             c.seconds + "); Sys.Print(\"resumed\"); }");
        Host().CallMapScript(1, nullptr);
        EXPECT_EQ("start\n", printed.Text()) << c.seconds;
        EXPECT_EQ(c.updates, UpdatesUntil("resumed")) << c.seconds;
        // Finished: freed by the next update, not at once.
        EXPECT_EQ(1, Records());
        Host().UpdateLevelScripts();
        EXPECT_EQ(0, Records());
        Host().Shutdown();
    }
}

TEST_F(MapScripts, ByNameRunsOnTheNextUpdateAndNumberZeroAtOnce) {
    Load(R"(
        void mapscript_0_root(zActor @instigator) {
            Sys.Print("zero");
            Game.CallDelayedMapScript("mapscript_2_root", instigator, 0);
            Game.CallDelayedMapScript(3, instigator, 0);
        }
        void mapscript_2_root(zActor @instigator) { Sys.Print("two"); }
        void mapscript_3_root(zActor @instigator) { Sys.Print("three"); })");
    Host().CallDelayedMapScript(0, nullptr, 0.0f);
    EXPECT_EQ("zero\n", printed.Text());
    Host().UpdateLevelScripts();
    EXPECT_EQ("zero\nthree\ntwo\n", printed.Text()); // newest first
    // A queued number other than 0 waits for its delay.
    printed.Clear();
    Host().CallDelayedMapScript(2, nullptr, 0.5f);
    EXPECT_EQ(30, UpdatesUntil("two"));
}

TEST_F(MapScripts, HaltStopsEveryNameWithTheNumberButNotLongerNumbers) {
    Load(R"(
        void mapscript_1_root(zActor @instigator) { Sys.Print("one"); }
        void mapscript_1_extra(zActor @instigator) { Sys.Print("one extra"); }
        void mapscript_11_root(zActor @instigator) { Sys.Print("eleven"); }
        void mapscript_4_root(zActor @instigator) { Sys.Print("four"); delay(0.5); Sys.Print("four again"); })");
    Host().CallDelayedMapScript("mapscript_1_root", nullptr, 0.1f);
    Host().CallDelayedMapScript("mapscript_1_extra", nullptr, 0.1f);
    Host().CallDelayedMapScript("mapscript_11_root", nullptr, 0.1f);
    Host().CallMapScript(4, nullptr);
    Host().HaltMapScript(1);
    Host().HaltMapScript(4); // suspended: aborted by the next update
    UpdatesUntil("never", 40);
    EXPECT_EQ("four\neleven\n", printed.Text());
    EXPECT_EQ(0, Records());
}

TEST_F(MapScripts, AScriptThatHaltsItselfAndDelaysIsAborted) {
    Load(R"(
        void mapscript_5_root(zActor @instigator) {
            Game.HaltMapScript(5);
            Sys.Print("halted");
            delay(0);
            Sys.Print("ran on");
        })");
    Host().CallMapScript(5, nullptr);
    EXPECT_EQ(0, UpdatesUntil("ran on", 5));
    EXPECT_EQ("halted\n", printed.Text());
    EXPECT_EQ(0, Records());
}

TEST_F(MapScripts, AnExceptionEndsOnlyThatScriptWithAWarning) {
    Load(R"(
        void mapscript_6_root(zActor @instigator) { zStr s = "ab"; int c = s[5]; Sys.Print("not here"); }
        void mapscript_7_root(zActor @instigator) {
            zStr s = "ab";
            int c = 0;
            try { c = s[5]; } catch { Sys.Print("caught"); }
        })");
    Host().CallMapScript(6, nullptr);
    EXPECT_NE(std::string::npos, printed.Text().find("Exception: zStr index out of range\nFunction: "
                                                     "mapscript_6_root\nLine: 2\n"))
        << printed.Text();
    EXPECT_EQ(std::string::npos, printed.Text().find("not here"));
    printed.Clear();
    Host().CallMapScript(7, nullptr);
    EXPECT_EQ("caught\n", printed.Text());
    Host().UpdateLevelScripts();
    EXPECT_EQ(0, Records());
}

// Scripts that queue themselves twice a run, at once or each tic, neither recurse without end
// nor grow the queue past its cap; the cap is named once, and the level goes on.
TEST_F(MapScripts, ScriptsQueuingThemselvesAreBounded) {
    struct Case {
        const char *name;
        const char *level;
        void (*start)();
    };
    static const Case cases[] = {
        {"at once",
         "void mapscript_0_root(zActor @instigator) {"
         " Game.CallDelayedMapScript(0, instigator, 0); Game.CallDelayedMapScript(0, instigator, 0); }",
         [] { Host().CallDelayedMapScript(0, nullptr, 0.0f); }},
        {"each tic",
         "void mapscript_2_root(zActor @instigator) {"
         " Game.CallDelayedMapScript(\"mapscript_2_root\", instigator, 0);"
         " Game.CallDelayedMapScript(\"mapscript_2_root\", instigator, 0); }",
         [] { Host().CallMapScript(2, nullptr); }},
    };
    for (const Case &c : cases) {
        Load(std::string(c.level) + "\nvoid mapscript_3_root(zActor @instigator) { Sys.Print(\"three\"); }");
        c.start();
        for (int update = 0; update < 20; update++) {
            Host().UpdateLevelScripts();
            EXPECT_LE(Records(), 1024) << c.name << " " << update;
        }
        int warnings = 0;
        for (const PrintCapture::printed_s &text : printed.Texts()) {
            warnings += text.text.find("map scripts are queued") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(1, warnings) << c.name << ": " << printed.Text().substr(0, 500);
        // A new level's queue starts empty.
        Host().DestroyLevelScripts();
        ASSERT_TRUE(Host().LoadLevelScript("scripts/level.txt"));
        printed.Clear();
        Host().CallMapScript(3, nullptr);
        EXPECT_EQ("three\n", printed.Text()) << c.name;
        Host().Shutdown();
    }
}

// The functions found for a level are kept with its module: a level built again (after its end,
// or over it) runs its own map scripts, never the functions found in the one before.
TEST_F(MapScripts, ALevelBuiltAgainRunsItsOwnMapScripts) {
    for (const bool endFirst : {true, false}) {
        Load("void mapscript_1_root(zActor @instigator) { Sys.Print(\"first\"); }");
        Host().CallMapScript(1, nullptr);
        EXPECT_EQ("first\n", printed.Text());
        Mount(
            {{"scripts/level.txt", "void mapscript_1_root(zActor @instigator) { Sys.Print(\"second\"); }"}});
        printed.Clear();
        if (endFirst) {
            Host().DestroyLevelScripts();
            // The old module's memory is free for the new one.
            Host().CollectGarbage();
        }
        ASSERT_TRUE(Host().LoadLevelScript("scripts/level.txt"));
        Host().CallMapScript(1, nullptr);
        Host().CallDelayedMapScript("mapscript_1_root", nullptr, 0.0f);
        Host().UpdateLevelScripts();
        EXPECT_EQ("second\nsecond\n", printed.Text()) << (endFirst ? "ended first" : "built over");
        Host().Shutdown();
    }
}

TEST_F(MapScripts, NothingRunsWithoutALevelModuleAndDelayMeansNothingOutsideMapScripts) {
    Load("void mapscript_1_root(zActor @instigator) { Sys.Print(\"one\"); }",
         "void wait(void) { delay(1.0); Sys.Print(\"went on\"); }\n");
    // On the shared context delay returns at once.
    Host().CallCommand("void wait(void)");
    EXPECT_EQ("went on\n", printed.Text());
    Host().DestroyLevelScripts();
    EXPECT_EQ(nullptr, Host().LevelModule());
    printed.Clear();
    Host().CallMapScript(1, nullptr);
    Host().CallDelayedMapScript(0, nullptr, 0.0f);
    Host().CallDelayedMapScript("mapscript_1_root", nullptr, 0.0f);
    Host().UpdateLevelScripts();
    EXPECT_EQ(0, Records());
    EXPECT_EQ("", printed.Text());
    // A number without a function finishes silently.
    ASSERT_TRUE(Host().LoadLevelScript("scripts/level.txt"));
    Host().CallMapScript(9, nullptr);
    EXPECT_EQ("", printed.Text());
}

TEST_F(MapScripts, TheRecordKeepsARemovedInstigatorAllocated) {
    Load(R"(
        void mapscript_1_root(zActor @instigator) {
            delay(0.1);
            zStr text = "instigator ";
            Sys.Print(text + instigator.TestID());
        })");
    zanActor *actor = static_cast<zanActor *>(zanObject::Create("zanActor"));
    ASSERT_NE(nullptr, actor);
    actor->objID = 77;
    Host().CallMapScript(1, actor);
    EXPECT_EQ(2, actor->refCount); // the record and the waiting script
    // Removed while the script waits: the game frees an object only when nobody holds it.
    actor->Remove();
    bool freed = false;
    for (int update = 0; update < 10 && !freed; update++) {
        Host().UpdateLevelScripts();
        if (actor->Removing()) {
            freed = true;
            EXPECT_NE(std::string::npos, printed.Text().find("instigator 77")) << printed.Text();
            delete actor;
        }
    }
    EXPECT_TRUE(freed);
}

TEST_F(MapScripts, EndingTheLevelFromARunningScriptWaitsUntilItYields) {
    Load(R"(
        void mapscript_8_root(zActor @instigator) {
            TestEndLevel();
            Sys.Print("still running");
            Game.CallDelayedMapScript(2, instigator, 0);
            delay(1.0);
            Sys.Print("never");
        }
        void mapscript_2_root(zActor @instigator) { Sys.Print("two"); })");
    Host().CallDelayedMapScript(2, nullptr, 1.0f);
    Host().CallMapScript(8, nullptr);
    EXPECT_EQ("still running\n", printed.Text());
    EXPECT_EQ(nullptr, Host().LevelModule());
    EXPECT_EQ(0, Records());
    EXPECT_EQ(0, UpdatesUntil("never", 70));
}

// A wait inside a call the engine or the array add-on makes back into script is refused with a
// script exception: suspending there would leave the caller with a context it cannot use.
TEST_F(MapScripts, AWaitInsideACallbackIsAScriptException) {
    struct Case {
        const char *name;
        const char *body;
        const char *function; // where the refused wait is reported
        bool goesOn;          // the map script itself runs on after the call
    };
    static const Case cases[] = {
        {"comparison of a sort", "array<R> a(3); a.sortAsc();", "opCmp", true},
        {"constructor made by an array", "array<W> a(1);", "W", false},
        {"destructor", "{ D d; }", "~D", true},
    };
    for (const Case &c : cases) {
        Load(std::string(R"(
            class R { int v; int opCmp(const R &in o) const { delay(0.1); return 0; } }
            class W { W() { delay(0.1); } }
            class D { ~D() { delay(0.1); } }
            void mapscript_1_root(zActor @instigator) {
                )") +
             c.body + R"(
                Sys.Print("went on");
                delay(0);
                Sys.Print("resumed");
            })");
        Host().CallMapScript(1, nullptr);
        const std::string text = printed.Text();
        EXPECT_NE(std::string::npos,
                  text.find(std::string("Exception: delay: cannot wait inside a callback\nFunction: ") +
                            c.function + "\n"))
            << c.name << ": " << text;
        EXPECT_EQ(c.goesOn, text.find("went on") != std::string::npos) << c.name << ": " << text;
        if (c.goesOn) {
            EXPECT_EQ(1, UpdatesUntil("resumed")) << c.name;
        }
        Host().UpdateLevelScripts();
        Host().UpdateLevelScripts();
        EXPECT_EQ(0, Records()) << c.name;
        Host().Shutdown();
    }
}

TEST_F(MapScripts, AContextBackInThePoolCarriesNoRecord) {
    Load(R"(
        class Waiter { Waiter() { delay(1.0); Sys.Print("constructed"); } }
        void mapscript_1_root(zActor @instigator) { delay(0); })");
    Host().CallMapScript(1, nullptr);
    Host().UpdateLevelScripts();
    Host().UpdateLevelScripts(); // the record is freed, its context back in the pool
    EXPECT_EQ(0, Records());
    // The engine runs the constructor on a pooled context: delay must find no record there.
    asITypeInfo *type = Host().LevelModule()->GetTypeInfoByName("Waiter");
    ASSERT_NE(nullptr, type);
    asIScriptObject *waiter = static_cast<asIScriptObject *>(Host().Engine()->CreateScriptObject(type));
    ASSERT_NE(nullptr, waiter);
    EXPECT_EQ("constructed\n", printed.Text());
    waiter->Release();
}

TEST_F(MapScripts, PukeRunsAMapScriptOnlyInPlay) {
    Load("void mapscript_3_root(zActor @instigator) { Sys.Print(instigator is null ? \"three\" : \"actor\"); "
         "}");
    zanGameLocal game;
    zanTest::ServiceSwap<zanGameInterface> localSwap{zanGame::cLocal, &game};
    game.states.state = GS_IDLE;
    zan::cCommands->Execute("puke 3\n");
    zan::cCommands->Execute("puke\n");
    EXPECT_EQ("", printed.Text());
    game.states.state = GS_PLAY;
    zan::cCommands->Execute("puke 3 4\n");
    EXPECT_EQ("puke <script number>\n", printed.Text());
    printed.Clear();
    zan::cCommands->Execute("puke 3\n");
    EXPECT_EQ("three\n", printed.Text());
}

} // namespace
