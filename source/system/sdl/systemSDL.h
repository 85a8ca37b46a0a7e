// The SDL implementation of the system object. Only the system layer and its tests include
// this header; everything else goes through zanSystem and zan::cSystem.
#pragma once

#include "system/system.h"

class zanSystemSDL : public zanSystem {
  public:
    [[noreturn]] void Shutdown() override;
    int ShowMessageBox(const msgBoxData_s &data) override;

    void Log(const char *format, ...) override;
    void Printf(const char *format, ...) override;
    void CPrintf(const zanColor &color, const char *format, ...) override;
    void Warning(const char *format, ...) override;
    void WarningVA(const char *format, va_list args) override;
    void DPrintf(const char *format, ...) override;
    [[noreturn]] void Error(const char *format, ...) override;

    int CheckParam(const char *name) override;

    // The command line that CheckParam searches; Main sets it at start-up.
    void SetCommandLine(int argc, const char *const *argv);

    // The headless answer to a box: the button whose text ZAN_HEADLESS names, else the
    // Return-key default, else the first button; -1 for a box without buttons.
    static int HeadlessAnswer(const msgBoxData_s &data, const char *headless);

  private:
    void Print(const char *text);

    int argc = 0;
    const char *const *argv = nullptr;
};
