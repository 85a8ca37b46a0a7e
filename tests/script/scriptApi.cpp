// The script API's registration: every call of the whole API accepted and an empty module built,
// a declaration that names a type registered only later refused and every build failing after it,
// and the script host registering the same API before it builds the core script.
#include "script/scriptApi.h"

#include "script/scriptHostFixture.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>

namespace {

void Nothing(void *) {
}

void Collect(const asSMessageInfo *message, void *param) {
    *static_cast<std::string *>(param) += std::string(message->message) + "\n";
}

class ScriptApi : public ::testing::Test {
  protected:
    void SetUp() override {
        engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
        ASSERT_NE(nullptr, engine);
        engine->SetEngineProperty(asEP_COMPILER_WARNINGS, 2);
        engine->SetMessageCallback(asFUNCTION(Collect), &messages, asCALL_CDECL);
    }
    void TearDown() override { engine->ShutDownAndRelease(); }

    int BuildEmptyModule() {
        asIScriptModule *module = engine->GetModule("core", asGM_ALWAYS_CREATE);
        return module->Build();
    }

    asIScriptEngine *engine = nullptr;
    std::string messages;
};

// The script engine reports every refused registration through the message callback, so no
// message means that every call of the API returned at least 0.
TEST_F(ScriptApi, EveryCallIsAcceptedAndAnEmptyModuleBuilds) {
    zanScriptAPI::Register(engine);
    EXPECT_EQ("", messages);
    EXPECT_GE(BuildEmptyModule(), 0) << messages;
    for (const char *type : {"ref", "zStr", "zSys", "zVec3", "zQuat", "zAngle", "zPlane", "zDict", "zDictMem",
                             "zSelectionListInt", "zSelectionListFloat", "zAnimState", "zRenderModel"}) {
        EXPECT_NE(nullptr, engine->GetTypeInfoByName(type)) << type;
    }
    for (const char *type :
         {"zScriptObject", "zActor", "zPuppet", "zWeapon", "zAI", "EnumAnimStateFlags", "EnumActorFlags",
          "EnumPlayerFlags", "EnumAIFlags", "EnumImpactType", "zGame", "zCModel"}) {
        EXPECT_NE(nullptr, engine->GetTypeInfoByName(type)) << type;
    }
}

// An actor-like method that takes a vector, registered before the math on a type of the test's own
// (the API's names are its own): the call is refused, and from then on no module builds at all.
TEST_F(ScriptApi, ADeclarationBeforeItsTypesFailsEveryBuild) {
    ASSERT_GE(engine->RegisterObjectType("zProbe", 0, asOBJ_REF | asOBJ_NOCOUNT), 0);
    static const zanScriptAPI::method_t methods[] = {
        {"void Stop(void)", asFUNCTION(Nothing), asCALL_CDECL_OBJFIRST},
        {"void SetOrigin(const zVec3 &in)", asFUNCTION(Nothing), asCALL_CDECL_OBJFIRST},
    };
    EXPECT_LT(zanScriptAPI::RegisterMethods(engine, "zProbe", methods), 0);
    EXPECT_NE(std::string::npos, messages.find("RegisterObjectMethod")) << messages;
    zanScriptAPI::Register(engine);
    messages.clear();
    EXPECT_LT(BuildEmptyModule(), 0);
    EXPECT_NE(std::string::npos,
              messages.find("Invalid configuration. Verify the registered application interface."))
        << messages;
}

TEST_F(ScriptApi, TheSameDeclarationAfterItsTypesIsAccepted) {
    zanScriptAPI::Register(engine);
    ASSERT_GE(engine->RegisterObjectType("zProbe", 0, asOBJ_REF | asOBJ_NOCOUNT), 0);
    static const zanScriptAPI::method_t methods[] = {
        {"void Stop(void)", asFUNCTION(Nothing), asCALL_CDECL_OBJFIRST},
        {"void SetOrigin(const zVec3 &in)", asFUNCTION(Nothing), asCALL_CDECL_OBJFIRST},
    };
    EXPECT_GE(zanScriptAPI::RegisterMethods(engine, "zProbe", methods), 0);
    EXPECT_EQ(2u, engine->GetTypeInfoByName("zProbe")->GetMethodCount());
    EXPECT_GE(BuildEmptyModule(), 0) << messages;
}

class ScriptApiHost : public ScriptHost {};

// The host's core script computes with the math: the host registers the API as the tests do.
TEST_F(ScriptApiHost, TheCoreScriptBuildsAgainstTheWholeApi) {
    PrintCapture printed;
    Start({{"scripts/main.txt", "void main(void) { zVec3 v(3, 4, 0); Sys.Print(v.ToString()); "
                                "Sys.Print(zStr() + Math::Abs(-7)); }"}});
    EXPECT_NE(nullptr, Host().Module());
    EXPECT_NE(std::string::npos, printed.Text().find("3.000000 4.000000 0.000000\n7\n")) << printed.Text();
}

} // namespace
