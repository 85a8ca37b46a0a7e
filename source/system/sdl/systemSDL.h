// The SDL implementation of the system object. Only the system layer and its tests include
// this header; everything else goes through zanSystem and zan::cSystem.
//
// The implementation is split by concern: systemSDL.cpp prints, asks and fails;
// systemSDLMain.cpp runs the sequences the entry registers (source/startup.cpp), shows the
// splash and quits SDL;
// systemSDLConfig.cpp holds the configuration files and the user's data;
// systemSDLPlatform.cpp answers for the machine (base folder, clipboard, time, libraries);
// systemSDLMessageBox.cpp shows the platform's box so that a signal can end it.
#pragma once

#include "system/system.h"

#include <ctime>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// The system's log sink, installed when the system layer starts: lines mirrored to standard
// output behind the local-time stamp, SDL message boxes (over the game window for a fatal
// error, with the mouse released), and the orderly shutdown after a failed check.
class zanLogSDL : public zanLogLocal {
  public:
    constexpr zanLogSDL() = default;

    [[noreturn]] void Exit(int status) override;
    // Shows a box over parent (null: no parent); the headless answer with ZAN_HEADLESS set.
    int ShowBoxOver(const msgBoxData_s &data, SDL_Window *parent);

    // The print target until the console takes over: every line of the text, cut to the
    // console's 511-character lines, goes to standard output behind the local-time stamp.
    static void MirrorToStandardOutput(const zanColor &color, const char *text);

  protected:
    void Mirror(const zanColor &color, const char *text) override { MirrorToStandardOutput(color, text); }
    int ShowPlatformBox(const msgBoxData_s &data) override;
    void ShowErrorBox(const char *text) override;

  private:
    // SDL's box over parent, which a SIGTERM or SIGINT closes with the default answer
    // (systemSDLMessageBox.cpp): the button pressed, -1 when no box could be shown.
    static int ShowBoxUntilSignal(const msgBoxData_s &data, SDL_Window *parent);

    SDL_Window *boxParent = nullptr;
};

class zanSystemSDL : public zanSystem {
  public:
    constexpr zanSystemSDL() = default;

    // Puts the platform behind the lower layers' pointers: this system object (zan::cSystem,
    // zan::cUserData), its log sink (zan::cLog), the threads, the timer, the window and the
    // input. The program's wiring calls it first (source/startup.cpp), test programs once
    // before their tests.
    static void InstallServices();

    [[noreturn]] void Main(int argc, const char *const *argv) override;
    void Init() override;
    [[noreturn]] void Shutdown() override;
    void Restart() override;
    void Quit() override;

    const char *GetBaseDirectory() override;

    int MessageYesNo(const char *format, ...) override __attribute__((format(printf, 2, 3)));

    bool UserConfigExists(const char *name) override;
    bool ReadConfigFile(const char *name) override;
    void WriteConfigFile(const char *name) override;

    zanStr GetClipboardText() override;
    void SetClipboardText(const char *text) override;

    void *LoadObject(const char *path) override;
    void *LoadObjectFunction(void *handle, const char *name) override;
    void UnloadObject(void *handle) override;

    void GetDateAndTime(dateAndTime_s *out) override;
    void TriggerBreakPoint() override;
    int GetLogicalCPUCores() override;

    bool CheckConsole() override;
    void WriteToConsole(const char *text, size_t length) override;
    const char *ConsoleInput() override;

    unsigned char *ReadUserData(int slot, zanStr &path, size_t &size) override;
    bool WriteUserData(int slot, zanStr &path, uint8_t *buffer, size_t length) override;

    void InitializeSplash() override;
    void DestroySplash() override;
    bool HasSplash() const { return splashWindow != nullptr; }
    // "splash/splash.bmp" under the -basepath folder, else under the base directory; empty
    // when there is neither. Start-up shows it before the base folder is set.
    zanStr SplashPicturePath();

    // The base directory of an executable whose folder (ending with '/') is given: that folder
    // when it holds game.qar (the build tree), else the installed data folder beside its bin
    // folder, "<folder>../share/zan/".
    static zanStr BaseDirectoryFor(const char *executableFolder);

    // The record of a moment in local time.
    static void FillDateAndTime(time_t when, dateAndTime_s *out);

    // Files exec'ing other files stop at this depth: a file that runs itself, or a cycle of
    // files, would otherwise recurse until the stack runs out.
    static constexpr int MAX_EXEC_DEPTH = 16;
    // Files one exec from outside a configuration file runs in all, its own and those of every
    // exec inside it: files that exec another twice each, without a cycle, double the work at
    // every level the depth allows.
    static constexpr int MAX_EXEC_FILES = 256;

  private:
    void CloseOutputFiles();
    friend class zanLogSDL;

    // Stops with the usage text, before anything starts, when a switch lacks its value.
    void CheckCommandLine();

    char *baseDirectory = nullptr; // SDL-allocated, kept after the first request
    SDL_Window *splashWindow = nullptr;
    SDL_Renderer *splashRenderer = nullptr;
    SDL_Texture *splashTexture = nullptr;
};
