#include "game/actors/actorClasses.h"

#include "game/anim/animState.h"
#include "game/collision/actor.h"
#include "renderer/renderModel.h"

namespace {

zanObject *NewActor() {
    return new zanActor;
}

} // namespace

void zanGameActors::InstallClasses() {
    zanActor::factory = NewActor;
}

zanActor::zanActor() {
    // Only actors that spawn without a definition keep these: Spawn reads the definition's.
    mass = 10.24f;
    radius = 40.96f;
    height = 76.8f;
    friction = 0.5f;
    gravity = 0.0f;
    animState = new zanAnimState;
    animState->owner = this;
}

zanActor::~zanActor() {
    // Remove deletes the render model; an actor deleted without it must not leak the model.
    if (renderModel != nullptr) {
        renderModel->Destroy();
        delete renderModel;
        renderModel = nullptr;
    }
    delete animState;
    animState = nullptr;
    ReleaseReferences();
}

float zanActor::BaseOffset() const {
    return animState != nullptr ? animState->baseOffset : 0.0f;
}

void zanActor::OnRemove() {
    zanWorldObject::OnRemove();
}

void zanActor::PrintInfo(FILE *file) {
    zanWorldObject::PrintInfo(file);
}

void zanActor::PlaySound(const zanStr &name) {
    zanGameObject::PlaySound(name);
}

void zanActor::Spawn() {
    zanWorldObject::Spawn();
}

int zanActor::GetWaterLevel() {
    return zanWorldObject::GetWaterLevel();
}

void zanActor::ConstructScriptObject(const zanStr &) {
}
