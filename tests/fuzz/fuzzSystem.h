// The system object of the fuzz programs that run engine code able to end the process: a fatal
// error, a quit or a question throws zanFuzzRefusal instead, so that the input is
// refused and the run goes on with the next one. Printing is dropped, which keeps the runs
// fast; everything else is the SDL system's.
//
//     zanFuzzSystem::Install();
//     try { ...engine code on the input... } catch (const zanFuzzRefusal &) { ...clean up... }
#pragma once

#include "system/sdl/systemSDL.h"

#include <cstdarg>

struct zanFuzzRefusal {};

class zanFuzzSystem : public zanSystemSDL {
  public:
    static void Install() {
        static zanFuzzSystem fuzzSystem;
        zan::cSystem = &fuzzSystem;
    }

    [[noreturn]] void Error(const char *, ...) override { throw zanFuzzRefusal(); }
    [[noreturn]] void Shutdown() override { throw zanFuzzRefusal(); }
    // Only a failed consistency check asks this early: a finding, not a refusal.
    int ShowMessageBox(const msgBoxData_s &) override { __builtin_trap(); }
    int MessageYesNo(const char *, ...) override { throw zanFuzzRefusal(); }

    void Printf(const char *, ...) override {}
    void CPrintf(const zanColor &, const char *, ...) override {}
    void Warning(const char *, ...) override {}
    void WarningVA(const char *, va_list) override {}
    void DPrintf(const char *, ...) override {}
};
