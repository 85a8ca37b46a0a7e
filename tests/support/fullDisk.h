// A disk that fills up: while a FullDisk lives, no file of the process can grow past the given
// number of bytes. A write beyond that fails part-way (EFBIG), as it fails on a full disk
// (ENOSPC), whoever runs the test: root ignores folder permissions, not this limit.
//
//     {
//         FullDisk full(16);
//         EXPECT_FALSE(WriteTheSave());
//     }
//     EXPECT_EQ(previous, ReadTheSave());
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

class FullDisk {
  public:
    explicit FullDisk(rlim_t room) {
        // The limit's signal would end the process; ignored, the write returns the error.
        previousHandler = signal(SIGXFSZ, SIG_IGN);
        EXPECT_EQ(0, getrlimit(RLIMIT_FSIZE, &previous));
        rlimit limited = previous;
        limited.rlim_cur = room;
        EXPECT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &previous);
        signal(SIGXFSZ, previousHandler);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

  private:
    rlimit previous = {};
    void (*previousHandler)(int) = SIG_DFL;
};
