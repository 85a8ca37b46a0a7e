#include "framework/assertion.h"

#include "framework/log.h"

#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {
// The main thread is the one that ran the static initialisers.
const std::thread::id mainThread = std::this_thread::get_id();
} // namespace

void zanAssertion::Assert(const char *condition, const char *file, int line) {
    // A local buffer, not the main thread's Format ring: checks also fail on worker threads.
    char message[2048];
    snprintf(message, sizeof(message), "Assertion failed.\n\nCondition: %s\nFile: %s\nLine: %d\n",
             condition != nullptr ? condition : "", file != nullptr ? file : "", line);

    static const zanLog::msgBoxData_s::button_s buttons[] = {
        {zanLog::MSGBOX_BUTTON_RETURNKEY_DEFAULT | zanLog::MSGBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Exit"},
        {0, 1, "Continue"},
    };
    zanLog::msgBoxData_s box = {};
    box.flags = zanLog::MSGBOX_ERROR;
    box.title = "Zan Assertion Failure";
    box.message = message;
    box.numButtons = 2;
    box.buttons = buttons;

    if (zan::cLog->ShowMessageBox(box) == 1) {
        return;
    }

    if (std::this_thread::get_id() != mainThread) {
        // The orderly exit stops and joins the worker threads, so it cannot run on one of them.
        fflush(stdout);
        fflush(stderr);
        _exit(zanLog::EXIT_ASSERTION);
    }
    zan::cLog->Exit(zanLog::EXIT_ASSERTION);
}
