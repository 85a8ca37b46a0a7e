// The system object: the one place through which the engine talks to the platform — it
// prints, asks the user through message boxes, reads the command line and ends the process.
// Callers use the abstract zanSystem through zan::cSystem; zanSystemSDL is the only
// implementation. Start-up, the window and the remaining services join this interface as
// the subsystems that need them land.
//
// Printing: Printf (white), CPrintf (any colour), Warning (yellow) and DPrintf (light grey,
// only with "developer" on) format into one shared 4096-byte buffer, cut to fit, pass the text
// to Log and hand it with its colour to the print target. The console's scroll-back becomes
// that target when it exists; until then each line goes to standard output behind the stamp
// "[month/day/year hour:minute:second] " of the local time. Data is never a format:
// Printf("%s", name), not Printf(name).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

class zanColor;

class zanSystem {
  public:
    // A message box as the platform shows it. Flag values are SDL's own.
    struct msgBoxData_s {
        struct button_s {
            uint32_t flags; // 1: default for Return, 2: default for Escape
            int buttonID;
            const char *text;
        };
        uint32_t flags; // 0x10 error, 0x20 warning, 0x40 information
        const char *title;
        const char *message;
        int numButtons;
        const button_s *buttons;
    };

    static constexpr uint32_t MSGBOX_ERROR = 0x10;
    static constexpr uint32_t MSGBOX_WARNING = 0x20;
    static constexpr uint32_t MSGBOX_INFORMATION = 0x40;
    static constexpr uint32_t MSGBOX_BUTTON_RETURNKEY_DEFAULT = 0x1;
    static constexpr uint32_t MSGBOX_BUTTON_ESCAPEKEY_DEFAULT = 0x2;

    virtual ~zanSystem() = default;

    // The orderly exit: stops what has started and ends the process with the exit status.
    [[noreturn]] virtual void Shutdown() = 0;

    // Blocks until a button is pressed; returns its id, -1 when the box was closed otherwise.
    // With ZAN_HEADLESS set the box goes to standard error and is answered without a window
    // (see zanSystemSDL), so tests and CI never wait for a click.
    virtual int ShowMessageBox(const msgBoxData_s &data) = 0;

    // Printing (see the top of this file). Log receives every printed text and keeps nothing on
    // this platform; Error never returns.
    virtual void Log(const char *format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual void Printf(const char *format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual void CPrintf(const zanColor &color, const char *format, ...)
        __attribute__((format(printf, 3, 4))) = 0;
    virtual void Warning(const char *format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual void WarningVA(const char *format, va_list args) __attribute__((format(printf, 2, 0))) = 0;
    virtual void DPrintf(const char *format, ...) __attribute__((format(printf, 2, 3))) = 0;
    [[noreturn]] virtual void Error(const char *format, ...) __attribute__((format(printf, 2, 3))) = 0;

    // True when standard output is there to mirror printed lines to.
    virtual bool CheckConsole() = 0;
    // Writes the bytes to standard output and flushes it, when CheckConsole is true.
    virtual void WriteToConsole(const char *text, size_t length) = 0;

    // Where printed text goes after formatting, with its colour; null restores the default,
    // the time-stamped standard output mirror.
    using printTarget_t = void (*)(const zanColor &color, const char *text);
    void SetPrintTarget(printTarget_t target) { printTarget = target; }

    // The position (1 to argc - 1) of the first argument equal to name ignoring case, or 0.
    virtual int CheckParam(const char *name) = 0;

    // The command line that CheckParam searches; Main sets it at start-up. A switch's value is
    // GetArgv(position + 1), null past the end.
    void SetCommandLine(int count, const char *const *arguments) {
        argc = count;
        argv = arguments;
    }
    int GetArgc() const { return argc; }
    const char *GetArgv(int index) const { return index >= 0 && index < argc ? argv[index] : nullptr; }

    // Set as the first step of Shutdown; the heap skips clean-up the exit makes useless.
    bool IsShuttingDown() const { return shuttingDown; }

    // The status the process ends with. A failure that ends the process sets a non-zero one,
    // so scripts and CI never read a failure as success.
    void SetExitStatus(int status) { exitStatus = status; }
    int GetExitStatus() const { return exitStatus; }

  protected:
    int exitStatus = 0;
    bool shuttingDown = false;
    int argc = 0;
    const char *const *argv = nullptr;
    printTarget_t printTarget = nullptr;
};

namespace zan {
extern zanSystem *cSystem;
}
