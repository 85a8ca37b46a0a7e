// The game program's start with a configuration of 100,000 bind lines beside one with an empty
// configuration: from the process's start to the core scripts' "Core scripts ready", then a
// SIGTERM and the orderly end. The bindings are kept in a table by key and text, so the long
// configuration should cost a bounded share more (at most twice the empty one's start, plus a
// second), not the minutes a walk of every key's list per line once took. Each run starts from a
// scratch base folder holding the build's game.qar; it needs an X display. From the build folder:
//
//     DISPLAY=:1 ./bench/bench_configStart
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// Long enough for a sanitized build on a software renderer.
constexpr double START_SECONDS = 120.0;

std::string ReadAll(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A scratch base folder with the build's package and the configuration; removed with the object.
class scratchBase_s {
  public:
    explicit scratchBase_s(const std::string &config) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zan_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        folder = pattern;
        std::error_code failed;
        std::filesystem::copy_file(ZAN_BUILD_DIR "/game.qar", folder + "/game.qar", failed);
        std::ofstream(folder + "/config.cfg", std::ios::binary) << config;
        ready = !failed;
    }
    ~scratchBase_s() {
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
    scratchBase_s(const scratchBase_s &) = delete;
    scratchBase_s &operator=(const scratchBase_s &) = delete;

    std::string folder;
    bool ready = false;
};

// Seconds from the start of the program to the line on its standard output; negative when it
// ended first or took too long. The program is ended with SIGTERM either way, and the base
// folder's config.cfg put back for the next run.
double SecondsToLine(const scratchBase_s &base, const std::string &config, const char *line) {
    const std::string out = base.folder + "/stdout.txt";
    std::ofstream(base.folder + "/config.cfg", std::ios::binary) << config;
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("ZAN_HEADLESS", "1", 1);
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        FILE *captured = freopen(out.c_str(), "w", stdout);
        FILE *errors = freopen("/dev/null", "w", stderr);
        (void)captured;
        (void)errors;
        std::vector<std::string> words = {ZAN_BUILD_DIR "/zan", "-nosplash", "-skipintromovies", "-window",
                                          "-basepath",          base.folder};
        std::vector<char *> argv;
        for (std::string &word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    if (child < 0) {
        return -1.0;
    }
    double seconds = -1.0;
    for (;;) {
        if (ReadAll(out).find(line) != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            break;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            return -1.0;
        }
        if (std::chrono::steady_clock::now() - started > std::chrono::duration<double>(START_SECONDS)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    return seconds;
}

void StartWith(benchmark::State &state, const std::string &config) {
    if (getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display (DISPLAY)");
        return;
    }
    const scratchBase_s base(config);
    if (!base.ready) {
        state.SkipWithError("cannot make the base folder with " ZAN_BUILD_DIR "/game.qar");
        return;
    }
    for (auto _ : state) {
        const double seconds = SecondsToLine(base, config, "Core scripts ready");
        if (seconds < 0.0) {
            state.SkipWithError("the game did not reach its core scripts");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_Start_EmptyConfiguration(benchmark::State &state) {
    StartWith(state, "");
}

void BM_Start_100000Bindings(benchmark::State &state) {
    std::string config;
    for (int i = 0; i < 100000; i++) {
        config += "bind \"f" + std::to_string(i % 12 + 1) + "\" \"echo binding " + std::to_string(i) + "\"\n";
    }
    StartWith(state, config);
}

} // namespace

BENCHMARK(BM_Start_EmptyConfiguration)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Start_100000Bindings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
