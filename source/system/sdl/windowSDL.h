// The game window: the one SDL window, its OpenGL 3.2 core-profile context and the display
// modes, chosen at start-up from the v_* settings and the command line (-window, -fullscreen,
// -width, -height). It is the implementation of zanWindow (system/window.h), reached through
// zan::cWindow; start-up calls InitVideo once config.cfg has been read, shutdown calls
// SaveUpdatedVideoDisplay first and ShutdownVideo near the end.
//
//     window.InitVideo( !zan::cSystem->UserConfigExists( "config.cfg" ), zan::cvarBasePath.GetValue() );
//     ... zanRHI::Initialize(), frames: window.SwapBuffers() ...
//     window.SaveUpdatedVideoDisplay();   // first step of the orderly exit
//     zanRHI::Shutdown();                   // the GPU interface lets go of the context first
//     window.ShutdownVideo();
//
// A mode, display or style chosen in the menus is stored in the settings and applies at the
// next start: nothing recreates the window while the game runs. A fullscreen window the
// platform refuses falls back to a 4:3 window and stores v_windowed 1; a refused windowed
// window, display mode or GL context is a fatal error.
//
// The window that has a GL context is the current one (Current()); the v_vsync callback and
// the "listresolutions" command act on it. Main thread only.
#pragma once

#include "system/window.h"

#include <cstdint>

class zanCvar;
template <class T> class zanArray;
struct SDL_Window;

class zanWindowSDL : public zanWindow {
  public:
    using displayMode_t = zanWindow::videoDisplayInfo_t;

    constexpr zanWindowSDL() = default;
    zanWindowSDL(const zanWindowSDL &) = delete;
    zanWindowSDL &operator=(const zanWindowSDL &) = delete;

    // The program's window, which the platform's wiring puts behind zan::cWindow
    // (zanSystemSDL::InstallServices).
    static zanWindowSDL &Get();

    // Display, GL attributes, window, display mode, GL context and swap interval; prints
    // "Video Initialized". firstRun: no config.cfg exists yet, so the desktop's mode becomes the
    // default. iconFolder holds icon.bmp (null or "": no icon). SDL's video must be up.
    void InitVideo(bool firstRun, const char *iconFolder) override;
    // Deletes the GL context, then destroys the window; nothing when neither exists.
    void ShutdownVideo() override;

    // First run: display 0's desktop mode into v_width, v_height and v_refresh; with more than
    // one display a borderless desktop-sized window instead of a fullscreen mode.
    void SetupFirstTimeResolutionSetting();
    // icon.bmp of the folder as the window's icon, unless the process runs from "/" (started
    // from the desktop, where that file is not the game's).
    void CreateAppIcon(const char *iconFolder);

    // Swap interval: -1 adaptive, 0 off, 1 on; anything else is 0 and stores v_vsync 0. A
    // refused interval turns vertical sync off and stores v_vsync 0. Nothing without a context.
    void SetVSync(int mode) override;

    // Appends the modes of the display in use, smallest first, one entry per width, height and
    // refresh; entries already in out stay in front.
    void GetAvailableDisplayModes(zanArray<displayMode_t> &out) const override;
    // At shutdown: the mode v_displayrestart picks from GetAvailableDisplayModes goes into
    // v_width, v_height and v_refresh, so the configuration written next keeps it.
    void SaveUpdatedVideoDisplay() override;
    // The display's name; null for an index outside the displays counted at video start.
    const char *GetDisplayName(int index) const override;

    void SwapBuffers() override;
    // SDL's window flags (focus, minimised, ...); 0 without a window.
    uint32_t GetWindowFlags() const override;
    // "" without a window.
    const char *GetWindowTitle() const override;
    void SetWindowTitle(const char *title) override;
    // Confines the pointer to the window or frees it; nothing before the window exists.
    void SetWindowGrab(bool grab) override;
    void WarpMouseToCenter() override;
    void *GetGraphicsProcAddress(const char *name) const override;
    void *Window() const override { return window; }
    SDL_Window *SDLWindow() const { return window; }
    void *GLContext() const { return glContext; }

    // The window state the renderer and the input read.
    int GetVideoWidth() const override { return videoWidth; }
    int GetVideoHeight() const override { return videoHeight; }
    float GetAspect() const override { return aspect; }
    float GetInvPixelCount() const override { return invPixelCount; }
    int GetNumDisplays() const override { return numDisplays; }
    int GetDisplayIndex() const override { return displayIndex; }
    bool IsWindowed() const override { return windowed; }
    int GetStencilBits() const override { return stencilBits; }
    // Never set on this platform: there is no live video restart.
    bool VideoRestartPending() const { return videoRestart; }

    // The window that has a GL context, null before InitVideo and after ShutdownVideo.
    static zanWindowSDL *Current() { return current; }

    // "Vantor EX - Version Date: <compile date>"; the GPU interface appends its name.
    static const char *BaseTitle();

    // Appends a mode unless out already holds one of the same width, height and refresh.
    static void AppendUniqueMode(zanArray<displayMode_t> &out, int width, int height, int refresh);
    // The windowed size tried when fullscreen is refused: 4:3 at the display's height minus 64,
    // or 1024 x 768 when that height is unknown or too small to leave a window.
    static void FallbackWindowSize(bool modeKnown, int modeHeight, int &width, int &height);
    // The display to open on: v_displaymonitor kept inside 0 .. numDisplays - 1.
    static int ClampDisplayIndex(int requested, int numDisplays);
    // v_depthsize 8, 16 or 24 (else 24), v_stencilsize 8 (else 8), v_buffersize 8, 16, 24 or 32
    // (else 32); a corrected value is stored back so the configuration keeps it.
    static void CorrectBufferSettings();

    static zanCvar cvarVidWidth;
    static zanCvar cvarVidHeight;
    static zanCvar cvarVidWindowed;
    static zanCvar cvarVidBorderless;
    static zanCvar cvarVidRefresh;
    static zanCvar cvarVidVSync;
    static zanCvar cvarVidDepthSize;
    static zanCvar cvarVidStencilSize;
    static zanCvar cvarVidBuffSize;
    static zanCvar cvarVidDisplayMonitor;
    static zanCvar cvarVidDisplayRestart;

    // The reason a refused GL context is reported with: SDL's error, unless that claims success.
    static const char *ContextFailureReason(const char *sdlError);
    // The size -width and -height give: both present, each with a whole number from 1 to
    // MAX_COMMAND_LINE_SIZE; a value that is not is warned about and the switches ignored.
    static bool CommandLineSize(int &width, int &height);
    // Larger than any display or GL frame buffer.
    static constexpr int MAX_COMMAND_LINE_SIZE = 16384;

  private:
    SDL_Window *window = nullptr;
    void *glContext = nullptr;
    int videoWidth = 0;
    int videoHeight = 0;
    int numDisplays = 0;
    int displayIndex = 0;
    float aspect = 0.0f;
    float invPixelCount = 0.0f;
    // What the context got, which may be less than the 8 bits asked for.
    int stencilBits = 0;
    bool windowed = false;
    bool videoRestart = false;

    static zanWindowSDL *current;
};
