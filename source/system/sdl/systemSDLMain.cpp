// Start-up, the splash and the orderly shutdown. The order of both sequences is the program
// entry's (source/startup.cpp), which knows every service; here they are run, and the platform's
// own steps are done when the sequence calls them.
#include "system/sdl/systemSDL.h"

#include "core/cmd.h"
#include "core/commandLine.h"
#include "core/session.h"
#include "framework/diskFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "framework/sanitizer.h"
#include "framework/zstring.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

#if ZAN_ASAN
// Closed libraries stay loaded in sanitized builds (framework/sanitizerModules.cpp), so the
// check after SDL_Quit still names the GL driver's blocks.
#include <sanitizer/lsan_interface.h>
#endif

static void FCmd_quit() {
    zan::cSystem->Shutdown();
}
static zanCommandItem cmd_quit("quit", FCmd_quit);

static void FCmd_testerror() {
    const char *text = zan::cCommands->GetArgc() > 1 ? zan::cCommands->GetArgv(1) : "Test error";
    zan::cLog->Error("%s", text);
}
static zanCommandItem cmd_testerror("testerror", FCmd_testerror);

// SDL's own handlers turn SIGTERM and SIGINT into the quit event the next input poll reads; the
// flag set first reaches code that runs long between two polls.
static struct sigaction sdlTermAction = {};
static struct sigaction sdlIntAction = {};

static void OnQuitSignal(int signal) {
    zanSystem::SignalQuit();
    const struct sigaction &sdl = signal == SIGTERM ? sdlTermAction : sdlIntAction;
    if ((sdl.sa_flags & SA_SIGINFO) == 0 && sdl.sa_handler != SIG_DFL && sdl.sa_handler != SIG_IGN) {
        sdl.sa_handler(signal);
    }
}

static void ChainQuitSignal(int signal, struct sigaction &sdl) {
    sigaction(signal, nullptr, &sdl);
    // Without a handler of SDL's the default ends the process, as it should.
    if ((sdl.sa_flags & SA_SIGINFO) != 0 || sdl.sa_handler == SIG_DFL || sdl.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// The splash stays up at least this long, so that it is seen even on a fast start.
static constexpr uint32_t SPLASH_MIN_MS = 100;

static const char USAGE[] =
    "Usage: zan [-basepath <folder>] [-file <package.qar> ...] [-setvar <name> <value> ...]"
    " [-window | -fullscreen] [-width <pixels> -height <pixels>] [-nosplash]"
    " [-skipintromovies] [-runmap <map>] [-uselocalmods] [-workshop]\n";

void zanSystemSDL::CheckCommandLine() {
    // Without its folder the switch would leave the program's own folder as the base folder,
    // and the configuration would be written there; an empty folder would put every file at
    // the root of the file system.
    const int basePath = zan::cCommandLine->CheckParam("-basepath");
    const char *folder = basePath > 0 ? zan::cCommandLine->GetArgv(basePath + 1) : nullptr;
    if (basePath > 0 && (folder == nullptr || folder[0] == '\0')) {
        zan::cLog->Error("-basepath needs a folder\n%s", USAGE);
    }
}

void zanSystemSDL::Main(int count, const char *const *arguments) {
    zan::cCommandLine->SetCommandLine(count, arguments);
    consoleFile = nullptr;
    CheckCommandLine();
    try {
        if (sequence != nullptr) {
            sequence->StartUp();
        }
        zan::cLog->Printf("Running game session\n");
        zan::cSession->RunGame();
    } catch (const std::exception &caught) {
        zan::cLog->Error("Standard exception caught in zanSystem::Main: %s\n", caught.what());
    } catch (...) {
        zan::cLog->Error("Unknown C++ exception caught in zanSystem::Main\n");
    }
    // The session's loop never returns; should it ever, the process still ends in order.
    zanSystemSDL::Shutdown();
}

void zanSystemSDL::Init() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        zan::cLog->Error("Failed to initialize SDL Video: %s", SDL_GetError());
    }
    ChainQuitSignal(SIGTERM, sdlTermAction);
    ChainQuitSignal(SIGINT, sdlIntAction);
    SDL_ShowCursor(0);
    zan::cLog->Printf("SDL Initialized\n");
}

void zanSystemSDL::Quit() {
    if (baseDirectory != nullptr) {
        SDL_free(baseDirectory);
        baseDirectory = nullptr;
    }
    zan::cLog->Printf("Shutting down SDL\n");
    SDL_Quit();
}

void zanSystemSDL::Restart() {
    // The platform has nothing to restart.
}

zanStr zanSystemSDL::SplashPicturePath() {
    // The package system sets zf_basepath only later in start-up, so the splash reads the
    // switch itself: the picture belongs to the base folder the player named.
    const int at = zan::cCommandLine->CheckParam("-basepath");
    const char *folder = at > 0 ? zan::cCommandLine->GetArgv(at + 1) : nullptr;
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
    if (zan::cCommandLine->CheckParam("-nosplash") >= 1) {
        return;
    }
    const zanStr path = SplashPicturePath();
    if (path.Length() == 0) {
        return;
    }
    // Through the one reader that never waits: a FIFO named like the picture would otherwise
    // hold the start in open() before there is a window to close.
    FILE *file = zanDiskFile::OpenRegularFile(path.c_str());
    if (file == nullptr) {
        struct stat status = {};
        if (lstat(path.c_str(), &status) == 0) {
            zan::cLog->Warning("zanSystemSDL::InitializeSplash: %s is not a regular file; no splash\n",
                               path.c_str());
        }
        return;
    }
    SDL_RWops *stream = SDL_RWFromFP(file, SDL_TRUE);
    if (stream == nullptr) {
        fclose(file);
        return;
    }
    SDL_Surface *picture = SDL_LoadBMP_RW(stream, 1);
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
    zanHeap::bShuttingDown = true;
    if (sequence != nullptr) {
        sequence->ShutDown();
    }
    CloseOutputFiles();
    fflush(stdout);
    fflush(stderr);
#if ZAN_ASAN
    // _exit skips the leak checker's own run at exit; here every service has let go of what it
    // held, so what is left is a leak. Found leaks end the process with the checker's status.
    __lsan_do_leak_check();
#endif
    // No static destructor or exit handler may run: every service has stopped in order here.
    _exit(exitStatus);
}
