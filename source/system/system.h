// The system object: the spine of the process and the one place through which the engine
// talks to the platform. It runs the start-up sequence the program's entry registered and hands
// control to the session (Main), ends the process in order (Shutdown), asks the user Yes/No
// questions, reads and writes the configuration and the user's files and answers questions about
// the machine; the command line is zan::cCommandLine's (core/commandLine.h). Callers use the
// abstract zanSystem through zan::cSystem; zanSystemSDL is the only implementation.
//
//     int main( int argc, char **argv ) {
//         ...store checks...
//         zanStartup::Wire();                 // registers the entry's sequence (source/startup.cpp)
//         zan::cSystem->Main( argc, argv );   // never returns
//     }
//
// The order itself belongs to the program's entry, the one place that knows every layer: Main
// runs the registered sequence's StartUp and then the session, Shutdown its ShutDown; the
// platform's own steps (SDL, the splash) are operations of this object that the sequence calls
// in their place. The window and its video modes are zanWindow's (system/window.h).
//
// Ways out of the process: Shutdown stops the services and ends with the exit status (0, or
// the failure status an assertion set); zan::cLog->Error prints "Error - <text>" to standard
// error, shows a box and ends at once with status 2, without writing the configuration.
// Neither returns or unwinds; no static destructor or exit handler runs.
//
// Printing and fatal errors go through the log sink (framework/log.h, zan::cLog); the system
// installs its own sink, which mirrors each line to standard output behind the stamp
// "[month/day/year hour:minute:second] " of the local time, shows message boxes and ends the
// process through Shutdown after a failed check answered "Exit".
//
// Files: the configuration (config.cfg, default.cfg, any exec'd .cfg) and the user's data
// (save games) live under the base folder, zf_basepath. What the system writes goes to a
// temporary file first and is renamed over the old one only once it is complete, so a failed
// write keeps the previous file and says so.
//
// Main thread only: this object and every service the start-up sequence starts are used without
// locks.
#pragma once

#include "framework/binFile/binFile.h"
#include "framework/log.h"
#include "framework/zstring.h"

#include <csignal>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

class zanColor;
template <class T> class zanArray;

// The order in which the services start and stop; the program's entry registers its own.
class zanStartupSequence {
  public:
    virtual ~zanStartupSequence() = default;
    // Every service in start-up order, up to the splash's removal; the session runs after it.
    virtual void StartUp() = 0;
    // Every service in shutdown order, up to the store integration; the process ends after it.
    virtual void ShutDown() = 0;
};

// Who may read and write the user's data: the store's signed-in user, which the program's entry
// registers. Without one, anyone may.
class zanUserCheck {
  public:
    virtual ~zanUserCheck() = default;
    virtual bool CheckUserValid() = 0;
};

class zanSystem : public zanUserDataSource {
  public:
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

    // The store's relaunch request makes main return 1 before anything runs (see zanLog for the
    // statuses of failures).
    static constexpr int EXIT_STORE_RESTART = 1;

    // Only user-data slot 0 exists on this platform.
    static constexpr int USER_DATA_SLOT = 0;

    constexpr zanSystem() = default;
    virtual ~zanSystem() = default;

    // Start-up: the sequence's services in order, then the session's frame loop. Never returns.
    [[noreturn]] virtual void Main(int argc, const char *const *argv) = 0;
    // The first step of start-up: the platform's video layer.
    virtual void Init() = 0;
    // The orderly exit: stops what has started (the sequence's ShutDown) and ends the process
    // with the exit status. A Shutdown raised while one runs ends the process at once.
    [[noreturn]] virtual void Shutdown() = 0;
    // Does nothing on this platform.
    virtual void Restart() = 0;
    // The last step of shutdown before the store's: releases the platform ("Shutting down SDL").
    virtual void Quit() = 0;
    // The sequence Main and Shutdown run (kept, not owned); registered before Main.
    void SetStartupSequence(zanStartupSequence &newSequence) { sequence = &newSequence; }

    // The start-up splash: a borderless window showing "splash/splash.bmp" of the base folder
    // for at least 100 ms; nothing at all with -nosplash or without a readable picture.
    virtual void InitializeSplash() = 0;
    virtual void DestroySplash() = 0;

    // The folder the game's files are looked for in when -basepath names none; it ends with
    // '/'. Worked out once and kept.
    virtual const char *GetBaseDirectory() = 0;

    // A Yes/No question: 0 for Yes (the Return key), 1 for No, -1 when the box was closed.
    virtual int MessageYesNo(const char *format, ...) __attribute__((format(printf, 2, 3))) = 0;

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
    unsigned char *ReadUserData(int slot, zanStr &path, size_t &size) override = 0;
    bool WriteUserData(int slot, zanStr &path, uint8_t *buffer, size_t length) override = 0;

    // The store's user check for the user data (kept, not owned).
    void SetUserCheck(zanUserCheck &check) { userCheck = &check; }
    bool CheckUserValid() { return userCheck == nullptr || userCheck->CheckUserValid(); }

    // Quit requests from the platform (the window's close button, SIGTERM) arrive through the
    // input poll. While a caller holds them, RequestQuit only remembers the request, and the
    // holder shuts down once it has finished its own cleanup: the movie player, whose threads
    // use the sound back end that the shutdown would tear down under them.
    void HoldQuitRequests(bool hold) { quitHeld = hold; }
    // Set by the SIGTERM and SIGINT handler before the request reaches the input poll: code that
    // may run long between two polls (a script) reads it to stop at once.
    static bool QuitSignalled() { return quitSignal != 0; }
    static void SignalQuit() { quitSignal = 1; }
    // True from the first step of the orderly shutdown: a script run from then on is one of the
    // shutdown's own, where one begun between the signal and the shutdown is not.
    static bool ShuttingDown() { return shuttingDown; }
    bool QuitRequested() const { return quitRequested; }
    // The start runs long stretches before the session loop first polls for a quit (a
    // configuration of 200,000 lines, the packages, the scripts, the first level): it asks here
    // between them, and a signal or a closed window ends the game there with the usual quit.
    void QuitIfRequested();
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

  protected:
    zanStartupSequence *sequence = nullptr;
    zanUserCheck *userCheck = nullptr;
    int exitStatus = 0;
    static inline bool shuttingDown = false;
    bool quitHeld = false;
    bool quitRequested = false;
    static inline volatile sig_atomic_t quitSignal = 0;
    // Never opened on this platform; Shutdown and the log's fatal error box close whichever is open.
    FILE *consoleFile = nullptr;
    FILE *logFile = nullptr;
};

namespace zan {
extern zanSystem *cSystem;
}
