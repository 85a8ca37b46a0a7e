// The system object: the spine of the process and the one place through which the engine
// talks to the platform. It brings every service up in a fixed order and hands control to the
// session (Main), ends the process in order (Shutdown) or at once (Error), prints, asks the
// user through message boxes, reads and writes the configuration and the user's files, reads
// the command line and answers questions about the machine. Callers use the abstract
// zanSystem through zan::cSystem; zanSystemSDL is the only implementation.
//
//     int main( int argc, char **argv ) {
//         ...store checks...
//         zan::cSystem->Main( argc, argv );        // never returns
//     }
//
// Ways out of the process: Shutdown stops the services and ends with the exit status (0, or
// the failure status an assertion set); Error prints "Error - <text>" to standard error, shows
// a box and ends at once with status 2, without writing the configuration. Neither returns
// or unwinds; no static destructor or exit handler runs.
//
// Printing: Printf (white), CPrintf (any colour), Warning (yellow) and DPrintf (light grey,
// only with "developer" on) format into one shared 4096-byte buffer, cut to fit, pass the text
// to Log and hand it with its colour to the print target. The console's scroll-back becomes
// that target when it exists; until then each line goes to standard output behind the stamp
// "[month/day/year hour:minute:second] " of the local time. Data is never a format:
// Printf("%s", name), not Printf(name).
//
// Files: the configuration (config.cfg, default.cfg, any exec'd .cfg) and the user's data
// (save games) live under the base folder, zf_basepath. What the system writes goes to a
// temporary file first and is renamed over the old one only once it is complete, so a failed
// write keeps the previous file and says so.
//
// Main thread only: the print buffer and every service it starts are used without locks.
#pragma once

#include "framework/zstring.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

class zanColor;
template <class T> class zanArray;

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

    // The local date and time as the runtime library gives them.
    struct dateAndTime_s {
        int seconds;
        int minutes;
        int hours;
        int day;     // 1-31
        int month;   // 0-11
        int year;    // years since 1900
        zanStr text; // asctime's form, ending with a newline
    };

    // One display mode.
    struct videoDisplayInfo_t {
        int width;
        int height;
        int refresh;  // Hz
        float aspect; // width / height
    };

    static constexpr uint32_t MSGBOX_ERROR = 0x10;
    static constexpr uint32_t MSGBOX_WARNING = 0x20;
    static constexpr uint32_t MSGBOX_INFORMATION = 0x40;
    static constexpr uint32_t MSGBOX_BUTTON_RETURNKEY_DEFAULT = 0x1;
    static constexpr uint32_t MSGBOX_BUTTON_ESCAPEKEY_DEFAULT = 0x2;

    // Exit statuses. The store's relaunch request makes main return 1 before anything runs; a
    // failed assertion answered "Exit" also ends with 1.
    static constexpr int EXIT_STORE_RESTART = 1;
    static constexpr int EXIT_ASSERTION = 1;
    static constexpr int EXIT_FATAL_ERROR = 2;

    // Only user-data slot 0 exists on this platform.
    static constexpr int USER_DATA_SLOT = 0;

    constexpr zanSystem() = default;
    virtual ~zanSystem() = default;

    // Start-up: every service in order, then the session's frame loop. Never returns.
    [[noreturn]] virtual void Main(int argc, const char *const *argv) = 0;
    // The first step of Main: the platform's video layer.
    virtual void Init() = 0;
    // The orderly exit: stops what has started and ends the process with the exit status. A
    // Shutdown raised while one runs ends the process at once.
    [[noreturn]] virtual void Shutdown() = 0;
    // Does nothing on this platform.
    virtual void Restart() = 0;

    // The game window (see system/sdl/windowSDL.h). Presents the GL back buffer.
    virtual void SwapBuffers() = 0;
    // Called every frame by the session; there is no live video restart on this platform.
    virtual void CheckVideoRestart() = 0;
    // Swap interval: -1 adaptive, 0 off, 1 on.
    virtual void SetVSync(int mode) = 0;
    // SDL's window flags (focus, minimised, ...); 0 without a window.
    virtual uint32_t GetWindowFlags() = 0;
    virtual const char *GetWindowTitle() = 0;
    virtual void SetWindowTitle(const char *title) = 0;
    virtual void SetWindowGrab(bool grab) = 0;
    virtual void WarpMouseToCenter() = 0;
    virtual void *GetGraphicsProcAddress(const char *name) = 0;
    // Appends the modes of the display in use, smallest first; entries already in out stay.
    virtual void GetAvailableDisplayModes(zanArray<videoDisplayInfo_t> &out) = 0;
    // Null for an index outside the displays counted at video start.
    virtual const char *GetDisplayName(int index) = 0;
    // Null on this platform.
    virtual void *GetWindowPtr() { return nullptr; }
    // The native window handle (an SDL_Window); null before the window exists.
    virtual void *Window() = 0;
    // The window's state, which the renderer and the input read.
    virtual int GetVideoWidth() const = 0;
    virtual int GetVideoHeight() const = 0;
    virtual float GetAspect() const = 0;
    virtual float GetInvPixelCount() const = 0;
    virtual bool IsWindowed() const = 0;
    virtual int GetNumDisplays() const = 0;
    virtual int GetDisplayIndex() const = 0;

    // The position (1 to argc - 1) of the first argument equal to name ignoring case, or 0.
    virtual int CheckParam(const char *name) = 0;
    // The folder the game's files are looked for in when -basepath names none; it ends with
    // '/'. Worked out once and kept.
    virtual const char *GetBaseDirectory() = 0;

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

    // A Yes/No question: 0 for Yes (the Return key), 1 for No, -1 when the box was closed.
    virtual int MessageYesNo(const char *format, ...) __attribute__((format(printf, 2, 3))) = 0;
    // Blocks until a button is pressed; returns its id, -1 when the box was closed otherwise.
    // With ZAN_HEADLESS set the box goes to standard error and is answered without a window
    // (see zanSystemSDL), so tests and CI never wait for a click.
    virtual int ShowMessageBox(const msgBoxData_s &data) = 0;

    // Configuration files under the base folder. ReadConfigFile runs the file's text as console
    // commands: the loose file first, else the one in the packages; a missing file, a name that
    // leaves the base folder, or files exec'ing each other too deep warn and answer false.
    // WriteConfigFile writes the key bindings and the saved cvars ("seta name \"value\"").
    virtual bool UserConfigExists(const char *name) = 0;
    virtual bool ReadConfigFile(const char *name) = 0;
    virtual void WriteConfigFile(const char *name) = 0;

    virtual zanStr GetClipboardText() = 0;
    virtual void SetClipboardText(const char *text) = 0;

    // Shared objects; null when they cannot be loaded or found.
    virtual void *LoadObject(const char *path) = 0;
    virtual void *LoadObjectFunction(void *handle, const char *name) = 0;
    virtual void UnloadObject(void *handle) = 0;

    virtual void GetDateAndTime(dateAndTime_s *out) = 0;
    // Does nothing on this platform.
    virtual void TriggerBreakPoint() = 0;
    virtual int GetLogicalCPUCores() = 0;
    // 0, the base language, on this platform.
    virtual int GetSystemLanguage() { return 0; }

    // True when standard output is there to mirror printed lines to.
    virtual bool CheckConsole() = 0;
    // Writes the bytes to standard output and flushes it, when CheckConsole is true.
    virtual void WriteToConsole(const char *text, size_t length) = 0;
    // Typed terminal input; always "" on this platform.
    virtual const char *ConsoleInput() = 0;

    // User data (save games). ReadUserData reads the file path names under the base folder: the
    // whole file, NUL-terminated, in the "file" heap zone (the caller frees it); size is its
    // length, or zanPakFile::nosize when it is missing; null when there is nothing to read.
    // WriteUserData writes length bytes to path as given (the caller adds the base folder);
    // true only when the whole file was written and has replaced the old one. Slot 0 only, and
    // only for a valid store user.
    virtual unsigned char *ReadUserData(int slot, zanStr &path, size_t &size) = 0;
    virtual bool WriteUserData(int slot, zanStr &path, uint8_t *buffer, size_t length) = 0;

    // Where printed text goes after formatting, with its colour; null restores the default,
    // the time-stamped standard output mirror.
    using printTarget_t = void (*)(const zanColor &color, const char *text);
    void SetPrintTarget(printTarget_t target) { printTarget = target; }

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

    // Quit requests from the platform (the window's close button, SIGTERM) arrive through the
    // input poll. While a caller holds them, RequestQuit only remembers the request, and the
    // holder shuts down once it has finished its own cleanup: the movie player, whose threads
    // use the sound back end that the shutdown would tear down under them.
    void HoldQuitRequests(bool hold) { quitHeld = hold; }
    bool QuitRequested() const { return quitRequested; }
    void RequestQuit() {
        if (quitHeld) {
            quitRequested = true;
            return;
        }
        Shutdown();
    }

    // The status the orderly exit ends the process with. A failure that ends the process sets a
    // non-zero one, so scripts and CI never read a failure as success.
    void SetExitStatus(int status) { exitStatus = status; }
    int GetExitStatus() const { return exitStatus; }

  protected:
    int exitStatus = 0;
    bool shuttingDown = false;
    bool quitHeld = false;
    bool quitRequested = false;
    // Never opened on this platform; Error and Shutdown close whichever is open.
    FILE *consoleFile = nullptr;
    FILE *logFile = nullptr;
    int argc = 0;
    const char *const *argv = nullptr;
    printTarget_t printTarget = nullptr;
};

namespace zan {
extern zanSystem *cSystem;
// The sound back end and music start and stop at their places in Main and Shutdown, but live
// in a layer above the system: the audio layer fills these in from a static object, so a
// program without it starts no sound. Null until then.
extern void (*soundStartUp)();
extern void (*soundShutdown)();
// The intro movie, played where the game's Start asks for it: the movie layer fills this in;
// null in a program without it.
extern void (*playIntroMovie)();
} // namespace zan
