// Game objects: everything the game ticks (actors, effects, trails, trail edges) derives from
// zanGameObject. An object carries a place, a scale and angles, a counted reference to a target,
// a count of the references others hold on it, and a removal flag. Spawn links it at the front of
// the game's object list (newest first) and gives it the next identifier (1 upwards); Remove only
// marks it stale. The game's object update ticks it and, once it is stale and nobody holds a
// reference, unlinks it (OnRemove) and deletes it or returns it to its pool.
//
//     target->AddRef();          // a holder that keeps the pointer across tics
//     ...
//     target->RemoveRef();       // lets go; a stale object is freed on the next update
//     object->SetTarget( enemy );  // counts the reference on the target for you
//
// The class is abstract: its runtime-class record "zanGameObject" has a factory that gives no
// object. Main thread only.
#pragma once

#include "core/object.h"
#include "framework/linklist.h"
#include "math/vector.h"

#include <cstdint>
#include <cstdio>
#include <type_traits>

class zanStr;

class zanGameObject : public zanObject {
    ZAN_DECLARE_CLASS(zanGameObject);

  public:
    zanGameObject();
    // Releases the reference held on the target.
    ~zanGameObject() override;

    virtual void Tick() = 0;
    virtual void OnRemove();
    virtual void Remove();
    virtual void PrintInfo(FILE *file);
    virtual void PlaySound(const zanStr &name);
    virtual void PlaySoundWithLookupID(int index);
    virtual void StopSound();
    virtual void StopLoopingSounds();
    virtual void Spawn();

    void AddRef() { refCount++; }
    void RemoveRef() {
        if (refCount > 0) {
            refCount--;
        }
    }
    void SetTarget(zanGameObject *newTarget);
    zanGameObject *Target() const { return target; }
    // Points a holder's slot at object by a counted reference. The new object's reference is
    // taken before the old one's goes, so that setting the same object again never drops its
    // count to zero on the way.
    template <class T> static void SwapReference(T *&slot, std::type_identity_t<T> *object) {
        if (object != nullptr) {
            object->AddRef();
        }
        if (slot != nullptr) {
            slot->RemoveRef();
        }
        slot = object;
    }

    // Stale and no counted reference left: the update may unlink and free it.
    bool Removing() const { return bStale && refCount <= 0; }
    bool IsStale() const { return bStale; }
    bool IsDetached() const { return bDetached; }

    zanLinklist<zanGameObject> objectLink;
    zanVec3 vOrigin;
    // Beside the origin: a tic reads both first, and the record keeps its size.
    bool bStale;
    // Its level went while someone still held it: it is linked into no world, and only its count
    // is still read (the list frees it once the count is back to zero).
    bool bDetached;
    zanVec3 vScale;
    float yaw;
    float pitch;
    float roll;
    zanGameObject *target;
    int32_t timeStamp;
    int32_t refCount;
    int32_t objID;

    // The identifier the last Spawn gave; the first object spawned gets 1.
    static int32_t id;

  private:
    void ReleaseTarget();
};
