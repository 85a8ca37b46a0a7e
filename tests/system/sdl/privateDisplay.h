// An X server of a test's own. Tests that send key presses and pointer moves with xdotool need
// the keyboard focus to stay where they put it; on the display shared by every test running in
// parallel another program's window could take it. A zanPrivateDisplay starts Xvfb on a free
// display number (Xvfb picks it and reports it), and stops that server when it goes.
//
//     zanPrivateDisplay display;
//     ASSERT_TRUE(display.Started()) << display.Error();
//     setenv("DISPLAY", display.Name().c_str(), 1);     // before SDL's video starts
//     display.Run("xdotool key F1");                    // DISPLAY of this server
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

class zanPrivateDisplay {
  public:
    explicit zanPrivateDisplay(const char *screen = "1024x768x24") {
        int report[2];
        if (pipe(report) != 0) {
            error = "pipe failed";
            return;
        }
        pid = fork();
        if (pid == 0) {
            close(report[0]);
            const std::string fd = std::to_string(report[1]);
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, 1);
                dup2(quiet, 2);
            }
            setpgid(0, 0);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                   "+extension", "GLX", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(report[1]);
        if (pid < 0) {
            close(report[0]);
            error = "fork failed";
            return;
        }
        // Xvfb writes the display number once it accepts clients.
        std::string number;
        char c = 0;
        while (read(report[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(report[0]);
        if (number.empty()) {
            error = "Xvfb did not report a display (is it installed?)";
            Stop();
            return;
        }
        name = ":" + number;
    }
    ~zanPrivateDisplay() { Stop(); }
    zanPrivateDisplay(const zanPrivateDisplay &) = delete;
    zanPrivateDisplay &operator=(const zanPrivateDisplay &) = delete;

    bool Started() const { return !name.empty(); }
    const std::string &Name() const { return name; }
    const std::string &Error() const { return error; }

    // Runs a shell command with DISPLAY set to this server; its exit status.
    int Run(const std::string &command) const {
        const std::string line = "DISPLAY=" + name + " " + command + " >/dev/null 2>&1";
        const int status = system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    void Stop() {
        if (pid <= 0) {
            return;
        }
        kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
    }

    pid_t pid = -1;
    std::string name;
    std::string error;
};
