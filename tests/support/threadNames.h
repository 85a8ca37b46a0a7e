// The names of a process's threads as the kernel keeps them (/proc/<pid>/task/*/comm, at most
// 15 characters), for tests that check which named threads run.
//
//     EXPECT_EQ(1, zanTest::ThreadsNamed("vorbis_thread"));
//     EXPECT_TRUE(zanTest::ThreadGone("vorbis_thread"));    // after its join
//     const std::vector<std::string> names = zanTest::ThreadNames(game.Pid());
#pragma once

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace zanTest {

inline std::vector<std::string> ThreadNames(pid_t pid = getpid()) {
    std::vector<std::string> names;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR *tasks = opendir(folder.c_str());
    while (dirent *entry = tasks != nullptr ? readdir(tasks) : nullptr) {
        std::ifstream comm(folder + "/" + entry->d_name + "/comm");
        std::string text;
        if (std::getline(comm, text)) {
            names.push_back(text);
        }
    }
    if (tasks != nullptr) {
        closedir(tasks);
    }
    return names;
}

// How many threads of the process carry the name; a longer name is compared as the kernel
// cut it.
inline int ThreadsNamed(const std::string &name, pid_t pid = getpid()) {
    const std::string wanted = name.substr(0, 15);
    int count = 0;
    for (const std::string &text : ThreadNames(pid)) {
        count += text == wanted ? 1 : 0;
    }
    return count;
}

inline bool ThreadNamed(const std::string &name, pid_t pid = getpid()) {
    return ThreadsNamed(name, pid) > 0;
}

// True once no thread of the process carries the name (within 10 s). A joined thread's exit
// ends before the kernel drops it from the task list, so a check right after the join can still
// see it on a loaded machine.
inline bool ThreadGone(const std::string &name, pid_t pid = getpid()) {
    for (int i = 0; i < 10000; i++) {
        if (!ThreadNamed(name, pid)) {
            return true;
        }
        usleep(1000);
    }
    return false;
}

} // namespace zanTest
