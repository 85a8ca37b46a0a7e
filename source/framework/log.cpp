/*
 * Formats text into one shared buffer and sends it on: the printing calls end in Print, which
 * passes the text to Log and then to the print target or, without one, to Mirror. Error and
 * ShowMessageBox write to standard error first and meet in ShowBox, which answers from
 * ZAN_HEADLESS or asks the platform hook. Error and Exit leave through _exit, which runs no static
 * destructors and flushes no stdio buffers, so they flush by hand before it.
 */
#include "framework/log.h"

#include "framework/zstring.h"
#include "math/color.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

// The sink is never destroyed: static destructors that run at a program's exit (cvars,
// containers) may still print through it.
union logStorage_u {
    zanLogLocal log;
    constexpr logStorage_u() : log() {}
    ~logStorage_u() {}
};
// Storage and pointer are both constant-initialized, so static constructors in other files can
// already print.
constinit static logStorage_u logLocal;
constinit zanLog *zan::cLog = &logLocal.log;

// One buffer shared by every printing operation: printing happens on the main thread only.
static char g_printBuffer[4096];

static void FormatIntoPrintBuffer(const char *format, va_list args) {
    zanStr::VSNPrintf(g_printBuffer, sizeof(g_printBuffer), format != nullptr ? format : "", args);
}

int zanLog::HeadlessAnswer(const msgBoxData_s &data, const char *headless) {
    if (data.numButtons <= 0 || data.buttons == nullptr) {
        return -1;
    }
    // The match is exact, case included, and yields the button's id rather than its index.
    for (int i = 0; i < data.numButtons; i++) {
        const char *text = data.buttons[i].text;
        if (text != nullptr && headless != nullptr && strcmp(text, headless) == 0) {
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

void zanLogLocal::Print(const zanColor &color, const char *text) {
    // Passing the text as an argument keeps a percent sign in it from being read as a conversion.
    Log("%s", text);
    if (printTarget != nullptr) {
        printTarget(color, text);
        return;
    }
    Mirror(color, text);
}

void zanLogLocal::Mirror(const zanColor &, const char *text) {
    if (text == nullptr) {
        return;
    }
    fputs(text, stdout);
    // Piped output is fully buffered, so without the flush a crash would lose the last lines.
    fflush(stdout);
}

void zanLogLocal::Log(const char *, ...) {
    // Nothing keeps a log on this platform.
}

void zanLogLocal::Printf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    FormatIntoPrintBuffer(format, args);
    va_end(args);
    Print(zanColor::white, g_printBuffer);
}

void zanLogLocal::CPrintf(const zanColor &color, const char *format, ...) {
    va_list args;
    va_start(args, format);
    FormatIntoPrintBuffer(format, args);
    va_end(args);
    Print(color, g_printBuffer);
}

void zanLogLocal::Warning(const char *format, ...) {
    va_list args;
    va_start(args, format);
    // Going through the virtual WarningVA lets a host that overrides it catch both kinds of
    // warning.
    WarningVA(format, args);
    va_end(args);
}

void zanLogLocal::WarningVA(const char *format, va_list args) {
    FormatIntoPrintBuffer(format, args);
    Print(zanColor::yellow, g_printBuffer);
}

void zanLogLocal::DPrintf(const char *format, ...) {
    // Testing before formatting leaves the shared buffer untouched when developer mode is off.
    if (!developerMode) {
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

void zanLogLocal::Error(const char *format, ...) {
    va_list args;
    va_start(args, format);
    FormatIntoPrintBuffer(format, args);
    va_end(args);
    // Written before the box, so the text is out even while the box blocks; the print target does
    // not receive it.
    fprintf(stderr, "Error - %s\n", g_printBuffer);
    fflush(stderr);
    Log("%s", g_printBuffer);
    ShowErrorBox(g_printBuffer);
    fflush(stdout);
    // A fatal error is a failure, told apart from the store's relaunch request (1).
    _exit(EXIT_FATAL_ERROR);
}

// From Error, text points into the shared buffer, so an override that prints first overwrites its
// own message.
void zanLogLocal::ShowErrorBox(const char *text) {
    static const msgBoxData_s::button_s ok[] = {{MSGBOX_BUTTON_RETURNKEY_DEFAULT, 0, "OK"}};
    const msgBoxData_s box = {MSGBOX_ERROR, "Error", text, 1, ok};
    ShowBox(box);
}

int zanLogLocal::ShowMessageBox(const msgBoxData_s &data) {
    // The substitute serves only the two lines below; ShowBox gets the data with its null message
    // unchanged.
    const char *message = data.message != nullptr ? data.message : "";
    fprintf(stderr, "ShowMessageBox - %s\n", message);
    fflush(stderr);
    Log("%s", message);
    return ShowBox(data);
}

int zanLogLocal::ShowBox(const msgBoxData_s &data) {
    const char *headless = getenv("ZAN_HEADLESS");
    // Being set is enough: a value that names no button still selects the default answer.
    if (headless != nullptr) {
        const int answer = HeadlessAnswer(data, headless);
        fprintf(stderr, "ShowMessageBox - headless answer %d\n", answer);
        fflush(stderr);
        return answer;
    }
    return ShowPlatformBox(data);
}

int zanLogLocal::ShowPlatformBox(const msgBoxData_s &) {
    // No window to ask in: the text is already on standard error.
    return -1;
}

void zanLogLocal::Exit(int status) {
    fflush(stdout);
    fflush(stderr);
    _exit(status);
}

void zanLog::WriteStampedLine(const char *line, size_t length) {
    if (line == nullptr) {
        return;
    }
    // The cut keeps the copy in bounds: a stamp of at most 63 bytes, 511 of text and the newline
    // make 575 of the 576 bytes.
    if (length > STAMPED_LINE_LENGTH) {
        length = STAMPED_LINE_LENGTH;
    }
    const time_t when = time(nullptr);
    struct tm now = {};
    localtime_r(&when, &now);
    char stamped[64 + STAMPED_LINE_LENGTH + 1];
    int used = zanStr::SNPrintf(stamped, 64, "[%02i/%02i/%i %02i:%02i:%02i] ", now.tm_mon + 1, now.tm_mday,
                                now.tm_year + 1900, now.tm_hour, now.tm_min, now.tm_sec);
    // A stamp that failed or did not fit is dropped, and the line goes out without it.
    if (used < 0 || used >= 64) {
        used = 0;
    }
    memcpy(stamped + used, line, length);
    stamped[static_cast<size_t>(used) + length] = '\n';
    // Writing by count means the line needs no terminator. With a 22-byte stamp, a 10-byte line
    // writes 33 bytes.
    fwrite(stamped, 1, static_cast<size_t>(used) + length + 1, stdout);
    fflush(stdout);
}
