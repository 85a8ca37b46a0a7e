// The script view of the player's body: zPuppet's own accessors write the body's fields at once,
// the landing offset is read-only, and the two noise alerts reach the enemies' event stack.
#include "game/ai/ai.h"
#include "game/base/objectList.h"
#include "game/player/playerLocal.h"
#include "game/player/puppet.h"

#include "game/player/puppetLocal.h"
#include "script/scriptHostFixture.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Fixture for running small script functions on a real body. The event stack is static and would
// carry alerts from one test into the next, so it is emptied on both sides of each test.
class ScriptPuppet : public ScriptHost {
  protected:
    void SetUp() override {
        ScriptHost::SetUp();
        zanAI::ClearEvents();
    }
    void TearDown() override {
        // The scripts go first, so that no script handle is left on a body when the objects are
        // removed.
        Host().Shutdown();
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanAI::ClearEvents();
        ScriptHost::TearDown();
    }

    void StartCore(const std::string &core) {
        Start({{"scripts/main.txt", core}});
        ASSERT_NE(nullptr, Host().Module()) << printed.Text();
        // Whatever was printed while starting is dropped here, so a test can compare the whole
        // text with what its own function printed.
        printed.Clear();
    }

    static zanPuppet *Body() {
        zanPuppet *body = static_cast<zanPuppet *>(zanObject::Create("zanPuppet"));
        EXPECT_NE(nullptr, body);
        body->Spawn();
        return body;
    }

    // The name must belong to a core function taking one zPuppet handle and returning void. A
    // missing function fails the test here; a script that is found but does not finish is reported
    // through the result alone.
    static bool Run(const char *name, zanPuppet *body) {
        const std::string declaration = std::string("void ") + name + "(zPuppet@)";
        if (!Host().PrepareFunction(declaration.c_str())) {
            ADD_FAILURE() << declaration << " not found";
            return false;
        }
        Host().Context()->SetArgObject(0, body);
        return Host().Execute();
    }

    PrintCapture printed;
};

TEST_F(ScriptPuppet, AccessorsWriteTheBodysOwnFields) {
    StartCore(R"(
        void Write(zPuppet @p) {
            p.PlayerFlags() |= PF_GOD;
            p.ViewHeight() = 40.5f;
            p.RecoilPitch() += 0.25f;
            Sys.Print(zStr() + p.LandingViewOffset());
        })");
    zanPuppet *body = Body();
    body->PlayerFlags() = PF_CRAWLING;
    body->RecoilPitch() = 1.0f;
    zanPuppetLocal::ViewOffsets(*body).landingViewOffset = -8.0f;
    EXPECT_TRUE(Run("Write", body));
    // PF_CRAWLING was set by the engine and PF_GOD added by the script. Both being there shows
    // that |= read and wrote the body's own field, just as the recoil goes from 1.0 to 1.25 below.
    EXPECT_EQ(static_cast<uint32_t>(PF_CRAWLING | PF_GOD), body->PlayerFlags());
    EXPECT_FLOAT_EQ(40.5f, body->ViewHeight());
    EXPECT_FLOAT_EQ(1.25f, body->RecoilPitch());
    EXPECT_EQ("-8.000000\n", printed.Text());
}

TEST_F(ScriptPuppet, TheLandingOffsetCannotBeWritten) {
    StartCore("void nothing(void) {}\n");
    struct Case {
        const char *source;
        bool builds;
    };
    // The first case proves that the accessor exists, so the second fails because of the
    // assignment. The third shows that PlayerFlags belongs to zPuppet and cannot be reached
    // through a plain zActor.
    static const Case cases[] = {
        {"void f(zPuppet @p) { float f = p.LandingViewOffset(); }", true},
        {"void f(zPuppet @p) { p.LandingViewOffset() = 1.0f; }", false},
        {"void f(zActor @a) { a.PlayerFlags() = 0; }", false},
    };
    for (const Case &c : cases) {
        // The probe is a module apart from the core, made anew for each source, so a failed build
        // leaves nothing behind for the next case.
        asIScriptModule *module = Host().Engine()->GetModule("probe", asGM_ALWAYS_CREATE);
        module->AddScriptSection("probe", c.source);
        EXPECT_EQ(c.builds, module->Build() >= 0) << c.source;
        module->Discard();
    }
}

TEST_F(ScriptPuppet, NoiseAlertsReachTheEventStack) {
    StartCore("void Noises(zPuppet @p) { p.QuietNoiseAlert(); p.LoudNoiseAlert(); }\n");
    zanPuppet *body = Body();
    body->vOrigin = zanVec3(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(Run("Noises", body));
    // Alerts are stacked in the order of the calls: the quiet one at index 0, the loud one at
    // index 1.
    ASSERT_EQ(2u, zanAI::aiEvents.Count());
    EXPECT_EQ(AIE_QUIET, zanAI::aiEvents[0].type);
    EXPECT_EQ(AIE_LOUD, zanAI::aiEvents[1].type);
    EXPECT_EQ(2.0f, zanAI::aiEvents[1].origin.y);
    EXPECT_EQ(3.0f, zanAI::aiEvents[1].origin.z);
    // Standing nowhere, the body is in no area.
    EXPECT_EQ(-1, zanAI::aiEvents[1].value);
}

} // namespace
