// The game program given scripts that hold what the engine frees, from a user package in mods/
// without developer mode: a wait inside a sort's comparison, the render model and the script
// binding of an actor the script removes, the most negative ammunition count, and a core script's
// globals keeping the body and a torch's parts across a map change. Each is refused with a script
// exception or handled as defined, the level plays on, SIGTERM ends the game with status 0, and
// the sanitized build reports no use after free, no overflow and no leak.
#include "e2e/hostileScripts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zanE2E;

const char *const levelScripts = R"(
class Sorted {
    int v;
    int opCmp(const Sorted &in o) const { delay(0.1); return 0; }
}
$script 180 {
    array<Sorted> a(2);
    a.sortAsc();
    DemoSay("hostile: sorted");
}
// The crate (tag 12, type 200) has a model and a script class.
$script 181 {
    zActor @a = World.GetActorByTID(12, 200);
    if (a is null || a.RenderModel() is null || a.ScriptObject() is null) {
        DemoSay("hostile: no crate with a model and a binding");
        return;
    }
    zRenderModel @m = a.RenderModel();
    zScriptObject @so = a.ScriptObject();
    a.Remove();
    delay(0.5);
    ref @r = so.obj;
    zStr line = "hostile: the binding is ";
    DemoSay(line + (r is null ? "empty" : "held"));
    m.SetModel("models/test/unitcube.bin", "");
    DemoSay("hostile: the model was used");
}
$script 182 {
    Player.ConsumeAmmo(-2147483647);
    Player.ConsumeAmmo(-2147483647);
    Player.GiveWeapon(Player.CurrentWeapon(), 2147483647);
    DemoSay("hostile: ammunition counted");
}
)";

// The torch of the first level keeps the body and its own parts in globals and changes to the
// level again; the torch of the second finds them from a level that is gone and lets them go.
const char *const coreKeeper = R"(
zPuppet @keptBody;
zRenderModel @keptModel;
zScriptObject @keptBinding;
zAnimState @keptState;

void KeepAcrossLevels(zActor @torch) {
    zPuppet @body = Player.Actor();
    if (body is null || body is keptBody) {
        return;
    }
    if (keptBody is null) {
        @keptBody = body;
        @keptModel = torch.RenderModel();
        @keptBinding = torch.ScriptObject();
        @keptState = torch.AnimState();
        Sys.Print("hostile: kept the body, changing the map");
        Game.ChangeMap("maps/demo.map");
        return;
    }
    zStr line = "hostile: the kept body is ";
    Sys.Print(line + (keptBody.IsStale() ? "stale" : "live"));
    ref @r = keptBinding.obj;
    line = "hostile: the kept binding is ";
    Sys.Print(line + (r is null ? "empty" : "held"));
    keptState.Stop();
    zPuppet @old = keptBody;
    zRenderModel @model = keptModel;
    @keptBody = body;
    @keptModel = null;
    @keptBinding = null;
    @keptState = null;
    model.SetModel("models/test/unitcube.bin", "");
    Sys.Print("hostile: the old model was used");
}
)";

TEST(HostileScriptHandles, WhatAScriptHoldsNeverOutlivesTheEngineObject) {
    const std::string level = DemoLevel(Starts({180, 181, 182}), levelScripts);
    const std::string core =
        Replaced(Content("scripts/main.txt"), "    void OnTick(void) {\n        if (tics % 27 == 0) {",
                 "    void OnTick(void) {\n        KeepAcrossLevels(self);\n        if (tics % 27 == 0) {") +
        coreKeeper;
    const case_s cases[] = {
        {"waits in callbacks, parts of a removed actor, extreme counts",
         {{"scripts/maps/demo.txt", level}},
         {},
         PLAYS,
         {"Exception: delay: cannot wait inside a callback", "Function: opCmp", "hostile: sorted",
          "hostile: the binding is empty", "Exception: the actor is gone", "hostile: ammunition counted"},
         "demo: one second in"},
        {"a core global keeping the body and a torch's parts across a map change",
         {{"scripts/main.txt", core}},
         {},
         PLAYS,
         {"hostile: kept the body, changing the map", "hostile: the kept body is stale",
          "hostile: the kept binding is empty", "Exception: the actor is gone"},
         "hostile: the kept binding is empty",
         {},
         QUIT_TEXTS,
         true,
         // The level without the files prints none of the hostile lines; its quit is measured
         // from a moment of the same running level.
         "demo: one second in"},
    };
    for (const case_s &c : cases) {
        RunCase(c, false);
    }
}

} // namespace
