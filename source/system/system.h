// The system object: the one place through which the engine talks to the platform — it
// prints, asks the user through message boxes, reads the command line and ends the process.
// Callers use the abstract zanSystem through zan::cSystem; zanSystemSDL is the only
// implementation. Start-up, the window and the remaining services join this interface as
// the subsystems that need them land.
#pragma once

#include <cstdarg>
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

    // Printing. Every text goes to the console's scroll-back, which mirrors each line to
    // standard output behind a time stamp; Error never returns.
    virtual void Log(const char *format, ...) = 0;
    virtual void Printf(const char *format, ...) = 0;
    virtual void CPrintf(const zanColor &color, const char *format, ...) = 0;
    virtual void Warning(const char *format, ...) = 0;
    virtual void WarningVA(const char *format, va_list args) = 0;
    virtual void DPrintf(const char *format, ...) = 0;
    [[noreturn]] virtual void Error(const char *format, ...) = 0;

    // The position (1 to argc - 1) of the first argument equal to name ignoring case, or 0.
    virtual int CheckParam(const char *name) = 0;

    // The status the process ends with. A failure that ends the process sets a non-zero one,
    // so scripts and CI never read a failure as success.
    void SetExitStatus(int status) { exitStatus = status; }
    int GetExitStatus() const { return exitStatus; }

  protected:
    int exitStatus = 0;
};

namespace zan {
extern zanSystem *cSystem;
}
