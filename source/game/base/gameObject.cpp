/*
 * Gives a game object its life cycle and its way to the sound shaders. Spawn resets the state and
 * joins the object list, Remove only sets a mark, and OnRemove later takes the object off its
 * list. SetTarget, Spawn, OnRemove and the destructor let go of the target through ReleaseTarget,
 * which nulls the pointer, so a reference is given back once however many of them run.
 */
#include "game/base/gameObject.h"

#include "core/session.h"
#include "framework/zstring.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/base/soundShader.h"

ZAN_DEFINE_ABSTRACT_CLASS(zanGameObject, zanObject);

int32_t zanGameObject::id = 0;

zanGameObject::zanGameObject()
    : objectLink(this), vOrigin(0.0f, 0.0f, 0.0f), bStale(false), bDetached(false), vScale(1.0f, 1.0f, 1.0f),
      yaw(0.0f), pitch(0.0f), roll(0.0f), target(nullptr), timeStamp(0), refCount(0), objID(0) {
}

zanGameObject::~zanGameObject() {
    ReleaseTarget();
}

void zanGameObject::ReleaseTarget() {
    if (target != nullptr) {
        target->RemoveRef();
        target = nullptr;
    }
}

void zanGameObject::SetTarget(zanGameObject *newTarget) {
    if (newTarget == target) {
        // Setting the same target again leaves its count as it is. A null newTarget passes this
        // test only while a target is held, and then just lets go of it.
        return;
    }
    ReleaseTarget();
    target = newTarget;
    if (target != nullptr) {
        target->AddRef();
    }
}

void zanGameObject::Spawn() {
    // An object can be spawned again, so the state of its last life is reset here. The origin and
    // the angles are not touched and keep their values.
    refCount = 0;
    ReleaseTarget();
    bStale = false;
    bDetached = false;
    vScale = zanVec3(1.0f, 1.0f, 1.0f);
    timeStamp = static_cast<int32_t>(zan::cSession->GetElapsedMS());
    // The counter is raised before it is read, so an objID of 0 means the object was never
    // spawned.
    objID = ++id;
    zanGame::cLocal->Objects().Link(this);
}

void zanGameObject::Remove() {
    bStale = true;
}

void zanGameObject::OnRemove() {
    objectLink.Remove();
    // Released here and not left to the destructor: an object that others still hold may live on
    // for long, and must not keep its target alive meanwhile.
    ReleaseTarget();
}

void zanGameObject::PlaySound(const zanStr &name) {
    if (zanGame::cSoundShaders != nullptr) {
        zanGame::cSoundShaders->PlaySound(name, 1.0f, this, vOrigin, false, false);
    }
}

void zanGameObject::PlaySoundWithLookupID(int index) {
    const zanArray<zanStr> &lookup = zanGame::cLocal->Defs().soundLookup;
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number. With
    // five entries, 0 to 4 play and all else is silent.
    if (index < 0 || static_cast<unsigned>(index) >= lookup.Length()) {
        return;
    }
    PlaySound(lookup[static_cast<unsigned>(index)]);
}

void zanGameObject::StopSound() {
    if (zanGame::cSoundShaders != nullptr) {
        zanGame::cSoundShaders->StopSound(this);
    }
}

void zanGameObject::StopLoopingSounds() {
    if (zanGame::cSoundShaders != nullptr) {
        zanGame::cSoundShaders->StopLoopingSounds(this);
    }
}

void zanGameObject::PrintInfo(FILE *file) {
    fprintf(file, "classname = %s\n", ClassName());
    fprintf(file, "vOrigin = %s\n", vOrigin.ToString().c_str());
    fprintf(file, "vScale = %s\n", vScale.ToString().c_str());
    fprintf(file, "yaw = %f\n", static_cast<double>(yaw));
    fprintf(file, "pitch = %f\n", static_cast<double>(pitch));
    fprintf(file, "roll = %f\n", static_cast<double>(roll));
    fprintf(file, "target = 0x%p\n", static_cast<void *>(target));
    fprintf(file, "timeStamp = %i\n", timeStamp);
    fprintf(file, "refCount = %i\n", refCount);
    fprintf(file, "objID = %i\n", objID);
    fprintf(file, "bStale = %i\n", bStale ? 1 : 0);
}
