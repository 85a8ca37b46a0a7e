// The log sink and system object of the fuzz programs that run engine code able to end the
// process: a fatal error, a quit or a question throws zanFuzzRefusal instead, so that the input
// is refused and the run goes on with the next one. Printing is dropped, which keeps the runs
// fast; everything else is the core's and the SDL system's, wired as the entry wires them.
//
//     zanFuzzSystem::Install();
//     try { ...engine code on the input... } catch (const zanFuzzRefusal &) { ...clean up... }
#pragma once

#include "core/coreWiring.h"
#include "framework/log.h"
#include "game/play/gameWiring.h"
#include "renderer/renderWiring.h"
#include "social/gog/socialWiring.h"
#include "system/sdl/systemSDL.h"

#include <cstdarg>

struct zanFuzzRefusal {};

class zanFuzzLog : public zanLogLocal {
  public:
    [[noreturn]] void Error(const char *, ...) override { throw zanFuzzRefusal(); }
    [[noreturn]] void Exit(int) override { throw zanFuzzRefusal(); }
    // Only a failed consistency check asks this early: a finding, not a refusal.
    int ShowMessageBox(const msgBoxData_s &) override { __builtin_trap(); }

    void Log(const char *, ...) override {}
    void Printf(const char *, ...) override {}
    void CPrintf(const zanColor &, const char *, ...) override {}
    void Warning(const char *, ...) override {}
    void WarningVA(const char *, va_list) override {}
    void DPrintf(const char *, ...) override {}
};

class zanFuzzSystem : public zanSystemSDL {
  public:
    static void Install() {
        zanCore::Wire();
        zanSystemSDL::InstallServices();
        zanRender::Wire();
        zanSocial::Wire();
        zanGame::WireRooms();
        static zanFuzzSystem fuzzSystem;
        static zanFuzzLog fuzzLog;
        zan::cSystem = &fuzzSystem;
        zan::cLog = &fuzzLog;
    }

    [[noreturn]] void Shutdown() override { throw zanFuzzRefusal(); }
    int MessageYesNo(const char *, ...) override { throw zanFuzzRefusal(); }
};
