#include "system/sdl/systemSDL.h"

#include <SDL.h>

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

static zanSystemSDL systemLocal;
zanSystem *zan::cSystem = &systemLocal;

// One buffer shared by every printing operation: printing happens on the main thread only.
static char g_printBuffer[4096];

// Until the console exists, printed text goes straight to standard output.
void zanSystemSDL::Print(const char *text) {
    fputs(text, stdout);
    fflush(stdout);
}

void zanSystemSDL::Log(const char *, ...) {
    // Nothing keeps a log on this platform.
}

void zanSystemSDL::Printf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(g_printBuffer, sizeof(g_printBuffer), format, args);
    va_end(args);
    Print(g_printBuffer);
}

void zanSystemSDL::CPrintf(const zanColor &, const char *format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(g_printBuffer, sizeof(g_printBuffer), format, args);
    va_end(args);
    Print(g_printBuffer);
}

void zanSystemSDL::Warning(const char *format, ...) {
    va_list args;
    va_start(args, format);
    WarningVA(format, args);
    va_end(args);
}

void zanSystemSDL::WarningVA(const char *format, va_list args) {
    vsnprintf(g_printBuffer, sizeof(g_printBuffer), format, args);
    Print(g_printBuffer);
}

void zanSystemSDL::DPrintf(const char *, ...) {
    // Developer prints need the "developer" variable, which comes with the console variables.
}

void zanSystemSDL::Error(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(g_printBuffer, sizeof(g_printBuffer), format, args);
    va_end(args);
    fprintf(stderr, "Error - %s\n", g_printBuffer);
    fflush(stderr);

    static const msgBoxData_s::button_s ok[] = {
        {MSGBOX_BUTTON_RETURNKEY_DEFAULT | MSGBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"}};
    const msgBoxData_s box = {MSGBOX_ERROR, "Error", g_printBuffer, 1, ok};
    ShowMessageBox(box);
    fflush(stdout);
    // A fatal error is a failure: the process must not report success.
    _exit(exitStatus != 0 ? exitStatus : 1);
}

void zanSystemSDL::SetCommandLine(int count, const char *const *arguments) {
    argc = count;
    argv = arguments;
}

int zanSystemSDL::CheckParam(const char *name) {
    for (int i = 1; i < argc; i++) {
        if (argv[i] != nullptr && strcasecmp(argv[i], name) == 0) {
            return i;
        }
    }
    return 0;
}

void zanSystemSDL::Shutdown() {
    // No static destructor or exit handler may run: services stop in order here and the
    // process ends at once.
    fflush(stdout);
    fflush(stderr);
    _exit(exitStatus);
}

int zanSystemSDL::HeadlessAnswer(const msgBoxData_s &data, const char *headless) {
    if (data.numButtons <= 0 || data.buttons == nullptr) {
        return -1;
    }
    for (int i = 0; i < data.numButtons; i++) {
        const char *text = data.buttons[i].text;
        if (text != nullptr && strcmp(text, headless) == 0) {
            return data.buttons[i].buttonID;
        }
    }
    for (int i = 0; i < data.numButtons; i++) {
        if (data.buttons[i].flags & MSGBOX_BUTTON_RETURNKEY_DEFAULT) {
            return data.buttons[i].buttonID;
        }
    }
    return data.buttons[0].buttonID;
}

int zanSystemSDL::ShowMessageBox(const msgBoxData_s &data) {
    const char *message = data.message != nullptr ? data.message : "";
    fprintf(stderr, "ShowMessageBox - %s\n", message);
    fflush(stderr);

    const char *headless = getenv("ZAN_HEADLESS");
    if (headless != nullptr) {
        const int answer = HeadlessAnswer(data, headless);
        fprintf(stderr, "ShowMessageBox - headless answer %d\n", answer);
        fflush(stderr);
        return answer;
    }

    SDL_MessageBoxButtonData buttons[16];
    const int count = data.numButtons < 16 ? data.numButtons : 16;
    for (int i = 0; i < count; i++) {
        buttons[i].flags = data.buttons[i].flags;
        buttons[i].buttonid = data.buttons[i].buttonID;
        buttons[i].text = data.buttons[i].text;
    }
    SDL_MessageBoxData box = {};
    box.flags = data.flags;
    box.window = nullptr;
    box.title = data.title;
    box.message = message;
    box.numbuttons = count;
    box.buttons = buttons;

    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        // No display to show it on: the text is already on standard error.
        return -1;
    }
    return pressed;
}
