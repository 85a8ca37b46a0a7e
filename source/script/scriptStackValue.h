// Engine values on the script stack. The script library lays value-type variables and temporaries
// out in 4-byte slots, so an object it hands a registered function (the object of a method, an
// "&in" or "&out" argument, a return location) may sit at an address where an 8-byte aligned
// engine type (zanStr, the handle type, the selection lists) must not be used in place. Such a
// function takes the place as void * and works on a bitwise copy at an aligned address: every
// engine type survives being moved as raw bytes (framework/array.h relies on the same).
//
//     zanStackValue<zanStr> self(gen->GetObject());       // moved back to its place when it goes
//     self->ToUpper();
//     zanStackConst<zanStr> key(gen->GetArgObject(0));    // read only: never moved back nor destroyed
//     zanScriptStack::Construct<zanStr>(gen->GetObject(), *key);
//
// A const copy and a changing copy of one place must not meet in one call (the change may free
// the buffer the const copy points to): functions that change their object check for that.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

// An object moved in from its place for the call and moved back when the view goes.
template <class T> class zanStackValue {
  public:
    explicit zanStackValue(void *objectPlace) : place(objectPlace) { memcpy(storage, place, sizeof(T)); }
    ~zanStackValue() { memcpy(place, storage, sizeof(T)); }
    zanStackValue(const zanStackValue &) = delete;
    zanStackValue &operator=(const zanStackValue &) = delete;

    T &operator*() { return *std::launder(reinterpret_cast<T *>(storage)); }
    T *operator->() { return &**this; }
    void *Place() const { return place; }
    // A part of the object (what a method returned a reference to) at the object's own place, so
    // the reference stays valid after the view has gone; anything else is returned unchanged.
    template <class M> M *AtPlace(M *part) const {
        const unsigned char *bytes = reinterpret_cast<const unsigned char *>(part);
        if (bytes >= storage && bytes < storage + sizeof(T)) {
            return reinterpret_cast<M *>(static_cast<unsigned char *>(place) + (bytes - storage));
        }
        return part;
    }

  private:
    void *place;
    alignas(T) unsigned char storage[sizeof(T)];
};

// A read-only copy of an object at its place; the place keeps owning what the object owns.
template <class T> class zanStackConst {
  public:
    explicit zanStackConst(const void *objectPlace) : place(objectPlace) {
        memcpy(storage, objectPlace, sizeof(T));
    }
    zanStackConst(const zanStackConst &) = delete;
    zanStackConst &operator=(const zanStackConst &) = delete;

    const T &operator*() const { return *std::launder(reinterpret_cast<const T *>(storage)); }
    const T *operator->() const { return &**this; }
    const void *Place() const { return place; }

  private:
    const void *place;
    alignas(T) unsigned char storage[sizeof(T)];
};

namespace zanScriptStack {

// Builds an object at an aligned address and moves it to its place.
template <class T, class... Args> void Construct(void *place, Args &&...args) {
    alignas(T) unsigned char storage[sizeof(T)];
    new (storage) T(std::forward<Args>(args)...);
    memcpy(place, storage, sizeof(T));
}

// Moves the object in from its place and destroys it there.
template <class T> void Destroy(void *place) {
    alignas(T) unsigned char storage[sizeof(T)];
    memcpy(storage, place, sizeof(T));
    std::launder(reinterpret_cast<T *>(storage))->~T();
}

// A pointer kept in a script handle variable, which may sit on a 4-byte boundary.
inline void *ReadPointer(const void *place) {
    void *pointer = nullptr;
    memcpy(&pointer, place, sizeof(pointer));
    return pointer;
}

inline void WritePointer(void *place, void *pointer) {
    memcpy(place, &pointer, sizeof(pointer));
}

} // namespace zanScriptStack
