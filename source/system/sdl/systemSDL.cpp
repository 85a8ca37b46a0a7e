#include "system/sdl/systemSDL.h"

#include "core/cvar.h"
#include "framework/zstring.h"
#include "math/color.h"
#include "system/parallelJobListLocal.h"
#include "system/sdl/inputSDL.h"
#include "system/sdl/threadSDL.h"
#include "system/sdl/timerSDL.h"
#include "system/sdl/windowSDL.h"
#include "system/window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

// The system object is never destroyed: static destructors that run at a test program's exit
// (cvars, containers) may still print or free through it.
union systemStorage_u {
    zanSystemSDL system;
    constexpr systemStorage_u() : system() {}
    ~systemStorage_u() {}
};
constinit static systemStorage_u systemLocal;

constinit static zanLogSDL logSDL;

// Called from main or before a test program's tests, once every static object exists; until then
// the lower layers' defaults answer (the foundation's sink, no threads, no system object). The
// sink mirrors through the system object, so that goes first.
void zanSystemSDL::InstallServices() {
    zan::cSystem = &systemLocal.system;
    zan::cLog = &logSDL;
    zan::cUserData = &systemLocal.system;
    zan::cThread = &zanThreadSDL::Get();
    zan::cTimer = &zanTimerSDL::Get();
    zan::cWindow = &zanWindowSDL::Get();
    zan::cInput = &zanInputSDL::Get();
    zan::cJobManager = &zanParallelJobManagerLocal::Get();
}

void zanLogSDL::MirrorToStandardOutput(const zanColor &, const char *text) {
    if (text == nullptr || !zan::cSystem->CheckConsole()) {
        return;
    }
    const char *segment = text;
    while (*segment != '\0') {
        const char *newline = strchr(segment, '\n');
        size_t length = newline != nullptr ? static_cast<size_t>(newline - segment) : strlen(segment);
        const char *resume = newline != nullptr ? newline + 1 : segment + length;
        // An over-long line goes on as the next line, as the console's lines do; no character
        // is lost at the cut.
        if (length > zanLog::STAMPED_LINE_LENGTH) {
            length = zanLog::STAMPED_LINE_LENGTH;
            resume = segment + length;
        }
        zanLog::WriteStampedLine(segment, length);
        segment = resume;
    }
}

bool zanSystemSDL::CheckConsole() {
    return true;
}

void zanSystemSDL::WriteToConsole(const char *text, size_t length) {
    if (text == nullptr || !CheckConsole()) {
        return;
    }
    fwrite(text, 1, length, stdout);
    fflush(stdout);
}

void zanLogSDL::ShowErrorBox(const char *text) {
    zanSystemSDL &system = static_cast<zanSystemSDL &>(*zan::cSystem);
    SDL_Window *window = static_cast<SDL_Window *>(zan::cWindow->Window());
    if (window != nullptr) {
        SDL_SetWindowGrab(window, SDL_FALSE);
    }
    static const msgBoxData_s::button_s ok[] = {{MSGBOX_BUTTON_RETURNKEY_DEFAULT, 0, "OK"}};
    const msgBoxData_s box = {MSGBOX_ERROR, "Error", text, 1, ok};
    ShowBoxOver(box, window);
    system.CloseOutputFiles();
}

void zanLogSDL::Exit(int status) {
    zan::cSystem->SetExitStatus(status);
    zan::cSystem->Shutdown();
    // Shutdown never returns; the compiler cannot see that through the virtual call.
    _exit(status);
}

int zanSystemSDL::MessageYesNo(const char *format, ...) {
    char question[4096] = "";
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        zanStr::VSNPrintf(question, sizeof(question), format, args);
        va_end(args);
    }
    fprintf(stderr, "Info - %s\n", question);
    fflush(stderr);
    zan::cLog->Log("%s", question);

    static const zanLog::msgBoxData_s::button_s noYes[] = {
        {0, 1, "No"}, {zanLog::MSGBOX_BUTTON_RETURNKEY_DEFAULT, 0, "Yes"}};
    const zanLog::msgBoxData_s box = {zanLog::MSGBOX_INFORMATION, "Info", question, 2, noYes};
    return logSDL.ShowBoxOver(box, nullptr);
}

void zanSystemSDL::CloseOutputFiles() {
    if (consoleFile != nullptr) {
        fclose(consoleFile);
        consoleFile = nullptr;
    }
    if (logFile != nullptr) {
        fclose(logFile);
        logFile = nullptr;
    }
}

int zanLogSDL::ShowBoxOver(const msgBoxData_s &data, SDL_Window *parent) {
    boxParent = parent;
    const int answer = ShowBox(data);
    boxParent = nullptr;
    return answer;
}

int zanLogSDL::ShowPlatformBox(const msgBoxData_s &data) {
    return ShowBoxUntilSignal(data, boxParent);
}
