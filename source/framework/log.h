// The log and assertion sink: the one way every layer prints, warns, fails and asks the user
// about a failed check. The foundation reaches its host only through this abstract interface,
// behind the one pointer zan::cLog; it starts on a minimal standard-output sink of the
// foundation's own (so foundation and core programs run alone), and the system object installs
// its own when it comes up (message boxes, the developer switch, the orderly shutdown).
//
//     zan::cLog->Printf("File System Initialized\n");
//     zan::cLog->Warning("zanPakFileLocal::Init: -basepath needs a folder\n");
//     zan::cLog->Error("zanHeap::Malloc: failed on allocation of %zu bytes (%s:%d)", size, file, line);
//
// Printing: Printf (white), CPrintf (any colour), Warning (yellow) and DPrintf (light grey,
// only in developer mode) format into one shared 4096-byte buffer, cut to fit, pass the text to
// Log and hand it with its colour to the print target. The console's scroll-back becomes that
// target when it exists; until then each line goes to the sink's standard output mirror. Data is
// never a format: Printf("%s", name), not Printf(name).
//
// Error prints "Error - <text>" to standard error, shows a box and ends the process at once with
// EXIT_FATAL_ERROR; it never returns or unwinds. Main thread only, except ShowMessageBox and
// Exit, which a failed check on a worker thread also reaches.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

class zanColor;

class zanLog {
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

    // A failed assertion answered "Exit" ends with 1; a fatal error with 2, told apart from
    // the store's relaunch request (1).
    static constexpr int EXIT_ASSERTION = 1;
    static constexpr int EXIT_FATAL_ERROR = 2;

    // Where printed text goes after formatting, with its colour.
    using printTarget_t = void (*)(const zanColor &color, const char *text);

    constexpr zanLog() = default;
    virtual ~zanLog() = default;

    // Log receives every printed text; Error never returns.
    virtual void Log(const char *format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual void Printf(const char *format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual void CPrintf(const zanColor &color, const char *format, ...)
        __attribute__((format(printf, 3, 4))) = 0;
    virtual void Warning(const char *format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual void WarningVA(const char *format, va_list args) __attribute__((format(printf, 2, 0))) = 0;
    virtual void DPrintf(const char *format, ...) __attribute__((format(printf, 2, 3))) = 0;
    [[noreturn]] virtual void Error(const char *format, ...) __attribute__((format(printf, 2, 3))) = 0;

    // Blocks until a button is pressed; returns its id, -1 when the box was closed otherwise.
    // With ZAN_HEADLESS set the box goes to standard error and is answered without a window,
    // so tests and CI never wait for a click.
    virtual int ShowMessageBox(const msgBoxData_s &data) = 0;
    // The orderly end of the process with the status (a failed check answered "Exit").
    [[noreturn]] virtual void Exit(int status) = 0;

    // Null restores the sink's own standard output mirror.
    void SetPrintTarget(printTarget_t target) { printTarget = target; }
    // DPrintf prints only in developer mode; the "developer" cvar switches it.
    void SetDeveloperMode(bool on) { developerMode = on; }

    // The headless answer to a box: the button whose text headless names, else the Return-key
    // default, else the first button; -1 for a box without buttons.
    static int HeadlessAnswer(const msgBoxData_s &data, const char *headless);

    // The longest line a mirror writes: the console's lines hold 511 characters.
    static constexpr size_t STAMPED_LINE_LENGTH = 511;
    // One line (without its newline; longer than 511 characters it is cut) to standard output
    // behind the local-time stamp "[month/day/year hour:minute:second] ", then a newline and a
    // flush. The line is bytes, never a format: it goes out as it was printed.
    static void WriteStampedLine(const char *line, size_t length);

  protected:
    printTarget_t printTarget = nullptr;
    bool developerMode = false;
};

// The foundation's own sink, which a host's sink extends: formatting, the print target and the
// "Error - " and "ShowMessageBox - " lines are here once. The hooks are what a host changes.
class zanLogLocal : public zanLog {
  public:
    constexpr zanLogLocal() = default;

    void Log(const char *format, ...) override __attribute__((format(printf, 2, 3)));
    void Printf(const char *format, ...) override __attribute__((format(printf, 2, 3)));
    void CPrintf(const zanColor &color, const char *format, ...) override
        __attribute__((format(printf, 3, 4)));
    void Warning(const char *format, ...) override __attribute__((format(printf, 2, 3)));
    void WarningVA(const char *format, va_list args) override __attribute__((format(printf, 2, 0)));
    void DPrintf(const char *format, ...) override __attribute__((format(printf, 2, 3)));
    [[noreturn]] void Error(const char *format, ...) override __attribute__((format(printf, 2, 3)));
    int ShowMessageBox(const msgBoxData_s &data) override;
    [[noreturn]] void Exit(int status) override;

  protected:
    // Log, then the print target (or Mirror), for a text already formatted.
    void Print(const zanColor &color, const char *text);
    // Where text goes without a print target: standard output as it is.
    virtual void Mirror(const zanColor &color, const char *text);
    // Shows the box on the platform once ZAN_HEADLESS is not set; -1 without one.
    virtual int ShowPlatformBox(const msgBoxData_s &data);
    // The box of a fatal error, after its text went to standard error; the host may release
    // what it holds (a grabbed mouse) first.
    virtual void ShowErrorBox(const char *text);

    // The headless answer with ZAN_HEADLESS set, else the platform's box.
    int ShowBox(const msgBoxData_s &data);
};

namespace zan {
extern zanLog *cLog;
}
