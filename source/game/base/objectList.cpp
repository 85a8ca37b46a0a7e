// The object list and its update.
#include "game/base/objectList.h"

#include "framework/log.h"
#include "game/base/gameObject.h"
#include "game/base/managers.h"
#include "game/base/scriptSystem.h"

bool zanGameObjectList::bFreezeObjects = false;

void zanGameObjectList::Link(zanGameObject *object) {
    // The update walks from the front, so an object spawned during another's Tick lands behind the
    // walk and gets its first tick in the next update.
    object->objectLink.Add(objects);
}

zanGameObject *zanGameObjectList::ConstructObject(const char *className) {
    zanRTTI *record = zanObject::Get(className);
    if (record == nullptr) {
        zan::cLog->Error("zanGameObjectList::ConstructObject: unknown class (\"%s\")\n", className);
    }
    zanObject *object = record->create();
    // An abstract class ends up here: it has a record, but its factory gives null.
    if (object == nullptr) {
        zan::cLog->Error("zanGameObjectList::ConstructObject: could not spawn (\"%s\")\n", className);
    }
    // Every class the game constructs is a game object; any other would be ticked as one.
    if (!object->InstanceOf(&zanGameObject::info)) {
        delete object;
        zan::cLog->Error("zanGameObjectList::ConstructObject: could not spawn (\"%s\")\n", className);
    }
    return static_cast<zanGameObject *>(object);
}

void zanGameObjectList::UpdateGameObjects() {
    // Looked up once, on the first update. If the class is not registered the pointer is null, and
    // a freeze then holds every object.
    static const zanRTTI *puppetInfo = zanObject::Get("zanPuppet");
    // Detached objects are not in the list walked below, so this is where they go once their last
    // holder has let go.
    FreeReleasedObjects();
    numObjects = 0;
    zanLinklist<zanGameObject> *node = objects.Next();
    while (node != &objects) {
        zanGameObject *object = node->Owner();
        // A frozen object is neither ticked nor counted, and even a stale one stays linked until
        // the freeze ends.
        if (bFreezeObjects && (puppetInfo == nullptr || !object->InstanceOf(puppetInfo))) {
            node = node->Next();
            continue;
        }
        object->Tick();
        numObjects++;
        if (object->Removing()) {
            // Step back first: the walk goes on with the object that followed.
            zanLinklist<zanGameObject> *previous = node->Prev();
            RemoveGameObject(object);
            // In a list A, B, C the removal of B sets node to A, and the step below reaches C. If
            // the first object goes, previous is the list head, whose Next is the new first
            // object.
            node = previous;
        }
        node = node->Next();
    }
}

void zanGameObjectList::RemoveGameObject(zanGameObject *object) {
    object->OnRemove();
    if (object->refCount != 0) {
        return;
    }
    FreeGameObject(object);
}

// Expects an object that is already unlinked. Effects, trails and trail edges go back to their
// manager's pool; other classes, or these while their manager is null, are deleted.
void zanGameObjectList::FreeGameObject(zanGameObject *object) {
    static const zanRTTI *fxInfo = zanObject::Get("zanFx");
    static const zanRTTI *trailInfo = zanObject::Get("zanTrail");
    static const zanRTTI *edgeInfo = zanObject::Get("zanTrailEdge");
    if (fxInfo != nullptr && object->InstanceOf(fxInfo) && zanGame::cFxManager != nullptr) {
        // The cast passes the address on unchanged, so it holds only while the zanGameObject part
        // lies at the start of a zanFx. The two trail casts below rest on the same rule.
        zanGame::cFxManager->AddFreeFx(reinterpret_cast<zanFx *>(object));
    } else if (trailInfo != nullptr && object->InstanceOf(trailInfo) && zanGame::cTrailManager != nullptr) {
        zanGame::cTrailManager->AddFreeTrail(reinterpret_cast<zanTrail *>(object));
    } else if (edgeInfo != nullptr && object->InstanceOf(edgeInfo) && zanGame::cTrailManager != nullptr) {
        zanGame::cTrailManager->AddFreeEdge(reinterpret_cast<zanTrailEdge *>(object));
    } else {
        delete object;
    }
}

void zanGameObjectList::RemoveAllGameObjects() {
    for (zanLinklist<zanGameObject> *node = objects.Next(); node != &objects; node = node->Next()) {
        // All targets are dropped before the first object is freed. Two objects that target each
        // other would otherwise hold each other's count at 1 and both look referenced.
        node->Owner()->SetTarget(nullptr);
        node->Owner()->Remove();
    }
    // The script instances of the removed actors hold handles to them until the collector frees
    // the instances.
    if (zanGame::cScriptManager != nullptr) {
        zanGame::cScriptManager->CollectGarbage();
    }
    int leftOver = 0;
    // Takes the front object each time and relies on OnRemove to unlink it; an override that left
    // it linked would keep this loop from ending.
    while (objects.Next() != &objects) {
        zanGameObject *object = objects.Next()->Owner();
        object->OnRemove();
        if (object->refCount == 0) {
            FreeGameObject(object);
            continue;
        }
        // A script global can hold an actor past its level: the holder keeps a valid object that
        // says it is detached, and the list frees it when the last reference goes.
        leftOver++;
        object->bDetached = true;
        object->objectLink.Add(detached);
    }
    // An OnRemove late in the loop may drop the last reference to an object detached earlier, so
    // the detached list is swept once more.
    FreeReleasedObjects();
    if (leftOver > 0) {
        zan::cLog->DPrintf("zanGameObjectList::RemoveAllGameObjects: %i objects still referenced\n",
                           leftOver);
    }
}

void zanGameObjectList::FreeReleasedObjects() {
    zanLinklist<zanGameObject> *next = nullptr;
    for (zanLinklist<zanGameObject> *node = detached.Next(); node != &detached; node = next) {
        // Read before the object is freed, because the node is a member of the object and goes
        // with it.
        next = node->Next();
        zanGameObject *object = node->Owner();
        if (object->refCount <= 0) {
            object->objectLink.Remove();
            FreeGameObject(object);
        }
    }
}

// Frees without asking the count, so no holder may use its pointer afterwards, not even to call
// RemoveRef.
void zanGameObjectList::FreeAllDetachedObjects() {
    while (detached.Next() != &detached) {
        zanGameObject *object = detached.Next()->Owner();
        object->objectLink.Remove();
        FreeGameObject(object);
    }
}
