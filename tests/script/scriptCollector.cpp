// The collector in steps: garbage in a chain and in cycles is freed over calls of a bounded time,
// a quit stops a call before its first step, and a level's discard leaves the level's objects to
// those calls instead of a full cycle.
#include "script/scriptCollector.h"

#include "script/scriptBudget.h"
#include "system/system.h"

#include "scriptHostFixture.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const char *const coreScript = R"(
class N { N @next; }
funcdef void F();
class D { F @f; void call() {} }
N @kept;
void chain(int n) { N @head; for (int i = 0; i < n; i++) { N m; @m.next = head; @head = m; } @kept = head; }
void drop(void) { @kept = null; }
void cycles(int n) { for (int i = 0; i < n; i++) { D d; @d.f = F(d.call); } }
)";

// A level whose global holds a chain of its own.
const char *const levelScript = R"(
class L { L @next; }
L @levelChain;
void mapscript_1_root(zActor @instigator) {
    for (int i = 0; i < 600; i++) { L m; @m.next = levelChain; @levelChain = m; }
}
)";

class ScriptCollector : public ScriptHost {
  protected:
    void SetUp() override {
        ScriptHost::SetUp();
        zanScriptBudget::cvarMaxStatements.Set("2000000000");
        zanScriptBudget::cvarMaxSeconds.Set("1000");
        StartCoreScript(coreScript, {{"scripts/level.txt", levelScript}}, printed);
        // What the engine keeps of its own (the modules' types) is the baseline.
        Host().CollectGarbage();
        baseline = Held();
    }
    void TearDown() override {
        zanScriptBudget::cvarMaxStatements.Set(zanScriptBudget::cvarMaxStatements.GetDefault());
        zanScriptBudget::cvarMaxSeconds.Set(zanScriptBudget::cvarMaxSeconds.GetDefault());
        ScriptHost::TearDown();
    }

    void Call(const char *declaration, int n) {
        ASSERT_TRUE(Host().PrepareFunction(declaration));
        Host().Context()->SetArgDWord(0, static_cast<asDWORD>(n));
        ASSERT_TRUE(Host().Execute());
    }

    static asUINT Held() {
        asUINT size = 0;
        Host().Engine()->GetGCStatistics(&size);
        return size;
    }

    // Calls of a tic's share until one goes round with nothing left to destroy; the calls made.
    static int CollectInTics(int most) {
        int calls = 1;
        while (!zanScriptCollector::Collect(Host().Engine(), zanScriptCollector::TIC_SECONDS) &&
               calls < most) {
            calls++;
        }
        return calls;
    }

    asUINT baseline = 0;
    PrintCapture printed;
};

// A chain of objects is garbage one object a round (each frees the next): a full cycle over it
// is quadratic, so it is freed over many calls, each one a tic's share.
TEST_F(ScriptCollector, GarbageInChainsAndCyclesIsFreedOverBoundedCalls) {
    Call("void chain(int)", 1000);
    Host().CallCommand("void drop(void)");
    EXPECT_FALSE(zanScriptCollector::Collect(Host().Engine(), 0.0)) << "one step cannot free a chain";
    EXPECT_GT(Held(), baseline + 900);
    CollectInTics(1000000);
    EXPECT_EQ(baseline, Held());

    Call("void cycles(int)", 2000);
    EXPECT_GE(Held(), baseline + 2000);
    CollectInTics(1000000);
    EXPECT_EQ(baseline, Held());
}

// A quit does not wait for the collector: the call returns before a step.
TEST_F(ScriptCollector, AQuitStopsTheCollectorAtOnce) {
    Call("void chain(int)", 1000);
    Host().CallCommand("void drop(void)");
    const asUINT before = Held();
    EXPECT_EXIT(
        {
            zanSystem::SignalQuit();
            const bool done = zanScriptCollector::Collect(Host().Engine(), 1000.0);
            Host().CollectGarbage();
            std::_Exit(!done && Held() == before ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The level's discard runs no cycle of its own; its objects go with the steps after it, and the
// collection before the actors go frees them all.
TEST_F(ScriptCollector, ALevelsDiscardLeavesItsObjectsToTheSteps) {
    ASSERT_TRUE(Host().LoadLevelScript("scripts/level.txt")) << Host().ErrorText().c_str();
    Host().CallMapScript(1, nullptr);
    EXPECT_GE(Held(), baseline + 600);
    Host().DestroyLevelScripts();
    EXPECT_EQ(nullptr, Host().LevelModule());
    EXPECT_GE(Held(), baseline + 500) << "the discard collected the chain in one call";
    Host().CollectGarbage();
    EXPECT_EQ(baseline, Held());
}

} // namespace
