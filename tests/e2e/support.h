// Starting the built game program from a test. A zanGameProcess runs ZAN_BUILD_DIR "/zan" with
// the given arguments and "-basepath <folder>" (a scratch base folder holding a copy of the
// build's game.qar), with its standard output and error captured in files, so a test can wait
// for a line, send a signal and collect the exit status. Every wait is bounded: a program that
// does not end in time is killed with SIGKILL, so no test can hang.
//
//     zanE2E::zanGameBase base;                                   // scratch folder + game.qar
//     zanE2E::zanGameProcess game({"-nosplash", "-skipintromovies", "-window"}, base.Path());
//     ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout();
//     game.Signal(SIGTERM);
//     EXPECT_EQ(0, game.Wait());
//     EXPECT_TRUE(zanE2E::InOrder(zanE2E::StampedTexts(game.Stdout()), {"SDL Initialized", ...}));
//
// The program runs with ALSOFT_DRIVERS=null, LIBGL_ALWAYS_SOFTWARE=1 and ZAN_HEADLESS=1 unless
// the environment or the test says otherwise, and it needs DISPLAY (the test command starts an
// Xvfb for the tests labelled "display").
#pragma once

#include "support/testFolder.h"

#include "support/text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

namespace zanE2E {

// Bounds on the program's own processor time, not on the clock: a sanitizer build starting on a
// software renderer spends them many times over before it gives up on anything.
constexpr double START_SECONDS = 120.0;
constexpr double EXIT_SECONDS = 60.0;
// A program whose processor time stands still this long on the clock is blocked: one at work,
// even in a menu, spends some in every frame, however busy the machine.
constexpr double BLOCKED_SECONDS = 30.0;

// The processor seconds a process has spent, its threads' together; negative once it is gone.
inline double ProcessorSeconds(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The fields after the name in brackets, which may itself hold brackets: state first, then
    // utime and stime as the 12th and 13th.
    const size_t end = text.rfind(") ");
    if (end == std::string::npos) {
        return -1.0;
    }
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0.0;
    for (int i = 1; i <= 13 && fields >> field; i++) {
        ticks += i >= 12 ? std::strtod(field.c_str(), nullptr) : 0.0;
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The bound of one wait on a program: passed once the program has spent that many seconds of
// processor time since the wait began, or has spent none for BLOCKED_SECONDS. A machine busy with
// other work slows the program's clock, not its work, so the bound holds however loaded the
// machine is, while a program looping where it should have got somewhere, or blocked, still ends
// the wait.
class workDeadline_t {
  public:
    workDeadline_t(pid_t process, double seconds)
        : program(process), start(ProcessorSeconds(process)), bound(seconds), spent(start),
          lastWork(std::chrono::steady_clock::now()) {}

    bool Passed() {
        const double now = ProcessorSeconds(program);
        const auto clock = std::chrono::steady_clock::now();
        if (now > spent) {
            spent = now;
            lastWork = clock;
        }
        return spent - start > bound ||
               std::chrono::duration<double>(clock - lastWork).count() > BLOCKED_SECONDS;
    }

  private:
    pid_t program;
    double start;
    double bound;
    double spent;
    std::chrono::steady_clock::time_point lastWork;
};

// The fastest way into the session: no splash, no intro movie, a window.
inline const std::vector<std::string> QUICK_START = {"-nosplash", "-skipintromovies", "-window"};

inline std::string ReadWholeFile(const std::string &path) {
    return zanTest::ReadFile(path);
}

// The texts of the stamped lines of standard output, stamps removed, in order. Lines without
// the "[mm/dd/yyyy hh:mm:ss] " stamp go to unstamped when it is given.
inline std::vector<std::string> StampedTexts(const std::string &output,
                                             std::vector<std::string> *unstamped = nullptr) {
    static const std::regex stamped(R"(^\[\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\] (.*)$)");
    std::vector<std::string> texts;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_match(line, match, stamped)) {
            texts.push_back(match[1]);
        } else if (unstamped != nullptr) {
            unstamped->push_back(line);
        }
    }
    return texts;
}

// True when one of the lines holds the text.
inline bool Mentions(const std::vector<std::string> &lines, const std::string &text) {
    for (const std::string &line : lines) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Where each expected text appears, in order, each after the one before; -1 from the first
// missing one on. A text matches a line that begins with it.
inline std::vector<int> FindInOrder(const std::vector<std::string> &lines,
                                    const std::vector<std::string> &expected) {
    std::vector<int> found;
    size_t at = 0;
    for (const std::string &text : expected) {
        while (at < lines.size() && lines[at].compare(0, text.size(), text) != 0) {
            at++;
        }
        if (at >= lines.size()) {
            found.push_back(-1);
            continue;
        }
        found.push_back(static_cast<int>(at));
        at++;
    }
    return found;
}

// A failure message listing what is missing when the texts do not appear in this order.
inline testing::AssertionResult InOrder(const std::vector<std::string> &lines,
                                        const std::vector<std::string> &expected) {
    const std::vector<int> found = FindInOrder(lines, expected);
    for (size_t i = 0; i < found.size(); i++) {
        if (found[i] < 0) {
            std::string all;
            for (const std::string &line : lines) {
                all += "  " + line + "\n";
            }
            return testing::AssertionFailure() << "\"" << expected[i] << "\" missing or out of order in:\n"
                                               << all;
        }
    }
    return testing::AssertionSuccess();
}

// A scratch base folder, removed with the object; by default with the build's game.qar in it.
class zanGameBase : public zanTestFolder {
  public:
    explicit zanGameBase(bool withPackage = true) {
        if (withPackage) {
            std::error_code failed;
            std::filesystem::copy_file(ZAN_BUILD_DIR "/game.qar", *this / "game.qar", failed);
            if (failed) {
                ADD_FAILURE() << "cannot copy " ZAN_BUILD_DIR "/game.qar: " << failed.message();
            }
        }
    }
    std::string Read(const std::string &relative) const { return ReadWholeFile(*this / relative); }
    bool Exists(const std::string &relative) const { return std::filesystem::exists(*this / relative); }
};

class zanGameProcess {
  public:
    using environment_t = std::map<std::string, std::string>;

    // Starts the program; "-basepath basePath" is appended unless basePath is empty. environment
    // adds or replaces variables (an empty value removes one). program defaults to the build's.
    zanGameProcess(const std::vector<std::string> &arguments, const std::string &basePath,
                   const environment_t &environment = {}, const std::string &program = ZAN_BUILD_DIR "/zan") {
        std::string pattern = (std::filesystem::temp_directory_path() / "zan_e2e_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed for " << pattern;
            return;
        }
        logFolder = pattern;
        if (getenv("DISPLAY") == nullptr && environment.count("DISPLAY") == 0) {
            ADD_FAILURE() << "DISPLAY is not set: the game needs an X server (the test command starts Xvfb)";
        }

        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        if (!basePath.empty()) {
            argv.push_back("-basepath");
            argv.push_back(basePath);
        }
        std::vector<std::string> envp = Environment(environment);
        std::vector<char *> argvPointers;
        for (std::string &text : argv) {
            argvPointers.push_back(text.data());
        }
        argvPointers.push_back(nullptr);
        std::vector<char *> envpPointers;
        for (std::string &text : envp) {
            envpPointers.push_back(text.data());
        }
        envpPointers.push_back(nullptr);

        const std::string outPath = logFolder + "/stdout.txt";
        const std::string errPath = logFolder + "/stderr.txt";
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (out < 0 || err < 0 || in < 0) {
            ADD_FAILURE() << "cannot open the capture files in " << logFolder;
            return;
        }
        pid = fork();
        if (pid == 0) {
            // Only async-signal-safe calls from here to exec.
            setpgid(0, 0);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            execve(argvPointers[0], argvPointers.data(), envpPointers.data());
            _exit(127);
        }
        close(out);
        close(err);
        close(in);
        if (pid < 0) {
            ADD_FAILURE() << "fork failed: " << strerror(errno);
        }
    }

    ~zanGameProcess() {
        if (Running()) {
            Kill();
        }
        if (!logFolder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(logFolder, ignored);
        }
    }
    zanGameProcess(const zanGameProcess &) = delete;
    zanGameProcess &operator=(const zanGameProcess &) = delete;

    std::string Stdout() const { return ReadWholeFile(logFolder + "/stdout.txt"); }
    std::string Stderr() const { return ReadWholeFile(logFolder + "/stderr.txt"); }

    // True once text appears on standard output; false when the program ended first or spent
    // seconds of its processor time without it (workDeadline_t).
    bool WaitForOutput(const std::string &text, double seconds = START_SECONDS) {
        workDeadline_t deadline(pid, seconds);
        for (;;) {
            if (Stdout().find(text) != std::string::npos) {
                return true;
            }
            if (!Running() || deadline.Passed()) {
                return Stdout().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    void Signal(int signal) {
        if (Running()) {
            kill(pid, signal);
        }
    }

    // The exit status once the program has ended; after seconds of its processor time
    // (workDeadline_t) it is killed with SIGKILL. A program ended by a signal gives -signal (so a
    // kill reads as -9).
    int Wait(double seconds = EXIT_SECONDS) {
        workDeadline_t deadline(pid, seconds);
        while (Running()) {
            if (deadline.Passed()) {
                Kill();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return exitStatus;
    }

    bool Running() {
        if (pid <= 0 || reaped) {
            return false;
        }
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            Reap(status);
            return false;
        }
        return done == 0;
    }

    pid_t Pid() const { return pid; }
    // True when Wait had to kill the program.
    bool WasKilled() const { return killed; }

  private:
    static std::vector<std::string> Environment(const environment_t &changes) {
        environment_t all = {
            {"ALSOFT_DRIVERS", "null"},
            {"LIBGL_ALWAYS_SOFTWARE", "1"},
            {"ZAN_HEADLESS", "1"},
        };
        for (char **entry = environ; *entry != nullptr; entry++) {
            const char *equals = strchr(*entry, '=');
            if (equals != nullptr) {
                all[std::string(*entry, static_cast<size_t>(equals - *entry))] = equals + 1;
            }
        }
        for (const auto &[name, value] : changes) {
            if (value.empty()) {
                all.erase(name);
            } else {
                all[name] = value;
            }
        }
        std::vector<std::string> list;
        for (const auto &[name, value] : all) {
            list.push_back(name + "=" + value);
        }
        return list;
    }

    void Kill() {
        kill(pid, SIGKILL);
        int status = 0;
        if (waitpid(pid, &status, 0) == pid) {
            Reap(status);
        }
        killed = true;
    }

    void Reap(int status) {
        reaped = true;
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1;
    }

    std::string logFolder;
    pid_t pid = -1;
    bool reaped = false;
    bool killed = false;
    int exitStatus = -1;
};

} // namespace zanE2E
