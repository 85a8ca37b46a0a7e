// The SDL implementation of the system object. Only the system layer and its tests include
// this header; everything else goes through zanSystem and zan::cSystem.
//
// The implementation is split by concern: systemSDL.cpp prints, asks and fails;
// systemSDL_main.cpp starts the process up, shows the splash and shuts down;
// systemSDL_config.cpp holds the configuration files and the user's data;
// systemSDL_platform.cpp answers for the machine (base folder, clipboard, time, libraries).
#pragma once

#include "system/sdl/windowSDL.h"
#include "system/system.h"

#include <ctime>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

class zanSystemSDL : public zanSystem {
  public:
    constexpr zanSystemSDL() = default;

    [[noreturn]] void Main(int argc, const char *const *argv) override;
    void Init() override;
    [[noreturn]] void Shutdown() override;
    void Restart() override;

    void SwapBuffers() override { video.SwapBuffers(); }
    void CheckVideoRestart() override {}
    void SetVSync(int mode) override { video.SetVSync(mode); }
    uint32_t GetWindowFlags() override { return video.GetWindowFlags(); }
    const char *GetWindowTitle() override { return video.GetWindowTitle(); }
    void SetWindowTitle(const char *title) override { video.SetWindowTitle(title); }
    void SetWindowGrab(bool grab) override { video.SetWindowGrab(grab); }
    void WarpMouseToCenter() override { video.WarpMouseToCenter(); }
    void *GetGraphicsProcAddress(const char *name) override { return video.GetGraphicsProcAddress(name); }
    void GetAvailableDisplayModes(zanArray<videoDisplayInfo_t> &out) override {
        video.GetAvailableDisplayModes(out);
    }
    const char *GetDisplayName(int index) override { return video.GetDisplayName(index); }
    void *Window() override { return video.Window(); }
    int GetVideoWidth() const override { return video.GetVideoWidth(); }
    int GetVideoHeight() const override { return video.GetVideoHeight(); }
    float GetAspect() const override { return video.GetAspect(); }
    float GetInvPixelCount() const override { return video.GetInvPixelCount(); }
    bool IsWindowed() const override { return video.IsWindowed(); }
    int GetNumDisplays() const override { return video.GetNumDisplays(); }
    int GetDisplayIndex() const override { return video.GetDisplayIndex(); }

    int CheckParam(const char *name) override;
    const char *GetBaseDirectory() override;

    void Log(const char *format, ...) override __attribute__((format(printf, 2, 3)));
    void Printf(const char *format, ...) override __attribute__((format(printf, 2, 3)));
    void CPrintf(const zanColor &color, const char *format, ...) override
        __attribute__((format(printf, 3, 4)));
    void Warning(const char *format, ...) override __attribute__((format(printf, 2, 3)));
    void WarningVA(const char *format, va_list args) override __attribute__((format(printf, 2, 0)));
    void DPrintf(const char *format, ...) override __attribute__((format(printf, 2, 3)));
    [[noreturn]] void Error(const char *format, ...) override __attribute__((format(printf, 2, 3)));

    int MessageYesNo(const char *format, ...) override __attribute__((format(printf, 2, 3)));
    int ShowMessageBox(const msgBoxData_s &data) override;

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

    // The start-up splash: a borderless window showing "splash/splash.bmp" of the base folder
    // for at least 100 ms; nothing at all with -nosplash or without a readable picture.
    void InitializeSplash();
    void DestroySplash();
    bool HasSplash() const { return splashWindow != nullptr; }
    // "splash/splash.bmp" under the -basepath folder, else under the base directory; empty
    // when there is neither. Start-up shows it before the base folder is set.
    zanStr SplashPicturePath();

    // The headless answer to a box: the button whose text ZAN_HEADLESS names, else the
    // Return-key default, else the first button; -1 for a box without buttons.
    static int HeadlessAnswer(const msgBoxData_s &data, const char *headless);

    // The print target until the console takes over: every line of the text, cut to the
    // console's 511-character lines, goes to standard output behind the local-time stamp.
    static void MirrorToStandardOutput(const zanColor &color, const char *text);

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
    // Log, then the print target, for a text already formatted.
    void Print(const zanColor &color, const char *text);
    // Shows a box over parent (null: no parent); the headless answer with ZAN_HEADLESS set.
    int ShowBox(const msgBoxData_s &data, SDL_Window *parent);
    void CloseOutputFiles();

    // Stops with the usage text, before anything starts, when a switch lacks its value.
    void CheckCommandLine();
    // Stand-ins for the game object's Init and Stop, which own the configuration and the
    // game's packages; they go when the game object lands.
    void LoadGameConfiguration();
    void SaveGameConfiguration();

    char *baseDirectory = nullptr; // SDL-allocated, kept after the first request
    // The game window with its GL context and display modes.
    zanWindowSDL video;
    SDL_Window *splashWindow = nullptr;
    SDL_Renderer *splashRenderer = nullptr;
    SDL_Texture *splashTexture = nullptr;

    // config.cfg is written only once start-up has looked for it: a shutdown before that (an
    // assertion answered "Exit" early in start-up) would otherwise replace the player's
    // settings with the defaults.
    bool configurationRead = false;
};
