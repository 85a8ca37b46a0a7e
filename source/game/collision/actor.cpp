#include "game/collision/actor.h"

#include "core/object.h"
#include "game/base/managers.h"
#include "renderer/model.h"
#include "renderer/renderModel.h"

ZAN_DEFINE_CLASS(zanActor, zanWorldObject);
ZAN_DEFINE_ABSTRACT_CLASS(zanPuppet, zanActor);
ZAN_DEFINE_ABSTRACT_CLASS(zanFx, zanWorldObject);

namespace {

// The reference on the new object is taken before the old one goes, so that setting the same
// object again never drops its count to zero on the way.
void SwapReference(zanWorldObject *&slot, zanWorldObject *object) {
    if (object != nullptr) {
        object->AddRef();
    }
    if (slot != nullptr) {
        slot->RemoveRef();
    }
    slot = object;
}

void DeleteRenderModel(zanRenderModel *&model) {
    if (model != nullptr) {
        model->Destroy();
        delete model;
        model = nullptr;
    }
}

} // namespace

zanActor::zanActor() {
    // Only actors that spawn without a definition keep these: Spawn reads the definition's.
    mass = 10.24f;
    radius = 40.96f;
    height = 76.8f;
    friction = 0.5f;
    gravity = 0.0f;
    if (zanGame::cAnimManager != nullptr) {
        animState = zanGame::cAnimManager->CreateState(this);
    }
}

zanActor::~zanActor() {
    // Remove deletes the render model; an actor deleted without it must not leak the model.
    DeleteRenderModel(renderModel);
    if (animState != nullptr && zanGame::cAnimManager != nullptr) {
        zanGame::cAnimManager->FreeState(animState);
    }
    animState = nullptr;
    ReleaseReferences();
}

void zanActor::ReleaseReferences() {
    SwapReference(headTrackTarget, nullptr);
    SwapReference(activator, nullptr);
}

void zanActor::SetHeadTrackTarget(zanWorldObject *object) {
    SwapReference(headTrackTarget, object);
}

void zanActor::SetActivator(zanWorldObject *object) {
    SwapReference(activator, object);
}

void zanActor::Remove() {
    DeleteRenderModel(renderModel);
    ReleaseReferences();
    zanWorldObject::Remove();
}

void zanActor::SetModel(const zanStr &model, const zanStr &animation) {
    if (renderModel != nullptr) {
        return;
    }
    const bool morph = !zanStr::CompareCase(animation.c_str(), "_morph");
    const char *className = morph ? "zanRenderModelMorph" : "zanRenderModel";
    zanObject *object = zanObject::Create(className);
    if (object == nullptr) {
        return;
    }
    // A class of that name that is no render model would be posed and drawn as one.
    if (!object->InstanceOf(&zanRenderModel::info)) {
        delete object;
        return;
    }
    // Stored before its SetModel runs: the first animation it starts looks itself up through it.
    renderModel = static_cast<zanRenderModel *>(object);
    renderModel->owner = this;
    renderModel->SetModel(model, animation);
}

bool zanActor::ModelValid() const {
    return renderModel != nullptr && renderModel->model && renderModel->model->IsValid();
}

animBlock_s *zanActor::AnimBlock() const {
    return renderModel != nullptr ? renderModel->animBlock : nullptr;
}

const char *zanActor::ModelName() const {
    return (renderModel != nullptr && renderModel->model) ? renderModel->model->path.c_str() : nullptr;
}

void zanActor::RemoveModelTrails() {
    if (renderModel != nullptr) {
        renderModel->RemoveTrailEffect();
    }
}
