// The renderer's view of the actors: placement, the first animation, the poses of the frame,
// head tracking, the trails on the model's nodes, and the walk and records the scene draws from.
#include "game/actors/actorScene.h"

#include "core/object.h"
#include "game/actors/actor.h"
#include "game/actors/enemyState.h"
#include "game/actors/headTrack.h"
#include "game/anim/anim.h"
#include "game/anim/animManager.h"
#include "game/anim/animState.h"
#include "game/base/gameInterface.h"
#include "game/base/managers.h"
#include "game/base/objectList.h"
#include "game/world/playerBody.h"
#include "game/world/spawnFlags.h"

namespace {

// The scene names the actor's flag bits itself; they are these.
static_assert(SAF_CASTSHADOW == AF_CASTSHADOW && SAF_HIDDEN == AF_HIDDEN && SAF_DISABLED == AF_DISABLED &&
              SAF_NODRAW == AF_NODRAW);

// The tiny-enemies cheat draws the actors that allow it at this size.
constexpr float tinyEnemyScale = 0.4f;

int GameFlags() {
    return zanGame::cLocal != nullptr ? zanGame::cLocal->GameFlags() : 0;
}

// The classes of the rooms above, resolved once: each, when there is one, registered before the
// game started.
bool IsEnemy(const zanActor *actor) {
    static const zanRTTI *aiInfo = zanObject::Get("zanAI");
    return aiInfo != nullptr && actor->InstanceOf(aiInfo);
}

// 0 until the AI room installed its view of the enemy.
float EnemyDecayTime(const zanActor *actor) {
    return zanGame::cEnemyState != nullptr ? zanGame::cEnemyState->DecayTime(actor) : 0.0f;
}

bool IsPlayerWeapon(const zanActor *actor) {
    static const zanRTTI *weaponInfo = zanObject::Get("zanPlayerWeapon");
    return weaponInfo != nullptr && actor->InstanceOf(weaponInfo);
}

// The joint's poses at two frames, at rest for a joint the animation lacks; the joint's poses,
// or null.
const joint_s *FramePair(const anim_s *anim, int joint, int first, int second, zanQuat rotation[2],
                         zanVec3 translation[2]) {
    unsigned count = 0;
    const joint_s *poses = zanAnimState::JointPoses(anim, joint, count);
    const int frames[2] = {first, second};
    for (int i = 0; i < 2; i++) {
        const joint_s *pose = poses != nullptr ? &poses[zanAnimState::PoseIndex(frames[i], count)] : nullptr;
        rotation[i] = pose != nullptr ? pose->rotation : zanQuat();
        translation[i] = pose != nullptr ? pose->translation : zanVec3();
    }
    return poses;
}

class zanSceneActorsLocal : public zanSceneActors {
  public:
    void GetPlacement(const zanActor *owner, zanVec3 &origin, zanQuat &rotation, zanVec3 &scale) override {
        origin = owner->vOrigin;
        rotation = owner->qRotation;
        scale = owner->fx.fxActive ? owner->fx.fxScale : owner->vScale;
        if ((GameFlags() & GF_TINYENEMIES) && (owner->flags & AF_ALLOWTINYENEMYCHEAT)) {
            scale = scale * tinyEnemyScale;
        }
        if (IsEnemy(owner)) {
            // A decaying corpse spreads out and flattens.
            const float d = EnemyDecayTime(owner) / 60.0f;
            scale.x *= 1.0f + 0.5f * d * d;
            scale.y *= 1.0f + 0.5f * d * d;
            scale.z *= 1.0f - d * d;
        }
    }

    int InitialTexture(const zanActor *owner) override {
        // The record's byte is 1-based; 0 (and anything below) chooses no texture.
        if (owner->mapActor == nullptr || owner->mapActor->spawnParam5 <= 0) {
            return -1;
        }
        return owner->mapActor->spawnParam5 - 1;
    }

    int ModelVariation(const zanActor *owner) override { return owner->modelVariation; }

    animBlock_s *LoadAnimations(const char *file) override {
        return zanGame::cAnimManager != nullptr ? zanGame::cAnimManager->Load(file) : nullptr;
    }

    void StartFirstAnimation(zanActor *owner, const animBlock_s *block) override {
        if (block == nullptr || !block->loaded || block->anims.Length() == 0 ||
            (owner->flags & AF_DISABLED) || owner->animState == nullptr) {
            return;
        }
        const anim_s *first = &block->anims[0];
        // The reader puts every restart frame inside its animation, so a loaded animation always
        // loops back; only the placement decides whether its root travel moves the actor.
        int flags = ANF_LOOP;
        if (first->restartFrame >= 0 && owner->mapActor != nullptr && owner->mapActor->spawnParam1 != 0) {
            flags |= ANF_ROOTMOTION;
        }
        owner->animState->Set(first, owner->animSpeed, flags);
    }

    bool GetAnimFrame(const zanActor *owner, sceneAnimFrame_t &out) override {
        const zanAnimState *state = owner->animState;
        if (state == nullptr || state->anim == nullptr || state->frame < 0 ||
            static_cast<uint32_t>(state->frame) >= state->anim->numFrames) {
            return false;
        }
        out.deltaTime = state->deltaTime;
        out.blend = state->blendProgress;
        out.blending = (state->flags & ANF_BLEND) && state->prevAnim != nullptr;
        out.rootMotion = (state->flags & ANF_ROOTMOTION) != 0;
        out.prevRootMotion = (state->prevFlags & ANF_ROOTMOTION) != 0;
        out.stationary = (owner->flags & AF_STATIONARY) != 0;
        return true;
    }

    void GetJointKeys(const zanActor *owner, int joint, sceneJointKeys_t &out) override {
        const zanAnimState *state = owner->animState;
        if (state == nullptr || state->anim == nullptr) {
            out = sceneJointKeys_t();
            return;
        }
        // The joint's poses are found once an animation and indexed per frame, as GetRotation
        // and GetTranslation do: this runs for every node of every posed model every tic.
        const joint_s *poses =
            FramePair(state->anim, joint, state->frame, state->nextFrame, out.rotation, out.translation);
        out.firstTranslation = poses != nullptr ? poses[0].translation : zanVec3();
        if ((state->flags & ANF_BLEND) && state->prevAnim != nullptr) {
            FramePair(state->prevAnim, joint, state->prevFrame, state->prevNextFrame, out.prevRotation,
                      out.prevTranslation);
        }
    }

    bool GetHeadTrack(const zanActor *owner, sceneHeadTrack_t &out) override {
        const headTrackInfo_s *info = owner->head.headTrackInfo;
        if (info == nullptr) {
            return false;
        }
        out.minNode = info->minHeadNode;
        out.maxNode = info->maxHeadNode;
        out.numNodeFlags = static_cast<int>(info->nodeFlags.Length());
        out.nodeFlags = out.numNodeFlags > 0 ? &info->nodeFlags[0] : nullptr;
        out.bigHeadScale = info->bigHeadScale;
        out.bigHeads = (GameFlags() & GF_BIGHEADS) != 0;
        out.turn = owner->head.headTurnAngle;
        out.tilt = owner->head.headTiltAngle;
        out.blend = owner->head.headTrackBlend;
        return true;
    }

    void SpawnTrail(zanActor *owner, zanRenderModel *model, const zanStr &definition, int node) override {
        if (owner->animState != nullptr && (owner->animState->flags & ANF_STOPPED)) {
            return;
        }
        if (zanGame::cTrailManager != nullptr) {
            zanGame::cTrailManager->SpawnOnModel(definition, owner, model, node);
        }
    }

    void RemoveTrails(zanActor *owner) override {
        zanLinklist<zanGameObject> &trails = owner->attachedTrails;
        for (zanLinklist<zanGameObject> *n = trails.Next(); n != &trails; n = n->Next()) {
            n->Owner()->Remove();
        }
        while (trails.Next() != &trails) {
            trails.Next()->Remove();
        }
    }

    int NumTrails(const zanActor *owner) override {
        int count = 0;
        const zanLinklist<zanGameObject> &trails = owner->attachedTrails;
        for (const zanLinklist<zanGameObject> *n = trails.Next(); n != &trails; n = n->Next()) {
            count++;
        }
        return count;
    }

    zanActor *NextActor(zanActor *previous) override {
        if (zanGame::cLocal == nullptr) {
            return nullptr;
        }
        zanLinklist<zanGameObject> &list = zanGame::cLocal->Objects().List();
        const zanLinklist<zanGameObject> *n = list.Next();
        if (previous != nullptr) {
            // An actor that is in no list points at itself: the walk would meet it forever.
            n = previous->objectLink.Next();
            if (n == &previous->objectLink) {
                return nullptr;
            }
        }
        for (; n != &list; n = n->Next()) {
            zanGameObject *object = n->Owner();
            if (object != nullptr && object->InstanceOf(&zanActor::info)) {
                return static_cast<zanActor *>(object);
            }
        }
        return nullptr;
    }

    static_assert(SF3_HIDDENINCAMERA == SSF3_HIDDENINCAMERA, "the renderer reads the placement's word");

    void GetActor(const zanActor *actor, sceneActor_t &out) override {
        out.flags = actor->flags;
        out.spawnFlags3 = actor->spawnFlags3;
        out.origin = actor->vOrigin;
        out.bound = actor->bound;
        out.radius = actor->radius;
        out.height = actor->height;
        out.baseHeight = actor->baseHeight;
        out.floorHeight = actor->floorHeight;
        out.verticalOffset = actor->BaseOffset();
        out.renderModel = actor->renderModel;
        out.modelValid = actor->ModelValid();
        out.modelVariation = actor->modelVariation;
        out.weapon = IsPlayerWeapon(actor);
        out.body = actor == zanGame::PlayerBody();
        out.marker = actor->defType == 4000;
        out.enemy = IsEnemy(actor);
        out.decayTime = 0.0f;
        if (out.enemy) {
            out.decayTime = EnemyDecayTime(actor);
        }
        const zanLinklist<zanGameObject> &trails = actor->attachedTrails;
        out.trails = trails.Next() != &trails ? &trails : nullptr;
        out.fxColor[0] = actor->fx.fxColor.x;
        out.fxColor[1] = actor->fx.fxColor.y;
        out.fxColor[2] = actor->fx.fxColor.z;
        out.fxColorStrength = actor->fx.fxColorStrength;
        out.fxTrans = actor->fx.fxTrans;
    }

    zanQuat GetGroundRotation(const zanActor *actor) override { return actor->GetGroundRotation(); }
};

zanSceneActorsLocal sceneActorsLocal;

} // namespace

zanSceneActors &zanGameActors::SceneActors() {
    return sceneActorsLocal;
}
