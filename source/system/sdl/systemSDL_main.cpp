// Start-up, the splash and the orderly shutdown. The order of both sequences is load-bearing:
// the configuration is read before the video settings are consulted, the GPU interface needs
// the GL context, and every service that runs a thread stops before SDL does.
#include "system/sdl/systemSDL.h"

#include "core/cmd.h"
#include "core/console.h"
#include "core/cvar.h"
#include "core/heap.h"
#include "core/object.h"
#include "core/qar/pakFile.h"
#include "core/session.h"
#include "framework/zstring.h"
#include "renderer/render.h"
#include "rhi/rhi.h"
#include "social/socialManager.h"
#include "system/input.h"
#include "system/parallelJobList.h"
#include "system/timer.h"

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <unistd.h>

zanCvar zan::cvarDeveloper("developer", CVF_BOOL | CVF_CONFIG, "0", "Developer mode");
zanCvar zan::cvarBasePath("zf_basepath", CVF_STRING, "", "Base file path to look for files");
void (*zan::soundStartUp)() = nullptr;
void (*zan::soundShutdown)() = nullptr;
void (*zan::playIntroMovie)() = nullptr;

static void FCmd_quit() {
    zan::cSystem->Shutdown();
}
static zanCommandItem cmd_quit("quit", FCmd_quit);

static void FCmd_testerror() {
    const char *text = zan::cCommands->GetArgc() > 1 ? zan::cCommands->GetArgv(1) : "Test error";
    zan::cSystem->Error("%s", text);
}
static zanCommandItem cmd_testerror("testerror", FCmd_testerror);

// The splash stays up at least this long, so that it is seen even on a fast start.
static constexpr uint32_t SPLASH_MIN_MS = 100;

void zanSystemSDL::Main(int count, const char *const *arguments) {
    SetCommandLine(count, arguments);
    consoleFile = nullptr;
    try {
        Init();
        InitializeSplash();
        zan::cTimer->Init();
        zan::cCvars->Init();
        zanObject::Init();
        zan::cPakFiles->Init();
        LoadGameConfiguration();
        zan::cInput->Init();
        zan::cJobManager->Init();
        if (zan::soundStartUp != nullptr) {
            zan::soundStartUp();
        }
        // The configuration has been read by now, so the video settings are the player's.
        video.InitVideo(!UserConfigExists("config.cfg"), zan::cvarBasePath.GetValue());
        zanRHI::Initialize();
        zan::cConsole->Init();
        zanRender::Init();
        DestroySplash();
        Printf("Running game session\n");
        // The game's Start plays the intro movie first once the game object exists.
        if (zan::playIntroMovie != nullptr) {
            zan::playIntroMovie();
        }
        zan::cSession->RunGame();
    } catch (const std::exception &caught) {
        Error("Standard exception caught in zanSystem::Main: %s\n", caught.what());
    } catch (...) {
        Error("Unknown C++ exception caught in zanSystem::Main\n");
    }
    // The session's loop never returns; should it ever, the process still ends in order.
    zanSystemSDL::Shutdown();
}

void zanSystemSDL::Init() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        Error("Failed to initialize SDL Video: %s", SDL_GetError());
    }
    SDL_ShowCursor(0);
    Printf("SDL Initialized\n");
}

void zanSystemSDL::Restart() {
    // The platform has nothing to restart.
}

zanStr zanSystemSDL::SplashPicturePath() {
    // The package system sets zf_basepath only later in start-up, so the splash reads the
    // switch itself: the picture belongs to the base folder the player named.
    const int at = CheckParam("-basepath");
    const char *folder = at > 0 ? GetArgv(at + 1) : nullptr;
    if (folder == nullptr) {
        folder = GetBaseDirectory();
    }
    if (folder == nullptr || folder[0] == '\0') {
        return zanStr();
    }
    zanStr path(folder);
    if (path[path.Length() - 1] != '/' && path[path.Length() - 1] != '\\') {
        path += '/';
    }
    path += "splash/splash.bmp";
    path.NormalizeSlashes();
    return path;
}

void zanSystemSDL::InitializeSplash() {
    if (CheckParam("-nosplash") >= 1) {
        return;
    }
    const zanStr path = SplashPicturePath();
    if (path.Length() == 0) {
        return;
    }
    SDL_Surface *picture = SDL_LoadBMP(path.c_str());
    if (picture == nullptr) {
        return;
    }
    splashWindow = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, picture->w,
                                    picture->h, SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
    if (splashWindow != nullptr) {
        splashRenderer = SDL_CreateRenderer(splashWindow, -1, 0);
    }
    if (splashRenderer != nullptr) {
        splashTexture = SDL_CreateTextureFromSurface(splashRenderer, picture);
    }
    SDL_FreeSurface(picture);
    if (splashTexture == nullptr) {
        return;
    }

    SDL_RenderCopy(splashRenderer, splashTexture, nullptr, nullptr);
    SDL_RenderPresent(splashRenderer);
    const uint32_t shown = SDL_GetTicks();
    // A signed difference, so that a wrap of the millisecond counter ends the wait too.
    while (!SDL_TICKS_PASSED(SDL_GetTicks(), shown + SPLASH_MIN_MS)) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_RenderCopy(splashRenderer, splashTexture, nullptr, nullptr);
        SDL_RenderPresent(splashRenderer);
    }
}

void zanSystemSDL::DestroySplash() {
    // The splash renderer may have made its own context current.
    SDL_Window *currentWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext currentContext = SDL_GL_GetCurrentContext();
    if (splashTexture != nullptr) {
        SDL_DestroyTexture(splashTexture);
        splashTexture = nullptr;
    }
    if (splashRenderer != nullptr) {
        SDL_DestroyRenderer(splashRenderer);
        splashRenderer = nullptr;
    }
    if (splashWindow != nullptr) {
        SDL_DestroyWindow(splashWindow);
        splashWindow = nullptr;
    }
    if (currentWindow != nullptr && currentContext != nullptr) {
        SDL_GL_MakeCurrent(currentWindow, currentContext);
    }
}

void zanSystemSDL::Shutdown() {
    // A shutdown step that fails a check or asks to quit would otherwise stop every service a
    // second time (zones purged twice, SDL quit twice).
    if (shuttingDown) {
        fflush(stdout);
        fflush(stderr);
        _exit(exitStatus);
    }
    shuttingDown = true;
    video.SaveUpdatedVideoDisplay();
    zan::cSession->Shutdown();
    // The game's Stop writes config.cfg once the game object exists.
    SaveGameConfiguration();
    zan::cJobManager->Shutdown();
    if (zan::soundShutdown != nullptr) {
        zan::soundShutdown();
    }
    zanRender::Shutdown();
    zan::cPakFiles->Shutdown();
    zan::cCvars->Shutdown();
    zan::cInput->Shutdown();
    zanObject::Shutdown();
    zanPurge(zan::hb_static);
    zanPurge(zan::hb_object);
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    if (baseDirectory != nullptr) {
        SDL_free(baseDirectory);
        baseDirectory = nullptr;
    }
    // The GPU interface lets go of its GL objects while the context still exists.
    zanRHI::Shutdown();
    video.ShutdownVideo();
    Printf("Shutting down SDL\n");
    SDL_Quit();
    zanSocial::cManager->Shutdown();
    CloseOutputFiles();
    fflush(stdout);
    fflush(stderr);
    // No static destructor or exit handler may run: every service has stopped in order here.
    _exit(exitStatus);
}
