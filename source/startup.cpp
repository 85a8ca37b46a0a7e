#include "startup.h"

#include "core/console.h"
#include "core/input.h"
#include "core/qar/pakFile.h"
#include "core/session.h"
#include "framework/zstring.h"
#include "rhi/rhi.h"
#include "social/socialManager.h"
#include "system/sdl/windowSDL.h"
#include "system/system.h"
#include "system/timer.h"

namespace {

class zanTimerTimeSource : public zanSessionTimeSource {
  public:
    double GetSeconds() override { return zan::cTimer->GetSeconds(); }
    void Sleep(unsigned long ms) override { zan::cTimer->Sleep(ms); }
};

// The store delivers its callbacks on the main thread, on every pass of the frame wait; its
// overlay takes the focus from the game.
class zanStoreHook : public zanSessionHook, public zanInputFocusListener {
  public:
    void OnWaitPass() override { zanSocial::cManager->Update(); }
    void OnSuspend() override { zanSocial::cManager->Suspend(); }
    void OnResume() override { zanSocial::cManager->Resume(); }
    bool HoldsFocus() override { return zanSocial::cManager != nullptr && zanSocial::cManager->InOverlay(); }
};

class zanVideoRestartHook : public zanSessionHook {
  public:
    void OnWaitPass() override { zan::cSystem->CheckVideoRestart(); }
};

// A full-screen window gives the desktop back while the game has no focus.
class zanRHIFocusListener : public zanInputFocusListener {
  public:
    void OnFocusChanged(bool focused) override {
        const zanWindowSDL *window = zanWindowSDL::Current();
        if (window != nullptr && !window->IsWindowed() && zanRHI::cCtx != nullptr) {
            zanRHI::cCtx->SetWindowed(!focused);
        }
    }
};

// The console on the engine's clocks, input and clipboard.
class zanConsoleEnginePlatform : public zanConsolePlatform {
  public:
    int64_t TimerMS() override { return static_cast<int64_t>(zan::cTimer->GetMS()); }
    int64_t SessionMS() override { return zan::cSession->GetElapsedMS(); }
    bool IsShiftDown() override { return zan::cInput->IsShiftDown(0); }
    bool IsCtrlDown() override { return zan::cInput->IsCtrlDown(0); }
    zanStr GetClipboardText() override { return zan::cSystem->GetClipboardText(); }
};

zanTimerTimeSource timerSource;
zanStoreHook storeHook;
zanVideoRestartHook videoRestartHook;
zanRHIFocusListener rhiFocus;
zanConsoleEnginePlatform consolePlatform;

} // namespace

void zanStartup::Wire() {
    zan::cSession->SetTimeSource(timerSource);
    // The store's callbacks first, then the video-restart check, as the loop has always run them.
    zan::cSession->AddHook(storeHook);
    zan::cSession->AddHook(videoRestartHook);
    zan::cInput->AddFocusListener(storeHook);
    zan::cInput->AddFocusListener(rhiFocus);
    zan::cConsole->SetPlatform(consolePlatform);
    const char *base = zan::cSystem->GetBaseDirectory();
    zan::cPakFiles->SetPlatformBaseDirectory(base != nullptr ? base : "");
}
