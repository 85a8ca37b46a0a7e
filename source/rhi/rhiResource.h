// Counted ownership of GPU objects. zanRefCountObject carries an intrusive count that
// zanRefCountPtr raises and lowers; the object deletes itself through its virtual destructor
// when the last counted reference lets go. zanRefResource, the base of every GPU object the
// render state allocates (textures, render targets, buffers, queries), also links itself into
// the state's list of its kind for as long as it lives, so the state can count live objects.
// zanSharedPtr is the shared pointer with a separate controller that holds uniform blocks,
// which are not counted themselves.
//
//     zanRefCountPtr<zanRHIBuffer> vertices = zanRHI::cState->AllocateVertexBuffer(...); // count 1
//     vertices = nullptr;                                                               // deleted
//
// An allocator returns its object with a count of 0: the caller's first counted reference owns
// it. Main thread only; the counts are plain ints.
#pragma once

#include "framework/linklist.h"

class zanRefCountObject {
  public:
    zanRefCountObject() = default;
    zanRefCountObject(const zanRefCountObject &) = delete;
    zanRefCountObject &operator=(const zanRefCountObject &) = delete;
    virtual ~zanRefCountObject() = default;

    void AddReference() { referenceCount++; }
    // Lowers the count and deletes the object when this was the last reference.
    void ReleaseReference() {
        if (--referenceCount <= 0) {
            delete this;
        }
    }
    int GetReferenceCount() const { return referenceCount; }

  private:
    int referenceCount = 0;
};

template <class T> class zanRefCountPtr {
  public:
    zanRefCountPtr() = default;
    zanRefCountPtr(T *object) : pointer(object) { // NOLINT: a counted reference is taken by assignment
        if (pointer != nullptr) {
            pointer->AddReference();
        }
    }
    zanRefCountPtr(const zanRefCountPtr &other) : zanRefCountPtr(other.pointer) {}
    ~zanRefCountPtr() { Release(); }

    zanRefCountPtr &operator=(T *object) {
        // Assigning the object already held must not release it first: that could delete it.
        if (object == pointer) {
            return *this;
        }
        if (object != nullptr) {
            object->AddReference();
        }
        Release();
        pointer = object;
        return *this;
    }
    zanRefCountPtr &operator=(const zanRefCountPtr &other) { return *this = other.pointer; }

    void Release() {
        T *held = pointer;
        pointer = nullptr;
        if (held != nullptr) {
            held->ReleaseReference();
        }
    }

    T *Get() const { return pointer; }
    T *operator->() const { return pointer; }
    T &operator*() const { return *pointer; }
    explicit operator bool() const { return pointer != nullptr; }
    bool operator==(const T *object) const { return pointer == object; }
    bool operator!=(const T *object) const { return pointer != object; }

  private:
    T *pointer = nullptr;
};

template <class T> class zanSharedPtr {
  public:
    zanSharedPtr() = default;
    explicit zanSharedPtr(T *object) {
        if (object != nullptr) {
            controller = new controller_t{1, 1, object};
        }
    }
    zanSharedPtr(const zanSharedPtr &other) : controller(other.controller) {
        if (controller != nullptr) {
            controller->strong++;
        }
    }
    zanSharedPtr &operator=(const zanSharedPtr &other) {
        if (other.controller != controller) {
            if (other.controller != nullptr) {
                other.controller->strong++;
            }
            Release();
            controller = other.controller;
        }
        return *this;
    }
    ~zanSharedPtr() { Release(); }

    void Release() {
        controller_t *held = controller;
        controller = nullptr;
        if (held == nullptr) {
            return;
        }
        if (--held->strong == 0) {
            delete held->object;
            held->object = nullptr;
            if (--held->weak == 0) {
                delete held;
            }
        }
    }

    T *Get() const { return controller != nullptr ? controller->object : nullptr; }
    T *operator->() const { return Get(); }
    T &operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    int UseCount() const { return controller != nullptr ? controller->strong : 0; }

  private:
    struct controller_t {
        int strong;
        int weak;
        T *object;
    };
    controller_t *controller = nullptr;
};

class zanRefResource : public zanRefCountObject {
  public:
    using list_t = zanLinklist<zanRefResource>;

    explicit zanRefResource(list_t &list) : node(this) { node.Add(list); }
    ~zanRefResource() override = default; // the node unlinks itself

    // The number of objects in a list of the render state.
    static int CountList(const list_t &list) {
        int count = 0;
        for (const list_t *n = list.Next(); n != &list; n = n->Next()) {
            count++;
        }
        return count;
    }

  private:
    list_t node;
};
