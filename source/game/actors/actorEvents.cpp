#include "game/collision/actor.h"
#include "renderer/renderModel.h"

void zanActor::Remove() {
    if (renderModel != nullptr) {
        renderModel->Destroy();
        delete renderModel;
        renderModel = nullptr;
    }
    ReleaseReferences();
    zanWorldObject::Remove();
}

void zanActor::OnTouch(zanWorldObject *other) {
    zanWorldObject::OnTouch(other);
}

void zanActor::OnDamage(zanWorldObject *inflictor, zanDict *damage, int amount) {
    zanWorldObject::OnDamage(inflictor, damage, amount);
}

void zanActor::OnActivate(zanWorldObject *other) {
    zanWorldObject::OnActivate(other);
}

void zanActor::OnDeactivate(zanWorldObject *other) {
    zanWorldObject::OnDeactivate(other);
}

bool zanActor::OnCollide(zanCModel *model) {
    return zanWorldObject::OnCollide(model);
}

void zanActor::OnOutOfBounds() {
    zanWorldObject::OnOutOfBounds();
}

void zanActor::OnDeath(zanWorldObject *, zanDict *) {
}

void zanActor::OnBeginLevel() {
}

void zanActor::OnPostBeginLevel() {
}

void zanActor::OnEndLevel() {
}

void zanActor::OnRestore() {
}
