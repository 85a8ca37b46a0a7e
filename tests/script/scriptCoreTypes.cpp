// The core script types, driven from script snippets on an engine of the test's own, registered as
// the script host registers them: strings and their literals, the system object, the dictionaries
// (and that scripts cannot make or copy one), the selection lists' weighted pick and the handle
// type's casts and equality rules.
#include "script/scriptCoreTypes.h"
#include "core/cvar.h"
#include "framework/dict.h"
#include "math/color.h"
#include "math/random.h"
#include "math/vector.h"
#include "script/scriptArrayAddon.h"
#include "script/scriptObjHandle.h"
#include "script/selectionList.h"
#include "support/printCapture.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

zanDict testVariables;
zanDict *testDamage = &testVariables;
zanScriptObjHandle boundHandle;

class CoreTypes : public ::testing::Test {
  protected:
    void SetUp() override {
        engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
        ASSERT_NE(nullptr, engine);
        engine->SetEngineProperty(asEP_COMPILER_WARNINGS, 2);
        engine->SetMessageCallback(asFUNCTION(Message), &messages, asCALL_CDECL);
        zanScriptAPI::RegisterGlobals(engine);
        zanScriptArrayAddon::Register(engine);
        zanScriptAPI::RegisterCoreTypes(engine);
        engine->RegisterGlobalProperty("zDict TestVariables", &testVariables);
        engine->RegisterGlobalProperty("zDictMem @TestDamage", &testDamage);
        engine->RegisterGlobalProperty("ref bound", &boundHandle);
        registrationMessages = messages;
        messages.clear();
        context = engine->CreateContext();
    }
    void TearDown() override {
        boundHandle.ReleaseHandle();
        testVariables.Empty();
        context->Release();
        engine->ShutDownAndRelease();
    }

    static void Message(const asSMessageInfo *message, void *param) {
        *static_cast<std::string *>(param) += std::string(message->section) + " (" +
                                              std::to_string(message->row) + ") : " + message->message + "\n";
    }

    // Builds the code as the module "test"; the compiler's messages are in messages.
    bool Build(const std::string &code) {
        asIScriptModule *module = engine->GetModule("test", asGM_ALWAYS_CREATE);
        module->AddScriptSection("snippet", code.c_str(), code.size());
        return module->Build() >= 0;
    }

    // Runs the function of the declaration; the context's result.
    int Run(const char *declaration) {
        asIScriptFunction *function = engine->GetModule("test")->GetFunctionByDecl(declaration);
        EXPECT_NE(nullptr, function) << declaration;
        if (function == nullptr) {
            return -1;
        }
        context->Prepare(function);
        return context->Execute();
    }

    // Builds "bool test() { <body> }" and runs it; its result.
    bool Holds(const std::string &body) {
        EXPECT_TRUE(Build("bool test() { " + body + " }")) << body << "\n" << messages;
        EXPECT_EQ(asEXECUTION_FINISHED, Run("bool test()")) << body;
        return context->GetReturnByte() != 0;
    }

    int IntOf(const std::string &body) {
        EXPECT_TRUE(Build("int test() { " + body + " }")) << body << "\n" << messages;
        EXPECT_EQ(asEXECUTION_FINISHED, Run("int test()")) << body;
        return static_cast<int>(context->GetReturnDWord());
    }

    asIScriptEngine *engine = nullptr;
    asIScriptContext *context = nullptr;
    std::string messages;
    std::string registrationMessages;
};

TEST_F(CoreTypes, RegisterWithoutAMessageAndBuildWarningFree) {
    EXPECT_EQ("", registrationMessages);
    // Every type and its members in one build: a declaration the engine refused would fail it
    // with the invalid-configuration message, and a warning would fail it too.
    EXPECT_TRUE(Build(R"(
        void all(zActor @instigator) {
            zStr s = "a";
            s += true;
            zStr t = s + 1 + 2.5f + false;
            int i = t.IndexOf(s) + t.Atoi() + int(t.Atof()) + int(t.Hash()) + t[0];
            t.ToUpper().ToLower();
            Sys.Print(t);
            Sys.Warning(t);
            i += Sys.VideoWidth() + Sys.VideoHeight() + Sys.Mouse_X() + Sys.Mouse_Y();
            Sys.GetCvarValue("developer", s);
            zVec3 v;
            float f = 0;
            bool b = false;
            TestVariables.Add("k", "v");
            TestVariables.SetValue("k", "w");
            b = TestVariables.HasKey("k") && TestVariables.GetFloat("k", f) && TestVariables.GetInt("k", i)
                && TestVariables.GetBool("k", b) && TestVariables.GetString("k", s)
                && TestVariables.GetVector("k", v) && TestDamage.GetVector("k", v);
            TestVariables.Empty();
            zSelectionListInt li;
            li.AddItem(1, 2);
            li = li;
            i += li.Select() + li.Select(true) + int(li.GetNumEntries());
            li.Reset();
            zSelectionListFloat lf;
            lf.AddItem(0.5f, 1);
            f += lf.Select();
            ref @r = instigator;
            b = b || r == instigator;
            f += GAME_FRAME_TIME + GAME_DELTA_TIME + GAME_FRAME_UNIT + GAME_SECONDS + GAME_SCALE;
            delay(f);
            Game.CallDelayedMapScript("mapscript_1_root", instigator, 0);
            Game.CallDelayedMapScript(1, instigator, 0);
            Game.HaltMapScript(1);
            int[] list = {i};
        })"))
        << messages;
    EXPECT_EQ("", messages);
}

TEST_F(CoreTypes, LiteralsEndAtAnEmbeddedZeroAndCompareByteForByte) {
    struct Case {
        const char *body;
        bool expected;
    };
    static const Case cases[] = {
        {R"(zStr s = "ab\0cd"; return s == "ab";)", true},
        {R"(zStr s = "ab\0cd"; return s.IndexOf("cd") == -1;)", true},
        {R"(zStr s = "Door"; return s == "door";)", false},
        {R"(zStr s = "door"; return s == "door";)", true},
        {R"(zStr s = "door"; return s == "doors";)", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, Holds(c.body)) << c.body;
    }
}

TEST_F(CoreTypes, StringMethods) {
    struct Case {
        const char *body;
        int expected;
    };
    static const Case cases[] = {
        {R"(zStr s = "abcabc"; return s.IndexOf("ca");)", 2},
        {R"(zStr s = "abc"; return s.IndexOf("d");)", -1},
        // strstr finds an empty text at 0; scripts are told it is nowhere.
        {R"(zStr s = "abc"; return s.IndexOf("");)", -1},
        {R"(zStr s; return s.IndexOf("");)", -1},
        {R"(zStr s = "42x"; return s.Atoi();)", 42},
        {R"(zStr s = "2.75"; return int(s.Atof() * 4);)", 11},
        {R"(zStr s = "abc"; return s[2];)", 'c'},
        {R"(zStr s = "\xe9"; return s[0];)", -23},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, IntOf(c.body)) << c.body;
    }
    // The hash every engine table uses, bytes taken as signed.
    EXPECT_EQ(zanStr::Hash("mapscript_\xe9"), static_cast<uint32_t>(IntOf(R"(
        zStr s = "mapscript_\xe9";
        return int(s.Hash());)")));
}

TEST_F(CoreTypes, StringTextOperations) {
    struct Case {
        const char *expression;
        const char *expected;
    };
    static const Case cases[] = {
        {R"(s + 7)", "x7"},
        {R"(s + -1.5f)", "x-1.500000"},
        {R"(s + true + false)", "xtruefalse"},
        {R"(s + "yz")", "xyz"},
        // Only a to z change case: the bytes of an accented letter stay.
        {"(s + \"\xc3\xa4 b\").ToUpper()", "X\xc3\xa4 B"},
        {R"((s + "AbC").ToLower())", "xabc"},
    };
    for (const Case &c : cases) {
        PrintCapture printed;
        ASSERT_TRUE(Build(std::string("void test() { zStr s = \"x\"; zStr t = ") + c.expression +
                          "; Sys.Print(t); }"))
            << c.expression << "\n"
            << messages;
        EXPECT_EQ(asEXECUTION_FINISHED, Run("void test()"));
        EXPECT_EQ(std::string(c.expected) + "\n", printed.Text()) << c.expression;
    }
    PrintCapture printed;
    ASSERT_TRUE(
        Build(R"(void test() { zStr s = "a"; s += "b"; s += true; zStr t = s; t = "c"; Sys.Print(s + t); })"))
        << messages;
    EXPECT_EQ(asEXECUTION_FINISHED, Run("void test()"));
    EXPECT_EQ("abtruec\n", printed.Text());
}

// A text declared from itself ("zStr s = s;") has no value yet to copy: it starts empty, where
// the copy read the memory it was about to fill.
TEST_F(CoreTypes, ATextInitialisedFromItselfStartsEmpty) {
    EXPECT_EQ(-1, IntOf(R"(zStr s = s; return s.IndexOf("b");)"));
    // The slot of a text that went out of scope before holds its freed buffer.
    EXPECT_EQ(1, IntOf(R"({ zStr t = "a text longer than the small buffer of a string"; t += t; }
                         zStr s = s; return s == "" ? 1 : 0;)"));
    // The same for the other values that own memory: a handle and a selection list.
    EXPECT_EQ(1, IntOf(R"({ zSelectionListInt t; t.AddItem(5, 1); t.AddItem(6, 1); }
                         zSelectionListInt l = l; return l.GetNumEntries() == 0 ? 1 : 0;)"));
    EXPECT_EQ(1, IntOf(R"(ref r = r; return r is null ? 1 : 0;)"));
}

TEST_F(CoreTypes, IndexOutsideTheTextIsAScriptException) {
    for (const char *index : {"3", "-1", "100000"}) {
        ASSERT_TRUE(Build(std::string("int test() { zStr s = \"abc\"; return s[") + index + "]; }"))
            << messages;
        EXPECT_EQ(asEXECUTION_EXCEPTION, Run("int test()")) << index;
        EXPECT_STREQ("zStr index out of range", context->GetExceptionString());
    }
    // Inside try/catch a script handles it itself.
    EXPECT_EQ(2, IntOf(R"(zStr s = "abc"; int got = 0; try { got = s[3]; } catch { got = 2; } return got;)"));
}

// A script doubling a text meets the strings' bound as an exception of its own, by either sum.
TEST_F(CoreTypes, ATextGrownPastTheBoundIsAScriptException) {
    for (const char *grow : {"s += s;", "s = s + s;"}) {
        ASSERT_TRUE(Build(std::string("int test() { zStr s = \"a\"; int n = 0; "
                                      "for (; n < 40; n++) { ") +
                          grow + " } return n; }"))
            << messages;
        EXPECT_EQ(asEXECUTION_EXCEPTION, Run("int test()")) << grow;
        EXPECT_STREQ("zStr too long", context->GetExceptionString()) << grow;
        context->Unprepare();
    }
}

TEST_F(CoreTypes, SystemPrintsTextUnchangedAndReadsConsoleVariables) {
    {
        PrintCapture printed;
        ASSERT_TRUE(Build(R"(void test() { Sys.Print("100%"); Sys.Warning("50%d\n"); })")) << messages;
        EXPECT_EQ(asEXECUTION_FINISHED, Run("void test()"));
        EXPECT_TRUE(printed.Has(zanColor::white, "100%\n")) << printed.Text();
        EXPECT_TRUE(printed.Has(zanColor::yellow, "50%d\n")) << printed.Text();
    }
    zan::cvarDeveloper.Set("3");
    // Found ignoring case, as every cvar is. A missing one leaves out alone, and the script sees
    // what an "&out" argument starts as: an empty text.
    EXPECT_TRUE(Holds(R"(zStr v = "old"; return Sys.GetCvarValue("DEVELOPER", v) && v == "3";)"));
    EXPECT_TRUE(Holds(R"(zStr v = "old"; return !Sys.GetCvarValue("no_such_cvar", v) && v == "";)"));
    zan::cvarDeveloper.Set("0");
}

TEST_F(CoreTypes, DictionaryGettersTakeTheDefaultForAMissingKey) {
    testVariables.Add("speed", "2.5");
    testVariables.Add("count", "7");
    testVariables.Add("on", "1");
    testVariables.Add("name", "crate");
    testVariables.Add("place", "1 2 3");
    testVariables.Add("flat", "4 5");
    // zDict and zDictMem share the getters: each case runs on both.
    static const char *const cases[] = {
        R"(float f = 9; return D.GetFloat("speed", f) && f == 2.5f;)",
        R"(float f = 9; return !D.GetFloat("Speed", f, 1.5f) && f == 1.5f;)",
        R"(int i = 9; return D.GetInt("count", i) && i == 7;)",
        R"(int i = 9; return !D.GetInt("none", i) && i == 0;)",
        R"(bool b = false; return D.GetBool("on", b) && b;)",
        R"(bool b = false; return !D.GetBool("none", b, true) && b;)",
        R"(zStr s = "keep"; return D.GetString("name", s) && s == "crate";)",
        // Untouched: the script sees what an "&out" argument starts as, an empty text.
        R"(zStr s = "keep"; return !D.GetString("none", s) && s == "";)",
        R"(zVec3 v; v.x = 9; return D.GetVector("place", v) && v.x == 1 && v.y == 2 && v.z == 3;)",
        R"(zVec3 v; v.z = 9; return D.GetVector("flat", v) && v.x == 4 && v.y == 5 && v.z == 0;)",
        R"(zVec3 v; v.x = 9; return !D.GetVector("none", v) && v.x == 0 && v.y == 0 && v.z == 0;)",
    };
    for (const char *body : cases) {
        for (const char *dictionary : {"TestVariables", "TestDamage"}) {
            std::string code = body;
            for (size_t at = code.find("D."); at != std::string::npos; at = code.find("D.", at)) {
                code.replace(at, 1, dictionary);
                at += strlen(dictionary);
            }
            EXPECT_TRUE(Holds(code)) << code;
        }
    }
}

TEST_F(CoreTypes, DictionaryChangesReachTheEngineObject) {
    testVariables.Add("a", "1");
    EXPECT_TRUE(Holds(R"(
        TestVariables.SetValue("missing", "2");
        TestVariables.SetValue("a", "3");
        TestVariables.Add("b", "4");
        return !TestVariables.HasKey("missing") && !TestVariables.HasKey("A");)"));
    zanStr value;
    EXPECT_TRUE(testVariables.GetString("a", value));
    EXPECT_STREQ("3", value.c_str());
    EXPECT_TRUE(testVariables.GetString("b", value));
    EXPECT_STREQ("4", value.c_str());
    EXPECT_TRUE(Holds("TestVariables.Empty(); return true;"));
    EXPECT_FALSE(testVariables.HasKey("a"));
}

// What a script keeps in an engine dictionary is held to a bound: past it the call raises an
// exception and the dictionary keeps what it had, where 40 values of 64 MiB ended the game.
TEST_F(CoreTypes, ADictionaryFilledPastItsBoundIsAScriptException) {
    const std::string full = "zDict full (16 MiB of keys and values)";
    struct Case {
        const char *body;
        size_t kept; // entries left once the call ends
    };
    static const Case cases[] = {
        {"zStr s = \"x\"; for (int i = 0; i < 26; i++) { s += s; }"
         " for (int i = 0; i < 40; i++) { zStr k = \"v\"; TestVariables.Add(k + i, s); }",
         0},
        {"zStr s = \"x\"; for (int i = 0; i < 20; i++) { s += s; }"
         " for (int i = 0; i < 40; i++) { zStr k = \"v\"; TestVariables.Add(k + i, s); }",
         15},
        {"zStr s = \"x\"; for (int i = 0; i < 26; i++) { s += s; }"
         " TestVariables.Add(\"a\", \"1\"); TestVariables.SetValue(\"a\", s);",
         1},
        {"for (int i = 0; i < 1000000; i++) { zStr k = \"k\"; TestVariables.Add(k + i, \"\"); }", 237863},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(Build(std::string("void test() { ") + c.body + " }")) << c.body << "\n" << messages;
        EXPECT_EQ(asEXECUTION_EXCEPTION, Run("void test()")) << c.body;
        EXPECT_EQ(full, context->GetExceptionString()) << c.body;
        EXPECT_EQ(c.kept, testVariables.Count()) << c.body;
        testVariables.Empty();
    }

    // Emptied, or a value made shorter, it takes as much again.
    EXPECT_TRUE(Holds("zStr s = \"x\"; for (int i = 0; i < 23; i++) { s += s; }"
                      " TestVariables.Add(\"a\", s); TestVariables.SetValue(\"a\", \"\");"
                      " TestVariables.Add(\"b\", s); TestVariables.Empty(); TestVariables.Add(\"c\", s);"
                      " return TestVariables.HasKey(\"c\");"));
}

TEST_F(CoreTypes, ScriptsCanNeitherMakeNorCopyTheEngineObjects) {
    // A dictionary of its own would be uninitialised memory; a copy would free the entries the
    // engine's dictionary still points to.
    static const char *const refused[] = {
        "void test() { zDict d; }",
        "void test() { zDict d = TestVariables; }",
        "void test() { zDict @d = TestVariables; }",
        "void test(zDict d) { }",
        "void test() { zGame g; }",
        "void test() { zGame g = Game; }",
        "void test() { zDictMem d; }",
        "void test() { zActor a; }",
    };
    for (const char *code : refused) {
        EXPECT_FALSE(Build(code)) << code;
    }
    messages.clear();
    EXPECT_TRUE(Build("void test() { zDictMem @d = TestDamage; zStr s; d.GetString(\"k\", s); }"))
        << messages;
}

TEST(SelectionList, TheFirstEntryWhoseRunningTotalReachesTheDrawWins) {
    struct Case {
        std::vector<int> weights;
        std::vector<unsigned> pickForT; // index picked for t = 0, 1, 2, ...
    };
    static const Case cases[] = {
        // "At least t": the first entry also takes the value equal to its weight, so with the
        // system generator (t from 0 to 3) weights 3 and 1 never give the second.
        {{3, 1}, {0, 0, 0, 0}},
        {{1, 3}, {0, 0, 1, 1}},
        {{1, 1}, {0, 0, 1}},
        {{2, 0, 2}, {0, 0, 0, 2, 2}},
        // A running total that never reaches t ends on the last entry.
        {{-2, -3}, {1}},
    };
    for (const Case &c : cases) {
        zanSelectionList<int> list;
        for (size_t i = 0; i < c.weights.size(); i++) {
            list.AddItem(static_cast<int>(10 + i), c.weights[i]);
        }
        for (size_t t = 0; t < c.pickForT.size(); t++) {
            EXPECT_EQ(c.pickForT[t], list.PickIndex(static_cast<int>(t)))
                << "weights " << c.weights[0] << " t " << t;
        }
    }
}

TEST_F(CoreTypes, SelectionListsFromScripts) {
    // Weights 3 and 1 on the system generator: never the second item.
    EXPECT_TRUE(Holds(R"(
        zSelectionListInt list;
        list.AddItem(5, 3);
        list.AddItem(6, 1);
        for (int i = 0; i < 500; i++) { if (list.Select(true) != 5) return false; }
        return true;)"));
    // An empty list gives its default item, which a script may change through the reference.
    EXPECT_EQ(12, IntOf(R"(
        zSelectionListInt list;
        int first = list.Select();
        list.Select() = 12;
        return first == 0 ? list.Select() : -1;)"));
    EXPECT_TRUE(Holds(R"(
        zSelectionListFloat list;
        list.AddItem(0.25f, 2);
        list.AddItem(0.75f, 0);
        float f = list.Select(true);
        return f == 0.25f;)"));

    // One entry is returned without a draw: the game generator's sequence is untouched.
    zanRand::SetSeed(7);
    const int expected = zanRand::Int();
    zanRand::SetSeed(7);
    EXPECT_EQ(8, IntOf("zSelectionListInt list; list.AddItem(8, 5); return list.Select();"));
    EXPECT_EQ(expected, zanRand::Int());
}

TEST_F(CoreTypes, SelectionListCopiesOwnTheirEntries) {
    // Copies made by declarations, assignments and arguments each own their entry buffer: a reset
    // or the end of one list leaves the other intact (a shared buffer would be freed twice).
    EXPECT_EQ(21, IntOf(R"(
        zSelectionListInt a;
        a.AddItem(1, 1);
        a.AddItem(2, 1);
        zSelectionListInt b = a;
        b.Reset();
        zSelectionListInt c;
        c.Select() = 9;
        c = a;
        a.Reset();
        return int(b.GetNumEntries()) * 100 + int(c.GetNumEntries()) * 10 + (c.Select(true) > 0 ? 1 : 0);)"));
    // Assignment copies the entries, not the default item.
    EXPECT_EQ(4, IntOf(R"(
        zSelectionListInt a;
        a.Select() = 3;
        zSelectionListInt b;
        b.Select() = 4;
        b = a;
        return b.Select();)"));
    EXPECT_TRUE(Build(R"(
        int count(zSelectionListInt list) { list.AddItem(3, 3); return int(list.GetNumEntries()); }
        int test() { zSelectionListInt a; a.AddItem(1, 1); return count(a) * 10 + int(a.GetNumEntries()); })"))
        << messages;
    EXPECT_EQ(asEXECUTION_FINISHED, Run("int test()"));
    EXPECT_EQ(21, static_cast<int>(context->GetReturnDWord()));
}

const char *const scriptClasses = R"(
    interface Usable {}
    class Base {}
    class Door : Base, Usable {}
    class Other {}
)";

TEST_F(CoreTypes, HandleCastsToTheHeldClassItsBasesAndInterfaces) {
    struct Case {
        const char *made;
        const char *castTo;
        bool found;
    };
    static const Case cases[] = {
        {"Door", "Door", true},  {"Door", "Base", true},   {"Door", "Usable", true},
        {"Base", "Door", false}, {"Door", "Other", false}, {"Other", "Usable", false},
    };
    for (const Case &c : cases) {
        const std::string code = std::string(scriptClasses) + "bool test() { " + c.made +
                                 " made; ref @r = made; " + c.castTo + " @got = cast<" + c.castTo +
                                 ">(r); return got !is null; }";
        ASSERT_TRUE(Build(code)) << code << "\n" << messages;
        EXPECT_EQ(asEXECUTION_FINISHED, Run("bool test()"));
        EXPECT_EQ(c.found, context->GetReturnByte() != 0) << c.made << " as " << c.castTo;
    }
    // An empty handle casts to null; assigning null empties a handle.
    EXPECT_TRUE(Build(std::string(scriptClasses) + R"(
        bool test() {
            ref @r;
            Door @d = cast<Door>(r);
            Door door;
            @r = door;
            @r = null;
            return d is null && cast<Door>(r) is null;
        })"))
        << messages;
    EXPECT_EQ(asEXECUTION_FINISHED, Run("bool test()"));
    EXPECT_TRUE(context->GetReturnByte() != 0);
}

TEST_F(CoreTypes, HandleCountsItsReferenceAndReleasingZeroesEveryWord) {
    ASSERT_TRUE(Build("class Door {}")) << messages;
    asITypeInfo *type = engine->GetModule("test")->GetTypeInfoByName("Door");
    asIScriptObject *door = static_cast<asIScriptObject *>(engine->CreateScriptObject(type));
    int owner = 0;
    {
        zanScriptObjHandle handle(door, type);
        handle.m_pOwner = &owner;
        EXPECT_EQ(3, door->AddRef()); // ours, the handle's, this one
        door->Release();
        zanScriptObjHandle copy(handle);
        EXPECT_TRUE(copy == handle);
        // Holding the same object again changes nothing, the count included.
        copy.Set(door, type);
        EXPECT_EQ(4, door->AddRef());
        door->Release();
        copy.ReleaseHandle();
        EXPECT_EQ(nullptr, copy.m_pOwner);
        EXPECT_EQ(nullptr, copy.m_pRef);
        EXPECT_EQ(nullptr, copy.GetType());
    }
    EXPECT_EQ(2, door->AddRef());
    door->Release();
    door->Release();
}

TEST_F(CoreTypes, HandleEqualityRules) {
    ASSERT_TRUE(Build(R"(
        class Door {}
        int test() {
            ref copied = bound;
            Door @instance = cast<Door>(bound);
            ref assigned;
            @assigned = instance;
            Door other;
            return (copied == bound ? 1 : 0)          // all three words equal
                 + (assigned == bound ? 10 : 0)       // the owner words differ
                 + (bound == instance ? 100 : 0)      // the object alone is compared
                 + (assigned == instance ? 1000 : 0)
                 + (assigned == other ? 10000 : 0);
        })"))
        << messages;
    asITypeInfo *type = engine->GetModule("test")->GetTypeInfoByName("Door");
    asIScriptObject *door = static_cast<asIScriptObject *>(engine->CreateScriptObject(type));
    // A binding's handle: it names the game object that owns the script object.
    int owner = 0;
    boundHandle.Set(door, type);
    boundHandle.m_pOwner = &owner;
    door->Release();
    EXPECT_EQ(asEXECUTION_FINISHED, Run("int test()"));
    EXPECT_EQ(1101, static_cast<int>(context->GetReturnDWord()));
}

} // namespace
