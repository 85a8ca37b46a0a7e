// The platform's message box, which a SIGTERM or SIGINT ends with its default answer.
//
// SDL's box blocks the calling thread in a loop of its own: on X11 it runs the box in a child
// process (or in zenity) and waits for that child, retrying the wait when a signal interrupts
// it, so a signal alone never ends the box. The box therefore runs on a thread of its own while
// the caller waits for it or for a signal; on a signal the caller kills what the box thread
// started, the box goes with it and the caller takes the default answer.
#include "system/sdl/systemSDL.h"

#include "framework/log.h"
#include "system/thread.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace {

// How long the caller goes on killing what the box thread starts before it leaves the box
// thread behind; SDL may try a second kind of box after the first one died.
constexpr int SIGNAL_GRACE_MS = 1000;
constexpr int POLL_MS = 50;

// The box and everything it points to are copied here: a box thread left behind may still
// read them after the caller has gone on.
struct boxRun_s {
    static constexpr int MAX_BUTTONS = 16;

    boxRun_s(const zanLog::msgBoxData_s &data, SDL_Window *parent) {
        title = data.title != nullptr ? data.title : "";
        message = data.message != nullptr ? data.message : "";
        const int count = data.buttons == nullptr         ? 0
                          : data.numButtons < MAX_BUTTONS ? data.numButtons
                                                          : MAX_BUTTONS;
        for (int i = 0; i < count; i++) {
            texts[i] = data.buttons[i].text != nullptr ? data.buttons[i].text : "";
            buttons[i].flags = data.buttons[i].flags;
            buttons[i].buttonid = data.buttons[i].buttonID;
            buttons[i].text = texts[i].c_str();
        }
        box.flags = data.flags;
        box.window = parent;
        box.title = title.c_str();
        box.message = message.c_str();
        box.numbuttons = count;
        box.buttons = buttons;
    }

    std::string title;
    std::string message;
    std::string texts[MAX_BUTTONS];
    SDL_MessageBoxButtonData buttons[MAX_BUTTONS] = {};
    SDL_MessageBoxData box = {};
    int pressed = -1;
    int result = -1;
    std::atomic<pid_t> thread{0};
    std::atomic<bool> done{false};
    int wakeWrite = -1;
};

volatile sig_atomic_t boxSignal = 0;
volatile sig_atomic_t signalWakeWrite = -1;

void OnSignalDuringBox(int signal) {
    const int savedErrno = errno;
    boxSignal = signal;
    const char byte = 1;
    if (signalWakeWrite >= 0) {
        (void)!write(signalWakeWrite, &byte, 1);
    }
    errno = savedErrno;
}

int RunBox(void *data) {
    boxRun_s &run = *static_cast<boxRun_s *>(data);
    run.thread = gettid();
    run.result = SDL_ShowMessageBox(&run.box, &run.pressed);
    run.done = true;
    const char byte = 1;
    (void)!write(run.wakeWrite, &byte, 1);
    return 0;
}

// Kills the processes the box thread started (SDL's box process, zenity); none is the
// program's own.
void KillBoxProcesses(pid_t thread) {
    char path[64];
    snprintf(path, sizeof(path), "/proc/self/task/%d/children", static_cast<int>(thread));
    FILE *file = fopen(path, "r");
    if (file == nullptr) {
        return;
    }
    int child = 0;
    while (fscanf(file, "%d", &child) == 1) {
        if (child > 0) {
            kill(child, SIGKILL);
        }
    }
    fclose(file);
}

void Drain(int fd) {
    char bytes[16];
    while (read(fd, bytes, sizeof(bytes)) > 0) {
    }
}

// The box on the calling thread, as SDL shows it: no signal ends it.
int ShowOnThisThread(boxRun_s *run) {
    int pressed = -1;
    const int result = SDL_ShowMessageBox(&run->box, &pressed);
    delete run;
    return result == 0 ? pressed : -1;
}

} // namespace

int zanLogSDL::ShowBoxUntilSignal(const msgBoxData_s &data, SDL_Window *parent) {
    // Owned by the box thread once it is left behind.
    boxRun_s *run = new boxRun_s(data, parent);
    int wake[2] = {-1, -1};
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        return ShowOnThisThread(run);
    }
    run->wakeWrite = wake[1];
    boxSignal = 0;
    signalWakeWrite = wake[1];
    struct sigaction action = {};
    action.sa_handler = OnSignalDuringBox;
    sigemptyset(&action.sa_mask);
    struct sigaction previousTerm = {};
    struct sigaction previousInt = {};
    sigaction(SIGTERM, &action, &previousTerm);
    sigaction(SIGINT, &action, &previousInt);
    void *thread = zan::cThread->CreateThread("zthread_msgbox", run, RunBox);

    int waitedAfterSignal = 0;
    while (thread != nullptr && !run->done) {
        // Until a signal comes the pipe alone wakes the caller: the handler and the box thread
        // both write to it after their change, so neither is missed.
        pollfd readable = {wake[0], POLLIN, 0};
        poll(&readable, 1, boxSignal == 0 ? -1 : POLL_MS);
        Drain(wake[0]);
        if (boxSignal == 0 || run->done) {
            continue;
        }
        if (waitedAfterSignal >= SIGNAL_GRACE_MS) {
            break;
        }
        if (run->thread != 0) {
            KillBoxProcesses(run->thread);
        }
        waitedAfterSignal += POLL_MS;
    }

    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
    signalWakeWrite = -1;
    close(wake[0]);
    if (thread == nullptr) {
        close(wake[1]);
        return ShowOnThisThread(run);
    }
    const int signal = boxSignal;
    const bool finished = run->done;
    if (finished) {
        zan::cThread->WaitThread(thread, nullptr);
        close(wake[1]);
    } else {
        // Only a box that runs in the program's own process stays up after its processes are
        // killed; the process ends soon after the answer.
        zan::cLog->Printf("zanLogSDL::ShowBoxUntilSignal: the box did not close; left behind\n");
    }
    int pressed = -1;
    if (signal == 0) {
        pressed = run->result == 0 ? run->pressed : -1;
    } else {
        pressed = HeadlessAnswer(data, nullptr);
    }
    if (finished) {
        delete run;
    }
    if (signal != 0) {
        // The signal still does what it would have done without the box: SDL's handler turns it
        // into the quit request that the next input poll acts on. A default disposition is not
        // raised, so the caller ends the process as the answer says (a fatal error with its
        // status).
        const struct sigaction &previous = signal == SIGTERM ? previousTerm : previousInt;
        if ((previous.sa_flags & SA_SIGINFO) != 0 ||
            (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN)) {
            raise(signal);
        }
    }
    return pressed;
}
