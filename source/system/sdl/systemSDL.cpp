#include "system/sdl/systemSDL.h"

#include "core/cvar.h"
#include "framework/zstring.h"
#include "math/color.h"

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
zanSystem *zan::cSystem = &systemLocal.system;

// One buffer shared by every printing operation: printing happens on the main thread only.
static char g_printBuffer[4096];

static void FormatIntoPrintBuffer(const char *format, va_list args) {
    zanStr::VSNPrintf(g_printBuffer, sizeof(g_printBuffer), format != nullptr ? format : "", args);
}

// The console keeps lines of at most 511 characters; the mirror cuts them the same way so the
// standard output reads alike before and after the console takes over.
static constexpr size_t MIRROR_LINE_LENGTH = 511;

static void WriteStampedLine(const char *line, size_t length) {
    char stamped[64 + MIRROR_LINE_LENGTH + 2];
    const time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    int used = snprintf(stamped, 64, "[%02i/%02i/%i %02i:%02i:%02i] ", local.tm_mon + 1, local.tm_mday,
                        local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    if (used < 0 || used >= 64) {
        used = 0;
    }
    memcpy(stamped + used, line, length);
    stamped[used + length] = '\n';
    zan::cSystem->WriteToConsole(stamped, static_cast<size_t>(used) + length + 1);
}

void zanSystemSDL::MirrorToStandardOutput(const zanColor &, const char *text) {
    if (text == nullptr || !zan::cSystem->CheckConsole()) {
        return;
    }
    const char *segment = text;
    while (*segment != '\0') {
        const char *newline = strchr(segment, '\n');
        size_t length = newline != nullptr ? static_cast<size_t>(newline - segment) : strlen(segment);
        const char *resume = newline != nullptr ? newline + 1 : segment + length;
        // An over-long line goes on as the next line; no character is lost at the cut.
        if (length > MIRROR_LINE_LENGTH) {
            length = MIRROR_LINE_LENGTH;
            resume = segment + length;
        }
        WriteStampedLine(segment, length);
        segment = resume;
    }
}

void zanSystemSDL::Print(const zanColor &color, const char *text) {
    Log("%s", text);
    printTarget_t target = printTarget != nullptr ? printTarget : MirrorToStandardOutput;
    target(color, text);
}

void zanSystemSDL::Log(const char *, ...) {
    // Nothing keeps a log on this platform.
}

void zanSystemSDL::Printf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    FormatIntoPrintBuffer(format, args);
    va_end(args);
    Print(zanColor::white, g_printBuffer);
}

void zanSystemSDL::CPrintf(const zanColor &color, const char *format, ...) {
    va_list args;
    va_start(args, format);
    FormatIntoPrintBuffer(format, args);
    va_end(args);
    Print(color, g_printBuffer);
}

void zanSystemSDL::Warning(const char *format, ...) {
    va_list args;
    va_start(args, format);
    WarningVA(format, args);
    va_end(args);
}

void zanSystemSDL::WarningVA(const char *format, va_list args) {
    FormatIntoPrintBuffer(format, args);
    Print(zanColor::yellow, g_printBuffer);
}

void zanSystemSDL::DPrintf(const char *format, ...) {
    if (!zan::cvarDeveloper.GetBool()) {
        return;
    }
    static const zanColor developerGrey(224, 224, 224, 255);
    va_list args;
    va_start(args, format);
    FormatIntoPrintBuffer(format, args);
    va_end(args);
    // Formatted once: handing the buffer to CPrintf as its own format would read and write it
    // at the same time.
    Print(developerGrey, g_printBuffer);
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

void zanSystemSDL::Error(const char *format, ...) {
    va_list args;
    va_start(args, format);
    FormatIntoPrintBuffer(format, args);
    va_end(args);
    fprintf(stderr, "Error - %s\n", g_printBuffer);
    fflush(stderr);
    Log("%s", g_printBuffer);

    SDL_Window *window = video.Window();
    if (window != nullptr) {
        SDL_SetWindowGrab(window, SDL_FALSE);
    }
    static const msgBoxData_s::button_s ok[] = {{MSGBOX_BUTTON_RETURNKEY_DEFAULT, 0, "OK"}};
    const msgBoxData_s box = {MSGBOX_ERROR, "Error", g_printBuffer, 1, ok};
    ShowBox(box, window);
    CloseOutputFiles();
    fflush(stdout);
    // A fatal error is a failure, told apart from the store's relaunch request (1).
    _exit(EXIT_FATAL_ERROR);
}

int zanSystemSDL::MessageYesNo(const char *format, ...) {
    va_list args;
    va_start(args, format);
    FormatIntoPrintBuffer(format, args);
    va_end(args);
    fprintf(stderr, "Info - %s\n", g_printBuffer);
    fflush(stderr);
    Log("%s", g_printBuffer);

    static const msgBoxData_s::button_s noYes[] = {{0, 1, "No"}, {MSGBOX_BUTTON_RETURNKEY_DEFAULT, 0, "Yes"}};
    const msgBoxData_s box = {MSGBOX_INFORMATION, "Info", g_printBuffer, 2, noYes};
    return ShowBox(box, nullptr);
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

int zanSystemSDL::CheckParam(const char *name) {
    for (int i = 1; i < argc; i++) {
        if (argv[i] != nullptr && !zanStr::Compare(argv[i], name)) {
            return i;
        }
    }
    return 0;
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
    Log("%s", message);
    return ShowBox(data, nullptr);
}

int zanSystemSDL::ShowBox(const msgBoxData_s &data, SDL_Window *parent) {
    const char *headless = getenv("ZAN_HEADLESS");
    if (headless != nullptr) {
        const int answer = HeadlessAnswer(data, headless);
        fprintf(stderr, "ShowMessageBox - headless answer %d\n", answer);
        fflush(stderr);
        return answer;
    }

    SDL_MessageBoxButtonData buttons[16];
    const int count = data.buttons == nullptr ? 0 : data.numButtons < 16 ? data.numButtons : 16;
    for (int i = 0; i < count; i++) {
        buttons[i].flags = data.buttons[i].flags;
        buttons[i].buttonid = data.buttons[i].buttonID;
        buttons[i].text = data.buttons[i].text;
    }
    SDL_MessageBoxData box = {};
    box.flags = data.flags;
    box.window = parent;
    box.title = data.title;
    box.message = data.message != nullptr ? data.message : "";
    box.numbuttons = count;
    box.buttons = buttons;

    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        // No display to show it on: the text is already on standard error.
        return -1;
    }
    return pressed;
}
