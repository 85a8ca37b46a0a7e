#include "game/collision/actor.h"
#include "game/collision/fx.h"
#include "game/collision/puppet.h"

#include "core/object.h"
#include "game/base/managers.h"
#include "renderer/model.h"
#include "renderer/renderModel.h"

// The class records are here, where the collision model tests against them; the objects
// themselves are made by the factories their rooms install.
zanObject *(*zanActor::factory)() = nullptr;
zanObject *zanActor::Create() {
    return factory != nullptr ? factory() : nullptr;
}
zanRTTI zanActor::info("zanActor", &zanWorldObject::info, zanActor::Create);
zanObject *(*zanPuppet::factory)() = nullptr;
zanObject *zanPuppet::Create() {
    return factory != nullptr ? factory() : nullptr;
}
zanRTTI zanPuppet::info("zanPuppet", &zanActor::info, zanPuppet::Create);
zanObject *(*zanFx::factory)() = nullptr;
zanObject *zanFx::Create() {
    return factory != nullptr ? factory() : nullptr;
}
zanRTTI zanFx::info("zanFx", &zanWorldObject::info, zanFx::Create);

void zanActor::ReleaseReferences() {
    SwapReference(headTrackTarget, nullptr);
    SwapReference(activator, nullptr);
}

void zanActor::SetHeadTrackTarget(zanWorldObject *object) {
    // An actor without head tracking follows nothing and so holds nothing.
    if (headTrackInfo == nullptr) {
        return;
    }
    SwapReference(headTrackTarget, object);
}

void zanActor::SetActivator(zanWorldObject *object) {
    SwapReference(activator, object);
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
