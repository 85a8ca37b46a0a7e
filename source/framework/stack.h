// zanStack: a growable stack that hands out slots. The owner gives a growth step (128 for the
// effect, trail and sector pools); Get returns the next free slot and counts it, growing the
// storage by one step when it is full. Resetting only sets the count to 0: storage and slot
// contents stay, so a pool reuses its objects instead of allocating per spawn.
//
//     zanStack<zanFx *> freeFx(128);
//     *freeFx.Get() = fx;       // or freeFx.Set(fx)
//     ...
//     freeFx.Reset();           // emptied, storage kept
//
// Slots never move between growths, so a pointer from Get stays valid until the next growth or
// Init. Growth copies every used slot, so pools are sized for the worst case at Init. Not
// thread-safe; a stack belongs to one thread.
#pragma once

#include "framework/assertion.h"

#include <utility>

template <class T> class zanStack {
  public:
    explicit zanStack(unsigned stackSize = 0) : size(stackSize) {}
    zanStack(const zanStack &) = delete;
    zanStack &operator=(const zanStack &) = delete;
    ~zanStack() {
        if (data != nullptr && length != 0) {
            delete[] data;
        }
        data = nullptr;
        length = 0;
        count = 0;
    }

    // Replaces the storage with stackSize constructed elements; stackSize also becomes the
    // growth step.
    void Init(unsigned stackSize) {
        if (!zanCheck(stackSize != 0)) {
            return;
        }
        delete[] data;
        data = new T[stackSize];
        size = stackSize;
        length = stackSize;
        count = 0;
    }

    // The next free slot, counted as used. It is not cleared: after a Reset it still holds what
    // was stored there before. Null when no growth step was ever given.
    T *Get() {
        if (!zanCheck(size != 0)) {
            return nullptr;
        }
        Grow();
        return &data[count++];
    }

    // Stores a copy of value in the next free slot.
    void Set(const T &value) {
        if (!zanCheck(size != 0)) {
            return;
        }
        if (data == nullptr || count == length) {
            // value may live in this stack's storage, which the growth frees.
            T saved(value);
            Grow();
            data[count++] = std::move(saved);
        } else {
            data[count++] = value;
        }
    }

    T &operator[](unsigned index) {
        zanAssert(index < length);
        return data[index];
    }
    const T &operator[](unsigned index) const {
        zanAssert(index < length);
        return data[index];
    }

    // Takes the top slot's value off the stack; false on an empty stack.
    bool Pop(T &out) {
        if (count == 0) {
            return false;
        }
        out = std::move(data[--count]);
        return true;
    }

    unsigned Count() const { return count; }
    unsigned Length() const { return length; }
    void Reset() { count = 0; }

  private:
    void Grow() {
        if (data == nullptr) {
            Init(size);
            return;
        }
        if (count == length) {
            T *grown = new T[length + size];
            for (unsigned i = 0; i < count; i++) {
                grown[i] = std::move(data[i]);
            }
            delete[] data;
            data = grown;
            length += size;
        }
    }

    T *data = nullptr;
    unsigned length = 0; // allocated elements
    unsigned count = 0;  // used elements
    unsigned size;       // growth step
};
