// The SDL implementation of the system object. Only the system layer and its tests include
// this header; everything else goes through zanSystem and zan::cSystem.
#pragma once

#include "system/system.h"

class zanSystemSDL : public zanSystem {
  public:
    [[noreturn]] void Shutdown() override;
    int ShowMessageBox(const msgBoxData_s &data) override;

    void Log(const char *format, ...) override __attribute__((format(printf, 2, 3)));
    void Printf(const char *format, ...) override __attribute__((format(printf, 2, 3)));
    void CPrintf(const zanColor &color, const char *format, ...) override
        __attribute__((format(printf, 3, 4)));
    void Warning(const char *format, ...) override __attribute__((format(printf, 2, 3)));
    void WarningVA(const char *format, va_list args) override __attribute__((format(printf, 2, 0)));
    void DPrintf(const char *format, ...) override __attribute__((format(printf, 2, 3)));
    [[noreturn]] void Error(const char *format, ...) override __attribute__((format(printf, 2, 3)));

    bool CheckConsole() override;
    void WriteToConsole(const char *text, size_t length) override;

    int CheckParam(const char *name) override;

    // The headless answer to a box: the button whose text ZAN_HEADLESS names, else the
    // Return-key default, else the first button; -1 for a box without buttons.
    static int HeadlessAnswer(const msgBoxData_s &data, const char *headless);

    // The print target until the console takes over: every line of the text, cut to the
    // console's 511-character lines, goes to standard output behind the local-time stamp.
    static void MirrorToStandardOutput(const zanColor &color, const char *text);

  private:
    // Log, then the print target, for a text already formatted.
    void Print(const zanColor &color, const char *text);
};
