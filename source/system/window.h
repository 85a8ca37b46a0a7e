// The game window: the one window of the process, its GL context and the display modes. The
// RHI, the renderer and the input use it through zan::cWindow; zanWindowSDL
// (system/sdl/windowSDL.h) is the only implementation. Start-up opens it once config.cfg has
// been read, the orderly exit saves the display choice first and closes it near the end:
//
//     zan::cWindow->InitVideo( !zan::cSystem->UserConfigExists( "config.cfg" ), basePath );
//     ... zanRHI::Initialize(), frames: zan::cWindow->SwapBuffers() ...
//     zan::cWindow->SaveUpdatedVideoDisplay();   // first step of the orderly exit
//     zanRHI::Shutdown();                         // the GPU interface lets go of the context first
//     zan::cWindow->ShutdownVideo();
//
// Main thread only.
#pragma once

#include <cstdint>

template <class T> class zanArray;

class zanWindow {
  public:
    // One display mode.
    struct videoDisplayInfo_t {
        int width;
        int height;
        int refresh;  // Hz
        float aspect; // width / height
    };

    constexpr zanWindow() = default;
    virtual ~zanWindow() = default;

    // The video mode, the window and its GL context; firstRun (no config.cfg yet) takes the
    // desktop's mode. iconFolder holds icon.bmp (null or "": no icon).
    virtual void InitVideo(bool firstRun, const char *iconFolder) = 0;
    virtual void ShutdownVideo() = 0;
    // At shutdown: the display mode chosen in the menus goes into the settings.
    virtual void SaveUpdatedVideoDisplay() = 0;

    // Presents the GL back buffer.
    virtual void SwapBuffers() = 0;
    // Called every frame by the session; there is no live video restart on this platform.
    virtual void CheckVideoRestart() {}
    // Swap interval: -1 adaptive, 0 off, 1 on.
    virtual void SetVSync(int mode) = 0;
    // The platform's window flags (focus, minimised, ...); 0 without a window.
    virtual uint32_t GetWindowFlags() const = 0;
    virtual const char *GetWindowTitle() const = 0;
    virtual void SetWindowTitle(const char *title) = 0;
    virtual void SetWindowGrab(bool grab) = 0;
    virtual void WarpMouseToCenter() = 0;
    virtual void *GetGraphicsProcAddress(const char *name) const = 0;
    // Appends the modes of the display in use, smallest first; entries already in out stay.
    virtual void GetAvailableDisplayModes(zanArray<videoDisplayInfo_t> &out) const = 0;
    // Null for an index outside the displays counted at video start.
    virtual const char *GetDisplayName(int index) const = 0;
    // Null on this platform.
    virtual void *GetWindowPtr() { return nullptr; }
    // The native window handle (an SDL_Window); null before the window exists.
    virtual void *Window() const = 0;

    // The window's state, which the renderer and the input read.
    virtual int GetVideoWidth() const = 0;
    virtual int GetVideoHeight() const = 0;
    virtual float GetAspect() const = 0;
    virtual float GetInvPixelCount() const = 0;
    virtual bool IsWindowed() const = 0;
    virtual int GetNumDisplays() const = 0;
    virtual int GetDisplayIndex() const = 0;
    // The stencil bits of the frame buffer the GL context was made with; 0 without a context.
    virtual int GetStencilBits() const = 0;
};

namespace zan {
extern zanWindow *cWindow;
}
