// zanQueue: a small first-in first-out ring whose entries live inside the queue object, so it
// never allocates. The store integration keeps its pending achievement requests in one of
// capacity 64.
//
//     zanQueue<achInfo_t, 64> pending;
//     pending.Push(request);
//     achInfo_t next;
//     while (pending.Pop(next)) { Send(next); }
//
// The ring is empty when the read and write indices meet, so it holds capacity - 1 entries.
// A push into a full ring drops the new entry with a warning: wrapping the write index onto the
// read index would make every pending entry read as gone. Not thread-safe.
#pragma once

#include "framework/log.h"

template <class T, int N = 64> class zanQueue {
    static_assert(N > 1, "a ring of one entry can hold nothing");

  public:
    static constexpr int capacity = N;

    // Stores a copy of value; false (and a warning) when the ring is full.
    bool Push(const T &value) {
        const int next = (write + 1) % capacity;
        if (next == read) {
            zan::cLog->Warning("zanQueue::Push: queue of %i entries is full, entry dropped\n", capacity - 1);
            return false;
        }
        entries[write] = value;
        write = next;
        return true;
    }

    // Takes the oldest entry; false when the queue is empty.
    bool Pop(T &out) {
        if (IsEmpty()) {
            return false;
        }
        out = entries[read];
        read = (read + 1) % capacity;
        return true;
    }

    bool IsEmpty() const { return read == write; }

  private:
    int write = 0;
    int read = 0;
    T entries[N];
};
