#include "startup.h"

#include "audio/audio.h"
#include "audio/music.h"
#include "audio/openAL/audioDeviceOAL.h"
#include "core/console.h"
#include "core/coreWiring.h"
#include "core/cvar.h"
#include "core/input.h"
#include "core/object.h"
#include "core/qar/pakFile.h"
#include "core/screenCapture.h"
#include "core/session.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "game/base/playerInterface.h"
#include "game/base/translation.h"
#include "game/play/game.h"
#include "game/ui/uiWiring.h"
#include "game/world/actorFactoryInterface.h"
#include "movie/moviePlayerTheora.h"
#include "renderer/consoleView.h"
#include "renderer/font.h"
#include "renderer/lensFlares.h"
#include "renderer/render.h"
#include "renderer/renderWiring.h"
#include "renderer/screenshots.h"
#include "renderer/sessionFrame.h"
#include "renderer/sprite.h"
#include "rhi/rhi.h"
#include "script/scriptManager.h"
#include "script/scriptObjectLocal.h"
#include "social/socialManager.h"
#include "system/parallelJobList.h"
#include "system/sdl/systemSDL.h"
#include "system/system.h"
#include "system/timer.h"
#include "system/window.h"

namespace {

// The store delivers its callbacks on the main thread, on every pass of the frame wait; its
// overlay takes the focus from the game; its user owns the user data.
class zanStoreHook : public zanSessionHook, public zanInputFocusListener, public zanUserCheck {
  public:
    void OnWaitPass() override { zanSocial::cManager->Update(); }
    void OnSuspend() override { zanSocial::cManager->Suspend(); }
    void OnResume() override { zanSocial::cManager->Resume(); }
    bool HoldsFocus() override { return zanSocial::cManager != nullptr && zanSocial::cManager->InOverlay(); }
    bool CheckUserValid() override { return zanSocial::cManager->CheckUserValid(); }
};

// The sound back end's update and the music volume, once a frame.
class zanSoundHook : public zanSessionHook {
  public:
    void OnFrameEnd() override { zanAudio::UpdateFrame(); }
};

class zanVideoRestartHook : public zanSessionHook {
  public:
    void OnWaitPass() override { zan::cWindow->CheckVideoRestart(); }
};

// A full-screen window gives the desktop back while the game has no focus.
class zanRHIFocusListener : public zanInputFocusListener {
  public:
    void OnFocusChanged(bool focused) override {
        if (zan::cWindow != nullptr && !zan::cWindow->IsWindowed() && zanRHI::cCtx != nullptr) {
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

// A service the wiring left out is the program's own fault, said once before anything runs.
void RequireWired(const void *service, const char *name) {
    if (service == nullptr) {
        zan::cLog->Error("zanStartup::Wire: %s is not wired", name);
    }
}

zanTimerTimeSource timerSource;
zanStoreHook storeHook;
zanStartupSequenceLocal startupSequence;
zanVideoRestartHook videoRestartHook;
zanSoundHook soundHook;
zanRHIFocusListener rhiFocus;
zanConsoleEnginePlatform consolePlatform;

} // namespace

// Both orders are load-bearing: the configuration is read before the video settings are
// consulted, the GPU interface needs the GL context, and every service that runs a thread stops
// before SDL does.
void zanStartupSequenceLocal::StartUp() {
    zan::cSystem->Init();
    zan::cSystem->InitializeSplash();
    zan::cTimer->Init();
    zan::cCvars->Init();
    zanObject::Init();
    zan::cPakFiles->Init();
    // The game's configuration, packages and definition tables, before input reads bindings.
    zanGame::cLocal->Init();
    zan::cInput->Init();
    zan::cJobManager->Init();
    // Music needs the back end's context.
    zanAudioOAL::Wire();
    zan::cAudio->Init();
    zan::cMusic->Init();
    zan::cSession->AddHook(soundHook);
    // The configuration has been read by now, so the video settings are the player's.
    zan::cWindow->InitVideo(!zan::cSystem->UserConfigExists("config.cfg"), zan::cvarBasePath.GetValue());
    zanRHI::Wire();
    zanRHI::Initialize();
    zan::cConsole->Init();
    zanRender::Init();
    zan::cSystem->DestroySplash();
}

void zanStartupSequenceLocal::ShutDown() {
    zan::cWindow->SaveUpdatedVideoDisplay();
    zan::cSession->Shutdown();
    zan::cJobManager->Shutdown();
    // Music before the back end, whose context it uses; both are wired with the device, so a quit
    // before then finds neither.
    if (zan::cMusic != nullptr) {
        zan::cMusic->Shutdown();
    }
    if (zan::cAudio != nullptr) {
        zan::cAudio->Shutdown();
    }
    zanRender::Shutdown();
    zanFont::FreeAll();
    zanRender::cLensFlares->FreeAll();
    zanRender::cSpriteManager->FreeAll();
    zan::cPakFiles->Shutdown();
    zan::cCvars->Shutdown();
    zan::cInput->Shutdown();
    zanObject::Shutdown();
    zanPurge(zan::hb_static);
    zanPurge(zan::hb_object);
    zan::cTimer->Shutdown();
    // The GPU interface lets go of its GL objects while the context still exists.
    zanRHI::Shutdown();
    zanRHI::Unwire();
    zan::cWindow->ShutdownVideo();
    zan::cSystem->Quit();
    zanSocial::cManager->Shutdown();
}

void zanStartup::Wire() {
    // Files by name first: whatever runs next may read one through zanBinFile.
    zanCore::Wire();
    // Then the platform: everything below uses the system object, the log sink and the threads.
    zanSystemSDL::InstallServices();
    // The renderer's services and the movie player, which the session and the game draw through.
    zanRender::Wire();
    zan::cMoviePlayer = &zanMoviePlayerTheora::Get();
    zan::cSystem->SetStartupSequence(startupSequence);
    zan::cSystem->SetUserCheck(storeHook);
    zan::cSession->SetTimeSource(timerSource);
    // The store's callbacks first, then the video-restart check, as the loop has always run them.
    zan::cSession->AddHook(storeHook);
    zan::cSession->AddHook(videoRestartHook);
    zan::cInput->AddFocusListener(storeHook);
    zan::cInput->AddFocusListener(rhiFocus);
    zan::cSession->SetFrameRenderer(zanRender::cSessionFrame);
    // The game's rooms up to the front end, then the script host they call through.
    zanGameUI::WireGame();
    zanGame::cScriptManager = &zanScript::Manager();
    zanScriptObjectLocal::Install();
    zan::cSession->SetGame(zanGame::cLocal);
    zan::cScreenCapture = &zanRender::ScreenCapture();
    zan::cConsole->SetPlatform(consolePlatform);
    zan::cConsole->SetView(zanRender::cConsoleView);
    const char *base = zan::cSystem->GetBaseDirectory();
    zan::cPakFiles->SetPlatformBaseDirectory(base != nullptr ? base : "");
    CheckWiring();
}

void zanStartup::CheckWiring() {
    RequireWired(zanGame::cActorFactory, "the actor factory (zanGame::cActorFactory)");
    RequireWired(zanGame::cPlayer, "the player (zanGame::cPlayer)");
    RequireWired(zanGame::cTranslation, "the translation tables (zanGame::cTranslation)");
}
